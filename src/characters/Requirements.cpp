// Requirement sets over the shared pool of 300 requirements.
#include "characters/Requirements.h"

#include <new>
#include <strings.h>

#include "actors/Actor.h"
#include "characters/CharacterRecord.h"
#include "characters/CharacterStyles.h"
#include "characters/Characters.h"
#include "characters/StatFile.h"
#include "characters/TalentSystem.h"
#include "characters/weapons/Weapons.h"
#include "core/HandlePool.h"
#include "core/Text.h"
#include "core/data/Strings.h"
#include "core/data/XmlbDocument.h"
#include "powerups/PowerupAllocation.h"
#include "powerups/PowerupSystem.h"

namespace
{
using RequirePool = CHandlePool<CRequire, 300>;

// A local static is built on first use, so sets loaded by other static objects find the pool ready
// whatever the order of initialisation.
RequirePool& GetRequirePool()
{
    static RequirePool s_pool;
    return s_pool;
}

// The numbers are the values of CRequire::EKind and must change together with it. Talent, kind 0,
// has no row because Load starts from it.
const SNameValue kCategories[] = {{"trait", 1},       {"level", 2},        {"counter", 3}, {"vorkan", 4},
                                  {"race", 5},        {"character", 6},    {"weapon", 7},  {"affecter", 8},
                                  {"stacked_top", 9}, {"non_stacked", 10}, {nullptr, 0}};

// The ids match g_aRaceTable in Races.h. They are tested as group bits by EvaluateForRecord, and
// the names here are also what FormatText prints.
const SNameValue kRaces[] = {{"none", 0},    {"human", 1},    {"mutant", 2}, {"robot", 3},
                             {"wardrix", 4}, {"ossric", 5},   {"shadow", 6}, {"astral", 7},
                             {"vyrn", 8},    {"velbrand", 9}, {nullptr, 0}};

// A missing attribute is false, and so is any text other than "true" in either case, such as "1".
bool IsTrue(const char* text)
{
    return text && strcasecmp(text, "true") == 0;
}

// Gives the relative surplus over the need, negative when it falls short: have 6 against need 4
// gives 0.5, have 3 gives -0.25, and have 0 gives -1. A need below 1 is met by anything, which
// also keeps the division away from zero.
float RequirementScore(float have, float need)
{
    if (need < 1.0f) return 1.0f;
    return have > 0.0f ? (have - need) / need : -1.0f;
}

const char* Localized(uint16_t id)
{
    const char* text = GetStrings().Get(id);
    return text ? text : "";
}

// Takes a slot for a set to own until its Clear releases it. Returns 0 when the pool is full,
// which callers must test before they look the handle up.
uint32_t TakeRequire()
{
    RequirePool& pool = GetRequirePool();
    const int32_t index = pool.Take();
    if (index < 0) return 0;
    // Constructing in place resets every field, so a reused slot keeps nothing of its last
    // requirement. RaiseRequiredLevel relies on this, as it sets only the kind and the level.
    new (pool.Slot(index)) CRequire();
    return pool.HandleAt(index);
}
} // namespace

// Parses the element fully in both modes, since the comparison needs the resolved values. Nothing
// is written to the requirement before the mode is decided, so a failed comparison leaves it as it
// was.
bool CRequire::Load(const XmlbNode* element, bool compareOnly)
{
    if (!element) return false;
    int32_t kind = kTalent;
    LookupValueByName(kCategories, element->FindAttribute("cat"), kind);
    const char* itemText = element->FindAttribute("item");
    quib::string_vs<32> item(itemText ? itemText : "");
    uint16_t itemValue = 0;
    // What the item text resolves to depends on the kind. Names that are not found leave 0 for a
    // talent or weapon, and the kinds without a branch here keep only the text.
    if (kind == kTalent && GetTalentSystem().IsKnownTalentName(item.c_str()))
        itemValue = GetTalentSystem().FindTalentByName(item.c_str());
    else if (kind == kTrait)
        itemValue = uint16_t(strcasecmp(item.c_str(), "body") == 0   ? 1
                             : strcasecmp(item.c_str(), "mind") == 0 ? 2
                                                                     : 0);
    else if (kind == kRace)
    {
        int32_t race = 0;
        LookupValueByName(kRaces, item.c_str(), race);
        itemValue = uint16_t(race);
    }
    else if (kind == kWeapon)
    {
        const int32_t weapon = GetWeapons().FindWeapon(item.c_str());
        if (weapon >= 0) itemValue = uint16_t(weapon);
    }
    else if (kind == kAffecter)
        itemValue = uint16_t(GetPowerupAllocation().FindAttribute(item.c_str()));
    const char* degreeText = element->FindAttribute("degree");
    const uint32_t degree = degreeText && strcasecmp(degreeText, "see") == 0 ? 1 : 0;
    const char* level = element->FindAttribute("level");
    // Without a level attribute the requirement asks for 1. The result is either a plain number or
    // a reference to a talent value, told apart by CTalentValues::kReferenceBit.
    const uint16_t levelRef = ParseTalentValueRef(level ? level : "1");
    if (compareOnly)
    {
        // Kind, item and degree identify a requirement; the level does not, as it is what gets
        // replaced. A held level 5 requirement thus becomes level 10 when the same one is read
        // again with 10. The loop flags are neither compared nor updated.
        if (m_uKind != uint32_t(kind) || strcasecmp(m_item.c_str(), item.c_str()) != 0 ||
            m_uItemValue != itemValue || m_uDegree != degree)
            return false;
        m_uLevelRef = levelRef;
        return true;
    }
    m_uKind = uint32_t(kind);
    m_item = item;
    m_uItemValue = itemValue;
    m_uDegree = degree;
    m_uLevelRef = levelRef;
    // Bit 0 drops the requirement for looped use, bit 1 for use that is not looped;
    // EvaluateForActor reads both.
    m_uFlags = 0;
    if (IsTrue(element->FindAttribute("only_non_looped"))) m_uFlags |= 1;
    if (IsTrue(element->FindAttribute("only_looped"))) m_uFlags |= 2;
    return true;
}

float CRequire::EvaluateForRecord(const SCharacterRecord* record, uint32_t degreeLimit, bool includePending)
{
    if (m_uDegree < degreeLimit) return 0.0f;
    // The need may depend on the record, because a level reference is resolved anew at each
    // evaluation.
    const float need = float(EvalTalentValueInt(m_uLevelRef, record, 0.0f));
    switch (m_uKind)
    {
    case kTalent:
        // Without a record there is nothing to test, and 0 counts as met.
        if (!record) return 0.0f;
        return RequirementScore(float(record->m_attributes.GetTalentBase(m_uItemValue) +
                                      record->m_attributes.GetTalentLevel(m_uItemValue)),
                                need);
    case kTrait:
        if (!record) return 0.0f;
        return RequirementScore(float(record->m_attributes.GetAttribute(m_uItemValue) +
                                      (includePending ? record->m_attributes.GetAttributePending(m_uItemValue) : 0)),
                                need);
    case kLevel:
        // Without a record (menus before play) the highest hero level counts.
        return RequirementScore(
            float(record ? record->GetEffectiveLevel() : GetCharacters().GetHighestHeroLevel()), need);
    case kRace:
        if (!record) return 0.0f;
        // Having the race counts as 1, so the usual need of 1 scores 0 and is met, while a need of
        // 2 could not be. The mask keeps the bit number within 0 to 15; the race ids go up to 9.
        return RequirementScore(HasGroupBit(*record, uint8_t(m_uItemValue & 15)) ? 1.0f : 0.0f, need);
    case kCharacter:
    {
        // A character of the roster that is not unlocked fails whoever asks.
        const int16_t index = GetCharacters().FindCharacter(m_item.c_str(), -1);
        // Stands before the record test, so a locked character fails even when no record is given.
        if (index > 0 && !GetCharacters().IsUnlocked(index)) return -1.0f;
        if (!record) return 0.0f;
        return RequirementScore(strcasecmp(record->m_name.c_str(), m_item.c_str()) == 0 ? 1.0f : 0.0f, need);
    }
    // The remaining kinds need an actor. They count as met here and are decided in
    // EvaluateForActor.
    default:
        return 0.0f;
    }
}

// Runs the record test first and then adds the kinds that only an actor can answer. A null actor
// fails, unlike a null record in EvaluateForRecord.
float CRequire::EvaluateForActor(CActor* actor, uint32_t degreeLimit, bool looped, bool includePending)
{
    if (!actor) return -1.0f;
    if (m_uDegree > degreeLimit) return 0.0f;
    const float score = EvaluateForRecord(GetCharacterRecordOf(actor), degreeLimit, includePending);
    if (score < 0.0f) return score;
    // Comes after the record's verdict, so the loop flags can waive an actor condition but not a
    // failed talent, trait, level, race or character one.
    if ((looped && (m_uFlags & 1)) || (!looped && (m_uFlags & 2))) return 0.0f;
    const float need = float(EvalTalentValueInt(m_uLevelRef, GetCharacterRecordOf(actor), 0.0f));
    switch (m_uKind)
    {
    case kCounter:
        return RequirementScore(float(actor->GetCounter()), need);
    case kWeapon:
    {
        // An amount above 1 asks for the weapon's accessory too.
        const bool held = actor->GetCurrentWeapon() == int32_t(m_uItemValue);
        return held && (need <= 1.0f || actor->HasWeaponAccessory()) ? 0.0f : -1.0f;
    }
    case kAffecter:
    {
        IPowerupSystem* powerups = GetPowerupSystem();
        // Without a powerup system the actor has 0, which fails any need of 1 or more.
        const int32_t have = powerups ? powerups->GetAffectValueRounded(actor, int32_t(m_uItemValue)) : 0;
        return RequirementScore(float(have), need);
    }
    // The top of a stack rides its owner; an unstacked one has neither owner nor load.
    case kStackedTop:
        return actor->HasSpawnSecond() && IsEntityHandleValid(actor->GetOwner()) ? 0.0f : -1.0f;
    case kNonStacked:
        return actor->HasSpawnSecond() && !IsEntityHandleValid(actor->GetOwner()) &&
                       !IsEntityHandleValid(actor->GetHeldEntity())
                   ? 0.0f
                   : -1.0f;
    // Kinds already judged by the record keep that score.
    default:
        return score;
    }
}

// Returns 0 with an empty buffer for a requirement that has no text, which
// CRequirements::FormatText takes as a sign to leave the line out.
int32_t CRequire::FormatText(char* buffer, int32_t size, const SCharacterRecord* record) const
{
    if (!buffer || size <= 0) return 0;
    buffer[0] = 0;
    if (m_uDegree != 0) return 0;
    // Localized texts go in as arguments, never as formats.
    static constexpr uint16_t kLevelText = 146, kRaceText = 1219;
    static constexpr uint16_t kTraitTexts[3] = {1200, 1204, 1206};
    const int32_t amount = EvalTalentValueInt(m_uLevelRef, record, 0.0f);
    switch (m_uKind)
    {
    case kTalent:
    {
        const ITalent* talent = GetTalentSystem().GetTalentById(m_uItemValue);
        char name[128] = "";
        if (talent && talent->GetDescName(name, int32_t(sizeof(name))))
            return FormatToStringBuffer(buffer, size, "%s", name);
        return 0;
    }
    case kTrait:
        // An item value above 2 falls back on entry 0, so the table is not read past its end.
        return FormatToStringBuffer(buffer, size, "%d %s", amount, Localized(kTraitTexts[m_uItemValue > 2 ? 0 : m_uItemValue]));
    case kLevel:
        // A level of 1 or less prints nothing; level 5 prints the localized word followed by 5.
        return amount > 1 ? FormatToStringBuffer(buffer, size, "%s %d", Localized(kLevelText), amount) : 0;
    case kRace:
        // Only ids 1 to 9 print, so "none" gives no line.
        for (const SNameValue* race = kRaces; race->m_pName; ++race)
            if (m_uItemValue >= 1 && m_uItemValue <= 9 && race->m_iValue == int32_t(m_uItemValue))
                return FormatToStringBuffer(buffer, size, "%s %s", Localized(kRaceText), race->m_pName);
        return 0;
    case kCharacter:
    {
        const int16_t index = GetCharacters().FindCharacter(m_item.c_str(), -1);
        const handle_str<0>* name = index >= 0 ? GetCharacters().GetEntryCharacterName(index) : nullptr;
        return name && !name->empty() ? FormatToStringBuffer(buffer, size, "%s", name->c_str()) : 0;
    }
    default:
        return 0;
    }
}

// Each line goes through a local buffer and is wrapped in its markers only once it proves to have
// text, so skipped requirements leave no stray separators. A trait line A held before a level line
// B, both met, gives "~03B~~, ~03A~~".
int32_t CRequirements::FormatText(char* buffer, int32_t size, const SCharacterRecord* record, uint32_t skipKind) const
{
    if (!buffer || size <= 0) return 0;
    buffer[0] = 0;
    int32_t used = 0;
    auto append = [&](const char* text) {
        // Stops one short of size to keep room for the terminator, which is written after every
        // piece; used therefore never passes size - 1.
        for (const char* p = text; *p && used < size - 1; ++p)
            buffer[used++] = *p;
        buffer[used] = 0;
    };
    for (int32_t pass = 0; pass < 2; ++pass)
        for (int32_t i = 0; i < m_iCount; ++i)
        {
            CRequire* require = GetRequirePool().Find(m_auHandles[i]);
            if (!require || require->m_uKind == skipKind) continue;
            // Pass 0 lets through only level requirements and pass 1 only the others, each in the
            // order held.
            if ((pass == 0) != (require->m_uKind == CRequire::kLevel)) continue;
            char text[256];
            if (require->FormatText(text, int32_t(sizeof(text)), record) <= 0) continue;
            if (used > 0) append(", ");
            // Degree limit 0 leaves no requirement out, and pending points count, so the marker
            // already reflects points the player has not yet committed.
            append(require->EvaluateForRecord(record, 0, true) >= 0.0f ? "~03" : "~06");
            append(text);
            append("~~");
        }
    return used;
}

// Merges the block into what the set already holds: a child that matches a held requirement only
// replaces its level, and any other child with a category takes a new slot.
bool CRequirements::Load(const XmlbNode* block)
{
    if (!block) return false;
    bool changed = false;
    for (const XmlbNode* child = block->FindChild("require"); child;
         child = block->FindNextChild("require", child))
    {
        if (GetRequirePool().IsFull() || m_iCount >= kMax) return false;
        // A reset drops what was held, including requirements from earlier children, and then the
        // same element goes on to be read. With a "cat" it becomes the first requirement of the
        // emptied set.
        if (child->FindAttribute("reset"))
        {
            Clear();
            changed = true;
        }
        bool taken = false;
        for (int32_t i = 0; i < m_iCount && !taken; ++i)
            if (CRequire* held = GetRequirePool().Find(m_auHandles[i])) taken = held->Load(child, true);
        if (taken)
        {
            changed = true;
            continue;
        }
        // An element without a category can update a held requirement or reset the set, but it
        // adds nothing.
        if (!child->FindAttribute("cat")) continue;
        const uint32_t handle = TakeRequire();
        if (!handle) return false;
        GetRequirePool().Find(handle)->Load(child, false);
        m_auHandles[m_iCount++] = handle;
        changed = true;
    }
    return changed;
}

// Gives each slot back to the pool before the count drops to 0. The set owns its handles, which is
// why copying is deleted and Assign takes new slots: two sets with the same handle would release
// it twice.
void CRequirements::Clear()
{
    RequirePool& pool = GetRequirePool();
    for (int32_t i = 0; i < m_iCount; ++i)
        pool.Release(pool.IndexOfHandle(m_auHandles[i]));
    m_iCount = 0;
}

void CRequirements::Assign(const CRequirements& other)
{
    // Without this test, assigning a set to itself would clear the very requirements about to be
    // copied.
    if (&other == this) return;
    Clear();
    for (int32_t i = 0; i < other.m_iCount; ++i)
    {
        const CRequire* source = other.Get(i);
        if (!source) continue;
        const uint32_t handle = TakeRequire();
        // When the pool runs out, the set keeps the requirements copied so far.
        if (!handle) return;
        *GetRequirePool().Find(handle) = *source;
        m_auHandles[m_iCount++] = handle;
    }
}

const CRequire* CRequirements::Get(int32_t i) const
{
    return i >= 0 && i < m_iCount ? GetRequirePool().Find(m_auHandles[i]) : nullptr;
}

// All conditions must hold: the first negative score ends the walk. An empty set is met.
bool CRequirements::Evaluate(const SCharacterRecord* record, uint32_t degreeLimit, bool includePending) const
{
    for (int32_t i = 0; i < m_iCount; ++i)
        if (CRequire* require = GetRequirePool().Find(m_auHandles[i]))
            if (require->EvaluateForRecord(record, degreeLimit, includePending) < 0.0f) return false;
    return true;
}

bool CRequirements::EvaluateForActor(CActor* actor, uint32_t degreeLimit, bool looped, bool includePending) const
{
    for (int32_t i = 0; i < m_iCount; ++i)
        if (CRequire* require = GetRequirePool().Find(m_auHandles[i]))
            if (require->EvaluateForActor(actor, degreeLimit, looped, includePending) < 0.0f) return false;
    return true;
}

// The cursor moves past each requirement looked at, so the next call resumes behind the last hit.
// With kinds level, talent, talent, a cursor from 0 becomes 2, then 3, and the third call returns
// kNoTalent.
uint16_t CRequirements::FindPlainRequirement(int32_t& cursor) const
{
    while (cursor >= 0 && cursor < m_iCount)
    {
        const CRequire* require = Get(cursor++);
        if (require && require->m_uKind == CRequire::kTalent) return require->m_uItemValue;
    }
    return CTalentSystem::kNoTalent;
}

bool CRequirements::GetLevelValueName(char* out, int32_t size) const
{
    for (int32_t i = 0; i < m_iCount; ++i)
    {
        const CRequire* require = Get(i);
        if (!require || require->m_uKind != CRequire::kLevel) continue;
        // The first level requirement decides: if its level is a literal, later ones are not
        // searched for a name.
        if (!(require->m_uLevelRef & CTalentValues::kReferenceBit)) return false;
        const char* name = GetTalentValues().GetValueName(uint16_t(require->m_uLevelRef & 0x7FFF));
        if (!name || !out) return false;
        strcpy_Safe(out, name, size);
        return true;
    }
    return false;
}

float CRequirements::GetRequiredLevel(const SCharacterRecord* record) const
{
    for (int32_t i = 0; i < m_iCount; ++i)
    {
        const CRequire* require = Get(i);
        if (!require || require->m_uKind != CRequire::kLevel) continue;
        // A reference may need the record's data, so it is not resolved without one; a plain level
        // still is.
        if (!record && (require->m_uLevelRef & CTalentValues::kReferenceBit)) return 0.0f;
        return float(EvalTalentValueInt(require->m_uLevelRef, record, 0.0f));
    }
    return 0.0f;
}

// These are the five kinds that EvaluateForRecord judges itself, so a new kind handled there
// belongs here too.
bool CRequire::IsCharacterKind() const
{
    return m_uKind == kTalent || m_uKind == kTrait || m_uKind == kLevel || m_uKind == kRace ||
           m_uKind == kCharacter;
}

bool CRequirements::HasCharacterRequirement() const
{
    for (int32_t i = 0; i < m_iCount; ++i)
        if (const CRequire* require = Get(i); require && require->IsCharacterKind()) return true;
    return false;
}

// Raises the first level requirement and does not lower a plain one: a held 12 stays at level 10
// and becomes 20 at level 20. A level of 300 is capped at 255.
bool CRequirements::RaiseRequiredLevel(int32_t level)
{
    // A plain level is one byte.
    const uint16_t plain = uint16_t(level < 0 ? 0 : level > 255 ? 255 : level);
    for (int32_t i = 0; i < m_iCount; ++i)
    {
        CRequire* require = GetRequirePool().Find(m_auHandles[i]);
        if (!require || require->m_uKind != CRequire::kLevel) continue;
        // A reference has no fixed number to compare with, so any level above 0 replaces it.
        if (require->m_uLevelRef & CTalentValues::kReferenceBit)
        {
            if (level > 0) require->m_uLevelRef = plain;
        }
        else if ((require->m_uLevelRef & 0xFF) < plain)
            require->m_uLevelRef = plain;
        return true;
    }
    // Room matters only from here on, since raising a held requirement takes no slot.
    if (m_iCount >= kMax) return false;
    const uint32_t handle = TakeRequire();
    if (!handle) return false;
    CRequire* added = GetRequirePool().Find(handle);
    added->m_uKind = CRequire::kLevel;
    added->m_uLevelRef = plain;
    m_auHandles[m_iCount++] = handle;
    return true;
}

// Counts the slots held by all sets together; it falls again as sets are cleared or destroyed.
int32_t GetRequirePoolUsed()
{
    return GetRequirePool().GetUsedCount();
}
