// A character's attribute block: unspent points, the three base attributes with their
// pending and bonus parts, its level and AI bytes, and the sorted table of held talents;
// beside it the talent start information that stat files give before a talent is known.
#pragma once
#include <cstdint>

#include "core/HandleStr.h"

class CSaveGameStream;
class CActor;

struct STalentEntry
{
    uint16_t m_uId = 0;
    uint8_t m_uBaseLevel = 0;  // granted levels
    uint8_t m_uLearned = 0;    // bought levels
    uint8_t m_uLimit = 0;      // rank cap, 0 for none
    uint8_t m_uStartLevel = 0; // granted level at creation
    uint8_t m_uBonusRank = 0;  // ranks a granted team power gains by the character's level
    uint8_t m_uReserved = 0;
};
static_assert(sizeof(STalentEntry) == 8);

class CAttributes
{
  public:
    static constexpr int32_t kTalents = 32;
    static constexpr uint8_t kAttributeCap = 250;
    static constexpr int32_t kPointsBytes = 20;
    static constexpr int32_t kTalentBytes = 264;
    static constexpr int32_t kSaveBytes = kPointsBytes + kTalentBytes;

    CAttributes();
    virtual ~CAttributes() { Reset(); }
    CAttributes(const CAttributes&) = default;
    CAttributes& operator=(const CAttributes&) = default;

    uint16_t GetTalentPoints() const { return m_uTalentPoints; }
    void SetTalentPoints(uint16_t n)
    {
        if (m_uTalentCount > 0) m_uTalentPoints = n;
    }
    uint16_t GetStatPoints() const { return m_uStatPoints; }
    void SetStatPoints(uint16_t n) { m_uStatPoints = n; }
    uint8_t GetAttribute(uint32_t i) const { return i < 3 ? m_auBase[i] : 0; }
    bool SetAttribute(uint32_t i, uint32_t v);
    uint8_t GetAttributePending(uint32_t i) const { return i < 3 ? m_auPending[i] : 0; }
    bool SetAttributePending(uint32_t i, uint32_t v);
    uint8_t GetAttributeBonusPart(uint32_t i) const { return i < 3 ? m_auBonus[i] : 0; }
    bool SetAttributeBonusPart(uint32_t i, uint32_t v);
    bool CommitPending();
    bool RefundAllPoints();
    void Reset();
    void Copy(const CAttributes& from);

    uint8_t GetLevel() const { return m_uLevel; }
    void SetLevel(uint8_t level) { m_uLevel = level; }
    uint8_t GetAiLevel() const { return m_uAiLevel; }
    void SetAiLevel(uint8_t v) { m_uAiLevel = v; }
    uint8_t GetAiPower() const { return m_uAiPower; }
    void SetAiPower(uint8_t v) { m_uAiPower = v; }

    // Talents by id; an id that is not held gives 0 or false.
    uint8_t GetTalentLevel(uint16_t id) const;
    uint8_t GetTalentBase(uint16_t id) const;
    uint8_t GetTalentStartLevel(uint16_t id) const;
    uint8_t GetTalentRank(uint16_t id) const;
    bool SetTalentLevel(uint16_t id, uint8_t v);
    bool SetTalentBase(uint16_t id, uint8_t v);
    bool SetTalentLimit(uint16_t id, uint8_t v);
    bool SetTalentStartLevel(uint16_t id, uint8_t v);
    int32_t GetEffectiveTalentLevel(uint16_t id, const CActor* actor, int32_t* outBonus) const;
    bool AddTalentByName(const char* characterName, const char* talentName, int32_t level, int32_t limit,
                         const char* descName, int32_t icon);
    // The id of the first learned fight-style talent; 65535 none.
    // The held talent whose power name is the text, without regard to case; 65535 none.
    uint16_t FindLearnedTalent(const char* power) const;
    uint16_t FindStyleTalent() const;
    bool PickRandomTalent(bool onlyRaised, uint16_t* outId, int32_t* inoutBudget) const;
    uint32_t PickRandomAttribute(bool onlyRaised) const;
    bool HoldsTalent(uint16_t id) const { return Find(id) >= 0; }
    uint32_t GetTalentCount() const { return m_uTalentCount; }
    const STalentEntry& GetTalentEntry(uint32_t i) const { return m_aTalents[i]; }
    void SetTalentBonusRank(uint32_t i, uint8_t rank)
    {
        if (i < m_uTalentCount) m_aTalents[i].m_uBonusRank = rank;
    }

    void WriteSaveBlock(CSaveGameStream& stream) const;
    bool ReadSaveBlock(CSaveGameStream& stream);
    // The save block's bytes, and the check of a block read from outside: the talent count
    // is at most 32, the held ids rise strictly, the attribute parts keep their cap.
    void ToBytes(uint8_t (&out)[kSaveBytes]) const;
    static bool CheckBytes(const uint8_t (&in)[kSaveBytes]);
    void FromBytes(const uint8_t (&in)[kSaveBytes]);

  private:
    int32_t Find(uint16_t id) const;
    void SortTalents();

    uint16_t m_uTalentPoints = 0;
    uint16_t m_uStatPoints = 0;
    uint8_t m_auBase[3] = {1, 1, 1};
    uint8_t m_auPending[3] = {};
    uint8_t m_auBonus[3] = {};
    uint8_t m_auBonusGained[3] = {};
    uint8_t m_uLevel = 1;
    uint8_t m_uAiLevel = 1;
    uint8_t m_uAiPower = 0;
    uint8_t m_uReserved = 0;
    uint32_t m_uTalentUsed = 0;
    STalentEntry m_aTalents[kTalents];
    uint32_t m_uTalentCount = 0;
};

struct CTalentStartInfo
{
    uint8_t m_uLevel = 0;
    uint8_t m_uLimit = 0;
    uint8_t m_uIcon = 255;
    handle_str<0> m_descName;
};

// The remembered start level, limit, icon and description name of a character's talent,
// keyed by character (pool 0) and talent name (case-sensitive). At most 70 keys.
bool AddTalentStartInfo(const char* characterName, const char* talentName, int32_t level, int32_t limit,
                        const char* descName, int32_t icon);
bool FindTalentStartInfo(const char* characterName, const char* talentName, CTalentStartInfo* out);
// Empties the map (tests start from a clean program run).
void ClearTalentStartInfo();
