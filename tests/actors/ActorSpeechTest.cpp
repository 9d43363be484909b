// Speech: the sound sets built from the shared table, the game-wide category throttle,
// the say operations' shared stamps, can't-go counting and banter.
#include <string>
#include <vector>

#include "ActorTestSupport.h"
#include "SoundTestSupport.h"
#include "Engine/Sound/GameSound.h"
#include "Engine/Sound/SoundSystem.h"
#include "actors/ActorSounds.h"
#include "characters/CharacterRecord.h"
#include "game/map/Map.h"
#include "game/session/GameObject.h"

namespace
{
class ActorSpeechTest : public ActorTest
{
  protected:
    void SetUp() override
    {
        SetSoundSystem(&m_voices);
        ActorTest::SetUp();
        ResetSoundThrottle();
    }
    void TearDown() override
    {
        ActorTest::TearDown();
        SetSoundSystem(nullptr);
    }
    // The entity voice lines played so far.
    static int32_t Lines() { return GetGameSound().GetEntitySoundCount(); }
    CNamedSounds m_voices;
};
} // namespace

TEST_F(ActorSpeechTest, SoundSetsComeFromTheSharedTableAndTheCharactersFolder)
{
    CActor* a = Spawn({{"character", "ash_grunt"}});
    CActor* b = Spawn({{"character", "ash_warden"}});
    ASSERT_TRUE(a && b);
    // One folder, one set; effects from "_m", voices from "_v".
    EXPECT_EQ(a->GetSoundSet(), b->GetSoundSet());
    ASSERT_GE(a->GetSoundSet(), 0);
    EXPECT_EQ(m_voices.m_names[size_t(a->GetCategorySound(0)) - 1], "char/ash_m/pain");
    EXPECT_EQ(m_voices.m_names[size_t(a->GetCategorySound(11)) - 1], "char/ash_v/victory");
    EXPECT_EQ(a->GetCategorySound(8), -1);
    EXPECT_EQ(a->GetCategorySound(57), -1);
    int32_t out = 0;
    EXPECT_FALSE(GetSoundSetEntry(GetActorSoundSet(nullptr, 0), 57, &out));
    // Banter categories follow the playable heroes in alphabetical order.
    EXPECT_EQ(FindSoundCategory("SND_PAIN"), 0);
    // Whole names in any case; a prefix, a longer name or an unknown one is no category.
    const struct
    {
        const char* m_pName;
        int32_t m_iCategory;
    } kNames[] = {
        {"snd_pain", 0},          {"Snd_Bored", 32},        {"snd_vorkan", 24},      {"SND_VORKAN2", 25},
        {"snd_superdrop_yell", 9}, {"snd_vorkan3", -1},     {"snd_pai", -1},         {"snd_painx", -1},
        {"", -1},                 {"snd_pain ", -1},        {"banter_brannoc", 33},  {"BANTER_tavi", 36},
        {"banter_", -1},          {"banter_ash_grunt", -1},
    };
    for (const auto& row : kNames)
        EXPECT_EQ(FindSoundCategory(row.m_pName), row.m_iCategory) << '"' << row.m_pName << '"';
    EXPECT_EQ(FindSoundCategory(std::string(300, 'a').c_str()), -1);
    EXPECT_EQ(FindSoundCategory(nullptr), -1);
    EXPECT_EQ(GetBanterCategory("brannoc"), 33);
    EXPECT_EQ(GetBanterCategory("tavi"), 36);
    EXPECT_EQ(GetBanterCategory("ash_grunt"), kNoBanterCategory);
    EXPECT_EQ(GetBanterCategory("Hero_tavi"), kNoBanterCategory);
    // A hero's definition, as the game makes it ("Hero_" and the key, in any case) or bare.
    const struct
    {
        const char* m_pName;
        int32_t m_iCategory;
    } kDefinitions[] = {
        {"Hero_tavi", 36},       {"hero_brannoc", 33},     {"HERO_TAVI", 36},
        {"Hero_", kNoBanterCategory}, {"Hero_ash_grunt", kNoBanterCategory}, {"tavi", 36},
        {"Herotavi", kNoBanterCategory},
    };
    for (const auto& row : kDefinitions)
        EXPECT_EQ(GetBanterCategoryOfDefinition(row.m_pName), row.m_iCategory) << '"' << row.m_pName << '"';
    EXPECT_EQ(GetBanterCategoryOfDefinition(nullptr), kNoBanterCategory);
}

TEST_F(ActorSpeechTest, TheCategoryThrottleIsGameWide)
{
    CActor* a = Spawn({{"character", "ash_grunt"}});
    CActor* b = Spawn({{"character", "ash_grunt"}});
    ASSERT_TRUE(a && b);
    const int32_t lines = Lines();
    // Category 14 twice within 3 s from two actors: the second is dropped unless forced.
    a->PlaySoundCategory(14, 2, 0.0f, false);
    b->PlaySoundCategory(14, 2, 0.0f, false);
    ASSERT_TRUE(RunFor(0.1f));
    EXPECT_EQ(Lines(), lines + 1);
    b->PlaySoundCategory(14, 2, 0.0f, true);
    ASSERT_TRUE(RunFor(0.1f));
    EXPECT_EQ(Lines(), lines + 2);
    EXPECT_EQ(GetGameSound().GetLastSoundEntity(), b->GetHandle());
    EXPECT_EQ(GetGameSound().GetLastSoundPriority(), 2);

    // Category 5 is never throttled; it plays without position.
    const size_t flat = m_voices.m_played2D.size();
    a->PlaySoundCategory(5, 1, 0.0f, false);
    b->PlaySoundCategory(5, 1, 0.0f, false);
    ASSERT_TRUE(RunFor(0.1f));
    EXPECT_EQ(m_voices.m_played2D.size(), flat + 2);

    // The forced line set the next-allowed time 3 s ahead. 2 s later it is 1 s ahead: a
    // request with a 2 s delay passes, and renews it; one without delay is then dropped.
    ASSERT_TRUE(RunFor(2.0f));
    a->PlaySoundCategory(14, 2, 2.0f, false);
    b->PlaySoundCategory(14, 2, 0.0f, false);
    ASSERT_TRUE(RunFor(2.2f));
    EXPECT_EQ(Lines(), lines + 3);
}

TEST_F(ActorSpeechTest, NoPowerAndTooHeavyShareTheirStamp)
{
    ASSERT_TRUE(RunFor(2.5f));
    CActor* actor = Spawn({{"character", "ash_grunt"}});
    CActor* armed = Spawn({{"character", "ash_grunt"}, {"weapon", "demo_gun"}});
    ASSERT_TRUE(actor && armed);
    ASSERT_NE(armed->GetCurrentWeapon(), -1);
    const int32_t lines = Lines();
    armed->SayNoPower();
    actor->SayTooHeavy();
    actor->SayNoPower();
    ASSERT_TRUE(RunFor(0.5f));
    // The armed actor said nothing and left the stamp; the no-power line then waited.
    EXPECT_EQ(Lines(), lines + 1);
    EXPECT_EQ(GetGameSound().GetLastSoundEntity(), actor->GetHandle());
    ASSERT_TRUE(RunFor(1.7f));
    actor->SayNoPower();
    armed->SayTooHeavy();
    ASSERT_TRUE(RunFor(0.5f));
    EXPECT_EQ(Lines(), lines + 2);
}

TEST_F(ActorSpeechTest, CantGoCountsBlockedPasses)
{
    ASSERT_TRUE(RunFor(5.5f));
    CActor* actor = Spawn({{"character", "ash_grunt"}});
    ASSERT_NE(actor, nullptr);
    const int32_t lines = Lines();
    for (int i = 0; i < 119; ++i)
        actor->SayCantGo();
    EXPECT_EQ(GetCantGoCount(), 119);
    // A pause of 1.5 s starts the count again.
    ASSERT_TRUE(RunFor(1.5f));
    actor->SayCantGo();
    EXPECT_EQ(GetCantGoCount(), 1);
    for (int i = 0; i < 119; ++i)
        actor->SayCantGo();
    EXPECT_EQ(GetCantGoCount(), 0);
    ASSERT_TRUE(RunFor(0.1f));
    EXPECT_EQ(Lines(), lines + 1);
    // A fight within 3 s holds the count at 1.
    actor->SetLastCombatTime(GameSeconds());
    actor->SayCantGo();
    actor->SayCantGo();
    EXPECT_EQ(GetCantGoCount(), 1);
}

TEST_F(ActorSpeechTest, BanterNeedsAPlayableSpeakerAndAPartner)
{
    CActor* speaker = Spawn({{"character", "tavi"}, {"team", "hero"}});
    // The test definition's name is no hero id.
    CActor* stranger = Spawn({{"character", "brannoc"}, {"team", "hero"}});
    CActor* odo = SpawnNamed("odo", {{"character", "odo"}, {"team", "hero"}});
    CActor* enemy = Spawn({{"character", "ash_grunt"}});
    ASSERT_TRUE(speaker && stranger && odo && enemy);
    CGame& game = GetGameObject();
    game.ClearHeroes();
    game.AddHero(speaker->GetHandle());
    game.AddHero(stranger->GetHandle());
    EXPECT_FALSE(enemy->SayBanter());

    // A partner that is no hero: a success without a line.
    const int32_t lines = Lines();
    EXPECT_TRUE(speaker->SayBanter());
    ASSERT_TRUE(RunFor(0.3f));
    EXPECT_EQ(Lines(), lines);

    // A hero partner hears its banter line.
    game.ClearHeroes();
    game.AddHero(speaker->GetHandle());
    game.AddHero(odo->GetHandle());
    EXPECT_TRUE(speaker->SayBanter());
    ASSERT_TRUE(RunFor(0.3f));
    EXPECT_EQ(Lines(), lines + 1);
    EXPECT_EQ(m_voices.m_names[size_t(GetGameSound().GetLastEntitySound()) - 1], "char/tavi_v/banter_odo");

    // Only dead partners: none.
    odo->Kill();
    EXPECT_FALSE(speaker->SayBanter());
}

TEST_F(ActorSpeechTest, SetsAreSharedRestrictedAndSilentWithoutOne)
{
    // Two actors of one folder hold one set; it outlives the first of them.
    CActor* a = Spawn({{"character", "ash_grunt"}});
    CActor* b = Spawn({{"character", "ash_grunt"}});
    ASSERT_TRUE(a && b);
    const int32_t index = a->GetSoundSet();
    ASSERT_GE(index, 0);
    const uint8_t uses = GetActorSoundSet(nullptr, index).m_uUseCount;
    EXPECT_GE(uses, 2);
    const uint32_t gone = a->GetHandle();
    a->Remove(nullptr, 0.0f, true);
    ASSERT_TRUE(RunFor(0.1f));
    ASSERT_EQ(GetActor(gone), nullptr);
    EXPECT_EQ(GetActorSoundSet(nullptr, index).m_uUseCount, uses - 1);
    EXPECT_NE(b->GetCategorySound(0), -1);

    // A zone that restricts character sounds loads four categories of a new folder only.
    GetMap().LockCombat(true);
    ASSERT_TRUE(GetMap().IsCombatLocked());
    CActor* hero = Spawn({{"character", "odo"}});
    GetMap().LockCombat(false);
    ASSERT_TRUE(hero && hero->GetSoundSet() >= 0);
    ASSERT_EQ(GetActorSoundSet(nullptr, hero->GetSoundSet()).m_uUseCount, 1);
    // (The demo's shared table names no "snd_resp_affirm".)
    for (int32_t category = 0; category < 33; ++category)
    {
        const bool kept = category == 14 || category == 27 || category == 32;
        EXPECT_EQ(hero->GetCategorySound(category) != -1, kept) << category;
    }

    // Without a set (index -1, as for a 17th folder) an actor is silent, not set 0's voice.
    const SActorSoundSet& none = GetActorSoundSet(nullptr, -1);
    for (int32_t category = 0; category < kSoundCategories; ++category)
    {
        int32_t id = 0;
        ASSERT_TRUE(GetSoundSetEntry(none, category, &id));
        EXPECT_EQ(id, -1);
    }
    EXPECT_EQ(&GetActorSoundSet(nullptr, kSoundSets), &none);
}
