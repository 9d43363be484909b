// Rich presence: the text friends see, loaded at start-up and updated every frame.
#pragma once

class CRichPresence
{
  public:
    void Load() { m_bLoaded = true; }
    void Update() {}
    bool IsLoaded() const { return m_bLoaded; }

  private:
    bool m_bLoaded = false;
};

CRichPresence& GetRichPresence();
