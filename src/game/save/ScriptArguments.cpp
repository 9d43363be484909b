// Whole-number arguments of script commands.
#include "game/save/ScriptArguments.h"

#include <cerrno>
#include <cstdlib>

#include "core/Command.h"

bool NextIntArgument(const char** cursor, int32_t& out)
{
    const char* token = GetCommand().NextToken(cursor);
    if (!token || !token[0]) return false;
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so a stale error would reject a good
    // number.
    errno = 0;
    const long value = std::strtol(token, &end, 10);
    // Text after the digits, as in "12x", fails the *end test.
    if (errno != 0 || !end || *end != 0 || value < -1000000 || value > 1000000) return false;
    out = int32_t(value);
    return true;
}

bool OptionalIntArgument(const char** cursor, int32_t& out)
{
    const char* const start = cursor ? *cursor : nullptr;
    if (NextIntArgument(cursor, out)) return true;
    // NextIntArgument may already have moved the cursor past the rejected token.
    if (cursor) *cursor = start;
    return false;
}
