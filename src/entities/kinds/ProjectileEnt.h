// The projectile: the flying missile of the game, straight, homing, lobbed, bouncing,
// sticking and exploding. Everything it adds to the physical entity lives in one record
// of a pool of 32; a projectile that got no record is inert and removes itself.
#pragma once
#include <cstdint>

#include "combat/AttackInfo.h"
#include "gap/Math.h"
#include "entities/PhysicalEntity.h"

struct SCollisionHit;

struct EDetonate
{
};
struct EFxSpawnOnOther
{
};

struct SProjectileData
{
    // Flag bits, by byte.
    enum EFlag0 : uint8_t
    {
        kGroundDeathEvent = 0x01,
        kDieOnContact = 0x02,
        kExplodeOnContact = 0x04,
        kExplosionHitsFirstVictim = 0x08,
        kThreatRegistered = 0x10,
        kStopOnTileOrWorldOnly = 0x40,
        kPierce = 0x80,
    };
    enum EFlag1 : uint8_t
    {
        kHoming = 0x01,
        kHomeTarget = 0x02,
        kNoZHoming = 0x04,
        kOwnerNode = 0x08,
        kFinished = 0x10,
        kStopFxOnMovementStopped = 0x20,
        kLobbed = 0x40,
        kReorient = 0x80,
    };
    enum EFlag2 : uint8_t
    {
        kStickInTarget = 0x01,
        kStuck = 0x02,
        kHurtFriendlies = 0x04,
        kRetarget = 0x08,
        kAccelGiven = 0x10,
        kForceTargetSel = 0x20,
        kLaunchedFromScript = 0x40,
        kRandomTargets = 0x80,
    };
    enum EFlag3 : uint8_t
    {
        kDeflected = 0x01,
        kUseVictim = 0x02,
        kTornadoWander = 0x04,
        kTornadoWind = 0x08,
        kSteerable = 0x10,
        kReturning = 0x20,
        kTouched = 0x40,
        kOrbitOwner = 0x80,
    };
    enum EFlag4 : uint8_t
    {
        kNoDeathEventFromActorCol = 0x01,
        kSlideOnGround = 0x02,
    };

    uint32_t m_uHomingTarget = 0;
    uint32_t m_uLastVictim = 0;
    SAttackInfo m_direct;
    SAttackInfo m_explosion;
    float m_fExplodeRadius = 0.0f;
    uint32_t m_uExplodeFx = 0;
    handle_str<3> m_contactNode;
    float m_fBounce = 0.0f;
    int16_t m_sBouncesLeft = -1;
    float m_fFriction = 0.5f;
    uint32_t m_uTrailFx = 0;
    float m_fTrailSpacing = -1.0f;
    float m_fContactAnimSpeed = 1.0f;
    float m_fContactCountdown = -1.0f;
    int32_t m_iContactSound = -1;
    float m_fPostAnimLife = 1.0f;
    uint8_t m_uDeathSpawnCount = 1;
    uint8_t m_uDeathSpawnRandom = 0;
    uint8_t m_uDeathCombatEvent = 0;
    uint32_t m_uVictimFx = 0;
    int32_t m_iStuckBone = -1;
    // While stuck at a bone: the projectile's placement in that bone's space.
    Gap::Math::igMatrix44f m_stuckRelative = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    // The actor it is stuck in, by handle: a removed actor no longer resolves.
    uint32_t m_uStuckVictim = 0;
    uint8_t m_uVictimFxLevel = 0;
    uint8_t m_auFlags[5] = {kDieOnContact, kStopFxOnMovementStopped, kRetarget, 0, 0};
    SVec3 m_vOrbitAxis = {0.0f, 0.0f, 1.0f};
    float m_fOrbitAngle = 0.0f;
    float m_fOrbitSpeed = 600.0f;
    float m_fOrbitDistance = 50.0f;
    // The game time of the launch (the launcher sets it; the spawn time until then).
    float m_fLaunchTime = 0.0f;
    // The strength in the 16-bit percentage code (65533: 100).
    uint16_t m_uStrength = 65533;

    // Guided missiles: the target, the turn rate (radians per second), the cosine of the
    // half targeting cone, the first time a target may be chosen, the acceleration and the
    // speed cap, the window after launch for choosing, the time over which wandering gives
    // way to homing, and the farthest candidate.
    uint32_t m_uGuidedTarget = 0;
    float m_fMaxTurnRate = 3.14159265f;
    float m_fTargetingCone = 0.0f;
    float m_fTargetTime = 0.0f;
    int16_t m_sAcceleration = 300;
    int16_t m_sMaxSpeed = 600;
    // The definition named the guided missile's speed; the launcher leaves it.
    bool m_bOwnMaxSpeed = false;
    int16_t m_sTargetingWindow = 30;
    uint16_t m_uCrazyMovementTime = 0;
    int16_t m_sMaxTargetingDistance = 600;
    // Tornadoes: the pull radius, the heading to turn toward after a wall (unset while its
    // squared length is 0.01 or less) and when it last picked one.
    int16_t m_sTornadoRadius = 12;
    SVec3 m_vWanderHeading = {0.0f, 0.0f, 0.0f};
    float m_fLastWallTurn = 0.0f;

    bool Test(int byte, uint8_t bit) const { return (m_auFlags[byte] & bit) != 0; }
    void Set(int byte, uint8_t bit, bool on)
    {
        m_auFlags[byte] = static_cast<uint8_t>(on ? (m_auFlags[byte] | bit) : (m_auFlags[byte] & ~bit));
    }
};

// 32 records under pooled handles: slot i starts at handle 32 + i and each release adds 32.
class ProjectileDataPool
{
  public:
    static constexpr int32_t kCapacity = 32;
    static constexpr uint32_t kIndexMask = 31;

    // The record of a still valid handle, else a fresh one (its handle written back);
    // null when all are in use.
    static SProjectileData* Acquire(uint32_t& handle, uint32_t owner);
    static SProjectileData* Get(uint32_t handle);
    static bool IsValid(uint32_t handle);
    static void Release(uint32_t handle);
    static int32_t CountInUse();
};

class CProjectileEntity : public CPhysicalEntity
{
  public:
    static CEntityFactory<CProjectileEntity, CPhysicalEntity> s_factory;
    static constexpr float kStepInterval = 0.0167f;
    // A victim made so within this many seconds still counts as the same contact.
    static constexpr float kRepeatVictimTime = 0.5f;

    CProjectileEntity(uint32_t handle, const char* name, IEntityDef* def, const SVec3& origin,
                      const SVec3& angles);
    ~CProjectileEntity() override;

    IEntityFactory* GetFactory() const override { return &s_factory; }
    const char* GetTypeName() const override { return "projectileent"; }
    void OnSupportMoved(CEntity*) override;
    bool Act(CEntity* activator, bool silent, CEntity* cause) override;
    // The projectile's strength stands in for its scale.
    float GetScale() const override { return GetStrengthPercent(); }
    bool TimedUpdate(float delay, bool force) override;
    // One motion step; answers the normal of the last contact (zero for none).
    SVec3 MoveWithGravity(const SVec3& offset, const SVec3& angles, float seconds) override;
    // Shot down: it detonates instead of dying.
    bool HandleDeath() override;

    using CPhysicalEntity::OnContact;
    virtual void OnContact(CEntity* touched, const SCollisionHit* hit);
    virtual void Detonate(const SCollisionHit* hit);
    // With "deathcombatevent", the launcher's combat node (the direct attack's node of an
    // actor attacker) fires its event of that tag for the attacker.
    void FireDeathCombatEvent(const SCollisionHit* hit);
    virtual void OnStopped();
    virtual void ScheduleDetonate(float delay);

    bool HasAttackInfo() const { return m_pData != nullptr; }
    void SetAttackInfo(const SAttackInfo& attack);
    void SetExplodeAttackInfo(const SAttackInfo& attack);
    // A fan's second attack is the projectile's explosion attack.
    void SetSecondAttackInfo(const SAttackInfo& attack) { SetExplodeAttackInfo(attack); }
    void BuildDirectAttack(SAttackInfo& out) const;
    void BuildExplosionAttack(SAttackInfo& out) const;
    bool FacesVelocity() const;
    float GetStrengthPercent() const;
    void SetStrengthPercent(float percent);
    // A spawn's wake factor kept as the 16-bit fraction: 100 gives 65533, 0 (or less) 0,
    // any other value that value x 655.34 truncated (kept below the full mark).
    void SetWakeFraction(float value) { SetStrengthPercent(value); }
    void SetHomingTarget(uint32_t handle);
    void SetLaunchTime(float time)
    {
        if (m_pData) m_pData->m_fLaunchTime = time;
    }

    void OnEvent(const EDetonate&) { Detonate(nullptr); }
    void OnEvent(const EFxSpawnOnOther&) { OnFxSpawnOnOther(); }
    void OnFxSpawnOnOther();

    SProjectileData* GetData() const { return m_pData; }
    uint32_t GetDataHandle() const { return m_uDataHandle; }
    float GetDetonateDue() const { return m_detonateEvent.GetPendingTime(); }

  protected:
    void ReadDefinition(IEntityDef* def);
    // Steers toward the homing target.
    void Home();
    // Circles the owner; false when it did not move the projectile.
    bool UpdateOrbit();
    void PlayTrail(const SVec3& from, const SVec3& to);
    void EndVictimEffect();
    void Finish(const SVec3& position, const SVec3& orientation);

    SProjectileData* m_pData;
    uint32_t m_uDataHandle;
    COnlyOneEvent<CProjectileEntity, EDetonate> m_detonateEvent;
    COnlyOneEvent<CProjectileEntity, EFxSpawnOnOther> m_fxOnOtherEvent;
};

CProjectileEntity* AsProjectileEntity(CEntity* entity);

// The share of the direction to the target that a homing projectile adds to its heading
// per step, from its speed and its time in flight; within [0.001, 1.5].
float HomingFactor(float speed, float secondsInFlight);

// The launch direction of a lobbed projectile toward the target at the speed; true when a
// ballistic direction exists. Without a target straight above or below (horizontal
// distance under 0.001), with no target or no speed, the given direction is raised by
// 20 degrees and false answered.
bool ComputeLobbedDirection(const CProjectileEntity& projectile, const SVec3& start, float speed,
                            const CEntity* target, SVec3& direction);
