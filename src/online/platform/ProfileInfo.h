// Player profiles: the four local player slots (sign-in, controller, pad, platform user,
// display name and the per-player data block the save carries) and the remote players
// the online session registers. All local slots share the one platform user.
#pragma once
#include <cstdint>

class IProfileInfo
{
  public:
    virtual ~IProfileInfo() = default;
    virtual void Init() = 0;
    virtual void ResetAll() = 0;
    virtual void ResetProfile(int32_t slot) = 0;
    virtual void RefreshProfile(int32_t slot, int32_t pad) = 0;
    virtual void ApplyProfileOptions(int32_t slot) = 0;
    virtual void DumpProfiles() = 0;
    virtual bool Reserved6() = 0;
    virtual void SetRemoteProfile(int32_t slot, uint64_t userId, const char* name, uint8_t sessionFlag) = 0;
    virtual void DestroyProfile(int32_t slot) = 0;
    virtual void DestroyAll() = 0;
    virtual void RefreshAll() = 0;
    virtual bool IsSignedIn(int32_t slot) const = 0;
    virtual bool IsOnline(int32_t slot) const = 0;
    virtual bool HasController(int32_t slot) const = 0;
    virtual bool Reserved14() = 0;
    virtual uint64_t GetUserId(int32_t slot) const = 0;
    virtual uint32_t GetSignInState(int32_t slot) const = 0;
    virtual uint32_t CountOnlineControllers() = 0;
    virtual bool GetPlayerInfo(int32_t controller, uint8_t* online, uint64_t* userId, uint32_t* pad,
                               char* name, uint8_t* notPrimary) = 0;
    virtual int32_t GetControllerId(int32_t slot) const = 0;
    virtual uint32_t GetRemoteUserIds(uint64_t* out, bool skipExcluded) const = 0;
    virtual uint32_t GetRemoteFlags(uint32_t* out, bool skipExcluded) const = 0;
    virtual bool HasSignInChanged(int32_t slot) const = 0;
    virtual bool Reserved23() = 0;
    virtual int32_t GetPlayerDataSize(int32_t slot) const = 0;
    virtual uint8_t* PeekPlayerData(int32_t slot) = 0;
    virtual uint8_t* GetPlayerData(int32_t slot) = 0;
    virtual const char* GetName(int32_t slot) const = 0;
    virtual void RequestSignIn(int32_t slot, int32_t controller) = 0;
    virtual void ShowGamercard(int32_t ignored, int32_t slot) const = 0;
    virtual void ShowPlayerReview() = 0;
    virtual void ShowInvite() = 0;
    virtual uint32_t Reserved32() = 0;
    virtual void UpdatePlayers() = 0;
    virtual bool UpdateName(int32_t slot) = 0;
    virtual void SetName(int32_t slot, const char* name) = 0;
    virtual uint8_t GetOnlineMask() const = 0;
    virtual int32_t GetProfileByte(int32_t slot) const = 0;
    virtual void SetSessionFlag(int32_t slot, uint8_t flag) = 0;
    virtual uint8_t GetSessionFlag(int32_t slot) const = 0;
    virtual void SetExcludeFlag(int32_t slot, uint8_t flag) = 0;
    virtual void SetExcludeFlagForUser(uint64_t userId, uint8_t flag) = 0;
    virtual int32_t FindPlayerByUserId(uint64_t userId) const = 0;
    virtual void Update() = 0;
    virtual void Reserved44() = 0;
    virtual bool Reserved45() = 0;
    virtual uint64_t* Reserved46(uint64_t* out) = 0;
    virtual int32_t FindPlayerByPad(int32_t pad) const = 0;
    virtual void RefreshNames() = 0;
    virtual int32_t GetPadIndex(int32_t slot) const = 0;
    virtual float GetPlayerFloat(int32_t slot, int32_t index) const = 0;
    virtual void SetPlayerFloat(int32_t slot, int32_t index, float value) = 0;
};

class CProfileInfo final : public IProfileInfo
{
  public:
    static constexpr int32_t kSlots = 4;
    static constexpr int32_t kStatistics = 11;
    static constexpr int32_t kPlayerDataSize = 56;
    // The counters follow the bytes only the save carries.
    static constexpr int32_t kStatisticsOffset = 12;
    static constexpr int32_t kNameSize = 48;
    static constexpr int32_t kNoController = -1;
    static constexpr uint32_t kSignedOut = 0;
    static constexpr uint32_t kOffline = 1;
    static constexpr uint32_t kOnline = 2;

    void Init() override {}
    void ResetAll() override;
    void ResetProfile(int32_t slot) override;
    void RefreshProfile(int32_t slot, int32_t pad) override;
    void ApplyProfileOptions(int32_t slot) override;
    void DumpProfiles() override;
    bool Reserved6() override { return false; }
    // A profile of another machine's player: online, on no pad of this machine. A name
    // longer than the field leaves the old one.
    void SetRemoteProfile(int32_t slot, uint64_t userId, const char* name, uint8_t sessionFlag) override;
    void DestroyProfile(int32_t slot) override;
    void DestroyAll() override;
    void RefreshAll() override;
    bool IsSignedIn(int32_t slot) const override
    {
        return IsSlot(slot) && m_aProfiles[slot].m_uState != kSignedOut;
    }
    bool IsOnline(int32_t slot) const override
    {
        return IsSlot(slot) && m_aProfiles[slot].m_uState == kOnline;
    }
    bool HasController(int32_t slot) const override
    {
        return IsSlot(slot) && m_aProfiles[slot].m_iController != kNoController;
    }
    bool Reserved14() override { return false; }
    uint64_t GetUserId(int32_t slot) const override { return IsSlot(slot) ? m_aProfiles[slot].m_uUserId : 0; }
    uint32_t GetSignInState(int32_t slot) const override
    {
        return IsSlot(slot) ? m_aProfiles[slot].m_uState : 0;
    }
    uint32_t CountOnlineControllers() override;
    // False when the user is signed out (outputs untouched) or not online (pad, name and
    // not-primary written). Every output may be null; the name takes 48 bytes.
    bool GetPlayerInfo(int32_t controller, uint8_t* online, uint64_t* userId, uint32_t* pad, char* name,
                       uint8_t* notPrimary) override;
    int32_t GetControllerId(int32_t slot) const override
    {
        return IsSlot(slot) ? m_aProfiles[slot].m_iController : kNoController;
    }
    // The signed-in remote profiles in slot order; out holds room for four.
    uint32_t GetRemoteUserIds(uint64_t* out, bool skipExcluded) const override;
    uint32_t GetRemoteFlags(uint32_t* out, bool skipExcluded) const override;
    bool HasSignInChanged(int32_t slot) const override;
    bool Reserved23() override { return false; }
    int32_t GetPlayerDataSize(int32_t slot) const override { return IsSlot(slot) ? kPlayerDataSize : 0; }
    uint8_t* PeekPlayerData(int32_t slot) override
    {
        return IsSlot(slot) ? m_aProfiles[slot].m_auData : nullptr;
    }
    uint8_t* GetPlayerData(int32_t slot) override { return PeekPlayerData(slot); }
    const char* GetName(int32_t slot) const override
    {
        return IsSlot(slot) ? m_aProfiles[slot].m_szName : "";
    }
    void RequestSignIn(int32_t, int32_t) override {}
    // Opens the platform overlay's page of the profile's user, when it holds one.
    void ShowGamercard(int32_t ignored, int32_t slot) const override;
    void ShowPlayerReview() override {}
    void ShowInvite() override;
    uint32_t Reserved32() override { return 0; }
    void UpdatePlayers() override {}
    bool UpdateName(int32_t slot) override;
    void SetName(int32_t slot, const char* name) override;
    uint8_t GetOnlineMask() const override;
    int32_t GetProfileByte(int32_t slot) const override { return IsSlot(slot) ? 0 : 1; }
    void SetSessionFlag(int32_t slot, uint8_t flag) override
    {
        if (IsSlot(slot)) m_aProfiles[slot].m_uSessionFlag = flag;
    }
    uint8_t GetSessionFlag(int32_t slot) const override
    {
        return IsSlot(slot) ? m_aProfiles[slot].m_uSessionFlag : 0;
    }
    void SetExcludeFlag(int32_t slot, uint8_t flag) override
    {
        if (IsSlot(slot)) m_aProfiles[slot].m_uExcludeFlag = flag;
    }
    void SetExcludeFlagForUser(uint64_t userId, uint8_t flag) override;
    int32_t FindPlayerByUserId(uint64_t userId) const override;
    void Update() override {}
    void Reserved44() override {}
    bool Reserved45() override { return false; }
    uint64_t* Reserved46(uint64_t* out) override
    {
        if (out) *out = 0;
        return out;
    }
    int32_t FindPlayerByPad(int32_t pad) const override;
    void RefreshNames() override;
    int32_t GetPadIndex(int32_t slot) const override { return IsSlot(slot) ? m_aProfiles[slot].m_iPad : 0; }
    // 0 when the slot or the counter is out of range.
    float GetPlayerFloat(int32_t slot, int32_t index) const override;
    // Unchanged out of range or once cheats were used in this game.
    void SetPlayerFloat(int32_t slot, int32_t index, float value) override;

    // Tests and tools that run without the platform user give a slot a sign-in state.
    void OverrideSignInState(int32_t slot, uint32_t state)
    {
        if (IsSlot(slot)) m_aProfiles[slot].m_uState = state;
    }

  private:
    struct SProfile
    {
        uint8_t m_auData[kPlayerDataSize] = {};
        uint64_t m_uUserId = 0;
        int32_t m_iController = 0;
        int32_t m_iPad = 0;
        uint32_t m_uState = kSignedOut;
        uint8_t m_uSessionFlag = 0;
        uint8_t m_uExcludeFlag = 0;
        char m_szName[kNameSize] = {};
    };

    static bool IsSlot(int32_t slot) { return slot >= 0 && slot < kSlots; }
    bool IsRemote(int32_t slot) const { return m_aProfiles[slot].m_iController == kNoController; }
    // The persona name for a controller: plain for the primary one, else "%s (%d)" with
    // the controller's number among the others.
    static void BuildDisplayName(int32_t controller, char* out, int32_t size);

    SProfile m_aProfiles[kSlots];
};

CProfileInfo& GetProfileInfo();
