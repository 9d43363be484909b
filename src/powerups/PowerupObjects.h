// The pooled objects that the powerup definitions and attached powerups own besides
// affecters and scopes: effect records, bolt-ons, per-attachment primary data and
// effects, trigger list nodes, and the attached powerup itself. Each holds here what the
// definitions rely on (chain links, copy, equality, the keys that name an effect); the
// rest of their behaviour comes with their own systems.
#pragma once
#include <cstdint>

#include "powerups/PowerupPools.h"
#include "quib/string.h"

class XmlbNode;
class CGameEntity;
struct SAttackInfo;

// The use of an effect record.
enum EEffectUse : int32_t
{
    kEffectPrimary = 0,
    kEffectActivation = 1,
    kEffectDeactivation = 2,
    kEffectCustom = 3,
};

class IFxCoreData
{
  public:
    virtual ~IFxCoreData() = default;
    virtual void Reset() = 0;
    virtual TFxCoreRef Clone() = 0;
    virtual bool Equals(IFxCoreData& other) = 0;
    virtual bool Parse(const XmlbNode* element) = 0;
    virtual bool ParseKey(const char* key, const char* value) = 0;
    virtual bool InsertAfter(const TFxCoreRef& item) = 0;
    virtual void Remove(TFxCoreRef& head, const TFxCoreRef& item) = 0;
    virtual TFxCoreRef* GetNext() = 0;
    virtual void SetNext(const TFxCoreRef& next) = 0;
    virtual int32_t GetUse() const = 0;
    virtual void SetUse(int32_t use) = 0;
    virtual int32_t GetCustomIndex() const = 0;
    virtual void SetCustomIndex(int32_t index) = 0;
    virtual void Precache(int32_t category) = 0;
};

class CFxCoreData : public IFxCoreData
{
  public:
    CFxCoreData() = default;
    ~CFxCoreData() override = default;

    void Reset() override { *this = CFxCoreData{}; }
    TFxCoreRef Clone() override;
    bool Equals(IFxCoreData& other) override;
    bool Parse(const XmlbNode* element) override;
    bool ParseKey(const char* key, const char* value) override;
    bool InsertAfter(const TFxCoreRef& item) override
    {
        return powerup_chain::InsertAfter<IFxCoreData>(this, item);
    }
    void Remove(TFxCoreRef& head, const TFxCoreRef& item) override
    {
        powerup_chain::Remove<IFxCoreData>(this, head, item);
    }
    TFxCoreRef* GetNext() override { return &m_next; }
    void SetNext(const TFxCoreRef& next) override { m_next = next; }
    int32_t GetUse() const override { return m_uUse; }
    void SetUse(int32_t use) override { m_uUse = uint8_t(use); }
    int32_t GetCustomIndex() const override { return m_uCustomIndex; }
    void SetCustomIndex(int32_t index) override { m_uCustomIndex = uint8_t(index); }
    // TODO(powerups): precache the record's effect and bolt in the package category
    // once effect records are built.
    void Precache(int32_t) override {}

    const char* GetEffectName() const { return m_effect.c_str(); }
    const char* GetBoltName() const { return m_bolt.c_str(); }

  private:
    quib::string_vs<64> m_effect;
    quib::string_vs<32> m_bolt;
    uint8_t m_uUse = kEffectPrimary;
    uint8_t m_uCustomIndex = 0;
    TFxCoreRef m_next;
};

class IPowerupBoltOn
{
  public:
    virtual ~IPowerupBoltOn() = default;
    virtual TBoltOnRef Clone() = 0;
    virtual bool Equals(IPowerupBoltOn& other) = 0;
    virtual bool Parse(const XmlbNode* element) = 0;
    virtual bool InsertAfter(const TBoltOnRef& item) = 0;
    virtual void Remove(TBoltOnRef& head, const TBoltOnRef& item) = 0;
    virtual TBoltOnRef* GetNext() = 0;
    virtual void SetNext(const TBoltOnRef& next) = 0;
};

class CPowerupBoltOn : public IPowerupBoltOn
{
  public:
    ~CPowerupBoltOn() override = default;
    TBoltOnRef Clone() override;
    bool Equals(IPowerupBoltOn& other) override;
    bool Parse(const XmlbNode* element) override;
    bool InsertAfter(const TBoltOnRef& item) override
    {
        return powerup_chain::InsertAfter<IPowerupBoltOn>(this, item);
    }
    void Remove(TBoltOnRef& head, const TBoltOnRef& item) override
    {
        powerup_chain::Remove<IPowerupBoltOn>(this, head, item);
    }
    TBoltOnRef* GetNext() override { return &m_next; }
    void SetNext(const TBoltOnRef& next) override { m_next = next; }
    const char* GetModel() const { return m_model.c_str(); }
    const char* GetBone() const { return m_bone.c_str(); }

  private:
    quib::string_vs<64> m_model;
    quib::string_vs<32> m_bone;
    TBoltOnRef m_next;
};

// Per-attachment records of the attached side; their contents come with attached
// powerups and their effects.
class IAttachedPrimaryData
{
  public:
    virtual ~IAttachedPrimaryData() = default;
};
class CAttachedPrimaryData : public IAttachedPrimaryData
{
};
class IAttachedPrimaryFx
{
  public:
    virtual ~IAttachedPrimaryFx() = default;
};
class CAttachedPrimaryFx : public IAttachedPrimaryFx
{
};
class IAttachedBoltOn
{
  public:
    virtual ~IAttachedBoltOn() = default;
};
class CAttachedBoltOn : public IAttachedBoltOn
{
};
class IVirtualFunctionNode
{
  public:
    virtual ~IVirtualFunctionNode() = default;
};
class CVirtualFunctionNode : public IVirtualFunctionNode
{
};

#include "powerups/AttachedPowerup.h"
