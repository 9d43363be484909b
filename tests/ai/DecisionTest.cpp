// Target acquisition: the script switches, the hunter's pick of the farthest hero, the
// crowd test that widens the search, the clear line a hit-and-run brain needs, and the
// combo ranges of the team-combo approach.
#include <gtest/gtest.h>

#include "ai/AiTestSupport.h"
#include "entities/ActionEntity.h"
#include "ai/CoverPoints.h"
#include "actors/ActorSounds.h"
#include "entities/Scheduler.h"
#include "game/session/Game.h"
#include "game/session/GameObject.h"
#include "entities/EntityDefinitions.h"
#include "entities/PhysicalEntity.h"
#include "entities/World.h"
#include "powerups/StatCache.h"

namespace
{

class DecisionTest : public AiFixture
{
  protected:
    void SetUp() override
    {
        AiFixture::SetUp();
        SetUpWalkerAndHero();
        Define("ghost_hero", "hero_char", "hero", {{"nocollide", "true"}});
        SetActorPlayerSlots(&m_slots);
        m_pEnemy = BrainOf(Spawn("walker", "walker_1", {240.0f, 240.0f, 0.0f}));
        ASSERT_NE(m_pEnemy, nullptr);
        m_pEnemy->mActor->SetInvisible(true); // in view
    }
    void TearDown() override
    {
        SetActorPlayerSlots(nullptr);
        SetActorBrainQueries(nullptr); // a test that failed midway may have left its fake installed
        AiFixture::TearDown();
    }
    // A player's hero in the slot at the offset from the enemy.
    CActor* Hero(int32_t slot, SVec3 offset, const char* def = "hero")
    {
        const SVec3 at = m_pEnemy->mActor->GetOrigin();
        CActor* hero = Spawn(def, "", {at.x + offset.x, at.y + offset.y, at.z + offset.z});
        hero->SetPlayerIndex(slot);
        hero->SetInvisible(true); // in view

        m_slots.m_auHero[slot] = hero->GetHandle();
        return hero;
    }
    // The first player's hero 150 east of the enemy, a computer hero of the second player
    // 60 east, and a second enemy 60 east and 150 north, both enemies in view and on screen.
    struct SParty
    {
        CActor* m_pPlayer;
        CActor* m_pCompanion;
        CActorAIDecision* m_pHelper;
        CActorAIDecision* m_pOther;
    };
    SParty PartyAndSecondEnemy()
    {
        const SVec3 at = m_pEnemy->mActor->GetOrigin();
        SParty party{};
        party.m_pPlayer = Hero(0, {150.0f, 0.0f, 0.0f});
        party.m_pCompanion = Hero(1, {60.0f, 0.0f, 0.0f});
        party.m_pCompanion->SetAiControlled(true);
        party.m_pHelper = BrainOf(party.m_pCompanion);
        party.m_pOther = BrainOf(Spawn("walker", "other", {at.x + 60.0f, at.y + 150.0f, at.z}));
        if (party.m_pOther)
        {
            party.m_pOther->mActor->SetInvisible(true); // in view
            party.m_pOther->mOnScreen = 1;
        }
        m_pEnemy->mOnScreen = 1;
        return party;
    }
    CTestPlayerSlots m_slots;
    CActorAIDecision* m_pEnemy = nullptr;
};
} // namespace

TEST_F(DecisionTest, ScriptSwitchesKeepTargetsAway)
{
    CActor* hero = Hero(0, {120.0f, 0.0f, 0.0f});
    CActorAIDecision* heroBrain = BrainOf(hero);
    m_pEnemy->mOnScreen = 1;
    uint32_t found = 0;
    EXPECT_TRUE(m_pEnemy->FindAttackTarget(30, found));
    EXPECT_EQ(found, hero->GetHandle());
    EXPECT_TRUE(heroBrain->FindAttackTarget(29, found));
    EXPECT_EQ(found, m_pEnemy->mActor->GetHandle());

    GetAiSystem().SetNoTargetSwitches(true, false);
    EXPECT_FALSE(heroBrain->FindAttackTarget(29, found));
    EXPECT_TRUE(m_pEnemy->FindAttackTarget(30, found));
    GetAiSystem().SetNoTargetSwitches(false, true);
    EXPECT_TRUE(heroBrain->FindAttackTarget(29, found));
    EXPECT_FALSE(m_pEnemy->FindAttackTarget(30, found));
    // The hunter branch is off as well.
    m_pEnemy->mDangerRating = 50.0f;
    EXPECT_FALSE(m_pEnemy->FindAttackTarget(30, found));
}

TEST_F(DecisionTest, TheHunterTakesTheFarthestHeroOfItsArea)
{
    CActor* nearHero = Hero(0, {100.0f, 0.0f, 0.0f});
    CActor* farHero = Hero(1, {0.0f, 200.0f, 0.0f});
    m_pEnemy->mDangerRating = 50.0f;
    uint32_t found = 0;
    ASSERT_TRUE(m_pEnemy->FindAttackTarget(30, found));
    EXPECT_EQ(found, farHero->GetHandle());
    // Rated otherwise, it takes the nearest.
    m_pEnemy->mDangerRating = 49.0f;
    ASSERT_TRUE(m_pEnemy->FindAttackTarget(30, found));
    EXPECT_EQ(found, nearHero->GetHandle());
}

TEST_F(DecisionTest, TheHunterSaysItsSightingLineOnTheFirstSightingOnly)
{
    Hero(0, {0.0f, 200.0f, 0.0f});
    m_pEnemy->mDangerRating = 50.0f;
    // The search reads the heroes from the game object, which makes itself the game the
    // clock comes from; the test's game keeps the clock.
    GetGameObject();
    PublishGame(&m_game);
    ResetSoundThrottle();
    CScheduler* lines = GetScheduler();
    uint32_t found = 0;
    // Each pick comes long after the last, past every speech throttle: only the first
    // queues the line.
    const int32_t queued = lines->GetQueuedCount();
    for (const float time : {100.0f, 200.0f, 300.0f})
    {
        m_game.m_fTime = time;
        ASSERT_TRUE(m_pEnemy->FindAttackTarget(30, found));
        EXPECT_EQ(lines->GetQueuedCount(), queued + 1) << "at " << time;
    }
}

TEST_F(DecisionTest, CrowdFailuresWidenTheSearchUpToAPoint)
{
    Hero(0, {180.0f, 0.0f, 0.0f});
    // Two heroes the search does not count as candidates stand close by.
    Hero(1, {0.0f, 200.0f, 0.0f}, "ghost_hero");
    Hero(2, {-200.0f, 0.0f, 0.0f}, "ghost_hero");
    m_pEnemy->mAlertRange = 200.0f;
    uint32_t found = 0;
    const float expected[] = {1.4f, 1.8f, 1.8f};
    for (float scale : expected)
    {
        EXPECT_FALSE(m_pEnemy->FindAttackTarget(30, found));
        EXPECT_FLOAT_EQ(m_pEnemy->mAlertScale, scale);
    }
}

TEST_F(DecisionTest, ComboRangesBeyondTheTableNeverMatch)
{
    CActor* hero = Hero(0, {50.0f, 0.0f, 0.0f});
    int32_t slot = -1;
    m_pEnemy->mPowerComboType[2] = 2;
    const struct
    {
        uint32_t m_uRange;
        bool m_bFound;
    } cases[] = {{0, false}, {1, true}, {2, false}, {3, false}, {5, false}, {15, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_uRange);
        m_pEnemy->mPowerComboRange[2] = c.m_uRange;
        slot = -1;
        EXPECT_EQ(m_pEnemy->FindComboApproach(hero, 2, slot), c.m_bFound);
        EXPECT_EQ(slot, c.m_bFound ? 2 : -1);
    }
    EXPECT_FALSE(m_pEnemy->FindComboApproach(hero, 1, slot));
    // A body in the way blocks the approach.
    m_pEnemy->mPowerComboRange[2] = 1;
    GetEntityDefinitions()->AddCharacterDef("post", "physent", "", 12, "none", true, nullptr);
    const SVec3 at = m_pEnemy->mActor->GetOrigin();
    CPhysicalEntity* post = AsPhysicalEntity(SpawnEntity("post", "post", {at.x + 25.0f, at.y, at.z}, {0, 0, 0}, -1));
    ASSERT_NE(post, nullptr);
    post->SetBounds({-8.0f, -8.0f, 0.0f}, {8.0f, 8.0f, 60.0f});
    GetWorld()->Regrid(post->GetHandle());
    EXPECT_FALSE(m_pEnemy->FindComboApproach(hero, 2, slot));
}

TEST_F(DecisionTest, ATeamComboNeedsAnAllyWithAnEndPowerInRange)
{
    CActor* hero = Hero(0, {60.0f, 0.0f, 0.0f});
    m_pEnemy->mTarget = hero->GetHandle();
    m_pEnemy->mFlagsI |= 1u;
    m_pEnemy->mPowerComboType[0] = 1; // "start"
    m_pEnemy->mPowerComboRange[0] = 1; // melee
    // The ally stands about 134 from the hero.
    CActorAIDecision* ally = BrainOf(Spawn("walker", "ally", {240.0f, 360.0f, 0.0f}));
    ASSERT_NE(ally, nullptr);
    // The leader alone, or with an ally whose end power does not reach: nothing starts.
    EXPECT_FALSE(m_pEnemy->TryStartTeamCombo());
    ally->mPowerComboType[3] = 2; // "end"
    ally->mPowerComboRange[3] = 1; // melee, below 90
    EXPECT_FALSE(m_pEnemy->TryStartTeamCombo());
    EXPECT_EQ(m_pEnemy->mState, 1u);
    ally->mPowerComboRange[3] = 2; // medium, 90 to 400
    // A hero flagged against team combos is spared.
    hero->SetAiBit(CActor::kAiNoTeamCombo, true);
    EXPECT_FALSE(m_pEnemy->TryStartTeamCombo());
    hero->SetAiBit(CActor::kAiNoTeamCombo, false);
    ASSERT_TRUE(m_pEnemy->TryStartTeamCombo());
    EXPECT_EQ(m_pEnemy->mState, 30u);
    EXPECT_EQ(ally->mState, 30u);
    const CAi::STeamCombo& combo = GetAiSystem().GetTeamCombo();
    EXPECT_EQ(combo.m_uCount, 2u);
    EXPECT_EQ(combo.m_auMember[0], m_pEnemy->mActor->GetHandle());
    EXPECT_EQ(combo.m_auMember[1], ally->mActor->GetHandle());
    EXPECT_EQ(combo.m_aiSlot[1], 3);
    EXPECT_EQ(combo.m_uTarget, hero->GetHandle());
    // Not again for 8 seconds.
    EXPECT_FALSE(m_pEnemy->TryStartTeamCombo());
}

TEST_F(DecisionTest, FightingTheAIAndTheLeadersAttackers)
{
    CActor* player = Hero(0, {60.0f, 0.0f, 0.0f});
    CActor* companion = Spawn("hero", "companion", {300.0f, 300.0f, 0.0f});
    companion->SetPlayerIndex(0);
    companion->SetAiControlled(true);
    CActorAIDecision* playerBrain = BrainOf(player);
    m_pEnemy->mTarget = player->GetHandle();
    EXPECT_FALSE(m_pEnemy->IsTargetFightingAI());
    playerBrain->mTarget = m_pEnemy->mActor->GetHandle();
    EXPECT_TRUE(m_pEnemy->IsTargetFightingAI());
    // The computer hero counts the live attackers of its player's hero.
    playerBrain->mAttackers[1] = {m_pEnemy->mActor->GetHandle(), 99.0f};
    playerBrain->mAttackers[4] = {0x7fff0u, 99.0f};
    EXPECT_EQ(BrainOf(companion)->CountLeaderAttackers(), 1u);
    EXPECT_EQ(m_pEnemy->CountLeaderAttackers(), 0u);
}

TEST_F(DecisionTest, TheLeastEngagedEnemy)
{
    CActor* player = Hero(0, {0.0f, 0.0f, 0.0f});
    player->TeleportTo({240.0f, 100.0f, 0.0f}, {0, 0, 0});
    CActor* companion = Spawn("hero", "companion", {240.0f, 160.0f, 0.0f});
    companion->SetPlayerIndex(0);
    companion->SetAiControlled(true);
    CActorAIDecision* brain = BrainOf(companion);
    CActorAIDecision* busy = m_pEnemy; // at (240, 240), nearest to the companion
    CActorAIDecision* idle = BrainOf(Spawn("walker", "idle", {240.0f, 300.0f, 0.0f}));
    CActorAIDecision* other = BrainOf(Spawn("hero", "ally", {240.0f, 280.0f, 0.0f}));
    ASSERT_TRUE(idle && other);
    busy->mAttackers[0] = {other->mActor->GetHandle(), 99.0f};
    // Without the lead, the nearest enemy is taken at once.
    EXPECT_EQ(brain->PickLeastEngagedEnemy(false), busy->mActor->GetHandle());
    EXPECT_EQ(brain->mForcedTarget, busy->mActor->GetHandle());
    // Near the lead the walk goes on to the one that fewer others attack.
    EXPECT_EQ(brain->PickLeastEngagedEnemy(true), idle->mActor->GetHandle());
    // One that attacks the lead hero is taken first.
    BrainOf(player)->mAttackers[2] = {busy->mActor->GetHandle(), 99.0f};
    EXPECT_EQ(GetAi().PickLeastEngagedEnemy(companion->GetBrain(), true), busy->mActor->GetHandle());
}

TEST_F(DecisionTest, TheFocusTargetAndTheTargetsOfPlayers)
{
    const auto [player, companion, helper, other] = PartyAndSecondEnemy();
    ASSERT_TRUE(helper && other);
    uint32_t found = 0;
    // Each search on a line test budget of its own: the brains think at one game time here.
    auto find = [&found](CActorAIDecision* brain, uint32_t team)
    {
        AITraceBudget = SAITraceBudget{};
        return brain->FindAttackTarget(team, found);
    };

    // A hero takes the shared focus target before a nearer enemy.
    AIFocusTarget = other->mActor->GetHandle();
    ASSERT_TRUE(find(helper, 29));
    EXPECT_EQ(found, other->mActor->GetHandle());
    // Outside prompt state 2 there is no focus target.
    GetAiSystem().SetPromptState(0);
    ASSERT_TRUE(find(helper, 29));
    EXPECT_EQ(found, m_pEnemy->mActor->GetHandle());
    EXPECT_EQ(AIFocusTarget, 0u);
    GetAiSystem().SetPromptState(2);

    // While the computer hero has an attacker, the other enemies leave the AI-driven ones
    // alone and go for the player's hero, though the companion stands nearer.
    ASSERT_TRUE(find(m_pEnemy, 30));
    EXPECT_EQ(found, companion->GetHandle());
    helper->mAttackers[3] = {other->mActor->GetHandle(), 99.0f};
    ASSERT_TRUE(find(m_pEnemy, 30));
    EXPECT_EQ(found, player->GetHandle());
    helper->mAttackers[3] = {0u, 0.0f};

    // An enemy a player's hero has as target is taken by the computer hero at once, and
    // turned on it; one that two already attack is left to them.
    player->SetTarget(other->mActor->GetHandle());
    ASSERT_TRUE(find(helper, 29));
    EXPECT_EQ(found, other->mActor->GetHandle());
    EXPECT_EQ(other->mTarget, companion->GetHandle());
    other->mTarget = 0;
    other->mAttackers[0] = {player->GetHandle(), 99.0f};
    other->mAttackers[1] = {m_pEnemy->mActor->GetHandle(), 99.0f};
    ASSERT_TRUE(find(helper, 29));
    EXPECT_EQ(found, m_pEnemy->mActor->GetHandle());
    EXPECT_EQ(other->mTarget, 0u);
}

TEST_F(DecisionTest, FirstSightingPickUps)
{
    const SVec3 at = m_pEnemy->mActor->GetOrigin();
    CActor* hero = Hero(0, {-200.0f, 0.0f, 0.0f});
    // A light crate: a walker without super strength lifts nothing heavier.
    GetEntityDefinitions()->AddCharacterDef("crate", "physent", "", 12, "none", true, nullptr);
    ASSERT_TRUE(GetEntityDefinitions()->SetValue("crate", "heaviness", "0"));
    CEntity* crate = SpawnEntity("crate", "box", {at.x - 80.0f, at.y, at.z}, {0, 0, 0}, -1);
    ASSERT_NE(crate, nullptr);
    m_pEnemy->mAlertRange = 400.0f;
    const struct
    {
        float throwChance, weaponChance;
        uint32_t state;
        bool thrown, weapon;
    } cases[] = {
        {1.0f, 0.0f, 6u, true, false},  // pick up and throw
        {0.0f, 1.0f, 6u, false, true},  // take it as a weapon
        {0.0f, 0.0f, 1u, false, false}, // neither
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.state);
        m_pEnemy->SetState(1);
        m_pEnemy->mFlagsE = uint8_t(m_pEnemy->mFlagsE & ~(1u << 7));
        m_pEnemy->mNextPickupSearch = 0.0f;
        m_pEnemy->mPickupTarget = m_pEnemy->mWeaponPickup = 0;
        m_pEnemy->mPickupThrowChance = c.throwChance;
        m_pEnemy->mPickupWeaponChance = c.weaponChance;
        uint32_t found = 0;
        ASSERT_TRUE(m_pEnemy->FindAttackTarget(30, found));
        EXPECT_EQ(found, hero->GetHandle());
        EXPECT_EQ(m_pEnemy->mTarget, hero->GetHandle());
        EXPECT_EQ(m_pEnemy->mState, c.state);
        EXPECT_EQ(m_pEnemy->mPickupTarget, c.thrown ? crate->GetHandle() : 0u);
        EXPECT_EQ(m_pEnemy->mWeaponPickup, c.weapon ? crate->GetHandle() : 0u);
        if (c.state == 6u)
        {
            EXPECT_FLOAT_EQ(m_pEnemy->mMoveGoal.x, at.x - 80.0f);
        }
    }
    // Only the first sighting decides.
    m_pEnemy->SetState(1);
    m_pEnemy->mNextPickupSearch = 0.0f;
    m_pEnemy->mPickupThrowChance = 1.0f;
    uint32_t found = 0;
    ASSERT_TRUE(m_pEnemy->FindAttackTarget(30, found));
    EXPECT_EQ(m_pEnemy->mState, 1u);
}

TEST_F(DecisionTest, AFoundTargetTakesBackAPendingNodeRequest)
{
    CFakeBrainQueries queries;
    SetActorBrainQueries(&queries);
    Hero(0, {120.0f, 0.0f, 0.0f});
    uint32_t found = 0;
    // A request in another state stays.
    queries.m_iNodeRequest = 1;
    ASSERT_TRUE(m_pEnemy->FindAttackTarget(30, found));
    EXPECT_EQ(queries.m_iNodeRequestResets, 0);
    queries.m_iNodeRequest = 3;
    ASSERT_TRUE(m_pEnemy->FindAttackTarget(30, found));
    EXPECT_EQ(queries.m_iNodeRequestResets, 1);
    EXPECT_EQ(queries.m_iNodeRequest, 0);
    EXPECT_EQ(queries.m_pRequestedNode, nullptr);
}

TEST_F(DecisionTest, PartnersGoToTheFirstPlayersComputerHero)
{
    CActor* player = Hero(0, {120.0f, 0.0f, 0.0f});
    CActor* companion = Hero(1, {60.0f, 0.0f, 0.0f});
    companion->SetAiControlled(true);
    for (uint32_t& partner : AIPartners)
        partner = 0;
    AILeadPartner = 0;
    GetAi().RefreshAllBrains();
    EXPECT_EQ(AIPartners[0], companion->GetHandle());
    EXPECT_EQ(AILeadPartner, companion->GetHandle());
    // A living computer partner stays; a stale one is replaced, and so is one that has
    // fallen or that the player now drives.
    CActor* other = Hero(2, {0.0f, 60.0f, 0.0f});
    other->SetAiControlled(true);
    AIPartners[0] = other->GetHandle();
    CActorAIDecision::AssignPartners();
    EXPECT_EQ(AIPartners[0], other->GetHandle());
    AIPartners[0] = 0x7fff0u;
    CActorAIDecision::AssignPartners();
    EXPECT_EQ(AIPartners[0], companion->GetHandle());
    AIPartners[0] = player->GetHandle();
    CActorAIDecision::AssignPartners();
    EXPECT_EQ(AIPartners[0], companion->GetHandle()) << "the player's own hero is no partner";
    other->SetHealth(-1.0f);
    AIPartners[0] = other->GetHandle();
    CActorAIDecision::AssignPartners();
    EXPECT_EQ(AIPartners[0], companion->GetHandle()) << "a fallen hero is no partner";
    // Without a computer hero nobody is paired.
    companion->SetAiControlled(false);
    AIPartners[0] = 0;
    CActorAIDecision::AssignPartners();
    EXPECT_EQ(AIPartners[0], 0u);
}

// A hit-and-run or teleporting brain takes a target only along a clear line: a line test the
// shared budget refuses keeps the hero from it, as does a tile wall between; mode bit 2
// waives the line, and a plain brain never asks for it.
TEST_F(DecisionTest, AHitAndRunBrainNeedsAClearLineToItsTarget)
{
    CActor* hero = Hero(0, {150.0f, 0.0f, 0.0f});
    ASSERT_NE(hero, nullptr);
    m_pEnemy->mOnScreen = 1;
    BrainOf(hero)->mOnScreen = 1;
    const struct
    {
        const char* m_pszName;
        uint8_t m_uFlagsE;
        uint8_t m_uModeFlags;
        bool m_bWall;
        bool m_bBudgetSpent;
        bool m_bFound;
    } cases[] = {
        {"hit-and-run, clear line", 2, 1, false, false, true},
        {"hit-and-run, line test refused", 2, 1, false, true, false},
        {"plain brain behind the wall", 0, 1, true, false, true},
        {"hit-and-run behind the wall", 2, 1, true, false, false},
        {"hit-and-run behind the wall, mode bit 2", 2, 1 | 4, true, false, true},
    };
    GetEntityDefinitions()->AddCharacterDef("tile", "tileent", "", 12, "none", true, nullptr);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_pszName);
        if (c.m_bWall && !GetWorld()->FindEntityByName("wall_1"))
        {
            CPhysicalEntity* wall = AsPhysicalEntity(SpawnEntity("tile", "wall_1", {320.0f, 240.0f, 0.0f}, {0, 0, 0}, -1));
            ASSERT_NE(wall, nullptr);
            wall->SetBounds({-4.0f, -60.0f, 0.0f}, {4.0f, 60.0f, 100.0f});
            SEntityFlags flags = wall->GetFlags();
            flags.Set(kFlagStopProjectile);
            wall->SetFlagWords(flags);
            GetWorld()->Regrid(wall->GetHandle());
        }
        m_pEnemy->mFlagsE = c.m_uFlagsE;
        m_pEnemy->mModeFlags = c.m_uModeFlags;
        m_pEnemy->mTimeNow += 1.0f;
        m_pEnemy->mTracePriority = 0;
        AITraceBudget = SAITraceBudget{};
        if (c.m_bBudgetSpent) AITraceBudget = SAITraceBudget{m_pEnemy->mTimeNow, 2, 0, 0, 0, false};
        uint32_t found = 0;
        const bool any = m_pEnemy->FindAttackTarget(30, found);
        EXPECT_EQ(any && found == hero->GetHandle(), c.m_bFound);
    }
}

TEST_F(DecisionTest, UntargetableStealthedAndCarriedHeroesAreNoCandidates)
{
    CActor* hero = Hero(0, {120.0f, 0.0f, 0.0f});
    CActor* holder = Spawn("walker", "holder", {240.0f, 400.0f, 0.0f});
    ASSERT_TRUE(hero && holder);
    m_pEnemy->mOnScreen = 1;
    m_pEnemy->mTimeNow = 10.0f;
    m_pEnemy->mTargetGiveUpTime = 5.0f;
    enum EMark
    {
        kNone,
        kUntargetable,
        kStealthed,
        kCarried,
        kHeldNotCarried
    };
    const struct
    {
        EMark mark;
        bool found;
    } cases[] = {{kNone, true}, {kUntargetable, false}, {kStealthed, false}, {kCarried, false}, {kHeldNotCarried, true}};
    for (const auto& c : cases)
    {
        hero->SetAiBit(CActor::kAiUntargetable, c.mark == kUntargetable);
        StatCache* cache = hero->GetStatCache();
        ASSERT_NE(cache, nullptr);
        cache->stateFlags = uint8_t(c.mark == kStealthed ? cache->stateFlags | StatCache::kStateInvisible
                                                         : cache->stateFlags & ~StatCache::kStateInvisible);
        const bool held = c.mark == kCarried || c.mark == kHeldNotCarried;
        hero->SetOwner(held ? holder->GetHandle() : 0u);
        holder->SetHeldEntity(held ? hero->GetHandle() : 0u);
        holder->SetAiBit(CActor::kAiCarrying, c.mark == kCarried);
        uint32_t found = 0;
        AITraceBudget = SAITraceBudget{};
        EXPECT_EQ(m_pEnemy->FindAttackTarget(30, found), c.found) << int(c.mark);
        if (c.found)
        {
            EXPECT_EQ(found, hero->GetHandle());
        }
    }
    // A stealthed hero is still seen until the give-up time has passed.
    hero->SetOwner(0u);
    holder->SetHeldEntity(0u);
    hero->GetStatCache()->stateFlags |= StatCache::kStateInvisible;
    m_pEnemy->mTargetGiveUpTime = 20.0f;
    uint32_t found = 0;
    AITraceBudget = SAITraceBudget{};
    EXPECT_TRUE(m_pEnemy->FindAttackTarget(30, found));
}

// The follow test: a brain may follow an entity while the entity-follow switch is on, the
// entity's brain keeps its team-follow bit and no hold keeps this brain.
TEST_F(DecisionTest, TheFollowTestNeedsTheSwitchTheTeamFollowBitAndNoHold)
{
    CActor* lead = Hero(0, {60.0f, 0.0f, 0.0f});
    CActorAIDecision* leadBrain = BrainOf(lead);
    ASSERT_NE(leadBrain, nullptr);
    const uint32_t handle = lead->GetHandle();
    EXPECT_TRUE(m_pEnemy->CheckHold(handle));
    GetAiSystem().SetEntityFollow(false);
    EXPECT_FALSE(m_pEnemy->CheckHold(handle));
    GetAiSystem().SetEntityFollow(true);
    leadBrain->mFlagsI = uint8_t(leadBrain->mFlagsI & ~(1u << 4));
    EXPECT_FALSE(m_pEnemy->CheckHold(handle));
    leadBrain->mFlagsI = uint8_t(leadBrain->mFlagsI | (1u << 4));
    m_pEnemy->SetHold(true, 100000.0f);
    EXPECT_FALSE(m_pEnemy->CheckHold(handle));
    m_pEnemy->SetHold(false, 0.0f);
    EXPECT_TRUE(m_pEnemy->CheckHold(handle));
}

TEST_F(DecisionTest, AChaseWhosePathKeepsFailingFromOneSpotGivesItsTargetUpForAWhile)
{
    const auto [player, companion, helper, other] = PartyAndSecondEnemy();
    ASSERT_TRUE(helper && other);
    const uint32_t unreachable = other->mActor->GetHandle();
    uint32_t found = 0;
    auto find = [&found, helper]()
    {
        AITraceBudget = SAITraceBudget{};
        return helper->FindAttackTarget(29, found);
    };
    // The chase of the focus target fails, each time where the companion stands.
    auto fail = [helper, unreachable]()
    {
        helper->mTarget = unreachable;
        helper->mState = 4;
        helper->OnPathFailed();
    };
    AIFocusTarget = unreachable;
    helper->mTimeNow = 10.0f;

    // Two failures from one spot, then one from elsewhere: the count starts again there.
    fail();
    fail();
    const SVec3 spot = companion->GetOrigin();
    companion->SetOrigin({spot.x + 100.0f, spot.y, spot.z});
    fail();
    fail();
    EXPECT_EQ(helper->mTarget, unreachable);
    ASSERT_TRUE(find());
    EXPECT_EQ(found, unreachable);
    // The third in a row from one spot gives the target up: it is dropped, and the search
    // passes it over, though it is the focus target, for the nearer enemy.
    fail();
    EXPECT_EQ(helper->mTarget, 0u);
    ASSERT_TRUE(find());
    EXPECT_EQ(found, m_pEnemy->mActor->GetHandle());
    // A failure that is no chase (here from Idle) counts nothing.
    helper->mTimeNow = 15.0f;
    helper->mTarget = unreachable;
    helper->mState = 1;
    helper->OnPathFailed();
    ASSERT_TRUE(find());
    EXPECT_EQ(found, m_pEnemy->mActor->GetHandle());
    // Ten seconds on it is sought again (a door may have opened).
    helper->mTimeNow = 20.1f;
    ASSERT_TRUE(find());
    EXPECT_EQ(found, unreachable);
}

// A foe whose chase of a hero keeps failing from one spot gives the hero up like a companion,
// but not a boss or a foe that an attack pattern drives: a boss in its pen whose way to the
// hero keeps failing from its mark still has the hero.
TEST_F(DecisionTest, ABossOrPatternedFoeKeepsTheHeroItsFailingChaseIsAfter)
{
    const auto [player, companion, helper, other] = PartyAndSecondEnemy();
    ASSERT_TRUE(player && helper);
    const uint32_t hero = player->GetHandle();
    struct SCase
    {
        const char* m_pName;
        uint8_t m_uFlagsH;
        uint32_t m_uPatternState;
        bool m_bKeeps;
    };
    const SCase cases[] = {{"plain foe", 0, 0, false}, {"boss", 1u << 5, 0, true}, {"patterned foe", 0, 1, true}};
    float now = 10.0f;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_pName);
        now += 20.0f; // past any earlier give-up
        m_pEnemy->mTimeNow = now;
        m_pEnemy->mFlagsH = c.m_uFlagsH;
        m_pEnemy->mPatternState = c.m_uPatternState;
        for (int32_t i = 0; i < 3; ++i)
        {
            m_pEnemy->mTarget = hero;
            m_pEnemy->mState = 4;
            m_pEnemy->OnPathFailed();
        }
        EXPECT_EQ(m_pEnemy->mTarget, c.m_bKeeps ? hero : 0u);
        EXPECT_EQ(m_pEnemy->IsTargetGivenUp(hero), !c.m_bKeeps);
    }
    m_pEnemy->mFlagsH = 0;
    m_pEnemy->mPatternState = 0;
}
