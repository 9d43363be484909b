// The combat system's hit path as its callers see it: an attack record resolved against
// a victim, and the victim's hit reaction. Until attack resolution is built the default
// system applies a resolved hit straight to the victim and notes each call.
#pragma once
#include <cstdint>

#include "combat/AttackInfo.h"

class CEntity;

class ICombatSystem
{
  public:
    virtual ~ICombatSystem() = default;
    // Resolves the attack of the attacker against the victim.
    virtual void HitVictim(CEntity* attacker, CEntity* victim, SAttackInfo& attack, bool flag) = 0;
    // The victim's reaction to a hit; noDamage when the hit did no damage.
    virtual void PlayHitReaction(const SAttackInfo& attack, uint32_t victim, bool noDamage,
                                 bool playEffects) = 0;
};

class CCombatSystem : public ICombatSystem
{
  public:
    struct SReaction
    {
        uint32_t m_uVictim;
        bool m_bNoDamage;
        float m_fDamage;
    };
    static constexpr int32_t kLogSize = 16;

    // Hands the record to the victim's damage path with the attacker side computed.
    void HitVictim(CEntity* attacker, CEntity* victim, SAttackInfo& attack, bool flag) override;
    void PlayHitReaction(const SAttackInfo& attack, uint32_t victim, bool noDamage,
                         bool playEffects) override;

    int32_t GetHitCount() const { return m_iHits; }
    int32_t GetReactionCount() const { return m_iReactions; }
    // The reaction noted n calls ago (0 the latest); false when not kept.
    bool GetReaction(int32_t back, SReaction& out) const;

  private:
    SReaction m_reactions[kLogSize] = {};
    int32_t m_iHits = 0;
    int32_t m_iReactions = 0;
};

// The installed combat system (the default one unless a test installed its own); null
// restores the default.
ICombatSystem& GetCombatSystem();
void SetCombatSystem(ICombatSystem* system);
CCombatSystem& GetDefaultCombatSystem();
