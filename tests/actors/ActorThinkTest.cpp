// The actor's think and control pass: the cadence, the player's controller against the
// brain, regeneration by team and buttons, "deathgen" for the dead, the settle's death
// check, the stick's dead zone, the time scale, the braking turn, friction and the
// chain window that a non-combat node waits for.
#include <cmath>
#include <string>

#include "ui/hud/Hud.h"
#include "ActorTestSupport.h"
#include "NodeTestSupport.h"
#include "actors/ActorControl.h"
#include "characters/CharacterRecord.h"
#include "app/engine/InputContext.h"
#include "app/engine/MouseInputDevice.h"
#include "combat/nodes/CombatStyles.h"
#include "entities/GameEntity.h"
#include "fx/FxManager.h"
#include "game/camera/Camera.h"
#include "game/SharedConstants.h"
#include "game/map/Map.h"
#include "game/players/Multiplayer.h"
#include "game/session/Game.h"
#include "game/session/GameObject.h"
#include "input/Controller.h"
#include "input/Input.h"
#include "powerups/StatCache.h"
#include "ui/menus/MenuMgr.h"

namespace
{
using Gap::Display::igInputDevice;
constexpr int32_t kSignalA = 5;

igInputDevice* Pad()
{
    return Gap::Display::igGetNullInputBackend().getPad(0);
}

class ActorThinkTest : public ActorTest
{
  protected:
    void SetUp() override
    {
        ActorTest::SetUp();
        // The zone change locked the controls and the start menu is live: a player's
        // actor reads its pad only without them.
        GetGameObject().ClearControlLocks();
        GetMenuMgr().CloseAllMenus();
    }
    CActor* Actor(const char* character, bool player)
    {
        CActor* actor = Spawn({{"character", character}});
        EXPECT_NE(actor, nullptr);
        if (!actor) return nullptr;
        actor->CancelThink();
        if (player) actor->SetPlayerIndex(0);
        return actor;
    }
};
} // namespace

TEST_F(ActorThinkTest, TheCadenceFollowsTheSceneAndDeath)
{
    CActor* actor = Actor("ash_grunt", false);
    ASSERT_NE(actor, nullptr);
    const struct
    {
        bool m_bInView, m_bDead;
        float m_fDelay;
    } kCases[] = {{true, false, 0.001f}, {false, false, 0.1f}, {true, true, 0.001f}, {false, true, 0.5f}};
    for (const auto& c : kCases)
    {
        actor->SetHealth(c.m_bDead ? 0.0f : actor->GetMaxHealth());
        actor->SetInvisible(c.m_bInView);
        const float now = GetGameTime();
        if (c.m_bDead)
        {
            actor->Think();
            EXPECT_FALSE(actor->IsThinkPending()) << "a dead actor hands over to the dead think";
            actor->DeadThink();
            EXPECT_NEAR(actor->GetDeadThinkTime() - now, c.m_fDelay, 1e-4f) << c.m_bInView;
        }
        else
        {
            actor->Think();
            EXPECT_NEAR(actor->GetThinkTime() - now, c.m_fDelay, 1e-4f) << c.m_bInView;
        }
        actor->CancelThink();
    }
    // Out of view, a pending move request keeps the fast cadence.
    actor->SetHealth(actor->GetMaxHealth());
    actor->SetInvisible(false);
    actor->MoveTo({500.0f, 0.0f, 0.0f}, handle_str<3>(), 100.0f);
    ASSERT_TRUE(actor->HasMoveRequest());
    const float now = GetGameTime();
    actor->Think();
    EXPECT_NEAR(actor->GetThinkTime() - now, 0.001f, 1e-4f);
    actor->ClearMoveRequest();
    actor->CancelThink();
}

TEST_F(ActorThinkTest, AutoControlChoosesBetweenThePadAndTheBrain)
{
    CActor* actor = Actor("tavi", true);
    ASSERT_NE(actor, nullptr);
    ASSERT_NE(Pad(), nullptr);
    Pad()->setSignal(igInputDevice::kSignalLeftStickX, 1.0f);
    ASSERT_TRUE(Frame());
    const struct
    {
        float m_fAuto;
        bool m_bTurns;
    } kCases[] = {{-1.0f, false}, {-0.2f, true}};
    for (const auto& c : kCases)
    {
        actor->SetYaw(1.0f);
        actor->SetAutoControlTime(c.m_fAuto);
        // Each pass turns by its own time step.
        ASSERT_TRUE(RunFor(0.05f));
        actor->Think();
        EXPECT_EQ(std::fabs(actor->GetAngles().z - 1.0f) > 1e-4f, c.m_bTurns) << c.m_fAuto;
    }
    Pad()->setSignal(igInputDevice::kSignalLeftStickX, 0.0f);
}

TEST_F(ActorThinkTest, RegenerationByTeamAndByTheButtonsHeld)
{
    CActor* enemy = Actor("ash_grunt", false);
    CActor* hero = Actor("tavi", true);
    ASSERT_TRUE(enemy && hero);
    // An enemy adds 15 before its scale, whatever its energy use.
    enemy->SetEnergy(0.0f);
    enemy->SetLastEnergyUse(GetGameTime() + 10.0f);
    enemy->UpdateRegeneration();
    EXPECT_FLOAT_EQ(enemy->GetEnergyRegenRate(), 15.0f);
    // Once it switched sides it waits for its energy use like the heroes.
    enemy->SetTeamSwitched(true);
    enemy->UpdateRegeneration();
    EXPECT_FLOAT_EQ(enemy->GetEnergyRegenRate(), 0.0f);
    enemy->SetTeamSwitched(false);
    // A player's hero below its maximum regains max / 60 per second...
    hero->SetMaxEnergy(120.0f);
    hero->SetEnergy(10.0f);
    hero->UpdateRegeneration();
    EXPECT_FLOAT_EQ(hero->GetEnergyRegenRate(), 2.0f);
    // ...except while its pad holds POWER with ATTACK.
    Pad()->setSignal(kSignalA, 1.0f);
    Pad()->setSignal(igInputDevice::kSignalRightTrigger2, 1.0f);
    ASSERT_TRUE(Frame());
    const uint32_t held = GetInput().GetController(0)->GetActionMask();
    if ((held & (1u << 7)) && (held & (1u << 4)))
    {
        hero->UpdateRegeneration();
        EXPECT_FLOAT_EQ(hero->GetEnergyRegenRate(), 0.0f);
    }
    else
        ADD_FAILURE() << "the pad's POWER and ATTACK are not held: " << held;
    Pad()->setSignal(kSignalA, 0.0f);
    Pad()->setSignal(igInputDevice::kSignalRightTrigger2, 0.0f);
}

TEST_F(ActorThinkTest, ADeadActorWithoutADeathNodeEntersDeathgenOnce)
{
    // (The grunt's stats name a death override, which keeps it moving under its node.)
    CActor* actor = Actor("grub_scout", false);
    ASSERT_NE(actor, nullptr);
    actor->SetNoGravity(true); // not airborne
    actor->SetCurrentNode(nullptr);
    ASSERT_NE(actor->GetCurrentNode(), nullptr);
    actor->SetHealth(0.0f);
    actor->DeadThink();
    ASSERT_NE(actor->GetCurrentNode(), nullptr);
    EXPECT_EQ(*actor->GetCurrentNode()->GetName(), GetStandardNodeName(kNodeDeathGen));
    EXPECT_FALSE(actor->IsChangePending());
    const uint32_t attack = actor->GetNodeAttackId();
    actor->DeadThink();
    EXPECT_EQ(actor->GetNodeAttackId(), attack) << "entered once";
}

TEST_F(ActorThinkTest, TheSettleReachesTheActorsDeathCheck)
{
    CActor* actor = Actor("ash_grunt", false);
    ASSERT_NE(actor, nullptr);
    actor->SetHealth(0.0f);
    EXPECT_EQ(actor->GetStateB() & CPhysicalEntity::kBDeathFired, 0);
    static_cast<CGameEntity*>(actor)->OnEvent(ESettle{});
    EXPECT_NE(actor->GetStateB() & CPhysicalEntity::kBDeathFired, 0);
}

TEST_F(ActorThinkTest, TheSticksDeadZoneAndTheDiagonal)
{
    CActor* hero = Actor("tavi", true);
    ASSERT_NE(hero, nullptr);
    const struct
    {
        float m_fX, m_fY, m_fMagnitude;
    } kCases[] = {{0.29f, 0.0f, 0.0f}, {0.31f, 0.0f, 0.31f}, {0.0f, -0.31f, 0.31f}, {1.0f, 1.0f, 1.0f}};
    for (const auto& c : kCases)
    {
        Pad()->setSignal(igInputDevice::kSignalLeftStickX, c.m_fX);
        Pad()->setSignal(igInputDevice::kSignalLeftStickY, c.m_fY);
        ASSERT_TRUE(Frame());
        SActorControl control;
        hero->ReadPlayerControl(control);
        EXPECT_NEAR(control.m_fStick, c.m_fMagnitude, 1e-5f) << c.m_fX << "," << c.m_fY;
        const SVec3& d = control.m_vMoveDir;
        EXPECT_NEAR(d.x * d.x + d.y * d.y,
                    c.m_fMagnitude > 0.0f ? 1.0f
                    : c.m_fX != 0.0f      ? 1.0f
                                          : 0.0f,
                    1e-4f);
    }
    Pad()->setSignal(igInputDevice::kSignalLeftStickX, 0.0f);
    Pad()->setSignal(igInputDevice::kSignalLeftStickY, 0.0f);
}

TEST_F(ActorThinkTest, TheTimeScaleBrakingTurnAndFriction)
{
    CActor* actor = Actor("ash_grunt", false);
    ASSERT_NE(actor, nullptr);
    StatCache& cache = *actor->GetStatCache();
    cache.statusFlags = 0;
    // The stat time scale: 0 leaves dt as it is, 3 counts as 2.
    const struct
    {
        float m_fBonus, m_fScale, m_fFactor;
    } kScales[] = {{0.0f, 0.0f, 1.0f}, {2.0f, 1.0f, 2.0f}, {0.0f, 1.0f, 1.0f}};
    for (const auto& c : kScales)
    {
        cache.physicsBonus = c.m_fBonus;
        cache.physicsScale = c.m_fScale;
        SActorControl first;
        actor->ApplyControl(first);
        const float start = GetGameTime();
        ASSERT_TRUE(RunFor(0.1f));
        SActorControl second;
        actor->ApplyControl(second);
        EXPECT_NEAR(second.m_fDt, (GetGameTime() - start) * c.m_fFactor, 1e-4f) << c.m_fScale;
    }
    cache.physicsBonus = 0.0f;
    cache.physicsScale = 1.0f;

    // A player reversing the stick while faster than 50 along the facing brakes first.
    CActor* hero = Actor("tavi", true);
    ASSERT_NE(hero, nullptr);
    const struct
    {
        float m_fSpeed;
        bool m_bTurns;
    } kTurns[] = {{100.0f, false}, {40.0f, true}};
    for (const auto& c : kTurns)
    {
        hero->SetYaw(0.0f);
        hero->SetVelocity({c.m_fSpeed, 0.0f, 0.0f});
        SActorControl control;
        control.m_fStick = 1.0f;
        control.m_vMoveDir = {-1.0f, 0.0f, 0.0f};
        control.m_fDt = 0.01f;
        hero->UpdateFacing(control);
        EXPECT_EQ(control.m_fStick, 0.0f);
        EXPECT_EQ(std::fabs(hero->GetAngles().z) > 3.0f, c.m_bTurns) << c.m_fSpeed;
    }

    // With no stick a hero the player steers sets its yaw again, wrapped into [-pi, pi] and
    // facing the same way; an AI actor without a target leaves its yaw alone.
    CActor* brute = Actor("ash_grunt", false);
    ASSERT_NE(brute, nullptr);
    brute->SetAiControlled(true);
    const struct
    {
        CActor* m_pActor;
        float m_fYaw, m_fAfter;
    } kIdle[] = {{hero, 7.0f, 7.0f - 2.0f * 3.1415927f}, {hero, -1.0f, -1.0f}, {brute, 7.0f, 7.0f}};
    for (const auto& c : kIdle)
    {
        c.m_pActor->SetAngles({0.0f, 0.0f, c.m_fYaw});
        SActorControl control;
        control.m_fDt = 0.01f;
        c.m_pActor->UpdateFacing(control);
        EXPECT_NEAR(c.m_pActor->GetAngles().z, c.m_fAfter, 1e-4f) << c.m_fYaw;
    }

    // Friction: 8 on a support, the zone's air friction in the air, the 50 floor, the stop.
    const float air = 3.0f;
    GetMap().SetAirFriction(&air);
    const struct
    {
        bool m_bAirborne;
        float m_fSpeed, m_fAfter;
    } kFriction[] = {
        {false, 100.0f, 20.0f}, {true, 100.0f, 70.0f}, {true, 40.0f, 25.0f}, {false, 0.5f, 0.0f}};
    for (const auto& c : kFriction)
    {
        actor->SetNoGravity(!c.m_bAirborne);
        // Off the floor the physics step put it on.
        if (c.m_bAirborne) actor->SetSupport(0);
        actor->SetSlideFriction(0.0f, 0.0f);
        actor->SetSlowedUntil(0.0f);
        actor->SetVelocity({c.m_fSpeed, 0.0f, 0.0f});
        SActorControl control;
        control.m_fDt = 0.1f;
        actor->ApplyMoveFriction(control);
        EXPECT_NEAR(actor->GetVelocity().x, c.m_fAfter, 1e-3f) << c.m_bAirborne << " " << c.m_fSpeed;
    }
}

TEST_F(ActorThinkTest, ANonCombatNodeWaitsForTheChainWindowToClose)
{
    CActor* hero = Actor("tavi", true);
    ASSERT_NE(hero, nullptr);
    CTestNode blow(
        "<FightMove Name='t_window' animenum='ea_attack_light1' startchaintime='0.1' endchaintime='0.8'/>");
    CTestNode walk("<FightMove Name='t_walkon' animenum='ea_idle1' noncombat='true'/>");
    CTestNode next("<FightMove Name='t_next' animenum='ea_attack_light2'/>");
    hero->EnterNode(nullptr, blow.Node(), -1, -1.0f, 0, false, true, -1.0f);
    ASSERT_TRUE(RunFor(0.3f));
    hero->UpdateNodeMotion();
    ASSERT_GT(hero->GetChainEnd(), hero->GetLastAnimTime());
    SActorControl control;
    hero->SetNextNode(walk.Node());
    hero->StartNextNode(control);
    EXPECT_EQ(hero->GetCurrentNode(), blow.Node()) << "the window is still open";
    hero->SetNextNode(next.Node());
    hero->StartNextNode(control);
    EXPECT_EQ(hero->GetCurrentNode(), next.Node());
}

TEST_F(ActorThinkTest, APlayersHeroIsOffScreenASecondAfterLeavingItWithTwoPlayers)
{
    CActor* hero = Actor("tavi", true);
    ASSERT_NE(hero, nullptr);
    const bool firstJoined = GetMultiplayer().IsControllerActive(0);
    // The HUD's join reminder (a popup that holds play input) has had its turn.
    GetGameObject().SetJoinReminder(true);
    const SVec3 far = {50000.0f, 50000.0f, 50000.0f};
    // Kept out of view across the frames that pass the time.
    auto check = [&](float after) {
        EXPECT_TRUE(RunFor(after));
        hero->TeleportTo(far, {0.0f, 0.0f, 0.0f});
        EXPECT_FALSE(GetCamera().ProjectPoint(far, 0.0f, nullptr));
        hero->UpdateOffscreenTimer();
        return hero->IsOffscreen();
    };
    // One player: never.
    ASSERT_LE(GetMultiplayer().GetActivePlayerCount(), 1);
    EXPECT_FALSE(check(0.0f));
    EXPECT_FALSE(check(1.2f));
    GetMultiplayer().CommitPlayer(0);
    GetMultiplayer().CommitPlayer(1);
    ASSERT_EQ(GetMultiplayer().GetActivePlayerCount(), 2);
    EXPECT_FALSE(check(0.0f));
    EXPECT_FALSE(check(0.6f));
    EXPECT_TRUE(check(0.5f));
    // Under "pitfall" the check is off and the timer starts again.
    GetGameObject().SetSpecialMode(s_hPitfall.value());
    EXPECT_FALSE(check(0.0f));
    GetGameObject().SetSpecialMode(0);
    EXPECT_FALSE(check(0.0f));
    EXPECT_FALSE(check(0.6f));
    EXPECT_TRUE(check(0.5f));
    GetMultiplayer().CancelPlayer(1);
    if (!firstJoined) GetMultiplayer().CancelPlayer(0);
}

TEST_F(ActorThinkTest, KnocksTethersTheInvertedStickAndTheDefaultTargetShapeTheControlPass)
{
    CActor* actor = Actor("ash_grunt", false);
    ASSERT_NE(actor, nullptr);
    SCombatState* state = actor->GetCombatState();
    ASSERT_NE(state, nullptr);
    // A running knock-back (bit 2 or 3 with the slowed-until time ahead) takes the airborne
    // control speed away; once the time has passed the stick steers again.
    const struct
    {
        uint8_t m_uBits;
        float m_fSlowedFor;
        bool m_bSteers;
    } kKnocks[] = {{0x04, 1.0f, false}, {0x08, 1.0f, false}, {0x00, 1.0f, true}, {0x04, -1.0f, true}};
    for (const auto& c : kKnocks)
    {
        state->m_uKnockState = c.m_uBits;
        actor->SetSlowedUntil(GetGameTime() + c.m_fSlowedFor);
        EXPECT_EQ(actor->IsKnockRunning(), !c.m_bSteers && c.m_uBits) << int(c.m_uBits) << " " << c.m_fSlowedFor;
        actor->SetNoGravity(false);
        actor->SetSupport(0);
        actor->SetVelocity({0.0f, 0.0f, 0.0f});
        SActorControl control;
        control.m_fStick = 1.0f;
        control.m_vMoveDir = {1.0f, 0.0f, 0.0f};
        control.m_fDt = 0.05f;
        actor->ControlAirborne(control);
        EXPECT_EQ(actor->GetVelocity().x > 1.0f, c.m_bSteers) << int(c.m_uBits) << " " << c.m_fSlowedFor;
    }
    // On a support the knock bits go 0.25 s after the slowed-until time, not before; the
    // dead think clears them 0.5 s after it.
    actor->SetNoGravity(true);
    for (const float slowedAgo : {0.1f, 0.3f})
    {
        state->m_uKnockState = 0x0D;
        actor->SetSlowedUntil(GetGameTime() - slowedAgo);
        SActorControl control;
        actor->ControlSupported(control);
        EXPECT_EQ(state->m_uKnockState, slowedAgo > 0.25f ? 0x01 : 0x0D) << slowedAgo;
    }
    state->m_uKnockState = 0x0C;
    actor->SetSlowedUntil(GetGameTime() - 0.6f);
    actor->SetHealth(0.0f);
    actor->DeadThink();
    EXPECT_EQ(state->m_uKnockState, 0);
    actor->SetHealth(actor->GetMaxHealth());

    // A tethered actor with the tether-stop bit drops its direction and stops; either bit
    // alone leaves the record alone.
    for (const int bits : {0, 1, 2, 3})
    {
        actor->SetState(CActor::kSTethered, bits & 1);
        actor->SetState(CActor::kSTetherStop, bits & 2);
        actor->SetVelocity({50.0f, 0.0f, 0.0f});
        SActorControl control;
        control.m_fStick = 1.0f;
        control.m_vMoveDir = {0.0f, 1.0f, 0.0f};
        actor->ApplyControl(control);
        EXPECT_EQ(control.m_fStick == 0.0f, bits == 3) << bits;
        EXPECT_EQ(control.m_vMoveDir.y == 0.0f, bits == 3) << bits;
    }
    actor->SetState(CActor::kSTethered, false);
    actor->SetState(CActor::kSTetherStop, false);

    // The inverted-stick bit turns the stick's direction round.
    CActor* hero = Actor("tavi", true);
    ASSERT_NE(hero, nullptr);
    Pad()->setSignal(igInputDevice::kSignalLeftStickX, 1.0f);
    ASSERT_TRUE(Frame());
    SActorControl plain, inverted;
    hero->ReadPlayerControl(plain);
    hero->SetState(CActor::kSInvertStick, true);
    hero->ReadPlayerControl(inverted);
    hero->SetState(CActor::kSInvertStick, false);
    Pad()->setSignal(igInputDevice::kSignalLeftStickX, 0.0f);
    ASSERT_GT(plain.m_fStick, 0.0f);
    EXPECT_NEAR(inverted.m_vMoveDir.x, -plain.m_vMoveDir.x, 1e-5f);
    EXPECT_NEAR(inverted.m_vMoveDir.y, -plain.m_vMoveDir.y, 1e-5f);
    // Under "pitfall" the stick pushed forward presses GUARD and does not move the hero.
    Pad()->setSignal(igInputDevice::kSignalLeftStickY, 1.0f);
    ASSERT_TRUE(Frame());
    GetGameObject().SetSpecialMode(s_hPitfall.value());
    SActorControl pitfall;
    hero->ReadPlayerControl(pitfall);
    GetGameObject().SetSpecialMode(0);
    Pad()->setSignal(igInputDevice::kSignalLeftStickY, 0.0f);
    EXPECT_TRUE(pitfall.m_uPressed & (1u << 8));
    EXPECT_EQ(pitfall.m_fStick, 0.0f);

    // An AI actor turns to its target, but the script's default target only while it holds
    // TARGET_LOCK.
    CActor* target = Actor("ash_grunt", false);
    ASSERT_NE(target, nullptr);
    target->TeleportTo({actor->GetOrigin().x, actor->GetOrigin().y + 200.0f, actor->GetOrigin().z},
                       {0.0f, 0.0f, 0.0f});
    actor->SetTargetHandle(target->GetHandle());
    const struct
    {
        bool m_bDefault;
        uint32_t m_uHeld;
        bool m_bTurns;
    } kFacing[] = {{false, 0, true}, {true, 0, false}, {true, 1u << 11, true}};
    for (const auto& c : kFacing)
    {
        GetGameObject().SetDefaultTarget(c.m_bDefault ? actor->GetHandle() : 0);
        actor->SetYaw(0.0f);
        SActorControl control;
        control.m_uHeld = c.m_uHeld;
        actor->UpdateFacing(control);
        EXPECT_EQ(std::fabs(actor->GetAngles().z - 1.5707964f) < 1e-3f, c.m_bTurns) << c.m_bDefault << c.m_uHeld;
    }
    GetGameObject().SetDefaultTarget(0);
}

TEST_F(ActorThinkTest, AThinkRecomputesStaleTalentValues)
{
    CActor* hero = Actor("tavi", true);
    ASSERT_NE(hero, nullptr);
    SCharacterRecord* record = hero->GetStatRecord();
    ASSERT_NE(record, nullptr);
    record->m_uFlagsB = uint8_t(record->m_uFlagsB | kFlagB_TalentValuesStale);
    hero->Think();
    EXPECT_FALSE(record->m_uFlagsB & kFlagB_TalentValuesStale);
    hero->CancelThink();
}

namespace
{
// Effect ids for two test effects, each looping for half a second; counts what plays.
class CStatEffectFx final : public IFxManager
{
  public:
    static constexpr uint32_t kGlow = 71, kWings = 72;
    void PlayEffect(const SFxPlayParams& request) override
    {
        ++m_aiPlayed[request.m_uTemplateId == kGlow ? 0 : request.m_uTemplateId == kWings ? 1 : 2];
    }
    uint32_t AllocPrimitive(const SFxPlayParams& request) override
    {
        PlayEffect(request);
        return 1;
    }
    uint32_t GetEffectId(const char* name, uint32_t) override
    {
        const std::string n(name);
        return n == "fx/t_glow" ? kGlow : n == "fx/t_wings" ? kWings : 0;
    }
    float GetLoopTime(uint32_t, bool) override { return 0.5f; }
    int32_t m_aiPlayed[3] = {};
};
} // namespace

TEST_F(ActorThinkTest, SkinAndFlyingEffectsPlayAndComeBackAfterTheirLoop)
{
    CStatEffectFx fx;
    SetFxManager(&fx);
    CActor* first = Actor("tavi", true);
    ASSERT_NE(first, nullptr);
    SCharacterRecord* record = first->GetStatRecord();
    ASSERT_NE(record, nullptr);
    record->ReleaseStatEffects();
    record->AddStatEffect("fx/t_glow", "", 6, -1, 1, nullptr, false, false);
    record->AddStatEffect("fx/t_wings", "flying", 6, -1, 2, nullptr, false, false);
    // The definition reading takes the "flying" effect.
    CActor* hero = Actor("tavi", true);
    ASSERT_NE(hero, nullptr);
    ASSERT_EQ(hero->GetStatRecord(), record);
    hero->SetInvisible(true);

    // The skin effect plays now and again after its loop; the flying one is not a skin effect.
    hero->StartSkinEffect();
    ASSERT_TRUE(RunFor(0.1f));
    const int32_t glows = fx.m_aiPlayed[0];
    EXPECT_GE(glows, 1);
    ASSERT_TRUE(RunFor(0.5f));
    EXPECT_GT(fx.m_aiPlayed[0], glows);
    EXPECT_EQ(fx.m_aiPlayed[1], 0);

    // Flying, each control pass replays the wings once their loop has run.
    hero->SetFlying(true);
    SActorControl control;
    hero->ControlFly(control);
    EXPECT_EQ(fx.m_aiPlayed[1], 1);
    hero->ControlFly(control);
    EXPECT_EQ(fx.m_aiPlayed[1], 1) << "the loop is still running";
    ASSERT_TRUE(RunFor(0.55f));
    hero->ControlFly(control);
    EXPECT_EQ(fx.m_aiPlayed[1], 2);
    hero->SetFlying(false);
    record->ReleaseStatEffects();
    SetFxManager(nullptr);
}
