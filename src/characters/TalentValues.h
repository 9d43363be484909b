// Talent-value parameters: numbers of data that are either one or two literal numbers (or
// a named tuning value) or a "%" reference to a talent value, resolved for a character
// through the talent values (CTalentValues).
#pragma once
#include <cstdint>

#include "characters/CharacterStyles.h"

struct SCharacterRecord;

// A minimum and a maximum, or in their place a talent value id (flag bit 0).
struct STalentValueParam
{
    static constexpr uint8_t kTalentValue = 1u << 0;
    float fMin = 0.0f;
    float fMax = 0.0f;
    uint16_t uTalentId = 0;
    uint8_t uFlags = 0;

    bool IsTalentValue() const { return (uFlags & kTalentValue) != 0; }
    bool operator==(const STalentValueParam&) const = default;
};

// A range of two small whole numbers, or a 15-bit talent value id.
struct STalentRangeRef
{
    uint8_t uFirst = 0;
    uint8_t uSecond = 0;
    uint16_t uTalentId = 0;
    bool bTalentValue = false;
};

// "%" and a talent value name: its id and the flag; otherwise one or two numbers.
void ParseTalentValueParam(STalentValueParam& out, const char* text);
// The same parse; the flagged form differs only in how the caller stores it.
inline void ParseTalentValueParamFlagged(STalentValueParam& out, const char* text)
{
    ParseTalentValueParam(out, text);
}
// A talent value name, or the first number (truncated) and the second number.
void ParseTalentValueRange(STalentRangeRef& out, const char* text);
// A talent-value parameter for a record: with a talent value id the talent value (0 and
// 0 without a record), else the minimum and, as second value, the maximum.
float EvaluateTalentValueParamFlagged(const STalentValueParam& param, const SCharacterRecord* record,
                                      float* second, float charge);
