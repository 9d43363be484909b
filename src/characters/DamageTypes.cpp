// The damage keyword tables and the damage categories.
#include "characters/DamageTypes.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace
{
// Pairs a keyword with its bit value. Lookup scans both tables of these pairs in order and ignores
// case, so adding a keyword needs only a new row.
struct SDamageWord
{
    const char* m_pszName;
    uint32_t m_uValue;
};

// The bit positions matter beyond parsing, since GetDamageCategory sorts by bit range.
// "dmg_elemental" is a mask over bits 16 to 23 and so includes the fire, electricity, cold and
// wind bits.
constexpr SDamageWord kDamageTypes[] = {
    {"dmg_crushing", 0x1},        {"dmg_blade", 0x2},         {"dmg_bleed", 0x4},
    {"dmg_teleport", 0x8},        {"dmg_metal", 0x10},        {"dmg_physical", 0x80},
    {"dmg_telekinesis", 0x100},   {"dmg_mental", 0x800},      {"dmg_magnetic", 0x1000},
    {"dmg_energy", 0x8000},       {"dmg_fire", 0x10000},      {"dmg_electricity", 0x20000},
    {"dmg_cold", 0x40000},        {"dmg_wind", 0x80000},      {"dmg_elemental", 0xFF0000},
    {"dmg_radiation", 0x8000000}, {"dmg_direct", 0x10000000}, {"dmg_special", 0x20000000},
};

// These bits are numbered apart from the damage types: 0x1 is "dmgmod_no_damage" here but
// "dmg_crushing" above, so the two kinds of word must not be mixed.
constexpr SDamageWord kDamageMods[] = {
    {"dmgmod_none", 0},
    {"dmgmod_no_damage", 0x1},
    {"dmgmod_no_actors", 0x2},
    {"dmgmod_drain", 0x4},
    {"dmgmod_auto_knockback", 0x8},
    {"dmgmod_popup", 0x10},
    {"dmgmod_trip", 0x20},
    {"dmgmod_stun", 0x40},
    {"dmgmod_immobilize", 0x80},
    {"dmgmod_extinguish", 0x100},
    {"dmgmod_drain_battery", 0x200},
    {"dmgmod_ground_only", 0x400},
    {"dmgmod_critical", 0x800},
    {"dmgmod_forcepain", 0x1000},
    {"dmgmod_energize", 0x2000},
    {"dmgmod_weld", 0x4000},
    {"dmgmod_pierce", 0x8000},
    {"dmgmod_teleport", 0x10000},
    {"dmgmod_ground", 0x20000},
    {"dmgmod_weapon", 0x40000},
    {"dmgmod_no_pain", 0x80000},
    {"dmgmod_ignore_dist", 0x100000},
    {"dmgmod_kill", 0x200000},
    {"dmgmod_no_text", 0x400000},
    {"dmgmod_environment", 0x800000},
    {"dmgmod_ai_no_hero_dmg", 0x1000000},
    {"dmgmod_no_hiteffect", 0x2000000},
    {"dmgmod_ignore_def", 0x4000000},
    {"dmgmod_touch_o_death", 0x8000000},
    {"dmgmod_no_on_damage", 0x10000000},
    {"dmgmod_no_atk_roll", 0x20000000},
    {"dmgmod_unblockable", 0x20000000},
    {"dmgmod_no_protection", 0x40000000},
};

// Leaves out untouched on a miss or a null name, so callers set their default before the call.
bool Lookup(const SDamageWord* table, size_t count, const char* name, uint32_t& out)
{
    for (size_t i = 0; name && i < count; ++i)
        if (strcasecmp(table[i].m_pszName, name) == 0)
        {
            out = table[i].m_uValue;
            return true;
        }
    return false;
}
} // namespace

uint32_t ParseDamageType(const char* text)
{
    uint32_t value = 0x80;
    Lookup(kDamageTypes, sizeof(kDamageTypes) / sizeof(kDamageTypes[0]), text, value);
    return value;
}

uint32_t ParseDamageModifiers(const char* text)
{
    if (!text) return 0;
    char copy[128];
    // strtok_r writes terminators into the text it splits, so it works on a copy. A keyword cut
    // off at the end of the copy no longer matches a row.
    std::snprintf(copy, sizeof(copy), "%s", text);
    uint32_t bits = 0;
    char* save = nullptr;
    for (char* word = strtok_r(copy, " \t\r\n", &save); word; word = strtok_r(nullptr, " \t\r\n", &save))
    {
        uint32_t value = 0;
        if (Lookup(kDamageMods, sizeof(kDamageMods) / sizeof(kDamageMods[0]), word, value)) bits |= value;
    }
    return bits;
}

int32_t GetDamageCategory(uint32_t flags)
{
    // The lowest group wins, so the order of the tests counts: 0x10080 (fire and physical) gives
    // 0, while 0x10000 alone gives 3.
    if (flags & 0xFFu) return 0;
    if (flags & 0xF00u) return 1;
    if (flags & 0xF000u) return 2;
    if (flags & 0xFF0000u) return 3;
    if (flags & 0xF000000u) return 4;
    return (flags & 0x20000000u) ? 0 : 5;
}

uint32_t GetDamageCategoryFlag(uint32_t flags)
{
    // Indexed by category, so it needs an entry for each result from 0 to 5. Category 5 maps to
    // 0x80, which itself falls into category 0.
    static constexpr uint32_t kFlags[] = {0x80, 0x800, 0x8000, 0x800000, 0x8000000, 0x80};
    return kFlags[GetDamageCategory(flags)];
}

void AppendText(char* destination, const char* text, int32_t size)
{
    if (!destination || !text || size <= 0) return;
    const size_t used = strnlen(destination, size_t(size));
    // No terminator lies within size bytes, so nothing can be appended and the last byte is
    // overwritten to end the string.
    if (used >= size_t(size))
    {
        destination[size - 1] = 0;
        return;
    }
    // One byte is held back for the terminator. With size 8 and "abc" present, room is 4, so
    // appending "defgh" gives "abcdefg".
    const size_t room = size_t(size) - used - 1;
    const size_t count = strnlen(text, room);
    memcpy(destination + used, text, count);
    destination[used + count] = 0;
}
