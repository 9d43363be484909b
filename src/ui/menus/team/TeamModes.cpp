// The team menu's modes: the mode change and its completion, panel paging, the two-deep
// mode stack, the per-frame upkeep, the current slot and hero, the power-slot feedback
// models and the input of the overview and the hero choice.
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "characters/CharacterRecord.h"
#include "characters/Characters.h"
#include "core/data/Strings.h"
#include "game/players/Multiplayer.h"
#include "game/session/GameObject.h"
#include "input/Input.h"
#include "online/session/NetPlayManager.h"
#include "render/Playfield.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/MenuWidgets.h"
#include "ui/menus/MenuItem.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/team/MenuTeam.h"

namespace
{

// Modes 2 to 9 show one hero and 10 to 12 the team; 0 and 1 are neither. Camera, paging and the
// mode stack all depend on this split, so a new mode number has to fit these ranges.
bool IsHeroPanel(int32_t mode)
{
    return mode >= 2 && mode <= 9;
}
bool IsTeamPanel(int32_t mode)
{
    return mode >= 10 && mode <= 12;
}
// The list each panel mode focuses and whether its browse form is on.
const char* PanelList(int32_t mode)
{
    switch (mode)
    {
    case 2:
    case 6:
    case 7:
        return "skill_list";
    case 3:
    case 8:
        return "outfit_list";
    case 5:
    case 9:
        return "stats_list";
    case 10:
    case 12:
        return "myteam_skill_list";
    // Modes 4 and 11 also end up here: SetMode gives them their focus in branches of its own.
    default:
        return nullptr;
    }
}
} // namespace

int32_t GetTeamPageTarget(int32_t mode, int32_t dx)
{
    const int32_t target = mode + dx;
    // Modes 2 to 5 form a ring: one step right from 5 gives 6 and wraps to 2, one step left from 2
    // gives 1 and wraps to 5.
    if (mode >= 2 && mode <= 5) return target > 5 ? 2 : (target < 2 ? 5 : target);
    // A step between 8 and 9, in either direction, lands on the equipment panel, mode 4, which has
    // no browse form of its own.
    if ((mode == 8 && target == 9) || (mode == 9 && target == 8)) return 4;
    // The team panels ignore the direction: 10 and 12 go to 11, and 11 goes to 10.
    if (mode == 10 || mode == 12) return 11;
    if (mode == 11) return 10;
    // What remains are steps from the browse forms: 9 to the right gives 10 and wraps to 7, while
    // 7 to the left gives 6 and wraps to 9.
    if (target > 9) return 7;
    if (target < 7) return 9;
    return target;
}

// Starts a change and plays its transition; m_iCurrentMode stays the old mode until
// FinishModeTransition calls SetMode. Returns false if the menu is already in that mode, though a
// pending feedback is dropped even then.
bool CMenuTeam::ChangeMode(int32_t mode)
{
    mFeedbackState = kNoMode;
    if (GetNetPlayManager().IsSessionActive() && IsTeamAccepted()) mode = 0;
    if (mode == m_iCurrentMode) return false;
    m_iPendingMode = mode;
    // Modes 2 and 7 keep the feedback models on the power slots; every other target removes them
    // at once.
    if (mode != 2 && mode != 7)
        for (int32_t slot = 0; slot < 4; ++slot)
            SetSlotFx(slot, nullptr, -1.0f);
    const int32_t current = m_iCurrentMode;
    if (IsTeamPanel(mode) || IsHeroPanel(mode) || current == 1) SelectStageItem(nullptr);
    // kFromRoster remembers that mode 1 was entered from mode 11. It is cleared on the way back to
    // a team panel and on each new entry to mode 1.
    if (current == 1 && IsTeamPanel(mode)) mFlags &= uint8_t(~kFromRoster);
    // The camera moves only when the kind of view changes: going from 0 to 2 sets camera 3, but
    // paging from 2 to 5 matches no branch and leaves it where it is.
    if (mode == 0 && current >= 1 && current <= 12)
        SetStageCamera(2);
    else if (mode == 1)
    {
        mFlags &= uint8_t(~kFromRoster);
        if (current == 11) mFlags |= kFromRoster;
        SetStageCamera(1);
        AttachRosterModels(false);
    }
    else if (IsHeroPanel(mode) && (current == 0 || current == 1))
        SetStageCamera(3);
    else if (IsTeamPanel(mode))
        SetStageCamera(4);
    PlayModeTransition(current, mode, true);
    return true;
}

void CMenuTeam::FinishModeTransition()
{
    if (m_iPendingMode < 0) return;
    // The closing half of the transition needs the old mode, so it has to come before SetMode
    // overwrites it.
    PlayModeTransition(m_iCurrentMode, m_iPendingMode, false);
    SetMode(m_iPendingMode);
    CMenuMgr& menus = GetMenuMgr();
    // SetMode may just have closed the menu because of kLeave, and a closing menu's state is left
    // alone.
    if (!menus.IsClosing())
    {
        menus.ResetMenuState();
        m_uFlagsB |= kLighting;
    }
}

bool CMenuTeam::SetMode(int32_t mode)
{
    STeamMenuShared& shared = GetTeamMenuShared();
    if (GetNetPlayManager().IsSessionActive() && IsTeamAccepted()) mode = 0;
    m_iPendingMode = -1;
    // Mode 6 is the one mode that keeps the skill waiting for a power slot; entering any other
    // drops it together with the models of the three slots.
    if (mode != 6)
    {
        for (int32_t slot = 0; slot < 3; ++slot)
            SetSlotFx(slot, nullptr, -1.0f);
        mAssignLeaf = -1;
    }
    ShowModeItems(m_iCurrentMode, false);
    // The mode to return to is stored only on entering the hero panels from outside, so paging
    // among them adds nothing: 1 to 2 to 5 stores just the 1. When both places are taken the new
    // entry is not stored.
    if (IsHeroPanel(mode) && !IsHeroPanel(m_iCurrentMode) && shared.mModeStackDepth < 2 &&
        m_iCurrentMode >= 0)
        shared.mModeStack[shared.mModeStackDepth++] = uint8_t(m_iCurrentMode);
    m_iCurrentMode = mode;
    ShowModeItems(mode, true);
    if (mode == 0)
    {
        SetFocusItem(nullptr);
        // This completes a leave that Confirm began in another mode and that had to wait for the
        // overview.
        if (shared.mStaticFlags & STeamMenuShared::kLeave) GetMenuMgr().CloseMenu(GetName(), "");
        SetCurrentHero(PlayerRecord(shared.mSelPlayer), shared.mHero);
    }
    else if (const char* list = PanelList(mode))
    {
        SetFocusItem(FindItem(list));
    }
    else if (mode == 4)
        SetFocusItem(FindItem("equipment_inv"));
    else if (mode == 11)
        SetFocusItem((shared.mStaticFlags & STeamMenuShared::kNamedTeam) ? FindItem("myteam_roster_list")
                                                                         : nullptr);
    // Browse forms are remembered as their plain panel, 6 and 7 as 2, 8 as 3 and 9 as 5, so that a
    // later return does not land in the middle of browsing.
    if (IsHeroPanel(mode))
        shared.mLastPanelMode = (mode == 6 || mode == 7) ? 2u
                                : mode == 8              ? 3u
                                : mode == 9              ? 5u
                                                         : uint32_t(mode);
    else if (IsTeamPanel(mode))
        shared.mLastMyTeamMode = mode == 12 ? 10u : uint32_t(mode);
    Refresh();
    OnFocusChange(mode, GetFocusItem());
    return true;
}

CMenuItem* CMenuTeam::FindNextFocus(const SNavStep& step)
{
    CMenuMgr& menus = GetMenuMgr();
    const int32_t mode = m_iCurrentMode;
    // Inside the panels a sideways step turns the page and does not move the focus. While a change
    // is running the step falls through to the handling below.
    if ((IsHeroPanel(mode) || IsTeamPanel(mode)) && step.m_iDx != 0 && !IsModeTransitionActive())
    {
        menus.PlayUISound(0);
        const int32_t target = GetTeamPageTarget(mode, step.m_iDx);
        if (target != mode) ChangeMode(target);
        GetInput().LatchActions(-1);
        return GetFocusItem();
    }
    // Any other step drops a pending power assignment: the row it moves to is not the
    // skill that waits for a slot.
    if (!IsModeTransitionActive() && (mAssignLeaf >= 0 || mFeedbackState != kNoMode)) CancelAssign();
    CMenuItem* focus = GetFocusItem();
    if (mode == 0)
    {
        if (StepTeamSlot(step.m_iDx, step.m_iDy, false)) menus.PlayUISound(0);
    }
    else if (mode == 1)
        StepStagePad(step);
    else if (focus)
    {
        CMenuItem* next = focus->Step(step);
        // When there is no item in that direction, the focus stays where it is.
        if (next) focus = next;
    }
    // The step may have moved the selected row: the panel's list and the description
    // follow it.
    if (mode == 4)
        RefreshEquipmentList();
    else if (mode == 5)
        FillStatsList();
    UpdateDescription(focus);
    OnFocusChange(mode, GetFocusItem());
    return focus;
}

// Only names the mode to go back to, the overview when nothing is stored; the change itself is
// left to the caller.
int32_t CMenuTeam::PopMode()
{
    STeamMenuShared& shared = GetTeamMenuShared();
    int32_t mode = 0;
    if (shared.mModeStackDepth > 0)
    {
        mode = shared.mModeStack[--shared.mModeStackDepth];
        // The pending hero change is applied before the pad is selected again, so that the
        // selection sees the hero now standing there.
        if (mode == 1)
        {
            ApplyPendingHeroChange();
            ReselectFocusedPad();
        }
    }
    GetMenuMgr().PlayUISound(0);
    return mode;
}

void CMenuTeam::UpdateItems()
{
    // The team menu finishes its own mode changes (its mode set refreshes the panels)
    // before the base step would finish them with the plain one.
    UpdateModeTransition();
    CMenu::UpdateItems();
    AssignSlotControllers();
    RunAnimQueue(false);
    CMenuMgr& menus = GetMenuMgr();
    // The stage's camera: a field of view of 60, near and far planes at 10 and 1300.
    if (IPlayfield** frame = menus.GetUIFrame(1); frame && *frame)
    {
        (*frame)->SetCameraValue(60.0f);
        (*frame)->SetCameraPair(10.0f, 1300.0f);
    }
    if (m_iCurrentMode == 0)
    {
        mBonusBannerTime -= menus.GetMenuFrameTime();
        if (mBonusBannerTime < 0.0f) mBonusBannerTime = 0.0f;
    }
    const float now = menus.GetMenuTime();
    // A time of -1 marks a model without an end, which the test skips.
    for (int32_t slot = 0; slot < 4; ++slot)
        if (mSlotFxTime[slot] > -1.0f && now >= mSlotFxTime[slot]) SetSlotFx(slot, nullptr, -1.0f);
    // ChangeMode clears mFeedbackState first thing, but its argument is already a copy. An end
    // time of 0 means no timed end, so the feedback then waits for another event.
    if (mFeedbackState != kNoMode && mFeedbackEndTime > 0.0f && now >= mFeedbackEndTime)
        ChangeMode(int32_t(mFeedbackState));
    UpdateStageCamera();
    PlaceRingAtModel(mSelectRingModel);
    ShowModeTips();
}

// Online only the host may move the slot, and with several local players nobody may. One step past
// either end wraps round: 4 becomes 0 and -1 becomes 3. The result tells whether the slot changed.
bool CMenuTeam::SelectTeamSlot(int32_t slot)
{
    STeamMenuShared& shared = GetTeamMenuShared();
    CNetPlayManager& net = GetNetPlayManager();
    if (net.HasState(2) && !net.IsHost()) return false;
    if (GetGameObject().IsRuntimeFlag11() && GetMultiplayer().GetActivePlayerCount() > 1) return false;
    if (slot > 3) slot = 0;
    if (slot < 0) slot = 3;
    bool changed = false;
    if (slot != shared.mSelPlayer)
    {
        const int32_t mode = m_iCurrentMode;
        // The hero panels, 2 to 9, are left out, so no stage actor is selected behind them. Slot 0
        // selects "actor01_model".
        if (mode == 0 || mode == 1 || mode < 0 || mode > 9)
        {
            char item[32];
            std::snprintf(item, sizeof(item), "actor%02d_model", int(slot + 1));
            SelectStageItem(item);
        }
        SetNameSelected(PlayerRecord(slot));
        shared.mSelPlayer = uint8_t(slot & 7);
        changed = true;
    }
    // Outside the overview a slot with a hero changes only the selection; an empty slot goes on
    // and clears the current hero.
    if (PlayerRecord(slot) && m_iCurrentMode != 0) return changed;
    SetCurrentHero(PlayerRecord(slot), shared.mHero);
    return changed;
}

// previous is a copied pointer, so callers can pass the shared mHero although the first line
// overwrites it. The panels are cleared only for a different hero, while effects and contents are
// refreshed every time.
void CMenuTeam::SetCurrentHero(SCharacterRecord* record, SCharacterRecord* previous)
{
    GetTeamMenuShared().mHero = record;
    if (record != previous) ClearHeroPanels();
    UpdateStageEffects(-1);
    Refresh();
}

void CMenuTeam::SetSlotFx(int32_t slot, const char* model, float seconds)
{
    if (slot < 0 || slot > 3) return;
    CMenuMgr& menus = GetMenuMgr();
    // The old model is detached before it is released, and it goes even if the new one fails to
    // load; a null or empty name therefore just clears the slot.
    if (mSlotFxModel[slot])
    {
        menus.DetachModel(mSlotFxModel[slot], 0);
        ReleaseModel(mSlotFxModel[slot]);
    }
    if (model && model[0] && menus.LoadModel(mSlotFxModel[slot], model, 14, 0))
        menus.AttachModel(mSlotFxModel[slot], 0);
    else if (mSlotFxModel[slot])
        ReleaseModel(mSlotFxModel[slot]);
    // At menu time 40, a duration of 1.5 ends at 41.5, where UpdateItems removes the model; -1
    // gives it no end.
    mSlotFxTime[slot] = seconds > -1.0f ? menus.GetMenuTime() + seconds : -1.0f;
}

void CMenuTeam::SetAssignLeaf(int32_t leaf)
{
    if (leaf >= 0 && leaf < GetTeamSkillTree().m_iCount)
    {
        mAssignLeaf = leaf;
        return;
    }
    // Only -1 clears the assignment; any other number outside the tree is ignored and the current
    // one stays.
    if (leaf != -1) return;
    for (int32_t slot = 0; slot < 3; ++slot)
        SetSlotFx(slot, nullptr, -1.0f);
    mAssignLeaf = -1;
}

void CMenuTeam::UpdatePointsDisplay(int32_t points, int32_t autoAssign, bool canRaise, int32_t training)
{
    const int32_t mode = m_iCurrentMode;
    // Automatic assignment is shown only in modes where it matters; in 3, 8, 10 and 11 the display
    // stays manual even when it is on.
    const bool isAuto = autoAssign != 0 && mode != 3 && mode != 8 && mode != 10 && mode != 11;
    uint16_t label = 0;
    bool number = true, bar = true;
    switch (mode)
    {
    case 2:
    case 6:
    case 7:
        label = isAuto ? 3629 : (!canRaise && training != 0) ? 3619 : 3631;
        number = mode != 7;
        break;
    case 3:
    case 8:
        label = 3619;
        number = mode == 3;
        break;
    case 4:
        label = isAuto ? 3630 : 0;
        // The equipment panel has no points to show: the number stays hidden, and the bar appears
        // only to mark automatic assignment.
        bar = isAuto;
        number = false;
        break;
    case 10:
        label = 3631;
        break;
    case 11:
        label = 3653;
        break;
    default:
        break;
    }
    if (CMenuItemText* text = FindText("points_label")) text->SetText(label ? GetStrings().Get(label) : " ");
    if (CMenuItemText* text = FindText("points_skills"))
    {
        char line[64];
        const SCharacterRecord* hero = GetTeamMenuShared().mHero;
        // Mode 11 shows the number passed in; the others show the hero's own talent points, or 0
        // without a hero.
        const int32_t talent = mode == 11 ? points : hero ? int32_t(hero->m_attributes.GetTalentPoints()) : 0;
        // In mode 2 with canRaise false, training 2 and points 4, the line is string 3636 followed
        // by 4, and the bar below is red. With training 1 the text is the same but the bar is the
        // normal one.
        if (canRaise || training == 0 || mode == 11)
            std::snprintf(line, sizeof(line), "%d", int(talent));
        else
            std::snprintf(line, sizeof(line), "%s%d", GetStrings().Get(3636), int(points));
        text->SetText(line);
        text->SetHidden(!number || isAuto);
    }
    ShowItemModel("auto_assign_light", isAuto ? "ui/models/m_team_auto_assign_on" : "ui/models/m_team_auto_assign_off");
    // The order decides: automatic assignment wins over a hidden bar, and a hidden bar over the
    // red one.
    const char* barModel = isAuto                        ? "ui/models/m_team_points_bar_auto"
                           : !bar                        ? kMenuInvisibleModel
                           : !canRaise && training != 1 ? "ui/models/m_team_point_bar_red"
                                                        : "ui/models/m_team_points_bar";
    ShowItemModel("points_bar", barModel);
}

void CMenuTeam::ShowItemModel(const char* item, const char* model)
{
    CMenuItem* found = FindItem(item);
    CMenuItemModel* widget = found ? found->AsModel() : nullptr;
    // The model it shows (or keeps parked while hidden) stays.
    if (!widget || strcasecmp(widget->GetModelName(), model) == 0 || strcasecmp(widget->GetParkedName(), model) == 0)
        return;
    widget->LoadModel(model, nullptr);
}
