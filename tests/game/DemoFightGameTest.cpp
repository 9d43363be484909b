// The demo zone's fight with nobody at the pad: the team seated by "builddefaultteam" meets
// the brutes by the causeway start, and every hit reaction ends with its motion instead of
// holding its victim for the rest of the fight.
#include <algorithm>
#include <cstring>
#include <vector>

#include "actors/Actor.h"
#include "combat/nodes/CombatNode.h"
#include "entities/World.h"
#include "game/GameFixture.h"
#include "game/session/GameObject.h"

namespace
{
bool InReaction(const CActor* actor)
{
    const CCombatNode* node = actor->GetCurrentNode();
    const char* name = node ? node->GetName()->c_str() : "";
    return std::strcmp(name, "pain") == 0 || std::strcmp(name, "knockbackstart") == 0;
}
} // namespace

TEST_F(GameTest, WithNobodyAtThePadEveryHitReactionEnds)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Exec("builddefaultteam"));
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    ASSERT_TRUE(Frame());
    ASSERT_EQ(GetGameObject().GetHeroCount(), 4);

    // The longest stay in one reaction, counted from its last entry (a blow that lands
    // during a reaction starts it again).
    IWorld* world = GetWorld();
    std::vector<float> since(CWorld::kSlots, -1.0f);
    float longest = 0.0f;
    int32_t reactions = 0;
    const float start = GameSeconds();
    while (GameSeconds() < start + 120.0f)
    {
        ASSERT_TRUE(Frame());
        for (int32_t i = 0; i < CWorld::kSlots; ++i)
        {
            CActor* actor = AsActor(world->GetEntityByIndex(i));
            if (!actor || actor->IsDead() || !InReaction(actor))
            {
                since[i] = -1.0f;
                continue;
            }
            if (since[i] < 0.0f) ++reactions;
            if (since[i] < 0.0f || actor->GetNodeEntryTime() > since[i]) since[i] = actor->GetNodeEntryTime();
            longest = std::max(longest, GameSeconds() - since[i]);
        }
    }
    EXPECT_GT(reactions, 2);
    EXPECT_LT(longest, 5.0f);
}
