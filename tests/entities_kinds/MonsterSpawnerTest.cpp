// Monster spawners: the act count and its refusal, spawning everything on one act, the
// "monster_" keys copied into the monster's definition, and a spawn whose definition is
// gone, which is given up and reported instead of retried.
#include <cstring>
#include <string>

#include "KindsTestSupport.h"
#include "core/Report.h"
#include "entities/EntityDefinitions.h"
#include "entities/EntityScript.h"
#include "entities/World.h"
#include "entities/kinds/MonsterSpawnerEnt.h"

namespace
{
int g_errors = 0;
void CountError(const char* m)
{
    if (std::strstr(m, "monster spawner")) ++g_errors;
}
} // namespace

class MonsterSpawner : public KindsFixture
{
  protected:
    void SetUp() override
    {
        KindsFixture::SetUp();
        g_errors = 0;
        core::SetErrorSink(&CountError);
    }
    void TearDown() override
    {
        core::SetErrorSink(nullptr);
        KindsFixture::TearDown();
    }
    int32_t Live() { return static_cast<CWorld*>(GetWorld())->GetLiveCount(); }
};

TEST_F(MonsterSpawner, ActsSpawnOneMonsterEachUpToTheCountOrAllAtOnce)
{
    struct SCase
    {
        const char* m_pszKeys;
        int32_t m_iActs;
        int32_t m_iAccepted;
        int32_t m_iMonsters;
    };
    const SCase cases[] = {
        {"actcountremove=\"3\"", 4, 3, 3},
        {"actcountremove=\"3\" spawnallonact=\"true\"", 1, 1, 3},
        {"actcountremove=\"0\" spawnallonact=\"true\"", 1, 1, 0},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_pszKeys);
        auto* spawner = Spawn<CMonsterSpawnerEntity>(
            "monsterspawnerent", std::string("character=\"grunt\" monster_weapon=\"club\" ") + c.m_pszKeys);
        ASSERT_NE(spawner, nullptr);
        const uint32_t handle = spawner->GetHandle();
        const bool all = spawner->TestSwitch(CMonsterSpawnerEntity::kSpawnAllOnAct);
        const int32_t before = Live();
        int32_t accepted = 0;
        for (int32_t i = 0; i < c.m_iActs; ++i)
        {
            CMonsterSpawnerEntity* live = static_cast<CMonsterSpawnerEntity*>(GetWorld()->GetEntity(handle));
            if (live && live->Act(nullptr, false, nullptr)) ++accepted;
            RunFor(0.1f);
        }
        EXPECT_EQ(accepted, c.m_iAccepted);
        RunFor(0.5f);
        const bool removed = GetWorld()->GetEntity(handle) == nullptr;
        EXPECT_EQ(Live() - before + (removed ? 1 : 0), c.m_iMonsters);
        if (all)
        {
            EXPECT_TRUE(removed);
        }
        EXPECT_EQ(g_errors, 0);
    }
}

TEST_F(MonsterSpawner, TheMonsterDefinitionTakesTheMonsterKeysWithoutPrefix)
{
    auto* spawner = Spawn<CMonsterSpawnerEntity>("monsterspawnerent",
                                                 "character=\"grunt\" monster_weapon=\"club\" monster_team=\"enemy\"");
    ASSERT_NE(spawner, nullptr);
    EXPECT_STREQ(spawner->GetMonsterTeam().c_str(), "enemy");
    const std::string defName = std::string("_ms_") + spawner->GetName().c_str();
    EXPECT_STREQ(spawner->GetDefinitionName().c_str(), defName.c_str());
    CEntityDef* def = GetEntityDefinitions()->FindDef(defName.c_str());
    ASSERT_NE(def, nullptr);
    EXPECT_STREQ(def->GetString("weapon", ""), "club");
}

TEST_F(MonsterSpawner, ASpawnWhoseDefinitionIsGoneIsReportedAndNotRetried)
{
    auto* spawner = Spawn<CMonsterSpawnerEntity>("monsterspawnerent", "character=\"grunt\" actcountremove=\"2\"");
    ASSERT_NE(spawner, nullptr);
    GetEntityDefinitions()->Clear();
    const int32_t before = Live();
    ASSERT_TRUE(spawner->Act(nullptr, false, nullptr));
    RunFor(3.5f);
    EXPECT_EQ(g_errors, 1);
    EXPECT_FALSE(spawner->IsRetryPending());
    EXPECT_EQ(Live(), before);
}

// A spawned monster runs the spawner's first spawn script at once, owned by the monster.
TEST_F(MonsterSpawner, TheFirstSpawnScriptRunsAtOnceWithTheMonsterAsOwner)
{
    struct SRecordingScript : IEntityScript
    {
        std::string m_sRan;
        bool m_bNow = false;
        uint32_t m_uOwner = 0, m_uOwnerWhenRun = 0;
        bool RunScript(const char* text, bool now) override
        {
            m_sRan = text;
            m_bNow = now;
            m_uOwnerWhenRun = m_uOwner;
            return true;
        }
        void SetOwner(const uint32_t* owner) override { m_uOwner = owner ? *owner : 0; }
        void ClearOwner() override { m_uOwner = 0; }
    } recording;
    IEntityScript* previous = GetEntityScript();
    SetEntityScript(&recording);
    auto* spawner = Spawn<CMonsterSpawnerEntity>(
        "monsterspawnerent", "character=\"grunt\" firstspawnscript=\"grub_arrives()\"");
    ASSERT_NE(spawner, nullptr);
    ASSERT_TRUE(spawner->Act(nullptr, false, nullptr));
    RunFor(0.1f);
    SetEntityScript(previous);
    EXPECT_EQ(recording.m_sRan, "grub_arrives()");
    EXPECT_TRUE(recording.m_bNow);
    CEntity* monster = GetWorld()->GetEntity(recording.m_uOwnerWhenRun);
    ASSERT_NE(monster, nullptr);
    EXPECT_NE(monster, spawner);
    EXPECT_EQ(recording.m_uOwner, 0u) << "the owner is cleared after the run";
}
