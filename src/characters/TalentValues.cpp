// Talent-value parameters and their resolution.
#include "characters/TalentValues.h"

#include <cmath>

#include "core/data/Values.h"

CTalentValues& GetTalentValues()
{
    static CTalentValues s_values;
    return s_values;
}

uint16_t CTalentValues::FindValueId(const char*) const
{
    // TODO(characters): look the name up in the talent value table once it is read.
    return 0;
}

uint16_t CTalentValues::GetValueByName(const char* text, float* first, float* second) const
{
    float max = 0.0f;
    float min = 0.0f;
    uint16_t id = 0;
    if (text && text[0] == '%')
        id = FindValueId(text + 1);
    else if (text)
        min = GetValues().GetByName(text, &max);
    if (id != 0) min = max = 0.0f;
    if (first) *first = min;
    if (second) *second = max;
    return id;
}

float CTalentValues::GetValue(const SCharacterRecord* record, uint16_t id, float* second, bool, float) const
{
    if (second) *second = 0.0f;
    if (!record || id == 0) return 0.0f;
    // TODO(characters): the talent value of the record's character at its level.
    return 0.0f;
}

void ParseTalentValueParam(STalentValueParam& out, const char* text)
{
    out = {};
    const uint16_t id = GetTalentValues().GetValueByName(text, &out.fMin, &out.fMax);
    if (id != 0)
    {
        out.uTalentId = id;
        out.uFlags = STalentValueParam::kTalentValue;
    }
}

void ParseTalentValueRange(STalentRangeRef& out, const char* text)
{
    out = {};
    float first = 0.0f;
    float second = 0.0f;
    const uint16_t id = GetTalentValues().GetValueByName(text, &first, &second);
    if (id != 0)
    {
        out.uTalentId = uint16_t(id & 0x7fff);
        out.bTalentValue = true;
        return;
    }
    auto toByte = [](float v)
    { return std::isfinite(v) && v > 0.0f ? uint8_t(uint32_t(v < 255.0f ? v : 255.0f)) : uint8_t(0); };
    out.uFirst = toByte(first);
    out.uSecond = toByte(second);
}

float EvaluateTalentValueParamFlagged(const STalentValueParam& param, const SCharacterRecord* record,
                                      float* second, float charge)
{
    if (param.IsTalentValue())
    {
        if (!record)
        {
            if (second) *second = 0.0f;
            return 0.0f;
        }
        return GetTalentValues().GetValue(record, param.uTalentId, second, true, charge);
    }
    if (second) *second = param.fMax;
    return param.fMin;
}
