// The party's rewards as the missions pay them besides experience (which the roster's
// heroes gain): reputation to the party. The reputation award has no owner yet, so it is
// totalled here, where callers and tests see it.
#pragma once
#include <cstdint>

class CPartyRewards
{
  public:
    void AwardReputation(int32_t amount) { m_iReputation += amount; }
    int32_t GetReputation() const { return m_iReputation; }
    void Reset() { *this = CPartyRewards(); }

  private:
    int32_t m_iReputation = 0;
};

CPartyRewards& GetPartyRewards();
