// Automatic point spending: the plan read at start-up from "data/autospend.xmlb".
#pragma once

class CAutoSpend
{
  public:
    // False (reported) when the file cannot be read; the game goes on without a plan.
    bool Load();
    bool IsLoaded() const { return m_bLoaded; }

  private:
    bool m_bLoaded = false;
};

CAutoSpend& GetAutoSpend();
