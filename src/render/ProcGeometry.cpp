// The recording of the primitives the playfields' culls build in a drawn frame.
#include "render/ProcGeometry.h"

#include <cstring>

#include "gap/Sg.h"
#include "render/CulledProcGeometry.h"

namespace
{
// What a recorded primitive names: the generator, the model owning the node and its
// stage-0 texture.
struct SProcComponent
{
    // Null, with texture 0, when the generator's node has no entry in s_aOwners.
    const IModel* m_pModel;
    IProcGeometryGenerator* m_pGenerator;
    uint32_t m_uTexture;
};

SRecordedProcPrimitive s_aRecorded[kMaxRecordedPrimitives] = {};
// Fill levels of the two tables, shared by every recorder of the frame. Records point into
// s_aVertices, so both levels have to go back to 0 together.
int32_t s_iRecorded = 0;
SProcVertex s_aVertices[kMaxRecordedVertices] = {};
int32_t s_iVertices = 0;
uint32_t s_uFrameSerial = 0;

// Records one generator's primitives into the frame's tables; what does not fit them is
// dropped (a primitive without room for a vertex keeps the vertices it has).
class CRecordingBuilder final : public IProcGeometryBuilder, public IProcGeometryBuilderLit
{
  public:
    // Keeps a reference to the component, not a copy, so the component must outlive the recorder;
    // GenerateRecorded declares it first for that reason.
    CRecordingBuilder(const SProcComponent& component, int32_t playfield)
        : m_component(component), m_iPlayfield(playfield)
    {
    }
    void BeginPrimitive(int32_t kind, const SVec3* corners, int32_t cornerCount) override
    {
        BeginRecord(kind, false);
        // m_iCornerCount starts at 0 because BeginRecord clears the slot. Null corners or a full
        // primitive table leave no corners recorded, and corners past the fourth are ignored.
        for (int32_t i = 0; m_pCurrent && corners && i < cornerCount && i < kMaxCorners; ++i)
            m_pCurrent->m_avCorners[m_pCurrent->m_iCornerCount++] = corners[i];
    }
    void AddVertex(const SProcVertex& vertex) override
    {
        if (!m_pCurrent || s_iVertices >= kMaxRecordedVertices) return;
        // A primitive's vertices stay together: only the latest one may grow.
        if (m_pCurrent->m_aVertices + m_pCurrent->m_iVertexCount != s_aVertices + s_iVertices) return;
        s_aVertices[s_iVertices++] = vertex;
        ++m_pCurrent->m_iVertexCount;
    }
    void AddVertices(const SProcVertex* vertices, int32_t count) override
    {
        if (!m_pCurrent || m_pCurrent->m_aVertices + m_pCurrent->m_iVertexCount != s_aVertices + s_iVertices)
            return;
        // Cuts the batch to the room left instead of refusing it: with 32766 vertices stored and a
        // count of 4, the first 2 are copied. A full table or a negative count ends at the next
        // check.
        if (count > kMaxRecordedVertices - s_iVertices) count = kMaxRecordedVertices - s_iVertices;
        if (count <= 0) return;
        memcpy(s_aVertices + s_iVertices, vertices, size_t(count) * sizeof(SProcVertex));
        s_iVertices += count;
        m_pCurrent->m_iVertexCount += count;
    }
    void EndPrimitive() override
    {
        // A record whose primitive is never ended keeps m_bEnded false, which lets a reader tell
        // it from a finished one. Ending with no primitive open does nothing.
        if (m_pCurrent) m_pCurrent->m_bEnded = true;
        m_pCurrent = nullptr;
    }
    // The same object serves both interfaces, so lit and plain calls share m_pCurrent and the same
    // tables.
    IProcGeometryBuilderLit* GetLitBuilder() override { return this; }
    // Direct writes go straight into the frame's vertex table; EndRaw records them as one
    // primitive.
    void GetWritePointers(float*& position, uint32_t*& colour, float*& uv, int32_t& positionStride,
                          int32_t& colourStride, int32_t& uvStride, int32_t& room) override
    {
        // The pointers name the next free vertex but reserve nothing: s_iVertices moves only in
        // EndRaw. Adding vertices through another call in between would overwrite what was written
        // here.
        SProcVertex* at = s_aVertices + s_iVertices;
        room = kMaxRecordedVertices - s_iVertices;
        position = room > 0 ? &at->m_vPosition.x : nullptr;
        colour = room > 0 ? &at->m_uColour : nullptr;
        uv = room > 0 ? &at->m_fU : nullptr;
        positionStride = colourStride = uvStride = int32_t(sizeof(SProcVertex));
        m_iRawRoom = room;
    }
    bool EndRaw(int32_t kind, int32_t count) override
    {
        // m_iRawRoom is -1 until GetWritePointers sets it and again after each EndRaw, so one
        // fetch of pointers covers one EndRaw. A second call, or one without pointers, returns
        // false.
        const bool fits = m_iRawRoom >= 0 && count >= 0 && count <= m_iRawRoom;
        m_iRawRoom = -1;
        if (!fits) return false;
        // Must run before s_iVertices advances, since it takes the record's start from that level.
        // When the primitive table is full the level stays put, and the written vertices are
        // simply overwritten later.
        BeginRecord(kind, false);
        if (!m_pCurrent) return false;
        m_pCurrent->m_iVertexCount = count;
        m_pCurrent->m_bEnded = true;
        s_iVertices += count;
        m_pCurrent = nullptr;
        // Fewer than three vertices make no triangle: a count of 2 is still recorded, yet the
        // result is false.
        return count >= 3;
    }
    // The drawing builders' vertex forms are recorded as plain vertices (colour as given).
    void AddVertex(const float (&position)[3], const float (&uv)[2], uint32_t colour) override
    {
        AddVertex(SProcVertex{{position[0], position[1], position[2]}, uv[0], uv[1], colour});
    }
    void AddVertexTurned(const float (&position)[3], const float (&uv)[2], uint32_t colour, bool) override
    {
        AddVertex(position, uv, colour);
    }
    void AddVertex(const float (&position)[3], const float (&uv)[2], const float (&)[3], const float (&)[3],
                   const float (&)[3], uint32_t colour) override
    {
        AddVertex(position, uv, colour);
    }
    void AddVertexTurned(const float (&position)[3], const float (&uv)[2], const float (&)[3],
                         const float (&)[3], const float (&)[3], uint32_t colour, bool) override
    {
        AddVertex(position, uv, colour);
    }
    // This one-argument form belongs to the lit interface, and it is what sets m_bLit. The plain
    // interface's Begin goes to the three-argument form instead, which records the primitive as
    // not lit.
    void BeginPrimitive(int32_t kind) override { BeginRecord(kind, true); }
    void AddVertex(const SProcLitVertex& vertex) override
    {
        AddVertex(SProcVertex{vertex.m_vPosition, vertex.m_fU, vertex.m_fV, vertex.m_uColour});
    }
    // Records a primitive that a generator wrote straight into another builder's streams
    // (without a uv stream the uvs are 0).
    void RecordWritten(int32_t kind, const float* position, int32_t positionStride, const uint32_t* colour,
                       int32_t colourStride, const float* uv, int32_t uvStride, int32_t count)
    {
        // Returning before BeginRecord means an empty or unwritten batch leaves no record, whereas
        // a begun and ended primitive without vertices does leave one.
        if (!position || !colour || count <= 0) return;
        BeginRecord(kind, false);
        const auto* p = reinterpret_cast<const uint8_t*>(position);
        const auto* c = reinterpret_cast<const uint8_t*>(colour);
        const auto* t = reinterpret_cast<const uint8_t*>(uv);
        for (int32_t i = 0; i < count; ++i)
        {
            SProcVertex v;
            // Each stream has its own stride in bytes, hence the byte pointers. With a stride of
            // 24, vertex 2 is read 48 bytes in; memcpy also avoids relying on the stream's
            // alignment.
            memcpy(&v.m_vPosition, p + size_t(i) * size_t(positionStride), sizeof(v.m_vPosition));
            memcpy(&v.m_uColour, c + size_t(i) * size_t(colourStride), sizeof(v.m_uColour));
            v.m_fU = v.m_fV = 0.0f;
            if (t)
            {
                memcpy(&v.m_fU, t + size_t(i) * size_t(uvStride), sizeof(float));
                // v lies directly behind u in the uv stream, one float further on.
                memcpy(&v.m_fV, t + size_t(i) * size_t(uvStride) + sizeof(float), sizeof(float));
            }
            AddVertex(v);
        }
        EndPrimitive();
    }

  private:
    void BeginRecord(int32_t kind, bool lit)
    {
        // Null once the table is full; the vertex and end calls check for it, so an excess
        // primitive is skipped as a whole. Beginning again without an end just moves on to a new
        // slot.
        m_pCurrent = s_iRecorded < kMaxRecordedPrimitives ? &s_aRecorded[s_iRecorded++] : nullptr;
        if (!m_pCurrent) return;
        *m_pCurrent = {};
        // Only the name's pointer is stored, so the string must live as long as the record is
        // read.
        m_pCurrent->m_pszGenerator = m_component.m_pGenerator->GetName();
        m_pCurrent->m_uTexture = m_component.m_uTexture;
        m_pCurrent->m_pModel = m_component.m_pModel;
        m_pCurrent->m_iPlayfield = m_iPlayfield;
        m_pCurrent->m_bLit = lit;
        m_pCurrent->m_iKind = kind;
        // The start is fixed here while the count is still 0, which is why AddVertex can compare
        // start plus count with the fill level.
        m_pCurrent->m_aVertices = s_aVertices + s_iVertices;
    }

    const SProcComponent& m_component;
    int32_t m_iPlayfield;
    SRecordedProcPrimitive* m_pCurrent = nullptr;
    int32_t m_iRawRoom = -1;
};

// Hands every call to the drawing builder and to the recorder, so that what a playfield's
// cull generates is recorded as the table's models are.
class CRecordingTeeLit final : public IProcGeometryBuilderLit
{
  public:
    // `draw` may be null, as a builder without a lit form returns null from GetLitBuilder. The
    // calls are then recorded only.
    CRecordingTeeLit(IProcGeometryBuilderLit* draw, IProcGeometryBuilderLit& record) : m_pDraw(draw), m_record(record)
    {
    }
    void BeginPrimitive(int32_t kind) override
    {
        if (m_pDraw) m_pDraw->BeginPrimitive(kind);
        m_record.BeginPrimitive(kind);
    }
    void AddVertex(const SProcLitVertex& vertex) override
    {
        if (m_pDraw) m_pDraw->AddVertex(vertex);
        m_record.AddVertex(vertex);
    }
    void EndPrimitive() override
    {
        if (m_pDraw) m_pDraw->EndPrimitive();
        m_record.EndPrimitive();
    }
    void SetAutoStitch(bool on) override
    {
        // Not passed to the recorder, which keeps the interface's empty default for it.
        if (m_pDraw) m_pDraw->SetAutoStitch(on);
    }
    void Begin(int32_t kind) override
    {
        if (m_pDraw) m_pDraw->Begin(kind);
        m_record.Begin(kind);
    }
    void AddVertex(const float (&position)[3], const float (&uv)[2], const float (&normal)[3],
                   const float (&tangent)[3], const float (&binormal)[3], uint32_t colour) override
    {
        if (m_pDraw) m_pDraw->AddVertex(position, uv, normal, tangent, binormal, colour);
        m_record.AddVertex(position, uv, normal, tangent, binormal, colour);
    }
    void AddVertexTurned(const float (&position)[3], const float (&uv)[2], const float (&normal)[3],
                         const float (&tangent)[3], const float (&binormal)[3], uint32_t colour,
                         bool turned) override
    {
        if (m_pDraw) m_pDraw->AddVertexTurned(position, uv, normal, tangent, binormal, colour, turned);
        m_record.AddVertexTurned(position, uv, normal, tangent, binormal, colour, turned);
    }
    void End() override
    {
        if (m_pDraw) m_pDraw->End();
        m_record.End();
    }

  private:
    IProcGeometryBuilderLit* m_pDraw;
    IProcGeometryBuilderLit& m_record;
};

// Passes each plain call to the drawing builder first and then to the recorder. Direct writes
// differ: the drawing builder's streams are written once and EndRaw copies them into the record.
class CRecordingTee final : public IProcGeometryBuilder
{
  public:
    // The drawing builder's lit form is fetched once, here, and used for the tee's whole life.
    CRecordingTee(IProcGeometryBuilder& draw, CRecordingBuilder& record)
        : m_draw(draw), m_record(record), m_lit(draw.GetLitBuilder(), record)
    {
    }
    void BeginPrimitive(int32_t kind, const SVec3* corners, int32_t cornerCount) override
    {
        m_draw.BeginPrimitive(kind, corners, cornerCount);
        Record().BeginPrimitive(kind, corners, cornerCount);
    }
    void AddVertex(const SProcVertex& vertex) override
    {
        m_draw.AddVertex(vertex);
        Record().AddVertex(vertex);
    }
    void AddVertices(const SProcVertex* vertices, int32_t count) override
    {
        m_draw.AddVertices(vertices, count);
        Record().AddVertices(vertices, count);
    }
    void EndPrimitive() override
    {
        m_draw.EndPrimitive();
        Record().EndPrimitive();
    }
    // Never null, even if the drawing builder has no lit form, so a generator cannot use this
    // pointer to find out whether one exists.
    IProcGeometryBuilderLit* GetLitBuilder() override { return &m_lit; }
    void SetAutoStitch(bool on) override { m_draw.SetAutoStitch(on); }
    void Begin(int32_t kind) override
    {
        m_draw.Begin(kind);
        Record().Begin(kind);
    }
    // Direct writes go into the drawing builder's streams; EndRaw records them from there.
    void GetWritePointers(float*& position, uint32_t*& colour, float*& uv, int32_t& positionStride,
                          int32_t& colourStride, int32_t& uvStride, int32_t& room) override
    {
        m_draw.GetWritePointers(position, colour, uv, positionStride, colourStride, uvStride, room);
        // Saved because EndRaw receives only a kind and a count; the recorder needs the pointers
        // and strides to find the vertices.
        m_pPosition = position;
        m_pColour = colour;
        m_pUV = uv;
        m_iPositionStride = positionStride;
        m_iColourStride = colourStride;
        m_iUVStride = uvStride;
        m_iRoom = room;
    }
    void AddVertex(const float (&position)[3], const float (&uv)[2], uint32_t colour) override
    {
        m_draw.AddVertex(position, uv, colour);
        Record().AddVertex(position, uv, colour);
    }
    void AddVertexTurned(const float (&position)[3], const float (&uv)[2], uint32_t colour, bool turned) override
    {
        m_draw.AddVertexTurned(position, uv, colour, turned);
        Record().AddVertexTurned(position, uv, colour, turned);
    }
    // A quad reaches the drawing builder whole, so that it writes its four vertices at once.
    void AddQuad(const float (&positions)[4][3], const float (&uv)[4][2], uint32_t colour) override
    {
        m_draw.AddQuad(positions, uv, colour);
        // The recorder has no quad form of its own, so the interface's default turns this into
        // four AddVertex calls.
        Record().AddQuad(positions, uv, colour);
    }
    void End() override
    {
        m_draw.End();
        Record().End();
    }
    bool EndRaw(int32_t kind, int32_t count) override
    {
        // With room for 6, a count of 8 is not recorded, so nothing is read past the offered room.
        // The call is still forwarded, and the drawing builder decides the result.
        if (count >= 0 && count <= m_iRoom)
            m_record.RecordWritten(kind, m_pPosition, m_iPositionStride, m_pColour, m_iColourStride, m_pUV,
                                   m_iUVStride, count);
        // Makes a repeated EndRaw record nothing, since even a count of 0 exceeds -1.
        m_iRoom = -1;
        return m_draw.EndRaw(kind, count);
    }
    int32_t GetVertexCount() const override { return m_draw.GetVertexCount(); }

  private:
    // Returns the plain interface on purpose: the recorder inherits Begin and End from both of its
    // bases, so calling them on it directly would be ambiguous.
    IProcGeometryBuilder& Record() { return m_record; }
    IProcGeometryBuilder& m_draw;
    CRecordingBuilder& m_record;
    CRecordingTeeLit m_lit;
    float* m_pPosition = nullptr;
    uint32_t* m_pColour = nullptr;
    float* m_pUV = nullptr;
    int32_t m_iPositionStride = 0, m_iColourStride = 0, m_iUVStride = 0, m_iRoom = -1;
};

// The models whose procedural components carry generators, by their geometry node, with
// the stage-0 texture they were given (only compared, never followed).
struct SProcNodeOwner
{
    // Null marks a free slot.
    const void* m_pNode;
    const IModel* m_pModel;
    uint32_t m_uTexture;
};
constexpr int32_t kMaxProcNodeOwners = 512;
SProcNodeOwner s_aOwners[kMaxProcNodeOwners] = {};
// Set only while GenerateRecorded runs a generator.
const IModel* s_pGeneratingModel = nullptr;

SProcNodeOwner* FindOwner(const void* node)
{
    // A linear search over all slots, because forgetting a node leaves holes. A null node matches
    // nothing, so free slots are not returned as owners.
    for (SProcNodeOwner& owner : s_aOwners)
        if (node && owner.m_pNode == node) return &owner;
    return nullptr;
}


} // namespace

void NoteProcNodeOwner(const void* node, const IModel* model, uint32_t texture)
{
    // A null node would look like a free slot, so it is refused.
    if (!node) return;
    // A node already noted is overwritten in its slot, which keeps one entry per node.
    SProcNodeOwner* owner = FindOwner(node);
    if (!owner) owner = FindOwner(nullptr);
    // Takes the first free slot. When all 512 are in use the node is not noted, and its primitives
    // are recorded with a null model and texture 0.
    for (SProcNodeOwner& free : s_aOwners)
        if (!owner && !free.m_pNode) owner = &free;
    if (owner) *owner = {node, model, texture};
}

void ForgetProcNodeOwner(const void* node)
{
    // An unknown or null node is ignored. Entries are matched by address alone, so a node must be
    // forgotten before it is destroyed, or a new node at the same address would be credited to the
    // old model.
    if (SProcNodeOwner* owner = FindOwner(node)) *owner = {};
}

void GenerateRecorded(IProcGeometryGenerator& generator, IProcGeometryBuilder& builder,
                      const Gap::Sg::igNode* node, float time, const Gap::Math::igMatrix44f* view, bool lit)
{
    const SProcNodeOwner* owner = FindOwner(node);
    const SProcComponent component = {owner ? owner->m_pModel : nullptr, &generator,
                                      owner ? owner->m_uTexture : 0};
    // The recorder and tee live for this one call, while the records they make stay in the static
    // tables until later frames reuse the slots.
    CRecordingBuilder record(component, FindPlayfieldOfNode(node));
    CRecordingTee tee(builder, record);
    // Has to be set before Generate, because the generator may ask for its model from inside that
    // call.
    s_pGeneratingModel = component.m_pModel;
    generator.Generate(tee, time, view, lit);
    s_pGeneratingModel = nullptr;
}

const IModel* GetGeneratingProcModel()
{
    return s_pGeneratingModel;
}

void StartRecordedProcFrame()
{
    // Only the levels are reset. Old contents stay until overwritten, which is why BeginRecord
    // clears each slot it takes.
    s_iRecorded = 0;
    s_iVertices = 0;
    // Unsigned, so it wraps to 0 after the largest value; compare serials for equality, not order.
    ++s_uFrameSerial;
}

int32_t GetRecordedProcPrimitiveCount()
{
    return s_iRecorded;
}

const SRecordedProcPrimitive* GetRecordedProcPrimitive(int32_t index)
{
    // The pointer leads into the static table: it stays valid, but its contents change when a
    // later frame reuses the slot. Readers should fetch it anew each frame.
    return index >= 0 && index < s_iRecorded ? &s_aRecorded[index] : nullptr;
}

uint32_t GetProcFrameSerial()
{
    return s_uFrameSerial;
}
