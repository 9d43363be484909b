// Enhancements: the cost table and fixed costs, values and their descriptions, levels,
// the chains of attached enhancements, and definitions built late without their talent scope.
#include <cstring>
#include <string>
#include <vector>

#include "characters/TalentSystem.h"
#include "characters_items/ItemsFixture.h"
#include "core/files/FileMgr.h"
#include "gap/File.h"
#include "powerups/Affecter.h"
#include "powerups/PowerupAllocation.h"
#include "powerups/PowerupScope.h"
#include "support/ScratchFolder.h"
#include "xmlbc/XmlbCompiler.h"

namespace
{
// An attached enhancement of a definition and a roll, freed at the end of the scope.
struct SAttached
{
    TEnhancementRef m_ref;
    SAttached(int32_t index, float roll)
    {
        m_ref = GetInventorySystem().AllocAttachedEnhancement();
        m_ref.Get()->SetIndex(index);
        m_ref.Get()->SetRoll(roll);
    }
    ~SAttached() { GetInventorySystem().FreeAttachedEnhancement(m_ref); }
    IAttachedEnhancements& operator*() { return *m_ref.Get(); }
    std::string Describe(int32_t size = 256, bool written = false)
    {
        char text[256] = {};
        m_ref.Get()->AppendDescription(text, size, written);
        return text;
    }
};
} // namespace

TEST_F(ItemsTest, TheCostTableRowPricesValuesWithinAndOutsideItsRange)
{
    // The row (10, 20, 500, 1500, 1.2, 1.6) of "resist_fire".
    CEnhancements* fire = Inventory().GetEnhancementSlot(kOfFire);
    ASSERT_NE(fire, nullptr);
    fire->Acquire();
    struct SCase
    {
        int32_t m_iValue, m_iIncoming, m_iCost;
        float m_fScale;
    } cases[] = {{15, 0, 1000, 1.4f}, {25, 0, 1500, 1.6f}, {5, 0, 0, 1.1f}, {5, 700, 700, 1.1f}};
    for (const SCase& c : cases)
    {
        int32_t cost = c.m_iIncoming;
        float scale = 0.0f;
        EXPECT_TRUE(fire->GetCostAndScale(c.m_iValue, cost, scale));
        EXPECT_EQ(cost, c.m_iCost) << c.m_iValue;
        EXPECT_NEAR(scale, c.m_fScale, 1e-5f) << c.m_iValue;
    }
    fire->Release();
    // A fixed cost and scale hold whatever the value; an unknown affecter changed no row.
    CEnhancements* might = Inventory().GetEnhancementSlot(kOfMight);
    for (int32_t value : {0, 50, 1000})
    {
        int32_t cost = 0;
        float scale = 0.0f;
        EXPECT_TRUE(might->GetCostAndScale(value, cost, scale));
        EXPECT_EQ(cost, 300);
        EXPECT_FLOAT_EQ(scale, 1.3f);
    }
    EXPECT_EQ(item_costs::GetRow(0)->m_iMinValue, 1);
    // Without its powerup a definition gives no cost.
    int32_t cost = 0;
    float scale = 0.0f;
    EXPECT_FALSE(fire->GetCostAndScale(15, cost, scale));
}

TEST_F(ItemsTest, APrecacheBuildLetsItsPowerupGoAndLeavesOneInUse)
{
    CEnhancements* fire = Inventory().GetEnhancementSlot(kOfFire);
    ASSERT_NE(fire, nullptr);
    TPowerupRef powerup;
    // Unused: built and let go again.
    fire->AcquireAndRelease();
    fire->GetPowerupHandle(powerup);
    EXPECT_FALSE(powerup.IsValid());
    EXPECT_EQ(fire->GetUseCount(), 0);
    // In use: the powerup and the count stay as they were.
    fire->Acquire();
    TPowerupRef held;
    fire->GetPowerupHandle(held);
    ASSERT_TRUE(held.IsValid());
    fire->AcquireAndRelease();
    fire->GetPowerupHandle(powerup);
    EXPECT_TRUE(SameRef(powerup, held));
    EXPECT_EQ(fire->GetUseCount(), 1);
    fire->Release();
    EXPECT_FALSE(held.IsValid());
    // Built and let go again, the next use builds a powerup afresh.
    fire->AcquireAndRelease();
    fire->Acquire();
    fire->GetPowerupHandle(powerup);
    EXPECT_TRUE(powerup.IsValid());
    fire->Release();
}

TEST_F(ItemsTest, ValuesAreDescribedAndPricedByTheirAffecterMode)
{
    // A multiplier of 0.9 is priced with 10 and described as -10; one of 1.25 as 25.
    SAttached quick(kQuick, 0.5f);
    int32_t cost = 0, expected = 0;
    float scale = 0.0f, expectedScale = 0.0f;
    EXPECT_TRUE((*quick).GetCost(cost, scale));
    CEnhancements* definition = (*quick).GetDefinition();
    definition->Acquire();
    definition->GetCostAndScale(10, expected, expectedScale);
    definition->Release();
    EXPECT_EQ(cost, expected);
    EXPECT_EQ(quick.Describe(), "-10% faster");
    EXPECT_EQ(SAttached(kOfMight, 0.0f).Describe(), "25 might");
    // Additive percentages never show 0: 0.004 shows 1 and -0.004 shows -1.
    EXPECT_EQ(SAttached(kOfFire, 0.0f).Describe(), "1 fire");
    EXPECT_EQ(SAttached(kOfCold, 0.0f).Describe(), "-1 cold");
    // An additive defense rating has no text; its number goes into the rating.
    EXPECT_EQ(SAttached(kSturdy, 0.0f).Describe(), "");
    int32_t rating = 1;
    EXPECT_TRUE((*SAttached(kSturdy, 0.0f)).AddDefenseRating(rating));
    EXPECT_EQ(rating, 3);
    // A description that asks for more than its one number is shown as it stands.
    EXPECT_EQ(SAttached(kOfTricks, 0.0f).Describe(), "%s%n %d");
    // Every definition is released again after each of these.
    EXPECT_EQ(Inventory().GetEnhancementSlot(kQuick)->GetUseCount(), 0);
}

TEST_F(ItemsTest, DescriptionsStayWithinTheWholeBuffer)
{
    SAttached fire(kOfFire, 0.0f);
    char text[12] = "abcdefgh";
    bool written = true;
    // The sentence break and the text together get only the room that is left.
    EXPECT_TRUE((*fire).AppendDescription(text, int32_t(sizeof(text)), written));
    EXPECT_STREQ(text, "abcdefgh.  ");
    EXPECT_TRUE((*fire).AppendDescription(text, int32_t(sizeof(text)), written));
    EXPECT_EQ(std::strlen(text), sizeof(text) - 1);
}

TEST_F(ItemsTest, ATalentEnhancementRaisesItsLevelByItsRoll)
{
    struct SCase
    {
        float m_fRoll;
        int32_t m_iLevel;
    } cases[] = {{0.2f, 5}, {0.5f, 15}, {0.8f, 25}};
    for (const SCase& c : cases)
        EXPECT_EQ((*SAttached(kOfTalent, c.m_fRoll)).GetLevel(), c.m_iLevel) << c.m_fRoll;
    EXPECT_EQ((*SAttached(kStalwart, 0.9f)).GetLevel(), 8);
}

TEST_F(ItemsTest, ChainsRefuseAnElementTwiceAndUnlinkingTheHeadMovesIt)
{
    SAttached a(kSturdy, 0.1f), b(kQuick, 0.2f), c(kOfFire, 0.3f);
    TEnhancementRef head = a.m_ref;
    ASSERT_TRUE((*a).InsertAfter(b.m_ref));
    ASSERT_TRUE((*a).InsertAfter(c.m_ref)); // a, c, b
    EXPECT_FALSE((*a).InsertAfter(b.m_ref));
    EXPECT_FALSE((*a).InsertAfter(TEnhancementRef()));
    (*a).Unlink(head, a.m_ref);
    EXPECT_TRUE(SameEnhancementRef(head, c.m_ref));
    EXPECT_FALSE((*a).GetNext()->IsValid());
    (*c).Unlink(head, b.m_ref);
    EXPECT_FALSE((*c).GetNext()->IsValid());
    // Equal chains: the same indices and rolls in the same order.
    SAttached d(kOfFire, 0.3f);
    EXPECT_TRUE((*c).Equals(*d));
    (*d).SetRoll(0.31f);
    EXPECT_FALSE((*c).Equals(*d));
}

TEST_F(ItemsTest, AnEnhancementBuiltLateSkipsItsTalentScope)
{
    // A talent the scopes can name, and two enhancements that name it: one built ahead of
    // play, one marked "no_precache" that may be built while talents are not loaded.
    CScratchFolder scratch("qzt-items");
    const std::string base = Gap::Core::igFileContext::get().getBaseFolder();
    ASSERT_TRUE(SetFileBaseFolder(scratch.Path().c_str()));
    const std::string talents = "<talents><talent name='ember_strike'/></talents>";
    std::vector<char> bytes;
    std::string error;
    ASSERT_TRUE(xmlbc::CompileXml(talents.data(), talents.size(), bytes, error)) << error;
    ASSERT_TRUE(scratch.Write("data/shared_talents.xmlb", std::string(bytes.begin(), bytes.end())));
    GetTalentSystem().LoadShared();
    const uint16_t talent = GetTalentSystem().FindTalentByName("ember_strike");
    ASSERT_NE(talent, 0xffff);
    Load(R"(<item name="CHARM" type="equipment" class="x">
      <enhancement><powerup><affecter attribute="defense_rating" level="1" scope_talent="ember_strike"/></powerup></enhancement>
      <enhancement no_precache="true"><powerup><affecter attribute="defense_rating" level="1" scope_talent="ember_strike"/></powerup></enhancement>
    </item>)");
    CInventoryItem* charm = Inventory().FindItemType("CHARM");
    ASSERT_NE(charm, nullptr);
    uint8_t* reload = GetPowerupAllocation().GetReloadFlag();
    const uint16_t expected[] = {talent, 0xffff};
    for (int32_t k = 0; k < 2; ++k)
    {
        CEnhancements* definition = Inventory().GetEnhancementSlot(charm->GetEnhancementIndex(k));
        ASSERT_NE(definition, nullptr);
        EXPECT_EQ(definition->IsPrecached(), k == 0);
        definition->Acquire();
        IAffecter* affecter = definition->GetFirstAffecter();
        ASSERT_NE(affecter, nullptr);
        ASSERT_TRUE(affecter->GetScope().IsValid());
        EXPECT_EQ(affecter->GetScope().Get()->GetTalent(), expected[k]) << k;
        EXPECT_EQ(*reload, 0) << k;
        definition->Release();
    }
    // A flag raised by someone else stays raised.
    *reload = 1;
    CEnhancements* late = Inventory().GetEnhancementSlot(charm->GetEnhancementIndex(1));
    late->Acquire();
    EXPECT_EQ(*reload, 1);
    late->Release();
    *reload = 0;
    GetTalentSystem().UnloadCategory(CTalentSystem::kCategoryPermanent);
    SetFileBaseFolder(base.c_str());
}
