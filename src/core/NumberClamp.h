// Parsed numbers into integer fields: a decimal read from a data file can be anything
// ("7.8e35", "nan", "-inf"), and converting one outside the target type's range is
// undefined behaviour. ClampToInt truncates toward zero like a cast for every value the
// type holds, takes the nearest bound for one beyond it, and the fallback for a value
// that is not a number.
#pragma once
#include <cstdint>
#include <limits>
#include <type_traits>

template <class T> constexpr T ClampToInt(double value, T fallback = T(0))
{
    static_assert(std::is_integral_v<T>, "an integer field");
    if (!(value == value)) return fallback;
    // Both bounds are exact doubles for types of up to 32 bits; for 64-bit types the upper
    // bound rounds up to 2^63 or 2^64, so the test is >= and the bound itself is returned.
    constexpr double kLow = double(std::numeric_limits<T>::min());
    constexpr double kHigh = double(std::numeric_limits<T>::max());
    if (value <= kLow) return std::numeric_limits<T>::min();
    if (value >= kHigh) return std::numeric_limits<T>::max();
    return T(value);
}
