// The team menu's panels: the refresh of every panel, the hero header, the skill leaves of
// the shown hero, the description texts, the statistics bars, the team details and the
// equipment list, and the lowering of skills whose requirements a change broke.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "actors/Actor.h"
#include "actors/ActorPlayerControl.h"
#include "characters/CharacterRecord.h"
#include "characters/Characters.h"
#include "characters/Requirements.h"
#include "characters/StatsData.h"
#include "characters/TalentSystem.h"
#include "characters/TalentValues.h"
#include "characters/TeamBonus.h"
#include "characters/items/InventorySystem.h"
#include "combat/CombatSystem.h"
#include "core/data/Strings.h"
#include "game/session/GameObject.h"
#include "game/session/GameState.h"
#include "online/NetMenuManager.h"
#include "online/session/NetPlayManager.h"
#include "powerups/EntityPowerups.h"
#include "ui/menus/ListSkills.h"
#include "ui/menus/MenuInventoryList.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/team/MenuTeam.h"
#include "ui/menus/team/TeamInternal.h"

namespace TeamMenu
{
// Null when the menu or the item is missing or the item is not a list, so callers need to test
// only this one pointer.
CMenuItemList* FindList(const CMenu* menu, const char* name)
{
    CMenuItem* item = menu ? menu->FindItem(name) : nullptr;
    return item ? item->AsList() : nullptr;
}

// Goes down the item types one step at a time and gives null at the first step that does not fit,
// so a null item or any other kind of item can be passed in.
CMenuItemSkills* AsSkills(CMenuItem* item)
{
    CMenuItemList* list = item ? item->AsList() : nullptr;
    CMenuItemListBox* box = list ? list->AsListBox() : nullptr;
    return box ? box->AsSkills() : nullptr;
}

CMenuItemOutfits* AsOutfits(CMenuItem* item)
{
    CMenuItemList* list = item ? item->AsList() : nullptr;
    CMenuItemListBox* box = list ? list->AsListBox() : nullptr;
    return box ? box->AsOutfits() : nullptr;
}

// Types 0 and 1 are the single-level ones; BuildSkillDescription treats the same two apart when it
// picks the level text. Null counts as not single-level.
bool IsSingleLevel(const ITalent* talent)
{
    return talent && (talent->GetType() == 0 || talent->GetType() == 1);
}

// May be null. Callers compare the pointer with mHero to learn whether the menu is showing the
// team itself and not one of its heroes.
SCharacterRecord* TeamCharacter()
{
    return GetCharacters().GetRecordByName("team_character", -1);
}

// The rule for what gets a leaf. FillStatsList spells out the same conditions for its talent rows,
// so a change here belongs there too.
bool IsPanelTalent(const CMenuTeam& menu, const ITalent* talent, const SCharacterRecord* hero)
{
    return talent && !talent->IsFightStyle() && !talent->IsHidden() &&
           menu.IsTalentShownInMode(talent, hero, -1);
}

bool NetFlowRuns()
{
    return GetNetPlayManager().HasState(4);
}

bool AnyPlayerLoaded()
{
    return GetNetMenuManager().AnyPlayerLoaded();
}

int32_t GetBoughtLevels(const SCharacterRecord* hero)
{
    return hero && hero->m_pStats ? int32_t(hero->m_pStats->GetShopCount3()) : 0;
}

// The count is stored in one byte, so it is clamped first; without that, 256 would be stored as 0.
void SetBoughtLevels(SCharacterRecord* hero, int32_t count)
{
    if (hero && hero->m_pStats) hero->m_pStats->SetShopCount3(uint8_t(count < 0 ? 0 : (count > 255 ? 255 : count)));
}

// Sends the sheet only while the team itself is the shown hero and net play is in state 2; in
// every other case the call does nothing.
void ResendTeamCharacter()
{
    SCharacterRecord* team = TeamCharacter();
    if (!team || GetTeamMenuShared().mHero != team || !GetNetPlayManager().HasState(2)) return;
    GetNetMenuManager().SendHeroSheet(int32_t(team->m_uTableIndex), "team_character", true, false);
}
} // namespace TeamMenu

using namespace TeamMenu;

// Fills the first two %d of a text from the string table without using it as a printf format, so a
// text with other codes cannot read arguments that do not exist. With 3 and 4, "a %d b %d" becomes
// "a 3 b 4"; a third %d and every other % are copied as they are. The result is cut to the buffer
// and always terminated.
void FillTwoNumbers(const char* text, int32_t a, int32_t b, char* out, int32_t size)
{
    if (!out || size < 1) return;
    int32_t at = 0, filled = 0;
    const int32_t numbers[2] = {a, b};
    for (const char* p = text ? text : ""; *p && at + 1 < size; ++p)
    {
        if (p[0] == '%' && p[1] == 'd' && filled < 2)
        {
            char number[16];
            std::snprintf(number, sizeof(number), "%d", int(numbers[filled++]));
            for (const char* n = number; *n && at + 1 < size; ++n)
                out[at++] = *n;
            // Steps onto the d; the loop's own step then moves past it.
            ++p;
            continue;
        }
        out[at++] = *p;
    }
    out[at] = 0;
}


namespace
{
// The buffer must already hold a terminated text. What does not fit is cut off, and a full buffer
// stays as it is.
void Append(char* out, int32_t size, const char* text)
{
    const size_t have = std::strlen(out);
    if (int32_t(have) + 1 < size) std::snprintf(out + have, size_t(size) - have, "%s", text);
}

// A row takes a colour of the menu colour table.
void ColorRow(CMenuItemList* list, int32_t row, uint32_t color)
{
    // A colour missing from the table leaves the row in the colour it has.
    if (const float* rgba = GetMenuMgr().GetColor(color, 1.0f, 1.0f))
    {
        const float c[4] = {rgba[0], rgba[1], rgba[2], rgba[3]};
        list->SetRowColor(row, c);
    }
}

const char* Text(uint16_t id)
{
    const char* text = GetStrings().Get(id);
    return text ? text : "";
}
} // namespace

// Several modes share one list: 2, 6 and 7 use the hero's skills, 3 and 8 the outfits, and every
// other mode falls to the team's own list. Null if the item does not exist or is no skills list.
CMenuItemSkills* CMenuTeam::GetSkillListForMode(int32_t mode) const
{
    const char* name = "myteam_skill_list";
    if (mode == 2 || mode == 6 || mode == 7)
        name = "skill_list";
    else if (mode == 3 || mode == 8)
        name = "outfit_list";
    return AsSkills(FindItem(name));
}

// Looks at the given item, or at the focused one for null, and turns to the mode's list if that is
// no skills list. The row's value is an index into the shared tree, checked before it is handed
// out; -1 stands for no list, no rows, no hero or a stale value.
int32_t CMenuTeam::GetSelectedLeaf(CMenuItem* item) const
{
    CMenuItemSkills* list = AsSkills(item ? item : GetFocusItem());
    if (!list) list = GetSkillListForMode(m_iCurrentMode);
    if (!list || list->GetCount() < 1 || !GetTeamMenuShared().mHero) return -1;
    const int32_t v = list->GetSelectedValue();
    return GetTeamSkillTree().IsLeaf(v) ? v : -1;
}

// ---------------------------------------------------------------------------------------
// The refresh

void CMenuTeam::Refresh()
{
    STeamMenuShared& shared = GetTeamMenuShared();
    // Has to come first: it recomputes the team's talent values and applies the stats to the
    // party, and the header and panels below read those results.
    UpdateTeamPreview();
    // All four players are offered, but UpdateHeroHeader writes only for the record that is the
    // shown hero.
    for (int32_t player = 0; player < 4; ++player)
        UpdateHeroHeader(PlayerRecord(player), player);
    AttachRosterModels(false);
    if (shared.mHero)
        if (CMenuItemText* money = FindText("money"))
        {
            char line[16];
            // 16 bytes hold any 32-bit amount, which has at most ten digits. The money is that of
            // the player who controls the shown hero.
            std::snprintf(line, sizeof(line), "%u",
                          GetInventorySystem().GetMoney(uint32_t(shared.mHero->GetControllingPlayer(false))));
            money->SetText(line);
        }
    const int32_t mode = m_iCurrentMode;
    // The team's logo while a party hero is in its roster (an online team without a
    // roster keeps what it shows).
    const STeamRecord* team = GetGameObject().GetSavedState();
    if (team && !(GetNetPlayManager().HasState(2) && team->IsRosterEmpty()))
        ShowTeamLogoModel(this, team->CountPartyInRoster());
    // Fewer than three roster heroes in the team hide the logo, but only in modes 0 to 9 and 13;
    // elsewhere, such as in modes 10 to 12, it is shown whatever the count.
    if (CMenuItem* logo = FindItem("logo"))
        logo->SetHidden(CountRosterHeroesInTeam() < 3 && ((mode >= 0 && mode <= 9) || mode == 13));
    switch (mode)
    {
    case 2:
    case 3:
    case 7:
    case 8:
        BuildSkillLeaves(true);
        break;
    case 4:
        RebuildEquipment();
        break;
    case 5:
    case 9:
        FillStatsList();
        break;
    case 11:
        // Mode 11 fills the roster and the team's level bar first, then goes on to the header and
        // leaves it shares with modes 10 and 12.
        FillTeamDetails();
        [[fallthrough]];
    case 10:
    case 12:
        UpdateHeroHeader(TeamCharacter(), -1);
        BuildSkillLeaves(true);
        break;
    default:
        break;
    }
    if (mode != 1) SetNameSelected(PlayerRecord(shared.mSelPlayer));
    // Comes last because it reads the selected row and the leaves that the cases above have just
    // rebuilt.
    UpdateDescription(nullptr);
}

void CMenuTeam::UpdateTeamPreview()
{
    STeamMenuShared& shared = GetTeamMenuShared();
    if (SCharacterRecord* team = TeamCharacter()) team->RecomputeTalentValues(nullptr);
    bool created = false;
    if (!mPreviewActors[0] && !mPreviewActors[1] && !mPreviewActors[2] && !mPreviewActors[3])
    {
        RebuildPreviewActors();
        created = mPreviewActors[0] || mPreviewActors[1] || mPreviewActors[2] || mPreviewActors[3];
    }
    if (GetTeamBonus().FindActiveBonus())
    {
        // Restarts the banner: without clearing bit 0 the overlay would take its sound as already
        // played. Every slot is marked dirty so that the bonus reaches the whole party's stats
        // below.
        mBonusBannerFlags = uint8_t(mBonusBannerFlags & ~1u);
        mBonusBannerTime = 4.0f;
        shared.mSlotDirtyMask = ~0u;
    }
    bool changed = false;
    CActor* party[4] = {};
    CActor* live[4] = {};
    int32_t count = 0;
    for (int32_t slot = 0; slot < 4; ++slot)
    {
        if (shared.mSlotDirtyMask & (1u << slot))
        {
            shared.mSlotDirtyMask &= ~(1u << slot);
            changed = true;
            created = false;
        }
        // A hero in play stands for itself; one without an actor is played by its stand-in.
        if ((live[slot] = GetActor(GetPlayerActor(slot))) != nullptr)
            party[count++] = live[slot];
        else if (CActor* preview = mPreviewActors[slot])
        {
            // Bound again on every call, since the slot may have come to hold another hero since
            // the last refresh.
            preview->BindPreviewRecord(PlayerRecord(slot));
            party[count++] = preview;
        }
    }
    if (changed)
        SCharacterRecord::ApplyToParty(party, count);
    else if (!created)
        return;
    for (int32_t slot = 0; slot < 4; ++slot)
    {
        CActor* actor = live[slot];
        if (!actor)
        {
            actor = mPreviewActors[slot];
            SCharacterRecord* record = actor ? actor->GetStatRecord() : nullptr;
            // An empty slot has neither an actor nor a record and is passed over. Live heroes skip
            // this branch and go straight to the update of their limits.
            if (!record) continue;
            if (created) record->ApplyToActor(actor, nullptr);
        }
        MarkPowerupStatsDirty(actor);
        actor->RefreshHealthEnergyLimits();
    }
}

void CMenuTeam::UpdateHeroHeader(SCharacterRecord* record, int32_t slot)
{
    (void)slot;
    STeamMenuShared& shared = GetTeamMenuShared();
    // The only filter: callers may pass any record, even null, and just the shown hero changes the
    // header. The slot plays no part in it.
    if (!record || record != shared.mHero) return;
    const int32_t mode = m_iCurrentMode;
    char line[80];
    if (CMenuItemText* name = FindText("name"))
    {
        // In modes 10 to 12 the header stands for the team, so it shows the saved team name and
        // not the record's own.
        const char* shown = mode >= 10 && mode <= 12 ? GetGameObject().GetSavedState()->acTeamName
                                                     : record->GetDisplayName(nullptr);
        std::snprintf(line, sizeof(line), "%s", shown ? shown : "");
        name->SetText(line);
    }
    const int32_t level = record->GetEffectiveLevel();
    if (CMenuItemText* text = FindText("level"))
    {
        std::snprintf(line, sizeof(line), "%d", int(level));
        text->SetText(line);
    }
    CCharacters& characters = GetCharacters();
    int64_t low = 0, high = 0, current = 0;
    // The team has its own level and experience table, so label, bounds and current value all have
    // to come from the same branch; a mix would give a meaningless bar.
    if (record->IsTeamRecord())
    {
        if (CMenuItemText* label = FindText("label_xp")) label->SetText(Text(111));
        const int32_t teamLevel = record->m_pStats ? record->m_pStats->GetTeamLevel() : 1;
        low = characters.GetSecondaryLevelValue(teamLevel);
        high = characters.GetSecondaryLevelValue(teamLevel + 1);
        current = record->m_pStats ? int64_t(record->m_pStats->GetTeamExperience()) : 0;
    }
    else
    {
        if (CMenuItemText* label = FindText("label_xp")) label->SetText(Text(104));
        low = characters.GetExperienceForLevel(level);
        high = characters.GetExperienceForLevel(level + 1);
        current = record->GetExperience();
    }
    uint32_t most = 0;
    characters.GetMaxExperience(&most);
    // The share of the current level already gained: with bounds 1000 and 1500, an experience of
    // 1200 gives 0.4. An empty span, or a level that starts at or beyond the maximum, reads as
    // full and so avoids a division by zero.
    mHeaderXp = high > low && low < int64_t(most) ? float(current - low) / float(high - low) : 1.0f;
    if (CMenuItem* bar = FindItem("xp")) bar->SetValue(mHeaderXp);
}

// Refills the one tree that the lists, the descriptions and the overlays all index. With rows set
// to false only the tree is rebuilt and the list keeps its rows.
void CMenuTeam::BuildSkillLeaves(bool rows)
{
    STeamMenuShared& shared = GetTeamMenuShared();
    CMenuItemSkills* list = GetSkillListForMode(m_iCurrentMode);
    SCharacterRecord* hero = shared.mHero;
    if (!hero || !list) return;
    CActor* source = FindHeroRecord(this, hero);
    // Runs before the filling, since the leaves are appended at the tree's current count.
    ClearHeroPanels();
    SSkillTree& tree = GetTeamSkillTree();
    CTalentSystem& talents = GetTalentSystem();
    const CAttributes& attributes = hero->m_attributes;
    // Talents beyond the tree's capacity get no leaf.
    for (uint32_t i = 0; i < attributes.GetTalentCount() && tree.m_iCount < SSkillTree::kMaxLeaves; ++i)
    {
        const uint16_t id = attributes.GetTalentEntry(i).m_uId;
        if (!IsPanelTalent(*this, talents.GetTalentById(id), hero)) continue;
        tree.m_aLeaves[tree.m_iCount++].Init(hero, source, talents.GetTalentIndex(id));
    }
    // Sorting moves the leaves, so an index is worth keeping only from here on; the list's rows
    // are therefore set afterwards.
    tree.Sort();
    // Records whose leaves the tree now holds.
    GetTeamSkillHero() = hero;
    if (rows) list->SetSkills(tree, hero);
}

// ---------------------------------------------------------------------------------------
// Descriptions

void CMenuTeam::BuildSkillDescription(int32_t form, char* out, int32_t size, const CSkillLeaf& leaf)
{
    // Writes one part of a skill's text: form 0 the name, 1 the description, 2 the current level,
    // 3 the next level with what it requires. Without a skill or hero the buffer is left
    // untouched; past this line it is emptied first, so an empty result means that the part does
    // not apply.
    const ITalent* talent = leaf.GetSkill();
    SCharacterRecord* hero = leaf.GetHero();
    if (!talent || !hero || !out || size < 1) return;
    CActor* actor = FindHeroRecord(this, hero);
    CTalentSystem& talents = GetTalentSystem();
    // A skill that names a known parent is measured by the parent's level; with no parent, or one
    // the talent system does not know, its own id counts.
    uint16_t counted = leaf.GetSkillInfo();
    char parent[64] = {};
    if (talent->GetParent(parent, int32_t(sizeof(parent))) && parent[0])
    {
        const uint16_t id = talents.FindTalentByName(parent);
        if (id != CTalentSystem::kNoTalent) counted = id;
    }
    const int32_t total = hero->m_attributes.GetEffectiveTalentLevel(counted, actor, nullptr);
    out[0] = 0;
    char description[512] = {}, name[64] = {};
    talent->GetDescription(description, int32_t(sizeof(description)));
    leaf.GetDisplayName(name, int32_t(sizeof(name)));
    int32_t shown = total;
    const int32_t kind = talent->GetType();
    if (kind == 0 || kind == 1)
    {
        // The tier of a single-level skill grows by one every 5 hero levels from level 10.
        float tier = (float(hero->GetEffectiveLevel()) - 10.0f) * 0.028571429f;
        // Held between 0 and 1, so heroes below level 10 stay at tier 0 and those above 45 at tier
        // 7. Level 27 gives 17 / 35 * 7 = 3.4 and so tier 3.
        tier = tier < 0.0f ? 0.0f : (tier > 1.0f ? 1.0f : tier);
        shown = int32_t(tier * 7.0f);
    }
    // Level texts and requirements are indexed from 0, so the hero's level is itself the index of
    // the next level and one less is the current one. A level of 0 has no current one: -1 becomes
    // 255.
    auto index = [](int32_t level) { return uint8_t(level < 0 ? 255 : level); };
    char first[256] = {}, current[256] = {}, previous[256] = {}, withHero[256] = {}, plain[256] = {};
    leaf.GetLevelText(index(shown), first, int32_t(sizeof(first)), hero);
    CRequirements set;
    // The requirements are those of the next level, also for the single-level kinds, whose text
    // goes by the tier.
    leaf.GetLevelRequirements(index(total), &set, hero);
    leaf.GetLevelText(index(total), current, int32_t(sizeof(current)), hero);
    set.FormatText(withHero, int32_t(sizeof(withHero)), hero, CRequire::kNonStacked);
    set.FormatText(plain, int32_t(sizeof(plain)), hero, CRequire::kTalent);
    if (form == 3)
    {
        // Form 3 has a second result: it refills the list that DrawRelatedLeafIcons draws from.
        // Icons are gathered only for a skill still at level 0, and at most two of them.
        mRelatedLeafCount = 0;
        const SSkillTree& tree = GetTeamSkillTree();
        int32_t cursor = 0;
        for (int32_t n = 0; total == 0 && mRelatedLeafCount < 2 && n < CRequirements::kMax; ++n)
        {
            const uint16_t required = set.FindPlainRequirement(cursor);
            if (required == CTalentSystem::kNoTalent) break;
            // A required talent without a leaf in the tree adds no icon, and the search goes on
            // with the next requirement.
            for (int32_t i = 0; i < tree.m_iCount; ++i)
                if (tree.m_aLeaves[i].GetSkillInfo() == required)
                {
                    mRelatedLeaves[mRelatedLeafCount++] = i;
                    break;
                }
        }
    }
    leaf.GetLevelText(index(total - 1), previous, int32_t(sizeof(previous)), hero);
    switch (form)
    {
    case 0:
        std::snprintf(out, size_t(size), "%s", name);
        break;
    case 1:
        std::snprintf(out, size_t(size), "%s", description);
        break;
    case 2:
        if (total >= 1) std::snprintf(out, size_t(size), "~02%s\n~~%s", Text(1212), previous);
        break;
    case 3:
        // At the highest level there is no next one, and the part stays empty.
        if (total >= leaf.GetMaxLevel(hero)) break;
        // Not learnt yet: the text of the first level, followed by the requirements if there are
        // any.
        if (total < 1)
        {
            std::snprintf(out, size_t(size), "~02%s\n~~%s", Text(1209), first);
            if (withHero[0])
            {
                Append(out, size, "\n\n~02");
                Append(out, size, Text(1211));
                Append(out, size, ":~~ ");
                Append(out, size, withHero);
            }
        }
        else if (kind != 0 && kind != 1)
        {
            // The brackets are left out when the next level has no talent requirement to name.
            if (!plain[0])
                std::snprintf(out, size_t(size), "~02%s\n~~%s", Text(1210), first);
            else
                std::snprintf(out, size_t(size), "~02%s (%s)\n~~%s", Text(1210), plain, first);
        }
        break;
    default:
        break;
    }
}

// Shows the text for the selected row in the current mode and keeps a copy in mDescription for the
// skill and statistics modes. Null stands for the focused item. Without a hero, or with no usable
// row, the old text stays.
void CMenuTeam::UpdateDescription(CMenuItem* focus)
{
    SCharacterRecord* hero = GetTeamMenuShared().mHero;
    if (!hero) return;
    if (!focus) focus = GetFocusItem();
    CMenuItemText* desc = FindText("skill_desc");
    const int32_t mode = m_iCurrentMode;
    switch (mode)
    {
    case 2:
    case 3:
    case 7:
    case 8:
    case 10:
    case 12:
    {
        CMenuItemSkills* list = AsSkills(focus);
        if (!list || list->GetCount() < 1) return;
        const int32_t v = list->GetSelectedValue();
        const SSkillTree& tree = GetTeamSkillTree();
        if (!tree.IsLeaf(v) || !tree.m_aLeaves[v].GetSkill()) return;
        const CSkillLeaf& leaf = tree.m_aLeaves[v];
        // The parts that fit: the text, then the current and the next level.
        char text[1024] = {};
        // A skill with a single level has no current or next level to tell about, so only its
        // description is used.
        const int32_t forms = leaf.GetMaxLevel(hero) > 1 ? 3 : 1;
        for (int32_t form = 1; form <= forms; ++form)
        {
            char part[1024] = {};
            BuildSkillDescription(form, part, int32_t(sizeof(part)), leaf);
            if (!part[0]) continue;
            // A part that would not fit is dropped whole, never cut, and a shorter one after it
            // may still get in. The 2 is for the blank line: with 1000 characters in place, a part
            // of 21 fits and one of 22 does not.
            if (std::strlen(text) + std::strlen(part) + 2 >= sizeof(text)) continue;
            Append(text, int32_t(sizeof(text)), part);
            Append(text, int32_t(sizeof(text)), "\n\n");
        }
        if (desc) desc->SetText(text);
        std::snprintf(mDescription, sizeof(mDescription), "%s", text);
        break;
    }
    case 4:
    {
        ShowItemDescription("equipment_inv", "equipment_desc");
        if (CMenuItemText* value = FindText("equipment_value"))
        {
            CMenuItemList* list = FindList(this, "equipment_inv");
            // An empty list gives -1, and the validity test on the entry then keeps the price from
            // being printed.
            const int32_t row = list && list->GetCount() > 0 ? list->GetSelectedValue() : -1;
            const SMenuInventoryEntry& entry = FindMenuInventoryRowEntry(row);
            char line[64] = " ";
            if (entry.m_item.IsValid())
                std::snprintf(line, sizeof(line), "%s %d", Text(3636), int(GetMenuInventorySellPrice(entry)));
            value->SetText(line);
        }
        break;
    }
    case 5:
    case 9:
    {
        CMenuItemList* list = FindList(this, "stats_list");
        if (!list || list->GetCount() < 1) return;
        const int32_t row = list->GetSelectedIndex();
        if (row < 0 || row >= list->GetCount()) return;
        CActor* actor = FindHeroRecord(this, hero);
        STeamHeroSummary summary;
        GetHeroSummary(hero, summary);
        char line[128] = {}, text[1024] = {};
        CCharacters& characters = GetCharacters();
        // The cases follow the order in which FillStatsList adds its rows: experience, health,
        // energy, three attributes, combat rating, then the talents. A row added or moved there
        // has to be added or moved here as well.
        switch (row)
        {
        case 0:
        {
            const int32_t level = hero->GetEffectiveLevel();
            const int32_t start = characters.GetExperienceForLevel(level);
            // Both numbers count from the start of the level: with 1000 and 1500 as its bounds, an
            // experience of 1200 shows as 200/500.
            int32_t above = int32_t(hero->GetExperience()) - start;
            int32_t span = characters.GetExperienceForLevel(level + 1) - start;
            // Level 99 is the last, so the same number stands on both sides and the row reads as
            // complete.
            if (level >= 99) above = span = characters.GetExperienceForLevel(99);
            std::snprintf(line, sizeof(line), "%s\t~88%d/%d~~", Text(1505), int(above), int(span));
            std::snprintf(text, sizeof(text), "%s", Text(3633));
            break;
        }
        case 1:
            std::snprintf(line, sizeof(line), "%s\t~88%0.0f/%0.0f~~", Text(1502), double(summary.m_fHealth),
                          double(summary.m_fMaxHealth));
            std::snprintf(text, sizeof(text), "%s", Text(3623));
            break;
        case 2:
            std::snprintf(line, sizeof(line), "%s\t~88%0.0f/%0.0f~~", Text(1503), double(summary.m_fEnergy),
                          double(summary.m_fMaxEnergy));
            std::snprintf(text, sizeof(text), "%s", Text(3624));
            break;
        case 3:
            std::snprintf(line, sizeof(line), "%s\t~88%d~~", Text(1204),
                          int(hero->GetAttributeTotal(1, actor, true, nullptr)));
            std::snprintf(text, sizeof(text), "%s", Text(1092));
            break;
        case 4:
        {
            std::snprintf(line, sizeof(line), "%s\t~88%d~~", Text(1206),
                          int(hero->GetAttributeTotal(2, actor, true, nullptr)));
            // Each point adds 1.5 percent, and the share is rounded up: a total of 15 gives a
            // factor of 1.225 and shows as 23.
            const float factor = float(hero->GetAttributeTotal(2, actor, true, nullptr)) * 0.015f + 1.0f;
            const float scale = hero->GetAttributeScale(true, actor);
            FillTwoNumbers(Text(1093), int32_t(std::ceil((factor - 1.0f) * 100.0f)),
                           int32_t(std::ceil((scale - 1.0f) * 100.0f)), text, int32_t(sizeof(text)));
            break;
        }
        case 5:
            std::snprintf(line, sizeof(line), "%s\t~88%d~~", Text(1200),
                          int(hero->GetAttributeTotal(0, actor, true, nullptr)));
            std::snprintf(text, sizeof(text), "%s", Text(1090));
            break;
        case 6:
            std::snprintf(line, sizeof(line), "%s\t~88%d~~", Text(1235),
                          int(GetCombatSystem().GetCombatRating(hero, actor, 0, 0)));
            std::snprintf(text, sizeof(text), "%s", Text(1236));
            break;
        default:
        {
            // Talent rows carry their id as a negative value, put there by FillStatsList: -300
            // stands for talent 300. The bar rows are not negative, and the lower limit keeps the
            // id within 16 bits.
            const int32_t value = list->GetRowValue(row);
            const ITalent* talent =
                value < 0 && value >= -65535 ? GetTalentSystem().GetTalentById(uint16_t(-value)) : nullptr;
            if (talent) talent->GetDescription(text, int32_t(sizeof(text)));
            break;
        }
        }
        // Talent rows leave the line empty and so keep the label they were given when the list was
        // filled.
        if (line[0]) list->SetRowText(row, line);
        if (desc) desc->SetText(text);
        std::snprintf(mDescription, sizeof(mDescription), "%s", text);
        break;
    }
    default:
        break;
    }
}

void CMenuTeam::ShowItemDescription(const char* listName, const char* textName)
{
    CMenuItemText* text = FindText(textName);
    if (!text) return;
    // Emptied before the checks, so that an empty list or an invalid entry leaves a blank text and
    // not that of the item selected before.
    text->SetText("");
    CMenuItemList* list = FindList(this, listName);
    if (!list || list->GetCount() < 1 || list->GetSelectedIndex() < 0) return;
    const SMenuInventoryEntry& entry = FindMenuInventoryRowEntry(list->GetSelectedValue());
    if (!entry.m_item.IsValid()) return;
    char description[512] = {};
    GetMenuInventoryEntryDescription(entry, description, int32_t(sizeof(description)), true, nullptr,
                                     GetTeamMenuShared().mHero);
    text->SetText(description);
}

// ---------------------------------------------------------------------------------------
// Statistics, team details and equipment

void CMenuTeam::AddBarRow(const char* label, int32_t bar, int32_t second, int32_t icon, uint32_t color,
                          CMenuItemList* list)
{
    if (!list) return;
    const int32_t row = list->AddRow(label, false);
    // A row that could not be added has no index, and nothing more may be set on it.
    if (row < 0) return;
    list->SetRowIcon(row, icon, 0);
    // The row's three places hold the icon, the bar and a second bar, which health and energy use
    // for their maximum.
    list->SetRowIcon(row, bar, 1);
    list->SetRowIcon(row, second, 2);
    ColorRow(list, row, color);
    // The bar's number doubles as the row's value. Talent rows rely on this: they pass their
    // negated id as the bar, and UpdateDescription reads it back from the row.
    list->SetRowValue(row, bar);
}

// The order of the rows is a contract with UpdateDescription, which tells the first seven apart by
// their index alone.
void CMenuTeam::FillStatsList()
{
    CMenuItemList* list = FindList(this, "stats_list");
    SCharacterRecord* hero = GetTeamMenuShared().mHero;
    if (!list || !hero) return;
    CActor* actor = FindHeroRecord(this, hero);
    list->ClearRows();
    STeamHeroSummary summary;
    GetHeroSummary(hero, summary);
    CCharacters& characters = GetCharacters();
    const int32_t level = hero->GetEffectiveLevel();
    // A hero at level 99 has no next level to measure against and keeps this full bar.
    int32_t experience = 100;
    if (level < 99)
    {
        const int32_t low = characters.GetExperienceForLevel(level);
        const int32_t high = characters.GetExperienceForLevel(level + 1);
        // Subtracts in 64 bits before going to float, so a large experience cannot overflow the
        // difference.
        const float ratio = high > low ? float(int64_t(hero->GetExperience()) - low) / float(high - low) : 1.0f;
        experience = int32_t(ratio * 100.0f);
        experience = experience < 0 ? 0 : (experience > 100 ? 100 : experience);
    }
    AddBarRow(Text(1505), experience, 0, 0, 60, list);
    // A bar of 100 stands for 1000 points, so a health of 455 gives 45 after the fraction is cut
    // off. The value is not clamped here.
    AddBarRow(Text(1502), int32_t(summary.m_fHealth * 0.001f * 100.0f), int32_t(summary.m_fMaxHealth * 0.001f * 100.0f),
              20, 51, list);
    AddBarRow(Text(1503), int32_t(summary.m_fEnergy * 0.001f * 100.0f), int32_t(summary.m_fMaxEnergy * 0.001f * 100.0f),
              21, 53, list);
    // For the attributes a total of 150 fills the bar; 100 gives 66.
    constexpr float kThird = 1.0f / 150.0f;
    // Labels and attribute numbers are paired by position and match cases 3 to 5 of
    // UpdateDescription, so the two arrays can only be reordered together with those cases.
    const uint16_t labels[3] = {1204, 1206, 1200};
    const int32_t attributes[3] = {1, 2, 0};
    for (int32_t i = 0; i < 3; ++i)
        AddBarRow(Text(labels[i]),
                  int32_t(float(hero->GetAttributeTotal(attributes[i], actor, true, nullptr)) * kThird * 100.0f), 0,
                  23 + i, 7, list);
    // Doubled, so a rating of 50 fills the bar.
    AddBarRow(Text(1235), int32_t(GetCombatSystem().GetCombatRating(hero, actor, 0, 0) * 2.0f), 0, 22, 7, list);
    CTalentSystem& talents = GetTalentSystem();
    const CAttributes& table = hero->m_attributes;
    for (uint32_t i = 0; i < table.GetTalentCount(); ++i)
    {
        const uint16_t id = table.GetTalentEntry(i).m_uId;
        const ITalent* talent = talents.GetTalentById(id);
        if (!talent || talent->IsFightStyle() || talent->IsHidden() || !IsTalentShownInMode(talent, hero, -1))
            continue;
        char name[32] = {}, value[32] = {}, label[64] = {};
        CTalentStartInfo info;
        const char* nameId = talents.GetTalentNameId(id);
        // A name from the hero's own start info goes before the talent's general one, so the same
        // talent can be called differently on another hero.
        if (nameId && FindTalentStartInfo(hero->m_name.c_str(), nameId, &info) && !info.m_descName.empty())
            std::snprintf(name, sizeof(name), "%s", info.m_descName.c_str());
        else
            talent->GetDescName(name, int32_t(sizeof(name)));
        talent->GetDescShort(value, int32_t(sizeof(value)));
        std::snprintf(label, sizeof(label), "%s\n%s", name, value);
        uint16_t icon = 0;
        talent->GetIcon(&icon);
        // The minus sign marks the row as a talent; the icon and both texts are already settled
        // above.
        AddBarRow(label, -int32_t(id), 0, icon, 41, list);
    }
    // The new list may be shorter than the old one, so the selection is brought back into range
    // once all rows are in.
    list->ClampSelection();
}

void CMenuTeam::FillTeamDetails()
{
    STeamMenuShared& shared = GetTeamMenuShared();
    CMenuItemList* list = FindList(this, m_iCurrentMode == 13 ? "team_details_list" : "myteam_roster_list");
    STeamRecord* team = GetGameObject().GetSavedState();
    if (list && team)
    {
        list->ClearRows();
        const SCharacterRecord* hero = shared.mHero;
        const float limit = hero ? GetTalentValues().GetNamedValue(hero, CTalentValues::kRosterLimit, nullptr) : 0.0f;
        // Four places are open to every team, and the named talent value adds to them: 2 gives 6.
        // The sum is then held between 0 and the places the record has.
        int32_t size = 4 + int32_t(limit);
        size = size < 0 ? 0 : (size > STeamRecord::kRosterPlaces ? STeamRecord::kRosterPlaces : size);
        // Filling the panel also writes the computed size into the saved team, so this is more
        // than a display routine.
        team->uTeamByte = uint8_t(size);
        CCharacters& characters = GetCharacters();
        for (int32_t place = 0; place < STeamRecord::kRosterPlaces; ++place)
        {
            const char* roster = team->GetRosterName(uint32_t(place));
            char row[32] = {};
            int32_t state = 1;
            if (!roster[0])
            {
                std::snprintf(row, sizeof(row), "[%s]", Text(place < size ? 3601 : 3600));
                // The row's value tells the kinds of place apart: 1 holds a hero, -1 is open and
                // empty, 0 is empty and still closed.
                state = place < size ? -1 : 0;
            }
            else
            {
                const int16_t index = characters.FindCharacter(roster, -1);
                const handle_str<0>* shown = index > 0 ? characters.GetEntryCharacterName(index) : nullptr;
                // Falls back to the name stored in the roster when the character is not found or
                // has no name to show.
                const char* name = shown && !shown->empty() ? shown->c_str() : roster;
                // Heroes who are in the party at the moment are set off from the rest of the
                // roster.
                if (GetGameObject().FindPlayerByName(roster) >= 0)
                    std::snprintf(row, sizeof(row), "~45%s~~", name);
                else
                    std::snprintf(row, sizeof(row), "%s", name);
            }
            const int32_t at = list->AddRow(row, false);
            if (at < 0) continue;
            list->SetRowValue(at, state);
            // Places beyond the size stay visible but disabled, even if a hero is stored in one.
            list->SetRowEnabled(at, place < size);
        }
    }
    CMenuItemList* stats = FindList(this, "stats_list");
    const SCharacterRecord* hero = shared.mHero;
    // The level bar does not depend on the roster above: it is filled even if that list or the
    // team record is absent.
    if (!stats || !hero || !hero->m_pStats) return;
    stats->ClearRows();
    CCharacters& characters = GetCharacters();
    // The level index never goes below 0, and an empty span reads as a full bar.
    const int32_t level = hero->m_pStats->GetTeamLevel();
    // Level 30 is the last, so there both bounds come out equal and the branch below takes over.
    const int32_t next = level + 1 > 30 ? 30 : level + 1;
    const int64_t value = hero->m_pStats->GetTeamExperience();
    int64_t low = characters.GetSecondaryLevelValue(level);
    int64_t high = characters.GetSecondaryLevelValue(next);
    if (high == low)
    {
        high = low;
        // With no next level the span is taken from the level before: at level 30 the bar runs
        // from the value of 29 to that of 30, so it is full as soon as 30 is reached.
        low = characters.GetSecondaryLevelValue(level - 1 < 0 ? 0 : level - 1);
    }
    const float ratio = high != low ? float(value - low) / float(high - low) : 1.0f;
    char line[96];
    std::snprintf(line, sizeof(line), "%s\t~88%d/%d~~", Text(3649), int(value - low), int(high - low));
    int32_t bar = int32_t(ratio * 100.0f);
    // Only the bar is clamped; the text above it shows the numbers as they are.
    bar = bar < 0 ? 0 : (bar > 100 ? 100 : bar);
    AddBarRow(line, bar, 0, 0, 60, stats);
}

void CMenuTeam::RebuildEquipment()
{
    SCharacterRecord* hero = GetTeamMenuShared().mHero;
    if (!hero) return;
    // The entries are collected afresh before the visible rows are made from them, so clearing,
    // building and refreshing have to stay in this order. The second build is for the player who
    // controls the hero.
    ClearMenuInventoryList();
    BuildMenuInventoryList(1, -1);
    BuildMenuInventoryList(hero->GetControllingPlayer(false) + 2, -1);
    UpdatePointsDisplay(0, hero->m_pStats && hero->m_pStats->IsAutoEquipEnabled() ? 1 : 0, true, 0);
    RefreshEquipmentList();
}

void CMenuTeam::RefreshEquipmentList()
{
    CMenuItemList* list = FindList(this, "equipment_inv");
    if (list)
    {
        list->ClearRows();
        FillMenuInventoryList(list, 0, GetTeamMenuShared().mHero, kAnyItemClass, true);
        // Clamped before the colour is set, because the old selection may lie beyond the end of
        // the new list and the highlight belongs on the row that is selected now.
        list->ClampSelection();
        const int32_t row = list->GetSelectedIndex();
        if (row >= 0 && row < list->GetCount()) ColorRow(list, row, 88);
    }
    // Runs even without a list; after the rows are in, so that description and price belong to the
    // selected item.
    UpdateDescription(nullptr);
}

// Call after a skill has lost a level. Every other skill whose current level no longer meets its
// requirements gives levels back, one at a time, with the points returned. The changed skill
// itself is skipped.
void CMenuTeam::FixDependentSkills(uint16_t changed)
{
    SCharacterRecord* hero = GetTeamMenuShared().mHero;
    if (!hero) return;
    CAttributes& attributes = hero->m_attributes;
    const SSkillTree& tree = GetTeamSkillTree();
    // Each pass gives back at most one level, so the walk ends.
    for (int32_t guard = 0; guard < SSkillTree::kMaxLeaves * 256; ++guard)
    {
        // After each lowering the walk starts again at the first leaf, because the lost level may
        // break a skill that was already passed. It ends with a pass that finds nothing.
        bool lowered = false;
        for (int32_t i = 0; i < tree.m_iCount && !lowered; ++i)
        {
            const CSkillLeaf& leaf = tree.m_aLeaves[i];
            const uint16_t id = leaf.GetSkillInfo();
            if (!leaf.GetSkill() || id == changed) continue;
            const int32_t level = attributes.GetTalentLevel(id);
            const int32_t granted = attributes.GetTalentBase(id);
            // Only bought levels can be given back, so a skill that has none is left alone. The
            // index is that of the current level counted from 0: one granted and two bought levels
            // make the third, index 2.
            if (level <= 0 || leaf.CheckLevelRequirements(uint8_t(granted + level - 1), hero)) continue;
            // The refund is read while the level still stands, before it is lowered. The cap keeps
            // the 16-bit point count from wrapping round to a small number.
            const int32_t points = int32_t(attributes.GetTalentPoints()) + leaf.GetPointCost(hero, false);
            attributes.SetTalentPoints(uint16_t(points > 0xFFFF ? 0xFFFF : points));
            attributes.SetTalentLevel(id, uint8_t(level - 1));
            lowered = true;
        }
        if (!lowered) break;
    }
    // Sent once, after the last pass, so the others get the finished sheet and not each step on
    // the way.
    if (hero == TeamCharacter() && GetNetPlayManager().HasState(2))
        GetNetMenuManager().SendHeroSheet(0, "team_character", true, false);
}
