// Actor death on actors of the demo zone: the burst of a badly beaten enemy, the death
// node, the kill counted once however often a body is hit, the corpse limit and the game
// over that the last hero's death schedules.
#include <gtest/gtest.h>
#include <vector>

#include "ActorTestSupport.h"
#include "app/Client.h"
#include "characters/CharacterRecord.h"
#include "characters/StatsData.h"
#include "combat/nodes/CombatNode.h"
#include "game/session/GameObject.h"
#include "online/ProfileInfo.h"

namespace
{
constexpr int32_t kKills = 9;
}

class ActorDeathTest : public ActorTest
{
  protected:
    CActor* Make(const char* character, const char* team, float x, bool removable = false)
    {
        std::map<std::string, std::string> keys = {{"character", character}, {"team", team}};
        if (removable) keys["removeondeath"] = "true";
        CActor* actor = Spawn(keys);
        if (actor) actor->TeleportTo({x, -460.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
        return actor;
    }
};

// The same on the demo zone without its enemy actors, for tests that make more actors than
// fit beside them.
class ActorDeathCrowdTest : public ActorDeathTest
{
  protected:
    bool WithZoneEnemies() const override { return false; }
};

TEST_F(ActorDeathCrowdTest, BurstDeathNodeAndTheKillCountedOnce)
{
    ASSERT_TRUE(RunFor(1.5f));
    CActor* hero = Make("sela", "hero", 0.0f);
    ASSERT_TRUE(hero);
    hero->SetPlayerIndex(0);
    struct SCase
    {
        const char* name;
        const char* character;
        float fBelowMax;
        bool bBurst;
    };
    const SCase cases[] = {
        {"exactly -max health does not burst", "grub_scout", 0.0f, false},
        {"one point more bursts", "grub_scout", 1.0f, true},
        {"a death node never bursts", "ash_grunt", 50.0f, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CActor* foe = Make(c.character, "enemy", 60.0f);
        ASSERT_TRUE(foe);
        foe->SetHealth(-foe->GetMaxHealth() - c.fBelowMax);
        foe->Die(hero->GetHandle(), true);
        EXPECT_EQ(foe->IsRemovePending(), c.bBurst);
    }
    CActor* grunt = Make("ash_grunt", "enemy", 80.0f);
    ASSERT_TRUE(grunt);
    grunt->SetHealth(-1.0f);
    grunt->Die(hero->GetHandle(), true);
    ASSERT_TRUE(grunt->GetCurrentNode());
    EXPECT_STREQ(grunt->GetCurrentNode()->GetName()->c_str(), "death_crumple");

    // Every hit on a body within its 2 s comes back to Die: the kill counts once.
    CProfileInfo& profile = GetProfileInfo();
    profile.SetPlayerFloat(0, kKills, 0.0f);
    CActor* foe = Make("grub_scout", "enemy", 100.0f);
    ASSERT_TRUE(foe);
    foe->SetHealth(-1.0f);
    foe->Die(hero->GetHandle(), true);
    const float stamped = foe->GetDeathTime();
    ASSERT_TRUE(RunFor(0.5f));
    foe->Die(hero->GetHandle(), true);
    foe->Die(hero->GetHandle(), true);
    EXPECT_FLOAT_EQ(profile.GetPlayerFloat(0, kKills), 1.0f);
    EXPECT_FLOAT_EQ(foe->GetDeathTime(), stamped);
    // An AI hero's kill is not a player's.
    hero->SetPlayerIndex(-1);
    CActor* other = Make("grub_scout", "enemy", 120.0f);
    ASSERT_TRUE(other);
    other->SetHealth(-1.0f);
    other->Die(hero->GetHandle(), true);
    EXPECT_FLOAT_EQ(profile.GetPlayerFloat(0, kKills), 1.0f);
}

TEST_F(ActorDeathTest, TheSixthRemovableCorpseRemovesTheEarliestDead)
{
    ASSERT_TRUE(RunFor(1.5f));
    std::vector<uint32_t> corpses;
    for (int32_t i = 0; i < 7; ++i)
    {
        CActor* foe = Make("grub_scout", "enemy", 200.0f + 30.0f * float(i), true);
        ASSERT_TRUE(foe);
        // The first to die is resurrectable: it goes only when no other counted corpse is left.
        if (i == 0) foe->SetEntityFlag(33, true);
        foe->SetHealth(-1.0f);
        foe->Die(0, false);
        corpses.push_back(foe->GetHandle());
        ASSERT_TRUE(RunFor(0.1f));
    }
    // The sixth death took the earliest-dead plain corpse, the seventh the next one.
    const std::vector<bool> kept = {true, false, false, true, true, true, true};
    for (size_t i = 0; i < corpses.size(); ++i)
        EXPECT_EQ(GetActor(corpses[i]) != nullptr, kept[i]) << i;
    // Inside the game frame's update the walk draws no keep-alive frame (only loads do).
    class CFrameCount final : public IClient
    {
      public:
        void RenderFrame(int) override { ++m_iFrames; }
        int32_t m_iFrames = 0;
    } client;
    IClient* previous = client_detail::InstalledClient();
    SetClient(&client);
    CActor::LimitCorpses(false, false);
    SetClient(previous);
    EXPECT_EQ(client.m_iFrames, 0);
    // Asked to make room, a plain corpse goes before the resurrectable one.
    EXPECT_TRUE(CActor::LimitCorpses(true, false));
    ASSERT_TRUE(RunFor(0.1f));
    EXPECT_NE(GetActor(corpses[0]), nullptr);
}

TEST_F(ActorDeathTest, TheLastHerosDeathSchedulesTheGameOver)
{
    CGame& game = GetGameObject();
    CActor* hero = game.CreateHero("sela", 0);
    ASSERT_TRUE(hero);
    hero->TeleportTo({0.0f, -460.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    ASSERT_EQ(game.GetPlayerHeroName(0), hero->GetHandle());
    hero->SetHealth(-1.0f);
    const float now = GetGameTime();
    hero->Die(0, true);
    int32_t code = -1;
    EXPECT_NEAR(GetScheduledGameOverTime(&code), now + 3.0f, 1e-3f);
    EXPECT_EQ(code, 0);
    ASSERT_TRUE(RunFor(2.5f));
    EXPECT_FALSE(game.GetStateFlag0());
    ASSERT_TRUE(RunFor(0.7f));
    EXPECT_TRUE(game.GetStateFlag0()) << "the game over ran";
}

TEST_F(ActorDeathTest, NearbyResurrectableCorpsesAreBroughtBack)
{
    ASSERT_TRUE(RunFor(1.5f));
    CActor* caller = Make("ash_grunt", "enemy", 0.0f);
    ASSERT_TRUE(caller);
    EXPECT_FALSE(caller->ResurrectNearbyDead(true, 0)) << "no corpse near";
    // Corpses that stay 30 s: one dead 3 s, one just dead, one dead 3 s but too far.
    auto corpse = [this](float x)
    {
        CActor* actor = Spawn({{"character", "grub_scout"}, {"team", "enemy"}, {"removedelay", "30"}});
        if (!actor) return actor;
        actor->TeleportTo({x, -460.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
        actor->SetHealth(-1.0f);
        actor->Die(0, false);
        actor->SetEntityFlag(33, true);
        return actor;
    };
    CActor* old = corpse(100.0f);
    CActor* far = corpse(700.0f);
    ASSERT_TRUE(old && far);
    ASSERT_TRUE(RunFor(3.0f));
    CActor* fresh = corpse(140.0f);
    ASSERT_TRUE(fresh);
    EXPECT_TRUE(caller->ResurrectNearbyDead(true, 0));
    EXPECT_TRUE(old->IsDead()) << "a check brings nobody back";
    EXPECT_TRUE(caller->ResurrectNearbyDead(false, uint32_t(-1)));
    ASSERT_TRUE(RunFor(1.0f));
    EXPECT_TRUE(old->IsAlive());
    EXPECT_NEAR(old->GetHealth(), 0.5f * old->GetMaxHealth(), 1.0f);
    EXPECT_TRUE(fresh->IsDead()) << "dead less than 2.5 s";
    EXPECT_TRUE(far->IsDead()) << "beyond 480 units";
}

TEST_F(ActorDeathTest, OnlyAForcedDeathEndsAPendingResurrection)
{
    ASSERT_TRUE(RunFor(1.5f));
    // A player-controlled hero down with a resurrection scheduled: an ordinary death waits
    // for it; one below -30000 ends the wait and the hero dies.
    CActor* hero = Make("sela", "hero", 0.0f);
    ASSERT_TRUE(hero);
    hero->SetPlayerIndex(0);
    hero->SetHealth(-1.0f);
    ASSERT_TRUE(hero->ScheduleResurrection(5.0f, -1, 0.5f, 0, nullptr, false));
    hero->Die(0, false);
    EXPECT_TRUE(hero->TestState(CActor::kSResurrectPending));
    EXPECT_FLOAT_EQ(hero->GetDeathTime(), 0.0f) << "the death waited";
    hero->SetHealth(-30001.0f);
    hero->Die(0, false);
    EXPECT_FALSE(hero->TestState(CActor::kSResurrectPending));
    EXPECT_GT(hero->GetDeathTime(), 0.0f);
}

// The character's resurrect class, not its attack pattern, decides which corpses stay to be
// raised: minions and masters are marked, the rest fade to 0.6 alpha.
TEST_F(ActorDeathCrowdTest, TheDeadThinkMarksMinionAndMasterCorpsesAsResurrectable)
{
    ASSERT_TRUE(RunFor(1.5f));
    SCharacterRecord* record = nullptr;
    struct SCase
    {
        uint8_t uClass;
        uint32_t uPatternTemplate;
        bool bMarked;
    };
    const SCase cases[] = {
        {0, 0, false}, {1, 0, true}, {2, 0, true}, {3, 0, false},
        {0, 1, false}, {0, 2, false},  // a pattern template's handle alone is no class
    };
    float x = 100.0f;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "class " << int(c.uClass) << " template " << c.uPatternTemplate);
        CActor* foe = Make("grub_scout", "enemy", x += 40.0f);
        ASSERT_TRUE(foe);
        record = foe->GetStatRecord();
        ASSERT_TRUE(record && record->m_pStats);
        record->m_pStats->SetResurrectClass(c.uClass);
        record->m_pStats->SetAiPattern(c.uPatternTemplate);
        EXPECT_EQ(foe->GetPatternStat(), int32_t(c.uClass));
        foe->SetHealth(-1.0f);
        foe->Die(0, false);
        // The dead think enters the death node; a pass after its motion ran out marks or fades.
        ASSERT_TRUE(RunFor(4.0f));
        ASSERT_TRUE(foe->IsDead());
        EXPECT_EQ(foe->TestFlag(33), c.bMarked);
        EXPECT_FLOAT_EQ(foe->GetBaseAlpha(), c.bMarked ? 1.0f : 0.6f);
    }
    record->m_pStats->SetResurrectClass(0);
    record->m_pStats->SetAiPattern(0);
}

// Who raises whom: a master (2) raises only minions (1), a supermaster (3) masters and
// minions, and any other caller every resurrectable corpse.
TEST_F(ActorDeathCrowdTest, AReviverRaisesOnlyTheCorpsesItsClassAllows)
{
    ASSERT_TRUE(RunFor(1.5f));
    CActor* caller = Make("ash_grunt", "enemy", 0.0f);
    ASSERT_TRUE(caller);
    SCharacterRecord* own = caller->GetStatRecord();
    ASSERT_TRUE(own && own->m_pStats);
    // One corpse for each corpse class; only the one asked about carries the mark at a call.
    CActor* corpses[4] = {};
    for (int32_t c = 0; c < 4; ++c)
    {
        corpses[c] = Spawn({{"character", "grub_scout"}, {"team", "enemy"}, {"removedelay", "30"}});
        ASSERT_TRUE(corpses[c]);
        corpses[c]->TeleportTo({40.0f + 40.0f * float(c), -460.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    }
    SCharacterRecord* theirs = corpses[0]->GetStatRecord();
    ASSERT_TRUE(theirs && theirs->m_pStats);
    const bool raised[4][4] = {
        // corpse class 0, 1, 2, 3
        {true, true, true, true},     // caller class 0
        {true, true, true, true},     // 1, a minion
        {false, true, false, false},  // 2, a master
        {false, true, true, false},   // 3, a supermaster
    };
    for (int32_t p = 0; p < 4; ++p)
    {
        for (CActor* corpse : corpses)
        {
            corpse->SetHealth(-1.0f);
            corpse->Die(0, false);
            corpse->SetEntityFlag(33, false);
        }
        ASSERT_TRUE(RunFor(3.0f));
        own->m_pStats->SetResurrectClass(uint8_t(p));
        for (int32_t c = 0; c < 4; ++c)
        {
            theirs->m_pStats->SetResurrectClass(uint8_t(c));
            corpses[c]->SetEntityFlag(33, true);
            EXPECT_TRUE(caller->ResurrectNearbyDead(false, uint32_t(-1)));
            corpses[c]->SetEntityFlag(33, false);
        }
        theirs->m_pStats->SetResurrectClass(0);
        ASSERT_TRUE(RunFor(1.0f));
        for (int32_t c = 0; c < 4; ++c)
            EXPECT_EQ(corpses[c]->IsAlive(), raised[p][c]) << "caller " << p << " corpse " << c;
    }
    own->m_pStats->SetResurrectClass(0);
}
