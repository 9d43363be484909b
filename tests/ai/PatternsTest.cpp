// AI attack patterns: reading pattern files from the zone's data-file cache (node kinds,
// skipped and cut elements, refused roots and names), the template and instance pools,
// and running patterns (wrapping, chances, fire-once, hero choice, shared node state,
// numbered waypoints, set-state names and values, interrupts).
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "ai/AiTestSupport.h"
#include "ai/patterns/PatternManager.h"
#include "ai/states/BossRecord.h"
#include "core/Random.h"
#include "core/Report.h"
#include "core/data/XmlCache.h"
#include "core/data/XmlbDocument.h"
#include "entities/EntityDefinitions.h"
#include "entities/World.h"

namespace
{
std::vector<std::string> g_errors;
void Collect(const char* message)
{
    g_errors.emplace_back(message);
}

class PatternsTest : public WalkerBrainFixture
{
  protected:
    void SetUp() override
    {
        WalkerBrainFixture::SetUp();
        ClearPatterns();
        ResetBossRecord();
        g_errors.clear();
        core::SetErrorSink(Collect);
    }
    void TearDown() override
    {
        core::SetErrorSink(nullptr);
        ClearPatterns();
        GetXmlCache().ReleaseGroup(12);
        WalkerBrainFixture::TearDown();
    }
    // The zone's packages put the file in the cache; the pattern manager reads only there.
    static void Cache(const char* fixture)
    {
        const std::string path = std::string("data/aipatterns/") + fixture + ".xmlb";
        uint32_t size = 0;
        ASSERT_NE(GetXmlCache().Load(path.c_str(), 12, size), nullptr) << path;
    }
    CAIPattern* Template(const char* name)
    {
        return GetPatternManager().GetTemplate(FindPatternTemplate(name));
    }
    // An instance of the fixture's pattern for the walker's brain, read under "walker_char".
    CAIPattern* GiveWalkerPattern(const char* fixture = "all_kinds")
    {
        Cache(fixture);
        GetPatternManager().LoadPattern(fixture, "walker_char");
        m_pBrain->mPatternState = GetPatternManager().Instantiate("walker_char");
        m_pBrain->mPatternSequence = 0;
        m_pBrain->mPatternNode = 0;
        return GetPatternManager().GetInstance(m_pBrain->mPatternState);
    }
    void Step() { m_pBrain->StepPattern(); }
};
} // namespace

TEST_F(PatternsTest, AFileWithEveryNodeKindReadsItsSequences)
{
    CAIPattern* pattern = GiveWalkerPattern();
    ASSERT_NE(pattern, nullptr);
    ASSERT_EQ(pattern->m_uSequenceCount, 3u);
    EXPECT_STREQ(pattern->m_aSequenceNames[0].c_str(), "start");
    EXPECT_STREQ(pattern->m_aSequenceNames[1].c_str(), "phase2");
    // A node without "type", one without a required attribute and one of another type add
    // nothing.
    const std::vector<std::vector<uint32_t>> kinds = {{1, 2, 5, 10, 8}, {6, 9}, {6}};
    for (int32_t s = 0; s < 3; ++s)
    {
        ASSERT_EQ(pattern->GetNodeCount(s), int32_t(kinds[s].size())) << s;
        for (size_t n = 0; n < kinds[s].size(); ++n)
            EXPECT_EQ(pattern->GetNode(s, int32_t(n))->GetKind(), kinds[s][n]) << s << "/" << n;
    }
    EXPECT_TRUE(pattern->GetNode(0, 3)->GetFlags() & BasePatternNode::kFireOnce);
    EXPECT_FALSE(pattern->GetNode(0, 4)->GetFlags() & BasePatternNode::kFireOnce);
    // "Pause" in capitals names nothing (so "attackphysents"), "TRUE" is false.
    auto* setState = static_cast<CPatternNodeSetState*>(pattern->GetNode(2, 0));
    EXPECT_EQ(setState->GetNameId(), 0u);
    EXPECT_FALSE(setState->GetValue());
    EXPECT_EQ(static_cast<CPatternNodeSetState*>(pattern->GetNode(1, 0))->GetNameId(), 4u);
    EXPECT_TRUE(g_errors.empty());
    // A name read once is not read again.
    const uint32_t handle = FindPatternTemplate("WALKER_CHAR");
    EXPECT_NE(handle, 0u);
    EXPECT_EQ(GetPatternManager().ParsePattern(nullptr, handle_str<3>("walker_char")), handle);
}

TEST_F(PatternsTest, ExtraSequencesAndNodesAreCutAndReported)
{
    Cache("too_many");
    GetPatternManager().LoadPattern("too_many", "crowded");
    CAIPattern* pattern = Template("crowded");
    ASSERT_NE(pattern, nullptr);
    EXPECT_EQ(pattern->m_uSequenceCount, 11u);
    EXPECT_EQ(pattern->GetNodeCount(0), 6);
    EXPECT_EQ(pattern->GetNodeCount(10), 1);
    ASSERT_EQ(g_errors.size(), 2u);
    EXPECT_NE(g_errors[0].find("nodes past 6"), std::string::npos);
    EXPECT_NE(g_errors[1].find("sequences past 11"), std::string::npos);
}

TEST_F(PatternsTest, UnreadableSourcesReadNothing)
{
    // A file the cache cannot give.
    GetPatternManager().LoadPattern("no_such_pattern", "uncached");
    EXPECT_EQ(FindPatternTemplate("uncached"), 0u);
    // Another root.
    Cache("wrong_root");
    GetPatternManager().LoadPattern("wrong_root", "rootless");
    EXPECT_EQ(FindPatternTemplate("rootless"), 0u);
    // A name whose path would pass 255 characters is refused, not cut to another name.
    char path[256];
    const std::string fits(255 - 21, 'a'), cut(256 - 21, 'a');
    EXPECT_TRUE(MakePatternPath(fits.c_str(), path, 256));
    EXPECT_EQ(std::string(path).size(), 255u);
    EXPECT_FALSE(MakePatternPath(cut.c_str(), path, 256));
    g_errors.clear();
    GetPatternManager().LoadPattern(cut.c_str(), "long");
    EXPECT_EQ(FindPatternTemplate("long"), 0u);
    EXPECT_EQ(g_errors.size(), 1u);
}

TEST_F(PatternsTest, PoolsRefuseTheSixthTemplateAndTheTwentyFirstInstance)
{
    Cache("all_kinds");
    XmlbDocument document;
    ASSERT_TRUE(document.Load("data/aipatterns/all_kinds.xmlb", true, 12, false));
    const XmlbNode* root = document.GetRoot("pattern");
    ASSERT_NE(root, nullptr);
    CPatternManager& manager = GetPatternManager();
    for (int i = 0; i < 5; ++i)
        EXPECT_NE(manager.ParsePattern(root, handle_str<3>(("p" + std::to_string(i)).c_str())), 0u);
    EXPECT_EQ(manager.ParsePattern(root, handle_str<3>("p5")), 0u);
    EXPECT_EQ(manager.CountTemplates(), 5);
    // Templates are found by their whole name in any case, in the slots they were made in.
    for (int i = 0; i < 5; ++i)
    {
        const std::string name = "P" + std::to_string(i);
        EXPECT_EQ(manager.FindTemplate(name.c_str()) & 7u, uint32_t(i)) << name;
    }
    EXPECT_EQ(manager.FindTemplate("p"), 0u);
    EXPECT_EQ(manager.FindTemplate("p00"), 0u);
    EXPECT_EQ(manager.FindTemplate(""), 0u);

    uint32_t handles[20];
    for (uint32_t& h : handles)
        EXPECT_NE(h = manager.Instantiate("p0"), 0u);
    EXPECT_EQ(manager.Instantiate("p0"), 0u);
    EXPECT_EQ(manager.Instantiate("nobody"), 0u);
    // A brain set up now runs without a pattern.
    Define("late", "p0", "enemy", {{"aipattern", "all_kinds"}});
    Record("p0");
    CActor* late = Spawn("late", "late_1", {60.0f, 60.0f, 0.0f});
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(BrainOf(late)->mPatternState, 0u);
    // A freed instance's handle goes stale; its slot serves again under a new handle.
    manager.FreeInstance(handles[3]);
    EXPECT_EQ(manager.GetInstance(handles[3]), nullptr);
    EXPECT_TRUE(manager.IsCurrentNodeFinished(handles[3], 0, 0));
    EXPECT_EQ(manager.GetSequenceStartTime(handles[3]), 0.0f);
    const uint32_t again = manager.Instantiate("p0");
    EXPECT_NE(again, 0u);
    EXPECT_NE(again, handles[3]);
    // Freed slots are taken again lowest first.
    manager.FreeInstance(handles[12]);
    manager.FreeInstance(handles[5]);
    EXPECT_EQ(manager.CountInstances(), 18);
    EXPECT_EQ(manager.Instantiate("p0") & 31u, 5u);
    EXPECT_EQ(manager.Instantiate("p0") & 31u, 12u);
    EXPECT_EQ(manager.Instantiate("p0"), 0u);
    manager.ClearAll();
    EXPECT_EQ(manager.CountInstances(), 0);
    EXPECT_EQ(manager.CountTemplates(), 0);
    EXPECT_EQ(manager.FindTemplate("p0"), 0u);
    EXPECT_EQ(manager.Instantiate("p0"), 0u);
}

TEST_F(PatternsTest, ABrainSetUpWithAnAipatternKeyRunsItsCharactersPattern)
{
    Cache("all_kinds");
    Define("patterned", "walker_char", "enemy", {{"aipattern", "all_kinds"}});
    CActor* actor = Spawn("patterned", "patterned_1", {60.0f, 60.0f, 0.0f});
    ASSERT_NE(actor, nullptr);
    CActorAIDecision* brain = BrainOf(actor);
    ASSERT_NE(brain->mPatternState, 0u);
    EXPECT_EQ(GetPatternManager().CountInstances(), 1);
    GetWorld()->Clear();
    EXPECT_EQ(GetPatternManager().CountInstances(), 0);
}

TEST_F(PatternsTest, RunningNodes)
{
    CAIPattern* pattern = GiveWalkerPattern();
    ASSERT_NE(pattern, nullptr);
    CPatternManager& manager = GetPatternManager();

    // A one-node sequence wraps to itself.
    manager.JumpToSequence(m_pBrain->mPatternState, handle_str<3>("one"), m_pBrain);
    EXPECT_EQ(m_pBrain->mPatternSequence, 2);
    for (int i = 0; i < 3; ++i)
    {
        Step();
        EXPECT_EQ(m_pBrain->mPatternNode, 0);
    }

    // An interrupt stepped while one is pending jumps, then the step moves on to node 1.
    manager.JumpToSequence(m_pBrain->mPatternState, handle_str<3>("phase2"), m_pBrain);
    m_pBrain->mPatternNode = 1;
    m_pBrain->mPatternInterrupt = 1;
    Step();
    EXPECT_EQ(m_pBrain->mPatternInterrupt, 0u);
    EXPECT_EQ(m_pBrain->mPatternSequence, 0);
    EXPECT_EQ(m_pBrain->mPatternNode, 1);

    // The time condition jumps once the sequence has run longer than its test.
    m_pBrain->mPatternNode = 2;
    Step();
    EXPECT_EQ(m_pBrain->mPatternSequence, 0);
    EXPECT_EQ(m_pBrain->mPatternNode, 3);
    m_pBrain->mPatternNode = 2;
    m_game.m_fTime = 15.5f;
    Step();
    EXPECT_EQ(m_pBrain->mPatternSequence, 1);
    EXPECT_EQ(m_pBrain->mPatternNode, 0);
    // Entering "phase2" ran its "pause": the brain waits.
    EXPECT_TRUE(m_pBrain->mFlagsD & 1u);

    // Two brains of one character share node state: a fire-once sound played by one is
    // skipped by the other until the sequence restarts.
    const uint32_t other = manager.Instantiate("walker_char");
    ASSERT_NE(other, 0u);
    auto* sound = static_cast<CPatternNodeSound*>(pattern->GetNode(0, 3));
    EXPECT_EQ(manager.GetInstance(other)->GetNode(0, 3), sound);
    int32_t seq = 0, node = 3;
    manager.JumpToSequence(m_pBrain->mPatternState, handle_str<3>("start"), m_pBrain);
    m_pBrain->mPatternNode = 3;
    Step();
    EXPECT_EQ(sound->GetLastSaid(), 7);
    EXPECT_FALSE(sound->GetFlags() & BasePatternNode::kArmed);
    manager.StepPattern(other, seq, node, m_pBrain);
    EXPECT_EQ(node, 4);
    EXPECT_FALSE(sound->GetFlags() & BasePatternNode::kArmed);
}

TEST_F(PatternsTest, SoundChancesAndTheFireOnceRule)
{
    const SPatternContext context = {m_pBrain, 0, nullptr};
    // "percentchance" is an integer: 0 plays only on a draw of exactly 0, 1 or more always.
    const struct
    {
        float m_fChance;
        bool m_bFireOnce;
        int m_iPlays; // out of 20 restarts
    } cases[] = {{0.0f, true, 0}, {1.0f, true, 20}, {5.0f, true, 20}, {1.0f, false, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "chance " << c.m_fChance << " once " << c.m_bFireOnce);
        int plays = 0;
        for (uint32_t i = 0; i < 20; ++i)
        {
            CPatternNodeSound sound(3, c.m_fChance);
            sound.SetFireOnce(c.m_bFireOnce);
            SeedRandom(101u + i * 7u, true);
            EXPECT_TRUE(sound.Run(context));
            plays += sound.GetLastSaid() == 3 ? 1 : 0;
            // Until its sequence restarts the node stays disarmed.
            if (c.m_bFireOnce) {
                EXPECT_FALSE(sound.GetFlags() & BasePatternNode::kArmed);
            }
        }
        EXPECT_EQ(plays, c.m_iPlays);
    }
}

TEST_F(PatternsTest, AttackNodesChooseTheirHero)
{
    CActor* nearAi = PlayerHero(0, {140.0f, 100.0f, 0.0f});
    CActor* farPlayer = PlayerHero(1, {250.0f, 100.0f, 0.0f});
    ASSERT_NE(nearAi, nullptr);
    ASSERT_NE(farPlayer, nullptr);
    nearAi->SetAiControlled(true);
    farPlayer->SetAiControlled(false);
    CPatternNodeAttack player(4, 30, 1, 250.0f, 0.0f), any(4, 30, 0, 250.0f, 0.0f), shortRange(4, 30, 1, 30.0f, 0.0f);
    EXPECT_EQ(player.ChooseHero(m_pBrain), farPlayer->GetHandle());
    EXPECT_EQ(any.ChooseHero(m_pBrain), nearAi->GetHandle());
    EXPECT_EQ(shortRange.ChooseHero(m_pBrain), 0u);
    // Attacking, the actor looks at the chosen hero.
    SVec3 lookAt;
    EXPECT_FALSE(m_pActor->GetLookAtRequest(lookAt));
    const SPatternContext context = {m_pBrain, 0, nullptr};
    EXPECT_TRUE(player.Run(context));
    ASSERT_TRUE(m_pActor->GetLookAtRequest(lookAt));
    EXPECT_FLOAT_EQ(lookAt.x, 250.0f);
}

TEST_F(PatternsTest, MoveToTakesTheLowestWalkableNumberedWaypoint)
{
    GetEntityDefinitions()->AddCharacterDef("wp", "waypointent", "", 12, "none", true, nullptr);
    GetEntityDefinitions()->AddCharacterDef("prop", "gameent", "", 12, "none", true, nullptr);
    char name[32];
    EXPECT_FALSE(CPatternNodeMoveTo::FindBaseWaypoint("arena", name));
    // 02 is no waypoint, 03 and 32 are; 33 is past the names tried.
    ASSERT_NE(SpawnEntity("prop", "wp_arena02", {60.0f, 60.0f, 0.0f}, {0, 0, 0}, -1), nullptr);
    ASSERT_NE(SpawnEntity("wp", "wp_arena32", {100.0f, 60.0f, 0.0f}, {0, 0, 0}, -1), nullptr);
    ASSERT_TRUE(CPatternNodeMoveTo::FindBaseWaypoint("arena", name));
    EXPECT_STREQ(name, "wp_arena32");
    ASSERT_NE(SpawnEntity("wp", "wp_arena03", {140.0f, 60.0f, 0.0f}, {0, 0, 0}, -1), nullptr);
    ASSERT_TRUE(CPatternNodeMoveTo::FindBaseWaypoint("arena", name));
    EXPECT_STREQ(name, "wp_arena03");
    ASSERT_NE(SpawnEntity("wp", "wp_other33", {140.0f, 100.0f, 0.0f}, {0, 0, 0}, -1), nullptr);
    EXPECT_FALSE(CPatternNodeMoveTo::FindBaseWaypoint("other", name));
}

TEST_F(PatternsTest, SetStateNamesAndTheBossRecord)
{
    const SPatternContext context = {m_pBrain, 0, nullptr};
    EXPECT_EQ(CPatternNodeSetState::FindName("vesk_rage"), 27u);
    EXPECT_EQ(CPatternNodeSetState::FindName("zarquil_heal_hero"), 69u);
    EXPECT_EQ(CPatternNodeSetState::FindName("VESK_RAGE"), 0u);
    // The rage grows by 0.5 while the stage is 1, and never past 20.
    CPatternNodeSetState rage(27, true);
    rage.Run(context);
    EXPECT_EQ(GetBossFloat(kBossValue), 0.0f);
    gBossWords[kBossStage] = 1;
    for (int i = 0; i < 50; ++i)
        rage.Run(context);
    EXPECT_FLOAT_EQ(GetBossFloat(kBossValue), 20.0f);
    // "attackphysents" sets the brain's flag from the value; a fire-once node acts once.
    CPatternNodeSetState physents(0, true);
    physents.SetFireOnce(true);
    physents.Run(context);
    EXPECT_TRUE(m_pBrain->mFlagsF & 1u);
    m_pBrain->mFlagsF = 0;
    physents.Run(context);
    EXPECT_FALSE(m_pBrain->mFlagsF & 1u);
    // The deck words note a change only when the stage really changes.
    CPatternNodeSetState onDeck(34, true);
    onDeck.Run(context);
    EXPECT_EQ(GetBossByte(kBossStageChangedWord, 0), 0);
    gBossWords[kBossStage] = 0;
    onDeck.Run(context);
    EXPECT_EQ(gBossWords[kBossStage], 1u);
    EXPECT_EQ(GetBossByte(kBossStageChangedWord, 0), 1);
}

// A manager built on zeroed storage without setting its slots hands out the same handles,
// through frees and reuse, as one built on storage full of stale bytes.
TEST(PatternManagerSlots, ZeroedStorageServesAsAFreshManager)
{
    alignas(CPatternManager) static unsigned char zeroed[sizeof(CPatternManager)];
    alignas(CPatternManager) static unsigned char stale[sizeof(CPatternManager)];
    memset(zeroed, 0, sizeof zeroed);
    memset(stale, 0xA5, sizeof stale);
    CPatternManager* a = new (zeroed) CPatternManager(true);
    CPatternManager* b = new (stale) CPatternManager();
    std::vector<uint32_t> live;
    for (int round = 0; round < 3; ++round)
    {
        for (int i = 0; i < 7; ++i)
        {
            const uint32_t handle = a->CreateInstance(handle_str<3>("x"));
            EXPECT_EQ(handle, b->CreateInstance(handle_str<3>("x")));
            ASSERT_NE(handle, 0u);
            if (round == 0)
            {
                EXPECT_EQ(handle >> 5, 1u) << "a fresh slot is at generation 1";
            }
            live.push_back(handle);
        }
        for (size_t i = round; i < live.size(); i += 2)
        {
            a->FreeInstance(live[i]);
            b->FreeInstance(live[i]);
            EXPECT_EQ(a->GetInstance(live[i]), nullptr);
        }
        EXPECT_EQ(a->CountInstances(), b->CountInstances());
    }
    a->~CPatternManager();
    b->~CPatternManager();
}
