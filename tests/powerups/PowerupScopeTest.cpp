// Powerup scopes on fake victims, the apply-range test and the resistance lines of an
// entity's powerups.
#include <map>
#include <string>
#include <vector>

#include "../combat/CombatTestSupport.h"
#include "PowerupTestSupport.h"
#include "characters/TalentSystem.h"
#include "combat/AttackInfo.h"

using namespace poweruptest;

namespace
{
// The defaults describe an ordinary victim: standing, alert and at normal speed. A test changes
// just the fields its scope asks about.
struct SVictimState
{
    bool m_bStunned = false;
    int32_t m_iBleed = 0;
    float m_fAnimDuration = 1.0f;
    bool m_bLying = false;
    bool m_bFrozen = false;
    bool m_bBlocking = false;
    bool m_bAlwaysAlive = false;
    std::string m_name;
    uint32_t m_uGroups = 0;
};

class CScopeActors final : public IActorCombatQueries
{
  public:
    // Creates the entry on first use. The reference stays good while other entities are added,
    // because a map does not move its elements.
    SVictimState& Of(const CEntity* e) { return m_states[e->GetHandle()]; }
    bool IsStunned(const CPhysicalEntity* a) override { return Find(a).m_bStunned; }
    int32_t GetBleedCount(const CPhysicalEntity* a) override { return Find(a).m_iBleed; }
    float GetAnimDuration(const CPhysicalEntity* a) override { return Find(a).m_fAnimDuration; }
    bool IsLyingDown(const CPhysicalEntity* a) override { return Find(a).m_bLying; }
    bool IsFrozen(const CPhysicalEntity* a) override { return Find(a).m_bFrozen; }
    bool IsHoldingBlock(const CPhysicalEntity* a) override { return Find(a).m_bBlocking; }
    bool StaysAlive(const CPhysicalEntity* a) override { return Find(a).m_bAlwaysAlive; }
    const char* GetCharacterName(const CPhysicalEntity* a) override { return Find(a).m_name.c_str(); }
    // The shift binds tighter than the mask, so this reads bit number "bit" of the groups.
    bool HasGroupBit(const CPhysicalEntity* a, int32_t bit) override { return Find(a).m_uGroups >> bit & 1u; }

  private:
    // Looks up without adding an entry. The fallback is static because the reference, and the name
    // pointer taken from it, must outlive the call.
    const SVictimState& Find(const CPhysicalEntity* a)
    {
        static const SVictimState s_none;
        auto it = m_states.find(a->GetHandle());
        return it == m_states.end() ? s_none : it->second;
    }
    std::map<uint32_t, SVictimState> m_states;
};

// Entities carry definitions as attached powerups: the list head of an entity names its
// first entry here, each entry one definition; sums are set per entity.
class CCarriedPowerups final : public IPowerupSystem
{
  public:
    // Appends to the end of the entity's list, so powerups are visited in the order they were
    // carried. Three calls for one entity on an empty table give the links 1, 2, 3, then 0.
    void Carry(CGameEntity* entity, const TPowerupRef& definition)
    {
        m_entries.push_back({definition, 0});
        // Taken after the push, the index counts from 1. That leaves 0 free to mean the end of a
        // list.
        const uint32_t index = uint32_t(m_entries.size());
        SPowerupHandle& head = entity->GetPowerupListRef();
        // A head of this pool means the entity already has a list. Otherwise the new entry becomes
        // its head.
        if (head.m_uPool == kPool)
        {
            uint32_t at = head.m_uIndex;
            // The links are indexes and not pointers, because the vector may move its entries when
            // it grows.
            while (m_entries[at - 1].m_uNext)
                at = m_entries[at - 1].m_uNext;
            m_entries[at - 1].m_uNext = index;
        }
        else
            head = {index, kPool};
    }
    bool IsAttachedValid(const SPowerupHandle& h) override
    {
        // The pool mark is checked first, so an empty handle or one from another pool never
        // indexes the vector.
        return h.m_uPool == kPool && h.m_uIndex >= 1 && h.m_uIndex <= m_entries.size();
    }
    SPowerupHandle GetFirstAttached(const SPowerupHandle& head) override { return head; }
    SPowerupHandle GetNextAttached(const SPowerupHandle& h) override
    {
        // An invalid handle and the last entry both give an empty handle, which is what ends a
        // caller's walk.
        const uint32_t next = IsAttachedValid(h) ? m_entries[h.m_uIndex - 1].m_uNext : 0;
        return next ? SPowerupHandle{next, kPool} : SPowerupHandle{};
    }
    SPowerupHandle GetDefinitionOf(const SPowerupHandle& h) override
    {
        // The entry keeps its reference after the definition is released, so a reader can meet a
        // stale handle and has to check it.
        return IsAttachedValid(h) ? PowerupHandleFromRef(m_entries[h.m_uIndex - 1].m_definition)
                                  : SPowerupHandle{};
    }
    bool GetAffectValue(const CGameEntity* entity, int32_t attribute, float& out, const SAttackInfo*,
                        int32_t) override
    {
        // The sums are separate from the carried definitions: a test fills them directly, and an
        // attribute without one gives 0 and false.
        auto it = m_sums.find({entity->GetHandle(), attribute});
        out = it == m_sums.end() ? 0.0f : it->second;
        return it != m_sums.end();
    }
    bool HasPowerupMatching(const CGameEntity* entity, int32_t attribute, const SAttackInfo*) override
    {
        return m_sums.count({entity->GetHandle(), attribute}) != 0;
    }

    static constexpr uint64_t kPool = 77;
    struct SEntry
    {
        TPowerupRef m_definition;
        uint32_t m_uNext;
    };
    std::vector<SEntry> m_entries;
    std::map<std::pair<uint32_t, int32_t>, float> m_sums;
};

class PowerupScopeTest : public CombatFixture
{
  protected:
    // The base fixture is set up first, so that the fakes installed here are not replaced by its
    // own.
    void SetUp() override
    {
        CombatFixture::SetUp();
        SetActorCombatQueries(&m_scopeActors);
        SetPowerupSystem(&m_carried);
        GetPowerupAllocation().RegisterPowerupClasses();
        // Set once more after registration, so that the fake is the last system installed before a
        // test starts.
        SetPowerupSystem(&m_carried);
        m_pAttacker = Fighter("hero", {0.0f, 0.0f, 0.0f});
        // The victim stands 100 units ahead of the attacker and faces it.
        m_pVictim = Fighter("enemy", {100.0f, 0.0f, 0.0f});
        m_pVictim->SetAngles({0.0f, 0.0f, kPi});
    }
    void TearDown() override
    {
        // The fake is a member of the fixture, so it is taken out before the fixture is destroyed.
        SetPowerupSystem(nullptr);
        CombatFixture::TearDown();
    }
    // The direction is the way the blow travels. With 1 it goes from the attacker towards the
    // victim and meets its front; with -1 it comes from behind.
    SAttackInfo Attack(float dx = 1.0f) const
    {
        SAttackInfo attack;
        attack.hAttacker = m_pAttacker->GetHandle();
        attack.hVictim = m_pVictim->GetHandle();
        attack.vDirection = {dx, 0.0f, 0.0f};
        return attack;
    }
    // Builds a scope from the keys, asks it once and frees it, so a long table of cases holds one
    // scope at a time.
    bool Passes(const std::vector<std::pair<std::string, std::string>>& keys, const SAttackInfo& attack)
    {
        TScopeRef scope = MakeScope(keys);
        // ASSERT cannot be used in a function that returns a value. EXPECT records the failure and
        // the next line leaves, so a scope that was not made is still reported when false was the
        // expected answer.
        EXPECT_TRUE(scope.IsValid());
        if (!scope.IsValid()) return false;
        const bool pass = scope.Get()->Applies(&attack);
        GetPowerupAllocation().FreeScope(scope);
        return pass;
    }

    CScopeActors m_scopeActors;
    CCarriedPowerups m_carried;
    CPhysicalEntity* m_pAttacker = nullptr;
    CPhysicalEntity* m_pVictim = nullptr;
};
} // namespace

TEST_F(PowerupScopeTest, TestsOfTheAttackAndItsVictim)
{
    // Left at its defaults, this attack names no victim. A scope that passes it has no test that
    // needs one.
    SAttackInfo noVictim;
    SAttackInfo behind = Attack(-1.0f);
    SAttackInfo blast = Attack();
    blast.iAttackType = 4;
    SAttackInfo power = Attack();
    power.bFromPower = 1;
    SAttackInfo critical = Attack();
    critical.uDamageMods = kModCritical;
    SAttackInfo fire = Attack();
    fire.uDamageType = 0x10000;

    struct SCase
    {
        const char* m_pszName;
        std::vector<std::pair<std::string, std::string>> m_keys;
        const SAttackInfo* m_pAttack;
        bool m_bPass;
    };
    // The rows keep pointers to the attacks, so these are named variables that live as long as the
    // table.
    const SAttackInfo ahead = Attack();
    // The victim is 100 units away, so a limit of 150 passes and 50 fails, while 0 switches the
    // test off. Unknown races and talents store nothing, and an empty scope passes even without a
    // victim.
    const SCase cases[] = {
        {"fresh scope, victim", {}, &ahead, true},
        {"fresh scope, no victim", {}, &noVictim, true},
        {"angle, from ahead", {{"scope_attackangle", "90"}}, &ahead, true},
        {"angle, from behind", {{"scope_attackangle", "90"}}, &behind, false},
        {"angle, blast", {{"scope_attackangle", "90"}}, &blast, false},
        {"angle, no victim", {{"scope_attackangle", "90"}}, &noVictim, false},
        {"distance 0 is off", {{"scope_attackdistance", "0"}}, &noVictim, true},
        {"distance 150", {{"scope_attackdistance", "150"}}, &ahead, true},
        {"distance 50", {{"scope_attackdistance", "50"}}, &ahead, false},
        {"powers other than true", {{"scope_powers", "no"}}, &ahead, true},
        {"powers only", {{"scope_powers", "TRUE"}}, &ahead, false},
        {"powers only, power", {{"scope_powers", "true"}}, &power, true},
        {"non-powers only, power", {{"scope_non_powers", "true"}}, &power, false},
        {"criticals", {{"scope_criticals", "true"}}, &critical, true},
        {"damage fire, punch", {{"scope_damage", "dmg_fire"}}, &ahead, false},
        {"damage fire, fire", {{"damageType", "DMG_FIRE"}}, &fire, true},
        {"attack blast", {{"scope_attack", "blast"}}, &blast, true},
        {"attack kick, punch", {{"scope_attack", "kick"}}, &ahead, false},
        {"frozen victim wanted", {{"scope_victimfrozen", "true"}}, &ahead, false},
        {"stunned victim wanted", {{"scope_victimstunned", "true"}}, &ahead, false},
        {"victim in the air", {{"scope_victiminair", "true"}}, &ahead, true},
        {"character", {{"scope_character", "Cinder Hound"}}, &ahead, false},
        {"unknown race keeps the scope empty",
         {{"scope_race", "gnome"}, {"scope_unknown", "x"}},
         &noVictim,
         true},
        {"race mutant", {{"scope_race", "MUTANT"}}, &ahead, false},
        {"unknown talent is accepted and stores nothing", {{"scope_talent", "nosuch"}}, &noVictim, true},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(Passes(c.m_keys, *c.m_pAttack), c.m_bPass) << c.m_pszName;

    // A lying victim that is not frozen fails a frozen scope; a frozen one passes.
    SVictimState& victim = m_scopeActors.Of(m_pVictim);
    victim.m_bLying = true;
    EXPECT_FALSE(Passes({{"scope_victimfrozen", "true"}}, ahead));
    // The same attack from ahead passed while the victim stood, so lying down alone makes the
    // angle test fail.
    EXPECT_FALSE(Passes({{"scope_attackangle", "90"}}, ahead));
    victim.m_bLying = false;
    victim.m_bFrozen = true;
    victim.m_bStunned = true;
    victim.m_iBleed = 2;
    victim.m_fAnimDuration = 0.5f;
    victim.m_bBlocking = true;
    victim.m_name = "cinder hound";
    victim.m_uGroups = 1u << 2;
    // All the keys must hold at once, so one wrong state would fail the whole scope. The stored
    // name is in small letters, which shows that case does not matter.
    EXPECT_TRUE(Passes({{"scope_victimfrozen", "true"},
                        {"scope_victimstunned", "true"},
                        {"scope_victimbleeding", "true"},
                        {"scope_victimslowed", "true"},
                        {"scope_blocking", ""},
                        {"scope_character", "Cinder Hound"},
                        {"scope_race", "mutant"}},
                       ahead));
}

TEST_F(PowerupScopeTest, TalentScopeNeedsAKnownTalentAndNoReload)
{
    WriteCompiled("data/shared_talents.xmlb", "<talents><talent name='ember_strike'/></talents>");
    GetTalentSystem().LoadShared();
    const uint16_t talent = GetTalentSystem().FindTalentByName("ember_strike");
    SAttackInfo attack = Attack();
    attack.sTalentId = int16_t(talent);
    SAttackInfo other = Attack();
    EXPECT_TRUE(Passes({{"scope_talent", "ember_strike"}}, attack));
    // This failure proves the name in capitals was found. An unknown talent would have left the
    // scope empty, and an empty scope passes.
    EXPECT_FALSE(Passes({{"scope_talent", "EMBER_STRIKE"}}, other));
    // While an item reloads, the key is accepted and stores nothing.
    *GetPowerupAllocation().GetReloadFlag() = 1;
    // The attack carries no talent, so it passes just because the key stored nothing. The flag
    // belongs to the shared manager and has to be cleared again afterwards.
    EXPECT_TRUE(Passes({{"scope_talent", "ember_strike"}}, other));
    *GetPowerupAllocation().GetReloadFlag() = 0;
    GetTalentSystem().UnloadCategory(CTalentSystem::kCategoryPermanent);
}

TEST_F(PowerupScopeTest, AffecterTestReadsTheVictimsPowerups)
{
    CPowerupAllocation& manager = GetPowerupAllocation();
    const SAttackInfo attack = Attack();
    // A victim that carries nothing cannot meet the test.
    EXPECT_FALSE(Passes({{"scope_affecter", "rage"}}, attack));

    TPowerupRef calm = MakeDefinition("", "<affecter attribute=\"jump\" level=\"1\"/>");
    TPowerupRef rage = MakeDefinition("", "<affecter attribute=\"rage\" level=\"12\"/>");
    // A powerup with another attribute does not count. It also comes first in the list, so the
    // search has to go past it to find the next one.
    m_carried.Carry(m_pVictim, calm);
    EXPECT_FALSE(Passes({{"scope_affecter", "rage"}}, attack));
    m_carried.Carry(m_pVictim, rage);
    EXPECT_TRUE(Passes({{"scope_affecter", "rage"}}, attack));
    // The value is an upper limit: a level of 12 fails against 10, and the reverse key below turns
    // that into a pass.
    EXPECT_FALSE(Passes({{"scope_affecter", "rage"}, {"scope_affecter_val", "10"}}, attack));
    EXPECT_TRUE(
        Passes({{"scope_affecter", "rage"}, {"scope_affecter_val", "10"}, {"scope_affecter_reverse", "true"}},
               attack));
    TPowerupRef mild = MakeDefinition("", "<affecter attribute=\"rage\" level=\"4\"/>");
    m_carried.Carry(m_pVictim, mild);
    // The level of 12 is still carried and still fails, but one affecter within the limit is
    // enough: 4 is below 10.
    EXPECT_TRUE(Passes({{"scope_affecter", "rage"}, {"scope_affecter_val", "10"}}, attack));
    // A released definition is skipped.
    manager.ReleasePowerupDef(rage);
    manager.ReleasePowerupDef(mild);
    // The entries are still in the list with stale references. What remains valid is the first
    // definition, which has no such attribute.
    EXPECT_FALSE(Passes({{"scope_affecter", "rage"}}, attack));
}

TEST_F(PowerupScopeTest, ScopesCopyAndCompareWithoutTheirNames)
{
    TScopeRef a =
        MakeScope({{"scope_character", "Sela"}, {"scope_attackangle", "60"}, {"scope_victimlying", "true"}});
    TScopeRef b =
        MakeScope({{"scope_character", "Odo"}, {"scope_attackangle", "60"}, {"scope_victimlying", "true"}});
    TScopeRef c = MakeScope({{"scope_attackangle", "60"}, {"scope_victimlying", "true"}});
    // Half of the angle is stored, in radians: 60 degrees gives 30, which is pi / 6.
    EXPECT_FLOAT_EQ(a.Get()->GetAttackAngle(), kPi / 6.0f);
    // The names differ and the scopes are still equal, but having a name at all does count, as the
    // comparison with the third scope shows.
    EXPECT_TRUE(a.Get()->Equals(*b.Get()));
    EXPECT_FALSE(a.Get()->Equals(*c.Get()));
    CPowerupScope copy;
    copy.CopyFrom(*a.Get());
    EXPECT_TRUE(copy.Equals(*a.Get()));
    // The name is copied although Equals does not compare it, so it needs this check of its own.
    EXPECT_STREQ(copy.GetCharacter().c_str(), "Sela");
    copy.Reset();
    EXPECT_TRUE(copy.IsEmpty());
    EXPECT_FALSE(copy.Equals(*a.Get()));
}

TEST_F(PowerupScopeTest, ApplyRangeByCodeDistanceAndLife)
{
    CPowerupAllocation& manager = GetPowerupAllocation();
    // Distances count from the attacker at the origin: 1000 and 120 units here, and 100 for the
    // fixture's victim.
    CPhysicalEntity* far = Fighter("hero", {1000.0f, 0.0f, 0.0f});
    CPhysicalEntity* near = Fighter("hero", {120.0f, 0.0f, 0.0f});
    EXPECT_TRUE(manager.IsInApplyRange(3, m_pAttacker, far, false));
    // The last argument alone turns the pass above into a refusal.
    EXPECT_FALSE(manager.IsInApplyRange(3, m_pAttacker, far, true));
    // Code 1 refuses 120 units and accepts 100 below, while code 2 accepts 120, so the three lines
    // hold its limit between the two distances.
    EXPECT_FALSE(manager.IsInApplyRange(1, m_pAttacker, near, false));
    EXPECT_TRUE(manager.IsInApplyRange(2, m_pAttacker, near, false));
    EXPECT_TRUE(manager.IsInApplyRange(1, m_pAttacker, m_pVictim, false));
    EXPECT_FALSE(manager.IsInApplyRange(4, m_pAttacker, near, true));
    EXPECT_FALSE(manager.IsInApplyRange(7, m_pAttacker, near, false));
    EXPECT_FALSE(manager.IsInApplyRange(3, m_pAttacker, nullptr, false));

    far->SetHealth(0.0f, false);
    // Code 3 accepted this target at the same distance while it had health, so it is the missing
    // health that rules it out.
    EXPECT_FALSE(manager.IsInApplyRange(3, m_pAttacker, far, false));
    // An always-alive target counts as alive and is measured at no distance.
    m_scopeActors.Of(far).m_bAlwaysAlive = true;
    // The health is still 0 and the distance 1000, yet code 1, which refused 120 units, now
    // accepts the target.
    EXPECT_TRUE(manager.IsInApplyRange(1, m_pAttacker, far, false));
}

TEST_F(PowerupScopeTest, ResistanceLinesOfAnEntity)
{
    CPowerupAllocation& manager = GetPowerupAllocation();
    float colour[4] = {};
    // An entity without a sum has no line at all. That differs from passing no entity, where a
    // value of 0.1 is assumed.
    EXPECT_STREQ(manager.DescribeResistance(m_pVictim, 15, nullptr, colour), "");
    m_carried.m_sums[{m_pVictim->GetHandle(), 15}] = 1.5f;
    // Text 200 holds "%d", not the one "%s" the line passes: shown as it stands.
    EXPECT_STREQ(manager.DescribeResistance(m_pVictim, 15, nullptr, colour), "Strong %d");
    m_carried.m_sums[{m_pVictim->GetHandle(), 15}] = 0.5f;
    // The size of the sum picks the text: 1.5 took text 200, while 0.5 takes the same line as 0.1
    // does without an entity.
    EXPECT_STREQ(manager.DescribeResistance(m_pVictim, 15, nullptr, colour), "Resists blows");
    m_carried.m_sums[{m_pVictim->GetHandle(), 15}] = -0.5f;
    // A negative sum asks for text 203, which the string table does not hold, so the marker for a
    // missing string comes back and not an empty line.
    EXPECT_STREQ(manager.DescribeResistance(m_pVictim, 15, nullptr, colour), "**Missing String 00203**");
}
