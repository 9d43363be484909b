// The mouse cast: the pointer turned into a world ray through the camera's inverse
// view-projection, that ray walked over the navigation grid's floors and traced against
// the pickable entities, and the one result the rest of the frame reads.
#pragma once
#include <cstdint>

#include "core/MathUtils.h"

class CEntity;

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

// The frame's cast: does nothing when the navigation world gives no view (menus, loading,
// locked control, no mouse), else CastMouseFromView.
void CastMouseToGrid(SMouseCastResult& result);
// The cast for one view: kind 0 for a pointer outside the viewport or a viewport without
// size; else the nearest pickable entity (kind 1 or 3), the ground point (kind 2) or a
// usable entity within 36 units of where the ray meets the ground (kind 3).
void CastMouseFromView(const SMouseCastView& view, SMouseCastResult& result);
// What the pointer would do with the entity: 0 nothing, 1 attack it, 3 use it.
int32_t ClassifyMouseEntity(CEntity* entity);
