// The local players: which of the four player slots are in the game and with which
// controller, drop-in and drop-out requests carried out between frames, the controller
// order of joined players and the coloured player tags.
#pragma once
#include <cstdint>

class CMultiplayer
{
  public:
    static constexpr int kSlots = 4;
    static constexpr int kNameSize = 48;

    // Joins the input service's primary controller.
    void Init();
    // The frame gate; false while the game must wait for a lost controller.
    bool UpdatePlayers() { return true; }
    // Carries out requested joins and leaves.
    void UpdatePlayerSlots();
    int32_t GetActivePlayerCount() const { return m_iActive; }
    bool IsControllerActive(int32_t slot) const { return IsSlot(slot) && m_abJoined[slot]; }

    // A join waits for the next UpdatePlayerSlots; with refuse set it is not taken
    // while a joined player's controller is missing.
    void RequestJoin(int32_t slot, bool refuse);
    void RequestLeave(int32_t slot);
    // Joins the slot at once when it is not joined yet.
    void CommitPlayer(int32_t slot);
    // The leave step for the slot.
    void CancelPlayer(int32_t slot) { LeaveStep(slot); }
    bool IsJoinRequested(int32_t slot) const { return IsSlot(slot) && m_abJoinRequested[slot]; }
    bool IsLeaveRequested(int32_t slot) const { return IsSlot(slot) && m_abLeaveRequested[slot]; }

    // The n-th (from 1) controller in index order that is joined; -1 when none.
    int32_t GetNthActiveController(int32_t n) const;
    // The player slot of a controller (0..3), -1 for any other value. Controllers map to
    // players one to one.
    int32_t DeviceOfPlayer(int32_t controller) const
    {
        return (controller >= 0 && controller <= 3) ? controller : -1;
    }
    int32_t GetPrimaryController() const { return m_iPrimary; }
    void SetPrimaryController(int32_t controller) { m_iPrimary = controller; }
    void SetControllersChanged(bool on) { m_uFlags = uint8_t(on ? (m_uFlags | 0x10) : (m_uFlags & ~0x10)); }
    bool HaveControllersChanged() const { return (m_uFlags & 0x10) != 0; }
    void KeepControllerStateOnNextJoin() { m_bKeepControllerState = true; }

    // The display name shown in the player's tag (a profile's or a session player's
    // name); an empty name falls back to the localized default player name.
    void SetPlayerName(int32_t slot, const char* name);
    // With at least two players active, "(~NN<name>~~)" in the player's colour; the
    // name's own '~' and '^' codes are escaped so it shows as plain text. The buffer is
    // left as it is otherwise. The result is the text's length.
    int32_t GetPlayerTag(char* buffer, int32_t size, int32_t player) const;

  private:
    bool IsSlot(int32_t slot) const;
    void JoinStep(int32_t slot);
    void LeaveStep(int32_t slot);

    int32_t m_iActive = 0;
    int32_t m_iPrimary = -1;
    uint8_t m_uFlags = 0;
    bool m_bKeepControllerState = false;
    bool m_abJoined[kSlots] = {};
    bool m_abJoinRequested[kSlots] = {};
    bool m_abLeaveRequested[kSlots] = {};
    bool m_abHoldJoinButton[kSlots] = {};
    char m_aszNames[kSlots][kNameSize] = {};
};

CMultiplayer& GetMultiplayer();

// Copies a name for use inside menu text with the code characters '~' (colours, icons,
// buttons), '^' (references) and control characters replaced by blanks, so a name cannot
// open or close a code. At most size - 1 characters, terminated.
void EscapeMenuName(const char* name, char* out, int32_t size);
