// Small helpers shared by the attack queries and hit feedback: surface records by
// material id, effect requests and vector lengths.
#pragma once
#include <cstdint>

#include "core/MathUtils.h"
#include "fx/FxManager.h"

namespace combat
{
// The material byte of an entity that takes its surface from the collision hit, and the
// surface id of a hit without a surface record.
constexpr uint8_t kDefaultSurface = 16;

// The surface record of a material id (its first byte is the id); none for the default.
inline const uint8_t* GetSurfaceRecord(uint8_t material)
{
    static const auto s_records = []
    {
        struct STable
        {
            uint8_t ids[256];
        } table = {};
        for (int32_t i = 0; i < 256; ++i)
            table.ids[i] = static_cast<uint8_t>(i);
        return table;
    }();
    return material == kDefaultSurface ? nullptr : &s_records.ids[material];
}

inline float LengthSquared(const SVec3& v)
{
    return v.x * v.x + v.y * v.y + v.z * v.z;
}

// The point the distance along the direction from the start.
inline SVec3 Along(const SVec3& from, const SVec3& direction, float distance)
{
    return {from.x + direction.x * distance, from.y + direction.y * distance,
            from.z + direction.z * distance};
}

// An effect start at the position facing the direction with the level, owned by nobody.
inline SFxPlayParams MakeFxRequest(uint32_t effect, const SVec3& position, const SVec3& direction,
                                uint32_t level)
{
    SFxPlayParams request = {};
    request.m_uTemplateId = effect;
    request.m_vPosition = position;
    request.m_vDirection = direction;
    request.m_iSecondBone = -1;
    request.m_uPlayerNumber = level;
    request.m_fLifeOverride = -1.0f;
    request.m_fTimeScale = 1.0f;
    request.m_afColourOverride[0] = request.m_afColourOverride[1] = request.m_afColourOverride[2] = -1.0f;
    return request;
}
} // namespace combat
