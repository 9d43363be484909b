// The weapon pickup: a weapon lying in the world. It sparkles, is picked up through the
// interaction (the actor's weapon code then takes it), becomes usable again when its
// holder lets go, runs its drop script, respawns a copy at a named entity when destroyed
// and leaves the world after being discarded.
#pragma once
#include <cstdint>

#include "entities/kinds/InteractEnt.h"

class CFileSetReadAhead;

struct ECheckOwner
{
};
struct ESparkleFX
{
};

class CPickupWeaponEntity final : public CInteractEntity
{
  public:
    static CEntityFactory<CPickupWeaponEntity, CInteractEntity> s_factory;
    static constexpr uint8_t kPuzzleCritical = 1u << 0;
    static constexpr uint8_t kNoAutoRemove = 1u << 1;
    // Set by any "puzzle_critical" key: the zone loader never makes the weapon smart.
    static constexpr uint8_t kNoSmart = 1u << 2;
    // The weapon broke in its last holder's hands.
    static constexpr uint8_t kBroken = 1u << 3;

    CPickupWeaponEntity(uint32_t handle, const char* name, IEntityDef* def, const SVec3& origin,
                        const SVec3& angles);

    // Queues for reading ahead the weapon file that constructing a pickup of the
    // definition loads.
    static void QueueSpawnReads(CFileSetReadAhead& set, IEntityDef* def);

    IEntityFactory* GetFactory() const override { return &s_factory; }
    const char* GetTypeName() const override { return "pickupweaponent"; }
    bool WantsSmart() const override { return !(m_uWeaponFlags & kNoSmart) && CInteractEntity::WantsSmart(); }
    bool IsHeldByPuzzle() const override { return (m_uWeaponFlags & kPuzzleCritical) != 0; }
    // A moving weapon never collides with actors.
    void PrepareSweepQuery(CStaticQuery* query) override;
    // A destroyed weapon may respawn a copy of itself at its respawn target.
    void OnKilled(uint32_t attacker) override;
    bool BeginInteraction(uint32_t user, int32_t nodeArg, bool styleFlag) override;

    // Thrown away or replaced: stops sparkling, fades out and is removed 8 s later.
    void Discard();
    void RunDropScript(uint32_t dropper);

    void OnEvent(const ECheckOwner&);
    void OnEvent(const ESparkleFX&);

    uint8_t GetWeaponFlags() const { return m_uWeaponFlags; }
    void SetPuzzleCritical(bool on)
    {
        m_uWeaponFlags = uint8_t(on ? (m_uWeaponFlags | kPuzzleCritical) : (m_uWeaponFlags & ~kPuzzleCritical));
    }
    // "noautoremove": a dropped weapon stays for good rather than expiring.
    bool IsPermanent() const { return (m_uWeaponFlags & kNoAutoRemove) != 0; }
    bool IsBroken() const { return (m_uWeaponFlags & kBroken) != 0; }
    void SetBroken(bool on)
    {
        m_uWeaponFlags = uint8_t(on ? (m_uWeaponFlags | kBroken) : (m_uWeaponFlags & ~kBroken));
    }
    int32_t GetWeapon() const { return m_iWeapon; }
    void SetWeapon(int32_t weapon) { m_iWeapon = weapon; }
    float GetWear(int32_t i) const { return i == 0 || i == 1 ? m_afWear[i] : 0.0f; }
    void SetWear(float first, float second)
    {
        m_afWear[0] = first;
        m_afWear[1] = second;
    }
    handle_str<3> GetDropScript() const { return m_dropScript; }
    handle_str<3> GetRespawnTarget() const { return m_respawnTarget; }
    bool IsSparklePending() const { return m_sparkleEvent.IsPending(); }

  private:
    void ReadDefinition(IEntityDef* def);

    handle_str<3> m_dropScript;
    handle_str<3> m_respawnTarget;
    uint8_t m_uWeaponFlags;
    COnlyOneEvent<CPickupWeaponEntity, ECheckOwner> m_checkOwnerEvent;
    COnlyOneEvent<CPickupWeaponEntity, ESparkleFX> m_sparkleEvent;
    int32_t m_iWeapon;
    float m_afWear[2];
};

CPickupWeaponEntity* AsPickupWeapon(CEntity* entity);
