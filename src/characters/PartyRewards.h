// The party's rewards as the missions pay them: experience and reputation to the party and
// the HUD's reward notices. Until the character roster exists the awards are totalled
// here, so that callers and tests can see what was paid.
#pragma once
#include <cstdint>

class CPartyRewards
{
  public:
    void AwardExperience(int32_t amount) { m_iExperience += amount; }
    void AwardReputation(int32_t amount) { m_iReputation += amount; }
    void ShowHudReward(int32_t value) { m_iLastShown = value; }
    int32_t GetExperience() const { return m_iExperience; }
    int32_t GetReputation() const { return m_iReputation; }
    int32_t GetLastShown() const { return m_iLastShown; }
    void Reset() { *this = CPartyRewards(); }

  private:
    int32_t m_iExperience = 0;
    int32_t m_iReputation = 0;
    int32_t m_iLastShown = 0;
};

CPartyRewards& GetPartyRewards();
