// Player profiles: sign-in and controller of each profile slot and the per-player
// statistics kept for achievements.
#pragma once
#include <cstdint>

class CProfileInfo
{
  public:
    static constexpr int32_t kSlots = 4;
    static constexpr int32_t kStatistics = 11;

    static constexpr int32_t kPlayerDataSize = 56;
    static constexpr int32_t kNameSize = 48;

    // Every local profile is the platform's signed-in user; tests may sign a slot in
    // without it.
    bool IsSignedIn(int32_t slot) const;
    void SetSignedIn(int32_t slot, bool on)
    {
        if (slot >= 0 && slot < kSlots) m_abSignedIn[slot] = on;
    }
    // 0 when signed out, else 2.
    uint32_t GetSignInState(int32_t slot) const { return IsSignedIn(slot) ? 2u : 0u; }
    // A profile on a pad (a local one).
    bool HasController(int32_t slot) const
    {
        return slot >= 0 && slot < kSlots && m_aiController[slot] != -1;
    }
    // The pad a profile sits on (-1 none); it starts as the profile's own slot.
    int32_t GetControllerId(int32_t slot) const
    {
        return slot >= 0 && slot < kSlots ? m_aiController[slot] : -1;
    }
    // Clears a profile's controller; a refresh gives it the pad the player is bound to.
    void DestroyProfile(int32_t slot)
    {
        if (slot >= 0 && slot < kSlots) m_aiController[slot] = -1;
    }
    void RefreshProfile(int32_t slot, int32_t controller)
    {
        if (slot >= 0 && slot < kSlots) m_aiController[slot] = controller;
    }
    void DestroyAll()
    {
        for (int32_t slot = 0; slot < kSlots; ++slot)
            DestroyProfile(slot);
    }
    // Every profile back on the pad of its own index.
    void RefreshAll()
    {
        for (int32_t slot = 0; slot < kSlots; ++slot)
            RefreshProfile(slot, slot);
    }
    // The platform user id of a profile (0 when none or outside 0..3).
    uint64_t GetUserId(int32_t slot) const { return slot >= 0 && slot < kSlots ? m_auUserId[slot] : 0; }
    // A profile of another machine's player: signed in, on no pad of this machine.
    void SetRemoteProfile(int32_t slot, uint64_t userId, const char* name)
    {
        if (slot < 0 || slot >= kSlots) return;
        m_abSignedIn[slot] = true;
        m_auUserId[slot] = userId;
        m_aiController[slot] = -1;
        SetName(slot, name);
    }
    // Opens the platform overlay's page of the profile's user, when the profile holds one
    // (the first argument is not used).
    void ShowGamercard(int32_t ignored, int32_t slot) const;
    // The player's data block: 56 bytes for slots 0..3, else none (size 0, null).
    int32_t GetPlayerDataSize(int32_t slot) const { return slot >= 0 && slot < kSlots ? kPlayerDataSize : 0; }
    uint8_t* GetPlayerData(int32_t slot) { return slot >= 0 && slot < kSlots ? m_aauData[slot] : nullptr; }
    // The profile's display name ("" when none).
    const char* GetName(int32_t slot) const { return slot >= 0 && slot < kSlots ? m_aszNames[slot] : ""; }
    void SetName(int32_t slot, const char* name);
    void UpdateName(int32_t slot) { (void)slot; }
    // Profiles sit on the pad of their own index.
    int32_t FindPlayerByPad(int32_t pad) const { return pad >= 0 && pad < kSlots ? pad : -1; }
    int32_t GetPadIndex(int32_t slot) const { return slot; }
    // 0 outside slots 0..3 or statistics 0..10.
    float GetPlayerFloat(int32_t slot, int32_t statistic) const;
    void SetPlayerFloat(int32_t slot, int32_t statistic, float value);

  private:
    float m_afStats[kSlots][kStatistics] = {};
    bool m_abSignedIn[kSlots] = {};
    uint64_t m_auUserId[kSlots] = {};
    int32_t m_aiController[kSlots] = {0, 1, 2, 3};
    uint8_t m_aauData[kSlots][kPlayerDataSize] = {};
    char m_aszNames[kSlots][kNameSize] = {};
};

CProfileInfo& GetProfileInfo();
