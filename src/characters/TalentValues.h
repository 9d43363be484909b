// Talent values: the named numbers of talents, registered by name, computed per character
// at its learned levels, blended with their charged variants, read through the compact
// parameter forms of data ("%name" or a number) and formatted into description texts.
#pragma once
#include <cstdint>

#include "quib/string.h"

struct SCharacterRecord;

class ITalentValues
{
  public:
    virtual ~ITalentValues() = default;
    virtual float GetNamedValue(const SCharacterRecord* record, int32_t index, float* second) const = 0;
    virtual float GetValue(const SCharacterRecord* record, const uint16_t* id, float* second,
                           float charge) const = 0;
    virtual bool SetValue(const SCharacterRecord* record, const uint16_t* id, float value,
                          uint8_t variant) = 0;
    virtual bool HasValue(const SCharacterRecord* record, const uint16_t* id, uint8_t variant) const = 0;
    virtual bool HasChargedValue(const SCharacterRecord* record, const uint16_t* id) const = 0;
    virtual bool ClearCharacter(const SCharacterRecord* record) = 0;
    virtual bool FormatValue(const char* source, char* out, int32_t size,
                             const SCharacterRecord* record) const = 0;
    virtual uint16_t GetValueByName(const char* text, float* number, float* second) const = 0;
    virtual bool RegisterValue(uint16_t talent, const char* name) = 0;
    virtual bool UnregisterName(const char* name) = 0;
    virtual uint16_t FindValueId(const char* name) const = 0;
    virtual const char* GetValueName(uint16_t id) const = 0;
    virtual uint16_t GetValueTalent(uint16_t id) const = 0;
    virtual void CacheNamedValues() = 0;
};

class CTalentValues final : public ITalentValues
{
  public:
    static constexpr uint16_t kReferenceBit = 0x8000;
    static constexpr uint32_t kFloatReferenceBit = 0x80000000u;
    static constexpr int32_t kMaxNames = 300;
    static constexpr int32_t kMaxValues = 400;
    static constexpr int32_t kNamedValues = 15;
    enum ENamed : int32_t
    {
        kBlockChance = 0,
        kFlightPwr,
        kFlightNrgCost,
        kGrabScaleDmg,
        kLeadershipXp,
        kLeadershipCritical,
        kValTracker,
        kAcrobaticsVal,
        kWeaponMasterDmg,
        kSpawnSecondVal,
        kHeroSkinVal,
        kMdmgHigh,
        kMdmgLow,
        kMHealth,
        kRosterLimit
    };

    // (value id x 65536) + (character index x 8) + variant.
    static uint32_t CTValueKey(uint16_t id, uint32_t character, uint8_t variant)
    {
        return uint32_t(id) * 65536u + (character & 0x1FFFu) * 8u + (variant & 7u);
    }

    float GetNamedValue(const SCharacterRecord* record, int32_t index, float* second) const override;
    float GetValue(const SCharacterRecord* record, const uint16_t* id, float* second,
                   float charge) const override;
    bool SetValue(const SCharacterRecord* record, const uint16_t* id, float value, uint8_t variant) override;
    bool HasValue(const SCharacterRecord* record, const uint16_t* id, uint8_t variant) const override
    {
        return id && Find(record, *id, variant) >= 0;
    }
    bool HasChargedValue(const SCharacterRecord* record, const uint16_t* id) const override
    {
        return HasValue(record, id, 2) || HasValue(record, id, 4);
    }
    bool ClearCharacter(const SCharacterRecord* record) override;
    bool FormatValue(const char* source, char* out, int32_t size,
                     const SCharacterRecord* record) const override;
    uint16_t GetValueByName(const char* text, float* number, float* second) const override;
    bool RegisterValue(uint16_t talent, const char* name) override;
    bool UnregisterName(const char* name) override;
    uint16_t FindValueId(const char* name) const override;
    const char* GetValueName(uint16_t id) const override;
    uint16_t GetValueTalent(uint16_t id) const override;
    void CacheNamedValues() override;
    // The stored value of variant a; out gets variant b's when stored, else a's.
    float GetStoredPair(const SCharacterRecord* record, uint16_t id, uint8_t a, uint8_t b, float* out) const;
    int32_t GetValueCount() const { return m_iValues; }

  private:
    struct SName
    {
        quib::string_vs<20> m_name;
        uint16_t m_uId = 0;
        uint16_t m_uTalent = 0;
    };
    struct SValue
    {
        uint32_t m_uKey = 0;
        float m_fValue = 0.0f;
    };
    int32_t FindName(const char* name) const;
    int32_t FindKey(uint32_t key) const;
    // The entry of a computed value: the record's own, else that of the character whose
    // file owns the value; -1 none.
    int32_t Find(const SCharacterRecord* record, uint16_t id, uint8_t variant) const;

    SName m_aNames[kMaxNames];
    int32_t m_iNames = 0;
    SValue m_aValues[kMaxValues]; // sorted by key
    int32_t m_iValues = 0;
    uint16_t m_auNamed[kNamedValues] = {};
    // The names changed since m_auNamed was last filled: every record's recompute asks for
    // the cache, and most find the names as they were.
    bool m_bNamedStale = true;
};

CTalentValues& GetTalentValues();

// The compact parameter forms. 16 bits: a reference is 0x8000 + id, a number its integer
// part in the low byte (ParseTalentValueRef) or in the whole 16 bits with the second
// number in the next 16 (ParseTalentValueRange). 32-bit float: a reference sets bit 31
// with the id in bits 16 to 30, a number is the float itself. These resolvers are the one
// implementation that entity kinds, combat events, weapons and powerups share.
uint16_t ParseTalentValueRef(const char* text);
uint32_t ParseTalentValueRange(const char* text);
uint32_t ParseTalentValueFloat(const char* text);
// A reference read for a record (0 without one) at a charge, else the number itself.
float ResolveTalentValueRef(uint16_t field, const SCharacterRecord* record, float charge);
int32_t ResolveTalentValueInt(uint32_t range, const SCharacterRecord* record, float charge, int32_t* second);
float ResolveTalentValueFloat(uint32_t bits, const SCharacterRecord* record, float charge);

// Parameters as the powerups keep them: a minimum and a maximum, or in their place a
// talent value id (flag bit 0).
struct STalentValueParam
{
    static constexpr uint8_t kTalentValue = 1u << 0;
    float fMin = 0.0f;
    float fMax = 0.0f;
    uint16_t uTalentId = 0;
    uint8_t uFlags = 0;

    bool IsTalentValue() const { return (uFlags & kTalentValue) != 0; }
    bool operator==(const STalentValueParam&) const = default;
};

// A range of two small whole numbers, or a 15-bit talent value id.
struct STalentRangeRef
{
    uint8_t uFirst = 0;
    uint8_t uSecond = 0;
    uint16_t uTalentId = 0;
    bool bTalentValue = false;
};

// "%" and a talent value name: its id and the flag; otherwise one or two numbers.
void ParseTalentValueParam(STalentValueParam& out, const char* text);
// The same parse; the flagged form differs only in how the caller stores it.
inline void ParseTalentValueParamFlagged(STalentValueParam& out, const char* text)
{
    ParseTalentValueParam(out, text);
}
// A talent value name, or the first number (truncated) and the second number.
void ParseTalentValueRange(STalentRangeRef& out, const char* text);
// A talent-value parameter for a record: with a talent value id the talent value (0 and
// 0 without a record), else the minimum and, as second value, the maximum.
float EvaluateTalentValueParamFlagged(const STalentValueParam& param, const SCharacterRecord* record,
                                      float* second, float charge);
