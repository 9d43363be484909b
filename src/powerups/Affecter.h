// Affecters: one attribute of the carrier changed by a value while a powerup is on it,
// with the way the value combines (EAffectType), a share filter and an optional scope.
// The attribute names and ids are the table every stat reader uses.
#pragma once
#include <cstdint>

#include "characters/TalentValues.h"
#include "powerups/PowerupPools.h"
#include "powerups/PowerupSystem.h"

class XmlbNode;
class CGameEntity;
struct SAttackInfo;

struct SAffectAttributeRow
{
    const char* m_pszName;
    int32_t m_iId;
};
// 107 named rows and a row without name that ends them; ids 0..105.
extern const SAffectAttributeRow AffectAttributeTable[];

// Attribute ids the powerup code itself treats specially, and the resistance range.
enum EAffectAttribute : int32_t
{
    kAttrNone = 0,
    kAttrTalent = 6,
    kAttrAllTalents = 7,
    kAttrResistPhysical = 15,
    kAttrResistAll = 24,
    kAttrTeamSwitch = 87,
    kAttrPowerupScope = 101,
    kAttrScaleFactor = 104,
    kAttrCount = 106,
};

// The id of an attribute name (any case), the first matching row; 0 when absent.
int32_t FindAffectAttribute(const char* name);

class IAffecter
{
  public:
    virtual ~IAffecter() = default;
    virtual void Reset() = 0;
    virtual TAffecterRef Clone() = 0;
    virtual bool Equals(IAffecter& other) = 0;
    virtual bool Parse(const XmlbNode* element) = 0;
    virtual bool ParseScopeKey(const char* key, const char* value) = 0;
    virtual bool InsertAfter(const TAffecterRef& item) = 0;
    virtual void Remove(TAffecterRef& head, const TAffecterRef& item) = 0;
    virtual TAffecterRef* GetNext() = 0;
    virtual void SetNext(const TAffecterRef& next) = 0;
    virtual void OnAttach(CGameEntity* entity) = 0;
    virtual void OnDetach(CGameEntity* entity) = 0;
    virtual int32_t GetAttribute() const = 0;
    virtual float GetValue(const CGameEntity* context, float levelOverride) = 0;
    virtual float GetValueRange(const CGameEntity* context, float levelOverride, float* second) = 0;
    virtual int32_t GetAffectType() const = 0;
    virtual TScopeRef GetScope() const = 0;
    virtual bool AppliesTo(const SAttackInfo* attack, bool sharing, bool ownerCopy) = 0;
    virtual bool PassesShareFilter(bool sharing, bool ownerCopy) const = 0;
    virtual int32_t GetShareFilter() const = 0;
    virtual void SetShareFilter(int32_t filter) = 0;
};

class CAffecter : public IAffecter
{
  public:
    static constexpr uint8_t kShareOwner = 1u << 0;
    static constexpr uint8_t kShareShared = 1u << 1;

    CAffecter() { Reset(); }
    ~CAffecter() override { ++s_uGeneration; }

    // Advanced by every change to any affecter (made, freed, parsed, relinked): a list
    // built from affecters serves again only while it has not moved.
    static inline uint64_t s_uGeneration = 0;

    void Reset() override;
    TAffecterRef Clone() override;
    bool Equals(IAffecter& other) override;
    bool Parse(const XmlbNode* element) override;
    bool ParseScopeKey(const char* key, const char* value) override;
    bool InsertAfter(const TAffecterRef& item) override
    {
        return powerup_chain::InsertAfter<IAffecter>(this, item);
    }
    void Remove(TAffecterRef& head, const TAffecterRef& item) override
    {
        powerup_chain::Remove<IAffecter>(this, head, item);
    }
    TAffecterRef* GetNext() override { return &m_next; }
    void SetNext(const TAffecterRef& next) override
    {
        ++s_uGeneration;
        m_next = next;
    }
    void OnAttach(CGameEntity* entity) override { OnCarrierChange(entity, false); }
    void OnDetach(CGameEntity* entity) override { OnCarrierChange(entity, true); }
    int32_t GetAttribute() const override { return m_uAttribute; }
    float GetValue(const CGameEntity* context, float levelOverride) override
    {
        return GetValueRange(context, levelOverride, nullptr);
    }
    float GetValueRange(const CGameEntity* context, float levelOverride, float* second) override;
    int32_t GetAffectType() const override { return m_uAffectType; }
    TScopeRef GetScope() const override { return m_scope; }
    bool AppliesTo(const SAttackInfo* attack, bool sharing, bool ownerCopy) override;
    bool PassesShareFilter(bool sharing, bool ownerCopy) const override
    {
        if (!sharing) return true;
        if (m_uShareFilter & kShareOwner) return ownerCopy;
        if (m_uShareFilter & kShareShared) return !ownerCopy;
        return true;
    }
    int32_t GetShareFilter() const override;
    void SetShareFilter(int32_t filter) override;

    // One key of an "affecter" element or of its "scope" children; true when known.
    bool ParseKey(const char* key, const char* value);
    bool IsInChain(const TAffecterRef& item) { return powerup_chain::IsInChain<IAffecter>(this, item); }
    const STalentValueParam& GetLevel() const { return m_level; }
    // GetValue without a call for a plain level and no override (the stat cache's rebuild).
    float GetValueFast(const CGameEntity* context, float levelOverride)
    {
        return levelOverride == 0.0f && !m_level.IsTalentValue() ? m_level.fMin
                                                                 : GetValue(context, levelOverride);
    }
    // The scope reference, for the manager that frees it with the affecter.
    TScopeRef& GetScopeRef() { return m_scope; }

  private:
    void OnCarrierChange(CGameEntity* entity, bool detach);

    STalentValueParam m_level;
    uint8_t m_uAttribute = 0;
    uint8_t m_uAffectType = AFFECT_ADD;
    uint8_t m_uShareFilter = 0;
    TScopeRef m_scope;
    TAffecterRef m_next;
};
