// The game entity: an action entity with a body. It owns a model drawn in the zone that
// follows its origin and angles, a local box and scale, velocities, an owner, a
// description and a hint icon, render effects with tint, alpha, fades and a spin, a
// model animation and a motion path, and the list of powerups attached to it.
#pragma once
#include <cstdint>

#include "entities/ActionEntity.h"
#include "entities/PowerupHooks.h"
#include "gap/Math.h"
#include "render/Model.h"

class IModel;
class IMotionPath;
class CStaticQuery;
struct SCollisionHit;
class IPowerupDescriptions;

struct EClearOwner
{
};
struct EMoveOne
{
};
struct EHaltOne
{
};
struct EFade
{
};
struct EMoveModel
{
};
struct ESettle
{
};

// Flag bits this class adds to those of its bases.
enum EGameEntityFlag : int
{
    kFlagTargetLockable = 23,
    kFlagSpinnable = 25,
};

// The box around the eight corners of the box lo..hi transformed by m: the same box that
// transforming each corner with m.transformPoint gives.
SBox TransformedBox(const Gap::Math::igMatrix44f& m, const SVec3& lo, const SVec3& hi);

class CGameEntity : public CActionEntity
{
  public:
    static CEntityFactory<CGameEntity, CActionEntity> s_factory;
    // Within 480 units the model catches up with the origin; beyond it jumps there.
    static constexpr float kCatchUpJumpSquared = 230400.0f;
    static constexpr float kDefaultStepInterval = 0.05f;
    // The asset pool value meaning the entity's own pool.
    static constexpr uint32_t kOwnPool = 24;

    enum EState1 : uint8_t
    {
        kS1DetachedActor = 1u << 0,
        kS1CatchUpScheduled = 1u << 1,
        kS1MovingToTarget = 1u << 2,
        kS1PathIgnore = 1u << 3,
        kS1AnimStartOn = 1u << 4,
        kS1AnimReverse = 1u << 5,
        kS1ActTogglesAnim = 1u << 6,
        kS1BoxCollision = 1u << 7,
    };
    enum EState2 : uint8_t
    {
        kS2QuickUse = 1u << 0,
        kS2Telekinesis = 1u << 1,
        kS2BoxRaised = 1u << 2,
        kS2SpinPossible = 1u << 3,
        kS2SpinHeld = 1u << 4,
        kS2SpinFits = 1u << 5,
    };
    enum EState3 : uint8_t
    {
        kS3NoKillZ = 1u << 0,
        kS3ModelAttached = 1u << 1,
        kS3NoDistanceCull = 1u << 2,
        kS3NoShadow = 1u << 3,
        kS3Charged = 1u << 4,
        kS3HideLayer0WhileFading = 1u << 5,
        kS3PowerupFxCycling = 1u << 6,
        kS3PowerupFxDisplay = 1u << 7,
    };

    CGameEntity(uint32_t handle, const char* name, IEntityDef* def, const SVec3& origin, const SVec3& angles);
    ~CGameEntity() override;

    // Root and action entity operations.
    IEntityFactory* GetFactory() const override { return &s_factory; }
    bool SaveState(EntityStateRecord& record) override;
    bool LoadState(const EntityStateRecord& record) override;
    const char* GetTypeName() const override { return "gameent"; }
    void SetOrigin(const SVec3& origin) override;
    void GetEffectOrigin(SVec3& out) const override { out = m_vModelPosition; }
    void GetModelOrigin(SVec3& out) const override { out = m_vModelPosition; }
    void GetCenter(SVec3& out) const override;
    void GetHalfExtents(SVec3& out) const override;
    void GetModelOffset(SVec3& out) const override;
    void GetModelAngles(SVec3& out) const override { out = m_vModelAngles; }
    float GetScale() const override { return m_fScale; }
    void SetAngles(const SVec3& angles) override;
    // Places the entity at the angles: its model takes them at once, with no catch-up turn.
    void SetOrientation(const SVec3& angles);
    void SetOriginAndAngles(const SVec3& origin, const SVec3& angles) override;
    SBox GetLocalBounds() const override { return m_localBox; }
    void UpdateBounds() override;
    int32_t GetBodyKind() const override;
    // Final: UpdateBounds takes the transform's inputs to be the scale, angles and origin.
    void GetCollisionTransform(Gap::Math::igMatrix44f& out) const final;
    // Scale, then the rotation of the angles, then the origin.
    void GetTransform(Gap::Math::igMatrix44f& out) const override { CGameEntity::GetCollisionTransform(out); }
    // Shows or hides the entity with its model and hint icon.
    void SetVisible(bool visible) override;
    // The support moved: unless removed with it, the entity takes a move step at once.
    void OnSupportMoved(CEntity* support) override;
    bool Act(CEntity* activator, bool silent, CEntity* cause) override;
    void Enable() override;
    void Disable() override;
    float GetLoopFxScale() const override { return m_fScale; }

    // Movement (GameEntityMove.cpp).
    virtual bool TimedUpdate(float delay, bool force);
    // A body just spawned (or let go) starts moving: its move step runs at the next pass.
    // The factor is the strength a spawn gives; a projectile keeps it, a plain body needs
    // none to move.
    void Wake(float) { TimedUpdate(0.0f, true); }
    virtual void Halt();
    // True while the scheduled move step is not yet due.
    virtual bool IsMoveScheduled() const;
    void SetVelocity(const SVec3& velocity);
    void SetAngularVelocity(const SVec3& velocity);
    const SVec3& GetVelocity() const { return m_vVelocity; }
    const SVec3& GetAngularVelocity() const { return m_vAngularVelocity; }
    virtual void SetLocalBox(const SVec3& minimum, const SVec3& maximum);
    // The name the zone spawn loop uses for SetLocalBox.
    void SetBounds(const SVec3& minimum, const SVec3& maximum) { SetLocalBox(minimum, maximum); }
    virtual void SetScale(float scale);
    void AddAngularVelocity(const SVec3& velocity);
    virtual bool ScheduleHalt(float delay);
    // Sweeps and moves (GameEntityMove.cpp). Move answers the fraction of the delta moved.
    virtual float Move(const SVec3& offset, const SVec3& angles, CStaticQuery* query);
    virtual float MoveBy(const SVec3& offset, CStaticQuery* query);
    virtual float TestMove(const SVec3& delta);
    // Trial moves take the entity out of the other's bounds (GameEntityClearance.cpp);
    // false when no trial was free.
    bool MoveClearOf(CEntity* other);
    // One step's mover; answers the away direction of what the sweep hit (zero for none).
    virtual SVec3 MoveWithGravity(const SVec3& offset, const SVec3& angles, float seconds);
    // True when a step of the offset only turns the entity where it rests on its support.
    bool OnlyTurnsInPlace(const SVec3& offset);
    bool SweepMove(const SVec3& start, const SVec3& delta, SVec3& allowed, SVec3& away, uint32_t& hitEntity,
                   CStaticQuery* query, SVec3* normal = nullptr, SVec3* contact = nullptr,
                   SCollisionHit* hitOut = nullptr);
    virtual void PrepareSweepQuery(CStaticQuery*) {}
    virtual void PushOutOf(CEntity* other);
    virtual uint32_t& GetRecentAttacker(uint32_t& out, float window);
    virtual uint32_t* GetCreditRef();
    virtual void OnFellOut(bool) {}
    bool ProbeGround();
    // Refreshes the physics state after the entity was put somewhere: its ground and its
    // place in the world grid.
    void UpdatePhysics();
    // The interval of the timed update (a carried object updates every frame).
    void SetStepInterval(float seconds) { m_fStepInterval = seconds; }
    float GetStepInterval() const { return m_fStepInterval; }
    void SetGroundInfo(float height, const SVec3& normal, const uint8_t* surface);
    void KillByFall();
    void RaiseBoxTop();
    void LowerBoxTop();
    void OnSpawned() override;
    void DropToFloor(int32_t level) override;
    // Placement by its other names: SetFacing is SetAngles, SetOriginAndFacing is
    // SetOriginAndAngles, PlaceAtFacing is Teleport, PlaceFacing is SetAnglesNow, MoveToFacing
    // is MoveToPose and MoveAndTurnOverTime is MoveToPoseOverTime.
    // Move targets; each signal may be empty.
    virtual void MoveTo(const SVec3& position, const char* signal, float positionTolerance);
    virtual void MoveToPose(const SVec3& position, const SVec3& angles, const char* signal,
                            float positionTolerance, float angleTolerance);
    virtual void MoveOverTime(const SVec3& position, float duration, const char* signal,
                              float positionTolerance);
    virtual void MoveToPoseOverTime(const SVec3& position, const SVec3& angles, float duration,
                                    const char* signal, float positionTolerance, float angleTolerance);
    virtual void TurnOverTime(const SVec3& angles, float duration, const char* signal, float angleTolerance);
    virtual bool HasReachedMoveTarget();
    bool HasMoveTarget() const;
    const SVec3& GetMoveTargetPosition() const { return m_vMoveTargetPosition; }
    float GetHeightAboveGround() const { return m_fHeightAboveGround; }
    const SVec3& GetGroundNormal() const { return m_vGroundNormal; }
    uint8_t GetGroundMaterial() const { return m_uGroundMaterial; }
    float GetBoxArea() const { return m_fBoxArea; }
    float GetLastStepTime() const { return m_fLastStepTime; }
    uint32_t GetLastAttackId() const { return m_uLastAttackId; }
    void SetLastAttackId(uint32_t id) { m_uLastAttackId = id; }
    void SetMaterial(uint8_t material) { m_uMaterial = material; }

    // Model (GameEntityModel.cpp).
    bool LoadModel(const char* name, uint32_t pool);
    virtual bool ApplySkin(const char* name, uint32_t pool);
    void SetModelInstance(IModel* model);
    // Gives the model up to the caller without releasing it; the entity holds none after.
    IModel* TakeModelInstance()
    {
        IModel* model = m_pModel;
        m_pModel = nullptr;
        return model;
    }
    virtual void ReleaseModelInstance();
    // A model exists, is valid and has a scene.
    virtual bool HasModel() const;
    CSafePtr<IModel>* GetModelRef() { return &m_pModel; }
    IModel* GetModel() const { return m_pModel; }
    virtual void GetModelMatrix(Gap::Math::igMatrix44f& out) const;
    // Scale, the entity's angles and the model position, without the spin.
    void GetModelTransform(Gap::Math::igMatrix44f& out) const;
    virtual void PushModelTransform();
    virtual bool ScheduleModelCatchUp(float delay);
    virtual void BlendStoredPosition(bool withAngles);
    virtual void SetOriginNow(const SVec3& position);
    virtual void Teleport(const SVec3& position, const SVec3& angles);
    virtual void SetAnglesNow(const SVec3& angles);
    virtual bool AttachModelToEntity(uint32_t entity, int32_t bone, const SVec3& offset, const SVec3& angles,
                                     const char* nodeName, bool flag);
    virtual void AttachModelToPlayfield();
    // The model's marker of the name at the game time, in model space or (world) placed
    // by the model's matrix; false without a scene or such a marker.
    bool FindModelMarker(const char* name, Gap::Math::igMatrix44f& out, bool world) const;
    // Hangs the entity on another game entity: at the other model's marker of the name
    // (the entity is placed at the marker and its model takes the marker's matrix), or,
    // without a name, on the bone of the index (AttachModelToEntity). False when the other
    // is no game entity with a model, or has no such marker, or without a name or bone.
    bool ComputeAttachPoint(uint32_t other, int32_t index, const char* marker);
    const SVec3& GetModelPosition() const { return m_vModelPosition; }

    // Model animation and motion paths (GameEntityModel.cpp).
    void ApplyAnimState();
    void StartModelAnim(float offset);
    void StopModelAnim(bool flag);
    void ReverseModelAnim();
    bool IsModelAnimPlaying() const;
    bool IsAnimating() const;
    bool LoadMotionPath(const char* name, const char* arrivalSignal);
    bool StartMotionPath(bool fromCurrentPosition, bool reverse);
    void StopMotionPath();
    bool IsOnMotionPath();
    bool HasMotionPath() const { return m_pMotionPath != nullptr; }

    // Render effects, fades, visibility and spin (RenderEffects.cpp).
    uint32_t UpdateModel(uint32_t setBits, uint32_t clearBits);
    void SetAlpha(float alpha);
    virtual void OnAlphaChanged() {}
    void FadeIn(float ramp, float delay);
    void FadeOut(float ramp, float delay);
    void FadeFor(float delay, float duration, float minimum, float ramp);
    void HoldFade(bool hold, float minimum, float ramp);
    virtual bool ScheduleFade(float delay);
    virtual void CancelFade();
    void SetVisibleFlag(bool visible, bool apply);
    void RefreshVisibleFlag();
    void StartSpin(float speed, const SVec3* direction, bool resetAngles, bool hold);
    void StopSpin(bool atOnce, bool force);
    bool IsSpinning() const;
    // The shake (GameEntityShake.cpp): the model swings along a direction about where the
    // entity is, fading out over a timed shake; a duration of 0 or less shakes until
    // stopped. A start within 0.3 s of the last one is refused while that one still runs;
    // without a direction a random one is drawn.
    void StartShake(float amplitude, float duration, const SVec3* direction);
    // At once, or letting a timed shake run out (an endless one then ends within 0.3 s).
    void StopShake(bool atOnce);
    bool IsShaking() const;
    // Where the shake has the model now, relative to its unshaken place.
    SVec3 GetShakeOffset() const;
    float GetShakeStart() const { return m_fShakeStart; }
    float GetShakeEnd() const { return m_fShakeEnd; }
    uint32_t GetRenderEffects() const { return m_uRenderEffects; }
    uint32_t GetTint() const { return m_uTint; }
    float GetBaseAlpha() const { return m_fBaseAlpha; }
    float GetFadeFactor() const { return m_fFadeFactor; }
    const SVec3& GetSpinAxis() const { return m_vSpinAxis; }
    float GetTiltAngle() const { return m_fTiltAngle; }
    float GetSpinStart() const { return m_fSpinStart; }
    float GetSpinEnd() const { return m_fSpinEnd; }
    // Actors answer whether burning leaves them unchanged.
    virtual bool IsBurningExempt() const { return false; }

    // Owner, description, hints and team switch (EntityOwner.cpp).
    void ClearOwnerAfter(float delay);
    // Cancels a pending clearing of the owner.
    void CancelClearOwner() { m_clearOwnerEvent.Cancel(); }
    bool IsClearOwnerPending() const { return m_clearOwnerEvent.IsPending(); }
    void SetHintType(uint8_t type);
    void RegisterHint();
    void WithdrawHint();
    // After an activation: use, talk, important talk, objective-hide, held and 11 end.
    void ClearOneShotHint();
    virtual bool UpdateTeamSwitch();
    uint32_t GetOwner() const { return m_uOwner; }
    void SetOwner(uint32_t owner) { m_uOwner = owner; }
    handle_str<3> GetDescription() const { return m_description; }
    handle_str<3> GetPendingOwnerName() const { return m_pendingOwner; }
    uint8_t GetHintType() const { return m_uHintType; }

    // Powerup and combat-node hooks (PowerupHooks.cpp).
    virtual bool SchedulePowerupEffect(const SPowerupHandle& effect, bool force);
    virtual bool ScheduleAttachPowerup(const SPowerupHandle& definition, uint32_t value, uint64_t source,
                                       bool flag, float delay);
    virtual bool ScheduleDetachPowerup(const SPowerupHandle& attached, float delay);
    virtual int32_t ScheduleDetachPowerupsByName(const char* name, float delay);
    virtual void DispatchPowerupTrigger(int32_t trigger, const SPowerupHandle& argument, uint32_t a,
                                        uint32_t b, uint32_t c, const SPowerupTriggerArgs* args = nullptr);
    virtual bool DescribePowerups(int32_t ignored, SPowerupDescriptionList& out);
    void ResetPowerupList();
    // Removes every attached powerup while the entity is still whole.
    void OnWorldRemove() override;
    bool PostCombatNodeTrigger(ICombatNodeTriggers* node, int32_t kind, uint32_t target, float delay);
    SPowerupHandle& GetPowerupListRef() { return m_powerupList; }
    const SPowerupHandle& GetPowerupListRef() const { return m_powerupList; }
    // The attributes (0..105) that the attached powerups' affecters touch, one bit each.
    uint64_t* GetAffectSet() { return m_auAffectSet; }
    const uint64_t* GetAffectSet() const { return m_auAffectSet; }
    COnlyOneEventBase* GetPowerupTickEvent() { return &m_powerupTickEvent; }
    COnlyOneEventBase* GetPowerupCycleEvent() { return &m_powerupCycleEvent; }
    bool ArmPowerupTick(float delay);
    bool ArmPowerupFxCycle(float delay);

    uint8_t GetState1() const { return m_uState1; }
    // Whether a timed move or turn runs; an entity placed by hand drops it.
    bool IsMovingToTarget() const { return (m_uState1 & kS1MovingToTarget) != 0; }
    void ClearMovingToTarget() { m_uState1 = static_cast<uint8_t>(m_uState1 & ~kS1MovingToTarget); }
    uint8_t GetState2() const { return m_uState2; }
    uint8_t GetState3() const { return m_uState3; }
    void SetState3Bit(uint8_t bit, bool on) { m_uState3 = on ? (m_uState3 | bit) : (m_uState3 & ~bit); }
    // The path-ignore bit that scripts switch (the path grid is told by the caller).
    void SetPathIgnore(bool on)
    {
        m_uState1 = static_cast<uint8_t>(on ? (m_uState1 | kS1PathIgnore) : (m_uState1 & ~kS1PathIgnore));
    }
    float GetAnimStartTime() const { return m_fAnimStartTime; }
    float GetNavHeightAdjustment() const { return m_fNavZAdjust; }
    uint8_t GetMaterial() const { return m_uMaterial; }
    // The byte of the entity's material and its attacker handle (the shared none handle;
    // actors answer their own).
    virtual const uint8_t* GetMaterialRef() const { return &m_uMaterial; }
    virtual const uint32_t* GetAttackerRef() const
    {
        static const uint32_t s_uNone = 0;
        return &s_uNone;
    }

    // Event executors.
    void OnEvent(const EClearOwner&);
    void OnEvent(const EMoveOne&);
    void OnEvent(const EHaltOne&);
    void OnEvent(const EFade&);
    void OnEvent(const EMoveModel&);
    // The settle drops the entity to the floor; an actor's drop checks for its death first.
    void OnEvent(const ESettle&) { DropToFloor(3); }
    void OnEvent(const EAttachedPowerup&);
    void OnEvent(const ECyclingPowerupFx&);
    void OnEvent(const EAttachPowerup&, const TPowerupHandleOverride& args);
    void OnEvent(const EDetachPowerup&, const SPowerupHandle& attached);
    void OnEvent(const EAttachedPowerupEffect&, const SPowerupHandle& effect);
    void OnEvent(const ECombatNodeTrigger&, const SCNEventArgs& args);

  protected:
    void ReadGameKeys(IEntityDef* def);
    void SetFlag(int bit, bool on);
    void ApplyTint();
    void FixSpinAxis(const SVec3& direction);
    void SampleMotionPath();
    // Below the kill height: kills or removes the entity and may hold the position.
    void ApplyKillHeight(SVec3& position);
    // Whether ApplyKillHeight acts on a position.
    static bool IsBelowKillHeight(const SVec3& position);
    // SetAngles without the origin commit that follows it.
    void TurnModelTo(const SVec3& angles);
    // An over-time move without time: straight to the move target, then the arrival.
    void ArriveNow();

    COnlyOneEvent<CGameEntity, EClearOwner> m_clearOwnerEvent;
    COnlyOneEvent<CGameEntity, EMoveOne> m_moveEvent;
    COnlyOneEvent<CGameEntity, EHaltOne> m_haltEvent;
    COnlyOneEvent<CGameEntity, EFade> m_fadeEvent;
    COnlyOneEvent<CGameEntity, EAttachedPowerup> m_powerupTickEvent;
    COnlyOneEvent<CGameEntity, ECyclingPowerupFx> m_powerupCycleEvent;
    SVec3 m_vVelocity;
    SVec3 m_vAngularVelocity;
    SVec3 m_vStepVelocity;
    SVec3 m_vStepAngularVelocity;
    float m_fLastStepTime;
    float m_fStepInterval;
    SBox m_localBox;
    handle_str<3> m_description;
    handle_str<3> m_pendingOwner;
    uint32_t m_uOwner;
    handle_str<0> m_arrivalSignal;
    float m_fScale;
    float m_fNavZAdjust;
    IMotionPath* m_pMotionPath;
    float m_fPathStart;
    SVec3 m_vPathBasePosition;
    SVec3 m_vPathBaseAngles;
    float m_fBaseAlpha;
    float m_fFadeStart;
    float m_fFadeDuration;
    float m_fFadeMinimum;
    float m_fFadeRamp;
    float m_fFadeFactor;
    uint32_t m_uTint;
    CSafePtr<IModel> m_pModel;
    SVec3 m_vModelPosition;
    SVec3 m_vModelAngles;
    float m_fAnimStartTime;
    SPowerupHandle m_powerupList;
    uint64_t m_auAffectSet[2] = {};
    SVec3 m_vSpinAxis;
    float m_fSpinSpeed;
    float m_fSpinStart;
    float m_fSpinEnd;
    float m_fTiltAngle;
    SVec3 m_vTiltAxis;
    SVec3 m_vShakeDirection = {0.0f, 0.0f, 1.0f};
    float m_fShakeAmplitude = 0.0f;
    float m_fShakeStart = -1.0f;
    float m_fShakeEnd = -1.0f;
    float m_fBoxArea;
    uint32_t m_uRenderEffects;
    uint8_t m_uHintType;
    uint8_t m_uMaterial;
    uint8_t m_uState1;
    uint8_t m_uState2;
    uint32_t m_uDominantSpinAxis;
    uint8_t m_uState3;
    SVec3 m_vMoveTargetPosition;
    SVec3 m_vMoveTargetAngles;
    float m_fMovePositionTolerance;
    float m_fMoveAngleTolerance;
    float m_fHeightAboveGround;
    SVec3 m_vGroundNormal;
    uint8_t m_uGroundMaterial;
    uint32_t m_uLastAttackId;
};

// The move step's friction: out = v scaled down by max(s, minimum speed) x factor x
// seconds of its speed s, never below zero.
void ApplyFriction(SVec3& out, const SVec3& v, float factor, float minimumSpeed, float seconds);
// The floor a resting entity lays on the navigation grid: its box top, 20 units wider.
void GetNavFloorCorners(const CGameEntity& entity, SVec3& low, SVec3& high);
// "None" for a move target: the smallest positive normal float in each component.
SVec3 NoMoveTarget();
// The zone's kill height: one value for every caller, -1e30 when no zone set one.
float GetKillZ();

CGameEntity* ToGameEntity(CEntity* entity);
CGameEntity* GetGameEntity(uint32_t handle);
// The model pointer of the game entity of the handle, or a shared empty pointer.
CSafePtr<IModel>* GetEntityModelRef(uint32_t handle);
// The path "models/<name>" (the name as it is when it starts with "models/" in any
// case), cut to 255 characters.
void BuildModelPath(const char* name, char (&out)[256]);
