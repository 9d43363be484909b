// The character record as the combat nodes read it (name, number and skin, fight and
// power style names, the four power slots, level), the talent values' name lookup and
// evaluation, and the learned talents' fight style. The full records, talents and
// talent values fill these in; until then records are made by name and set by callers.
#pragma once
#include <cstdint>

#include "quib/string.h"

class CActor;

struct SCharacterRecord
{
    static constexpr int32_t kPowerSlots = 4;

    quib::string_vs<64> m_name;
    int32_t m_iCharacterNumber = 0;
    int32_t m_iSkin = 0;
    int32_t m_iLevel = 1;
    quib::string_vs<64> m_fightStyle;
    quib::string_vs<64> m_powerStyle;
    // The fight style that the learned talents give, empty for none.
    quib::string_vs<64> m_talentStyle;
    quib::string_vs<64> m_aPowerNames[kPowerSlots];

    // The skin name: the character number ("%02d" below 100, else "%03d") and the skin
    // ("%02d"); skin -1 is the current skin. Always terminated within size.
    void FormatSkinName(char* buffer, int32_t size, int32_t skin, int32_t flag) const;
    // The name of power slot 0..3; the empty text for any other slot.
    const char* GetPowerName(int32_t slot) const;
};

// The record of an actor's character, or null.
SCharacterRecord* GetCharacterRecordOf(CActor* actor);
// Forgets every record (a new game, or a test).
void ClearCharacterRecords();

class CTalentValues
{
  public:
    static constexpr uint16_t kReferenceBit = 0x8000;

    // The id of a talent value name; 0 when unknown.
    uint16_t FindValueId(const char* name) const;
    // "%" and a name give that value's id (0 when unknown, the places 0); other text gives
    // 0 and its numbers through the tuning values' number parse.
    uint16_t ParseValueRef(const char* text, float* first, float* second) const;
    // The value of the id for the character at a charge level.
    float GetValue(const SCharacterRecord* record, const uint16_t* id, float* second, uint8_t flag,
                   float charge) const;
};
CTalentValues& GetTalentValues();

// A 16-bit talent-value field: a literal in the low 15 bits, or a value id with bit 15 set,
// evaluated for a record (0 without one).
int32_t EvalTalentValueInt(uint16_t field, const SCharacterRecord* record, float charge);

namespace CAttributes
{
// The fight style the record's learned talents give, or null.
const char* GetTalentStyleName(const SCharacterRecord* record);
} // namespace CAttributes
