// Cheat sequences: the per-frame matching of directional-pad presses against the sequence
// table, the confirmation and its dialog, and the enabled and active bits.
#include "app/Cheats.h"
#include "game/session/GameCheats.h"

#include <cstdlib>

#include "core/Command.h"
#include "core/ConfigSystem.h"
#include "core/data/Strings.h"
#include "game/session/GameObject.h"
#include "input/Input.h"
#include "online/session/NetPlayManager.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/PopupDialog.h"

namespace
{
// Matches directional-pad presses against a table of sixteen sequences and switches the matching
// cheat on or off. Each frame Update polls the host for newly pressed actions, remembers their
// masks, and moves from waiting to matched to an open dialog, or straight back to waiting once
// cheats have been used. Two separate words hold the cheats' bits: active says that a cheat may be
// entered, enabled that it is on. The dialog answers through the script function cheatDialog,
// which ends in OnCheatDialogAnswer. GetCheats builds the one object together with its host and
// script function, and InstallGameCheats gives the game object a link to it.
constexpr uint32_t U = 14; // DPAD_UP
constexpr uint32_t D = 15; // DPAD_DN
constexpr uint32_t R = 16; // DPAD_RT
constexpr uint32_t L = 17; // DPAD_LF
constexpr uint32_t E = CCheats::kSequenceEnd;
constexpr uint32_t C = CCheats::kConfirmAction;

constexpr CCheats::SSequence kSequences[CCheats::kCheats] = {
    {{R, R, D, U, L, D, E, E}, C}, // 0
    {{L, L, R, D, R, U, U, L}, C}, // 1
    {{D, R, R, U, D, L, E, E}, C}, // 2
    {{U, U, L, D, U, R, E, E}, C}, // 3
    {{D, D, L, U, R, U, E, E}, C}, // 4
    {{R, D, D, L, L, U, E, E}, C}, // 5
    {{R, U, R, U, L, D, L, D}, C}, // 6
    {{D, R, D, L, R, U, U, R}, C}, // 7
    {{R, U, R, L, D, R, U, E}, C}, // 8
    {{D, U, U, L, D, D, R, E}, C}, // 9
    {{U, L, U, R, U, U, L, E}, C}, // 10
    {{R, D, D, R, L, L, D, E}, C}, // 11
    {{L, U, D, D, R, R, L, E}, C}, // 12
    {{L, L, U, D, R, D, R, U}, C}, // 13
    {{R, U, U, L, D, D, L, R}, C}, // 14
    {{U, R, R, D, L, D, U, U}, C}, // 15
};

// Cheat 13 (the training room's) may be entered before any screen marks cheats active;
// bits 16..31 are set and unused.
constexpr uint32_t kInitialActive = 0xFFFF0000u | (1u << 13);

// Sets or clears a cheat's bit in a word; numbers outside 0..15 are ignored.
void SetCheatBit(uint32_t& word, int32_t cheat, bool on)
{
    if (cheat < 0 || cheat >= CCheats::kCheats) return;
    if (on)
        word |= 1u << cheat;
    else
        word &= ~(1u << cheat);
}

constexpr uint32_t Bit(uint32_t action)
{
    // A shift by 32 or more is undefined for a 32-bit value, so a larger action number gives an
    // empty mask, which matches no press.
    return action < 32 ? 1u << action : 0u;
}

constexpr uint16_t kTextConfirm = 11043;
constexpr uint16_t kTextYes = 2026;
constexpr uint16_t kTextNo = 2027;

class CGameCheatsHost final : public ICheatsHost
{
  public:
    bool IsOnlineSessionActive() override { return GetNetPlayManager().IsSessionActive(); }
    bool IsNormalBuild() override { return GetBuildKind() == 0; }
    uint32_t PollPressedActions() override { return GetMenuMgr().PollMenuActions(0, -1); }
    void PlayUISound(int32_t index) override { GetMenuMgr().PlayUISound(index); }
    void LatchAllActions() override { GetInput().LatchActions(-1); }
    void OpenConfirmDialog() override
    {
        CPopupDialog& popup = GetPopupDialog();
        popup.Begin(1);
        popup.SetText("");
        popup.SetScriptCancel("");
        popup.SetText(GetStrings().Get(kTextConfirm));
        popup.AddOption(GetStrings().Get(kTextYes), "cheatDialog(1)", "", true, false, false);
        popup.AddOption(GetStrings().Get(kTextNo), "cheatDialog(0)", "", true, false, false);
        // The dialog is set not to be cancelled because the cheats leave kDialogOpen only through
        // an answer; until then Update ignores presses.
        popup.SetCanCancel(false);
        popup.Show();
    }
};

} // namespace

bool ReadOnlineCheatsAllowed(IConfigSystem& build)
{
    uint8_t allowed = 0;
    build.GetBool("BUILD", "OnlineCheats", allowed, 0);
    return allowed != 0;
}

CCheats::CCheats(ICheatsHost& host, bool onlineCheatsAllowed)
    : m_host(host), m_uActive(kInitialActive), m_bOnlineCheatsAllowed(onlineCheatsAllowed)
{
}

const CCheats::SSequence& CCheats::GetSequence(int32_t cheat)
{
    // A number out of range yields sequence 0, so the returned reference is valid for any input.
    return kSequences[IsValid(cheat) ? cheat : 0];
}

void CCheats::Update(float gameSeconds)
{
    // This test comes before polling, so presses made online are not even read. It repeats each
    // frame and thus also wipes cheats enabled before the session began.
    if (m_host.IsOnlineSessionActive() && !m_bOnlineCheatsAllowed)
    {
        ClearAll();
        return;
    }
    if (!m_host.IsNormalBuild()) return;

    const uint32_t pressed = m_host.PollPressedActions();
    // Presses belong together while the pauses between them stay within a second. After a press at
    // 10.0, one at 10.9 continues the sequence, but a quiet frame at 11.1 empties the history.
    if (pressed == 0 && gameSeconds - m_fLastInputTime > kInputGapSeconds) m_iHistoryCount = 0;
    if (pressed == 0) return;

    if (m_eState == kWaiting)
    {
        m_fLastInputTime = gameSeconds;
        PushHistory(pressed);
        const int32_t match = FindMatch();
        if (match == kNoCheat) return;
        m_host.PlayUISound(kSoundMatched);
        m_iMatched = match;
        m_eState = kMatched;
        // Forget the presses that made the match, or the next press within a second
        // would complete the same sequence again from the oldest remembered mask.
        m_iHistoryCount = 0;
        m_host.LatchAllActions();
    }
    else if (m_eState == kMatched)
    {
        // The cheat must still be active when the confirm button comes, since a screen may have
        // withdrawn it after the match. Other presses leave the match standing.
        if (IsCheatActive(m_iMatched) && (pressed & Bit(kSequences[m_iMatched].m_uConfirm)) != 0)
        {
            // The dialog is asked while no cheat has counted as used; after that the confirm press
            // is taken as a yes.
            if (!m_bCheatsUsed)
            {
                m_host.OpenConfirmDialog();
                m_eState = kDialogOpen;
            }
            else
            {
                OnCheatDialogAnswer(1);
            }
        }
        m_host.LatchAllActions();
    }
}

void CCheats::PushHistory(uint32_t pressed)
{
    // A full history drops its oldest mask, so the window slides by one press and a sequence can
    // begin at a later press.
    if (m_iHistoryCount == kSequenceLength)
    {
        for (int32_t i = 1; i < kSequenceLength; ++i)
            m_auHistory[i - 1] = m_auHistory[i];
        --m_iHistoryCount;
    }
    m_auHistory[m_iHistoryCount++] = pressed;
}

int32_t CCheats::FindMatch() const
{
    // One bit per cheat still in the running. Each remembered mask strikes out the cheats whose
    // next action it lacks, so a mask with two directions can keep several alive. The shortest
    // completed sequence wins, then the lowest number.
    uint32_t candidates = (1u << kCheats) - 1;
    for (int32_t pos = 0; pos < m_iHistoryCount && candidates != 0; ++pos)
    {
        const uint32_t mask = m_auHistory[pos];
        for (int32_t cheat = 0; cheat < kCheats; ++cheat)
        {
            const uint32_t bit = 1u << cheat;
            if ((candidates & bit) == 0) continue;
            const uint32_t* seq = kSequences[cheat].m_auActions;
            if (!IsCheatActive(cheat) || (mask & Bit(seq[pos])) == 0)
            {
                candidates &= ~bit;
                continue;
            }
            // Cheat 0 has six actions, so it completes at pos 5, where entry 6 is the end mark.
            // Cheat 13 uses all eight and completes at pos 7; testing the length first keeps
            // seq[8] from being read.
            if (pos == kSequenceLength - 1 || seq[pos + 1] == kSequenceEnd) return cheat;
        }
    }
    return kNoCheat;
}

bool CCheats::TakeCheat(int32_t cheat)
{
    // The active bit is ignored here, and a second call answers false because the first cleared
    // the enabled bit.
    const bool on = IsCheatOn(cheat, false);
    SetCheatEnabled(cheat, false);
    return on;
}

bool CCheats::IsCheatOn(int32_t cheat, bool alsoActive) const
{
    if (!IsValid(cheat)) return false;
    if ((m_uEnabled & (1u << cheat)) == 0) return false;
    return !alsoActive || IsCheatActive(cheat);
}

void CCheats::SetCheatEnabled(int32_t cheat, bool on)
{
    SetCheatBit(m_uEnabled, cheat, on);
}

bool CCheats::IsCheatActive(int32_t cheat) const
{
    return IsValid(cheat) && (m_uActive & (1u << cheat)) != 0;
}

void CCheats::SetCheatActive(int32_t cheat, bool on)
{
    SetCheatBit(m_uActive, cheat, on);
}

void CCheats::ClearAll()
{
    // The active bits and the matching state stay as they were.
    m_uEnabled = 0;
    m_bCheatsUsed = false;
}

void CCheats::OnCheatDialogAnswer(int32_t answer)
{
    m_eState = kWaiting;
    // An answer with no matched sequence (a stray script call) changes nothing.
    if (answer != 1 || !IsValid(m_iMatched)) return;
    // The bit is flipped, so entering the same sequence again turns the cheat off: for cheat 3,
    // 0x0 becomes 0x8 and then 0x0.
    m_uEnabled ^= 1u << m_iMatched;
    m_host.PlayUISound(kSoundAccepted);
    // Cheats 14 and 15 do not count as use, so on their own they keep asking through the dialog.
    if (m_iMatched != 14 && m_iMatched != 15) m_bCheatsUsed = true;
}

namespace
{
// "cheatDialog"(answer): the dialog's options answer through it.
void CheatDialogFunction(const char** cursor)
{
    const char* answer = GetCommand().NextToken(cursor);
    // An absent, empty or non-numeric answer becomes 0, which returns to waiting without a change.
    GetCheats().OnCheatDialogAnswer(answer && answer[0] ? int32_t(std::strtol(answer, nullptr, 10)) : 0);
}
} // namespace

CCheats& GetCheats()
{
    // The host is built first because the cheats keep a reference to it; statics are destroyed in
    // reverse order, so it also outlives them.
    static CGameCheatsHost s_host;
    static CCheats s_cheats(s_host, ReadOnlineCheatsAllowed(GetBuildConfigSystem()));
    static const bool s_registered = GetCommand().Register("cheatDialog", CheatDialogFunction);
    (void)s_registered;
    return s_cheats;
}

namespace
{
// The game object's view of the cheats.
class CGameCheatsLink final : public IGameCheats
{
  public:
    void ClearAll() override { GetCheats().ClearAll(); }
    bool WereCheatsUsed() const override { return GetCheats().WereCheatsUsed(); }
    void SetCheatsUsed(bool used) override { GetCheats().SetCheatsUsed(used); }
};
} // namespace

void InstallGameCheats()
{
    // The link is static because its address is handed out and must stay valid after this function
    // returns.
    static CGameCheatsLink s_link;
    SetGameCheats(&s_link);
}
