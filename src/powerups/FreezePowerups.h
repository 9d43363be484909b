// "freeze" encases its carrier until it shatters (on removal, on death, on a damaging or
// finishing hit), with an after-effect powerup put on the carrier when the freeze ends;
// "charged" is a time bomb that also goes off when its carrier dies or is hurt, or when
// an actor of another team touches it.
#pragma once
#include <cstdint>

#include "powerups/EventPowerups.h"
#include "powerups/SecondaryPowerups.h"

class CPUFreeze : public CPowerup
{
  public:
    static constexpr int32_t kClassId = kClassFreeze;

    CPUFreeze();
    void OnActivate(const TAttachedRef& attached) override;
    void OnDeactivate(const TAttachedRef& attached) override;
    void Update(const TAttachedRef& attached) override;
    void OnHurt(const TAttachedRef& attached, const SAttackInfo* attack) override;
    void OnHurtAttempt(const TAttachedRef& attached, SAttackInfo* attack) override;
    TPowerupRef GetSecondaryPowerup() override { return m_afterEffect.Get(); }
    float GetClassValue(const SCharacterRecord* context) override;
    bool ParseBlock(const XmlbNode* element, const char* inheritFrom, int32_t extra) override;
    bool ParseKey(const char* key, const char* value) override;
    void Precache(int32_t category) override;
    void ClearAll() override;
    bool DefersRenderFx() const override { return true; }
    bool CanApplyTo(uint32_t target) override;
    // The heir gets an after-effect of its own, filled from the source's.
    void CopyFrom(IPowerup& other) override;
    void* CastTo(int32_t id) override { return id == kClassId ? this : CPowerup::CastTo(id); }

  private:
    void Shatter(const TAttachedRef& attached);

    CSecondaryHolder m_afterEffect;
    int32_t m_iSound1 = -1;
    int32_t m_iSound2 = -1;
    handle_str<3> m_sound1;
    handle_str<3> m_sound2;
    STalentValueParam m_user1;
    bool m_bDieOnCritical = false;
    bool m_bNoShatterOnDamage = false;
    bool m_bShatterOnFinisher = false;
};

// A time bomb that also goes off when its carrier dies or is hurt, once, and at every touch
// by an enemy actor. Its "exploded" mark is the busy flag of its attached powerup
// (CAPTriggerEvents), as for the time bomb: the carrier's suppress-deactivate flag would
// keep every later powerup of the carrier from ending (an invulnerability for good).
class CPUCharged : public CPUTimeBomb
{
  public:
    static constexpr int32_t kClassId = kClassCharged;

    CPUCharged();
    void OnDeath(const TAttachedRef& attached, void* argument) override;
    void OnHurt(const TAttachedRef& attached, const SAttackInfo* attack) override;
    void OnTouch(const TAttachedRef& attached, uint32_t other) override;
    void* CastTo(int32_t id) override { return id == kClassId ? this : CPUTimeBomb::CastTo(id); }
};
