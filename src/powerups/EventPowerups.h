// Powerups that act through combat events and blasts: "callevents" turns the carrier's
// triggers into events of the combat node that applied the powerup, and "time_bomb"
// explodes once, when it ends or when a hit is about to kill its carrier. Both use the
// attached class CAPTriggerEvents, whose class flag is the busy (exploded) flag.
#pragma once
#include <cstdint>

#include "powerups/Powerup.h"

class CPUTriggerEvents : public CPowerup
{
  public:
    static constexpr int32_t kClassId = kClassTriggerEvents;
    // The event a trigger calls: tag 0 calls nothing.
    struct SEntry
    {
        uint8_t uTrigger : 4 = 0;
        uint8_t bSponsor : 1 = 0;
        uint8_t bThirdParty : 1 = 0;
        uint8_t uTag = 0;
    };

    void OnActivate(const TAttachedRef& attached) override;
    void OnDeactivate(const TAttachedRef& attached) override;
    void OnDeath(const TAttachedRef& attached, void* argument) override;
    void Update(const TAttachedRef& attached) override;
    void OnTrail(const TAttachedRef& attached, void* trail) override;
    void OnDamage(const TAttachedRef& attached, uint32_t other, const SAttackInfo* attack) override;
    void OnAttemptHit(const TAttachedRef& attached, uint32_t other, const SAttackInfo* attack) override;
    void OnHurt(const TAttachedRef& attached, const SAttackInfo* attack) override;
    void OnHurtAttempt(const TAttachedRef& attached, SAttackInfo* attack) override;
    void OnTouch(const TAttachedRef& attached, uint32_t other) override;
    // The "FunctionEvent" children, then the common parse.
    bool ParseBlock(const XmlbNode* element, const char* inheritFrom, int32_t extra) override;
    void CopyFrom(IPowerup& other) override;
    void* CastTo(int32_t id) override { return id == kClassId ? this : CPowerup::CastTo(id); }

    const SEntry& GetEntry(int32_t trigger) const { return m_aEntries[trigger]; }

  private:
    // Fires the trigger's event on its subject; other is the entity the trigger names
    // (0 for none).
    void CallEvent(int32_t trigger, const TAttachedRef& attached, uint32_t other);
    // The same under the attached powerup's busy flag, so that an event that raises the
    // trigger again does not call itself.
    void CallGuarded(int32_t trigger, const TAttachedRef& attached, uint32_t other);

    SEntry m_aEntries[kPowerupTriggerCount] = {};
};

class CPUTimeBomb : public CPowerup
{
  public:
    static constexpr int32_t kClassId = kClassTimeBomb;
    enum EGroup : int32_t
    {
        kGroupEveryone = 0,
        kGroupTeammates = 1,
        kGroupNonTeammates = 2,
    };

    CPUTimeBomb();
    void OnActivate(const TAttachedRef& attached) override;
    void OnDeactivate(const TAttachedRef& attached) override;
    void OnHurt(const TAttachedRef& attached, const SAttackInfo* attack) override;
    bool ParseKey(const char* key, const char* value) override;
    void CopyFrom(IPowerup& other) override;
    void* CastTo(int32_t id) override { return id == kClassId ? this : CPowerup::CastTo(id); }

    int32_t GetGroupToAffect() const { return m_iGroup; }

  protected:
    // Marks the bomb exploded, plays its custom effects and sets it off.
    void Detonate(const TAttachedRef& attached);

  private:
    void Explode(const TAttachedRef& attached);

    uint32_t m_uDamage = 0;
    STalentValueParam m_radius;
    uint32_t m_uKnockback = 0;
    int32_t m_iGroup = kGroupTeammates;
};
