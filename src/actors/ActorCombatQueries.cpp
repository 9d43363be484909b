// The installed actor combat queries and the default stat cache they hand out.
#include "actors/ActorCombatQueries.h"

#include "powerups/StatCache.h"

namespace
{
IActorCombatQueries g_nullQueries;
IActorCombatQueries* g_pQueries = &g_nullQueries;
} // namespace

const StatCache* IActorCombatQueries::GetStatCache(const CPhysicalEntity*)
{
    static const StatCache s_defaults;
    return &s_defaults;
}

IActorCombatQueries& GetActorCombatQueries()
{
    return *g_pQueries;
}

void SetActorCombatQueries(IActorCombatQueries* queries)
{
    g_pQueries = queries ? queries : &g_nullQueries;
}
