// The AI attack patterns as the character records name them: each "pattern" element of a
// character's stat entry gives the pattern's identifier, which the record's stat data
// keeps for the brains.
#pragma once
#include <cstdint>

#include "core/HandleStr.h"

class XmlbNode;

class CPatternManager
{
  public:
    static constexpr int32_t kPatterns = 64;

    // The identifier (1 and up) of the pattern an element names by "name", or of the
    // character's own pattern when it names none; 0 when the table is full.
    // TODO(ai): the pattern's attacks and their timing are read here.
    uint32_t LoadPattern(const XmlbNode* element, handle_str<3> character);
    // Forgets every pattern (the zone tear-down).
    void ClearAll() { m_iCount = 0; }
    int32_t GetCount() const { return m_iCount; }
    const char* GetName(uint32_t id) const;

  private:
    char m_aacNames[kPatterns][32] = {};
    int32_t m_iCount = 0;
};

CPatternManager& GetPatternManager();
