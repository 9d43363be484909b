// The pooled objects that the powerup definitions and attached powerups own besides
// affecters and scopes: effect records, bolt-ons, per-attachment primary data and
// effects, trigger list nodes, and the attached powerup itself. Each holds here what the
// definitions rely on (chain links, copy, equality, the keys that name an effect); the
// rest of their behaviour comes with their own systems.
#pragma once
#include <cstdint>

#include "actors/BoltOn.h"
#include "powerups/PowerupPools.h"
#include "quib/string.h"

class XmlbNode;
class CGameEntity;
struct SAttackInfo;
struct SCharacterRecord;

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
    // The effect manager's template id of the effect name (loaded under the group).
    virtual uint32_t ResolveEffect(uint32_t group) = 0;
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
    virtual int32_t GetBolt() const = 0;
    virtual int32_t GetBolt2() const = 0;
    virtual uint32_t GetEffectId() const = 0;
    virtual bool IsNeverCycle() const = 0;
    virtual bool PassesShareFilter(bool sharesToOthers, bool isOwnerCopy) const = 0;
    virtual void Precache(int32_t category) = 0;
};

class CFxCoreData : public IFxCoreData
{
  public:
    static constexpr uint16_t kNoBolt = 0xFFFF;
    static constexpr uint8_t kShareOwner = 1u << 0, kShareShared = 1u << 1, kNeverCycle = 1u << 2;

    CFxCoreData() = default;
    ~CFxCoreData() override = default;

    // Every field to its default except the sound and the second entity.
    void Reset() override;
    uint32_t ResolveEffect(uint32_t group) override;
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
    int32_t GetUse() const override { return m_iUse; }
    void SetUse(int32_t use) override { m_iUse = use; }
    int32_t GetCustomIndex() const override { return m_uCustomIndex; }
    void SetCustomIndex(int32_t index) override { m_uCustomIndex = uint8_t(index); }
    int32_t GetBolt() const override { return int16_t(m_uBolt); }
    int32_t GetBolt2() const override { return int16_t(m_uBolt2); }
    uint32_t GetEffectId() const override { return m_uEffectId; }
    bool IsNeverCycle() const override { return (m_uFlags & kNeverCycle) != 0; }
    bool PassesShareFilter(bool sharesToOthers, bool isOwnerCopy) const override;
    // Loads the effect under the package category.
    void Precache(int32_t category) override { ResolveEffect(uint32_t(category)); }

    void SetEffect(const char* name);
    void SetSound(const char* name);
    void SetEffectId(uint32_t id) { m_uEffectId = id; }
    void SetBolt(int32_t bolt) { m_uBolt = uint16_t(bolt); }
    void SetBolt2(int32_t bolt) { m_uBolt2 = uint16_t(bolt); }
    void SetBolt2Entity(const char* name) { m_bolt2Entity.assign(name ? name : ""); }
    void SetBoltPoint(const char* name) { m_boltPoint.assign(name ? name : ""); }
    void SetBolt2Point(const char* name) { m_bolt2Point.assign(name ? name : ""); }
    int32_t GetShareFilter() const;
    void SetShareFilter(int32_t filter);
    const char* GetEffectName() const { return m_effect.c_str(); }
    const char* GetSound() const { return m_sound.c_str(); }
    const char* GetBolt2Entity() const { return m_bolt2Entity.c_str(); }
    const char* GetBoltPoint() const { return m_boltPoint.c_str(); }
    const char* GetBolt2Point() const { return m_bolt2Point.c_str(); }
    // The effect level: a talent value for the character (0 without one), else literal.
    uint8_t GetFxLevel(const SCharacterRecord* record, float charge) const;
    uint8_t GetFxLevel2() const { return m_uFxLevel2; }

  private:
    quib::string_vs<64> m_effect;
    quib::string_vs<64> m_sound;
    uint16_t m_uBolt = kNoBolt;
    uint16_t m_uBolt2 = kNoBolt;
    quib::string_vs<32> m_bolt2Entity;
    quib::string_vs<32> m_boltPoint;
    quib::string_vs<32> m_bolt2Point;
    uint32_t m_uEffectId = 0;
    int32_t m_iUse = kEffectPrimary;
    TFxCoreRef m_next;
    uint16_t m_uFxLevel = 0;
    uint8_t m_uFxLevel2 = 0;
    uint8_t m_uCustomIndex = 0;
    uint8_t m_uFlags = 0;
};

// A name from a powerup file that becomes a file name (effect, sound, model): false for
// an absolute name or one with a ".." component, which is logged.
bool IsSafePowerupAssetName(const char* key, const char* name);

class IPowerupBoltOn
{
  public:
    virtual ~IPowerupBoltOn() = default;
    virtual TBoltOnRef Clone() = 0;
    virtual bool Equals(IPowerupBoltOn& other) = 0;
    virtual bool Parse(const XmlbNode* element) = 0;
    virtual bool ParseKey(const char* key, const char* value) = 0;
    virtual bool InsertAfter(const TBoltOnRef& item) = 0;
    virtual void Remove(TBoltOnRef& head, const TBoltOnRef& item) = 0;
    virtual TBoltOnRef* GetNext() = 0;
    virtual void SetNext(const TBoltOnRef& next) = 0;
    virtual const char* GetModel() const = 0;
    virtual const char* GetBolt() const = 0;
    virtual uint32_t GetBoltIndex() const = 0;
};

// A model that a definition hangs on its carrier's bone while it lasts.
class CPowerupBoltOn : public IPowerupBoltOn
{
  public:
    ~CPowerupBoltOn() override = default;
    TBoltOnRef Clone() override;
    // Definition bolt-ons never make two definitions differ.
    bool Equals(IPowerupBoltOn&) override { return true; }
    bool Parse(const XmlbNode* element) override;
    bool ParseKey(const char* key, const char* value) override;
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
    const char* GetModel() const override { return m_model.c_str(); }
    const char* GetBolt() const override { return m_bolt.c_str(); }
    // The bolt name's index in the attachment bone table (its "not found" index when
    // unknown).
    uint32_t GetBoltIndex() const override;

  private:
    quib::string_vs<64> m_model;
    quib::string_vs<32> m_bolt;
    TBoltOnRef m_next;
};

// One definition bolt-on hung on one application's carrier.
class IAttachedBoltOn
{
  public:
    virtual ~IAttachedBoltOn() = default;
    virtual TAttachedBoltOnRef Clone() = 0;
    virtual bool Equals(IAttachedBoltOn& other) = 0;
    virtual bool InsertAfter(const TAttachedBoltOnRef& item) = 0;
    virtual void Remove(TAttachedBoltOnRef& head, const TAttachedBoltOnRef& item) = 0;
    virtual TAttachedBoltOnRef* GetNext() = 0;
    virtual void SetNext(const TAttachedBoltOnRef& next) = 0;
    virtual CBoltOn& GetRecord() = 0;
    virtual TBoltOnRef GetDefinition() const = 0;
    virtual void SetDefinition(const TBoltOnRef& definition) = 0;
};
class CAttachedBoltOn : public IAttachedBoltOn
{
  public:
    // A bolt-on for the same definition bolt-on. Its record starts empty: a model belongs
    // to one record, which releases it, so the clone never shares this one's.
    TAttachedBoltOnRef Clone() override;
    // Equal when made from the same definition bolt-on.
    bool Equals(IAttachedBoltOn& other) override;
    bool InsertAfter(const TAttachedBoltOnRef& item) override
    {
        return powerup_chain::InsertAfter<IAttachedBoltOn>(this, item);
    }
    void Remove(TAttachedBoltOnRef& head, const TAttachedBoltOnRef& item) override
    {
        powerup_chain::Remove<IAttachedBoltOn>(this, head, item);
    }
    TAttachedBoltOnRef* GetNext() override { return &m_next; }
    void SetNext(const TAttachedBoltOnRef& next) override { m_next = next; }
    // The model and its binding; returning the slot to its pool detaches the model.
    CBoltOn& GetRecord() override { return m_record; }
    TBoltOnRef GetDefinition() const override { return m_definition; }
    void SetDefinition(const TBoltOnRef& definition) override { m_definition = definition; }

  private:
    CBoltOn m_record;
    TBoltOnRef m_definition;
    TAttachedBoltOnRef m_next;
};

// Per application: when the powerup last started its effects on each bolt slot. Slot
// -1 (records without a bolt) is kept too, so the record is indexed by slot + 1.
class IAttachedPrimaryData
{
  public:
    virtual ~IAttachedPrimaryData() = default;
    virtual void Reset() = 0;
    virtual float GetValue(int32_t slot) const = 0;
    virtual bool SetValue(int32_t slot, float value) = 0;
};
class CAttachedPrimaryData : public IAttachedPrimaryData
{
  public:
    static constexpr int32_t kFirstSlot = -1, kLastSlot = 29;
    void Reset() override { *this = CAttachedPrimaryData{}; }
    // 0 for a slot outside -1..29.
    float GetValue(int32_t slot) const override;
    // Refused (false) for a slot outside -1..29.
    bool SetValue(int32_t slot, float value) override;

  private:
    float m_afValues[kLastSlot - kFirstSlot + 1] = {};
};

// One running effect of one application.
class IAttachedPrimaryFx
{
  public:
    virtual ~IAttachedPrimaryFx() = default;
    virtual int32_t Init(const TAttachedRef& attached, const TFxCoreRef& record) = 0;
    virtual bool InsertAfter(const TPrimaryFxRef& item) = 0;
    virtual void Remove(TPrimaryFxRef& head, const TPrimaryFxRef& item) = 0;
    virtual TPrimaryFxRef* GetNext() = 0;
    virtual void SetNext(const TPrimaryFxRef& next) = 0;
    virtual bool Equals(IAttachedPrimaryFx& other) = 0;
    virtual void Start(CGameEntity* carrier, const TPrimaryFxRef& self) = 0;
    virtual void Stop() = 0;
    virtual TAttachedRef GetAttached() const = 0;
    virtual uint32_t GetInstance() const = 0;
    virtual TFxCoreRef GetFxCoreData() const = 0;
};
class CAttachedPrimaryFx : public IAttachedPrimaryFx
{
  public:
    int32_t Init(const TAttachedRef& attached, const TFxCoreRef& record) override;
    bool InsertAfter(const TPrimaryFxRef& item) override
    {
        return powerup_chain::InsertAfter<IAttachedPrimaryFx>(this, item);
    }
    void Remove(TPrimaryFxRef& head, const TPrimaryFxRef& item) override
    {
        powerup_chain::Remove<IAttachedPrimaryFx>(this, head, item);
    }
    TPrimaryFxRef* GetNext() override { return &m_next; }
    void SetNext(const TPrimaryFxRef& next) override { m_next = next; }
    bool Equals(IAttachedPrimaryFx& other) override;
    void Start(CGameEntity* carrier, const TPrimaryFxRef& self) override;
    void Stop() override;
    TAttachedRef GetAttached() const override { return m_attached; }
    uint32_t GetInstance() const override { return m_uInstance; }
    TFxCoreRef GetFxCoreData() const override { return m_record; }

  private:
    TPrimaryFxRef m_next;
    TAttachedRef m_attached;
    TFxCoreRef m_record;
    uint32_t m_uInstance = 0;
};


// One entry of an actor's list of the attached powerups that take triggers.
class IVirtualFunctionNode
{
  public:
    virtual ~IVirtualFunctionNode() = default;
    virtual TAttachedRef GetTarget() const = 0;
    virtual TNodeRef GetNext() const = 0;
    virtual void SetTarget(const TAttachedRef& target) = 0;
    virtual void SetNext(const TNodeRef& next) = 0;
};
class CVirtualFunctionNode : public IVirtualFunctionNode
{
  public:
    TAttachedRef GetTarget() const override { return m_target; }
    TNodeRef GetNext() const override { return m_next; }
    void SetTarget(const TAttachedRef& target) override { m_target = target; }
    void SetNext(const TNodeRef& next) override { m_next = next; }

  private:
    TAttachedRef m_target;
    TNodeRef m_next;
};

#include "powerups/AttachedPowerup.h"
