// The combat system: it numbers attacks, finds the victims of an attack (a swept box in
// front of the attacker, an area, a sphere or box at a point), resolves each hit into a
// dodge, an immunity, a critical or a counter, computes the attacker's damage and the
// defender's rating, and plays hit effects and sounds from its tables, one sound per
// table entry per frame.
#pragma once
#include <cstdint>

#include "combat/AttackInfo.h"
#include "combat/CombatRequests.h"
#include "core/HandleStr.h"

class CActor;
class CEntity;
struct SCharacterRecord;
class CCombatNode;
class CStaticQuery;

// Told of attacks, outcomes and ratings; this game logs nothing.
class ICombatLog
{
  public:
    virtual ~ICombatLog() = default;
    virtual void OnAttack(uint32_t, uint32_t, float) {}
    virtual void OnOutcome(int32_t) {}
    virtual void OnDamage(float) {}
    virtual void OnDefenseRating(float) {}
};
class CCombatLog final : public ICombatLog
{
};

// Hit outcomes of ResolveHit.
enum EHitOutcome : int32_t
{
    kHitLands = 1,
    kHitDodged = 2,
    kHitNotHurt = 3,
};

// A {node name, fight style name} reference; an empty style name is the default style.
class CFileSetReadAhead;

struct SCombatNodeRef
{
    handle_str<3> node;
    handle_str<3> style;
};

class ICombatSystem
{
  public:
    static constexpr int32_t kEffects = 17;
    static constexpr int32_t kSounds = 29;

    virtual ~ICombatSystem() = default;
    virtual ICombatLog& GetCombatLog() = 0;
    // Loads the trail textures, the effect ids and (with loadSounds) the sound ids.
    virtual void Init(bool loadSounds) = 0;
    // Queues for reading ahead the effect files that Init would load now (those of the
    // zone's kind that are not loaded yet).
    virtual void QueueEffectReads(CFileSetReadAhead& set) const = 0;
    // Forgets both trail textures.
    virtual void Reset() = 0;
    // Clears the per-frame sound flags.
    virtual void BeginFrame() = 0;
    virtual uint32_t GetTrailTexture(bool elemental) const = 0;
    virtual uint32_t GetEffectId(int32_t entry) const = 0;
    virtual int32_t GetSoundId(int32_t entry) const = 0;
    // Plays the entry's sound unless the record is silent or the entry played this frame.
    virtual void PlayHitSound(int32_t entry, const SAttackInfo* attack, const SVec3& position,
                              float pitchFactor, float volume) = 0;
    virtual uint32_t NextAttackId() = 0;
    // Swept box in front of the attacker; hits the first entity the attack id has not hit.
    virtual void AttackSweep(CEntity* attacker, SAttackInfo& attack, float cosArc, float range,
                             float yawOffset, float height, float ignored, bool friendlyFire,
                             float forwardOffset) = 0;
    // One shot or a fan of entities from an actor; first is the attack the entities carry
    // (each projectile takes the next id), second a projectile's second attack; both may
    // be null. out gets the last entity spawned, 0 for none.
    virtual void SpawnProjectiles(uint32_t& out, CEntity* spawner, const SProjectileSpawnData& params,
                                  SAttackInfo* first, SAttackInfo* second, float forwardOffset,
                                  bool aimAtTarget) = 0;
    // A beam from the attacker's hand or attack bone, hitting the first thing it meets (all
    // of them when it pierces) and splitting at its first hit toward nearby enemies.
    virtual void AttackBeam(CEntity* attacker, SAttackInfo& attack, CCombatNode* node,
                            const SBeamRequest& request) = 0;
    // Every entity around the attacker inside the arc, nearest first.
    virtual void AttackArea(CEntity* attacker, SAttackInfo& attack, float cosArc, float range,
                            bool friendlyFire, bool hitTiles, float yawOffset, int32_t ignored,
                            float verticalRange, float height, float forwardOffset) = 0;
    // The attacker's damage level for the record.
    virtual uint8_t ApplyAttackerStats(CEntity* attacker, const SAttackInfo& attack) = 0;
    // Hit feedback on the victim: effects and sounds by damage type and modifiers.
    virtual void PlayHitReaction(const SAttackInfo& attack, uint32_t victim, bool blocked, bool react,
                                 bool varied) = 0;
    virtual uint8_t GetExtinguishLevel(const SAttackInfo& attack) const = 0;
    virtual uint8_t GetWeldLevel(const SAttackInfo& attack) const = 0;
    virtual uint8_t GetShockLevel(const SAttackInfo& attack) const = 0;
    virtual uint8_t GetEnergizeLevel(const SAttackInfo& attack) const = 0;
    virtual uint8_t GetEnvironmentLevel(const SAttackInfo& attack) const = 0;
    virtual bool IsForceAttack(const SAttackInfo& attack) const = 0;
    virtual uint8_t GetSwitchA() const = 0;
    virtual void SetSwitchA(uint8_t value) = 0;
    virtual uint8_t GetSwitchB() const = 0;
    virtual void SetSwitchB(uint8_t value) = 0;
    virtual void ApplyTouchOfDeath(SAttackInfo& attack, CEntity* victim) = 0;
    // Applies one attack to one victim; false when it did not land (always true for a
    // victim that is not an actor).
    virtual bool HitVictim(CEntity* attacker, CEntity* victim, SAttackInfo& attack, bool react) = 0;
    // Sphere attack around a point: the entities hit after a delay; their count.
    virtual int32_t AttackAreaAt(const SVec3& centre, float radius, SAttackInfo& attack,
                                 CEntity* excluded) = 0;
    virtual float GetZeroRating(int32_t* out) = 0;
    virtual float GetDefenseRatingOf(const void* ignored, CEntity* defender, int32_t* out,
                                     bool alternative) = 0;
    virtual float GetDefenseRating(CEntity* defender, int32_t* out, const SAttackInfo* attack,
                                   bool alternative) = 0;
    // A hero's combat rating for the menus: its effective level plus a tenth of its three
    // attribute totals, and with an actor a tenth of the actor's defense rating. The two
    // last arguments are 0 for every caller.
    virtual float GetCombatRating(const SCharacterRecord* record, CActor* actor, int32_t, int32_t) = 0;
};

class CCombatSystem : public ICombatSystem
{
  public:
    CCombatSystem();

    ICombatLog& GetCombatLog() override { return m_log; }
    void Init(bool loadSounds) override;
    void QueueEffectReads(CFileSetReadAhead& set) const override;
    void Reset() override;
    void BeginFrame() override;
    uint32_t GetTrailTexture(bool elemental) const override
    {
        return elemental ? m_uTrailElemental : m_uTrail;
    }
    uint32_t GetEffectId(int32_t entry) const override;
    int32_t GetSoundId(int32_t entry) const override;
    void PlayHitSound(int32_t entry, const SAttackInfo* attack, const SVec3& position, float pitchFactor,
                      float volume) override;
    uint32_t NextAttackId() override;
    void AttackSweep(CEntity* attacker, SAttackInfo& attack, float cosArc, float range, float yawOffset,
                     float height, float ignored, bool friendlyFire, float forwardOffset) override;
    void SpawnProjectiles(uint32_t& out, CEntity* spawner, const SProjectileSpawnData& params, SAttackInfo* first,
                          SAttackInfo* second, float forwardOffset, bool aimAtTarget) override;
    void AttackBeam(CEntity* attacker, SAttackInfo& attack, CCombatNode* node,
                    const SBeamRequest& request) override;
    void AttackArea(CEntity* attacker, SAttackInfo& attack, float cosArc, float range, bool friendlyFire,
                    bool hitTiles, float yawOffset, int32_t ignored, float verticalRange, float height,
                    float forwardOffset) override;
    uint8_t ApplyAttackerStats(CEntity* attacker, const SAttackInfo& attack) override;
    void PlayHitReaction(const SAttackInfo& attack, uint32_t victim, bool blocked, bool react,
                         bool varied) override;
    uint8_t GetExtinguishLevel(const SAttackInfo& attack) const override;
    uint8_t GetWeldLevel(const SAttackInfo& attack) const override;
    uint8_t GetShockLevel(const SAttackInfo& attack) const override;
    uint8_t GetEnergizeLevel(const SAttackInfo& attack) const override;
    uint8_t GetEnvironmentLevel(const SAttackInfo& attack) const override;
    bool IsForceAttack(const SAttackInfo& attack) const override;
    uint8_t GetSwitchA() const override { return m_uSwitchA; }
    void SetSwitchA(uint8_t value) override { m_uSwitchA = value; }
    uint8_t GetSwitchB() const override { return m_uSwitchB; }
    void SetSwitchB(uint8_t value) override { m_uSwitchB = value; }
    void ApplyTouchOfDeath(SAttackInfo& attack, CEntity* victim) override;
    bool HitVictim(CEntity* attacker, CEntity* victim, SAttackInfo& attack, bool react) override;
    int32_t AttackAreaAt(const SVec3& centre, float radius, SAttackInfo& attack, CEntity* excluded) override;
    float GetZeroRating(int32_t* out) override;
    float GetDefenseRatingOf(const void* ignored, CEntity* defender, int32_t* out, bool alternative) override;
    float GetCombatRating(const SCharacterRecord* record, CActor* actor, int32_t, int32_t) override;
    float GetDefenseRating(CEntity* defender, int32_t* out, const SAttackInfo* attack,
                           bool alternative) override;

    // Box attack: the entities inside the box hit after a delay; their count.
    int32_t AttackBox(const SVec3& centre, const SVec3& halfExtents, SAttackInfo& attack, CEntity* excluded);
    // The area damage of explosions and blasts over a query: each entity that passes the
    // team rules takes a delayed hit, later the farther it is from the origin.
    int32_t DamageEntitiesInQuery(CStaticQuery& query, SAttackInfo& attack, CEntity* excluded,
                                  const SVec3& origin, bool large);
    // Narrows a query to what the attacker may hit.
    static void AddAttackTargetFilters(CStaticQuery& query, CEntity* attacker);
    static CCombatNode* FindNodeByRef(const SCombatNodeRef& ref);
    // True once the game time has reached the time (a field of the caller's record).
    static bool HasTimePassed(float time);
    // A power hit of the second hero on a victim that the first hero hit shortly before:
    // at most one per second of game time in the whole game, the bonus added to the
    // record's damage, the victim's count, the HUD, the cue and the statistics. Kind 0 is
    // the ordinary combo, 1 the one during a team special attack; a given text needs no
    // record and skips the test of the heroes' remembered nodes.
    static void TeamCombo(SAttackInfo* attack, uint32_t firstHero, uint32_t secondHero, uint32_t victim,
                          int32_t kind, const char* text);

    int32_t ResolveHit(CEntity* attacker, CEntity* victim, SAttackInfo& attack);
    bool RollCritical(CEntity* attacker, CEntity* victim, const SAttackInfo& attack);
    void PlayEffectAt(int32_t entry, const SVec3& position, const SVec3& direction, uint32_t level);
    void SpawnDamageTypeEffect(SAttackInfo& attack, bool withImpact);
    static bool IsPlayerInvolved(uint32_t a, uint32_t b);
    // Whether the entry's sound played this frame.
    bool HasSoundPlayed(int32_t entry) const;

  private:
    CCombatLog m_log;
    uint8_t m_uSwitchA = 0;
    uint8_t m_uSwitchB = 0;
    uint32_t m_uAttackId = 0;
    uint32_t m_auEffects[kEffects] = {};
    int32_t m_aiSounds[kSounds] = {};
    uint8_t m_auSoundPlayed[kSounds] = {};
    uint32_t m_uTrail = 0;
    uint32_t m_uTrailElemental = 0;
};

// The attacker-side damage: the roll between minimum and maximum (or their mean), the
// damage scale, the character's multiplier and the attack affecters; written to the
// record and returned, never above 1,000,000.
float ComputeAttackDamage(SAttackInfo& attack, CEntity* attacker, float minimum, float maximum, bool useMean,
                          bool skipAttackerStats);
// The team combo's bonus for a hit of the damage by a hero of the level: a tenth of the
// damage, at least of 0.7 x level + 10, rounded up.
float TeamComboBonus(float damage, int32_t level);
// A random float between the two numbers from the synchronised stream, or their mean.
float RollInRange(int16_t a, int16_t b, bool useMean);

// The installed combat system (the game's own unless a test installed another); null
// restores the game's own. GetDefaultCombatSystem is the game's own.
ICombatSystem& GetCombatSystem();
void SetCombatSystem(ICombatSystem* system);
CCombatSystem& GetDefaultCombatSystem();

// Running totals of the combat work the game did since the program started: hits resolved
// (each victim of an attack, whatever the outcome) and combat-node events fired. Read by
// benchmarks and tests to tell a fight that goes on from one that stalls.
struct SCombatCounts
{
    uint64_t m_uHitsResolved = 0;
    uint64_t m_uEventsFired = 0;
};
SCombatCounts& GetCombatCounts();
