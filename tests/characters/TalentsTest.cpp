// Talents read from their files: types, skins, tiers and the difficulty cap, level
// elements, the id limits of the files, reloading and unloading, names read again from a
// second file, tree depth, and the character names that may form a path.
#include <string>

#include <gtest/gtest.h>

#include "RosterFixture.h"
#include "TalentFixture.h"
#include "characters/Requirements.h"
#include "game/session/GameObject.h"
#include "powerups/Powerup.h"
#include "powerups/PowerupAllocation.h"
#include "ui/hud/Hud.h"
#include "ui/menus/PopupDialog.h"
#include "support/SessionTestSupport.h"

namespace
{
// Fixture for tests that write their own talent files. They all go through the one system behind
// GetTalentSystem() and may change the game's difficulty, so TearDown undoes both before the
// roster's own teardown.
class TalentsTest : public RosterTest
{
  protected:
    void SetUp() override
    {
        RosterTest::SetUp();
        // Kept because tests switch between difficulty 1 and 2, and maximum levels depend on it.
        m_uDifficulty = GetGameObject().GetDifficulty();
    }
    void TearDown() override
    {
        // A talent left loaded would still be found by name in the next test. The list covers more
        // categories than a single test loads, so unloading one that holds nothing has to be
        // harmless.
        for (uint32_t category : {3u, 8u, 9u, 12u})
            GetTalentSystem().UnloadCategory(category);
        GetGameObject().SetDifficulty(m_uDifficulty);
        RosterTest::TearDown();
    }
    uint32_t m_uDifficulty = 1;
    // Goes from name to id to talent; null when the id has no talent. Look the talent up again
    // after an unload instead of keeping the pointer.
    static const ITalent* Talent(const char* name)
    {
        return GetTalentSystem().GetTalentById(GetTalentSystem().FindTalentByName(name));
    }
    // Replaces the whole shared file but loads nothing: the test must call LoadShared()
    // afterwards.
    static void WriteShared(const std::string& talents)
    {
        sessiontest::WriteCompiled("data/shared_talents.xmlb", "<talents>" + talents + "</talents>");
    }
};

// Makes `count` bare talents numbered from 0, so the number in a name is also its place in the
// file: Numbered("s", 100) gives s0 to s99.
std::string Numbered(const char* prefix, int32_t count)
{
    std::string xml;
    for (int32_t i = 0; i < count; ++i)
        xml += std::string("<talent name='") + prefix + std::to_string(i) + "'/>";
    return xml;
}
} // namespace

TEST_F(TalentsTest, TheKeysOfATalentGiveItsTypeSkinLevelsAndCosts)
{
    // The order of elements matters: shared ids count from 0 in file order, and "bolt", the third,
    // is expected at id 2 below.
    WriteShared(R"(
      <talent name="plain"/>
      <talent name="odd_type" type="nonsense"/>
      <talent name="bolt" power="p_bolt" type="BOOST" skin="31" hidden="true" fightstyle="TRUE"/>
      <talent name="any_skin" power="p" skin="-1"/>
      <talent name="skin3" power="p" skin="3" icon="12" descname="Skin three"/>
      <talent name="tiers" power="p"><level>
        <tier count="5" cost="1"/><tier count="5" cost="2" difficulty="hard"/></level></talent>
      <talent name="default_tier" power="p"><level><tier/></level></talent>
      <talent name="bare" power="p"><level/><level/></talent>
      <talent name="seven" power="p"><level>
        <tier count="1"/><tier count="1"/><tier count="1"/><tier count="1"/>
        <tier count="1"/><tier count="1"/><tier count="1" cost="9"/></level></talent>
    )");
    ASSERT_TRUE(GetTalentSystem().LoadShared());

    const struct
    {
        const char* m_name;
        // m_cap is the first level of the hard tier, counted from 0, or -1 when no tier is hard.
        int32_t m_type, m_skin, m_maxAtHard, m_cap;
    } cases[] = {
        {"plain", CTalent::kPassive, -1, 0, -1},        // no "power": passive
        {"odd_type", CTalent::kAttack, -1, 0, -1},      // an unknown type is attack
        {"bolt", CTalent::kBoost, -1, 0, -1},           // skin 31 reads back as any skin
        {"any_skin", CTalent::kAttack, -1, 0, -1},      //
        {"skin3", CTalent::kAttack, 3, 0, -1},          //
        {"tiers", CTalent::kAttack, -1, 10, 5},         // the hard tier starts at level 5
        {"default_tier", CTalent::kAttack, -1, 10, -1}, // a tier without "count" spans 10
        {"bare", CTalent::kAttack, -1, 1, -1},          // two bare levels give one level
        {"seven", CTalent::kAttack, -1, 6, -1},         // the seventh tier is ignored
    };
    // Has to come before the table is checked: "tiers" reaches 5 + 5 = 10 levels only when its
    // hard tier counts.
    GetGameObject().SetDifficulty(2);
    for (const auto& c : cases)
    {
        const ITalent* t = Talent(c.m_name);
        ASSERT_NE(t, nullptr) << c.m_name;
        EXPECT_EQ(t->GetType(), c.m_type) << c.m_name;
        EXPECT_EQ(t->GetSkin(), c.m_skin) << c.m_name;
        EXPECT_EQ(t->GetMaxLevel(), c.m_maxAtHard) << c.m_name;
        EXPECT_EQ(t->GetHardLevelStart(), c.m_cap) << c.m_name;
        EXPECT_EQ(t->GetCategory(), 3u) << c.m_name;
    }
    const ITalent* bolt = Talent("bolt");
    EXPECT_TRUE(bolt->IsHidden());
    // The type "BOOST" was matched without regard to case, while the flag "TRUE" is not accepted.
    EXPECT_FALSE(bolt->IsFightStyle()) << "only \"true\" as written sets the flag";
    // GetName() gives the "power" key; the "name" key is what FindTalentByName() searches,
    // ignoring case.
    EXPECT_STREQ(bolt->GetName(), "p_bolt");
    EXPECT_EQ(GetTalentSystem().FindTalentByName("BOLT"), 2);
    // Levels count from 0, so 6 is the seventh level. Its tier was dropped, and the cost is the 1
    // given beyond the tiers, not 9.
    EXPECT_EQ(Talent("seven")->GetLevelCost(6), 1);

    const ITalent* tiers = Talent("tiers");
    // The first tier covers levels 0 to 4 at cost 1 and the second 5 to 9 at cost 2, which makes
    // 10 the first level outside both.
    EXPECT_EQ(tiers->GetLevelCost(4), 1);
    EXPECT_EQ(tiers->GetLevelCost(5), 2);
    EXPECT_EQ(tiers->GetLevelCost(10), 1) << "beyond the tiers";
    EXPECT_EQ(tiers->GetLevelState(5), 2);
    EXPECT_EQ(tiers->GetLevelState(4), 0);
    // The same talent object answers differently without a reload, so the maximum is worked out
    // from the difficulty at each call.
    GetGameObject().SetDifficulty(1);
    EXPECT_EQ(tiers->GetMaxLevel(), 5) << "hard tiers wait for difficulty 2";

    uint16_t icon = 0;
    // A talent without an icon still returns true; only the value 65535 tells that there is none.
    EXPECT_TRUE(Talent("plain")->GetIcon(&icon));
    EXPECT_EQ(icon, 65535);
    EXPECT_TRUE(Talent("skin3")->GetIcon(&icon));
    EXPECT_EQ(icon, 12);
    // Room for five characters and the terminator, so "Skin three" is cut after the space.
    char text[6];
    EXPECT_TRUE(Talent("skin3")->GetDescName(text, sizeof(text)));
    EXPECT_STREQ(text, "Skin ") << "cut to the buffer";
    EXPECT_FALSE(Talent("plain")->GetDescName(text, sizeof(text)));
}

TEST_F(TalentsTest, LevelElementsFollowTheirExplicitSpans)
{
    WriteShared(R"(
      <talent name="spans" power="p">
        <level count="2" description="first"><require cat="level" level="3"/></level>
        <level count="0" description="empty"/>
        <level description="third"><tier count="3"/></level>
        <level description="last"/>
      </talent>)");
    GetTalentSystem().LoadShared();
    const ITalent* t = Talent("spans");
    ASSERT_NE(t, nullptr);
    const struct
    {
        uint8_t m_level;
        // Null marks a level past the last element, where the call must return false.
        const char* m_description;
    } cases[] = {{0, "first"}, {1, "first"}, {2, "empty"}, {3, "third"},
                 {4, "third"}, {5, "last"},  {6, nullptr}};
    for (const auto& c : cases)
    {
        // Cleared for each level, so that text left from the previous one cannot pass the
        // comparison: levels 0 and 1 expect the same word.
        char text[16] = "";
        EXPECT_EQ(t->GetLevelDescription(c.m_level, text, sizeof(text)), c.m_description != nullptr)
            << int(c.m_level);
        if (c.m_description)
        {
            EXPECT_STREQ(text, c.m_description) << int(c.m_level);
        }
    }
    CRequirements set;
    // Level 0 lies in the first element, which has a single requirement. Level 6 lies in none, and
    // a null set is refused even for a valid level.
    EXPECT_TRUE(t->LoadRequirements(0, &set));
    EXPECT_EQ(set.GetCount(), 1);
    EXPECT_FALSE(t->LoadRequirements(6, &set));
    EXPECT_FALSE(t->LoadRequirements(0, nullptr));
    EXPECT_FALSE(t->AttachPowerups(0, 0, nullptr, false)) << "the level has no powerup block";
}

TEST_F(TalentsTest, FilesStopAtTheirIdLimits)
{
    // One talent more than each file may give: 100 for the shared limit of 99, and 101 for a
    // character's limit of 100.
    WriteShared(Numbered("s", 100));
    sessiontest::WriteCompiled("data/talents/sela.xmlb", "<talents>" + Numbered("c", 101) + "</talents>");
    ASSERT_TRUE(GetTalentSystem().LoadShared());
    EXPECT_EQ(GetTalentSystem().FindTalentByName("s98"), 98);
    EXPECT_FALSE(GetTalentSystem().IsKnownTalentName("s99")) << "the shared file gives ids 0 to 98";
    EXPECT_EQ(GetTalentSystem().CountCategoryTalents(3), 99);

    GetTalentSystem().UnloadCategory(3);
    ASSERT_TRUE(GetTalentSystem().LoadForCharacter("sela", 9));
    const uint16_t base = GetTalentSystem().GetCharacterTalentBase("sela");
    // Each character has a block of 100 ids after the shared ones: roster index 0 gets 100 to 199,
    // index 1 gets 200 to 299. The limits keep a file from running into the next block.
    EXPECT_EQ(base, (GetCharacters().FindCharacter("sela", -1) + 1) * 100);
    EXPECT_EQ(GetTalentSystem().FindTalentByName("c99"), base + 99);
    EXPECT_FALSE(GetTalentSystem().IsKnownTalentName("c100"));
    EXPECT_EQ(GetTalentSystem().CountCategoryTalents(9), 100);
    EXPECT_TRUE(Record("sela")->m_attributes.HoldsTalent(base)) << "the character's table takes its talents";
}

TEST_F(TalentsTest, ReloadingUnloadingAndNamesReadAgain)
{
    // "strike" comes first here and second in the other file, so a kept id can be told from one
    // newly given by position.
    sessiontest::WriteCompiled("data/talents/sela.xmlb", R"(<talents>
        <talent name="strike" power="p"><level><tier count="4" cost="1"/></level></talent>
        <talent name="guard" power="p"/></talents>)");
    sessiontest::WriteCompiled("data/talents/brannoc.xmlb", R"(<talents>
        <talent name="other"/>
        <talent name="strike" power="p"><level><tier count="2" cost="3" difficulty="hard"/>
          <tier count="2" cost="4"/></level></talent></talents>)");
    CTalentSystem& talents = GetTalentSystem();
    EXPECT_FALSE(talents.LoadForCharacter("sela", 5)) << "only categories 3 and 8 to 12";
    ASSERT_TRUE(talents.LoadForCharacter("sela", 8));
    const uint16_t strike = talents.FindTalentByName("strike");
    const int32_t files = talents.GetFileCount();
    // The name differs only in case and still counts as the same path.
    ASSERT_TRUE(talents.LoadForCharacter("SELA", 8));
    EXPECT_EQ(talents.GetFileCount(), files) << "one path loaded twice adds nothing";
    EXPECT_EQ(talents.CountCategoryTalents(8), 2);

    talents.UnloadCategory(8);
    EXPECT_EQ(talents.GetTalentById(strike), nullptr);
    EXPECT_EQ(talents.GetFileCount(), files - 1);
    ASSERT_TRUE(talents.LoadForCharacter("sela", 8));
    // Ids follow from the character and the place in the file, so unloading and loading again does
    // not shift them.
    EXPECT_EQ(talents.FindTalentByName("strike"), strike) << "the same ids again";

    // Read again from another file, the talent keeps its id and takes the new costs and cap.
    ASSERT_TRUE(talents.LoadForCharacter("brannoc", 9));
    // Category 8 is still loaded here. The second file takes over the existing talent, which moves
    // to category 9, instead of adding another with the same name.
    EXPECT_EQ(talents.FindTalentByName("strike"), strike);
    const ITalent* t = talents.GetTalentById(strike);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetCategory(), 9u);
    // The new tiers cover levels 0 and 1 at cost 3 and levels 2 and 3 at cost 4. The hard tier
    // comes first, so the hard levels start at 0.
    EXPECT_EQ(t->GetLevelCost(0), 3);
    EXPECT_EQ(t->GetLevelCost(3), 4);
    EXPECT_EQ(t->GetHardLevelStart(), 0);
    GetGameObject().SetDifficulty(2);
    EXPECT_EQ(t->GetMaxLevel(), 4);
    // A talent's handle and its index are the same number, and the handle leads back to the id.
    EXPECT_EQ(talents.GetTalentHandle(t), talents.GetTalentIndex(strike));
    EXPECT_EQ(talents.GetTalentIdForHandle(talents.GetTalentIndex(strike)), strike);
    EXPECT_STREQ(talents.GetTalentNameId(strike), "strike");

    // Category 10 is an accepted one, so the refusal comes from the absent file.
    EXPECT_FALSE(talents.LoadForCharacter("missing_hero", 10)) << "no file";
}

TEST_F(TalentsTest, ACharacterNameThatWouldLeaveTheTalentsFolderIsRefused)
{
    // Placed where "../evil" would lead from the talents folder, so that name must be refused for
    // its form and not for want of a file.
    sessiontest::WriteCompiled("data/evil.xmlb", "<talents><talent name='evil'/></talents>");
    for (const char* name :
         {"../evil", "a/b", "a\\b", "..", "", "averyveryveryveryveryveryveryveryveryverylongname"})
        EXPECT_FALSE(GetTalentSystem().LoadForCharacter(name, 8)) << name;
    EXPECT_FALSE(GetTalentSystem().IsKnownTalentName("evil"));
    EXPECT_FALSE(GetTalentSystem().IsKnownTalentName(""));
    EXPECT_FALSE(GetTalentSystem().IsKnownTalentName(nullptr));
}

TEST_F(TalentsTest, TreeDepthFollowsRequiredTalentsAndParentsAndEndsOnACycle)
{
    WriteShared(R"(
      <talent name="root"/>
      <talent name="mid" parent="root"/>
      <talent name="leaf"><level><require cat="talent" item="mid"/></level></talent>
      <talent name="loop_a" parent="loop_b"/>
      <talent name="loop_b" parent="loop_a"/>)");
    GetTalentSystem().LoadShared();
    EXPECT_EQ(Talent("root")->GetTreeDepth(), 0);
    EXPECT_EQ(Talent("mid")->GetTreeDepth(), 1);
    // "leaf" has no parent; its requirement on "mid" puts it one deeper than mid's 1.
    EXPECT_EQ(Talent("leaf")->GetTreeDepth(), 2);
    // Each of the two names the other as parent, so the walk needs a limit to end. Only the upper
    // bound is checked, not an exact depth.
    EXPECT_LE(Talent("loop_a")->GetTreeDepth(), 10);
    EXPECT_EQ(Talent("root")->GetTreeDepth(), 0) << "the recursion count came back down";
}

TEST_F(TalentsTest, ALevelsPowerupBlocksAreCountedAndMadeAsDefinitions)
{
    CPowerupAllocation& powerups = GetPowerupAllocation();
    // Classes must be registered before a block is made into a definition, or even the default
    // class could not be found.
    powerups.RegisterPowerupClasses();
    // The element spans two levels, so its blocks answer at level 0 and at level 1; the test
    // probes at one and makes at the other.
    WriteShared(R"(
      <talent name="granting"><level count="2">
        <powerup tag_name="first" life="-"/><powerup class="nonsense" tag_name="second"/></level></talent>)");
    GetTalentSystem().LoadShared();
    const ITalent* t = Talent("granting");
    ASSERT_NE(t, nullptr);
    int32_t n = 0;
    // With no reference to fill and false as the last argument, the call only tells whether block
    // n exists. The first missing index ends the loop and equals the count.
    while (t->AttachPowerups(1, n, nullptr, false))
        ++n;
    EXPECT_EQ(n, 2) << "probing counts the blocks";
    TPowerupRef first;
    ASSERT_TRUE(t->AttachPowerups(0, 0, &first, true));
    ASSERT_TRUE(first.IsValid()) << "the default class";
    EXPECT_STREQ(first.Get()->GetName()->c_str(), "first");
    TPowerupRef unknown;
    // True means that the block exists, not that a powerup was made; a caller has to check the
    // reference as well.
    EXPECT_TRUE(t->AttachPowerups(0, 1, &unknown, true));
    EXPECT_FALSE(unknown.IsValid()) << "a class nobody registered makes nothing";
    EXPECT_FALSE(t->AttachPowerups(2, 0, &first, true)) << "level 2 has no element";
    // The test made this definition and gives it back; the unknown class left nothing to release.
    powerups.ReleasePowerupDef(first);
}

TEST_F(TalentsTest, TheTalentHintWaitsWhilePlayInputIsOff)
{
    // Three attacks and one boost: a talent with a power and no type is an attack.
    WriteShared(R"(<talent name="a1" power="p1"/><talent name="b1" power="p2" type="boost"/>
                   <talent name="a2" power="p3"/><talent name="a3" power="p4"/>)");
    GetTalentSystem().LoadShared();
    SCharacterRecord* sela = Record("sela");
    ASSERT_NE(sela, nullptr);
    sela->m_displayName.assign("Sela");
    for (const char* name : {"a1", "b1", "a2", "a3"})
        ASSERT_TRUE(sela->m_attributes.AddTalentByName("sela", name, 0, 0, "", 255)) << name;
    CGame& game = GetGameObject();
    CPopupDialog& popup = GetPopupDialog();
    // A known text, so that a hint shown by mistake would be seen as a change.
    popup.SetText("none");
    for (const char* name : {"a1", "b1", "a2"})
        sela->m_attributes.SetTalentBase(GetTalentSystem().FindTalentByName(name), 1);
    game.ShowTalentHint(sela);
    EXPECT_STREQ(popup.GetText(), "none") << "two attacks and a boost";
    // The third attack would show it, but no zone plays here: the HUD keeps play input
    // off, so the hint waits (and is not marked shown).
    sela->m_attributes.SetTalentBase(GetTalentSystem().FindTalentByName("a3"), 1);
    // The rest of the test rests on this: with play input on, the popup could change for a valid
    // reason.
    ASSERT_FALSE(GetHud().IsPlayInputAllowed());
    game.ShowTalentHint(sela);
    EXPECT_STREQ(popup.GetText(), "none");
    // The saved bit must stay clear while the hint waits; once set, it would count the hint as
    // already shown.
    EXPECT_FALSE(SGameState::GetBit(game.GetSavedState()->uFlagsA, SGameState::kA5TalentHint));
    game.ResetGameState();
}
