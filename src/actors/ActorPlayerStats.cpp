// The players' profile statistics fed by their heroes each frame.
#include "actors/ActorPlayerStats.h"

#include "actors/Actor.h"
#include "game/session/GameObject.h"
#include "online/ProfileInfo.h"
#include "ui/menus/MenuMgr.h"

namespace
{
constexpr int32_t kTimeUnderAttackStatistic = 10;
}

void AddTimeUnderAttack(float frameTime)
{
    // Time spent in a menu is not made up for later.
    if (GetMenuMgr().IsAnyMenuActive()) return;
    const float now = GetGameTime();
    uint32_t heroes[CGame::kPlayers] = {};
    const int32_t count = GetGameObject().GetHeroes(heroes, -1);
    CProfileInfo& profile = GetProfileInfo();
    for (int32_t i = 0; i < count; ++i)
    {
        const CActor* hero = GetActor(heroes[i]);
        if (!hero || hero->IsAiControlled()) continue;
        const int32_t slot = hero->GetPlayerIndex();
        // A hero never hit has no stamp (0).
        const float hit = hero->GetLastHitTime();
        // The window runs from the latest hit: a hit at 10.0 counts frames before 11.0, and
        // another at 10.5 extends that to 11.5 without counting any frame twice. The negated
        // comparisons also reject NaN.
        if (slot < 0 || !(hit > 0.0f) || !(now - hit < 1.0f)) continue;
        // Adds to the stored value, so the statistic accumulates over separate fights.
        profile.SetPlayerFloat(slot, kTimeUnderAttackStatistic,
                               profile.GetPlayerFloat(slot, kTimeUnderAttackStatistic) + frameTime);
    }
}
