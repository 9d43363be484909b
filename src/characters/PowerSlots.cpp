// Power slots, the powers a slot may take, and the texts and paths built from skins.
#include <cstdio>
#include <cstring>

#include "actors/Actor.h"
#include "characters/CharacterRecord.h"
#include "characters/Characters.h"
#include "characters/TalentSystem.h"
#include "core/Text.h"

// Finds the entry equal to current and moves by step; a move past either end lands on the opposite
// end, with no modulo. In a list of 3, step 1 from index 2 gives index 0, step -1 from index 0
// gives index 2, and step 3 from index 1 gives index 0.
const char* SPowerList::GetNext(const char* current, int32_t step) const
{
    if (m_iCount <= 0) return current;
    int32_t found = -1;
    for (int32_t i = 0; i < m_iCount && found < 0; ++i)
        if (current && strcmp(m_aNames[i].c_str(), current) == 0) found = i;
    // A null current, or a power that is not in the list, starts at the first entry whatever the
    // step.
    if (found < 0) return m_aNames[0].c_str();
    const int32_t n = found + step;
    if (n < 0) return m_aNames[m_iCount - 1].c_str();
    if (n > m_iCount - 1) return m_aNames[0].c_str();
    return m_aNames[n].c_str();
}

bool PowerTypeFitsSlot(int32_t type, int32_t slot)
{
    if (slot == 0 || slot == 1) return type == CTalent::kAttack;
    if (slot == 2) return type == CTalent::kBoost;
    if (slot == 3) return type == CTalent::kTeamVorkan || type == CTalent::kVorkan;
    return false;
}

// Fills the list that GetNext steps through, in the order of the record's talent entries. A slot
// out of range returns 0 before the list is reset, so go by the returned count and not by
// m_iCount.
int32_t SCharacterRecord::ListAssignablePowers(SPowerList& list, int32_t slot) const
{
    if (slot < 0 || slot >= kPowerSlots) return 0;
    list.m_iCount = 0;
    for (uint32_t t = 0; t < m_attributes.GetTalentCount(); ++t)
    {
        const STalentEntry& entry = m_attributes.GetTalentEntry(t);
        // Granted and learned levels add up, so base 0 with learned 1 is enough.
        if (int32_t(entry.m_uBaseLevel) + int32_t(entry.m_uLearned) < 1) continue;
        const ITalent* talent = GetTalentSystem().GetTalentById(entry.m_uId);
        if (!talent) continue;
        const char* power = talent->GetName();
        if (!power || !power[0]) continue;
        // The 0xFFFFFFFF of FindPowerSlot becomes -1 here, meaning on no button. A power held by
        // this same slot stays listed, so GetNext can find the current one and step on from it.
        const int32_t held = int32_t(FindPowerSlot(power));
        if (!PowerTypeFitsSlot(talent->GetType(), slot)) continue;
        if (held != -1 && held != slot) continue; // already on another button
        if (list.m_iCount >= SPowerList::kMax) break;
        list.m_aNames[list.m_iCount++].assign(power);
    }
    return list.m_iCount;
}

uint32_t SCharacterRecord::FindPowerSlot(const char* name) const
{
    for (int32_t i = 0; name && i < kPowerSlots; ++i)
        if (strcmp(m_aPowers[i].m_name.c_str(), name) == 0) return uint32_t(i);
    return 0xFFFFFFFFu;
}

void SCharacterRecord::SetPowerName(int32_t slot, const char* name)
{
    if (slot >= 0 && slot < kPowerSlots) m_aPowers[slot].m_name.assign(name ? name : "");
}

bool SCharacterRecord::IsPowerSlotLocked(int32_t slot) const
{
    // The range tests come first so that m_aPowers is not indexed out of bounds; such a slot
    // counts as locked.
    return slot < 0 || slot >= kPowerSlots || (m_aPowers[slot].m_uFlags & 1u);
}

bool SCharacterRecord::SetPowerSlotLocked(int32_t slot, bool locked)
{
    if (slot < 0 || slot >= kPowerSlots) return false;
    // Only bit 0 changes: flags 6 become 7 when locked and 6 again when unlocked.
    m_aPowers[slot].m_uFlags = uint8_t((m_aPowers[slot].m_uFlags & ~1u) | (locked ? 1u : 0u));
    return true;
}

void SCharacterRecord::ResetPowerSlots()
{
    for (int32_t i = 0; i < kPowerSlots; ++i)
    {
        m_aPowers[i].SetName(CCharacters::GetDefaultPowerName(i));
        m_aPowers[i].SetLocked(true);
    }
}

// The first entry of the type wins, and the search ends there even when that talent has no name.
const char* SCharacterRecord::GetGrantedPowerOfType(int32_t type) const
{
    for (uint32_t t = 0; t < m_attributes.GetTalentCount(); ++t)
    {
        const STalentEntry& entry = m_attributes.GetTalentEntry(t);
        // Learned levels do not count here, unlike in ListAssignablePowers: base 0 with learned 2
        // is passed over.
        if (entry.m_uBaseLevel == 0) continue;
        const ITalent* talent = GetTalentSystem().GetTalentById(entry.m_uId);
        if (!talent || talent->GetType() != type) continue;
        const char* power = talent->GetName();
        return power ? power : "";
    }
    return "";
}

const char* SCharacterRecord::GetDisplayName(const CActor* actor) const
{
    if (actor && actor->IsLeader() && m_pStats) return m_pStats->GetLeaderName();
    return m_alternateName.empty() ? m_displayName.c_str() : m_alternateName.c_str();
}

int32_t SCharacterRecord::FormatCharacterNumber(char* out, int32_t size) const
{
    if (!out || size <= 0) return 0;
    return FormatToStringBuffer(out, size, m_uCharacterNumber < 100 ? "%02d" : "%03d",
                                int32_t(m_uCharacterNumber));
}

int32_t SCharacterRecord::FormatLeaderSkinCode(char* out, int32_t size) const
{
    return FormatSkinCode(m_pStats ? int32_t(m_pStats->GetLeaderSkin()) : 0, out, size);
}

int32_t SCharacterRecord::FormatMutantSkinCode(char* out, int32_t size) const
{
    return FormatSkinCode(m_pStats ? int32_t(m_pStats->GetMutantSkin()) : 0, out, size);
}

// A code other than 0 prints with at least four digits, 305 as "0305". A code of 0, which the two
// callers above also pass for a record without stats, falls back on the skin name.
int32_t SCharacterRecord::FormatSkinCode(int32_t code, char* out, int32_t size) const
{
    if (!out || size <= 0) return 0;
    if (code != 0) return FormatToStringBuffer(out, size, "%04d", code);
    return FormatSkinName(out, size, -1, false);
}

int32_t SCharacterRecord::FormatSkinDisplayName(char* out, int32_t size, int32_t skin, bool useFirst) const
{
    if (!out || size <= 0) return 0;
    // Emptied first, so a skin number out of range still leaves a terminated string.
    out[0] = 0;
    // Skin numbers run from 1 to kSkins, while the names are indexed from 0; -1 asks GetSkinNumber
    // for the number.
    const int32_t s = skin == -1 ? GetSkinNumber(useFirst) : skin;
    if (s < 1 || s > kSkins) return 0;
    // The name comes from data: only "%d" (the skin number minus one) and "%%" are
    // replaced, everything else is printed as it stands.
    const char* name = m_aSkinNames[s - 1].c_str();
    int32_t used = 0;
    for (const char* p = name ? name : ""; *p && used < size - 1; ++p)
    {
        // For skin 3 the name "Suit %d" becomes "Suit 2". The step over 'd' here and the loop's
        // own step over '%' consume both characters.
        if (p[0] == '%' && p[1] == 'd')
        {
            char number[12];
            snprintf(number, sizeof(number), "%d", s - 1);
            for (const char* n = number; *n && used < size - 1; ++n)
                out[used++] = *n;
            ++p;
            continue;
        }
        // Skips the first '%' of a pair, so "100%%" gives "100%"; a '%' before another letter is
        // copied unchanged.
        if (p[0] == '%' && p[1] == '%') ++p;
        out[used++] = *p;
    }
    out[used] = 0;
    return used;
}

bool SCharacterRecord::BuildModelPath(char* out, int32_t size, int32_t kind) const
{
    if (!out || size <= 0) return false;
    char skin[64];
    const uint8_t number = m_uSkinIndex >= kSkins ? 1 : m_auSkins[m_uSkinIndex];
    // The character number takes two digits below 100 and three from there on: 7 with skin 2 gives
    // "0702", 123 with skin 4 gives "12304".
    snprintf(skin, sizeof(skin), m_uCharacterNumber < 100 ? "%02d%02d" : "%03d%02d",
             int32_t(m_uCharacterNumber), int32_t(number));
    // The name reaches here from saves and peers: a path that would leave the folder or
    // not fit is refused (false, out unchanged) rather than cut.
    const char* name = m_name.c_str();
    if (!IsSafeCharacterPathName(name, "%s", 256)) return false;
    // Built in a local buffer first, so that a refusal leaves out untouched.
    char path[320];
    int32_t length;
    switch (kind)
    {
    case 0:
        length = snprintf(path, sizeof(path), "generated/characters/%s_fightstyles", name);
        break;
    case 1:
        length = snprintf(path, sizeof(path), "generated/characters/%s_%s_nc", name, skin);
        break;
    case 2:
        length = snprintf(path, sizeof(path), "generated/characters/%s_%s", name, skin);
        break;
    default:
        return true;
    }
    // snprintf's length leaves out the terminator, so a length equal to size does not fit either;
    // the copy below takes length + 1 bytes.
    if (length < 0 || length >= size) return false;
    memcpy(out, path, size_t(length) + 1);
    return true;
}
