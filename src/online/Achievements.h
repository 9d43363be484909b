// Achievements: loaded at start-up, updated every frame, awarded by the game.
#pragma once
#include <cstdint>

class CAchievements
{
  public:
    void Load() { m_bLoaded = true; }
    void Update() {}
    // Awards an achievement to a player slot: the platform unlocks "ACHIEVEMENT_" and the
    // name once; awarding one already held changes nothing.
    void Award(const char* name, int32_t player);
    // Awards for all four player slots; the last key and a count are kept for tests.
    void AwardAll(const char* key)
    {
        ++m_iAwardAllCount;
        m_pszLastAwardAll = key;
    }
    int32_t GetAwardAllCount() const { return m_iAwardAllCount; }
    const char* GetLastAwardAll() const { return m_pszLastAwardAll; }
    bool IsLoaded() const { return m_bLoaded; }

  private:
    bool m_bLoaded = false;
    int32_t m_iAwardAllCount = 0;
    const char* m_pszLastAwardAll = nullptr;
};

CAchievements& GetAchievements();
