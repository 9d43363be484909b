// The sentry: the companion entity an actor's combat move leaves behind to fight for it.
// It thinks at its own rate, finds the nearest enemy actor within its search distance,
// shoots it at its fire rate (a projectile or a direct hit), steps toward targets out of
// reach when it can move, keeps to a leash around its owner or orbits it, and goes when
// its owner is gone. Its parameters live in one record of a pool of 5.
#pragma once
#include <cstdint>

#include "combat/CombatRequests.h"
#include "core/HandleStr.h"
#include "entities/PhysicalEntity.h"
#include "entities/kinds/RecordPool.h"

class CActor;

struct ESentryThink
{
};
struct EAtkFxSpawn
{
};

// What the spawning combat event hands the sentry. The distances, the damage and the move
// speed are 16-bit talent-value words (a number, or 0x8000 + a talent value id); the two
// rates are 32-bit float words (a float, or bit 31 with the id in bits 16 to 30).
struct SSentryParams
{
    enum EFlag : uint8_t
    {
        kCanMove = 0x01,
        kFollowOwner = 0x02,
        kOrbitOwner = 0x04,
        kFiresProjectiles = 0x08,
    };
    uint32_t m_uDamage = 0;
    uint32_t m_uDamageType = 128;
    uint32_t m_uEnemySearchDistance = 360;
    uint32_t m_uAttackDistance = 360;
    uint32_t m_uLeashInnerDistance = 0;
    uint32_t m_uLeashOuterDistance = 36;
    uint32_t m_uMoveSpeed = 0;
    float m_fOrbitRampUpTime = 0.0f;
    float m_fOrbitSpeed = 360.0f;
    SVec3 m_vOrbitAxis = {0.0f, 0.0f, 1.0f};
    SVec3 m_vOrbitAxisOffset = {0.0f, 0.0f, 0.0f};
    uint8_t m_uFlags = 0;
    uint32_t m_uFiringRate = 0;
    uint32_t m_uUpdateRate = 0;
    // "ProjectileEnt": the definition of the projectile fired with kFiresProjectiles.
    handle_str<3> m_projectile;
    uint64_t m_uLink = 0;
    // The event's own spawn block ("Speed", "Count", "Spread" and the rest), which the
    // sentry's shots are launched with.
    SProjectileSpawnData m_spawn;
};

// What the launcher needs to fire the sentry's projectile.
struct SSentrySpawnBlock
{
    SVec3 m_vPosition = {0.0f, 0.0f, 0.0f};
    SVec3 m_vDirection = {1.0f, 0.0f, 0.0f};
    handle_str<3> m_projectile;
    float m_fLifetime = 5.0f;
    // The spawning event's block; its position, angles, entity and life are the sentry's.
    SProjectileSpawnData m_block;
};

struct SSentryData
{
    enum EState : uint32_t
    {
        kIdle = 0,
        kAttacking = 1,
        kTargetFound = 2,
        kReturning = 3,
    };
    SSentrySpawnBlock m_spawn;
    uint64_t m_uLink = 0;
    uint32_t m_uDamageType = 128;
    float m_fLastFire = -1.0f;
    uint32_t m_uTarget = 0;
    uint32_t m_uAttackFx = 0;
    uint32_t m_uAttackFxInstance = 0;
    int16_t m_sEnemySearchDistance = 360;
    int16_t m_sAttackDistance = 360;
    int16_t m_sLeashInnerDistance = 0;
    int16_t m_sLeashOuterDistance = 36;
    float m_fOrbitCurrentSpeed = 0.0f;
    SVec3 m_vOrbitAxisOffset = {0.0f, 0.0f, 0.0f};
    float m_fOrbitSpeed = 360.0f;
    SVec3 m_vOrbitAxis = {0.0f, 0.0f, 1.0f};
    float m_fOrbitRampUpTime = 0.0f;
    int16_t m_sDamage = 0;
    uint16_t m_uFireRate = 655;
    int16_t m_sMoveSpeed = 0;
    uint16_t m_uUpdateRate = 655;
    uint32_t m_uState = kIdle;
    uint32_t m_uPreviousState = kIdle;
    uint8_t m_uFlags = 0;
    uint8_t m_uAttackTogglesLoopFx = 0;
};

using SentryDataPool = CKindRecordPool<SSentryData, 5>;

class CSentryEntity final : public CPhysicalEntity
{
  public:
    static CEntityFactory<CSentryEntity, CPhysicalEntity> s_factory;

    CSentryEntity(uint32_t handle, const char* name, IEntityDef* def, const SVec3& origin, const SVec3& angles);
    ~CSentryEntity() override;

    IEntityFactory* GetFactory() const override { return &s_factory; }
    const char* GetTypeName() const override { return "sentryent"; }
    // Only with a record: coming into view queues the attack effect after a short random delay.
    void SetVisible(bool inView) override;
    void StopLoopFx(bool keepNonPersistent) override;
    float StartEffect(const uint32_t* templateId, uint32_t* instance, float scale, const SVec3* position) override;

    // Run by the spawning combat event once it has spawned, owned and placed the sentry.
    void SetupFromEvent(const SSentryParams& params);
    void Think();
    void Fire();
    uint32_t FindTarget();
    // The distance between the centres and the unit direction toward the actor; 0 when
    // the handle names no actor.
    float DistanceTo(SVec3& direction, uint32_t target) const;
    void StepTowards(const SVec3& direction);
    void OrbitOwner();
    float SpawnAttackFx();
    void StopAttackFx(bool keep);

    void OnEvent(const ESentryThink&) { Think(); }
    void OnEvent(const EAtkFxSpawn&);

    SSentryData* GetData() const { return m_pData; }
    float GetThinkInterval() const;
    float GetThinkDue() const { return m_thinkEvent.GetPendingTime(); }
    bool IsAttackFxPending() const { return m_attackFxEvent.IsPending(); }

  private:
    void ReadDefinition(IEntityDef* def);
    CActor* GetOwnerActor() const;

    COnlyOneEvent<CSentryEntity, ESentryThink> m_thinkEvent;
    COnlyOneEvent<CSentryEntity, EAtkFxSpawn> m_attackFxEvent;
    uint64_t m_uReserved;
    SSentryData* m_pData;
    uint32_t m_uDataHandle;
};

// A rate from its float word for the character: packed in the percentage code, and 655
// (about 1 per second) when it is not above 0.
uint16_t PackSentryRate(uint32_t word, const struct SCharacterRecord* record);
