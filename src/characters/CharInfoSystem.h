// Character information: in which builds each hero starts unlocked or in the team,
// read at start-up from "data/charinfo.xmlb".
#pragma once

class CCharInfoSystem
{
  public:
    // False (reported) when the file cannot be read.
    bool Load();
    bool IsLoaded() const { return m_bLoaded; }

  private:
    bool m_bLoaded = false;
};

CCharInfoSystem& GetCharInfoSystem();
