// Monster spawners: the act count and its refusals, spawning everything on one act, the
// "monster_" keys copied into the monster's definition, a spawn whose definition is gone
// (given up and reported instead of retried), placeholders, smart and visible spawners.
#include <cstring>
#include <string>

#include "KindsTestSupport.h"
#include "core/Report.h"
#include "entities/EntityDefinitions.h"
#include "entities/EntityScript.h"
#include "entities/SmartEntities.h"
#include "entities/World.h"
#include "entities/kinds/MonsterSpawnerEnt.h"
#include "characters/Characters.h"
#include "game/session/GameObject.h"

namespace
{
// Drives monster spawners through Act and the scheduler and judges them by what changes around
// them: the number of live entities, the definition table, the smart records and the errors
// reported. An accepted act is only a promise, so the tests let time run before they count
// monsters. The fixture routes error reports to CountError while a test runs and resets the
// counter in SetUp, which lets a test demand an exact number of errors.
int g_errors = 0;
void CountError(const char* m)
{
    // Reports without this text are ignored, so errors from other code do not upset the exact
    // counts.
    if (std::strstr(m, "monster spawner")) ++g_errors;
}
} // namespace

class MonsterSpawner : public KindsFixture
{
  protected:
    void SetUp() override
    {
        KindsFixture::SetUp();
        // The game object that the checks and placeholders ask is made here, and the
        // fixture's clock is published again over it.
        GetGameObject();
        PublishGame(&m_hints);
        // The counter is global and outlives a test, so it is reset before the sink is installed;
        // reports made during the setup above are not counted.
        g_errors = 0;
        core::SetErrorSink(&CountError);
    }
    void TearDown() override
    {
        // The sink is taken out before the base class tears down, so that nothing reported from
        // there reaches the counter.
        core::SetErrorSink(nullptr);
        KindsFixture::TearDown();
    }
    // Counts every live entity, spawners included. Whether a spawner is part of the "before" value
    // therefore decides what a difference of one means.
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
    // The count limits the monsters: four acts against a count of 3 give three accepted acts and
    // three monsters. With "spawnallonact" a single act uses up the whole count, and a count of 0
    // still accepts the act but makes nothing.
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
        // The spawner may remove itself during the acts, so from here on it is reached by its
        // handle. The switch is read now for the same reason.
        const uint32_t handle = spawner->GetHandle();
        const bool all = spawner->TestSwitch(CMonsterSpawnerEntity::kSpawnAllOnAct);
        const int32_t before = Live();
        int32_t accepted = 0;
        for (int32_t i = 0; i < c.m_iActs; ++i)
        {
            // The pointer is looked up anew for each act; a spawner that is gone counts as a
            // refusal.
            CMonsterSpawnerEntity* live = static_cast<CMonsterSpawnerEntity*>(GetWorld()->GetEntity(handle));
            if (live && live->Act(nullptr, false, nullptr)) ++accepted;
            RunFor(0.1f);
        }
        EXPECT_EQ(accepted, c.m_iAccepted);
        RunFor(0.5f);
        const bool removed = GetWorld()->GetEntity(handle) == nullptr;
        // The value before included the spawner, so its removal is added back. In the second row
        // three monsters come and the spawner goes: the count rises by 2, and 2 + 1 = 3. In the
        // third it falls by 1, and -1 + 1 = 0.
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
    auto* spawner = Spawn<CMonsterSpawnerEntity>(
        "monsterspawnerent", "character=\"grunt\" monster_weapon=\"club\" monster_team=\"enemy\"");
    ASSERT_NE(spawner, nullptr);
    EXPECT_STREQ(spawner->GetMonsterTeam().c_str(), "enemy");
    // The monster's definition is named after the spawner, so a spawner called "kind5" owns
    // "_ms_kind5". It is already in the table before any act.
    const std::string defName = std::string("_ms_") + spawner->GetName().c_str();
    EXPECT_STREQ(spawner->GetDefinitionName().c_str(), defName.c_str());
    CEntityDef* def = GetEntityDefinitions()->FindDef(defName.c_str());
    ASSERT_NE(def, nullptr);
    // The key "monster_weapon" arrives as "weapon": the prefix marks what belongs to the monster
    // and is cut off in the copy.
    EXPECT_STREQ(def->GetString("weapon", ""), "club");
}

TEST_F(MonsterSpawner, ASpawnWhoseDefinitionIsGoneIsReportedAndNotRetried)
{
    auto* spawner =
        Spawn<CMonsterSpawnerEntity>("monsterspawnerent", "character=\"grunt\" actcountremove=\"2\"");
    ASSERT_NE(spawner, nullptr);
    // The definitions go after the spawner has been made, so it is intact and accepts the act, and
    // the failure comes when the monster is to be built.
    GetEntityDefinitions()->Clear();
    const int32_t before = Live();
    ASSERT_TRUE(spawner->Act(nullptr, false, nullptr));
    // The wait is long so that a repeated attempt would have time to show up as a second error.
    RunFor(3.5f);
    EXPECT_EQ(g_errors, 1);
    EXPECT_FALSE(spawner->IsRetryPending());
    EXPECT_EQ(Live(), before);
}

// A spawned monster runs the spawner's first spawn script at once, owned by the monster.
TEST_F(MonsterSpawner, TheFirstSpawnScriptRunsAtOnceWithTheMonsterAsOwner)
{
    // Stands in for the script system and notes what was run, in which mode and for whom.
    struct SRecordingScript : IEntityScript
    {
        std::string m_sRan;
        bool m_bNow = false;
        uint32_t m_uOwner = 0, m_uOwnerWhenRun = 0;
        bool RunScript(const char* text, bool now) override
        {
            m_sRan = text;
            m_bNow = now;
            // The owner is copied at the moment of the run, because ClearOwner sets the current
            // one back to 0 before the test can look at it.
            m_uOwnerWhenRun = m_uOwner;
            return true;
        }
        void SetOwner(const uint32_t* owner) override { m_uOwner = owner ? *owner : 0; }
        void ClearOwner() override { m_uOwner = 0; }
    } recording;
    IEntityScript* previous = GetEntityScript();
    SetEntityScript(&recording);
    auto* spawner = Spawn<CMonsterSpawnerEntity>("monsterspawnerent",
                                                 "character=\"grunt\" firstspawnscript=\"grub_arrives()\"");
    ASSERT_NE(spawner, nullptr);
    ASSERT_TRUE(spawner->Act(nullptr, false, nullptr));
    RunFor(0.1f);
    SetEntityScript(previous);
    EXPECT_EQ(recording.m_sRan, "grub_arrives()");
    EXPECT_TRUE(recording.m_bNow);
    // The recorded owner must be the handle of a living entity other than the spawner, which
    // leaves the monster.
    CEntity* monster = GetWorld()->GetEntity(recording.m_uOwnerWhenRun);
    ASSERT_NE(monster, nullptr);
    EXPECT_NE(monster, spawner);
    EXPECT_EQ(recording.m_uOwner, 0u) << "the owner is cleared after the run";
}

// The refusals of an act: a shy spawner in view, a character already in the hero team
// (or containing a hero's), and one that an actor of the zone has already. The camera of
// the fixture keeps its identity view, in which the origin is in view and x = 500 is not.
TEST_F(MonsterSpawner, ShyCheckTeamAndUniqueCharacterRefuseTheirActs)
{
    // This spawner supplies the grunt that the later rows are refused for: it is first an actor in
    // the zone and then also a hero.
    auto* first = Spawn<CMonsterSpawnerEntity>("monsterspawnerent", "character=\"grunt\"", {500, 0, 0});
    ASSERT_NE(first, nullptr);
    const int32_t before = Live();
    ASSERT_TRUE(first->Act(nullptr, false, nullptr));
    RunFor(0.1f);
    ASSERT_EQ(Live(), before + 1);
    CActor* grunt = nullptr;
    // The monster's handle is not given out by the spawner, so the world's slots are searched for
    // an actor with that character. The search stops at the first one found.
    for (int32_t i = 0; i < CWorld::kSlots && !grunt; ++i)
    {
        CActor* actor = AsActor(GetWorld()->GetEntityByIndex(i));
        if (actor && std::strcmp(actor->GetCharacter().c_str(), "grunt") == 0) grunt = actor;
    }
    ASSERT_NE(grunt, nullptr);
    CGame& game = GetGameObject();
    // The list is emptied first, so that the grunt is the only hero the team check can find.
    game.ClearHeroes();
    ASSERT_TRUE(game.AddHero(grunt->GetHandle()));

    struct SCase
    {
        const char* m_pszKeys;
        SVec3 m_vAt;
        bool m_bAccepted;
    };
    // The two name checks differ. "checkteam" also refuses a name that contains a hero's, so
    // "grunt_elite" fails against "grunt"; "uniquecharacter" compares whole names, so
    // "grunt_elite" passes. Both ignore case. A shy spawner is refused at the origin, which is in
    // view, and accepted at x = 500.
    const SCase cases[] = {
        {"character=\"ogre\" shy=\"true\"", {0, 0, 0}, false},
        {"character=\"ogre\" shy=\"true\"", {500, 0, 0}, true},
        {"character=\"GRUNT\" checkteam=\"true\"", {500, 0, 0}, false},
        {"character=\"grunt_elite\" checkteam=\"true\"", {500, 0, 0}, false},
        {"character=\"ogre\" checkteam=\"true\"", {500, 0, 0}, true},
        {"character=\"Grunt\" uniquecharacter=\"true\"", {500, 0, 0}, false},
        {"character=\"grunt_elite\" uniquecharacter=\"true\"", {500, 0, 0}, true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_pszKeys);
        auto* spawner = Spawn<CMonsterSpawnerEntity>("monsterspawnerent", c.m_pszKeys, c.m_vAt);
        ASSERT_NE(spawner, nullptr);
        EXPECT_EQ(spawner->Act(nullptr, false, nullptr), c.m_bAccepted);
    }
    // The game object is shared, so the grunt's handle must not stay in its hero list after this
    // test.
    game.ClearHeroes();
}

TEST_F(MonsterSpawner, CharacterPlaceholdersTeamsAndTheFactoryCheck)
{
    CGame& game = GetGameObject();
    // The hero index counts from 0 and the placeholder from 1, so index 1 answers to "_HERO2". The
    // name comes back in lower case with "_MC" added: "Kara" becomes "kara_MC".
    game.ChangeActivatingHero(1, handle_str<0>("Kara"));
    auto* hero = Spawn<CMonsterSpawnerEntity>("monsterspawnerent", "character=\"_HERO2\"");
    ASSERT_NE(hero, nullptr);
    EXPECT_STREQ(hero->GetCharacter().c_str(), "kara_MC");
    // An empty name takes the activating hero back out, so the shared game object does not carry
    // it into later tests.
    game.ChangeActivatingHero(1, handle_str<0>());

    // Without "monster_team" the team is the character table's, or "none" without one.
    auto* known = Spawn<CMonsterSpawnerEntity>("monsterspawnerent", "character=\"grunt\"");
    ASSERT_NE(known, nullptr);
    // The expected team is worked out from the character table itself, so the check holds whether
    // or not "grunt" is listed there; a negative entry means it is not.
    const int16_t entry = GetCharacters().FindCharacter("grunt", -1);
    const char* expected = "none";
    if (entry >= 0 && GetCharacters().GetEntryTeam(entry) == 30) expected = "enemy";
    EXPECT_STREQ(known->GetMonsterTeam().c_str(), expected);
    auto* nobody = Spawn<CMonsterSpawnerEntity>("monsterspawnerent", "actcountremove=\"1\"");
    ASSERT_NE(nobody, nullptr);
    EXPECT_STREQ(nobody->GetMonsterTeam().c_str(), "none");

    // The factory refuses a definition without a character.
    LoadDefinitionsXml("<entity name=\"nochar\" classname=\"monsterspawnerent\"/>"
                       "<entity name=\"withchar\" classname=\"monsterspawnerent\" character=\"grunt\"/>");
    EXPECT_FALSE(CMonsterSpawnerEntity::s_factory.Validate(GetEntityDefinitions()->FindDef("nochar")));
    EXPECT_TRUE(CMonsterSpawnerEntity::s_factory.Validate(GetEntityDefinitions()->FindDef("withchar")));
    // A null definition, as FindDef may give for an unknown name, is refused like one without a
    // character.
    EXPECT_FALSE(CMonsterSpawnerEntity::s_factory.Validate(nullptr));
}

// An instant smart spawner spawns nothing itself: its monsters become smart records. With
// "checkteam" it is not smart and spawns at once; "actonvisible" acts when shown.
TEST_F(MonsterSpawner, SmartInstantSpawnersMakeRecordsAndVisibleOnesAct)
{
    CSmartEntMgr* manager = GetSmartEntMgr();
    manager->ClearRecords();
    // Taken before the spawner exists, so the rise of one below is the spawner and no monster has
    // been added.
    const int32_t before = Live();
    auto* smart = Spawn<CMonsterSpawnerEntity>(
        "monsterspawnerent",
        "character=\"grunt\" instantspawn=\"true\" monster_smartent=\"true\" actcountremove=\"2\"",
        {120, 40, 0});
    ASSERT_NE(smart, nullptr);
    EXPECT_TRUE(smart->IsSmart());
    EXPECT_TRUE(smart->WantsSmart());
    RunFor(0.3f);
    EXPECT_EQ(Live(), before + 1) << "only the spawner itself";
    // MakeSmart turns the whole count into records at once: "actcountremove" is 2, so the manager
    // holds two.
    ASSERT_NE(smart->MakeSmart(), nullptr);
    ASSERT_EQ(manager->GetCount(), 2);
    // The second record is examined, which shows that the later ones are filled in too. It names
    // the monster's definition, not the spawner's, and carries the spawner's position.
    const EntityStateRecord& record = *manager->GetRecord(1);
    EXPECT_TRUE(EntityStateRecord::IsSpawnerRecord(record));
    EXPECT_STREQ(GetPoolText(GetStringPool1(), record.m_uDefName), smart->GetDefinitionName().c_str());
    SVec3 at;
    EntityStateRecord::GetPosition(record, at);
    EXPECT_EQ(at.x, 120.0f);
    manager->ClearRecords();

    auto* checked =
        Spawn<CMonsterSpawnerEntity>("monsterspawnerent",
                                     "character=\"grunt\" instantspawn=\"true\" monster_smartent=\"true\" "
                                     "checkteam=\"true\" actcountremove=\"2\"",
                                     {500, 0, 0});
    ASSERT_NE(checked, nullptr);
    EXPECT_FALSE(checked->WantsSmart());
    EXPECT_EQ(checked->MakeSmart(), nullptr);
    // Taken after the spawner exists, unlike the count above, so here the rise of one is the
    // monster.
    const int32_t beforeInstant = Live();
    RunFor(0.3f);
    EXPECT_EQ(Live(), beforeInstant + 1) << "the instant spawn";

    auto* visible = Spawn<CMonsterSpawnerEntity>(
        "monsterspawnerent", "character=\"grunt\" actonvisible=\"true\" actcountremove=\"2\"");
    ASSERT_NE(visible, nullptr);
    EXPECT_TRUE(visible->TestFlag(kFlagDistanceCull));
    // The spawner has to start out of view, otherwise SetVisible would bring no change for it to
    // act on.
    ASSERT_FALSE(visible->TestFlag(kFlagInView));
    const int32_t beforeShown = Live();
    visible->SetVisible(true);
    // The count of 2 would allow a second monster, so a rise of one shows that the repeated call
    // caused no act.
    visible->SetVisible(true);
    RunFor(0.1f);
    EXPECT_EQ(Live(), beforeShown + 1) << "one act when shown, none while it stays shown";
}
