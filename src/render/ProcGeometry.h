// Procedural geometry: the builders' interfaces, generators that hand the renderer a few
// primitives every drawn frame, the policy of the models that carry them, and the record
// of what the playfields' culls built in the latest drawn frame.
#pragma once
#include <cstdint>

#include "core/MathUtils.h"
#include "gap/Math.h"

class IModel;
namespace Gap::Sg
{
class igNode;
}
struct SModelPolicyBase;

// One vertex of a generated primitive; the colour packs alpha in the top byte, then red,
// green and blue.
struct SProcVertex
{
    SVec3 m_vPosition;
    float m_fU, m_fV;
    uint32_t m_uColour;
};

// One vertex of a lit primitive: the plain vertex with its normal, tangent and binormal.
struct SProcLitVertex
{
    SVec3 m_vPosition;
    float m_fU, m_fV;
    SVec3 m_vNormal, m_vTangent, m_vBinormal;
    uint32_t m_uColour;
};

// The builder of lit primitives (interface geometry drawn with the scene's lights).
class IProcGeometryBuilderLit
{
  public:
    virtual ~IProcGeometryBuilderLit() = default;
    virtual void BeginPrimitive(int32_t kind) = 0;
    virtual void AddVertex(const SProcLitVertex& vertex) = 0;
    virtual void EndPrimitive() = 0;

    // The drawing builder's own operations (CProcGeometryBuilderLit); a builder that only
    // records primitives leaves them empty. Colours are given as 0xAABBGGRR.
    virtual void SetAutoStitch(bool) {}
    virtual void Begin(int32_t kind) { BeginPrimitive(kind); }
    virtual void AddVertex(const float (&)[3], const float (&)[2], const float (&)[3], const float (&)[3],
                           const float (&)[3], uint32_t)
    {
    }
    virtual void AddVertexTurned(const float (&)[3], const float (&)[2], const float (&)[3],
                                 const float (&)[3], const float (&)[3], uint32_t, bool)
    {
    }
    virtual void End() { EndPrimitive(); }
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
    // The lit builder; null when this builder has none.
    virtual IProcGeometryBuilderLit* GetLitBuilder() { return nullptr; }

    // The drawing builder's own operations (CProcGeometryBuilder, ProcGeometryBuilder.h); a
    // builder that only records primitives leaves them empty. Kinds: 0 fan, 1 strip.
    // Colours are given as 0xAABBGGRR.
    virtual void SetAutoStitch(bool) {}
    virtual void Begin(int32_t kind) { BeginPrimitive(kind, nullptr, 0); }
    // Pointers at the next free vertex for writing vertices directly, their strides in
    // bytes and the room left; EndRaw then ends them as one primitive.
    virtual void GetWritePointers(float*& position, uint32_t*& colour, float*& uv, int32_t& positionStride,
                                  int32_t& colourStride, int32_t& uvStride, int32_t& room)
    {
        position = nullptr;
        colour = nullptr;
        uv = nullptr;
        positionStride = colourStride = uvStride = room = 0;
    }
    virtual void AddVertex(const float (&)[3], const float (&)[2], uint32_t) {}
    virtual void AddVertexTurned(const float (&)[3], const float (&)[2], uint32_t, bool) {}
    // Four vertices of one colour, as four AddVertex calls; the drawing builder writes them at once.
    virtual void AddQuad(const float (&positions)[4][3], const float (&uv)[4][2], uint32_t colour)
    {
        for (int32_t i = 0; i < 4; ++i)
            AddVertex(positions[i], uv[i], colour);
    }
    virtual void End() { EndPrimitive(); }
    // False when the count exceeds the room GetWritePointers gave (nothing drawn).
    virtual bool EndRaw(int32_t, int32_t) { return false; }
    virtual int32_t GetVertexCount() const { return 0; }
};

// A generator writes its frame's primitives into the builder. The time (seconds) and the
// view matrix are the drawing node's; lit selects the lit builder.
class IProcGeometryGenerator
{
  public:
    virtual ~IProcGeometryGenerator() = default;
    virtual void Generate(IProcGeometryBuilder& builder, float time, const Gap::Math::igMatrix44f* view,
                          bool lit) = 0;
    virtual const char* GetName() const { return "Unknown"; }
};

// The policy of models that carry procedural geometry (Model.cpp).
const SModelPolicyBase& GetProceduralModelPolicy();

// A primitive as the playfields' culls drew it in the latest drawn frame: the generator,
// the stage-0 texture, the model and the playfield it hangs in (-1: none found), the lit
// flag and every vertex (lit vertices are recorded by their position, uv and colour).
struct SRecordedProcPrimitive
{
    const char* m_pszGenerator;
    uint32_t m_uTexture;
    const IModel* m_pModel;
    int32_t m_iPlayfield;
    bool m_bLit;
    int32_t m_iKind;
    int32_t m_iCornerCount;
    SVec3 m_avCorners[IProcGeometryBuilder::kMaxCorners];
    int32_t m_iVertexCount;
    const SProcVertex* m_aVertices;
    bool m_bEnded;
};
// A frame records at most this many primitives and vertices; more are dropped.
constexpr int32_t kMaxRecordedPrimitives = 2048;
constexpr int32_t kMaxRecordedVertices = 32768;
// Starts a recorded frame: forgets the previous frame's primitives and advances the
// frame serial (the scene calls it once per rendered frame, before the culls draw).
void StartRecordedProcFrame();
int32_t GetRecordedProcPrimitiveCount();
// Null for an index outside the latest frame's primitives.
const SRecordedProcPrimitive* GetRecordedProcPrimitive(int32_t index);
// Procedural geometry drawn by a playfield's cull is recorded: the model components
// note the model (and stage-0 texture) that owns each geometry node, and the traversal
// runs each generator through GenerateRecorded, which builds into the drawing builder and
// the frame's records at once.
void NoteProcNodeOwner(const void* node, const IModel* model, uint32_t texture);
void ForgetProcNodeOwner(const void* node);
// The model whose procedural node is being generated (null outside a generation or for a
// node no model owns): a generator that logs what it drew places it by that model.
const IModel* GetGeneratingProcModel();
void GenerateRecorded(IProcGeometryGenerator& generator, IProcGeometryBuilder& builder,
                      const Gap::Sg::igNode* node, float time, const Gap::Math::igMatrix44f* view, bool lit);
// Advances with every recorded frame (generators that note what they drew tell frames apart).
uint32_t GetProcFrameSerial();
