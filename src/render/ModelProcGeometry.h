// The model components whose content the game makes at run time: the procedural geometry
// component (a procedural geometry node whose generators fill it every drawn frame, in a
// box that is the model's bounds, with the placement and lit flag the playfields read) and
// the movie component (a movie node showing one of the movie manager's movies).
#pragma once
#include <cstdint>

#include "core/MathUtils.h"
#include "gap/Core.h"
#include "render/ModelComponents.h"
#include "render/scenelib/MovieNode.h"
#include "render/scenelib/ProcGeometryNode.h"

class IModel;
class IProcGeometryGenerator;

class CModelProceduralGeometry final : public IModelComponent
{
  public:
    // Takes a box (-128 to 128 on each axis) and a node from their pools.
    CModelProceduralGeometry();
    ~CModelProceduralGeometry() override;
    void GetNodes(Gap::Sg::igNode*& top, Gap::Sg::igGroup*& lower) const override;
    int32_t GetKind() const override { return kCompProcGeometry; }

    bool HasNoGenerators() const;
    void ClearGenerators();
    // A null generator is ignored; one generator may be listed more than once.
    void AddGenerator(IProcGeometryGenerator* generator);
    // Takes out the first occurrence; nothing when absent or null.
    void RemoveGenerator(IProcGeometryGenerator* generator);
    int32_t GetGeneratorCount() const;
    IProcGeometryGenerator* GetGenerator(int32_t index) const;
    void SetPlacement(int32_t value) { m_iPlacement = value; }
    int32_t GetPlacement() const { return m_iPlacement; }
    void SetAutoStitch(bool on);
    void SetLit();
    void ClearLit();
    bool IsLit() const { return m_uLit != 0; }

    void SetBox(const SVec3& minimum, const SVec3& maximum);
    void GetBox(SVec3& minimum, SVec3& maximum) const;
    Tolan::SceneLib::igProcGeometry* GetNode() const { return m_node.get(); }
    uint8_t m_uLit = 0;

  private:
    Gap::igSmartPointer<Gap::Math::igAABox> m_box;
    Gap::igSmartPointer<Tolan::SceneLib::igProcGeometry> m_node;
    int32_t m_iPlacement = 0;
};

// The procedural component of a model: the generator becomes its only one and the
// texture is bound at stage 0 of the model's attributes. False for a null generator or a
// model without the component.
bool SetProcModelGenerator(IModel* model, IProcGeometryGenerator* generator, uint32_t texture);
// Drops the component's generators (a model about to be released draws nothing more).
void ClearProcModelGenerators(IModel* model);
// The texture at stage 0 of the model's attributes.
void SetProcModelTexture(IModel* model, uint32_t texture);
// The component's lit flag (the node draws with the lit builder).
void SetProcModelLit(IModel* model, bool lit);

// The movie screen's component: the movie node, made new in the default pool.
class CModelMovie final : public IModelComponent
{
  public:
    CModelMovie();
    ~CModelMovie() override = default;
    void GetNodes(Gap::Sg::igNode*& top, Gap::Sg::igGroup*& lower) const override;
    int32_t GetKind() const override { return kCompMovie; }
    Tolan::SceneLib::tolanMovieNode* GetNode() const { return m_node.get(); }
    // The movie manager's handle of the movie the node shows (-1: none).
    void SetMovieHandle(int32_t handle);
    int32_t GetMovieHandle() const;

  private:
    Gap::igSmartPointer<Tolan::SceneLib::tolanMovieNode> m_node;
};
