// Rich presence: the text friends see, loaded at start-up and updated every frame.
#pragma once

class CRichPresence
{
  public:
    void Load() { m_bLoaded = true; }
    void Update() {}
    bool IsLoaded() const { return m_bLoaded; }
    void SetPlayerPresence(int, const char*) {}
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
};

CRichPresence& GetRichPresence();
