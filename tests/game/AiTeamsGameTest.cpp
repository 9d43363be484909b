// AI teams in the headless game: the demo zone's heroes form one team and its two brutes
// another; once the first brute shares its sighting of the lead hero with its pack, the
// brutes take turns at it (at every frame at most one of them presses home while the other
// waits), and when the test walks the lead hero 300 units the companions hold three
// different places behind it. The far pair in the north-east, more than 550 from the
// pack, forms a team of its own; and of the zone's two companions, given to the first
// player, the one of the lower AI class becomes the lead hero and the other its partner.
#include <cmath>
#include <set>
#include <vector>

#include "game/ActorModelRoom.h"
#include "actors/Actor.h"
#include "actors/ActorControl.h"
#include "ai/AITeam.h"
#include "ai/Ai.h"
#include "ai/handlers/AttackHandlerSupport.h"
#include "core/Random.h"
#include "entities/EntityDefinitions.h"
#include "entities/World.h"
#include "game/AiPartyFixture.h"
#include "game/camera/Camera.h"
#include "game/players/Multiplayer.h"
#include "game/session/GameObject.h"

class AiTeamsGame : public AiPartyGame
{
};

// The actor's own think is not built yet to run its brain each frame, nor the player
// hero's think to run the team update: the test steps every brain once a frame and the
// team update from the lead hero's brain, as the actor code will.
TEST_F(AiTeamsGame, EnemiesTakeTurnsAndCompanionsKeepTheirPlaces)
{
    ASSERT_NO_FATAL_FAILURE(StartParty());
    CActor* lead = m_pLead;
    std::vector<CActor*>& heroes = m_heroes;
    std::vector<CActor*> enemies;
    for (const char* name : {"marsh_brute_1", "marsh_brute_2"})
        if (CActor* foe = AsActor(GetWorld()->FindEntityByName(name))) enemies.push_back(foe);
    ASSERT_EQ(enemies.size(), 2u);

    CAi& ai = GetAiSystem();
    int32_t engagedFrames = 0, mostActive = 0;
    RunPackOnLead(enemies, 5.0f, engagedFrames, mostActive);
    // The heroes share one team, the enemies another.
    CAITeam* heroTeam = ai.GetBrainTeam(lead->GetBrain());
    ASSERT_NE(heroTeam, nullptr);
    for (CActor* hero : heroes)
        EXPECT_EQ(ai.GetBrainTeam(hero->GetBrain()), heroTeam);
    CAITeam* pack = ai.GetBrainTeam(enemies[0]->GetBrain());
    ASSERT_NE(pack, nullptr);
    EXPECT_NE(pack, heroTeam);
    EXPECT_EQ(ai.GetBrainTeam(enemies[1]->GetBrain()), pack);
    // When both went for the lead hero, only one pressed home at a time.
    EXPECT_GT(engagedFrames, 0);
    EXPECT_LE(mostActive, 1) << engagedFrames << " frames with both on the lead hero";

    // The lead hero walks 300 units; the companions take three places behind it.
    const SVec3 start = lead->GetOrigin();
    for (int32_t step = 0; step < 60; ++step)
    {
        const SVec3& at = lead->GetOrigin();
        lead->TeleportTo({at.x + 5.0f, at.y, at.z}, lead->GetAngles());
        ASSERT_TRUE(Frame());
    }
    EXPECT_NEAR(lead->GetOrigin().x - start.x, 300.0f, 1e-3f);
    std::set<int32_t> places;
    for (CActor* hero : heroes)
    {
        if (hero == lead) continue;
        CActorAIDecision* b = GetActorAIDecision(hero->GetBrain());
        ASSERT_NE(b, nullptr);
        const int32_t place = b->TakeFormationPlace(lead, hero);
        places.insert(place);
        SVec3 point;
        ASSERT_TRUE(b->GetFollowPoint(lead, place, point));
        const float d = std::hypot(point.x - lead->GetOrigin().x, point.y - lead->GetOrigin().y);
        EXPECT_LT(d, 150.0f) << "place " << place;
    }
    EXPECT_EQ(places, (std::set<int32_t>{1, 2, 3}));
}

TEST_F(AiTeamsGame, TheFarPairTeamsApartAndTheLowerClassCompanionLeads)
{
    ASSERT_NO_FATAL_FAILURE(StartParty());
    std::vector<CActor*> pack, far;
    for (const char* name : {"marsh_brute_1", "marsh_brute_2"})
        if (CActor* foe = AsActor(GetWorld()->FindEntityByName(name))) pack.push_back(foe);
    // The far pair in the north-east, by the gunner's group, at cell centres and more than
    // 550 from every member of the pack's team: a team takes anyone within 550 of any
    // member, so the pack's team reaches the guard's group in the north-west through its
    // members in between.
    const struct
    {
        const char* name;
        SVec3 at;
    } pair[] = {{"far_brute_1", {700.0f, 700.0f, 0.0f}}, {"far_brute_2", {740.0f, 740.0f, 0.0f}}};
    // The pair and the mortar below want three actor models.
    ASSERT_TRUE(RemoveZoneActors(*this, {"demo_gunner", "grub_sentry_1", "grub_brawler_1"}));
    for (const auto& p : pair)
        if (CActor* foe = AsActor(SpawnEntity("far_brute", p.name, p.at, {0, 0, 0}, -1))) far.push_back(foe);
    ASSERT_EQ(pack.size(), 2u);
    ASSERT_EQ(far.size(), 2u);
    for (CActor* a : pack)
        for (CActor* f : far)
            ASSERT_GT(aihandler::Distance3(a->GetOrigin(), f->GetOrigin()), 550.0f);
    CAi& ai = GetAiSystem();
    const float end = GameSeconds() + 1.0f;
    while (GameSeconds() < end && Frame())
        for (const std::vector<CActor*>* group : {&pack, &far})
            for (CActor* actor : *group)
            {
                SActorControl control;
                ai.StepActorBrain(actor, &control);
            }
    CAITeam* packTeam = ai.GetBrainTeam(pack[0]->GetBrain());
    CAITeam* farTeam = ai.GetBrainTeam(far[0]->GetBrain());
    ASSERT_TRUE(packTeam && farTeam);
    EXPECT_EQ(ai.GetBrainTeam(pack[1]->GetBrain()), packTeam);
    EXPECT_EQ(ai.GetBrainTeam(far[1]->GetBrain()), farTeam);
    EXPECT_NE(farTeam, packTeam);

    // The companions' classes come from their names: the knight fights (class 0), the
    // mortar on the heroes' side (spawned from its definition in the zone) shells (class 1).
    CActor* knight = AsActor(GetWorld()->FindEntityByName("hedge_knight_1"));
    CActor* mortar = AsActor(SpawnEntity("mortar_ally", "mortar_ally_1", {-850.0f, -150.0f, 0.0f}, {0, 0, 0}, -1));
    ASSERT_TRUE(knight && mortar);
    ASSERT_TRUE(Frame());
    ASSERT_EQ(ai.GetBrainAIClass(knight->GetBrain()), 0u);
    ASSERT_EQ(ai.GetBrainAIClass(mortar->GetBrain()), 1u);
    CGame& game = GetGameObject();
    game.ClearHeroes();
    const int32_t controller = GetMultiplayer().GetPrimaryController();
    for (CActor* companion : {mortar, knight})
    {
        companion->SetPlayerIndex(controller);
        ASSERT_TRUE(game.AddHero(companion->GetHandle()));
    }
    EXPECT_EQ(ai.ChooseLeadHero(), knight);
    EXPECT_EQ(AILeadHero, knight->GetHandle());
    EXPECT_EQ(AILeadPartner, mortar->GetHandle());
    EXPECT_STREQ(ai.GetLeadHeroName(), "hedge_knight_1");
}
