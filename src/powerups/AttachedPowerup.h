// An attached powerup: one application of a definition to one entity, with who applied
// it, when it started and how long it lasts, its charges and amount, the combat node that
// applied it and its per-application bolt-ons, effects and primary data. The carrier
// keeps its attached powerups in a singly linked list, newest first, and ticks them every
// 0.1 s. Derived attached classes add their own fields and override only the class-data
// accessors.
#pragma once
#include <cstdint>

#include "core/HandleStr.h"
#include "powerups/PowerupPools.h"

class CGameEntity;
class IFxCoreData;
struct SAttackInfo;

// The entity handle that names no entity and still counts as a valid source.
constexpr uint32_t kNoneEntityHandle = 0xFFFFFFFFu;

class IAttachedPowerup
{
  public:
    virtual ~IAttachedPowerup() = default;
    virtual void Reset() = 0;
    virtual void Update(const TAttachedRef& self) = 0;
    // False when an affecter of the attribute (any attribute for 0) has a scope that
    // refuses the record, or the definition is gone.
    virtual bool PassesScopes(int32_t attribute, const SAttackInfo* attack) const = 0;
    // "<asset pool id>:<text>" in one static buffer every call overwrites.
    virtual const char* MakeSkinKey(const char* text) const = 0;
    virtual uint32_t GetAssetPoolId() const = 0;
    virtual void Init(const TPowerupRef& definition, CGameEntity* target, uint32_t source,
                      float lifeOverride) = 0;
    virtual bool ConsumeCount(const TAttachedRef& self) = 0;
    virtual TAffecterRef FindAffecter(int32_t attribute) const = 0;
    virtual void PlayEffectsFor(int32_t use, int32_t customIndex, uint32_t a, uint32_t b) = 0;
    // Plays the record on the target; the running instance (0 when none started).
    virtual uint32_t PlayEffect(IFxCoreData& effect, uint32_t a, uint32_t b) = 0;
    virtual void StartSlotEffects(const TAttachedRef& self, int32_t boltSlot) = 0;
    virtual void StopSlotEffects(int32_t boltSlot, bool all) = 0;
    virtual bool HasSlotEffects(int32_t boltSlot) const = 0;
    virtual void ReleaseSlotEffects() = 0;
    virtual float GetSlotStartTime(int32_t boltSlot) const = 0;
    virtual bool HasBoltOnFrom(const TBoltOnRef& boltOn) const = 0;
    virtual void AddBoltOn(const TAttachedBoltOnRef& boltOn) = 0;
    virtual void ReleaseBoltOns() = 0;
    virtual bool IsSourceValid() const = 0;
    virtual TAttachedRef GetNextLink() const = 0;
    virtual float GetLife() const = 0;
    virtual float GetStartTime() const = 0;
    virtual int32_t GetCount() const = 0;
    virtual uint32_t GetSource() const = 0;
    virtual uint32_t GetTarget() const = 0;
    virtual TPowerupRef GetDefinition() const = 0;
    virtual int32_t GetAmount() const = 0;
    virtual float GetLevel() const = 0;
    virtual TPowerupRef GetClassReference() const = 0;
    virtual bool IsSharedCopy() const = 0;
    virtual TPrimaryDataRef GetPrimaryData() const = 0;
    virtual uintptr_t GetApplyingNode() const = 0;
    virtual bool IsExclusive() const = 0;
    virtual bool GetClassFlag() const = 0;
    virtual bool SharesToOthers() const = 0;
    virtual bool SharedLastUpdate() const = 0;
    virtual uint16_t GetClassPair() const = 0;
    virtual uint8_t GetClassByte() const = 0;
    virtual void SetNextLink(const TAttachedRef& next) = 0;
    virtual void SetLife(float seconds) = 0;
    virtual void SetStartTime(float time) = 0;
    virtual void SetCount(int32_t count) = 0;
    virtual void SetSource(uint32_t source) = 0;
    virtual void SetTarget(uint32_t target) = 0;
    virtual void SetDefinition(const TPowerupRef& definition) = 0;
    virtual void SetSavedSkin(const char* skin) = 0;
    virtual void SetClassFloat(float value) = 0;
    virtual void SetAmount(float value) = 0;
    virtual void SetLevel(float level) = 0;
    virtual void SetApplyingNode(uintptr_t node) = 0;
    virtual void SetSharedCopy(bool on) = 0;
    virtual void SetExclusive(bool on) = 0;
    virtual void SetClassFlag(bool on) = 0;
    virtual void SetSharedLastUpdate(bool on) = 0;
    virtual void SetClassPair(uint16_t pair) = 0;
    virtual void SetClassByte(uint8_t value) = 0;
    virtual void SetClassFlag2(bool on) = 0;
    virtual bool GetClassFlag2() const = 0;
    virtual float GetClassFloat() const = 0;
    virtual float GetNextShareTime() const = 0;
    virtual void SetNextShareTime(float time) = 0;
    virtual handle_str<3> GetSavedSkin() const = 0;
    virtual float GetExpiryTime() const = 0;

    // Whether the attachment takes the attack record for its hurt and damage hooks: a
    // record that the scopes of its "powerup_scope" affecters accept.
    bool AcceptsAttack(const SAttackInfo* attack) const;
};

class CAttachedPowerup : public IAttachedPowerup
{
  public:
    static constexpr uint8_t kFlagSharedCopy = 1u << 0;
    static constexpr uint8_t kFlagSharedLast = 1u << 1;
    static constexpr uint8_t kFlagExclusive = 1u << 2;

    CAttachedPowerup() { Reset(); }
    ~CAttachedPowerup() override = default;

    void Reset() override;
    void Update(const TAttachedRef& self) override;
    bool PassesScopes(int32_t attribute, const SAttackInfo* attack) const override;
    const char* MakeSkinKey(const char* text) const override;
    uint32_t GetAssetPoolId() const override;
    void Init(const TPowerupRef& definition, CGameEntity* target, uint32_t source,
              float lifeOverride) override;
    bool ConsumeCount(const TAttachedRef& self) override;
    TAffecterRef FindAffecter(int32_t attribute) const override;
    void PlayEffectsFor(int32_t use, int32_t customIndex, uint32_t a, uint32_t b) override;
    uint32_t PlayEffect(IFxCoreData& effect, uint32_t a, uint32_t b) override;
    void StartSlotEffects(const TAttachedRef& self, int32_t boltSlot) override;
    void StopSlotEffects(int32_t boltSlot, bool all) override;
    bool HasSlotEffects(int32_t boltSlot) const override;
    void ReleaseSlotEffects() override;
    float GetSlotStartTime(int32_t boltSlot) const override;
    bool HasBoltOnFrom(const TBoltOnRef& boltOn) const override;
    void AddBoltOn(const TAttachedBoltOnRef& boltOn) override;
    void ReleaseBoltOns() override;
    bool IsSourceValid() const override;
    TAttachedRef GetNextLink() const override { return m_next; }
    float GetLife() const override { return m_fLife; }
    float GetStartTime() const override { return m_fStartTime; }
    int32_t GetCount() const override { return m_sCount; }
    uint32_t GetSource() const override { return m_uSource; }
    uint32_t GetTarget() const override { return m_uTarget; }
    TPowerupRef GetDefinition() const override { return m_definition; }
    int32_t GetAmount() const override { return m_sAmount; }
    float GetLevel() const override { return m_fLevel; }
    TPowerupRef GetClassReference() const override { return {}; }
    bool IsSharedCopy() const override { return m_uFlags & kFlagSharedCopy; }
    TPrimaryDataRef GetPrimaryData() const override { return m_primaryData; }
    uintptr_t GetApplyingNode() const override { return m_uApplyingNode; }
    bool IsExclusive() const override { return m_uFlags & kFlagExclusive; }
    // The kFlag bits at once, for a walk that tests several of them.
    uint8_t GetFlagBits() const { return m_uFlags; }
    bool GetClassFlag() const override { return false; }
    bool SharesToOthers() const override;
    bool SharedLastUpdate() const override { return m_uFlags & kFlagSharedLast; }
    uint16_t GetClassPair() const override { return 0; }
    uint8_t GetClassByte() const override { return 0; }
    void SetNextLink(const TAttachedRef& next) override { m_next = next; }
    void SetLife(float seconds) override;
    void SetStartTime(float time) override { m_fStartTime = time; }
    void SetCount(int32_t count) override { m_sCount = int16_t(count); }
    void SetSource(uint32_t source) override { m_uSource = source; }
    void SetTarget(uint32_t target) override { m_uTarget = target; }
    void SetDefinition(const TPowerupRef& definition) override { m_definition = definition; }
    void SetSavedSkin(const char* skin) override { m_savedSkin.Assign(skin); }
    void SetClassFloat(float) override {}
    void SetAmount(float value) override;
    void SetLevel(float level) override { m_fLevel = level; }
    void SetApplyingNode(uintptr_t node) override { m_uApplyingNode = node; }
    void SetSharedCopy(bool on) override { SetFlag(kFlagSharedCopy, on); }
    void SetExclusive(bool on) override { SetFlag(kFlagExclusive, on); }
    void SetClassFlag(bool) override {}
    void SetSharedLastUpdate(bool on) override { SetFlag(kFlagSharedLast, on); }
    void SetClassPair(uint16_t) override {}
    void SetClassByte(uint8_t) override {}
    void SetClassFlag2(bool) override {}
    bool GetClassFlag2() const override { return false; }
    float GetClassFloat() const override { return 0.0f; }
    float GetNextShareTime() const override { return m_fNextShareTime; }
    void SetNextShareTime(float time) override { m_fNextShareTime = time; }
    handle_str<3> GetSavedSkin() const override { return m_savedSkin; }
    float GetExpiryTime() const override { return m_fLife >= 0.0f ? m_fStartTime + m_fLife : 0.0f; }

  private:
    void SetFlag(uint8_t bit, bool on) { m_uFlags = on ? uint8_t(m_uFlags | bit) : uint8_t(m_uFlags & ~bit); }
    void ShareAura(const TAttachedRef& self, CGameEntity* target);

    TAttachedRef m_next;
    float m_fLife;
    float m_fStartTime;
    int16_t m_sCount;
    uint32_t m_uSource;
    uint32_t m_uTarget;
    TPowerupRef m_definition;
    TAttachedBoltOnRef m_boltOns;
    float m_fLevel;
    uintptr_t m_uApplyingNode;
    float m_fNextShareTime;
    handle_str<3> m_savedSkin;
    int16_t m_sAmount;
    TPrimaryFxRef m_effects;
    TPrimaryDataRef m_primaryData;
    uint8_t m_uFlags;
};

// The attached class of the event-calling and time-bomb definitions.
class CAPTriggerEvents : public CAttachedPowerup
{
  public:
    bool GetClassFlag() const override { return m_bFlag; }
    void SetClassFlag(bool on) override { m_bFlag = on; }

  private:
    bool m_bFlag = false;
};

// A float as a 16-bit amount, truncated toward zero and held to -32768..32767.
int16_t SaturateAmount(float value);
