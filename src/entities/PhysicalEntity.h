// The physical entity: a game entity with health and energy that can be damaged,
// destroyed and thrown, falls under gravity and bounces off the world. Its virtual
// operations are the common interface of everything that can be hit.
#pragma once
#include <cstdint>

#include "combat/AttackInfo.h"
#include "entities/GameEntity.h"

struct ERecover
{
};
struct EDelayedDamage
{
};
struct EPlayTelekinesisEffectEvent
{
};
struct CTelekinesisEffectArgs
{
    uint32_t m_uEffect = 0;
    uint32_t m_uHolder = 0;
};

// Flag bit of an entity whose activation a required key locks.
constexpr int kFlagKeyLocked = 22;

// What a thrower stores in the object it throws.
struct SThrownAttack
{
    SAttackInfo m_attack;
    uint32_t m_uUnused = 0;
    // The throw counts while the game time has not passed this.
    float m_fUntil = 0.0f;
    float m_fLastImpact = 0.0f;
    uint8_t m_uFlags = 0;
    enum : uint8_t
    {
        kTeamRule = 1u << 0,
        kNoSelfDamage = 1u << 1,
        kDamageTiles = 1u << 2,
        kDamageTilesSkipThrower = 1u << 3,
        kThrowerOnly = 1u << 4,
    };
};

class CPhysicalEntity : public CGameEntity
{
  public:
    static CEntityFactory<CPhysicalEntity, CGameEntity> s_factory;
    static constexpr int32_t kDelayedPoolSize = 32;
    static constexpr float kLethalDamage = 1000000.0f;

    enum EStateA : uint8_t
    {
        kARemoveKey = 1u << 0,
        kARemoveOnDeath = 1u << 2,
        kALastStepHit = 1u << 3,
        kAUndying = 1u << 4,
        kANoMoveDamage = 1u << 5,
        kARecoverScheduled = 1u << 6,
        kAShowHealthBar = 1u << 7,
    };
    enum EStateB : uint8_t
    {
        kBIgnoreActorsOnMove = 1u << 0,
        kBPushed = 1u << 1,
        kBNoFadeOnDeath = 1u << 3,
        kBNoDestroyOnContact = 1u << 4,
        kBBossUndying = 1u << 6,
        kBDeathFired = 1u << 7,
    };

    CPhysicalEntity(uint32_t handle, const char* name, IEntityDef* def, const SVec3& origin,
                    const SVec3& angles);
    ~CPhysicalEntity() override;

    IEntityFactory* GetFactory() const override { return &s_factory; }
    const char* GetTypeName() const override { return "physent"; }
    void Kill(bool flagA, bool flagB) override;
    bool SaveState(EntityStateRecord& record) override;
    bool LoadState(const EntityStateRecord& record) override;
    void OnTouch(CEntity* toucher) override;
    void OnContact(CEntity* other) override;
    // The root entity's damage entry: a copy of the record through the full path.
    void ReceiveDamage(const void* attack) override;
    virtual void ReceiveDamage(SAttackInfo& attack, bool playEffects, bool flag, bool computeAttacker);
    void OnRecover(uint32_t& handle, float health, float energy) override;
    bool Act(CEntity* activator, bool silent, CEntity* cause) override;
    uint32_t& SpawnDefinition(uint32_t& out, const char* defName) override;
    void UpdateFxPositions() override;
    SVec3 MoveWithGravity(const SVec3& offset, const SVec3& angles, float seconds) override;
    void PushOutOf(CEntity* other) override;
    uint32_t& GetRecentAttacker(uint32_t& out, float window) override;
    void OnFellOut(bool flag) override { SetUndyingFlag(flag); }

    virtual bool ScheduleRecover();
    virtual bool QueueDelayedDamage(const SAttackInfo& attack, float delay);
    virtual void QueueTelekinesisEffect(uint32_t effect, uint32_t holder, float delay);
    virtual void SetHealth(float value, bool flag);
    virtual bool IgnoresDamage();
    virtual bool IsInvulnerable();
    virtual void SetEnergy(float value);
    virtual void FireAttackEventTag(const SAttackInfo& attack, CEntity* attacker);
    virtual void OnImpact(uint32_t other, const SVec3& velocity, uint32_t owner);
    virtual void WakeStackedEntities();
    virtual float GetImpactDamageScale(float speed, uint32_t other, bool scaleBySpeed);
    // The health ran out; true when the kind handled it and the death sequence is skipped.
    virtual bool HandleDeath() { return false; }
    virtual void ReleaseDeathEffect();
    virtual bool CanCrush() { return true; }
    virtual void OnKilled(uint32_t attacker);
    virtual SVec3& GetForward(SVec3& out);
    virtual float GetUnsetFloat() { return -1.0f; }
    // An actor answers true; the damage path treats actors apart.
    virtual bool IsActor() const { return false; }
    virtual bool IsTile() const { return false; }
    // Whether a push moves the entity (actors answer false).
    virtual bool IsPushable() const { return true; }

    // Out of harm's way: unbreakable ("structure" 2) or invulnerable by the kind's own rule
    // (an actor's powerups, the invulnerability timer). The target panel reads it.
    bool IsEngaged();
    // The invulnerability timer holds: set for good (-1) or its game time not reached.
    bool IsTimerRunning() const;

    void SetUndyingFlag(bool on) { SetBitA(kAUndying, on); }
    void SetInvulnerable(float seconds);
    float GetHealthFraction() const;
    bool IsImmovable() const;
    bool IsDead() const;
    void RecoverNow();
    void SetNoMoveDamage(bool on) { SetBitA(kANoMoveDamage, on); }
    // The maximum health a spawner gives the entity (a sentry's "Health").
    void SetMaxHealth(float value) { m_fMaxHealth = value; }
    // The death record replaced by a fresh one keeping only its script (a silent kill), or
    // dropped together with the death targets (a kill that leaves a stump).
    void SilenceDeathRecord();
    void DropDeathRecord();

    float GetHealth() const { return m_fHealth; }
    float GetMaxHealth() const { return m_fMaxHealth; }
    float GetEnergy() const { return m_fEnergy; }
    float GetMaxEnergy() const { return m_fMaxEnergy; }
    float GetHealthRecovery() const { return m_fHealthRecovery; }
    float GetEnergyRecovery() const { return m_fEnergyRecovery; }
    float GetInvulnerableUntil() const { return m_fInvulnerableUntil; }
    float GetGravityFactor() const { return m_fGravityFactor; }
    void SetGravityFactor(float factor) { m_fGravityFactor = factor; }
    float GetLastDamageTime() const { return m_fLastDamageTime; }
    uint8_t GetStructure() const { return m_uStructure; }
    // The "structure" value, 0 to 2 (higher values are held at 2).
    void SetStructure(uint8_t structure) { m_uStructure = structure > 2 ? 2 : structure; }
    uint8_t GetHeaviness() const { return m_uHeaviness; }
    // The script names of the pain and death records (the empty text for none).
    const char* GetPainScript() const;
    const char* GetDeathScript() const;
    // Takes the names of another entity's pain and death records, making records of its
    // own where it has none.
    void TakeFxNamesFrom(const CPhysicalEntity& other);
    // The same for the death record alone.
    void TakeDeathFxNameFrom(const CPhysicalEntity& other);
    int32_t GetRandomPickups() const { return m_iRandomPickups; }
    int16_t GetRemoveDelay() const { return m_sRemoveDelay; }
    int16_t GetStuckCount() const { return m_sStuckCount; }
    uint8_t GetStateA() const { return m_uStateA; }
    uint8_t GetStateB() const { return m_uStateB; }
    bool IsUndying() const { return (m_uStateA & kAUndying) != 0; }
    bool IsBossUndying() const { return (m_uStateB & kBBossUndying) != 0; }
    void SetBossUndying(bool on) { SetBitB(kBBossUndying, on); }
    bool HasShowHealthBar() const { return (m_uStateA & kAShowHealthBar) != 0; }
    handle_str<3> GetRequiredKey() const { return m_requiredKey; }
    handle_str<3> GetDeathSpawn() const { return m_deathSpawn; }
    SThrownAttack& GetThrownAttack() { return m_thrown; }
    bool HasDelayedDamage() const { return m_pDelayed != nullptr; }
    // Test and tool access to the delayed-damage pool.
    static int32_t CountDelayedInUse();

    // The push, pull and telekinesis moves: one collision move step by the vector over
    // the time step; the fraction of the vector moved.
    float PhysicsMove(const SVec3& move, float seconds);

    void OnEvent(const ERecover&);
    void OnEvent(const EDelayedDamage&);
    void OnEvent(const EPlayTelekinesisEffectEvent&, const CTelekinesisEffectArgs& args);
    void ApplyDelayedDamage();
    void PlayTelekinesisEffect(const CTelekinesisEffectArgs& args);

  protected:
    void ParseKeys(IEntityDef* def);
    void SetBitA(uint8_t bit, bool on) { m_uStateA = on ? (m_uStateA | bit) : (m_uStateA & ~bit); }
    void SetBitB(uint8_t bit, bool on) { m_uStateB = on ? (m_uStateB | bit) : (m_uStateB & ~bit); }
    bool IsThrowLive() const;
    void RunDeathSequence(SAttackInfo& work, CEntity* attacker, CEntity* attackerActor);

    COnlyOneEvent<CPhysicalEntity, ERecover> m_recoverEvent;
    COnlyOneEvent<CPhysicalEntity, EDelayedDamage> m_delayedEvent;
    float m_fGravityFactor;
    float m_fHealth;
    float m_fHealthRecovery;
    float m_fMaxHealth;
    float m_fEnergy;
    float m_fLastImpactFxTime;
    float m_fLastDamageTime;
    float m_fInvulnerableUntil;
    float m_fEnergyRecovery;
    float m_fMaxEnergy;
    uint32_t m_uPainFx;
    uint32_t m_uDeathFx;
    handle_str<3> m_deathTargets;
    handle_str<3> m_deathSpawn;
    uint32_t m_uOverkillFx;
    handle_str<3> m_overkillSpawn;
    int32_t m_iRandomPickups;
    handle_str<3> m_requiredKey;
    int32_t m_iLockedSound;
    SThrownAttack m_thrown;
    SAttackInfo* m_pDelayed;
    int16_t m_sRemoveDelay;
    int16_t m_sStuckCount;
    uint8_t m_uStructure;
    uint8_t m_uHeaviness;
    uint8_t m_uStateA;
    uint8_t m_uStateB;
};

// The same pointer when the entity's class has the "physent" bit, else null.
CPhysicalEntity* AsPhysicalEntity(CEntity* entity);
CPhysicalEntity* GetPhysicalEntity(uint32_t handle);

// Restitution and friction of a surface material; an index outside 0..20 gives 0.5, 0.4.
float GetMaterialRestitution(int32_t material);
float GetMaterialFriction(int32_t material);
