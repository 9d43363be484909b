// A geometry builder for tests and fuzz targets that only takes direct stream writes: it
// hands out room for a number of vertices and keeps what the last commit counted.
#pragma once
#include <cstdint>
#include <vector>

#include "render/ProcGeometry.h"

class CStreamBuilder final : public IProcGeometryBuilder
{
  public:
    explicit CStreamBuilder(int32_t capacity) : store(size_t(capacity)) {}
    void BeginPrimitive(int32_t, const SVec3*, int32_t) override {}
    void AddVertex(const SProcVertex&) override {}
    void EndPrimitive() override {}
    void GetWritePointers(float*& position, uint32_t*& colour, float*& uv, int32_t& ps, int32_t& cs, int32_t& us,
                          int32_t& room) override
    {
        position = &store[0].m_vPosition.x;
        colour = &store[0].m_uColour;
        uv = &store[0].m_fU;
        ps = cs = us = int32_t(sizeof(SProcVertex));
        room = int32_t(store.size());
    }
    // False, and the count kept, when it is beyond the room given.
    bool EndRaw(int32_t kindIn, int32_t countIn) override
    {
        kind = kindIn;
        count = countIn;
        ++commits;
        return countIn >= 0 && countIn <= int32_t(store.size());
    }
    std::vector<SProcVertex> store;
    int32_t kind = -1, count = -1, commits = 0;
};
