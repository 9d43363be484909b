// The attack events: the attack data a move's attack keeps in the shared pool of 1,000
// records, the attack event base that fills an attack record from its keys and hands it to
// the combat system, and the melee, beam and blast attacks. Included by CombatNodeEvent.h
// between the action event and the placeholder classes that derive from these.
#pragma once
#include <cstdint>

#include "combat/AttackInfo.h"
#include "core/HandleStr.h"
#include "core/MathUtils.h"
#include "core/TouchForWrite.h"

struct SCharacterRecord;

// The damage part of an attack (shared with the explosions of the spawn attacks).
struct SAttackData
{
    // 16-bit integer pair talent field: low and high base damage.
    uint32_t uDamage = 0;
    // 16-bit integer talent field.
    uint16_t uKnockback = 0;
    uint32_t uAttackType = 1;
    uint32_t uDamageType = 128;
    uint32_t uDamageMods = 0;
    uint32_t uDamageScale = 0;
    // 32-bit float talent field: the chance 0..1 that the hit pierces.
    uint32_t uPierceChance = 0;
    uint8_t uDamageLevel = 1;
    uint8_t uSelfEventTag = 0;
    uint8_t uVictimEventTag = 0;
    // The damage mods count only for a fully charged attack.
    uint8_t bModsNeedCharge : 1 = 0;
};

// One attack event's record.
struct SAttackEventData
{
    // The index keeps to the block of attack ids an actor takes per node play.
    static constexpr uint8_t kMaxIndex = 29;

    SAttackData attack;
    // 16-bit integer talent field; 0 is the actor's bolted-model reach.
    uint16_t uMaxRange = 0;
    uint32_t uHitEffect = 0;
    handle_str<3> hitEffectName;
    uint32_t uEnemyHitEffect = 0;
    handle_str<3> enemyHitEffectName;
    uint8_t uIndex = 0;
    // 32-bit float talent field: the cone's half-angle in degrees.
    uint32_t uArc = 0;
    // Radians, stored negated.
    float fAngle = 0.0f;
    int16_t sHeight = 0;
    int16_t sVerticalRange = 0;
    int16_t sOffset = 0;
    STalentLevels fxLevel;
    bool bForceRetargeting = false;
    bool bTiles = false;
};

// The pool of attack event records, set up on first use.
inline constexpr int32_t kAttackDataPoolSize = 1000;
// Sets the pool up (all records free) when it is not yet.
bool InitAttackDataPool();
// A record at its defaults, or null when all are in use.
SAttackEventData* TakeAttackData();
void FreeAttackData(SAttackEventData* data);
int32_t GetAttackDataInUse();

// What Execute hands to Fire.
struct SAttackRequest
{
    CActor* pActor = nullptr;
    CActor* pSponsor = nullptr;
    SAttackInfo* pAttack = nullptr;
    float fCosArc = 1.0f;
    float fRange = 0.0f;
    bool bFriendlyFire = false;
    bool bTiles = false;
};

class CCEAtk : public CCEAction
{
  public:
    static constexpr EEventKind kKind = EEventKind::CCEAtk;
    CCEAtk() : CCEAtk(kKind) {}
    ~CCEAtk() override;

    void Execute(CActor* owner, CActor* sponsor) override;
    // The attributes, then the "damageMod" children; false without a record.
    bool ParseBlock(const XmlbNode* element) override;
    bool ParseKey(const char* key, const char* value) override;
    bool TakesKeys() const override { return m_pData != nullptr; }
    bool Precache(bool skip) override;
    // The hit effects; every attack class's Precache loads them once it has its record.
    void QueuePrecacheReads(CFileSetReadAhead& set) const override;
    int32_t GetAttackType() override { return m_pData ? int32_t(m_pData->attack.uAttackType) : 9; }
    void CopyFrom(const CCombatNodeEvent* source) override;
    // Hands the attack to the combat system: a cone for a narrow, short attack, else an area.
    virtual bool Fire(SAttackRequest& request);

    SAttackEventData* GetData() const { return m_pData; }
    // The memory pool the event's effects load under: its style's, or 12.
    uint32_t GetEventPoolId() const;

  protected:
    explicit CCEAtk(EEventKind kind);

  private:
    SAttackEventData* m_pData = nullptr;
};

// The attack keys (after the prefix): true when the key was one.
bool ParseAttackKey(SAttackData& data, const char* key, const char* value, const char* prefix);
// Fills the record and the request; false without a record, request, actor, sponsor or node.
bool PrepareAttack(CCEAtk* event, CActor* actor, CActor* sponsor, SAttackInfo& attack,
                   SAttackRequest& request);
// The damage part of the record: types, mods, names, tags, attacker, id, rolled damage,
// knockback and the pierce roll.
bool RollBaseDamage(const SAttackData& data, SAttackInfo& attack, CActor* actor, CActor* sponsor,
                    CCEAtk* event);
// The sponsor's charge level 0..1.
float GetChargeLevel(const CActor* actor);

#define QZT_ATTACK_CLASS(cls, base)                                                                          \
    class cls : public base                                                                                  \
    {                                                                                                        \
      public:                                                                                                \
        static constexpr EEventKind kKind = EEventKind::cls;                                                 \
        cls() : base(kKind) {}                                                                               \
                                                                                                             \
      protected:                                                                                             \
        explicit cls(EEventKind kind) : base(kind) {}                                                        \
    };
// The plain blows send the attack of their base unchanged.
QZT_ATTACK_CLASS(CCEAtkMelee, CCEAtk)
QZT_ATTACK_CLASS(CCEAtkMeleePunch, CCEAtkMelee)
QZT_ATTACK_CLASS(CCEAtkMeleeKick, CCEAtkMelee)
QZT_ATTACK_CLASS(CCEAtkGrapple, CCEAtk)
#undef QZT_ATTACK_CLASS

// A beam from a bone of the attacker with its own effects.
class CCEAtkBeam : public CCEAtk
{
  public:
    static constexpr EEventKind kKind = EEventKind::CCEAtkBeam;
    static constexpr int32_t kHeadBone = 6;
    CCEAtkBeam() : CCEAtk(kKind) { m_bone.iBone = kHeadBone; }

    bool ParseKey(const char* key, const char* value) override;
    bool Precache(bool skip) override;
    void QueuePrecacheReads(CFileSetReadAhead& set) const override;
    void CopyFrom(const CCombatNodeEvent* source) override;
    bool Fire(SAttackRequest& request) override;

    const SAttackOrigin& GetBone() const { return m_bone; }
    uint32_t GetBeamEffect() const { return m_uBeamEffect; }
    uint8_t GetRadius() const { return m_uRadius; }
    bool IsNoAimFx() const { return m_bNoAimFx; }
    bool IsPierce() const { return m_bPierce; }
    float GetPitch() const { return m_fPitch; }

  private:
    SAttackOrigin m_bone;
    uint32_t m_uBeamEffect = 0;
    handle_str<3> m_beamEffectName;
    uint32_t m_uSpawnEffect = 0;
    handle_str<3> m_spawnEffectName;
    uint32_t m_uSplitDamage = 0;
    float m_fPitch = 0.0f;
    uint8_t m_uRadius = 12;
    uint8_t m_uSplitCount = 0;
    bool m_bPierce = false;
    bool m_bNoAimFx = false;
    bool m_bUseBoltInfo = false;
    bool m_bOnlyNoEnemyPitch = false;
    bool m_bFxRequiresHit = false;
    bool m_bTargetable = true;
};

// Explosions at one or more targets or points around the attacker.
class CCEAtkBlast : public CCEAtk
{
  public:
    static constexpr EEventKind kKind = EEventKind::CCEAtkBlast;
    static constexpr int32_t kMaxTargets = 10;
    CCEAtkBlast() : CCEAtkBlast(kKind) {}

    bool ParseKey(const char* key, const char* value) override;
    void CopyFrom(const CCombatNodeEvent* source) override;
    bool Fire(SAttackRequest& request) override;
    // One explosion at the position, on the target when given.
    virtual bool BlastAt(SAttackRequest& request, const SVec3& position, CEntity* target);

  protected:
    explicit CCEAtkBlast(EEventKind kind) : CCEAtk(kind) {}
    int32_t BlastRadius(const SCharacterRecord* record) const;

    uint16_t m_uRadius = 12;
    // A count in the low byte, or a talent reference.
    uint16_t m_uNumBlasts = 1;
    uint32_t m_uTargetHealthPct = 0;
    int16_t m_sEnemyNumber = -1;
    bool m_bRandom = false;
    bool m_bForceRandom = false;
    bool m_bTargetable = false;
    bool m_bCorpsesOnly = false;
    bool m_bHitEffectAtOrigin = false;
    uint32_t m_uHitEffectDirection = 0;
};

// Explosions on the breakable objects near the attacker or near the node's combat point.
class CCEAtkBlastObjects : public CCEAtkBlast
{
  public:
    static constexpr EEventKind kKind = EEventKind::CCEAtkBlastObjects;
    CCEAtkBlastObjects() : CCEAtkBlast(kKind) {}
    bool Fire(SAttackRequest& request) override;
};
// The centre the next blast-objects firing uses (the zero vector: none); the node's
// external interface sets it.
void SetBlastObjectsPoint(const SVec3& point);
