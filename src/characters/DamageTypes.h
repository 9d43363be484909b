// The damage-type keywords of data and their bit values.
#pragma once
#include <cstdint>
#include <strings.h>

struct SDamageTypeRow
{
    const char* m_pszName;
    uint32_t m_uValue;
};

inline constexpr SDamageTypeRow g_aDamageTypeTable[] = {
    {"dmg_crushing", 0x1},
    {"dmg_blade", 0x2},
    {"dmg_bleed", 0x4},
    {"dmg_teleport", 0x8},
    {"dmg_metal", 0x10},
    {"dmg_physical", 0x80},
    {"dmg_telekinesis", 0x100},
    {"dmg_mental", 0x800},
    {"dmg_magnetic", 0x1000},
    {"dmg_energy", 0x8000},
    {"dmg_fire", 0x10000},
    {"dmg_electricity", 0x20000},
    {"dmg_cold", 0x40000},
    {"dmg_wind", 0x80000},
    {"dmg_elemental", 0xFF0000},
    {"dmg_radiation", 0x8000000},
    {"dmg_direct", 0x10000000},
    {"dmg_special", 0x20000000},
    {nullptr, 0},
};

// The damage-type value of a keyword (any case); 0x80 for a keyword not in the table.
inline uint32_t ParseDamageType(const char* text)
{
    if (text)
        for (const SDamageTypeRow* row = g_aDamageTypeTable; row->m_pszName; ++row)
            if (strcasecmp(row->m_pszName, text) == 0) return row->m_uValue;
    return 0x80;
}
