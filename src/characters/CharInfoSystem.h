// Character information: in which builds each hero starts unlocked, in which builds it is
// one of the starting heroes and whether a new game unlocks its third skin, read at
// start-up from "data/charinfo.xmlb".
#pragma once
#include <cstdint>

#include "core/HandleStr.h"

class ICharInfoSystem
{
  public:
    static constexpr int32_t kStartHeroes = 4;
    struct SStartHeroes
    {
        handle_str<0> m_aNames[kStartHeroes];
        int32_t m_iCount = 0;
    };

    virtual ~ICharInfoSystem() = default;
    virtual void Load() = 0;
    virtual void Shutdown() = 0;
    // Unlocks every hero whose "unlocked" list names the running build.
    virtual void ApplyToRoster() = 0;
    // Puts the starting heroes into the players' slots (the empty handle past the list).
    virtual void AssignStartHeroes() = 0;
    // The heroes, in file order, whose "start_game" list names the running build.
    virtual void GetStartHeroes(SStartHeroes& out) const = 0;
    virtual bool IsUnlockedHero(const char* name) const = 0;
    // The heroes, in file order, whose third skin every new game unlocks ("skin3_at_reset"
    // = "yes"); at most kStartHeroes.
    virtual void GetSkinThreeHeroes(SStartHeroes& out) const = 0;
};

class CCharInfoSystem final : public ICharInfoSystem
{
  public:
    static constexpr uint32_t kMaxEntries = 39;

    struct SEntry
    {
        handle_str<0> m_name;
        handle_str<0> m_unlockedBuilds;
        handle_str<0> m_startBuilds;
        bool m_bSkinThreeAtReset = false;
    };

    void Load() override;
    void Shutdown() override {}
    void ApplyToRoster() override;
    void AssignStartHeroes() override;
    void GetStartHeroes(SStartHeroes& out) const override;
    bool IsUnlockedHero(const char* name) const override;
    void GetSkinThreeHeroes(SStartHeroes& out) const override;

    uint32_t GetCount() const { return m_uCount; }
    // Tests: forgets every entry.
    void Clear() { m_uCount = 0; }

  private:
    SEntry m_aEntries[kMaxEntries];
    uint32_t m_uCount = 0;
};

CCharInfoSystem& GetCharInfoSystem();
