// Powerup definitions: the unchanging description of one powerup read from a "powerup"
// element, with its common keys, the affecter, effect and bolt-on chains it owns, the
// trigger dispatch to its handlers, and the default of every operation the definition
// classes override.
#pragma once
#include <cstdint>

#include "characters/KeyRowMemo.h"
#include "characters/TalentValues.h"
#include "core/HandleStr.h"
#include "powerups/PowerupPools.h"
#include "powerups/PowerupTrigger.h"
#include "quib/string.h"

// Splits a powerup definition into an interface that callers reach through pool references and a
// base class that stores the common keys and gives the operations their defaults. Work arrives
// through OnTrigger, which the base class seals, so a derived class changes behaviour by
// overriding single handlers. The handlers are passed the attached powerup they act for, so a
// definition need not remember who is using it. A new object starts from Reset, is filled by
// ParseBlock and readied by Precache, and has ClearAll run on it before its slot is given back.
class XmlbNode;
struct SAttackInfo;

// Whom a powerup may be given to ("apply_enemy", "apply_ally").
enum EPowerupRange : int32_t
{
    // Matches no numbered case in CPowerupAllocation::IsInApplyRange, which then answers false.
    // That switch uses the bare numbers of this enum, so a renumbering has to be made in both
    // places.
    kRangeNone = 0,
    // Passes at less than 120 units from the source; a target at exactly 120 is out of range.
    kRangeNear = 1,
    // Passes at less than 300 units, so it also takes in what the near range covers.
    kRangeMedium = 2,
    // Has no distance limit when the powerup is given directly, but a shared one still needs less
    // than 600 units.
    kRangeAll = 3,
    // Goes by membership of the party roster instead of distance, and is refused for a shared
    // powerup.
    kRangeTeam = 4,
};

// Which targets a powerup may be given to ("apply_filter").
enum EPowerupApplyFilter : int32_t
{
    kApplyFilterNone = 0,
    kApplyFilterDamaged = 1,
    kApplyFilterHealthy = 2,
    kApplyFilterDead = 3,
    kApplyFilterAlive = 4,
};

// One row of a name table. The flag is 16 bits wide, like the value GetRenderFx returns, so a flag
// above bit 15 fits in neither.
struct SRenderFxName
{
    const char* m_pszName;
    uint16_t m_uFlag;
};
// {name, flag} rows of the "renderfx" keys, ending with an empty name.
extern const SRenderFxName g_aRenderFxNames[];

// Every operation but the destructor is pure, so one added here also needs a default in CPowerup
// before the definition classes can be instantiated again.
class IPowerup
{
  public:
    virtual ~IPowerup() = default;
    // Handlers of the triggers.
    virtual void OnActivate(const TAttachedRef& attached) = 0;
    virtual void OnDeactivate(const TAttachedRef& attached) = 0;
    virtual void OnDeath(const TAttachedRef& attached, void* argument) = 0;
    virtual void Update(const TAttachedRef& attached) = 0;
    virtual void OnTrail(const TAttachedRef& attached, void* trail) = 0;
    // The attack is const here, as it is for OnAttemptHit and OnHurt; among the handlers only
    // OnHurtAttempt may write to it.
    virtual void OnDamage(const TAttachedRef& attached, uint32_t other, const SAttackInfo* attack) = 0;
    virtual void OnAttemptHit(const TAttachedRef& attached, uint32_t other, const SAttackInfo* attack) = 0;
    virtual void OnHurt(const TAttachedRef& attached, const SAttackInfo* attack) = 0;
    // The hit about to land; the hook may change its damage.
    virtual void OnHurtAttempt(const TAttachedRef& attached, SAttackInfo* attack) = 0;
    virtual void OnTouch(const TAttachedRef& attached, uint32_t other) = 0;
    virtual void OnChain(const TAttachedRef& attached) = 0;
    virtual void OnChangeWeapon(const TAttachedRef& attached) = 0;
    virtual void OnControlInput(const TAttachedRef& attached, void* control) = 0;
    virtual void OnCinematicStart(const TAttachedRef& attached) = 0;
    virtual void OnShared(const TAttachedRef& attached) = 0;
    // Runs the handler of a trigger id; false when a condition failed or no handler ran.
    virtual bool OnTrigger(const TAttachedRef& attached, int32_t trigger, uint32_t entity, SAttackInfo* attack,
                           void* argument5, void* argument6) = 0;
    virtual void EnableTrigger(int32_t trigger) = 0;
    virtual bool IsTriggerEnabled(int32_t trigger) const = 0;
    virtual uint32_t GetTriggerMask() const = 0;
    virtual TPowerupRef GetSecondaryPowerup() = 0;
    virtual float GetClassValue(const SCharacterRecord* context) = 0;
    virtual handle_str<3> GetAuxName() const = 0;
    // On false, CPowerupAllocation::LoadPowerupDocument reports the element, releases the
    // definition and goes on with the next element.
    virtual bool ParseBlock(const XmlbNode* element, const char* inheritFrom, int32_t extra) = 0;
    virtual bool ParseKey(const char* key, const char* value) = 0;
    // The file reader calls this only after ParseBlock has succeeded, so the parsed keys can be
    // relied on here.
    virtual void Precache(int32_t category) = 0;
    virtual bool AddBoltOn(const TBoltOnRef& boltOn) = 0;
    virtual void ClearBoltOns() = 0;
    virtual bool AddEffect(const TFxCoreRef& effect) = 0;
    virtual void ClearEffects() = 0;
    virtual TFxCoreRef GetOrCreateEffect(int32_t use, int32_t customIndex) = 0;
    virtual TFxCoreRef FindCustomEffect(int32_t customIndex) = 0;
    virtual TFxCoreRef FindEffect(int32_t use) = 0;
    virtual void Reset() = 0;
    // CPowerupAllocation::ReleasePowerupDef calls this just before it gives the slot back, which
    // makes it the last chance to free what the definition owns.
    virtual void ClearAll() = 0;
    virtual bool AddAffecter(const TAffecterRef& affecter) = 0;
    virtual void ClearAffecters() = 0;
    virtual TAffecterRef GetAffecters() const = 0;
    virtual TAffecterRef FindAffecter(int32_t attribute) const = 0;
    // Gives a pointer rather than a copy because CPowerupAllocation::CreatePowerupDef writes the
    // class keyword through it after the factory has made the object.
    virtual handle_str<0>* GetClassName() = 0;
    // An empty name is legal: the file reader keeps such a definition but does not enter it in the
    // map that finds definitions by name.
    virtual handle_str<3>* GetName() = 0;
    virtual int32_t GetDescription(const TAttachedRef& attached, char* buffer, int32_t size,
                                   bool* outFlag) = 0;
    virtual uint16_t GetSpecialDescription() const = 0;
    virtual TFxCoreRef GetEffects() const = 0;
    // The pointer leads into the definition itself, so a write through it changes the value for
    // every later reader of this definition.
    virtual STalentValueParam* GetLifeParam() = 0;
    virtual STalentRangeRef* GetApplyCountParam() = 0;
    virtual float GetLife(const SCharacterRecord* context) const = 0;
    virtual float GetLifeMax(const SCharacterRecord* context) const = 0;
    virtual float GetShareRadius() const = 0;
    virtual float GetShareLife() const = 0;
    virtual const char* GetSkin() const = 0;
    virtual bool SkinHasDiffSkel() const = 0;
    virtual bool RemoveSkinOnExit() const = 0;
    virtual TBoltOnRef GetBoltOns() const = 0;
    virtual uint8_t GetCount() const = 0;
    virtual float GetApplyChance(const SCharacterRecord* context) const = 0;
    // Holds a range code from EPowerupRange, passed as a plain integer like the code that
    // CPowerupAllocation::IsInApplyRange takes.
    virtual int32_t GetApplyEnemy() const = 0;
    virtual int32_t GetApplyAlly() const = 0;
    virtual int32_t GetApplyFilter() const = 0;
    virtual bool IsNoStack() const = 0;
    virtual bool IsNoStackUseNew() const = 0;
    virtual bool IsForceStack() const = 0;
    virtual bool IsApplySelf() const = 0;
    virtual bool AllowsNonActors() const = 0;
    virtual bool AllowsActors() const = 0;
    virtual bool IsApplyHeld() const = 0;
    virtual bool IsPermanent() const = 0;
    virtual bool IsCenterBolt() const = 0;
    virtual bool IsSkinSwap() const = 0;
    virtual bool IsSkinSwapInDefault() const = 0;
    virtual uint16_t GetRenderFx() const = 0;
    virtual bool DefersRenderFx() const = 0;
    virtual bool IsRemoveOnDeath() const = 0;
    virtual bool IsNoShadow() const = 0;
    virtual bool IsSharedNotApplyToOwner() const = 0;
    virtual bool SharesEnemies() const = 0;
    virtual bool SharesPhysents() const = 0;
    virtual bool IsRemoveOnNodeEnd() const = 0;
    virtual bool AttachToDead() const = 0;
    virtual bool IsStdEnhancement() const = 0;
    virtual bool IsFromEquipment() const = 0;
    virtual bool IsFxChargeable() const = 0;
    virtual bool KillFxOnDeath() const = 0;
    virtual bool OnDamageForPhysents() const = 0;
    virtual STalentValueParam* GetApplyChanceParam() = 0;
    virtual STalentValueParam* GetFxSizeScaleParam() = 0;
    virtual float GetFxSizeScale(const SCharacterRecord* context, float charge) const = 0;
    virtual bool CanApplyTo(uint32_t target) = 0;
    virtual void SetRemoveOnDeath(bool on) = 0;
    virtual void SetName(const char* name) = 0;
    virtual void SetSpecialDescription(uint16_t id) = 0;
    virtual void SetFromEquipment(bool on) = 0;
    virtual void CopyFrom(IPowerup& other) = 0;
    virtual uint32_t GetStatusFlags() const = 0;
    virtual bool Equals(IPowerup& other) = 0;
    // The definition as the class of the id (EPowerupClass) when it is of that class or
    // derives from it; null otherwise. Classes that others test for answer here.
    virtual void* CastTo(int32_t powerupClass) = 0;
};

// The definition classes that code tests a definition for (see IPowerup::CastTo).
enum EPowerupClass : int32_t
{
    // Numbering starts at 1, so 0 names no class. The ids below count up from here, which makes
    // kClassSecondary 4, and one inserted in the middle shifts all that follow it.
    kClassTriggerEvents = 1,
    kClassWeaponRequire,
    kClassRemoveOnEvents,
    kClassSecondary,
    kClassVulnerableWhileAttacking,
    kClassWeaponPowerup,
    kClassSound,
    kClassTimeBomb,
    kClassTrailReplace,
    kClassScaleActor,
    kClassSense,
    kClassSkillIncrease,
    kClassResurrect,
    kClassAtkAdd,
    kClassAtkInstantPercent,
    kClassOnCritical,
    kClassBoostWhenShared,
    kClassHurtAttacker,
    kClassHarming,
    kClassAddHarming,
    kClassDelayedDamage,
    kClassAbsorb,
    kClassForceField,
    kClassInvulnerable,
    kClassBorgDefense,
    kClassInvisible,
    kClassFreeze,
    kClassCharged,
    kClassButtonTapCount,
    kClassCarryActorAsWeapon,
    // The trigger, control, touch, orbit, rage and apply-in-combat classes.
    kClassHealthTrigger,
    kClassInteraction,
    kClassChanceOfNewPowerup,
    kClassStunned,
    kClassSuspend,
    kClassPossession,
    kClassTouchDamage,
    kClassVacuum,
    kClassOrbitingProjectiles,
    kClassBerserkerRage,
    kClassFeralRage,
    kClassApplyInCombat,
    kClassChangeFinisher,
    // The tether.
    kClassTethered,
};

// The definition as T (which names its id in kClassId), or null.
template <class T> T* PowerupCast(IPowerup& definition)
{
    // A cast from void* adjusts no address, so CastTo must return a pointer that was already
    // converted to exactly T before it became void*. Returning the pointer of a derived or base
    // class instead would go wrong wherever the two addresses differ.
    return static_cast<T*>(definition.CastTo(T::kClassId));
}

// While one lives, CPowerup::ParseKey remembers the rows of the key names it is given: it
// is made for the parse of one powerup document, whose names are all it is given then.
class CPowerupKeyMemoScope
{
  public:
    // CPowerupAllocation::LoadPowerupDocument makes one as a local ahead of its element loop, so
    // the remembered rows serve all elements of that document and end when the function returns.
    CPowerupKeyMemoScope();
    ~CPowerupKeyMemoScope();
    // Copying is barred, so each memo belongs to one scope and one destructor run ends its use.
    CPowerupKeyMemoScope(const CPowerupKeyMemoScope&) = delete;
    CPowerupKeyMemoScope& operator=(const CPowerupKeyMemoScope&) = delete;

  private:
    // Held by value, so the remembered rows cannot outlive the scope.
    CKeyRowMemo m_memo;
    CKeyRowMemo* m_pOuter;
};

// The stored fields are private, so a derived class reads and changes them through the accessors,
// as outside callers do. Of its own helpers it shares only SetBit, which works on any flag byte a
// derived class may add.
class CPowerup : public IPowerup
{
  public:
    // Flags A.
    static constexpr uint8_t kNoStack = 1u << 0, kNoStackUseNew = 1u << 1, kForceStack = 1u << 2,
                             kApplySelf = 1u << 3, kAllowNonActors = 1u << 4, kAllowActors = 1u << 5,
                             kApplyHeld = 1u << 6, kPermanent = 1u << 7;
    // Flags B.
    static constexpr uint8_t kCenterBolt = 1u << 0, kSkinSwap = 1u << 1, kSkinSwapInDefault = 1u << 2,
                             kRemoveOnDeath = 1u << 3, kNoShadow = 1u << 4, kSharedNotApplyToOwner = 1u << 5,
                             kShareEnemies = 1u << 6, kSharePhysents = 1u << 7;
    // Flags C.
    static constexpr uint8_t kRemoveOnNodeEnd = 1u << 0, kAttachToDead = 1u << 1, kStdEnhancement = 1u << 2,
                             kFromEquipment = 1u << 3, kSkinHasDiffSkel = 1u << 4,
                             kRemoveSkinOnExit = 1u << 5, kFxChargeable = 1u << 6, kKillFxOnDeath = 1u << 7;
    // Flags D.
    static constexpr uint8_t kOnDamage4Physents = 1u << 0;

    // During construction a virtual call stops at the class being built, so this runs
    // CPowerup::Reset even for a derived object. A derived class therefore has to give its own
    // fields their starting values itself.
    CPowerup() { Reset(); }
    ~CPowerup() override = default;

    // The empty bodies here and below let a class override just the handlers it cares about; an
    // unhandled event then has no effect.
    void OnActivate(const TAttachedRef&) override {}
    void OnDeactivate(const TAttachedRef&) override {}
    // Has no empty inline body like its neighbours, so an override that does not call
    // CPowerup::OnDeath replaces the base behaviour.
    void OnDeath(const TAttachedRef& attached, void* argument) override;
    void Update(const TAttachedRef&) override {}
    void OnTrail(const TAttachedRef&, void*) override {}
    void OnDamage(const TAttachedRef&, uint32_t, const SAttackInfo*) override {}
    void OnAttemptHit(const TAttachedRef&, uint32_t, const SAttackInfo*) override {}
    void OnHurt(const TAttachedRef&, const SAttackInfo*) override {}
    void OnHurtAttempt(const TAttachedRef&, SAttackInfo*) override {}
    void OnTouch(const TAttachedRef&, uint32_t) override {}
    void OnChain(const TAttachedRef&) override {}
    void OnChangeWeapon(const TAttachedRef&) override {}
    void OnControlInput(const TAttachedRef&, void*) override {}
    void OnCinematicStart(const TAttachedRef&) override {}
    void OnShared(const TAttachedRef&) override {}
    // Being final, the dispatch is the same for every definition class. The attack comes in
    // non-const because OnHurtAttempt needs to change it, while the other handlers receive it as
    // const.
    bool OnTrigger(const TAttachedRef& attached, int32_t trigger, uint32_t entity, SAttackInfo* attack,
                   void* argument5, void* argument6) override final;
    // Only adds triggers: no counterpart here switches a single one off again. An id outside 0 to
    // 31 is ignored without a report.
    void EnableTrigger(int32_t trigger) override
    {
        // The range test must come first, because shifting a 32-bit value by a negative count or
        // by 32 or more is undefined. Trigger 5 sets the bit 0x20, and the unsigned 1u keeps
        // trigger 31 valid too.
        if (trigger >= 0 && trigger < 32) m_uTriggerMask |= 1u << trigger;
    }
    bool IsTriggerEnabled(int32_t trigger) const override
    {
        // The shift binds tighter than the mask, so the wanted bit is moved to the bottom and then
        // tested. With a mask of 0x24, trigger 5 gives 1 and answers true, while trigger 3 gives
        // 4, whose lowest bit is 0, and answers false.
        return trigger >= 0 && trigger < 32 && (m_uTriggerMask >> trigger & 1u);
    }
    uint32_t GetTriggerMask() const override { return m_uTriggerMask; }
    // The default is the none reference, so a caller has to test IsValid before using the result.
    TPowerupRef GetSecondaryPowerup() override { return {}; }
    float GetClassValue(const SCharacterRecord*) override { return 0.0f; }
    handle_str<3> GetAuxName() const override { return {}; }
    bool ParseBlock(const XmlbNode* element, const char* inheritFrom, int32_t extra) override;
    bool ParseKey(const char* key, const char* value) override;
    void Precache(int32_t category) override;
    bool AddBoltOn(const TBoltOnRef& boltOn) override;
    void ClearBoltOns() override;
    bool AddEffect(const TFxCoreRef& effect) override;
    void ClearEffects() override;
    TFxCoreRef GetOrCreateEffect(int32_t use, int32_t customIndex) override;
    TFxCoreRef FindCustomEffect(int32_t customIndex) override;
    TFxCoreRef FindEffect(int32_t use) override;
    void Reset() override;
    void ClearAll() override;
    bool AddAffecter(const TAffecterRef& affecter) override;
    void ClearAffecters() override;
    // Hands out the head of the chain as a reference; the definition remains the owner, so a
    // caller should not release it.
    TAffecterRef GetAffecters() const override { return m_affecters; }
    TAffecterRef FindAffecter(int32_t attribute) const override;
    handle_str<0>* GetClassName() override { return &m_className; }
    handle_str<3>* GetName() override { return &m_name; }
    int32_t GetDescription(const TAttachedRef& attached, char* buffer, int32_t size, bool* outFlag) override;
    uint16_t GetSpecialDescription() const override { return m_uSpecialDescription; }
    TFxCoreRef GetEffects() const override { return m_effects; }
    STalentValueParam* GetLifeParam() override { return &m_life; }
    STalentRangeRef* GetApplyCountParam() override { return &m_applyCount; }
    float GetLife(const SCharacterRecord* context) const override;
    float GetLifeMax(const SCharacterRecord* context) const override;
    float GetShareRadius() const override { return m_fShareRadius; }
    float GetShareLife() const override { return m_fShareLife; }
    // The text belongs to m_skin, so use or copy it before the skin changes or the definition is
    // released.
    const char* GetSkin() const override { return m_skin.c_str(); }
    bool SkinHasDiffSkel() const override { return m_uFlagsC & kSkinHasDiffSkel; }
    bool RemoveSkinOnExit() const override { return m_uFlagsC & kRemoveSkinOnExit; }
    TBoltOnRef GetBoltOns() const override { return m_boltOns; }
    uint8_t GetCount() const override { return m_uCount; }
    float GetApplyChance(const SCharacterRecord* context) const override;
    int32_t GetApplyEnemy() const override { return m_iApplyEnemy; }
    int32_t GetApplyAlly() const override { return m_iApplyAlly; }
    int32_t GetApplyFilter() const override { return m_iApplyFilter; }
    // The masked bit turns into a bool, so any set bit answers true whatever its place: kPermanent
    // leaves 128 and kNoStack leaves 1, and both read as true.
    bool IsNoStack() const override { return m_uFlagsA & kNoStack; }
    bool IsNoStackUseNew() const override { return m_uFlagsA & kNoStackUseNew; }
    bool IsForceStack() const override { return m_uFlagsA & kForceStack; }
    bool IsApplySelf() const override { return m_uFlagsA & kApplySelf; }
    bool AllowsNonActors() const override { return m_uFlagsA & kAllowNonActors; }
    bool AllowsActors() const override { return m_uFlagsA & kAllowActors; }
    bool IsApplyHeld() const override { return m_uFlagsA & kApplyHeld; }
    bool IsPermanent() const override { return m_uFlagsA & kPermanent; }
    bool IsCenterBolt() const override { return m_uFlagsB & kCenterBolt; }
    bool IsSkinSwap() const override { return m_uFlagsB & kSkinSwap; }
    bool IsSkinSwapInDefault() const override { return m_uFlagsB & kSkinSwapInDefault; }
    uint16_t GetRenderFx() const override { return m_uRenderFx; }
    // No stored flag backs this answer; a class that wants to defer has to override it.
    bool DefersRenderFx() const override { return false; }
    bool IsRemoveOnDeath() const override { return m_uFlagsB & kRemoveOnDeath; }
    bool IsNoShadow() const override { return m_uFlagsB & kNoShadow; }
    bool IsSharedNotApplyToOwner() const override { return m_uFlagsB & kSharedNotApplyToOwner; }
    bool SharesEnemies() const override { return m_uFlagsB & kShareEnemies; }
    bool SharesPhysents() const override { return m_uFlagsB & kSharePhysents; }
    bool IsRemoveOnNodeEnd() const override { return m_uFlagsC & kRemoveOnNodeEnd; }
    bool AttachToDead() const override { return m_uFlagsC & kAttachToDead; }
    bool IsStdEnhancement() const override { return m_uFlagsC & kStdEnhancement; }
    bool IsFromEquipment() const override { return m_uFlagsC & kFromEquipment; }
    bool IsFxChargeable() const override { return m_uFlagsC & kFxChargeable; }
    bool KillFxOnDeath() const override { return m_uFlagsC & kKillFxOnDeath; }
    // The first three flag bytes use all eight of their bits, which is why this flag sits in a
    // fourth. Seven bits are still free there.
    bool OnDamageForPhysents() const override { return m_uFlagsD & kOnDamage4Physents; }
    STalentValueParam* GetApplyChanceParam() override { return &m_applyChance; }
    STalentValueParam* GetFxSizeScaleParam() override { return &m_fxSizeScale; }
    float GetFxSizeScale(const SCharacterRecord* context, float charge) const override;
    // Accepts every target, so a class with conditions of its own must override this.
    bool CanApplyTo(uint32_t) override { return true; }
    void SetRemoveOnDeath(bool on) override;
    // Changes the stored name only. The manager enters a definition under the name it had when it
    // was read, so renaming it later does not move it in that map.
    void SetName(const char* name) override { m_name.Assign(name); }
    void SetSpecialDescription(uint16_t id) override { m_uSpecialDescription = id; }
    void SetFromEquipment(bool on) override { SetBit(m_uFlagsC, kFromEquipment, on); }
    void CopyFrom(IPowerup& other) override;
    uint32_t GetStatusFlags() const override { return 0; }
    bool Equals(IPowerup& other) override;
    // The base names no class for itself, so each id gives null. An override that should also
    // answer for its parents has to pass ids it does not know on to its parent's CastTo.
    void* CastTo(int32_t) override { return nullptr; }

  protected:
    // Changes one flag and leaves the other seven bits as they were, and setting a flag twice does
    // no harm.
    static void SetBit(uint8_t& flags, uint8_t bit, bool on)
    {
        // The operators work on int, so the result is cast back to a byte. From 0x0A, clearing
        // 0x08 leaves 0x02, and setting 0x08 leaves 0x0A.
        flags = on ? uint8_t(flags | bit) : uint8_t(flags & ~bit);
    }

  private:
    handle_str<0> m_className;
    handle_str<3> m_name;
    // Head of the affecter chain; an invalid reference means there are none.
    TAffecterRef m_affecters;
    TFxCoreRef m_effects;
    uint16_t m_uRenderFx = 0;
    uint16_t m_uSpecialDescription = 0;
    quib::string_vs<6> m_skin;
    TBoltOnRef m_boltOns;
    // Bit n stands for trigger id n, which limits the ids to 32.
    uint32_t m_uTriggerMask = 0;
    // Kept as a parameter and not as a finished number, since GetLife and GetLifeMax are each
    // asked with a character record.
    STalentValueParam m_life;
    STalentRangeRef m_applyCount;
    float m_fShareRadius = 0.0f;
    float m_fShareLife = 0.0f;
    STalentValueParam m_applyChance;
    STalentValueParam m_fxSizeScale;
    // One byte wide, so a count above 255 cannot be held.
    uint8_t m_uCount = 0;
    int32_t m_iApplyEnemy = kRangeNone;
    int32_t m_iApplyAlly = kRangeNone;
    int32_t m_iApplyFilter = kApplyFilterNone;
    uint8_t m_uFlagsA = 0;
    uint8_t m_uFlagsB = 0;
    uint8_t m_uFlagsC = 0;
    uint8_t m_uFlagsD = 0;
};
// Checks the base class alone. Derived definitions live in the same pool slots, so a class that
// adds fields needs its own size check.
static_assert(sizeof(CPowerup) <= kPowerupDefSlot, "a definition fits its pool slot");
