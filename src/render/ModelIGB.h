// The scene file component of a rigid model: it shows the scene of a file's information
// record (from the information cache) under the model's shader-effects node, with a time
// transform above an animated scene that its embedded rigid animation controller drives,
// and answers the matrices of the scene's named nodes.
#pragma once
#include <cstdint>

#include "gap/Math.h"
#include "gap/ObjectList.h"
#include "render/ModelComponents.h"
#include "render/RigidAnim.h"
#include "render/scenelib/DataPumpDriver.h"

struct SIGBInfo;
class CCollideHull;
namespace Gap::Sg
{
class igGroup;
class igNode;
} // namespace Gap::Sg

class IModelIGB : public IModelComponent
{
  public:
    // Points the component at the file's information record, loading the file when asked
    // and it is missing; false (the component unchanged) when there is none.
    virtual bool Load(const char* name, uint64_t ignored, bool loadWhenMissing) = 0;
    virtual bool IsLoaded() const = 0;
    virtual IRigidAnimCtrl* GetAnimCtrl() = 0;
    // The record's collision hull when it has one, else null.
    virtual CCollideHull* GetCollideHull() = 0;
    // The named transform's matrix at the time (seconds), accumulated up to the scene's
    // root; false (identity) without a record or such a node.
    virtual bool GetNodeMatrix(const char* name, float time, Gap::Math::igMatrix44f& out) const = 0;
};

class CModelIGB final : public IModelIGB
{
  public:
    CModelIGB();
    ~CModelIGB() override;
    CModelIGB(const CModelIGB&) = delete;
    CModelIGB& operator=(const CModelIGB&) = delete;

    // (root, null): the component is a leaf of the model's chain.
    void GetNodes(Gap::Sg::igNode*& top, Gap::Sg::igGroup*& lower) const override;
    int32_t GetKind() const override { return kCompIGB; }

    bool Load(const char* name, uint64_t ignored, bool loadWhenMissing) override;
    bool IsLoaded() const override { return m_pRecord != nullptr; }
    IRigidAnimCtrl* GetAnimCtrl() override { return &m_anim; }
    CCollideHull* GetCollideHull() override;
    bool GetNodeMatrix(const char* name, float time, Gap::Math::igMatrix44f& out) const override;

    const SIGBInfo* GetRecord() const { return m_pRecord; }
    // The path of the scene last loaded, "" for none.
    const char* GetName() const { return m_szName; }
    // The record's bounds; zero without a record.
    void GetBounds(SVec3& minimum, SVec3& maximum) const;
    // The hull's surface mask; 0 without a hull.
    uint32_t GetHullMask() const;
    Gap::Sg::igNode* GetRoot() const { return m_root.get(); }

  private:
    // The group the root hangs under in this model's chain, null for none. The record's
    // scene root may hang under other models too, so its first parent is not the answer.
    Gap::Sg::igGroup* RootParent() const;

    Gap::igSmartPointer<Gap::Sg::igNode> m_root;
    // Where the last load hung the root, and whether the root is the record's own scene
    // root (shared) rather than a node of this model's.
    Gap::Sg::igGroup* m_pAbove = nullptr;
    bool m_bSharedRoot = false;
    SIGBInfo* m_pRecord = nullptr;
    CRigidAnimCtrl m_anim;
    Gap::igSmartPointer<Gap::Sg::igGroup> m_empty;
    Gap::igSmartPointer<Tolan::SceneLib::tolanDataPumpDriver> m_driver;
    char m_szName[256] = {};
};

// The surface mask of the model's scene hull; false for a model without a scene component,
// a scene or a hull (mask 0).
class IModel;
bool GetModelHullMask(IModel* model, uint32_t& mask);

// Empties the scenes that DescribeNullScene and DescribeNullSceneMarker filed.
void ClearDescribedScenes();

// The model's scene file component when it holds a scene, else null.
inline IModelIGB* GetLoadedIGB(IModel* model)
{
    IModelIGB* igb = model ? model->GetIGB() : nullptr;
    return igb && igb->IsLoaded() ? igb : nullptr;
}
