// The character records as package loads use them: a package's NPC stat file, and the
// lookup of a character by name. Until the records are built, loads are noted and the
// names they are asked to know are kept in a small table.
#pragma once
#include <cstdint>
#include <strings.h>

#include "quib/string.h"

struct SCharacterRecord;

class CCharacters
{
  public:
    static constexpr int32_t kNames = 32;

    void LoadNpcStats(const char* path)
    {
        m_lastStats.assign(path ? path : "");
        ++m_iStatLoads;
    }
    // The index (above 0) of the character named, searched among the first `limit`
    // records; 0 when none.
    int32_t FindCharacter(const char* name, int32_t limit) const
    {
        if (!name || !name[0]) return 0;
        for (int32_t i = 0; i < m_iNames && i < limit; ++i)
            if (strcasecmp(m_aNames[i].c_str(), name) == 0) return i + 1;
        return 0;
    }
    // Adds a character name to the table; false when it is full.
    bool AddCharacterName(const char* name)
    {
        if (!name || !name[0] || m_iNames >= kNames) return false;
        m_aNames[m_iNames++].assign(name);
        return true;
    }
    // The record of the character of that name, made when it is new; null when the table
    // of records is full or the name is empty.
    SCharacterRecord* FindOrAddCharacter(const char* name, int32_t limit);
    const char* GetLastNpcStats() const { return m_lastStats.c_str(); }
    int32_t GetNpcStatLoads() const { return m_iStatLoads; }

  private:
    quib::string_vs<64> m_aNames[kNames];
    int32_t m_iNames = 0;
    quib::string_vs<128> m_lastStats;
    int32_t m_iStatLoads = 0;
};

inline CCharacters& GetCharacters()
{
    static CCharacters s_characters;
    return s_characters;
}
