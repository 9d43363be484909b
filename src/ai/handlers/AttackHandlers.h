// The attack handlers: the interface a brain's attack handler answers, the base handler
// with its default answers and the handler classes the set-up chooses among. Each class
// here has its construction and the answers the set-up reads; their fighting routines
// come with the attack handlers' own code.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/MathUtils.h"

class CActor;
class CActorAIDecision;
struct SActorControl;

class CPhysicalEntity;

class IAIAttackHandler
{
  public:
    virtual bool Think(uint32_t* actor, SActorControl* control) = 0;
    virtual void Reset() = 0;
    virtual bool IsFree() = 0;
    virtual bool TryPower(uint32_t* actor, SActorControl* control) = 0;
    virtual bool TryPowerWhenDue(uint32_t* actor, SActorControl* control) = 0;
    virtual void SetBrain(CActorAIDecision* brain) = 0;
    virtual bool IsComboActive() = 0;
    virtual void RequestAttack(int32_t request) = 0;
    virtual bool IsEnabled() = 0;
    virtual int32_t IsRanged() = 0;
    virtual bool TryReturnToFollowPoint() = 0;
    virtual ~IAIAttackHandler() = default;
    virtual void ArmPowerShot(float chance) = 0;
    virtual bool GetEngageDistance(float& out, float distance, CActor* leader) = 0;
    virtual bool ShouldHoldBack(float distance, CActor* leader) = 0;
    virtual void SetHoldBack(bool on) = 0;
    virtual void ClearWaiting() = 0;
    virtual void SetComboLevel(int32_t level) = 0;
    virtual void SetStyleVariant(int32_t variant) = 0;
    virtual bool AssistLeader(uint32_t* actor, SActorControl* control, bool keepOwnTarget) = 0;
    virtual bool IsGrabbing() = 0;
    virtual void SetAimPoint(const SVec3& point) = 0;
    virtual void OnHitLanded(CActor* victim) = 0;
    virtual void LeaveCover() = 0;
    virtual void SetGuardTime(float time) = 0;
    virtual void SetWaiting(bool on) = 0;
    virtual void SetShotAimPoint(const SVec3& point) = 0;
    virtual bool IsWaiting() = 0;
};

// The combo weight table's rows and the combos.
constexpr int32_t kAIComboLevels = 7;
constexpr int32_t kAICombos = 6;
// Six combos of action ids (30 ends a combo early).
extern const int32_t AIComboTable[kAICombos][4];
extern const int32_t AIComboLengths[kAICombos];
// One row of weights per combo level ("basic" .. "popsmash").
extern const float AIComboWeights[kAIComboLevels][kAICombos];
// Special-move requests 1..6: the pressed action and the held one (30 none); row 0 unused.
extern const int32_t AISpecialMoveButtons[7][2];

class CAIBaseAttackHandler : public IAIAttackHandler
{
  public:
    CAIBaseAttackHandler() = default;
    bool Think(uint32_t*, SActorControl*) override { return true; }
    void Reset() override {}
    bool IsFree() override { return true; }
    // Presses a power the brain chooses for the target's distance; true when it pressed.
    bool TryPower(uint32_t* actor, SActorControl* control) override;
    bool TryPowerWhenDue(uint32_t* actor, SActorControl* control) override;
    void SetBrain(CActorAIDecision* brain) override { mBrain = brain; }
    bool IsComboActive() override { return false; }
    void RequestAttack(int32_t request) override { mAttackRequest = request; }
    bool IsEnabled() override { return true; }
    int32_t IsRanged() override { return 0; }
    bool TryReturnToFollowPoint() override;
    void ArmPowerShot(float) override {}
    bool GetEngageDistance(float&, float, CActor*) override { return false; }
    bool ShouldHoldBack(float, CActor*) override { return false; }
    void SetHoldBack(bool on) override { mFlags = uint8_t(on ? (mFlags | 2u) : (mFlags & ~2u)); }
    void ClearWaiting() override {}
    // Levels 0..6 only; any other level keeps the current one.
    void SetComboLevel(int32_t level) override;
    void SetStyleVariant(int32_t variant) override { mStyleVariant = variant; }
    bool AssistLeader(uint32_t* actor, SActorControl* control, bool keepOwnTarget) override;
    bool IsGrabbing() override { return false; }
    void SetAimPoint(const SVec3&) override {}
    void OnHitLanded(CActor*) override {}
    void LeaveCover() override;
    void SetGuardTime(float time) override { mGuardTime = time; }
    void SetWaiting(bool on) override;
    void SetShotAimPoint(const SVec3&) override {}
    bool IsWaiting() override { return (mFlags & 1u) != 0; }

    virtual bool CanSpendEnergy(CActor* actor);
    virtual bool SpreadAttackers(CActor* actor, CActor* target);
    virtual void FaceTargetForChain(int32_t action);
    virtual bool TryTimedGuard(SActorControl* control);

    // The acting actor, the target actor and (with `object`) a target that is another
    // physical entity; true when the target is alive.
    bool ResolveActors(const uint32_t* actor, CActor*& acting, CActor*& target, CPhysicalEntity** object);

    CActorAIDecision* GetBrain() const { return mBrain; }
    int32_t GetComboLevel() const { return mComboLevel; }
    int32_t GetStyleVariant() const { return mStyleVariant; }
    int32_t GetAttackRequest() const { return mAttackRequest; }
    uint8_t GetFlags() const { return mFlags; }
    float GetWeightSum() const { return mWeightSum; }
    float GetGuardTime() const { return mGuardTime; }

  protected:
    // Whether the acting actor may press a button now (not while invulnerable, unless the
    // brain allows it for an actor with a known weapon).
    bool MayPress(CActor* acting) const;

    CActorAIDecision* mBrain = nullptr;
    int32_t mAttackRequest = -1;
    int32_t mComboLevel = 2;
    int32_t mStyleVariant = 0;
    uint8_t mFlags = 0;
    float mWeightSum = 1.0f;
    float mGuardTime = 0.0f;
};

class CAIStandardAttackHandler : public CAIBaseAttackHandler
{
  public:
    CAIStandardAttackHandler() { mHandlerFlags = 2u; }
    bool Think(uint32_t* actor, SActorControl* control) override;
    bool IsFree() override { return mGrabStep == 0; }
    bool IsComboActive() override { return mComboActive != 0; }
    void ClearWaiting() override { mFlags = uint8_t(mFlags & ~1u); }
    bool IsGrabbing() override { return mGrabStep > 0; }
    bool GetEngageDistance(float& out, float distance, CActor* leader) override;
    bool ShouldHoldBack(float distance, CActor* leader) override;
    void SetCombo(int32_t combo);
    // The weighted pick over the current level's row: the combo, or -1 for none.
    int32_t PickCombo(float draw) const
    {
        return PickComboFrom(AIComboWeights[mComboLevel], mWeightSum, draw);
    }
    // The first combo whose running sum of the row exceeds draw x sum; -1 when none does.
    static int32_t PickComboFrom(const float (&row)[kAICombos], float sum, float draw);

    int32_t GetGrabStep() const { return mGrabStep; }
    int32_t GetComboIndex() const { return mComboIndex; }
    int32_t GetComboStep() const { return mComboStep; }
    int32_t GetPowerRepeats() const { return mPowerRepeats; }
    uint8_t GetHandlerFlags() const { return mHandlerFlags; }
    float GetGrabDeadline() const { return mGrabDeadline; }

  protected:
    // One step of the grab sequence; true while a grab runs after it.
    void GrabStep(CActor* acting, CActor* target, SActorControl* control);
    // Starts the combo and presses its first button.
    void StartCombo(int32_t combo, CActor* acting, SActorControl* control);
    // The think's target (the target object, else the target actor); null, and no combo,
    // when the actors cannot be resolved.
    CPhysicalEntity* ResolveThinkTarget(uint32_t* actor, CActor*& acting, CActor*& target, CPhysicalEntity*& object);
    // The closing of a think: the attack notice, the pause, the orders or help check.
    bool CloseThink(CActor* acting, CActor* target, bool targetIsActor, SActorControl* control);

    int32_t mGrabStep = 0;
    float mGrabDeadline = 0.0f;
    float mGrabTimer = 0.0f;
    uint8_t mSpare[8] = {};
    uint8_t mComboActive = 0;
    int32_t mComboStep = 0;
    int32_t mComboLength = 0;
    const int32_t* mComboButtons = nullptr;
    int32_t mComboIndex = 0;
    int32_t mPowerRepeats = 0;
    uint8_t mHandlerFlags = 0;
};

// A shooter that keeps its distance: it fires only inside a band of distances and with a
// clear line of fire.
class CAIEnemyRangedAttackHandler : public CAIStandardAttackHandler
{
  public:
    int32_t IsRanged() override { return 1; }
    bool TryPowerWhenDue(uint32_t* actor, SActorControl* control) override;
    // 60 to the attack range less 80 (the whole range while flying or swimming).
    static bool InFiringBand(float distance, float attackRange, bool flyingOrSwimming);
};

class CAIEnemyGunAttackHandler final : public CAIEnemyRangedAttackHandler
{
  public:
    // Repeats its power smash.
    CAIEnemyGunAttackHandler() { mHandlerFlags = uint8_t(mHandlerFlags | 4u); }
    void SetPowerRepeats(int32_t n) { mPowerRepeats = n; }
};

// Fires only from afar (60 to 400 units) and with enough energy.
class CAIArtilleryAttackHandler : public CAIStandardAttackHandler
{
  public:
    // Ranged when one of the brain's usable powers reaches beyond 99 units.
    int32_t IsRanged() override;
    bool TryPowerWhenDue(uint32_t* actor, SActorControl* control) override;
    // 60 to 400 and within the attack range; a hero in melee mode not nearer than 110.
    static bool InFiringBand(float distance, float attackRange, bool heroSide, bool meleeMode);
};

// The robot enemy: turns in place, blocks and counters, and turns on a player's hero.
class CAIWardrixAttackHandler final : public CAIArtilleryAttackHandler
{
  public:
    int32_t IsRanged() override { return 1; }
    bool Think(uint32_t* actor, SActorControl* control) override;
    bool TryPowerWhenDue(uint32_t* actor, SActorControl* control) override;
    // Turns in place unless its character is an advanced model.
    void SetBrain(CActorAIDecision* brain) override;
    uint8_t TurnsInPlace() const { return mTurnInPlace; }
    float GetFacingTime() const { return mFacingTime; }
    int32_t GetBlockStep() const { return mGrabStep; }

  private:
    // One step of the block sequence; true while it runs.
    bool BlockStep(CActor* acting, CActor* target, CPhysicalEntity* object, SActorControl* control);
    float NextBlockTime() const;
    void SetNextBlockTime(float time);

    float mFacingTime = 0.0f;
    float mNextRetargetTime = 0.0f;
    uint8_t mTurnInPlace = 1;
};

// A flyer that keeps a fixed height over the ground instead of using the navigation grid.
class CAIFlyNoNavAttackHandler final : public CAIStandardAttackHandler
{
  public:
    int32_t IsRanged() override { return 0; }
    bool Think(uint32_t* actor, SActorControl* control) override;
    bool TryPowerWhenDue(uint32_t* actor, SActorControl* control) override
    {
        return CAIBaseAttackHandler::TryPowerWhenDue(actor, control);
    }
};

// Hits and flees once a hit lands; no two of them power-smash within 1 s of each other.
class CAIHitAndRunAttackHandler final : public CAIEnemyRangedAttackHandler
{
  public:
    bool Think(uint32_t* actor, SActorControl* control) override;
    void OnHitLanded(CActor* victim) override;
    bool IsFleeing() const { return mFleeing != 0; }
    float GetNextSmashTime() const { return mNextSmashTime; }

  private:
    float mNextSmashTime = 0.0f;
    uint8_t mFleeing = 0;
};

class CAITeleporterAttackHandler final : public CAIEnemyRangedAttackHandler
{
  public:
    CAITeleporterAttackHandler();
    bool Think(uint32_t* actor, SActorControl* control) override;
    int32_t GetAttackCount() const { return mAttackCount; }
    uint8_t GetTeleportFlags() const { return mTeleportFlags; }
    float GetNextTeleportTime() const { return mNextTeleportTime; }
    // Where the last teleport asked to go.
    const SVec3& GetTeleportDestination() const { return mDestination; }

  private:
    uint8_t mTeleportFlags = 0;
    int32_t mTeleportRate = 3;
    float mNextTeleportTime = 0.0f;
    float mLastTeleportTime = 0.0f;
    int32_t mAttackCount = 3;
    SVec3 mDestination = {0.0f, 0.0f, 0.0f};
};

// No two shade wings shoot within 1 s of each other; a shooter-only one does nothing close up.
class CAIShadesWingAttackHandler final : public CAIEnemyRangedAttackHandler
{
  public:
    // One draw of the synchronised stream decides whether it only shoots.
    CAIShadesWingAttackHandler();
    bool Think(uint32_t* actor, SActorControl* control) override;
    bool TryPowerWhenDue(uint32_t*, SActorControl*) override { return false; }
    void SetShooterOnly(bool on) { mShooterOnly = on ? 1 : 0; }
    bool IsShooterOnly() const { return mShooterOnly != 0; }

  private:
    float mNextShotTime = 0.0f;
    uint8_t mShooterOnly = 0;
};

// The hero side's ranged fighter: powers at range, melee close up, armed power shots.
class CAIRangedAttackHandler final : public CAIBaseAttackHandler
{
  public:
    int32_t IsRanged() override { return 1; }
    bool Think(uint32_t* actor, SActorControl* control) override;
    bool TryPowerWhenDue(uint32_t* actor, SActorControl* control) override;
    void Reset() override {}
    void ArmPowerShot(float chance) override
    {
        mPowerShotChance = chance;
        mPowerShotArmed = 1;
    }
    void SetAimPoint(const SVec3& point) override;
    void SetShotAimPoint(const SVec3& point) override { SetAimPoint(point); }
    // Asks the armed power shot by chance; true when it asked it.
    bool TryPendingPowerShot(SActorControl* control);
    float GetPowerShotChance() const { return mPowerShotChance; }
    bool IsPowerShotArmed() const { return mPowerShotArmed != 0; }

  private:
    float mPowerShotChance = 0.0f;
    uint8_t mPowerShotArmed = 0;
};

// Storage big enough for any attack handler.
constexpr size_t kAttackHandlerStorage = 160;
