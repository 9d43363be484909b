// Five small powerups that each change one thing about the actor that carries them: its
// weapon trails ("trail_replace"), the rate of its size changes ("scale_actor"), the
// HUD's sense display ("sense"), its skill level bonus on a chain into a power
// ("skillincrease") and its coming back after death ("resurrect").
#pragma once
#include <cstdint>

#include "powerups/Powerup.h"

class CPUTrailReplace : public CPowerup
{
  public:
    static constexpr int32_t kClassId = kClassTrailReplace;

    CPUTrailReplace() { EnableTrigger(kPowerupTrail); }
    void OnTrail(const TAttachedRef& attached, void* trail) override;
    bool ParseKey(const char* key, const char* value) override;
    void CopyFrom(IPowerup& other) override;
    void* CastTo(int32_t id) override { return id == kClassId ? this : CPowerup::CastTo(id); }
    bool IsReplace() const { return m_bReplace; }

  private:
    bool m_bReplace = true;
};

class CPUScaleActor : public CPowerup
{
  public:
    static constexpr int32_t kClassId = kClassScaleActor;

    CPUScaleActor();
    void OnActivate(const TAttachedRef& attached) override;
    void OnDeactivate(const TAttachedRef& attached) override;
    bool ParseKey(const char* key, const char* value) override;
    void CopyFrom(IPowerup& other) override;
    void* CastTo(int32_t id) override { return id == kClassId ? this : CPowerup::CastTo(id); }

  private:
    float m_fScaleUpRate = 1.0f;
    float m_fScaleDownRate = 1.0f;
};

class CPUSense : public CPowerup
{
  public:
    static constexpr int32_t kClassId = kClassSense;

    CPUSense();
    void OnDeactivate(const TAttachedRef& attached) override;
    void Update(const TAttachedRef& attached) override;
    bool ParseKey(const char* key, const char* value) override;
    void CopyFrom(IPowerup& other) override;
    void* CastTo(int32_t id) override { return id == kClassId ? this : CPowerup::CastTo(id); }

  private:
    uint8_t m_uEnemy = 0;
};

class CPUSkillIncrease : public CPowerup
{
  public:
    static constexpr int32_t kClassId = kClassSkillIncrease;

    CPUSkillIncrease() { EnableTrigger(kPowerupChain); }
    void OnChain(const TAttachedRef& attached) override;
    bool ParseKey(const char* key, const char* value) override;
    void CopyFrom(IPowerup& other) override;
    void* CastTo(int32_t id) override { return id == kClassId ? this : CPowerup::CastTo(id); }

  private:
    // Bit 31 set: a talent value id in the low 16 bits; else a float (chance) or an
    // integer (level).
    uint32_t m_uChance = 0;
    uint32_t m_uLevel = 0;
};

class CPUResurrect : public CPowerup
{
  public:
    static constexpr int32_t kClassId = kClassResurrect;
    static constexpr float kDelay = 3.0f;

    CPUResurrect();
    // Replaces the common removal on death.
    void OnDeath(const TAttachedRef& attached, void* argument) override;
    bool ParseKey(const char* key, const char* value) override;
    void CopyFrom(IPowerup& other) override;
    void* CastTo(int32_t id) override { return id == kClassId ? this : CPowerup::CastTo(id); }

  private:
    STalentValueParam m_healthFraction;
    STalentValueParam m_chance;
};
