// Power slots and skins: the fresh slots, the powers a slot is offered, cycling through
// them, skin names and codes, skin display names from data and the model paths.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "RosterFixture.h"
#include "characters/TalentSystem.h"
#include "support/SessionTestSupport.h"

namespace
{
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
    for (const char* name : {"jab", "kick", "rally", "storm", "duo", "calm"})
        ASSERT_TRUE(sela->m_attributes.SetTalentBase(GetTalentSystem().FindTalentByName(name), 1)) << name;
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
        for (int32_t i = 0; i < n; ++i)
            offers += (i ? " " : "") + std::string(list.m_aNames[i].c_str());
        EXPECT_EQ(offers, c.m_offers) << "slot " << c.m_slot;
    }
    EXPECT_EQ(sela->FindPowerSlot("p_kick"), 1u);
    EXPECT_EQ(sela->FindPowerSlot("P_KICK"), 0xFFFFFFFFu);

    SPowerList list;
    EXPECT_STREQ(list.GetNext("x", 1), "x") << "an empty list gives current back";
    sela->ListAssignablePowers(list, 3);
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
    record.FormatSkinCode(0, out, sizeof(out));
    EXPECT_STREQ(out, "12304");
    record.FormatSkinCode(501, out, sizeof(out));
    EXPECT_STREQ(out, "0501");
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
        strcpy(out, "kept");
        EXPECT_FALSE(record.BuildModelPath(out, sizeof(out), 2)) << name;
        EXPECT_STREQ(out, "kept");
    }
    record.m_name.assign("a_name_of_thirty_one_characters");
    EXPECT_FALSE(record.BuildModelPath(out, 32, 2));

    // Display names from data: only "%d" (the skin number minus one) and "%%" are replaced.
    const struct
    {
        const char* m_name;
        const char* m_shown;
    } names[] = {{"Ember Coat", "Ember Coat"},
                 {"Coat %d", "Coat 1"},
                 {"100%% wool", "100% wool"},
                 {"%s%n%x", "%s%n%x"}};
    for (const auto& n : names)
    {
        record.m_aSkinNames[1] = handle_str<0>(n.m_name);
        EXPECT_EQ(record.FormatSkinDisplayName(out, sizeof(out), 2, false), int32_t(strlen(n.m_shown)));
        EXPECT_STREQ(out, n.m_shown) << n.m_name;
    }
    char tiny[4];
    record.m_aSkinNames[1] = handle_str<0>("Ember Coat");
    EXPECT_EQ(record.FormatSkinDisplayName(tiny, sizeof(tiny), 2, false), 3);
    EXPECT_STREQ(tiny, "Emb");
    EXPECT_EQ(record.FormatSkinDisplayName(out, sizeof(out), 7, false), 0);
}
