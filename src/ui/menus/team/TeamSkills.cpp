// The team menu's skill panels: raising and lowering skills with points or money, the
// price of a bought level, putting powers on the buttons' power slots, the outfit panel
// and the automatic point spending switch.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "characters/AutoSpend.h"
#include "characters/CharacterRecord.h"
#include "characters/Characters.h"
#include "characters/StatsData.h"
#include "characters/TalentSystem.h"
#include "characters/items/InventorySystem.h"
#include "core/data/Strings.h"
#include "game/session/GameObject.h"
#include "online/NetMenuManager.h"
#include "online/session/NetPlayManager.h"
#include "ui/menus/ListSkills.h"
#include "ui/menus/MenuMgr.h"
#include "input/Input.h"
#include "ui/menus/PopupDialog.h"
#include "ui/menus/team/MenuTeam.h"
#include "ui/menus/team/TeamInternal.h"

using namespace TeamMenu;

// Adds up one price per point, with the power of three growing at each step. For level 5, one
// level already bought and two points, the terms are 400 * 3 + 1000 = 2200 and 400 * 9 + 1000 =
// 4600, so the result is 6800. Fewer than one point costs nothing.
uint32_t ComputeTrainingCost(int32_t level, int32_t bought, int32_t points)
{
    if (points < 1) return 0;
    uint64_t total = 0;
    for (int32_t k = 0; k < points; ++k)
    {
        const float term = float(level - 1) * 100.0f * std::pow(3.0f, float(bought + k)) + 1000.0f;
        // The negated test also catches NaN, which a plain >= would let through. At level 1 an
        // overflowing power gives zero times infinity, and converting that to an integer would be
        // undefined.
        if (!(term < 4294967296.0f)) return kTrainingCostSaturated;
        // The sum is kept in 64 bits so that adding a term just under the 32-bit limit can't wrap
        // before the saturation test below.
        total += uint64_t(std::trunc(term));
        if (total >= uint64_t(kTrainingCostSaturated)) return kTrainingCostSaturated;
    }
    return uint32_t(total);
}

// Returns 1 when the purchase can go ahead, -1 when the purse is too small and 0 when nothing is
// for sale. The cost is cleared first, so it stays 0 on the early exits that set no price.
// RaiseOrLowerSkill and BuyLevelOrOutfit both go on only with a result of at least 1.
int32_t CMenuTeam::GetTrainingCost(const SCharacterRecord* hero, uint32_t& cost) const
{
    cost = 0;
    const int32_t mode = m_iCurrentMode;
    if (mode == 11)
    {
        CMenuItemList* roster = FindList(this, "myteam_roster_list");
        if (!roster || !roster->AsListBox()) return 0;
        const int32_t value = roster->GetSelectedValue();
        if (value == 1)
        {
            const int32_t team = hero && hero->m_pStats ? int32_t(hero->m_pStats->GetTeamExperience()) : 0;
            // Limits the figure to 0 through 50: 73 becomes 50 and -5 becomes 0.
            cost = uint32_t(team < 0 ? 0 : (team > 50 ? 50 : team));
            return 1;
        }
        return value < 0 ? 1 : 0;
    }
    if (!hero) return 0;
    const uint32_t money = GetInventorySystem().GetMoney(uint32_t(hero->GetControllingPlayer(false)));
    const STeamMenuShared& shared = GetTeamMenuShared();
    const SSkillTree& tree = GetTeamSkillTree();
    CMenuItemSkills* list = GetSkillListForMode(mode);
    // A mode without a skill list of its own falls back to the focused item, provided that is a
    // skill list.
    if (!list) list = AsSkills(GetFocusItem());
    if (!list || list->GetCount() < 1 || !shared.mHero) return 0;
    const int32_t v = list->GetSelectedValue();
    if (!tree.IsLeaf(v)) return 0;
    const CSkillLeaf& leaf = tree.m_aLeaves[v];
    char pips[64];
    // Only the success of this call matters here; the text written to the buffer is dropped.
    if (!leaf.BuildLevelPips(hero, FindHeroRecord(this, hero), pips, int32_t(sizeof(pips)))) return 0;
    const ITalent* talent = leaf.GetSkill();
    if (!talent || IsSingleLevel(talent)) return 0;
    if (mode == 2 || mode == 6 || mode == 7)
    {
        const int32_t points = leaf.GetPointCostAt(hero, uint8_t(leaf.GetLevel(hero)));
        // A level that needs no points is free: the result is 1 and the cost stays 0, without a
        // look at the purse.
        if (points < 1) return 1;
        cost = ComputeTrainingCost(hero->GetEffectiveLevel(), GetBoughtLevels(hero), points);
    }
    else
        cost = uint32_t(leaf.GetLevel(hero) + 1) * 1000u;
    // A saturated price is never affordable.
    return cost == kTrainingCostSaturated || money < cost ? -1 : 1;
}

// Runs only while the mode's own skill list has the focus. The order of the tests sets the
// priority: assigning a power, then raising or lowering, then the details view, then back. Each
// branch returns, so one call carries out at most one of them.
void CMenuTeam::HandleSkillInput()
{
    const int32_t mode = m_iCurrentMode;
    CMenuItemSkills* list = GetSkillListForMode(mode);
    if (!list || GetFocusItem() != list) return;
    CMenuMgr& menus = GetMenuMgr();
    const uint32_t pressed = menus.PollMenuActions(0, -1);
    const uint32_t held = menus.GetMenuHeldActionsFor(-1);
    if ((mode == 2 || mode == 7) && (pressed & kActDrop))
    {
        StartPowerAssignment();
        return;
    }
    if (GetTeamMenuShared().mHero && (pressed & (kActAccept | kActSubtract)))
    {
        RaiseOrLowerSkill(pressed);
        return;
    }
    // The details view lasts as long as its button is held: mode 2 becomes 7 and mode 10 becomes
    // 12, and letting go reverses that. Waiting for a running transition keeps the mode from
    // flipping halfway through one.
    if (!IsModeTransitionActive())
    {
        const bool details = (held & kActDetails) != 0;
        if ((mode == 2 || mode == 10) && details)
        {
            SetMode(mode == 2 ? 7 : 12);
            return;
        }
        if ((mode == 7 || mode == 12) && !details)
        {
            SetMode(mode == 7 ? 2 : 10);
            return;
        }
    }
    if (pressed & kActBack) ChangeMode(PopMode());
}

// Accept tries talent points first and turns to money only if the points fall short or the leaf
// can't be raised that way. Subtract gives points back. In each case SetTalentLevel must succeed
// before points or money change, so a refused level costs nothing.
void CMenuTeam::RaiseOrLowerSkill(uint32_t pressed)
{
    STeamMenuShared& shared = GetTeamMenuShared();
    SCharacterRecord* hero = shared.mHero;
    CNetPlayManager& net = GetNetPlayManager();
    // In an online session a player who isn't the host can't change the team character's skills
    // here.
    if (!hero || (net.HasState(2) && !net.IsHost() && hero == TeamCharacter())) return;
    const SSkillTree& tree = GetTeamSkillTree();
    const int32_t v = GetSelectedLeaf(nullptr);
    if (!tree.IsLeaf(v)) return;
    const CSkillLeaf& leaf = tree.m_aLeaves[v];
    const ITalent* talent = leaf.GetSkill();
    char parent[64] = {};
    // A talent that names a parent isn't changed directly from this list.
    if (!talent || (talent->GetParent(parent, int32_t(sizeof(parent))) && parent[0])) return;
    const uint16_t id = leaf.GetSkillInfo();
    const bool single = IsSingleLevel(talent);
    bool raise = leaf.CanRaise(hero);
    bool lower = leaf.CanLower(hero);
    if (single)
    {
        // A single-level talent can't be lowered, and once learned it can't be raised either.
        lower = false;
        if (leaf.GetLevel(hero) > 0) raise = false;
    }
    CAttributes& attributes = hero->m_attributes;
    int32_t points = attributes.GetTalentPoints();
    const int32_t learned = attributes.GetTalentLevel(id);
    const int32_t mode = m_iCurrentMode;
    int32_t training = 0;
    uint32_t cost = 0;
    // In modes 10 to 12 skills can only go up, and only with points: training stays 0, which also
    // shuts the money branch.
    if (mode >= 10 && mode <= 12)
        lower = false;
    else
        training = GetTrainingCost(hero, cost);
    CMenuMgr& menus = GetMenuMgr();
    if (pressed & kActAccept)
    {
        const int32_t need = leaf.GetPointCost(hero, false);
        if (points >= need && raise)
        {
            if (!attributes.SetTalentLevel(id, uint8_t(learned + 1))) return;
            menus.PlayUISound(4);
            // Changes the local copy only; the new total is stored at the end of the method.
            points -= need;
            // The game hears of the learned skill (its one-time hint about three powers).
            GetGameObject().ShowTalentHint(hero);
            if (net.HasState(2)) shared.mSlotDirtyMask |= 1u << (shared.mSelPlayer & 3u);
        }
        else if (training >= 1)
        {
            // Bought with money: the price was checked against the purse.
            const uint32_t player = uint32_t(hero->GetControllingPlayer(false));
            CInventorySystem& inventory = GetInventorySystem();
            const uint32_t money = inventory.GetMoney(player);
            // The purse is compared before the level is set, so no level is granted unpaid and the
            // unsigned subtraction below can't wrap.
            if (money < cost || !attributes.SetTalentLevel(id, uint8_t(learned + 1))) return;
            menus.PlayUISound(4);
            inventory.SetMoney(player, money - cost);
            if (NetFlowRuns()) GetNetMenuManager().SendMoney(int32_t(player));
            // The count feeds the exponent in ComputeTrainingCost, so each purchase makes the next
            // one dearer. For a level 5 hero and a one-point skill, the price goes from 1400 to
            // 2200 after the first.
            if (mode == 2 || mode == 6 || mode == 7) SetBoughtLevels(hero, GetBoughtLevels(hero) + 1);
        }
        else
            return;
    }
    else if (pressed & kActSubtract)
    {
        int32_t refund = leaf.GetPointCost(hero, true);
        int32_t target = learned - 1;
        if (single && leaf.GetLevel(hero) > 0)
        {
            refund = leaf.GetPointCostAt(hero, 0);
            target = 0;
        }
        else if (target < 0)
            return;
        if (!lower || !attributes.SetTalentLevel(id, uint8_t(target))) return;
        menus.PlayUISound(4);
        points += refund;
    }
    else
        return;
    // The clamp comes before the narrowing, because a negative total would turn into a large
    // unsigned one. After a purchase with money the total is written back unchanged.
    attributes.SetTalentPoints(uint16_t(points < 0 ? 0 : points));
    AfterSkillChange(id);
}

// Dependent skills are put right before Refresh, so the panels are redrawn from the final levels.
// Only slots 0 to 3 have bits in the two masks; slot 2, for example, sets the value 4 in both.
void CMenuTeam::AfterSkillChange(uint16_t id)
{
    STeamMenuShared& shared = GetTeamMenuShared();
    FixDependentSkills(id);
    if (shared.mSelPlayer < 4)
    {
        shared.mSlotTouchedMask |= 1u << shared.mSelPlayer;
        shared.mSlotDirtyMask |= 1u << shared.mSelPlayer;
    }
    Refresh();
    OnFocusChange(-1, nullptr);
}

// AssignLeafToPowerSlot makes the same demands of hero, leaf, name and level, so a leaf that
// passes here won't be refused there for one of these reasons.
bool CMenuTeam::CanAssignSelectedLeaf() const
{
    const SCharacterRecord* hero = GetTeamMenuShared().mHero;
    const SSkillTree& tree = GetTeamSkillTree();
    const int32_t v = GetSelectedLeaf(nullptr);
    if (!hero || !tree.IsLeaf(v)) return false;
    const CSkillLeaf& leaf = tree.m_aLeaves[v];
    const ITalent* talent = leaf.GetSkill();
    return talent && talent->GetName() && talent->GetName()[0] && leaf.GetLevel(hero) > 0;
}

// Talents of type 0 or 1 belong on slot 3 and type 3 on slot 2, so those are placed at once. For
// other types the slot stays -1 and mode 6 waits for the player to press a button.
void CMenuTeam::StartPowerAssignment()
{
    CMenuMgr& menus = GetMenuMgr();
    if (!CanAssignSelectedLeaf())
    {
        menus.PlayUISound(7);
        return;
    }
    menus.PlayUISound(6);
    const int32_t leaf = GetSelectedLeaf(nullptr);
    const ITalent* talent = GetTeamSkillTree().m_aLeaves[leaf].GetSkill();
    const int32_t kind = talent ? talent->GetType() : -1;
    int32_t slot = -1;
    if (kind == 0 || kind == 1)
        slot = 3;
    else if (kind == 3)
        slot = 2;
    if (slot < 0)
    {
        SetAssignLeaf(leaf);
        OnFocusChange(-1, nullptr);
        ChangeMode(6);
        return;
    }
    AssignLeafToPowerSlot(leaf, slot);
    BuildSkillLeaves(true);
    ChangeMode(6);
    SetSlotFx(slot, "ui/models/m_team_skill_assigned", 1.0f);
    // While this state is set, HandleAssignInput ignores the buttons, so the confirmation can't be
    // interrupted by another assignment.
    mFeedbackState = 2;
    mFeedbackEndTime = menus.GetMenuTime() + 1.0f;
}

void CMenuTeam::HandleAssignInput()
{
    // Input counts only when no confirmation is showing and a leaf is waiting to be placed.
    if (mFeedbackState != kNoMode || !GetTeamSkillTree().IsLeaf(mAssignLeaf)) return;
    const uint32_t pressed = GetMenuMgr().PollMenuActions(0, -1);
    const int32_t slot = AssignByButtons(pressed);
    if (slot >= 0)
        ShowSkillAssigned(slot);
    else if (pressed & kActBack)
        CancelAssign();
}

// Returns the slot that took the power, or -1. Buttons pressed together are handled in slot order
// and the highest successful slot is returned. With A, B, C on the slots, accept and subtract
// together first put P on slot 0, then swap it to slot 2, leaving C, B, P.
int32_t CMenuTeam::AssignByButtons(uint32_t pressed)
{
    // The position in this array is the slot number that the button stands for.
    static constexpr uint32_t kSlotActions[3] = {kActAccept, kActSmash, kActSubtract};
    int32_t result = -1;
    bool tried = false;
    for (int32_t slot = 0; slot < 3; ++slot)
    {
        if (!(pressed & kSlotActions[slot])) continue;
        tried = true;
        if (AssignLeafToPowerSlot(mAssignLeaf, slot)) result = slot;
    }
    if (tried && result < 0) ResendTeamCharacter();
    return result;
}

void CMenuTeam::CancelAssign()
{
    GetMenuMgr().PlayUISound(5);
    for (int32_t slot = 0; slot < 3; ++slot)
        SetSlotFx(slot, nullptr, -1.0f);
    mAssignLeaf = -1;
    OnFocusChange(-1, nullptr);
    // Leads to mode 2 even if the assignment was started from the details view, mode 7.
    ChangeMode(2);
}

// Keeps a power from sitting on two slots by swapping. With A on slot 0 and B on slot 1, putting A
// on slot 1 moves B to slot 0. A power that was on no slot simply replaces the one there, and one
// already in place stays put.
bool CMenuTeam::AssignLeafToPowerSlot(int32_t leaf, int32_t slot)
{
    SCharacterRecord* hero = GetTeamMenuShared().mHero;
    const SSkillTree& tree = GetTeamSkillTree();
    const ITalent* talent = tree.IsLeaf(leaf) ? tree.m_aLeaves[leaf].GetSkill() : nullptr;
    const char* name = talent ? talent->GetName() : nullptr;
    if (!hero || !talent || slot < 0 || slot >= SCharacterRecord::kPowerSlots ||
        tree.m_aLeaves[leaf].GetLevel(hero) <= 0 || !name || !name[0])
    {
        ResendTeamCharacter();
        return false;
    }
    const uint32_t old = hero->FindPowerSlot(name);
    // The displaced name is copied out before the slot is overwritten, since the swap below still
    // needs it.
    char previous[64];
    std::snprintf(previous, sizeof(previous), "%s", hero->GetPowerName(slot));
    hero->SetPowerName(slot, name);
    // A result of kPowerSlots or more means the power was on no slot, so there is nowhere to move
    // the displaced one.
    if (old < uint32_t(SCharacterRecord::kPowerSlots) && int32_t(old) != slot)
        hero->SetPowerName(int32_t(old), previous);
    return true;
}

void CMenuTeam::ShowSkillAssigned(int32_t slot)
{
    CMenuMgr& menus = GetMenuMgr();
    menus.PlayUISound(6);
    Refresh();
    // Effects on all three button slots are cleared first, so that only the newly filled one is
    // highlighted.
    for (int32_t s = 0; s < 3; ++s)
        SetSlotFx(s, nullptr, -1.0f);
    SetSlotFx(slot, "ui/models/m_team_skill_assigned", 1.0f);
    OnFocusChange(-1, nullptr);
    mFeedbackState = 2;
    mFeedbackEndTime = menus.GetMenuTime() + 0.85f;
}

// Accept and the outfit mark take priority over switching between modes 3 and 8, and back comes
// last. The transition state is read once at the top, so both mode tests in a call go by the same
// answer.
void CMenuTeam::HandleOutfitInput()
{
    CMenuMgr& menus = GetMenuMgr();
    const uint32_t pressed = menus.PollMenuActions(0, -1);
    const bool details = (menus.GetMenuHeldActionsFor(-1) & kActDetails) != 0;
    const int32_t mode = m_iCurrentMode;
    CMenuItemList* outfits = FindList(this, "outfit_list");
    const bool transition = IsModeTransitionActive();
    if (!transition && details && mode == 8 && outfits && outfits->GetSelectedIndex() < 0) SetMode(3);
    if (pressed & kActAccept)
    {
        const bool mouse = GetInput().IsMouseAssigned() && (GetInput().GetMousePressedMask() & kActAccept);
        // A mouse click buys only when the outfit list has the focus, while accept from another
        // device goes through regardless. Either way the press is used up.
        if (!mouse || GetFocusItem() == outfits) BuyLevelOrOutfit();
        return;
    }
    if (pressed & kActOther)
    {
        ToggleOutfitMark();
        return;
    }
    if (!transition)
    {
        CMenuItemSkills* focused = AsSkills(GetFocusItem());
        // The mode is read again instead of using the copy above, because SetMode(3) may have run
        // in between.
        if (m_iCurrentMode == 3 && details && focused && focused->GetSelectedIndex() >= 0)
        {
            SetMode(8);
            return;
        }
        if (m_iCurrentMode == 8 && !details)
        {
            SetMode(3);
            return;
        }
    }
    if (pressed & kActBack) BackToRememberedMode();
}

// One list holds two kinds of rows: values from 0 up are skill leaves to be bought with money, and
// negative values are outfits.
void CMenuTeam::BuyLevelOrOutfit()
{
    STeamMenuShared& shared = GetTeamMenuShared();
    SCharacterRecord* hero = shared.mHero;
    CMenuItemSkills* list = AsSkills(GetFocusItem());
    if (!hero || !list || list->GetCount() < 1) return;
    const int32_t v = list->GetSelectedValue();
    CMenuMgr& menus = GetMenuMgr();
    const SSkillTree& tree = GetTeamSkillTree();
    if (v >= 0)
    {
        if (!tree.IsLeaf(v)) return;
        const uint16_t id = tree.m_aLeaves[v].GetSkillInfo();
        uint32_t cost = 0;
        if (GetTrainingCost(hero, cost) < 1) return;
        const uint32_t player = uint32_t(hero->GetControllingPlayer(false));
        CInventorySystem& inventory = GetInventorySystem();
        const uint32_t money = inventory.GetMoney(player);
        // Nothing is paid unless the level was accepted, and the level isn't tried unless the
        // purse covers the price.
        if (money < cost || !hero->m_attributes.SetTalentLevel(id, uint8_t(hero->m_attributes.GetTalentLevel(id) + 1)))
            return;
        inventory.SetMoney(player, money - cost);
        menus.PlayUISound(4);
        if (NetFlowRuns())
        {
            GetNetMenuManager().SendMoney(int32_t(player));
            shared.mSlotDirtyMask |= 1u << (shared.mSelPlayer & 3u);
        }
        AfterSkillChange(id);
        return;
    }
    // Maps -1 to skin 0, -2 to skin 1 and so on, which leaves the values from 0 up free for
    // leaves.
    const int32_t skin = -1 - v;
    if (!(shared.mStaticFlags & STeamMenuShared::kNamedTeam))
    {
        GetPopupDialog().ShowTimed(GetStrings().Get(3644), -1.0f, 0, false);
        return;
    }
    if (!hero->IsSkinUnlocked(skin))
    {
        menus.PlayUISound(7);
        return;
    }
    // Choosing the outfit already worn toggles its mark instead of assigning the hero again.
    if (int32_t(hero->m_uSkinIndex) == skin)
    {
        ToggleOutfitMark();
        return;
    }
    hero->m_uSkinIndex = uint8_t(skin);
    if (CMenuItemOutfits* outfits = AsOutfits(FindItem("outfit_list"))) outfits->SetCurrentOutfit(hero);
    // The pending hero is saved around AssignSlotHero and put back afterwards, so that changing an
    // outfit leaves a waiting hero choice as it was.
    const int32_t pendingPlayer = mPendingHeroPlayer;
    const handle_str<0> pendingName = mPendingHeroName;
    AssignSlotHero(shared.mSelPlayer, hero->m_name.c_str(), true, false, false);
    mPendingHeroPlayer = pendingPlayer;
    mPendingHeroName = pendingName;
    if (GetNetPlayManager().HasState(2))
    {
        shared.mSlotDirtyMask |= 1u << (shared.mSelPlayer & 3u);
        GetNetMenuManager().SendOutfitChange(int32_t(shared.mSelPlayer & 3u), skin);
        mNetHoldTime = 0.75f;
    }
}

// Returns true only if a mark changed. Marks cover skins 0 to 3, that is, row values -1 to -4.
// Setting a mark needs an unlocked skin, but clearing one does not.
bool CMenuTeam::ToggleOutfitMark()
{
    CMenuItemOutfits* outfits = AsOutfits(FindItem("outfit_list"));
    CMenuItemSkills* list = AsSkills(GetFocusItem());
    const SCharacterRecord* hero = GetTeamMenuShared().mHero;
    if (!outfits || !list || list->GetCount() < 1) return false;
    const int32_t v = list->GetSelectedValue();
    if (v >= 0) return false;
    const int32_t skin = -1 - v;
    if (skin >= 4) return false;
    if (outfits->IsSkinMarked(skin))
        outfits->UnmarkSkin(skin);
    else if (hero && hero->IsSkinUnlocked(skin))
        outfits->MarkSkin(skin);
    else
        return false;
    GetMenuMgr().PlayUISound(4);
    BuildSkillLeaves(true);
    OnFocusChange(-1, nullptr);
    return true;
}

void CMenuTeam::ToggleAutoSpend()
{
    SCharacterRecord* hero = GetTeamMenuShared().mHero;
    if (!hero || !hero->m_pStats) return;
    GetMenuMgr().PlayUISound(6);
    // Steps the stored mode by two, so 0 becomes 2 and the points are spent at once. A stored 1 or
    // 2 gives 3 or 4, which is reset to 0, switching it off.
    int32_t mode = int32_t(hero->m_pStats->GetAutoSpendMode()) + 2;
    if (mode <= 2)
    {
        GetAutoSpend().SpendTalentPoints(hero, true, true, false);
        Refresh();
        GetGameObject().SetRuntimeFlag6(false);
    }
    else
        mode = 0;
    hero->m_pStats->SetAutoSpendMode(uint8_t(mode));
    OnFocusChange(-1, nullptr);
}

// A negative mode stands for the current one. Each list mode shares its filter with its details
// view: 2 with 7, 3 with 8 and 5 with 9. Modes not listed show every talent.
bool CMenuTeam::IsTalentShownInMode(const ITalent* talent, const SCharacterRecord* hero, int32_t mode) const
{
    if (!talent) return false;
    if (mode < 0) mode = m_iCurrentMode;
    const int32_t type = talent->GetType();
    switch (mode)
    {
    case 2:
    case 7:
        return type != 4 && type != 5;
    case 3:
    case 8:
    {
        const int32_t skin = talent->GetSkin();
        const CMenuItemOutfits* outfits = AsOutfits(FindItem("outfit_list"));
        // Without an outfit list in the menu the limit on the skin count is dropped, but the skin
        // must still be unlocked.
        return skin >= 0 && hero && hero->IsSkinUnlocked(skin) && (!outfits || skin < int32_t(hero->CountSkins()));
    }
    case 5:
    case 9:
        return type == 5;
    default:
        return true;
    }
}
