// The deciding, powerup, handler-data, healing, removal, resurrection, actor-state and
// team-special events; and the per-actor values these events leave on an actor (beam and
// charge data, the beam loop sound, the leader link, the movement-stuck and actor-effect
// flags, the personal projectile). Included by CombatNodeEvent.h after the placeholder
// classes, whose CCESound it extends.
#pragma once
#include <cstdint>

#include "characters/TalentValues.h"
#include "core/HandleStr.h"
#include "powerups/PowerupPools.h"

// Declares the combat node events that change an actor's state, powerups, health, node or team
// special, together with the record of values some of them leave on an actor. An event gets its
// settings from ParseKey, is cloned with CopyFrom and acts in Execute, which receives the owner
// and a sponsor. What must outlast the event goes into SEventActorState, reached through
// GetEventActorState. That record is tied to a world slot, so the node-leaving and death hooks
// have to be called to end sounds and team specials still running. Defaults given beside the
// fields apply when a key is absent.
class CGameEntity;
struct SCharacterRecord;

// Sets the bit of the flags for the value "true" and clears it for any other; true (the
// key was known).
inline bool SetFlagFromText(uint8_t& flags, uint8_t bit, const char* value)
{
    // Works on the one bit and keeps the others: flags 5 with bit 4 stay 5 for "true" and become 1
    // for any other text. The casts bring the promoted int back to eight bits.
    flags = IsTrueText(value) ? uint8_t(flags | bit) : uint8_t(flags & ~bit);
    return true;
}

// ---- Per-actor values -------------------------------------------------------------

struct SEventActorState
{
    // Tells whose values these are. World slots are reused, and without this a new actor would
    // inherit the beam, leader and flags of the one before it.
    uint32_t m_uOwner = 0;
    // The charge data (nothing reads it back yet) and the constant-beam data.
    float m_fChargeTime = -1.0f;
    // The same numbers as the defaults of CCESetChargeData: 5, 500 and -1. Change them together,
    // so that an actor without the event and an event without keys keep agreeing.
    int16_t m_sChargeDamage = 5, m_sChargeKnockback = 500, m_sChargeSpeed = -1;
    bool m_bBeam = false;
    // Off with zero intervals, again the defaults of the event that carries this data,
    // CCESetConstantBeamData.
    float m_fBeamInterval = 0.0f, m_fBeamIntervalRandom = 0.0f;
    // The beam loop sound instance (-1 none) and the node that started it.
    int32_t m_iBeamLoopSound = -1;
    // Not owned. It identifies the node that started the sound, so that leaving some other node
    // does not stop it; StopEventBeamLoop takes null to stop the sound whichever node it was.
    const CCombatNode* m_pBeamNode = nullptr;
    // The actor this one follows (0 none), set by a possession.
    uint32_t m_uLeader = 0;
    bool m_bMovementStuck = false;
    // Stored in the negative sense, so that a freshly reset record means effects are on.
    // ActorFxEnabled gives the opposite of this flag.
    bool m_bActorFxDisabled = false;
    // A number rather than a pointer, with 0 for none, so the record never holds the address of a
    // projectile that has since gone.
    uint32_t m_uPersonalProjectile = 0;
};
// The actor's record, reset when the actor's world slot changes hands; null for null.
SEventActorState* GetEventActorState(const CActor* actor);
// True when the actor follows a live leader.
bool ActorHasLeader(const CActor* actor);
// Makes `leader` the leader of `follower`.
void SetActorLeader(CActor* leader, CActor* follower);
// False while the actor's "no_actor_vfx" flag is set.
bool ActorFxEnabled(const CActor* actor);
// The actor leaves its current node or dies: the beam loop sound the node started stops,
// and a team special the actor started in that node without ending it ends at once.
void OnActorLeavesEventNode(CActor* actor, const CCombatNode* node);
void OnActorDiesForEvents(CActor* actor);
// The beam loop sound the node started (any node for null) stops.
void StopEventBeamLoop(CActor* actor, const CCombatNode* node);
// The sound id a sound event resolved; -1 for none or another event.
int32_t GetResolvedSoundId(const CCombatNodeEvent* event);
// The rest of the actor's animation, in seconds, at the world speed; 1.0 without an
// actor or record pointer.
float GetRemainingAnimTime(CActor* actor, const void* record, float worldSpeed);

// ---- Filter, powerup, possession and handler data ----------------------------------

class CCEFilterEvent : public CCEAction
{
  public:
    // Handed to the base constructor. The spawn events' CopyFrom methods test IsA(kKind) before
    // casting the source down to their own class, so a kind shared by two unrelated classes would
    // let one be read as the other.
    static constexpr EEventKind kKind = EEventKind::CCEFilterEvent;
    enum ETarget : uint8_t
    {
        kSelf = 0,
        kSponsor = 1,
        kVictim = 2
    };
    CCEFilterEvent() : CCEAction(kKind) {}

    void Execute(CActor* owner, CActor* sponsor) override;
    bool ExecuteOnEntity(CEntity* entity, CActor* sponsor) override;
    bool ParseKey(const char* key, const char* value) override;
    void CopyFrom(const CCombatNodeEvent* source) override;
    bool PassesBasicTests(CEntity* entity, CActor* sponsor);
    // Takes the verdict as an argument instead of working it out, so a caller can join the result
    // of PassesBasicTests with further tests before the outcome is acted on.
    bool Resolve(CEntity* entity, CActor* sponsor, bool passed);

    float GetMinCharge() const { return m_fMinCharge; }
    uint8_t GetMaxDangerRating() const { return m_uMaxDanger; }

  private:
    handle_str<3> m_failNode;
    // As a minimum, -1 lies below any charge of 0 or more, so the default turns nobody away.
    float m_fMinCharge = -1.0f;
    STalentValueParam m_minHealth;
    // 255 is the highest number eight bits can hold, so as a maximum it lets every such rating
    // through until a key lowers it.
    uint8_t m_uPassTag = 0, m_uSponsorPassTag = 0, m_uFailTag = 0, m_uMaxDanger = 255;
    uint32_t m_uTeam = 32;
    uint8_t m_uTargets = 0;
    uint8_t m_uFlagsA = 0, m_uFlagsB = 0, m_uFlagsC = 0;
};

class CCEPowerup : public CCEAction
{
  public:
    static constexpr EEventKind kKind = EEventKind::CCEPowerup;
    CCEPowerup() : CCEAction(kKind) {}
    ~CCEPowerup() override;

    void Execute(CActor* owner, CActor* sponsor) override;
    bool ExecuteOnEntity(CEntity* entity, CActor* sponsor) override;
    bool ParseBlock(const XmlbNode* element) override;
    bool ParseKey(const char* key, const char* value) override;
    bool Precache(bool skip) override;
    void CopyFrom(const CCombatNodeEvent* source) override;

    // A reference to the event's own member: it is valid only as long as the event lives, and a
    // later ParseKey or CopyFrom can change what it shows.
    const TPowerupRef& GetDefinition() const { return m_definition; }
    handle_str<3> GetRemoveName() const { return m_removeName; }
    float GetDelay() const { return m_fDelay; }

  private:
    TPowerupRef m_definition;
    handle_str<3> m_removeName;
    float m_fDelay = 0.0f;
};
// Applies the event's definition to one entity for the sponsor (its chance, delay and
// talent flag); nothing without a valid definition.
void ApplyEventPowerup(CCEPowerup* event, CEntity* target, CActor* sponsor);

class CCEPossession : public CCombatNodeEvent
{
  public:
    static constexpr EEventKind kKind = EEventKind::CCEPossession;
    CCEPossession() : CCombatNodeEvent(kKind) {}
    void Execute(CActor* owner, CActor* sponsor) override;
    bool ParseKey(const char* key, const char* value) override;
    void CopyFrom(const CCombatNodeEvent* source) override;

  private:
    // Both tags start at real numbers, not 0, so they are in force even when no key names them.
    // They share the node's tags with its other events, so 100 and 200 are best left free on a
    // node that holds this event.
    uint8_t m_uVictimTag = 100, m_uAttackerTag = 200;
};

class CCEAICombo : public CCombatNodeEvent
{
  public:
    static constexpr EEventKind kKind = EEventKind::CCEAICombo;
    CCEAICombo() : CCombatNodeEvent(kKind) {}
    void Execute(CActor* owner, CActor* sponsor) override;
    bool ParseKey(const char* key, const char* value) override;
    void CopyFrom(const CCombatNodeEvent* source) override;

  private:
    uint32_t m_uTriggerType = 0;
};

class CCELightningData : public CCombatNodeEvent
{
  public:
    static constexpr EEventKind kKind = EEventKind::CCELightningData;
    CCELightningData() : CCELightningData(kKind) {}
    // Running the event does nothing. It only carries settings, which other code reads through
    // GetNumTargets and UsesBothHands.
    void Execute(CActor*, CActor*) override {}
    bool ParseKey(const char* key, const char* value) override;
    void CopyFrom(const CCombatNodeEvent* source) override;
    // The low value of the target count for the record (a talent value without one: 0).
    int32_t GetNumTargets(const SCharacterRecord* record) const;
    bool UsesBothHands() const { return m_bBothHands; }

  protected:
    // Lets a derived class pass its own kind while it keeps the target count and the hand setting;
    // the public constructor goes through it as well.
    explicit CCELightningData(EEventKind kind) : CCombatNodeEvent(kind) {}

  private:
    // Two 16-bit numbers in one word, 0x00020002 by default. GetNumTargets reports the low one, so
    // both halves are set to keep the pair consistent.
    uint32_t m_uNumTargets = 2u | (2u << 16);
    bool m_bBothHands = false;
};

class CCESetChargeData : public CCombatNodeEvent
{
  public:
    static constexpr EEventKind kKind = EEventKind::CCESetChargeData;
    CCESetChargeData() : CCombatNodeEvent(kKind) {}
    void Execute(CActor* owner, CActor* sponsor) override;
    bool ParseKey(const char* key, const char* value) override;
    void CopyFrom(const CCombatNodeEvent* source) override;

  private:
    // Signed 16-bit fields, the same width as their counterparts in SEventActorState, so a value
    // moves across without being cut. They hold whole numbers from -32768 to 32767.
    int16_t m_sKnockback = 500, m_sDamage = 5;
    float m_fChargeTime = -1.0f;
    int16_t m_sChargeSpeed = -1;
};

class CCESetConstantBeamData : public CCombatNodeEvent
{
  public:
    static constexpr EEventKind kKind = EEventKind::CCESetConstantBeamData;
    // The same number as the default victim tag of CCEPossession, so a node holding both events
    // uses tag 100 for two purposes.
    static constexpr uint8_t kLoopSoundTag = 100;
    CCESetConstantBeamData() : CCombatNodeEvent(kKind) {}
    void Execute(CActor* owner, CActor* sponsor) override;
    bool ParseKey(const char* key, const char* value) override;
    void CopyFrom(const CCombatNodeEvent* source) override;

  private:
    bool m_bBeam = false;
    float m_fInterval = 0.0f, m_fIntervalRandom = 0.0f;
};

// ---- Heal, removal and resurrection ------------------------------------------------

class CCEHeal : public CCEAction
{
  public:
    static constexpr EEventKind kKind = EEventKind::CCEHeal;
    CCEHeal() : CCEAction(kKind) {}
    void Execute(CActor* owner, CActor* sponsor) override;
    bool ParseKey(const char* key, const char* value) override;
    void CopyFrom(const CCombatNodeEvent* source) override;

  private:
    // Deals with a single actor, which leaves the choice of who is healed to its caller.
    void HealOne(CActor* target);
    STalentValueParam m_amount, m_fraction;
    uint32_t m_uType = 0;
    int16_t m_sRange = 0;
    bool m_bApplyAlly = false;
};

class CCERemove : public CCombatNodeEvent
{
  public:
    static constexpr EEventKind kKind = EEventKind::CCERemove;
    static constexpr uint8_t kInstantKillOnly = 1, kNoProtection = 2, kNoSponsor = 4;
    CCERemove() : CCombatNodeEvent(kKind) {}
    void Execute(CActor* owner, CActor* sponsor) override;
    bool ParseKey(const char* key, const char* value) override;
    void CopyFrom(const CCombatNodeEvent* source) override;

  private:
    // The protection from removing the sponsor is on from the start, so the flags begin at 4, not
    // 0. Adding kInstantKillOnly gives 5; the sponsor bit goes only when it is cleared explicitly.
    uint8_t m_uFlags = kNoSponsor;
    uint8_t m_uSuccessTag = 0, m_uFailTag = 0;
    handle_str<3> m_entityName;
};

class CCERemovePowerups : public CCEAction
{
  public:
    static constexpr EEventKind kKind = EEventKind::CCERemovePowerups;
    CCERemovePowerups() : CCEAction(kKind) {}
    void Execute(CActor* owner, CActor* sponsor) override;
    bool ParseKey(const char* key, const char* value) override;
    bool Precache(bool skip) override;
    // Overridden by no other class in this header. Code that asks an event for its cost through
    // the base class therefore reaches this version for powerup removal.
    float GetHealthCost(CActor* actor) override;
    void CopyFrom(const CCombatNodeEvent* source) override;

  private:
    uint32_t m_uBeamEffect = 0;
    handle_str<3> m_beamEffectName, m_powerupName, m_teamRule, m_entityName;
    // A different type from the handles above, since the template argument is 0 and not 3; the two
    // kinds should not be mixed.
    handle_str<0> m_powerupClass;
    STalentValueParam m_healthFraction;
    uint16_t m_uRange = 0;
};

class CCEResurrect : public CCESound
{
  public:
    static constexpr EEventKind kKind = EEventKind::CCEResurrect;
    // Passes its own kind up through CCESound, so the event carries a sound's settings besides its
    // own. ParseKey and CopyFrom therefore have a CCESound part to look after too.
    CCEResurrect() : CCESound(kKind) {}
    void Execute(CActor* owner, CActor* sponsor) override;
    bool ParseKey(const char* key, const char* value) override;
    void CopyFrom(const CCombatNodeEvent* source) override;

  private:
    bool m_bSelf = false;
    // Both leading numbers are one half, so an event without the key still has a fraction above 0
    // to bring its target back with. The delay keeps the type's own default.
    STalentValueParam m_delay, m_healthFraction{0.5f, 0.5f, 0, 0};
    handle_str<3> m_node, m_nonHumanoidNode;
};

class CCESetupAllyResurrect : public CCombatNodeEvent
{
  public:
    static constexpr EEventKind kKind = EEventKind::CCESetupAllyResurrect;
    CCESetupAllyResurrect() : CCombatNodeEvent(kKind) {}
    void Execute(CActor* owner, CActor* sponsor) override;
    bool ParseKey(const char* key, const char* value) override;
    void CopyFrom(const CCombatNodeEvent* source) override;

  private:
    uint8_t m_uFoundTag = 0, m_uNoneFoundTag = 0;
    // One ally is the default count. A range of -1 cannot be a distance, so it can be told apart
    // from any range given in the data, 0 included.
    STalentValueParam m_count{1.0f, 1.0f, 0, 0}, m_range{-1.0f, -1.0f, 0, 0};
    uint32_t m_uTeamFilter = 0, m_uDeepDeadRule = 0;
};

// ---- Actor state ----------------------------------------------------------------

class CCESetFlags : public CCombatNodeEvent
{
  public:
    static constexpr EEventKind kKind = EEventKind::CCESetFlags;
    // Separate bits that together fill the low four bits of m_uOptions: all of them set make 15.
    static constexpr uint8_t kMovementStuck = 1, kNoActorFx = 2, kNoFindSafeLocation = 4, kResetFlags = 8;
    CCESetFlags() : CCombatNodeEvent(kKind) {}
    void Execute(CActor* owner, CActor* sponsor) override;
    bool ParseKey(const char* key, const char* value) override;
    void CopyFrom(const CCombatNodeEvent* source) override;

  private:
    // Four 32-bit words give room for 128 flag bits. They start cleared, so an event without flag
    // keys names no flag.
    uint32_t m_auMask[4] = {};
    uint8_t m_uOptions = 0;
};

class CCEForceInvisible : public CCombatNodeEvent
{
  public:
    static constexpr EEventKind kKind = EEventKind::CCEForceInvisible;
    CCEForceInvisible() : CCombatNodeEvent(kKind) {}
    void Execute(CActor* owner, CActor* sponsor) override;
    bool ParseKey(const char* key, const char* value) override;
    void CopyFrom(const CCombatNodeEvent* source) override;

  private:
    // Starts at 1 and is kept in the positive sense, the reverse of the class name; mind the
    // direction when testing it.
    uint8_t m_uVisible = 1, m_uTeleportation = 0;
};

class CCEInvulnerable : public CCombatNodeEvent
{
  public:
    static constexpr EEventKind kKind = EEventKind::CCEInvulnerable;
    CCEInvulnerable() : CCombatNodeEvent(kKind) {}
    void Execute(CActor* owner, CActor* sponsor) override;
    bool ParseKey(const char* key, const char* value) override;
    void CopyFrom(const CCombatNodeEvent* source) override;

  private:
    float m_fLife = 1.0f;
};

class CCESetLyingOnGround : public CCombatNodeEvent
{
  public:
    static constexpr EEventKind kKind = EEventKind::CCESetLyingOnGround;
    CCESetLyingOnGround() : CCombatNodeEvent(kKind) {}
    void Execute(CActor* owner, CActor* sponsor) override;
    bool ParseKey(const char* key, const char* value) override;
    void CopyFrom(const CCombatNodeEvent* source) override;

  private:
    uint8_t m_uFlags = 0;
};

class CCESetVelocity : public CCombatNodeEvent
{
  public:
    static constexpr EEventKind kKind = EEventKind::CCESetVelocity;
    static constexpr uint8_t kAbsoluteAll = 1, kAbsoluteHorizontal = 2;
    CCESetVelocity() : CCombatNodeEvent(kKind) {}
    void Execute(CActor* owner, CActor* sponsor) override;
    bool ParseKey(const char* key, const char* value) override;
    void CopyFrom(const CCombatNodeEvent* source) override;

  private:
    // The scale starts at 1, the neutral factor. A default of 0 would wipe out the three
    // directions for each event that leaves the key out.
    STalentValueParam m_forward, m_right, m_up, m_scale{1.0f, 1.0f, 0, 0};
    uint8_t m_uAbsolute = 0;
};

class CCERotate : public CCombatNodeEvent
{
  public:
    static constexpr EEventKind kKind = EEventKind::CCERotate;
    CCERotate() : CCombatNodeEvent(kKind) {}
    void Execute(CActor* owner, CActor* sponsor) override;
    bool ParseKey(const char* key, const char* value) override;
    void CopyFrom(const CCombatNodeEvent* source) override;

  private:
    float m_fAngle = 0.0f;
};

class CCEScaleToOwner : public CCombatNodeEvent
{
  public:
    static constexpr EEventKind kKind = EEventKind::CCEScaleToOwner;
    CCEScaleToOwner() : CCombatNodeEvent(kKind) {}
    void Execute(CActor* owner, CActor* sponsor) override;
    bool ParseKey(const char* key, const char* value) override;
    void CopyFrom(const CCombatNodeEvent* source) override;

  private:
    float m_fRatio = 1.0f;
    bool m_bBoth = false;
};

class CCESetChainingLocked : public CCEAction
{
  public:
    static constexpr EEventKind kKind = EEventKind::CCESetChainingLocked;
    CCESetChainingLocked() : CCEAction(kKind) {}
    void Execute(CActor* owner, CActor* sponsor) override;
    bool ParseKey(const char* key, const char* value) override;
    void CopyFrom(const CCombatNodeEvent* source) override;

  private:
    // An event without keys locks, so unlocking has to be stated in the data.
    bool m_bLocked = true;
};

class CCESetCombatNode : public CCombatNodeEvent
{
  public:
    static constexpr EEventKind kKind = EEventKind::CCESetCombatNode;
    static constexpr uint8_t kFromSponsor = 1, kForceRestart = 2, kForceSameRestart = 4;
    CCESetCombatNode() : CCombatNodeEvent(kKind) {}
    void Execute(CActor* owner, CActor* sponsor) override;
    bool ParseKey(const char* key, const char* value) override;
    void CopyFrom(const CCombatNodeEvent* source) override;

  private:
    handle_str<3> m_node;
    // -1 marks an animation that was not given, because 0 is a number an animation can have. The
    // second field keeps the choice for non-humanoids apart from the general one.
    int32_t m_iAnim = -1, m_iNonHumanoidAnim = -1;
    uint8_t m_uFlags = 0;
};

class CCECharge : public CCEAction
{
  public:
    static constexpr EEventKind kKind = EEventKind::CCECharge;
    // The values count up from 0 for kAnim to 6 for kScale. m_uType and GetChargeType use a plain
    // uint32_t, so a new type belongs at the end, where it does not shift the numbers others
    // compare against.
    enum EType : uint32_t
    {
        kAnim,
        kTimer,
        kStop,
        kSet,
        kAdd,
        kSubtract,
        kScale
    };
    CCECharge() : CCEAction(kKind) {}
    void Execute(CActor* owner, CActor* sponsor) override;
    bool ParseKey(const char* key, const char* value) override;
    void CopyFrom(const CCombatNodeEvent* source) override;

    uint32_t GetChargeType() const { return m_uType; }
    // Returns the stored 16-bit word unchanged. It is not the same form as m_fChargeTime in
    // CCESetChargeData, which is a float with -1 as its default.
    uint16_t GetChargeTimeWord() const { return m_uChargeTime; }

  private:
    uint32_t m_uType = kAnim;
    STalentValueParam m_charge;
    uint16_t m_uChargeTime = 0;
    uint8_t m_uChargedTag = 0;
};

class CCECount : public CCombatNodeEvent
{
  public:
    static constexpr EEventKind kKind = EEventKind::CCECount;
    CCECount() : CCombatNodeEvent(kKind) {}
    void Execute(CActor* owner, CActor* sponsor) override;
    bool ParseKey(const char* key, const char* value) override;
    void CopyFrom(const CCombatNodeEvent* source) override;

  private:
    uint32_t m_uMode = 0;
    uint16_t m_uValue = 0;
};

class CCEGameSpeed : public CCombatNodeEvent
{
  public:
    static constexpr EEventKind kKind = EEventKind::CCEGameSpeed;
    CCEGameSpeed() : CCombatNodeEvent(kKind) {}
    void Execute(CActor* owner, CActor* sponsor) override;
    bool ParseKey(const char* key, const char* value) override;
    void CopyFrom(const CCombatNodeEvent* source) override;

  private:
    STalentValueParam m_speed, m_life;
};

class CCERumble : public CCombatNodeEvent
{
  public:
    static constexpr EEventKind kKind = EEventKind::CCERumble;
    CCERumble() : CCombatNodeEvent(kKind) {}
    void Execute(CActor* owner, CActor* sponsor) override;
    bool ParseKey(const char* key, const char* value) override;
    void CopyFrom(const CCombatNodeEvent* source) override;

  private:
    float m_fLife = 0.0f;
    STalentValueParam m_vibration;
    uint8_t m_uMotor = 1;
};

class CCERenderFX : public CCombatNodeEvent
{
  public:
    static constexpr EEventKind kKind = EEventKind::CCERenderFX;
    CCERenderFX() : CCombatNodeEvent(kKind) {}
    void Execute(CActor* owner, CActor* sponsor) override;
    bool ParseKey(const char* key, const char* value) override;
    void CopyFrom(const CCombatNodeEvent* source) override;

  private:
    // Two masks, so one event can switch some effects on and others off. With both at 0 there is
    // nothing to change.
    uint16_t m_uAdd = 0, m_uRemove = 0;
};

class CCEAIHotSpot : public CCombatNodeEvent
{
  public:
    static constexpr EEventKind kKind = EEventKind::CCEAIHotSpot;
    CCEAIHotSpot() : CCombatNodeEvent(kKind) {}
    void Execute(CActor* owner, CActor* sponsor) override;
    bool ParseKey(const char* key, const char* value) override;
    void CopyFrom(const CCombatNodeEvent* source) override;

  private:
    float m_fRadius = 100.0f, m_fLife = 2.0f;
    uint32_t m_uBehaviour = 0;
};

class CCEDestroyPersonalProjectile : public CCombatNodeEvent
{
  public:
    static constexpr EEventKind kKind = EEventKind::CCEDestroyPersonalProjectile;
    CCEDestroyPersonalProjectile() : CCombatNodeEvent(kKind) {}
    // The event has no settings of its own, so it leaves ParseKey and CopyFrom to the base class
    // and defines only its action.
    void Execute(CActor* owner, CActor* sponsor) override;
};

// ---- Team special -----------------------------------------------------------------

class CCEVorkan : public CCombatNodeEvent
{
  public:
    static constexpr EEventKind kKind = EEventKind::CCEVorkan;
    static constexpr uint8_t kEnd = 1, kDisplayName = 2, kFinisher = 4, kSpend = 8, kAlternate = 16;
    CCEVorkan() : CCombatNodeEvent(kKind) {}
    void Execute(CActor* owner, CActor* sponsor) override;
    bool ParseKey(const char* key, const char* value) override;
    bool Precache(bool skip) override;
    void CopyFrom(const CCombatNodeEvent* source) override;

    float GetLife() const { return m_fLife; }
    float GetWorldSpeed() const { return m_fWorldSpeed; }
    uint8_t GetTeamLevel() const { return m_uTeamLevel; }
    uint8_t GetVorkanFlags() const { return m_uVorkanFlags; }

  private:
    float m_fLife = 4.0f;
    float m_fWorldSpeed = 0.1f;
    uint8_t m_uTeamLevel = 0;
    // Starts at 2 | 8 = 10: the name is shown and the cost is spent unless the data says
    // otherwise, while kEnd, kFinisher and kAlternate are off.
    uint8_t m_uVorkanFlags = kDisplayName | kSpend;
};

class CCEVorkanTeamMsg : public CCombatNodeEvent
{
  public:
    static constexpr EEventKind kKind = EEventKind::CCEVorkanTeamMsg;
    CCEVorkanTeamMsg() : CCombatNodeEvent(kKind) {}
    void Execute(CActor* owner, CActor* sponsor) override;
    bool ParseKey(const char* key, const char* value) override;
    void CopyFrom(const CCombatNodeEvent* source) override;

  private:
    handle_str<3> m_title, m_description;
};
