// The actor's events: reschedule and unless-pending proxies, the shared team update, the
// damage flash, the resurrection of a player's hero and the claw events.
#include "ai/IAI.h"
#include "ActorTestSupport.h"
#include "SoundTestSupport.h"
#include "entities/World.h"
#include "render/Model.h"
#include "render/RigidAnim.h"
#include "core/HandleStr.h"
#include "entities/Scheduler.h"
#include "game/SharedConstants.h"
#include "game/map/Map.h"
#include "game/session/Game.h"
#include "game/session/GameObject.h"
#include "render/ModelIGB.h"

namespace
{
int32_t Queued()
{
    return GetScheduler()->GetQueuedCount();
}
} // namespace

TEST_F(ActorTest, ARescheduledThinkQueuesOnlyWhenItsTimeChangesAndOnlyTheLatestRuns)
{
    CActor* actor = Spawn({{"character", "ash_grunt"}});
    ASSERT_NE(actor, nullptr);
    actor->CancelThink();
    int32_t before = Queued();
    EXPECT_TRUE(actor->ScheduleThink(0.1f));
    EXPECT_FALSE(actor->ScheduleThink(0.1f)); // same instant, same due time
    EXPECT_EQ(Queued(), before + 1);

    before = Queued();
    EXPECT_TRUE(actor->ScheduleThink(0.001f));
    EXPECT_EQ(Queued(), before + 1);
    // The 0.001 think runs and queues the next itself (every pass while the actor is in
    // view); the stale 0.1 record runs nothing of its own.
    const uint32_t thinks = actor->GetThinkCount();
    ASSERT_TRUE(RunFor(0.05f));
    EXPECT_GT(actor->GetThinkCount(), thinks);
    EXPECT_TRUE(actor->IsThinkPending());
    ASSERT_TRUE(RunFor(0.07f));
    EXPECT_GE(actor->GetThinkCount(), thinks + 2);

    // A delay the scheduler refuses leaves the think in force.
    ASSERT_TRUE(actor->IsThinkPending());
    before = Queued();
    EXPECT_FALSE(actor->ScheduleThink(2000.0f));
    EXPECT_TRUE(actor->IsThinkPending());
    EXPECT_EQ(Queued(), before);
    ASSERT_TRUE(RunFor(0.3f));
    EXPECT_GT(actor->GetThinkCount(), thinks + 2);
}

TEST_F(ActorTest, APendingLevelUpEffectIsNotQueuedAgain)
{
    CActor* actor = Spawn({{"character", "ash_grunt"}});
    ASSERT_NE(actor, nullptr);
    EXPECT_TRUE(actor->ScheduleLevelUpEffect(0.05f));
    EXPECT_FALSE(actor->ScheduleLevelUpEffect(0.05f));
    ASSERT_TRUE(RunFor(0.1f));
    EXPECT_FALSE(actor->IsLevelUpPending());
    EXPECT_TRUE(actor->ScheduleLevelUpEffect(0.05f));
    // A refused delay leaves nothing pending, so the next request queues.
    CActor* other = Spawn({{"character", "ash_grunt"}});
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(other->ScheduleLevelUpEffect(-1.0f));
    EXPECT_FALSE(other->IsLevelUpPending());
    EXPECT_TRUE(other->ScheduleLevelUpEffect(0.0f));
}

TEST_F(ActorTest, TwoHeroesAskingForTheTeamUpdateInOneFrameQueueOne)
{
    CGame& game = GetGameObject();
    game.ClearHeroes();
    game.ChangeActivatingHero(0, handle_str<0>("tavi"));
    game.ChangeActivatingHero(1, handle_str<0>("brannoc"));
    ASSERT_TRUE(RunFor(0.05f));
    const uint32_t updates = CActor::GetTeamUpdateCount();
    CActor* tavi = game.CreateHero("tavi", 0);
    CActor* brannoc = game.CreateHero("brannoc", 1);
    ASSERT_TRUE(tavi && brannoc);
    EXPECT_TRUE(CActor::IsTeamUpdatePending());
    EXPECT_FALSE(tavi->ScheduleTeamPowerupUpdate(0.0f));
    EXPECT_FALSE(brannoc->ScheduleTeamPowerupUpdate(0.0f));
    ASSERT_TRUE(RunFor(0.05f));
    EXPECT_EQ(CActor::GetTeamUpdateCount(), updates + 1);
    EXPECT_FALSE(CActor::IsTeamUpdatePending());
}

TEST_F(ActorTest, TheDamageFlashTintsRedThenClears)
{
    CActor* actor = Spawn({{"character", "ash_grunt"}});
    ASSERT_NE(actor, nullptr);
    constexpr uint32_t kRed = 2;
    const float start = GameSeconds();
    actor->StartDamageFlash(0.1f);
    ASSERT_TRUE(RunUntil(start + 0.05f));
    EXPECT_EQ(actor->GetRenderEffects() & kRed, 0u);
    ASSERT_TRUE(RunUntil(start + 0.12f));
    EXPECT_EQ(actor->GetRenderEffects() & kRed, kRed);
    ASSERT_TRUE(RunUntil(start + 0.22f));
    EXPECT_EQ(actor->GetRenderEffects() & 3u, 0u);
}

TEST_F(ActorTest, APlayersHeroFarBelowZeroIsResurrectedOnlyWhenForced)
{
    CActor* hero = Spawn({{"character", "tavi"}, {"team", "hero"}});
    CActor* enemy = Spawn({{"character", "ash_grunt"}});
    ASSERT_TRUE(hero && enemy);
    hero->SetPlayerIndex(0);
    hero->SetHealth(-30001.0f);
    enemy->SetHealth(-30001.0f);
    EXPECT_FALSE(hero->ScheduleResurrection(0.1f, -1, 0.5f, 0, nullptr, false));
    EXPECT_FALSE(hero->TestState(CActor::kSResurrectPending));
    EXPECT_TRUE(enemy->ScheduleResurrection(0.1f, -1, 0.5f, 0, nullptr, false));
    EXPECT_TRUE(hero->ScheduleResurrection(0.1f, -1, 0.5f, 0, nullptr, true));
    EXPECT_TRUE(hero->TestState(CActor::kSResurrectPending));
    ASSERT_TRUE(RunFor(0.15f));
    EXPECT_FALSE(hero->TestState(CActor::kSResurrectPending));
    EXPECT_FLOAT_EQ(hero->GetHealth(), hero->GetMaxHealth() * 0.5f);
    EXPECT_FLOAT_EQ(enemy->GetHealth(), enemy->GetMaxHealth() * 0.5f);
}

// A hero whose resurrection waits for its brain's go-ahead stays down while a hold keeps
// the brain, trying again every 0.3 s, and comes back once the hold is gone.
TEST_F(ActorTest, AHeroWaitingForItsBrainsGoAheadComesBackOnceNoHoldKeepsIt)
{
    CActor* hero = Spawn({{"character", "tavi"}, {"team", "hero"}});
    ASSERT_NE(hero, nullptr);
    ASSERT_NE(hero->GetBrain(), 0u);
    hero->SetHealth(-1.0f);
    GetAi().SetHoldAI(hero->GetBrain(), true, 100000.0f);
    ASSERT_TRUE(hero->ScheduleResurrection(0.1f, -1, 0.5f, 1, nullptr, false));
    ASSERT_TRUE(RunFor(0.5f));
    EXPECT_LE(hero->GetHealth(), 0.0f) << "held: no go-ahead";
    // Released, the next try brings it back.
    GetAi().SetHoldAI(hero->GetBrain(), false, 0.0f);
    ASSERT_TRUE(RunFor(0.4f));
    EXPECT_FLOAT_EQ(hero->GetHealth(), hero->GetMaxHealth() * 0.5f);
}

// A resurrection given a sound plays it at the actor as it is scheduled; -1 plays nothing.
TEST_F(ActorTest, AResurrectionWithASoundPlaysItAtTheActor)
{
    CNamedSounds sounds;
    SetSoundSystem(&sounds);
    CActor* enemy = Spawn({{"character", "ash_grunt"}});
    ASSERT_NE(enemy, nullptr);
    enemy->SetHealth(-1.0f);
    EXPECT_TRUE(enemy->ScheduleResurrection(0.1f, -1, 0.5f, 0, nullptr, false));
    EXPECT_TRUE(sounds.m_played.empty());
    const int32_t rise = sounds.GetSoundId("rise", 0, 0);
    EXPECT_TRUE(enemy->ScheduleResurrection(0.1f, rise, 0.5f, 0, nullptr, false));
    EXPECT_EQ(sounds.Count("rise"), 1);
    SetSoundSystem(nullptr);
}

namespace
{
IRigidAnimCtrl* ClawTrack(CActor* actor, int32_t slot)
{
    IModelIGB* igb = GetLoadedIGB(actor->GetBoltOnModel(slot));
    return igb ? igb->GetAnimCtrl() : nullptr;
}
// A track plays while its rate is not 0.
bool Playing(const IRigidAnimCtrl* track)
{
    return track && track->GetRate() != 0.0f;
}
} // namespace

TEST_F(ActorTest, ClawsComeOutGoBackInAndComeOffTheirBonesThroughTheSharedEvents)
{
    CNamedSounds sounds;
    SetSoundSystem(&sounds);
    SNullSceneDesc claw = {};
    claw.m_vMax = {5.0f, 5.0f, 5.0f};
    claw.m_fAnimDuration = 0.5f;
    ASSERT_TRUE(DescribeNullScene("models/test_claw", claw));
    CActor* actor = Spawn({{"character", "ash_grunt"}});
    ASSERT_NE(actor, nullptr);
    actor->CancelThink();
    // Slot 0 (mask bit 1) and slot 2 (bit 0) hold the claws; slot 0 is off its bone.
    for (const int32_t slot : {0, 2})
        ASSERT_TRUE(actor->GetBoltOn(slot)->Attach("models/test_claw", 12));
    ASSERT_TRUE(ClawTrack(actor, 0) && ClawTrack(actor, 2));

    // Out: one pending extend for all actors; both tracks play forward, one sound.
    EXPECT_TRUE(actor->ScheduleExtendClaws(3, 0.0f));
    EXPECT_FALSE(actor->ScheduleExtendClaws(3, 0.0f));
    ASSERT_TRUE(RunFor(0.05f));
    for (const int32_t slot : {0, 2})
    {
        EXPECT_TRUE(Playing(ClawTrack(actor, slot))) << slot;
        EXPECT_GT(ClawTrack(actor, slot)->GetRate(), 0.0f) << slot;
    }
    EXPECT_EQ(sounds.Count("char/grivak_m/claw_out"), 1);

    // In: nothing before the track is out (past 0.99), then both play back with a sound
    // and come off their bones 0.3 s later.
    EXPECT_TRUE(actor->ScheduleRetractClaws(3, 0.0f));
    ASSERT_TRUE(RunFor(0.05f));
    EXPECT_GT(ClawTrack(actor, 0)->GetRate(), 0.0f) << "not out yet";
    ASSERT_TRUE(RunFor(0.6f));
    EXPECT_TRUE(actor->ScheduleRetractClaws(3, 0.0f));
    ASSERT_TRUE(RunFor(0.05f));
    EXPECT_LT(ClawTrack(actor, 0)->GetRate(), 0.0f);
    EXPECT_LT(ClawTrack(actor, 2)->GetRate(), 0.0f);
    EXPECT_EQ(sounds.Count("char/grivak_m/claw_in"), 1);
    ASSERT_TRUE(RunFor(0.35f));
    EXPECT_TRUE(actor->GetBoltOn(0)->IsAttached()) << "the slot keeps its claw";
    ASSERT_TRUE(RunFor(0.2f)); // both tracks are back at their start

    // An extend puts them back on and cancels a pending retract; only one selected slot
    // moves, and a second sound within 0.33 s stays silent.
    EXPECT_TRUE(actor->ScheduleRetractClaws(3, 5.0f));
    EXPECT_TRUE(actor->ScheduleExtendClaws(2, 0.0f));
    ASSERT_TRUE(RunFor(0.05f));
    EXPECT_GT(ClawTrack(actor, 0)->GetRate(), 0.0f);
    EXPECT_LT(ClawTrack(actor, 2)->GetRate(), 0.0f);
    EXPECT_TRUE(actor->ScheduleRetractClaws(3, 5.0f)) << "the extend cleared the retract";
    EXPECT_EQ(sounds.Count("char/grivak_m/claw_out"), 2);

    // An actor that holds a weapon never extends its claws.
    CActor* gunner = AsActor(GetWorld()->FindEntityByName("demo_gunner"));
    ASSERT_NE(gunner, nullptr);
    ASSERT_NE(gunner->GetCurrentWeapon(), -1);
    EXPECT_FALSE(gunner->ScheduleExtendClaws(3, 0.0f));
    SetSoundSystem(nullptr);
}

// While the zone holds gameplay (combat locked by a script, or the "pitfall" mode) claws
// do not come out, a claw event already due plays silently and the special meter is shut.
TEST_F(ActorTest, AHeldZoneKeepsClawsInAndSilentAndTheSpecialMeterShut)
{
    CNamedSounds sounds;
    SetSoundSystem(&sounds);
    SNullSceneDesc claw = {};
    claw.m_vMax = {5.0f, 5.0f, 5.0f};
    claw.m_fAnimDuration = 0.5f;
    ASSERT_TRUE(DescribeNullScene("models/test_claw", claw));
    const struct
    {
        bool m_bLocked, m_bPitfall, m_bHeld;
    } cases[] = {{false, false, false}, {true, false, true}, {false, true, true}};
    for (const auto& c : cases)
    {
        CActor* actor = Spawn({{"character", "ash_grunt"}});
        ASSERT_NE(actor, nullptr);
        actor->CancelThink();
        ASSERT_TRUE(actor->GetBoltOn(2)->Attach("models/test_claw", 12));
        CActor* hero = Spawn({{"character", "tavi"}, {"team", "hero"}});
        ASSERT_NE(hero, nullptr);
        hero->SetState(CActor::kSSpecialAllowed, true);
        hero->SetSpecialMeter(1.0f);
        // An extend queued before the hold still runs, without its sound.
        ASSERT_TRUE(actor->ScheduleExtendClaws(1, 0.02f));
        GetMap().LockCombat(c.m_bLocked);
        GetGameObject().SetSpecialMode(c.m_bPitfall ? s_hPitfall.value() : 0u);
        EXPECT_EQ(GetMap().IsCombatLocked(), c.m_bHeld);
        sounds.m_played.clear();
        ASSERT_TRUE(RunFor(0.4f));
        EXPECT_TRUE(Playing(ClawTrack(actor, 2))) << c.m_bLocked << c.m_bPitfall;
        EXPECT_EQ(sounds.Count("char/grivak_m/claw_out"), c.m_bHeld ? 0 : 1) << c.m_bLocked << c.m_bPitfall;
        EXPECT_EQ(actor->ScheduleExtendClaws(1, 0.0f), !c.m_bHeld) << c.m_bLocked << c.m_bPitfall;
        EXPECT_EQ(hero->IsSpecialMeterReady(), !c.m_bHeld) << c.m_bLocked << c.m_bPitfall;
        GetMap().LockCombat(false);
        GetGameObject().SetSpecialMode(0u);
        ASSERT_TRUE(RunFor(0.6f)); // the next case's sound comes more than 0.33 s later
    }
    SetSoundSystem(nullptr);
}
