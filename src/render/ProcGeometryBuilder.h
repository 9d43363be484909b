// The procedural geometry builders that drawing traversals fill: vertices written into the
// builder's own vertex store, each finished primitive one geometry attribute (taken from a
// shared store of 512 per frame) that draws a range of it; strips may be stitched into
// one primitive with degenerate joins. Every unlit builder holds a lit builder whose
// vertices also carry a normal and a tangent frame.
#pragma once
#include <cstdint>
#include <memory>

#include "gap/SceneData.h"
#include "render/ProcGeometry.h"

// One store of geometry attributes shared by all unlit (or all lit) builders: 512 made on
// first use in game memory pool 4, handed out in turn and taken back every frame.
class CProcGeometryStore
{
  public:
    static constexpr int32_t kAttrCount = 512;
    // The next attribute, or null when 512 were handed out this frame or none can be made.
    Gap::Sg::igGeometryAttr2* Next()
    {
        if (m_bMade) return m_iHandedOut < kAttrCount ? m_list->get(m_iHandedOut++) : nullptr;
        return MakeAndNext();
    }
    void StartFrame() { m_iHandedOut = 0; }
    // Drops the attributes; they are made again on next use.
    void Release();
    int32_t GetHandedOutCount() const { return m_iHandedOut; }
    bool IsMade() const { return m_bMade; }
    // True when this frame's attributes are all handed out.
    bool IsFull() const { return m_bMade && m_iHandedOut >= kAttrCount; }

  private:
    Gap::Sg::igGeometryAttr2* MakeAndNext();
    // The engine list of the store's attributes (made with them).
    Gap::igSmartPointer<Gap::Sg::igGeometryAttr2List> m_list;
    int32_t m_iHandedOut = 0;
    bool m_bMade = false;
};
// The unlit or lit store.
CProcGeometryStore& GetProcGeometryStore(bool lit);
// Starts a frame in both stores (the scene does it once per drawn frame).
void StartProcGeometryFrame();

// The red and blue bytes exchanged: 0xAABBGGRR <-> 0xAARRGGBB.
constexpr uint32_t SwapRedBlue(uint32_t colour)
{
    return (colour & 0xFF00FF00u) | ((colour & 0xFFu) << 16) | ((colour >> 16) & 0xFFu);
}

struct SProcBuilderVertex
{
    float m_afPosition[3];
    uint32_t m_uColour; // 0xAARRGGBB
    float m_afUV[2];
};
struct SProcBuilderLitVertex
{
    float m_afPosition[3];
    uint32_t m_uColour;
    float m_afUV[2];
    float m_afNormal[3], m_afTangent[3], m_afBinormal[3];
};

// The state both builders share: where the frame's vertices stand and the open primitive.
struct SProcBuilderState
{
    int32_t m_iCapacity = 0;
    int32_t m_iUsed = 0;
    int32_t m_iKind = 2;
    bool m_bBegun = false, m_bAutoStitch = false, m_bStitching = false, m_bRestartPending = false;
    int32_t m_iCount = 0;
    int32_t m_iTexCoordSets = 0;
    // The room GetWritePointers gave (-1: none given).
    int32_t m_iRawRoom = -1;
    Gap::Sg::igAttrList* m_pOutput = nullptr;
    bool HasRoom() const { return m_iUsed + m_iCount + 1 < m_iCapacity; }
    void Reset()
    {
        m_iUsed = m_iCount = 0;
        m_bBegun = m_bStitching = m_bRestartPending = false;
        m_iKind = 2;
        m_iRawRoom = -1;
    }
};

class CProcGeometryBuilderLit final : public IProcGeometryBuilderLit
{
  public:
    CProcGeometryBuilderLit(int32_t capacity, int32_t texCoordSets);
    void SetAutoStitch(bool on) override { m_state.m_bAutoStitch = on; }
    void Begin(int32_t kind) override;
    void AddVertex(const float (&position)[3], const float (&uv)[2], const float (&normal)[3],
                   const float (&tangent)[3], const float (&binormal)[3], uint32_t colour) override;
    void AddVertexTurned(const float (&position)[3], const float (&uv)[2], const float (&normal)[3],
                         const float (&tangent)[3], const float (&binormal)[3], uint32_t colour,
                         bool turned) override;
    void End() override;
    // The interface-geometry form: a lit vertex record (colour 0xAARRGGBB).
    void BeginPrimitive(int32_t kind) override { Begin(kind); }
    void AddVertex(const SProcLitVertex& vertex) override;
    void EndPrimitive() override { End(); }

    SProcBuilderState& State() { return m_state; }
    const SProcBuilderState& State() const { return m_state; }
    const SProcBuilderLitVertex* GetVertices() const { return m_vertices.get(); }

  private:
    SProcBuilderState m_state;
    std::unique_ptr<SProcBuilderLitVertex[]> m_vertices;
};

class CProcGeometryBuilder final : public IProcGeometryBuilder
{
  public:
    // The vertex store is made here, once: capacity vertices (and the lit builder's).
    CProcGeometryBuilder(int32_t capacity, int32_t texCoordSets, int32_t litCapacity,
                         int32_t litTexCoordSets);

    void SetAutoStitch(bool on) override { m_state.m_bAutoStitch = on; }
    void Begin(int32_t kind) override
    {
        SProcBuilderState& s = m_state;
        if (s.m_bAutoStitch && s.m_bStitching && s.m_iCount >= 1 && s.HasRoom()) [[likely]]
        {
            // The open strip's join: its last vertex repeated, the next one pending repeat.
            const int32_t at = s.m_iUsed + s.m_iCount;
            m_vertices[at] = m_vertices[at - 1];
            ++s.m_iCount;
            s.m_bRestartPending = true;
            return;
        }
        if (s.m_bAutoStitch)
        {
            BeginStitched(kind);
            return;
        }
        m_state.m_iKind = kind;
        m_state.m_bBegun = true;
        m_state.m_iCount = 0;
    }
    void GetWritePointers(float*& position, uint32_t*& colour, float*& uv, int32_t& positionStride,
                          int32_t& colourStride, int32_t& uvStride, int32_t& room) override;
    // The common case (room, no stitched join pending) is written here, inline.
    void AddVertex(const float (&position)[3], const float (&uv)[2], uint32_t colour) override
    {
        SProcBuilderState& s = m_state;
        const int32_t at = s.m_iUsed + s.m_iCount;
        if (s.m_bRestartPending || at + 1 >= s.m_iCapacity) [[unlikely]]
        {
            AddVertexTurned(position, uv, colour, false);
            return;
        }
        const bool withUV = s.m_iTexCoordSets != 0;
        ++s.m_iCount;
        SProcBuilderVertex& v = m_vertices[at];
        v.m_afPosition[0] = position[0];
        v.m_afPosition[1] = position[1];
        v.m_afPosition[2] = position[2];
        if (withUV)
        {
            v.m_afUV[0] = uv[0];
            v.m_afUV[1] = uv[1];
        }
        v.m_uColour = SwapRedBlue(colour);
    }
    void AddVertexTurned(const float (&position)[3], const float (&uv)[2], uint32_t colour,
                         bool turned) override;
    // With room for the four (and a pending stitched join), one write loop; else four AddVertex.
    void AddQuad(const float (&positions)[4][3], const float (&uv)[4][2], uint32_t colour) override;
    void End() override
    {
        if (m_state.m_bAutoStitch) return;
        // A primitive past the store's room is not drawn and its vertices are reused.
        if (m_state.m_iCount >= 3 && !m_pStore->IsFull())
        {
            EndPrimitiveNow();
            return;
        }
        m_state.m_iKind = 2;
        m_state.m_bBegun = m_state.m_bStitching = false;
        m_state.m_iCount = 0;
    }
    bool EndRaw(int32_t kind, int32_t count) override;
    IProcGeometryBuilderLit* GetLitBuilder() override { return &m_lit; }
    int32_t GetVertexCount() const override;

    // The interface-geometry form: a primitive over its corners, vertex records with the
    // colour as 0xAARRGGBB.
    void BeginPrimitive(int32_t kind, const SVec3* corners, int32_t cornerCount) override;
    void AddVertex(const SProcVertex& vertex) override;
    void EndPrimitive() override { End(); }

    // Where finished primitives go: the unlit builder's or the lit one's list (null: none).
    void SetOutput(Gap::Sg::igAttrList* list, bool lit);
    // The node's close: with stitching on and a primitive open, stitching ends and the
    // primitive is ended once; the outputs are cleared.
    void FinishOutput();
    // A new drawing traversal: nothing used, nothing open, in both builders.
    void Reset();

    SProcBuilderState& State() { return m_state; }
    const SProcBuilderState& State() const { return m_state; }
    CProcGeometryBuilderLit& Lit() { return m_lit; }
    const SProcBuilderVertex* GetVertices() const { return m_vertices.get(); }

  private:
    void BeginStitched(int32_t kind);
    void EndPrimitiveNow();
    CProcGeometryStore* m_pStore;
    SProcBuilderState m_state;
    std::unique_ptr<SProcBuilderVertex[]> m_vertices;
    CProcGeometryBuilderLit m_lit;
};
