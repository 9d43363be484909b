// The mouse cast's record and its ground half: the pointer turned into a world ray through
// the camera's inverse view-projection, and that ray walked over the navigation grid's
// floors. The camera and the viewport come in as arguments.
#pragma once
#include <cstdint>

#include "core/MathUtils.h"

struct SMouseCastResult
{
    enum EKind
    {
        kNothing = 0,
        kTarget = 1, // an enemy to attack
        kGround = 2, // a ground position on the navigation grid
        kUse = 3,    // a door, object, pickup or character to use
    };

    uint32_t m_uEntity;
    SVec3 m_vPosition;
    int32_t m_iKind;

    int32_t GetKind() const { return m_iKind; }
    bool GetEntity(uint32_t& out) const;
    bool GetPosition(SVec3& out) const;
};

// The static record; its first use registers the interface variable "drawmousecast".
SMouseCastResult& GetMouseCastResult();

// What the cast needs of the camera and the display for one frame.
struct SMouseCastView
{
    float m_fMouseX, m_fMouseY;                 // pointer position on the display
    float m_fLeft, m_fTop, m_fWidth, m_fHeight; // the viewport
    float m_afInverseViewProjection[16];        // row-major, points as row vectors
};

// Normalised device coordinates of the pointer; false when it lies outside the viewport or
// the viewport has no size.
bool MouseToNdc(const SMouseCastView& view, float& nx, float& ny);
// The near and far world points of the pointer's ray.
void NdcToWorldRay(const float inverseViewProjection[16], float nx, float ny, SVec3& nearPoint,
                   SVec3& farPoint);

// The ground half of the cast: the record's kind becomes 0, or 2 with the grid point under
// the pointer. Entities are not looked at here.
void CastMouseToGround(const SMouseCastView& view, SMouseCastResult& result);
