// The race table of the character records: a race keyword and its group id.
#pragma once
#include <cstdint>
#include <strings.h>

struct SRaceRow
{
    const char* m_pszName;
    int32_t m_iId;
};

inline constexpr SRaceRow g_aRaceTable[] = {
    {"none", 0},   {"human", 1},  {"mutant", 2}, {"robot", 3},    {"wardrix", 4}, {"ossric", 5},
    {"shadow", 6}, {"astral", 7}, {"vyrn", 8},   {"velbrand", 9}, {nullptr, 0},
};

// The id of a race keyword (any case), or -1 when the table lacks it.
inline int32_t LookupRaceByName(const char* name)
{
    if (!name) return -1;
    for (const SRaceRow* row = g_aRaceTable; row->m_pszName; ++row)
        if (strcasecmp(row->m_pszName, name) == 0) return row->m_iId;
    return -1;
}
