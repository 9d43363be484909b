// Support of the combat system tests: a fighter class (a physical entity that answers as
// an actor), actor queries and powerup sums set per entity, sound and effect services
// that know every name of the feedback tables, and a fixture with a fresh combat system.
#pragma once
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "../entities/GameEntityTestSupport.h"
#include "actors/ActorCombatQueries.h"
#include "combat/CombatSystem.h"
#include "entities/PhysicalEntity.h"
#include "powerups/StatCache.h"

// Fighter entities and fake services let a test set the combat system's surroundings beforehand
// and read its output afterwards. Answers are keyed by entity handle: a test fills a fighter's
// record or its powerup sums, and the combat system reads them through the interfaces. Triggers,
// sounds and effects are appended to lists in call order. Sound and effect names become ids by the
// order of first asking, and the checks turn those ids back into names. The fixture owns the fakes
// as members and installs them before the combat system's Init looks up its names.
class CTestFighter final : public CPhysicalEntity
{
  public:
    static IEntityFactory& Factory();
    using CPhysicalEntity::CPhysicalEntity;
    IEntityFactory* GetFactory() const override { return &Factory(); }
    bool IsActor() const override { return true; }
};

// What one fighter answers; unset fighters answer as the null queries do.
struct SFighterData
{
    uint32_t m_uTarget = 0;
    uint8_t m_uThreshold = 0;
    bool m_bPlayer = false;
    bool m_bAi = false;
    bool m_bDefaultTarget = false;
    bool m_bTargetable = false;
    bool m_bHeroStats = false;
    int32_t m_iKind = 0;
    float m_afAttributes[3] = {};
    float m_fLevel = 0.0f;
    // Neutral value: an entity without a record deals its damage unscaled, while the other numbers
    // here start at zero.
    float m_fDamageMultiplier = 1.0f;
    bool m_bAdmitsTouchOfDeath = false;
    float m_fLowDamage = 0.0f;
    float m_fHighDamage = 0.0f;
    float m_fLeadershipCritical = 0.0f;
    StatCache m_stats;
    std::vector<std::pair<int32_t, float>> m_timings;
};

// Two ways lead to a record: Of inserts one when it is missing, Find only reads and falls back to
// a shared default. Setters use Of, and so does GetStatCache, which hands out a pointer.
class CFakeActorQueries final : public IActorCombatQueries
{
  public:
    // Inserts a default record on first access, so a test can write Of(fighter).m_fLevel = 5.0f
    // without any setup. The reference stays good when more fighters are added, since std::map
    // does not move its elements.
    SFighterData& Of(const CEntity* entity) { return m_data[entity->GetHandle()]; }
    uint32_t GetTarget(const CPhysicalEntity* a) override { return Find(a).m_uTarget; }
    void SetTarget(CPhysicalEntity* a, uint32_t target) override { Of(a).m_uTarget = target; }
    bool IsPlayerControlled(const CPhysicalEntity* a) override { return Find(a).m_bPlayer; }
    bool IsAiControlled(const CPhysicalEntity* a) override { return Find(a).m_bAi; }
    bool IsDefaultTarget(const CPhysicalEntity* a) override { return Find(a).m_bDefaultTarget; }
    bool IsTargetable(const CPhysicalEntity* a) override { return Find(a).m_bTargetable; }
    uint8_t GetDamageLevelThreshold(const CPhysicalEntity* a) override { return Find(a).m_uThreshold; }
    void SetPlayerTimingValue(CPhysicalEntity* a, const CPhysicalEntity*, int32_t index, float time) override
    {
        // Appended and not overwritten, so two calls for the same index leave two entries in call
        // order.
        Of(a).m_timings.push_back({index, time});
    }
    // Uses Of, so even an entity nobody has configured gets a cache of its own. A test that fills
    // the cache later is seen through a pointer taken earlier.
    const StatCache* GetStatCache(const CPhysicalEntity* a) override { return &Of(a).m_stats; }
    bool HasCharacterStats(const CPhysicalEntity* a) override { return Find(a).m_bHeroStats; }
    int32_t GetCharacterKind(const CPhysicalEntity* a) override { return Find(a).m_iKind; }
    float GetAttributeTotal(const CPhysicalEntity* a, int32_t i) override
    {
        // The range check guards the array of three: index 2 reads the last total, while 3 or -1
        // answers 0.
        return i >= 0 && i < 3 ? Find(a).m_afAttributes[i] : 0.0f;
    }
    float GetEffectiveLevel(const CPhysicalEntity* a) override { return Find(a).m_fLevel; }
    float GetDamageMultiplier(const CPhysicalEntity* a) override { return Find(a).m_fDamageMultiplier; }
    bool AdmitsTouchOfDeath(const CPhysicalEntity* a) override { return Find(a).m_bAdmitsTouchOfDeath; }
    float GetSpecialValue(const CPhysicalEntity* a, int32_t index, float* second) override
    {
        const SFighterData& d = Find(a);
        // The low end of the melee range is the return value and the high end goes through second,
        // which may be null. With 10 and 20 set, the caller gets 10 and *second becomes 20; for
        // another index *second becomes 0.
        if (second) *second = index == kSpecialMeleeDamageLow ? d.m_fHighDamage : 0.0f;
        if (index == kSpecialMeleeDamageLow) return d.m_fLowDamage;
        return index == kSpecialLeadershipCritical ? d.m_fLeadershipCritical : 0.0f;
    }

  private:
    const SFighterData& Find(const CPhysicalEntity* a)
    {
        // One constant record serves every entity that was never configured, so a plain query
        // leaves the map unchanged.
        static const SFighterData s_none;
        auto it = m_data.find(a->GetHandle());
        return it == m_data.end() ? s_none : it->second;
    }
    std::map<uint32_t, SFighterData> m_data;
};

// Every game entity carries one attached powerup (pool 9, index = its handle); triggers
// are noted with the raising entity, and affect sums are set per entity and attribute.
class CCombatPowerups final : public IPowerupSystem
{
  public:
    struct STrigger
    {
        uint32_t m_uEntity;
        int32_t m_iTrigger;
        uint32_t m_uArgument;
    };
    bool IsDefinitionValid(const SPowerupHandle& h) override { return h.m_uPool == 9; }
    bool IsAttachedValid(const SPowerupHandle& h) override { return h.m_uPool == 9; }
    // The list head stored in the entity doubles as its single attached powerup; GetNextAttached
    // then gives an empty handle, so the list has one element.
    SPowerupHandle GetFirstAttached(const SPowerupHandle& head) override { return head; }
    SPowerupHandle GetNextAttached(const SPowerupHandle&) override { return {}; }
    SPowerupHandle GetDefinitionOf(const SPowerupHandle& h) override { return h; }
    void OnTrigger(const SPowerupHandle&, const SPowerupHandle& attached, int32_t trigger, uint32_t,
                   uint32_t a, uint32_t, uint32_t, const SPowerupTriggerArgs*) override
    {
        // For entities made by Prop or Fighter the index is the entity's handle, which is what
        // Raised compares against. Of the arguments only the first is kept.
        m_triggers.push_back({attached.m_uIndex, trigger, a});
    }
    bool GetAffectValue(const CGameEntity* entity, int32_t attribute, float& out, const SAttackInfo*,
                        int32_t type) override
    {
        auto it = m_sums.find({entity->GetHandle(), attribute, type});
        // Without a sum the result is neutral for its type: 1 for a scale, 0 for the others. out
        // is written even when the method returns false, so a caller that ignores the return value
        // still gets a usable number.
        out = it != m_sums.end() ? it->second : type == AFFECT_SCALE ? 1.0f : 0.0f;
        return it != m_sums.end();
    }
    bool HasPowerupMatching(const CGameEntity* entity, int32_t attribute, const SAttackInfo*) override
    {
        // Separate from the sums: Set does not make this true, a test has to insert the pair of
        // handle and attribute into m_matching itself.
        return m_matching.count({entity->GetHandle(), attribute}) != 0;
    }
    // Triggers of that id raised by the entity, with their arguments.
    std::vector<uint32_t> Raised(const CEntity* entity, int32_t trigger) const
    {
        std::vector<uint32_t> out;
        for (const STrigger& t : m_triggers)
            if (t.m_uEntity == entity->GetHandle() && t.m_iTrigger == trigger) out.push_back(t.m_uArgument);
        return out;
    }
    void Set(const CEntity* entity, int32_t attribute, int32_t type, float value)
    {
        // A second call for the same entity, attribute and type replaces the value and does not
        // add to it.
        m_sums[{entity->GetHandle(), attribute, type}] = value;
    }

    std::vector<STrigger> m_triggers;
    std::map<std::tuple<uint32_t, int32_t, int32_t>, float> m_sums;
    std::set<std::pair<uint32_t, int32_t>> m_matching;
};

// Knows every name it is asked as id 100 + the order of first asking; notes plays.
class CNamedSounds final : public ISoundSystem
{
  public:
    // No lookup fails, since Index adds unknown names. The first name asked gets 100, the second
    // new one 101, and asking the first again gives 100.
    int32_t GetSoundId(const char* name, int32_t, int32_t) override { return 100 + Index(m_names, name); }
    void Play3D(int32_t id, const SVec3&, float volume, float pitch, float far, float near) override
    {
        // The name is resolved at once and the position is dropped, so checks compare names and
        // playing parameters only.
        m_played.push_back({Name(id), volume, pitch, far, near});
    }
    struct SPlay
    {
        std::string m_name;
        float m_fVolume, m_fPitch, m_fFar, m_fNear;
    };
    std::string Name(int32_t id) const
    {
        // An id below 100, such as -1, wraps to a huge index here; the test on id in the next line
        // comes first and turns it into "?".
        const size_t i = static_cast<size_t>(id - 100);
        return id >= 100 && i < m_names.size() ? m_names[i] : "?";
    }
    int Count(const std::string& name) const
    {
        int n = 0;
        for (const SPlay& p : m_played)
            n += p.m_name == name;
        return n;
    }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> out;
        for (const SPlay& p : m_played)
            out.push_back(p.m_name);
        return out;
    }
    // Static and given its list by the caller, so that the effects fake can share it. Names are
    // only appended, which keeps ids handed out earlier valid.
    static int32_t Index(std::vector<std::string>& names, const char* name)
    {
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == name) return static_cast<int32_t>(i);
        names.push_back(name);
        return static_cast<int32_t>(names.size() - 1);
    }
    std::vector<std::string> m_names;
    std::vector<SPlay> m_played;
};

class CNamedEffects final : public IFxManager
{
  public:
    void PlayEffect(const SFxPlayParams& request) override
    {
        m_played.push_back(request);
    }
    uint32_t AllocPrimitive(const SFxPlayParams&) override { return 0; }
    uint32_t GetEffectId(const char* name, uint32_t flags) override
    {
        // Only the flags of the latest lookup survive.
        m_uFlags = flags;
        return static_cast<uint32_t>(200 + CNamedSounds::Index(m_names, name));
    }
    std::string Name(uint32_t id) const
    {
        const size_t i = id - 200;
        // An id that was not handed out comes back as its number. That is how a custom effect id
        // such as 777 shows up as "777" among the names.
        return id >= 200 && i < m_names.size() ? m_names[i] : std::to_string(id);
    }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> out;
        for (const SFxPlayParams& r : m_played)
            out.push_back(Name(r.m_uTemplateId));
        return out;
    }
    std::vector<std::string> m_names;
    std::vector<SFxPlayParams> m_played;
    uint32_t m_uFlags = 0;
};

class CombatFixture : public GameEntityFixture
{
  protected:
    void SetUp() override;
    void TearDown() override;
    // A fighter of the team ("hero", "enemy" or "" for none) with 100 health and a box of
    // 40 x 40 x 60 over its origin.
    CPhysicalEntity* Fighter(const char* team, SVec3 origin, const std::string& keys = "");
    // A physical entity (or of the class given) with the same box.
    CPhysicalEntity* Prop(SVec3 origin, const std::string& keys = "", const char* cls = "physent");
    // A punch of the damage with the attack id.
    static SAttackInfo Punch(CEntity* attacker, float damage, uint32_t id);

    CCombatSystem m_combat;
    CFakeActorQueries m_actors;
    CCombatPowerups m_combatPowerups;
    CNamedSounds m_sounds;
    CNamedEffects m_effects;
    // The zone's lock as it was before SetUp cleared it.
    bool m_bCombatLocked = true;
};
