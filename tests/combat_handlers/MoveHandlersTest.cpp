// The air attacks, bounce moves, charges, flight, swimming and small node rules on a demo
// hero playing a small test style: velocities, gravity and friction, the touch attack,
// what a contact does, and the next node each chooses.
#include <cmath>
#include <string>
#include <vector>

#include "Engine/Sound/SoundSystem.h"
#include "Engine/Sound/SurfaceMaterials.h"
#include "NodeTestSupport.h"
#include "actors/ActorControl.h"
#include "actors/ActorTestSupport.h"
#include "ai/IAI.h"
#include "characters/CharacterRecord.h"
#include "characters/CharacterStyles.h"
#include "characters/TalentSystem.h"
#include "characters/TalentValues.h"
#include "collision/CollisionHit.h"
#include "combat/CombatNodeHandlerRegistry.h"
#include "combat/CombatSystem.h"
#include "combat/handlers/AirHandlers.h"
#include "combat/handlers/ChargeHandlers.h"
#include "combat/handlers/FlyingHandlers.h"
#include "combat/handlers/HandlerSupport.h"
#include "combat/handlers/SmallRuleHandlers.h"
#include "combat/handlers/SwimHandlers.h"
#include "combat/nodes/FightStyle.h"
#include "core/data/Values.h"
#include "entities/World.h"
#include "fx/FxManager.h"
#include "game/map/Map.h"
#include "game/session/Game.h"
#include "game/session/GameObject.h"
#include "render/ActorMotion.h"
#include "render/Model.h"

namespace
{
const char* const kStyle = R"(<FightingStyle>
  <FightMove Name="mv_idle" noncombat="true" lockchaining="false"/>
  <FightMove Name="mv_land"/>
  <FightMove Name="mv_land_big"/>
  <FightMove Name="mv_full"/>
  <FightMove Name="mv_hit"/>
  <FightMove Name="mv_punch" Handler="ch_jump_punch">
    <chain action="special" result="mv_land"/>
  </FightMove>
  <FightMove Name="mv_smash" Handler="ch_jump_smash" animenum="ea_attack_light1">
    <chain action="idle" result="mv_idle"/>
    <chain action="special" result="mv_full"/>
  </FightMove>
  <FightMove Name="mv_release" Handler="ch_jump_smash_release">
    <chain action="special" result="mv_land"/>
    <chain action="special2" result="mv_land_big"/>
  </FightMove>
  <FightMove Name="mv_jumpattack" Handler="ch_jump_attack"/>
  <FightMove Name="mv_divekick" Handler="ch_dive_kick"/>
  <FightMove Name="mv_flycharge" Handler="ch_fly_charge">
    <trigger name="mv_ram" type="ce_action" powerusage="7" tag="1" time="-1"/>
    <chain action="special" result="mv_land"/>
    <chain action="touch" result="mv_hit"/>
  </FightMove>
  <FightMove Name="mv_roll" Handler="ch_bounce_roll">
    <chain action="guard" result="mv_guard"/>
    <chain action="special" result="mv_roll_end"/>
    <chain action="special2" result="mv_roll_attack"/>
  </FightMove>
  <FightMove Name="mv_guard"/>
  <FightMove Name="mv_roll_end"/>
  <FightMove Name="mv_roll_attack"/>
  <FightMove Name="mv_dash" Handler="ch_bounce_dash"/>
  <FightMove Name="mv_dash2" Handler="ch_bounce_dash"/>
  <FightMove Name="mv_leap" Handler="ch_hold_leap"/>
  <FightMove Name="mv_charge" Handler="ch_charge_move">
    <trigger name="mv_charge_hit" type="ce_action" powerusage="3" tag="1" time="-1"/>
    <chain action="touch" result="mv_hit"/>
    <chain action="special" result="mv_full"/>
  </FightMove>
  <FightMove Name="mv_skate" Handler="ch_skating">
    <chain action="idle" result="mv_idle"/>
  </FightMove>
  <FightMove Name="mv_surf" Handler="ch_surfing"/>
  <FightMove Name="mv_fly" Handler="ch_flying"/>
  <FightMove Name="mv_bumper" Handler="ch_bumper_move">
    <trigger name="mv_bump" type="ce_action" powerusage="2" tag="1" time="-1"/>
  </FightMove>
  <FightMove Name="mv_swim" Handler="ch_swim" noncombat="true" lockchaining="false">
    <chain action="special" result="mv_land"/>
  </FightMove>
  <FightMove Name="mv_swimfight" Handler="ch_swim"/>
  <FightMove Name="mv_stroke" Handler="ch_move_swim" noncombat="true" lockchaining="false"/>
  <FightMove Name="mv_swimland" Handler="ch_move_swim_land" animenum="ea_attack_light1" endactiontime="0.5"/>
  <FightMove Name="mv_swimcharge" Handler="ch_swim_charge" animenum="ea_attack_light1"/>
  <FightMove Name="power_lunge_lock" Handler="ch_lock_strafe" animenum="ea_attack_light1">
    <chain action="samepowerhold" result="power_lunge_lock"/>
    <chain action="strafeleft" result="mv_sl"/>
    <chain action="straferight" result="mv_sr"/>
    <chain action="advance" result="mv_adv"/>
    <chain action="retreat" result="mv_ret"/>
    <chain action="idle" result="mv_idle"/>
  </FightMove>
  <FightMove Name="mv_sl"/>
  <FightMove Name="mv_sr"/>
  <FightMove Name="mv_adv"/>
  <FightMove Name="mv_ret"/>
  <FightMove Name="mv_holdsmash" Handler="ch_hold_smash" animenum="ea_attack_light1">
    <chain action="idle" result="mv_idle"/>
    <chain action="groundsmash" result="mv_gsmash"/>
    <chain action="special" result="mv_full"/>
  </FightMove>
  <FightMove Name="mv_gsmash"/>
  <FightMove Name="mv_down" ongroundback="true"/>
  <FightMove Name="spinleft" Handler="ch_spin"/>
  <FightMove Name="mv_spin" Handler="ch_spin"/>
  <FightMove Name="mv_vorkan" Handler="ch_team_vorkan">
    <chain action="special" result="mv_full"/>
  </FightMove>
</FightingStyle>)";

constexpr float kStep = 1.0f / 60.0f;

// Counts the impact effects started.
class CCountingFx final : public IFxManager
{
  public:
    void PlayEffect(const SFxPlayParams& request) override
    {
        if (request.m_uTemplateId == 77) m_positions.push_back(request.m_vPosition);
    }
    uint32_t AllocPrimitive(const SFxPlayParams& request) override
    {
        PlayEffect(request);
        return 1;
    }
    uint32_t GetEffectId(const char* name, uint32_t) override
    {
        return std::string(name) == "base/hit/hit_collide" ? 77 : 0;
    }
    std::vector<SVec3> m_positions;
};

// Knows each material's hit sound as 1000 + its material id; records the ones that played.
class CSurfaceSound final : public ISoundSystem
{
  public:
    int32_t GetSoundId(const char* name, int32_t, int32_t) override
    {
        for (uint32_t i = 0; i < kMaterialCount; ++i)
            if (std::string("material/hit/hit_") + GetMaterialName(i) == name) return int32_t(1000 + i);
        return -1;
    }
    void Play3D(int32_t id, const SVec3&, float, float, float, float) override
    {
        if (id >= 1000) m_materials.push_back(uint8_t(id - 1000));
    }
    std::vector<uint8_t> m_materials;
};

class MoveHandlersTest : public ActorTest
{
  protected:
    void SetUp() override
    {
        ActorTest::SetUp();
        m_pStyle = GetCombatStyles().FindStyle("data/fightstyles/grubling");
        ASSERT_NE(m_pStyle, nullptr);
        const std::vector<char> bytes = datatest::Compile(kStyle);
        XmlbDocument document;
        ASSERT_TRUE(document.LoadFromMemory("t_moves", bytes.data(), int32_t(bytes.size())));
        ASSERT_TRUE(ParseFightStyleDocument(m_pStyle, document));
        m_pActor = Hero();
        ASSERT_NE(m_pActor, nullptr);
        // Entry times of a second ago and more stay positive.
        ASSERT_TRUE(RunFor(1.0f));
        Fuel(m_pActor);
        Play("mv_idle");
    }
    void TearDown() override
    {
        SetSoundSystem(nullptr);
        SetFxManager(nullptr);
        ActorTest::TearDown();
    }
    // A hero of the demo whose own think is stopped, with plenty of energy, on the test style.
    CActor* Hero()
    {
        CActor* actor = Spawn({{"character", "tavi"}});
        if (!actor) return nullptr;
        actor->CancelThink();
        actor->SetAiControlled(false);
        EXPECT_TRUE(RunFor(0.2f));
        Fuel(actor);
        EXPECT_TRUE(actor->SetOverrideStyle(m_pStyle, true));
        return actor;
    }
    // Plenty of energy; the limits settle as the stat caches rebuild, so again after frames.
    static void Fuel(CActor* actor)
    {
        (void)actor->GetStatCache();
        actor->SetMaxEnergy(100000.0f);
        actor->SetEnergy(100000.0f);
    }
    CCombatNode* Node(const char* name) { return m_pStyle->FindNode(handle_str<3>(name)); }
    void Play(const char* name, CActor* actor = nullptr)
    {
        actor = actor ? actor : m_pActor;
        actor->EnterNode(nullptr, Node(name), -1, -1.0f, 0, false, true, -1.0f);
        ASSERT_EQ(actor->GetCurrentNode(), Node(name)) << name;
    }
    static std::string Name(const CCombatNode* node) { return node ? node->GetName()->c_str() : ""; }
    std::string Current() const { return Name(m_pActor->GetCurrentNode()); }
    std::string Next() const { return Name(m_pActor->GetNextNode()); }
    // The handler's choice: whether it chose, and the next node's name.
    std::string Choose(const char* handler, const SActorControl& control)
    {
        m_pActor->SetNextNode(nullptr);
        const bool chose = GetCombatNodeHandler(handler)->ChooseNextNode(m_pActor, &control);
        return chose ? "=" + Next() : "no";
    }
    static SActorControl Control(uint32_t held = 0, uint32_t pressed = 0)
    {
        SActorControl control;
        control.m_uHeld = held;
        control.m_uPressed = pressed;
        control.m_fDt = kStep;
        return control;
    }
    void Land(CActor* actor = nullptr) { (actor ? actor : m_pActor)->SetSupport((actor ? actor : m_pActor)->GetHandle()); }
    void Fly(CActor* actor = nullptr) { (actor ? actor : m_pActor)->SetSupport(0); }
    float Energy() const { return m_pActor->GetEnergy(); }
    // A contact at the point with the first direction and normal; the world's by default.
    static SCollisionHit Contact(const SVec3& point, const SVec3& away, const SVec3& normal, uint32_t entity)
    {
        SCollisionHit hit = {};
        hit.m_vPoint = point;
        hit.m_uEntity = entity;
        hit.m_vAway = away;
        hit.m_vNormal = normal;
        hit.m_uSurface = 5;
        hit.m_fFraction = 0.5f;
        return hit;
    }
    uint32_t World() const
    {
        uint32_t handle = 0;
        return GetWorld()->GetWorldEntityHandle(handle);
    }
    // A control record that lives until the next call.
    const SActorControl* Step(uint32_t held = 0)
    {
        m_step = Control(held);
        return &m_step;
    }
    SActorControl m_step;
    CFightStyle* m_pStyle = nullptr;
    CActor* m_pActor = nullptr;
};

float Horizontal(const SVec3& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}
} // namespace

TEST_F(MoveHandlersTest, AirMovesDriftSlamDiveAndRam)
{
    SActorControl control = Control();
    SNodeStartParams params;
    // The jump punch floats at 0.4 gravity and caps its drift at 80 in its own direction.
    const struct
    {
        SVec3 m_vIn;
        SVec3 m_vOut;
    } punches[] = {{{120.0f, 160.0f, 30.0f}, {48.0f, 64.0f, 30.0f}}, {{30.0f, -40.0f, -10.0f}, {30.0f, -40.0f, -10.0f}}};
    for (const auto& c : punches)
    {
        m_pActor->SetVelocity(c.m_vIn);
        GetCombatNodeHandler("ch_jump_punch")->OnEnter(m_pActor, &control, &params);
        EXPECT_NEAR(m_pActor->GetVelocity().x, c.m_vOut.x, 1e-3f);
        EXPECT_NEAR(m_pActor->GetVelocity().y, c.m_vOut.y, 1e-3f);
        EXPECT_FLOAT_EQ(m_pActor->GetVelocity().z, c.m_vOut.z);
        EXPECT_FLOAT_EQ(m_pActor->GetBaseGravityScale(), kJumpPunchGravity);
    }
    Play("mv_punch");
    Land();
    EXPECT_EQ(Choose("ch_jump_punch", control), "=mv_land");
    EXPECT_FLOAT_EQ(m_pActor->GetBaseGravityScale(), 1.0f);

    // The held smash: released at half its animation it slams and goes back to idle;
    // held to the end it is charged and its release lands in "special2".
    Fly();
    Play("mv_smash");
    const float length = m_pActor->GetMotionDuration(m_pActor->GetCurrentMotion());
    ASSERT_GT(length, 0.2f);
    EXPECT_FLOAT_EQ(m_pActor->GetBaseGravityScale(), kSmashHangGravity);
    ASSERT_TRUE(RunFor(0.5f * length));
    EXPECT_EQ(Choose("ch_jump_smash", Control(kActSmash)), "no") << "held mid-way";
    EXPECT_EQ(Choose("ch_jump_smash", control), "=mv_idle");
    EXPECT_FLOAT_EQ(m_pActor->GetSmashCharged(), 0.0f);
    EXPECT_FLOAT_EQ(m_pActor->GetVelocity().z, kSmashSlamDown);
    Play("mv_smash");
    ASSERT_TRUE(RunFor(length + 0.05f));
    EXPECT_EQ(Choose("ch_jump_smash", Control(kActSmash)), "=mv_full");
    EXPECT_FLOAT_EQ(m_pActor->GetSmashCharged(), 1.0f);
    Play("mv_release");
    EXPECT_EQ(Choose("ch_jump_smash_release", control), "no");
    EXPECT_EQ(Current(), "mv_release") << "still in the air";
    Land();
    Choose("ch_jump_smash_release", control);
    EXPECT_EQ(Current(), "mv_land_big");

    // The jump attack started early by the node before: 0.45 s early deals 0.375 of the
    // roll, 1.2 s early nothing (never a heal); it dives along the facing.
    float low = 0.0f, high = 0.0f;
    low = GetValues().GetByIndex(1, &high);
    ASSERT_GT(high, 0.0f);
    m_pActor->SetTarget(0);
    m_pActor->SetAngles({0.0f, 0.0f, 0.0f});
    const struct
    {
        float m_fEarly;
        float m_fShare;
    } early[] = {{0.0f, 1.0f}, {0.45f, 0.375f}, {1.2f, 0.0f}};
    for (const auto& c : early)
    {
        m_pActor->SetNodeEntryTime(GetGameTime() + c.m_fEarly);
        GetCombatNodeHandler("ch_jump_attack")->OnEnter(m_pActor, &control, &params);
        const float damage = m_pActor->GetTouchAttack().m_attack.fDamage;
        EXPECT_GE(damage, low * c.m_fShare - 1e-3f) << c.m_fEarly;
        EXPECT_LE(damage, high * c.m_fShare + 1e-3f) << c.m_fEarly;
        EXPECT_TRUE(m_pActor->IsDiving());
    }
    const float dive = kDiveAttackSpeed / std::sqrt(1.64f);
    EXPECT_NEAR(m_pActor->GetVelocity().x, dive, 0.01f);
    EXPECT_NEAR(m_pActor->GetVelocity().z, -0.8f * dive, 0.01f);
    Land();
    EXPECT_EQ(Choose("ch_jump_attack", control), "=");
    EXPECT_FALSE(m_pActor->IsDiving());
    EXPECT_FALSE(m_pActor->IsTouchAttackLive());

    // The dive kick with no target and no stick: straight down at 400 on top of its old
    // velocity, facing kept.
    m_pActor->SetAngles({0.0f, 0.0f, 1.0f});
    m_pActor->SetVelocity({10.0f, 20.0f, -5.0f});
    GetCombatNodeHandler("ch_dive_kick")->OnEnter(m_pActor, &control, &params);
    EXPECT_FLOAT_EQ(m_pActor->GetVelocity().x, 10.0f);
    EXPECT_FLOAT_EQ(m_pActor->GetVelocity().y, 20.0f);
    EXPECT_FLOAT_EQ(m_pActor->GetVelocity().z, -405.0f);
    EXPECT_FLOAT_EQ(m_pActor->GetAngles().z, 1.0f);
}

TEST_F(MoveHandlersTest, TheFlyingRamEndsOnWallsAndActorsButNotCeilings)
{
    CActor* other = Hero();
    ASSERT_NE(other, nullptr);
    Fuel(m_pActor);
    Play("mv_flycharge");
    const STouchAttack& touch = m_pActor->GetTouchAttack();
    // The armed touch attack.
    EXPECT_EQ(touch.m_attack.sKnockback, 250);
    EXPECT_EQ(touch.m_attack.iAttackType, 2u);
    EXPECT_EQ(touch.m_attack.uDamageMods, 0x20008u);
    EXPECT_EQ(touch.m_attack.hAttacker, m_pActor->GetHandle());
    EXPECT_FLOAT_EQ(touch.m_fExpiry, GetGameTime() + 1.0f);
    EXPECT_EQ(touch.m_uFlags, 3u);
    EXPECT_TRUE(m_pActor->IsTouchAttackLive());
    const uint32_t first = touch.m_attack.iAttackId;
    m_pActor->SetGravityScale(1.0f);
    EXPECT_FLOAT_EQ(m_pActor->GetGravityFactor(), 0.5f) << "a live touch attack floats";
    Play("mv_flycharge");
    EXPECT_NE(touch.m_attack.iAttackId, first) << "a fresh id";

    CCombatNodeHandler* ram = GetCombatNodeHandler("ch_fly_charge");
    const SCollisionHit ceiling = Contact({0, 0, 80}, {0, 0, -1}, {0.0f, 0.0f, -0.95f}, World());
    m_pActor->SetVelocity({700.0f, 0.0f, 0.0f});
    ram->OnTouch(m_pActor, World(), &ceiling);
    EXPECT_EQ(Current(), "mv_flycharge");
    EXPECT_FLOAT_EQ(m_pActor->GetVelocity().x, 700.0f);
    const SCollisionHit wall = Contact({0, 0, 30}, {-1, 0, 0}, {-1.0f, 0.0f, 0.0f}, World());
    ram->OnTouch(m_pActor, World(), &wall);
    EXPECT_EQ(Current(), "mv_land");
    EXPECT_FLOAT_EQ(m_pActor->GetVelocity().x, 0.0f);
    // Touching an actor fires the ram's tag-1 event (it costs 7 energy) before "touch".
    Play("mv_flycharge");
    const float before = Energy();
    ram->OnTouch(m_pActor, other->GetHandle(), &wall);
    EXPECT_FLOAT_EQ(before - Energy(), 7.0f);
    EXPECT_EQ(Current(), "mv_hit");
    // In the air the ram flies on; come down on the ground, which touches nothing, it
    // ends there as on a touch of the floor.
    Play("mv_flycharge");
    Fly();
    EXPECT_EQ(Choose("ch_fly_charge", Control()), "no");
    Land();
    m_pActor->SetVelocity({300.0f, 0.0f, 0.0f});
    EXPECT_EQ(Choose("ch_fly_charge", Control()), "=mv_land");
    EXPECT_FLOAT_EQ(m_pActor->GetVelocity().x, 0.0f);
}

TEST_F(MoveHandlersTest, TheBounceRollPushesArmsAndFollowsUp)
{
    CCombatNodeHandler* roll = GetCombatNodeHandler("ch_bounce_roll");
    CCombatNodeHandler* dash = GetCombatNodeHandler("ch_bounce_dash");
    Play("mv_roll");
    m_pActor->SetAngles({0.0f, 0.0f, 0.0f});
    const SVec3 forward = GetModelForward(m_pActor);
    ASSERT_GT(forward.x, 0.5f);
    // Early in the roll the push runs along the facing with a full stick, released or
    // not; in the air one fifth of it.
    const struct
    {
        bool m_bAirborne;
        float m_fShare;
    } pushes[] = {{false, 1.0f}, {true, 0.2f}};
    for (const auto& c : pushes)
    {
        c.m_bAirborne ? Fly() : Land();
        m_pActor->SetVelocity({0.0f, 0.0f, 0.0f});
        m_pActor->SetNodeEntryTime(GetGameTime() - 0.1f);
        roll->Update(m_pActor, Step());
        EXPECT_NEAR(m_pActor->GetVelocity().x, forward.x * kStep * kRollAcceleration * c.m_fShare, 1e-3f);
    }
    // Past the early part the touch attack is armed only above a measured 240, with a
    // fresh id every frame.
    Land();
    m_pActor->SetNodeEntryTime(GetGameTime() - 1.0f);
    m_pActor->GetTouchAttack().m_fExpiry = 0.0f;
    m_pActor->SetMeasuredSpeed(240.0f);
    roll->Update(m_pActor, Step());
    EXPECT_FALSE(m_pActor->IsTouchAttackLive());
    m_pActor->SetMeasuredSpeed(241.0f);
    roll->Update(m_pActor, Step());
    ASSERT_TRUE(m_pActor->IsTouchAttackLive());
    const SAttackInfo& attack = m_pActor->GetTouchAttack().m_attack;
    EXPECT_EQ(attack.uDamageMods & 0x21000u, 0x21000u);
    EXPECT_EQ(attack.uSelfEventTag, 2u);
    EXPECT_EQ(attack.hNodeName, handle_str<3>("mv_roll").value());
    const uint32_t id = attack.iAttackId;
    roll->Update(m_pActor, Step());
    EXPECT_NE(attack.iAttackId, id);

    // The charge follows the speed: a dash at 960 is fully charged and plays at 2.5, a
    // roll at 192 half charged.
    Play("mv_dash");
    m_pActor->SetMeasuredSpeed(100.0f);
    m_pActor->SetVelocity({960.0f, 0.0f, 0.0f});
    m_pActor->SetNodeEntryTime(GetGameTime());
    dash->Update(m_pActor, Step());
    EXPECT_FLOAT_EQ(m_pActor->GetChargeProgress(), 1.0f);
    ASSERT_NE(m_pActor->GetModelActor(), nullptr);
    EXPECT_FLOAT_EQ(m_pActor->GetModelActor()->GetSpeed(), 2.5f);
    Play("mv_roll");
    m_pActor->SetNodeEntryTime(GetGameTime() - 1.0f);
    m_pActor->SetVelocity({192.0f, 0.0f, 0.0f});
    roll->Update(m_pActor, Step());
    EXPECT_FLOAT_EQ(m_pActor->GetChargeProgress(), 0.5f);

    // GUARD in a roll whose choice succeeds leaves it and sends the next choice to
    // "special"; ATTACK at 0.7 s does nothing, at 0.75 s it chains "special2".
    EXPECT_EQ(Choose("ch_bounce_roll", Control(0, kActGuard)), "=mv_guard");
    EXPECT_FALSE(m_pActor->IsBallState()) << "the roll was left";
    EXPECT_EQ(Choose("ch_bounce_roll", Control()), "=mv_roll_end");
    Play("mv_roll");
    m_pActor->SetNodeEntryTime(GetGameTime() - 0.7f);
    EXPECT_EQ(Choose("ch_bounce_roll", Control(0, kActAttack)), "no");
    m_pActor->SetNodeEntryTime(GetGameTime() - 0.751f);
    EXPECT_EQ(Choose("ch_bounce_roll", Control(0, kActAttack)), "=mv_roll_attack");

    // A dash launches at 960 along the stick; one chosen from a dash keeps its timing.
    Play("mv_land");
    SActorControl stick = Control();
    stick.m_fStick = 1.0f;
    stick.m_vMoveDir = {0.0f, 1.0f, 0.0f};
    SNodeStartParams params;
    dash->OnEnter(m_pActor, &stick, &params);
    EXPECT_NEAR(m_pActor->GetVelocity().y, kDashSpeed, 1e-3f);
    Play("mv_dash");
    m_pActor->SetNodeEntryTime(GetGameTime() - 0.1f);
    m_pActor->SetVelocity({1.0f, 2.0f, 3.0f});
    dash->OnEnter(m_pActor, &stick, &params);
    EXPECT_FLOAT_EQ(m_pActor->GetNodeEntryTime(), GetGameTime() - 0.1f);
    EXPECT_FLOAT_EQ(m_pActor->GetVelocity().x, 1.0f);
    EXPECT_NEAR(static_cast<CCHBounceDash*>(dash)->GetRollSpeed(m_pActor), 0.6f * 960.0f + 0.4f * 420.0f, 0.01f);
}

TEST_F(MoveHandlersTest, TheHoldLeapSteersOnlyTowardTheFacing)
{
    CCombatNodeHandler* leap = GetCombatNodeHandler("ch_hold_leap");
    Play("mv_leap");
    EXPECT_FLOAT_EQ(m_pActor->GetFrictionOverride(), kLeapFriction);
    m_pActor->SetAngles({0.0f, 0.0f, 0.0f});
    m_pActor->SetGroundInfo(50.0f, {0.0f, 0.0f, 1.0f}, nullptr);
    const struct
    {
        SVec3 m_vMove;
        float m_fGain;
    } cases[] = {{{-1.0f, 0.0f, 0.0f}, 0.0f}, {{1.0f, 0.0f, 0.0f}, 200.0f}};
    for (const auto& c : cases)
    {
        m_pActor->SetVelocity({0.0f, 0.0f, 0.0f});
        SActorControl control = Control();
        control.m_fStick = 1.0f;
        control.m_vMoveDir = c.m_vMove;
        leap->Update(m_pActor, &control);
        const float f = Horizontal(GetModelForward(m_pActor));
        const float gain = c.m_fGain > 0.0f ? std::min(kLeapSteer, kLeapSteer * f * std::min(1.0f, 3.0f * f)) : 0.0f;
        EXPECT_NEAR(Horizontal(m_pActor->GetVelocity()), gain, 1e-2f);
    }
}

TEST_F(MoveHandlersTest, ChargesStopAtWallsCarryFoesAndCapTheirExit)
{
    CCountingFx fx;
    SetFxManager(&fx);
    GetDefaultCombatSystem().Init(false);
    CSurfaceSound sound;
    SetSoundSystem(&sound);
    LoadMaterialSounds(nullptr);
    CCHChargeMove* charge = static_cast<CCHChargeMove*>(GetCombatNodeHandler("ch_charge_move"));
    Play("mv_charge");
    m_pActor->SetAngles({0.0f, 0.0f, 0.0f});
    charge->Update(m_pActor, Step());
    EXPECT_FLOAT_EQ(m_pActor->GetVelocity().x, kChargeSpeed);
    // A wall met head-on below half speed: the impact 20 above the feet stops the
    // charge with the collide effect and the surface's sound, 10 above does nothing.
    const SVec3 o = m_pActor->GetOrigin();
    m_pActor->SetMeasuredSpeed(100.0f);
    const SCollisionHit low = Contact({o.x + 20, o.y, o.z + 10}, {-1, 0, 0}, {-1, 0, 0}, World());
    charge->OnTouch(m_pActor, World(), &low);
    EXPECT_EQ(Current(), "mv_charge");
    EXPECT_TRUE(fx.m_positions.empty());
    const SCollisionHit high = Contact({o.x + 20, o.y, o.z + 20}, {-1, 0, 0}, {-1, 0, 0}, World());
    charge->OnTouch(m_pActor, World(), &high);
    EXPECT_EQ(Current(), "mv_hit");
    ASSERT_EQ(fx.m_positions.size(), 1u);
    EXPECT_FLOAT_EQ(fx.m_positions[0].z, o.z + 20);
    ASSERT_EQ(sound.m_materials.size(), 1u);
    EXPECT_EQ(sound.m_materials[0], 5u);

    // An enemy hit by the charge within 0.5 s of its last charge hit is left alone; later
    // the node's attack fires on it again (3 energy a firing).
    CActor* enemy = Spawn({{"character", "ash_grunt"}});
    ASSERT_NE(enemy, nullptr);
    enemy->CancelThink();
    Play("mv_charge");
    m_pActor->SetVictim(enemy->GetHandle());
    EXPECT_EQ(enemy->GetVictimState(), 2u);
    const SCollisionHit body = Contact(enemy->GetOrigin(), {-1, 0, 0}, {-1, 0, 0}, enemy->GetHandle());
    float before = Energy();
    charge->OnTouch(m_pActor, enemy->GetHandle(), &body);
    EXPECT_FLOAT_EQ(before - Energy(), 0.0f);
    ASSERT_TRUE(RunFor(0.55f));
    before = Energy();
    charge->OnTouch(m_pActor, enemy->GetHandle(), &body);
    EXPECT_FLOAT_EQ(before - Energy(), 3.0f);
    // An enemy the attack did not hurt counts as a wall: it is nobody's victim.
    EXPECT_EQ(Current(), "mv_charge");

    // Leaving while falling at 300: the vertical part is capped at 100, then the whole
    // speed at the charge speed.
    m_pActor->SetVelocity({320.0f, 0.0f, -300.0f});
    charge->OnExit(m_pActor);
    const float scale = kChargeSpeed / std::sqrt(320.0f * 320.0f + 100.0f * 100.0f);
    EXPECT_NEAR(m_pActor->GetVelocity().x, 320.0f * scale, 1e-3f);
    EXPECT_NEAR(m_pActor->GetVelocity().z, -100.0f * scale, 1e-3f);
}

TEST_F(MoveHandlersTest, SkatersStopWhenBlockedAndTheAutomaticSurferObeysTheButtons)
{
    CCombatNodeHandler* skate = GetCombatNodeHandler("ch_skating");
    Play("mv_skate");
    EXPECT_TRUE(m_pActor->TestFlag(kFlagNoGravity));
    EXPECT_FLOAT_EQ(m_pActor->GetFrictionOverride(), kSkateFriction);
    // Blocked (no measured speed), the skater goes on for 0.15 s of its steps, then idles.
    m_pActor->SetMeasuredSpeed(0.0f);
    SActorControl control = Control();
    control.m_fDt = 0.04f;
    for (int32_t i = 0; i < 3; ++i)
    {
        skate->Update(m_pActor, &control);
        EXPECT_EQ(Current(), "mv_skate") << i;
    }
    skate->Update(m_pActor, &control);
    EXPECT_EQ(Current(), "mv_idle");
    EXPECT_FALSE(m_pActor->TestFlag(kFlagNoGravity));

    // The automatic surfer: MOVE climbs at 360, GUARD dives, MOVE wins over GUARD, ATTACK
    // speeds it up to 1260.
    CCombatNodeHandler* surf = GetCombatNodeHandler("ch_surfing");
    Play("mv_surf");
    m_pActor->SetAngles({0.0f, 0.0f, 0.0f});
    m_pActor->SetMeasuredSpeed(2000.0f);
    const struct
    {
        uint32_t m_uHeld;
        float m_fClimb;
        float m_fSpeed;
    } cases[] = {{kActMove, 360.0f, 400.0f},
                 {kActGuard, -360.0f, 400.0f},
                 {kActMove | kActGuard, 360.0f, 400.0f},
                 {kActAttack, 0.0f, 1260.0f}};
    for (const auto& c : cases)
    {
        m_pActor->SetVelocity({0.0f, 0.0f, 0.0f});
        SActorControl held = Control(c.m_uHeld);
        surf->Update(m_pActor, &held);
        EXPECT_FLOAT_EQ(m_pActor->GetVelocity().z, c.m_fClimb) << c.m_uHeld;
        EXPECT_NEAR(m_pActor->GetVelocity().x, 0.1f * c.m_fSpeed, 1e-3f) << c.m_uHeld;
    }
    // It turns around at the zone's warden, not again within the second after.
    CEntity* warden = GetWorld()->FindEntityByName(kSurfBossName);
    ASSERT_NE(warden, nullptr);
    GetAi().SetSurfTime(0.0f);
    const float yaw = m_pActor->GetAngles().z;
    surf->OnTouch(m_pActor, warden->GetHandle(), nullptr);
    EXPECT_NEAR(m_pActor->GetAngles().z, yaw + kPi, 1e-4f);
    EXPECT_FLOAT_EQ(GetAi().GetSurfTime(), GetGameTime() + 1.0f);
    surf->OnTouch(m_pActor, warden->GetHandle(), nullptr);
    EXPECT_NEAR(m_pActor->GetAngles().z, yaw + kPi, 1e-4f);
}

TEST_F(MoveHandlersTest, FlightEndsWithoutEnergyAndStartsByTheStick)
{
    SCharacterRecord* record = m_pActor->GetStatRecord();
    ASSERT_NE(record, nullptr);
    CCombatNodeHandler* fly = GetCombatNodeHandler("ch_flying");
    // From a walk the stick picks the fly animation; a hero with a weapon skips it.
    SActorControl control = Control();
    control.m_fStick = 0.5f;
    SNodeStartParams params;
    fly->OnEnter(m_pActor, &control, &params);
    EXPECT_EQ(params.m_iAnim, kAnimFlySlow);
    EXPECT_TRUE(m_pActor->IsFlying());
    const struct
    {
        float m_fStick;
        int32_t m_iAnim;
    } sticks[] = {{0.1f, kAnimFlyIdle}, {0.7f, kAnimFlyFast}};
    for (const auto& c : sticks)
    {
        control.m_fStick = c.m_fStick;
        SNodeStartParams p;
        fly->OnEnter(m_pActor, &control, &p);
        EXPECT_EQ(p.m_iAnim, c.m_iAnim);
    }
    Play("mv_land");
    SNodeStartParams combat;
    combat.m_iAnim = 5;
    fly->OnEnter(m_pActor, &control, &combat);
    EXPECT_EQ(combat.m_iAnim, 5) << "from a combat node the node's own animation";

    // Without the "flight" talent (or below its "flight_pwr" energy) flight ends at the
    // next update; an "alwaysFlying" character never lands so.
    Play("mv_fly");
    m_pActor->SetFlying(true);
    Fly();
    record->m_uFlagsC |= kFlagC_AlwaysFlying;
    fly->Update(m_pActor, &control);
    EXPECT_TRUE(m_pActor->IsFlying());
    EXPECT_EQ(Current(), "mv_fly");
    record->m_uFlagsC &= ~kFlagC_AlwaysFlying;
    fly->Update(m_pActor, &control);
    EXPECT_FALSE(m_pActor->IsFlying());
    EXPECT_EQ(Current(), "idle");
    // Landed, the flying node lands into "idle".
    Play("mv_fly");
    Land();
    EXPECT_EQ(Choose("ch_flying", control), "=idle");
}

TEST_F(MoveHandlersTest, TheBumperRollsGrowsShovesAndAttacksOnce)
{
    CCHBumperMove* bumper = static_cast<CCHBumperMove*>(GetCombatNodeHandler("ch_bumper_move"));
    float shadow = 0.0f;
    EXPECT_TRUE(bumper->GetShadowScale(m_pActor, &shadow));
    EXPECT_FLOAT_EQ(shadow, 2.5f);
    // Full forward for one second at 60 thinks reaches the cap; sideways adds nothing
    // and leaves the friction at 7.
    m_pActor->SetAngles({0.0f, 0.0f, 0.0f});
    const struct
    {
        SVec3 m_vMove;
        float m_fSpeed;
        float m_fFriction;
    } cases[] = {{{1.0f, 0.0f, 0.0f}, 400.0f, 1.0f}, {{0.0f, 1.0f, 0.0f}, 0.0f, 7.0f}};
    for (const auto& c : cases)
    {
        m_pActor->SetVelocity({0.0f, 0.0f, 0.0f});
        SActorControl control = Control();
        control.m_fStick = 1.0f;
        control.m_vMoveDir = c.m_vMove;
        for (int32_t i = 0; i < 60; ++i)
            bumper->Update(m_pActor, &control);
        EXPECT_NEAR(Horizontal(m_pActor->GetVelocity()), c.m_fSpeed, 1e-2f);
        EXPECT_FLOAT_EQ(m_pActor->GetFrictionOverride(), c.m_fFriction);
    }

    // The ball grows threefold across where there is room, on the actor and its model,
    // and shrinks back on leaving.
    // Open floor, clear of the pickups south of the causeway.
    m_pActor->TeleportTo({0.0f, -530.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    const SBox before = m_pActor->GetLocalBounds();
    SNodeStartParams params;
    bumper->OnEnter(m_pActor, nullptr, &params);
    EXPECT_FLOAT_EQ(m_pActor->GetLocalBounds().m_vMax.x, 3.0f * before.m_vMax.x);
    EXPECT_FLOAT_EQ(m_pActor->GetLocalBounds().m_vMax.z, before.m_vMax.z);
    ASSERT_NE(m_pActor->GetModel(), nullptr);
    SVec3 lo, hi;
    m_pActor->GetModel()->GetBounds(lo, hi);
    EXPECT_FLOAT_EQ(hi.x, 3.0f * before.m_vMax.x);
    bumper->OnExit(m_pActor);
    EXPECT_FLOAT_EQ(m_pActor->GetLocalBounds().m_vMax.x, 0.5f * m_pActor->GetStatRecord()->m_afSize[0]);
    // Next to another body it has no room and stays as it is.
    CActor* other = Spawn({{"character", "ash_grunt"}});
    ASSERT_NE(other, nullptr);
    other->CancelThink();
    const SVec3 o = m_pActor->GetOrigin();
    other->TeleportTo({o.x + 30.0f, o.y, o.z}, {0.0f, 0.0f, 0.0f});
    const SBox small = m_pActor->GetLocalBounds();
    bumper->OnEnter(m_pActor, nullptr, &params);
    EXPECT_FLOAT_EQ(m_pActor->GetLocalBounds().m_vMax.x, small.m_vMax.x);

    // Touching an enemy ahead shoves it; at speed it also takes the ball's attack once
    // in 0.5 s of the last charge hit; below speed 100 it is only shoved.
    Play("mv_bumper");
    other->SetMaxEnergy(1000.0f);
    other->SetEnergy(1000.0f);
    const SCollisionHit contact = Contact({o.x + 30, o.y, o.z + 20}, {-1, 0, 0}, {-1, 0, 0}, other->GetHandle());
    const struct
    {
        float m_fMeasured;
        bool m_bRecent;
        float m_fCost;
    } touches[] = {{200.0f, false, 2.0f}, {200.0f, true, 0.0f}, {50.0f, false, 0.0f}};
    for (const auto& c : touches)
    {
        m_pActor->SetMeasuredSpeed(c.m_fMeasured);
        if (c.m_bRecent) m_pActor->SetVictim(other->GetHandle());
        other->SetVelocity({0.0f, 0.0f, 0.0f});
        // The ball's attack runs on the touched entity: its cost is paid there.
        const float energy = other->GetEnergy();
        bumper->OnTouch(m_pActor, other->GetHandle(), &contact);
        EXPECT_FLOAT_EQ(energy - other->GetEnergy(), c.m_fCost) << c.m_fMeasured << " " << c.m_bRecent;
        EXPECT_NEAR(other->GetVelocity().x, c.m_fMeasured * 2.0f, 1e-2f);
        ASSERT_TRUE(RunFor(c.m_bRecent ? 0.6f : 0.0f));
    }
}

TEST_F(MoveHandlersTest, SwimmersFloatSinkStrokeAndLeave)
{
    // Buoyancy: GUARD sinks at double gravity; a combat node floats; in a non-combat node
    // a held MOVE stops a fall, while rising it does not.
    const struct
    {
        const char* m_pszNode;
        uint32_t m_uHeld;
        float m_fVz;
        float m_fGravity;
    } cases[] = {{"mv_swimfight", kActGuard, 0.0f, 2.0f},
                 {"mv_swimfight", 0, 0.0f, 0.0f},
                 {"mv_swim", kActMove, -50.0f, 0.0f},
                 {"mv_swim", kActMove, 50.0f, 1.0f},
                 {"mv_swim", 0, -50.0f, 1.0f}};
    for (const auto& c : cases)
    {
        Play(c.m_pszNode);
        m_pActor->SetVelocity({0.0f, 0.0f, c.m_fVz});
        ApplySwimBuoyancy(m_pActor, Step(c.m_uHeld));
        EXPECT_FLOAT_EQ(m_pActor->GetBaseGravityScale(), c.m_fGravity) << c.m_pszNode << " " << c.m_uHeld;
    }

    // A stroke entered at a light stick adds its root motion; a strong one starts its
    // animation ("ea_victim3" for a swim, "ea_victim2" for a swim move).
    const struct
    {
        const char* m_pszHandler;
        float m_fStick;
        int32_t m_iAnim;
    } strokes[] = {{"ch_swim", 0.3f, -1}, {"ch_swim", 0.8f, kAnimSwimInPlace},
                   {"ch_move_swim", 0.3f, kAnimSwimGlide}, {"ch_move_swim", 0.8f, kAnimSwimStroke}};
    for (const auto& c : strokes)
    {
        Play("mv_idle");
        SActorControl control = Control();
        control.m_fStick = c.m_fStick;
        SNodeStartParams params;
        params.m_iAnim = -1;
        params.m_pNode = Node("mv_swim");
        m_pActor->SetVelocity({5.0f, 0.0f, 0.0f});
        GetCombatNodeHandler(c.m_pszHandler)->OnEnter(m_pActor, &control, &params);
        EXPECT_EQ(params.m_iAnim, c.m_iAnim) << c.m_pszHandler << " " << c.m_fStick;
        SVec3 root;
        m_pActor->GetRootMotionDelta(root);
        EXPECT_FLOAT_EQ(m_pActor->GetVelocity().x, 5.0f + (c.m_fStick < 0.5f ? root.x : 0.0f));
    }

    // Touching ground with the root-motion target at or below 0 leaves through "special".
    const SVec3 o = m_pActor->GetOrigin();
    const struct
    {
        float m_fZ;
        const char* m_pszNode;
    } grounds[] = {{50.0f, "mv_swim"}, {-10.0f, "mv_land"}};
    for (const auto& c : grounds)
    {
        Play("mv_swim");
        m_pActor->TeleportTo({o.x, o.y, c.m_fZ}, m_pActor->GetAngles());
        Land();
        SVec3 root;
        m_pActor->GetRootMotionDelta(root);
        ASSERT_LT(std::fabs(root.z), 5.0f);
        GetCombatNodeHandler("ch_swim")->Update(m_pActor, Step());
        EXPECT_EQ(Current(), c.m_pszNode) << c.m_fZ;
    }
    m_pActor->TeleportTo(o, m_pActor->GetAngles());
    // The landing ends with no next node once past its end of action, not before.
    Play("mv_swimland");
    CCombatNodeHandler* land = GetCombatNodeHandler("ch_move_swim_land");
    EXPECT_FALSE(land->ChooseNextNode(m_pActor, Step()));
    ASSERT_TRUE(RunFor(m_pActor->GetMotionDuration(m_pActor->GetCurrentMotion()) * 0.6f + 0.02f));
    m_pActor->SetNextNode(Node("mv_idle"));
    EXPECT_TRUE(land->ChooseNextNode(m_pActor, Step()));
    EXPECT_EQ(m_pActor->GetNextNode(), nullptr);
}

TEST_F(MoveHandlersTest, TheSwimChargePushesByItsCharge)
{
    CCombatNodeHandler* charge = GetCombatNodeHandler("ch_swim_charge");
    const struct
    {
        float m_fCharge;
        float m_fSpeed;
        float m_fWindow;
    } cases[] = {{0.0f, 150.0f, 0.2f}, {1.0f, 250.0f, 0.7f}};
    for (const auto& c : cases)
    {
        Play("mv_land");
        Play("mv_swimcharge");
        const float length = m_pActor->GetMotionDuration(m_pActor->GetCurrentMotion());
        ASSERT_GT(length, 0.2f);
        m_pActor->SetAngles({0.0f, 0.0f, 0.0f});
        m_pActor->SetChargeProgress(c.m_fCharge);
        const float start = m_pActor->GetNodeEntryTime();
        m_pActor->SetVelocity({0.0f, 0.0f, 0.0f});
        m_pActor->SetNodeEntryTime(GetGameTime() - (c.m_fWindow * length - 0.02f));
        charge->Update(m_pActor, Step());
        EXPECT_NEAR(Horizontal(m_pActor->GetVelocity()), c.m_fSpeed * Horizontal(GetModelForward(m_pActor)), 0.5f)
            << c.m_fCharge;
        m_pActor->SetVelocity({0.0f, 0.0f, 0.0f});
        m_pActor->SetNodeEntryTime(GetGameTime() - (c.m_fWindow * length + 0.02f));
        charge->Update(m_pActor, Step());
        EXPECT_FLOAT_EQ(Horizontal(m_pActor->GetVelocity()), 0.0f) << c.m_fCharge;
        m_pActor->SetNodeEntryTime(start);
    }
}

TEST_F(MoveHandlersTest, LockStrafeSpinHeldSmashAndTheTeamSpecial)
{
    // The lock-strafe chain by the stick's angle to the facing.
    const SVec3 facing = {1.0f, 0.0f, 0.0f};
    SVec3 side, up;
    BuildBasisFromForward(facing, side, up);
    const struct
    {
        SVec3 m_vMove;
        int32_t m_iChain;
    } sticks[] = {{{0.0f, 1.0f, 0.0f}, side.y > 0.0f ? kChainStrafeRight : kChainStrafeLeft},
                  {{0.0f, -1.0f, 0.0f}, side.y > 0.0f ? kChainStrafeLeft : kChainStrafeRight},
                  {{-1.0f, 0.1f, 0.0f}, kChainRetreat},
                  {{1.0f, 0.5f, 0.0f}, kChainAdvance},
                  {{-0.6f, 0.8f, 0.0f}, side.y > 0.0f ? kChainStrafeRight : kChainStrafeLeft}};
    for (const auto& c : sticks)
        EXPECT_EQ(ChooseLockStrafeChain(facing, c.m_vMove), c.m_iChain) << c.m_vMove.x << " " << c.m_vMove.y;

    // Held, the lock-strafe follows the stick; released, it idles once its animation ran.
    const SCharacterRecord* record = m_pActor->GetStatRecord();
    ASSERT_NE(record, nullptr);
    ASSERT_STREQ(record->GetPowerName(0), "power_lunge");
    Play("power_lunge_lock");
    m_pActor->SetAngles({0.0f, 0.0f, 0.0f});
    SActorControl held = Control(kActPower | kActAttack);
    held.m_fStick = 1.0f;
    held.m_vMoveDir = {-1.0f, 0.0f, 0.0f};
    EXPECT_EQ(Choose("ch_lock_strafe", held), "=mv_ret");
    const float length = m_pActor->GetMotionDuration(m_pActor->GetCurrentMotion());
    ASSERT_GT(length, 0.2f);
    EXPECT_EQ(Choose("ch_lock_strafe", Control()), "no");
    EXPECT_EQ(Next(), "mv_idle");
    ASSERT_TRUE(RunFor(length + 0.02f));
    EXPECT_EQ(Choose("ch_lock_strafe", Control()), "=mv_idle");

    // A spin node named "spinleft" turns 45 degrees left, any other right.
    const struct
    {
        const char* m_pszNode;
        float m_fTurn;
    } spins[] = {{"spinleft", 0.25f * kPi}, {"mv_spin", -0.25f * kPi}};
    for (const auto& c : spins)
    {
        Play(c.m_pszNode);
        m_pActor->SetAngles({0.0f, 0.0f, 1.0f});
        GetCombatNodeHandler("ch_spin")->OnMotionMark(m_pActor);
        EXPECT_NEAR(m_pActor->GetAngles().z, 1.0f + c.m_fTurn, 1e-5f) << c.m_pszNode;
    }

    // A held smash released early: "groundsmash" on a knocked-down enemy within 60 and
    // 52.5 degrees ahead, "idle" otherwise; held to its end, "special".
    CActor* enemy = Spawn({{"character", "ash_grunt"}});
    ASSERT_NE(enemy, nullptr);
    enemy->CancelThink();
    ASSERT_TRUE(enemy->SetOverrideStyle(m_pStyle, true));
    enemy->SetInvisible(true); // shown: only what is in view is a target
    Play("mv_down", enemy);
    const SVec3 o = m_pActor->GetOrigin();
    const struct
    {
        SVec3 m_vAt;
        const char* m_pszNext;
    } smashes[] = {{{40.0f, 20.0f, 0.0f}, "=mv_gsmash"},
                   // 57 degrees off the axis seen from the cone's apex, 32 units behind.
                   {{0.0f, 50.0f, 0.0f}, "=mv_idle"},
                   {{-20.0f, 30.0f, 0.0f}, "=mv_idle"},
                   // The near side of its box lies beyond the range.
                   {{90.0f, 0.0f, 0.0f}, "=mv_idle"}};
    for (const auto& c : smashes)
    {
        Play("mv_holdsmash");
        m_pActor->SetAngles({0.0f, 0.0f, 0.0f});
        enemy->TeleportTo({o.x + c.m_vAt.x, o.y + c.m_vAt.y, o.z}, {0.0f, 0.0f, 0.0f});
        EXPECT_EQ(Choose("ch_hold_smash", Control()), c.m_pszNext) << c.m_vAt.x << " " << c.m_vAt.y;
    }
    EXPECT_EQ(Choose("ch_hold_smash", Control(kActSmash)), "no");
    ASSERT_TRUE(RunFor(m_pActor->GetMotionDuration(m_pActor->GetCurrentMotion()) + 0.02f));
    EXPECT_EQ(Choose("ch_hold_smash", Control(kActSmash)), "=mv_full");

    // The combined special starts only for the actor that leads the queue.
    CGame& game = GetGameObject();
    game.ResetVorkanChain();
    game.AddToVorkanChain(2, m_pActor->GetHandle());
    game.AddToVorkanChain(1, enemy->GetHandle());
    Play("mv_vorkan");
    EXPECT_NE(Choose("ch_team_vorkan", Control()), "=mv_full");
    game.RemoveFromVorkanChain(enemy->GetHandle());
    EXPECT_EQ(Choose("ch_team_vorkan", Control()), "=mv_full");
    GetCombatNodeHandler("ch_team_vorkan")->OnExit(m_pActor);
    EXPECT_EQ(game.GetVorkanChainCount(), 0);
}

TEST_F(MoveHandlersTest, TakingOffStopsTheWalkButFlyingOnKeepsIt)
{
    CCombatNodeHandler* flyMove = GetCombatNodeHandler("ch_fly_move");
    ASSERT_NE(flyMove, nullptr);
    const SVec3 at = m_pActor->GetOrigin();
    for (bool flying : {false, true})
    {
        m_pActor->SetFlying(flying);
        m_pActor->MoveTo({at.x + 200.0f, at.y, at.z}, handle_str<3>(), 400.0f);
        SNodeStartParams params;
        flyMove->OnEnter(m_pActor, nullptr, &params);
        EXPECT_TRUE(m_pActor->IsFlying());
        EXPECT_EQ(m_pActor->HasMoveRequest(), flying) << flying;
    }
}

TEST_F(MoveHandlersTest, SmallRulesClearTheStuckMarksAndShowTheModel)
{
    // The stuck rule clears "nopickup", "nopush" and bit 7 of the first control-flag byte,
    // leaving the byte's other bits.
    m_pActor->SetEntityFlag(kFlagNoPickup, true);
    m_pActor->SetEntityFlag(kFlagNoPush, true);
    m_pActor->SetControlFlag(0, uint8_t(0x80 | 0x08), true);
    GetCombatNodeHandler("ch_stuck")->OnExit(m_pActor);
    EXPECT_FALSE(m_pActor->TestFlag(kFlagNoPickup));
    EXPECT_FALSE(m_pActor->TestFlag(kFlagNoPush));
    EXPECT_EQ(m_pActor->GetControlFlags(0), 0x08);

    // An interrupted hiding node shows the model again.
    m_pActor->SetModelHidden(true);
    ASSERT_TRUE(m_pActor->IsModelHidden());
    GetCombatNodeHandler("ch_restore_visible_on_interrupt")->OnExit(m_pActor);
    EXPECT_FALSE(m_pActor->IsModelHidden());
}
