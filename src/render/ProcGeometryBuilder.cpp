// The procedural geometry builders and their shared geometry stores.
#include "render/ProcGeometryBuilder.h"

#include <cstring>
#include <new>

#include "core/Memory.h"
#include "render/CulledProcGeometry.h"
#include "render/RenderView.h"
#include "gap/Window.h"

// Vertices are written into an array owned by each builder, and a finished run of three or more
// becomes one geometry attribute that draws its range of that array. Begin opens a run at m_iUsed,
// the vertex calls grow m_iCount, and Finish takes an attribute from the shared store, appends it
// to the output list and moves m_iUsed past the run. With auto stitch on, a later Begin extends
// the open strip and End does nothing, until FinishOutput ends the strip once. Attributes are
// reused, so StartProcGeometryFrame must run each frame, and Reset must rewind the builders' own
// arrays.
Gap::Sg::igGeometryAttr2* CProcGeometryStore::MakeAndNext()
{
    m_list = CreateGeometryAttr2ListInPool(kPoolGame);
    if (!m_list) return nullptr;
    // The list creator looks up this same pool and returns null without it, so a list in hand
    // means there is a pool here.
    Gap::Core::igMemoryPool* pool = GetMemory().GetEnginePool(kPoolGame);
    for (int32_t i = 0; i < kAttrCount; ++i)
    {
        Gap::igSmartPointer<Gap::Sg::igGeometryAttr2> attr =
            Gap::Sg::igGeometryAttr2::instantiateFromPool(pool);
        if (!attr || !m_list->append(attr.get())) break;
    }
    m_bMade = true;
    m_iHandedOut = 0;
    return m_list->get(m_iHandedOut++);
}

void CProcGeometryStore::Release()
{
    m_list = nullptr;
    m_bMade = false;
    m_iHandedOut = 0;
}

namespace
{
// Kept to the end of the process: the engine's pools may go before it at exit.
CProcGeometryStore* const g_pStores = new CProcGeometryStore[2];
} // namespace

// Builders keep a pointer to their store for the full test in End, so the two stores must stay at
// a fixed address.
CProcGeometryStore& GetProcGeometryStore(bool lit)
{
    return g_pStores[lit ? 1 : 0];
}

// Only the counters go back to 0. The attributes live on and Finish rewrites them, so an output
// list kept from the last frame would show this frame's ranges.
void StartProcGeometryFrame()
{
    GetProcGeometryStore(false).StartFrame();
    GetProcGeometryStore(true).StartFrame();
    StartCulledProcGeometryFrame();
}

namespace
{
// The steps both builders share, over their vertex records.
template <class V> void BeginIn(SProcBuilderState& s, V* vertices, int32_t kind)
{
    if (s.m_bAutoStitch && s.m_bStitching)
    {
        // A stitched strip is open: its last position is repeated, and the next vertex
        // will be too, so that the join is two degenerate triangles.
        if (s.m_iCount >= 1 && s.HasRoom())
        {
            V& repeat = vertices[s.m_iUsed + s.m_iCount];
            repeat = vertices[s.m_iUsed + s.m_iCount - 1];
            ++s.m_iCount;
            s.m_bRestartPending = true;
        }
        // The kind passed in is ignored here; the strip keeps the kind of the Begin that opened
        // it.
        return;
    }
    s.m_iKind = kind;
    s.m_bBegun = true;
    s.m_iCount = 0;
    if (s.m_bAutoStitch) s.m_bStitching = true;
}

// The vertex to write, or null without room; the pending repeat of a stitched join first.
template <class V> V* NextVertex(SProcBuilderState& s, V* vertices, const float (&position)[3])
{
    // With A B C stored, Begin has added a second C. The next vertex D is then written twice, and
    // after E and F the strip reads A B C C D D E F.
    if (s.m_bRestartPending)
    {
        s.m_bRestartPending = false;
        if (s.HasRoom())
        {
            V& join = vertices[s.m_iUsed + s.m_iCount];
            // The repeat takes its other fields from the previous vertex and only its position
            // from the new one, so it covers no area.
            join = s.m_iCount > 0 ? vertices[s.m_iUsed + s.m_iCount - 1] : V{};
            std::memcpy(join.m_afPosition, position, sizeof(join.m_afPosition));
            ++s.m_iCount;
        }
    }
    // Room is tested again because the repeat may have taken the last free place. HasRoom keeps
    // one slot back: a capacity of 4 takes three vertices. Without a vertex array the capacity is
    // 0, so the null pointer is never indexed.
    if (!s.HasRoom()) return nullptr;
    V* v = &vertices[s.m_iUsed + s.m_iCount];
    ++s.m_iCount;
    std::memcpy(v->m_afPosition, position, sizeof(v->m_afPosition));
    return v;
}

// Turning maps (u, v) to (1 - v, u), so (0.25, 0) becomes (1, 0.25). Without a texture coordinate
// set the pair in the slot is left as it was.
template <class V> void WriteUV(const SProcBuilderState& s, V& v, const float (&uv)[2], bool turned)
{
    if (s.m_iTexCoordSets <= 0) return;
    v.m_afUV[0] = turned ? 1.0f - uv[1] : uv[0];
    v.m_afUV[1] = turned ? uv[0] : uv[1];
}

// Ends count vertices from used as one primitive of the kind: one attribute of the store
// into the output; without one the vertices are given back.
void Finish(SProcBuilderState& s, const void* vertices, bool lit, int32_t kind, int32_t count)
{
    // Fewer than three vertices make no triangle. As m_iUsed does not move, the next run
    // overwrites them.
    if (count >= 3)
    {
        if (Gap::Sg::igGeometryAttr2* attr = GetProcGeometryStore(lit).Next())
        {
            const int32_t primitive = kind == 0   ? Gap::Display::IG_GFX_DRAW_TRIANGLE_FAN
                                      : kind == 1 ? Gap::Display::IG_GFX_DRAW_TRIANGLE_STRIP
                                                  : 0;
            attr->setVertexStore(vertices);
            // The range is given relative to the whole array: with 10 used and a count of 4 it
            // covers vertices 10 to 13, and the next run starts at 14.
            attr->setPrimitive(primitive, s.m_iUsed, count);
            // Without an output list the attribute and the vertices are still used up.
            if (s.m_pOutput) s.m_pOutput->append(attr);
            s.m_iUsed += count;
        }
    }
    s.m_iKind = 2;
    s.m_bBegun = false;
    s.m_bStitching = false;
    s.m_iCount = 0;
}

// A capacity of 0 or less, or a failed allocation, gives null instead of throwing; InitState then
// sets the capacity to 0, so every room test fails.
template <class V> std::unique_ptr<V[]> MakeStore(int32_t capacity)
{
    return std::unique_ptr<V[]>(capacity > 0 ? new (std::nothrow) V[size_t(capacity)]() : nullptr);
}

void InitState(SProcBuilderState& s, int32_t capacity, int32_t sets, bool made)
{
    s.m_iCapacity = made ? capacity : 0;
    s.m_iTexCoordSets = sets > 0 ? 1 : 0;
}
} // namespace

CProcGeometryBuilderLit::CProcGeometryBuilderLit(int32_t capacity, int32_t texCoordSets)
    : m_vertices(MakeStore<SProcBuilderLitVertex>(capacity))
{
    InitState(m_state, capacity, texCoordSets, m_vertices != nullptr);
}

void CProcGeometryBuilderLit::Begin(int32_t kind)
{
    BeginIn(m_state, m_vertices.get(), kind);
}

void CProcGeometryBuilderLit::AddVertex(const float (&position)[3], const float (&uv)[2],
                                        const float (&normal)[3], const float (&tangent)[3],
                                        const float (&binormal)[3], uint32_t colour)
{
    AddVertexTurned(position, uv, normal, tangent, binormal, colour, false);
}

void CProcGeometryBuilderLit::AddVertexTurned(const float (&position)[3], const float (&uv)[2],
                                              const float (&normal)[3], const float (&tangent)[3],
                                              const float (&binormal)[3], uint32_t colour, bool turned)
{
    // A vertex without room is dropped silently and the primitive goes on with those already
    // stored.
    SProcBuilderLitVertex* v = NextVertex(m_state, m_vertices.get(), position);
    if (!v) return;
    WriteUV(m_state, *v, uv, turned);
    // The caller's 0xAABBGGRR is stored as 0xAARRGGBB: 0xFF0000FF becomes 0xFFFF0000.
    v->m_uColour = SwapRedBlue(colour);
    for (int i = 0; i < 3; ++i)
    {
        v->m_afNormal[i] = normal[i];
        // Turned with the texture coordinates: the tangent is the negated binormal and
        // the binormal the given tangent.
        v->m_afTangent[i] = turned ? -binormal[i] : tangent[i];
        v->m_afBinormal[i] = turned ? tangent[i] : binormal[i];
    }
}

void CProcGeometryBuilderLit::End()
{
    // The strip stays open for the next Begin. FinishOutput switches stitching off first, so that
    // its own call gets past this test.
    if (m_state.m_bAutoStitch) return;
    Finish(m_state, m_vertices.get(), true, m_state.m_iKind, m_state.m_iCount);
}

void CProcGeometryBuilderLit::AddVertex(const SProcLitVertex& vertex)
{
    const float position[3] = {vertex.m_vPosition.x, vertex.m_vPosition.y, vertex.m_vPosition.z};
    const float uv[2] = {vertex.m_fU, vertex.m_fV};
    const float normal[3] = {vertex.m_vNormal.x, vertex.m_vNormal.y, vertex.m_vNormal.z};
    const float tangent[3] = {vertex.m_vTangent.x, vertex.m_vTangent.y, vertex.m_vTangent.z};
    const float binormal[3] = {vertex.m_vBinormal.x, vertex.m_vBinormal.y, vertex.m_vBinormal.z};
    // The record already holds the stored byte order. Swapping here cancels the swap in
    // AddVertexTurned, so the colour arrives unchanged.
    AddVertex(position, uv, normal, tangent, binormal, SwapRedBlue(vertex.m_uColour));
}

CProcGeometryBuilder::CProcGeometryBuilder(int32_t capacity, int32_t texCoordSets, int32_t litCapacity,
                                           int32_t litTexCoordSets)
    : m_pStore(&GetProcGeometryStore(false)), m_vertices(MakeStore<SProcBuilderVertex>(capacity)),
      m_lit(litCapacity, litTexCoordSets)
{
    InitState(m_state, capacity, texCoordSets, m_vertices != nullptr);
}

void CProcGeometryBuilder::BeginStitched(int32_t kind)
{
    BeginIn(m_state, m_vertices.get(), kind);
}

// Raw writing starts at m_iUsed and bypasses the vertex calls, so colours must be written in the
// stored order, 0xAARRGGBB. EndRaw must follow to claim the vertices.
void CProcGeometryBuilder::GetWritePointers(float*& position, uint32_t*& colour, float*& uv,
                                            int32_t& positionStride, int32_t& colourStride, int32_t& uvStride,
                                            int32_t& room)
{
    m_state.m_bBegun = true;
    const int32_t stride = int32_t(sizeof(SProcBuilderVertex));
    SProcBuilderVertex* at = m_vertices ? &m_vertices[m_state.m_iUsed] : nullptr;
    position = at ? at->m_afPosition : nullptr;
    colour = at ? &at->m_uColour : nullptr;
    // Without texture coordinates the pointer is null and its stride 0, so the caller must test it
    // before writing.
    uv = at && m_state.m_iTexCoordSets ? at->m_afUV : nullptr;
    positionStride = colourStride = stride;
    uvStride = uv ? stride : 0;
    room = m_state.m_iCapacity - m_state.m_iUsed;
    m_state.m_iRawRoom = room;
}

void CProcGeometryBuilder::AddVertexTurned(const float (&position)[3], const float (&uv)[2], uint32_t colour,
                                           bool turned)
{
    SProcBuilderVertex* v = NextVertex(m_state, m_vertices.get(), position);
    if (!v) return;
    WriteUV(m_state, *v, uv, turned);
    v->m_uColour = SwapRedBlue(colour);
}

void CProcGeometryBuilder::AddQuad(const float (&positions)[4][3], const float (&uv)[4][2], uint32_t colour)
{
    SProcBuilderState& s = m_state;
    const int32_t join = s.m_bRestartPending ? 1 : 0;
    const int32_t at = s.m_iUsed + s.m_iCount;
    // The block write keeps the last slot free, as HasRoom does: with a capacity of 10, four
    // corners may start at 5 but not at 6. A join also needs a previous vertex of this run,
    // because v[-1] is read below.
    if ((join && s.m_iCount == 0) || at + join + 4 >= s.m_iCapacity) [[unlikely]]
    {
        // One at a time, as many corners as fit are still stored.
        for (int32_t i = 0; i < 4; ++i)
            AddVertex(positions[i], uv[i], colour);
        return;
    }
    SProcBuilderVertex* v = &m_vertices[at];
    if (join)
    {
        // The stitched join's second repeat: the previous vertex at the first corner.
        *v = v[-1];
        std::memcpy(v->m_afPosition, positions[0], sizeof(v->m_afPosition));
        ++v;
        s.m_bRestartPending = false;
    }
    const uint32_t stored = SwapRedBlue(colour);
    const bool withUV = s.m_iTexCoordSets != 0;
    for (int32_t i = 0; i < 4; ++i)
    {
        std::memcpy(v[i].m_afPosition, positions[i], sizeof(v[i].m_afPosition));
        if (withUV) std::memcpy(v[i].m_afUV, uv[i], sizeof(v[i].m_afUV));
        v[i].m_uColour = stored;
    }
    s.m_iCount += join + 4;
}

void CProcGeometryBuilder::EndPrimitiveNow()
{
    Finish(m_state, m_vertices.get(), false, m_state.m_iKind, m_state.m_iCount);
}

bool CProcGeometryBuilder::EndRaw(int32_t kind, int32_t count)
{
    // A count beyond the room the write pointers gave would reach past the vertex store.
    const bool fits = m_state.m_iRawRoom >= 0 && count >= 0 && count <= m_state.m_iRawRoom;
    // The room is spent whether or not the count fits, so each EndRaw needs its own
    // GetWritePointers before it.
    m_state.m_iRawRoom = -1;
    if (!fits)
    {
        m_state.m_bBegun = false;
        return false;
    }
    m_state.m_iCount = 0;
    Finish(m_state, m_vertices.get(), false, kind, count);
    return count >= 3;
}

// An open run counts only while stitching: with 10 used and 5 open the result is 15, otherwise 10
// until End.
int32_t CProcGeometryBuilder::GetVertexCount() const
{
    return m_state.m_bStitching ? m_state.m_iUsed + m_state.m_iCount : m_state.m_iUsed;
}

void CProcGeometryBuilder::BeginPrimitive(int32_t kind, const SVec3*, int32_t)
{
    Begin(kind);
}

void CProcGeometryBuilder::AddVertex(const SProcVertex& vertex)
{
    const float position[3] = {vertex.m_vPosition.x, vertex.m_vPosition.y, vertex.m_vPosition.z};
    const float uv[2] = {vertex.m_fU, vertex.m_fV};
    AddVertex(position, uv, SwapRedBlue(vertex.m_uColour));
}

void CProcGeometryBuilder::SetOutput(Gap::Sg::igAttrList* list, bool lit)
{
    (lit ? m_lit.State() : m_state).m_pOutput = list;
}

void CProcGeometryBuilder::FinishOutput()
{
    for (int lit = 0; lit < 2; ++lit)
    {
        SProcBuilderState& s = lit ? m_lit.State() : m_state;
        // This must be read before stitching is switched off on the next line, or an open strip
        // would go unnoticed.
        const bool open = s.m_bAutoStitch && s.m_bStitching;
        s.m_bAutoStitch = false;
        if (open)
        {
            if (lit)
                m_lit.End();
            else
                End();
        }
        // Cleared only after End, since Finish appends the last primitive to this list.
        s.m_pOutput = nullptr;
    }
}

// The auto stitch setting and the output lists are kept; only positions and open runs are cleared.
void CProcGeometryBuilder::Reset()
{
    m_state.Reset();
    m_lit.State().Reset();
}
