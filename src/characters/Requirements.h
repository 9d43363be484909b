// Requirement sets: at most four conditions on a character record or an actor, read
// from "require" elements, each taken from one shared pool of 300.
#pragma once
#include <cstdint>

#include "quib/string.h"

class CActor;
class XmlbNode;
struct SCharacterRecord;

class CRequire
{
  public:
    enum EKind : uint32_t
    {
        kTalent = 0,
        kTrait,
        kLevel,
        kCounter,
        kVorkan,
        kRace,
        kCharacter,
        kWeapon,
        kAffecter,
        kStackedTop,
        kNonStacked
    };
    virtual ~CRequire() = default;
    // Reads one "require" element; with compareOnly only a matching requirement takes the
    // element's level (true when it matched).
    virtual bool Load(const XmlbNode* element, bool compareOnly);
    // A score: met when not below 0. With includePending a trait counts the attribute's
    // points not yet committed.
    virtual float EvaluateForRecord(const SCharacterRecord* record, uint32_t degreeLimit, bool includePending = false);
    virtual float EvaluateForActor(CActor* actor, uint32_t degreeLimit, bool looped, bool includePending = false);
    // The requirement as a line of a menu ("12 strength", "Level 5"); only requirements of
    // degree 0 have one. The length.
    virtual int32_t FormatText(char* buffer, int32_t size, const SCharacterRecord* record) const;
    // Talent, trait, level, race and character conditions are about the character itself;
    // the others about an actor.
    virtual bool IsCharacterKind() const;

    uint32_t m_uKind = kTalent;
    uint32_t m_uDegree = 0;
    quib::string_vs<32> m_item;
    uint16_t m_uLevelRef = 0;
    uint16_t m_uItemValue = 0;
    uint8_t m_uFlags = 0;
};

class CRequirements
{
  public:
    static constexpr int32_t kMax = 4;

    CRequirements() = default;
    CRequirements(const CRequirements&) = delete;
    CRequirements& operator=(const CRequirements&) = delete;
    virtual ~CRequirements() { Clear(); }

    // Whether any held condition is about the character itself (IsCharacterKind).
    virtual bool HasCharacterRequirement() const;

    // Reads the "require" children; true when the set changed.
    bool Load(const XmlbNode* block);
    void Clear();
    // Clears, then copies every requirement of the other set into new pool slots.
    void Assign(const CRequirements& other);
    bool Evaluate(const SCharacterRecord* record, uint32_t degreeLimit, bool includePending = false) const;
    bool EvaluateForActor(CActor* actor, uint32_t degreeLimit, bool looped, bool includePending = false) const;
    int32_t GetCount() const { return m_iCount; }
    // The requirement lines, level requirements first, those of kind skipKind left out,
    // joined by ", ", each "~03" when the record meets it and "~06" when not, closed by
    // "~~"; cut to the buffer. The length.
    int32_t FormatText(char* buffer, int32_t size, const SCharacterRecord* record, uint32_t skipKind) const;
    // The talent id of the next talent requirement from a cursor (starting at 0), 65535
    // after the last.
    uint16_t FindPlainRequirement(int32_t& cursor) const;
    // The name of the talent value that the first level requirement's level refers to;
    // false when it is a literal or there is none.
    bool GetLevelValueName(char* out, int32_t size) const;
    // The first level requirement's level for the record (without a record a talent-value
    // reference gives 0); 0 without a level requirement.
    float GetRequiredLevel(const SCharacterRecord* record) const;
    // The first level requirement asks at least level (a talent-value reference becomes the
    // plain level when level is above 0); without one a plain level requirement is added,
    // false when the set or the pool is full.
    bool RaiseRequiredLevel(int32_t level);
    const CRequire* Get(int32_t i) const;

  private:
    uint32_t m_auHandles[kMax] = {};
    int32_t m_iCount = 0;
};

// Requirements in use across the program, for tests of leaks.
int32_t GetRequirePoolUsed();
