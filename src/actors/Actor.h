// The actor: the entity every hero and every enemy is. A physical entity with a character
// record, a combat state, a stat cache of its powerups' effects, animation layers, a brain
// handle, a player slot and the scheduled events through which it thinks.
#pragma once
#include <cstdint>

#include "actors/AnimTables.h"
#include "actors/BoltOn.h"
#include "collision/CollisionHit.h"
#include "core/HandleStr.h"
#include "entities/PhysicalEntity.h"
#include "powerups/StatCache.h"
#include "quib/string.h"

class CCombatNode;
class CCombatNodeEvent;
class CFightStyle;
class CModelActor;
class CAnimMotion;
class CPath;
struct SActorControl;
struct SHitContext;
struct SAttackOrigin;
struct SCollisionHit;
struct SCharacterRecord;
struct SNodeStartParams;
struct SStyleSet;
struct StatCache;
class IModel;

// Event tags of the actor's own proxies.
struct ELevelUpEffect
{
};
struct EThinkOne
{
};
struct EDeadThink
{
};
struct EApplyLeaderPowerup
{
};
struct EPlaySkinEffect
{
};
struct EWeaponLoopFX
{
};
struct EResurrection
{
};
// Tags of the proxies shared by all actors.
struct EUpdateDamageFlash
{
};
struct EDisableDamageFlash
{
};
struct ECheckHealthEnergy
{
};
struct EUpdatePermanentPowerupsSelf
{
};
struct EUpdatePermanentPowerupsTeam
{
};
struct EFirstReputation
{
};
struct EFirstMomentum
{
};
struct EFirstExtreme
{
};
struct ERegroupMessage
{
};
// The use search (ActorUse.cpp).
struct EUseSearch
{
};
// The claw events of the "grivak" hero (ActorEvents.cpp), shared by all actors.
struct EExtendClaws
{
};
struct ERetractClaws
{
};
struct ERemoveClaws
{
};

// The node to enter (null: find one), the health fraction to come back with, and flag
// bit 0, which asks the brain for a go-ahead.
struct CActorResurrectArgs
{
    void* m_pNode = nullptr;
    float m_fFraction = 0.0f;
    uint8_t m_uFlags = 0;
};

// The combat handlers' state on an actor: the touch attack its collision delivers while
// it is live (expiry in game seconds, a delivery counter, two flag bits), the dive, ball
// and smash-charged marks, the held victim and the last charge victim with its time.
struct STouchAttack
{
    SAttackInfo m_attack;
    float m_fExpiry = 0.0f;
    int32_t m_iCount = 0;
    uint8_t m_uFlags = 0;
    uint32_t m_uLastVictim = 0;
    uint32_t m_uLastAttackId = 0;
};
struct SHandlerActorState
{
    STouchAttack m_touch;
    float m_fSmashCharged = 0.0f;
    bool m_bDive = false;
    bool m_bBall = false;
    uint32_t m_uVictim = 0;
    uint32_t m_uLastChargeVictim = 0;
    float m_fLastChargeTime = -1.0f;
    float m_fVictimisedTime = -1.0f;
    float m_fSkateTime = 0.0f;
    // The grab's struggle counter (presses of a held victim) and the knocked-down bits 6
    // and 7 of the node state that the thrown, landing and get-up nodes keep.
    uint32_t m_uStruggleCount = 0;
    uint8_t m_uKnockedDown = 0;
    // The game time of the next slide effect of a landed, sliding actor.
    float m_fSlideEffectTime = 0.0f;
};

// The actor's combat state: its six-layer style set (SStyleSet, held as raw storage so
// that this header does not need the style registry's) and its owner.
struct SCombatState
{
    static constexpr int32_t kLayers = 6;
    static constexpr int32_t kTimelineEvents = 30;
    alignas(8) unsigned char m_styleSet[96] = {};
    // The current play's timed events and their marks, taken at the timeline start so
    // that each step reads fixed fields only.
    CCombatNodeEvent* m_apTimelineEvents[kTimelineEvents] = {};
    float m_afTimelineMarks[kTimelineEvents] = {};
    int32_t m_iTimelineEvents = 0;
    // Per-actor values kept here to keep the actor within its entity slot: the weapon's
    // mode effect and loop effect, the timed slide
    // friction and the end of a move-target slide.
    float m_fWeaponEffectEnd = 0.0f;
    uint32_t m_uWeaponLoopFx = 0;
    uint32_t m_uWeaponLoopHandle = 0;
    float m_fSlideFriction = 0.0f;
    float m_fSlideEnd = 0.0f;
    float m_fMoveTargetEnd = 0.0f;
    // Where a weapon taken up in the world lay, while the actor holds it.
    SVec3 m_vWeaponDropPoint = {0.0f, 0.0f, 0.0f};
    bool m_bWorldWeapon = false;
    // The hit pipeline's and the kill rewards' per-actor values (ActorHit.cpp): the last
    // hit, the last actor that hit it and when, the team-combo stamp and state, the pain
    // voice and lethal-hit rescue times, the last damage category, the finisher-chain
    // handle, the health-orb drops done and the kill bits.
    float m_fLastHitTime = 0.0f;
    float m_fTimeHitByActor = 0.0f;
    float m_fTeamComboTime = 0.0f;
    float m_fLastPainSoundTime = 0.0f;
    float m_fLastChanceTime = 0.0f;
    uint32_t m_uLastAttacker = 0;
    uint32_t m_uLastDamageCategory = 0;
    uint32_t m_uFinisherChain = 0;
    uint32_t m_uLastTeleportSequence = 0;
    uint32_t m_uBestScoreVictim = 0;
    float m_fBestScore = 0.0f;
    uint16_t m_uComboState = 0;
    uint8_t m_uOrbDrops = 0;
    uint8_t m_uKillBits = 0;
    // The combat handlers' per-actor state.
    SHandlerActorState m_handler;
    // Node and think values of the actor: the charge, the power start, the idle
    // reference, the node's attack id, the off-screen stamp, the average speed, the next
    // zone effect, the health bonus target and the energy reserve.
    CCombatNodeEvent* m_pChargeEvent = nullptr;
    float m_fChargeProgress = 0.0f;
    uint8_t m_uChargeStart = 0, m_uChargeBase = 0, m_uChargeDuration = 0, m_uChargeActive = 0;
    float m_fPowerStartTime = 0.0f;
    float m_fIdleReference = 0.0f;
    uint32_t m_uNodeAttackId = 0;
    // A sweep of the current node has already struck the world and shown it.
    bool m_bWorldHitEffect = false;
    float m_fOffscreenSince = 0.0f;
    float m_fAverageSpeed = 0.0f;
    float m_fNextZoneEffect = 0.0f;
    float m_fHealthBonusTarget = 0.0f;
    float m_fEnergyReserve = 0.0f;
    int32_t m_iLayerCount = kLayers;
    uint32_t m_uOwner = 0;
    // The actor's linked second actor, simulator course slot, borrowed skin, target ring
    // offset, superdrop-yell start and last-combat time.
    uint32_t m_uLinkedActor = 0;
    uint8_t m_uCourseSlot = 0;
    handle_str<3> m_borrowedSkin;
    SVec3 m_vRingOffset{};
    float m_fYellStart = 0.0f;
    float m_fLastCombatTime = 0.0f;
    // The counter handle a spawned copy takes from its spawner and the pending
    // skill-increase mark.
    uint32_t m_uCounterHandle = 0;
    bool m_bSkillIncreasePending = false;
    // The physics step's state: the move-target slide, the knock and landing record, the
    // fall and the stuck count.
    SVec3 m_vMoveTargetOffset = {0.0f, 0.0f, 0.0f};
    uint32_t m_uMoveTargetEntity = 0;
    float m_fMoveTargetStop = 0.0f;
    float m_fMoveTargetRange = 0.0f;
    bool m_bMoveTargetNoGravity = false;
    // Knock bits: 0 knocked by an impact, 1 landed hard on an actor, 2 and 3 knock-back
    // states of the hit pipeline, 4 react to every impact.
    uint8_t m_uKnockState = 0;
    bool m_bThrownLanding = false;
    bool m_bScreamPlayed = false;
    float m_fKnockDamage = 0.0f;
    uint32_t m_uThrower = 0;
    float m_fLastBump = -1.0f;
    float m_fAirStart = 0.0f;
    int32_t m_iStuck = 0;
    // Targeting: the last search's choice, an AI actor's target-lock hold, and the target
    // lock bit with its point (both cleared when a player's target is dropped).
    uint32_t m_uAcquiredTarget = 0;
    float m_fTargetLockUntil = 0.0f;
    bool m_bTargetLock = false;
    SVec3 m_vTargetLockPoint{};
    // Override styles: the styles that layer 5 held before the current one, oldest first,
    // and whether the current one was pushed as temporary.
    struct SSavedStyle
    {
        handle_str<3> m_name;
        uint32_t m_uKind = 0;
        bool m_bTemporary = false;
    };
    static constexpr int32_t kSavedStyles = 2;
    SSavedStyle m_aSavedStyles[kSavedStyles];
    int32_t m_iSavedStyles = 0;
    bool m_bOverrideTemporary = false;
    // The usable entity the last use search chose.
    uint32_t m_uUseTarget = 0;
    // Team combos and weapon timing (CActor's accessors): the remembered combo node, the
    // team combos suffered, the gun's next-fire and warm-up end times, the grenade's extra
    // name and the two control-flag bytes.
    handle_str<3> m_comboNode;
    uint16_t m_uTeamComboCount = 0;
    float m_fNextFireTime = 0.0f;
    float m_fWarmUpEnd = 0.0f;
    handle_str<3> m_extraName;
    uint8_t m_auControlFlags[2] = {0, 0x06};
    // A script's looping animation and the name it gave the animation (CActor's accessors).
    handle_str<3> m_scriptLoopNode;
    handle_str<3> m_scriptAnimName;
    int32_t m_iScriptLoopMode = 0;
    // Powerup states: the count of bleeding powerups on the actor and its frozen state.
    int8_t m_iBleedCount = 0;
    bool m_bFrozen = false;
    // The game time an announced flight began.
    float m_fFlightStart = 0.0f;
    // Node and conversation stamps and a thrown actor's flight sample (ActorTeam.cpp).
    float m_fNodeStartTime = 0.0f;
    float m_fConversationStart = 0.0f;
    int32_t m_iConversationCount = 0;
    SVec3 m_vThrownStart{};
    SVec3 m_vThrownVelocity{};
    float m_fThrownTime = 0.0f;
    bool m_bThrownHit = false;
    // The actor's standing field: while non-zero a held SMASH still walks the mouse's
    // ground moves; a revival clears it.
    uint8_t m_uStanding = 0;
    // The carrier release's yaw offset in degrees (0 unless set).
    float m_fYawOffset = 0.0f;
    // Script marks: bit 0 the default-target mark, bit 5 the hand-over mark of a script's
    // player-to-actor switch; and the script's destroy-objects switch.
    uint8_t m_uScriptFlags = 0;
    bool m_bDestroyObjects = false;
};

// The game-over event of the last hero's death (its argument the code).
struct EGameOver
{
};

// The actor's speech event and its request: a speech category 0..56 and a priority (1
// normal, 2 important, 3 highest).
struct ESpeech
{
};
struct CActorSoundDataPack
{
    int32_t m_iCategory = 0;
    int32_t m_iPriority = 1;
};

// One candidate of a target search: how straight ahead (x-y dot) and how near (distance
// less its size) it is; a wide candidate (a ready power trigger) widens the margin.
struct STargetCandidate
{
    uint32_t m_uHandle = 0;
    float m_fDot = 0.0f;
    float m_fDistance = 0.0f;
    bool m_bWide = false;
};
// The choice among candidates in walk order (the most straight-ahead first): the handle
// chosen, 0 for none.
uint32_t ChooseTarget(const STargetCandidate* candidates, int32_t count, uint32_t current);

inline SVec3 Add3(const SVec3& a, const SVec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

// The combat state that actors without one of their own (a full pool) read and write.
SCombatState& ScratchCombatState();

// The held state an actor is put aside in while a menu shows the team: its flag, the game
// time it began and the place the actor goes back to.
struct SActorHeldState
{
    bool m_bHeld = false;
    float m_fTime = 0.0f;
    SVec3 m_vOrigin{};
    SVec3 m_vAngles{};
};

class CActor : public CPhysicalEntity
{
  public:
    // The actor's combat state, or the scratch one.
    SCombatState& Extras() const { return m_pCombatState ? *m_pCombatState : ScratchCombatState(); }
    static CEntityFactory<CActor, CPhysicalEntity> s_factory;
    // Every actor takes one of the entity memory's 32 actor blocks: a 33rd is refused.
    static constexpr uint32_t kEntityBlockSize = 2176;
    // Said by a spawn just before it constructs an actor that it places in the world as soon
    // as the actor is made (OnSpawned): the placement refreshes the path grid's actor marks,
    // so that actor's construction need not. The next actor constructed takes the word and
    // clears it, so an actor made inside another's construction refreshes them itself.
    static void SetPlacementFollows(bool on);
    static constexpr int32_t kAnimLayers = 8;
    static constexpr uint8_t kNoAnimLayer = 255;
    static constexpr int32_t kLeaderPowerupNone = 13;
    // The components of a position not set.
    static constexpr float kUnsetPosition = -1e30f;
    // At or below this many free actor models nearby actors are refreshed; at or below
    // kGiveUpModelRoom a new actor gives up.
    static constexpr int32_t kRefreshModelRoom = 14;
    static constexpr int32_t kGiveUpModelRoom = 8;

    // State bits: byte index * 8 + bit.
    enum EStateBit : int32_t
    {
        kSAiControl = 0 * 8 + 0,
        kSLevelUpKeepsNode = 0 * 8 + 2,
        kSTimedUpdate = 0 * 8 + 4,
        kSUseSearchPending = 0 * 8 + 5,
        kSConstructed = 0 * 8 + 6,
        kSInvisible = 1 * 8 + 6,
        kSGunMode = 1 * 8 + 7,
        kSModelHidden = 2 * 8 + 0,
        kSSpawnExactLocation = 2 * 8 + 3,
        kSNoAiDisable = 2 * 8 + 4,
        kSConstructMark = 2 * 8 + 6,
        kSStopNothing = 2 * 8 + 7,
        kSInputIgnored = 3 * 8 + 0,
        kSLeader = 3 * 8 + 1,
        kSResurrectPending = 3 * 8 + 5,
        kSStunned = 3 * 8 + 6,
        kSDecalHidden = 4 * 8 + 1,
        kSHealthCheckPending = 4 * 8 + 2,
        kSOwnPowerupUpdatePending = 4 * 8 + 3,
        kSWeaponStyle = 4 * 8 + 4,
        kSEventReady = 5 * 8 + 2,
        kSButtonInput = 5 * 8 + 5,
        kSSpecialAllowed = 5 * 8 + 6,
        kSControlA = 6 * 8 + 1,
        kSControlB = 6 * 8 + 2,
        kSOnGround = 6 * 8 + 3,
        // Set while a block holds; the hit pipeline reads it.
        kSBlocking = 6 * 8 + 6,
        // A hero left behind the team (its player may regroup it) and one that no player
        // hand-over may take or give.
        kSStranded = 4 * 8 + 5,
        kSNoHandOver = 4 * 8 + 6,
        // Set while a tether of length 0 roots the actor.
        kSTethered = 1 * 8 + 0,
        // The control pass: a tethered actor with the tether-stop bit drops its control
        // direction; the inverted-stick bit negates both stick axes.
        kSTetherStop = 1 * 8 + 1,
        kSInvertStick = 1 * 8 + 5,
        // Set, a change of the stats leaves the health and energy limits as they are.
        kSLimitRefreshOff = 5 * 8 + 7,
    };

    CActor(uint32_t handle, const char* name, IEntityDef* def, const SVec3& origin, const SVec3& angles);
    ~CActor() override;

    // A hero's stand-in for the menus: an actor record that never enters the world (a
    // detached actor record, its preview flag set), with a stat cache of its own and no
    // attached powerups, so that a hero's values can be worked out without a spawned
    // actor. Null when the game pool has no room; DestroyPreview takes any null.
    static CActor* CreatePreview();
    static void DestroyPreview(CActor* actor);
    bool IsPreview() const { return (GetState1() & kS1DetachedActor) != 0; }
    // The preview plays the record: its team follows the record's, its target is cleared.
    void BindPreviewRecord(SCharacterRecord* record);

    IEntityFactory* GetFactory() const override { return &s_factory; }
    const char* GetTypeName() const override { return "actor"; }
    bool IsActor() const override { return true; }

    // Definition and model.
    void ReadDefinition(IEntityDef* def);
    void CreateSkinModel(int32_t skinIndex, const char* skin);
    bool SetLeaderPowerup(const char* name);
    void ApplySwimmingStyle();
    void MakeLeader();

    // Character.
    SCharacterRecord* GetStatRecord() const { return m_pRecord; }
    handle_str<0> GetCharacter() const { return m_character; }
    SCombatState* GetCombatState() const { return m_pCombatState; }
    // The node-set switch of an interaction: the loaded fight style becomes the override
    // layer (5) of the style set; false without a combat state.
    bool SetOverrideStyle(CFightStyle* style, bool);
    // The override layer's style, null for none.
    const CFightStyle* GetOverrideStyle() const;
    // The brain the actor took from the AI at construction; 0 when it has none.
    uint32_t GetBrain() const { return m_uBrain; }
    void SetBrain(uint32_t brain) { m_uBrain = brain; }
    // The push volume that pushed the actor last; 0 for none.
    uint32_t GetPusher() const { return m_uPusher; }
    void SetPusher(uint32_t volume) { m_uPusher = volume; }
    // The game time before which water ignores the actor's touches.
    float GetNextSplashTime() const { return m_fNextSplashTime; }
    void SetNextSplashTime(float time) { m_fNextSplashTime = time; }
    // Shows or hides the actor through its in-view bit. A hidden actor stays in the zone:
    // hiding is not the view's cull, which may remove an entity.
    void SetInvisible(bool visible)
    {
        SetState(kSInvisible, !visible);
        m_flags.Assign(kFlagInView, visible);
        PublishFlags();
    }

    // Control.
    int32_t GetPlayerIndex() const { return m_iPlayerSlot; }
    // A player's slot 0..3 takes the actor out of AI control; -1 hands it back.
    void SetPlayerIndex(int32_t index)
    {
        m_iPlayerSlot = index < 0 || index > 3 ? -1 : index;
        SetState(kSAiControl, m_iPlayerSlot < 0);
    }
    bool IsAiControlled() const { return TestState(kSAiControl); }
    void SetAiControlled(bool on) { SetState(kSAiControl, on); }
    bool IsLeader() const { return TestState(kSLeader); }
    bool IsConstructed() const { return TestState(kSConstructed); }
    bool TestState(int32_t bit) const { return (m_auState[bit >> 3] >> (bit & 7)) & 1u; }
    void SetState(int32_t bit, bool on)
    {
        const uint8_t mask = uint8_t(1u << (bit & 7));
        m_auState[bit >> 3] = uint8_t(on ? (m_auState[bit >> 3] | mask) : (m_auState[bit >> 3] & ~mask));
    }
    uint8_t GetLeaderPowerupIndex() const { return uint8_t(m_uLeaderByte & 0x0F); }
    int32_t GetCurrentWeapon() const { return m_iCurrentWeapon; }
    int32_t GetCounter() const { return m_iCounter; }
    int32_t GetCoverGroup() const { return m_iCoverGroup; }
    float GetNextIdleTime() const { return m_fNextIdleTime; }
    void SetNextIdleTime(float time) { m_fNextIdleTime = time; }
    float GetStatsTimeStamp() const { return m_fStatsTimeStamp; }
    uint32_t GetTarget() const { return m_uTarget; }
    // Targeting (ActorTargeting.cpp). A player's actor shows the marker of a new target.
    void SetTarget(uint32_t target);
    void SetTargetHandle(uint32_t target) { m_uTarget = target; }
    uint32_t GetAcquiredTarget() const { return m_pCombatState ? m_pCombatState->m_uAcquiredTarget : 0; }
    // Chooses the acquired target among the combatants in a cone ahead (zero direction:
    // the facing; zero origin: the actor's); an AI actor only when forced.
    void AcquireTarget(float coneCos, float range, bool actorsOnly, bool force, const SVec3& direction,
                       const SVec3& origin, bool defaultOnly);
    static bool IsValidAttacker(CEntity* entity);
    uint32_t GetAttacker() const { return m_uAttacker; }
    uint32_t GetDecal() const { return m_iDecal; }
    uint32_t GetMultipartSet() const { return m_uMultipartSet; }
    // The game time of now plus 30 to 40 s, when the actor may next play an idle.
    float NextIdleTime() const;

    // Zone set-up: enabled actors take part in the zone.
    bool IsEnabled() const { return TestFlag(kFlagEnabled); }
    using CPhysicalEntity::Enable;
    void Enable(bool on) { SetFlagBit(kFlagEnabled, on); }
    void TeleportTo(const SVec3& origin, const SVec3& angles);
    // Flight and the entity the actor holds, as the AI reads them.
    bool IsFlying() const { return m_bFlying; }
    void SetFlying(bool on) { m_bFlying = on; }
    uint32_t GetHeldEntity() const { return m_uHeld; }
    void SetHeldEntity(uint32_t entity) { m_uHeld = entity; }
    // An interaction that has ended (its user back at idle) lets go of the object it used:
    // a lever, a crate, a challenge. A rope holds its user while it hangs, and a picked-up
    // weapon keeps its own hold until it is wielded or dropped.
    void EndInteraction();

    // Health, energy, the special meter and death.
    void SetHealth(float value, bool flag) override;
    void SetHealth(float value) { SetHealth(value, false); }
    void SetEnergy(float value) override { CPhysicalEntity::SetEnergy(value); }
    bool IsInvulnerable() override;
    void SetMaxHealth(float value) { m_fMaxHealth = value; }
    void SetMaxEnergy(float value) { m_fMaxEnergy = value; }
    void SetDamageClass(uint8_t value) { m_uStructure = value < 2 ? value : 2; }
    void MakeDamageImmune() { m_uStructure = 2; }
    // The damage class: a living actor ignores hits whose damage level does not exceed it.
    uint8_t GetDamageClass() const { return m_uStructure; }
    void SetHeaviness(uint8_t value) { m_uHeaviness = value < 3 ? value : 3; }
    void RefreshHealthEnergyLimits();
    float SetSpecialMeter(float value);
    float GetSpecialMeter() const { return m_fSpecialMeter; }
    // Adds momentum to the meter (a negative amount lowers any actor's meter); the meter
    // before the change.
    float AddSpecialMeter(float amount);
    // Whether the actor may use a full meter now.
    bool IsSpecialMeterReady() const;
    // The energy for power costs and displays: the maximum while unlimited energy or, for
    // a hero, cheat 1 is on.
    float GetEnergy() const;
    // Dead when not undying and the health is used up.
    bool IsDead() const { return !IsUndying() && m_fHealth <= 0.0f; }
    bool IsAlive() const { return !IsDead(); }
    // Sets the health to 0; the death sequence runs at the next settle.
    using CPhysicalEntity::Kill;
    void Kill() { m_fHealth = 0.0f; }
    // The death check of the settle: a dead actor dies instead of settling.
    void Settle(int32_t reason);
    void DropToFloor(int32_t level) override { Settle(level); }
    void Die(uint32_t killer, bool flag);
    // Tells the character's stat data that the actor fell.
    void NotifyStatsOfDeath();
    // The act-on-touch entities the actor's box swept through from one origin to the
    // other, other than the one it already touched: each touched both ways, nearest first.
    void TouchSweptEntities(const SVec3& from, const SVec3& to, uint32_t alreadyTouched, bool walking);
    // The stop flag of the actor's side (hero, neutral, enemy or second enemy team).
    int32_t SideStopFlag() const;
    // The game time of the death, 0 while it is not known.
    float GetDeathTime() const { return m_fDeathTime; }
    // A level change reaches the actor's maxima and its level-up effect.
    void ApplyLevelStats();

    // Stat cache: rebuilt from the attached powerups when it is dirty; the raw form
    // only takes the record on first use.
    StatCache* GetStatCache()
    {
        if (m_pStatCache && !(m_pStatCache->statusFlags & StatCache::kStatusDirty)) [[likely]]
            return m_pStatCache;
        return GetStatCacheRebuilt();
    }
    StatCache* GetRawStatCache();
    void ReleaseStatCache();
    bool HasStatCacheSlot() const { return m_pStatCache != nullptr; }
    // The stat cache was rebuilt (reason 0: from the attached powerups).
    void OnStatsChanged(int32_t reason);
    // Triggers reach only the attached powerups that take them, through the stat cache's
    // node list (src/powerups/ActorTriggers.cpp).
    void DispatchPowerupTrigger(int32_t trigger, const SPowerupHandle& argument, uint32_t a, uint32_t b,
                                uint32_t c, const SPowerupTriggerArgs* args = nullptr) override;
    float GetGravityFactor() const;
    float GetSizeFactor();
    float GetLeaderSizeFactor() const;
    void SetScaleTarget(float factor) { m_fScaleTarget = factor; }

    // Scheduling.
    virtual bool ScheduleThink(float delay);
    virtual void CancelThink() { m_thinkEvent.Cancel(); }
    virtual bool ScheduleDeadThink(float delay);
    virtual bool ScheduleFirstReputation(float delay);
    virtual bool ScheduleFirstMomentum(float delay);
    virtual bool ScheduleFirstExtreme(float delay);
    virtual bool ScheduleRegroupMessage(float delay);
    bool IsFirstMomentumPending() const { return m_firstMomentumEvent.IsPending(); }
    virtual void StartDamageFlash(float delay);
    virtual void EmptyHook() {}
    virtual bool ScheduleTeamPowerupUpdate(float delay);
    virtual bool ScheduleHealthEnergyCheck(float delay);
    virtual bool ScheduleResurrection(float delay, int32_t soundId, float fraction, uint8_t flag, void* node,
                                      bool force);
    virtual bool ScheduleLevelUpEffect(float delay);
    bool StartSkinEffect();
    bool IsThinkPending() const { return m_thinkEvent.IsPending(); }
    // The game times the think and the dead think are due at; 0 when not scheduled.
    float GetThinkTime() const { return m_thinkEvent.GetPendingTime(); }
    float GetDeadThinkTime() const { return m_deadThinkEvent.GetPendingTime(); }
    bool IsLevelUpPending() const { return m_levelUpEvent.IsPending(); }
    static bool IsTeamUpdatePending();
    // Test access: how often the think and the team update ran.
    uint32_t GetThinkCount() const { return m_uThinkCount; }
    static uint32_t GetTeamUpdateCount();

    // Handlers.
    void OnEvent(const ELevelUpEffect&);
    void OnEvent(const EThinkOne&);
    void OnEvent(const EDeadThink&);
    void OnEvent(const EApplyLeaderPowerup&);
    void OnEvent(const EPlaySkinEffect&);
    void OnEvent(const EWeaponLoopFX&);
    void OnEvent(const EResurrection&, const CActorResurrectArgs& args);
    void OnEvent(const EUpdateDamageFlash&);
    void OnEvent(const EDisableDamageFlash&);
    void OnEvent(const ECheckHealthEnergy&);
    void OnEvent(const EUpdatePermanentPowerupsSelf&);
    void OnEvent(const EUpdatePermanentPowerupsTeam&);
    void OnEvent(const EFirstReputation&);
    void OnEvent(const EFirstMomentum&);
    void OnEvent(const EFirstExtreme&);
    void OnEvent(const ERegroupMessage&);

    // Combat nodes (ActorNodes.cpp). The style set, null when the actor has no combat state.
    SStyleSet* GetStyleSet() const;
    // Builds the style set from the character record (loading its styles).
    void InitStyleSet();
    CCombatNode* GetCurrentNode() const { return m_pNode; }
    CCombatNode* GetNextNode() const { return m_pNextNode; }
    void SetNextNode(CCombatNode* node) { m_pNextNode = node; }
    CCombatNode* GetEnteringNode() const { return m_pEnteringNode; }
    // Makes the node current and stamps its start; null takes "idle".
    void SetCurrentNode(CCombatNode* node);
    void SetLockedNode(CCombatNode* node, uint32_t state)
    {
        m_pLockedNode = node;
        m_uLockState = state;
    }
    CCombatNode* FindNode(const char* name);
    CCombatNode* FindNode(handle_str<3> name);
    CCombatNode* GetChainedNode(int32_t action);
    void ChangeNode(CCombatNode* node, bool leaveCurrent, int32_t animOverride);
    bool TryEnterNode(CCombatNode* node, int32_t animOverride, float speedOverride, uint32_t extraFlags,
                      bool keepSpeed, bool force, int32_t priorityBonus);
    void EnterNode(const SActorControl* control, CCombatNode* node, int32_t animOverride, float speedOverride,
                   uint32_t extraFlags, bool keepSpeed, bool force, float blendOverride);
    void ExitCurrentNode();
    // The node's animation playback factor from the actor's speed modifiers, at least 0.001.
    float ComputeAnimSpeed(CCombatNode* node);
    void UpdateNodeMotion();
    // The timeline step at the normalized animation time t (UpdateNodeMotion's body).
    void StepNodeTimeline(float t);
    void StartNodeTimeline(const SNodeStartParams& params);
    void ApplyEnergyCost(float cost);
    void SetChargeStartMark(float fraction);
    void SetChargeBaseMark(float fraction);
    void SetChargeEvent(CCombatNodeEvent* event) { Extras().m_pChargeEvent = event; }
    void SetChargeActive(bool on) { Extras().m_uChargeActive = on ? 1 : 0; }
    bool HasWorldHitEffect() const { return Extras().m_bWorldHitEffect; }
    void SetWorldHitEffect(bool on) { Extras().m_bWorldHitEffect = on; }
    void NotifyOwnerObject();
    bool IsTimerWithinLimit() const { return !(m_fEndAction > 0.0f) || !(m_fEndAction > m_fLastAnimTime); }
    void RenewAttackId();
    bool IsInPopupNode() const;
    float NextRandomTime() const;
    void TryBlockNode();
    // The style registry destroyed or reloaded nodes: every node pointer lets go.
    void ForgetNodesOfStyle(const class CFightStyle* style);
    static void ForgetNodesOfAllActors(const class CFightStyle* style);
    uint32_t GetFiredEvents() const { return m_uFiredEvents; }
    void SetFiredEvents(uint32_t mask) { m_uFiredEvents = mask; }
    bool IsReEntered() const { return m_bReEntered; }
    bool IsChainLocked() const { return m_bChainLocked; }
    bool IsInputOpen() const { return m_bInputOpen; }
    bool IsChangePending() const { return m_bChangePending; }
    uint32_t GetBufferedPresses() const { return m_uBufferedPresses; }
    void SetBufferedPresses(uint32_t mask) { m_uBufferedPresses = mask; }
    float GetNodeEntryTime() const { return m_fNodeEntryTime; }
    void SetNodeEntryTime(float time) { m_fNodeEntryTime = time; }
    float GetPowerStartTime() const { return Extras().m_fPowerStartTime; }
    void SetPowerStartTime(float time) { Extras().m_fPowerStartTime = time; }
    float GetChargeProgress() const { return Extras().m_fChargeProgress; }
    float GetChainStart() const { return m_fChainStart; }
    float GetChainEnd() const { return m_fChainEnd; }
    float GetLastAnimTime() const { return m_fLastAnimTime; }
    uint8_t GetGroundPose() const { return m_uGroundPose; }
    uint32_t GetNodeAttackId() const { return Extras().m_uNodeAttackId; }
    float GetPlaySpeedFactor() const { return m_fPlaySpeedFactor; }
    void SetPlaySpeedFactor(float factor) { m_fPlaySpeedFactor = factor; }
    float GetIdleReferenceTime() const { return Extras().m_fIdleReference; }
    // The node-timing values 0..3 of a player's actor (its player-control record; 0.0
    // without one).
    float GetPlayerRecordFloat(int32_t i) const;
    void SetPlayerRecordFloat(int32_t i, float value);
    bool IsStunned() const { return TestState(kSStunned); }
    // Becoming stunned leaves the current node first.
    void SetStunned(bool on);
    // The stat cache, recomputed first when it is marked dirty.
    const StatCache& GetFreshStatCache();

    // Motion playback (ActorPlayback.cpp). Play flags: 2 hold, 4 start through a hold,
    // 8 restart the same motion, 16 keep the previous motion's phase.
    CModelActor* GetModelActor();
    bool HasAnimatedModel() { return GetModelActor() != nullptr; }
    bool PlayMotion(int32_t motion, uint32_t flags, float rate, float blend, bool randomStart);
    bool PlayAnimById(int32_t animId, uint32_t flags, float rate, float blend, bool randomStart);
    bool PlayConversationAnim(const char* name, uint32_t flags, float rate, float blend, bool randomStart);
    int32_t ChoosePainAnim(int32_t zone, uint32_t damageType);
    float GetAnimTime(float* delta, bool clamp);
    float GetAnimTimeLooped(bool clamp);
    float GetAnimRate();
    // The playback factor the model reports for its current animation; 1.0 when none plays.
    float GetAnimDuration();
    void GetRootMotionDelta(SVec3& out);
    // The root-motion offset the running root motion has at the motion time, turned by the
    // actor's yaw; zero without root motion.
    void GetRootMotionAt(float time, SVec3& out);
    void GetRootMotionTarget(SVec3& out);
    bool ReleaseAnimHold(float level);
    float GetAnimHold() const { return m_fAnimHold; }
    // The hold's effect: its name and the effect handle its start took, which the release
    // stops.
    void SetHoldEffect(handle_str<3> name, uint32_t handle)
    {
        m_holdEffect = name;
        m_uHoldEffectHandle = handle;
    }
    int32_t GetCurrentMotion() const { return m_iCurrentMotion; }
    int32_t GetLastAnimEnum() const { return m_iLastAnimEnum; }
    bool IsRootMotion() const { return m_bRootMotion; }
    // The length of a motion on the actor's model, 0 without one.
    float GetMotionDuration(int32_t motion);

    // Think (ActorThink.cpp).
    void Think();
    void DeadThink();
    void UpdateOffscreenTimer();
    void BlockControlInCinematic(SActorControl& control);
    void ClassifyMoveIntent(SActorControl& control);
    void UpdateRegeneration();
    void UpdateSpecialMeterPowerup();
    void UpdateWeaponMode();
    void PlaySkinEffects();
    void PlayWeaponLoopFx();
    bool ScheduleWeaponLoopFx(float delay);
    void StopWeaponLoopFx();
    float GetAutoControlTime() const { return m_fAutoControlTime; }
    void SetAutoControlTime(float time) { m_fAutoControlTime = time; }
    // A script's looping animation: the node name played again and the loop mode (0: none,
    // 1 stop, 2 loop, 3 loop until woken), and the name the script gave the animation.
    void SetScriptLoop(handle_str<3> node, int32_t mode)
    {
        Extras().m_scriptLoopNode = node;
        Extras().m_iScriptLoopMode = mode;
    }
    handle_str<3> GetScriptLoopNode() const { return Extras().m_scriptLoopNode; }
    int32_t GetScriptLoopMode() const { return Extras().m_iScriptLoopMode; }
    void SetScriptAnimName(handle_str<3> name) { Extras().m_scriptAnimName = name; }
    handle_str<3> GetScriptAnimName() const { return Extras().m_scriptAnimName; }
    bool IsOffscreen() const { return m_bOffscreen; }
    float GetAverageSpeed() const { return Extras().m_fAverageSpeed; }
    static constexpr uint8_t kScriptDefaultTarget = 1u << 0;
    static constexpr uint8_t kScriptHandOver = 1u << 5;
    bool TestScriptFlag(uint8_t bit) const { return (Extras().m_uScriptFlags & bit) != 0; }
    void SetScriptFlag(uint8_t bit, bool on)
    {
        uint8_t& flags = Extras().m_uScriptFlags;
        flags = uint8_t(on ? (flags | bit) : (flags & ~bit));
    }
    bool GetDestroyObjects() const { return Extras().m_bDestroyObjects; }
    void SetDestroyObjects(bool on) { Extras().m_bDestroyObjects = on; }
    float GetNextZoneEffectTime() const { return Extras().m_fNextZoneEffect; }
    float GetHealthRegenRate() const { return m_fHealthRecovery; }
    float GetEnergyRegenRate() const { return m_fEnergyRecovery; }
    void SetLastEnergyUse(float time) { m_fLastEnergyUse = time; }
    void SetEnergyReserve(float value) { Extras().m_fEnergyReserve = value; }
    void SetHealthBonusTarget(float value) { Extras().m_fHealthBonusTarget = value; }
    float GetEnergyReserve() const { return Extras().m_fEnergyReserve; }
    float GetHealthBonusTarget() const { return Extras().m_fHealthBonusTarget; }
    void SetDeathTime(float time) { m_fDeathTime = time; }

    // Control (ActorControl.cpp).
    void ReadPlayerControl(SActorControl& control);
    void ReadAIControl(SActorControl& control);
    void ApplyControl(SActorControl& control);
    void UpdateFacing(SActorControl& control);
    void StartNextNode(SActorControl& control);
    void FaceControlDirection(const SActorControl& control);
    void ControlAccelerate(SActorControl& control, const SVec3& direction, float speed, float acceleration);
    void ApplyMoveFriction(SActorControl& control);
    float GetTimedFactor() const;
    void ControlFly(SActorControl& control);
    void ControlUnderwater(SActorControl& control);
    void ControlAirborne(SActorControl& control);
    void ControlSupported(SActorControl& control);
    // The physics step (ActorPhysics.cpp): velocity, root motion and a move-target slide
    // become one swept move with step-up and wall slides, then the ground probe, falling
    // and landing, gravity and keep-on-screen.
    void ExecuteControl(SActorControl& control, bool gravity);
    // Sweeps the actor's shape from start along move against what stops it (walking or
    // flying); true on a hit, with the free part of the move and the hit record.
    bool SweepMove(const SVec3& start, const SVec3& move, bool walking, SVec3& allowed, SCollisionHit* hit);
    bool SetMoveTarget(const SVec3& offset, float duration, uint32_t entity, float stopDistance, bool noGravity,
                       bool unlimited);
    bool IsMoveTargetRunning() const;
    void StartFalling(float probeFree);
    void LandOnGround(const SCollisionHit& hit, const SVec3& velocity);
    void HandleLanding(uint32_t ground, const SCollisionHit& hit, const SVec3& velocity);
    int16_t ComputeFallDamage(const SVec3& velocity) const;
    void PlayLandingEffects(int16_t damage, const SCollisionHit& hit, const SVec3& velocity);
    void StopHeldBanterAboutSelf();
    void ApplyFallDamage(int16_t damage);
    void CrashLand(const SCollisionHit* hit);
    bool KnockInto(uint32_t entity, const SVec3& velocity, bool* destroyed);
    // The knocked actor's reactions to a wall or floor and to a movable entity (contact
    // normal, hit position, dot of the unit velocity with the normal, surface, speed class
    // 0..3): true when a reaction node took over.
    bool ReactToWallImpact(const SVec3& n, const SVec3& position, float d, uint8_t surface, int32_t speedClass);
    bool ReactToEntityImpact(const SVec3& n, const SVec3& position, float d, uint8_t surface, int32_t speedClass);
    // A big actor pushes what it bumps away, with the rest of its move.
    void ShoveEntity(const SVec3& remainder, CEntity* entity);
    // A physical entity that comes to rest on the actor is pushed off.
    void PushAway(CEntity* other);
    // The damage the actor deals for the two numbers of the tuning value of the index
    // (talent descriptions): the first returned, the second stored when asked for.
    float PreviewAttackDamage(int32_t index, const char* damageType, float* second);
    void OnContact(CEntity* other) override { PushAway(other); }
    void SlideOffActor(CActor& other);
    bool CanBeShoved() const;
    void AddVelocity(const SVec3& delta) { SetVelocity(Add3(GetVelocity(), delta)); }
    // 99 when b lies behind a, 0 when the two agree beyond the threshold, else -1 when b
    // lies to a's side and 1 when to the other.
    static int32_t ClassifyTurn(SVec3 a, const SVec3& b, float threshold);
    // The ground probe found ground in the last step.
    bool IsOnGround() const { return TestState(kSOnGround); }
    int32_t GetStuckCount() const { return m_pCombatState ? m_pCombatState->m_iStuck : 0; }
    void SetThrownLanding(bool on, float knockDamage)
    {
        if (!m_pCombatState) return;
        m_pCombatState->m_bThrownLanding = on;
        m_pCombatState->m_fKnockDamage = knockDamage;
    }
    // The per-think target upkeep: a player's target is dropped 360 units away, an AI
    // actor's follows its TARGET_LOCK.
    void UpdateTarget(const SActorControl& control);
    void SetYaw(float yaw);
    void SetSlideFriction(float friction, float endTime)
    {
        if (!m_pCombatState) return;
        m_pCombatState->m_fSlideFriction = friction;
        m_pCombatState->m_fSlideEnd = endTime;
    }
    void SetSlowedUntil(float time) { m_fSlowedUntil = time; }
    // The entity's no-gravity flag: such an actor is never airborne.
    void SetNoGravity(bool on) { SetFlagBit(2, on); }
    float GetLastControlTime() const { return m_fLastControlTime; }

    // Animation layers: the table index of each of the eight motion layers.
    uint8_t GetAnimLayer(int32_t layer) const
    {
        return layer >= 0 && layer < kAnimLayers ? m_auAnimLayers[layer] : kNoAnimLayer;
    }
    // Binds the model's layer to the set and the layer to the set's animation table under
    // the category (24: the layer's own); an empty set leaves the layer empty. False for a
    // layer outside 0..7, without a model, or when the motion cache cannot give the set.
    bool SetAnimLayer(int32_t layer, const char* set, int32_t category, int32_t mode = 1);
    void ClearAnimLayers();
    // The layers from the character, its fight styles, the shared "common" sets and the zone.
    void LoadAnimLayers();
    // The named character's own motion set in layer 3 and its "_4_combat" set in layer 2.
    bool LoadCharacterAnimLayers(const char* character);
    // The motion set bound to the model's layer, null for none or without a model.
    const CAnimMotion* GetMotionLayer(int32_t layer);
    // The first bound layer's motion for the id and that layer's table index; 255 when no
    // layer has one (the output then 65535, or 0 when no table was consulted).
    uint8_t FindAnimInTables(int32_t animId, uint16_t* out) const
    {
        // The layers' combination resolved once for every id; the walk serves the rest.
        if (uint32_t(animId) < uint32_t(kAnimIdCount) && m_uResolvedGeneration == GetAnimTablesGeneration())
            if (const SResolvedAnimLayers* resolved = GetResolvedAnimLayers(m_iResolvedLayers))
            {
                if (out) *out = resolved->m_auMotion[animId];
                return resolved->m_auTable[animId];
            }
        return FindAnimInTablesSlow(animId, out);
    }
    // The locomotion speed (0 walk .. 6 strafe right) of the first layer that has one.
    float GetAnimTableParam(int32_t index) const;

  private:
    StatCache* GetStatCacheRebuilt();
    uint8_t FindAnimInTablesSlow(int32_t animId, uint16_t* out) const;
    void ResetState();
    struct SPreviewTag
    {
    };
    explicit CActor(SPreviewTag);
    void ApplyTeam(int32_t team);
    bool IsHeroSide() const;
    void ReadWeapon(IEntityDef* def);

    COnlyOneEvent<CActor, ELevelUpEffect> m_levelUpEvent;
    COnlyOneEvent<CActor, EThinkOne> m_thinkEvent;
    COnlyOneEvent<CActor, EDeadThink> m_deadThinkEvent;
    COnlyOneEvent<CActor, EApplyLeaderPowerup> m_leaderPowerupEvent;
    COnlyOneEvent<CActor, EPlaySkinEffect> m_skinEffectEvent;
    COnlyOneEvent<CActor, EWeaponLoopFX> m_weaponLoopEvent;
    COnlyOneEvent<CActor, EFirstMomentum> m_firstMomentumEvent;
    COnlyOneEventArgs<CActor, EResurrection, CActorResurrectArgs> m_resurrectEvent;
    // The ground decal's handle (0xFFFFFFFF, CShadowMgr::kNoDecal: none).
    uint32_t m_iDecal = 0xFFFFFFFFu;
    SCharacterRecord* m_pRecord = nullptr;
    handle_str<0> m_character;
    SCombatState* m_pCombatState = nullptr;
    uint32_t m_uCombatState = 0;
    CCombatNode* m_pNode = nullptr;
    CCombatNode* m_pPreviousNode = nullptr;
    CCombatNode* m_pNextNode = nullptr;
    CCombatNode* m_pEnteringNode = nullptr;
    CCombatNode* m_pLockedNode = nullptr;
    uint32_t m_uLockState = 0;
    float m_fNodeEntryTime = 0.0f;
    int32_t m_iNodeArg = -1;
    float m_fPlaySpeedFactor = 1.0f;
    float m_fLastAnimTime = 0.0f;
    uint32_t m_uFiredEvents = 0x3FFFFFFFu;
    float m_fChainStart = -1.0f, m_fChainEnd = -1.0f, m_fEndAction = -1.0f, m_fStartInput = -1.0f;
    uint32_t m_uBufferedPresses = 0;
    float m_fLastControlTime = 0.0f;
    bool m_bReEntered = false, m_bEnteredUnderAi = false, m_bChangeRequested = false;
    bool m_bChainLocked = false, m_bInputOpen = false, m_bChangePending = false, m_bHeld = false;
    // Set once the current play's node exit ran; the next timeline start clears it.
    bool m_bNodeExited = false;
    uint8_t m_uGroundPose = 0;
    bool m_bCrusher = false;
    bool m_bGrabOffsetScaled = false;
    // Motion state.
    int16_t m_iCurrentMotion = -1;
    int16_t m_iRootMotion = -1;
    int16_t m_iLastAnimEnum = -1;
    bool m_bRootMotion = false;
    float m_fAnimHold = 0.0f;
    handle_str<3> m_holdEffect;
    // The effect handle the hold's effect was started under (0: none).
    uint32_t m_uHoldEffectHandle = 0;
    // Think state.
    float m_fAutoControlTime = 0.0f;
    bool m_bOffscreen = false;
    float m_fLastEnergyUse = 0.0f;
    // Control state.
    float m_fSlowedUntil = 0.0f;
    uint32_t m_uMultipartSet = 0;
    // The name the skin was last applied by ("default" for the character's own).
    handle_str<3> m_skinName;
    uint32_t m_uTarget = 0;
    uint32_t m_uPath = 0;
    float m_fStatsTimeStamp = 0.0f;
    SVec3 m_vMoveDestination;
    float m_fSpecialMeter = 0.0f;
    int32_t m_iPlayerSlot = -1;
    float m_fNodeSpeed = 1.0f;
    int32_t m_iSoundSet = -1;
    int32_t m_iCoverGroup = 0;
    uint32_t m_uStatCache = 0;
    StatCache* m_pStatCache = nullptr;
    uint32_t m_uPlayerControl = 0;
    uint16_t m_auRememberedAnims[3] = {0xFFFF, 0xFFFF, 0xFFFF};
    uint8_t m_uLeaderByte = kLeaderPowerupNone;
    uint8_t m_uStateByteField = 0;
    handle_str<3> m_smartOutScript;
    uint8_t m_auState[7] = {};
    uint8_t m_auAnimLayers[kAnimLayers];
    // The shared lookup of the layers' combination and the tables' generation it is of.
    mutable int32_t m_iResolvedLayers = -1;
    mutable uint32_t m_uResolvedGeneration = 0;
    quib::string_vs<32> m_weaponDisplayName;
    int32_t m_iCurrentWeapon = -1;
    float m_fNextIdleTime = 0.0f;
    uint32_t m_uAttacker = 0;
    int32_t m_iCounter = 0;
    float m_fScaleRate = 0.0f;
    float m_fScaleTarget = 1.0f;
    float m_afWeaponValues[2] = {};
    int32_t m_aiFlyingFx[3] = {};
    uint8_t m_auFlyingFxLevels[3] = {};
    int32_t m_iFootstepFx = 0;
    uint16_t m_uVictimState = 0;
    uint32_t m_uBrain = 0;
    bool m_bFlying = false;
    uint32_t m_uHeld = 0;
    uint32_t m_uThinkCount = 0;
    uint32_t m_uPusher = 0;
    float m_fNextSplashTime = 0.0f;
    SActorHeldState m_held;
    float m_fDeathTime = 0.0f;
    // What the maxima were last computed from: the cache's health and energy fields.
    float m_afLimitInputs[10] = {};

    // Weapons: equipping, dropping and stealing them, their bolt-on models, the gun
    // stance and what firing keeps per actor.
  public:
    static constexpr int32_t kBoltOnSlots = CBoltOn::kSlots;
    static constexpr int32_t kWeaponSlot = 1;
    static constexpr int32_t kAccessorySlot = 3;
    void EquipWeapon(int32_t weapon, bool force, bool skipBoltOns, bool keepStyle);
    CEntity* DropWeapon(const SVec3& position, const SVec3& velocity, bool noSpawn, bool noThrow);
    CEntity* SpawnDroppedBoltOn(int32_t slot, const SVec3& position, const SVec3& velocity, bool noSpawn,
                                bool noThrow);
    void StealWeapon(CActor* victim, bool keepStyle);
    void AttachWeaponBoltOn(IModel* model, int32_t slot, float scale);
    void SetGunMode(bool on);
    // The durability a dropped weapon takes: the actor's, or for an enemy whose weapon has
    // none 3 x its maximum health.
    float GetDroppedWeaponDurability() const;
    // The current weapon's gun stance: no weapon has one.
    bool CanUseGunMode() const { return false; }
    bool IsGunMode() const { return TestState(kSGunMode); }
    IModel* GetBoltOnModel(int32_t slot) const;
    CBoltOn* GetBoltOn(int32_t slot) { return slot >= 0 && slot < kBoltOnSlots ? &BoltOnSlots()[slot] : nullptr; }
    float GetWeaponDurability() const { return m_afWeaponValues[0]; }
    // A fresh weapon: its durability and its maximum.
    void SetWeaponDurability(float value) { m_afWeaponValues[0] = m_afWeaponValues[1] = value; }
    // Wear: the durability left, the maximum kept.
    void SetWeaponCurrentDurability(float value) { m_afWeaponValues[0] = value; }
    bool IsWeaponBroken() const { return m_bWeaponBroken; }
    // A weapon taken from a pickup lying in the world remembers where it lay; the holder's
    // death drops it there again.
    void NoteWorldWeapon(const SVec3& dropPoint)
    {
        if (!m_pCombatState) return;
        m_pCombatState->m_bWorldWeapon = true;
        m_pCombatState->m_vWeaponDropPoint = dropPoint;
    }
    bool HasWorldWeapon() const
    {
        return m_pCombatState && m_pCombatState->m_bWorldWeapon && m_iCurrentWeapon != -1;
    }
    SVec3 GetWeaponDropPoint() const
    {
        return m_pCombatState ? m_pCombatState->m_vWeaponDropPoint : SVec3{0.0f, 0.0f, 0.0f};
    }
    handle_str<3> GetPickupClass() const { return m_pickupClass; }
    void SetPickupClass(handle_str<3> name) { m_pickupClass = name; }
    handle_str<3> GetWeaponStyleName() const { return m_weaponStyle; }
    const char* GetWeaponDisplayName() const { return m_weaponDisplayName.c_str(); }
    float GetLastTraceTime() const { return m_fLastTraceTime; }
    void SetLastTraceTime(float time) { m_fLastTraceTime = time; }
    float GetBeamLength() const { return m_fBeamLength; }
    void SetBeamLength(float length) { m_fBeamLength = length; }
    float GetChargeFraction() const { return m_fChargeFraction; }
    void SetChargeFraction(float fraction) { m_fChargeFraction = fraction; }

    // The hit pipeline, the actor queries of combat code and the kill rewards
    // (ActorHit.cpp, ActorHitStages.cpp, ActorKillRewards.cpp).
  public:
    static constexpr uint8_t kKillProcessed = 1u << 0;
    static constexpr uint8_t kDeathTriggerDone = 1u << 1;
    static constexpr uint8_t kMutant = 1u << 2;
    using CPhysicalEntity::ReceiveDamage;
    void ReceiveDamage(SAttackInfo& attack, bool playEffects, bool flag, bool computeAttacker) override;
    static SHitContext& BuildHitContext(SHitContext& context, CActor* victim, const SAttackInfo& attack,
                                        bool feedback, bool reaction);
    static void ApplyHit(SHitContext& context);
    static void HitNotifyAndReflect(SHitContext& context);
    static bool ResolveIncomingDamage(SHitContext& context);
    // The summed resistance fraction of the victim for the attack's damage type.
    static float GetResistFraction(CActor* victim, const SAttackInfo& attack, CActor* attacker);
    static float ApplyDefenceChain(SHitContext& context, float working);
    static void ResistSpecialEffects(SHitContext& context);
    static void ScaleAiOnAiDamage(SHitContext& context);
    static void HitBookkeeping(SHitContext& context);
    static void RecordHitTimes(SHitContext& context);
    static void RescueLethalHit(SHitContext& context);
    static void AfterDamage(SHitContext& context, float healthBefore);
    static void PlayHitFeedback(SHitContext& context);
    static void PlayHurtVoice(SHitContext& context);
    static void AwardKillRewards(SHitContext& context, float healthBefore);
    static bool DecideHitReaction(SHitContext& context);
    static void EnterHitReaction(SHitContext& context);
    static void CheckDeathAfterHit(SHitContext& context);
    static void ShowDamageNumber(CActor* victim, const SAttackInfo& attack, float amount, uint32_t reaction);
    bool GrantLastChance();
    void AdvanceFinisherChain(handle_str<3> node);
    void ResetFinisherChain();
    bool CanBeHitBy(const SAttackInfo& attack);
    // Free to be drawn into another actor's action: not stunned, flying from a throw, seized,
    // cut off from input, holding another or held by another than the acting actor, and
    // with the ground check not lying down.
    bool CanStartAction(uint32_t acting, bool groundCheck);
    // Free to act, and a body that can be grabbed (humanoid, not large, not grab-immune).
    bool CanBeGrabbedBy(uint32_t grabber, bool groundCheck);
    // The stat cache's "def_grab": no grab, guard throw or charge takes the actor.
    bool IsGrabImmune();
    // One of the actor's weapon timers runs: its next shot or its warm-up lies ahead.
    bool HasActiveNodeTimer() const;
    // The actor's brain runs a boss routine.
    bool IsBoss() const;
    // The crusher bit: the actor smashes the breakable objects it bumps.
    bool IsCrusher() const { return m_bCrusher; }
    void SetCrusher(bool on) { m_bCrusher = on; }
    // The scaled-offset bit: the offsets at which the actor holds a grab victim grow with
    // its model scale over its character's scale factor.
    bool IsGrabOffsetScaled() const { return m_bGrabOffsetScaled; }
    void SetGrabOffsetScaled(bool on) { m_bGrabOffsetScaled = on; }
    bool CanBeKnockedBack();
    bool CanBeStunned();
    bool CanBeFrozen(bool livingOnly);
    bool CanLiftEntity(CEntity* other);
    bool IsActionLocked() const;
    bool IsTouchOfDeathVulnerable() const;
    void GetGrenadeLaunch(SVec3& position, SVec3& direction, float& speed, const SAttackOrigin& origin);
    // Experience a kill pays the actor (its character's record).
    void AwardExperience(uint32_t amount);
    bool IsHeroSideTeam() const { return IsHeroSide(); }
    float GetLastHitTime() const { return Extras().m_fLastHitTime; }
    uint32_t GetLastAttackerHandle() const { return Extras().m_uLastAttacker; }
    float GetTimeHitByActor() const { return Extras().m_fTimeHitByActor; }
    float GetLastChanceTime() const { return Extras().m_fLastChanceTime; }
    uint8_t GetOrbDrops() const { return Extras().m_uOrbDrops; }
    uint8_t GetKillBits() const { return Extras().m_uKillBits; }
    void SetKillBit(uint8_t bit, bool on)
    {
        Extras().m_uKillBits = uint8_t(on ? Extras().m_uKillBits | bit : Extras().m_uKillBits & ~bit);
    }
    void SetGroundPose(uint8_t pose) { m_uGroundPose = uint8_t(pose & 3); }
    // Override fight styles (ActorOverrideStyles.cpp): style layer 5 and the two styles it
    // held before, the weapon's style and temporary styles that idle drops.
    void SetNodeSetName(uint32_t kind, handle_str<3> name, bool temporary);
    void RemoveOverrideStyle(handle_str<3> name);
    bool RestoreOverrideStyle();
    void SetWeaponName(handle_str<3> name);
    void ClearNodeSets();
    // Drops what was chosen against the style set before a layer changed.
    void ResetStyleNodeState();
    // The rebuilt animation layers of the style set.
    void RefreshAnimTables() { LoadAnimLayers(); }
    bool IsWeaponStylePending() const { return TestState(kSWeaponStyle); }
    bool IsOverrideTemporary() const { return m_pCombatState && m_pCombatState->m_bOverrideTemporary; }
    int32_t GetSavedStyleCount() const { return m_pCombatState ? m_pCombatState->m_iSavedStyles : 0; }
    const SCombatState::SSavedStyle* GetSavedStyle(int32_t i) const
    {
        return m_pCombatState && i >= 0 && i < m_pCombatState->m_iSavedStyles ? &m_pCombatState->m_aSavedStyles[i]
                                                                              : nullptr;
    }

    // Use search, use prompt and object use (ActorUse.cpp): the usable entity nearest the
    // actor, the prompt that names it for a player's hero, and its use.
    bool ScheduleUseSearch(float delay);
    void OnEvent(const EUseSearch&) { RunUseSearch(); }
    void RunUseSearch();
    void UpdatePowerTriggerHint();
    void UseSearch(bool doorsOnly);
    // Whether the actor can use the usable entity now, by the use search's own rules.
    bool CanUseEntity(CEntity* entity);
    void ShowUsePrompt(uint32_t target);
    void UseObject();
    uint32_t GetUseTarget() const { return m_pCombatState ? m_pCombatState->m_uUseTarget : 0; }
    void SetUseTarget(uint32_t target)
    {
        if (m_pCombatState) m_pCombatState->m_uUseTarget = target;
    }
    // Gravity on and nothing carrying the actor.
    bool IsAirborne() const { return !TestFlag(2) && GetSupport() == 0; }
    // Combat handlers' actor state (ActorHandlerState.cpp): the touch attack, the gravity
    // scale and friction override the physics reads, the dive, ball and smash-charged
    // marks, the victim, the charge value, the measured speed and the bumper's room test.
    STouchAttack& GetTouchAttack() const { return Extras().m_handler.m_touch; }
    bool IsTouchAttackLive() const;
    // Hands the live touch attack to a touched entity, once per attack id and entity.
    bool DeliverTouchAttack(CEntity* other);
    // The collision's contact: the entity's touch, the touch attack, then the current
    // node's touch rule; a contact with the zone's geometry reaches only the node's rule.
    void OnContact(CEntity* other, const SCollisionHit* contact);
    void OnContact(const SCollisionHit& wall);
    void OnTouch(CEntity* toucher) override;
    // The gravity scale the moves set (1.0 normally); GetGravityFactor, which the physics
    // reads, applies the stat cache and the live touch attack's cap to it.
    float GetBaseGravityScale() const { return m_fGravityFactor; }
    void SetGravityScale(float scale) { m_fGravityFactor = scale; }
    float GetFrictionOverride() const { return m_pCombatState ? m_pCombatState->m_fSlideFriction : 0.0f; }
    void SetFrictionOverride(float friction) { SetSlideFriction(friction, 0.0f); }
    bool IsDiving() const { return Extras().m_handler.m_bDive; }
    void SetDiving(bool on) { Extras().m_handler.m_bDive = on; }
    bool IsBallState() const { return Extras().m_handler.m_bBall; }
    void SetBallState(bool on) { Extras().m_handler.m_bBall = on; }
    float GetSmashCharged() const { return Extras().m_handler.m_fSmashCharged; }
    void SetSmashCharged(float value) { Extras().m_handler.m_fSmashCharged = value; }
    uint32_t GetVictim() const { return Extras().m_handler.m_uVictim; }
    // Stores the victim; an actor victim records the time, this attacker and victim state
    // 2, and becomes the last charge victim.
    void SetVictim(uint32_t victim);
    uint32_t GetLastChargeVictim() const { return Extras().m_handler.m_uLastChargeVictim; }
    float GetLastChargeTime() const { return Extras().m_handler.m_fLastChargeTime; }
    uint16_t GetVictimState() const { return m_uVictimState; }
    void SetChargeProgress(float value) { Extras().m_fChargeProgress = value; }
    float GetMeasuredSpeed() const { return Extras().m_fAverageSpeed; }
    void SetMeasuredSpeed(float speed) { Extras().m_fAverageSpeed = speed; }
    // Whether the actor's box grown by the factor in x and y fits where it stands.
    bool FindCoverPoint(float factor, bool grow);
    // Sets or clears an entity flag bit and publishes the flags.
    void SetEntityFlag(int bit, bool on)
    {
        SetFlagBit(bit, on);
        PublishFlags();
    }

  private:
    void ApplyWeaponStyle(handle_str<3> style, bool keepStyle, uint32_t category);
    // Enters "idle" again while it is current, so that a new style shows at once.
    void ReenterIdle();
    void LoseWeapon();
    handle_str<3> m_pickupClass;
    handle_str<3> m_weaponStyle;
    float m_fLastTraceTime = -1.0f;
    float m_fBeamLength = 0.0f;
    float m_fChargeFraction = 0.0f;
    bool m_bWeaponBroken = false;

    // Scale and bounds, visibility, ground decal and skin, the state record, level-up and
    // speech (ActorScale.cpp, ActorVisibility.cpp, ActorState.cpp, ActorLevelUp.cpp,
    // ActorSpeech.cpp).
  public:
    // The form bits among the state bits: the mutant form and the scale change in byte 3
    // beside the leader bit, the course binding and the yell in byte 6.
    enum EFormBit : int32_t
    {
        kFormMutant = 3 * 8 + 2,
        kFormScaleRunning = 3 * 8 + 3,
        kFormScaleFromEvent = 3 * 8 + 4,
        kFormScaleRoomCheck = 3 * 8 + 7,
        kFormCourseActor = 6 * 8 + 5,
        kFormYellSaid = 6 * 8 + 4,
    };
    bool TestForm(int32_t bit) const { return TestState(bit); }
    void SetForm(int32_t bit, bool on) { SetState(bit, on); }
    // Scale: the entity scale is always factor x the character's scale factor. False when
    // the room check refuses to grow the actor.
    bool SetScale(float factor, bool roomCheck);
    void SetScale(float factor) override { SetScale(factor, false); }
    void StartScaleChange(float target, float duration, bool roomCheck);
    void EndScaleChange();
    void ScaleRelativeToOwner(float ratio, float duration, bool both);
    bool MakeRoomForScale(float factor, bool horizontalOnly);
    // The think's step of a running scale change over the seconds.
    void StepScaleChange(float seconds);
    float GetScaleTarget() const { return m_fScaleTarget; }
    // The character's scale factor, 1.0 where a stat file gives 0 or less.
    float GetCharacterScaleFactor() const;
    // The box already carries the scale.
    void GetHalfExtents(SVec3& out) const override;
    void UpdateBounds() override;
    // Sweeps the actor's box from a point along a move; true on a hit, with the reachable
    // part of the move (the whole move when nothing is hit).
    bool SweepBox(const SVec3& from, const SVec3& move, int32_t mode, SVec3& reachable);

    // Visibility, model, ground decal and skin. SetActorVisible is the actor's own show and
    // hide (flag 15 and the invisible bit); the entity's show/hide is ApplyVisible.
    void SetActorVisible(bool visible);
    void SetVisible(bool visible) override { ApplyVisible(visible); }
    virtual void ApplyVisible(bool visible);
    void SetModelHidden(bool hidden);
    void SetDecalHidden(bool hidden);
    void ReleaseDecal();
    // An actor's model counts once it has its skinned-actor component.
    bool HasModel() const override;
    void PushModelTransform() override;
    // Places the model where the actor stands and poses its skeleton at the game time.
    void PlaceModel();
    virtual void UpdateDecal();
    void OnAlphaChanged() override { UpdateDecal(); }
    void UpdateTargetFocus(bool on);
    bool ApplySkin(const char* name, uint32_t pool) override;
    // Applies a skin (index 24: the character's own pool) and keeps the animation time.
    bool SetSkin(const char* name, int32_t skinIndex);
    // A further skin (a pool key) drawn with the model's own, and its removal; false
    // without an actor model or for a skin the model cannot take.
    bool AddModelSkin(const char* key);
    bool RemoveModelSkin(const char* key);
    const char* GetSkinName() const { return m_skinName.c_str(); }
    void RefreshMultipartSkin();
    bool HasModelAnim(const char* name);
    const SVec3& GetRingOffset() const { return Extras().m_vRingOffset; }
    bool HasTargetLock() const { return Extras().m_bTargetLock; }
    const SVec3& GetTargetLockPoint() const { return Extras().m_vTargetLockPoint; }
    void SetTargetLock(const SVec3& point)
    {
        Extras().m_bTargetLock = true;
        Extras().m_vTargetLockPoint = point;
    }

    // The state record.
    bool SaveState(EntityStateRecord& record) override;
    bool LoadState(const EntityStateRecord& record) override;
    EntityStateRecord* MakeSmart() override;
    void SpawnLinkedSecond();
    void MakeMutant();
    void ApplyTrackerPowerup();
    void BorrowHeroSkin();
    bool HasSpawnSecond() const;
    bool IsMutant() const { return TestForm(kFormMutant); }
    uint32_t GetLinkedActor() const { return Extras().m_uLinkedActor; }
    uint8_t GetLeaderByte() const { return m_uLeaderByte; }
    uint8_t GetCourseSlot() const { return Extras().m_uCourseSlot; }
    void SetCourseSlot(uint8_t slot) { Extras().m_uCourseSlot = uint8_t(slot & 0x7F); }
    handle_str<3> GetBorrowedSkin() const { return Extras().m_borrowedSkin; }
    // The script's default target is exempt from the fall kill of a save.
    bool IsScriptedDefaultTarget() const;

    // Level-up.
    void GainExperience(uint32_t amount);
    float GetStatsValue() const;

    // HUD queries (ActorHudQueries.cpp): the point over the actor's head, and the lines a
    // target panel shows for the viewer (line 0 the name).
    SVec3 GetHeadPoint() const;
    void FillTargetInfo(const CActor* viewer, struct SHudTargetLines& lines) const;

    // Speech (ActorSpeech.cpp).
    int32_t GetSoundSet() const { return m_iSoundSet; }
    // The sound id of the category in the actor's sound set, -1 for none.
    int32_t GetCategorySound(int32_t category) const;
    bool HasCategorySound(int32_t category) const { return GetCategorySound(category) != -1; }
    virtual void PlaySoundCategory(int32_t category, int32_t priority, float delay, bool force);
    void OnEvent(const ESpeech&, const CActorSoundDataPack& pack);
    void SayCategory(int32_t category);
    void SayCategoryPriority1(int32_t category);
    void SayCategoryForced(int32_t category, float delay);
    void SayBossTaunt();
    void SayISeeYou();
    void SayIncoming();
    void SaySight();
    void SayNoPower();
    void SayTooHeavy();
    void SayNoWork();
    void SayNoWork2();
    void SayLowHealth();
    void SayEpitaph();
    void SayTauntKnockdown();
    void SayThrowTaunt();
    void SayVictory(bool force);
    void SaySoloBegin();
    void SaySoloEnd();
    void SayVorkan(bool second);
    void PlayLevelUpSound();
    void SaySuperDropYell(bool force);
    void SayCantGo();
    void TryIdleBanter();
    bool SayBanter();
    float GetLastCombatTime() const { return Extras().m_fLastCombatTime; }
    void SetLastCombatTime(float time) { Extras().m_fLastCombatTime = time; }

  private:
    void PlaceFromRecord(const EntityStateRecord& record);
    // Team combos and weapon timing: the remembered team-combo node, the team combos the
    // actor suffered, the gun's next-fire and warm-up end times, the grenade's extra name
    // and the mounted gun's control-flag bytes.
  public:
    // Clears the remembered node; a non-empty name is kept when the character counts for
    // team combos, as the empty name when the actor's node of that name has no combo texts.
    void UpdateCharacterNodeSet(handle_str<3> name);
    handle_str<3> GetComboNodeName() const { return Extras().m_comboNode; }
    uint16_t GetTeamComboCount() const { return Extras().m_uTeamComboCount; }
    void AddTeamComboCount(uint16_t count)
    {
        Extras().m_uTeamComboCount = uint16_t(Extras().m_uTeamComboCount + count);
    }
    // The level of the actor's stat record, 0 without one.
    int32_t GetStatLevel() const;
    float GetNextFireTime() const { return Extras().m_fNextFireTime; }
    void SetNextFireTime(float time) { Extras().m_fNextFireTime = time; }
    // 0 while no warm-up runs.
    float GetWarmUpEndTime() const { return Extras().m_fWarmUpEnd; }
    void SetWarmUpEndTime(float time) { Extras().m_fWarmUpEnd = time; }
    // The optional name that grenades spawn; null when empty.
    const char* GetExtraName() const
    {
        return Extras().m_extraName.empty() ? nullptr : Extras().m_extraName.c_str();
    }
    void SetExtraName(const char* name) { Extras().m_extraName = handle_str<3>(name); }
    // Bit 7 of the first byte is set while mounted; bits 1 and 2 of the second are set
    // normally and cleared while mounted.
    uint8_t GetControlFlags(int32_t byte) const { return Extras().m_auControlFlags[byte & 1]; }
    void SetControlFlag(int32_t byte, uint8_t bits, bool on)
    {
        uint8_t& b = Extras().m_auControlFlags[byte & 1];
        b = uint8_t(on ? (b | bits) : (b & ~bits));
    }
    void SetGravityModifier(float factor) { m_fGravityFactor = factor; }

    // What powerups change on the actor: its finisher variant, the rate of its size
    // changes and its skill level bonus.
  public:
    // 0..3, chosen at random on first use and kept for the actor's life.
    int32_t GetRandomVariant();
    void SetScaleRate(float rate) { m_fScaleRate = rate; }
    float GetScaleRate() const { return m_fScaleRate; }
    uint8_t GetSkillLevelBonus() const { return m_uSkillLevelBonus; }
    void SetSkillLevelBonus(uint8_t bonus) { m_uSkillLevelBonus = bonus; }
    // Set when a skill-increase powerup raised the bonus; the idle node hands it on to the
    // character record's mark.
    bool IsSkillIncreasePending() const { return Extras().m_bSkillIncreasePending; }
    void SetSkillIncreasePending(bool on) { Extras().m_bSkillIncreasePending = on; }
    // The entity handle a spawned copy takes over from its spawner (0 for none).
    uint32_t GetCounterHandle() const { return Extras().m_uCounterHandle; }
    void SetCounterHandle(uint32_t handle) { Extras().m_uCounterHandle = handle; }
    // Where aimed attacks go for the actor: its centre, or while it lies on the ground a
    // point just above its feet.
    SVec3 GetAimPoint() const;

  private:
    uint8_t m_uSkillLevelBonus = 0;

    // What the harming, freeze and invisible powerups change on the actor: the count of
    // bleeding powerups on it, its frozen state and its hidden model.
  public:
    int8_t GetBleedCount() const { return Extras().m_iBleedCount; }
    void AddBleedCount(int32_t delta) { Extras().m_iBleedCount = int8_t(Extras().m_iBleedCount + delta); }
    bool IsFrozen() const { return Extras().m_bFrozen; }
    // Becoming frozen leaves the current combat node.
    void SetFrozen(bool on);
    bool IsModelHidden() const { return TestState(kSModelHidden); }
    // Stands the actor still and drops what its AI was moving it to.
    void StopMovementAndAI();
    // Whether a powerup may be put on the actor: a living one, or a dead one when allowed.
    bool CanBeAffectedByPowerup(bool allowDead) const { return allowDead || IsAlive(); }

    // Hit reactions, knockback and grants (ActorHitReaction.cpp); death, corpses and the
    // revival of fallen allies (ActorDeath.cpp).
  public:
    static bool HeroFlinches(const SHitContext& context);
    // The current node is a power node that costs energy, re-entered more than 2 s after
    // the power started.
    bool IsNodeHeldTooLong() const;
    // The pain node and animation of a blow; nothing without the node the actor was in.
    void EnterPainReaction(CCombatNode* nodeAtHit, const SAttackInfo& attack);
    // 0 from behind, 1 and 2 the sides, 3 high, 4 middle, 5 low.
    int32_t GetHitZone(const SAttackInfo& attack) const;
    // Pushes the actor along the direction (normalised in place); with knock set the knock
    // record is written. Always true.
    bool ApplyKnockbackVelocity(SVec3& direction, uint16_t strength, uint32_t attacker, bool knock);
    float KnockImpactDamage(uint32_t attacker, float strength);
    void Rumble(int32_t motor, float strength, float duration);
    // Energy and health that regeneration then delivers, with their feedback at the actor
    // (PlayEnergyFx and PlayPowerFx by the script's names, their source the level here).
    void AddEnergyReserve(float amount, uint8_t level);
    void AddHealthBonus(float amount, uint8_t level);
    float GetLastPainTime() const;
    // The knock that last moved the actor.
    const SAttackInfo& GetKnockRecord() const;
    void SetKnockRecord(const SAttackInfo& record);
    // The knocked actor's impact on a body it struck: the damage from the knock's attacker,
    // capped between teams.
    void HitWithImpact(CPhysicalEntity& body, float damage);
    // Keeps at most five removable corpses; true when it removed one on request or the
    // live spare.
    static bool LimitCorpses(bool removeOne, bool allowLiveSpare);
    // Brings up to two resurrectable corpses within 480 units back; true when any is near.
    bool ResurrectNearbyDead(bool checkOnly, uint32_t argument);
    void AbortActions();
    // The game over (the code handed to the game) after the delay; nothing in a course.
    void ScheduleGameOver(float delay, int32_t code);
    void OnEvent(const EGameOver&, int32_t code);

    // Path following and facing (ActorPathFollow.cpp): the move request that AI and
    // script code set, the path follower that walks it and the follow entity. The state
    // lives in a side table by world slot (ActorPathFollow.h), not in the actor.
  public:
    // The path move request (arrival radius squared); the game entity's own move targets
    // keep their names.
    using CPhysicalEntity::MoveTo;
    void MoveTo(const SVec3& position, handle_str<3> anim, float radiusSq);
    bool HasArrived();
    bool HasMoveRequest() const;
    void ClearMoveRequest();
    void TurnTowards(SActorControl& control);
    void FaceDirection(const SVec3& angles);
    void StopPath();
    void SnapToPathGrid();
    bool StepPathToward(const SVec3& target, float distanceSq, uint8_t priority);
    float GetFollowDistance() const;
    // Also clears the actor's target.
    void SetTeamSwitched(bool on) override;
    static void SetEntityYaw(CEntity* entity, float yaw);
    // The path follower, taken from the grid's pool on the first move request; null while
    // the pool is empty.
    CPath* GetPathFollower() const;
    CPath* EnsurePathFollower();
    void ReleasePathFollower();
    struct SActorPathState& PathState() const;

    // Reactions for combat and powerup code, the short queries and overrides, revival and
    // the mouse control of a player's hero (ActorReactions.cpp, ActorQueries.cpp,
    // ActorRevival.cpp, ActorMouse.cpp).
  public:
    // The pale hit tint while "displayflash" is on (not for a large character), then the
    // damage flash after the delay in effective time.
    void StartHitFlash(float delay);
    void ShowDamageNumber(const SAttackInfo& attack, float amount, int32_t kind);
    bool TryStartNodeForButton(class CCombatNodeHandler* handler, int32_t button, int32_t action);
    void TurnToFaceEntity(uint32_t handle);
    // The first axis of the entity's orientation.
    static SVec3& GetFacingVector(const CEntity* entity, SVec3& out);
    void ReleaseFromCarrier(CEntity* carrier);
    void ApplyLeaperPowerups();
    float GetSecondaryScale() const { return 0.0f; }
    int32_t GetModelClass() const { return 3; }
    bool IsPushable() const override { return false; }
    // The animation id the model's controller plays (-1 without a model).
    int32_t GetModelAnimId();
    bool ModelHasAnim(const char* name) { return HasModelAnim(name); }
    bool TimedUpdate(float delay, bool force) override;
    // The viewer is an entity handle (0: none).
    bool DescribePowerups(int32_t viewer, SPowerupDescriptionList& out) override;
    bool DescribePowerups(CEntity* viewer, SPowerupDescriptionList& out);
    bool UpdateTeamSwitch() override;
    const uint32_t* GetAttackerRef() const override { return &m_uAttacker; }
    const uint8_t* GetMaterialRef() const override;
    // The sound set's entry of a category name or index; -1 outside 0..56 or for none.
    int32_t GetSoundIdByName(const char* name) const;
    int32_t GetSoundId(int32_t category) const { return GetCategorySound(category); }
    float GetNodeScale();
    bool HasWeaponAccessory() const;
    bool IsFlag15() const { return TestFlag(15); }
    bool IsEventReady() const { return TestState(kSEventReady); }
    bool CanStartUseSearch() const;
    // Back on its feet beside the first living hero, with full health and energy.
    void Resurrect(bool withEffects);
    // Mouse control of the mouse player's hero, once per client frame.
    void UpdateMouseControl();
    void MouseHoverTarget();
    void MouseClickMove();
    void MouseAttackTarget();
    void MousePickTarget();
    void MouseUpdateCamera();
    void SetMouseTarget(bool lock, uint32_t handle, int32_t kind);
    void CancelMouseMove(bool hideIndicator);
    // Takes damage, has health left and collides.
    static bool IsLivingTarget(CEntity* entity);
    // 3 when the actor stands within reach of the entity's nearest box face (the goal
    // becomes that point), else 2.
    int32_t MouseApproachPoint(CEntity* entity);

  private:
    void HaltHorizontal();
    void LeavePath();
    void WalkToWaypoint(SActorControl& control, int32_t status);

    // Bolt-ons and the multi-part skin (ActorBoltOns.cpp): the seven bolt-on slots live in a
    // side table by world slot, not in the actor.
  public:
    CBoltOn* BoltOnSlots() const;
    // The weapon parts of the multi-part set switched off (RefreshMultipartSkin: on).
    void RefreshMultipartSkinHidden();
    // The record's multi-part set copied for the actor and applied to its model.
    void DressMultipartSkin();
    // The animated bolt-ons follow the actor's current motion ("death" first when dead).
    void PlayBoltOnAnims();
    // The actor holds a victim's model as its weapon ("actor_as_weapon").
    bool IsActorAsWeapon() const;
    void SetActorAsWeapon(bool on);
    // The reach the victim-model bolt stored (2 x the bolted body's largest half extent + 30).
    float GetBoltedReach() const;
    void SetBoltedReach(float reach);
    // The entity whose model the actor holds; 0 when none or when that entity was removed.
    uint32_t GetHeldWeaponEntity() const;
    void SetHeldWeaponEntity(uint32_t handle);
    // The actor's model hangs on another entity (a bolted victim, a leaper), and the angle
    // in degrees a leaper sits at round its hero.
    bool IsAttachedToEntity() const;
    void SetAttachedToEntity(bool on);
    float GetAttachAngle() const;
    void SetAttachAngle(float degrees);
    // Set once the actor's character record has been applied to it; powerup effects of
    // such an actor replay while the clock is paused.
    bool IsCharacterApplied() const;
    void SetCharacterApplied();
    // False while a combat node has switched the actor's effects off ("no_actor_vfx").
    bool AreEffectsAllowed() const;
    // The effect id of the character's "footstepfx" (0 for none).
    int32_t GetFootstepFx() const { return m_iFootstepFx; }
    // Weapons taken from others: the weapon's looping effect template (0: none), its
    // remaining and maximum uses, the pick-up of another actor's weapon (its own is
    // dropped first) and the knock-down a released hold puts the actor into.
    uint32_t GetWeaponLoopFx() const;
    void SetWeaponLoopFx(uint32_t templateId);
    void SetWeaponUses(float remaining, float maximum)
    {
        m_afWeaponValues[0] = remaining;
        m_afWeaponValues[1] = maximum;
    }
    float GetWeaponMaxUses() const { return m_afWeaponValues[1]; }
    void SetWeaponBroken(bool on) { m_bWeaponBroken = on; }
    void PickUpWeapon(CActor* source, bool ignoreInteraction);
    void KnockDown(CActor* attacker);
    // A powerup's effect at a bolt of the actor's model (and its named point), reaching to
    // a second anchor: an entity (0 = none) at its second bolt and point. Nothing while
    // the actor's effects are off or when its skeleton lacks either bolt.
    uint32_t PlayBoltedEffect(uint32_t templateId, uint32_t valueA, const char* name, int32_t bolt,
                              const char* point, uint32_t secondEntity, int32_t secondBolt, const char* secondPoint,
                              uint32_t level, uint32_t* handleOut, float scale);
    // The drawn model's facing: a player's hero shows its facing at once, other actors
    // turn their drawn model toward it.
  public:
    void BlendStoredPosition(bool withAngles) override { UpdateDisplayedFacing(withAngles); }
    void UpdateDisplayedFacing(bool turn);
    // Grab, hold and throw (ActorGrab.cpp): the hold link's test, the throw of a held
    // body, the release from the hand and the telekinetic fling.
  public:
    bool IsHoldingValid();
    static void ThrowVictim(uint32_t victim, uint32_t thrower, int16_t impactDamage, SVec3 direction, float speed,
                            uint8_t damageScale, handle_str<3> throwNode, bool faceAway, bool reactToEveryImpact,
                            float extraUp, float aimRange, float ownerTime);
    void ReleaseHeldActor();
    using SHeldState = SActorHeldState;
    void EnterHeldState(float gameTime) { m_held = {true, gameTime, GetOrigin(), GetAngles()}; }
    void ClearHeldState() { m_held.m_bHeld = false; }
    const SHeldState& GetHeldState() const { return m_held; }
    void FlingHeldVictim(SVec3 velocity, float yaw, int16_t level, bool launch, bool dealDamage);
    // Node state the combat-node state events write: the charge duration byte (seconds x
    // 50.8; exactly 5 s and longer give 253), the node counter and the chain lock.
  public:
    void SetChargeDuration(float seconds)
    {
        Extras().m_uChargeDuration = seconds >= 5.0f ? 253 : seconds > 0.0f ? uint8_t(seconds * 50.8f) : 0;
    }
    uint8_t GetChargeDuration() const { return Extras().m_uChargeDuration; }
    bool IsChargeActive() const { return Extras().m_uChargeActive != 0; }
    CCombatNodeEvent* GetChargeEvent() const { return Extras().m_pChargeEvent; }
    void SetCounter(int32_t value) { m_iCounter = value; }
    void SetChainLocked(bool on) { m_bChainLocked = on; }

    // Player control (ActorPlayerControl.cpp, ActorHandOver.cpp): the player-control
    // record from the pool of four, the player slot and the hand-over between a player and
    // the AI, and the possession swap.
  public:
    // Null for an AI actor without a player slot; taken on first use otherwise.
    struct SPlayerControlRecord* GetPlayerControlRecord() const;
    void ReleasePlayerControlRecord();
    uint32_t GetPlayerControlHandle() const { return m_uPlayerControl; }
    void SetPlayerRecordFloats(float value);
    int32_t GetButtonHintStyle() const;
    int32_t GetButtonHintButton() const;
    uint32_t GetButtonHintHandle() const;
    void SetButtonHintStyle(int32_t style);
    void SetButtonHintButton(int32_t button);
    void SetButtonHintHandle(uint32_t handle);
    float GetPlayerTimingValue(int32_t affect) const;
    void SetPlayerTimingValue(const CEntity* entity, int32_t affect, float time);
    // Stores the slot only; the AI bit stays as it is.
    void SetPlayerSlot(int32_t slot);
    void TakePlayerControl(uint32_t faceTarget);
    void ReturnToAI();
    bool SwapPossession(CActor* other);
    void TransferPlayerControl(CActor* to, bool ending);
    uint32_t GetPossessionPartner() const;
    bool IsPossessed() const;
    float GetPossessionStartHealth() const;

    // Team rules and AI switches (ActorTeam.cpp).
  public:
    // Whether the actor's attacks may harm the other entity by their teams.
    bool CanHarm(const CEntity* other) const;
    // Keeps the handle of the highest score.
    void SetBestScore(uint32_t handle, float score);
    uint32_t GetBestScoreHandle() const { return Extras().m_uBestScoreVictim; }
    // Holds the brain still (on) or lets it target again; the brain stays active.
    void SetNoTarget(bool on);
    // A player's actor announces the change with a sound and stamps the flight's start.
    void SetFlying(bool on, bool announce);
    float GetFlightStart() const { return Extras().m_fFlightStart; }
    // Applies the record to the game's hero of the character and restores its state.
    void RestoreFromRecord();
    // The input-ignored bit: the actor's controls are not read while it is set.
    void SetNoInput(bool on) { SetState(kSInputIgnored, on); }
    // The style set emptied and filled again from the character, and the motion layers
    // that follow it.
    void ReloadFightStyle();
    // The possession partner is set and still in the world.
    bool HasPossessionPartner() const;
    // A nullify powerup, or a live possession partner, takes the actor's powers away.
    bool IsNullified();
    // The record's stat data keeps the actor's health, energy and powers.
    bool CaptureStatsState() const;

    // Placement, facing and timed moves (ActorPlacement.cpp).
  public:
    // The actor's facing setter: as the game entity's, but in the "pitfall" mode actors
    // face only along +y or -y.
    void SetAngles(const SVec3& angles) override;
    void StopMotion();
    void MoveToFacing(const SVec3& position, const SVec3& angles, handle_str<3> anim, float radiusSq,
                      float faceTolerance);
    bool AttachToCarrier(uint32_t carrier, int32_t index, const SVec3& offset, const SVec3& angles,
                         const char* nodeName, bool flag);
    void DetachFromCarrier();
    uint32_t GetCarrier() const;
    int32_t GetCarrierIndex() const;
    uint32_t GetModelPoolId() const;
    uint32_t PlayEffect(uint32_t templateId, uint32_t valueA, const char* name, const SVec3* position,
                        const SVec3* direction, uint32_t valueB, uint32_t* handleOut, const uint32_t* attachEntity,
                        int32_t attachIndex, const char* attachName, float valueC, float scale) override;

    // Bone positions (ActorPlacement.cpp): the world position of an attachment bone of the
    // actor's model, with its angles or its direction; a hidden actor answers its origin.
  public:
    bool GetBonePosition(int32_t bone, SVec3& position, bool flagA, bool flagB) const;
    bool GetBonePositionAlt(int32_t bone, SVec3& position, SVec3& angles, bool flagA, bool flagB) const;
    bool GetBonePositionAndDirection(int32_t bone, SVec3& position, SVec3& direction, bool flagA,
                                     bool flagB) const;
    bool GetCarrierTransform(Gap::Math::igMatrix44f& out, bool flagA, bool flagB) const;

  private:
    bool GetBoneMatrix(int32_t bone, Gap::Math::igMatrix44f& out, bool flagA, bool flagB) const;

    // Node stamps, the conversation node and the thrown actor's predicted position
    // (ActorTeam.cpp).
  public:
    float GetNodeStartTime() const { return Extras().m_fNodeStartTime; }
    // The "idle" node's conversation chain (or "idle" itself) entered for a conversation.
    void StartConversationNode();
    float GetConversationStart() const { return Extras().m_fConversationStart; }
    int32_t GetConversationCount() const { return Extras().m_iConversationCount; }
    // A throw stores where and when the flight began; the next hit test takes it once.
    void SetThrownFlight(const SVec3& start, const SVec3& velocity);
    bool ConsumeHitFlag(SVec3& position);
    // Button-tap, climbing and repeat-attack moves and actors wielded as weapons:
    // the wielded-weapon health pair, a fresh combat tick and the time the actor was last
    // made a victim.
  public:
    void SetWieldedWeaponHealth(float current, float maximum)
    {
        m_afWeaponValues[0] = current;
        m_afWeaponValues[1] = maximum;
    }
    float GetWieldedWeaponHealth() const { return m_afWeaponValues[0]; }
    float GetWieldedWeaponMaxHealth() const { return m_afWeaponValues[1]; }
    // The actor's next attacks count as new: a fresh attack id for its node's events.
    void StampCombatTick() { RenewAttackId(); }
    float GetVictimisedTime() const { return Extras().m_handler.m_fVictimisedTime; }
    // The first and third node time marks (the chain start and the end action), -1 off.
    void SetFirstAndThirdTimeMarks(float mark)
    {
        m_fChainStart = mark;
        m_fEndAction = mark;
    }
  public:
    // The lunge, telekinesis and thrown-weapon handlers: whether the actor can be seized
    // (not stunned, not large, a counter value above 0, "nopush" clear), and a yaw sent to
    // the actor, which turns it.
    bool CanCounter() const;
    void SendFloatMessage(float yaw);

    // What the control, touch and rage powerups keep on the actor (ActorControlStates.cpp):
    // the suspension (its AI and state marks together), the hover height, the movement
    // factor (1.0 normally), the last touch-damage time and the rage end time.

  public:
    bool IsSuspended() const;
    void SetSuspended(bool on);
    float GetHoverHeight() const;
    void SetHoverHeight(float height);
    float GetMovementFactor() const;
    void SetMovementFactor(float factor);
    float GetLastTouchDamageTime() const;
    void SetLastTouchDamageTime(float time);
    float GetRageEndTime() const;
    void SetRageEndTime(float time);
    // The finisher variant: whether it is chosen yet, and a chosen value 0..7 stored.
    bool IsRandomVariantChosen() const { return (m_uLeaderByte & 0x80u) != 0; }
    void SetRandomVariant(int32_t value);

    // The actor entity's long field table: the standing field (held with the combat state).
    uint8_t GetStanding() const { return Extras().m_uStanding; }
    void SetStanding(uint8_t value) { Extras().m_uStanding = value; }
    // The AI's movement services (ActorAiServices.cpp): the follow entity (the move
    // request's entity, 0 for none) and the path-state tests.
  public:
    uint32_t GetFollowEntity() const;
    void SetFollowEntity(uint32_t entity);
    bool HasValidFollowEntity() const;
    bool HasPathFollower() const;

    // Think and control-pass upkeep (ActorThink.cpp, ActorControlPass.cpp): a knock-back
    // of the hit pipeline still runs while knock bit 2 or 3 is set and the slowed-until
    // time has not passed.
  public:
    bool IsKnockRunning() const;

    // The claws of the "grivak" hero (ActorEvents.cpp): mask bit 1 selects bolt-on slot 0,
    // bit 0 slot 2. Each event has one proxy for all actors, so at most one of a kind is
    // pending; true when the call queued it.
  public:
    bool ScheduleExtendClaws(uint16_t mask, float delay);
    bool ScheduleRetractClaws(uint16_t mask, float delay);
    bool ScheduleRemoveClaws(uint16_t mask, float delay);
    void OnEvent(const EExtendClaws&, uint16_t mask);
    void OnEvent(const ERetractClaws&, uint16_t mask);
    void OnEvent(const ERemoveClaws&, uint16_t mask);
    // Whether the character is "grivak", the hero whose claws these are.
    bool IsGrivak() const;
    // The actor factory's definition hooks and the actor's placement (ActorSpawn.cpp): a
    // definition naming a character takes a use of its record (and loads its
    // "aipattern"); unloading ends the use. Then the carrier release's yaw offset and the
    // fall timer.
  public:
    static bool PreloadDefinition(IEntityDef* def);
    static bool UnloadDefinition(IEntityDef* def);
    // Unless "spawnexactlocation" is set the actor stands on the path grid; one with a
    // spawn record thinks at once. The actor's spawn placement (in place of the game
    // entity's floor laying) and run when a carrier lets the actor go.
    void PlaceInWorld();
    void OnSpawned() override { PlaceInWorld(); }
    float GetYawOffset() const { return Extras().m_fYawOffset; }
    void SetYawOffset(float degrees) { Extras().m_fYawOffset = degrees; }
    // The fall timer (the time the current fall began; 0 for none).
    void ClearFallTimer() { Extras().m_fAirStart = 0.0f; }
    float GetFallTimer() const { return Extras().m_fAirStart; }
    // What the brain alone keeps on the actor (ActorAiFields.cpp, a side table by world
    // slot): the AI bits, think time, fear time, effect marker, node mode, holder state and
    // the look-at, dash and camera-goal requests; all zero until set and at the reset.
  public:
    enum EAiBit : uint16_t
    {
        kAiTrailFollow = 1u << 0,
        kAiKeepHeading = 1u << 1,
        kAiComputerHero = 1u << 2,
        // Not a target of the target search, and not of a team combo.
        kAiUntargetable = 1u << 3,
        kAiNoTeamCombo = 1u << 4,
        kAiPickUp = 1u << 5,
        // A held actor that its hero holder throws as it does an object.
        kAiHeldRelease = 1u << 6,
        kAiLock = 1u << 7,
        kAiOnGroundMark = 1u << 8,
        kAiFinisherGuard = 1u << 9,
        // A holder carrying what it holds.
        kAiCarrying = 1u << 10,
        kAiControllable = 1u << 11,
    };
    // The holder state of an actor holding another in its hands.
    static constexpr uint8_t kHoldStateHolding = 3;
    bool TestAiBit(EAiBit bit) const;
    void SetAiBit(EAiBit bit, bool on);
    void ClearAiFields();
    float GetAiThinkTime() const;
    void SetAiThinkTime(float time);
    float GetFearTime() const;
    void SetFearTime(float seconds);
    uint32_t GetEffectMarker() const;
    void SetEffectMarker(uint32_t handle);
    bool HasValidEffectMarker() const;
    uint8_t GetNodeMode() const;
    void SetNodeMode(uint8_t mode);
    uint8_t GetHoldState() const;
    void SetHoldState(uint8_t state);
    bool GetLookAtRequest(SVec3& out) const;
    void SetLookAtRequest(const SVec3& point);
    bool GetDashRequest(SVec3& out) const;
    void SetDashRequest(const SVec3& point);
    void ClearDashRequest();
    // The walk goal the brain tells the camera of, with its radius.
    void NotifyCamera(const SVec3& goal, float radius);
    bool GetCameraGoal(SVec3& goal, float& radius) const;
    bool IsControllable() const { return TestAiBit(kAiControllable); }
    // Stat value 9 is the named talent value "spawnsecond_val".
    bool IsStat9One() const { return HasSpawnSecond(); }
    int32_t GetPatternStat() const;
    // Raises the resurrectable corpses near the actor; with checkOnly only whether any lies
    // near.
    bool AlertNearbyActors(bool checkOnly);
    // Stealthed: the stat cache's invisible state.
    bool HasInvisibleAffect();
    // The speed the physics step measures.
    float GetMovementSpeed() const;
    // The actor's holder (its owner actor) is carrying it.
    bool IsHeldByCarrier() const;
    static void SetThrownVictimSwitch(bool on);
    static bool GetThrownVictimSwitch();
    // The limit-refresh bit and the refresh of the actors near the camera that a new actor
    // runs when few actor models still fit (ActorRefresh.cpp).
  public:
    bool IsLimitRefreshOff() const { return TestState(kSLimitRefreshOff); }
    static void ProcessAllActors(bool nearCameraOnly, bool urgent);
    // Calls that combat events, handlers and entity kinds make of the actor
    // (ActorWaitingCalls.cpp).
  public:
    // Velocity zero, keeping the vertical speed while the actor stands on the ground.
    void StopMovement();
    // Moves to the other's origin and back with collision: the actor ends at the nearest
    // free place on the way back. Nothing for null or while the actor is frozen.
    void SettleAgainst(CEntity* other);
    // SweepMove with the one entity left out of the way (ActorPhysics.cpp).
    bool SweepMoveIgnoring(const SVec3& start, const SVec3& move, bool walking, uint32_t ignored, SVec3& allowed,
                           SCollisionHit* hit);
    // The same with the count entities of the list left out.
    bool SweepMoveIgnoring(const SVec3& start, const SVec3& move, bool walking, const uint32_t* ignored,
                           int32_t count, SVec3& allowed, SCollisionHit* hit);
    // The classification of the character's name that fight styles load with.
    uint32_t GetStyleKind() const;
    // The handle of the entity that last knocked the actor; 0 clears it.
    void SetLastKnockedBy(uint32_t handle);
    // Made a victim (CActor::SetVictim) within the last seconds.
    bool WasVictimisedWithin(float seconds) const;
};

// The actor an entity is, or null; the casts test the class bits of the entity's factory.
CActor* AsActor(CEntity* entity);
class CDoorEntity;
CDoorEntity* AsDoorEntity(CEntity* entity);
CDoorEntity* AsDoorEntityByHandle(uint32_t handle);
CActor* GetActor(uint32_t handle);
class IWorld;
// The actor in the lowest slot of the world at or above slot, with slot set to its slot;
// null, with slot set to kSlots (256), when no slot from there on holds an actor. Only the
// slots in which actors were made are looked at (less those found to hold none since), so
// that a walk over the world's actors passes over its other entities.
CActor* NextActorInWorld(IWorld& world, int32_t& slot);
CEntity* GetEntityChecked(uint32_t handle);
CEntity* AsPickupWeaponEntity(CEntity* entity);
CEntity* AsTileEntity(CEntity* entity);

// The game over that the last hero's death scheduled: its due game time (0: none) and code.
float GetScheduledGameOverTime(int32_t* code);

// The pools' test access: combat states and stat caches in use, and the shared neutral
// stat cache handed out while the pool is full.
int32_t GetCombatStatesInUse();
int32_t GetStatCachesInUse();
const StatCache* GetNeutralStatCache();
// Test access: the index of the leader powerup table's name, -1 for none.
int32_t FindLeaderPowerup(const char* name);
// The name of a row of the leader powerup table, null outside 0..12.
const char* GetLeaderPowerupName(int32_t index);

class IActorMotionLayer;
// A source that answers the animation tables' motion lookups in place of the sets bound
// to the actor's model (tests; null: the model's own).
void SetActorMotionLayers(IActorMotionLayer* layers);

// Installs the actors' answers to the player-slot and combat queries (done at start-up).
void InstallActorServices();
// Installs the path moves of the brain queries: the actors' own path followers.
void InstallActorPathQueries();
// The path grid cell's position for a point; false when the point lies off the grid.
bool SnapPointToPathGrid(const SVec3& point, SVec3& out);
// The game's first-momentum-tip flag: set when a hero's meter first becomes ready.
bool IsFirstMomentumTipShown();
void SetFirstMomentumTipShown(bool shown);
// Actors of the enemy teams that are alive.
int32_t CountLivingEnemies();
// The heroes of the game's hero list that stand in the world as actors.
int32_t CountHeroActors();

// A localized line with a name: the text as a format when its one conversion is "%s",
// otherwise the text as it stands (text from data is never a format of another shape).
void FormatNameLine(char* out, int32_t size, const char* text, const char* name);

// The sweep of an actor's box that the scale code makes room with: true on a hit, with
// the reachable part of the move. A test installs its own world; null restores collision.
using ActorSweepFn = bool (*)(CActor* actor, const SVec3& from, const SVec3& move, SVec3& reachable);
void SetActorSweep(ActorSweepFn sweep);
