// The team menu's button-help bar: rebuilt on every focus or mode change from what the
// focused panel allows now, at most six entries.
#include <cstdio>
#include <cstring>

#include "characters/CharacterRecord.h"
#include "characters/StatsData.h"
#include "characters/TalentSystem.h"
#include "core/data/Strings.h"
#include "game/players/Multiplayer.h"
#include "online/NetMenuManager.h"
#include "online/session/NetPlayManager.h"
#include "ui/menus/ListSkills.h"
#include "ui/menus/MenuInventoryList.h"
#include "ui/menus/team/MenuTeam.h"
#include "ui/menus/team/TeamInternal.h"

using namespace TeamMenu;

// Collects button-help texts in a fixed-size bar and hands them to the menu's description fields.
// Entries go in through AddText, which cuts a text to the entry size and refuses once the bar is
// full, so the order of the Add calls decides which help survives. OnFocusChange clears the bar,
// fills it for the mode, writes it out and then calls UpdateDescriptions. On the way it also
// updates the points display and the value 8 bit of mNetFlags.
bool STeamHelpBar::AddText(const char* text)
{
    if (IsFull()) return false;
    std::snprintf(m_aszEntries[m_iCount++], kEntryChars, "%s", text ? text : "");
    return true;
}

bool STeamHelpBar::Add(uint16_t text)
{
    const char* localized = GetStrings().Get(text);
    return AddText(localized ? localized : "");
}

// Joins only if the whole result is shorter than both limits, otherwise the token stands alone, so
// a joined text is not cut short. The token $MENU_SUBTRACT with its space has 15 characters: under
// a limit of 100 a text of 84 still joins and one of 85 does not, provided kEntryChars is at least
// 100.
bool STeamHelpBar::AddJoined(const char* token, uint16_t text, int32_t limit)
{
    const char* localized = GetStrings().Get(text);
    if (!localized) localized = "";
    const size_t length = std::strlen(token) + std::strlen(localized);
    if (int32_t(length) >= limit || int32_t(length) >= kEntryChars) return AddText(token);
    char joined[kEntryChars];
    std::snprintf(joined, sizeof(joined), "%s%s", token, localized);
    return AddText(joined);
}

// A negative mode or a null item stands for the current one, so a caller can refresh the help
// without knowing the focus.
void CMenuTeam::OnFocusChange(int32_t mode, CMenuItem* item)
{
    if (mode < 0) mode = m_iCurrentMode;
    if (!item) item = GetFocusItem();
    STeamMenuShared& shared = GetTeamMenuShared();
    CNetPlayManager& net = GetNetPlayManager();
    const bool flow = NetFlowRuns();
    const bool online = net.HasState(2);
    const bool named = (shared.mStaticFlags & STeamMenuShared::kNamedTeam) != 0;
    const int32_t sel = shared.mSelPlayer;
    SCharacterRecord* hero = shared.mHero;
    STeamHelpBar& bar = mHelpBar;
    bar.Clear();
    bar.Add(flow ? 11000 : 10025);
    bool closing = true;
    switch (mode)
    {
    case 0:
        if (named)
        {
            closing = false;
            if (online)
            {
                // The bit starts set and is taken back for a slot without a controller or with the
                // host's. If it survives, a host in an active session gets the subtract entry. A
                // guest in an active session has it set again below, which keeps 1012 from being
                // offered.
                mNetFlags |= 8u;
                const int32_t host = net.GetHostPlayerId();
                if (sel < 4 && (int32_t(shared.mSlotController[sel]) < 0 || int32_t(shared.mSlotController[sel]) == host))
                    mNetFlags &= uint8_t(~8u);
                if (mNetFlags & 8u)
                {
                    if (net.IsHost() && net.IsSessionActive())
                        bar.AddJoined("$MENU_SUBTRACT ", 4120, 100);
                    else
                        mNetFlags &= uint8_t(~8u);
                }
                if (!net.IsHost() && net.IsSessionActive()) mNetFlags |= 8u;
            }
            if (!(mNetFlags & 8u) && sel < 4 && !HasSlotController(sel) && IsSlotPickable(sel))
            {
                const bool crowded = (!online && GetMultiplayer().GetActivePlayerCount() > 1) ||
                                     (online && net.GetPlayerCount() == 4);
                if (!crowded) bar.Add(1012);
            }
            bar.Add(1011);
            bar.Add(1013);
            if (GetTeamRecordFlag1()) bar.Add(1076);
        }
        else
        {
            if (net.IsSessionActive() && net.IsHost())
            {
                mNetFlags |= 8u;
                bar.AddJoined("$MENU_SUBTRACT ", 4120, 100);
            }
            bar.Add(1013);
            if (GetTeamRecordFlag1()) bar.Add(1076);
            closing = !online;
        }
        break;
    case 1:
        bar.Add(3639);
        if (!online) bar.Add(1013);
        break;
    case 2:
    case 6:
    case 7:
    case 10:
    case 12:
    {
        const SSkillTree& tree = GetTeamSkillTree();
        // A valid mAssignLeaf replaces the list help: only a talent of type 2 adds entries, and
        // the selected row is not looked at.
        if (tree.IsLeaf(mAssignLeaf))
        {
            const ITalent* talent = tree.m_aLeaves[mAssignLeaf].GetSkill();
            if (talent && talent->GetType() == 2)
            {
                bar.Add(1070);
                bar.Add(1069);
                bar.Add(1071);
            }
            break;
        }
        CMenuItemSkills* list = GetSkillListForMode(mode);
        if (!list || item != list) break;
        const int32_t v = GetSelectedLeaf(list);
        bool raise = false, lower = false;
        int32_t training = 0;
        uint32_t cost = 0;
        if (tree.IsLeaf(v) && hero)
        {
            const CSkillLeaf& leaf = tree.m_aLeaves[v];
            raise = leaf.CanRaise(hero);
            lower = leaf.CanLower(hero);
            // A single-level talent already held offers neither direction, whatever CanRaise and
            // CanLower answered.
            if (IsSingleLevel(leaf.GetSkill()) && leaf.GetLevel(hero) > 0) raise = lower = false;
            training = GetTrainingCost(hero, cost);
        }
        // Modes 10 and 12 offer neither lowering nor training, so both are cleared before the
        // display and the entries below read them.
        if (mode >= 10)
        {
            lower = false;
            training = 0;
        }
        UpdatePointsDisplay(int32_t(cost), hero && hero->m_pStats ? hero->m_pStats->GetAutoSpendMode() : 0, raise,
                            training);
        if (mode < 10) bar.Add(1018);
        if (mode >= 10 && online && !net.IsHost())
            bar.Add(3665);
        else
        {
            if (lower) bar.Add(1012);
            if (raise)
                bar.Add(1016);
            else if (training == 1)
                bar.Add(1150);
        }
        bar.Add(1099);
        // This can be the sixth entry, after the opening text, 1018, 1012, 1016 and 1099; the
        // closing 1014 then no longer fits.
        if (mode < 10 && CanAssignSelectedLeaf()) bar.Add(1068);
        break;
    }
    case 3:
    case 8:
    {
        if (!hero) break;
        uint32_t cost = 0;
        const int32_t training = GetTrainingCost(hero, cost);
        UpdatePointsDisplay(int32_t(cost), 0, false, training);
        if (training == 1) bar.Add(1150);
        CMenuItemSkills* list = AsSkills(item);
        const int32_t row = list && list->GetCount() > 0 ? list->GetSelectedValue() : -1;
        if ((mode == 3 && row >= 0) || mode == 8) bar.Add(1099);
        CMenuItemOutfits* outfits = AsOutfits(FindItem("outfit_list"));
        // Negative rows stand for skins, counting down from -1: row -1 is skin 0 and row -3 is
        // skin 2.
        if (row < 0 && list && outfits && hero->IsSkinUnlocked(-1 - row))
        {
            if (named) bar.Add(1020);
            bar.Add(-1 - row < int32_t(hero->CountSkins()) ? 3637 : 3638);
        }
        break;
    }
    case 4:
    {
        bar.Add(1018);
        CMenuItemList* list = FindList(this, "equipment_inv");
        const int32_t row = list && list->GetCount() > 0 ? list->GetSelectedValue() : -1;
        const SMenuInventoryEntry& entry = FindMenuInventoryRowEntry(row);
        if (entry.m_item.IsValid())
        {
            bar.Add(3640);
            bar.Add(entry.m_pWearer ? 1030 : 1020);
        }
        // Text 1061 needs two things QueueItemUse also demands: no named team and a hero with an
        // actor.
        if (!named && hero && FindHeroRecord(this, hero)) bar.Add(1061);
        break;
    }
    case 5:
    case 9:
        bar.Add(1099);
        break;
    case 11:
    {
        uint32_t cost = 0;
        const int32_t training = GetTrainingCost(hero, cost);
        CMenuItemList* roster = FindList(this, "myteam_roster_list");
        const int32_t row = roster ? roster->GetSelectedIndex() : -1;
        const bool accepted = roster && row >= 0 && row < roster->GetCount() && roster->IsRowEnabled(row);
        UpdatePointsDisplay(int32_t(cost), 0, accepted && training != 0, training);
        if (named && accepted && training != 0) bar.Add(online && !net.IsHost() ? 3665 : 1011);
        break;
    }
    default:
        break;
    }
    if (closing && !bar.IsFull()) bar.Add(1014);
    // Every field is written, used or not, so that no text from an earlier focus stays behind.
    for (int32_t i = 0; i < STeamHelpBar::kEntries; ++i)
        SetDescText(i, bar.Get(i));
    CNetMenuManager& menus = GetNetMenuManager();
    if (flow && menus.GetPlayerMenuState(net.GetLocalPlayerId()) == 2)
    {
        // Waiting in the menu pause: only the way back (and on the host the remove entry).
        bar.Clear();
        bar.AddJoined("$MENU_BACK ", 2013, 32);
        for (int32_t i = 0; i < STeamHelpBar::kEntries; ++i)
            SetDescText(i, i == 0 ? bar.Get(0) : "");
        if (net.IsHost())
        {
            // A second bar only joins the token and its text, while mHelpBar keeps just the way
            // back. The result goes to field 2 and field 1 stays empty.
            STeamHelpBar host;
            host.AddJoined("$MENU_OTHER ", 4120, 32);
            SetDescText(2, host.Get(0));
        }
    }
    UpdateDescriptions();
}
