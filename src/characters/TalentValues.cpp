// Talent-value parameters and their resolution.
#include "characters/TalentValues.h"

#include <cmath>

void ParseTalentValueParam(STalentValueParam& out, const char* text)
{
    out = {};
    const uint16_t id = GetTalentValues().ParseValueRef(text, &out.fMin, &out.fMax);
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
    const uint16_t id = GetTalentValues().ParseValueRef(text, &first, &second);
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
        return GetTalentValues().GetValue(record, &param.uTalentId, second, 1, charge);
    }
    if (second) *second = param.fMax;
    return param.fMin;
}
