// The power trial road (powers2.txt).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "GameFixture.h"
#include "RoadPlay.h"
#include "actors/Actor.h"
#include "characters/CharacterRecord.h"
#include "characters/StatsData.h"
#include "combat/nodes/CombatNode.h"
#include "entities/World.h"
#include "powerups/AttachedPowerup.h"
#include "powerups/EntityPowerups.h"
#include "powerups/Powerup.h"
#include "ui/menus/MenuMgr.h"
#include "simulator/Simulator.h"

namespace
{
std::string Powerups(CActor* actor)
{
    std::string out;
    int32_t walked = 0;
    for (TAttachedRef at = GetAttachedHead(actor); at.IsValid() && walked < 64; at = at.Get()->GetNextLink(), ++walked)
        if (IPowerup* definition = at.Get()->GetDefinition().Get()) out += std::string(definition->GetName()->c_str()) + ",";
    return out;
}
const char* Node(CActor* a)
{
    return a->GetCurrentNode() ? a->GetCurrentNode()->GetName()->c_str() : "-";
}

class Powers2RoadGameTest : public StartingGameTest
{
  protected:
    void PlayRoad()
    {
        const auto look = [&](uint32_t frame)
        {
            m_watch.Look(GetMenuMgr().GetLiveMenuName());
            if (frame % 30 || frame < 8500) return;
            IWorld* world = GetWorld();
            fprintf(stderr, "DBG %u sim active %d pending %d flags %x menu %s\n", frame, int(GetSimulator().IsCourseActive()), int(GetSimulator().IsCoursePending()), unsigned(GetSimulator().GetFlags()), GetMenuMgr().GetLiveMenuName());
            for (int32_t i = 0; world && i < CWorld::kSlots; ++i)
            {
                CActor* a = AsActor(world->GetEntityByIndex(i));
                if (!a || a->GetHealth() <= 0) continue;
                const SCharacterRecord* r = a->GetStatRecord();
                const float rage = r && r->m_pStats ? r->m_pStats->GetRageFraction() : -1;
                fprintf(stderr, "DBG %u %s ai %d tgt %u team %d hp %.0f at %.0f %.0f node %s rage %.2f pu %s\n", frame, a->GetName().c_str(), int(a->IsAiControlled()), a->GetTarget(), int(a->GetTeam()),
                        a->GetHealth(), a->GetOriginRef()->x, a->GetOriginRef()->y, Node(a), rage, Powerups(a).c_str());
            }
        };
        ASSERT_TRUE(PlayWholeRoad(*this, "powers2.txt", look));
    }
    SCourseWatch m_watch;
};
} // namespace

TEST_F(Powers2RoadGameTest, ThePowerTrial)
{
    ASSERT_NO_FATAL_FAILURE(PlayRoad());
}
