// Cheats: sixteen one-bit cheats entered as directional-pad sequences while menu input is
// read, confirmed with a button and, the first time, a yes/no dialog. Screens mark the
// cheats that belong to them active and take them; online play clears them.
#pragma once
#include <cstdint>

class ICheats
{
  public:
    virtual ~ICheats() = default;
    // Per frame, with the game clock's seconds.
    virtual void Update(float gameSeconds) = 0;
    // Whether the cheat is enabled; clears its enabled bit.
    virtual bool TakeCheat(int32_t cheat) = 0;
    virtual bool IsCheatOn(int32_t cheat, bool alsoActive) const = 0;
    virtual void SetCheatEnabled(int32_t cheat, bool on) = 0;
    virtual bool IsCheatActive(int32_t cheat) const = 0;
    virtual void SetCheatActive(int32_t cheat, bool on) = 0;
    // Clears every enabled bit and the cheats-used flag.
    virtual void ClearAll() = 0;
    virtual bool WereCheatsUsed() const = 0;
    virtual void SetCheatsUsed(bool used) = 0;
    // The confirmation dialog's answer: 1 toggles the matched cheat.
    virtual void OnCheatDialogAnswer(int32_t answer) = 0;
};

// What the cheats need of the rest of the game each frame.
class ICheatsHost
{
  public:
    virtual ~ICheatsHost() = default;
    virtual bool IsOnlineSessionActive() = 0;
    // The normal build kind (not a demo or show build).
    virtual bool IsNormalBuild() = 0;
    // The mask of action bits newly pressed on any controller this frame.
    virtual uint32_t PollPressedActions() = 0;
    virtual void PlayUISound(int32_t index) = 0;
    virtual void LatchAllActions() = 0;
    // Opens the yes/no dialog whose options run "cheatDialog(1)" and "cheatDialog(0)".
    virtual void OpenConfirmDialog() = 0;
};

class CCheats final : public ICheats
{
  public:
    static constexpr int32_t kCheats = 16;
    static constexpr int32_t kSequenceLength = 8;
    static constexpr uint32_t kSequenceEnd = 30;
    static constexpr uint32_t kConfirmAction = 20; // MENU_OK
    static constexpr float kInputGapSeconds = 1.0f;
    static constexpr int32_t kSoundMatched = 4;
    static constexpr int32_t kSoundAccepted = 6;
    static constexpr int32_t kNoCheat = -1;

    enum EState : uint32_t
    {
        kWaiting = 0,
        kMatched = 1,
        kDialogOpen = 2,
    };

    struct SSequence
    {
        uint32_t m_auActions[kSequenceLength];
        uint32_t m_uConfirm;
    };

    CCheats(ICheatsHost& host, bool onlineCheatsAllowed);

    void Update(float gameSeconds) override;
    bool TakeCheat(int32_t cheat) override;
    bool IsCheatOn(int32_t cheat, bool alsoActive) const override;
    void SetCheatEnabled(int32_t cheat, bool on) override;
    bool IsCheatActive(int32_t cheat) const override;
    void SetCheatActive(int32_t cheat, bool on) override;
    void ClearAll() override;
    bool WereCheatsUsed() const override { return m_bCheatsUsed; }
    void SetCheatsUsed(bool used) override { m_bCheatsUsed = used; }
    void OnCheatDialogAnswer(int32_t answer) override;

    EState GetState() const { return m_eState; }
    int32_t GetMatchedCheat() const { return m_iMatched; }
    int32_t GetHistoryCount() const { return m_iHistoryCount; }
    static const SSequence& GetSequence(int32_t cheat);

  private:
    static bool IsValid(int32_t cheat) { return cheat >= 0 && cheat < kCheats; }
    void PushHistory(uint32_t pressed);
    // The first sequence completed from the oldest remembered press, or kNoCheat.
    int32_t FindMatch() const;

    ICheatsHost& m_host;
    EState m_eState = kWaiting;
    uint32_t m_uEnabled = 0;
    uint32_t m_uActive = 0;
    uint32_t m_auHistory[kSequenceLength] = {}; // oldest first
    int32_t m_iHistoryCount = 0;
    float m_fLastInputTime = 0.0f;
    int32_t m_iMatched = kNoCheat;
    bool m_bOnlineCheatsAllowed = false;
    bool m_bCheatsUsed = false;
};

class IConfigSystem;
// The "build" setting BUILD OnlineCheats (default false): cheats stay on during online play.
bool ReadOnlineCheatsAllowed(IConfigSystem& build);

// The cheats singleton over the game's input, menus, popup and online session; reads the
// "build" setting BUILD OnlineCheats (default false) when first built.
CCheats& GetCheats();
// Lets the game object clear the cheats on a new game and save whether any were used.
void InstallGameCheats();
