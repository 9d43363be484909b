// Records: the defaults, stat effects and their filters, bolt-ons by position and group,
// and the release that gives every pool entry back.
#include <cstring>

#include "RosterFixture.h"
#include "actors/MultipartManager.h"
#include "ai/patterns/PatternManager.h"
#include "characters/StatFile.h"
#include "game/session/GameObject.h"
#include "input/Input.h"

// Each test works either on a bare SCharacterRecord or on the fixture's warden, which LoadZoneList
// must bring in before Record can find it. The expected numbers for the warden come from the
// npcstat text in RosterFixture.cpp, so a change there has to be matched here. Bolt-ons and stat
// effects come from pools shared by all records, so tests that count them take the numbers in use
// first and compare with those after release. A record pointer is good only until
// ReleasePendingRecords, so what is needed later is copied out before that call.
TEST(Records, AFreshRecordHoldsTheDefaults)
{
    SCharacterRecord r;
    EXPECT_STREQ(r.m_aPowers[0].m_name.c_str(), "power_attack");
    EXPECT_STREQ(r.m_aPowers[3].m_name.c_str(), "power_vorkan");
    EXPECT_EQ(r.m_aPowers[2].m_uFlags & 1, 1);
    EXPECT_STREQ(r.m_displayName.c_str(), "none");
    EXPECT_STREQ(r.m_animSet.c_str(), "00_testguy");
    EXPECT_STREQ(r.m_animClass.c_str(), "humanoid");
    EXPECT_EQ(r.m_uTeam, 28u);
    EXPECT_EQ(r.m_iWeapon, -1);
    EXPECT_EQ(r.m_uFlagsB, kFlagB_Selectable);
    EXPECT_EQ(r.m_attributes.GetLevel(), 1);
    EXPECT_EQ(r.m_attributes.GetAiLevel(), 1);
    EXPECT_EQ(r.m_uAlertRadius, 250);
    EXPECT_FLOAT_EQ(r.m_afSize[2], 72.0f);
    EXPECT_STREQ(CCharacters::GetDefaultPowerName(7), "power_vorkan");
}

TEST_F(RosterTest, EightStatEffectsKeepSevenAndTheFiltersPickWhatApplies)
{
    ASSERT_TRUE(LoadZoneList(R"(<character name="warden"/>)"));
    SCharacterRecord* warden = Record("warden");
    ASSERT_NE(warden, nullptr);
    // The stat file lists e1 to e8. The eighth finds no place, so e8 appears in none of the lists
    // below.
    EXPECT_EQ(warden->m_uStatEffectCount, 7u);
    // Each known race sets one bit: "Robot" sets bit 3, and "nonsense" is passed over without
    // setting one.
    EXPECT_EQ(warden->m_uRaceMask, 1u << 3);

    // Outside a zone the context is the menus': zone-only effects are left out.
    auto names = [&](const char* anim)
    {
        std::string out;
        // n counts the effects that pass the filters, not their stored places. Were it a stored
        // place, the loop would stop at the first effect filtered out.
        for (int32_t n = 0;; ++n)
        {
            const SStatEffectRecord* e = warden->NextStatEffect(anim, n, nullptr, nullptr, nullptr);
            if (!e) break;
            out += e->m_effect.c_str();
            out += ' ';
        }
        return out;
    };
    warden->m_uSkinIndex = 0;
    // Left out are e2 (skin 2), e3 (the attack animation) and e5 (zone only). e6 is marked for
    // both menu and zone, and still applies here.
    EXPECT_EQ(names("idle"), "e1 e4 e6 e7 ");
    // The animation name is matched without regard to case: "ATTACK" brings in e3, stored with
    // "attack".
    EXPECT_EQ(names("ATTACK"), "e1 e3 e4 e6 e7 ");
    warden->m_uSkinIndex = 1; // skin 2 is the skin after index 0
    EXPECT_EQ(names("idle"), "e1 e2 e4 e6 e7 ");

    uint32_t bone = 0;
    // Starts at 9 so that the 0 expected below must have been written by the call.
    uint8_t level = 9;
    const char* boltPoint = nullptr;
    // Relies on skin index 1 set above: the matches are e1 e2 e4 e6 e7, so number 4 is e7. With
    // skin index 0 there are only four matches and this would be null.
    const SStatEffectRecord* e7 = warden->NextStatEffect("idle", 4, &bone, &level, &boltPoint);
    ASSERT_NE(e7, nullptr);
    EXPECT_EQ(bone, 16u); // fx01
    EXPECT_EQ(level, 0);
    EXPECT_STREQ(boltPoint, "");
    // e1 names no bolt, and its bone index is then all ones rather than a real bone. Outputs that
    // are not wanted may be null.
    EXPECT_EQ(warden->NextStatEffect("idle", 0, &bone, nullptr, nullptr)->m_uBoneIndex, 0xFFFFFFFFu);
}

TEST_F(RosterTest, BoltOnsAreFoundByPositionOrByGroup)
{
    ASSERT_TRUE(LoadZoneList(R"(<character name="warden"/>)"));
    const SCharacterRecord* warden = Record("warden");
    ASSERT_NE(warden, nullptr);
    const char* model = nullptr;
    uint32_t slot = 99, bone = 99;
    // The first number is a place within the group given second, not a place in the whole list.
    // The hammer is 0 in group 0 and the cape, though listed second, is 0 in group 1.
    ASSERT_TRUE(warden->GetBoltOn(0, 0, &slot, &bone, &model, nullptr, nullptr, nullptr));
    EXPECT_STREQ(model, "hammer");
    EXPECT_EQ(slot, 1u);
    EXPECT_EQ(bone, 8u);
    EXPECT_FALSE(warden->GetBoltOn(1, 0, nullptr, nullptr, &model, nullptr, nullptr, nullptr)); // group 1
    ASSERT_TRUE(warden->GetBoltOn(0, 1, &slot, &bone, &model, nullptr, nullptr, nullptr));
    EXPECT_STREQ(model, "cape");
    EXPECT_EQ(slot, 4u);
    EXPECT_EQ(bone, 2u); // an unknown bone
    EXPECT_FALSE(warden->GetBoltOn(0, 2, nullptr, nullptr, &model, nullptr, nullptr, nullptr));
    // An unknown slot name ended the bolt-ons: position 2 is empty.
    EXPECT_FALSE(warden->GetBoltOn(2, 0, nullptr, nullptr, &model, nullptr, nullptr, nullptr));
}

TEST(Records, AttachmentsNeverPassTheRecordsPlacesOrThePools)
{
    const int32_t boltOns = GetBoltOnRecordsInUse(), effects = GetStatEffectRecordsInUse();
    {
        SCharacterRecord r;
        for (int32_t i = 0; i < 9; ++i)
            r.AddBoltOn(i, 0, 0, "m", "", "", 0, false);
        // Nine are asked for and seven kept; the two refused must not take pool entries either.
        EXPECT_EQ(GetBoltOnRecordsInUse(), boltOns + 7);
        for (int32_t i = 0; i < 9; ++i)
            r.AddStatEffect("fx", "", 0, -1, 0, nullptr, false, false);
        EXPECT_EQ(r.m_uStatEffectCount, 7u);
        r.Release();
    }
    EXPECT_EQ(GetBoltOnRecordsInUse(), boltOns);
    // Six records of seven stat effects ask for 42; the pool gives 36.
    SCharacterRecord many[6];
    // Records are filled one after another, so the first five get their full seven (35) and the
    // sixth gets what is left.
    for (SCharacterRecord& r : many)
        for (int32_t i = 0; i < 7; ++i)
            r.AddStatEffect("fx", "", 0, -1, 0, nullptr, false, false);
    EXPECT_EQ(GetStatEffectRecordsInUse(), 36);
    // With no effects in use beforehand this is 36 - 35 - 0 = 1. Entries held elsewhere come off
    // the last record's share.
    EXPECT_EQ(many[5].m_uStatEffectCount, uint32_t(36 - 5 * 7 - effects));
    for (SCharacterRecord& r : many)
        r.Release();
    EXPECT_EQ(GetStatEffectRecordsInUse(), effects);
}

TEST_F(RosterTest, MultipartAndPatternElementsReachTheirServices)
{
    ASSERT_TRUE(LoadZoneList(R"(<character name="warden"/>)"));
    const SCharacterRecord* warden = Record("warden");
    ASSERT_TRUE(warden && warden->m_pStats);
    // Both elements went into one set; the character's pattern is read under its name.
    EXPECT_EQ(GetMultipartManager().GetPartCount(warden->m_uMultipartHandle), 2);
    const CAIPattern* pattern = GetPatternManager().GetTemplate(warden->m_pStats->GetAiPattern());
    ASSERT_NE(pattern, nullptr);
    EXPECT_STREQ(pattern->m_name.c_str(), "warden");
    // Copied out now, since the warden's record is gone after the release and must not be read
    // again.
    const uint32_t set = warden->m_uMultipartHandle;
    Roster().ReleasePendingRecords();
    EXPECT_FALSE(GetMultipartManager().IsValid(set));
}

TEST_F(RosterTest, AReleasedRecordGivesBackEveryPoolEntryAndCanBeMadeAgain)
{
    const int32_t boltOns = GetBoltOnRecordsInUse(), effects = GetStatEffectRecordsInUse();
    for (int round = 0; round < 3; ++round)
    {
        // The release at the end of the round removes the warden, so each round has to load it
        // anew.
        ASSERT_TRUE(LoadZoneList(R"(<character name="warden"/>)"));
        ASSERT_NE(Record("warden"), nullptr);
        EXPECT_EQ(Record("warden")->m_uStatEffectCount, 7u) << round;
        // Two, though the file lists three: the one with the unknown slot name takes no pool
        // entry.
        EXPECT_EQ(GetBoltOnRecordsInUse(), boltOns + 2);
        Roster().ReleasePendingRecords();
        EXPECT_EQ(GetBoltOnRecordsInUse(), boltOns);
        EXPECT_EQ(GetStatEffectRecordsInUse(), effects);
    }
}

TEST_F(RosterTest, StatsGivenBackAreTakenAgainFarPastEitherPoolsSize)
{
    // A stat slot that is not given back would leave both pools dry within these rounds.
    SCharacterRecord record;
    for (int32_t kind : {0, 1})
        for (int32_t round = 0; round < 2 * CCharacters::kHeroStats; ++round)
        {
            // Each call has to give back the slot taken by the call before, as nothing else in the
            // loop does.
            record.ReplaceStats(kind);
            ASSERT_NE(record.m_pStats, nullptr) << kind << " " << round;
            EXPECT_EQ(record.m_pStats->IsHero(), kind == 0);
        }
    record.ReleaseStats();
    EXPECT_EQ(record.m_pStats, nullptr);
}

TEST_F(RosterTest, APlayersCharacterWithoutAHeroIsDrivenByItsStoredPlayer)
{
    SCharacterRecord* sela = Record("sela");
    ASSERT_TRUE(sela && sela->m_pStats);
    const int32_t primary = GetInput().GetPrimaryController();
    // SetUp emptied every player's hero slot, so nobody plays sela yet.
    EXPECT_EQ(sela->GetControllingPlayer(false), primary) << "not a player's character";
    GetGameObject().ChangeActivatingHero(1, handle_str<0>("sela"));
    sela->m_pStats->SetStoredPlayer(-1);
    EXPECT_EQ(sela->GetControllingPlayer(false), primary) << "a stored -1 gives the primary player";
    EXPECT_EQ(sela->GetControllingPlayer(true), -1) << "unless none is allowed";
    // The slot belongs to the game object, and TearDown does not clear it.
    GetGameObject().ChangeActivatingHero(1, handle_str<0>());
}
