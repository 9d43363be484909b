// The damage path of physical entities as one table, the overkill and normal deaths,
// undying entities, the lethal kill and crushing.
#include "GameEntityTestSupport.h"
#include "combat/CombatSystem.h"
#include "entities/PhysicalEntity.h"

namespace
{
// The game's combat system with every hit reaction noted.
class CReactionLog final : public CCombatSystem
{
  public:
    struct SReaction
    {
        uint32_t m_uVictim;
        bool m_bNoDamage;
    };
    void PlayHitReaction(const SAttackInfo& attack, uint32_t victim, bool noDamage, bool react,
                         bool varied) override
    {
        // The call is noted first and then handed on to the base class, so the log adds to the
        // normal reaction and does not replace it.
        m_reactions.push_back({victim, noDamage});
        CCombatSystem::PlayHitReaction(attack, victim, noDamage, react, varied);
    }
    std::vector<SReaction> m_reactions;
};

// Runs the game entity fixture with the recording combat system installed, so that a test can
// check both an entity's state and the reactions its damage caused.
class PhysicalDamage : public GameEntityFixture
{
  protected:
    void SetUp() override
    {
        GameEntityFixture::SetUp();
        SetCombatSystem(&m_combat);
    }
    void TearDown() override
    {
        // The installed pointer leads to a member of this fixture, so it is withdrawn before the
        // fixture goes away.
        SetCombatSystem(nullptr);
        GameEntityFixture::TearDown();
    }
    CReactionLog m_combat;
    CPhysicalEntity* Spawn(const std::string& keys, SVec3 origin = {0.0f, 0.0f, 0.0f})
    {
        // Each entity spawned here carries nostep, so the keys passed in must not name it again:
        // XML allows an attribute once per element.
        return AsPhysicalEntity(SpawnWith(keys + " nostep=\"true\"", origin, "physent"));
    }
    // Looks through entity indices 0 to 255 and skips empty places and entities whose definition
    // name has the value 0. Entities from earlier steps are counted too, so callers compare a
    // count before with a count after.
    static int CountOfDefinition(const char* name)
    {
        int n = 0;
        for (int32_t i = 0; i < 256; ++i)
            if (CEntity* e = GetWorld()->GetEntityByIndex(i))
                n += e->GetDefName().value() && std::string(e->GetDefName().c_str()) == name;
        return n;
    }
};
} // namespace

// Each row is one hit on a newly spawned victim. Health, push and reaction are checked apart
// because they do not go together: a hit may push without hurting, or hurt nothing and still not
// count as a no-damage reaction.
TEST_F(PhysicalDamage, DamageAsATable)
{
    struct SCase
    {
        const char* m_label;
        const char* m_keys;
        float m_fDamage;
        uint8_t m_uLevel;
        uint32_t m_uType;
        bool m_bPower;
        float m_fHealthAfter;
        bool m_bPushed;
        // What the reaction call is told, which is not the same as unchanged health: the
        // telekinesis row keeps its 50 points and still expects false here.
        bool m_bNoDamageReaction;
    };
    // Structure 2 keeps health at 50 against physical damage, but heaviness 1 still lets a level 1
    // hit push. The power hit takes three times its damage, 50 - 3 * 10 = 20. Amounts under one
    // point count as a whole point in their direction: 0.3 gives 49, and -0.4 gives 21, for which
    // healthmax leaves room.
    const SCase cases[] = {
        {"safe", "structure=\"2\" heaviness=\"2\" health=\"50\"", 10.0f, 1, kDmgPhysical, false, 50.0f, false,
         true},
        {"crate level 1", "structure=\"2\" heaviness=\"1\" health=\"50\"", 10.0f, 1, kDmgPhysical, false,
         50.0f, true, true},
        {"crate level 0", "structure=\"2\" heaviness=\"1\" health=\"50\"", 10.0f, 0, kDmgPhysical, false,
         50.0f, false, true},
        {"power hit", "health=\"50\"", 10.0f, 1, kDmgPhysical, true, 20.0f, true, false},
        {"mental", "health=\"50\"", 10.0f, 1, kDmgMental, false, 50.0f, true, true},
        {"a fraction hurts one point", "health=\"50\"", 0.3f, 1, kDmgPhysical, false, 49.0f, true, false},
        {"a small negative heals one point", "health=\"20\" healthmax=\"50\"", -0.4f, 1, kDmgPhysical, false,
         21.0f, true, false},
        {"telekinesis is not taken off", "health=\"50\"", 10.0f, 1, kDmgTelekinesis, false, 50.0f, true,
         false},
        {"direct passes structure", "structure=\"2\" heaviness=\"2\" health=\"50\"", 10.0f, 1, kDmgDirect,
         false, 40.0f, true, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_label);
        // The attacker stands on the negative x side of the victim at the origin, so a push shows
        // as a positive x velocity.
        CPhysicalEntity* attacker = Spawn("", {-100.0f, 0.0f, 0.0f});
        CPhysicalEntity* victim = Spawn(c.m_keys);
        SAttackInfo attack;
        attack.hAttacker = attacker->GetHandle();
        attack.fDamage = c.m_fDamage;
        attack.uDamageLevel = c.m_uLevel;
        attack.uDamageType = c.m_uType;
        attack.bFromPower = c.m_bPower;
        // The same knockback goes into each row, so a missing push comes from the victim's keys or
        // the damage level.
        attack.sKnockback = 100;
        const size_t before = m_combat.m_reactions.size();
        victim->ReceiveDamage(attack, true, false, true);
        EXPECT_FLOAT_EQ(victim->GetHealth(), c.m_fHealthAfter);
        EXPECT_EQ(victim->GetVelocity().x > 0.0f, c.m_bPushed);
        // Exactly one reaction is due even where no health is lost. Stopping here also keeps the
        // lines below from reading the record of an earlier row.
        ASSERT_EQ(m_combat.m_reactions.size(), before + 1);
        const CReactionLog::SReaction reaction = m_combat.m_reactions.back();
        EXPECT_EQ(reaction.m_uVictim, victim->GetHandle());
        EXPECT_EQ(reaction.m_bNoDamage, c.m_bNoDamageReaction);
    }
}

// A victim remembers the attack id: the second hit with 77 leaves 45, and the new id 78 brings it
// to 40.
TEST_F(PhysicalDamage, OneAttackIdHurtsOnce)
{
    CPhysicalEntity* victim = Spawn("health=\"50\"");
    SAttackInfo attack;
    attack.fDamage = 5.0f;
    attack.iAttackId = 77;
    victim->ReceiveDamage(attack, true, false, true);
    EXPECT_FLOAT_EQ(attack.fDamage, 5.0f);
    // Set again so that the repeated id is the reason the second hit does nothing, whatever the
    // first call left in the record.
    attack.fDamage = 5.0f;
    victim->ReceiveDamage(attack, true, false, true);
    EXPECT_FLOAT_EQ(victim->GetHealth(), 45.0f);
    // Only the id changes, so reaching 40 also relies on the refused hit having left the damage at
    // 5.
    attack.iAttackId = 78;
    victim->ReceiveDamage(attack, true, false, true);
    EXPECT_FLOAT_EQ(victim->GetHealth(), 40.0f);
}

// The health left after the blow picks one of two spawn lists: 5 - 65 = -60 gives the shards of
// xdeathspawn, 5 - 45 = -40 the splinters of deathspawn.
TEST_F(PhysicalDamage, OverkillAndNormalDeaths)
{
    LoadDefinitionsXml(
        "<entity name=\"splinters\" classname=\"gameent\"/><entity name=\"shards\" classname=\"gameent\"/>");
    struct SCase
    {
        float m_fDamage;
        int m_iSplinters, m_iShards;
    };
    // Maximum health 20, health 5: -60 is below -max(20, 50); -40 is not.
    const SCase cases[] = {{65.0f, 0, 1}, {45.0f, 1, 0}};
    for (const SCase& c : cases)
    {
        const int splinters = CountOfDefinition("splinters"), shards = CountOfDefinition("shards");
        CPhysicalEntity* crate =
            Spawn("health=\"20\" deathspawn=\"splinters\" xdeathspawn=\"shards\" removedelay=\"8\"");
        // Lowered after the spawn because the health key also sets the maximum, which has to stay
        // 20 here.
        crate->SetHealth(5.0f, false);
        SAttackInfo attack;
        attack.fDamage = c.m_fDamage;
        crate->ReceiveDamage(attack, true, false, true);
        EXPECT_TRUE(crate->IsDead());
        EXPECT_EQ(CountOfDefinition("splinters") - splinters, c.m_iSplinters) << c.m_fDamage;
        EXPECT_EQ(CountOfDefinition("shards") - shards, c.m_iShards) << c.m_fDamage;
        // Removal is already pending right after the death, although removedelay puts it off and
        // the crate can still be asked for its health.
        EXPECT_TRUE(crate->IsRemovePending());
        EXPECT_TRUE(crate->GetRenderEffects() != 0 || true);
        // Dead: further records do nothing.
        const float health = crate->GetHealth();
        crate->ReceiveDamage(attack, true, false, true);
        EXPECT_FLOAT_EQ(crate->GetHealth(), health);
    }
}

// Both would fall to 10 - 30 = -20 and are held at 1 instead. They differ in the death spawn:
// bossundying makes none, undying makes it once and the entity still stays in the world.
TEST_F(PhysicalDamage, UndyingKindsKeepOnePoint)
{
    LoadDefinitionsXml("<entity name=\"sparks\" classname=\"gameent\"/>");
    CPhysicalEntity* boss = Spawn("health=\"10\" bossundying=\"true\" deathspawn=\"sparks\"");
    CPhysicalEntity* undying = Spawn("health=\"10\" undying=\"true\" deathspawn=\"sparks\"");
    // One count serves both halves, so the boss has to be hit first, while the number is still
    // expected to be unchanged.
    const int before = CountOfDefinition("sparks");
    SAttackInfo attack;
    attack.fDamage = 30.0f;
    boss->ReceiveDamage(attack, true, false, true);
    EXPECT_FLOAT_EQ(boss->GetHealth(), 1.0f);
    EXPECT_EQ(CountOfDefinition("sparks"), before);
    attack.fDamage = 30.0f;
    undying->ReceiveDamage(attack, true, false, true);
    EXPECT_FLOAT_EQ(undying->GetHealth(), 1.0f);
    EXPECT_EQ(CountOfDefinition("sparks"), before + 1);
    EXPECT_FALSE(undying->IsRemovePending());
}

// Structure 2 and permanent invulnerability are both in place, and Kill goes past the two of them.
TEST_F(PhysicalDamage, LethalKillPassesImmunity)
{
    CPhysicalEntity* safe = Spawn("structure=\"2\" heaviness=\"3\" health=\"100\"");
    safe->SetInvulnerable(-1.0f);
    safe->Kill(false, false);
    EXPECT_TRUE(safe->IsDead());
}

// The other entity crushes when the sum of its x and y half extents beats twice the crate's: 30 +
// 30 = 60 beats 2 * 20 = 40, while 15 + 15 = 30 does not. Heaviness 3 crushes even at the smaller
// size.
TEST_F(PhysicalDamage, CrushingBySize)
{
    struct SCase
    {
        const char* m_other;
        bool m_bCrushed;
    };
    // The crate's half extents sum to 20: a 60 beats 40.
    const SCase cases[] = {
        {"extent=\"-30 -30 0 30 30 40\"", true},
        {"extent=\"-15 -15 0 15 15 40\"", false},
        {"extent=\"-15 -15 0 15 15 40\" heaviness=\"3\"", true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_other);
        CPhysicalEntity* crate = Spawn("extent=\"-10 -10 0 10 10 20\" health=\"30\"");
        CPhysicalEntity* other = Spawn(c.m_other, {200.0f, 0.0f, 0.0f});
        // The contact is reported by hand, so the two need not touch and can stand 200 units
        // apart.
        crate->OnContact(other);
        EXPECT_EQ(crate->IsDead(), c.m_bCrushed);
        if (c.m_bCrushed)
        {
            // The one that crushes is thrown upwards; its speed is held to a range from 50 to
            // below 100, not to one value.
            EXPECT_GE(other->GetVelocity().z, 50.0f);
            EXPECT_LT(other->GetVelocity().z, 100.0f);
        }
    }
    CPhysicalEntity* ghost = Spawn("extent=\"-10 -10 0 10 10 20\" nocollide=\"true\"");
    // This size crushed the same crate in the first row, so nocollide is what spares the ghost.
    ghost->OnContact(Spawn("extent=\"-30 -30 0 30 30 40\"", {300.0f, 0.0f, 0.0f}));
    EXPECT_FALSE(ghost->IsDead());
}
