// The zone table read at start-up from "data/zoneinfo.xmlb".
#pragma once

class CZoneInfoSystem
{
  public:
    // False (reported) when the table cannot be read; the game goes on without zones.
    bool Load();
    bool IsLoaded() const { return m_bLoaded; }

  private:
    bool m_bLoaded = false;
};

CZoneInfoSystem& GetZoneInfoSystem();
