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

class CAIEnemyRangedAttackHandler : public CAIStandardAttackHandler
{
  public:
    int32_t IsRanged() override { return 1; }
};

class CAIEnemyGunAttackHandler final : public CAIEnemyRangedAttackHandler
{
  public:
    // Repeats its power smash.
    CAIEnemyGunAttackHandler() { mHandlerFlags = uint8_t(mHandlerFlags | 4u); }
    void SetPowerRepeats(int32_t n) { mPowerRepeats = n; }
};

class CAIArtilleryAttackHandler : public CAIStandardAttackHandler
{
  public:
    // Ranged when one of the brain's usable powers reaches beyond 99 units.
    int32_t IsRanged() override;
};

class CAIWardrixAttackHandler final : public CAIArtilleryAttackHandler
{
  public:
    int32_t IsRanged() override { return 1; }
    // Turns in place unless its character is an advanced model.
    void SetBrain(CActorAIDecision* brain) override;
    uint8_t TurnsInPlace() const { return mTurnInPlace; }

  private:
    float mFacingTime = 0.0f;
    float mNextRetargetTime = 0.0f;
    uint8_t mTurnInPlace = 1;
};

class CAIFlyNoNavAttackHandler final : public CAIStandardAttackHandler
{
};

class CAIHitAndRunAttackHandler final : public CAIEnemyRangedAttackHandler
{
  private:
    float mNextSmashTime = 0.0f;
    uint8_t mFleeing = 0;
    float mUnusedA = -1.0f;
    float mUnusedB = -1.0f;
};

class CAITeleporterAttackHandler final : public CAIEnemyRangedAttackHandler
{
  public:
    CAITeleporterAttackHandler();
    int32_t GetAttackCount() const { return mAttackCount; }

  private:
    uint8_t mTeleportFlags = 0;
    int32_t mTeleportRate = 3;
    int32_t mKept = 0;
    float mNextTeleportTime = 0.0f;
    float mLastTeleportTime = 0.0f;
    int32_t mAttackCount = 3;
    int32_t mNextAttack = 0;
};

class CAIShadesWingAttackHandler final : public CAIEnemyRangedAttackHandler
{
  public:
    // One draw of the synchronised stream decides whether it only shoots.
    CAIShadesWingAttackHandler();

  private:
    float mNextShotTime = 0.0f;
    uint8_t mShooterOnly = 0;
};

class CAIRangedAttackHandler final : public CAIBaseAttackHandler
{
  public:
    int32_t IsRanged() override { return 1; }
    void Reset() override;

  private:
    float mFireCycle[4] = {0.0f, 0.6f, 100.0f, 1.0f};
    float mPowerShotChance = 0.0f;
    uint8_t mPowerShotArmed = 0;
};

// Storage big enough for any attack handler.
constexpr size_t kAttackHandlerStorage = 160;
