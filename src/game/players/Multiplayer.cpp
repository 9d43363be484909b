// The local players singleton: joins, leaves, controller order and player tags.
#include "game/players/Multiplayer.h"

#include "core/Text.h"
#include "core/data/Strings.h"
#include "game/save/SaveLoad.h"
#include "input/Input.h"
#include "ui/menus/PopupDialog.h"

namespace
{
// Releases every action of the slot's controller, so a held button does not carry over.
void ClearActions(int32_t slot)
{
    IController* controller = GetInput().GetController(slot);
    if (!controller) return;
    const uint32_t mask = controller->GetActionMask();
    for (int32_t action = 0; action < 32; ++action)
        if (mask & (1u << action)) controller->SetAction(action, false);
}
} // namespace

void EscapeMenuName(const char* name, char* out, int32_t size)
{
    if (!out || size <= 0) return;
    int32_t n = 0;
    for (const char* c = name ? name : ""; *c && n < size - 1; ++c)
    {
        const unsigned char ch = static_cast<unsigned char>(*c);
        out[n++] = (ch == '~' || ch == '^' || ch < 0x20) ? ' ' : char(ch);
    }
    out[n] = 0;
}

bool CMultiplayer::IsSlot(int32_t slot) const
{
    return slot >= 0 && slot < kSlots && slot < GetInput().GetControllerCount();
}

void CMultiplayer::Init()
{
    JoinStep(GetInput().GetPrimaryController());
}

void CMultiplayer::JoinStep(int32_t slot)
{
    if (!IsSlot(slot)) return;
    if (!m_abJoined[slot]) ++m_iActive;
    m_abJoined[slot] = true;
    m_abJoinRequested[slot] = false;
    m_abHoldJoinButton[slot] = true;
}

void CMultiplayer::LeaveStep(int32_t slot)
{
    if (!IsSlot(slot)) return;
    if (m_abJoined[slot]) --m_iActive;
    m_abJoined[slot] = m_abJoinRequested[slot] = m_abLeaveRequested[slot] = m_abHoldJoinButton[slot] = false;
}

void CMultiplayer::RequestJoin(int32_t slot, bool refuse)
{
    if (!IsSlot(slot)) return;
    if (refuse)
        for (int i = 0; i < kSlots; ++i)
            if (m_abJoined[i] && !GetInput().GetController(i)) return;
    m_abJoinRequested[slot] = true;
    m_abLeaveRequested[slot] = false;
}

void CMultiplayer::RequestLeave(int32_t slot)
{
    if (!IsSlot(slot)) return;
    m_abLeaveRequested[slot] = true;
    m_abJoinRequested[slot] = false;
}

void CMultiplayer::CommitPlayer(int32_t slot)
{
    if (!IsSlot(slot)) return;
    if (!m_abJoined[slot]) JoinStep(slot);
    m_abHoldJoinButton[slot] = true;
}

void CMultiplayer::UpdatePlayerSlots()
{
    for (int i = 0; i < kSlots; ++i)
    {
        if (!IsSlot(i)) continue;
        if (!m_abJoined[i] && m_abJoinRequested[i] && !GetPopupDialog().IsOpen())
        {
            // The joining player's save record is loaded first.
            CSaveLoad2& save = GetSaveLoad();
            if (save.IsBusy()) return;
            if (!save.HasRecord(i))
            {
                save.Process(CSaveLoad2::kOpLoadRecord, i);
                return;
            }
            if (!m_bKeepControllerState) ClearActions(i);
            m_bKeepControllerState = false;
            CommitPlayer(i);
        }
        if (m_abJoined[i] && m_abLeaveRequested[i] && i != m_iPrimary)
        {
            ClearActions(i);
            LeaveStep(i);
        }
    }
}

int32_t CMultiplayer::GetNthActiveController(int32_t n) const
{
    if (GetInput().GetControllerCount() < 1) return -1;
    for (int i = 0; i < kSlots; ++i)
        if (IsSlot(i) && m_abJoined[i] && --n == 0) return i;
    return -1;
}

void CMultiplayer::SetPlayerName(int32_t slot, const char* name)
{
    if (slot < 0 || slot >= kSlots) return;
    strcpy_Safe(m_aszNames[slot], name ? name : "", kNameSize);
}

int32_t CMultiplayer::GetPlayerTag(char* buffer, int32_t size, int32_t player) const
{
    if (!buffer || size <= 0) return 0;
    if (m_iActive >= 2 && player >= 0 && player < kSlots)
    {
        const char* name = m_aszNames[player];
        if (!name[0])
        {
            name = GetStrings().Get(uint16_t(1230 + player));
            if (!name) name = "";
        }
        char escaped[kNameSize];
        EscapeMenuName(name, escaped, kNameSize);
        FormatToStringBuffer(buffer, size, "(~%02d%s~~)", 14 + player, escaped);
    }
    return int32_t(StrLen(buffer));
}

CMultiplayer& GetMultiplayer()
{
    static CMultiplayer s_multiplayer;
    return s_multiplayer;
}
