// Procedural geometry: generators that hand the renderer a few primitives every drawn
// frame, the per-model component that carries a generator and its stage-0 texture, and
// the texture sizes the null backend reports. Drawing a frame records what was built.
#pragma once
#include <cstdint>

#include "core/MathUtils.h"

class IModel;
struct SModelPolicyBase;

// One vertex of a generated primitive; the colour packs alpha in the top byte, then red,
// green and blue.
struct SProcVertex
{
    SVec3 m_vPosition;
    float m_fU, m_fV;
    uint32_t m_uColour;
};

class IProcGeometryBuilder
{
  public:
    static constexpr int32_t kMaxCorners = 4;
    virtual ~IProcGeometryBuilder() = default;
    // Starts a primitive of the kind (1 a four-corner strip) over its corners.
    virtual void BeginPrimitive(int32_t kind, const SVec3* corners, int32_t cornerCount) = 0;
    virtual void AddVertex(const SProcVertex& vertex) = 0;
    // Several vertices at once, in order; a builder that keeps a buffer copies them in one go.
    virtual void AddVertices(const SProcVertex* vertices, int32_t count)
    {
        for (int32_t i = 0; i < count; ++i)
            AddVertex(vertices[i]);
    }
    virtual void EndPrimitive() = 0;
};

class IProcGeometryGenerator
{
  public:
    virtual ~IProcGeometryGenerator() = default;
    virtual void Generate(IProcGeometryBuilder& builder) = 0;
    virtual const char* GetGeneratorName() const = 0;
};

// The policy of models that carry procedural geometry (Model.cpp).
const SModelPolicyBase& GetProceduralModelPolicy();

// The model's render attributes and procedural component: reset, the texture given at
// stage 0, the generator set and switched on. False for a null model or generator, or
// when all kMaxProcModels components are taken.
constexpr int32_t kMaxProcModels = 16;
bool SetModelProcGeometry(IModel* model, IProcGeometryGenerator* generator, uint32_t texture);
// Drops the model's component; call before the model is released.
void ClearModelProcGeometry(const IModel* model);
bool HasModelProcGeometry(const IModel* model);

// The pixel size of a texture held by the texture cache; false when the backend does not
// know it. The null backend knows the sizes DescribeNullTexture gave (by cache name).
bool GetTexturePixelSize(const char* name, uint32_t& width, uint32_t& height);
bool DescribeNullTexture(const char* name, uint32_t width, uint32_t height);
void ClearNullTextures();

// A primitive as the null backend recorded it in the latest drawn frame.
struct SRecordedProcPrimitive
{
    const char* m_pszGenerator;
    uint32_t m_uTexture;
    int32_t m_iKind;
    int32_t m_iCornerCount;
    SVec3 m_avCorners[IProcGeometryBuilder::kMaxCorners];
    int32_t m_iVertexCount;
    SProcVertex m_aVertices[IProcGeometryBuilder::kMaxCorners];
    bool m_bEnded;
};
// Runs the generator of every switched-on component whose model is placed in the scene
// and records what they build; the count of primitives recorded.
int32_t DrawProcGeometryFrame();
int32_t GetRecordedProcPrimitiveCount();
// Null for an index outside the latest frame's primitives.
const SRecordedProcPrimitive* GetRecordedProcPrimitive(int32_t index);
