// What the combat nodes read of the characters: the record of an actor or of a name, its
// fight style, the fight style its learned talents give, and the talent values' name
// lookup and evaluation (until the talent values are built, names resolve to nothing).
#pragma once
#include <cstdint>

class CActor;
struct SCharacterRecord;

// The record of an actor's character, or null.
SCharacterRecord* GetCharacterRecordOf(CActor* actor);
// The record of the character of that name, made when it is new; null for an empty name
// or a full roster.
SCharacterRecord* FindOrAddCharacterRecord(const char* name);
// The record's own fight style (its "moveset1").
const char* GetFightStyleName(const SCharacterRecord* record);
// The fight style the record's learned talents give, or null.
const char* GetTalentStyleName(const SCharacterRecord* record);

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
