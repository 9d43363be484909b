// The party at the player starts: every demo zone loaded after a new game keeps its four
// heroes, and the placement fills an all-in-one start with four heroes and removes only the
// heroes no start has room for.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "actors/Actor.h"
#include "entities/EntityDefinitions.h"
#include "entities/World.h"
#include "entities/kinds/PlayerStart.h"
#include "game/GameFixture.h"
#include "game/map/Map.h"
#include "game/session/GameObject.h"

namespace
{
int32_t LiveHeroes()
{
    const CGame& game = GetGameObject();
    int32_t live = 0;
    for (int32_t i = 0; i < game.GetHeroCount(); ++i)
        if (GetActor(game.GetHero(i))) ++live;
    return live;
}
} // namespace

TEST_F(GameTest, EveryDemoZoneLoadedAfterANewGameKeepsTheParty)
{
    ASSERT_TRUE(Frame());
    for (const char* zone : {"demo_zone", "demo_zone2", "demo_cold", "demo_stage", "demo_arena",
                             "demo_sim_arena", "bench_fight"})
    {
        SCOPED_TRACE(zone);
        ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
        ASSERT_EQ(LiveHeroes(), 4);
        ASSERT_TRUE(Exec((std::string("loadmap ") + zone).c_str()));
        const float until = GameSeconds() + 10.0f;
        while (GameSeconds() < until &&
               !(GetMap().IsZoneActive() && std::strcmp(GetMap().GetCurrentZoneName(), zone) == 0))
            ASSERT_TRUE(Frame());
        ASSERT_STREQ(GetMap().GetCurrentZoneName(), zone);
        ASSERT_TRUE(GetMap().IsZoneActive());
        ASSERT_TRUE(RunUntil(GameSeconds() + 1.0f));
        EXPECT_EQ(GetGameObject().GetHeroCount(), 4);
        EXPECT_EQ(LiveHeroes(), 4);
    }
}

TEST_F(GameTest, StartsTakeAsManyHeroesAsTheyHaveRoomFor)
{
    struct SCase
    {
        const char* what;
        std::vector<const char*> starts;
        int32_t placed;
    };
    const SCase cases[] = {
        {"one all-in-one start, four heroes", {"player_start_group"}, 4},
        {"four one-hero starts", {"player_start", "player_start", "player_start", "player_start"}, 4},
        {"two one-hero starts, four heroes", {"player_start", "player_start"}, 2},
    };
    ASSERT_TRUE(Frame());
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
        CGame& game = GetGameObject();
        ASSERT_EQ(LiveHeroes(), 4);
        // The zone's own starts make way for the case's, set apart on the causeway.
        for (int32_t i = 0; i < CWorld::kSlots; ++i)
            if (CEntity* e = GetWorld()->GetEntityByIndex(i); AsPlayerStart(e))
                GetWorld()->RemoveEntity(e->GetHandle());
        std::vector<SVec3> at;
        for (size_t s = 0; s < c.starts.size(); ++s)
        {
            const SVec3 origin = {-150.0f + 100.0f * float(s), -400.0f, 0.0f};
            ASSERT_TRUE(SpawnEntity(c.starts[s], "case_start", origin, {0.0f, 0.0f, 0.0f}, 0));
            at.push_back(origin);
        }
        // The heroes wait to be placed again, as after a zone's hero creation.
        for (int32_t i = 0; i < game.GetHeroCount(); ++i)
            GetActor(game.GetHero(i))->Enable(false);
        EXPECT_EQ(game.PlaceHeroesAtStart("", ""), c.placed);
        EXPECT_EQ(LiveHeroes(), c.placed);
        // Each live hero stands 6 units above a start, at it or 60 units out from it.
        for (int32_t i = 0; i < game.GetHeroCount(); ++i)
        {
            const CActor* hero = GetActor(game.GetHero(i));
            if (!hero) continue;
            EXPECT_TRUE(hero->IsEnabled());
            const SVec3 h = hero->GetOrigin();
            bool near = false;
            for (const SVec3& s : at)
            {
                const float out = std::hypot(h.x - s.x, h.y - s.y);
                near = near || ((out < 0.01f || std::fabs(out - 60.0f) < 0.01f) &&
                                std::fabs(h.z - (s.z + 6.0f)) < 0.01f);
            }
            EXPECT_TRUE(near) << "hero " << i << " at " << h.x << " " << h.y << " " << h.z;
        }
    }
}
