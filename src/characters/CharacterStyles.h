// What the combat nodes read of the characters: the record of an actor or of a name, its
// fight style, the fight style its learned talents give, and the talent values' name
// lookup and evaluation.
#pragma once
#include <cstdint>

#include "characters/TalentValues.h"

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

// A 16-bit talent-value field: a literal in the low 15 bits, or a value id with bit 15 set,
// evaluated for a record (0 without one).
int32_t EvalTalentValueInt(uint16_t field, const SCharacterRecord* record, float charge);
