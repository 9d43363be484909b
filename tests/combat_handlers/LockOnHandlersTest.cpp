// The lock-on loop sound, the constant beam's pulses, the lunge's touches and the
// returning projectile's steering, homing and catch, on demo heroes playing a small test
// style.
#include <cmath>
#include <string>
#include <vector>

#include "Engine/Sound/SoundSystem.h"
#include "NodeTestSupport.h"
#include "actors/ActorControl.h"
#include "actors/ActorTestSupport.h"
#include "collision/CollisionHit.h"
#include "combat/CombatHandlerData.h"
#include "combat/CombatNodeHandlerRegistry.h"
#include "combat/events/CombatNodeEvent.h"
#include "combat/handlers/HandlerActorState.h"
#include "combat/handlers/LockOnHandlers.h"
#include "combat/handlers/ReturningProjectileHandler.h"
#include "combat/nodes/FightStyle.h"
#include "entities/EntityDefinitions.h"
#include "entities/EntityFactory.h"
#include "entities/World.h"
#include "entities/kinds/ReturningProjectileEnt.h"
#include "game/session/Game.h"
#include "game/session/GameObject.h"

namespace
{
// The node reached after a call shows which chain a handler took: from "lo_lunge", "special" leads
// to "lo_seized" and "idle" to "lo_stop". "lo_locked" has no chain at all, so its way out cannot
// come from this table. The tags 100 and 150 to 152 tell the triggers apart, and the three pulse
// costs differ so that their sum shows whether all of them fired.
const char* const kStyle = R"(<FightingStyle>
  <FightMove Name="lo_idle" noncombat="true" lockchaining="false"/>
  <FightMove Name="lo_lock" Handler="ch_lockon" lockchaining="false">
    <trigger name="lo_hum" type="ce_sound" sound="lo_hum" tag="100" time="-1"/>
  </FightMove>
  <FightMove Name="lo_beam" Handler="ch_constantbeam" lockchaining="false">
    <trigger name="lo_pulse1" type="ce_action" powerusage="1" tag="150" time="-1"/>
    <trigger name="lo_pulse2" type="ce_action" powerusage="2" tag="151" time="-1"/>
    <trigger name="lo_pulse3" type="ce_action" powerusage="4" tag="152" time="-1"/>
  </FightMove>
  <FightMove Name="lo_lunge" Handler="ch_lunge" lockchaining="false">
    <chain action="special" result="lo_seized"/>
    <chain action="idle" result="lo_stop"/>
  </FightMove>
  <FightMove Name="lo_seized"/>
  <FightMove Name="lo_locked" Handler="ch_lockedon" lockchaining="false"/>
  <FightMove Name="lo_stop"/>
  <FightMove Name="lo_throw" Handler="ch_returning_projectile" lockchaining="false">
    <chain action="special" result="lo_catch"/>
    <chain action="idle" result="lo_idle"/>
  </FightMove>
  <FightMove Name="lo_catch"/>
</FightingStyle>)";

// Counts the loop sounds started and stopped; every name is known. Loops of other ids (the
// demo zone's own entity sounds, which took their ids from the game's sound system) are not
// the lock-on's.
class CLoopSounds final : public ISoundSystem
{
  public:
    // Whatever the name, the id is 7, the same id that PlayAtLimited lets through.
    int32_t GetSoundId(const char*, int32_t, int32_t) override { return 7; }
    void Play3D(int32_t, const SVec3&, float, float, float, float) override {}
    int32_t PlayAtLimited(int32_t id, const SVec3&, float, float, float, float, bool) override
    {
        // A refused loop moves neither counter, so the zone's sounds cannot disturb the expected
        // counts.
        if (id != 7) return -1;
        ++m_iStarted;
        return m_iStarted;
    }
    // Instances are numbered 1, 2, 3 in order of starting. After StopInstance(1), instance 1 reads
    // as stopped and 2 as playing. This holds only while loops are stopped in the order they
    // began: stopping 2 would also make 1 read as stopped.
    bool IsPlaying(int32_t instance) override { return instance > m_iStopped; }
    void StopInstance(int32_t instance) override { m_iStopped = instance; }
    int32_t m_iStarted = 0;
    // Holds the number of the instance stopped last, not a count of stops.
    int32_t m_iStopped = 0;
};

class LockOnHandlersTest : public ActorTest
{
  protected:
    void SetUp() override
    {
        ActorTest::SetUp();
        // The sound system gets a pointer to a member of the fixture, so TearDown has to take it
        // back before the fixture is destroyed.
        SetSoundSystem(&m_sounds);
        // The test's nodes are parsed into a style that the registry already holds; the fixture
        // only borrows the pointer. Fighter overrides each actor's style with it, so the parse
        // must come before the first Fighter call.
        m_pStyle = GetCombatStyles().FindStyle("data/fightstyles/grubling");
        ASSERT_NE(m_pStyle, nullptr);
        const std::vector<char> bytes = datatest::Compile(kStyle);
        XmlbDocument document;
        ASSERT_TRUE(document.LoadFromMemory("t_lockon", bytes.data(), int32_t(bytes.size())));
        ASSERT_TRUE(ParseFightStyleDocument(m_pStyle, document));
        m_pHero = Fighter("hero", {150.0f, 650.0f, 0.0f});
        ASSERT_NE(m_pHero, nullptr);
        ASSERT_TRUE(RunFor(1.0f));
    }
    void TearDown() override
    {
        SetSoundSystem(nullptr);
        // The switches and the projectile records are global and would otherwise carry over into
        // the next test.
        GetGameSwitches().bFriendlyFire = false;
        g_returningProjectileData.Clear();
        ActorTest::TearDown();
    }
    // Returns null when the spawn fails, so callers check the result before use. The fighter
    // stands at the given point facing +x (yaw 0), with its think cancelled and AI control off,
    // leaving the test to drive it.
    CActor* Fighter(const char* team, const SVec3& at)
    {
        CActor* actor = Spawn({{"character", "tavi"}, {"team", team}});
        if (!actor) return nullptr;
        actor->CancelThink();
        actor->SetAiControlled(false);
        actor->SetBounds({-12.0f, -12.0f, 0.0f}, {12.0f, 12.0f, 56.0f});
        EXPECT_TRUE(actor->SetOverrideStyle(m_pStyle, true));
        actor->SetOriginAndAngles(at, {0.0f, 0.0f, 0.0f});
        actor->CommitOrigin();
        (void)actor->GetStatCache();
        // Ample for every test here: four beam pulses of 7 use up only 28.
        actor->SetMaxEnergy(100000.0f);
        actor->SetEnergy(100000.0f);
        return actor;
    }
    // The zone's own actors stop and stand aside in the south-west corner, so that nothing
    // but the test's fighters is there to home on.
    void ClearZoneActors()
    {
        // Counts the actors moved, not the slots visited, so the grid has no gaps.
        int32_t n = 0;
        for (int32_t i = 0; i < CWorld::kSlots; ++i)
        {
            CActor* actor = AsActor(GetWorld()->GetEntityByIndex(i));
            // Only the hero is spared. A fighter spawned before this call would be sent to the
            // corner too, so tests call it first and spawn their others afterwards.
            if (!actor || actor == m_pHero) continue;
            actor->CancelThink();
            // Rows of ten, 30 apart: the actor with n = 23 goes to x = -900 + 90 = -810 and y =
            // -900 + 60 = -840.
            actor->SetOriginAndAngles(
                {-900.0f + 30.0f * float(n % 10), -900.0f + 30.0f * float(n / 10), 0.0f}, {});
            actor->CommitOrigin();
            ++n;
        }
    }
    CCombatNode* Node(const char* name) { return m_pStyle->FindNode(handle_str<3>(name)); }
    void Play(const char* name, CActor* actor = nullptr)
    {
        actor = actor ? actor : m_pHero;
        actor->EnterNode(nullptr, Node(name), -1, -1.0f, 0, false, true, -1.0f);
        // A failed ASSERT here returns from Play only; the calling test is marked as failed but
        // runs on.
        ASSERT_EQ(actor->GetCurrentNode(), Node(name)) << name;
    }
    std::string Current(const CActor* actor = nullptr) const
    {
        const CCombatNode* node = (actor ? actor : m_pHero)->GetCurrentNode();
        return node ? node->GetName()->c_str() : "";
    }
    CReturningProjectileEntity* Projectile(CActor* owner, float launch, const SVec3& at,
                                           const SVec3& velocity)
    {
        IEntityDef* def = GetEntityDefinitions()->FindDef("demo_boomerang");
        // The running number gives each projectile of a test its own entity name.
        const std::string name = "lo_boomerang_" + std::to_string(++m_iProjectiles);
        CEntity* entity = CreateEntityByClassName("returningprojectileent", name.c_str(), def, at, {});
        // The cast is made only after the class check; an entity of another class gives null and a
        // recorded failure.
        CReturningProjectileEntity* projectile =
            entity && IsEntityOfClass(entity, CReturningProjectileEntity::s_factory)
                ? static_cast<CReturningProjectileEntity*>(entity)
                : nullptr;
        EXPECT_NE(projectile, nullptr);
        // A projectile without data is returned as it is, with no owner, launch time or velocity
        // set.
        if (!projectile || !projectile->GetData()) return projectile;
        projectile->SetOwner(owner->GetHandle());
        // FindOwnProjectile is tested on this time: a larger value means a newer projectile.
        projectile->SetLaunchTime(launch);
        projectile->GetData()->Set(3, SProjectileData::kSteerable, true);
        projectile->SetVelocity(velocity);
        return projectile;
    }
    static SActorControl Stick(float magnitude, float x, float y)
    {
        SActorControl control;
        control.m_fStick = magnitude;
        // The direction is passed on without normalising, so callers give a unit vector, or zero
        // for a released stick.
        control.m_vMoveDir = {x, y, 0.0f};
        control.m_fDt = 1.0f / 60.0f;
        return control;
    }
    CLoopSounds m_sounds;
    CFightStyle* m_pStyle = nullptr;
    CActor* m_pHero = nullptr;
    int m_iProjectiles = 0;
};
} // namespace

TEST_F(LockOnHandlersTest, ALockOnStartsOneLoopSoundUntilItsMark)
{
    // The loop counts only under id 7, which the fake sound system hands out, so the event is
    // precached while the fake is installed and before the node is entered.
    Node("lo_lock")->FindEventByTag(100)->Precache(false);
    Play("lo_lock");
    EXPECT_EQ(m_sounds.m_iStarted, 1);
    // A repeated entry finds instance 1 still playing (1 > 0) and must not start a second loop.
    GetCombatNodeHandler("ch_lockon")->OnEnter(m_pHero, nullptr, nullptr);
    EXPECT_EQ(m_sounds.m_iStarted, 1);
    // This is the instance number from PlayAtLimited, not the sound id 7; -1 stands for no loop.
    EXPECT_EQ(GetLockOnLoopSound(m_pHero), 1);
    // The mark stops it; the next entry starts a new one.
    GetCombatNodeHandler("ch_lockon")->OnMotionMark(m_pHero);
    EXPECT_EQ(m_sounds.m_iStopped, 1);
    EXPECT_EQ(GetLockOnLoopSound(m_pHero), -1);
    GetCombatNodeHandler("ch_lockon")->OnEnter(m_pHero, nullptr, nullptr);
    EXPECT_EQ(m_sounds.m_iStarted, 2);
    GetCombatNodeHandler("ch_lockon")->OnExit(m_pHero);
    EXPECT_EQ(GetLockOnLoopSound(m_pHero), -1);
}

TEST_F(LockOnHandlersTest, ABeamPulsesEveryIntervalFromItsFirstFrame)
{
    SEventActorState* state = GetEventActorState(m_pHero);
    ASSERT_NE(state, nullptr);
    state->m_bBeam = true;
    state->m_fBeamInterval = 0.5f;
    // Without a random part the pulse times can be predicted exactly.
    state->m_fBeamIntervalRandom = 0.0f;
    Play("lo_beam");
    CCombatNodeHandler* beam = GetCombatNodeHandler("ch_constantbeam");
    const float start = GameSeconds();
    std::vector<float> pulses;
    // Stops just short of 2 seconds: pulses are due at 0, 0.5, 1 and 1.5, and a fifth at 2.0 would
    // make the count depend on rounding.
    while (GameSeconds() < start + 1.99f)
    {
        const float before = m_pHero->GetEnergy();
        // Updated before the frame advances, so that the first pulse is seen at time 0.
        beam->Update(m_pHero, nullptr);
        if (m_pHero->GetEnergy() < before)
        {
            // 1 + 2 + 4: all three triggers of the node fire in the same update.
            EXPECT_FLOAT_EQ(before - m_pHero->GetEnergy(), 7.0f);
            pulses.push_back(GameSeconds() - start);
        }
        ASSERT_TRUE(Frame());
    }
    ASSERT_EQ(pulses.size(), 4u);
    for (size_t i = 0; i < pulses.size(); ++i)
        EXPECT_NEAR(pulses[i], 0.5f * float(i), 0.02f);
    // With the beam switched off nothing pulses.
    state->m_bBeam = false;
    const float energy = m_pHero->GetEnergy();
    // Longer than the 0.5 interval, so a pulse would be due if the beam were still on.
    ASSERT_TRUE(RunFor(0.6f));
    beam->Update(m_pHero, nullptr);
    EXPECT_FLOAT_EQ(m_pHero->GetEnergy(), energy);
}

TEST_F(LockOnHandlersTest, ALungeSeizesAFoeOrStopsAtWhatItCannotSeize)
{
    // The three stand 40 from the hero on different sides. With boxes of half size 12 that leaves
    // a gap of 16, so the touches come from the direct OnTouch calls below.
    CActor* foe = Fighter("enemy", {190.0f, 650.0f, 0.0f});
    CActor* mate = Fighter("hero", {150.0f, 690.0f, 0.0f});
    CActor* stray = Fighter("none", {110.0f, 650.0f, 0.0f});
    ASSERT_TRUE(foe && mate && stray);
    for (CActor* a : {foe, mate, stray})
        a->SetCounter(1);
    CCombatNodeHandler* lunge = GetCombatNodeHandler("ch_lunge");
    SCollisionHit wall = {};
    const struct
    {
        const char* what;
        CActor* other;
        float wallHeight; // for a wall contact (no actor)
        bool friendlyFire, stunned;
        const char* node;
        bool seized;
    } cases[] = {
        {"a foe", foe, 0.0f, false, false, "lo_seized", true},
        {"a stunned foe", foe, 0.0f, false, true, "lo_stop", false},
        {"a team mate", mate, 0.0f, false, false, "lo_lunge", false},
        {"a team mate with friendly fire", mate, 0.0f, true, false, "lo_seized", true},
        {"an actor of no team", stray, 0.0f, false, false, "lo_lunge", false},
        {"a low wall contact", nullptr, 13.9f, false, false, "lo_lunge", false},
        {"a wall contact at 14", nullptr, 14.0f, false, false, "lo_stop", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        GetGameSwitches().bFriendlyFire = c.friendlyFire;
        // Each row starts again from "lo_lunge", since the row before may have left the hero in
        // "lo_seized" or "lo_stop".
        Play("lo_lunge");
        m_pHero->SetNextNode(nullptr);
        if (c.other)
        {
            c.other->SetStunned(c.stunned);
            // A made-up owner shows that the handler really writes the field: seizing must replace
            // it with the hero's handle, and stopping at a stunned foe must reset it to 0.
            c.other->SetOwner(12345);
        }
        // The contact height is measured from the hero's origin: 13.9 above it is passed over, 14
        // stops the lunge.
        wall.m_vPoint = {170.0f, 650.0f, m_pHero->GetOrigin().z + c.wallHeight};
        // An actor is reported by its handle with no hit, a wall by handle 0 with a hit.
        lunge->OnTouch(m_pHero, c.other ? c.other->GetHandle() : 0u, c.other ? nullptr : &wall);
        EXPECT_EQ(Current(), c.node);
        if (c.other && std::string(c.node) != "lo_lunge")
        {
            EXPECT_EQ(c.other->GetOwner(), c.seized ? m_pHero->GetHandle() : 0u);
            EXPECT_EQ(m_pHero->GetVictim(), c.seized ? c.other->GetHandle() : 0u);
        }
        if (c.other) c.other->SetStunned(false);
    }

    // The rush runs at 600 along the facing; the choice waits a quarter of a second.
    Play("lo_lunge");
    lunge->Update(m_pHero, nullptr);
    EXPECT_NEAR(m_pHero->GetVelocity().x, 600.0f, 1e-3f);
    SActorControl none;
    // The three tries come at about 0, 0.2 and 0.3 seconds after entry, on both sides of the 0.25
    // limit.
    EXPECT_FALSE(lunge->ChooseNextNode(m_pHero, &none));
    ASSERT_TRUE(RunFor(0.2f));
    EXPECT_FALSE(lunge->ChooseNextNode(m_pHero, &none));
    ASSERT_TRUE(RunFor(0.1f));
    EXPECT_TRUE(lunge->ChooseNextNode(m_pHero, &none));
}

TEST_F(LockOnHandlersTest, TheThrowerSteersItsNewestProjectileAndCatchesItsReturn)
{
    ClearZoneActors();
    CActor* other = Fighter("hero", {150.0f, 550.0f, 0.0f});
    ASSERT_NE(other, nullptr);
    // They fly north and are steered west, where nothing stands to home on.
    const float now = GameSeconds();
    CReturningProjectileEntity* older = Projectile(m_pHero, now - 0.5f, {200.0f, 700.0f, 30.0f}, {0, 400, 0});
    CReturningProjectileEntity* newer = Projectile(m_pHero, now - 0.2f, {150.0f, 680.0f, 30.0f}, {0, 400, 0});
    // Launched last of all, but by another hero: the search must go by owner before it compares
    // launch times.
    CReturningProjectileEntity* theirs = Projectile(other, now, {100.0f, 700.0f, 30.0f}, {0, 400, 0});
    ASSERT_TRUE(older && newer && theirs);
    CReturningProjectileData record;
    ASSERT_TRUE(FindOwnProjectile(m_pHero, &record));
    // A successful search also leaves the projectile's handle as the hero's victim and in its side
    // state.
    EXPECT_EQ(m_pHero->GetVictim(), newer->GetHandle());
    EXPECT_EQ(GetHandlerSideState(m_pHero)->m_uProjectile, newer->GetHandle());
    EXPECT_FLOAT_EQ(record.m_fMaxSpeed, 500.0f);
    // Of the other hero's only projectile nothing is taken.
    CActor* third = Fighter("hero", {150.0f, 500.0f, 0.0f});
    ASSERT_NE(third, nullptr);
    // The third hero shares the team of both throwers, so a common team is not enough.
    EXPECT_FALSE(FindOwnProjectile(third, &record));

    // The stick steers the newest one (3000 a second squared along it).
    Play("lo_throw");
    CCombatNodeHandler* handler = GetCombatNodeHandler("ch_returning_projectile");
    const SActorControl west = Stick(1.0f, -1.0f, 0.0f);
    handler->Update(m_pHero, &west);
    // One update of a sixtieth of a second gives 3000 / 60 = 50 toward the west.
    EXPECT_NEAR(newer->GetVelocity().x, -3000.0f / 60.0f, 0.5f);
    EXPECT_FLOAT_EQ(older->GetVelocity().x, 0.0f);
    EXPECT_FLOAT_EQ(theirs->GetVelocity().x, 0.0f);

    // A slow bounce: from the next update on, for 0.15 s, the stick is ignored and it
    // keeps its own way.
    newer->SetVelocity({0.0f, 100.0f, 0.0f});
    // The flag is set by hand in place of a real bounce. The next update clears it and opens the
    // 0.15 second window.
    newer->GetData()->Set(3, SProjectileData::kTouched, true);
    handler->Update(m_pHero, &west);
    EXPECT_FALSE(newer->GetData()->Test(3, SProjectileData::kTouched));
    // Set again so that anything the update above did to the velocity does not count in the check.
    newer->SetVelocity({0.0f, 100.0f, 0.0f});
    handler->Update(m_pHero, &west);
    EXPECT_NEAR(newer->GetVelocity().x, 0.0f, 1e-3f);
    // Faster than the 100 it was given: it still accelerates, but along its own course.
    EXPECT_GT(newer->GetVelocity().y, 100.0f);
    // Outlasts the 0.15 seconds, after which the same stick steers again.
    ASSERT_TRUE(RunFor(0.2f));
    newer->SetVelocity({0.0f, 100.0f, 0.0f});
    handler->Update(m_pHero, &west);
    EXPECT_LT(newer->GetVelocity().x, -10.0f);

    // The catch: returning and less than 0.1 s away at its speed.
    newer->GetData()->Set(3, SProjectileData::kReturning, true);
    SActorControl none;
    // At speed 500, 0.1 s covers 50 units. From x = 210 the hero is 60 away (0.12 s), too far;
    // from 195 it is 45 away (0.09 s), and the catch is chosen.
    newer->SetOriginAndAngles({210.0f, 650.0f, 30.0f}, {});
    newer->SetVelocity({-500.0f, 0.0f, 0.0f});
    // Emptied first, so that the node found after the catch can only come from that choice.
    m_pHero->SetNextNode(nullptr);
    EXPECT_FALSE(handler->ChooseNextNode(m_pHero, &none));
    newer->SetOriginAndAngles({195.0f, 650.0f, 30.0f}, {});
    EXPECT_TRUE(handler->ChooseNextNode(m_pHero, &none));
    ASSERT_NE(m_pHero->GetNextNode(), nullptr);
    EXPECT_STREQ(m_pHero->GetNextNode()->GetName()->c_str(), "lo_catch");
    EXPECT_EQ(m_pHero->GetVictim(), 0u);
}

TEST_F(LockOnHandlersTest, AVisibleFoeAheadPullsTheProjectileOntoIt)
{
    ClearZoneActors();
    CActor* foe = Fighter("enemy", {450.0f, 700.0f, 0.0f});
    ASSERT_NE(foe, nullptr);
    SEntityFlags flags = foe->GetFlags();
    // Set by hand, so the foe counts as visible without any camera being placed.
    flags.Set(kFlagInView);
    foe->SetFlagWords(flags);
    CReturningProjectileEntity* projectile =
        Projectile(m_pHero, GameSeconds(), {200.0f, 650.0f, 30.0f}, {400.0f, 0.0f, 0.0f});
    ASSERT_NE(projectile, nullptr);
    Play("lo_throw");
    // With the stick released, the turn can only come from homing.
    const SActorControl none = Stick(0.0f, 0.0f, 0.0f);
    GetCombatNodeHandler("ch_returning_projectile")->Update(m_pHero, &none);
    // At 100000 a second squared it turns onto the foe at once, at its top speed.
    const SVec3 v = projectile->GetVelocity();
    // In a sixtieth of a second that rate could change the speed by about 1667, far more than
    // needed to go from 400 to the top speed of 500.
    EXPECT_NEAR(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), 500.0f, 1.0f);
    // The foe lies 250 ahead and 50 to the side, so a straight course at 500 has a y part of about
    // 98; the flight began with none.
    EXPECT_GT(v.y, 50.0f);
    // The hero turned toward it.
    EXPECT_NEAR(m_pHero->GetAngles().z, 0.0f, 0.05f);
}

TEST_F(LockOnHandlersTest, ALockedOnNodeHoldsWhileItsVictimLives)
{
    CActor* foe = Fighter("enemy", {190.0f, 650.0f, 0.0f});
    ASSERT_NE(foe, nullptr);
    CCombatNodeHandler* locked = GetCombatNodeHandler("ch_lockedon");
    Play("lo_locked");
    // Given after the node is entered; the hold is then judged by whether this victim is alive.
    m_pHero->SetVictim(foe->GetHandle());
    locked->Update(m_pHero, nullptr);
    EXPECT_EQ(Current(), "lo_locked");
    // Its end mark lets the victim go; without one the node gives way to "idle".
    locked->OnMotionMark(m_pHero);
    EXPECT_EQ(m_pHero->GetVictim(), 0u);
    // The mark has just released the foe, so it is made the victim again before it dies.
    m_pHero->SetVictim(foe->GetHandle());
    foe->Kill();
    locked->Update(m_pHero, nullptr);
    // This node is not one of those in the test's table, whose names all begin with "lo_".
    EXPECT_EQ(Current(), "idle");
}
