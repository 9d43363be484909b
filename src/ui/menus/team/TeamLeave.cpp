// The team menu's loading, opening and leaving: the stage prepared from the menu file, the
// team packages, the confirm, the goodbye sequence and the command run once it has closed.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "app/Cheats.h"
#include "characters/Attributes.h"
#include "characters/CharacterRecord.h"
#include "characters/CharInfoSystem.h"
#include "characters/Characters.h"
#include "characters/StatsData.h"
#include "characters/TalentSystem.h"
#include "core/Command.h"
#include "core/Random.h"
#include "core/Report.h"
#include "core/Text.h"
#include "core/data/Strings.h"
#include "core/files/FileMgr.h"
#include "core/precache/PrecacheMgr.h"
#include "game/map/Map.h"
#include "game/players/Multiplayer.h"
#include "game/session/GameObject.h"
#include "input/Input.h"
#include "online/NetMenuManager.h"
#include "online/session/NetPlayManager.h"
#include "render/ModelComponents.h"
#include "render/ZoneExtension.h"
#include "simulator/Simulator.h"
#include "ui/menus/MenuItem.h"
#include "ui/menus/MenuAnims.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/MenuWidgets.h"
#include "ui/menus/TeamTravel.h"
#include "ui/menus/team/MenuTeam.h"
#include "ui/menus/team/SkillLeaf.h"
#include "ui/menus/team/TeamInternal.h"

namespace
{
// OnOpen passes each of these numbers to SetCheatActive with true, so a number added here is
// switched on at every opening of the team menu.
constexpr int32_t kMenuCheats[] = {0, 5, 6, 8, 14, 15, 2};
// These names carry neither the "packages/" folder nor the ".pkgb" ending: LoadTeamPackages adds
// both for its file check, but hands LoadPackage the bare name. The "dlc/" prefix is what marks a
// package as optional there, so an add-on package has to keep it.
constexpr const char* kHeadPackages[] = {"generated/maps/package/menus/characters_heads",
                                         "generated/maps/package/menus/characters_heads_pc",
                                         "generated/maps/package/menus/characters_heads_ng",
                                         "dlc/characters_heads_locked", "dlc/characters_heads_dlc"};

// Bytes are read as unsigned, because where char is signed a byte from 0x80 up would be negative
// and count as below 0x20. "a;b" gives true at the semicolon, and an empty text gives false. The
// text must not be null; BuildTeamPendingCommand tests that first.
bool HasSeparatorOrControl(const char* text)
{
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; ++c)
        if (*c == ';' || *c < 0x20 || *c == 0x7F) return true;
    return false;
}

// Counts the player slots that hold a character name, whether or not a record exists for that
// name. Its callers only ask whether the result is 0, which is when the default team has to be
// built.
int32_t CountNamedPlayers()
{
    int32_t named = 0;
    for (int32_t player = 0; player < 4; ++player)
        named += GetGameObject().GetPlayerCharacter(player).empty() ? 0 : 1;
    return named;
}

// The name text of each talent the team character's panels list, built once through a leaf
// of its own; building it loads the talent's values for the record.
void BuildTeamTalentNames(CMenuTeam& menu)
{
    SCharacterRecord* team = TeamMenu::TeamCharacter();
    if (!team) return;
    CTalentSystem& talents = GetTalentSystem();
    CActor* source = FindHeroRecord(&menu, team);
    const CAttributes& attributes = team->m_attributes;
    for (uint32_t i = 0; i < attributes.GetTalentCount(); ++i)
    {
        // The record's entries hold talent ids, while the leaf is set up by talent index, hence
        // the GetTalentIndex conversion below.
        const uint16_t id = attributes.GetTalentEntry(i).m_uId;
        if (!TeamMenu::IsPanelTalent(menu, talents.GetTalentById(id), team)) continue;
        CSkillLeaf leaf;
        leaf.Init(team, source, talents.GetTalentIndex(id));
        char name[64];
        // The text itself is dropped with the local buffer; the call is made for what building it
        // does to the record.
        menu.BuildSkillDescription(0, name, int32_t(sizeof(name)), leaf);
    }
}
} // namespace

// Writes "runscript text" or "loadmap text" into out and tells whether it may be run. With script
// set, "foo()" becomes "runscript foo()". Whenever out is usable, a false result leaves it as an
// empty string, so no half-built command remains for the caller.
bool BuildTeamPendingCommand(char* out, int32_t size, const char* text, bool script)
{
    if (!out || size <= 0) return false;
    out[0] = 0;
    if (!text || !text[0]) return false;
    // The text comes from scripts and data: it may name one script call or one zone, and
    // never start another command.
    if (HasSeparatorOrControl(text) || (!script && !IsSafeCommandArgument(text)))
    {
        ReportError("team menu: the pending %s \"%.64s\" is refused: it is no single %s\n",
                    script ? "script" : "zone", text, script ? "script call" : "zone name");
        return false;
    }
    const int32_t written = std::snprintf(out, size_t(size), "%s %s", script ? "runscript" : "loadmap", text);
    // snprintf returns the length it wanted to write, without the terminator, so a result equal to
    // size already means a lost character. With 256 bytes, "loadmap " takes 8 and the zone name
    // may have up to 247.
    if (written < 0 || written >= size)
    {
        ReportError("team menu: the pending command is too long and is not run\n");
        // The buffer holds a cut-off command at this point, which could name a different zone or
        // script, so it is emptied.
        out[0] = 0;
        return false;
    }
    return true;
}

// The exit lasts half of the longest animation, but at least 2 seconds. From start 10, a length of
// 6 ends at 13; a length of 3 would end at 11.5 and is raised to 12.
float ComputeExitEnd(float start, float longest)
{
    const float half = start + longest * 0.5f;
    return half > start + 2.0f ? half : start + 2.0f;
}

// ---------------------------------------------------------------------------------------
// Loading and opening

bool CMenuTeam::Load(const XmlbNode* root)
{
    STeamMenuShared& shared = GetTeamMenuShared();
    CGame& game = GetGameObject();
    CMenuMgr& menus = GetMenuMgr();
    menus.ShowLoadingStats(true);
    if (GetNetPlayManager().IsSessionActive()) GetNetPlayManager().BroadcastReadyState();
    menus.ReturnToMenu("pda", false);
    const CMap* map = game.GetMapObject();
    // Having no map counts the same as a map that does not start black. The flag is only ever set
    // here, so one left from earlier stays; RunPendingCommand and ResetSharedState are where it is
    // cleared.
    if (!map || !map->IsStartBlack()) shared.mStaticFlags |= STeamMenuShared::kNamedTeam;
    const bool named = (shared.mStaticFlags & STeamMenuShared::kNamedTeam) != 0;
    if (named)
    {
        GetFileMgr().MountExtraArchive();
        game.ResetPickTargets();
        if (IZoneExtension* zone = GetMainZoneExtension())
        {
            // The zone's lights go only when another zone follows the menu; a visit from
            // play returns to the zone as it was lit.
            if (GetTeamTravelRequest().m_szDestination[0]) zone->ClearLights();
            zone->SetZoneFlag(true);
        }
    }
    CMenu::Load(root);
    // The stage geometry comes from the menu's scene once the menu opens with it
    // (ReadStageGeometry).
    if (menus.LoadModel(mSelectRingModel, "ui/models/m_hero_select_no_team", 14, 0))
        menus.AttachModel(mSelectRingModel, 1);
    else if (mSelectRingModel)
        ReleaseModel(mSelectRingModel);
    // Everything up to here is done for both kinds of visit; the team packages below are loaded
    // for a named team only.
    LoadHeadIcons();
    SelectStageItem(nullptr);
    if (!named)
    {
        // No packages are loaded on this path, so the loading mark is dropped at once. The named
        // path leaves it untouched.
        m_uFlagsB &= uint8_t(~kLoading);
        return true;
    }
    return LoadTeamPackages();
}

void CMenuTeam::ReadStageGeometry()
{
    // "cam_spin" gives the stage centre (its place) and forward direction (its third row);
    // the directions toward pads 3 and 10, level with the forward direction's height, are
    // the right and left limits of the camera's look.
    Gap::Math::igMatrix44f spin;
    // Without a "cam_spin" item the stage geometry and both limits keep their former values.
    if (GetItemTransform("cam_spin", spin))
    {
        mCamSpinXform = spin;
        const Gap::Math::igVec3f centre = spin.getTranslation();
        const Gap::Math::igVec3f forward = spin.getRow(2);
        // The limits start from the current ones, so a pad whose item is not found keeps the limit
        // it had.
        SVec3 limits[2] = {mRightLimit, mLeftLimit};
        const char* pads[2] = {"pad03_model", "pad10_model"};
        for (int32_t i = 0; i < 2; ++i)
        {
            Gap::Math::igMatrix44f pad;
            if (!GetItemTransform(pads[i], pad)) continue;
            // From the centre toward the pad, as the look toward a pad is taken.
            float x = pad.m[3][0] - centre.x, y = pad.m[3][1] - centre.y;
            // The offset is first brought to length 1 in the ground plane, then the forward height
            // is added and the whole is brought to length 1 again. An offset of (3, 4) becomes
            // (0.6, 0.8); with forward.z at -0.5 the length is about 1.118 and the limit about
            // (0.537, 0.716, -0.447).
            const float flat = std::sqrt(x * x + y * y);
            // The constant is the smallest normal float: a pad standing exactly over the centre
            // has no direction, and the test avoids dividing by zero.
            if (flat > 1.1754944e-38f) x /= flat, y /= flat;
            const float length = std::sqrt(x * x + y * y + forward.z * forward.z);
            if (length > 1.1754944e-38f) limits[i] = {x / length, y / length, forward.z / length};
        }
        // Rows 0 and 1 of the stored matrix now hold the right and left limits instead of the
        // item's own axes. Row 2 is still the forward direction and row 3 the centre, so the
        // result must not be used as a plain rotation.
        for (int32_t i = 0; i < 2; ++i)
        {
            mCamSpinXform.m[i][0] = limits[i].x;
            mCamSpinXform.m[i][1] = limits[i].y;
            mCamSpinXform.m[i][2] = limits[i].z;
        }
        SetStageGeometry({centre.x, centre.y, centre.z}, {forward.x, forward.y, forward.z}, limits[0], limits[1]);
    }
    Gap::Math::igMatrix44f origin;
    if (GetItemTransform("cam_origin", origin)) mCamOriginXform = origin;
}

// Prepares a named team's visit: it ends the zone's session if the menu travels on, loads the
// packages and the stage model, resets the shared selection and then fills the player slots. A
// missing package or stage model does not stop it; the result is true in every case.
bool CMenuTeam::LoadTeamPackages()
{
    STeamMenuShared& shared = GetTeamMenuShared();
    CGame& game = GetGameObject();
    // All bits are set, so every slot counts as changed at the start of the visit.
    shared.mSlotDirtyMask = ~0u;
    if (shared.mStaticFlags & STeamMenuShared::kSimulator) game.SetPlayerSlotActive(true);
    // The running zone's session ends only when the menu leaves for another zone: a visit
    // from play with nothing to load afterwards goes back to the zone it came from.
    const CMap* map = game.GetMapObject();
    if (map && map->IsZoneActive() && GetTeamTravelRequest().m_szDestination[0]) game.EndSession(false, true);
    // The add-on head packages come only with the add-on content: absent, they are passed
    // over without a report; the game's own are loaded (and reported when missing).
    for (const char* package : kHeadPackages)
    {
        char path[128];
        std::snprintf(path, sizeof(path), "packages/%s.pkgb", package);
        if (std::strncmp(package, "dlc/", 4) == 0 && !GetFileMgr().FileExists(path)) continue;
        GetPrecacheMgr().LoadPackage(package, 12);
    }
    // The stage model is put into the item only if it loaded; otherwise the item keeps what it
    // shows and the pointer is released.
    if (CMenuItem* item = FindItem("stage"))
        if (CMenuItemModel* stage = item->AsModel())
        {
            CSafePtr<IModel> model;
            if (GetMenuMgr().LoadModel(model, "ui/models/m_team_stage", 12, 0))
                stage->SetNamedModel(model, nullptr, handle_str<2>("ui/models/m_team_stage"));
            else
                ReleaseModel(model);
        }
    // Slot 0 becomes the current one. Only the low three bits hold the slot number, so the others
    // are masked through unchanged.
    shared.mSelPlayer = uint8_t(shared.mSelPlayer & ~7u);
    shared.mHero = nullptr;
    // A leave or a finished exit from an earlier visit must not carry over: with kLeave still set,
    // SetMode would close the menu on reaching the overview, and with kExitClosed set, UpdateExit
    // would not close it at all.
    shared.mStaticFlags &= uint8_t(~(STeamMenuShared::kExitClosed | STeamMenuShared::kLeave));
    shared.mAnimQueue.Reset();
    // This is executed rather than queued because the slot handling below reads the names it sets.
    if (CountNamedPlayers() == 0) GetCommand().Execute("builddefaultteam");
    CMultiplayer& players = GetMultiplayer();
    if (game.IsRuntimeFlag11() && players.GetActivePlayerCount() > 1)
    {
        // The controller cursor starts at the primary controller and carries over from slot
        // to slot, so two slots may be given the same controller.
        const int32_t primary = GetInput().GetPrimaryController();
        int32_t cursor = primary;
        const bool online = GetNetPlayManager().HasState(2);
        for (int32_t slot = 0; slot < 4; ++slot)
        {
            // An open slot loses its hero and is not refilled in this pass. The fill below is for
            // slots that were already empty and have a controller.
            if (IsSlotOpen(slot))
            {
                game.ChangeActivatingHero(slot, handle_str<0>());
                continue;
            }
            if (!game.GetPlayerCharacter(slot).empty() || !HasSlotController(slot)) continue;
            // The slot takes the first party hero who is in no other slot, not knocked out and
            // unlocked. FindPlayerByName is asked anew for each slot, so a hero just given to one
            // slot is not given to the next.
            for (int32_t i = 0; i < GetPartyCount(); ++i)
            {
                const SCharacterRecord* record = GetPartyRecord(i);
                if (!record || game.FindPlayerByName(record->m_name.c_str()) >= 0 || IsKnockedOut(record))
                    continue;
                if (!GetCharInfoSystem().IsUnlockedHero(record->m_name.c_str())) continue;
                game.ChangeActivatingHero(slot, handle_str<0>(record->m_name.c_str()));
                break;
            }
            // The record is read again after the fill, and is still missing if no party hero
            // qualified.
            SCharacterRecord* hero = PlayerRecord(slot);
            if (!hero || !hero->m_pStats) continue;
            // Online the slot number itself is stored as the hero's player, and the controller
            // search is not needed.
            if (online)
            {
                hero->m_pStats->SetStoredPlayer(slot);
                continue;
            }
            // With primary 0 and controllers 1 and 2 active, the first filled slot gets 1 and the
            // second 2. The third steps over the inactive 3, reaches 0 and stops with nothing
            // stored; the fourth starts from there and gets 1 again.
            for (int32_t step = 0; step < 4; ++step)
            {
                cursor = (cursor + 1) % 4;
                if (cursor == primary) break;
                if (GetInput().IsPlayerControllerActive(cursor) && players.IsControllerActive(cursor))
                {
                    hero->m_pStats->SetStoredPlayer(cursor);
                    break;
                }
            }
        }
        game.BuildTeam();
    }
    game.ClearPlayerNames();
    // Each player's hero changes to a skin number of its own: 8 for player 0 up to 11 for player
    // 3.
    for (int32_t player = 0; player < 4; ++player)
        if (SCharacterRecord* record = PlayerRecord(player)) record->ChangeSkin(8 + player, -1, 0);
    if (CMenuItem* mask = FindItem("pause_mask")) mask->SetHidden(true);
    if (IZoneExtension* zone = GetMainZoneExtension()) zone->SetRepickFrames(2);
    return true;
}

// Resets what an earlier visit left, builds the stage actors, gives the slots their controllers
// and picks the current slot and hero before entering the overview. The order matters, as each of
// these steps uses the result of the one before.
void CMenuTeam::OnOpen(const SMenuHistoryRecord* record)
{
    STeamMenuShared& shared = GetTeamMenuShared();
    CGame& game = GetGameObject();
    mOpenPrimaryController = uint32_t(GetInput().GetPrimaryController());
    for (int32_t cheat : kMenuCheats)
        GetCheats().SetCheatActive(cheat, true);
    shared.mStaticFlags &= uint8_t(~(STeamMenuShared::kClosing | STeamMenuShared::kExitClosed));
    mNetFlags &= uint8_t(~kNetTeamAccepted);
    mExitStartTime = mExitEndTime = 0.0f;
    shared.mAnimQueue.Reset();
    // Load skips LoadTeamPackages when the team is not named, so the empty team has to be caught
    // here as well.
    if (CountNamedPlayers() == 0) GetCommand().Execute("builddefaultteam");
    RebuildPreviewActors();
    CMenu::OnOpen(record);
    // This has to follow the base class's opening, since the item transforms it reads come from
    // the scene opened there.
    ReadStageGeometry();
    // Every mode's items are hidden first, so that SetMode at the end leaves only the overview's
    // items showing.
    for (int32_t mode = 0; mode < kModes; ++mode)
        ShowModeItems(mode, false);
    const bool named = (shared.mStaticFlags & STeamMenuShared::kNamedTeam) != 0;
    if (named)
    {
        // With no previous hero, the SetCurrentHero call below sees any hero as a change and
        // clears the panels left from the last visit.
        shared.mHero = nullptr;
        AssignSlotControllers();
        SelectLocalSlot();
        ReviveWaitedOutHeroes();
    }
    else if (TeamMenu::NetFlowRuns())
    {
        AssignSlotControllers();
        SelectLocalSlot();
    }
    else
    {
        AssignSlotControllers();
        const int32_t primary = GetInput().GetPrimaryController();
        // Offline, the primary controller's number is used directly as the player slot whose hero
        // is shown first, so it is checked to lie in 0 to 3.
        if (primary >= 0 && primary < 4)
            if (SCharacterRecord* hero = PlayerRecord(primary))
            {
                shared.mSelPlayer = uint8_t(game.FindPlayerByName(hero->m_name.c_str()) & 7);
                SetCurrentHero(hero, shared.mHero);
            }
    }
    // The plain offline branch has already set its hero; the other two have only chosen a slot,
    // and the hero follows from it here.
    if (named || TeamMenu::NetFlowRuns()) SetCurrentHero(PlayerRecord(shared.mSelPlayer), shared.mHero);
    for (int32_t player = 0; player < 4; ++player)
        if (const SCharacterRecord* hero = PlayerRecord(player))
            if (CMenuItemActorModel* actor = GetStageActor(player))
                actor->PlayAnim(IsKnockedOut(hero) ? "menu_kowned" : "menu_idle", 0.0f, 0.0f);
    if (TeamMenu::NetFlowRuns())
    {
        // This machine's team menu is up: the others' menus wait until every player's is.
        mNetFlags &= uint8_t(~2u);
        GetNetMenuManager().SendReady();
        mNetHoldTime = 0.0f;
    }
    // The overview is entered directly, so no transition plays. SetMode takes the current hero
    // from mSelPlayer, which must therefore be chosen by now.
    SetMode(0);
}

// ---------------------------------------------------------------------------------------
// Slot controllers

void CMenuTeam::AssignSlotControllers()
{
    // Fills two tables, the controller and the net id of each slot, where ~0u means none. Heroes
    // that already have a controlling player are served first, then the remaining local players,
    // and last the net ids still empty. It rebuilds both tables from nothing, so it can run every
    // frame, as UpdateItems does.
    STeamMenuShared& shared = GetTeamMenuShared();
    bool used[4] = {};
    for (int32_t i = 0; i < 4; ++i)
        shared.mSlotController[i] = shared.mSlotNetId[i] = ~0u;
    for (int32_t i = 0; i < 4; ++i)
    {
        const SCharacterRecord* record = PlayerRecord(i);
        if (!record) continue;
        const int32_t controller = record->GetControllingPlayer(true);
        // A controller serves one slot only: if two heroes name the same one, the lower slot keeps
        // it.
        if (controller < 0 || controller > 3 || used[controller]) continue;
        shared.mSlotNetId[i] = shared.mSlotController[i] = uint32_t(controller);
        used[controller] = true;
    }
    const bool online = GetNetPlayManager().HasState(2);
    const int32_t local = GetMultiplayer().GetActivePlayerCount();
    // Local players that no hero claimed take the first slot without a net id. With two local
    // players and only slot 0's hero controlled, by player 0, player 1 takes slot 1 in both
    // tables.
    for (int32_t j = 0; j < local && j < 4; ++j)
    {
        if (used[j] || online) continue;
        for (uint32_t& id : shared.mSlotNetId)
            if (id == ~0u)
            {
                id = uint32_t(j);
                break;
            }
        shared.mSlotController[j] = uint32_t(j);
        used[j] = true;
    }
    const int32_t primary = GetMultiplayer().GetPrimaryController();
    // After this no net id is left empty: it falls back to 0 online, otherwise to the primary
    // controller, or 0 if there is none. The controller table keeps its ~0u entries, because
    // IsSlotOpen and HasSlotController read them as "no controller".
    for (uint32_t& id : shared.mSlotNetId)
        if (id == ~0u || id == ~1u) id = online ? 0u : uint32_t(primary < 0 ? 0 : primary);
}

void CMenuTeam::ReviveWaitedOutHeroes()
{
    const bool severalLocal = !GetNetPlayManager().HasState(2) && GetMultiplayer().GetActivePlayerCount() > 1;
    for (int32_t i = 0; i < GetPartyCount(); ++i)
    {
        SCharacterRecord* record = GetPartyRecord(i);
        if (!IsKnockedOut(record)) continue;
        IStatsData* stats = record->m_pStats;
        // With several local players every knocked-out hero is brought back at once. In all other
        // cases a hero whose countdown is still running stays down.
        if (!severalLocal && stats->GetReviveCountdown() > 0.0f) continue;
        // Clearing the stored state also forgets the controlling player: it is put back.
        const int32_t linked = stats->GetStoredPlayer();
        stats->ClearStoredState(true);
        stats->SetReviveCountdown(0.0f);
        stats->SetStoredPlayer(linked);
    }
}

// Tells whether a slot's hero has nobody to play it, so that the slot can be given up. A slot
// without a record is never open; it is simply empty.
bool CMenuTeam::IsSlotOpen(int32_t slot) const
{
    if (slot < 0 || slot > 3) return false;
    const STeamMenuShared& shared = GetTeamMenuShared();
    const SCharacterRecord* record = PlayerRecord(slot);
    // Both ~0u and ~1u count as having no controller.
    const bool noController = shared.mSlotController[slot] >= ~1u;
    if (GetNetPlayManager().HasState(2))
        return record && record->GetControllingPlayer(true) < 0 && noController;
    if (!record || record->GetControllingPlayer(true) >= 0) return false;
    // Offline, an uncontrolled hero in front of a controlled one is open even if its slot has a
    // controller. With slot 0 uncontrolled and slot 2 controlled, slot 0 is open.
    for (int32_t later = slot + 1; later < 4; ++later)
        if (const SCharacterRecord* next = PlayerRecord(later); next && next->GetControllingPlayer(true) >= 0)
            return true;
    return noController;
}

bool CMenuTeam::HasSlotController(int32_t slot) const
{
    return slot >= 0 && slot < 4 && GetTeamMenuShared().mSlotController[slot] < ~0u;
}

// Counts the named slots whose hero can still play; a name without a record counts too. Confirm
// and CloseSelf refuse to leave when the result is 0 or less.
int32_t CMenuTeam::CountChosenHeroes() const
{
    int32_t count = 0;
    for (int32_t player = 0; player < 4; ++player)
    {
        if (GetGameObject().GetPlayerCharacter(player).empty()) continue;
        const SCharacterRecord* record = PlayerRecord(player);
        if (!record || !IsKnockedOut(record)) ++count;
    }
    // A pending change with an empty name is a removal not yet applied, so its hero is taken off
    // already: three heroes with one such removal count as 2.
    if (mPendingHeroPlayer >= 0 && mPendingHeroName.empty()) --count;
    return count;
}

bool CMenuTeam::IsLocalCoopPick() const
{
    if (GetInput().GetPrimaryController() < 0 || GetMultiplayer().GetActivePlayerCount() < 2) return false;
    return GetGameObject().IsRuntimeFlag11();
}

// ---------------------------------------------------------------------------------------
// Mode transitions, confirm and close

void CMenuTeam::UpdateModeTransition()
{
    if (m_iPendingMode >= 0)
    {
        const SMenuSceneAnim* first = GetSceneAnimChannel(0);
        const SMenuSceneAnim* second = GetSceneAnimChannel(1);
        // The first channel decides. The change is finished when it is done or when neither
        // channel plays; an animation on the second channel alone keeps the change waiting.
        if ((!first && !second) || (first && IsMenuAnimDone(first))) FinishModeTransition();
    }
    // FinishModeTransition clears the pending mode through SetMode, so the steps below run in the
    // same frame as the completion, but never while a change is still running.
    if (m_iPendingMode >= 0) return;
    CMenuMgr& menus = GetMenuMgr();
    if (!(GetTeamMenuShared().mStaticFlags & STeamMenuShared::kClosing) && menus.GetTeamChanged())
    {
        // The mark is taken back before the change starts, or every later frame would ask for mode
        // 11 again. The first-input mark goes too, so the browse animation below is not started
        // along with it.
        menus.SetTeamChanged(false);
        mFlags &= uint8_t(~kInputFirst);
        SetCurrentHero(GetCharacters().GetRecordByName("team_character", -1), GetTeamMenuShared().mHero);
        ChangeMode(11);
    }
    if (mFlags & kInputFirst)
    {
        // The "browse_open" item's animations of kind 2 start with the first input.
        if (CMenuItem* browse = FindItem("browse_open")) TriggerMenuAnims(this, browse, 2, true, 0);
        mFlags &= uint8_t(~kInputFirst);
    }
}

// Returns 3 when the goodbye sequence starts and 0 in every other case, including the ones where
// the menu closes directly or waits for the other players.
int32_t CMenuTeam::Confirm()
{
    // A second confirm during the sequence would otherwise call BeginExit again and restart its
    // times.
    if (IsModeTransitionActive() || IsExitRunning()) return 0;
    STeamMenuShared& shared = GetTeamMenuShared();
    CMenuMgr& menus = GetMenuMgr();
    const bool online = GetNetPlayManager().HasState(2);
    if (shared.mStaticFlags & STeamMenuShared::kNamedTeam)
    {
        if (CountChosenHeroes() <= 0)
        {
            menus.PlayUISound(7);
            return 0;
        }
        const bool travels = GetTeamTravelRequest().m_szDestination[0] != 0;
        // Online, a team menu opened from the pause menu has nowhere to travel: the team is
        // still accepted, so that the players can leave the network menu pause.
        if (!travels && !online) return 0;
        if (online && TeamMenu::AnyPlayerLoaded())
        {
            // The mark is set before the accept changes the mode: SetMode closes the menu when it
            // reaches the overview and finds kLeave.
            shared.mStaticFlags |= STeamMenuShared::kLeave;
            SendTeamAccepted();
            return 0;
        }
        shared.mStaticFlags |= STeamMenuShared::kLeave;
        if (!travels)
        {
            ChangeMode(0);
            menus.CloseMenu(GetName(), "");
            return 0;
        }
        BeginExit();
        return 3;
    }
    // Offline, from any mode but the overview, this mark is what closes the menu: ChangeMode(0)
    // only starts the transition, and SetMode closes once it ends. In the overview ChangeMode
    // would do nothing, so the menu is closed directly.
    shared.mStaticFlags |= STeamMenuShared::kLeave;
    if (online && TeamMenu::AnyPlayerLoaded())
    {
        SendTeamAccepted();
        return 0;
    }
    if (online)
    {
        ChangeMode(0);
        menus.CloseMenu(GetName(), "");
    }
    else if (GetCurrentMode() != 0)
        ChangeMode(0);
    else
        menus.CloseMenu(GetName(), "");
    return 0;
}

void CMenuTeam::SendTeamAccepted()
{
    STeamMenuShared& shared = GetTeamMenuShared();
    CNetPlayManager& net = GetNetPlayManager();
    const int32_t local = net.GetLocalPlayerId();
    for (int32_t slot = 0; slot < 4; ++slot)
    {
        // Only the slots with this machine's player id are reported. With no valid id no sheet is
        // sent, but the ready report and the change to the overview still follow.
        if (local < 0 || shared.mSlotNetId[slot] != uint32_t(local)) continue;
        // The sheet reports this player done: the host stops waiting for it.
        GetNetMenuManager().SendHeroSheet(slot, GetGameObject().GetPlayerCharacter(slot).c_str(), true, true);
        shared.mSlotTouchedMask |= 1u << slot;
    }
    // The players' ready reports, then the check of who is left in the pause.
    GetNetMenuManager().SendReady();
    GetNetMenuManager().CheckPlayersLoaded(true);
    ChangeMode(0);
    GetMenuMgr().PlayUISound(6);
    // From here on every mode change of this visit goes to the overview.
    mNetFlags |= kNetTeamAccepted;
}

// Returns 0 when the request is ignored, during a mode change or outside the overview, and 2 once
// it has been handled, even if the empty team only got the refusal sound.
int32_t CMenuTeam::CloseSelf(int32_t)
{
    STeamMenuShared& shared = GetTeamMenuShared();
    // Backing out cancels an earlier confirm, even when the call is then ignored. Otherwise
    // SetMode would still close the menu at the end of the running transition.
    shared.mStaticFlags &= uint8_t(~STeamMenuShared::kLeave);
    if (IsModeTransitionActive() || GetCurrentMode() != 0) return 0;
    CMenuMgr& menus = GetMenuMgr();
    const uint8_t both = STeamMenuShared::kNamedTeam | STeamMenuShared::kSimulator;
    // The comparison asks for both flags together; a plain test of the masked value would also
    // accept one of them alone.
    if ((shared.mStaticFlags & both) == both)
    {
        // The team is committed before the simulator's course or the exit takes over, as both lead
        // out of the menu.
        CommitTeam();
        const int32_t chosen = CountChosenHeroes();
        if (GetSimulator().IsCourseActive())
            menus.RequestMenu("sparhall", "");
        else if (chosen <= 0)
            menus.PlayUISound(7);
        else
            BeginExit();
        return 2;
    }
    menus.CloseMenu(GetName(), "");
    return 2;
}

void CMenuTeam::StartClose()
{
    STeamMenuShared& shared = GetTeamMenuShared();
    // This is set before anything is released, so that UpdateModeTransition no longer answers a
    // changed team with a move to mode 11.
    shared.mStaticFlags |= STeamMenuShared::kClosing;
    ReleasePreviewActors();
    ClearHeroPanels();
    shared.mModeStackDepth = 0;
    // A named team is not committed here but later in RunPendingCommand, which treats online and
    // offline differently.
    if (!(shared.mStaticFlags & STeamMenuShared::kNamedTeam)) CommitTeam();
    shared.mStaticFlags &= uint8_t(~STeamMenuShared::kSimulator);
    CMenu::StartClose();
}

// ---------------------------------------------------------------------------------------
// The goodbye sequence

void CMenuTeam::BeginExit()
{
    CGame& game = GetGameObject();
    CMenuMgr& menus = GetMenuMgr();
    // A hero change still waiting is applied first, so that the voice and the goodbye animations
    // use the final team.
    ApplyPendingHeroChange();
    ChangeMode(0);
    menus.PlaySoundByName("menu/char_enter");
    // One voice among the heroes that can still speak, each as likely as the others.
    int32_t speaker = -1;
    int32_t candidates = 0;
    for (int32_t player = 0; player < 4; ++player)
    {
        const SCharacterRecord* record = PlayerRecord(player);
        if (game.GetPlayerCharacter(player).empty() || !record || IsKnockedOut(record)) continue;
        ++candidates;
        // The nth candidate replaces the earlier choice with a chance of 1/n. With three heroes
        // the third is kept with 1/3, the second with 1/2 times 2/3, and the first with the
        // remaining 1/3, so one pass is enough without knowing the count beforehand.
        if (RandomFloatRange(0.0f, 1.0f, false) < 1.0f / float(candidates)) speaker = player;
    }
    if (speaker >= 0)
    {
        char sound[128];
        std::snprintf(sound, sizeof(sound), "common/menus/character/break_%s",
                      game.GetPlayerCharacter(speaker).c_str());
        // The whole path is put in lower case: a hero "Wolf" gives
        // "common/menus/character/break_wolf". The cast is needed because tolower is undefined for
        // negative values other than EOF.
        for (char* c = sound; *c; ++c)
            *c = char(std::tolower(static_cast<unsigned char>(*c)));
        menus.PlaySoundByName(sound);
    }
    mLastSpeaker = speaker;
    for (int32_t player = 0; player < 4; ++player)
        if (!IsKnockedOut(PlayerRecord(player))) QueueActorAnim(player, "menu_goodbye", 0.0f, 0.1f);
    // The queued goodbyes start together here, and the returned length sets how long UpdateExit
    // waits.
    const float longest = RunAnimQueue(true);
    mExitStartTime = menus.GetMenuTime();
    mExitEndTime = ComputeExitEnd(mExitStartTime, longest);
}

void CMenuTeam::UpdateExit()
{
    STeamMenuShared& shared = GetTeamMenuShared();
    CMenuMgr& menus = GetMenuMgr();
    const float now = menus.GetMenuTime();
    const float left = mExitEndTime - now;
    // The flag makes the close happen once. Both times go back to 0, which also makes the span
    // below 0, so later calls leave the progress items alone.
    if (now >= mExitEndTime && !(shared.mStaticFlags & STeamMenuShared::kExitClosed))
    {
        shared.mStaticFlags |= STeamMenuShared::kExitClosed;
        mExitEndTime = 0.0f;
        mExitStartTime = 0.0f;
        menus.CloseMenu(GetName(), "");
        return;
    }
    // The heroes turn away at 300 degrees a second until an eighth of a second is left.
    if (left < 0.5f && left >= 0.125f)
        for (int32_t slot = 0; slot < 4; ++slot)
        {
            CMenuItemActorModel* actor = GetStageActor(slot);
            IModel* model = actor ? actor->GetActorModel() : nullptr;
            IModelTransform* transform = model ? model->GetTransform() : nullptr;
            if (!transform) continue;
            // The last factor turns degrees into radians. Scaling by the frame time keeps the
            // speed independent of the frame rate: a frame of 1/60 second turns 5 degrees, and the
            // 0.375 seconds of turning make about 112 degrees.
            const float angle = -300.0f * menus.GetMenuFrameTime() * 0.017453292f;
            const float c = std::cos(angle), s = std::sin(angle);
            Gap::Math::igMatrix44f m;
            transform->GetMatrix(m, 0.0f);
            // Only the three axis rows are turned about z; row 3, the actor's place, is left
            // alone, so it turns on the spot.
            for (int32_t row = 0; row < 3; ++row)
            {
                const float x = m.m[row][0], y = m.m[row][1];
                m.m[row][0] = c * x - s * y;
                m.m[row][1] = s * x + c * y;
            }
            transform->SetMatrix(m);
        }
    // The exit's progress, 0 to 1, for the exit's model items.
    const float span = mExitEndTime - mExitStartTime;
    // From start 10 to end 13, a menu time of 11.5 leaves 1.5 of 3 seconds and gives 0.5. The test
    // keeps a zero span from being divided by.
    if (span > 0.0f)
        for (int32_t i = 1; i <= 4; ++i)
        {
            char name[32];
            std::snprintf(name, sizeof(name), "char_model_persp_exit%d", int(i));
            if (CMenuItem* item = FindItem(name)) item->SetValue(1.0f - left / span);
        }
}

// Settles the team, resets the menu's items and then queues the zone or script that was asked for.
// Without a destination it stops after the cleanup, and play goes on where it was.
void CMenuTeam::RunPendingCommand()
{
    STeamMenuShared& shared = GetTeamMenuShared();
    CGame& game = GetGameObject();
    // Offline the team is committed here. In a running online game the named team's edits
    // reach the last checkpoint instead, so that a return to it keeps them.
    if (!GetNetPlayManager().HasState(2))
        CommitTeam();
    else if (shared.mStaticFlags & STeamMenuShared::kNamedTeam)
    {
        game.CompareWithCheckpoint();
        BuildTeamTalentNames(*this);
    }
    ClearHeroPanels();
    shared.mHero = nullptr;
    game.BuildTeam();
    for (int32_t i = 0; i < GetItemCount(); ++i)
        if (CMenuItem* item = GetItem(i)) item->Reset();
    GetMenuMgr().ReloadFrontEndScenes();
    // This waits until here because the branches above still have to know whether the team was
    // named.
    shared.mStaticFlags &= uint8_t(~STeamMenuShared::kNamedTeam);
    STeamTravelRequest& travel = GetTeamTravelRequest();
    if (!travel.m_szDestination[0]) return;
    char line[256];
    // The command is built into a local buffer while the request still holds its text; the request
    // is reset only at the end.
    const bool built = BuildTeamPendingCommand(line, int32_t(sizeof(line)), travel.m_szDestination,
                                               travel.Has(STeamTravelRequest::kScript));
    // The menus close before the command runs, from the queue: this runs inside the menu's
    // own close, and closing every menu here would destroy the menu under its caller.
    GetCommand().Queue("closeallmenus");
    // A refused command is left out, but the menus close all the same.
    if (built) GetCommand().Queue(line);
    // An emptied request keeps a later close of the menu from running the same command again.
    travel.Reset();
}

void CMenuTeam::SetReadyLabel(int32_t slot, int32_t state)
{
    if (GetCurrentMode() != 0 || slot < 0 || slot > 3) return;
    char name[16];
    std::snprintf(name, sizeof(name), "ready_p%d", int(slot + 1));
    CMenuItemText* text = FindText(name);
    if (!text) return;
    const int32_t local = GetMultiplayer().GetActivePlayerCount();
    // The label shows only with several local players, and then only for slots that have a
    // controller. In all other cases it is hidden and its old text removed.
    if ((local > 1 && !HasSlotController(slot)) || local <= 1)
    {
        text->SetHidden(true);
        text->SetText("");
        return;
    }
    text->SetHidden(false);
    // The buffer starts empty, so a state other than 0, 1 or 2 shows an empty label.
    char label[128] = {};
    switch (state)
    {
    case 0:
        std::snprintf(label, sizeof(label), "%c~41%s~~", char(183), GetStrings().Get(4030));
        break;
    case 1:
        std::snprintf(label, sizeof(label), "%c~15%s~~", char(188), GetStrings().Get(4029));
        break;
    case 2:
        std::snprintf(label, sizeof(label), "%c~14%s~~", char(181), GetStrings().Get(4032));
        break;
    default:
        break;
    }
    text->SetText(label);
}

void CMenuTeam::ResetSharedState()
{
    STeamMenuShared& shared = GetTeamMenuShared();
    shared.mSelPlayer = uint8_t(shared.mSelPlayer & ~7u);
    // Clears the six lowest flags and leaves the upper two as they are.
    shared.mStaticFlags &= uint8_t(~0x3Fu);
    shared.mHero = nullptr;
    shared.mAnimQueue.Reset();
    // ~0u stands for no panel remembered, since 0 would be a real mode number.
    shared.mLastPanelMode = ~0u;
    shared.mLastMyTeamMode = ~0u;
    GetTeamTravelRequest().Reset();
}
