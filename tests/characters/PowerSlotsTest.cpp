// Power slots and skins: the fresh slots, the powers a slot is offered, cycling through
// them, skin names and codes, skin display names from data and the model paths.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "actors/Actor.h"
#include "Engine/Sound/SoundSystem.h"
#include "RosterFixture.h"
#include "TalentFixture.h"
#include "characters/TalentSystem.h"
#include "game/options/Options.h"
#include "game/session/GameObject.h"
#include "gap/SceneFile.h"
#include "render/IGBInfoCache.h"
#include "render/Model.h"
#include "support/SessionTestSupport.h"

namespace
{
// Clears category 9 after each test of the group, including one that left early on a failed
// ASSERT.
class PowerSlotsTest : public RosterTest
{
  protected:
    void TearDown() override
    {
        GetTalentSystem().UnloadCategory(9);
        RosterTest::TearDown();
    }
};
} // namespace

TEST_F(PowerSlotsTest, FreshSlotsAndTheOffersOfEachSlot)
{
    SCharacterRecord* sela = Record("sela");
    ASSERT_NE(sela, nullptr);
    for (int32_t i = 0; i < 4; ++i)
    {
        EXPECT_NE(sela->GetPowerName(i)[0], 0) << i;
        EXPECT_TRUE(sela->IsPowerSlotLocked(i)) << i;
    }
    // Slot 4 is one past the last: it reads as an empty, locked slot and refuses to be changed.
    EXPECT_STREQ(sela->GetPowerName(4), "");
    EXPECT_TRUE(sela->IsPowerSlotLocked(4));
    EXPECT_FALSE(sela->SetPowerSlotLocked(4, false));

    sessiontest::WriteCompiled("data/talents/sela.xmlb", R"(<talents>
        <talent name="jab" power="p_jab" type="attack"/>
        <talent name="kick" power="p_kick"/>
        <talent name="rally" power="p_rally" type="boost"/>
        <talent name="storm" power="p_storm" type="vorkan"/>
        <talent name="duo" power="p_duo" type="team_vorkan"/>
        <talent name="unlearned" power="p_none"/>
        <talent name="calm"/></talents>)");
    ASSERT_TRUE(GetTalentSystem().LoadForCharacter("sela", 9));
    // "unlearned" is left out on purpose, so its power must not be offered. "calm" is held but has
    // no power, so it must not add an empty name to a list.
    for (const char* name : {"jab", "kick", "rally", "storm", "duo", "calm"})
        ASSERT_TRUE(sela->m_attributes.SetTalentBase(GetTalentSystem().FindTalentByName(name), 1)) << name;
    // Slot 1 now holds p_kick. The cases below expect that power among the offers of slot 1 and
    // not among those of slot 0.
    sela->SetPowerName(1, "p_kick");

    const struct
    {
        int32_t m_slot;
        const char* m_offers;
    } cases[] = {{0, "p_jab"}, {1, "p_jab p_kick"}, {2, "p_rally"}, {3, "p_storm p_duo"}, {4, ""}};
    for (const auto& c : cases)
    {
        SPowerList list;
        const int32_t n = sela->ListAssignablePowers(list, c.m_slot);
        std::string offers;
        // Joining the names in list order makes the comparison check their order as well as their
        // presence.
        for (int32_t i = 0; i < n; ++i)
            offers += (i ? " " : "") + std::string(list.m_aNames[i].c_str());
        EXPECT_EQ(offers, c.m_offers) << "slot " << c.m_slot;
    }
    EXPECT_EQ(sela->FindPowerSlot("p_kick"), 1u);
    // Unlike the default powers' held check, this search regards case, and 0xFFFFFFFF means no
    // slot holds the name.
    EXPECT_EQ(sela->FindPowerSlot("P_KICK"), 0xFFFFFFFFu);

    SPowerList list;
    EXPECT_STREQ(list.GetNext("x", 1), "x") << "an empty list gives current back";
    sela->ListAssignablePowers(list, 3);
    // With two entries, a step past either end wraps to the other one. A name that is not in the
    // list starts at the first entry, whatever the direction.
    EXPECT_STREQ(list.GetNext("p_storm", 1), "p_duo");
    EXPECT_STREQ(list.GetNext("p_duo", 1), "p_storm");
    EXPECT_STREQ(list.GetNext("p_storm", -1), "p_duo");
    EXPECT_STREQ(list.GetNext("other", -1), "p_storm");
}

TEST_F(PowerSlotsTest, SkinTextsAndModelPaths)
{
    SCharacterRecord record;
    record.m_name.assign("sela");
    record.m_uCharacterNumber = 123;
    record.m_auSkins[0] = 1;
    record.m_auSkins[1] = 4;
    record.m_uSkinIndex = 1;
    char out[64];
    // Code 0 asks for the current skin: slot 1 holds 4, so number 123 gives "12304". A code other
    // than 0 is printed by itself, padded to four digits, without the character's number.
    record.FormatSkinCode(0, out, sizeof(out));
    EXPECT_STREQ(out, "12304");
    record.FormatSkinCode(501, out, sizeof(out));
    EXPECT_STREQ(out, "0501");
    // The character's number in two digits (three from 100), the skin's in two or more; a
    // name cut to the buffer answers -1.
    const struct
    {
        uint8_t m_uNumber;
        int32_t m_iSkin;
        // The size passed to the call, smaller than the real buffer in the last rows. "0703" just
        // fits in 5 bytes with its terminator, while "12304" needs 6 and is cut to "1230" with the
        // answer -1.
        int32_t m_iSize;
        const char* m_name;
        int32_t m_iResult;
    } skins[] = {{7, 3, 64, "0703", 4},
                 {99, 123, 64, "99123", 5},
                 {100, 0, 64, "10000", 5},
                 {255, 9, 64, "25509", 5},
                 {7, 2147483647, 64, "072147483647", 12},
                 {7, 3, 5, "0703", 4},
                 {123, 4, 5, "1230", -1},
                 {7, 3, 1, "", -1}};
    for (const auto& skin : skins)
    {
        SCharacterRecord numbered;
        numbered.m_uCharacterNumber = skin.m_uNumber;
        EXPECT_EQ(numbered.FormatSkinName(out, skin.m_iSize, skin.m_iSkin, false), skin.m_iResult)
            << skin.m_name;
        EXPECT_STREQ(out, skin.m_name);
    }
    // The last argument picks the path: 2 is the model with its skin code, 1 the same with "_nc",
    // and 0 the fight styles, which carry no skin code.
    ASSERT_TRUE(record.BuildModelPath(out, sizeof(out), 2));
    EXPECT_STREQ(out, "generated/characters/sela_12304");
    ASSERT_TRUE(record.BuildModelPath(out, sizeof(out), 1));
    EXPECT_STREQ(out, "generated/characters/sela_12304_nc");
    ASSERT_TRUE(record.BuildModelPath(out, sizeof(out), 0));
    EXPECT_STREQ(out, "generated/characters/sela_fightstyles");
    record.m_uSkinIndex = 6; // a custom skin reads as skin 1
    record.FormatSkinCode(0, out, sizeof(out));
    EXPECT_STREQ(out, "12301");

    // A name from a save or a peer that would leave the folder, or not fit, builds nothing.
    for (const char* name : {"../../x", "a/b", "a\\b"})
    {
        record.m_name.assign(name);
        // A known text in the buffer shows that a refused name leaves the output untouched, not
        // cut short or emptied.
        strcpy(out, "kept");
        EXPECT_FALSE(record.BuildModelPath(out, sizeof(out), 2)) << name;
        EXPECT_STREQ(out, "kept");
    }
    record.m_name.assign("a_name_of_thirty_one_characters");
    // The folder takes 21 characters and the name 31, so 52 are needed before the skin code is
    // added, against a buffer of 32.
    EXPECT_FALSE(record.BuildModelPath(out, 32, 2));

    // Display names from data: only "%d" (the skin number minus one) and "%%" are replaced.
    const struct
    {
        // The names come from data, so they must not act as a printf format: "%s%n%x" would make
        // such a call use arguments that were not passed.
        const char* m_name;
        const char* m_shown;
    } names[] = {{"Ember Coat", "Ember Coat"},
                 {"Coat %d", "Coat 1"},
                 {"100%% wool", "100% wool"},
                 {"%s%n%x", "%s%n%x"}};
    for (const auto& n : names)
    {
        // Skin numbers start at 1 here and the array at 0: skin 2 reads entry 1, and its "%d"
        // shows 2 - 1 = 1.
        record.m_aSkinNames[1] = handle_str<0>(n.m_name);
        EXPECT_EQ(record.FormatSkinDisplayName(out, sizeof(out), 2, false), int32_t(strlen(n.m_shown)));
        EXPECT_STREQ(out, n.m_shown) << n.m_name;
    }
    char tiny[4];
    record.m_aSkinNames[1] = handle_str<0>("Ember Coat");
    // The answer is the length written, 3, and not the 10 characters of the full name.
    EXPECT_EQ(record.FormatSkinDisplayName(tiny, sizeof(tiny), 2, false), 3);
    EXPECT_STREQ(tiny, "Emb");
    EXPECT_EQ(record.FormatSkinDisplayName(out, sizeof(out), 7, false), 0);
}

TEST_F(PowerSlotsTest, SkinUnlocksLiveInTheOptionsAndTheSkinButtonSkipsLockedOnes)
{
    SCharacterRecord* tavi = Record("tavi");
    ASSERT_NE(tavi, nullptr);
    tavi->m_auSkins[0] = 1;
    tavi->m_auSkins[1] = 1; // the same number as slot 0 is no alternative
    tavi->m_auSkins[2] = 2;
    tavi->m_auSkins[4] = 5;
    tavi->m_uSkinIndex = 0;
    // Unlocks are kept in the shared options and not in the record, so the test begins with slots
    // 1 and up locked and ends the same way.
    for (int32_t i = 1; i < SCharacterRecord::kSkins; ++i)
        tavi->LockSkin(i);
    // The state of slot 0 is read, not assumed, because it depends on the options. The
    // expectations on wrapping further down branch on it.
    const bool slot0 = tavi->IsSkinUnlocked(0);
    tavi->LockSkin(0);
    tavi->UnlockSkin(0);
    tavi->UnlockSkin(6);
    EXPECT_EQ(tavi->IsSkinUnlocked(0), slot0) << "slot 0 is neither locked nor unlocked";
    EXPECT_FALSE(tavi->IsSkinUnlocked(6));

    // Slot 1 repeats slot 0's number. With nothing else unlocked it does not count as an
    // alternative, and the skin button stays on slot 0.
    tavi->UnlockSkin(1);
    EXPECT_EQ(tavi->CountUnlockedAltSkins(), 0u);
    EXPECT_EQ(tavi->NextUnlockedSkin(), 0) << "only a skin that shares slot 0's number is unlocked";

    tavi->UnlockSkin(4);
    EXPECT_EQ(tavi->CountUnlockedAltSkins(), 1u);
    // Each call also makes its answer the current skin, so the calls walk on: 0 to 1, then past
    // the locked 2 and 3 to 4. Slot 1 is visited even though it is not counted as an alternative.
    EXPECT_EQ(tavi->NextUnlockedSkin(), 1) << "the next unlocked slot after the current one";
    EXPECT_EQ(tavi->NextUnlockedSkin(), 4) << "slot 2 is locked";
    EXPECT_EQ(tavi->NextUnlockedSkin(), slot0 ? 0 : 1) << "the visit wraps to the first slots";
    tavi->m_uSkinIndex = 6;
    EXPECT_EQ(tavi->NextUnlockedSkin(), slot0 ? 0 : 1) << "a custom skin starts over at slot 0";
    for (int32_t i = 1; i < SCharacterRecord::kSkins; ++i)
        tavi->LockSkin(i);
}

namespace
{
// Records the sound banks loaded and unloaded.
class CBankLog final : public ISoundSystem
{
  public:
    int32_t GetSoundId(const char*, int32_t, int32_t) override { return -1; }
    void Play3D(int32_t, const SVec3&, float, float, float, float) override {}
    bool LoadBank(const char* name) override
    {
        // Loads are logged with "+" and unloads with "-", separated by spaces, so one comparison
        // checks the banks, their order and how often they were touched.
        m_log += std::string(m_log.empty() ? "" : " ") + "+" + name;
        return true;
    }
    bool UnloadBank(const char* name) override
    {
        m_log += std::string(m_log.empty() ? "" : " ") + "-" + name;
        return true;
    }
    std::string m_log;
};
} // namespace

TEST_F(PowerSlotsTest, TheFirstUseLoadsAPlayersHeroAndTheLastReleaseUnloadsIt)
{
    CBankLog banks;
    // The sound system now points at a local object, so it is set back to null at the end of the
    // test.
    SetSoundSystem(&banks);
    SCharacterRecord* sela = Record("sela");
    ASSERT_NE(sela, nullptr);
    sela->m_soundDir.assign("sela_vo");
    // Makes sela the hero of player 1, whose talents go to category 9. Without this, a use passed
    // as -1 would have no player to load for.
    GetGameObject().ChangeActivatingHero(1, handle_str<0>("sela"));
    sessiontest::WriteCompiled("data/talents/sela.xmlb", "<talents><talent name='jab' power='p_jab'/></talents>");
    // The file name has to match the path built from the record: character number 0 and skin 0
    // give "sela_0000". The package in turn names the talents file to load.
    sessiontest::WriteCompiled("packages/generated/characters/sela_0000.pkgb",
                               "<packagedef><xml_talents filename='data/talents/sela.xmlb'/></packagedef>");
    CTalentSystem& talents = GetTalentSystem();

    sela->AddUse(-1);
    EXPECT_EQ(banks.m_log, "+sela_vo +sela_vv");
    EXPECT_EQ(talents.CountCategoryTalents(9), 1) << "player 1's category holds the hero's talents";
    // The name is a negative, so false means that player 1 does have this package. The path is
    // compared without regard to case.
    EXPECT_FALSE(GetGameObject().IsPlayerCharacterNot(1, "GENERATED/characters/sela_0000"));
    // The handle serves as a mark of this one load: if the second use unloaded and reloaded the
    // talents, the comparison below could show it.
    const uint32_t handle = talents.GetTalentHandle(talents.GetTalentById(talents.FindTalentByName("jab")));
    sela->AddUse(-1);
    EXPECT_EQ(sela->GetUseCount(), 2u);
    EXPECT_EQ(talents.GetTalentHandle(talents.GetTalentById(talents.FindTalentByName("jab"))), handle)
        << "a second use loads nothing again";

    // One of two uses is given back, so banks and talents stay. The next release brings the count
    // to 0 and unloads both.
    sela->ReleaseUse(false);
    EXPECT_EQ(banks.m_log, "+sela_vo +sela_vv");
    EXPECT_EQ(talents.CountCategoryTalents(9), 1);
    sela->ReleaseUse(false);
    EXPECT_EQ(banks.m_log, "+sela_vo +sela_vv -sela_vo -sela_vv");
    EXPECT_EQ(talents.CountCategoryTalents(9), 0);
    sela->ReleaseUse(false);
    EXPECT_EQ(sela->GetUseCount(), 0u) << "a release without a use does nothing";

    // A skin change on the package already loaded loads only the fight styles and talents;
    // the same package under another category is a new load.
    sela->AddUse(-1);
    sela->AddUse(-1);
    // Empties the category behind the record's back while its package still counts as loaded. The
    // skin change then has to bring the talent back by itself.
    talents.UnloadCategory(9);
    sela->ChangeSkin(9, -1, 2);
    EXPECT_EQ(talents.CountCategoryTalents(9), 1);
    banks.m_log.clear();
    // Two uses are outstanding here. The forced release drops both in one call instead of counting
    // down.
    sela->ReleaseUse(true);
    EXPECT_EQ(sela->GetUseCount(), 0u);
    EXPECT_EQ(banks.m_log, "-sela_vo -sela_vv") << "a forced release unloads at once";

    // The team character's last use leaves the shared talents of the permanent category.
    talenttest::AddTalent("shared_one", 1, 1);
    SCharacterRecord* team = Record("team_character");
    ASSERT_NE(team, nullptr);
    // The count is set directly to reach the last release without going through the loading that
    // AddUse does.
    team->m_uUseCount = 1;
    team->ReleaseUse(false);
    // 65535 is the answer for a talent that was not found.
    EXPECT_NE(talents.FindTalentByName("shared_one"), 65535);

    // A name with ".." builds no path and loads nothing.
    sela->m_name.assign("../sela");
    // The old talents are gone and nothing has replaced them, yet the player's package is still
    // the earlier one, because no new path could be built.
    sela->ChangeSkin(9, -1, 2);
    EXPECT_EQ(talents.CountCategoryTalents(9), 0);
    EXPECT_FALSE(GetGameObject().IsPlayerCharacterNot(1, "generated/characters/sela_0000"));
    // The name, the player's name and the sound system are put back, since they belong to objects
    // that outlive this part of the test.
    sela->m_name.assign("sela");
    GetGameObject().SetPlayerName(1, "");
    SetSoundSystem(nullptr);
}

TEST_F(PowerSlotsTest, DefaultPowersFillTheSlotsWhosePowerIsNotHeld)
{
    SCharacterRecord* sela = Record("sela");
    ASSERT_NE(sela, nullptr);
    sessiontest::WriteCompiled("data/talents/sela.xmlb", R"(<talents>
        <talent name="jab" power="p_jab" type="attack"/>
        <talent name="smash" power="power_smash" type="attack"/>
        <talent name="rally" power="p_rally" type="boost"/></talents>)");
    ASSERT_TRUE(GetTalentSystem().LoadForCharacter("sela", 9));
    for (const char* name : {"jab", "smash", "rally"})
        ASSERT_TRUE(sela->m_attributes.SetTalentBase(GetTalentSystem().FindTalentByName(name), 1)) << name;
    // Slot 1 is the one slot that already has a held power, written in another case to show that
    // the comparison ignores it.
    sela->SetPowerName(1, "POWER_SMASH");
    // Goes slot by slot: a held power stays, otherwise the first held power that fits the slot's
    // type moves in, and with no match the old text is kept. Slot 0 therefore takes p_jab, which
    // comes before power_smash in the data.
    sela->FillDefaultPowers();
    EXPECT_STREQ(sela->GetPowerName(0), "p_jab") << "power_attack is not held";
    EXPECT_STREQ(sela->GetPowerName(1), "POWER_SMASH") << "held, compared without regard to case";
    EXPECT_STREQ(sela->GetPowerName(2), "p_rally");
    EXPECT_STREQ(sela->GetPowerName(3), "power_vorkan") << "nothing fits: the slot keeps its text";
    EXPECT_TRUE(sela->IsPowerSlotLocked(0)) << "the locked bit is not touched";
}

TEST_F(PowerSlotsTest, ResetSlotsGrantedPowersNamesNumbersAndUseCounts)
{
    SCharacterRecord* sela = Record("sela");
    ASSERT_NE(sela, nullptr);
    sessiontest::WriteCompiled("data/talents/sela.xmlb", R"(<talents>
        <talent name="learned_jab" power="p_learned" type="attack"><level/></talent>
        <talent name="jab" power="p_jab" type="attack"/>
        <talent name="rally" power="p_rally" type="boost"/></talents>)");
    ASSERT_TRUE(GetTalentSystem().LoadForCharacter("sela", 9));
    CTalentSystem& talents = GetTalentSystem();
    // A granted level of 0 with a level of 1 makes this talent learned but not granted. It stands
    // first in the data, so a search that looked at the level alone would wrongly answer
    // p_learned.
    ASSERT_TRUE(sela->m_attributes.SetTalentBase(talents.FindTalentByName("learned_jab"), 0));
    ASSERT_TRUE(sela->m_attributes.SetTalentLevel(talents.FindTalentByName("learned_jab"), 1));
    ASSERT_TRUE(sela->m_attributes.SetTalentBase(talents.FindTalentByName("jab"), 2));
    ASSERT_TRUE(sela->m_attributes.SetTalentBase(talents.FindTalentByName("rally"), 1));
    // Only a granted level counts: the learned-only attack is passed over.
    EXPECT_STREQ(sela->GetGrantedPowerOfType(CTalent::kAttack), "p_jab");
    EXPECT_STREQ(sela->GetGrantedPowerOfType(CTalent::kBoost), "p_rally");
    EXPECT_STREQ(sela->GetGrantedPowerOfType(CTalent::kVorkan), "");

    SCharacterRecord record;
    const char* fresh[SCharacterRecord::kPowerSlots];
    for (int32_t i = 0; i < SCharacterRecord::kPowerSlots; ++i)
    {
        fresh[i] = CCharacters::GetDefaultPowerName(i);
        record.m_aPowers[i].SetName("a_power_name_longer_than_nineteen");
        // Bit 0 is the lock and is clear in 2. The reset below has to set that bit and keep the
        // other, which gives 3.
        record.m_aPowers[i].m_uFlags = 2; // unlocked, another flag set
    }
    EXPECT_STREQ(record.GetPowerName(0), "a_power_name_longer") << "a slot keeps 19 characters at most";
    EXPECT_FALSE(record.IsPowerSlotLocked(0));
    // Puts back the default names and locks the slots again, whatever they held before.
    record.ResetPowerSlots();
    for (int32_t i = 0; i < SCharacterRecord::kPowerSlots; ++i)
    {
        EXPECT_STREQ(record.GetPowerName(i), fresh[i]);
        EXPECT_TRUE(record.m_aPowers[i].IsLocked());
        EXPECT_EQ(record.m_aPowers[i].m_uFlags, 3) << "the other flags stay";
    }

    const struct
    {
        uint8_t m_number;
        const char* m_text;
    } numbers[] = {{0, "00"}, {7, "07"}, {99, "99"}, {100, "100"}, {255, "255"}};
    for (const auto& n : numbers)
    {
        record.m_uCharacterNumber = n.m_number;
        char out[8];
        EXPECT_EQ(record.FormatCharacterNumber(out, sizeof(out)), int32_t(strlen(n.m_text)));
        EXPECT_STREQ(out, n.m_text);
    }

    // The leader and mutant codes come from the stat data; without codes the current skin.
    CStatsNPC stats;
    // The record merely borrows this local stat data, which is why the pointer is cleared again
    // further down.
    record.m_pStats = &stats;
    record.m_uCharacterNumber = 12;
    record.m_auSkins[0] = 3;
    char code[16];
    record.FormatLeaderSkinCode(code, sizeof(code));
    // No leader code has been set yet, so the text comes from character number 12 and current skin
    // 3.
    EXPECT_STREQ(code, "1203");
    stats.SetLeaderSkin(1207);
    stats.SetMutantSkin(42);
    // A code from the stat data replaces the character's own number and skin completely, and is
    // padded to four digits: 42 becomes "0042".
    record.FormatLeaderSkinCode(code, sizeof(code));
    EXPECT_STREQ(code, "1207");
    record.FormatMutantSkinCode(code, sizeof(code));
    EXPECT_STREQ(code, "0042");

    // Display names: a leader actor shows its leader name; else the alternate name wins.
    stats.SetLeaderName("Warchief");
    CActor actor(0, "grunt", nullptr, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    record.m_displayName.assign("Grunt");
    EXPECT_STREQ(record.GetDisplayName(nullptr), "Grunt");
    EXPECT_STREQ(record.GetDisplayName(&actor), "Grunt");
    record.m_alternateName.assign("Old Grunt");
    EXPECT_STREQ(record.GetDisplayName(&actor), "Old Grunt");
    // The leader name needs both an actor and its leader state. Without either, the order is the
    // alternate name first and then the display name.
    actor.SetState(CActor::kSLeader, true);
    EXPECT_STREQ(record.GetDisplayName(&actor), "Warchief");
    EXPECT_STREQ(record.GetDisplayName(nullptr), "Old Grunt");
    // stats is declared after record and so is destroyed before it; clearing the pointer keeps the
    // record from holding a dead address.
    record.m_pStats = nullptr;

    EXPECT_EQ(record.IncrementUseCount(), 1u);
    EXPECT_EQ(record.IncrementUseCount(), 2u);
    EXPECT_EQ(record.DecrementUseCount(), 1u);
    record.ResetUseCount();
    EXPECT_EQ(record.GetUseCount(), 0u);
    // The count is unsigned, so a plain subtraction at 0 would turn it into a huge number and the
    // record would look used.
    EXPECT_EQ(record.DecrementUseCount(), 0u) << "an unused record does not wrap to a live count";
    record.ReleaseUse(false);
    EXPECT_EQ(record.GetUseCount(), 0u);
}

// An unlocked hero's first use loads its scene file ("models/<name>") into the scene cache
// and gives its model back at once; a locked hero's asks for nothing.
TEST_F(PowerSlotsTest, AnUnlockedHerosFirstUseWarmsItsSceneFile)
{
    Gap::Core::igSceneWriter writer;
    writer.beginObject("igGroup");
    writer.addBytes("_name", "root", 4);
    writer.addRef("_parent", 0);
    writer.addRef("_bound", 0);
    // The root has to be finished first, because the scene info refers to it by the number that
    // endObject returns. Together they form the small scene both heroes share.
    const uint32_t root = writer.endObject();
    writer.beginObject("igSceneInfo");
    writer.addRef("_sceneGraph", root);
    writer.endObject();
    const std::vector<uint8_t> bytes = writer.finish();
    // Both heroes get a file, so when odo's is not loaded the reason is the lock and not a missing
    // model.
    for (const char* name : {"sela", "odo"})
    {
        std::filesystem::create_directories(sessiontest::Folder() + "/models");
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a load can look for it.
        std::ofstream(sessiontest::Folder() + "/models/" + name + ".igb", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    SCharacterRecord* sela = Record("sela");
    SCharacterRecord* odo = Record("odo");
    ASSERT_NE(sela, nullptr);
    ASSERT_NE(odo, nullptr);
    // Taken before the first use, so a model kept by the warm-up would show as a higher count.
    const uint32_t models = GetModelMgr().GetCount();
    // The teams are crossed on purpose: the unlocked hero is on team 30 and the locked one on 29,
    // so being on team 29 is not what brings the warm-up.
    for (const auto& [record, team, unlocked, warmed] :
         {std::tuple{sela, 30, true, true}, std::tuple{odo, 29, false, false}})
    {
        SCOPED_TRACE(record->m_name.c_str());
        record->m_uTeam = uint8_t(team);
        // The unlock is recorded in the options under the record's table index, and it has to be
        // there before AddUse, which decides whether to warm the file.
        if (unlocked) GetOptions().UnlockCharacter(int32_t(record->m_uTableIndex));
        const std::string path = std::string("models/") + record->m_name.c_str();
        // Filed under the group of its name (none) or, found on a miss, the miss group.
        const auto filed = [&] {
            return GetIGBInfoCache().FindFiled(path.c_str(), 0) ||
                   GetIGBInfoCache().FindFiled(path.c_str(), 2);
        };
        // Nothing may be filed beforehand, or the check after AddUse would prove nothing about
        // that call.
        EXPECT_FALSE(filed());
        record->AddUse(-1);
        EXPECT_EQ(filed(), warmed);
        EXPECT_EQ(GetModelMgr().GetCount(), models) << "the warm-up's model is given back";
        record->ReleaseUse(true);
    }
}
