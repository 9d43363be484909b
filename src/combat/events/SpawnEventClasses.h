// The spawn events: attacks that put projectiles, grenades, relative spawns and sentries
// into the world, the skin-stealing attack, and the events that bring up actors, minions
// and items beside the acting actor. Included by CombatNodeEvent.h after the attack events.
#pragma once
#include <cstdint>

#include "combat/CombatRequests.h"
#include "core/HandleStr.h"

class CActor;
class CEntity;

// What a sentry spawn hands the sentry it makes ("Health" and the rates are float pair
// talent fields, the distances 16-bit pair talent fields).
struct SSentryEventData
{
    handle_str<3> projectile;
    STalentFloatPair reserved = {2.0f, 2.0f};
    STalentFloatPair health = {1.0f, 1.0f};
    STalentFloatPair firingRate = {1.0f, 1.0f};
    STalentFloatPair updateRate = {1.0f, 1.0f};
    float fOrbitRampUpTime = 0.0f;
    float fOrbitSpeed = 360.0f;
    SVec3 vOrbitAxis = {0.0f, 0.0f, 1.0f};
    SVec3 vOrbitAxisOffset = {0.0f, 0.0f, 0.0f};
    uint32_t uEnemySearchDistance = 360u | 360u << 16;
    uint32_t uAttackDistance = 360u | 360u << 16;
    uint32_t uLeashInnerDistance = 0;
    uint32_t uLeashOuterDistance = 36u | 36u << 16;
    uint32_t uMoveSpeed = 0;
    // Bit 0 CanMove, 1 FollowOwner, 2 OrbitOwner, 3 FiresProjectiles.
    uint8_t uFlags = 1u << 3;
};

// The three record pools of the spawn attacks: 72 spawn records, 72 explosion records and
// 4 sentry records; the counts of records in use.
inline constexpr int32_t kSpawnRecordPoolSize = 72;
inline constexpr int32_t kExplosionPoolSize = 72;
inline constexpr int32_t kSentryRecordPoolSize = 4;
int32_t GetSpawnRecordsInUse();
int32_t GetExplosionRecordsInUse();
int32_t GetSentryRecordsInUse();

// The point the next spawn attack starts from (the zero vector: none); the node interface
// sets it, the next spawn firing of any spawn class consumes it.
void SetSpawnAttackPoint(const SVec3& point);
const SVec3& GetSpawnAttackPoint();

// While one lives, the spawn attacks' precache reads each spawn file once for a pool and
// skin: a file read again defines nothing (a defined name is refused), so the second read
// is left out. The registry's precache of every style holds one; scopes may nest.
class CSpawnPrecacheScope
{
  public:
    CSpawnPrecacheScope();
    ~CSpawnPrecacheScope();
    CSpawnPrecacheScope(const CSpawnPrecacheScope&) = delete;
    CSpawnPrecacheScope& operator=(const CSpawnPrecacheScope&) = delete;

    // The innermost live scope, or null.
    static CSpawnPrecacheScope* Current();
    // Whether the file was read for the pool and skin while the scope lives.
    bool Holds(const char* path, uint32_t pool, const char* skin) const;
    // Notes a file read (nothing when the scope is full: that file is read again).
    void Note(const char* path, uint32_t pool, const char* skin);

  private:
    struct SEntry
    {
        char m_szPath[128];
        char m_szSkin[32];
        uint32_t m_uPool;
    };
    static constexpr int32_t kCapacity = 8;

    CSpawnPrecacheScope* m_pOuter;
    int32_t m_iCount = 0;
    SEntry m_aEntries[kCapacity];
};

class CCEAtkSpawn : public CCEAtk
{
  public:
    static constexpr EEventKind kKind = EEventKind::CCEAtkSpawn;
    // Spawn flag bits.
    static constexpr uint8_t kTargetable = 1u << 0;
    static constexpr uint8_t kCenter = 1u << 1;
    static constexpr uint8_t kAimAtOrigin = 1u << 2;
    static constexpr uint8_t kDamageAsExplodeOnly = 1u << 3;
    static constexpr uint8_t kLobAtTarget = 1u << 4;
    static constexpr uint8_t kFullTargeting = 1u << 5;
    static constexpr uint8_t kUseBoltAngles = 1u << 6;
    static constexpr uint8_t kTraceCheck = 1u << 7;

    CCEAtkSpawn() : CCEAtkSpawn(kKind) {}
    ~CCEAtkSpawn() override;

    // The attributes, then the "Explodedamagemod" children into the explosion data.
    bool ParseBlock(const XmlbNode* element) override;
    bool ParseKey(const char* key, const char* value) override;
    // Without its spawn record every key is refused.
    bool TakesKeys() const override { return m_pSpawn && CCEAtk::TakesKeys(); }
    bool Precache(bool skip) override;
    void QueuePrecacheReads(CFileSetReadAhead& set) const override;
    void CopyFrom(const CCombatNodeEvent* source) override;
    bool Fire(SAttackRequest& request) override;
    // Removes the oldest live instances of the entity so that `count` more fit under the
    // maximum; nothing for a negative maximum.
    virtual void LimitInstances(int32_t count, int32_t maximum);

    SProjectileSpawnData* GetSpawnRecord() const { return m_pSpawn; }
    SAttackData* GetExplosion() const { return m_pExplode; }
    uint8_t GetSpawnFlags() const { return m_uSpawnFlags; }
    const SVec3& GetAngleOffset() const { return m_vAngleOffset; }
    const STalentNumber& GetMaxInstances() const { return m_maxInstances; }
    // The spawn offset (the zero vector when none was given).
    SVec3 GetSpawnOffset() const { return {float(m_asOffset[0]), float(m_asOffset[1]), float(m_asOffset[2])}; }

  protected:
    explicit CCEAtkSpawn(EEventKind kind);
    // The spawn point from the bone, the centre or the origin, the offset turned by the
    // angles added; true when it is the actor's origin.
    bool ComputeSpawnPoint(CActor* actor, SVec3& point, SVec3& angles, bool boltAngles) const;
    // The point SetSpawnAttackPoint left, taken (and reset): true when there was one.
    static bool TakeSpawnAttackPoint(SVec3& point);
    int32_t EvalMaximum(const SAttackRequest& request) const;
    // The entity file Precache reads, with the hero's skin put for "[skin]", and that skin
    // ("" without a hero); false for a name that would leave the entity folder or is too long.
    bool MakeSpawnFilePath(char (&path)[128], char (&skin)[32]) const;

    SProjectileSpawnData* m_pSpawn = nullptr;
    SAttackData* m_pExplode = nullptr;
    SAttackOrigin m_bone;
    SVec3 m_vAngleOffset = {0.0f, 0.0f, 0.0f};
    int16_t m_asOffset[3] = {0, 0, 0};
    STalentNumber m_maxInstances = {-1, 0};
    uint8_t m_uSpawnFlags = kTraceCheck;
};

class CCEAtkSpawnProjectile : public CCEAtkSpawn
{
  public:
    static constexpr EEventKind kKind = EEventKind::CCEAtkSpawnProjectile;
    CCEAtkSpawnProjectile() : CCEAtkSpawn(kKind) {}
};

// Lobbed from the hand at a fixed speed; its damage comes from its entity.
class CCEAtkSpawnGrenade : public CCEAtkSpawn
{
  public:
    static constexpr EEventKind kKind = EEventKind::CCEAtkSpawnGrenade;
    CCEAtkSpawnGrenade() : CCEAtkSpawn(kKind) {}
    bool Fire(SAttackRequest& request) override;
};

// Entities placed at the acting actor, at its target or at the actors around it.
class CCEAtkSpawnRelative : public CCEAtkSpawn
{
  public:
    static constexpr EEventKind kKind = EEventKind::CCEAtkSpawnRelative;
    static constexpr uint8_t kAbsolute = 1u << 0;
    static constexpr uint8_t kAttackerHeight = 1u << 1;
    static constexpr uint8_t kUseOwnerTeam = 1u << 2;
    static constexpr uint8_t kSetOwnerToSpawner = 1u << 3;
    static constexpr uint8_t kGroundHeightOnFail = 1u << 4;
    CCEAtkSpawnRelative() : CCEAtkSpawn(kKind) {}

    bool ParseKey(const char* key, const char* value) override;
    void CopyFrom(const CCombatNodeEvent* source) override;
    bool Fire(SAttackRequest& request) override;
    // One spawn at the entity of the handle (at a random point around the actor when it
    // names no action entity): the entity, or null.
    virtual CEntity* SpawnAt(SAttackRequest& request, uint32_t handle);

    uint32_t GetMode() const { return m_uMode & 7u; }
    uint8_t GetRelativeFlags() const { return m_uRelativeFlags; }

  private:
    uint8_t m_uEventTag = 0;
    uint32_t m_uMode = 0;
    uint8_t m_uRelativeFlags = kAttackerHeight | kUseOwnerTeam;
};

class CCEAtkSpawnSentry : public CCEAtkSpawn
{
  public:
    static constexpr EEventKind kKind = EEventKind::CCEAtkSpawnSentry;
    CCEAtkSpawnSentry();
    ~CCEAtkSpawnSentry() override;

    bool ParseKey(const char* key, const char* value) override;
    void CopyFrom(const CCombatNodeEvent* source) override;
    bool Fire(SAttackRequest& request) override;
    SSentryEventData* GetSentryRecord() const { return m_pSentry; }

  private:
    SSentryEventData* m_pSentry = nullptr;
};

// Gives the acting actor the skin of its target or of the best-placed human or mutant
// enemy in front of it.
class CCEStealSkin : public CCEAtk
{
  public:
    static constexpr EEventKind kKind = EEventKind::CCEStealSkin;
    CCEStealSkin() : CCEAtk(kKind) {}
    bool Fire(SAttackRequest& request) override;
};

// The spawn record's orbit axis, the zero vector without one (or for another event).
SVec3 GetSpawnOrbitAxis(const CCombatNodeEvent* event);
// The event's launch speed for the actor's record and charge; 0 without a spawn record.
float GetSpawnSpeedFor(const CCombatNodeEvent* event, CActor* actor);

// Makes a character appear beside the acting actor, up to a limit of live ones.
class CCESpawnActor : public CCombatNodeEvent
{
  public:
    static constexpr EEventKind kKind = EEventKind::CCESpawnActor;
    static constexpr uint8_t kCopyCounter = 1u << 0;
    static constexpr uint8_t kMatchOrigin = 1u << 1;
    static constexpr uint8_t kFaceSpawner = 1u << 2;
    static constexpr int32_t kMaxCharacterName = 63;
    CCESpawnActor();

    void Execute(CActor* owner, CActor* sponsor) override;
    bool ParseKey(const char* key, const char* value) override;
    bool Precache(bool skip) override;
    void CopyFrom(const CCombatNodeEvent* source) override;

    handle_str<3> GetCharacterName() const { return m_character; }
    uint8_t GetLimit() const { return m_uLimit; }
    uint8_t GetSpawnFlags() const { return m_uFlags; }

  private:
    handle_str<3> m_character;
    handle_str<3> m_skin;
    handle_str<3> m_startNode;
    handle_str<3> m_team;
    uint8_t m_uLimit = 0;
    uint8_t m_uFlags = 0;
};
// "CCESpawnActor_" and the event's character name, in a static buffer that keeps the
// last result; it holds a character name of 63 characters.
const char* GetSpawnActorDefName(const CCESpawnActor* event);

// Gives the acting actor its one minion, a copy of its own hero definition.
class CCESpawnMinion : public CCombatNodeEvent
{
  public:
    static constexpr EEventKind kKind = EEventKind::CCESpawnMinion;
    CCESpawnMinion();

    void Execute(CActor* owner, CActor* sponsor) override;
    bool ParseKey(const char* key, const char* value) override;
    bool Precache(bool) override { return true; }
    void CopyFrom(const CCombatNodeEvent* source) override;

  private:
    handle_str<3> m_skin;
    handle_str<3> m_startNode;
    uint8_t m_uMinionEventTag = 0;
    STalentFloatPair m_healthPct = {1.0f, 1.0f};
};

// Drops a potion or a team special-attack pip by the actor.
class CCESpawnInventoryItem : public CCombatNodeEvent
{
  public:
    static constexpr EEventKind kKind = EEventKind::CCESpawnInventoryItem;
    static constexpr uint32_t kItemPotion = 1;
    static constexpr uint32_t kItemPip = 4;
    CCESpawnInventoryItem() : CCombatNodeEvent(kKind) {}

    void Execute(CActor* owner, CActor* sponsor) override;
    bool ParseKey(const char* key, const char* value) override;
    void CopyFrom(const CCombatNodeEvent* source) override;
    uint32_t GetItemKind() const { return m_uItem; }

  private:
    uint32_t m_uItem = 0;
    SVec3 m_vOffset = {0.0f, 0.0f, 0.0f};
};
