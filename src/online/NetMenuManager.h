// The network-wide menu state: whether a menu pause holds every machine of the session,
// and the requests and reports the team menu sends through it.
#pragma once
#include <cstdint>

#include "online/session/NetPlayManager.h"

class CNetMenuManager
{
  public:
    bool IsMenuPaused() const { return m_bPaused; }
    void SetMenuPaused(bool on) { m_bPaused = on; }
    // The platform lobby a join asked for from outside goes to once online play restarts.
    uint64_t GetLobbyToJoin() const { return m_uLobbyToJoin; }
    void SetLobbyToJoin(uint64_t lobby) { m_uLobbyToJoin = lobby; }

    // The answers to the team menu's lock requests: 0 or 2 granted, 3 refused, others
    // still waiting. A session of one player is granted at once.
    // TODO(online): the answers of the other players once the menu flow carries them.
    int32_t PollHeroChoiceAnswer() { return 0; }
    int32_t PollEquipmentAnswer() { return 0; }
    // The reports of the team menu to the other players: the hero choice ended, a
    // player's money changed, a hero sheet (slot, hero name, as a join request, forced).
    // TODO(online): sent once the menu flow carries them; nothing to send alone.
    void EndHeroChoice() {}
    void SendMoney(int32_t player) { (void)player; }
    void SendHeroSheet(int32_t slot, const char* hero, bool join, bool forced)
    {
        (void)slot;
        (void)hero;
        (void)join;
        (void)forced;
    }

    // A player's network menu state (0 none yet, 2 waiting in the menu pause), by player id.
    int32_t GetPlayerMenuState(int32_t id) const { return id >= 0 && id < 4 ? m_aiMenuStates[id] : 0; }
    void SetPlayerMenuState(int32_t id, int32_t state)
    {
        if (id >= 0 && id < 4) m_aiMenuStates[id] = state;
    }

    // The pause menu's calls into the network menu flow. Least forms until the flow
    // carries them between machines: the flow is active while the session state holds
    // bit 4; the pause and the players' flag 16 are kept here alone.
    // TODO(online/net): the messages (82 pause request, 76 loaded check, 78 resume, 94
    // recall) and the host's upkeep behind these calls.
    bool IsActive() const { return GetNetPlayManager().HasState(4); }
    void SetMenuPause(bool on) { m_bPaused = on; }
    void MarkAllPlayersPaused()
    {
        for (int32_t id = 0; id < 4; ++id)
            if (CNetPlayer* player = GetNetPlayManager().FindPlayer(id)) player->AddFlags(CNetPlayer::kFlagMenuPause);
    }
    // Whether any player still carries flag 16 (still in the menu pause).
    bool AnyPlayerLoaded() const
    {
        for (int32_t id = 0; id < 4; ++id)
            if (const CNetPlayer* player = static_cast<const CNetPlayManager&>(GetNetPlayManager()).FindPlayer(id))
                if (player->GetFlags() & CNetPlayer::kFlagMenuPause) return true;
        return false;
    }
    void CheckPlayersLoaded(bool send) { (void)send; }
    void RequestRecall(bool away) { (void)away; }
    void ResumeFromPause() { m_bPaused = false; }
    bool HasRequestedLeave() const { return false; }
    void UpdateWaitPopup(bool show) { (void)show; }
    bool IsPauseEnded() const { return m_bPauseEnded; }
    void SetPauseEnded(bool on) { m_bPauseEnded = on; }

  private:
    bool m_bPauseEnded = false;
    int32_t m_aiMenuStates[4] = {};
    bool m_bPaused = false;
    uint64_t m_uLobbyToJoin = 0;
};

CNetMenuManager& GetNetMenuManager();
