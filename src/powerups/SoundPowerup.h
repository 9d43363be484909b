// The "sound" powerup: plays a named sound at its carrier when one of its triggers fires.
// Each definition keeps room for its nine sound triggers in one table that has a row for
// every slot of the definition pool, so that no definition takes another's sounds.
#pragma once
#include <cstdint>

#include "powerups/Powerup.h"

class CPUSound : public CPowerup
{
  public:
    static constexpr int32_t kClassId = kClassSound;
    static constexpr int32_t kNameSize = 32;

    struct SSoundValue
    {
        char m_szName[kNameSize] = {};
        int32_t m_iSoundId = -1;
    };

    ~CPUSound() override;
    void OnActivate(const TAttachedRef& attached) override;
    void OnDeactivate(const TAttachedRef& attached) override;
    void OnDeath(const TAttachedRef& attached, void* argument) override;
    void Update(const TAttachedRef& attached) override;
    void OnTrail(const TAttachedRef& attached, void* trail) override;
    void OnDamage(const TAttachedRef& attached, uint32_t other, const SAttackInfo* attack) override;
    void OnAttemptHit(const TAttachedRef& attached, uint32_t other, const SAttackInfo* attack) override;
    void OnHurt(const TAttachedRef& attached, const SAttackInfo* attack) override;
    void OnTouch(const TAttachedRef& attached, uint32_t other) override;
    bool ParseKey(const char* key, const char* value) override;
    void Precache(int32_t category) override;
    // The heir first loses its own sounds, then takes the source's.
    void CopyFrom(IPowerup& other) override;
    void* CastTo(int32_t id) override { return id == kClassId ? this : CPowerup::CastTo(id); }

    // The sound of the trigger (resolved on first use), or null.
    const SSoundValue* FindSound(int32_t trigger);
    // Plays the trigger's sound at the carrier.
    void PlaySoundFor(int32_t trigger, const TAttachedRef& attached);
    void EraseSounds();
};
