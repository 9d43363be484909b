// Drops and affixes: the drop level of a source, the rarity draw and the item branch,
// random item types, treasure items, prefixes, suffixes, rare names and money, all drawn
// from the synchronised random stream so that every machine of a session agrees.
#include <strings.h>

#include "actors/Actor.h"
#include "characters/CharacterRecord.h"
#include "characters/CharacterStyles.h"
#include "characters/Requirements.h"
#include "characters/items/InventorySystem.h"
#include "core/Random.h"
#include "entities/World.h"
#include "game/map/Map.h"
#include "game/session/GameObject.h"
#include "simulator/Simulator.h"

namespace
{
// A reservoir choice: the k-th candidate (k from 1) replaces the choice when 1/k is at
// least a fresh draw, so every candidate ends up equally likely.
struct SReservoir
{
    int32_t m_iSeen = 0;
    int32_t m_iChoice = -1;
    void Offer(int32_t candidate)
    {
        ++m_iSeen;
        // The first candidate always wins, since 1/1 is never below the draw. Of three, the second
        // survives with 1/2 * 2/3 = 1/3, like the others. Every offer uses one draw, even the
        // first, so machines stay in step only if they offer the same number of candidates.
        if (1.0f / float(m_iSeen) >= RandomFloatRange(0.0f, 1.0f, true)) m_iChoice = candidate;
    }
};

// -1 means the entity is missing or no actor, which callers treat as "no level"; an actor without
// a stat record counts as level 1.
int32_t StatLevelOf(CEntity* entity)
{
    CActor* actor = entity ? AsActor(entity) : nullptr;
    if (!actor) return -1;
    return actor->GetStatRecord() ? actor->GetStatLevel() : 1;
}

// Quality 3 has no lower limit. At level 30 other types need a level of 10 to 30, while quality 3
// accepts 1 to 30.
bool InLevelWindow(int8_t lvl, uint32_t quality, int32_t level)
{
    if (lvl < 1 || lvl > level) return false;
    return quality == 3 || level <= lvl + 20;
}
} // namespace

// The source's own level comes first, then the map's. Without a usable map level the heroes'
// average plus 5 is taken: levels 10 and 13 give 23 / 2 = 11, so 16. Heroes without a level are
// left out of the average, and with none counted the result is 5.
int32_t CInventorySystem::GetDropLevel(uint32_t handle)
{
    if (int32_t level = StatLevelOf(GetEntity(handle)); level >= 0) return level;
    CGame& game = GetGameObject();
    const int32_t zoneLevel = GetMap().GetLevel();
    if (zoneLevel < 1)
    {
        uint32_t heroes[CGame::kPlayers] = {};
        const int32_t n = game.GetHeroes(heroes, -1);
        int32_t sum = 0, count = 0;
        for (int32_t i = 0; i < n; ++i)
        {
            const int32_t level = StatLevelOf(GetEntity(heroes[i]));
            if (level < 0) continue;
            sum += level;
            ++count;
        }
        return count ? sum / count + 5 : 5;
    }
    int32_t level = zoneLevel;
    if (game.GetDifficulty() > 1) CGame::GetEnemyLevel(zoneLevel, &level);
    return level;
}

void CInventorySystem::GenerateDrop(SItemHandle& out, int32_t level, bool treasure, bool midRarity, int32_t rarity,
                                    uint32_t classFilter, bool moneyOnly, const SCharacterRecord* context)
{
    out = SItemHandle();
    if (treasure)
    {
        GenerateTreasureDrop(out, level, context);
        return;
    }
    const int32_t given = rarity;
    if (rarity == kRarityRandom)
    {
        const float r = RandomFloatRange(0.0f, 1.0f, true);
        // Upper bounds, not single chances; the first one above the draw gives the rarity. A draw
        // of 0.03 passes 0.005 and stops at 0.045, rarity 3, which therefore has a chance of 0.04.
        // Draws from 0.45 up, 55 percent, stay money.
        static const float kBounds[] = {0.001f, 0.0025f, 0.005f, 0.045f, 0.45f};
        rarity = kRarityMoney;
        for (int32_t i = 0; i < 5; ++i)
            if (r < kBounds[i])
            {
                rarity = i;
                break;
            }
    }
    // Pulls both ends to the middle, for a rarity the caller gave as well as for a drawn one.
    if (midRarity)
    {
        if (rarity == kRarityUnique) rarity = kRarityRare;
        if (rarity == kRarityCommon) rarity = kRarityEnhanced;
    }
    // While a course runs, a drawn item rarity becomes a potion.
    if (GetSimulator().IsCourseActive() && given == kRarityRandom && rarity < kRarityPotion)
        rarity = kRarityPotion;
    // Placed after the course rule, so a potion from a running course is kept. A full world turns
    // item rarities into money even when the caller asked for one.
    if (rarity < kRarityPotion && IsWorldFull()) rarity = kRarityMoney;
    // Asking for money only replaces item rarities; a potion still comes out as a potion.
    if (rarity == kRarityMoney || (rarity < kRarityPotion && moneyOnly))
    {
        PickMoneyDrop(out, false);
        return;
    }
    if (rarity == kRarityPotion)
    {
        out = PickPotionTemplate();
        return;
    }
    // Item rarities 0 to 3 reach the item branch when only money is not asked for.
    ItemBranch(out, rarity, given, level, classFilter);
}

void CInventorySystem::ItemBranch(SItemHandle& out, int32_t rarity, int32_t given, int32_t level, uint32_t classFilter)
{
    int32_t prefixes = 0, suffixes = 0;
    // Done before the affix counts are drawn, so a demoted drop takes the single enhanced draw
    // below instead of the rare one.
    if ((rarity == kRarityUnique || rarity == kRarityRare) && level < 10) rarity = kRarityEnhanced;
    bool rolled = false;
    if (rarity == kRarityRare)
    {
        prefixes = RandomInt(1, 2, true);
        suffixes = RandomInt(1, 2, true);
        // One prefix and one suffix are too few for a rare, so the drop becomes enhanced but keeps
        // its counts; "rolled" stops the next block from drawing them again. If the caller asked
        // for a rare, it gets a second prefix.
        if (prefixes == 1 && suffixes == 1)
        {
            rarity = kRarityEnhanced;
            rolled = true;
            if (given == kRarityRare) prefixes = 2;
        }
    }
    if (rarity == kRarityEnhanced && !rolled)
    {
        const float r = RandomFloatRange(0.0f, 1.0f, true);
        // The ranges overlap so that at least one affix results: up to 0.4 a prefix only, between
        // 0.4 and 0.6 both, from 0.6 a suffix only.
        prefixes = r < 0.6f ? 1 : 0;
        suffixes = r > 0.4f ? 1 : 0;
    }
    const uint8_t index = PickItemType(level, rarity, classFilter);
    if (index == kNoType)
    {
        PickMoneyDrop(out, false);
        return;
    }
    CInventoryItem* type = GetValidItemType(index);
    if (!type) return;
    // PickItemType passes over unique types with this mark, so a unique does not drop twice while
    // it is set.
    type->SetDropped(true);
    int32_t rareName = 255, rareClass = 255;
    if (rarity == kRarityRare && !PickRareNames(type->GetClass(), 0, rareName, rareClass)) prefixes = suffixes = 1;
    // Only equipment gets an instance built with affixes and rare names; for other kinds the
    // counts drawn above have no effect.
    if (type->GetKind() == kItemKindEquipment)
        out = CreateInstance(type, level, prefixes, suffixes, rareName, rareClass);
    else
        out = GetTemplateInstance(index);
}

uint8_t CInventorySystem::PickItemType(int32_t level, int32_t rarity, uint32_t classFilter)
{
    SReservoir choice;
    for (uint32_t i = 0; i < m_uTypeCount; ++i)
    {
        const CInventoryItem& type = m_aTypes[i];
        const int8_t lvl = type.GetEnemyLevel();
        // Level 0 fits everywhere. A unique with a positive level skips the window, so one of
        // level 40 can drop at level 12, where an ordinary type of that level is refused. Negative
        // levels are refused for both.
        if (lvl != 0 && (rarity != kRarityUnique || lvl < 0) && !InLevelWindow(lvl, type.GetQuality(), level)) continue;
        if (type.GetClass() == 0) continue;
        // A unique draw accepts only uniques that have not dropped yet, and other rarities accept
        // no uniques at all.
        if (rarity == kRarityUnique ? !(type.IsUnique() && !type.HasDropped()) : type.IsUnique()) continue;
        // Types bound to a source are left to DropBySpawnedFrom.
        if (!type.GetSpawnedFrom().empty() || type.IsPlatformHidden()) continue;
        if (classFilter != 3 && classFilter != type.GetClass()) continue;
        choice.Offer(int32_t(i));
    }
    return choice.m_iChoice < 0 ? kNoType : uint8_t(choice.m_iChoice);
}

// Chooses a type and a treasure independently and needs both; if either is missing, the handle
// stays empty, with no fallback to money as in ItemBranch. The type's level window is that of
// InLevelWindow, except that level 0 is accepted as well.
void CInventorySystem::GenerateTreasureDrop(SItemHandle& out, int32_t level, const SCharacterRecord* context)
{
    out = SItemHandle();
    SReservoir choice;
    for (uint32_t i = 0; i < m_uTypeCount; ++i)
    {
        const CInventoryItem& type = m_aTypes[i];
        const int8_t lvl = type.GetEnemyLevel();
        if (type.GetClass() == 0 || type.IsUnique() || !type.GetSpawnedFrom().empty() || type.IsPlatformHidden()) continue;
        if (lvl != 0 && !(lvl >= 1 && lvl <= level && (type.GetQuality() == 3 || lvl >= level - 20))) continue;
        choice.Offer(int32_t(i));
    }
    const int32_t treasure = PickTreasureItem(level, context);
    CInventoryItem* type = choice.m_iChoice < 0 ? nullptr : GetValidItemType(uint8_t(choice.m_iChoice));
    if (!type || treasure < 0) return;
    if (type->GetKind() == kItemKindMoney)
    {
        PickMoneyDrop(out, true);
        return;
    }
    out = AllocInstance();
    if (IItemInstance* item = out.Get()) item->InitFromTreasure(type, treasure, level);
}

// Each treasure's requirements are loaded from its element, tested against the context and cleared
// again on every call. There is only an upper level limit, and -1 means that none qualified.
int32_t CInventorySystem::PickTreasureItem(int32_t level, const SCharacterRecord* context)
{
    SReservoir choice;
    for (int32_t i = 0; i < m_iTreasures; ++i)
    {
        const CTreasureChestItem* treasure = GetTreasureItem(i);
        if (!treasure) continue;
        CRequirements requirements;
        requirements.Load(FindTreasureElement(i));
        const bool passes = requirements.Evaluate(context, 0);
        requirements.Clear();
        if (passes && !treasure->IsPlatformHidden() && treasure->GetLevel() <= level) choice.Offer(i);
    }
    return choice.m_iChoice;
}

void CInventorySystem::CreateItemOfType(SItemHandle& out, uint8_t index)
{
    out = SItemHandle();
    CInventoryItem* type = GetValidItemType(index);
    if (!type) return;
    if (type->GetKind() == kItemKindMoney)
    {
        PickMoneyDrop(out, true);
        return;
    }
    out = AllocInstance();
    if (IItemInstance* item = out.Get()) item->SetType(type);
}

// The source is compared without regard to case, and a type without a source never matches, even
// for an empty one. Level and rarity play no part. The chosen type is marked before it is created,
// so a unique is passed over next time.
void CInventorySystem::DropBySpawnedFrom(SItemHandle& out, const char* source)
{
    SReservoir choice;
    for (uint32_t i = 0; source && i < m_uTypeCount; ++i)
    {
        const CInventoryItem& type = m_aTypes[i];
        if (strcasecmp(type.GetSpawnedFrom().c_str(), source) != 0 || type.GetSpawnedFrom().empty()) continue;
        if (type.IsUnique() && type.HasDropped()) continue;
        choice.Offer(int32_t(i));
    }
    if (choice.m_iChoice >= 0) SetDropped(uint8_t(choice.m_iChoice), true);
    CreateItemOfType(out, choice.m_iChoice < 0 ? kNoType : uint8_t(choice.m_iChoice));
}

void CInventorySystem::PickMoneyDrop(SItemHandle& out, bool noPip)
{
    out = SItemHandle();
    // Drawn before the conditions are looked at, so this draw is used up whether or not the pip is
    // possible. The pip's chance is 1 in 40; otherwise a second draw picks the money template, and
    // without templates the handle stays empty.
    const float r = RandomFloat(true);
    // The pip chance only while a hero's special attack is enabled.
    const bool special = GetGameObject().ApplyCharacterState();
    if (!noPip && special && r < 0.025f && m_pip.IsValid())
    {
        out = m_pip;
        return;
    }
    if (m_iMoneyTemplates > 0) out = m_aMoneyTemplates[RandomInt(0, m_iMoneyTemplates - 1, true)];
}

// Returns the slot index of an affix, or -1, using one draw only when there are candidates. At
// level 20 definitions of level 6 to 25 fit, and a group's top definition fits below that too. A
// group already present in the chain is excluded, so affixes of one group do not stack;
// definitions without a group never clash.
int32_t CInventorySystem::PickAffix(int32_t first, int32_t count, int32_t level, const TEnhancementRef& chain)
{
    int32_t candidates[kEnhancements];
    int32_t n = 0;
    for (int32_t i = first; i < first + count; ++i)
    {
        CEnhancements* definition = GetEnhancementSlot(i);
        if (!definition) continue;
        const int32_t e = definition->GetEnemyLevel();
        if (e > level + 5 || !(e > level - 15 || definition->IsGroupTop())) continue;
        handle_str<0> group;
        definition->GetGroupName(group);
        bool clash = false;
        int32_t walked = 0;
        for (TEnhancementRef at = chain; !group.empty() && at.IsValid() && !clash && walked < 512;
             at = *at.Get()->GetNext(), ++walked)
        {
            CEnhancements* present = at.Get()->GetDefinition();
            handle_str<0> other;
            if (present) present->GetGroupName(other);
            clash = present && other == group;
        }
        if (!clash) candidates[n++] = i;
    }
    return n ? candidates[RandomInt(0, n - 1, true)] : -1;
}

int32_t CInventorySystem::PickPrefix(int32_t level, const TEnhancementRef& chain)
{
    return PickAffix(0, m_iPrefixes, level, chain);
}

// Suffixes lie directly behind the prefixes in the enhancement slots, so their range starts at the
// prefix count.
int32_t CInventorySystem::PickSuffix(int32_t level, const TEnhancementRef& chain)
{
    return PickAffix(m_iPrefixes, m_iSuffixes, level, chain);
}

// The name is a plain draw, the class a reservoir choice among those with the given affect type.
// Class 0 remains when none matches, so false means only that there are no names or no classes.
bool CInventorySystem::PickRareNames(uint32_t, int32_t affectType, int32_t& rareName, int32_t& rareClass)
{
    if (m_iRareNames <= 0) return false;
    rareName = RandomInt(0, m_iRareNames - 1, true);
    rareClass = 0;
    int32_t seen = 0;
    for (int32_t i = 0; i < m_iRareClasses; ++i)
    {
        if (m_aRareClasses[i].m_uAffectType != uint32_t(affectType)) continue;
        ++seen;
        if (RandomFloatRange(0.0f, 1.0f, true) <= 1.0f / float(seen)) rareClass = i;
    }
    return rareClass < m_iRareClasses;
}
