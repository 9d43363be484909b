// What the navigation layer asks of the game around it: game time, the zone's name, the
// actors, the camera, what blocks a cell and what the mouse cast needs. The game installs
// its implementation with SetNavWorld; until then a null world answers (time 0, no zone,
// no actors, no blockers, no mouse).
#pragma once
#include <cstdint>

#include "core/MathUtils.h"

class CEntity;
struct SMouseCastView;

// One actor as the grid and the paths see it.
struct SNavActor
{
    uint32_t m_uHandle;
    SVec3 m_vOrigin;
    SVec3 m_vVelocity;
    int32_t m_iTeam; // the team flag bit, as CEntity::GetTeam gives it (28 none, 29 hero ...)
    bool m_bAiControlled;
    bool m_bFlies;
};

class INavWorld
{
  public:
    enum EBlocker
    {
        kBlockerNone = 0, // does not count
        kBlockerObject,   // a resting object: the cell is blocked
        kBlockerDoor,     // a closed door that is ready to open here
    };

    virtual ~INavWorld() = default;
    virtual float GetGameTime() = 0;
    // The current zone's name, "" when none.
    virtual const char* GetZoneName() = 0;
    // Whether an entity filed near a cell blocks it. The grid has already checked that the
    // entity exists, lacks "nocollide" and that its second box overlaps the cell box; the
    // rest (a resting game entity, not an actor or mover, doors, floor tiles) is the game's.
    virtual EBlocker ClassifyBlocker(CEntity& entity, const SVec3& cellCentre) = 0;
    // The actors without "nocollide", in ascending entity slot order; the count written.
    virtual int32_t GetActors(SNavActor* out, int32_t capacity) = 0;
    // False when the handle does not name a live actor.
    virtual bool GetActor(uint32_t handle, SNavActor& out) = 0;
    virtual int32_t GetActivePlayerCount() = 0;
    // The camera's view direction; false without a camera.
    virtual bool GetViewDirection(SVec3& out) = 0;

    // The pointer, the viewport and the camera's inverse view-projection for this frame's
    // mouse cast; false when the cast must leave its record alone (a menu or the loading
    // screen is up, control is locked for any player, no mouse, the cursor test fails or
    // there is no pointer position).
    virtual bool GetMouseCastView(SMouseCastView& out)
    {
        (void)out;
        return false;
    }
    // A physical entity's "showhealthbar" bit.
    virtual bool ShowsHealthBar(CEntity& entity)
    {
        (void)entity;
        return false;
    }
    // Whether the actors take the entity for a living target to attack.
    virtual bool IsLivingTarget(CEntity& entity)
    {
        (void)entity;
        return false;
    }
};

// Null restores the null world.
void SetNavWorld(INavWorld* world);
INavWorld& GetNavWorld();
