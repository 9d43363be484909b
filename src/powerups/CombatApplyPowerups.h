// Powerups that let an actor act on its own while a fight goes on: "apply_in_combat"
// sends its carrier into a combat node or gives it a named powerup once it is hurt or a
// hero comes near, and again whenever that powerup has worn off; "change_finisher" does
// the same after changing the carrier's finisher variant to a nearby ally's or a new one.
#pragma once
#include <cstdint>

#include "powerups/AttachedPowerup.h"
#include "powerups/RequirementPowerups.h"

class CActor;

class CPUApplyInCombat : public CPUWeaponRequire
{
  public:
    static constexpr int32_t kClassId = kClassApplyInCombat;

    CPUApplyInCombat() { EnableTrigger(kPowerupThink); }
    void Update(const TAttachedRef& attached) override;
    bool ParseKey(const char* key, const char* value) override;
    void CopyFrom(IPowerup& other) override;
    void* CastTo(int32_t id) override { return id == kClassId ? this : CPUWeaponRequire::CastTo(id); }
    // Acts on the carrier: enters the node or gives the powerup, then waits 1 s.
    virtual void ApplyInCombat(const TAttachedRef& attached, CActor* carrier);

    handle_str<3> GetCombatNodeName() const { return m_combatNode; }
    handle_str<3> GetPowerupTagName() const { return m_powerupTagName; }

  protected:
    // Whether the carrier may act now; arms the first wait once it is hurt or a hero is near.
    bool IsReady(const TAttachedRef& attached, CActor* carrier);

    float m_fInitialDelay = 5.0f;
    float m_fNewPowerupDelay = 12.5f;
    float m_fApplyDistance = 96.0f;
    handle_str<3> m_combatNode;
    handle_str<3> m_powerupTagName;
};

class CPUChangeFinisher : public CPUApplyInCombat
{
  public:
    static constexpr int32_t kClassId = kClassChangeFinisher;

    bool ParseKey(const char* key, const char* value) override;
    void CopyFrom(IPowerup& other) override;
    void* CastTo(int32_t id) override { return id == kClassId ? this : CPUApplyInCombat::CastTo(id); }
    void ApplyInCombat(const TAttachedRef& attached, CActor* carrier) override;

  private:
    float m_fCheckDistance = 600.0f;
};

// The next time the carrier may act (0: not armed yet).
class CAPApplyInCombat : public CAttachedPowerup
{
  public:
    void SetClassFloat(float value) override { m_fNextTime = value; }
    float GetClassFloat() const override { return m_fNextTime; }

  private:
    float m_fNextTime = 0.0f;
};

class CAPChangeFinisher : public CAPApplyInCombat
{
};
