// A geometry builder for the tests: keeps every primitive with its vertices, plain or lit.
#pragma once
#include <vector>

#include "render/ProcGeometry.h"

struct SCapturedPrimitive
{
    int32_t kind = 0;
    bool lit = false;
    std::vector<SProcVertex> vertices;
    std::vector<SProcLitVertex> litVertices;
};

// Plain and lit primitives land in one list, which keeps the order in which they were begun.
class CCaptureBuilder final : public IProcGeometryBuilder, public IProcGeometryBuilderLit
{
  public:
    void BeginPrimitive(int32_t kind, const SVec3*, int32_t) override
    {
        primitives.push_back({kind, false, {}, {}});
    }
    // back() needs an earlier BeginPrimitive; on an empty list it is undefined.
    void AddVertex(const SProcVertex& vertex) override { primitives.back().vertices.push_back(vertex); }
    void EndPrimitive() override {}
    IProcGeometryBuilderLit* GetLitBuilder() override { return this; }
    void BeginPrimitive(int32_t kind) override { primitives.push_back({kind, true, {}, {}}); }
    void AddVertex(const SProcLitVertex& vertex) override
    {
        primitives.back().litVertices.push_back(vertex);
        // The lit vertex is also kept cut down to position, texture coordinates and colour, so a
        // check on vertices works for both kinds.
        primitives.back().vertices.push_back(
            {vertex.m_vPosition, vertex.m_fU, vertex.m_fV, vertex.m_uColour});
    }
    std::vector<SCapturedPrimitive> primitives;
};
