#include "core/FloatText.h"

#include <cstdint>
#include <cstdlib>

namespace
{
// Powers of ten a float holds exactly (5^10 < 2^24).
constexpr float kPowersOfTen[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
constexpr int32_t kMaxFraction = 10;
// Below 2^24 every whole number is a float.
constexpr uint32_t kMaxMantissa = 1u << 24;

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}
} // namespace

float ParseFloatText(const char* text, char** end)
{
    // With both operands exact, one division rounds the quotient once, as strtof rounds
    // the decimal value.
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r')
        ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    uint32_t mantissa = 0;
    int32_t digits = 0;
    int32_t fraction = 0;
    bool exact = true;
    for (; IsDigit(*p); ++p, ++digits)
    {
        mantissa = mantissa * 10u + uint32_t(*p - '0');
        if (mantissa >= kMaxMantissa)
        {
            exact = false;
            break;
        }
    }
    if (exact && *p == '.')
        for (++p; IsDigit(*p); ++p, ++digits)
        {
            mantissa = mantissa * 10u + uint32_t(*p - '0');
            if (mantissa >= kMaxMantissa || ++fraction > kMaxFraction)
            {
                exact = false;
                break;
            }
        }
    // An exponent, a hexadecimal form or no digit at all: strtof decides.
    if (!exact || digits == 0 || *p == 'e' || *p == 'E' || *p == 'x' || *p == 'X')
        return std::strtof(text, end);
    if (end) *end = const_cast<char*>(p);
    const float value = float(mantissa) / kPowersOfTen[fraction];
    return negative ? -value : value;
}
