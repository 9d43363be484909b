// The talent system's lifetime as the application shell sees it.
#pragma once
#include <cstdint>

#include "quib/string.h"

// The talents as package loads use them: a character's talents made resident under a
// group, and the shared talents reloaded. Until the talent system is built the calls are
// only noted.
class CTalentSystem
{
  public:
    void LoadForCharacter(const char* name, uint32_t poolId)
    {
        m_lastCharacter.assign(name ? name : "");
        m_uLastPool = poolId;
        ++m_iCharacterLoads;
    }
    void LoadShared() { ++m_iSharedLoads; }
    const char* GetLastCharacter() const { return m_lastCharacter.c_str(); }
    uint32_t GetLastPool() const { return m_uLastPool; }
    int32_t GetCharacterLoads() const { return m_iCharacterLoads; }
    int32_t GetSharedLoads() const { return m_iSharedLoads; }
    // Whether a talent of the name exists, and its id (65535 when none). The talent
    // table is not read yet, so no name is known.
    // TODO(characters): answer from the talent table once it is read.
    bool IsKnownTalentName(const char*) const { return false; }
    uint16_t FindTalentByName(const char*) const { return 0xffff; }

  private:
    quib::string_vs<64> m_lastCharacter;
    uint32_t m_uLastPool = 0;
    int32_t m_iCharacterLoads = 0;
    int32_t m_iSharedLoads = 0;
};

inline CTalentSystem& GetTalentSystem()
{
    static CTalentSystem s_talents;
    return s_talents;
}

// Destroys the talent system's heap state and forgets it.
void DestroyTalentSystem();
