// The effects a player sees on the kit roads, played in process from the start screen: the
// blade's swing trail and the embers it sheds ride the lead's hand, the chain lightning's
// arcs run from the lead's hand to the foes they strike, and a critical blow's second flash
// and a level's second burst come a moment after the first.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "actors/Actor.h"
#include "actors/ActorPlayerControl.h"
#include "fx/FxManagerImpl.h"
#include "fx/FxPrimitiveBase.h"
#include "game/GameFixture.h"
#include "game/RoadPlay.h"
#include "render/AttachmentBones.h"

namespace
{
struct SSeenEffects
{
    // Primitive types seen riding the lead (at their start) and reaching a foe (at their end).
    std::set<int32_t> m_onLead, m_toFoe;
    bool m_onLeadHand = false;
    int32_t m_mostDelayed = 0;
};

class EffectsRoadGameTest : public StartingGameTest
{
  protected:
    void PlayRoad(const char* name, SSeenEffects& seen)
    {
        const int32_t hand = int32_t(GetBoneIndex("Bip01 R Hand", nullptr));
        const auto look = [&](uint32_t)
        {
            auto* fx = dynamic_cast<CFxManager*>(GetFxManager());
            const CActor* lead = GetActor(GetPlayerActor(0));
            if (!fx || !lead) return;
            if (fx->CountDelayed() > seen.m_mostDelayed) seen.m_mostDelayed = fx->CountDelayed();
            for (int32_t i = 0; i < fx->CountLive(); ++i)
            {
                const IFxPrimitive* p = fx->GetLive(i);
                if (!p) continue;
                uint32_t entity = 0;
                int32_t bone = -1;
                handle_str<3> node;
                p->GetAttachment(entity, bone, node);
                if (entity != lead->GetHandle()) continue;
                seen.m_onLead.insert(p->GetType());
                if (bone == hand) seen.m_onLeadHand = true;
                p->GetEndAttachment(entity, bone, node);
                const CActor* foe = GetActor(entity);
                if (foe && foe->GetTeam() == kFlagTeamEnemy) seen.m_toFoe.insert(p->GetType());
            }
        };
        ASSERT_TRUE(PlayWholeRoad(*this, name, look));
    }
};
} // namespace

TEST_F(EffectsRoadGameTest, TheSwingTrailAndItsEmbersRideTheLeadsHand)
{
    SSeenEffects seen;
    ASSERT_NO_FATAL_FAILURE(PlayRoad("kit.txt", seen));
    // The trail's ribbon and the empty that sheds the embers both follow the hand.
    EXPECT_TRUE(seen.m_onLead.count(14)) << "no swing trail rode the lead";
    EXPECT_TRUE(seen.m_onLead.count(1)) << "no ember shedder rode the lead";
    EXPECT_TRUE(seen.m_onLeadHand);
    // The second flash of a critical blow or a level's second burst waited its turn.
    EXPECT_GT(seen.m_mostDelayed, 0);
}

TEST_F(EffectsRoadGameTest, TheChainLightningsArcsRunFromTheLeadToTheFoesTheyStrike)
{
    SSeenEffects seen;
    ASSERT_NO_FATAL_FAILURE(PlayRoad("kit_moves.txt", seen));
    EXPECT_TRUE(seen.m_toFoe.count(8)) << "no lightning arc ran from the lead to a foe";
    EXPECT_TRUE(seen.m_toFoe.count(7)) << "no arc's bright core ran from the lead to a foe";
}
