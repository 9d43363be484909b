// The projectile: its record pool, bounces, attacks, detonation, the threat warning, the
// stuck victim, homing and the lobbed launch direction.
#include <cmath>

#include "KindsTestSupport.h"
#include "entities/kinds/ProjectileEnt.h"

// Drives projectiles through simulated time and checks what they leave behind. Wall puts up an
// obstacle, Shot spawns a projectile with the given keys and sets it going, and RunFor lets time
// pass until the bounce, hit or blast has happened. A projectile keeps its attacks and state in a
// record borrowed from a pool of fixed size, so several tests read or write that record directly
// instead of staging a whole fight. A shot may be gone once time has run, so its handle is taken
// beforehand and looked up afterwards.
class Projectile : public KindsFixture
{
  protected:
    int m_iShots = 0;
    void SetUp() override
    {
        KindsFixture::SetUp();
        LoadDefinitionsXml(R"X(
            <entity name="test_wall" classname="physent" stopprojectile="true" nogravity="true" health="1000"/>
            <entity name="test_crate" classname="physent" stopprojectile="true" nogravity="true" health="20"/>)X");
    }
    CEntity* Wall(float x, const char* def = "test_wall")
    {
        CGameEntity* wall = ToGameEntity(SpawnEntity(def, "", {x, 0, 0}, {0, 0, 0}, 0));
        // Thin along x but reaching 100 units either way in y and z, so a shot from any of the
        // four starting heights, 0 to 60, runs into it.
        wall->SetLocalBox({-10, -100, -100}, {10, 100, 100});
        wall->UpdateBounds();
        return wall;
    }
    // Each shot starts on a line of its own: shots stop shots.
    CProjectileEntity* Shot(const std::string& keys, SVec3 velocity = {0, 0, 0})
    {
        // Heights go 0, 20, 40, 60 and then 0 again. With boxes of 4 units either way,
        // neighbouring lines stay 12 units clear; a fifth shot shares the line of the first.
        auto* shot = Spawn<CProjectileEntity>("projectileent", "radius=\"4\" nogravity=\"true\" " + keys,
                                              {0, 0, 20.0f * static_cast<float>(m_iShots++ % 4)});
        if (shot && shot->HasAttackInfo())
        {
            shot->SetLocalBox({-4, -4, -4}, {4, 4, 4});
            shot->UpdateBounds();
            shot->SetVelocity(velocity);
            // The velocity must be in place before this call, because the update takes a shot
            // without speed as one that has come to rest.
            shot->TimedUpdate(-1.0f, false);
        }
        return shot;
    }
};

TEST_F(Projectile, BouncesAsATable)
{
    struct SCase
    {
        const char* m_pszKeys;
        float m_fSpeed;
        bool m_bEnds;
        bool m_bRests;
    };
    // Between two walls 200 apart, bounce 0.5 and no friction: 400, 200, 100, then 50.
    const SCase cases[] = {
        {"numbounces=\"-1\" dieoncontact=\"false\"", 400.0f, false, true},
        {"numbounces=\"-1\" dieoncontact=\"false\"", 70.0f, false, true},
        // No bounce left: it stays against the wall it reached.
        {"numbounces=\"0\" dieoncontact=\"false\"", 400.0f, false, false},
        // The second bounce sets "dieoncontact" and the third contact ends it.
        {"numbounces=\"2\" dieoncontact=\"false\"", 400.0f, true, false},
        {"numbounces=\"-1\"", 400.0f, true, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.m_pszKeys) + " at " + std::to_string(c.m_fSpeed));
        m_iShots = 0;
        CEntity* left = Wall(-100.0f);
        CEntity* right = Wall(100.0f);
        const int32_t before = ProjectileDataPool::CountInUse();
        CProjectileEntity* shot =
            Shot(std::string("bounce=\"0.5\" friction=\"0\" ") + c.m_pszKeys, {c.m_fSpeed, 0, 0});
        ASSERT_TRUE(shot && shot->HasAttackInfo());
        const uint32_t handle = shot->GetHandle();
        // The shot's centre has 172 units between the walls, 2 * (90 - 4). That takes 0.86 s at
        // speed 200, 1.72 s at 100 and 3.44 s at 50, so ten seconds cover the slowest case.
        RunFor(10.0f);
        CEntity* still = GetEntity(handle);
        EXPECT_EQ(still == nullptr, c.m_bEnds);
        if (c.m_bEnds)
        {
            EXPECT_EQ(ProjectileDataPool::CountInUse(), before);
        }
        if (still)
        {
            // A shot with no bounces left is held by the wall yet keeps a velocity, so staying in
            // place and being at rest are separate results.
            EXPECT_EQ(VecLength(shot->GetVelocity()) == 0.0f, c.m_bRests);
            EXPECT_GT(shot->GetOrigin().x, -90.0f);
            EXPECT_LT(shot->GetOrigin().x, 90.0f);
            still->Remove(nullptr, 0.0f, true);
        }
        left->Remove(nullptr, 0.0f, true);
        right->Remove(nullptr, 0.0f, true);
        // Lets the removals take effect, so that the old walls cannot stop the next shot and the
        // next pool count starts settled.
        RunFor(0.05f);
    }
}

TEST_F(Projectile, AHitOnACrateTakesHealthAndEndsTheShot)
{
    CPhysicalEntity* crate = AsPhysicalEntity(Wall(100.0f, "test_crate"));
    ASSERT_NE(crate, nullptr);
    CProjectileEntity* shot = Shot("damage=\"5\"", {300, 0, 0});
    const uint32_t record = shot->GetDataHandle();
    const uint32_t handle = shot->GetHandle();
    RunFor(1.0f);
    EXPECT_FLOAT_EQ(crate->GetHealth(), 15.0f);
    EXPECT_EQ(GetEntity(handle), nullptr);
    EXPECT_FALSE(ProjectileDataPool::IsValid(record));
}

TEST_F(Projectile, ExplosionAttacks)
{
    struct SCase
    {
        const char* m_pszKeys;
        float m_fDamage;
        // How far the explosion's attack id lies above the direct attack's. With the same id the
        // blast spares the victim of the direct hit; one higher makes it a new attack that hurts
        // it again.
        uint32_t m_uIdStep;
    };
    const SCase cases[] = {
        {"damage=\"8\" explodedamage=\"3\" exploderadius=\"50\"", 3.0f, 0},
        {"damage=\"8\" explodedamage=\"3\" exploderadius=\"50\" explosionhitsfirstvictim=\"true\"", 3.0f, 1},
        // No explosion damage of its own: the direct attack's, when there is a radius.
        {"damage=\"8\" exploderadius=\"50\"", 8.0f, 0},
        {"damage=\"8\"", 0.0f, 0},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_pszKeys);
        CProjectileEntity* shot = Shot(c.m_pszKeys);
        SAttackInfo direct = {}, explosion = {};
        direct.iAttackId = 40;
        shot->SetAttackInfo(direct);
        shot->GetData()->m_direct.fDamage = 8.0f;
        shot->GetData()->m_direct.iAttackId = 40;
        shot->BuildExplosionAttack(explosion);
        // The radius is what allows the fallback: the last case has 8 direct damage but no radius,
        // and its explosion does 0.
        EXPECT_EQ(explosion.fDamage, c.m_fDamage);
        EXPECT_EQ(explosion.iAttackId, 40u + c.m_uIdStep);
        SAttackInfo hit = {};
        shot->BuildDirectAttack(hit);
        EXPECT_EQ(hit.iAttackType, 5u);
        shot->Remove(nullptr, 0.0f, true);
    }
}

TEST_F(Projectile, DetonationsAndTheThreatWarning)
{
    // Shot down, it detonates instead of dying.
    CProjectileEntity* shot = Shot("health=\"1\" exploderadius=\"40\"");
    SAttackInfo blow = {};
    blow.fDamage = 50.0f;
    shot->ReceiveDamage(blow, true, true, false);
    EXPECT_TRUE(shot->GetData()->Test(1, SProjectileData::kFinished));
    EXPECT_TRUE(shot->IsRemovePending());
    EXPECT_FALSE(shot->GetStateB() & CPhysicalEntity::kBDeathFired);

    // With "lifetime" 2 an exploding shot detonates at 1.9 s.
    CProjectileEntity* timed = Shot("lifetime=\"2\" exploderadius=\"40\"");
    EXPECT_NEAR(timed->GetDetonateDue(), m_fNow + 1.9f, 1e-4);

    // A slow shot warns once a detonation is due within 0.5 s; without one pending it never does.
    CProjectileEntity* slow = Shot("exploderadius=\"40\"", {10, 0, 0});
    CProjectileEntity* idle = Shot("exploderadius=\"40\"", {10, 0, 0});
    // Due in 0.8 s: after the first run 0.6 s remain, still above 0.5, and after the second 0.4 s
    // remain, so the warning is registered. The last run brings the total to 0.9 s, past the
    // detonation.
    slow->ScheduleDetonate(0.8f);
    RunFor(0.2f);
    EXPECT_FALSE(slow->GetData()->Test(0, SProjectileData::kThreatRegistered));
    RunFor(0.2f);
    EXPECT_TRUE(slow->GetData()->Test(0, SProjectileData::kThreatRegistered));
    EXPECT_FALSE(idle->GetData()->Test(0, SProjectileData::kThreatRegistered));
    const uint32_t slowHandle = slow->GetHandle();
    RunFor(0.5f);
    EXPECT_EQ(GetEntity(slowHandle), nullptr);
}

TEST_F(Projectile, AVictimRemovedWhileStuckLeavesTheShotLoose)
{
    CActor* victim = SpawnActor({50, 0, 0});
    CProjectileEntity* shot = Shot("stickintarget=\"true\"");
    SProjectileData& d = *shot->GetData();
    const uint32_t victimHandle = victim->GetHandle();
    d.m_uStuckVictim = victimHandle;
    d.Set(2, SProjectileData::kStuck, true);
    shot->MoveWithGravity({0, 0, 0}, {0, 0, 0}, 0.0167f);
    EXPECT_FLOAT_EQ(shot->GetOrigin().x, 50.0f);
    EXPECT_TRUE(shot->TestFlag(kFlagNoCollide));
    victim->Remove(nullptr, 0.0f, true);
    RunFor(0.05f);
    ASSERT_EQ(GetEntity(victimHandle), nullptr);
    // The victim's handle no longer names an entity by this move. The handle, the stuck bit and
    // the no-collide flag must all be cleared, or the shot would go on passing through things.
    shot->MoveWithGravity({0, 0, 0}, {0, 0, 0}, 0.0167f);
    EXPECT_EQ(d.m_uStuckVictim, 0u);
    EXPECT_FALSE(d.Test(2, SProjectileData::kStuck));
    EXPECT_FALSE(shot->TestFlag(kFlagNoCollide));
}

TEST_F(Projectile, TheRecordPool)
{
    const int32_t before = ProjectileDataPool::CountInUse();
    std::vector<CProjectileEntity*> shots;
    for (int32_t i = before; i < ProjectileDataPool::kCapacity; ++i)
        shots.push_back(Shot(""));
    EXPECT_EQ(ProjectileDataPool::CountInUse(), ProjectileDataPool::kCapacity);
    // The low five bits of a handle are the record's index, 0 to 31; the bits above them hold the
    // generation.
    for (CProjectileEntity* shot : shots)
        EXPECT_EQ(shot->GetDataHandle() & ProjectileDataPool::kIndexMask, shot->GetDataHandle() % 32);
    // The pool is full: a new projectile is inert and removes itself.
    CProjectileEntity* extra = Shot("");
    ASSERT_NE(extra, nullptr);
    EXPECT_FALSE(extra->HasAttackInfo());
    EXPECT_TRUE(extra->IsRemovePending());
    EXPECT_EQ(extra->GetScale(), 1.0f);
    // A record given back counts again under a new generation.
    const uint32_t old = shots[0]->GetDataHandle();
    shots[0]->Remove(nullptr, 0.0f, true);
    RunFor(0.05f);
    EXPECT_FALSE(ProjectileDataPool::IsValid(old));
    CProjectileEntity* again = Shot("");
    ASSERT_TRUE(again->HasAttackInfo());
    // Only one record is free, so the new shot must get the one just released: the index stays the
    // same and the generation goes up by one, which adds 32 to the handle.
    EXPECT_EQ(again->GetDataHandle(), old + 32);
    // The strength is kept in the percentage code.
    again->SetStrengthPercent(150.0f);
    EXPECT_EQ(again->GetScale(), 100.0f);
    again->SetStrengthPercent(0.5f);
    EXPECT_NEAR(again->GetScale(), 0.499f, 1e-3);
}

TEST_F(Projectile, HomingAndTheLobbedDirection)
{
    // The factor does not grow evenly with the first argument: 300 gives 0.5, but a tenth of that
    // gives 0.01 and not 0.05. At 300, a second argument of 100 adds 1.
    EXPECT_FLOAT_EQ(HomingFactor(300.0f, 0.0f), 0.5f);
    EXPECT_FLOAT_EQ(HomingFactor(300.0f, 100.0f), 1.5f);
    EXPECT_FLOAT_EQ(HomingFactor(30.0f, 0.0f), 0.01f);
    EXPECT_FLOAT_EQ(HomingFactor(1.0f, 0.0f), 0.001f);

    CProjectileEntity* shot = Shot("");
    CActor* far = SpawnActor({100000, 0, 0});
    CActor* above = SpawnActor({0, 0, 500});
    SVec3 direction = {1, 0, 0};
    // At a speed of 10 no arc reaches a target 100000 units away. The call reports failure but
    // still leaves a usable direction, 45 degrees up, with x and z both about 0.707.
    EXPECT_FALSE(ComputeLobbedDirection(*shot, {0, 0, 0}, 10.0f, far, direction));
    EXPECT_NEAR(direction.x, std::sqrt(0.5f), 1e-4);
    EXPECT_NEAR(direction.z, std::sqrt(0.5f), 1e-4);
    // Straight above there is no horizontal distance: the given direction is raised 20 degrees.
    direction = {1, 0, 0};
    EXPECT_FALSE(ComputeLobbedDirection(*shot, {0, 0, 0}, 300.0f, above, direction));
    // Dividing by a horizontal distance of zero would give an infinity or a NaN here. The sine of
    // 20 degrees, about 0.342, is the z expected below.
    EXPECT_TRUE(std::isfinite(direction.x));
    EXPECT_NEAR(direction.z, std::sin(0.34906587f), 1e-4);
    // Within reach the arc is found.
    CActor* near = SpawnActor({300, 0, 0});
    direction = {1, 0, 0};
    EXPECT_TRUE(ComputeLobbedDirection(*shot, {0, 0, 0}, 3000.0f, near, direction));
    EXPECT_GT(direction.z, 0.0f);
    EXPECT_NEAR(VecLength(direction), 1.0f, 1e-4);
}

TEST_F(Projectile, HomingPicksTheOwnersTargetOrTheActorItHolds)
{
    // The target and the held actor lie at the same x on opposite sides of the shot's path along
    // +x, so the sign of its sideways velocity tells which one was chosen.
    CActor* owner = SpawnActor({0, -200, 0});
    CActor* target = SpawnActor({400, 200, 0});
    CActor* held = SpawnActor({400, -200, 0});
    ASSERT_TRUE(owner && target && held);
    const struct
    {
        const char* m_keys;
        uint32_t m_uTarget, m_uHeld;
        uint32_t m_uHoming;
        bool m_bHomeTargetKept;
    } cases[] = {{"hometarget=\"true\"", target->GetHandle(), 0, target->GetHandle(), true},
                 // A target that names nothing clears "hometarget".
                 {"hometarget=\"true\"", 0x7FFF0000u, 0, 0, false},
                 {"homing=\"true\"", target->GetHandle(), held->GetHandle(), held->GetHandle(), false},
                 {"homing=\"true\"", 0, 0, 0, false},
                 {"", target->GetHandle(), held->GetHandle(), 0, false}};
    for (const auto& c : cases)
    {
        owner->SetTargetHandle(c.m_uTarget);
        owner->SetHeldEntity(c.m_uHeld);
        CProjectileEntity* shot = Shot(c.m_keys, {200, 0, 0});
        ASSERT_NE(shot, nullptr);
        shot->SetOwner(owner->GetHandle());
        // One step is enough. The move looks through the owner to find what to home on, so the
        // owner and its handles have to be set first.
        shot->MoveWithGravity({0, 0, 0}, {0, 0, 0}, 0.02f);
        SProjectileData* d = shot->GetData();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->m_uHomingTarget, c.m_uHoming) << c.m_keys;
        EXPECT_EQ(d->Test(1, SProjectileData::kHomeTarget), c.m_bHomeTargetKept) << c.m_keys;
        // The shot turns toward what it homes on: the target lies at +y, the held actor at -y.
        if (c.m_uHoming)
        {
            EXPECT_EQ(shot->GetVelocity().y > 0.0f, c.m_uHoming == target->GetHandle()) << c.m_keys;
        }
        shot->Remove(nullptr, 0.0f, true);
    }
    owner->SetHeldEntity(0);
}

TEST_F(Projectile, TheExplosionHitsTheContactVictimAgainOnlyWhenAskedTo)
{
    struct SCase
    {
        const char* m_pszKeys;
        float m_fHealth;
    };
    const SCase cases[] = {
        {"", 15.0f},
        {"explosionhitsfirstvictim=\"true\"", 12.0f},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_pszKeys);
        m_iShots = 0;
        CPhysicalEntity* crate = AsPhysicalEntity(Wall(100.0f, "test_crate"));
        // Contact comes with the shot's centre near x 86, only 14 from the crate's centre. The
        // crate is within the radius of 50 in both cases, so only the key makes the difference.
        CProjectileEntity* shot =
            Shot(std::string("damage=\"5\" explodeoncontact=\"true\" explodedamage=\"3\" "
                             "exploderadius=\"50\" ") +
                     c.m_pszKeys,
                 {300, 0, 0});
        const uint32_t handle = shot->GetHandle();
        RunFor(2.0f);
        EXPECT_EQ(GetEntity(handle), nullptr);
        EXPECT_FLOAT_EQ(crate->GetHealth(), c.m_fHealth);
        crate->Remove(nullptr, 0.0f, true);
        RunFor(0.05f);
    }
}

TEST_F(Projectile, HurtFriendliesLetsTheBlastHitItsOwnSide)
{
    LoadDefinitionsXml(R"X(
        <entity name="hero_gun" classname="gameent" team="hero"/>
        <entity name="hero_crate" classname="physent" team="hero" nogravity="true" health="20"/>)X");
    CEntity* gunner = SpawnEntity("hero_gun", "", {-300, 0, 0}, {0, 0, 0}, 0);
    ASSERT_NE(gunner, nullptr);
    const bool hurts[] = {false, true};
    for (bool hurt : hurts)
    {
        SCOPED_TRACE(hurt);
        CPhysicalEntity* crate = AsPhysicalEntity(Wall(60.0f, "hero_crate"));
        ASSERT_NE(crate, nullptr);
        CProjectileEntity* shot = Shot(std::string("explodedamage=\"3\" exploderadius=\"150\" ") +
                                       (hurt ? "hurtfriendlies=\"true\"" : ""));
        SAttackInfo attack = {};
        attack.hAttacker = gunner->GetHandle();
        shot->SetAttackInfo(attack);
        shot->SetExplodeAttackInfo(attack);
        // The attack passed in above carries no damage, so the blast's 3 has to be written after
        // it.
        shot->GetData()->m_explosion.fDamage = 3.0f;
        // The crate's near face is 50 units away, inside the radius of 150, so only the shared
        // team can spare it: 20 stays 20, or drops to 17.
        shot->Detonate(nullptr);
        RunFor(1.0f);
        EXPECT_FLOAT_EQ(crate->GetHealth(), hurt ? 17.0f : 20.0f);
        crate->Remove(nullptr, 0.0f, true);
        RunFor(0.05f);
    }
}
