// The party's rewards as the missions pay them besides experience (which the roster's
// heroes gain): reputation to the party and the HUD's reward notices. The reputation
// award has no owner yet, so it is totalled here, where callers and tests see it.
#pragma once
#include <cstdint>

class CPartyRewards
{
  public:
    void AwardReputation(int32_t amount) { m_iReputation += amount; }
    void ShowHudReward(int32_t value) { m_iLastShown = value; }
    int32_t GetReputation() const { return m_iReputation; }
    int32_t GetLastShown() const { return m_iLastShown; }
    void Reset() { *this = CPartyRewards(); }

  private:
    int32_t m_iReputation = 0;
    int32_t m_iLastShown = 0;
};

CPartyRewards& GetPartyRewards();
