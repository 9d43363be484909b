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

  private:
    bool m_bLoaded = false;
    int m_iUpdateRequests = 0;
};

CRichPresence& GetRichPresence();
