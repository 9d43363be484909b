// The campaign's zones beyond the landing, each started by a new game: every boss of the
// keep's four wings wakes in its pen, enters its boss state and falls to the party (the
// first player's play with the AI heroes beside it), which completes the wing's mission;
// the fen's road completes the fen's mission and its side room holds its side mission; the
// ways out of the fen and the tower open the world map, which travels between them; each
// new zone's talker starts its conversation and each plays music of its own.
#include <cstring>
#include <string>

#include "ai/Ai.h"
#include "ai/states/BossRecord.h"
#include "entities/kinds/ExtractionPoints.h"
#include "game/CampaignFight.h"
#include "game/map/Map.h"
#include "game/missions/MissionMgr.h"
#include "Engine/Sound/SoundSystem.h"
#include "entities/kinds/DoorEnt.h"
#include "script/ConversationSystem.h"
#include "ui/menus/List.h"
#include "ui/menus/MenuItem.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/MenuWorldMap.h"
#include "ui/menus/PopupDialog.h"

namespace
{
CActor* FindActor(const char* name)
{
    IWorld* world = GetWorld();
    return world ? AsActor(world->FindEntityByName(name)) : nullptr;
}

bool ObjectiveDone(const char* name)
{
    const SObjective* objective = GetMissionMgr().FindObjective(name);
    return objective && GetMissionMgr().IsObjectiveComplete(*objective);
}

int32_t ObjectiveCount(const char* name)
{
    const SObjective* objective = GetMissionMgr().FindObjective(name);
    return objective ? GetMissionMgr().GetObjectiveCount(*objective) : -1;
}

struct SBoss
{
    const char* m_pName; // the spawned boss is "keep_<name>_1"
    float m_fX, m_fY;    // its pen's centre
    int32_t m_iId;       // the id its boss state names in the boss record on entry, 0 for none
};

struct SWing
{
    const char* m_pZone;
    const char* m_pMission; // the wing's major objective
    const char* m_pCount;   // its count of fallen bosses
    SBoss m_aBosses[4];
};

void PrintTo(const SWing& wing, std::ostream* out)
{
    *out << wing.m_pZone;
}

const SWing kWings[] = {
    {"demo_keep",
     "keep_trials",
     "keep_bosses",
     {{"brasko", -400, -400, 1},
      {"krogath", 400, -400, 2},
      {"skellow", -400, 400, 3},
      {"sylquine", 400, 400, 4}}},
    {"demo_keep_hall",
     "hall_trials",
     "hall_bosses",
     {{"vesk", -400, -400, 5},
      {"haldrun", 400, -400, 6},
      {"nhollow", -400, 400, 7},
      {"umbrath", 400, 400, 8}}},
    {"demo_keep_crypt",
     "crypt_trials",
     "crypt_bosses",
     {{"ghorrat", -400, -400, 9},
      {"thessiq", 400, -400, 11},
      {"durmak", -400, 400, 0},
      {"quellan", 400, 400, 0}}},
    {"demo_keep_tower",
     "tower_trials",
     "tower_bosses",
     {{"orrisa", -400, -400, 0},
      {"vantrok", 400, -400, 14},
      {"jevvetbot", -400, 400, 15},
      {"zarquil", 400, 400, 16}}},
};

class CampaignWingGame : public CampaignFightGame, public ::testing::WithParamInterface<SWing>
{
  protected:
    // Inside their walls each wing's pens lie between these distances from the middle road
    // (across) and from the lane between the two rows of pens (along the road).
    static constexpr float kPenInner = 125.0f, kPenOuter = 675.0f;
};
} // namespace

// The wing's four pens in turn: the player walks the middle road to the pen's gap and in,
// which wakes its boss; the party fights it until it falls. Each boss's pattern enters its
// boss state (its tactic names it in the boss record, or the brain turns to boss mode), and
// its death counts towards the wing's trials, the last completing the mission; in the
// tower it ends the campaign.
TEST_P(CampaignWingGame, EveryBossOfTheWingFallsToTheParty)
{
    const SWing& wing = GetParam();
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
    ASSERT_TRUE(Exec((std::string("loadmap ") + wing.m_pZone).c_str()));
    ASSERT_TRUE(UntilZonePlaysWithHero(wing.m_pZone));
    EXPECT_EQ(CountLivingEnemies(), 0) << "the pens' bosses sleep until the party steps in";
    int32_t frame = 0;
    for (const SBoss& boss : wing.m_aBosses)
    {
        SCOPED_TRACE(boss.m_pName);
        const std::string name = std::string("keep_") + boss.m_pName + "_1";
        bool woke = false, bossState = false, fell = false;
        const float end = GameSeconds() + 200.0f;
        for (; GameSeconds() < end && !fell; ++frame)
        {
            CActor* hero = PlayerHero();
            ASSERT_NE(hero, nullptr);
            if (WantsAnotherHero(hero))
            {
                ASSERT_TRUE(SwitchToLivingHero(frame));
                continue;
            }
            // Out of the last pen by its gap to the middle road, up the road to the pen's
            // row, then through its gap. A hero that the fight left outside every pen (in
            // the lane between the rows or round the pens' backs, where the AI heroes chase
            // the foes that come out) walks the lanes back to the middle road: the pens'
            // walls stand between it and its pen's gap.
            const SVec3 at = hero->GetOrigin();
            const bool onRoad = std::fabs(at.x) < 150.0f;
            const bool penned = !onRoad && std::fabs(at.x) < kPenOuter && std::fabs(at.y) > kPenInner &&
                                std::fabs(at.y) < kPenOuter;
            const bool inPen =
                penned && (at.x < 0.0f) == (boss.m_fX < 0.0f) && (at.y < 0.0f) == (boss.m_fY < 0.0f);
            SVec3 road{boss.m_fX, boss.m_fY, 0.0f};
            const float side = at.x < 0.0f ? -1.0f : 1.0f, row = at.y < 0.0f ? -400.0f : 400.0f;
            if (penned && !inPen)
                road = std::fabs(at.x) > 200.0f ? SVec3{150.0f * side, row, 0.0f} : SVec3{0.0f, row, 0.0f};
            else if (!onRoad && !penned)
                road = std::fabs(at.x) > kPenOuter && std::fabs(at.y) > kPenInner ? SVec3{at.x, 0.0f, 0.0f}
                                                                                  : SVec3{0.0f, at.y, 0.0f};
            else if (onRoad && std::fabs(at.y - boss.m_fY) > 40.0f)
                road = {0.0f, boss.m_fY, 0.0f};
            // Outside the pens a foe beyond a wall is not made for: the hero keeps to the lane.
            ASSERT_TRUE(PlayFrame(hero, frame, &road, onRoad || penned ? 700.0f : 70.0f));
            CActor* actor = FindActor(name.c_str());
            if (actor && actor->IsAlive())
            {
                woke = true;
                if (const CActorAIDecision* brain = GetActorAIDecision(actor->GetBrain()))
                    bossState = bossState || ((brain->mFlagsH & (1u << 5)) != 0 &&
                                              (boss.m_iId == 0 || gBossId == boss.m_iId));
            }
            fell = woke && (!actor || !actor->IsAlive());
        }
        const CActor* lead = PlayerHero();
        EXPECT_TRUE(woke) << "the pen woke no boss; the player's hero stands at " << lead->GetOrigin().x
                          << " " << lead->GetOrigin().y << " " << lead->GetOrigin().z;
        EXPECT_TRUE(bossState) << "the boss never entered its boss state";
        if (const CActor* actor = FindActor(name.c_str()); actor && !fell)
            ADD_FAILURE() << "the boss still stands at " << actor->GetOrigin().x << " "
                          << actor->GetOrigin().y << " " << actor->GetOrigin().z << " with "
                          << actor->GetHealth() << " health; the player's hero at " << lead->GetOrigin().x
                          << " " << lead->GetOrigin().y << " " << lead->GetOrigin().z;
        EXPECT_TRUE(fell) << "the boss still stands";
    }
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.5f));
    EXPECT_EQ(ObjectiveCount(wing.m_pCount), 4);
    EXPECT_TRUE(ObjectiveDone(wing.m_pMission)) << "the wing's mission is complete";
    EXPECT_STREQ(GetMap().GetCurrentZoneName(), wing.m_pZone);
    // The tower's trials are the campaign's last: its closing movie and then the end
    // credits follow the fall of its fourth boss. The other wings' trials end nothing.
    const bool last = std::strcmp(wing.m_pZone, "demo_keep_tower") == 0;
    bool movie = false, credits = false;
    for (int32_t i = 0; i < 120 * 8 && !credits; ++i)
    {
        ASSERT_TRUE(Frame());
        movie = movie || GetMenuMgr().IsLiveMenu("movie");
        credits = credits || GetMenuMgr().IsLiveMenu("endgame_credits");
    }
    EXPECT_EQ(movie, last) << "the closing movie";
    EXPECT_EQ(credits, last) << "the end credits";
    EXPECT_EQ(credits, !GetMap().IsZoneActive()) << "the end credits run without the zone";
}

INSTANTIATE_TEST_SUITE_P(Wings, CampaignWingGame, ::testing::ValuesIn(kWings),
                         [](const ::testing::TestParamInfo<SWing>& info)
                         { return std::string(info.param.m_pZone); });

// The fen's road from the landing's gate to the keep's: the patrol, the ford, the ambush,
// the ranged pair and the wisps; the ford, the reed bank and the keep's gate complete the
// fen's mission.
TEST_F(CampaignFightGame, TheFensRoadCompletesItsMission)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
    ASSERT_TRUE(Exec("loadmap demo_fen"));
    ASSERT_TRUE(UntilZonePlaysWithHero("demo_fen"));
    const SVec3 stretches[] = {
        {0.0f, -300.0f, 0.0f}, {0.0f, 300.0f, 0.0f}, {0.0f, 600.0f, 0.0f}, {0.0f, 790.0f, 0.0f}};
    size_t stretch = 0;
    const float end = GameSeconds() + 280.0f;
    for (int32_t frame = 0; GameSeconds() < end && !ObjectiveDone("fen_cross"); ++frame)
    {
        CActor* hero = PlayerHero();
        ASSERT_NE(hero, nullptr);
        if (WantsAnotherHero(hero))
        {
            ASSERT_TRUE(SwitchToLivingHero(frame));
            continue;
        }
        const SVec3& to = stretches[stretch];
        if (stretch + 1 < std::size(stretches) && hero->GetOrigin().y > to.y - 30.0f) ++stretch;
        ASSERT_TRUE(PlayFrame(hero, frame, &stretches[stretch], 450.0f));
        ASSERT_STREQ(GetMap().GetCurrentZoneName(), "demo_fen");
    }
    EXPECT_TRUE(ObjectiveDone("fen_ford"));
    EXPECT_TRUE(ObjectiveDone("fen_reeds"));
    EXPECT_TRUE(ObjectiveDone("fen_keep_gate"));
    EXPECT_TRUE(ObjectiveDone("fen_cross")) << "the fen's mission is complete";
}

namespace
{
// Presses a pad button for a few frames and lets it go.
template <typename Fixture> bool Press(Fixture& test, int32_t signal)
{
    Gap::Display::igInputDevice* pad = Gap::Display::igGetNullInputBackend().getPad(0);
    pad->setSignal(signal, 1.0f);
    for (int32_t i = 0; i < 4; ++i)
        if (!test.Step()) return false;
    pad->setSignal(signal, 0.0f);
    for (int32_t i = 0; i < 8; ++i)
        if (!test.Step()) return false;
    return true;
}
} // namespace

// The act's ways out at the fen and at the top of the tower, each reached by the party:
// stepping on one unlocks its point and opens its dialog, whose first option opens the world
// map; there the other point's row, chosen by the pad (a sideways step moves along the act's
// row of points while no other act has one unlocked), travels to it: from the tower back to
// the fen, and from the fen up to the tower.
TEST_F(GameTest, TheWorldMapTravelsBetweenTheFenAndTheTower)
{
    using Pad = Gap::Display::igInputDevice;
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
    const struct
    {
        const char* m_pFrom;
        SVec3 m_exit;
        const char* m_pTo;   // the zone the world map travels to, none for the first visit
        const char* m_pName; // the save name its row shows
    } legs[] = {{"demo_fen", {380.0f, 820.0f, 0.0f}, nullptr, nullptr},
                {"demo_keep_tower", {0.0f, 820.0f, 0.0f}, "demo_fen", "The Sunken Fen"},
                {"demo_fen", {380.0f, 820.0f, 0.0f}, "demo_keep_tower", "The Keep's Tower"}};
    for (const auto& leg : legs)
    {
        SCOPED_TRACE(leg.m_pFrom);
        if (std::strcmp(GetMap().GetCurrentZoneName(), leg.m_pFrom) != 0)
        {
            ASSERT_TRUE(Exec((std::string("loadmap ") + leg.m_pFrom).c_str()));
            ASSERT_TRUE(UntilZonePlaysWithHero(leg.m_pFrom));
        }
        ASSERT_TRUE(RunUntil(GameSeconds() + 1.5f));
        CActor* hero = GetActor(GetGameObject().GetHero(0));
        ASSERT_NE(hero, nullptr);
        // The hero is set down a few steps short of the way out and walks onto it.
        hero->TeleportTo({leg.m_exit.x, leg.m_exit.y - 120.0f, 0.0f}, {0.0f, 0.0f, 1.5707964f});
        CPopupDialog& popup = GetPopupDialog();
        Gap::Display::igInputDevice* pad = Gap::Display::igGetNullInputBackend().getPad(0);
        pad->setSignal(Pad::kSignalLeftStickY, 1.0f);
        for (int32_t i = 0; i < 240 && !popup.IsLayerOpen(0); ++i)
            ASSERT_TRUE(Frame());
        pad->setSignal(Pad::kSignalLeftStickY, 0.0f);
        ASSERT_TRUE(popup.IsLayerOpen(0)) << "the way out opened no dialog";
        EXPECT_TRUE(GetExtractionPointSystem().IsUnlockedByName(leg.m_pFrom))
            << "reaching it unlocks the point";
        if (!leg.m_pTo)
        {
            popup.CloseAll();
            continue;
        }
        // The dialog's first option: the world map, on the act of the zone.
        ASSERT_TRUE(Press(*this, Pad::kSignalRightPadDown));
        ASSERT_TRUE(GetMenuMgr().IsLiveMenu("worldmap"));
        CMenuWorldMap* map = static_cast<CMenuWorldMap*>(GetMenuMgr().GetLiveMenu());
        EXPECT_EQ(map->GetAct(), 2);
        CMenuItemList* list = map->FindItem("list")->AsList();
        for (int32_t i = 0; i < 4 && !std::strstr(list->GetRowText(list->GetSelectedIndex()), leg.m_pName);
             ++i)
            ASSERT_TRUE(Press(*this, Pad::kSignalLeftPadLeft));
        ASSERT_NE(std::strstr(list->GetRowText(list->GetSelectedIndex()), leg.m_pName), nullptr);
        ASSERT_TRUE(Press(*this, Pad::kSignalRightPadDown));
        EXPECT_FALSE(GetMenuMgr().IsLiveMenu("worldmap"));
        ASSERT_TRUE(UntilZonePlaysWithHero(leg.m_pTo)) << "the world map travelled nowhere";
        EXPECT_STREQ(GetMap().GetZoneName(), leg.m_pTo);
    }
}

namespace
{
struct SPost
{
    const char* m_pZone;
    float m_fX, m_fY;       // where the hero is set down, east of the post
    const char* m_pLine;    // a piece of the talker's first line
    const char* m_pSideObj; // the side mission the first response completes, none for the fen
};

const SPost kPosts[] = {
    {"demo_fen", -220.0f, -850.0f, "Mind the fire in the mud", nullptr},
    {"demo_keep", -120.0f, -820.0f, "Four pens on this floor", "keep_tale"},
    {"demo_keep_hall", -120.0f, -820.0f, "The great hall keeps the heavy ones", "hall_tale"},
    {"demo_keep_crypt", -120.0f, -820.0f, "they fight in pairs and copies", "crypt_tale"},
    {"demo_keep_tower", -120.0f, -820.0f, "The last four wait at the top", "tower_tale"},
};

void PrintTo(const SPost& post, std::ostream* out)
{
    *out << post.m_pZone;
}

class CampaignPostGame : public GameTest, public ::testing::WithParamInterface<SPost>
{
};
} // namespace

// Each new zone's talker: the hero walks west onto the post beside the start and the
// zone's conversation opens with its first line; in the keep's wings the first response
// (accepted by the pad once the line has shown a second) completes the wing's side mission.
TEST_P(CampaignPostGame, TheZonesPostStartsItsConversation)
{
    using Pad = Gap::Display::igInputDevice;
    const SPost& post = GetParam();
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
    ASSERT_TRUE(Exec((std::string("loadmap ") + post.m_pZone).c_str()));
    ASSERT_TRUE(UntilZonePlaysWithHero(post.m_pZone));
    ASSERT_TRUE(RunUntil(GameSeconds() + 1.5f));
    CActor* hero = GetActor(GetGameObject().GetHero(0));
    ASSERT_NE(hero, nullptr);
    hero->TeleportTo({post.m_fX, post.m_fY, 0.0f}, {0.0f, 0.0f, 3.1415927f});
    CConversationSystem& talks = GetConversationSystem();
    Pad* pad = Gap::Display::igGetNullInputBackend().getPad(0);
    pad->setSignal(Pad::kSignalLeftStickX, -1.0f);
    for (int32_t i = 0; i < 360 && !talks.IsActive(); ++i)
        ASSERT_TRUE(Frame());
    pad->setSignal(Pad::kSignalLeftStickX, 0.0f);
    ASSERT_TRUE(talks.IsActive()) << "the post started no conversation";
    CConversationFile* file = talks.GetCurrentFile();
    ASSERT_NE(file, nullptr);
    const CLineBlock* line = file->GetLine(talks.GetCurrentLine());
    ASSERT_NE(line, nullptr);
    EXPECT_NE(std::strstr(line->m_text.c_str(), post.m_pLine), nullptr) << line->m_text.c_str();
    if (!post.m_pSideObj) return;
    EXPECT_FALSE(ObjectiveDone(post.m_pSideObj));
    ASSERT_TRUE(RunUntil(GameSeconds() + 1.2f));
    ASSERT_TRUE(Press(*this, Pad::kSignalRightPadDown));
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.5f));
    EXPECT_TRUE(ObjectiveDone(post.m_pSideObj)) << "the first response completes the side mission";
}

INSTANTIATE_TEST_SUITE_P(Posts, CampaignPostGame, ::testing::ValuesIn(kPosts),
                         [](const ::testing::TestParamInfo<SPost>& info)
                         { return std::string(info.param.m_pZone); });

// Each new zone's music is its own: the zone's sound bank brings its layered and ambient
// tunes, which the zone music takes up, and another zone's are not among them.
TEST_P(CampaignPostGame, TheZonesMusicIsItsOwn)
{
    const SPost& post = GetParam();
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
    ASSERT_TRUE(Exec((std::string("loadmap ") + post.m_pZone).c_str()));
    ASSERT_TRUE(UntilZonePlaysWithHero(post.m_pZone));
    ASSERT_TRUE(RunUntil(GameSeconds() + 2.0f));
    ISoundSystem* sounds = GetSoundSystem();
    ASSERT_NE(sounds, nullptr);
    const std::string music = std::string("music/") + post.m_pZone;
    EXPECT_TRUE(sounds->IsSoundKnown((music + "_c").c_str())) << music;
    EXPECT_TRUE(sounds->IsSoundKnown((music + "_a").c_str())) << music;
    EXPECT_FALSE(sounds->HasSound("music/demo_zone_c")) << "the first zone's bank is gone";
}

// The fen's side mission: the reed-cutter's cache lies in the room behind the door by the
// road; a hero who walks in finds it.
TEST_F(CampaignFightGame, TheFensSideRoomHoldsTheCache)
{
    using Pad = Gap::Display::igInputDevice;
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
    ASSERT_TRUE(Exec("loadmap demo_fen"));
    ASSERT_TRUE(UntilZonePlaysWithHero("demo_fen"));
    ASSERT_TRUE(RunUntil(GameSeconds() + 1.5f));
    EXPECT_FALSE(ObjectiveDone("fen_cache_found"));
    CActor* hero = GetActor(GetGameObject().GetHero(0));
    ASSERT_NE(hero, nullptr);
    // At the door, the use button swings it open; then a step west into the room.
    hero->TeleportTo({-260.0f, 200.0f, 0.0f}, {0.0f, 0.0f, 3.1415927f});
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.3f));
    ASSERT_TRUE(Press(*this, Pad::kSignalRightPadLeft));
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.6f));
    const CDoorEntity* door = static_cast<CDoorEntity*>(GetWorld()->FindEntityByName("fen_room_door"));
    ASSERT_NE(door, nullptr);
    EXPECT_TRUE(door->IsOpen());
    // The open door stands across the middle of the doorway: the hero goes by its north half.
    hero->TeleportTo({-240.0f, 232.0f, 0.0f}, {0.0f, 0.0f, 3.1415927f});
    // The stick heads the hero west, by the camera's view.
    for (int32_t frame = 1; frame < 360 && !ObjectiveDone("fen_cache_found"); ++frame)
        ASSERT_TRUE(SteerFrame(hero, frame, -1.0f, 0.0f, false));
    EXPECT_TRUE(ObjectiveDone("fen_cache_found"))
        << "the hero at " << hero->GetOrigin().x << " " << hero->GetOrigin().y;
}

// The road's gates lead both ways: each gate, used by the lead hero standing before it,
// takes the party to the next zone, where it arrives at the start kept for that gate.
TEST_F(GameTest, TheSecondActsGatesLeadBothWays)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
    ASSERT_TRUE(Exec("loadmap demo_zone2"));
    ASSERT_TRUE(UntilZonePlaysWithHero("demo_zone2"));
    const struct
    {
        const char* m_pGate;
        float m_fY; // where the lead stands, facing the gate (north when it lies ahead)
        bool m_bNorth;
        const char* m_pTo;
        SVec3 m_arrival;
    } gates[] = {
        {"fen_gate", 230.0f, true, "demo_fen", {0.0f, -880.0f, 0.0f}},
        {"fen_landing_gate", -930.0f, false, "demo_zone2", {0.0f, 200.0f, 0.0f}},
        {"fen_gate", 230.0f, true, "demo_fen", {0.0f, -880.0f, 0.0f}},
        {"keep_gate", 930.0f, true, "demo_keep", {0.0f, -820.0f, 0.0f}},
        {"keep_south_gate", -840.0f, false, "demo_fen", {0.0f, 880.0f, 0.0f}},
        {"keep_gate", 930.0f, true, "demo_keep", {0.0f, -820.0f, 0.0f}},
        {"keep_north_gate", 840.0f, true, "demo_keep_hall", {0.0f, -820.0f, 0.0f}},
        {"hall_south_gate", -840.0f, false, "demo_keep", {0.0f, 820.0f, 0.0f}},
        {"keep_north_gate", 840.0f, true, "demo_keep_hall", {0.0f, -820.0f, 0.0f}},
        {"hall_north_gate", 840.0f, true, "demo_keep_crypt", {0.0f, -820.0f, 0.0f}},
        {"crypt_north_gate", 840.0f, true, "demo_keep_tower", {0.0f, -820.0f, 0.0f}},
        {"tower_south_gate", -840.0f, false, "demo_keep_crypt", {0.0f, 820.0f, 0.0f}},
    };
    for (const auto& gate : gates)
    {
        SCOPED_TRACE(gate.m_pGate);
        CEntity* link = GetWorld()->FindEntityByName(gate.m_pGate);
        ASSERT_NE(link, nullptr) << "in " << GetMap().GetCurrentZoneName();
        CActor* lead = GetActor(GetGameObject().GetHero(0));
        ASSERT_NE(lead, nullptr);
        lead->TeleportTo({0.0f, gate.m_fY, 0.0f}, {0.0f, 0.0f, gate.m_bNorth ? 1.5707964f : 4.712389f});
        ASSERT_TRUE(Frame());
        lead->UseSearch(false);
        ASSERT_EQ(lead->GetUseTarget(), link->GetHandle());
        lead->UseObject();
        for (int32_t i = 0; i < 600 && std::strcmp(GetMap().GetCurrentZoneName(), gate.m_pTo) != 0; ++i)
            ASSERT_TRUE(Frame());
        ASSERT_TRUE(UntilZonePlaysWithHero(gate.m_pTo));
        const CActor* arrived = GetActor(GetGameObject().GetHero(0));
        ASSERT_NE(arrived, nullptr);
        EXPECT_NEAR(arrived->GetOrigin().x, gate.m_arrival.x, 80.0f);
        EXPECT_NEAR(arrived->GetOrigin().y, gate.m_arrival.y, 80.0f);
    }
}
