// The powerups that react, take control and act in a fight, on the demo zone's hero,
// grunts and brutes: the health threshold, interaction events and the chance of a new
// powerup, stun, suspension and possession, touch damage and the vacuum, orbiting
// projectiles, berserker rage, and the apply-in-combat and change-finisher powers.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "actors/Actor.h"
#include "ai/IAI.h"
#include "app/Cheats.h"
#include "characters/CharacterRecord.h"
#include "characters/StatsData.h"
#include "combat/AttackInfo.h"
#include "combat/CombatSystem.h"
#include "combat/events/CombatNodeEvent.h"
#include "combat/events/StateEventClasses.h"
#include "combat/nodes/CombatNode.h"
#include "combat/nodes/CombatStyles.h"
#include "core/Random.h"
#include "entities/World.h"
#include "game/GameFixture.h"
#include "collision/Query.h"
#include "game/camera/Camera.h"
#include "game/session/Game.h"
#include "game/session/GameObject.h"
#include "ui/hud/Hud.h"
#include "game/options/Options.h"
#include "powerups/AttachedPowerup.h"
#include "powerups/EntityPowerups.h"
#include "powerups/OrbitPowerup.h"
#include "powerups/Powerup.h"
#include "powerups/PowerupAllocation.h"
#include "powerups/RagePowerups.h"
#include "powerups/TriggerPowerups.h"
#include "powerups/CombatApplyPowerups.h"
#include "entities/kinds/ProjectileEnt.h"
#include "powerups/StatCache.h"
#include "ui/menus/PopupDialog.h"

namespace
{
using TKeys = std::vector<std::pair<const char*, const char*>>;

// Builds an attack record with just the attacker, damage, type and attack id filled in. The
// clearing has to come before the assignments, or it would wipe them. A null attacker is stored as
// handle 0, and each call takes another id from the combat system, so a test makes one record per
// blow.
SAttackInfo Hit(CEntity* attacker, float damage, uint32_t damageType = kDmgDirect)
{
    SAttackInfo hit;
    ClearAttackInfo(hit);
    hit.hAttacker = attacker ? attacker->GetHandle() : 0;
    hit.fDamage = damage;
    hit.uDamageType = damageType;
    hit.iAttackId = GetCombatSystem().NextAttackId();
    return hit;
}

// Dispatches a trigger straight to the entity's powerups without calling HitVictim, so a test can
// exercise one reaction by itself. With no other party given, the entity's own handle is passed as
// the other. The argument block lives on the stack and holds a plain pointer to the caller's
// attack, so both are good for the length of the dispatch.
void Raise(CGameEntity* entity, int32_t trigger, SAttackInfo* attack, CEntity* other = nullptr)
{
    SPowerupTriggerArgs args;
    args.m_pAttack = attack;
    entity->DispatchPowerupTrigger(trigger, SPowerupHandle{},
                                   other ? other->GetHandle() : entity->GetHandle(), 0, 0, &args);
}

// Gives an empty string when the actor has no current node, so a string comparison fails with a
// readable message instead of reading through a null pointer. The returned text belongs to the
// node, so compare it at once and do not keep it across a node change.
const char* NodeName(CActor* actor)
{
    CCombatNode* node = actor->GetCurrentNode();
    return node ? node->GetName()->c_str() : "";
}

// Loads the demo zone and finds one hero and three enemies that the tests below share. The actor
// pointers are borrowed from the world, while definitions built with Make are recorded here and
// released in TearDown. Cheats, dialogs and powerup definitions are reached through global
// accessors, which is why they are put back by hand.
class PowerupControlGame : public GameTest
{
  protected:
    void SetUp() override
    {
        GameTest::SetUp();
        ASSERT_TRUE(Frame());
        ASSERT_TRUE(Exec("loadmap demo_zone"));
        ASSERT_TRUE(Frame());
        GetGameObject().ChangeActivatingHero(0, handle_str<0>("tavi"));
        m_pHero = GetGameObject().CreateHero("tavi", 0);
        ASSERT_NE(m_pHero, nullptr);
        // Created heroes wait under the floor for their start: stand this one on the floor.
        m_pHero->TeleportTo({0.0f, -460.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
        // Near measures from the hero's origin, so the hero gets 0.3 s of play at its new place
        // before any test positions an enemy by it.
        ASSERT_TRUE(RunUntil(GameSeconds() + 0.3f));
        m_pFoe = AsActor(GetWorld()->FindEntityByName("grunt_1"));
        m_pOther = AsActor(GetWorld()->FindEntityByName("grunt_2"));
        m_pBrute = AsActor(GetWorld()->FindEntityByName("marsh_brute_1"));
        // A fatal failure in SetUp keeps the test body from running, so the tests use these
        // pointers without checking them again. The names must match entities placed in the demo
        // zone.
        ASSERT_TRUE(m_pFoe && m_pOther && m_pBrute);
    }
    void TearDown() override
    {
        // The health trigger test switches cheat 3 on inside its loop, and this clears both of its
        // flags even when a failed assertion leaves that test early.
        GetCheats().SetCheatActive(3, false);
        GetCheats().SetCheatEnabled(3, false);
        // Definitions go back to the allocation before the base class takes the game down.
        for (TPowerupRef& made : m_made)
            GetPowerupAllocation().ReleasePowerupDef(made);
        GetPopupDialog().CloseAll();
        GameTest::TearDown();
    }
    // Creates a definition of the given powerup class and feeds it the keys in the order listed. A
    // definition that could not be created fails the test softly and is returned without being
    // recorded, so TearDown releases valid references alone.
    TPowerupRef Make(const char* keyword, const TKeys& keys)
    {
        TPowerupRef made = GetPowerupAllocation().CreatePowerupDef(handle_str<0>(keyword));
        EXPECT_TRUE(made.IsValid()) << keyword;
        if (!made.IsValid()) return made;
        for (const auto& [key, value] : keys)
            made.Get()->ParseKey(key, value);
        m_made.push_back(made);
        return made;
    }
    // Looks up a definition that came with the game's data. The fixture did not create it, so it
    // is left out of the release list, and changes made to it would reach every test step that
    // uses the same definition.
    TPowerupRef Demo(const char* name)
    {
        const TPowerupRef definition = GetPowerupAllocation().FindPowerupDef(name);
        EXPECT_TRUE(definition.IsValid()) << name;
        return definition;
    }
    // Attaches a definition and returns the reference to the attached instance. A life of 0 leaves
    // the length to the definition: with the key "life" at 4, an enemy gets 4 s. The node argument
    // is an integer that the orbit tests use to carry a combat node pointer. A refused powerup
    // fails the test softly, so callers check the reference before they use it.
    TAttachedRef Put(CGameEntity* carrier, const TPowerupRef& definition, CGameEntity* source,
                     float life = 0.0f, uintptr_t node = 0)
    {
        TAttachedRef out;
        uint32_t from = source ? source->GetHandle() : kNoneEntityHandle;
        EXPECT_TRUE(AddPowerup(carrier, definition, &out, from, node, false, false, life));
        return out;
    }
    bool Carries(CGameEntity* entity, const char* name) { return FindPowerupByName(entity, name, nullptr); }
    // Places an actor at an offset along the world's x and y axes from the hero, at the hero's
    // height. The offset is taken once: the actor does not follow the hero, and its facing is
    // kept.
    void Near(CActor* actor, float dx, float dy = 0.0f)
    {
        const SVec3 at = m_pHero->GetOrigin();
        actor->TeleportTo({at.x + dx, at.y + dy, at.z}, actor->GetAngles());
    }

    CActor* m_pHero = nullptr;
    CActor* m_pFoe = nullptr;
    CActor* m_pOther = nullptr;
    CActor* m_pBrute = nullptr;
    // Definitions made by this test, waiting for TearDown to release them.
    std::vector<TPowerupRef> m_made;
};
} // namespace

// ---------------------------------------------------------------------------------------
// Trigger powerups.

TEST_F(PowerupControlGame, HealthTriggerHoldsAHitAtItsThreshold)
{
    struct SCase
    {
        const char* m_pszName;
        bool m_bStun;
        float m_fDamage;
        const char* m_pszExtra; // a demo powerup put on the carrier first
        bool m_bCheat;
        // Expected outcome: true when the hit must stop just under the threshold, false when its
        // damage goes through as usual.
        bool m_bHeld;
    };
    const SCase cases[] = {
        {"held", false, 300.0f, nullptr, false, true},
        {"held and stunned", true, 300.0f, nullptr, false, true},
        {"regeneration passes", false, 300.0f, "demo_mending", false, false},
        {"cheat 3 passes", false, 300.0f, nullptr, true, false},
        {"above the threshold untouched", false, 50.0f, nullptr, false, false},
        {"a killing blow passes", false, 1000000.0f, nullptr, false, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_pszName);
        // The actor is shared by all the cases, so the trigger, the regeneration and the stun of
        // the case before must be gone before the next one is set up.
        RemovePowerupsBulk(m_pFoe, true, false);
        m_pFoe->SetMaxHealth(1000.0f);
        // With a maximum of 1000 and the key "health" at 0.5 the threshold is 500. A hit of 300
        // from 600 would leave about 300 but is held at 499.9, while a hit of 50 leaves about 550
        // and never reaches the threshold.
        m_pFoe->SetHealth(600.0f);
        GetCheats().SetCheatEnabled(3, c.m_bCheat);
        GetCheats().SetCheatActive(3, c.m_bCheat);
        // The extra powerup goes on before the trigger, so it is already carried when the hit
        // arrives.
        if (c.m_pszExtra) Put(m_pFoe, Demo(c.m_pszExtra), m_pHero);
        TKeys keys = {{"health", "0.5"}, {"life", "-"}};
        if (c.m_bStun) keys.push_back({"stun", "1"});
        Put(m_pFoe, Make("health_trigger", keys), m_pHero);
        SAttackInfo hit = Hit(m_pHero, c.m_fDamage);
        GetCombatSystem().HitVictim(m_pHero, m_pFoe, hit, true);
        // The three outcomes cannot be mistaken for one another: held gives 499.9, a small hit
        // stays above 500, and a hit that passes ends below 499, which leaves the held value out.
        if (c.m_bHeld)
            EXPECT_NEAR(m_pFoe->GetHealth(), 499.9f, 0.001f);
        else if (c.m_fDamage < 100.0f)
            EXPECT_GT(m_pFoe->GetHealth(), 500.0f);
        else
            EXPECT_LT(m_pFoe->GetHealth(), 499.0f);
        EXPECT_EQ(Carries(m_pFoe, "shared_stunned"), c.m_bStun);
    }
}

TEST_F(PowerupControlGame, HealthTriggerKeepsItsSecondaryAndNodeBelowTheThreshold)
{
    // The demo zone's warden with its last stand: hits stop at half its health, where it
    // enrages with its fury on.
    CActor* warden = AsActor(GetWorld()->FindEntityByName("warden_1"));
    ASSERT_NE(warden, nullptr);
    Put(warden, Demo("demo_boss_threshold"), warden);
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.3f));
    ASSERT_TRUE(Carries(warden, "demo_boss_threshold"));
    const float full = warden->GetMaxHealth();
    warden->SetHealth(full);
    // The fury has to be absent at full health, or finding it after the hit would prove nothing.
    EXPECT_FALSE(Carries(warden, "demo_boss_fury"));
    SAttackInfo hit = Hit(m_pHero, full);
    GetCombatSystem().HitVictim(m_pHero, warden, hit, true);
    EXPECT_NEAR(warden->GetHealth(), full * 0.5f - 0.1f, 0.001f) << "the hit stops 0.1 below the threshold";
    // The hit clamps the health at once, but the fury and the node are looked for after some play.
    // The later steps change the health directly, with no hit at all, and the powerup still
    // notices within the same 0.3 s.
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.3f));
    EXPECT_TRUE(Carries(warden, "demo_boss_fury"));
    EXPECT_STREQ(NodeName(warden), "boss_enrage");

    // Healed above it, the fury goes; falling again brings it back with the node.
    warden->SetHealth(full * 0.9f);
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.3f));
    EXPECT_FALSE(Carries(warden, "demo_boss_fury"));
    // Back to idle first: the warden may still be in the enrage node from the first fall, and the
    // last check must show that the node was entered again.
    warden->ChangeNode(warden->FindNode("idle"), true, -1);
    warden->SetHealth(full * 0.4f);
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.3f));
    EXPECT_TRUE(Carries(warden, "demo_boss_fury"));
    EXPECT_STREQ(NodeName(warden), "boss_enrage");
}

TEST_F(PowerupControlGame, InteractionEventNamesAndRecords)
{
    // Each name maps to an id from 1 to 9, and 0 stands for no event. The lower-case entry shows
    // that case is ignored. Unknown, empty and null names all give 0 and not an error.
    struct SName
    {
        const char* m_pszText;
        int32_t m_iEvent;
    };
    // The misspelt hurt-attempt name of existing files and the right one fire the same event.
    const SName names[] = {{"OnActivate", 1},        {"ondeactivate", 2}, {"OnDeath", 3},
                           {"OnDamage", 4},          {"OnAttemptHit", 5}, {"OnHurtAttemt", 6},
                           {"OnHurtAttempt", 6},     {"OnHurt", 7},       {"OnHurtCritical", 8},
                           {"OnHurtNonCritical", 9}, {"OnNothing", 0},    {"", 0}};
    for (const SName& name : names)
        EXPECT_EQ(ParseTriggerName(name.m_pszText), name.m_iEvent) << name.m_pszText;
    EXPECT_EQ(ParseTriggerName(nullptr), 0);

    // The snare's fourth record is ignored; a hurt attempt hangs its bearer in the
    // interaction layer; its kill record removes it and silences its deactivation record.
    const TPowerupRef definition = Demo("demo_rope_snare");
    ASSERT_TRUE(definition.IsValid());
    CPUInteraction* interaction = PowerupCast<CPUInteraction>(*definition.Get());
    ASSERT_NE(interaction, nullptr);
    EXPECT_EQ(interaction->GetRecordCount(), 3);
    // Id 6 is the hurt attempt in the table above, so this is the record that the attempt raised
    // below sets off.
    EXPECT_EQ(interaction->GetRecord(0).m_iEvent, 6);

    const TAttachedRef attached = Put(m_pFoe, definition, m_pHero);
    ASSERT_TRUE(attached.IsValid());
    SStyleSet* set = m_pFoe->GetStyleSet();
    ASSERT_NE(set, nullptr);
    // The layer reads 5 while the snare is attached and 6 once it is gone. The two checks together
    // show that attaching narrows the search and removal undoes it.
    EXPECT_EQ(set->m_uStopLayer, 5u) << "searches stay in the interaction layer";
    SAttackInfo attempt = Hit(m_pHero, 1.0f);
    Raise(m_pFoe, kPowerupHurtAttempt, &attempt);
    EXPECT_STREQ(NodeName(m_pFoe), "rope_hang");
    // The flag is set during the dispatch, but the powerup itself goes away in the frames that
    // follow. That is why the attached reference can still be read on the next line, and why its
    // absence is tested after 0.2 s.
    Raise(m_pFoe, kPowerupDamage, &attempt, m_pOther);
    EXPECT_TRUE(attached.Get()->GetClassFlag2());
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.2f));
    EXPECT_FALSE(Carries(m_pFoe, "demo_rope_snare")) << "the kill record removed it";
    // The snare's deactivation record would have put its bearer in this node.
    EXPECT_STRNE(NodeName(m_pFoe), "lever_pull") << "no deactivation record ran";
    EXPECT_EQ(set->m_uStopLayer, 6u) << "the removal reset the search";
}

TEST_F(PowerupControlGame, ChanceOfNewPowerupGivesItsSecondaryToAboutAQuarter)
{
    Put(m_pHero, Demo("demo_venom"), m_pHero);
    // A fixed seed makes the draws repeatable. With 200 tries at one in four, 50 are expected and
    // 31 to 69 are accepted. The spread of such a count is about 6, so the margin of 20 is more
    // than three times that.
    SeedRandom(1234, true);
    int32_t given = 0;
    constexpr int32_t kTries = 200;
    for (int32_t i = 0; i < kTries; ++i)
    {
        SAttackInfo hit = Hit(m_pHero, 1.0f);
        Raise(m_pHero, kPowerupDamage, &hit, m_pFoe);
        // The mark is looked for after a frame has run. It is removed again at the end of each
        // try, so one success cannot be counted in the next.
        ASSERT_TRUE(Frame());
        if (Carries(m_pFoe, "demo_venom_mark")) ++given;
        RemovePowerupsByName(m_pFoe, "demo_venom_mark");
    }
    EXPECT_GT(given, kTries / 4 - 20);
    EXPECT_LT(given, kTries / 4 + 20);
    // A hit of 0 never gives it.
    for (int32_t i = 0; i < 20; ++i)
    {
        // At one in four, twenty misses in a row would happen by luck about 0.3% of the time, so a
        // mark-free foe after this loop points to the zero damage and not to chance.
        SAttackInfo none = Hit(m_pHero, 0.0f);
        Raise(m_pHero, kPowerupDamage, &none, m_pFoe);
    }
    ASSERT_TRUE(Frame());
    EXPECT_FALSE(Carries(m_pFoe, "demo_venom_mark"));
}

// ---------------------------------------------------------------------------------------
// Control powerups.

TEST_F(PowerupControlGame, StunLastsItsScaledLifeAndEndsOnlyWithTheLastStun)
{
    // One definition serves both carriers, and the carrier decides the length: 4 s becomes 2 s on
    // the hero and stays 4 s on the enemy. The scaled value is kept on the attached instance,
    // which is where it is read.
    const TPowerupRef stun = Make("stunned", {{"life", "4"}});
    struct SCase
    {
        const char* m_pszName;
        CActor* m_pCarrier;
        float m_fLife;
    };
    const SCase cases[] = {{"hero: halved", m_pHero, 2.0f}, {"enemy: whole", m_pFoe, 4.0f}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_pszName);
        // A stun hands its carrier back to the node it was in before, so the actor must be idle at
        // the start for the last check of the case to hold.
        c.m_pCarrier->ChangeNode(c.m_pCarrier->FindNode("idle"), true, -1);
        const TAttachedRef attached = Put(c.m_pCarrier, stun, m_pHero);
        ASSERT_TRUE(attached.IsValid());
        EXPECT_FLOAT_EQ(attached.Get()->GetLife(), c.m_fLife);
        EXPECT_TRUE(c.m_pCarrier->IsStunned());
        EXPECT_STREQ(NodeName(c.m_pCarrier), "stun");
        // Removal takes effect within the call: the stun state and the node are checked with no
        // frame in between.
        RemovePowerup(c.m_pCarrier, attached);
        EXPECT_FALSE(c.m_pCarrier->IsStunned());
        EXPECT_STREQ(NodeName(c.m_pCarrier), "idle");
    }
    // Two stuns: removing one leaves the actor stunned in its stun node.
    const TPowerupRef stacking = Make("stunned", {{"life", "4"}, {"force_stack", "true"}});
    // The first shows the "stunned" text over the actor, the second no second one.
    GetOptions().SetSwitch(COptions::kDisplayDamage, true);
    // The stuns in the cases above may have left texts of their own, so the count starts afresh
    // here.
    GetHud().Reset();
    const TAttachedRef first = Put(m_pFoe, stacking, m_pHero);
    EXPECT_EQ(GetHud().GetPopupCount(), 1);
    const TAttachedRef second = Put(m_pFoe, stacking, m_pHero);
    EXPECT_EQ(GetHud().GetPopupCount(), 1) << "a second stun shows no second popup";
    ASSERT_TRUE(first.IsValid() && second.IsValid());
    // The key "force_stack" is what sets this definition apart from the one above. The two
    // references must name different instances, or removing the first would end the second as
    // well.
    ASSERT_NE(first.Get(), second.Get());
    RemovePowerup(m_pFoe, first);
    EXPECT_TRUE(m_pFoe->IsStunned());
    EXPECT_STREQ(NodeName(m_pFoe), "stun");
    RemovePowerup(m_pFoe, second);
    EXPECT_FALSE(m_pFoe->IsStunned());

    // A stun defence of 0 refuses the stun.
    Put(m_pOther, Demo("demo_stone_ward"), m_pOther);
    EXPECT_FLOAT_EQ(m_pOther->GetFreshStatCache().stunFreezeDefScale, 0.0f);
    // The question is put to the definition before anything is attached. A scale of 0 would shrink
    // any life to nothing, so the ward's carrier is refused, while the grunt without a ward is
    // accepted.
    EXPECT_FALSE(stun.Get()->CanApplyTo(m_pOther->GetHandle()));
    EXPECT_TRUE(stun.Get()->CanApplyTo(m_pFoe->GetHandle()));
}

TEST_F(PowerupControlGame, SuspensionHoversAndEndsOnADamagingHitAfterItsMinimum)
{
    Near(m_pFoe, 60.0f);
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.2f));
    const TAttachedRef attached = Put(m_pFoe, Demo("demo_suspend"), m_pHero);
    ASSERT_TRUE(attached.IsValid());
    EXPECT_TRUE(m_pFoe->IsSuspended());
    EXPECT_FLOAT_EQ(m_pFoe->GetMovementFactor(), 0.0f);
    EXPECT_STREQ(NodeName(m_pFoe), "suspended");
    // The hover height is fixed from where the actor stood, 36 above its origin. No frame has run
    // since the powerup was attached, so the origin read here is still the starting one.
    const float hover = m_pFoe->GetHoverHeight();
    EXPECT_NEAR(hover, m_pFoe->GetOrigin().z + 36.0f, 0.01f);

    // 40 above the hover height it is pushed down at 50.
    const SVec3 at = m_pFoe->GetOrigin();
    m_pFoe->TeleportTo({at.x, at.y, hover + 40.0f}, m_pFoe->GetAngles());
    // Update is called by hand so that the velocity is read just as the powerup set it, before a
    // frame of movement could alter it.
    attached.Get()->GetDefinition().Get()->Update(attached);
    EXPECT_FLOAT_EQ(m_pFoe->GetVelocity().z, -50.0f);

    // Within "minsuspendtime", or with no damage, a hit does not end it.
    SAttackInfo early = Hit(m_pHero, 5.0f);
    // Each failed attempt misses a single condition. This hit does damage but comes with no time
    // passed since the start. The next comes 0.6 s after the start but does none. The last has
    // both and ends the suspension.
    Raise(m_pFoe, kPowerupHurt, &early);
    SAttackInfo none = Hit(m_pHero, 0.0f);
    ASSERT_TRUE(RunUntil(attached.Get()->GetStartTime() + 0.6f));
    Raise(m_pFoe, kPowerupHurt, &none);
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(attached.IsValid());
    EXPECT_TRUE(m_pFoe->IsSuspended());
    SAttackInfo late = Hit(m_pHero, 5.0f);
    Raise(m_pFoe, kPowerupHurt, &late);
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.1f));
    // The reference turns invalid once the powerup is removed; holding it does not keep the
    // instance alive. The tests rely on this to see that a powerup has ended.
    EXPECT_FALSE(attached.IsValid());
    EXPECT_FALSE(m_pFoe->IsSuspended());
    EXPECT_FLOAT_EQ(m_pFoe->GetMovementFactor(), 1.0f);
    EXPECT_STREQ(NodeName(m_pFoe), "idle");
}

TEST_F(PowerupControlGame, LethalHitOnThePossessorsBodyEndsTheLinkAndKillsThePartner)
{
    ASSERT_GE(m_pHero->GetPlayerIndex(), 0);
    Near(m_pFoe, 60.0f);
    // The hero possesses the grunt: the player steers the grunt's body, the hero's own body
    // stands on the enemy side and carries the possession.
    ASSERT_TRUE(m_pHero->SwapPossession(m_pFoe));
    ASSERT_EQ(m_pHero->GetPossessionPartner(), m_pFoe->GetHandle());
    ASSERT_EQ(m_pHero->GetTeam(), int32_t(kFlagTeamEnemy));
    // Read while the link still stands, as the upper bound for the health the hero gets back when
    // it ends.
    const float startHealth = m_pHero->GetPossessionStartHealth();
    const TAttachedRef attached = Put(m_pHero, Make("possession", {{"life", "-"}}), m_pHero);
    ASSERT_TRUE(attached.IsValid());
    // The partner is plainly alive at half health, so finding it dead below must come from the end
    // of the link. The blow itself is aimed at the hero's body, where 50 damage against 5 health
    // would kill.
    m_pFoe->SetHealth(m_pFoe->GetMaxHealth() * 0.5f);
    m_pHero->SetHealth(5.0f);
    SAttackInfo lethal = Hit(m_pFoe, 50.0f);
    GetCombatSystem().HitVictim(m_pFoe, m_pHero, lethal, true);
    EXPECT_EQ(m_pHero->GetPossessionPartner(), 0u) << "the link ended";
    EXPECT_EQ(m_pHero->GetTeam(), int32_t(kFlagTeamHero));
    EXPECT_GE(m_pHero->GetHealth(), 1.0f);
    EXPECT_LE(m_pHero->GetHealth(), startHealth);
    EXPECT_TRUE(m_pFoe->IsDead()) << "the partner is killed";
    // The link ends inside the hit, but the attached possession is given some frames to go away.
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.1f));
    EXPECT_FALSE(attached.IsValid());
}

// ---------------------------------------------------------------------------------------
// Touch damage and vacuum.

TEST_F(PowerupControlGame, TouchDamageHurtsEachTouchingEnemyOncePerHalfSecond)
{
    // The last touch-damage time starts at 0: the first touch counts after 0.5 s of play.
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.6f));
    Put(m_pHero, Make("touch_damage", {{"life", "-"}}), m_pHero);
    const float foe = m_pFoe->GetHealth(), other = m_pOther->GetHealth();
    // The touch is dispatched directly, so no real contact is needed. Both enemies are hurt at the
    // same moment, which shows that the waiting time is kept for each touched enemy and not once
    // for the carrier.
    m_pHero->DispatchPowerupTrigger(kPowerupTouch, SPowerupHandle{}, m_pFoe->GetHandle(), 0, 0);
    m_pHero->DispatchPowerupTrigger(kPowerupTouch, SPowerupHandle{}, m_pOther->GetHandle(), 0, 0);
    EXPECT_FLOAT_EQ(m_pFoe->GetHealth(), foe - 1.0f) << "the default keys deal 1";
    EXPECT_FLOAT_EQ(m_pOther->GetHealth(), other - 1.0f);
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.3f));
    m_pHero->DispatchPowerupTrigger(kPowerupTouch, SPowerupHandle{}, m_pFoe->GetHandle(), 0, 0);
    EXPECT_FLOAT_EQ(m_pFoe->GetHealth(), foe - 1.0f) << "within 0.5 s";
    // This makes 0.6 s since the touch that hurt. The refused touch at 0.3 s must not have
    // restarted the wait, or this one would be refused too.
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.3f));
    m_pHero->DispatchPowerupTrigger(kPowerupTouch, SPowerupHandle{}, m_pFoe->GetHandle(), 0, 0);
    EXPECT_FLOAT_EQ(m_pFoe->GetHealth(), foe - 2.0f);
}

TEST_F(PowerupControlGame, VacuumPullsLightActorsNotRecentlyHit)
{
    const TPowerupRef definition = Make("vacuum", {{"life", "-"}});
    // The last-attacked time starts at -1: nobody is pulled in the first 3 s of play.
    ASSERT_TRUE(RunUntil(GameSeconds() + 3.0f));
    m_pFoe->SetBounds({-16.0f, -16.0f, 0.0f}, {16.0f, 16.0f, 72.0f});
    struct SCase
    {
        const char* m_pszName;
        uint8_t m_uHeaviness;
        bool m_bRecentlyHit;
        bool m_bPulled;
    };
    const SCase cases[] = {
        {"light", 0, false, true},
        {"recently hit", 0, true, false},
        {"heaviness 2", 2, false, false},
        {"heaviness 3", 3, false, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_pszName);
        // Everything the case before may have changed is set again: the hero's vacuum, and the
        // foe's place, speed, node and heaviness. Otherwise a leftover pull could be taken for a
        // new one.
        RemovePowerupsBulk(m_pHero, true, false);
        Near(m_pFoe, 100.0f);
        m_pFoe->SetVelocity({0.0f, 0.0f, 0.0f});
        m_pFoe->ChangeNode(m_pFoe->FindNode("idle"), true, -1);
        m_pFoe->SetHeaviness(c.m_uHeaviness);
        // The foe is marked as attacked by making it another actor's victim, with no damage done.
        if (c.m_bRecentlyHit) m_pOther->SetVictim(m_pFoe->GetHandle());
        const TAttachedRef attached = Put(m_pHero, definition, m_pHero);
        ASSERT_TRUE(attached.IsValid());
        definition.Get()->Update(attached);
        const SVec3& v = m_pFoe->GetVelocity();
        // The foe stands 100 along positive x, so a pull towards the hero shows as negative x
        // speed. Update was called by hand and no frame has run, so the value is the vacuum's own.
        EXPECT_EQ(v.x < -100.0f, c.m_bPulled) << v.x;
        // A pulled actor is expected in the thrown loop if it has such a node. One without it must
        // still be pulled, and stay out of that node.
        EXPECT_EQ(std::string(NodeName(m_pFoe)) == "thrownfwdloop",
                  c.m_bPulled && m_pFoe->FindNode("thrownfwdloop"));
        // The wait outlasts the 3 s during which a struck actor is left alone, so the "recently
        // hit" case does not spoil the ones after it.
        RunUntil(GameSeconds() + 3.1f);
    }
}

TEST_F(PowerupControlGame, DemoStunHitHoldsAnEnemyInItsStunForTheScaledTime)
{
    // Without its brain the grunt, struck, does not run at the hero once the stun is over,
    // so the node the stun hands back to is its idle.
    m_pFoe->SetAiControlled(false);
    m_pFoe->ChangeNode(m_pFoe->FindNode("idle"), true, -1);
    SAttackInfo hit = Hit(m_pHero, 1.0f, kDmgPhysical);
    // The stun comes from this flag on an ordinary physical hit: HitVictim itself attaches the
    // shared stun, and the test never adds the powerup.
    hit.uDamageMods |= kModStun;
    GetCombatSystem().HitVictim(m_pHero, m_pFoe, hit, true);
    TAttachedRef stun;
    ASSERT_TRUE(FindPowerupByName(m_pFoe, "shared_stunned", &stun));
    // "shared_stunned" lasts 2 s; an enemy's stun defence of 1.0 keeps it whole.
    EXPECT_FLOAT_EQ(stun.Get()->GetLife(), 2.0f);
    const float start = stun.Get()->GetStartTime();
    // The checks sit on either side of the 2 s life, 0.2 s before its end and 0.3 s after, which
    // leaves room for the length of a frame.
    ASSERT_TRUE(RunUntil(start + 1.8f));
    EXPECT_TRUE(m_pFoe->IsStunned());
    EXPECT_STREQ(NodeName(m_pFoe), "stun");
    ASSERT_TRUE(RunUntil(start + 2.3f));
    EXPECT_FALSE(m_pFoe->IsStunned());
    EXPECT_STREQ(NodeName(m_pFoe), "idle");
}

// ---------------------------------------------------------------------------------------
// Orbiting projectiles.

TEST_F(PowerupControlGame, OrbitingBoltsLaunchOneAtATimeAtTheNearestFoe)
{
    CCombatNode* cast = m_pHero->FindNode("ember_orbit");
    ASSERT_NE(cast, nullptr);
    const TPowerupRef definition = Demo("demo_orbit");
    CPUOrbitingProjectiles* orbit = PowerupCast<CPUOrbitingProjectiles>(*definition.Get());
    ASSERT_NE(orbit, nullptr);
    EXPECT_EQ(orbit->GetSpawnEventCount(), 2);
    const int32_t free = CountFreeOrbitRecords();
    Near(m_pFoe, 1000.0f);
    Near(m_pOther, 1100.0f);
    Near(m_pBrute, -1000.0f);
    // The zone's other enemies near the start, out of range as well.
    float away = 900.0f;
    for (const char* name : {"grub_scout_1", "marsh_brute_2"})
        if (CActor* other = AsActor(GetWorld()->FindEntityByName(name)))
        {
            // Each further enemy is set 100 beyond the last, at 900 and then 1000 along y, so that
            // they do not land on one another.
            Near(other, 0.0f, away);
            away += 100.0f;
        }
    // The bolts circle the hero's centre: give it a body.
    m_pHero->SetBounds({-16.0f, -16.0f, 0.0f}, {16.0f, 16.0f, 72.0f});
    // "NumEventsToCall" 3 with two spawn children fires the two.
    const TAttachedRef attached = Put(m_pHero, definition, m_pHero, 0.0f, reinterpret_cast<uintptr_t>(cast));
    ASSERT_TRUE(attached.IsValid());
    EXPECT_EQ(CountFreeOrbitRecords(), free - 1);
    // The attached instance stores its record's index plus one, so a byte of 1 means record 0. A
    // byte of 0 means that it has no record, and the index would come out as -1.
    SOrbitRecord* record = GetOrbitRecord(int32_t(attached.Get()->GetClassByte()) - 1);
    ASSERT_NE(record, nullptr);
    // Counts the slots that hold a handle, without asking whether the entity behind it still
    // exists.
    auto held = [record]()
    {
        int32_t n = 0;
        for (uint32_t handle : record->m_auProjectiles)
            n += handle != 0;
        return n;
    };
    EXPECT_EQ(held(), 2);
    // No foe in range, or one out of sight below the floor: nothing is launched.
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.3f));
    // A last launch time of -1 means that nothing has been thrown yet.
    EXPECT_FLOAT_EQ(record->m_fLastLaunch, -1.0f);
    m_pFoe->SetBounds({-16.0f, -16.0f, 0.0f}, {16.0f, 16.0f, 72.0f});
    // Without this the foe would go on falling through the 0.3 s wait. It has to stay put, some
    // 200 below the hero and 20 to the side, close by but hidden by the floor.
    m_pFoe->SetNoGravity(true);
    Near(m_pFoe, 0.0f, 0.0f);
    const SVec3 below = m_pFoe->GetOrigin();
    m_pFoe->TeleportTo({below.x + 20.0f, below.y, below.z - 200.0f}, m_pFoe->GetAngles());
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.3f));
    EXPECT_FLOAT_EQ(record->m_fLastLaunch, -1.0f);
    EXPECT_EQ(held(), 2);
    // A foe in sight: one bolt goes whenever it has a clear line, never two within "MinTime".
    m_pFoe->SetNoGravity(false);
    Near(m_pFoe, 150.0f);
    float launches[2] = {-1.0f, -1.0f};
    const float until = GameSeconds() + 6.0f;
    // Stepping one frame at a time catches each launch time before the next overwrites it. Going
    // from 2 bolts to 1 fills index 0, and from 1 to 0 fills index 1. Had both gone in one frame,
    // the second entry would stay at -1 and the spacing check would fail. The deadline ends the
    // loop if nothing is thrown.
    while (held() > 0 && GameSeconds() < until)
    {
        const int32_t before = held();
        ASSERT_TRUE(Frame());
        if (held() < before) launches[2 - before] = record->m_fLastLaunch;
    }
    ASSERT_EQ(held(), 0);
    EXPECT_GE(launches[0], 0.0f);
    EXPECT_GE(launches[1] - launches[0], 0.5f - 0.001f);
    // Every slot empty: the powerup ends on the first think past "MinTime" that finds a
    // target, and its record goes back.
    Near(m_pFoe, 150.0f);
    // With a "MinTime" of 0.5 s, 0.8 s after the last launch leaves 0.3 s for a think to find the
    // slots empty.
    ASSERT_TRUE(RunUntil(launches[1] + 0.8f));
    EXPECT_FALSE(attached.IsValid());
    EXPECT_EQ(CountFreeOrbitRecords(), free);
}

// The move's own copy of the shared orbit (its "ce_powerup" event's definition) keeps the
// spawn events and the spawned bolts' name: applied, it puts the two bolts into orbit.
TEST_F(PowerupControlGame, TheOrbitMovesCopyOfTheSharedOrbitFiresItsBolts)
{
    CCombatNode* cast = m_pHero->FindNode("ember_orbit");
    ASSERT_NE(cast, nullptr);
    CCEPowerup* event = nullptr;
    // Takes the first powerup event of the move. Empty event slots are skipped, and the kind is
    // checked before the cast because the cast itself checks nothing.
    for (int32_t i = 0; i < cast->GetEventCount() && !event; ++i)
        if (cast->GetEvent(i) && cast->GetEvent(i)->IsA(EEventKind::CCEPowerup))
            event = static_cast<CCEPowerup*>(cast->GetEvent(i));
    ASSERT_NE(event, nullptr);
    CPUOrbitingProjectiles* copy = PowerupCast<CPUOrbitingProjectiles>(*event->GetDefinition().Get());
    ASSERT_NE(copy, nullptr);
    // The event must own a separate object. If it merely pointed at the shared definition, the
    // checks on its spawn events would say nothing about the copying.
    EXPECT_NE(copy, PowerupCast<CPUOrbitingProjectiles>(*Demo("demo_orbit").Get()));
    EXPECT_EQ(copy->GetSpawnEventCount(), 2);
    EXPECT_EQ(copy->GetSpawnEvent(0), 21);
    EXPECT_EQ(copy->GetSpawnEvent(1), 22);
    Near(m_pFoe, 1000.0f);
    Near(m_pOther, 1100.0f);
    Near(m_pBrute, -1000.0f);
    m_pHero->SetBounds({-16.0f, -16.0f, 0.0f}, {16.0f, 16.0f, 72.0f});
    const TAttachedRef attached =
        Put(m_pHero, event->GetDefinition(), m_pHero, 0.0f, reinterpret_cast<uintptr_t>(cast));
    ASSERT_TRUE(attached.IsValid());
    SOrbitRecord* record = GetOrbitRecord(int32_t(attached.Get()->GetClassByte()) - 1);
    ASSERT_NE(record, nullptr);
    int32_t bolts = 0;
    // Stricter than counting filled slots: the bolt behind each handle must exist as well.
    for (uint32_t handle : record->m_auProjectiles)
        bolts += handle != 0 && IsEntityHandleValid(handle);
    EXPECT_EQ(bolts, 2);
    RemovePowerup(m_pHero, attached);
}

TEST_F(PowerupControlGame, OrbitRecordsAreFourAndComeBackOnEveryRelease)
{
    CCombatNode* cast = m_pHero->FindNode("ember_orbit");
    ASSERT_NE(cast, nullptr);
    const TPowerupRef definition = Demo("demo_orbit");
    // The count only makes sense from a full pool, so a record still held from before would stop
    // the test here.
    ASSERT_EQ(CountFreeOrbitRecords(), kOrbitRecords);
    CActor* carriers[] = {m_pHero, m_pFoe, m_pOther, m_pBrute,
                          AsActor(GetWorld()->FindEntityByName("marsh_brute_2"))};
    ASSERT_NE(carriers[4], nullptr);
    TAttachedRef attached[5];
    // Only the hero is given the cast node, so only its orbit has bolts. The other carriers take a
    // record with nothing in it, and the fifth finds none left.
    for (int32_t i = 0; i < 5; ++i)
        attached[i] =
            Put(carriers[i], definition, carriers[i], 0.0f, i == 0 ? reinterpret_cast<uintptr_t>(cast) : 0);
    EXPECT_EQ(CountFreeOrbitRecords(), 0);
    EXPECT_EQ(attached[4].Get()->GetClassByte(), 0) << "a fifth carrier gets no record";

    // A removal that skips "deactivate" still gives the record back.
    m_pFoe->SetState3Bit(CGameEntity::kS3Charged, true);
    RemovePowerup(m_pFoe, attached[1]);
    m_pFoe->SetState3Bit(CGameEntity::kS3Charged, false);
    EXPECT_EQ(CountFreeOrbitRecords(), 1);
    // An early end sets the hero's orbiting bolts off where they are.
    SOrbitRecord* record = GetOrbitRecord(int32_t(attached[0].Get()->GetClassByte()) - 1);
    ASSERT_NE(record, nullptr);
    // The handles are copied out first, because removing the powerup gives the record back and its
    // slots can no longer be relied on.
    uint32_t bolts[SOrbitRecord::kSlots];
    for (int32_t i = 0; i < SOrbitRecord::kSlots; ++i)
        bolts[i] = record->m_auProjectiles[i];
    // Without at least one real bolt the loop below would skip every slot and pass for nothing.
    ASSERT_NE(bolts[0], 0u);
    RemovePowerup(m_pHero, attached[0]);
    EXPECT_EQ(CountFreeOrbitRecords(), 2);
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.2f));
    for (uint32_t bolt : bolts)
        EXPECT_FALSE(bolt && IsEntityHandleValid(bolt)) << "a bolt still orbits";

    // The others found a target with no bolt to throw and ended by themselves.
    for (int32_t i = 2; i < 5; ++i)
        RemovePowerup(carriers[i], attached[i]);
    // The grunt and the hero gave back two records, and the second grunt and the first brute give
    // the other two. The fifth carrier never had one, so its removal adds nothing to the count.
    EXPECT_EQ(CountFreeOrbitRecords(), kOrbitRecords);
}

TEST_F(PowerupControlGame, AnOrbitingBoltThatCeasedToExistIsNeverLaunched)
{
    CCombatNode* cast = m_pHero->FindNode("ember_orbit");
    ASSERT_NE(cast, nullptr);
    Near(m_pFoe, 1000.0f);
    Near(m_pOther, 1100.0f);
    Near(m_pBrute, -1000.0f);
    m_pHero->SetBounds({-16.0f, -16.0f, 0.0f}, {16.0f, 16.0f, 72.0f});
    const TAttachedRef attached =
        Put(m_pHero, Demo("demo_orbit"), m_pHero, 0.0f, reinterpret_cast<uintptr_t>(cast));
    SOrbitRecord* record = GetOrbitRecord(int32_t(attached.Get()->GetClassByte()) - 1);
    ASSERT_NE(record, nullptr);
    const uint32_t gone = record->m_auProjectiles[0];
    ASSERT_NE(gone, 0u);
    // The bolt is taken out of the world without going through the orbit, so its slot can go on
    // holding a handle that no longer leads anywhere.
    GetWorld()->RemoveEntity(gone);
    ASSERT_TRUE(Frame());
    ASSERT_FALSE(IsEntityHandleValid(gone));
    Near(m_pFoe, 150.0f);
    m_pFoe->SetBounds({-16.0f, -16.0f, 0.0f}, {16.0f, 16.0f, 72.0f});
    // Shorter than the 0.5 s between launches, so there is time for one throw at most. Both slots
    // being empty therefore means that the dead handle was cleared without using up that throw.
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.15f));
    // The live bolt went; the removed one's slot was found empty.
    EXPECT_EQ(record->m_auProjectiles[0], 0u);
    EXPECT_EQ(record->m_auProjectiles[1], 0u);
    EXPECT_GE(record->m_fLastLaunch, 0.0f);
}

// ---------------------------------------------------------------------------------------
// Rage.

TEST_F(PowerupControlGame, BerserkerRageFillsOnCuttingHitsAndLastsItsRageTime)
{
    const TPowerupRef definition = Demo("demo_berserker");
    IStatsData* stats = m_pHero->GetStatRecord() ? m_pHero->GetStatRecord()->m_pStats : nullptr;
    ASSERT_NE(stats, nullptr);
    const TAttachedRef attached = Put(m_pHero, definition, m_pHero);
    ASSERT_TRUE(attached.IsValid());
    // The attached instance carries the rage time in seconds, the same 5 that the definition
    // reports further down.
    EXPECT_EQ(attached.Get()->GetClassPair(), 5);
    struct SCase
    {
        const char* m_pszName;
        uint32_t m_uType;
        bool m_bDeadVictim;
        float m_fGain;
    };
    const SCase cases[] = {
        {"fire", 0x10000, false, 0.0f},
        {"blade", kDmgBlade, false, 0.25f},
        {"physical", kDmgPhysical, false, 0.25f},
        {"dead victim", kDmgBlade, true, 0.0f},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_pszName);
        // Starting from 0.2 keeps the meter well short of full, so no rage begins while gains are
        // measured. A blade or physical hit gives 0.2 + 0.25 = 0.45, and fire or a dead victim
        // leaves 0.2.
        stats->SetRageFraction(0.2f);
        m_pFoe->SetHealth(c.m_bDeadVictim ? 0.0f : m_pFoe->GetMaxHealth());
        SAttackInfo hit = Hit(m_pHero, 1.0f, c.m_uType);
        Raise(m_pHero, kPowerupDamage, &hit, m_pFoe);
        EXPECT_NEAR(stats->GetRageFraction(), 0.2f + c.m_fGain, 0.01f);
    }
    m_pFoe->SetHealth(m_pFoe->GetMaxHealth());

    // From 0.9 a gain of 0.25 stores 1.0 and starts the rage at once: the roar's event
    // gives the battle cry, and the meter empties 5 s later.
    stats->SetRageFraction(0.9f);
    SAttackInfo hit = Hit(m_pHero, 1.0f, kDmgBlade);
    Raise(m_pHero, kPowerupDamage, &hit, m_pFoe);
    EXPECT_FLOAT_EQ(stats->GetRageFraction(), 1.0f);
    // No frame has run since the hit, so this is the very time at which the rage began and the end
    // time can be compared exactly.
    const float start = GameSeconds();
    EXPECT_FLOAT_EQ(m_pHero->GetRageEndTime(), start + 5.0f);
    ASSERT_TRUE(RunUntil(start + 0.2f));
    EXPECT_TRUE(Carries(m_pHero, "demo_battlecry"));
    ASSERT_TRUE(RunUntil(start + 4.8f));
    // The meter stays full for the whole rage and does not drain bit by bit; it drops to 0 when
    // the time is up.
    EXPECT_FLOAT_EQ(stats->GetRageFraction(), 1.0f);
    ASSERT_TRUE(RunUntil(start + 5.15f));
    EXPECT_FLOAT_EQ(stats->GetRageFraction(), 0.0f);

    // The definition keeps its rage time for every later carrier; an enemy never rages.
    EXPECT_EQ(PowerupCast<CPUBerserkerRage>(*definition.Get())->GetRageTime(), 5);
    const TAttachedRef enemy = Put(m_pFoe, definition, m_pFoe);
    EXPECT_EQ(enemy.Get()->GetClassPair(), 5);
    Raise(m_pFoe, kPowerupDamage, &hit, m_pHero);
    IStatsData* foeStats = m_pFoe->GetStatRecord() ? m_pFoe->GetStatRecord()->m_pStats : nullptr;
    // An enemy may have no stat record, or a record without stats, and that counts as an empty
    // meter.
    EXPECT_FLOAT_EQ(foeStats ? foeStats->GetRageFraction() : 0.0f, 0.0f);
}

// ---------------------------------------------------------------------------------------
// Apply in combat.

TEST_F(PowerupControlGame, ApplyInCombatWaitsForAFightAndActsOnlyStandingAndInView)
{
    // The brute stands 250 from the hero, beyond its 200 reach: its brain may not walk it
    // closer.
    Near(m_pBrute, 250.0f);
    GetAi().SetBrainCanMove(m_pBrute->GetBrain(), false);
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.3f));
    // The cry needs its carrier to stand on something. If the brute were in the air, the quiet
    // period below would have the wrong cause.
    ASSERT_NE(m_pBrute->GetSupport(), 0u) << "the brute stands on the floor";
    m_pBrute->SetHealth(m_pBrute->GetMaxHealth());
    const TAttachedRef attached = Put(m_pBrute, Demo("demo_brute_cry"), m_pBrute);
    ASSERT_TRUE(attached.IsValid());
    // Longer than the longest delay of 1.2 s, so a timer started by mistake would have shown by
    // now.
    ASSERT_TRUE(RunUntil(GameSeconds() + 1.5f));
    EXPECT_FLOAT_EQ(attached.Get()->GetClassFloat(), 0.0f) << "unhurt with no hero near: no timer";
    // A hit starts it: the cry comes after 0.8 to 1.2 s.
    SAttackInfo hit = Hit(m_pHero, 1.0f);
    GetCombatSystem().HitVictim(m_pHero, m_pBrute, hit, true);
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.2f));
    // Holds the game time of the next application, with 0 while no fight has started it. The
    // shortest delay is 0.8 s, so 0.2 s after the hit at least 0.6 s should remain, which the
    // check below loosens to 0.5.
    const float armed = attached.Get()->GetClassFloat();
    EXPECT_GT(armed, GameSeconds() + 0.5f);
    // Carried, nothing is applied however long the timer has run.
    m_pBrute->SetOwner(m_pHero->GetHandle());
    ASSERT_TRUE(RunUntil(armed + 0.5f));
    EXPECT_FALSE(Carries(m_pBrute, "demo_battlecry"));
    m_pBrute->SetOwner(0);
    // The timer ran out while the brute was carried and was not lost: once it is put down, the
    // next think gives the cry without a new delay.
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.25f));
    EXPECT_TRUE(Carries(m_pBrute, "demo_battlecry"));
    // While the cry lasts each think pushes the next time 6 s on.
    EXPECT_GT(attached.Get()->GetClassFloat(), GameSeconds() + 5.5f);

    // A dead carrier loses the powerup on its next think.
    m_pBrute->SetHealth(0.0f);
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.25f));
    EXPECT_FALSE(Carries(m_pBrute, "demo_brute_cry"));
}

TEST_F(PowerupControlGame, ApplyInCombatNeverRegivesAPermanentPowerupOrActsOffScreen)
{
    const TPowerupRef forever = Demo("demo_glow_steady");
    const TPowerupRef apply =
        Make("apply_in_combat",
             {{"life", "-"}, {"initial_delay", "0.1"}, {"powerup_tag_name", "demo_glow_steady"}});
    // One point below full health is enough to count as hurt, so being off screen is the only
    // thing left to hold the powerup back.
    m_pFoe->SetHealth(m_pFoe->GetMaxHealth() - 1.0f);
    // Off screen nothing happens.
    m_pFoe->TeleportTo({700.0f, 200.0f, 0.0f}, m_pFoe->GetAngles());
    ASSERT_TRUE(Frame());
    SVec3 screen;
    // Checks that the spot really is outside the view. If the camera could see it, the wait that
    // follows would prove nothing.
    ASSERT_FALSE(GetCamera().ProjectPoint(m_pFoe->GetOrigin(), 0.0f, &screen));
    const TAttachedRef away = Put(m_pFoe, apply, m_pFoe);
    ASSERT_TRUE(away.IsValid());
    ASSERT_TRUE(RunUntil(GameSeconds() + 1.0f));
    // Out of view the timer is not even started, so the delay begins to count once the actor comes
    // into sight.
    EXPECT_FLOAT_EQ(away.Get()->GetClassFloat(), 0.0f);
    EXPECT_FALSE(Carries(m_pFoe, "demo_glow_steady"));
    // In view it applies once; the permanent powerup keeps pushing the next time on.
    Near(m_pFoe, 80.0f);
    ASSERT_TRUE(RunUntil(GameSeconds() + 1.0f));
    TAttachedRef given;
    ASSERT_TRUE(FindPowerupByName(m_pFoe, "demo_glow_steady", &given));
    ASSERT_TRUE(RunUntil(GameSeconds() + 2.0f));
    // Walks the carrier's whole list and compares definitions, because a search by name would stop
    // at one match and hide a second copy.
    int32_t copies = 0;
    for (TAttachedRef at = GetAttachedHead(m_pFoe); at.IsValid(); at = at.Get()->GetNextLink())
        copies += at.Get()->GetDefinition().Get() == forever.Get();
    EXPECT_EQ(copies, 1);
}

TEST_F(PowerupControlGame, ChangeFinisherSharesOneVariantAmongNeighbours)
{
    const TPowerupRef change =
        Make("change_finisher", {{"life", "-"}, {"powerup_tag_name", "demo_battlecry"}});
    CPUChangeFinisher* finisher = PowerupCast<CPUChangeFinisher>(*change.Get());
    ASSERT_NE(finisher, nullptr);
    CActor* group[] = {m_pFoe, m_pOther, m_pBrute};
    TAttachedRef attached[3];
    for (int32_t i = 0; i < 3; ++i)
    {
        // The three stand 40 apart, at 100, 140 and 180 from the hero, close enough to count as
        // neighbours.
        Near(group[i], 100.0f + 40.0f * float(i));
        attached[i] = Put(group[i], change, group[i]);
        ASSERT_TRUE(attached[i].IsValid());
    }
    const int32_t before = m_pFoe->GetRandomVariant();
    // Called directly, with no wait for a fight or a timer. The order matters: the first call
    // picks the variant, and the later ones must find a neighbour that has already changed and
    // take over its choice.
    finisher->ApplyInCombat(attached[0], m_pFoe);
    const int32_t chosen = m_pFoe->GetRandomVariant();
    EXPECT_NE(chosen, before) << "the first picks a new variant";
    EXPECT_TRUE(Carries(m_pFoe, "demo_battlecry"));
    finisher->ApplyInCombat(attached[1], m_pOther);
    finisher->ApplyInCombat(attached[2], m_pBrute);
    EXPECT_EQ(m_pOther->GetRandomVariant(), chosen);
    // The brute is another kind of enemy than the two grunts, so the shared variant is not limited
    // to actors of one kind.
    EXPECT_EQ(m_pBrute->GetRandomVariant(), chosen);
}

// The links released before a cinematic give a possessing hero its own body back.
TEST_F(PowerupControlGame, ReleasingTheHeroLinksEndsAPossession)
{
    // Taken before the swap, since the possession hands control to the other body. The release
    // must give this same index back to the hero.
    const int32_t player = m_pHero->GetPlayerIndex();
    ASSERT_GE(player, 0);
    Near(m_pFoe, 60.0f);
    ASSERT_TRUE(m_pHero->SwapPossession(m_pFoe));
    ASSERT_EQ(m_pHero->GetTeam(), int32_t(kFlagTeamEnemy));
    GetGameObject().ReleaseHeroLinks();
    EXPECT_EQ(m_pHero->GetPossessionPartner(), 0u);
    EXPECT_EQ(m_pHero->GetTeam(), int32_t(kFlagTeamHero));
    EXPECT_EQ(m_pHero->GetPlayerIndex(), player);
    EXPECT_EQ(m_pFoe->GetTeam(), int32_t(kFlagTeamEnemy));
    // A negative index means that no player steers the actor, so the grunt is an ordinary enemy
    // again.
    EXPECT_LT(m_pFoe->GetPlayerIndex(), 0);
}
