// Character records by name, skin names, power slots, and the talent values' lookup.
#include "characters/CharacterRecord.h"

#include <cstdlib>
#include <strings.h>

#include "actors/Actor.h"
#include "characters/Characters.h"
#include "core/Text.h"
#include "core/data/Values.h"

namespace
{
constexpr int32_t kRecords = 32;
SCharacterRecord g_aRecords[kRecords];
int32_t g_iRecords = 0;
} // namespace

void SCharacterRecord::FormatSkinName(char* buffer, int32_t size, int32_t skin, int32_t) const
{
    if (!buffer || size <= 0) return;
    const int32_t slot = skin < 0 ? m_iSkin : skin;
    FormatToStringBuffer(buffer, size, m_iCharacterNumber < 100 ? "%02d%02d" : "%03d%02d", m_iCharacterNumber,
                         slot);
}

const char* SCharacterRecord::GetPowerName(int32_t slot) const
{
    return slot >= 0 && slot < kPowerSlots ? m_aPowerNames[slot].c_str() : "";
}

SCharacterRecord* CCharacters::FindOrAddCharacter(const char* name, int32_t)
{
    if (!name || !name[0]) return nullptr;
    for (int32_t i = 0; i < g_iRecords; ++i)
        if (strcasecmp(g_aRecords[i].m_name.c_str(), name) == 0) return &g_aRecords[i];
    if (g_iRecords >= kRecords) return nullptr;
    SCharacterRecord& record = g_aRecords[g_iRecords++];
    record = SCharacterRecord();
    record.m_name.assign(name);
    return &record;
}

void ClearCharacterRecords()
{
    for (SCharacterRecord& record : g_aRecords)
        record = SCharacterRecord();
    g_iRecords = 0;
}

SCharacterRecord* GetCharacterRecordOf(CActor* actor)
{
    if (!actor || actor->GetCharacter().empty()) return nullptr;
    return GetCharacters().FindOrAddCharacter(actor->GetCharacter().c_str(), 255);
}

uint16_t CTalentValues::FindValueId(const char*) const
{
    // TODO(characters): the talent value table resolves names to ids once it is loaded.
    return 0;
}

uint16_t CTalentValues::ParseValueRef(const char* text, float* first, float* second) const
{
    if (first) *first = 0.0f;
    if (second) *second = 0.0f;
    if (!text) return 0;
    if (text[0] == '%')
    {
        char name[21];
        SafeStrNCopy(name, text + 1, int32_t(sizeof(name)));
        return FindValueId(name);
    }
    if (first) *first = GetValues().GetByName(text, second);
    return 0;
}

float CTalentValues::GetValue(const SCharacterRecord*, const uint16_t*, float* second, uint8_t, float) const
{
    // TODO(characters): the talent value of the id for the record at its level.
    if (second) *second = 0.0f;
    return 0.0f;
}

CTalentValues& GetTalentValues()
{
    static CTalentValues s_values;
    return s_values;
}

int32_t EvalTalentValueInt(uint16_t field, const SCharacterRecord* record, float charge)
{
    if (!(field & CTalentValues::kReferenceBit)) return int32_t(field);
    if (!record) return 0;
    const uint16_t id = uint16_t(field & 0x7FFF);
    return int32_t(GetTalentValues().GetValue(record, &id, nullptr, 1, charge));
}

const char* CAttributes::GetTalentStyleName(const SCharacterRecord* record)
{
    return record && !record->m_talentStyle.empty() ? record->m_talentStyle.c_str() : nullptr;
}
