// What the game object's drops need of the world around them: the victim's state, the
// entities near a point, the heroes' health, energy and drop factors, the simulator's
// course, and the pickup entities they spawn and launch. The game installs a host over
// the running world; tests install their own.
#pragma once
#include <cstdint>

#include "characters/ItemRecord.h"
#include "core/MathUtils.h"

struct SLootVictim
{
    SVec3 m_vOrigin = {0.0f, 0.0f, 0.0f};
    bool m_bActor = false;
    bool m_bLeader = false;
    bool m_bUndying = false;
    float m_fHealth = 0.0f;
    int32_t m_iTeam = 28;
    float m_fDangerRating = 0.0f;
};

struct SLootHero
{
    float m_fHealth = 1.0f, m_fMaxHealth = 1.0f;
    float m_fEnergy = 1.0f, m_fMaxEnergy = 1.0f;
    bool m_bUndying = false;
    float m_fItemDropFactor = 1.0f;
    float m_fMoneyDropFactor = 1.0f;
    bool m_bSpecialEnabled = false;
};

class ILootHost
{
  public:
    // Kind bits of a spawned entity.
    enum : uint32_t
    {
        kPhysical = 1u << 0,
        kInventoryPickup = 1u << 1
    };

    virtual ~ILootHost() = default;
    // The origin of a live entity; false for an empty or stale handle.
    virtual bool GetEntityOrigin(uint32_t handle, SVec3& out) = 0;
    // A victim that drops: false for an empty or stale handle or one the entity grid
    // does not hold.
    virtual bool GetVictim(uint32_t handle, SLootVictim& out) = 0;
    // The number of entities touching a sphere.
    virtual int32_t CountEntitiesNear(const SVec3& point, float radius) = 0;
    // The heroes of players 0 to 3 (at most max); their count.
    virtual int32_t GetHeroes(SLootHero* out, int32_t max) = 0;
    virtual bool IsCourseActive() = 0;
    // The featured character of the running comic mission, null when none.
    virtual const char* GetComicCharacterName() = 0;
    // The number of pickup ("inventoryent") entities in the world.
    virtual int32_t CountPickups() = 0;
    // Spawns an entity of the definition (no instance name); its handle and kind bits,
    // 0 when the spawn failed.
    virtual uint32_t SpawnFromDefinition(const char* definition, const SVec3& origin, float yaw,
                                         uint32_t& kinds) = 0;
    // Binds an item and a count to a pickup; false when the pickup refuses.
    virtual bool BindItem(uint32_t pickup, const SItemHandle& item, int32_t count) = 0;
    virtual void SetGlow(uint32_t pickup, int32_t glow) = 0;
    // Activates a pickup with no arguments, which removes it.
    virtual void ActivateEmpty(uint32_t pickup) = 0;
    // Gives a launched entity its velocity (halving its scale factor when asked), clears
    // its flag bit 2 and publishes its flags, and runs its timed update.
    virtual void Launch(uint32_t entity, const SVec3& velocity, bool halveScale) = 0;
};

// The installed host (the running world's unless a test installed one); null restores it.
ILootHost& GetLootHost();
void SetLootHost(ILootHost* host);

// An entity argument of a script function: a handle number, or the name of an entity in
// the world; 0 when it names none.
uint32_t ParseEntityArgument(const char* text);

