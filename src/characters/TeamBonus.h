// Team bonuses: line-ups of heroes (optionally in given costumes) read from
// "data/team_bonus.xmlb"; when every player's hero is one of a bonus's heroes that bonus
// is the team's active bonus, whose powerup the character records put on the heroes.
#pragma once
#include <cstdint>

#include "core/HandleStr.h"
#include "quib/string.h"

class ITeamBonus
{
  public:
    virtual ~ITeamBonus() = default;
    virtual void Load() = 0;
    virtual void Shutdown() = 0;
    // Chooses the active bonus for the current players; true when it changed.
    virtual bool FindActiveBonus() = 0;
    virtual bool IsBonusActive() const = 0;
    // The active bonus's texts; empty without an active bonus.
    virtual const char* GetActiveBonusText() const = 0;
    virtual const char* GetActiveBonusName2() const = 0;
    virtual const char* GetActiveBonusDescription() const = 0;
    virtual const char* GetActiveBonusPowerup() const = 0;
    virtual const char* GetActiveBonusSound() const = 0;
};

class CTeamBonus final : public ITeamBonus
{
  public:
    static constexpr uint32_t kMaxBonuses = 40;
    static constexpr uint32_t kMaxHeroes = 8;

    struct SBonus
    {
        handle_str<0> m_descName1;
        handle_str<0> m_descName2;
        handle_str<0> m_descBonus;
        handle_str<0> m_powerup;
        handle_str<0> m_sound;
        handle_str<0> m_aHeroes[kMaxHeroes];
        uint32_t m_uHeroCount = 0;
        quib::string_vs<8> m_aSkins[kMaxHeroes];
        uint32_t m_uSkinCount = 0;
    };

    void Load() override;
    void Shutdown() override {}
    bool FindActiveBonus() override;
    bool IsBonusActive() const override { return m_iActive >= 0 && uint32_t(m_iActive) < m_uCount; }
    const char* GetActiveBonusText() const override { return Active(&SBonus::m_descName1); }
    const char* GetActiveBonusName2() const override { return Active(&SBonus::m_descName2); }
    const char* GetActiveBonusDescription() const override { return Active(&SBonus::m_descBonus); }
    const char* GetActiveBonusPowerup() const override { return Active(&SBonus::m_powerup); }
    const char* GetActiveBonusSound() const override { return Active(&SBonus::m_sound); }

    uint32_t GetCount() const { return m_uCount; }
    int32_t GetActiveIndex() const { return m_iActive; }
    const SBonus* GetBonus(uint32_t i) const { return i < m_uCount ? &m_aBonuses[i] : nullptr; }
    // Tests: forgets every bonus.
    void Clear()
    {
        m_uCount = 0;
        m_iActive = -1;
    }

  private:
    const char* Active(handle_str<0> SBonus::*field) const
    {
        return IsBonusActive() ? (m_aBonuses[m_iActive].*field).c_str() : "";
    }

    SBonus m_aBonuses[kMaxBonuses];
    uint32_t m_uCount = 0;
    int32_t m_iActive = -1;
};

CTeamBonus& GetTeamBonus();
