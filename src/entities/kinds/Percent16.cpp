// The 16-bit percentage code.
#include "entities/kinds/Percent16.h"

namespace
{
constexpr float kPackScale = 655.34f;
constexpr float kUnpackScale = 0.0015259255f;
} // namespace

uint16_t PackPercent16(float value)
{
    // A value outside the range would wrap in 16 bits; NaN counts as 0.
    if (!(value > 0.0f)) return 0;
    if (value >= 100.0f) return kPercent16Full;
    return static_cast<uint16_t>(value * kPackScale);
}

float UnpackPercent16Raw(uint16_t code)
{
    if (code == 0) return 0.0f;
    if (code == kPercent16Full) return 100.0f;
    return static_cast<float>(code) * kUnpackScale;
}

float UnpackPercent16(uint16_t code)
{
    return code == kPercent16Unset ? 0.0f : UnpackPercent16Raw(code);
}

float UnpackPercent16Default(uint16_t code, float unset)
{
    return code == kPercent16Unset ? unset : UnpackPercent16Raw(code);
}
