// Threat events and the reactions to them, the threat level, the attack and guard orders,
// the hero attack permission and the thought-target gate.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actors/ActorControl.h"
#include "ai/AiTestSupport.h"
#include "entities/EntityDefinitions.h"
#include "core/data/XmlbDocument.h"
#include "entities/World.h"
#include "entities/kinds/PickupWeaponEnt.h"
#include "powerups/AttachedPowerup.h"
#include "powerups/EntityPowerups.h"
#include "powerups/Powerup.h"
#include "powerups/PowerupAllocation.h"
#include "xmlbc/XmlbCompiler.h"

namespace
{
// Shared ground for the threat tests: a walker and a hero definition from the base fixture, an
// archer that fights at range, and a game clock that starts at 10.
class ThreatsTest : public AiFixture
{
  protected:
    void SetUp() override
    {
        AiFixture::SetUp();
        SetUpWalkerAndHero();
        // The force-ranged bit goes into the character record that the archer is defined from;
        // together with a long attack range it makes IsLongRanged true in AttackerSlots.
        Record("archer_char")->m_uFlagsB |= kFlagB_AiForceRanged;
        Define("archer", "archer_char", "hero");
        // The absolute times expected below build on this start value, for example the wait until
        // 10.4 after a thought target is taken.
        m_game.m_fTime = 10.0f;
    }
    // Spawns an actor and hands back its brain, or null when the spawn fails, so each test asserts
    // its brains before it uses them.
    CActorAIDecision* Brain(const char* def, const char* name, SVec3 at)
    {
        CActor* actor = Spawn(def, name, at);
        return actor ? BrainOf(actor) : nullptr;
    }
};
} // namespace

TEST_F(ThreatsTest, KindTwoIdlesEveryoneWhileOtherKindsEndThePass)
{
    CActorAIDecision* a = Brain("walker", "a", At(1, 1));
    CActorAIDecision* b = Brain("walker", "b", At(1, 2));
    ASSERT_TRUE(a && b);
    const SVec3 centre = At(1, 1);
    // A kind 2 event first, then an anonymous one: both brains idle, then step aside.
    a->RegisterThreat(centre, 28, 200.0f, 2.0f, 0, 2);
    // This event lies 30 to the low x side of the first brain, so stepping away from it gives a
    // sidestep with positive x. The check below is loose because the second brain stands in
    // another cell.
    a->RegisterThreat({centre.x - 30.0f, centre.y, centre.z}, 28, 200.0f, 2.0f, 0, 7);
    for (CActorAIDecision* brain : {a, b})
    {
        // State 5 is neither of the two states the events lead to, so both changes below must come
        // from the pass.
        brain->SetState(5);
        SActorControl control;
        control.m_uHeld = 3;
        EXPECT_TRUE(brain->ReactToThreats(brain->mActor->GetOrigin(), &control));
        EXPECT_EQ(brain->mState, 9u);
        // The previous state is 1 and not 5, which shows the order of the pass: the kind 2 event
        // idled the brain first, then the later event moved it from 1 to 9.
        EXPECT_EQ(brain->mPrevState, 1u);
        // The buttons held before the reaction are dropped, so a brain that steps aside does not
        // go on pressing them.
        EXPECT_EQ(control.m_uHeld, 0u);
        EXPECT_GT(brain->mSidestepDir.x, 0.5f);
        // The wait scales with the event's 2 s: 10 + 0.45 * 2 = 10.9.
        EXPECT_FLOAT_EQ(brain->mWaitUntil, 10.0f + 0.45f * 2.0f);
    }
    // Outside the radius, nothing.
    CActorAIDecision* far = Brain("walker", "far", At(7, 7));
    far->SetState(5);
    EXPECT_FALSE(far->ReactToThreats(far->mActor->GetOrigin(), nullptr));
    EXPECT_EQ(far->mState, 5u);

    // A kind 1 event ends the pass before the later kind 2 one.
    GetAiSystem().ResetForZone();
    // The order of these two calls matters. Had the kind 2 event come first, it would have idled
    // the brain before the kind 1 event could end the pass.
    a->RegisterThreat(centre, 28, 200.0f, 2.0f, 0, 1);
    a->RegisterThreat(centre, 28, 200.0f, 2.0f, 0, 2);
    a->SetState(5);
    a->ReactToThreats(centre, nullptr);
    // Still 5: the kind 2 event, had it been reached, would have left state 1.
    EXPECT_EQ(a->mState, 5u);

    // Once every event has expired the table is clean again.
    m_game.m_fTime += 5.0f;
    EXPECT_FALSE(a->ReactToThreats(centre, nullptr));
    // The dirty flag is read only after a pass has gone over the expired events.
    EXPECT_FALSE(GetAiSystem().IsThreatTableDirty());
}

TEST_F(ThreatsTest, WhoReacts)
{
    CActorAIDecision* enemy = Brain("walker", "enemy", At(1, 1));
    CActorAIDecision* hero = Brain("hero", "hero", At(1, 1));
    CActorAIDecision* source = Brain("walker", "source", At(1, 3));
    ASSERT_TRUE(enemy && hero && source);
    const SVec3 at = At(1, 1);
    const uint32_t enemyTeam = uint32_t(enemy->mActor->GetTeam());
    // The "no team" row is the base case, and the rows around it vary the team, the class, or the
    // danger rating with radius and source. At danger 50 an event without a source is ignored at
    // radius 90 but heeded at 100, so the limit itself counts as large; with a source, 90 is
    // enough.
    const struct
    {
        const char* m_pszName;
        uint32_t m_uTeam;
        float m_fRadius;
        bool m_bSource;
        uint32_t m_uClass;
        float m_fDanger;
        bool m_bReacts;
    } cases[] = {
        {"own team", enemyTeam, 200.0f, false, 0, 5.0f, false},
        {"no team", 28, 200.0f, false, 0, 5.0f, true},
        {"other team", 29, 200.0f, false, 0, 5.0f, true},
        {"wardrix", 28, 200.0f, false, 4, 5.0f, false},
        {"strong, anonymous, small", 28, 90.0f, false, 0, 50.0f, false},
        {"strong, anonymous, large", 28, 100.0f, false, 0, 50.0f, true},
        {"strong, with a source", 28, 90.0f, true, 0, 50.0f, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_pszName);
        // The clock stands still in this loop, so without the reset the previous row's event would
        // still be live and could decide this row.
        GetAiSystem().ResetForZone();
        // At 10 units away the brain is well inside even the smallest radius of 90, so distance
        // never decides a row.
        enemy->RegisterThreat({at.x, at.y + 10.0f, at.z}, c.m_uTeam, c.m_fRadius, 2.0f,
                              c.m_bSource ? source->mActor->GetHandle() : 0, 7);
        enemy->mAIClass = c.m_uClass;
        enemy->mDangerRating = c.m_fDanger;
        // Starting from 1 makes the state tell both outcomes apart: 9 after a reaction, an
        // unchanged 1 otherwise.
        enemy->SetState(1);
        EXPECT_EQ(enemy->ReactToThreats(at, nullptr), c.m_bReacts);
        EXPECT_EQ(enemy->mState, c.m_bReacts ? 9u : 1u);
    }
    // A hero brain of another team than the event's source does react.
    GetAiSystem().ResetForZone();
    hero->RegisterThreat(at, enemyTeam, 200.0f, 2.0f, 0, 7);
    EXPECT_TRUE(hero->ReactToThreats({at.x + 5.0f, at.y, at.z}, nullptr));
}

TEST_F(ThreatsTest, AFullTableDropsNewEvents)
{
    CActorAIDecision* a = Brain("walker", "a", At(1, 1));
    ASSERT_NE(a, nullptr);
    const SVec3 far = At(7, 7);
    // The fillers sit in a far cell with a radius of only 10, so they cannot reach the brain; a
    // reaction could come only from the extra event.
    for (int i = 0; i < CAi::kThreatEvents; ++i)
        a->RegisterThreat(far, 28, 10.0f, 5.0f, 0, 7);
    a->RegisterThreat(At(1, 1), 28, 200.0f, 5.0f, 0, 7);
    a->SetState(1);
    EXPECT_FALSE(a->ReactToThreats(At(1, 1), nullptr));
    // An expired record is free again.
    m_game.m_fTime += 6.0f;
    // No pass runs between the clock step and this call, so registering must itself recognise an
    // expired record and reuse it.
    a->RegisterThreat(At(1, 1), 28, 200.0f, 5.0f, 0, 7);
    EXPECT_TRUE(a->ReactToThreats(At(1, 1), nullptr));
}

TEST_F(ThreatsTest, ThreatLevelCountsEachActorOnce)
{
    CActorAIDecision* hero = Brain("hero", "hero", At(1, 1));
    CActorAIDecision* foe = Brain("walker", "foe", At(1, 2));
    CActorAIDecision* other = Brain("walker", "other", At(5, 5));
    ASSERT_TRUE(hero && foe && other);
    foe->mDangerRating = 7.0f;
    other->mDangerRating = 3.0f;
    foe->mActor->SetMaxHealth(10.0f);
    foe->mActor->SetHealth(10.0f);
    other->mActor->SetMaxHealth(10.0f);
    other->mActor->SetHealth(10.0f);
    hero->mTarget = foe->mActor->GetHandle();
    // The foe is now both target and attacker. Counted twice it would give 7 + 7 + 3 = 17 instead
    // of the expected 10. The slot time of 99 lies far beyond the clock, which keeps the slot
    // live.
    hero->mAttackers[0] = {foe->mActor->GetHandle(), 99.0f};
    // Slots 1 and 2 stay empty on purpose: a scan that stopped at the first free slot would miss
    // this attacker.
    hero->mAttackers[3] = {other->mActor->GetHandle(), 99.0f};
    EXPECT_FLOAT_EQ(hero->GetThreatLevel(), 10.0f);
    // A weak, hurt attacker weighs twice its health fraction.
    other->mActor->SetHealth(2.0f);
    // Health 2 of 10 is a fraction of 0.2, doubled to 0.4, so the second attacker adds 0.4 * 3 =
    // 1.2 and the total is 8.2. The unhurt foe still counts with its full 7, not with twice that.
    EXPECT_FLOAT_EQ(hero->GetThreatLevel(), 7.0f + 0.4f * 3.0f);
    EXPECT_EQ(hero->CountLiveAttackers(), 2);
    EXPECT_EQ(hero->CountOtherAttackers(foe->mActor->GetHandle()), 1);
}

TEST_F(ThreatsTest, AttackAndGuardOrders)
{
    CActorAIDecision* a = Brain("walker", "a", At(1, 1));
    CActor* foe = Spawn("hero", "foe", At(2, 2));
    ASSERT_TRUE(a && foe);
    a->QueueGoAndFace("foe");
    a->AttackEntityWithType("foe", 4, true);
    // The attack order replaces what was queued before it: its own entry is first in the list, not
    // behind the go-and-face orders.
    ASSERT_EQ(a->mOrderCount, 2u);
    EXPECT_EQ(a->mCommands.m_aEntries[0].m_uKind, 5u);
    EXPECT_EQ(a->mCommands.m_aEntries[0].m_uEntity, foe->GetHandle());
    EXPECT_EQ(a->mCommands.m_aEntries[0].m_uFlag, 1u);
    EXPECT_EQ(a->mCommands.m_aEntries[0].m_uValue, 4u);
    a->QueueGoAndFace("foe");
    a->QueueAttackByName("nobody", false);
    // An attack on a name that no entity bears leaves the queue as it was. The orders added since
    // the last attack are still there, whereas the attack on a real handle below starts the queue
    // afresh with 2.
    EXPECT_EQ(a->mOrderCount, 5u);
    EXPECT_EQ(a->mCommands.m_aEntries[3].m_uKind, 22u);
    a->QueueAttackByHandle(foe->GetHandle(), false);
    EXPECT_EQ(a->mOrderCount, 2u);
    // Through the AI system's script entry points.
    GetAi().QueueGuardByName(a->mActor->GetBrain(), "foe");
    EXPECT_EQ(a->mOrderCount, 5u);
}

TEST_F(ThreatsTest, HeroAttackPermissionModes)
{
    CActorAIDecision* hero = Brain("hero", "hero", At(1, 1));
    CActorAIDecision* enemy = Brain("walker", "enemy", At(2, 2));
    ASSERT_TRUE(hero && enemy);
    CAi& ai = GetAiSystem();
    // Per mode, the answer with alert bits none, 1, 2 and 3 raised.
    const bool expected[6][4] = {
        {true, true, true, true},     {false, true, false, false}, {false, false, false, true},
        {false, false, true, false},  {false, true, false, true},  {false, false, false, false},
    };
    // The debug mode advances once per round, so the loop index is both the mode and the row of
    // the table. Five steps bring it back to 0, which the last check confirms.
    for (int mode = 0; mode < 5; ++mode)
    {
        for (int bit = 0; bit < 4; ++bit)
        {
            SCOPED_TRACE(std::to_string(mode) + " with bit " + std::to_string(bit));
            ai.ApplyThreatAlert(0.0f, 100.0f); // clears every alert bit
            // Column 0 stands for no bit raised at all, so bit 0 is never set. Column 3 raises 1
            // << 3 = 8, which permits the attack in modes 0, 2 and 4...
            if (bit) ai.RaiseAlertFlags(1u << bit);
            EXPECT_EQ(hero->MayHeroAttack(), expected[mode][bit]);
            // The permission restricts hero brains alone; an enemy gets true in every combination
            // tried here.
            EXPECT_TRUE(enemy->MayHeroAttack());
        }
        ai.CycleDebugModeA();
    }
    EXPECT_EQ(ai.GetDebugModeA(), 0);
}

TEST_F(ThreatsTest, ThoughtTargetGates)
{
    CActorAIDecision* hero = Brain("hero", "hero", At(1, 1));
    CActorAIDecision* enemy = Brain("walker", "enemy", At(2, 2));
    ASSERT_TRUE(hero && enemy);
    const CAIThought atEnemy = {1, enemy->mActor->GetHandle(), 0.0f};
    const CAIThought atHero = {1, hero->mActor->GetHandle(), 0.0f};
    // In state 5 the brain refuses a new thought target. The same thought is accepted further down
    // from state 1, once the hero's switch is off.
    hero->SetState(5);
    EXPECT_FALSE(hero->TakeThoughtTarget(atEnemy));
    hero->SetState(1);
    // The first switch stops heroes from taking targets and the second stops enemies, so each
    // setting is tried on both sides to show that one does not affect the other.
    GetAiSystem().SetNoTargetSwitches(true, false);
    EXPECT_FALSE(hero->TakeThoughtTarget(atEnemy));
    EXPECT_TRUE(enemy->TakeThoughtTarget(atHero));
    GetAiSystem().SetNoTargetSwitches(false, true);
    EXPECT_TRUE(hero->TakeThoughtTarget(atEnemy));
    EXPECT_EQ(hero->mTarget, enemy->mActor->GetHandle());
    EXPECT_FLOAT_EQ(hero->mWaitUntil, 10.4f);
    EXPECT_FLOAT_EQ(hero->mCurrentThought.m_fDueTime, 10.3f);
    // The enemy took the hero as its target a few lines up; clearing it leaves the second switch
    // as the reason for the refusal.
    enemy->mTarget = 0;
    EXPECT_FALSE(enemy->TakeThoughtTarget(atHero));
    // The zone start turns both switches off.
    GetAiSystem().ResetForZone();
    EXPECT_TRUE(enemy->TakeThoughtTarget(atHero));
}

TEST_F(ThreatsTest, AttackerSlots)
{
    CActorAIDecision* enemy = Brain("walker", "victim", At(1, 1));
    CActorAIDecision* hero = Brain("hero", "hero_victim", At(6, 6));
    ASSERT_TRUE(enemy && hero);
    std::vector<CActorAIDecision*> heroes, enemies;
    // Seven of each kind, one more than the six slots, so that the last one meets a full list.
    for (int i = 0; i < 7; ++i)
    {
        heroes.push_back(Brain("hero", "", At(2, 1 + i)));
        enemies.push_back(Brain("walker", "", At(5, 1 + i)));
    }
    // Six slots: a seventh attacker of an enemy is refused, of a hero accepted.
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_TRUE(enemy->RegisterAttacker(heroes[i]->mActor->GetHandle()));
        EXPECT_TRUE(hero->RegisterAttacker(enemies[i]->mActor->GetHandle()));
    }
    EXPECT_FALSE(enemy->RegisterAttacker(heroes[6]->mActor->GetHandle()));
    EXPECT_TRUE(hero->RegisterAttacker(enemies[6]->mActor->GetHandle()));
    // The refused attacker must not have pushed out or replaced one of the six.
    EXPECT_FALSE(enemy->IsAttacker(heroes[6]->mActor->GetHandle()));
    // Registering again refreshes the slot's time.
    m_game.m_fTime += 3.0f;
    EXPECT_TRUE(enemy->RegisterAttacker(heroes[2]->mActor->GetHandle()));
    // Slots fill in order of registration, so the third hero owns slot 2. Its time becomes the
    // current time plus one second: 13 + 1 = 14.
    EXPECT_FLOAT_EQ(enemy->mAttackers[2].m_fTime, m_game.m_fTime + 1.0f);
    // Neither the refresh of the third hero nor the refused seventh changes who counts as the last
    // attacker.
    EXPECT_EQ(enemy->GetLastAttacker(), heroes[5]->mActor->GetHandle());
    // The first attacker within the alert range is chased.
    EXPECT_EQ(enemy->mState, 2u);
    // The five attackers that registered later did not take the target over from the first.
    EXPECT_EQ(enemy->mTarget, heroes[0]->mActor->GetHandle());

    // A long-ranged hero attacker takes no slot.
    CActorAIDecision* fresh = Brain("walker", "fresh", At(7, 7));
    CActorAIDecision* archer = Brain("archer", "archer", At(7, 6));
    ASSERT_TRUE(fresh && archer);
    archer->mAttackRange = 300.0f;
    ASSERT_TRUE(archer->IsLongRanged());
    // True here means only that the attack is allowed, not that a slot was taken; IsAttacker is
    // the call that tells the two apart.
    EXPECT_TRUE(fresh->RegisterAttacker(archer->mActor->GetHandle()));
    EXPECT_FALSE(fresh->IsAttacker(archer->mActor->GetHandle()));
}

TEST_F(ThreatsTest, PickUpSearchWaitsAfterAFind)
{
    CActorAIDecision* enemy = Brain("walker", "enemy", At(1, 1));
    CActor* hero = Spawn("hero", "hero", At(6, 1));
    ASSERT_TRUE(enemy && hero);
    IEntityDefinitions* defs = GetEntityDefinitions();
    defs->AddCharacterDef("crate", "physent", "", 12, "none", true, nullptr);
    ASSERT_TRUE(defs->SetValue("crate", "heaviness", "0"));
    defs->AddCharacterDef("heavy_crate", "physent", "", 12, "none", true, nullptr);
    // Too high to reach, and one too heavy for the walker's strength (level 0), then a light
    // one on the way to the target.
    SpawnEntity("crate", "shelf", {At(2, 1).x, At(2, 1).y, At(2, 1).z + 30.0f}, {0, 0, 0}, -1);
    SpawnEntity("heavy_crate", "anvil", At(2, 1), {0, 0, 0}, -1);
    enemy->mTarget = hero->GetHandle();
    enemy->mTimeNow = 10.0f;
    SVec3 where;
    uint32_t handle = 0;
    // A search that finds nothing does not start the waiting time: the next one, at the same
    // moment, succeeds.
    EXPECT_FALSE(enemy->FindPickup(where, handle, 400.0f, -1.0f));
    CEntity* crate = SpawnEntity("crate", "box", At(3, 1), {0, 0, 0}, -1);
    ASSERT_TRUE(enemy->FindPickup(where, handle, 400.0f, -1.0f));
    EXPECT_EQ(handle, crate->GetHandle());
    // A find at 10 blocks further searches for 8 s. The bound is inclusive: 17.9 is still refused
    // and 18.0 searches again.
    EXPECT_FLOAT_EQ(enemy->mNextPickupSearch, 18.0f);
    enemy->mTimeNow = 17.9f;
    EXPECT_FALSE(enemy->FindPickup(where, handle, 400.0f, -1.0f));
    enemy->mTimeNow = 18.0f;
    EXPECT_TRUE(enemy->FindPickup(where, handle, 400.0f, -1.0f));
    // A target closer than 120 needs nothing thrown.
    hero->TeleportTo(At(2, 2), {0, 0, 0});
    // The find at 18 blocks searching until 26, so at 30 the wait is over and the short distance
    // alone causes the refusal.
    enemy->mTimeNow = 30.0f;
    EXPECT_FALSE(enemy->FindPickup(where, handle, 400.0f, -1.0f));
}

TEST_F(ThreatsTest, ACompanionLeavesItsPathForAThreatenedHero)
{
    CActorAIDecision* player = Brain("hero", "player", At(1, 1));
    CActorAIDecision* companion = Brain("hero", "companion", At(3, 1));
    CActorAIDecision* foe = Brain("walker", "foe", At(1, 2));
    ASSERT_TRUE(player && companion && foe);
    foe->mDangerRating = 6.0f;
    foe->mActor->SetMaxHealth(1.0f);
    player->mAttackers[0] = {foe->mActor->GetHandle(), 99.0f};
    companion->mTarget = player->mActor->GetHandle();
    companion->mOnScreen = 1;
    companion->mFlagsC |= 1u;
    companion->SetState(8);
    // A threat of exactly 6 is not enough; above it the companion turns back, once its
    // brain runs (a brain whose start is still pending keeps to its path).
    companion->mActivity = 1;
    // The brain is already running here, so this refusal comes from the threat level. In the next
    // one the level is high enough and only the activity of 0 holds the companion back.
    EXPECT_FALSE(companion->LeavePathForThreatenedHero());
    foe->mDangerRating = 6.5f;
    companion->mActivity = 0;
    EXPECT_FALSE(companion->LeavePathForThreatenedHero());
    companion->mActivity = 1;
    EXPECT_TRUE(companion->LeavePathForThreatenedHero());
    EXPECT_EQ(companion->mState, 1u);
    // Leaving the path clears bit 0 as well as changing the state, and a second call then has
    // nothing left to leave and returns false.
    EXPECT_EQ(companion->mFlagsC & 1u, 0u);
    EXPECT_FALSE(companion->LeavePathForThreatenedHero());
}

namespace
{
// A powerup definition with one affecter of the attribute, parsed from compiled XML.
TPowerupRef AffecterPowerup(const char* attribute)
{
    // The manager is shared and this helper runs more than once per test, so the classes are
    // registered only while there are none.
    CPowerupAllocation& manager = GetPowerupAllocation();
    if (manager.GetPowerupClassCount() == 0) manager.RegisterPowerupClasses();
    const std::string xml = std::string("<powerup life=\"5\"><affecter attribute=\"") + attribute +
                            "\" level=\"1\"/></powerup>";
    std::vector<char> bytes;
    std::string error;
    EXPECT_TRUE(xmlbc::CompileXml(xml.data(), xml.size(), bytes, error)) << error;
    XmlbDocument document;
    EXPECT_TRUE(document.LoadFromMemory("fixture", bytes.data(), static_cast<int32_t>(bytes.size())));
    // The definition may come back invalid. It is then returned unparsed, and the caller checks it
    // before use and releases it when done.
    TPowerupRef definition = manager.CreatePowerupDef(handle_str<0>("default"));
    if (definition.IsValid()) definition.Get()->ParseBlock(document.GetRootNode(), "sharedPowerups", 0);
    return definition;
}
} // namespace

TEST_F(ThreatsTest, FearFleesTheSourceAndConfusionPauses)
{
    CActorAIDecision* enemy = Brain("walker", "enemy", At(3, 3));
    CActor* hero = Spawn("hero", "hero", At(2, 3));
    ASSERT_TRUE(enemy && hero);
    enemy->mTimeNow = 10.0f;
    enemy->mTarget = hero->GetHandle();
    // The script's command: run from the entity.
    GetAi().CommandBrainToEntity(enemy->mActor->GetBrain(), hero->GetHandle(), 1.0f);
    EXPECT_EQ(enemy->mCommandTarget, hero->GetHandle());
    EXPECT_FLOAT_EQ(enemy->mSpeedScale, 1.2f);
    EXPECT_EQ(enemy->mState, 6u);
    EXPECT_GT(enemy->mMoveGoal.x, enemy->mActor->GetOrigin().x) << "away from the hero";
    EXPECT_FLOAT_EQ(enemy->mFleeUntil, 10.0f + enemy->mRunTime);

    // A fear powerup from the hero makes it flee the hero; a strong enemy is not afraid.
    TPowerupRef fear = AffecterPowerup("fear");
    TPowerupRef confusion = AffecterPowerup("confused");
    ASSERT_TRUE(fear.IsValid() && confusion.IsValid());
    uint32_t source = hero->GetHandle();
    TAttachedRef attached;
    ASSERT_TRUE(AddPowerup(enemy->mActor, fear, &attached, source, 0, false, false, 0.0f));
    // State and command target are put back first; otherwise the values left by the script's
    // command would satisfy the fear checks below.
    enemy->SetState(1);
    enemy->mCommandTarget = 0;
    // A rating of 11 keeps the enemy from fleeing while the same powerup stays attached; at 5 it
    // works.
    enemy->mDangerRating = 11.0f;
    enemy->ApplyFearAndConfusion();
    EXPECT_EQ(enemy->mCommandTarget, 0u);
    EXPECT_EQ(enemy->mActor->GetFearTime(), 0.0f);
    enemy->mDangerRating = 5.0f;
    // Fear time is the brain's clock minus the powerup's start, so placing the clock 1.5 s after
    // the start must give exactly 1.5.
    enemy->mTimeNow = attached.Get()->GetStartTime() + 1.5f;
    enemy->ApplyFearAndConfusion();
    EXPECT_EQ(enemy->mCommandTarget, hero->GetHandle());
    EXPECT_FLOAT_EQ(enemy->mActor->GetFearTime(), 1.5f) << "the time the fear has run";
    enemy->mTimeNow = 10.0f;
    EXPECT_EQ(enemy->mState, 6u);
    // The fear must be gone before the confusion is attached, since the same call handles both and
    // fleeing would disturb the state expected next.
    RemovePowerup(enemy->mActor, attached);

    // Confusion pauses the brain for the powerup's life.
    ASSERT_TRUE(AddPowerup(enemy->mActor, confusion, &attached, source, 0, false, false, 0.0f));
    enemy->SetState(5);
    enemy->ApplyFearAndConfusion();
    // Confusion also drops the target, so the brain does not simply resume its attack from state
    // 5.
    EXPECT_EQ(enemy->mState, 1u);
    EXPECT_EQ(enemy->mTarget, 0u);
    EXPECT_FLOAT_EQ(enemy->mWaitUntil, GetGameTime() + attached.Get()->GetLife());
    RemovePowerup(enemy->mActor, attached);
    GetPowerupAllocation().ReleasePowerupDef(fear);
    GetPowerupAllocation().ReleasePowerupDef(confusion);
}

// A weapon pick-up is looked at whatever its usable flag, and taken by a brain that may
// take weapons (flags I bit 5) while its actor's might is below 10.
TEST_F(ThreatsTest, PickUpSearchTakesAWeaponPickUpByTheWeaponRule)
{
    CActorAIDecision* enemy = Brain("walker", "enemy", At(1, 1));
    CActor* hero = Spawn("hero", "hero", At(6, 1));
    ASSERT_TRUE(enemy && hero);
    IEntityDefinitions* defs = GetEntityDefinitions();
    defs->AddCharacterDef("loose_blade", "pickupweaponent", "", 12, "none", true, nullptr);
    CEntity* blade = SpawnEntity("loose_blade", "blade", At(5, 5), {0, 0, 0}, -1);
    ASSERT_NE(AsPickupWeapon(blade), nullptr);
    SEntityFlags flags = blade->GetFlags();
    flags.Set(18);
    blade->SetFlagWords(flags);
    enemy->mTarget = hero->GetHandle();
    enemy->mTimeNow = 10.0f;
    SVec3 where;
    uint32_t handle = 0;
    // Only bit 5 differs between the two searches; the blade, the target and the time stay the
    // same, so the bit alone decides.
    enemy->mFlagsI = uint8_t(enemy->mFlagsI & ~(1u << 5));
    EXPECT_FALSE(enemy->FindPickup(where, handle, 400.0f, -1.0f)) << "the brain takes no weapons";
    enemy->mFlagsI = uint8_t(enemy->mFlagsI | (1u << 5));
    ASSERT_TRUE(enemy->FindPickup(where, handle, 400.0f, -1.0f));
    EXPECT_EQ(handle, blade->GetHandle());
}
