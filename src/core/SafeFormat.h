// Formatting with texts that come from data (localized strings): a text is used as a
// format only when its conversions are exactly the ones the caller passes, in order;
// otherwise it is shown as it stands. Keeps a translated text from reading arguments
// that were never given.
#pragma once
#include <cstdint>

// True when the conversions of `format` ("%d", "%5.2f", "%s", "%%" is literal ...) are
// exactly `expected`, written as their conversion letters in order ("ds" for %d then %s).
bool FormatHasPlaceholders(const char* format, const char* expected);

// Formats `format` with the arguments when its conversions match `expected`, else copies
// it unformatted. At most size - 1 characters and a terminator; returns the length.
int32_t FormatDataText(char* buffer, int32_t size, const char* format, const char* expected, ...);

template <int N, class... A> int32_t FormatDataText(char (&buffer)[N], const char* format, const char* expected, A... args)
{
    return FormatDataText(static_cast<char*>(buffer), N, format, expected, args...);
}
