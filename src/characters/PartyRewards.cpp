// The party rewards' single instance.
#include "characters/PartyRewards.h"

CPartyRewards& GetPartyRewards()
{
    static CPartyRewards s_rewards;
    return s_rewards;
}
