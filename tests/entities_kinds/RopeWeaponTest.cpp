// Ropes and weapon pickups: the grab distance, who may grab, one hero per pass, the carry
// with the grab marker; the weapon keys, the pick-up and owner check, the discard and the
// respawn at a named entity.
#include <string>

#include "KindsTestSupport.h"
#include "collision/Query.h"
#include "entities/EntityDefinitions.h"
#include "entities/World.h"
#include "entities/kinds/PickupWeaponEnt.h"
#include "entities/kinds/RopeEnt.h"

namespace
{
// The fixture registers two scenes with the same box, and "models/vine" gets a "grab1" marker 100
// units up while "models/bare_vine" gets none. The rope tests therefore place their heroes around
// (0, 0, 100), step the world with RunFor, and read the link from both ends: the rope's owner and
// the hero's held entity.
class RopeWeapon : public KindsFixture
{
  protected:
    void SetUp() override
    {
        KindsFixture::SetUp();
        Scene("models/vine", {-5, -5, 0}, {5, 5, 200});
        Gap::Math::igMatrix44f grab;
        grab.makeIdentity();
        grab.setTranslation({0, 0, 100});
        // A fatal failure in SetUp keeps the test body from running, so no rope test goes on with
        // a vine that lacks its grab point.
        ASSERT_TRUE(DescribeNullSceneMarker("models/vine", "grab1", grab));
        Scene("models/bare_vine", {-5, -5, 0}, {5, 5, 200});
    }
    void TearDown() override
    {
        // The hero slots are emptied and the scenes dropped before the base tear-down, the reverse
        // of the order in which SetUp built things up.
        for (auto& hero : m_hints.m_auHeroes)
            hero = 0;
        ClearNullScenes();
        KindsFixture::TearDown();
    }
    // A hero in mid-leap: only a hero under gravity takes a rope.
    CActor* Leaper(int32_t player, SVec3 origin, bool ai = false)
    {
        CActor* hero = SpawnHero(player, origin, ai);
        if (hero) hero->SetNoGravity(false);
        return hero;
    }
    CRopeEntity* Rope(const char* model = "vine")
    {
        // The key holds the model name without the "models/" prefix under which SetUp registers
        // the scene.
        return Spawn<CRopeEntity>("ropeent",
                                  std::string("model=\"") + model + "\" interaction=\"fs_rope\" nodistancecull=\"true\"");
    }
};
} // namespace

TEST_F(RopeWeapon, AHeroWithin64UnitsGrabsTheRope)
{
    // The limit is strict: 63.9 units grabs and exactly 64 does not. The third hero is well inside
    // at 10 units but is run by the AI, so distance cannot be what refuses him.
    const struct
    {
        float m_distance;
        bool m_ai;
        bool m_grabs;
    } cases[] = {{63.9f, false, true}, {64.0f, false, false}, {10.0f, true, false}};
    for (const auto& c : cases)
    {
        CRopeEntity* rope = Rope();
        // The rope is not an entity to be used: the hero takes it by being near when the world
        // steps, with no call from the test.
        EXPECT_FALSE(rope->TestFlag(kFlagActOnUse));
        CActor* hero = Leaper(0, {c.m_distance, 0, 100}, c.m_ai);
        RunFor(0.02f);
        EXPECT_EQ(rope->GetOwner() == hero->GetHandle(), c.m_grabs) << c.m_distance;
        EXPECT_EQ(hero->GetHeldEntity() == rope->GetHandle(), c.m_grabs) << c.m_distance;
        // Each case must start alone. The rope goes, the old hero is moved far out of range and
        // slot 0 is freed for the next hero; the step after that lets the removal take place.
        rope->Remove(nullptr, 0.0f, true);
        hero->TeleportTo({900, 900, 0}, {0, 0, 0});
        m_hints.m_auHeroes[0] = 0;
        RunFor(0.02f);
    }
}

TEST_F(RopeWeapon, OnlyTheFirstHeroInRangeGrabs)
{
    CRopeEntity* rope = Rope();
    CActor* first = Leaper(0, {10, 0, 100});
    // Both heroes are 10 units from the grab point, on opposite sides, so distance cannot decide
    // between them.
    CActor* second = Leaper(1, {-10, 0, 100});
    RunFor(0.05f);
    EXPECT_EQ(rope->GetOwner(), first->GetHandle());
    EXPECT_EQ(first->GetHeldEntity(), rope->GetHandle());
    EXPECT_EQ(second->GetHeldEntity(), 0u);
    EXPECT_EQ(second->GetOwner(), 0u);
    // Letting go frees the rope, and the other hero may take it.
    first->SetHeldEntity(0);
    // Just the hero's side of the link was cleared. The first pass notices that and leaves the
    // rope without an owner; the second hero gets it in a later pass, not in the same one.
    RunFor(0.01f);
    EXPECT_EQ(rope->GetOwner(), 0u);
    RunFor(0.01f);
    EXPECT_EQ(rope->GetOwner(), second->GetHandle());
}

TEST_F(RopeWeapon, ARopeWithoutItsMarkerTakesNoOne)
{
    CRopeEntity* rope = Rope("bare_vine");
    // The hero stands exactly on the rope's origin, so a rope that fell back to its origin when
    // the marker is missing would be caught here.
    CActor* hero = Leaper(0, {0, 0, 0});
    RunFor(0.05f);
    EXPECT_EQ(rope->GetOwner(), 0u);
    EXPECT_EQ(hero->GetHeldEntity(), 0u);
}

TEST_F(RopeWeapon, TheHangingHeroMovesWithTheGrabPoint)
{
    CRopeEntity* rope = Rope();
    CActor* hero = Leaper(0, {20, 0, 100});
    m_hints.m_fFrameTime = 0.01f;
    RunFor(0.02f);
    ASSERT_EQ(hero->GetHeldEntity(), rope->GetHandle());
    // The rope swings to a new place: the hero follows its grab point.
    rope->Teleport({50, 0, 0}, {0, 0, 0});
    RunFor(0.02f);
    // The expected place is the rope's new origin plus the marker offset, (50, 0, 0) + (0, 0,
    // 100). The 20 units the hero stood away when he grabbed are not kept.
    EXPECT_NEAR(hero->GetOrigin().x, 50.0f, 1e-3f);
    EXPECT_NEAR(hero->GetOrigin().z, 100.0f, 1e-3f);
}

TEST_F(RopeWeapon, WeaponKeysAndThePuzzleMark)
{
    // The value is read without regard to case, and "no" counts as false. The weapons below also
    // carry smartent="true", so the critical rows show that the puzzle mark overrides that key.
    const struct
    {
        const char* m_keys;
        bool m_critical;
        bool m_smartAllowed;
    } cases[] = {{"", false, true},
                 {"puzzle_critical=\"true\"", true, false},
                 {"puzzle_critical=\"TRUE\"", true, false},
                 {"puzzle_critical=\"no\"", false, false}};
    for (const auto& c : cases)
    {
        CPickupWeaponEntity* weapon = Spawn<CPickupWeaponEntity>("pickupweaponent", std::string("smartent=\"true\" ") + c.m_keys);
        EXPECT_EQ(weapon->IsHeldByPuzzle(), c.m_critical) << c.m_keys;
        EXPECT_EQ((weapon->GetWeaponFlags() & CPickupWeaponEntity::kNoSmart) == 0, c.m_smartAllowed) << c.m_keys;
        EXPECT_TRUE(weapon->TestFlag(kFlagNoPush));
        EXPECT_TRUE(weapon->TestFlag(kFlagActOnUse));
        EXPECT_TRUE(weapon->IsSparklePending());
    }
    CPickupWeaponEntity* named =
        Spawn<CPickupWeaponEntity>("pickupweaponent", "dropscript=\"on_drop()\" respawnent=\"armoury\"");
    EXPECT_STREQ(named->GetDropScript().c_str(), "on_drop()");
    EXPECT_STREQ(named->GetRespawnTarget().c_str(), "armoury");
    // 42 is just a recognisable activator: the script must run with the weapon itself as owner and
    // the passed value as activator.
    named->RunDropScript(42);
    // This has to be fatal, because back() on an empty list below would be undefined.
    ASSERT_EQ(m_script.Count("on_drop()"), 1);
    EXPECT_EQ(m_script.m_runOwners.back(), named->GetHandle());
    EXPECT_EQ(m_script.m_runActivators.back(), 42u);
}

TEST_F(RopeWeapon, DiscardFadesAndRemovesTheWeapon)
{
    CPickupWeaponEntity* weapon = Spawn<CPickupWeaponEntity>("pickupweaponent", "");
    // A real weapon number is set first, so that the -1 after the discard shows it was cleared.
    weapon->SetWeapon(3);
    weapon->Discard();
    EXPECT_FALSE(weapon->TestFlag(kFlagActOnUse));
    EXPECT_FALSE(weapon->IsSparklePending());
    EXPECT_TRUE(weapon->IsRemovePending());
    EXPECT_EQ(weapon->GetWeapon(), -1);
    // The handle is kept because the pointer is no longer valid once the weapon is gone. It must
    // outlive 7.5 seconds and be gone by 8.5.
    const uint32_t handle = weapon->GetHandle();
    RunFor(7.5f);
    EXPECT_TRUE(IsEntityHandleValid(handle));
    RunFor(1.0f);
    EXPECT_FALSE(IsEntityHandleValid(handle));
}

TEST_F(RopeWeapon, ADestroyedWeaponRespawnsOnlyAtAnExistingTarget)
{
    LoadDefinitionsXml("<entity name=\"armoury\" classname=\"gameent\"/>");
    ASSERT_NE(SpawnEntity("armoury", "armoury", {300, 0, 0}, {0, 0, 0}, 0), nullptr);
    CPickupWeaponEntity* kept = Spawn<CPickupWeaponEntity>("pickupweaponent", "respawnent=\"armoury\"");
    CPickupWeaponEntity* lost = Spawn<CPickupWeaponEntity>("pickupweaponent", "respawnent=\"nowhere\"");
    // The count is taken after both spawns, so a change can come only from the kills. The weapon
    // with the unknown target goes first and must add nothing; the other must add exactly one
    // record.
    const int32_t before = InteractionRecordPool::CountInUse();
    lost->OnKilled(0);
    EXPECT_EQ(InteractionRecordPool::CountInUse(), before);
    kept->OnKilled(0);
    EXPECT_EQ(InteractionRecordPool::CountInUse(), before + 1);
    // The copy stands at the target.
    bool atTarget = false;
    CStaticQuery* query = CreateQueryOfClassName("pickupweaponent");
    ASSERT_NE(query, nullptr);
    // GetFirst keeps returning the head of the result, so each entity is taken out after its
    // check; without that the loop would not end.
    while (CEntity* e = query->GetFirst())
    {
        atTarget = atTarget || e->GetOrigin().x == 300.0f;
        query->CombineEntity(kQueryRemove, e->GetHandle());
    }
    ReleaseQuery(query);
    EXPECT_TRUE(atTarget);
}
