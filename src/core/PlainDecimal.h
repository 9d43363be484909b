// A short path for reading plain decimals ("-12", "0.25", ".5", "3."), the common case of
// numbers in data files, that gives exactly what strtod (for double) or strtof and scanf's
// "%f" (for float) give. Its digits and the power of ten are both exact in the type, so
// their quotient is the correctly rounded value the library computes. Whatever it does not
// take (leading spaces, too many digits, an exponent, hex, inf, nan) is for the library.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <type_traits>

template <class T> struct SPlainDecimalLimits;
// Up to 15 digits below 2^53 and powers of ten to 1e15, all exact doubles.
template <> struct SPlainDecimalLimits<double>
{
    static constexpr int32_t kDigits = 15;
    static constexpr int32_t kFraction = 15;
};
// Up to 7 digits below 2^24 and powers of ten to 1e10, all exact floats.
template <> struct SPlainDecimalLimits<float>
{
    static constexpr int32_t kDigits = 7;
    static constexpr int32_t kFraction = 10;
};

// An optional sign, digits with at most one point and at least one digit, not followed by
// an exponent or a hex mark. True with the value and the end of the number; false (out and
// end untouched) for anything the library must read.
template <class T> bool ParsePlainDecimal(const char* text, T& out, const char** end = nullptr)
{
    static constexpr T kPowers[] = {T(1e0),  T(1e1),  T(1e2),  T(1e3),  T(1e4),  T(1e5),  T(1e6),  T(1e7),
                                    T(1e8),  T(1e9),  T(1e10), T(1e11), T(1e12), T(1e13), T(1e14), T(1e15)};
    constexpr int32_t kDigits = SPlainDecimalLimits<T>::kDigits;
    // Signed, so that the conversion to T is one instruction; the digits fit either way.
    using Digits = std::conditional_t<(kDigits <= 9), int32_t, int64_t>;
    const char* p = text;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    Digits digits = 0;
    int32_t count = 0, fraction = 0;
    for (uint32_t d; (d = uint32_t(uint8_t(*p)) - '0') < 10u; ++p)
    {
        if (++count > kDigits) return false;
        digits = digits * 10 + Digits(d);
    }
    if (*p == '.')
        for (uint32_t d; (d = uint32_t(uint8_t(*++p)) - '0') < 10u;)
        {
            if (++count > kDigits || ++fraction > SPlainDecimalLimits<T>::kFraction) return false;
            digits = digits * 10 + Digits(d);
        }
    // With bit 5 set only 'E' and 'e' read as 'e', and only 'X' and 'x' as 'x'.
    const uint32_t next = uint32_t(uint8_t(*p)) | 0x20u;
    if (count == 0 || next == 'e' || next == 'x') return false;
    T value = T(digits);
    if (fraction) value /= kPowers[fraction];
    out = negative ? -value : value;
    if (end) *end = p;
    return true;
}

// strtof(text, end) with its value and end bit for bit, a plain decimal after the white
// space strtof skips read by the short path.
inline float PlainDecimalOrStrtof(const char* text, char** end)
{
    const char* p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    float value = 0.0f;
    const char* last = nullptr;
    if (!ParsePlainDecimal(p, value, &last)) return std::strtof(text, end);
    if (end) *end = const_cast<char*>(last);
    return value;
}
