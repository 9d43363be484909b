// The demo zone's fight: with nobody at the pad every hit reaction ends with its motion,
// and a new game left to itself wins the brute fight and levels the team; a hero its player
// walks up to the warden and leaves standing goes down, and "reviveTeam" brings it back.
#include <algorithm>
#include <cmath>
#include <utility>
#include <cstring>
#include <vector>

#include "actors/Actor.h"
#include "ai/ActorAIDecision.h"
#include "ai/AITeam.h"
#include "ai/Ai.h"
#include "app/engine/InputContext.h"
#include "characters/CharacterRecord.h"
#include "combat/nodes/CombatNode.h"
#include "entities/World.h"
#include "game/GameFixture.h"
#include "game/map/Map.h"
#include "game/session/GameObject.h"

namespace
{
bool InReaction(const CActor* actor)
{
    const CCombatNode* node = actor->GetCurrentNode();
    const char* name = node ? node->GetName()->c_str() : "";
    return std::strcmp(name, "pain") == 0 || std::strcmp(name, "knockbackstart") == 0;
}

int32_t LivingEnemies(IWorld* world)
{
    int32_t count = 0;
    for (int32_t i = 0; i < CWorld::kSlots; ++i)
    {
        const CActor* actor = AsActor(world->GetEntityByIndex(i));
        if (actor && actor->GetTeam() == 30 && !actor->IsDead()) ++count;
    }
    return count;
}

const CActor* FindActor(IWorld* world, const char* name)
{
    for (int32_t i = 0; i < CWorld::kSlots; ++i)
    {
        const CActor* actor = AsActor(world->GetEntityByIndex(i));
        if (actor && std::strcmp(actor->GetName().c_str(), name) == 0) return actor;
    }
    return nullptr;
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

// A new game left to itself: the player's hero stands at the start while the AI-driven heroes
// take on the marsh brutes that come at the team; both brutes fall, the heroes' kills count
// for player 0 in the zone statistics, and the experience they pay lifts the heroes a level.
TEST_F(GameTest, ANewGameLeftToItselfWinsTheBruteFightAndLevelsTheTeam)
{
    ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
    const float zoneStart = GameSeconds();
    ASSERT_TRUE(RunUntil(zoneStart + 1.0f));
    IWorld* world = GetWorld();
    ASSERT_EQ(GetGameObject().GetHeroCount(), 4);
    const int32_t enemiesAtStart = LivingEnemies(world);
    ASSERT_GT(enemiesAtStart, 2);
    std::vector<uint32_t> levelsAtStart;
    for (int32_t h = 0; h < 4; ++h)
    {
        const CActor* hero = AsActor(world->GetEntity(GetGameObject().GetHero(h)));
        ASSERT_NE(hero, nullptr);
        ASSERT_NE(hero->GetStatRecord(), nullptr);
        levelsAtStart.push_back(hero->GetStatRecord()->GetEffectiveLevel());
    }
    const float defeatsAtStart = GetMap().GetZoneStats().GetPlayerStat(0, 0);

    for (float until = 60.0f; until <= 180.0f; until += 60.0f)
        ASSERT_TRUE(RunUntil(zoneStart + until));

    for (const char* name : {"marsh_brute_1", "marsh_brute_2"})
    {
        const CActor* brute = FindActor(world, name);
        EXPECT_TRUE(brute == nullptr || brute->IsDead()) << name << " still stands";
    }
    const int32_t fallen = enemiesAtStart - LivingEnemies(world);
    EXPECT_GE(fallen, 2);
    // A kill by a hero's blow counts for player 0; a brute felled by a body its fellow
    // brute threw (which the brutes' grabs now do) counts for nobody.
    const float credited = GetMap().GetZoneStats().GetPlayerStat(0, 0) - defeatsAtStart;
    EXPECT_GE(credited, 1.0f);
    EXPECT_LE(credited, float(fallen));

    int32_t levelledUp = 0, standing = 0;
    for (int32_t h = 0; h < 4; ++h)
    {
        const CActor* hero = AsActor(world->GetEntity(GetGameObject().GetHero(h)));
        ASSERT_NE(hero, nullptr);
        const SCharacterRecord* record = hero->GetStatRecord();
        EXPECT_GT(record->GetExperience(), 0u) << hero->GetName().c_str();
        standing += hero->IsAlive();
        if (record->GetEffectiveLevel() > levelsAtStart[h]) ++levelledUp;
    }
    // The team wins the fight, though heroes may fall in it (the gunner's shells, the brutes'
    // throws) and stay down for their revive wait.
    EXPECT_GE(standing, 1);
    // The pair's reward lifts the team a level when both brutes fell to the heroes.
    if (credited >= 2.0f)
    {
        EXPECT_GE(levelledUp, 1);
    }
}

namespace
{
Gap::Display::igInputDevice* Pad0()
{
    return Gap::Display::igGetNullInputBackend().getPad(0);
}

// Player 0 walks its hero with the stick towards a point: the stick's two axes are
// measured once (the camera decides where they point), then each quarter second the stick
// is set to the mix of them that heads for the point.
bool WalkTowards(GameTest& test, CActor* hero, const SVec3& to, float near, float seconds)
{
    using Gap::Display::igInputDevice;
    const auto push = [&](float x, float y)
    {
        const SVec3 from = hero->GetOrigin();
        Pad0()->setSignal(igInputDevice::kSignalLeftStickX, x);
        Pad0()->setSignal(igInputDevice::kSignalLeftStickY, y);
        for (int i = 0; i < 30; ++i)
            test.Step();
        const SVec3 at = hero->GetOrigin();
        return std::pair<float, float>{at.x - from.x, at.y - from.y};
    };
    const auto [rx, ry] = push(1.0f, 0.0f);
    const auto [ux, uy] = push(0.0f, 1.0f);
    const float det = rx * uy - ry * ux;
    const float until = test.Seconds() + seconds;
    bool arrived = false;
    while (test.Seconds() < until && !arrived && std::fabs(det) > 1e-3f)
    {
        const SVec3 at = hero->GetOrigin();
        const float dx = to.x - at.x, dy = to.y - at.y;
        arrived = std::hypot(dx, dy) < near;
        // The stick's (a, b) with a * right + b * up along (dx, dy).
        float a = (dx * uy - dy * ux) / det, b = (rx * dy - ry * dx) / det;
        const float n = std::max(std::hypot(a, b), 1e-6f);
        push(arrived ? 0.0f : a / n, arrived ? 0.0f : b / n);
    }
    Pad0()->setSignal(igInputDevice::kSignalLeftStickX, 0.0f);
    Pad0()->setSignal(igInputDevice::kSignalLeftStickY, 0.0f);
    return arrived;
}
} // namespace

// Player 0 walks its hero towards the warden at the far end of the causeway and stands
// there: the enemies kill it (the ones that walk up to it may do so on its way, or before it
// sets off), the other heroes go on, and "reviveTeam" brings it back once its revive wait has
// run out.
TEST_F(GameTest, AHeroThatStandsStillAmongEnemiesGoesDownAndReviveTeamBringsItBack)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
    IWorld* world = GetWorld();
    CActor* tavi = AsActor(world->FindEntityByName("Hero_tavi"));
    const CActor* warden = FindActor(world, "warden_1");
    ASSERT_TRUE(tavi && warden && Pad0());
    // The brutes by the start fall to the companions first.
    const float brutesBy = GameSeconds() + 60.0f;
    while (GameSeconds() < brutesBy && LivingEnemies(world) > 15)
        ASSERT_TRUE(Frame());
    if (tavi->IsAlive() && !WalkTowards(*this, tavi, warden->GetOrigin(), 70.0f, 30.0f))
    {
        ASSERT_TRUE(tavi->IsDead()) << "the walk stopped short at " << tavi->GetOrigin().x << " "
                                    << tavi->GetOrigin().y;
    }

    const float until = GameSeconds() + 120.0f;
    while (GameSeconds() < until && tavi->IsAlive())
        ASSERT_TRUE(Frame());
    ASSERT_TRUE(tavi->IsDead()) << "health " << tavi->GetHealth();
    int32_t standing = 0;
    for (const char* name : {"Hero_brannoc", "Hero_sela", "Hero_odo"})
        if (const CActor* hero = FindActor(world, name)) standing += hero->IsAlive();
    // The companions fight on beside the fallen hero (and may fall in the fight): the game
    // goes on while one of them stands.
    EXPECT_GE(standing, 1) << "the team goes on";

    // Not revived while its revive wait runs, revived once it is over.
    ASSERT_TRUE(Exec("runscript reviveTeam()"));
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.5f));
    EXPECT_TRUE(tavi->IsDead());
    const IStatsData* stats = tavi->GetStatRecord() ? tavi->GetStatRecord()->m_pStats : nullptr;
    ASSERT_NE(stats, nullptr);
    const float waitBy = GameSeconds() + 301.0f;
    while (GameSeconds() < waitBy && stats->GetReviveCountdown() > 0.0f)
        ASSERT_TRUE(RunUntil(GameSeconds() + 1.0f));
    const float reviveBy = GameSeconds() + 5.0f;
    while (GameSeconds() < reviveBy && tavi->IsDead())
    {
        ASSERT_TRUE(Exec("runscript reviveTeam()"));
        ASSERT_TRUE(RunUntil(GameSeconds() + 0.5f));
    }
    EXPECT_TRUE(tavi->IsAlive());
    EXPECT_GT(tavi->GetHealth(), 0.0f);
}

// The brawler placed west of the causeway needs no foe: standing, its idle turns into its
// bite, which ends back in the idle, again and again.
TEST_F(GameTest, TheDemoBrawlerBitesFromStandingOnItsOwn)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    const CActor* brawler = FindActor(GetWorld(), "grub_brawler_1");
    ASSERT_NE(brawler, nullptr);
    int32_t bites = 0;
    bool inBite = false;
    const float start = GameSeconds();
    while (GameSeconds() < start + 6.0f)
    {
        ASSERT_TRUE(Frame());
        const CCombatNode* node = brawler->GetCurrentNode();
        const bool bite = node && std::strcmp(node->GetName()->c_str(), "attack1") == 0;
        if (bite && !inBite) ++bites;
        inBite = bite;
    }
    EXPECT_GE(bites, 2);
    EXPECT_FALSE(brawler->IsDead());
}

// An enemy that fights the player's hero keeps to the hero itself: the hero team's follow
// point (where the companions walk, up to 300 away) is not where its attacker goes back to
// between blows, or it runs off and back without ever landing one.
TEST_F(GameTest, AnEnemyOnTheLeadHeroFollowsTheHeroNotItsTeamsFollowPoint)
{
    ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
    ASSERT_TRUE(RunUntil(GameSeconds() + 3.0f));
    IWorld* world = GetWorld();
    CActor* lead = AsActor(world->GetEntity(GetGameObject().GetHero(0)));
    CActor* grub = const_cast<CActor*>(FindActor(world, "grub_pack_1"));
    ASSERT_NE(lead, nullptr);
    ASSERT_NE(grub, nullptr);
    CAi& ai = GetAiSystem();
    CActorAIDecision* heroBrain = ai.FindBrain(lead->GetBrain());
    CActorAIDecision* brain = ai.FindBrain(grub->GetBrain());
    ASSERT_NE(heroBrain, nullptr);
    ASSERT_NE(brain, nullptr);
    CAITeam* team = ai.GetTeam(heroBrain->mTeam);
    ASSERT_NE(team, nullptr);
    SVec3 followPoint;
    ASSERT_TRUE(ai.FollowPoint(*team, followPoint));
    // A follow point away from the hero, as the formation puts it while the team moves.
    team->mFollowPoint[0] = team->mFollowPoint[1] = team->mFollowPoint[2] =
        SVec3{lead->GetOrigin().x + 300.0f, lead->GetOrigin().y, lead->GetOrigin().z};

    brain->mTarget = lead->GetHandle();
    SVec3 p = {0.0f, 0.0f, 0.0f};
    brain->GetFollowPosition(p);
    EXPECT_NEAR(p.x, lead->GetOrigin().x, 0.01f);
    EXPECT_NEAR(p.y, lead->GetOrigin().y, 0.01f);
}
