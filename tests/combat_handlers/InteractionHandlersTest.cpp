// The push-pull and telekinesis handlers on a demo hero and small physical objects of the
// demo zone: the stick's table of push, pull and side moves, the couple's step and
// tear-off, the block's anchor; the telekinesis candidates, search, lift, steering, impact
// attack and throw.
#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "NodeTestSupport.h"
#include "actors/ActorControl.h"
#include "actors/ActorTestSupport.h"
#include "characters/CharacterRecord.h"
#include "characters/CharacterStyles.h"
#include "combat/CombatHandlerData.h"
#include "combat/CombatNodeHandlerRegistry.h"
#include "combat/handlers/HandlerActorState.h"
#include "combat/handlers/PushPullHandlers.h"
#include "combat/handlers/TelekinesisHandler.h"
#include "combat/nodes/CombatStyles.h"
#include "combat/nodes/FightStyle.h"
#include "entities/EntityFactory.h"
#include "entities/World.h"
#include "entities/kinds/InteractEnt.h"
#include "game/camera/Camera.h"
#include "game/session/Game.h"
#include "powerups/StatCache.h"

namespace
{
const char* const kStyle = R"(<FightingStyle>
  <FightMove Name="ih_idle" noncombat="true" lockchaining="false"/>
  <FightMove Name="power_smash_tk" Handler="ch_telekinesis" lockchaining="false">
    <trigger name="tk_grip" type="ce_atk_suspend" tag="1" time="-1" heaviness="2" ImpactDamage="40" tklevel="1"/>
    <chain action="special" result="power_smash_tk_hold"/>
    <chain action="idle" result="ih_idle"/>
  </FightMove>
  <FightMove Name="power_smash_tk_hold" inherit="power_smash_tk"/>
</FightingStyle>)";

// The demo hero's second power slot keeps its default name, "power_smash", which the
// telekinesis nodes carry: POWER and SMASH hold them.
constexpr uint32_t kSamePower = kActPower | kActSmash;
const SVec3 kHeroAt = {150.0f, 650.0f, 0.0f};

class InteractionHandlersTest : public ActorTest
{
  protected:
    void SetUp() override
    {
        ActorTest::SetUp();
        m_pStyle = GetCombatStyles().FindStyle("data/fightstyles/grubling");
        ASSERT_NE(m_pStyle, nullptr);
        const std::vector<char> bytes = datatest::Compile(kStyle);
        XmlbDocument document;
        ASSERT_TRUE(document.LoadFromMemory("t_interact", bytes.data(), int32_t(bytes.size())));
        ASSERT_TRUE(ParseFightStyleDocument(m_pStyle, document));
        m_pHero = Spawn({{"character", "tavi"}});
        ASSERT_NE(m_pHero, nullptr);
        // The style's telekinesis moves answer to the second power slot under its default
        // name, whatever power the demo's hero has there.
        SCharacterRecord* record = GetCharacterRecordOf(m_pHero);
        ASSERT_NE(record, nullptr);
        record->SetPowerName(1, "power_smash");
        m_pHero->CancelThink();
        m_pHero->SetAiControlled(false);
        m_pHero->SetBounds({-12.0f, -12.0f, 0.0f}, {12.0f, 12.0f, 56.0f});
        ASSERT_TRUE(RunFor(1.0f));
        ASSERT_TRUE(m_pHero->SetOverrideStyle(m_pStyle, true));
        Place(m_pHero, kHeroAt, 0.0f);
    }
    void TearDown() override
    {
        g_pushPullData.Clear();
        g_telekinesisData.Clear();
        ActorTest::TearDown();
    }
    static void Place(CEntity* entity, const SVec3& at, float yaw)
    {
        entity->SetOriginAndAngles(at, {0.0f, 0.0f, yaw});
        entity->CommitOrigin();
    }
    // A box of the half size resting on the floor.
    CPhysicalEntity* Box(const SVec3& at, float half, float height, int heaviness)
    {
        CTestDef def("ih_box",
                     {{"heaviness", std::to_string(heaviness)}, {"health", "40"}, {"team", "none"}});
        const std::string name = "ih_box_" + std::to_string(++m_iBoxes);
        CPhysicalEntity* box =
            AsPhysicalEntity(CreateEntityByClassName("physent", name.c_str(), &def, at, {}));
        EXPECT_NE(box, nullptr);
        if (box) box->SetBounds({-half, -half, 0.0f}, {half, half, height});
        return box;
    }
    // The hero holds the object and locks on to it.
    void LockOn(CPhysicalEntity* object)
    {
        m_pHero->SetHeldEntity(object->GetHandle());
        SActorControl control;
        GetCombatNodeHandler("ch_pushpull_lockon")->OnEnter(m_pHero, &control, nullptr);
    }
    static SActorControl Stick(float magnitude, float x, float y, uint32_t held = kActGuard)
    {
        SActorControl control;
        control.m_uHeld = held;
        control.m_fStick = magnitude;
        control.m_vMoveDir = {x, y, 0.0f};
        control.m_fDt = 1.0f / 60.0f;
        return control;
    }
    CCombatNode* Node(const char* name) { return m_pStyle->FindNode(handle_str<3>(name)); }
    CActor* m_pHero = nullptr;
    CFightStyle* m_pStyle = nullptr;
    int m_iBoxes = 0;
};

SVec3 Diff(const SVec3& a, const SVec3& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
} // namespace

TEST_F(InteractionHandlersTest, TheStickChoosesPushPullOrSlideInEachMode)
{
    CPhysicalEntity* crate = Box({190.0f, 650.0f, 0.0f}, 16.0f, 32.0f, 2);
    ASSERT_NE(crate, nullptr);
    const float step = 40.0f * GetGame()->GetFrameTime();
    const struct
    {
        EPushPullMode mode;
        float stick, x, y;
        int32_t action;
        SVec3 move; // in units of one frame's step at 40
    } cases[] = {
        {EPushPullMode::kNormal, 0.3f, 1.0f, 0.0f, kChainSpecial, {0, 0, 0}},
        {EPushPullMode::kNormal, 0.31f, 1.0f, 0.0f, kChainSpecial2, {1, 0, 0}},
        {EPushPullMode::kNormal, 1.0f, 0.5f, 0.8660254f, kChainSpecial2, {1, 0, 0}},
        {EPushPullMode::kNormal, 1.0f, -0.5f, 0.8660254f, kChainSpecial3, {-1, 0, 0}},
        {EPushPullMode::kNormal, 1.0f, 0.3f, 0.5f, kChainSpecial, {0, 0, 0}},
        {EPushPullMode::kNormal, 1.0f, 0.3f, 0.51f, kChainSpecial4, {0, 1, 0}},
        {EPushPullMode::kNormal, 1.0f, 0.3f, -0.51f, kChainSpecial5, {0, -1, 0}},
        {EPushPullMode::kBreakout, 1.0f, 1.0f, 0.0f, kChainSpecial, {0, 0, 0}},
        {EPushPullMode::kBreakout, 1.0f, -1.0f, 0.0f, kChainSpecial, {0, 0, 0}},
        {EPushPullMode::kBreakout, 1.0f, 0.0f, 1.0f, kChainSpecial4, {0, 5, 0}},
        {EPushPullMode::kPushOnly, 1.0f, -1.0f, 0.0f, kChainSpecial, {0, 0, 0}},
        {EPushPullMode::kPushOnly, 1.0f, 0.0f, 1.0f, kChainSpecial, {0, 0, 0}},
        {EPushPullMode::kPushOnly, 1.0f, 1.0f, 0.0f, kChainSpecial2, {1, 0, 0}},
    };
    for (const auto& c : cases)
    {
        Place(m_pHero, kHeroAt, 0.7f);
        Place(crate, {190.0f, 650.0f, 0.0f}, 0.0f);
        LockOn(crate);
        const SActorControl control = Stick(c.stick, c.x, c.y);
        const int32_t action = ChoosePushPullAction(m_pHero, &control, c.mode);
        SCOPED_TRACE(::testing::Message()
                     << "mode " << int(c.mode) << " stick " << c.stick << " (" << c.x << ", " << c.y << ")");
        EXPECT_EQ(action, c.action);
        // The hero turned to face the crate along +x; both moved by the same step.
        EXPECT_NEAR(m_pHero->GetAngles().z, 0.0f, 1e-4f);
        const SVec3 moved = Diff(crate->GetOrigin(), {190.0f, 650.0f, 0.0f});
        EXPECT_NEAR(moved.x, c.move.x * step, 0.02f);
        EXPECT_NEAR(moved.y, c.move.y * step, 0.02f);
        EXPECT_NEAR(moved.z, 0.0f, 0.02f);
        const SVec3 gap = Diff(crate->GetOrigin(), m_pHero->GetOrigin());
        EXPECT_NEAR(gap.x, 40.0f, 0.05f);
        EXPECT_NEAR(gap.y, 0.0f, 0.05f);
    }

    // A speed factor of 0 keeps the couple still but still answers the push.
    Place(m_pHero, kHeroAt, 0.0f);
    Place(crate, {190.0f, 650.0f, 0.0f}, 0.0f);
    LockOn(crate);
    m_pHero->GetStatCache()->gameSpeed = 0.0f;
    const SActorControl push = Stick(1.0f, 1.0f, 0.0f);
    EXPECT_EQ(ChoosePushPullAction(m_pHero, &push, EPushPullMode::kNormal), kChainSpecial2);
    EXPECT_FLOAT_EQ(crate->GetOrigin().x, 190.0f);

    // Without a held physical object there is nothing to move.
    m_pHero->SetHeldEntity(0);
    EXPECT_EQ(ChoosePushPullAction(m_pHero, &push, EPushPullMode::kNormal), kChainSpecial);
}

TEST_F(InteractionHandlersTest, AFifthActorAtLockOnTakesTheOldestRecord)
{
    CPhysicalEntity* crate = Box({190.0f, 650.0f, 0.0f}, 16.0f, 32.0f, 2);
    ASSERT_NE(crate, nullptr);
    // Five actors lock on in turn, each from its own distance west of the crate.
    std::vector<CActor*> actors = {m_pHero};
    for (int i = 1; i < 5; ++i)
    {
        CActor* actor = Spawn({{"character", "tavi"}});
        ASSERT_NE(actor, nullptr);
        actor->CancelThink();
        actors.push_back(actor);
    }
    for (int i = 0; i < 5; ++i)
    {
        Place(actors[size_t(i)], {150.0f - 10.0f * float(i), 650.0f, 0.0f}, 0.0f);
        actors[size_t(i)]->SetHeldEntity(crate->GetHandle());
        SActorControl control;
        GetCombatNodeHandler("ch_pushpull_lockon")->OnEnter(actors[size_t(i)], &control, nullptr);
        ASSERT_TRUE(Frame());
    }
    std::set<int> offsets;
    g_pushPullData.ForEach([&](const CPushPullData& r)
                           { offsets.insert(int(std::lround(r.m_vLockOffset.x))); });
    EXPECT_EQ(offsets, (std::set<int>{-50, -60, -70, -80}));
    // The exit drops the actor's record and its locks.
    EXPECT_TRUE(actors[4]->TestFlag(kFlagNoPush));
    GetCombatNodeHandler("ch_pushpull_end")->OnExit(actors[4]);
    EXPECT_EQ(g_pushPullData.GetCount(), 3);
    EXPECT_FALSE(actors[4]->TestFlag(kFlagNoPush));
}

TEST_F(InteractionHandlersTest, TheCoupleStepsUpLittleAndComesApartAtAnObstacle)
{
    CPhysicalEntity* crate = Box({190.0f, 650.0f, 0.0f}, 16.0f, 32.0f, 2);
    ASSERT_NE(crate, nullptr);
    // A step that would climb ten units is undone, orientation and all.
    MoveEntityStepped(crate, {0.0f, 0.0f, 10.0f}, 1.0f);
    EXPECT_FLOAT_EQ(crate->GetOrigin().z, 0.0f);
    MoveEntityStepped(crate, {5.0f, 0.0f, 0.0f}, 1.0f);
    EXPECT_NEAR(crate->GetOrigin().x, 195.0f, 1e-3f);
    EXPECT_NEAR(crate->GetOrigin().z, 0.0f, 1e-3f);

    // Locked on 40 to the side, the hero is then moved behind a wall: the crate's push
    // cannot take it along, and the couple falls apart.
    Place(crate, {190.0f, 650.0f, 0.0f}, 0.0f);
    LockOn(crate);
    Place(m_pHero, {150.0f, 600.0f, 0.0f}, 0.0f);
    CPhysicalEntity* wall = Box({150.0f, 626.0f, 0.0f}, 4.0f, 80.0f, 3);
    ASSERT_NE(wall, nullptr);
    wall->SetBounds({-40.0f, -4.0f, 0.0f}, {40.0f, 4.0f, 80.0f});
    const SActorControl push = Stick(1.0f, 1.0f, 0.0f);
    EXPECT_EQ(ChoosePushPullAction(m_pHero, &push, EPushPullMode::kNormal), kChainIdle);
    EXPECT_LT(m_pHero->GetOrigin().y, 626.0f);
}

TEST_F(InteractionHandlersTest, AHeroAwayFromTheBlocksFaceIsTurnedAway)
{
    CInteractEntity* block = AsInteractEntity(GetWorld()->FindEntityByName("push_block"));
    ASSERT_NE(block, nullptr);
    const SVec3 at = block->GetOrigin();
    const SActorControl push = Stick(1.0f, 1.0f, 0.0f);
    // At the face (40 west of the block's middle) the hero pushes; 20 farther it is too far.
    Place(m_pHero, {at.x - 40.0f, at.y, 0.0f}, 0.0f);
    LockOn(block);
    EXPECT_EQ(ChoosePushPullAction(m_pHero, &push, EPushPullMode::kNormal), kChainSpecial2);
    EXPECT_GT(block->GetOrigin().x, at.x);
    // The push turned the block's push direction along the move, in its own frame.
    EXPECT_NEAR(block->GetRecord()->m_vOffsetDir.x, 1.0f, 1e-4f);
    const SVec3 moved = block->GetOrigin();
    Place(m_pHero, {moved.x - 60.0f, moved.y, 0.0f}, 0.0f);
    EXPECT_EQ(ChoosePushPullAction(m_pHero, &push, EPushPullMode::kNormal), kChainIdle);
    EXPECT_FLOAT_EQ(block->GetOrigin().x, moved.x);
    Place(block, at, 0.0f);
    GetCombatNodeHandler("ch_pushpull")->OnExit(m_pHero);
    EXPECT_FALSE(m_pHero->TestFlag(kFlagNoPush));
}

TEST_F(InteractionHandlersTest, TelekinesisTakesOnlyWhatItMayLiftAndSees)
{
    CTelekinesisData record;
    record.m_uHeavinessLimit = 1;
    CPhysicalEntity* light = Box({150.0f, 720.0f, 0.0f}, 16.0f, 32.0f, 1);
    CPhysicalEntity* heavy = Box({250.0f, 720.0f, 0.0f}, 16.0f, 32.0f, 2);
    ASSERT_TRUE(light && heavy);
    EXPECT_TRUE(IsTelekinesisCandidate(light, m_pHero, &record));
    EXPECT_FALSE(IsTelekinesisCandidate(heavy, m_pHero, &record));
    EXPECT_FALSE(IsTelekinesisCandidate(light, m_pHero, nullptr));
    SEntityFlags flags = light->GetFlags();
    flags.Set(kFlagNoPickup);
    light->SetFlagWords(flags);
    EXPECT_FALSE(IsTelekinesisCandidate(light, m_pHero, &record));
    flags.Clear(kFlagNoPickup);
    light->SetFlagWords(flags);

    // Facing the crate, the search takes it; a wall between them hides it from the search,
    // though not when it is the hero's own target.
    Place(m_pHero, kHeroAt, 1.5707963f);
    uint32_t flash = 0;
    EXPECT_EQ(FindTelekinesisTarget(m_pHero, &record, &flash), light->GetHandle());
    CPhysicalEntity* wall = Box({150.0f, 685.0f, 0.0f}, 4.0f, 80.0f, 3);
    ASSERT_NE(wall, nullptr);
    wall->SetBounds({-40.0f, -4.0f, 0.0f}, {40.0f, 4.0f, 80.0f});
    EXPECT_EQ(FindTelekinesisTarget(m_pHero, &record, &flash), 0u);
    m_pHero->SetTargetHandle(light->GetHandle());
    EXPECT_EQ(FindTelekinesisTarget(m_pHero, &record, &flash), light->GetHandle());
    EXPECT_EQ(flash, light->GetHandle());
}

TEST_F(InteractionHandlersTest, ALiftedCrateIsSteeredArmedAndThrown)
{
    CPhysicalEntity* crate = Box({150.0f, 720.0f, 0.0f}, 16.0f, 32.0f, 2);
    ASSERT_NE(crate, nullptr);
    Place(m_pHero, kHeroAt, 1.5707963f);
    SActorControl hold = Stick(0.0f, 0.0f, 0.0f, kSamePower);
    m_pHero->EnterNode(&hold, Node("power_smash_tk"), -1, -1.0f, 0, false, true, -1.0f);
    ASSERT_EQ(m_pHero->GetVictim(), crate->GetHandle());
    ASSERT_TRUE(crate->TestFlag(kFlagNoGravity));
    CCombatNodeHandler* tk = GetCombatNodeHandler("ch_telekinesis");
    CTelekinesisData* record = g_telekinesisData.Get(m_pHero->GetHandle());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->m_sImpactDamage, 40);
    EXPECT_NEAR(record->m_vLiftTarget.z, 66.0f, 1e-3f);

    // Steered east and back for two and a half seconds: the lift target never runs more
    // than 120 ahead, the moving crate is armed (class 2: 4 x 2 = 8 damage, auto
    // knockback) and takes a new attack id once in each second.
    std::set<uint32_t> ids;
    std::set<int> seconds;
    const float start = GameSeconds();
    bool armed = false;
    float farthest = 0.0f;
    while (GameSeconds() < start + 2.5f)
    {
        ASSERT_TRUE(Frame());
        const float way = std::fmod(GameSeconds() - start, 1.0f) < 0.5f ? 1.0f : -1.0f;
        SActorControl steer = Stick(1.0f, way, 0.0f, kSamePower);
        tk->Update(m_pHero, &steer);
        ASSERT_EQ(m_pHero->GetVictim(), crate->GetHandle());
        const SVec3 drift = Diff(record->m_vLiftTarget, crate->GetOrigin());
        EXPECT_LE(std::sqrt(drift.x * drift.x + drift.y * drift.y), 120.01f);
        ids.insert(crate->GetThrownAttack().m_attack.iAttackId);
        seconds.insert(int(std::floor(GameSeconds())));
        farthest = std::max(farthest, crate->GetOrigin().x);
        const SAttackInfo& attack = crate->GetThrownAttack().m_attack;
        if (crate->GetThrownAttack().m_fUntil > GameSeconds())
        {
            armed = true;
            EXPECT_FLOAT_EQ(attack.fDamage, 8.0f);
            EXPECT_EQ(attack.uDamageMods & kModAutoKnockback, kModAutoKnockback);
            EXPECT_EQ(attack.hAttacker, m_pHero->GetHandle());
        }
    }
    EXPECT_TRUE(armed);
    EXPECT_EQ(ids.size(), seconds.size());
    EXPECT_GT(farthest, 200.0f);

    // Released without the stick, it drops 5 a second away from the hero.
    const SActorControl none = Stick(0.0f, 0.0f, 0.0f, 0);
    const SVec3 drop = TelekinesisThrowVelocity(m_pHero, crate, &none);
    EXPECT_NEAR(std::sqrt(drop.x * drop.x + drop.y * drop.y), 5.0f, 1e-3f);
    SVec3 away = Diff(crate->GetOrigin(), m_pHero->GetOrigin());
    EXPECT_GT(drop.x * away.x + drop.y * away.y, 0.0f);
    const SActorControl fling = Stick(1.0f, 0.0f, 1.0f, 0);
    EXPECT_NEAR(TelekinesisThrowVelocity(m_pHero, crate, &fling).y, 650.0f, 1e-3f);
    tk->Update(m_pHero, &none);
    EXPECT_FALSE(crate->TestFlag(kFlagNoGravity));
    EXPECT_EQ(m_pHero->GetVictim(), 0u);
    EXPECT_GT(crate->GetVelocity().x * away.x + crate->GetVelocity().y * away.y, 0.0f);
}

TEST_F(InteractionHandlersTest, TelekinesisPressesAReadySwitchInsteadOfLiftingIt)
{
    CEntity* lever = GetWorld()->FindEntityByName("tk_switch");
    CActionEntity* action = AsActionEntity(lever);
    ASSERT_NE(action, nullptr);
    const SVec3 at = lever->GetOrigin();
    Place(m_pHero, {at.x, at.y - 60.0f, 0.0f}, 1.5707963f);
    const uint8_t acts = action->GetActCount();
    SActorControl hold = Stick(0.0f, 0.0f, 0.0f, kSamePower);
    m_pHero->EnterNode(&hold, Node("power_smash_tk"), -1, -1.0f, 0, false, true, -1.0f);
    ASSERT_TRUE(RunFor(0.1f));
    EXPECT_EQ(action->GetActCount(), acts + 1);
    EXPECT_EQ(m_pHero->GetVictim(), 0u);
}

TEST_F(InteractionHandlersTest, ACrateOffScreenIsSteeredAtHalfSpeed)
{
    CPhysicalEntity* crate = Box({150.0f, 720.0f, 0.0f}, 16.0f, 32.0f, 1);
    ASSERT_NE(crate, nullptr);
    Place(m_pHero, kHeroAt, 1.5707963f);
    SActorControl hold = Stick(0.0f, 0.0f, 0.0f, kSamePower);
    m_pHero->EnterNode(&hold, Node("power_smash_tk"), -1, -1.0f, 0, false, true, -1.0f);
    ASSERT_EQ(m_pHero->GetVictim(), crate->GetHandle());
    CTelekinesisData* record = g_telekinesisData.Get(m_pHero->GetHandle());
    ASSERT_NE(record, nullptr);
    // The camera looks north over the crate from 270 south of it.
    GetCamera().ShowLocation({150.0f, 450.0f, 150.0f}, {150.0f, 720.0f, 30.0f}, 30.0f);
    ASSERT_TRUE(RunFor(0.1f));
    // The steering of one update, as a share of the full rate (650 a second).
    const auto share = [&](const SVec3& at)
    {
        Place(crate, at, 0.0f);
        crate->SetVelocity({0.0f, 0.0f, 0.0f});
        EXPECT_TRUE(Frame());
        record->m_vLiftTarget = crate->GetOrigin();
        const float before = record->m_vLiftTarget.x;
        const float dt = GameSeconds() - GetHandlerSideState(m_pHero)->m_fLastTelekinesisTime;
        const SActorControl east = Stick(1.0f, 1.0f, 0.0f, kSamePower);
        GetCombatNodeHandler("ch_telekinesis")->Update(m_pHero, &east);
        return (record->m_vLiftTarget.x - before) / (dt * 650.0f);
    };
    const SVec3 seen = {150.0f, 720.0f, 20.0f};
    const SVec3 behind = {150.0f, 200.0f, 20.0f};
    SVec3 centre = {seen.x, seen.y, seen.z + 16.0f};
    ASSERT_TRUE(GetCamera().ProjectPoint(centre, 40.0f, nullptr));
    centre = {behind.x, behind.y, behind.z + 16.0f};
    ASSERT_FALSE(GetCamera().ProjectPoint(centre, 40.0f, nullptr));
    EXPECT_NEAR(share(seen), 1.0f, 1e-3f);
    EXPECT_NEAR(share(behind), 0.5f, 1e-3f);
}

TEST_F(InteractionHandlersTest, TelekinesisSlidesThePushBlockFromAfar)
{
    CInteractEntity* block = AsInteractEntity(GetWorld()->FindEntityByName("push_block"));
    ASSERT_NE(block, nullptr);
    ASSERT_NE(GetCombatStyles().LoadStyle(block->GetPoolId(), block->GetInteractionName().c_str(), 0),
              nullptr);
    const SVec3 at = block->GetOrigin();
    // Eighty south of the block, facing it, the hero takes it by the power (a usable
    // object is taken only within 100).
    const SVec3 from = {at.x, at.y - 80.0f, 0.0f};
    Place(m_pHero, from, 1.5707963f);
    SActorControl hold = Stick(0.0f, 0.0f, 0.0f, kSamePower);
    m_pHero->EnterNode(&hold, Node("power_smash_tk"), -1, -1.0f, 0, false, true, -1.0f);
    ASSERT_EQ(m_pHero->GetVictim(), block->GetHandle());
    // The stick slides the block alone along +y; the hero stays where it is.
    ASSERT_TRUE(Frame());
    const SActorControl push = Stick(1.0f, 0.0f, 1.0f, kSamePower);
    GetCombatNodeHandler("ch_telekinesis")->Update(m_pHero, &push);
    EXPECT_NEAR(block->GetOrigin().y - at.y, 40.0f * GetGame()->GetFrameTime(), 0.02f);
    EXPECT_NEAR(block->GetOrigin().x, at.x, 0.02f);
    EXPECT_FLOAT_EQ(m_pHero->GetOrigin().y, from.y);
    EXPECT_EQ(m_pHero->GetVictim(), block->GetHandle());
    // Letting go of the power drops it.
    const SActorControl none = Stick(0.0f, 0.0f, 0.0f, 0);
    GetCombatNodeHandler("ch_telekinesis")->Update(m_pHero, &none);
    EXPECT_EQ(m_pHero->GetVictim(), 0u);
    Place(block, at, 0.0f);
}
