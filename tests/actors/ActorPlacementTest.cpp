// Placement and facing (the "pitfall" snap, the placed facing, stopping, timed moves, the
// recent attacker, effects), bone positions with their carrier, the taunt queue and the
// team rules and AI switches of actors.
#include <cmath>

#include "game/SharedConstants.h"
#include "ActorTestSupport.h"
#include "NodeTestSupport.h"
#include "combat/nodes/CombatNode.h"
#include "fx/FxManager.h"
#include "actors/ActorTeam.h"
#include "characters/CharacterRecord.h"
#include "ai/ActorAIDecision.h"
#include "ai/IAI.h"
#include "entities/ActionEntity.h"
#include "entities/World.h"
#include "entities/kinds/DoorEnt.h"
#include "game/options/Options.h"
#include "game/session/GameObject.h"
#include "gap/Math.h"
#include "render/Model.h"
#include "render/TestTransform.h"
#include "ui/hud/Hud.h"

namespace
{
// A model whose bones all share one transform, or none.
class CBoneModel final : public IModel
{
  public:
    bool IsPlaced() const override { return false; }
    const SModelPolicyBase& GetPolicy() const override { return GetRigidModelPolicy(); }
    // The transform is handed out by address, so a test moves the whole model by writing to
    // m_transform.m_matrix.
    IModelTransform* GetTransform() override { return &m_transform; }
    bool HasSceneComponent() const override { return false; }
    void SetBounds(const SVec3&, const SVec3&) override {}
    void GetHullBounds(SVec3& lo, SVec3& hi) const override { lo = hi = {0.0f, 0.0f, 0.0f}; }
    void GetBounds(SVec3& lo, SVec3& hi) const override { lo = hi = {0.0f, 0.0f, 0.0f}; }
    // The bone number is ignored, so bone 3 and bone 7 give the same matrix. With m_bHasBones off,
    // `out` is left as it was, which the missing-bone check needs in order to tell an untouched
    // position from a written one.
    bool GetBoneTransform(int32_t, Gap::Math::igMatrix44f& out) const override
    {
        if (!m_bHasBones) return false;
        out = m_bone;
        return true;
    }
    bool AttachToBone(int32_t, IModel*, const char*) override { return false; }
    uint8_t IsOnBone() const override { return 0; }
    bool Detach() override { return false; }
    void SetShaderFx(int32_t) override {}
    void ClearShaderFx(int32_t) override {}
    void ClearAllShaderFx() override {}
    bool HasShaderFx(int32_t) const override { return false; }
    void SetColor(float, float, float) override {}
    void SetAlpha(float) override {}

    // Turned off by a test to act as a model that lacks the bone asked for.
    bool m_bHasBones = true;
    Gap::Math::igMatrix44f m_bone;
    CTestTransform m_transform;
};

// The shared fixture for the tests below. It adds one helper that puts a quiet grunt at a chosen
// spot.
class ActorPlacementTest : public ActorTest
{
  protected:
    // Returns null when the spawn fails. The failure is recorded with EXPECT_NE because
    // googletest's ASSERT macros need a function returning void, so callers assert on the result
    // themselves.
    CActor* Grunt(const SVec3& at)
    {
        CActor* actor = Spawn({{"character", "ash_grunt"}});
        EXPECT_NE(actor, nullptr);
        if (!actor) return nullptr;
        // The pending think is dropped before the actor is placed, so that it does not run later
        // in a test that lets time pass.
        actor->CancelThink();
        actor->TeleportTo(at, {0.0f, 0.0f, 0.0f});
        return actor;
    }
};

// Turns the angles back into a unit vector, so the checks compare directions and need not care how
// an angle was wrapped.
SVec3 Facing(const CActor& actor)
{
    return AnglesToDirection(actor.GetAngles());
}
} // namespace

// Runs as one sequence on a single grunt: the mode, the gravity flag and the angles set by one
// block carry into the next unless they are put back.
TEST_F(ActorPlacementTest, FacingStoppingAndTimedMoves)
{
    CActor* actor = Grunt({0.0f, -460.0f, 0.0f});
    ASSERT_NE(actor, nullptr);
    CGame& game = GetGameObject();
    struct SCase
    {
        bool m_bPitfall;
        SVec3 m_vFace;
        SVec3 m_vFaced;
    };
    // With the snap on, a facing with some y goes wholly to the y axis and keeps its sign, even
    // when x is larger: (1, 0.2) becomes (0, 1). A facing with no y stays on x. With it off the
    // vector is merely normalised: the length of (1, 0.2) is 1.0198, giving (0.98058, 0.19612).
    const SCase cases[] = {
        {true, {1.0f, 0.2f, 0.0f}, {0.0f, 1.0f, 0.0f}},
        {true, {0.3f, -1.0f, 0.0f}, {0.0f, -1.0f, 0.0f}},
        {true, {1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}},
        {false, {1.0f, 0.2f, 0.0f}, {0.98058f, 0.19612f, 0.0f}},
    };
    for (const SCase& c : cases)
    {
        // Mode 0 turns the snap off, so the last case shows the plain facing.
        game.SetSpecialMode(c.m_bPitfall ? s_hPitfall.value() : 0u);
        actor->SetAngles(DirectionToAngles(c.m_vFace));
        const SVec3 d = Facing(*actor);
        EXPECT_NEAR(d.x, c.m_vFaced.x, 1e-4f) << c.m_bPitfall;
        EXPECT_NEAR(d.y, c.m_vFaced.y, 1e-4f) << c.m_bPitfall;
    }
    // The "pitfall" snap leaves an actor with entity flag 2 alone.
    game.SetSpecialMode(s_hPitfall.value());
    actor->SetNoGravity(true);
    actor->SetAngles(DirectionToAngles({1.0f, 0.2f, 0.0f}));
    EXPECT_NEAR(Facing(*actor).x, 0.98058f, 1e-4f);
    // Gravity has to be back on here, because the first StopMotion check below expects the fall of
    // -30 to survive.
    actor->SetNoGravity(false);
    // The mode is cleared so that the model-angle checks below work with unsnapped angles.
    game.SetSpecialMode(0);

    // A small facing change is placed at once; a large one waits for the model to catch up.
    actor->SetAnglesNow({0.0f, 0.0f, 0.0f});
    // From 0 to 0.05 rad is small enough for the model to follow within the call, so it can be
    // read back with no frame run in between.
    actor->SetAngles({0.0f, 0.0f, 0.05f});
    SVec3 placed;
    actor->GetModelAngles(placed);
    EXPECT_EQ(placed.z, 0.05f);
    // From 0.05 to 1.0 is a turn of 0.95 rad. The model still reads 0.05 straight after the call,
    // although the actor has been given the new angles.
    actor->SetAngles({0.0f, 0.0f, 1.0f});
    actor->GetModelAngles(placed);
    EXPECT_EQ(placed.z, 0.05f);

    // Stopping keeps a fall, but not with entity flag 2.
    actor->SetVelocity({10.0f, 5.0f, -30.0f});
    actor->SetAngularVelocity({1.0f, 1.0f, 1.0f});
    // The sideways speed and the spin go to zero while z stays at -30.
    actor->StopMotion();
    EXPECT_EQ(actor->GetVelocity().x, 0.0f);
    EXPECT_EQ(actor->GetVelocity().y, 0.0f);
    EXPECT_EQ(actor->GetVelocity().z, -30.0f);
    EXPECT_EQ(actor->GetAngularVelocity().z, 0.0f);
    actor->SetNoGravity(true);
    actor->SetVelocity({10.0f, 5.0f, -30.0f});
    actor->StopMotion();
    EXPECT_EQ(actor->GetVelocity().z, 0.0f);

    // A 2 s move sets the velocity and is due again 2 s on; a 0 s move places at once.
    CActor* entity = Grunt({0.0f, -400.0f, 0.0f});
    ASSERT_NE(entity, nullptr);
    entity->SetNoGravity(true);
    // 100 units in 2 s gives a velocity of 50 along x and none along y.
    entity->MoveOverTime({100.0f, -400.0f, 0.0f}, 2.0f, "", 1.0f);
    EXPECT_NEAR(entity->GetVelocity().x, 50.0f, 1e-4f);
    EXPECT_EQ(entity->GetVelocity().y, 0.0f);
    EXPECT_TRUE(entity->IsMoveScheduled());
    // The extra 0.1 s takes the run past the due time at 2 s, so the schedule must be cleared by
    // then.
    ASSERT_TRUE(RunFor(2.1f));
    EXPECT_FALSE(entity->IsMoveScheduled());
    // With no duration there is no speed to work out. The origin is checked without running a
    // frame, which shows that the move took place inside the call.
    entity->MoveOverTime({-40.0f, -400.0f, 0.0f}, 0.0f, "", 1.0f);
    EXPECT_EQ(entity->GetOrigin().x, -40.0f);
}

TEST_F(ActorPlacementTest, TheRecentAttackerAndEffectsAtTheActor)
{
    CActor* actor = Grunt({0.0f, -460.0f, 0.0f});
    CActor* attacker = Grunt({60.0f, -460.0f, 0.0f});
    ASSERT_TRUE(actor && attacker);
    // The last hit: the thrown attack, live until now.
    const float start = GameSeconds();
    actor->GetThrownAttack().m_attack.hAttacker = attacker->GetHandle();
    actor->GetThrownAttack().m_fUntil = start;
    uint32_t recent = 0;
    // The 3 s window counts from m_fUntil, which equals start: 2.9 s later the attacker is still
    // reported, and at 3.05 s the answer is the empty handle.
    ASSERT_TRUE(RunUntil(start + 2.9f));
    EXPECT_EQ(actor->GetRecentAttacker(recent, 3.0f), attacker->GetHandle());
    ASSERT_TRUE(RunUntil(start + 3.05f));
    EXPECT_EQ(actor->GetRecentAttacker(recent, 3.0f), 0u);

    // No effect plays while the effects bit is clear, and no handle is reported.
    actor->SetState(CActor::kSEventReady, false);
    // Starts at 77 so that the 0 checked afterwards can only have been written by the call.
    uint32_t handle = 77;
    EXPECT_EQ(actor->PlayEffect(1, uint32_t(-1), "", nullptr, nullptr, 0, &handle, nullptr, -1, nullptr, 0.0f, 1.0f),
              0u);
    EXPECT_EQ(handle, 0u);
}

TEST_F(ActorPlacementTest, BonePositionsComeFromTheModelAndTheCarrier)
{
    CActor* actor = Grunt({10.0f, -460.0f, 0.0f});
    ASSERT_NE(actor, nullptr);
    // Hidden: false, with the origin.
    actor->SetEntityFlag(kFlagInView, false);
    SVec3 position = {1.0f, 2.0f, 3.0f}, direction;
    // Here false still comes with a written position, the actor's origin (10, -460). This differs
    // from the missing-bone case below, where false leaves the position alone.
    EXPECT_FALSE(actor->GetBonePosition(3, position, false, false));
    EXPECT_EQ(position.x, 10.0f);
    EXPECT_EQ(position.y, -460.0f);
    // The actor must be in view again, or the bone reads below would stop at the origin and never
    // show the model's bone.
    actor->SetEntityFlag(kFlagInView, true);

    CBoneModel model;
    IModel* const before = actor->GetModel();
    *actor->GetModelRef() = &model;
    // The model stands at x = 100 while the actor's origin is at x = 10, so a result near 100
    // proves that the bone was carried by the model's transform.
    model.m_transform.m_matrix.makeTranslation({100.0f, 0.0f, 0.0f});
    // A missing bone leaves the position untouched.
    model.m_bHasBones = false;
    position = {1.0f, 2.0f, 3.0f};
    EXPECT_FALSE(actor->GetBonePositionAndDirection(3, position, direction, false, false));
    EXPECT_EQ(position.x, 1.0f);
    // A bone: its translation carried by the model, its first axis as the direction.
    model.m_bHasBones = true;
    // A quarter turn about z takes the first axis from (1, 0, 0) to (0, 1, 0), hence direction.y =
    // 1. The bone's own offset (0, 0, 50), carried by the model, ends at (100, 0, 50).
    model.m_bone.makeEulerRotation(0.0f, 0.0f, kPi / 2);
    model.m_bone.setTranslation({0.0f, 0.0f, 50.0f});
    ASSERT_TRUE(actor->GetBonePositionAndDirection(3, position, direction, false, false));
    EXPECT_NEAR(position.x, 100.0f, 1e-4f);
    EXPECT_NEAR(position.z, 50.0f, 1e-4f);
    EXPECT_NEAR(direction.y, 1.0f, 1e-4f);
    SVec3 angles;
    // This form gives angles in place of a direction, and the same quarter turn reads back as a
    // yaw of pi/2.
    ASSERT_TRUE(actor->GetBonePositionAlt(3, position, angles, false, false));
    EXPECT_NEAR(angles.z, kPi / 2, 1e-4f);
    // A zero-scale bone: the position is written, the direction is not finite.
    model.m_bone.makeIdentity();
    // With the diagonal at zero the first axis has no length, so it cannot be normalised. The
    // translation is set separately and stays valid.
    model.m_bone.m[0][0] = model.m_bone.m[1][1] = model.m_bone.m[2][2] = 0.0f;
    model.m_bone.setTranslation({0.0f, 7.0f, 0.0f});
    // False does not mean that nothing was written here: y is already 7 when the direction turns
    // out unusable.
    EXPECT_FALSE(actor->GetBonePositionAndDirection(3, position, direction, false, false));
    EXPECT_NEAR(position.y, 7.0f, 1e-4f);
    EXPECT_FALSE(std::isfinite(direction.x));
    EXPECT_FALSE(actor->GetBonePositionAlt(3, position, angles, false, false));

    // A carrier with index -1 gives the carrier's model transform; no carrier, none.
    Gap::Math::igMatrix44f carried;
    EXPECT_FALSE(actor->GetCarrierTransform(carried, false, false));
    CActor* carrier = Grunt({-200.0f, -460.0f, 0.0f});
    ASSERT_NE(carrier, nullptr);
    CBoneModel carrierModel;
    IModel* const carrierBefore = carrier->GetModel();
    *carrier->GetModelRef() = &carrierModel;
    if (actor->AttachToCarrier(carrier->GetHandle(), -1, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, "", false))
    {
        EXPECT_EQ(actor->GetCarrier(), carrier->GetHandle());
        ASSERT_TRUE(actor->GetCarrierTransform(carried, false, false));
        Gap::Math::igMatrix44f expected;
        // The expected value is read from the carrier itself, so the check does not depend on
        // where its model happens to stand.
        carrier->GetModelTransform(expected);
        EXPECT_EQ(carried.getTranslation().x, expected.getTranslation().x);
        actor->DetachFromCarrier();
        EXPECT_EQ(actor->GetCarrier(), 0u);
        EXPECT_EQ(actor->GetCarrierIndex(), -1);
    }
    *carrier->GetModelRef() = carrierBefore;
    *actor->GetModelRef() = before;
}

TEST_F(ActorPlacementTest, TheTauntQueueKeepsTheThreeNewestLivingTaunters)
{
    // The queue is reached through free functions and not through the fixture, so it is emptied
    // first to keep earlier entries out of the counts.
    ResetAttackQueue();
    CActor* taunters[4] = {};
    for (int i = 0; i < 4; ++i)
    {
        taunters[i] = Grunt({float(i) * 40.0f, -460.0f, 0.0f});
        ASSERT_NE(taunters[i], nullptr);
    }
    for (CActor* t : taunters)
        QueueAttacker(t->GetHandle(), 5.0f);
    // Four are queued but three are kept: taunter 0, the oldest, falls out, and the newest,
    // taunter 3, is the current one.
    EXPECT_EQ(GetTauntCount(), 3);
    EXPECT_EQ(GetCurrentTaunter(), taunters[3]->GetHandle());
    // A dead taunter is skipped and removed.
    taunters[3]->Kill();
    // With taunter 3 dead the next newest is 2, and the two entries left are 1 and 2.
    EXPECT_EQ(GetCurrentTaunter(), taunters[2]->GetHandle());
    EXPECT_EQ(GetTauntCount(), 2);
    // The same one 2 s later only extends its time: one entry, 7 s after the first.
    ResetAttackQueue();
    const float start = GameSeconds();
    QueueAttacker(taunters[0]->GetHandle(), 5.0f);
    ASSERT_TRUE(RunUntil(start + 2.0f));
    // Queued again at start + 2 for 5 s, the entry now runs to start + 7. The first call alone
    // would have ended at start + 5, so still being current at 6.5 proves the extension, and at
    // 7.3 it is gone.
    QueueAttacker(taunters[0]->GetHandle(), 5.0f);
    EXPECT_EQ(GetTauntCount(), 1);
    ASSERT_TRUE(RunUntil(start + 6.5f));
    EXPECT_EQ(GetCurrentTaunter(), taunters[0]->GetHandle());
    ASSERT_TRUE(RunUntil(start + 7.3f));
    EXPECT_EQ(GetCurrentTaunter(), 0u);
    EXPECT_EQ(GetTauntCount(), 0);
    // The zone's team-order cooldowns start at -1.
    TeamOrderCooldown(2) = 4.0f;
    // The cooldown was set to 4 just before, through the returned reference, so reading -1 shows
    // that the reset really wrote it.
    ResetTeamOrderCooldowns();
    EXPECT_EQ(TeamOrderCooldown(2), -1.0f);
}

TEST_F(ActorPlacementTest, TeamRulesAndAiSwitches)
{
    CActor* hero = Spawn({{"character", "tavi"}, {"team", "hero"}});
    CActor* mate = Spawn({{"character", "tavi"}, {"team", "hero"}});
    CActor* enemy = Grunt({0.0f, -460.0f, 0.0f});
    CActor* neutral = Grunt({40.0f, -460.0f, 0.0f});
    ASSERT_TRUE(hero && mate && enemy && neutral);
    enemy->SetTeam(kFlagTeamEnemy);
    neutral->SetTeam(kFlagTeamNone);
    SGameSwitches& switches = GetGameSwitches();
    struct SCase
    {
        CActor* m_pFrom;
        CActor* m_pTo;
        bool m_bSwitched;
        bool m_bFriendlyFire;
        bool m_bHarms;
    };
    // Columns are from, to, switched, friendly fire and the expected answer. Hero against hero
    // changes with friendly fire alone. A neutral actor neither harms nor is harmed, not even by a
    // switched enemy.
    const SCase cases[] = {
        {hero, mate, false, false, false}, {hero, mate, false, true, true},    {enemy, hero, false, false, true},
        {hero, neutral, false, false, false}, {neutral, hero, false, false, false},
        // A switched enemy counts as a hero and harms its former team-mates.
        {enemy, hero, true, false, false},    {enemy, neutral, true, false, false},
    };
    for (const SCase& c : cases)
    {
        c.m_pFrom->SetTeamSwitched(c.m_bSwitched);
        switches.bFriendlyFire = c.m_bFriendlyFire;
        // The loop variable is a reference into the array, so subtracting the array's start gives
        // the index of the failing case.
        EXPECT_EQ(c.m_pFrom->CanHarm(c.m_pTo), c.m_bHarms) << (&c - cases);
        // Undone after each case because the same actors appear in several rows, and a switch left
        // on would change the next answer.
        c.m_pFrom->SetTeamSwitched(false);
    }
    // Friendly fire must be off here, so that harm between the two enemies can come from the team
    // switch and from nothing else.
    switches.bFriendlyFire = false;
    enemy->SetTeamSwitched(true);
    CActor* otherEnemy = Grunt({80.0f, -460.0f, 0.0f});
    ASSERT_NE(otherEnemy, nullptr);
    otherEnemy->SetTeam(kFlagTeamEnemy);
    EXPECT_TRUE(enemy->CanHarm(otherEnemy));
    enemy->SetTeamSwitched(false);
    // A null target is a valid question and is answered with false.
    EXPECT_FALSE(hero->CanHarm(nullptr));
    // SetTeam clears the other team bits and the switch.
    enemy->SetTeamSwitched(true);
    enemy->SetTeam(kFlagTeamAltEnemy);
    EXPECT_FALSE(enemy->TestFlag(kFlagTeamEnemy));
    EXPECT_TRUE(enemy->TestFlag(kFlagTeamAltEnemy));
    EXPECT_FALSE(enemy->TestFlag(kFlagTeamSwitched));

    // The victim link: an actor takes the attacker and the best score, a non-actor only
    // the link, the empty handle clears it.
    CEntity* crate = SpawnEntity("player_start", "crate", {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 0);
    ASSERT_NE(crate, nullptr);
    hero->SetVictim(crate->GetHandle());
    EXPECT_EQ(hero->GetVictim(), crate->GetHandle());
    EXPECT_EQ(hero->GetBestScoreHandle(), 0u);
    ASSERT_TRUE(RunFor(0.1f));
    hero->SetVictim(enemy->GetHandle());
    EXPECT_EQ(enemy->GetAttacker(), hero->GetHandle());
    EXPECT_EQ(enemy->GetVictimState(), 2);
    EXPECT_EQ(hero->GetBestScoreHandle(), enemy->GetHandle());
    hero->SetVictim(0);
    EXPECT_EQ(hero->GetVictim(), 0u);

    // No target: nothing for a dead actor; otherwise the brain stays on.
    ASSERT_NE(GetActorAIDecision(enemy->GetBrain()), nullptr);
    GetAi().SetBrainActive(enemy->GetBrain(), false);
    enemy->SetNoTarget(true);
    EXPECT_EQ(GetActorAIDecision(enemy->GetBrain())->mActivity, 0u);
    // Both the may-target bit and the flagged form's mode bit follow the switch.
    for (const bool on : {false, true})
    {
        // No-target was left on by the check above, so starting with false makes both passes a
        // real change of the switch.
        enemy->SetNoTarget(on);
        EXPECT_EQ(GetAi().CanBrainTarget(enemy->GetBrain()), !on);
        EXPECT_EQ((GetActorAIDecision(enemy->GetBrain())->mModeFlags & 1u) != 0, !on);
    }
    neutral->Kill();
    // The velocity of 5 is a marker: it is set after the death, and finding it unchanged shows
    // that SetNoTarget did not stop the dead actor.
    neutral->SetVelocity({5.0f, 0.0f, 0.0f});
    neutral->SetNoTarget(true);
    EXPECT_EQ(neutral->GetVelocity().x, 5.0f);

    // Flight: an AI actor flies without a sound or a start stamp.
    enemy->SetFlying(true, true);
    EXPECT_TRUE(enemy->IsFlying());
    EXPECT_EQ(enemy->GetFlightStart(), 0.0f);
    hero->TakePlayerControl(0);
    hero->SetFlying(true, true);
    // An exact comparison works because no frame runs between the call and the check, so the game
    // time has not moved.
    EXPECT_EQ(hero->GetFlightStart(), GameSeconds());
}

TEST_F(ActorPlacementTest, ReputationAndRewardTexts)
{
    COptions& options = GetOptions();
    options.SetSwitch(COptions::kDisplayDamage, true);
    struct SCase
    {
        int32_t m_iAmount;
        const char* m_pPrefix;
    };
    for (const SCase& c : {SCase{12, "+12 "}, SCase{0, "0 "}, SCase{-3, "-3 "}})
    {
        ShowReputationGain(c.m_iAmount);
        // rfind with position 0 can match at the very start alone, so this is a starts-with test.
        // The space that ends the prefix stops "+12 " from matching a longer number such as
        // "+120". A plus sign is expected for gains above zero and not for 0.
        EXPECT_EQ(std::string(GetHud().GetNewestMessageText()).rfind(c.m_pPrefix, 0), 0u)
            << GetHud().GetNewestMessageText();
    }
    options.SetSwitch(COptions::kDisplayDamage, false);
    // The newest message id is compared before and after, so an unchanged id means that no text
    // was added while the switch is off.
    const int32_t texts = GetHud().GetLastMessageId();
    ShowReputationGain(5);
    EXPECT_EQ(GetHud().GetLastMessageId(), texts);
    // No actor behind the handle: every hero frame shows the reward.
    const int32_t shown = GetHud().GetFrames().heroes[3].reward;
    ShowHudReward(40, 0, 9);
    EXPECT_EQ(GetHud().GetFrames().heroes[3].reward, shown + 40);
    EXPECT_FLOAT_EQ(GetHud().GetFrames().heroes[3].rewardTime, GetHud().GetGameTime());
}

TEST_F(ActorPlacementTest, NodeStampsThrownHitsStealthSeersAndSmallHelpers)
{
    CActor* grunt = Grunt({0.0f, -460.0f, 0.0f});
    ASSERT_NE(grunt, nullptr);
    CCombatNode* idle = grunt->FindNode("idle");
    ASSERT_NE(idle, nullptr);
    // A null node means "idle", stamped with the game time.
    ASSERT_TRUE(RunFor(0.2f));
    // Time has run since the spawn, so a start time equal to the present game time must come from
    // this call.
    grunt->SetCurrentNode(nullptr);
    EXPECT_EQ(grunt->GetCurrentNode(), idle);
    EXPECT_EQ(grunt->GetNodeStartTime(), GameSeconds());
    ASSERT_TRUE(RunFor(0.2f));
    grunt->StartConversationNode();
    EXPECT_EQ(grunt->GetConversationStart(), GameSeconds());
    EXPECT_EQ(grunt->GetConversationCount(), 0);

    // The thrown actor's position is predicted from its flight sample, once.
    SVec3 at = {1.0f, 2.0f, 3.0f};
    // Without a flight sample the answer is false and the caller's position is not touched.
    EXPECT_FALSE(grunt->ConsumeHitFlag(at));
    EXPECT_EQ(at.x, 1.0f);
    // Sampled at (0, -460, 10) with velocity (100, 0, -20). After 0.5 s the straight-line
    // prediction is x = 50 and z = 10 - 10 = 0. The tolerances leave room for the run ending
    // slightly late: 2 units along x is 0.02 s of flight.
    grunt->SetThrownFlight({0.0f, -460.0f, 10.0f}, {100.0f, 0.0f, -20.0f});
    ASSERT_TRUE(RunFor(0.5f));
    ASSERT_TRUE(grunt->ConsumeHitFlag(at));
    const float t = 0.5f;
    EXPECT_NEAR(at.x, 100.0f * t, 2.0f);
    EXPECT_NEAR(at.z, 10.0f - 20.0f * t, 0.5f);
    EXPECT_FALSE(grunt->ConsumeHitFlag(at));

    // Stealth seers: an AI hero is handed out, a player's hero makes the answer true.
    CActor* hero = Spawn({{"character", "tavi"}, {"team", "hero"}});
    ASSERT_NE(hero, nullptr);
    SCharacterRecord* record = hero->GetStatRecord();
    ASSERT_NE(record, nullptr);
    // The flags are saved because the record is changed for the checks below, and they are put
    // back before the record is used again.
    const uint32_t flags = record->m_uFlagsA;
    CActor* seer = nullptr;
    EXPECT_FALSE(FindStealthSeers(seer));
    EXPECT_EQ(seer, nullptr);
    record->m_uFlagsA |= kFlagA_SeeStealthed;
    // False with a seer filled in is a result of its own, so a caller has to look at both the
    // answer and the pointer.
    EXPECT_FALSE(FindStealthSeers(seer));
    EXPECT_EQ(seer, hero);
    hero->TakePlayerControl(0);
    // Cleared so that a null after the call shows that the hero under player control was not
    // handed out.
    seer = nullptr;
    EXPECT_TRUE(FindStealthSeers(seer));
    EXPECT_EQ(seer, nullptr);
    record->m_uFlagsA = flags;

    EXPECT_TRUE(IsPlayableRecord(record));
    EXPECT_FALSE(IsPlayableRecord(grunt->GetStatRecord()));
    EXPECT_FALSE(IsPlayableRecord(nullptr));
    CEntity* door = GetWorld()->FindEntityByName("use_door_1");
    ASSERT_NE(door, nullptr);
    // The cast brings both pointers to the same base type for the comparison.
    EXPECT_EQ(static_cast<CEntity*>(AsDoorEntityByHandle(door->GetHandle())), door);
    EXPECT_EQ(AsDoorEntity(grunt), nullptr);
    EXPECT_EQ(AsDoorEntityByHandle(0), nullptr);
    // Room for 19 characters and the terminator: the 24-character name is cut after "twenty-fi",
    // and the result still ends in a zero.
    char text[20];
    CopyText20(text, "a name of twenty-five ch");
    EXPECT_STREQ(text, "a name of twenty-fi");
    // A null source empties the buffer, so the cut name from the call before must be gone.
    CopyText20(text, nullptr);
    EXPECT_STREQ(text, "");
}

namespace
{
// An effects manager that plays nothing and keeps a copy of the newest request, so a test can read
// where an effect was meant to start and which way it faced.
class CLastEffect final : public IFxManager
{
  public:
    void PlayEffect(const SFxPlayParams& request) override
    {
        m_last = request;
    }
    // Takes the same path as PlayEffect, so a request is recorded whichever of the two calls
    // delivers it, and hands back a nonzero handle.
    uint32_t AllocPrimitive(const SFxPlayParams& request) override
    {
        PlayEffect(request);
        return 1;
    }
    SFxPlayParams m_last = {};
};
} // namespace

TEST_F(ActorPlacementTest, ANodesEffectAtABoneStartsThereAndFacesAlongIt)
{
    CActor* actor = Grunt({10.0f, -460.0f, 0.0f});
    ASSERT_NE(actor, nullptr);
    // The actor must be in view, since a hidden one reports its origin in place of the bone.
    actor->SetEntityFlag(kFlagInView, true);
    CBoneModel model;
    IModel* const before = actor->GetModel();
    *actor->GetModelRef() = &model;
    model.m_transform.m_matrix.makeTranslation({100.0f, 0.0f, 0.0f});
    model.m_bone.makeEulerRotation(0.0f, 0.0f, kPi / 2);
    model.m_bone.setTranslation({0.0f, 0.0f, 50.0f});
    CLastEffect fx;
    SetFxManager(&fx);
    CTestNode node("<FightMove Name='t_fx' animenum='ea_idle1'/>");
    const SVec3 given = {1.0f, 2.0f, 3.0f};
    // Bone 3 starts at the carried bone (100, 0, 50) and faces +y from its quarter turn. Bone -1
    // uses the actor's origin, x = 10 and not the model's 100, and the actor's own facing. A given
    // position replaces the place, while the direction still comes from the bone.
    const struct
    {
        int32_t m_iBone;
        const SVec3* m_pPosition;
        SVec3 m_vAt, m_vTowards;
    } cases[] = {
        {3, nullptr, {100.0f, 0.0f, 50.0f}, {0.0f, 1.0f, 0.0f}},
        {-1, nullptr, {10.0f, -460.0f, 0.0f}, {1.0f, 0.0f, 0.0f}},
        {3, &given, given, {0.0f, 1.0f, 0.0f}},
    };
    for (const auto& c : cases)
    {
        // Zero angles face +x, which is what the bone -1 case expects as its direction. Setting
        // them in each pass keeps one case from depending on another.
        actor->SetAngles({0.0f, 0.0f, 0.0f});
        ASSERT_EQ(node.Node()->SpawnEffect(actor, 5, c.m_iBone, nullptr, c.m_pPosition, nullptr, 0, 0.0f, 0, -1,
                                           nullptr, 0.0f, 1.0f),
                  0u)
            << "a play keeps no handle";
        EXPECT_NEAR(fx.m_last.m_vPosition.x, c.m_vAt.x, 1e-3f) << c.m_iBone;
        EXPECT_NEAR(fx.m_last.m_vPosition.z, c.m_vAt.z, 1e-3f) << c.m_iBone;
        EXPECT_NEAR(fx.m_last.m_vDirection.x, c.m_vTowards.x, 1e-4f) << c.m_iBone;
        EXPECT_NEAR(fx.m_last.m_vDirection.y, c.m_vTowards.y, 1e-4f) << c.m_iBone;
    }
    // The manager is a local of this test, so it is taken out before it goes out of scope.
    SetFxManager(nullptr);
    *actor->GetModelRef() = before;
}
