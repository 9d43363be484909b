// Player profiles: sign-in and controller of each profile slot and the per-player
// statistics kept for achievements.
#pragma once
#include <cstdint>

class CProfileInfo
{
  public:
    static constexpr int32_t kSlots = 4;
    static constexpr int32_t kStatistics = 11;

    // Slot 0 is the platform's signed-in user.
    bool IsSignedIn(int32_t slot) const;
    bool HasController(int32_t slot) const { return slot == 0; }
    // 0 outside slots 0..3 or statistics 0..10.
    float GetPlayerFloat(int32_t slot, int32_t statistic) const;
    void SetPlayerFloat(int32_t slot, int32_t statistic, float value);

  private:
    float m_afStats[kSlots][kStatistics] = {};
};

CProfileInfo& GetProfileInfo();
