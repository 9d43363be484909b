// Character records as the combat nodes reach them; skin names and power slots.
#include "characters/CharacterStyles.h"
#include "characters/TalentSystem.h"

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

int32_t SCharacterRecord::FormatSkinName(char* buffer, int32_t size, int32_t skin, bool useFirst) const
{
    if (!buffer || size <= 0) return 0;
    const int32_t number = skin < 0 ? GetSkinNumber(useFirst) : skin;
    return FormatToStringBuffer(buffer, size, m_uCharacterNumber < 100 ? "%02d%02d" : "%03d%02d",
                                int32_t(m_uCharacterNumber), number);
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
    GetCharacters().AddCharacter(name, nullptr, &record, -1, 0);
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
