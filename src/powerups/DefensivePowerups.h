// Powerups that protect or hide their carrier: "absorb" turns a share of a hit into health
// or energy, "force_field" shows where projectiles strike it, "invulnerable" makes it
// invulnerable while attached, "borg_defense" learns the damage categories that killed
// its carriers, and "invisible" hides it and makes it flicker (attached class
// CAPInvisible).
#pragma once
#include <cstdint>

#include "powerups/AttachedPowerup.h"
#include "powerups/SoundPowerup.h"

class CPUAbsorb : public CPowerup
{
  public:
    static constexpr int32_t kClassId = kClassAbsorb;

    CPUAbsorb();
    void OnDamage(const TAttachedRef& attached, uint32_t other, const SAttackInfo* attack) override;
    void OnHurt(const TAttachedRef& attached, const SAttackInfo* attack) override;
    bool ParseKey(const char* key, const char* value) override;
    void Precache(int32_t category) override;
    void CopyFrom(IPowerup& other) override;
    void* CastTo(int32_t id) override { return id == kClassId ? this : CPowerup::CastTo(id); }

  private:
    void React(const TAttachedRef& attached, const SAttackInfo* attack);

    STalentValueParam m_chance;
    STalentValueParam m_damagePercent;
    handle_str<3> m_beamEffect;
    uint32_t m_uBeamEffectId = 0;
    uint16_t m_uBeamBolt = 0xFFFF;
    uint16_t m_uBeamBolt2 = 0xFFFF;
    bool m_bSponsor = false;
    bool m_bEnergy = false;
    bool m_bInflicted = false;
    bool m_bCritical = false;
    bool m_bDistribute = false;
};

class CPUForceField : public CPUSound
{
  public:
    static constexpr int32_t kClassId = kClassForceField;

    CPUForceField() { EnableTrigger(kPowerupTouch); }
    void OnTouch(const TAttachedRef& attached, uint32_t other) override;
    bool ParseKey(const char* key, const char* value) override;
    void Precache(int32_t category) override;
    void CopyFrom(IPowerup& other) override;
    void* CastTo(int32_t id) override { return id == kClassId ? this : CPUSound::CastTo(id); }

  private:
    handle_str<3> m_effect;
    uint32_t m_uEffectId = 0;
    uint8_t m_uFxLevel = 0;
};

// Its attached class keeps, in the class flag, that the carrier was invulnerable without
// end before the powerup came, so that removing the powerup leaves it so.
class CPUInvulnerable : public CPowerup
{
  public:
    static constexpr int32_t kClassId = kClassInvulnerable;

    CPUInvulnerable();
    void OnActivate(const TAttachedRef& attached) override;
    void OnDeactivate(const TAttachedRef& attached) override;
    bool DefersRenderFx() const override { return true; }
    void* CastTo(int32_t id) override { return id == kClassId ? this : CPowerup::CastTo(id); }
};

class CPUBorgDefense : public CPowerup
{
  public:
    static constexpr int32_t kClassId = kClassBorgDefense;
    static constexpr int32_t kRingSize = 4;
    // The game-wide ring of the damage categories that killed carriers: kept for the whole
    // run, never reset.
    struct SRecentKillCategories
    {
        int32_t m_aiCategories[kRingSize] = {};
        int32_t m_iNewest = 0;
        // The i-th newest entry (0: the newest).
        int32_t Newest(int32_t i) const { return m_aiCategories[(m_iNewest - i + kRingSize * 2) % kRingSize]; }
    };
    static SRecentKillCategories& RecentKillCategories();

    CPUBorgDefense();
    void OnActivate(const TAttachedRef& attached) override;
    void OnDeath(const TAttachedRef& attached, void* argument) override;
    bool ParseKey(const char* key, const char* value) override;
    void CopyFrom(IPowerup& other) override;
    void* CastTo(int32_t id) override { return id == kClassId ? this : CPowerup::CastTo(id); }

  private:
    int32_t m_iResistances = 1;
    handle_str<3> m_combatNode;
    int32_t m_iStartTag = 10;
};

// The attached class of "invisible": the flicker reference time (the class float).
class CAPInvisible : public CAttachedPowerup
{
  public:
    void SetClassFloat(float value) override { m_fReference = value; }
    float GetClassFloat() const override { return m_fReference; }

  private:
    float m_fReference = 0.0f;
};

class CPUInvisible : public CPowerup
{
  public:
    static constexpr int32_t kClassId = kClassInvisible;

    CPUInvisible();
    void OnActivate(const TAttachedRef& attached) override;
    void OnDeactivate(const TAttachedRef& attached) override;
    void Update(const TAttachedRef& attached) override;
    void OnHurt(const TAttachedRef& attached, const SAttackInfo* attack) override;
    bool ParseKey(const char* key, const char* value) override;
    void CopyFrom(IPowerup& other) override;
    void* CastTo(int32_t id) override { return id == kClassId ? this : CPowerup::CastTo(id); }

  private:
    bool m_bNoThink = false;
    bool m_bNoHurt = false;
};
