// The team menu in the running game: "loadmap" with its team-menu argument opens it in
// named-team mode with the zone as its pending command, the demo heroes stand on their
// pads and the players' heroes as actors; the accept pressed on the null pad confirms,
// the goodbye plays, the menu closes and the zone loads with the chosen heroes.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "characters/CharacterRecord.h"
#include "characters/Characters.h"
#include "characters/StatsData.h"
#include "characters/TalentValues.h"
#include "actors/Actor.h"
#include "game/GameFixture.h"
#include "app/Cheats.h"
#include "game/map/Map.h"
#include "game/options/Options.h"
#include "game/session/GameObject.h"
#include "game/session/GameState.h"
#include "app/engine/InputContext.h"
#include "app/Display.h"
#include "input/Input.h"
#include "online/session/NetPlayManager.h"
#include "ui/menus/List.h"
#include "ui/menus/MenuItem.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/MenuWidgets.h"
#include "render/ModelComponents.h"
#include "ui/menus/PopupDialog.h"
#include "ui/menus/TeamTravel.h"
#include "ui/menus/team/MenuTeam.h"
#include "game/TeamMenuGameSupport.h"

namespace
{
class TeamMenuGame : public GameTest
{
  protected:
    void Press(int32_t signal) { PressTeamPad(*this, signal); }
    CMenuTeam* UntilTeamMenu() { return UntilTeamMenuSettled(*this); }
    // The live team menu once nothing is busy, answering any popup (the first-visit tips)
    // with the accept button on the way.
    CMenuTeam* UntilTeamMenuPastPopups()
    {
        for (int i = 0; i < 480; ++i)
        {
            if (GetPopupDialog().IsOpen())
            {
                Press(Gap::Display::igInputDevice::kSignalRightPadDown);
                continue;
            }
            CMenuTeam* team = GetLiveTeamMenu();
            if (team && !GetMenuMgr().IsMenuBusy() && !team->IsModeTransitionActive()) return team;
            if (!Step()) return nullptr;
        }
        return nullptr;
    }
};
} // namespace

TEST_F(TeamMenuGame, LoadmapThroughTheTeamMenuLeavesWithTheChosenHeroes)
{
    ASSERT_TRUE(Exec("builddefaultteam"));
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    ASSERT_TRUE(UntilZonePlaysWithHero("demo_zone"));
    ASSERT_FALSE(GetGameObject().GetMapObject()->IsStartBlack()) << "the demo zone runs the named team";

    ASSERT_TRUE(Exec("loadmap demo_zone2 0 1"));
    EXPECT_TRUE(GetMenuMgr().IsTeamMenuLoading()) << "the team menu loads behind the loading screen";
    CMenuTeam* team = UntilTeamMenu();
    ASSERT_NE(team, nullptr);
    EXPECT_FALSE(GetMenuMgr().IsTeamMenuLoading());
    EXPECT_STREQ(GetMenuMgr().GetLiveMenuName(), "team");
    EXPECT_EQ(team->GetCurrentMode(), 0);
    EXPECT_TRUE(GetTeamMenuShared().mStaticFlags & STeamMenuShared::kNamedTeam);
    EXPECT_STREQ(GetTeamTravelRequest().m_szDestination, "demo_zone2");
    // Before any stage view, the stage is seen from its origin camera.
    EXPECT_EQ(team->GetStageTransition(), 0u);
    Gap::Math::igMatrix44f origin, camera;
    ASSERT_TRUE(team->GetItemTransform("cam_origin", origin));
    ASSERT_TRUE(GetMenuMgr().GetFrameCameraTransform(1, camera));
    EXPECT_NEAR(camera.getTranslation().y, origin.getTranslation().y, 1e-3f);
    EXPECT_NEAR(camera.getTranslation().z, origin.getTranslation().z, 1e-3f);
    EXPECT_FALSE(GetTeamTravelRequest().Has(STeamTravelRequest::kScript));

    // Every demo hero has its pad; the players' heroes stand as actors.
    CGame& game = GetGameObject();
    int32_t onPads = 0;
    for (int32_t pad = 0; pad < CMenuTeam::kPads; ++pad)
        onPads += team->GetPadPartyIndex(pad) >= 0 ? 1 : 0;
    EXPECT_EQ(onPads, CMenuTeam::GetPartyCount());
    int32_t players = 0;
    for (int32_t slot = 0; slot < 4; ++slot)
    {
        if (game.GetPlayerCharacter(slot).empty()) continue;
        ++players;
        CMenuItemActorModel* actor = team->GetStageActor(slot);
        ASSERT_NE(actor, nullptr);
        ASSERT_NE(actor->GetRecord(), nullptr) << slot;
        EXPECT_STREQ(actor->GetRecord()->m_name.c_str(), game.GetPlayerCharacter(slot).c_str());
        EXPECT_STREQ(actor->GetAnimName(), "menu_idle");
    }
    EXPECT_EQ(players, 4);

    // A first-visit tip may stand over the menu; the accept answers it first.
    for (int i = 0; i < 3 && GetPopupDialog().IsOpen(); ++i)
        Press(Gap::Display::igInputDevice::kSignalRightPadDown);
    ASSERT_FALSE(GetPopupDialog().IsOpen());
    Press(Gap::Display::igInputDevice::kSignalStart);
    ASSERT_TRUE(team->IsExitRunning());
    // The demo heroes' goodbye lasts 3 s: under 4 s, so the goodbye takes 2 s.
    EXPECT_NEAR(team->GetExitEndTime() - team->GetExitStartTime(), 2.0f, 1e-3f);
    for (int32_t slot = 0; slot < 4; ++slot)
    {
        EXPECT_STREQ(team->GetStageActor(slot)->GetAnimName(), "menu_goodbye");
        EXPECT_FLOAT_EQ(team->GetStageActor(slot)->GetAnimLength(), 3.0f);
    }
    EXPECT_STREQ(GetMenuMgr().GetLiveMenuName(), "team") << "the menu stays up through the goodbye";
    // In the goodbye's last half second the heroes turn away, until an eighth is left.
    IModelTransform* turned = team->GetStageActor(0)->GetActorModel()->GetTransform();
    ASSERT_NE(turned, nullptr);
    Gap::Math::igMatrix44f start, late;
    turned->GetMatrix(start, 0.0f);
    while (team->GetExitEndTime() - GetMenuMgr().GetMenuTime() > 0.2f)
        ASSERT_TRUE(Step());
    turned->GetMatrix(late, 0.0f);
    const float startYaw = std::atan2(start.m[0][1], start.m[0][0]) * 57.29578f;
    const float lateYaw = std::atan2(late.m[0][1], late.m[0][0]) * 57.29578f;
    float turn = lateYaw - startYaw;
    turn += turn > 180.0f ? -360.0f : turn < -180.0f ? 360.0f : 0.0f;
    EXPECT_NEAR(turn, -90.0f, 12.0f) << "0.3 s at 300 degrees a second";

    ASSERT_TRUE(UntilZonePlaysWithHero("demo_zone2"));
    EXPECT_EQ(GetLiveTeamMenu(), nullptr);
    EXPECT_EQ(game.GetHeroCount(), 4);
    EXPECT_STREQ(GetTeamTravelRequest().m_szDestination, "");
}

TEST_F(TeamMenuGame, TheStageOnTheDemoHeroes)
{
    // No player has a hero: opening the menu builds the default team first.
    ASSERT_TRUE(Exec("resetgame"));
    CGame& game = GetGameObject();
    for (int32_t slot = 0; slot < 4; ++slot)
        ASSERT_TRUE(game.GetPlayerCharacter(slot).empty());
    ASSERT_TRUE(Exec("loadmap demo_zone 0 1"));
    CMenuTeam* team = UntilTeamMenu();
    ASSERT_NE(team, nullptr);
    for (int32_t slot = 0; slot < 4; ++slot)
        EXPECT_FALSE(game.GetPlayerCharacter(slot).empty()) << slot;

    // Pads: each demo hero stands on its record's pad; a record whose pad number lies
    // outside the pad table takes none, nor does a record named "default".
    SCharacterRecord* tavi = CMenuTeam::GetPartyRecord(team->GetPadPartyIndex(23));
    ASSERT_NE(tavi, nullptr);
    EXPECT_STREQ(tavi->m_name.c_str(), "tavi");
    SCharacterRecord* brannoc = CMenuTeam::GetPartyRecord(team->GetPadPartyIndex(3));
    ASSERT_NE(brannoc, nullptr);
    tavi->m_uMenuLocation = 200;
    brannoc->m_name.assign("default");
    team->UpdateStageEffects(-1);
    EXPECT_EQ(team->GetPadPartyIndex(23), -1);
    EXPECT_EQ(team->GetPadPartyIndex(200), -1);
    EXPECT_EQ(team->GetPadPartyIndex(3), -1);
    // Accepting the "default" record empties the selected slot.
    GetTeamMenuShared().mSelPlayer = 1;
    team->ChooseHeroRecord(brannoc);
    EXPECT_TRUE(game.GetPlayerCharacter(1).empty());
    brannoc->m_name.assign("brannoc");
    tavi->m_uMenuLocation = 23;
    team->UpdateStageEffects(-1);
    EXPECT_GE(team->GetPadPartyIndex(23), 0);

    // The stage: with no pad focused yet, the hero choice selects pad 23; accepting a free
    // hero there gives it to the empty slot.
    team->OpenHeroChoice();
    ASSERT_NE(team->GetFocusedPad(), nullptr);
    EXPECT_STREQ(team->GetFocusedPad()->GetName(), "pad23_model");
    EXPECT_EQ(team->GetStageTransition(), 1u) << "the hero choice takes the spin view";
    // A hero from table index 27 on is shown with its pack: 3671 up to 31, 3672 above.
    CMenuItemText* pack = static_cast<CMenuItemText*>(team->FindItem("pack_selected"));
    ASSERT_NE(pack, nullptr);
    EXPECT_STREQ(pack->GetText(), "");
    const uint16_t index = tavi->m_uTableIndex;
    for (const auto& c : {std::pair<uint16_t, const char*>{30, "Pack One"}, {32, "Pack Two"}})
    {
        tavi->m_uTableIndex = c.first;
        team->SelectStageItem("pad10_model");
        team->SelectStageItem("pad23_model");
        EXPECT_STREQ(pack->GetText(), c.second) << c.first;
    }
    tavi->m_uTableIndex = index;
    team->SelectStageItem("pad03_model");
    EXPECT_STREQ(team->GetFocusedPad()->GetName(), "pad03_model");
    team->ChooseHeroFromPad();
    EXPECT_STREQ(game.GetPlayerCharacter(1).c_str(), "brannoc");
    EXPECT_STREQ(team->GetStageActor(1)->GetAnimName(), "menu_action");
    // The action returns to idle once its 1.5 s have passed.
    const STeamAnimRequest* idle = GetTeamMenuShared().mAnimQueue.FindSlot(1);
    ASSERT_NE(idle, nullptr);
    EXPECT_STREQ(idle->m_pszName, "menu_idle");
    EXPECT_NEAR(idle->m_fStart - GetMenuMgr().GetMenuTime(), 1.5f, 1e-3f);
    GetMenuMgr().AdvanceMenuTime(1.6f);
    team->RunAnimQueue(false);
    EXPECT_STREQ(team->GetStageActor(1)->GetAnimName(), "menu_idle");

    // A knocked-out hero plays "menu_kowned" whatever was asked, and never speaks the
    // goodbye: with three of four down, the one standing always speaks.
    for (int32_t slot = 0; slot < 3; ++slot)
        game.GetPlayerCharacterRecord(slot)->m_pStats->OnDeath();
    ASSERT_TRUE(team->QueueActorAnim(0, "menu_action", 0.0f, 0.1f));
    team->RunAnimQueue(false);
    EXPECT_STREQ(team->GetStageActor(0)->GetAnimName(), "menu_kowned");
    for (int i = 0; i < 10; ++i)
        Frame();
    team->BeginExit();
    EXPECT_EQ(team->GetLastSpeaker(), 3);
    EXPECT_STREQ(team->GetStageActor(3)->GetAnimName(), "menu_goodbye");
    EXPECT_STREQ(team->GetStageActor(0)->GetAnimName(), "menu_kowned");
}

TEST_F(TeamMenuGame, TheFourStageItemsHoldTheirHeroesUntilAZoneChange)
{
    ASSERT_TRUE(Exec("builddefaultteam"));
    ASSERT_TRUE(Exec("loadmap demo_zone 0 1"));
    CMenuTeam* team = UntilTeamMenu();
    ASSERT_NE(team, nullptr);
    CGame& game = GetGameObject();
    // Each player's hero stands as its slot's character, dressed from the slot's package,
    // at its place on the stage, and is built once: a second showing changes nothing.
    const float places[4] = {-90.0f, -30.0f, 30.0f, 90.0f};
    IModel* models[4] = {};
    for (int32_t slot = 0; slot < 4; ++slot)
    {
        CMenuItemActorModel* actor = team->GetStageActor(slot);
        const SCharacterRecord* hero = game.GetPlayerCharacterRecord(slot);
        ASSERT_TRUE(actor && hero) << slot;
        EXPECT_EQ(actor->GetRecord(), hero) << slot;
        models[slot] = actor->GetActorModel();
        ASSERT_NE(models[slot], nullptr) << slot;
        EXPECT_TRUE(actor->IsAttached());
        EXPECT_TRUE(models[slot]->IsPlaced()) << "in menu frame 1";
        SVec3 at{};
        actor->GetPosition(at);
        EXPECT_NEAR(at.x, places[slot], 0.5f) << "at the scene's node of the item (its frame snaps to half units)";
        EXPECT_FALSE(actor->SetCharacter(hero, 8 + slot)) << "already shown";
        EXPECT_EQ(actor->GetActorModel(), models[slot]);
    }
    team->UpdateStageEffects(-1);
    for (int32_t slot = 0; slot < 4; ++slot)
        EXPECT_EQ(team->GetStageActor(slot)->GetActorModel(), models[slot]) << "the rebuild keeps the model";

    // A slot given up shows no hero, and its hero's pad shows the hero's mannequin; the
    // hero chosen again stands on the actor once more.
    ASSERT_TRUE(team->SelectTeamSlot(1));
    SCharacterRecord* freed = game.GetPlayerCharacterRecord(1);
    ASSERT_NE(freed, nullptr);
    team->AssignSlotHero(1, nullptr, true, false, false);
    EXPECT_EQ(team->GetStageActor(1)->GetRecord(), nullptr);
    EXPECT_EQ(team->GetStageActor(1)->GetActorModel(), nullptr);
    char padName[32], skin[64] = {}, mannequin[96];
    std::snprintf(padName, sizeof(padName), "pad%02d_model", int(freed->m_uMenuLocation));
    freed->FormatSkinName(skin, int32_t(sizeof(skin)), -1, false);
    std::snprintf(mannequin, sizeof(mannequin), "ui/models/mannequin/%s", skin);
    CMenuItem* pad = team->FindItem(padName);
    ASSERT_TRUE(pad && pad->AsModel());
    EXPECT_FALSE(pad->IsHidden());
    EXPECT_STREQ(pad->AsModel()->GetModelName(), mannequin);
    team->AssignSlotHero(1, freed->m_name.c_str(), true, false, false);
    EXPECT_EQ(team->GetStageActor(1)->GetRecord(), freed);
    EXPECT_STREQ(team->GetStageActor(1)->GetAnimName(), "menu_action");

    // The zone's tear-down while the menu is live lets the four characters go, models and
    // records; the next stage rebuild shows the heroes again.
    game.EndSession(false, true);
    for (int32_t slot = 0; slot < 4; ++slot)
    {
        EXPECT_EQ(team->GetStageActor(slot)->GetActorModel(), nullptr) << slot;
        EXPECT_EQ(team->GetStageActor(slot)->GetRecord(), nullptr) << slot;
        EXPECT_FALSE(team->GetStageActor(slot)->IsAttached());
    }
    team->UpdateStageEffects(-1);
    for (int32_t slot = 0; slot < 4; ++slot)
    {
        EXPECT_EQ(team->GetStageActor(slot)->GetRecord(), game.GetPlayerCharacterRecord(slot)) << slot;
        EXPECT_NE(team->GetStageActor(slot)->GetActorModel(), nullptr) << slot;
    }
}

TEST_F(TeamMenuGame, TheHeroChoiceLooksOnlyAtPadsOfTheTableAndFailedSlotSwitchesAreSilent)
{
    using D = Gap::Display::igInputDevice;
    ASSERT_TRUE(Exec("builddefaultteam"));
    ASSERT_TRUE(Exec("loadmap demo_zone 0 1"));
    CMenuTeam* team = UntilTeamMenuPastPopups();
    ASSERT_NE(team, nullptr);
    ASSERT_FALSE(GetPopupDialog().IsOpen());
    CGame& game = GetGameObject();
    CMenuMgr& menus = GetMenuMgr();

    // The next button steps to the next slot with a hero and sounds; with no player
    // holding a hero, its five tries all fail and nothing sounds.
    const uint8_t before = GetTeamMenuShared().mSelPlayer;
    int32_t sounds = menus.GetUISoundCount();
    Press(D::kSignalRightTrigger1);
    EXPECT_NE(GetTeamMenuShared().mSelPlayer, before);
    EXPECT_EQ(menus.GetUISoundCount(), sounds + 1);
    EXPECT_EQ(menus.GetLastUISound(), 0);
    handle_str<0> heroes[4];
    for (int32_t slot = 0; slot < 4; ++slot)
    {
        heroes[slot] = game.GetPlayerCharacter(slot);
        game.ChangeActivatingHero(slot, handle_str<0>());
    }
    for (int32_t slot = 0; slot < 4; ++slot)
        ASSERT_EQ(game.GetPlayerCharacterRecord(slot), nullptr) << slot;
    // Past the guard that keeps one sound from repeating at once.
    for (int i = 0; i < 60; ++i)
        Frame();
    sounds = menus.GetUISoundCount();
    Press(D::kSignalRightTrigger1);
    EXPECT_EQ(menus.GetUISoundCount(), sounds);
    for (int32_t slot = 0; slot < 4; ++slot)
        game.ChangeActivatingHero(slot, heroes[slot]);
    ASSERT_EQ(team->GetCurrentMode(), 0);

    // The look at the focused pad's hero (the other button on the stage): a pad whose hero
    // record holds a number outside the pad table shows no hero and the stage stays; a
    // pad of the table opens the hero's panel.
    SCharacterRecord* tavi = CMenuTeam::GetPartyRecord(team->GetPadPartyIndex(23));
    ASSERT_NE(tavi, nullptr);
    struct SCase
    {
        uint8_t m_uPad;
        bool m_bLooks;
    };
    team->OpenHeroChoice();
    team = UntilTeamMenu();
    ASSERT_EQ(team->GetCurrentMode(), 1);
    ASSERT_NE(team->GetFocusedPad(), nullptr);
    EXPECT_STREQ(team->GetFocusedPad()->GetName(), "pad23_model");
    for (const SCase& c : {SCase{200, false}, SCase{23, true}})
    {
        tavi->m_uMenuLocation = c.m_uPad;
        team->UpdateStageEffects(-1);
        EXPECT_EQ(team->GetFocusedPadRecord() != nullptr, c.m_bLooks) << int(c.m_uPad);
        Press(D::kSignalRightPadUp);
        team = UntilTeamMenu();
        EXPECT_EQ(team->GetCurrentMode(), c.m_bLooks ? int32_t(team->GetPanelMode()) : 1) << int(c.m_uPad);
    }
}

TEST_F(TeamMenuGame, AVisitFromPlayGoesBackToTheRunningZone)
{
    ASSERT_TRUE(Exec("builddefaultteam"));
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    ASSERT_TRUE(UntilZonePlaysWithHero("demo_zone"));
    const int32_t heroes = GetGameObject().GetHeroCount();
    ASSERT_TRUE(Exec("opencharactersmenu"));
    CMenuTeam* team = UntilTeamMenu();
    ASSERT_NE(team, nullptr);
    EXPECT_TRUE(GetGameObject().IsZoneLoaded()) << "with no zone to leave for, the zone stays";
    for (int i = 0; i < 3 && GetPopupDialog().IsOpen(); ++i)
        Press(Gap::Display::igInputDevice::kSignalRightPadDown);
    Press(Gap::Display::igInputDevice::kSignalRightPadRight);
    for (int i = 0; i < 60 && GetLiveTeamMenu(); ++i)
        Frame();
    EXPECT_EQ(GetLiveTeamMenu(), nullptr);
    EXPECT_TRUE(GetGameObject().IsZoneLoaded());
    EXPECT_EQ(GetGameObject().GetHeroCount(), heroes);
}

TEST_F(TeamMenuGame, KnockOutsRosterCostsAndSlotControllersOnOpeningAndChoosing)
{
    ASSERT_TRUE(Exec("builddefaultteam"));
    CCharacters& characters = GetCharacters();
    SCharacterRecord* brannoc = characters.GetRecordByName("brannoc", -1);
    SCharacterRecord* sela = characters.GetRecordByName("sela", -1);
    SCharacterRecord* odo = characters.GetRecordByName("odo", -1);
    SCharacterRecord* teamCharacter = characters.GetRecordByName("team_character", -1);
    ASSERT_TRUE(brannoc && sela && odo && teamCharacter);
    // Two knocked-out heroes: one whose knock-out time has run out (controlled by player 2)
    // and one with 5 s still to wait.
    brannoc->m_pStats->OnDeath();
    brannoc->m_pStats->SetReviveCountdown(0.0f);
    brannoc->m_pStats->SetStoredPlayer(2);
    sela->m_pStats->OnDeath();
    sela->m_pStats->SetReviveCountdown(5.0f);

    ASSERT_TRUE(Exec("loadmap demo_zone 0 1"));
    CMenuTeam* team = UntilTeamMenuPastPopups();
    ASSERT_NE(team, nullptr);
    ASSERT_FALSE(GetPopupDialog().IsOpen());
    ASSERT_TRUE(GetTeamMenuShared().mStaticFlags & STeamMenuShared::kNamedTeam);
    EXPECT_FALSE(brannoc->m_pStats->IsTimerExpired()) << "its knock-out time had run out";
    EXPECT_EQ(brannoc->m_pStats->GetStoredPlayer(), 2) << "it keeps its controlling player";
    EXPECT_TRUE(sela->m_pStats->IsTimerExpired()) << "a single local player waits out the time";
    EXPECT_FLOAT_EQ(sela->m_pStats->GetReviveCountdown(), 5.0f);
    sela->m_pStats->ClearStoredState(true);

    // A hero given to a slot is played with that slot's controller.
    STeamMenuShared& shared = GetTeamMenuShared();
    shared.mSlotController[1] = 3;
    odo->m_pStats->SetStoredPlayer(-1);
    team->AssignSlotHero(1, "odo", false, false, false);
    EXPECT_EQ(odo->m_pStats->GetStoredPlayer(), 3);
    shared.mSlotController[1] = ~0u;
    team->AssignSlotHero(1, "odo", false, false, false);
    EXPECT_EQ(odo->m_pStats->GetStoredPlayer(), -1) << "a slot without a controller gives none";

    // The roster: a filled place given to another hero costs the team 50 of its team value
    // (never below 0); an empty place costs nothing.
    STeamRecord* roster = GetGameObject().GetSavedState();
    struct SCase
    {
        bool m_bFilled;
        int32_t m_iBefore;
        int32_t m_iAfter;
    };
    for (const SCase& c : {SCase{true, 120, 70}, SCase{true, 30, 0}, SCase{false, 120, 120}})
    {
        roster->ClearRoster();
        if (c.m_bFilled) roster->SetRosterName("sela", 0);
        teamCharacter->m_pStats->SetTeamExperience(c.m_iBefore);
        ASSERT_TRUE(Exec("menusetmode 11"));
        team = UntilTeamMenuPastPopups();
        ASSERT_NE(team, nullptr);
        ASSERT_EQ(team->GetCurrentMode(), 11);
        team->Refresh();
        CMenuItemList* list = team->FindItem("myteam_roster_list")->AsList();
        ASSERT_NE(list, nullptr);
        list->SetSelectedIndex(0);
        ASSERT_EQ(list->GetSelectedValue(), c.m_bFilled ? 1 : -1);
        team->ChooseRosterEntry();
        team = UntilTeamMenuPastPopups();
        ASSERT_NE(team, nullptr);
        ASSERT_EQ(team->GetCurrentMode(), 1) << c.m_iBefore;
        team->ChooseHeroRecord(odo);
        EXPECT_STREQ(roster->GetRosterName(0), "odo");
        EXPECT_EQ(int32_t(teamCharacter->m_pStats->GetTeamExperience()), c.m_iAfter) << c.m_iBefore;
        team = UntilTeamMenuPastPopups();
        ASSERT_NE(team, nullptr);
        EXPECT_EQ(team->GetCurrentMode(), 11);
    }
}

TEST_F(TeamMenuGame, TheUnlockCheatsMakeHeroesPlayableAndALockedHeroIsNotLookedAt)
{
    using D = Gap::Display::igInputDevice;
    ASSERT_TRUE(Exec("builddefaultteam"));
    ASSERT_TRUE(Exec("loadmap demo_zone 0 1"));
    CMenuTeam* team = UntilTeamMenuPastPopups();
    ASSERT_NE(team, nullptr);
    CCharacters& characters = GetCharacters();
    COptions& options = GetOptions();
    const int16_t sela = characters.FindCharacter("sela", -1);
    const int16_t odo = characters.FindCharacter("odo", -1);
    ASSERT_GT(sela, 0);
    ASSERT_GT(odo, 0);

    // Cheat 14 unlocks the first cheat character (sela in this build), cheat 8 every party
    // member; each only while armed by the open menu and enabled.
    struct SCase
    {
        int32_t m_iCheat;
        bool m_bSela;
        bool m_bOdo;
    };
    for (const SCase& c : {SCase{14, true, false}, SCase{8, true, true}})
    {
        characters.LockCharacter(sela);
        characters.LockCharacter(odo);
        ASSERT_FALSE(options.IsCharacterUnlocked(sela, false));
        GetCheats().SetCheatEnabled(c.m_iCheat, true);
        team->TakeCheats();
        GetCheats().SetCheatEnabled(c.m_iCheat, false);
        EXPECT_EQ(options.IsCharacterUnlocked(sela, false), c.m_bSela) << c.m_iCheat;
        EXPECT_EQ(options.IsCharacterUnlocked(odo, false), c.m_bOdo) << c.m_iCheat;
    }
    // Cheat 0 leaves its mark in the options' progress.
    options.SetCheatFlag(false);
    GetCheats().SetCheatEnabled(0, true);
    team->TakeCheats();
    GetCheats().SetCheatEnabled(0, false);
    EXPECT_TRUE(options.GetCheatFlag());

    // The other button on a locked hero's pad looks at nothing; once unlocked it opens the
    // hero's panel.
    const int32_t tavi = characters.FindCharacter("tavi", -1);
    team->OpenHeroChoice();
    team = UntilTeamMenu();
    ASSERT_EQ(team->GetCurrentMode(), 1);
    ASSERT_STREQ(team->GetFocusedPad()->GetName(), "pad23_model");
    for (const bool locked : {true, false})
    {
        if (locked)
            characters.LockCharacter(int16_t(tavi));
        else
            characters.UnlockCharacter(int16_t(tavi));
        Press(D::kSignalRightPadUp);
        team = UntilTeamMenu();
        EXPECT_EQ(team->GetCurrentMode(), locked ? 1 : int32_t(team->GetPanelMode())) << locked;
    }
}

TEST_F(TeamMenuGame, AClickOnATeamSlotSelectsIt)
{
    ASSERT_TRUE(Exec("builddefaultteam"));
    ASSERT_TRUE(Exec("loadmap demo_zone 0 1"));
    CMenuTeam* team = UntilTeamMenu();
    ASSERT_NE(team, nullptr);
    // The slots' places come from the menu's scene; the mouse over the third one.
    CMenuItem* third = team->FindItem("playerSelect_03");
    ASSERT_NE(third, nullptr);
    ASSERT_GT(third->m_iWidth, 0) << "a box from the scene";
    const CDisplay& display = GetDisplay();
    const float x = float(third->m_iX) + float(third->m_iWidth) * 0.5f;
    const float y = float(third->m_iY) - float(third->m_iHeight) * 0.5f;
    const float px = (x - display.GetScreenLeft()) * float(display.GetWidth()) / display.GetHalfWidth();
    const float py =
        float(display.GetHeight()) - (y - display.GetScreenBottom()) * float(display.GetHeight()) / display.GetHalfHeight();
    Gap::Display::igWin32MouseInputDevice* mouse = GetInput().GetEngineInputManager()->getMouse();
    mouse->handleMessage(Gap::Display::kMsgSetFocus, 0, 0);
    mouse->handleMessage(Gap::Display::kMsgMouseMove, 0,
                         Gap::Display::igMakePointParam(int32_t(std::lround(px)), int32_t(std::lround(py))));
    Step();
    GetTeamMenuShared().mSelPlayer = 0;
    EXPECT_TRUE(team->SelectSlotUnderMouse());
    EXPECT_EQ(GetTeamMenuShared().mSelPlayer, 2);
    EXPECT_FALSE(team->SelectSlotUnderMouse()) << "the selected slot already";
}

// A skill text's damage range: while the team menu is live, the factors come from the
// reference attack of the hero's actor in the zone; without the menu the range is 0-0.
TEST_F(TeamMenuGame, ADamageRangeInASkillTextComesFromTheHerosActor)
{
    ASSERT_TRUE(Exec("builddefaultteam"));
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    ASSERT_TRUE(UntilZonePlaysWithHero("demo_zone"));
    SCharacterRecord* record = GetGameObject().GetPlayerCharacterRecord(0);
    ASSERT_NE(record, nullptr);
    SActorList actors;
    record->CollectActors(actors, nullptr);
    ASSERT_GT(actors.m_iCount, 0);
    float high = 0.0f;
    const float low = actors.m_apActors[0]->PreviewAttackDamage(1, nullptr, &high);
    ASSERT_GT(low, 0.0f);
    CTalentValues& values = GetTalentValues();
    ASSERT_TRUE(values.RegisterValue(65535, "range_probe"));
    const uint16_t id = values.FindValueId("range_probe");
    // Opening the menu recomputes the record's values: the probe is set for each text.
    const auto format = [&]()
    {
        values.SetValue(record, &id, 2.0f, 0);
        char out[64];
        values.FormatValue("%range_probe:X", out, int32_t(sizeof(out)), record);
        return std::string(out);
    };
    EXPECT_EQ(format(), "~030-0~~") << "no menu shows the hero";
    ASSERT_TRUE(Exec("opencharactersmenu"));
    ASSERT_NE(UntilTeamMenu(), nullptr);
    char expected[64];
    std::snprintf(expected, sizeof(expected), "~03%d-%d~~", int(std::ceil(2.0f * low)),
                  int(std::ceil(2.0f * high)));
    EXPECT_EQ(format(), expected);
    values.UnregisterName("range_probe");
}

// Leaving the named team's menu in a running online game takes the team's edits into the
// last checkpoint, so that going back to it keeps them; offline the checkpoint keeps what
// it held.
TEST_F(TeamMenuGame, OnlineTheNamedTeamsEditsReachTheLastCheckpoint)
{
    ASSERT_TRUE(Exec("builddefaultteam"));
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    ASSERT_TRUE(UntilZonePlaysWithHero("demo_zone"));
    CGame& game = GetGameObject();
    CNetPlayManager& session = GetNetPlayManager();
    char* teamName = game.GetSavedState()->acTeamName;
    const size_t size = sizeof(game.GetSavedState()->acTeamName);
    for (const bool online : {false, true})
    {
        SCOPED_TRACE(online ? "online" : "offline");
        ASSERT_TRUE(Exec("loadmap demo_zone 0 1"));
        CMenuTeam* team = UntilTeamMenuPastPopups();
        ASSERT_NE(team, nullptr);
        ASSERT_TRUE(GetTeamMenuShared().mStaticFlags & STeamMenuShared::kNamedTeam);
        while (game.GetCheckpointCount() > 0)
            game.PopCheckpoint(true);
        std::snprintf(teamName, size, "Hawks");
        game.PushCheckpoint();
        std::snprintf(teamName, size, "Wolves");

        if (online) session.SetStateForTest(2);
        Press(Gap::Display::igInputDevice::kSignalStart);
        ASSERT_TRUE(team->IsExitRunning());
        // The menu closes after the goodbye and runs its pending zone change.
        for (int i = 0; i < 600 && GetTeamTravelRequest().m_szDestination[0]; ++i)
            ASSERT_TRUE(Step());
        session.SetStateForTest(0);
        ASSERT_FALSE(GetTeamTravelRequest().m_szDestination[0]);
        ASSERT_EQ(game.GetCheckpointCount(), 1);

        std::snprintf(teamName, size, "Other");
        game.PopCheckpoint(false);
        EXPECT_STREQ(teamName, online ? "Wolves" : "Hawks");
        ASSERT_TRUE(UntilZonePlaysWithHero("demo_zone"));
    }
}
