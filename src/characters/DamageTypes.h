// The damage-type and damage-modifier keywords of data files and their bit values, and
// the six damage categories a damage-type word falls into.
#pragma once
#include <cstdint>

// The damage-type value of a keyword (any case); 0x80 ("dmg_physical") for a keyword not
// in the table.
uint32_t ParseDamageType(const char* text);
// The or of the values of the blank-separated modifier keywords (at most 127 characters
// read); unknown words add nothing.
uint32_t ParseDamageModifiers(const char* text);
// 0 when any of bits 0..7 is set, else 1 for bits 8..11, 2 for 12..15, 3 for 16..23, 4 for
// 24..27; else 0 for "dmg_special" (bit 29) and 5 otherwise.
int32_t GetDamageCategory(uint32_t flags);
// A representative flag of the same groups: 0x80, 0x800, 0x8000, 0x800000, 0x8000000, and
// 0x80 for everything else.
uint32_t GetDamageCategoryFlag(uint32_t flags);
// Appends text to the terminated destination without passing size bytes in all; always
// leaves a terminator.
void AppendText(char* destination, const char* text, int32_t size);
