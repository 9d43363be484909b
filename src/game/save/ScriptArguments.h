// Reading the whole-number arguments of the save and player-slot script commands.
#pragma once
#include <cstdint>

// The next token of a command line as a decimal number within +-1,000,000; false (out
// unchanged) when there is none or it is not a whole number.
bool NextIntArgument(const char** cursor, int32_t& out);
// The same for an argument that may be left out: a token that is not a whole number is
// left for what follows (the next command of the line), with out unchanged.
bool OptionalIntArgument(const char** cursor, int32_t& out);
