// The talent system's lifetime as the application shell sees it.
#pragma once
#include <cstdint>
#include <strings.h>

#include "quib/string.h"

// One talent definition as the character records read it.
class ITalent
{
  public:
    virtual ~ITalent() = default;
    virtual uint8_t GetMaxLevel() const = 0;
    // The talent points that buying level `level` (from 0) costs.
    virtual int32_t GetLevelCost(uint8_t level) const = 0;
    virtual bool IsFightStyle() const = 0;
};

// The talents as package loads and character records use them: a character's talents
// made resident under a group, the shared talents reloaded, and talents found by id or
// name. Until the talent system is built the loads are only noted and no talent is known:
// lookups answer none.
class CTalentSystem
{
  public:
    static constexpr uint16_t kNoTalent = 65535;

    static constexpr int32_t kSimpleTalents = 16;

    // TODO(characters): the talent files (talents). Until they load, the table holds only
    // talents added by name with a maximum level and one cost per level.
    uint16_t AddSimpleTalent(const char* name, uint8_t maxLevel, int32_t cost, bool fightStyle = false)
    {
        if (m_iSimple >= kSimpleTalents || !name || !name[0]) return kNoTalent;
        SSimpleTalent& t = m_aSimple[m_iSimple];
        t.m_name.assign(name);
        t.m_uMaxLevel = maxLevel;
        t.m_iCost = cost;
        t.m_bFightStyle = fightStyle;
        return uint16_t(m_iSimple++);
    }
    void ClearSimpleTalents() { m_iSimple = 0; }
    const ITalent* GetTalentById(uint16_t id) const { return id < m_iSimple ? &m_aSimple[id] : nullptr; }
    uint16_t FindTalentByName(const char* name) const
    {
        for (int32_t i = 0; name && i < m_iSimple; ++i)
            if (strcasecmp(m_aSimple[i].m_name.c_str(), name) == 0) return uint16_t(i);
        return kNoTalent;
    }
    bool IsKnownTalentName(const char* name) const { return FindTalentByName(name) != kNoTalent; }
    uint16_t GetTalentNameId(uint16_t id) const { return id < m_iSimple ? uint16_t(id + 1) : 0; }
    void UnloadCategory(uint32_t) {}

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

  private:
    struct SSimpleTalent final : ITalent
    {
        quib::string_vs<32> m_name;
        uint8_t m_uMaxLevel = 0;
        int32_t m_iCost = 1;
        bool m_bFightStyle = false;
        uint8_t GetMaxLevel() const override { return m_uMaxLevel; }
        int32_t GetLevelCost(uint8_t) const override { return m_iCost; }
        bool IsFightStyle() const override { return m_bFightStyle; }
    };
    SSimpleTalent m_aSimple[kSimpleTalents];
    int32_t m_iSimple = 0;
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
