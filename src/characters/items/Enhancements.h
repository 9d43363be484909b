// Item enhancements: the affecter cost table that prices them, the enhancement
// definitions read from the item file (a powerup block with a name, a group and a
// level), and the attached enhancements that items carry as chains in a pool of 300,
// each naming a definition and the roll that places its value within its range.
#pragma once
#include <cstdint>

#include "core/HandleStr.h"
#include "core/HandlePool.h"
#include "powerups/PowerupPools.h"

class XmlbNode;
class IAffecter;

// One row of the cost table per affect type.
struct SAffecterCost
{
    int32_t m_iMinValue = 1;
    int32_t m_iMaxValue = 40;
    int32_t m_iMinCost = 500;
    int32_t m_iMaxCost = 5000;
    float m_fMinScale = 1.1f;
    float m_fMaxScale = 1.5f;
};

namespace item_costs
{
constexpr int32_t kRows = 106;
// The row of an affect type, null outside 0..105.
SAffecterCost* GetRow(int32_t type);
// Every row back to (1, 40, 500, 5000, 1.1, 1.5).
void ResetTable();
// Reads the "affecter_entry" children of an "AffecterCostList" element.
void ReadCostList(const XmlbNode* list);
// Whether an affect type is shown as a percentage.
bool IsPercentType(int32_t type);
} // namespace item_costs

// Affect types treated specially.
constexpr int32_t kAffectTalent = 6;
constexpr int32_t kAffectDefenseRating = 25;
constexpr int32_t kAffectDamage = 43;
constexpr int32_t kAffectBypassEnemyDr = 76;

class IEnhancements
{
  public:
    virtual bool Parse(const XmlbNode* element) = 0;
    virtual bool ParseKey(const char* key, const char* value) = 0;
    virtual const XmlbNode* GetElement() const = 0;
    virtual void GetGroupName(handle_str<0>& out) const = 0;
    virtual void GetDisplayName(handle_str<0>& out) const = 0;
    virtual const char* GetDescription() const = 0;
    virtual void GetPowerupHandle(TPowerupRef& out) const = 0;
    virtual int32_t GetEnemyLevel() const = 0;
    virtual int32_t GetUseCount() const = 0;
    virtual bool IsValueOverride() const = 0;
    virtual bool IsPrecached() const = 0;
    virtual bool IsGroupTop() const = 0;
    virtual void SetGroupTop() = 0;
    virtual bool IsSetOnly() const = 0;
    virtual bool GetCostAndScale(int32_t value, int32_t& cost, float& scale) = 0;
    virtual void Acquire() = 0;
    virtual void Release() = 0;

  protected:
    ~IEnhancements() = default;
};

class CEnhancements final : public IEnhancements
{
  public:
    static constexpr uint8_t kValueOverride = 1, kNoPrecache = 2, kGroupTop = 4, kSetOnly = 8;

    bool Parse(const XmlbNode* element) override;
    bool ParseKey(const char* key, const char* value) override;
    const XmlbNode* GetElement() const override { return m_pElement; }
    void GetGroupName(handle_str<0>& out) const override { out = m_group; }
    void GetDisplayName(handle_str<0>& out) const override { out = m_display; }
    const char* GetDescription() const override;
    void GetPowerupHandle(TPowerupRef& out) const override { out = m_powerup; }
    int32_t GetEnemyLevel() const override { return m_iEnemyLevel; }
    int32_t GetUseCount() const override { return m_iUseCount; }
    bool IsValueOverride() const override { return m_uFlags & kValueOverride; }
    bool IsPrecached() const override { return !(m_uFlags & kNoPrecache); }
    bool IsGroupTop() const override { return m_uFlags & kGroupTop; }
    void SetGroupTop() override { m_uFlags |= kGroupTop; }
    bool IsSetOnly() const override { return m_uFlags & kSetOnly; }
    bool GetCostAndScale(int32_t value, int32_t& cost, float& scale) override;
    void Acquire() override;
    void Release() override;
    // Acquire and Release at once, as the zone's precache does: a powerup built here and
    // let go at once was never handed out, so the walk that strips it from the entities
    // carrying it is skipped.
    void AcquireAndRelease();

    // The powerup's first affecter, or null.
    IAffecter* GetFirstAffecter() const;

  private:
    void BuildPowerup();

    const XmlbNode* m_pElement = nullptr;
    handle_str<0> m_group;
    handle_str<0> m_display;
    TPowerupRef m_powerup;
    int16_t m_iEnemyLevel = 0;
    int16_t m_iFixedCost = 0;
    float m_fFixedScale = 0.0f;
    int32_t m_iUseCount = 0;
    uint8_t m_uFlags = kValueOverride;
};

class IAttachedEnhancements;
using TEnhancementRef = pool_handle_template<IAttachedEnhancements>;

struct SEnhancementState
{
    int32_t m_iIndex = -1;
    float m_fRoll = 0.0f;
};

class IAttachedEnhancements
{
  public:
    virtual ~IAttachedEnhancements() = default;
    virtual void Reset() = 0;
    virtual bool AddDefenseRating(int32_t& total) = 0;
    virtual bool AppendDescription(char* buffer, int32_t size, bool& written) = 0;
    virtual void GetState(SEnhancementState& out) const = 0;
    virtual void SetState(const SEnhancementState& state) = 0;
    virtual bool InsertAfter(const TEnhancementRef& other) = 0;
    virtual void Unlink(TEnhancementRef& head, const TEnhancementRef& other) = 0;
    virtual TEnhancementRef* GetNext() = 0;
    virtual void SetNext(const TEnhancementRef& next) = 0;
    virtual bool Equals(IAttachedEnhancements& other) = 0;
    virtual bool GetCost(int32_t& cost, float& scale) = 0;
    virtual int32_t GetAffectType() = 0;
    virtual int32_t GetLevel() = 0;
    virtual int32_t GetIndex() const = 0;
    virtual CEnhancements* SetIndex(int32_t index) = 0;
    virtual float GetRoll() const = 0;
    virtual void SetRoll(float roll) = 0;
    virtual CEnhancements* GetDefinition() const = 0;
};

class CAttachedEnhancements final : public IAttachedEnhancements
{
  public:
    void Reset() override;
    bool AddDefenseRating(int32_t& total) override;
    bool AppendDescription(char* buffer, int32_t size, bool& written) override;
    void GetState(SEnhancementState& out) const override;
    void SetState(const SEnhancementState& state) override;
    bool InsertAfter(const TEnhancementRef& other) override;
    void Unlink(TEnhancementRef& head, const TEnhancementRef& other) override;
    TEnhancementRef* GetNext() override { return &m_next; }
    void SetNext(const TEnhancementRef& next) override { m_next = next; }
    bool Equals(IAttachedEnhancements& other) override;
    bool GetCost(int32_t& cost, float& scale) override;
    int32_t GetAffectType() override;
    int32_t GetLevel() override;
    int32_t GetIndex() const override { return m_uIndex; }
    CEnhancements* SetIndex(int32_t index) override;
    float GetRoll() const override { return m_fRoll; }
    void SetRoll(float roll) override { m_fRoll = roll; }
    CEnhancements* GetDefinition() const override;

    // The value this roll gives the definition's first affecter: lower + (upper - lower) * roll.
    static float ValueOf(IAffecter& affecter, float roll);

  private:
    uint16_t m_uIndex = 65535;
    float m_fRoll = 0.0f;
    TEnhancementRef m_next;
};

class TAttachedEnhancementPool final : public CPoolInterface<IAttachedEnhancements, CAttachedEnhancements, 300>
{
};
TAttachedEnhancementPool* GetAttachedEnhancementPool();

// Two references name the same live (or the same dead) object.
bool SameEnhancementRef(const TEnhancementRef& a, const TEnhancementRef& b);
