// Achievements: loaded at start-up, updated every frame, awarded by the game.
#pragma once
#include <cstdint>

class CAchievements
{
  public:
    void Load() { m_bLoaded = true; }
    void Update() {}
    void Award(const char*, int32_t) {}
    void AwardAll(const char*) {}
    bool IsLoaded() const { return m_bLoaded; }

  private:
    bool m_bLoaded = false;
};

CAchievements& GetAchievements();
