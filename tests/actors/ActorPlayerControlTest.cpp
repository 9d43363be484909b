// Player control: the pool of four player-control records and their defaults, the actor
// that stands for the player, and the hand-over between players and the AI (the player
// actor table, the next-hero search and the possession swap).
#include <string>
#include <vector>

#include "ActorTestSupport.h"
#include "actors/ActorPlayerControl.h"
#include "actors/ActorTeam.h"
#include "entities/World.h"
#include "game/players/Multiplayer.h"
#include "game/session/GameObject.h"
#include "input/Input.h"
#include "online/session/NetPlayManager.h"
#include "simulator/Simulator.h"
#include "ui/menus/MenuMgr.h"

namespace
{
// Records what the hand-over tells the services; controllers 0 and 1 are active.
class CRecordingHost final : public IPlayerControlHost
{
  public:
    bool IsControllerActive(int32_t slot) override { return slot == 0 || slot == 1; }
    void ReportPresence(int32_t slot, const char* definition, int32_t) override
    {
        m_presence.push_back(std::to_string(slot) + ":" + (definition ? definition : ""));
    }
    void SnapCamera(const SVec3& point) override { m_snaps.push_back(point); }
    void MarkHudFrameTime() override { ++m_iHudMarks; }
    bool IsCourseActive() override { return false; }
    void StartCourseTimer(const char*) override {}
    void StopCourseTimer(const char*) override {}
    bool CourseSuppressesCameraSnap() override { return false; }
    int32_t GetPrimaryController() override { return m_iPrimary; }

    std::vector<std::string> m_presence;
    std::vector<SVec3> m_snaps;
    int32_t m_iHudMarks = 0;
    int32_t m_iPrimary = 0;
};

class ActorPlayerControlTest : public ActorTest
{
  protected:
    void SetUp() override
    {
        ActorTest::SetUp();
        SetPlayerControlHost(&m_host);
        ResetPlayerActorTable();
        GetGameObject().ClearHeroes();
    }
    void TearDown() override
    {
        SetPlayerControlHost(nullptr);
        ActorTest::TearDown();
    }
    // An AI-driven hero standing on the floor, with player slot 0.
    CActor* Hero(float x)
    {
        CActor* hero = Spawn({{"character", "tavi"}, {"team", "hero"}});
        EXPECT_NE(hero, nullptr);
        if (!hero) return nullptr;
        hero->CancelThink();
        hero->TeleportTo({x, -460.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
        hero->SetPlayerSlot(0);
        EXPECT_TRUE(hero->IsAiControlled());
        return hero;
    }
    // Three heroes of the party: H1 player 0's hero, H2 with player slot 1.
    void Party(CActor*& h1, CActor*& h2, CActor*& h3)
    {
        h1 = Hero(0.0f);
        h2 = Hero(40.0f);
        h3 = Hero(80.0f);
        ASSERT_TRUE(h1 && h2 && h3);
        for (CActor* hero : {h1, h2, h3})
            ASSERT_TRUE(GetGameObject().AddHero(hero->GetHandle()));
        SetPlayerActor(0, h1->GetHandle());
        h2->SetPlayerSlot(1);
    }
    CRecordingHost m_host;
};
} // namespace

TEST_F(ActorPlayerControlTest, RecordsAnswerTheirDefaultsAndComeFromAPoolOfFour)
{
    CActor* ai = Spawn({{"character", "ash_grunt"}});
    ASSERT_NE(ai, nullptr);
    const int32_t before = GetPlayerControlRecordsInUse();
    // An AI actor without a player slot answers the defaults and takes no record.
    EXPECT_EQ(ai->GetButtonHintButton(), 4);
    EXPECT_EQ(ai->GetButtonHintStyle(), 7);
    EXPECT_EQ(ai->GetButtonHintHandle(), 0u);
    EXPECT_EQ(ai->GetPlayerRecordFloat(0), 0.0f);
    ai->SetPlayerRecordFloat(0, 5.0f);
    EXPECT_EQ(ai->GetPlayerRecordFloat(0), 0.0f);
    EXPECT_EQ(GetPlayerControlRecordsInUse(), before);

    CActor* heroes[5] = {};
    for (int i = 0; i < 5; ++i)
    {
        heroes[i] = Spawn({{"character", "tavi"}});
        ASSERT_NE(heroes[i], nullptr);
        heroes[i]->SetPlayerSlot(0);
    }
    // A fresh record: no button (30), node timings -1.0; other indexes and ids read 0.
    CActor& hero = *heroes[0];
    EXPECT_EQ(hero.GetButtonHintButton(), 30);
    EXPECT_NE(hero.GetPlayerControlRecord(), nullptr);
    struct SFloat
    {
        int32_t m_iIndex;
        float m_fValue;
    };
    for (const SFloat& c : {SFloat{0, -1.0f}, SFloat{3, -1.0f}, SFloat{4, 0.0f}, SFloat{-1, 0.0f}})
        EXPECT_EQ(hero.GetPlayerRecordFloat(c.m_iIndex), c.m_fValue) << c.m_iIndex;
    hero.SetPlayerRecordFloats(2.5f);
    EXPECT_EQ(hero.GetPlayerRecordFloat(2), 2.5f);
    for (int32_t id : {14, 42})
        EXPECT_EQ(hero.GetPlayerTimingValue(id), 0.0f) << id;
    // An affect time is kept only for the actor's target.
    hero.SetTargetHandle(ai->GetHandle());
    hero.SetPlayerTimingValue(heroes[1], 20, 3.0f);
    EXPECT_EQ(hero.GetPlayerTimingValue(20), 0.0f);
    hero.SetPlayerTimingValue(ai, 20, 3.0f);
    EXPECT_EQ(hero.GetPlayerTimingValue(20), 3.0f);
    hero.SetPlayerTimingValue(nullptr, 21, 3.0f);
    EXPECT_EQ(hero.GetPlayerTimingValue(21), 0.0f);

    // Four records in use: the fifth player's actor has none and shows the defaults.
    for (int i = 1; i < 4; ++i)
        EXPECT_NE(heroes[i]->GetPlayerControlRecord(), nullptr) << i;
    EXPECT_EQ(heroes[4]->GetPlayerControlRecord(), nullptr);
    EXPECT_EQ(heroes[4]->GetButtonHintButton(), 4);
    EXPECT_EQ(heroes[4]->GetPlayerControlHandle(), 0u);
    // A record handed back is taken fresh by the next one, the button hint style kept.
    hero.SetButtonHintStyle(3);
    hero.SetButtonHintButton(9);
    hero.ReleasePlayerControlRecord();
    EXPECT_EQ(hero.GetPlayerControlHandle(), 0u);
    ASSERT_NE(heroes[4]->GetPlayerControlRecord(), nullptr);
    EXPECT_EQ(heroes[4]->GetButtonHintButton(), 30);
    EXPECT_EQ(heroes[4]->GetButtonHintStyle(), 3);
    EXPECT_EQ(heroes[4]->GetPlayerRecordFloat(0), -1.0f);
}

TEST_F(ActorPlayerControlTest, TheActivePlayerActorFallsBackToALivingPlayersHero)
{
    CActor* first = Hero(0.0f);
    CActor* second = Hero(40.0f);
    ASSERT_TRUE(first && second);
    CGame& game = GetGameObject();
    ASSERT_TRUE(game.AddHero(first->GetHandle()) && game.AddHero(second->GetHandle()));
    SetPlayerActor(0, first->GetHandle());
    EXPECT_EQ(GetActivePlayerActor(), first->GetHandle());
    // Dead: the first living hero a player controls stands in.
    second->TakePlayerControl(0);
    first->Kill();
    EXPECT_EQ(GetActivePlayerActor(), second->GetHandle());
    second->ReturnToAI();
    EXPECT_EQ(GetActivePlayerActor(), 0u);
    // No primary controller: the same search.
    second->TakePlayerControl(0);
    m_host.m_iPrimary = -1;
    EXPECT_EQ(GetActivePlayerActor(), second->GetHandle());
}

TEST_F(ActorPlayerControlTest, SetPlayerActorHandsActorsBetweenPlayersAndTheAi)
{
    CActor* a = Hero(0.0f);
    CActor* b = Hero(40.0f);
    ASSERT_TRUE(a && b);
    SetPlayerActor(0, a->GetHandle());
    EXPECT_FALSE(a->IsAiControlled());
    EXPECT_EQ(GetPlayerActor(0), a->GetHandle());
    ASSERT_EQ(m_host.m_snaps.size(), 1u);
    EXPECT_EQ(m_host.m_iHudMarks, 1);
    ASSERT_NE(a->GetPlayerControlRecord(), nullptr);

    // The same actor again only renews presence.
    m_host.m_presence.clear();
    SetPlayerActor(0, a->GetHandle());
    EXPECT_EQ(m_host.m_presence.size(), 1u);
    EXPECT_EQ(m_host.m_snaps.size(), 1u);

    // Slot 1 given slot 0's actor: slot 0 is emptied, the actor stays the player's.
    SetPlayerActor(1, a->GetHandle());
    EXPECT_EQ(GetPlayerActor(1), a->GetHandle());
    EXPECT_EQ(GetPlayerActor(0), 0u);
    EXPECT_FALSE(a->IsAiControlled());

    // An inactive slot cannot take a live actor, but the empty handle clears any slot and
    // hands its actor to the AI with its record released.
    SetPlayerActor(2, b->GetHandle());
    EXPECT_EQ(GetPlayerActor(2), 0u);
    EXPECT_TRUE(b->IsAiControlled());
    SetPlayerActor(1, 0);
    EXPECT_EQ(GetPlayerActor(1), 0u);
    EXPECT_TRUE(a->IsAiControlled());
    EXPECT_EQ(a->GetPlayerControlHandle(), 0u);
    // Slots outside 0..3 change nothing.
    SetPlayerActor(4, b->GetHandle());
    SetPlayerActor(-1, b->GetHandle());
    EXPECT_TRUE(b->IsAiControlled());
}

TEST_F(ActorPlayerControlTest, TakingControlFacesATargetNearerThan360Units)
{
    CActor* hero = Hero(0.0f);
    ASSERT_NE(hero, nullptr);
    struct SCase
    {
        float m_fDistance;
        bool m_bFaced;
    };
    for (const SCase& c : {SCase{359.0f, true}, SCase{360.0f, false}})
    {
        SCOPED_TRACE(c.m_fDistance);
        CActor* target = Spawn({{"character", "ash_grunt"}});
        ASSERT_NE(target, nullptr);
        target->TeleportTo({0.0f, -460.0f + c.m_fDistance, 0.0f}, {0.0f, 0.0f, 0.0f});
        hero->TeleportTo({0.0f, -460.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
        hero->ReturnToAI();
        hero->TakePlayerControl(target->GetHandle());
        EXPECT_FALSE(hero->IsAiControlled());
        EXPECT_EQ(hero->GetTarget(), c.m_bFaced ? target->GetHandle() : 0u);
        EXPECT_NEAR(hero->GetAngles().z, c.m_bFaced ? kPi / 2 : 0.0f, 1e-4f);
    }
    // A player's actor taken again: nothing changes, no use search is scheduled.
    hero->SetState(CActor::kSUseSearchPending, false);
    hero->TakePlayerControl(0);
    EXPECT_FALSE(hero->TestState(CActor::kSUseSearchPending));
}

TEST_F(ActorPlayerControlTest, StartPlayerControlCyclesThroughTheLivingAiHeroes)
{
    CActor* h1 = Hero(0.0f);
    CActor* h2 = Hero(40.0f);
    CActor* h3 = Hero(80.0f);
    ASSERT_TRUE(h1 && h2 && h3);
    // World slot order is the query's order.
    ASSERT_LT(h1->GetHandle() & CWorld::kIndexMask, h2->GetHandle() & CWorld::kIndexMask);
    ASSERT_LT(h2->GetHandle() & CWorld::kIndexMask, h3->GetHandle() & CWorld::kIndexMask);
    SetPlayerActor(0, h2->GetHandle());
    const uint32_t expected[] = {h3->GetHandle(), h1->GetHandle(), h2->GetHandle()};
    for (uint32_t next : expected)
    {
        const size_t snaps = m_host.m_snaps.size();
        EXPECT_EQ(StartPlayerControl(kFlagTeamHero, 0), next);
        EXPECT_EQ(GetPlayerActor(0), next);
        EXPECT_FALSE(GetActor(next)->IsAiControlled());
        EXPECT_GT(m_host.m_snaps.size(), snaps);
    }
    // The one left behind is the AI's again.
    EXPECT_TRUE(h3->IsAiControlled());
    // Dead or taken: none.
    h1->Kill();
    h3->Kill();
    EXPECT_EQ(StartPlayerControl(kFlagTeamHero, 0), 0u);
    EXPECT_EQ(GetPlayerActor(0), h2->GetHandle());
    EXPECT_EQ(StartPlayerControl(kFlagTeamHero, 5), 0u);
}

TEST_F(ActorPlayerControlTest, APossessionSwapNeedsOneHeroSideActorThatAPlayerHolds)
{
    CActor* hero = Hero(0.0f);
    CActor* other = Hero(40.0f);
    CActor* enemy = Spawn({{"character", "ash_grunt"}, {"team", "enemy"}});
    ASSERT_TRUE(hero && other && enemy);
    SetPlayerActor(0, hero->GetHandle());
    // Two heroes: nothing changes.
    EXPECT_FALSE(hero->SwapPossession(other));
    EXPECT_EQ(GetPlayerActor(0), hero->GetHandle());
    // The hero side without a player slot: nothing.
    other->SetPlayerSlot(-1);
    EXPECT_FALSE(enemy->SwapPossession(other));
    EXPECT_TRUE(enemy->TestFlag(kFlagTeamEnemy));
    // The possession: the enemy becomes the player's hero, the hero the AI's enemy.
    ASSERT_TRUE(hero->SwapPossession(enemy));
    EXPECT_EQ(GetPlayerActor(0), enemy->GetHandle());
    EXPECT_FALSE(enemy->IsAiControlled());
    EXPECT_TRUE(hero->IsAiControlled());
    EXPECT_TRUE(enemy->TestFlag(kFlagTeamHero));
    EXPECT_TRUE(hero->TestFlag(kFlagTeamEnemy));
    EXPECT_EQ(hero->GetPlayerIndex(), -1);
    EXPECT_EQ(enemy->GetPlayerIndex(), 0);
    EXPECT_TRUE(hero->IsPossessed() && enemy->IsPossessed());
    EXPECT_EQ(hero->GetPossessionPartner(), enemy->GetHandle());
    EXPECT_EQ(hero->GetPossessionStartHealth(), hero->GetHealth());
    // The ending swap through the partner gives the hero back.
    ASSERT_TRUE(enemy->SwapPossession(nullptr));
    EXPECT_EQ(GetPlayerActor(0), hero->GetHandle());
    EXPECT_FALSE(hero->IsAiControlled());
    EXPECT_TRUE(hero->TestFlag(kFlagTeamHero));
    EXPECT_FALSE(hero->IsPossessed());
    EXPECT_EQ(enemy->GetPossessionPartner(), 0u);
}

TEST_F(ActorPlayerControlTest, SeatingThePartyRevivesSeatedHeroesAndSeatsFreePlayers)
{
    // H1 holds player 0's seat; H2 and H3 hold none, and player 1's seat is free.
    CActor *h1 = nullptr, *h2 = nullptr, *h3 = nullptr;
    ASSERT_NO_FATAL_FAILURE(Party(h1, h2, h3));
    h1->Kill();
    h2->Kill();
    ASSERT_TRUE(h1->IsDead() && h2->IsDead());
    SeatPartyPlayers();
    // The seated dead hero comes back; the first unseated one takes the free seat and
    // comes back too; the third stays under the AI.
    EXPECT_FALSE(h1->IsDead());
    EXPECT_EQ(GetPlayerActor(0), h1->GetHandle());
    EXPECT_FALSE(h2->IsDead());
    EXPECT_EQ(GetPlayerActor(1), h2->GetHandle());
    EXPECT_FALSE(h2->IsAiControlled());
    EXPECT_TRUE(h3->IsAiControlled());
}

TEST_F(ActorPlayerControlTest, TheSlotPlayersAreTheTableHeroesPlayersAndADeadOneKeepsNone)
{
    // H1 is player 0's hero, H2 player 1's; H3 has player slot 0 but the table names H1.
    CActor *h1 = nullptr, *h2 = nullptr, *h3 = nullptr;
    ASSERT_NO_FATAL_FAILURE(Party(h1, h2, h3));
    CGame& game = GetGameObject();
    SetPlayerActor(1, h2->GetHandle());
    ASSERT_LT(GetMultiplayer().GetActivePlayerCount(), 4);
    h2->SetHealth(0.0f);
    ASSERT_TRUE(h2->IsDead());
    const struct
    {
        bool m_bKeep;
        int32_t m_aiPlayers[4];
    } kCases[] = {
        {false, {0, 1, -1, -1}},
        // Keeping the controllers with fewer than four players: the dead hero keeps none.
        {true, {0, -1, -1, -1}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.m_bKeep);
        game.SetPlayerSlotActive(c.m_bKeep);
        EXPECT_EQ(game.GetKeepControllers(), c.m_bKeep);
        for (int32_t k = 0; k < 4; ++k)
            EXPECT_EQ(game.GetSlotPlayer(k), c.m_aiPlayers[k]) << k;
    }
}

TEST_F(ActorPlayerControlTest, TheSimulatorCanHoldThePartyRecordsAsTheyAre)
{
    CGame& game = GetGameObject();
    CSimulator& simulator = GetSimulator();
    // Restoring ends with the slot fields reset; while a course is set up and not yet
    // begun the simulator blocks the refresh and nothing of it runs.
    for (const bool blocked : {true, false})
    {
        SCOPED_TRACE(blocked);
        game.SetSlotPlayer(0, 2);
        if (blocked)
            simulator.ActivateCourseForTest(0, nullptr, true);
        else
            simulator.DeactivateForTest();
        EXPECT_EQ(simulator.IsPartyUpdateBlocked(), blocked);
        UpdatePartyRecords(true, false);
        EXPECT_EQ(game.GetSlotPlayer(0), blocked ? 2 : -1);
    }
}

TEST_F(ActorPlayerControlTest, BackToOnePlayerOnTheTeamMenuOfAMenuStartedGameRecordsTheSlotPlayers)
{
    CActor *h1 = nullptr, *h2 = nullptr, *h3 = nullptr;
    ASSERT_NO_FATAL_FAILURE(Party(h1, h2, h3));
    CGame& game = GetGameObject();
    CMenuMgr& menus = GetMenuMgr();
    CNetPlayManager& net = GetNetPlayManager();
    GetInput().SetSecondaryController(0);
    const struct
    {
        bool m_bStarted;
        const char* m_pszMenu;
        bool m_bRecorded;
    } kCases[] = {
        {true, "team", true},
        {true, "TEAM", true},
        {false, "team", false},
        {true, "teams", false},
        {true, "", false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.m_pszMenu);
        SCOPED_TRACE(c.m_bStarted);
        game.ResetPlayerSlots();
        game.SetSlotPlayer(0, 2);
        net.SetGameStartedFromMenus(c.m_bStarted);
        menus.CloseAllMenus();
        menus.RequestMenu(c.m_pszMenu, nullptr);
        menus.ProcessPendingMenu();
        GetMultiplayer().ResetToMainPlayer();
        // Reset and recorded anew with the controllers kept: H1 is player 0's hero.
        EXPECT_EQ(game.GetKeepControllers(), c.m_bRecorded);
        EXPECT_EQ(game.GetSlotPlayer(0), c.m_bRecorded ? 0 : 2);
        EXPECT_EQ(game.GetSlotPlayer(1), -1);
    }
    net.SetGameStartedFromMenus(false);
    menus.CloseAllMenus();
}
