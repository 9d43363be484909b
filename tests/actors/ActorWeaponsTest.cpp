// Actor weapons on the headless demo zone: equipping again, dropping as a pickup that
// flies off and goes 30 s later, the durability a drop carries, stealing and the gun
// stance.
#include <algorithm>
#include <cmath>
#include <vector>

#include "render/Model.h"
#include "render/ModelComponents.h"

#include "ActorTestSupport.h"
#include "characters/weapons/Weapons.h"
#include "entities/EntityDefinitions.h"
#include "entities/World.h"
#include "entities/kinds/PickupWeaponEnt.h"
#include "fx/FxManager.h"

namespace
{
// Keeps the templates of the primitives started and the handles freed.
class CLoopFx final : public IFxManager
{
  public:
    // One-shot effects are dropped without a record, so the two lists speak only of primitives
    // that are allocated and freed by handle.
    void PlayEffect(const SFxPlayParams&) override {}
    uint32_t AllocPrimitive(const SFxPlayParams& request) override
    {
        m_started.push_back(request.m_uTemplateId);
        // Every primitive gets the same handle, 41, so a test can tell from m_freed that the
        // effect it saw start was the one released. The number differs from the template ids the
        // tests use, so the two lists cannot be confused.
        return 41;
    }
    void FreePrimitive(uint32_t handle) override { m_freed.push_back(handle); }
    std::vector<uint32_t> m_started, m_freed;
};

class ActorWeaponsTest : public ActorTest
{
  protected:
    // The base set-up has to run first, because the weapon lookups depend on what it loads. The
    // gun is only searched for, so it must be loaded by then, while the club is loaded here by
    // name.
    void SetUp() override
    {
        ActorTest::SetUp();
        m_iGun = GetWeapons().FindWeapon("demo_gun");
        m_iClub = GetWeapons().LoadWeapon(handle_str<3>("demo_club"), handle_str<3>());
    }
    // Gives null when the spawn fails, so each caller asserts on the result before using it. A
    // weapon of -1 leaves the actor unarmed, which is how the stealing test makes its thief.
    CActor* Armed(const char* character, int32_t weapon, const SVec3& at)
    {
        CActor* actor = Spawn({{"character", character}});
        if (!actor) return nullptr;
        actor->TeleportTo(at, {0.0f, 0.0f, 0.0f});
        actor->EquipWeapon(weapon, false, false, false);
        return actor;
    }
    // -1 is the handle of no weapon, the same value GetCurrentWeapon gives for an unarmed actor. A
    // failed lookup would therefore look like an unarmed actor, and so some tests assert on the
    // handle first.
    int32_t m_iGun = -1;
    int32_t m_iClub = -1;
};
} // namespace

TEST_F(ActorWeaponsTest, TheDemoGunnerHoldsItsGunFromItsDefinition)
{
    CActor* gunner = AsActor(GetWorld()->FindEntityByName("demo_gunner"));
    ASSERT_NE(gunner, nullptr);
    ASSERT_NE(m_iGun, -1);
    EXPECT_EQ(gunner->GetCurrentWeapon(), m_iGun);
    EXPECT_STREQ(gunner->GetWeaponDisplayName(), "Bog Rifle");
    EXPECT_NE(gunner->GetBoltOnModel(CActor::kWeaponSlot), nullptr);
    // Precached for the zone: the entities of its entity file are defined.
    EXPECT_TRUE(GetWeapons().GetWeapon(m_iGun)->IsPrecached());
    EXPECT_NE(GetEntityDefinitions()->FindDef("demo_gun_shell"), nullptr);
    EXPECT_NE(GetEntityDefinitions()->FindDef("dummy_pickupweapon"), nullptr);
}

TEST_F(ActorWeaponsTest, EquippingAgainDoesNothingUnlessForced)
{
    ASSERT_NE(m_iClub, -1);
    CActor* actor = Armed("ash_grunt", m_iClub, {-800.0f, -600.0f, 0.0f});
    ASSERT_NE(actor, nullptr);
    ASSERT_EQ(actor->GetCurrentWeapon(), m_iClub);
    EXPECT_FLOAT_EQ(actor->GetWeaponDurability(), 40.0f) << "the club's damage before breaking";
    IModel* model = actor->GetBoltOnModel(CActor::kWeaponSlot);
    ASSERT_NE(model, nullptr);
    EXPECT_NE(actor->GetBoltOnModel(CActor::kAccessorySlot), nullptr);
    // The 5 is a marker: an equip that really ran would put the durability back to the club's 40,
    // so a 5 that survives proves the plain call returned early.
    actor->SetWeaponDurability(5.0f);
    actor->EquipWeapon(m_iClub, false, false, false);
    EXPECT_FLOAT_EQ(actor->GetWeaponDurability(), 5.0f) << "the same weapon again changes nothing";
    // The second argument forces the equip. The weapon is set up afresh although it is already in
    // the hand, and the durability goes from 5 back to 40.
    actor->EquipWeapon(m_iClub, true, false, false);
    EXPECT_FLOAT_EQ(actor->GetWeaponDurability(), 40.0f);
    EXPECT_NE(actor->GetBoltOnModel(CActor::kWeaponSlot), nullptr);
    actor->EquipWeapon(-1, false, false, false);
    EXPECT_EQ(actor->GetCurrentWeapon(), -1);
    EXPECT_EQ(actor->GetBoltOnModel(CActor::kWeaponSlot), nullptr);
    // A handle that names no weapon leaves the actor unarmed.
    actor->EquipWeapon(12345, false, false, false);
    EXPECT_EQ(actor->GetCurrentWeapon(), -1);
}

TEST_F(ActorWeaponsTest, ADropFliesOffAheadAndGoesThirtySecondsLater)
{
    CActor* actor = Armed("ash_grunt", m_iGun, {-800.0f, -600.0f, 0.0f});
    ASSERT_NE(actor, nullptr);
    // A durability of 0 on this grunt does not drop as 0: the pickup gets three times the actor's
    // maximum health, so 100 health would give 300. The same value must then arrive in the
    // pickup's wear below.
    actor->SetWeaponDurability(0.0f);
    EXPECT_FLOAT_EQ(actor->GetDroppedWeaponDurability(), 3.0f * actor->GetMaxHealth());
    // With both vectors zero the drop uses its own start and speed. The actor stands at x -800 and
    // faces along x, so the pickup appears 30 units ahead at -770 and leaves at 100 forward and
    // 100 up.
    CEntity* pickup = actor->DropWeapon({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, false, false);
    ASSERT_NE(pickup, nullptr);
    CPickupWeaponEntity* weapon = AsPickupWeapon(pickup);
    ASSERT_NE(weapon, nullptr);
    EXPECT_EQ(weapon->GetWeapon(), m_iGun) << "a gun with a steal node stays a weapon to pick up";
    EXPECT_FLOAT_EQ(weapon->GetWear(0), 3.0f * actor->GetMaxHealth());
    EXPECT_NEAR(pickup->GetOrigin().x, -770.0f, 1.0f);
    EXPECT_NEAR(pickup->GetOrigin().y, -600.0f, 1.0f);
    CGameEntity* game = ToGameEntity(pickup);
    ASSERT_NE(game, nullptr);
    EXPECT_NEAR(game->GetVelocity().x, 100.0f, 1e-3f);
    EXPECT_NEAR(game->GetVelocity().z, 100.0f, 1e-3f);
    EXPECT_NE(game->GetModel(), nullptr) << "the gun model went over to the pickup";
    EXPECT_EQ(actor->GetCurrentWeapon(), -1);
    EXPECT_EQ(actor->GetBoltOnModel(CActor::kWeaponSlot), nullptr);
    // The hand is empty after the first drop, so a second one creates no entity and gives null.
    EXPECT_EQ(actor->DropWeapon({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, false, false), nullptr);
    // The handle is kept instead of the pointer because the entity is removed during the run.
    // After 29 s it must still be valid, and after 1.5 s more, at 30.5 s, the 30 s limit has
    // passed.
    const uint32_t handle = pickup->GetHandle();
    ASSERT_TRUE(RunFor(29.0f));
    EXPECT_TRUE(IsEntityHandleValid(handle));
    ASSERT_TRUE(RunFor(1.5f));
    EXPECT_FALSE(IsEntityHandleValid(handle));

    // A hero's weapon without durability keeps 0.
    CActor* hero = Armed("sela", m_iClub, {-800.0f, -300.0f, 0.0f});
    ASSERT_NE(hero, nullptr);
    hero->SetWeaponDurability(0.0f);
    EXPECT_FLOAT_EQ(hero->GetDroppedWeaponDurability(), 0.0f);
    // The club has no steal node: without a pickup class it drops as a prop.
    CPickupWeaponEntity* club = AsPickupWeapon(hero->DropWeapon({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, false, false));
    ASSERT_NE(club, nullptr);
    EXPECT_EQ(club->GetWeapon(), -1);
    EXPECT_FLOAT_EQ(club->GetWear(0), 0.0f);
}

// What a theft does depends on the weapon. The club gives up only the accessory model and stays in
// the victim's hand, while the gun leaves the victim's hand altogether. In neither case does this
// thief end up armed.
TEST_F(ActorWeaponsTest, StealingTakesTheAccessoryOrMakesTheVictimDrop)
{
    CActor* thief = Armed("sela", -1, {-800.0f, -600.0f, 0.0f});
    CActor* victim = Armed("ash_grunt", m_iClub, {-740.0f, -600.0f, 0.0f});
    ASSERT_TRUE(thief && victim);
    ASSERT_NE(victim->GetBoltOnModel(CActor::kAccessorySlot), nullptr);
    // The club drops only its accessory when stolen: the victim stays armed.
    thief->StealWeapon(victim, false);
    EXPECT_EQ(victim->GetCurrentWeapon(), m_iClub);
    EXPECT_NE(victim->GetBoltOnModel(CActor::kWeaponSlot), nullptr);
    EXPECT_EQ(victim->GetBoltOnModel(CActor::kAccessorySlot), nullptr);
    EXPECT_EQ(thief->GetCurrentWeapon(), -1);

    // Heroes cannot use the gun: the victim drops it and the thief stays unarmed.
    CActor* gunner = Armed("ash_grunt", m_iGun, {-680.0f, -600.0f, 0.0f});
    ASSERT_NE(gunner, nullptr);
    thief->StealWeapon(gunner, false);
    EXPECT_EQ(gunner->GetCurrentWeapon(), -1);
    EXPECT_EQ(thief->GetCurrentWeapon(), -1);
}

TEST_F(ActorWeaponsTest, NoWeaponTakesTheGunStance)
{
    CActor* actor = Armed("ash_grunt", m_iGun, {-800.0f, -600.0f, 0.0f});
    ASSERT_NE(actor, nullptr);
    // The request is made twice to show that a refused one leaves nothing behind that would let
    // the next one through.
    actor->SetGunMode(true);
    EXPECT_FALSE(actor->IsGunMode());
    actor->SetGunMode(true);
    EXPECT_FALSE(actor->IsGunMode());
    actor->SetGunMode(false);
    EXPECT_FALSE(actor->IsGunMode());
}

TEST_F(ActorWeaponsTest, ATakenModelKeepsItsScaleForAScaleOfZero)
{
    CActor* actor = Armed("ash_grunt", m_iClub, {-800.0f, -600.0f, 0.0f});
    ASSERT_NE(actor, nullptr);
    // Taking the model detaches it from its slot without destroying it, so the test can hang the
    // very same object back and compare pointers afterwards.
    IModel* model = actor->GetBoltOn(CActor::kWeaponSlot)->TakeModel();
    ASSERT_NE(model, nullptr);
    actor->AttachWeaponBoltOn(model, CActor::kWeaponSlot, 0.0f);
    ASSERT_EQ(actor->GetBoltOnModel(CActor::kWeaponSlot), model);
    // Hung on the bone the model has scale 1; a scale of 0 keeps it.
    EXPECT_FLOAT_EQ(ModelMatrixOf(model).m[0][0], 1.0f);
    actor->AttachWeaponBoltOn(model, CActor::kWeaponSlot, 0.5f);
    EXPECT_FLOAT_EQ(ModelMatrixOf(model).m[0][0], 0.5f);
    EXPECT_FLOAT_EQ(ModelMatrixOf(model).m[2][2], 0.5f);
}

// The exchange has an order to it: the taker's club goes first, together with its accessory, and
// then the holder's model, uses and loop effect move over. The holder ends with no weapon and no
// loop effect.
TEST_F(ActorWeaponsTest, APickUpDropsTheOldWeaponAndTakesTheLoopEffect)
{
    const int32_t torch = GetWeapons().LoadWeapon(handle_str<3>("demo_torch"), handle_str<3>());
    ASSERT_NE(torch, -1);
    CActor* taker = Armed("sela", m_iClub, {-800.0f, -600.0f, 0.0f});
    CActor* holder = Armed("ash_grunt", torch, {-740.0f, -600.0f, 0.0f});
    ASSERT_TRUE(taker && holder);
    ASSERT_NE(taker->GetBoltOnModel(CActor::kAccessorySlot), nullptr);
    CLoopFx fx;
    // The effect manager installed here is a local object, so the test's last statement sets it
    // back to null before the object goes out of scope.
    SetFxManager(&fx);
    holder->SetWeaponLoopFx(71);
    // 12 of 30 differs from the club's 40, so the values read from the taker later can only have
    // come from the holder.
    holder->SetWeaponUses(12.0f, 30.0f);
    taker->PickUpWeapon(holder, false);
    EXPECT_EQ(taker->GetCurrentWeapon(), torch);
    // A worn weapon changes hands with what it has left and its maximum.
    EXPECT_FLOAT_EQ(taker->GetWeaponDurability(), 12.0f);
    EXPECT_FLOAT_EQ(taker->GetWeaponMaxUses(), 30.0f);
    EXPECT_NE(taker->GetBoltOnModel(CActor::kWeaponSlot), nullptr) << "the torch model moved over";
    EXPECT_EQ(taker->GetBoltOnModel(CActor::kAccessorySlot), nullptr) << "the club went with its accessory";
    EXPECT_EQ(holder->GetCurrentWeapon(), -1);
    EXPECT_EQ(taker->GetWeaponLoopFx(), 71u);
    EXPECT_EQ(holder->GetWeaponLoopFx(), 0u);
    // The pick-up only schedules the effect, so the world has to run for a moment before the start
    // can be counted. A count of exactly 1 also rules out a double start.
    ASSERT_TRUE(RunFor(0.05f));
    EXPECT_EQ(std::count(fx.m_started.begin(), fx.m_started.end(), 71u), 1) << "scheduled at once";
    // Nothing to take, or the taker itself: nothing changes.
    taker->PickUpWeapon(holder, false);
    taker->PickUpWeapon(taker, true);
    taker->PickUpWeapon(nullptr, true);
    EXPECT_EQ(taker->GetCurrentWeapon(), torch);
    // Dropping stops the running loop effect and forgets it.
    taker->DropWeapon({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, false, false);
    // The release is checked by the handle 41 that AllocPrimitive gave out, not by the template id
    // 71 that started it.
    EXPECT_EQ(std::count(fx.m_freed.begin(), fx.m_freed.end(), 41u), 1);
    EXPECT_EQ(taker->GetWeaponLoopFx(), 0u);
    SetFxManager(nullptr);
}
