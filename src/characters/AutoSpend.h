// Automatic point spending: classes read from "data/autospend.xmlb" give the target shares
// of the three attributes and level bonus rules; a character's unspent attribute and
// talent points are spent by its class, new powers go into the power slots, and the
// heroes can equip their best items.
#pragma once
#include <cstdint>

#include "core/HandleStr.h"
#include "quib/map.h"

struct SCharacterRecord;

class CAutoSpendClass
{
  public:
    static constexpr int32_t kMaxBonuses = 4;
    struct SBonus
    {
        uint8_t uStart;
        uint8_t uRate;
        int8_t aiAmounts[3]; // strength, body, mind
    };
    static_assert(sizeof(SBonus) == 5);

    float afShares[3] = {};
    SBonus aBonuses[kMaxBonuses] = {};
    int32_t iBonusCount = 0;

    // Whether a rule applies at a level: at its start, and every rate levels after it.
    static bool Matches(const SBonus& bonus, uint32_t level);
};

class IAutoSpend
{
  public:
    virtual ~IAutoSpend() = default;
    virtual void Load() = 0;
    virtual void Shutdown() = 0;
    // False only when talent points were left that no talent could take, or the record
    // has no known class; true without a record.
    virtual bool SpendTalentPoints(SCharacterRecord* record, bool doAttributes, bool doTalents,
                                   bool reservePowers) = 0;
    virtual bool ApplyLevelBonus(SCharacterRecord* record, uint32_t level, bool remove) = 0;
    // Spends for a record (1) or, with none, for the record of every hero actor (their
    // number).
    virtual int32_t SpendAll(SCharacterRecord* record) = 0;
    virtual int32_t AutoEquipHeroes() = 0;
};

class CAutoSpend final : public IAutoSpend
{
  public:
    static constexpr int32_t kMaxClasses = 4;
    static constexpr uint32_t kAttributeCap = 250;

    void Load() override;
    void Shutdown() override {}
    bool SpendTalentPoints(SCharacterRecord* record, bool doAttributes, bool doTalents,
                           bool reservePowers) override;
    bool ApplyLevelBonus(SCharacterRecord* record, uint32_t level, bool remove) override;
    int32_t SpendAll(SCharacterRecord* record) override;
    int32_t AutoEquipHeroes() override;

    const CAutoSpendClass* FindClass(const char* name) const;
    int32_t GetClassCount() const { return int32_t(m_classes.size()); }
    // Tests: forgets every class.
    void Clear() { m_classes.clear(); }

  private:
    // Spends the attribute points; false when points are left that no attribute can take.
    bool SpendAttributePoints(SCharacterRecord& record, const CAutoSpendClass& spendClass);
    bool SpendTalents(SCharacterRecord& record, bool reservePowers);
    uint16_t ChooseTalent(const SCharacterRecord& record, bool reservePowers, int32_t& cost) const;
    void FillPowerSlots(SCharacterRecord& record, const uint16_t* fresh, int32_t count);

    quib::map_vs<handle_str<0>, CAutoSpendClass, kMaxClasses> m_classes;
};

CAutoSpend& GetAutoSpend();

// The level a talent's first level requires of the record; -1 for no talent (65535), one
// the record does not hold with a level, or one the talent system does not know.
float TalentRequiredLevel(const SCharacterRecord* record, uint16_t talent);
