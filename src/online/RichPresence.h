// Rich presence: the text friends see, loaded at start-up and updated every frame.
#pragma once

#include "quib/string.h"

class CRichPresence
{
  public:
    void Load() { m_bLoaded = true; }
    void Update() {}
    bool IsLoaded() const { return m_bLoaded; }
    // The character a slot's player plays, by its definition name; until presence is
    // built the latest name of each slot is kept and every name is taken (true). The
    // empty name clears the slot.
    bool SetPlayerPresence(int slot, const char* name)
    {
        if (slot < 0 || slot >= 4) return false;
        m_asPresence[slot].assign(name ? name : "");
        ++m_iUpdateRequests;
        return true;
    }
    const char* GetPlayerPresence(int slot) const { return slot >= 0 && slot < 4 ? m_asPresence[slot].c_str() : ""; }
    // The status by its command name ("menu", "ingame"); the latest is kept.
    bool SelectById(const char* name)
    {
        m_status.assign(name ? name : "");
        return true;
    }
    const char* GetStatus() const { return m_status.c_str(); }
    void SetPlayerValue(int, int) {}
    void RequestUpdate() { ++m_iUpdateRequests; }
    int GetUpdateRequests() const { return m_iUpdateRequests; }
    // A player's level as friends see it, by the player's input device (0..3); until the
    // online layer shows presence the latest level of each device is kept.
    void SetPlayerLevel(int device, int level)
    {
        if (device >= 0 && device < 4) m_aiLevels[device] = level;
        ++m_iUpdateRequests;
    }
    int GetPlayerLevel(int device) const { return device >= 0 && device < 4 ? m_aiLevels[device] : 0; }

  private:
    bool m_bLoaded = false;
    int m_iUpdateRequests = 0;
    int m_aiLevels[4] = {};
    quib::string_vs<64> m_asPresence[4];
    quib::string_vs<32> m_status;
};

CRichPresence& GetRichPresence();
