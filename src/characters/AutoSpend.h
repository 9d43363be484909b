// Automatic point spending: the plan read at start-up from "data/autospend.xmlb".
#pragma once
#include <cstdint>

struct SCharacterRecord;

class CAutoSpend
{
  public:
    // TODO(characters): the class rules of the automatic point spending (automatic spending).
    void OnLevelChange(SCharacterRecord&, uint32_t, bool) {}
    void SpendTalentPoints(SCharacterRecord&, bool, bool, int32_t) {}
    void SpendAll(SCharacterRecord&) {}

    // False (reported) when the file cannot be read; the game goes on without a plan.
    bool Load();
    bool IsLoaded() const { return m_bLoaded; }

  private:
    bool m_bLoaded = false;
};

CAutoSpend& GetAutoSpend();
