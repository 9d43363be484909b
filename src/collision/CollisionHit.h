// The hit record of traces: where a motion touched something, what it touched, and how
// far along the motion it did.
#pragma once
#include <cstdint>

#include "core/MathUtils.h"

struct SCollisionHit
{
    SVec3 m_vPoint;
    uint32_t m_uEntity;
    SVec3 m_vAway;
    uint32_t m_uTriangleFlags;
    SVec3 m_vNormal;
    uint32_t m_uSurface;
    SVec3 m_vPosition;
    float m_fFraction;
};
static_assert(sizeof(SCollisionHit) == 64);

// The record a hull trace fills: the hit record and one word the hull never writes.
struct SHullHit
{
    SCollisionHit m_hit;
    uint32_t m_uSpare;
};
