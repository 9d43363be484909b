// Character records as the combat nodes reach them; skin names and power slots.
#include "characters/CharacterStyles.h"
#include "characters/TalentSystem.h"

#include <cstring>

#include "actors/Actor.h"
#include "characters/CharacterRecord.h"
#include "characters/Characters.h"
#include "core/Text.h"
#include "core/data/Values.h"

uint8_t SCharacterRecord::GetSkinNumber(bool useFirst) const
{
    if (useFirst) return m_auSkins[0];
    return m_uSkinIndex >= kSkins ? 1 : m_auSkins[m_uSkinIndex];
}

namespace
{
// The value in decimal, zero-padded to the width as "%0<width>d" prints it (a sign counts
// toward the width); the length written.
int32_t AppendPadded(char* out, int64_t value, int32_t width)
{
    char digits[24];
    int32_t count = 0;
    for (uint64_t left = uint64_t(value < 0 ? -value : value);; left /= 10)
    {
        digits[count++] = char('0' + left % 10);
        if (left < 10) break;
    }
    int32_t length = 0;
    if (value < 0) out[length++] = '-';
    for (int32_t pad = width - length - count; pad > 0; --pad)
        out[length++] = '0';
    while (count > 0)
        out[length++] = digits[--count];
    return length;
}
} // namespace

int32_t SCharacterRecord::FormatSkinName(char* buffer, int32_t size, int32_t skin, bool useFirst) const
{
    if (!buffer || size <= 0) return 0;
    const int32_t number = skin < 0 ? GetSkinNumber(useFirst) : skin;
    // The character's number in two digits (three from 100) and the skin's in two, cut to
    // the buffer; -1 when cut.
    char name[48];
    int32_t length = AppendPadded(name, m_uCharacterNumber, m_uCharacterNumber < 100 ? 2 : 3);
    length += AppendPadded(name + length, number, 2);
    const int32_t kept = length < size ? length : size - 1;
    std::memcpy(buffer, name, size_t(kept));
    buffer[kept] = 0;
    return length < size ? length : -1;
}

const char* SCharacterRecord::GetPowerName(int32_t slot) const
{
    return slot >= 0 && slot < kPowerSlots ? m_aPowers[slot].m_name.c_str() : "";
}

SCharacterRecord* GetCharacterRecordOf(CActor* actor)
{
    if (!actor || actor->GetCharacter().empty()) return nullptr;
    return GetCharacters().GetRecordByHandle(actor->GetCharacter(), -1);
}

SCharacterRecord* FindOrAddCharacterRecord(const char* name)
{
    if (!name || !name[0]) return nullptr;
    if (SCharacterRecord* record = GetCharacters().GetRecordByName(name, -1)) return record;
    SCharacterRecord* record = nullptr;
    SCharacterEntry* entry = nullptr;
    // A record made here has none of its stat-file values. It goes with the zone as the
    // zone's own records do: kept, it would stand in the next zone that lists the
    // character, whose stat-file load fills only records it makes itself, and every actor
    // of the character there would have the defaults (no motion set to walk on, the
    // default ranges).
    if (GetCharacters().AddCharacter(name, &entry, &record, -1, 0) == 2 && entry && record)
        entry->m_uFlags = uint8_t(entry->m_uFlags | kEntryZoneNeeded);
    return record;
}

const char* GetFightStyleName(const SCharacterRecord* record)
{
    return record ? record->m_moveSet.c_str() : "";
}

const char* GetTalentStyleName(const SCharacterRecord* record)
{
    if (!record) return nullptr;
    const ITalent* talent = GetTalentSystem().GetTalentById(record->FindStyleTalent());
    return talent && talent->GetName()[0] ? talent->GetName() : nullptr;
}

int32_t EvalTalentValueInt(uint16_t field, const SCharacterRecord* record, float charge)
{
    return int32_t(ResolveTalentValueRef(field, record, charge));
}
