// Item instances: names in both word orders, rare names of rolled items, the saved form
// and the remap of older saves, potion and equipment prices, types and activation.
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "characters_items/ItemsFixture.h"
#include "core/Random.h"

namespace
{
// The ordered form belongs to the concrete instance class, hence the cast; the handle must be
// valid. With "after" set, the prefix follows the type name.
std::string Name(const SItemHandle& h, bool after)
{
    char text[128];
    static_cast<CItemInstance*>(h.Get())->FormatNameOrdered(text, int32_t(sizeof(text)), after);
    return text;
}

// Builds a saved record by its byte offsets: the type at 4, then the first entry of the prefix
// chain at 12, of the base chain at 28 and of the suffix chain at 60. A negative index writes
// nothing, and the reader takes that entry as absent.
SItemSaveRecord RecordOf(uint8_t type, int32_t a, int32_t b, int32_t c)
{
    SItemSaveRecord record;
    record.m_au[4] = type;
    const float roll = 0.5f;
    // An entry is eight bytes, the index and then the roll. The prefix at 12 therefore has its
    // roll at 16, the place the damaged records below overwrite. The roll of 0.5 lies within the
    // accepted range.
    auto put = [&record, roll](int32_t at, int32_t index)
    {
        std::memcpy(record.m_au + at, &index, 4);
        std::memcpy(record.m_au + at + 4, &roll, 4);
    };
    if (a >= 0) put(12, a);
    if (b >= 0) put(28, b);
    if (c >= 0) put(60, c);
    return record;
}

// Looks at the head of the chain alone; -1 stands for an empty chain.
int32_t FirstIndex(const TEnhancementRef& chain)
{
    return chain.IsValid() ? chain.Get()->GetIndex() : -1;
}
} // namespace

TEST_F(ItemsTest, NamesFollowTheWordOrderAndAUniqueShowsOnlyItsType)
{
    CInventorySystem& inventory = Inventory();
    const uint8_t vest = inventory.FindItemTypeIndex("VEST");
    SItemHandle both = inventory.AllocInstance();
    both.Get()->ReadRecord(RecordOf(vest, kSturdy, -1, kOfFire), false);
    EXPECT_EQ(Name(both, false), "Sturdy Vest of Fire");
    EXPECT_EQ(Name(both, true), "Vest Sturdy of Fire");
    SItemHandle prefix = inventory.AllocInstance();
    prefix.Get()->ReadRecord(RecordOf(vest, kQuick, -1, -1), false);
    EXPECT_EQ(Name(prefix, false), "Quick Vest");
    EXPECT_EQ(Name(prefix, true), "Vest Quick");
    SItemHandle suffix = inventory.AllocInstance();
    suffix.Get()->ReadRecord(RecordOf(vest, -1, -1, kOfCold), false);
    EXPECT_EQ(Name(suffix, false), "Vest of Cold");
    // With no prefix there is nothing to move, so both word orders read the same.
    EXPECT_EQ(Name(suffix, true), "Vest of Cold");
    SItemHandle crest = inventory.AllocInstance();
    // The same prefix and suffix as on the first vest, yet neither reaches the name of a unique.
    crest.Get()->ReadRecord(RecordOf(inventory.FindItemTypeIndex("CREST"), kSturdy, -1, kOfFire), false);
    EXPECT_EQ(Name(crest, false), "Crest");
    EXPECT_EQ(crest.Get()->GetCategory(), 12);
    // The category depends on more than the type: the enhanced vest and the bare one differ.
    EXPECT_EQ(both.Get()->GetCategory(), 35);
    EXPECT_EQ(Bare("VEST").Get()->GetCategory(), 36);
}

TEST_F(ItemsTest, OnlyTwoAffixesOfAKindGiveARolledItemItsRareName)
{
    CInventorySystem& inventory = Inventory();
    CInventoryItem* vest = inventory.FindItemType("VEST");
    Seed(99);
    // One prefix and one suffix make two affixes, but not two of a kind, so no rare name is given.
    // The next item asks for two prefixes and no suffix.
    SItemHandle one = inventory.CreateInstance(vest, 5, 1, 1, 1, 0);
    EXPECT_FALSE(one.Get()->HasRareName());
    SItemHandle two = inventory.CreateInstance(vest, 5, 2, 0, 1, 0);
    ASSERT_TRUE(two.Get()->HasRareName());
    EXPECT_EQ(Name(two, false), "Dusk Ward");
    EXPECT_EQ(Name(two, true), "Ward Dusk");
    // One affix of a group on an item: the two armour prefixes never meet.
    for (uint32_t seed = 1; seed <= 40; ++seed)
    {
        Seed(seed);
        // Two prefixes are asked for each time, so a second armour prefix would have its chance
        // over the 40 seeds.
        SItemHandle h = inventory.CreateInstance(vest, 12, 2, 0, 0, 0);
        TEnhancementRef a = h.Get()->GetEnhancementA();
        int32_t armour = 0;
        for (TEnhancementRef at = a; at.IsValid(); at = *at.Get()->GetNext())
            armour += at.Get()->GetIndex() == kSturdy || at.Get()->GetIndex() == kStalwart;
        EXPECT_LE(armour, 1) << seed;
        inventory.DestroyInstance(h);
    }
}

TEST_F(ItemsTest, ARecordRoundTripsAndOlderSavesRemapTheBaseChain)
{
    CInventorySystem& inventory = Inventory();
    const uint8_t vest = inventory.FindItemTypeIndex("VEST");
    // The remap moves higher indices further: 50 goes up by 5 and 120 by 40, while 3 and 42 stay.
    // Without the flag the saved index is taken as it is.
    struct SCase
    {
        int32_t m_iSaved;
        bool m_bRemap;
        int32_t m_iRead;
    } cases[] = {{50, true, 55}, {50, false, 50}, {120, true, 160}, {120, false, 120}, {42, true, 42}, {3, true, 3}};
    for (const SCase& c : cases)
    {
        SItemHandle h = inventory.AllocInstance();
        h.Get()->ReadRecord(RecordOf(vest, -1, c.m_iSaved, -1), c.m_bRemap);
        EXPECT_EQ(FirstIndex(h.Get()->GetEnhancementB()), c.m_iRead) << c.m_iSaved << " " << c.m_bRemap;
        inventory.DestroyInstance(h);
    }
    // Writing gives the record back; damaged entries and treasure indices are dropped.
    SItemSaveRecord record = RecordOf(vest, kSturdy, kOfFire, kOfMight);
    // Byte 7 holds the treasure index. 200 is refused and reads as -1, which is written back as
    // 255; the expected record is changed to match before the comparison.
    record.m_au[7] = 200;
    // The values lie on both sides of the range 0 to 1, and NaN is there because every ordered
    // comparison with it is false, so a plain test for "too low or too high" would let it through.
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), -0.5f, 1.5f};
    SItemHandle h = inventory.AllocInstance();
    h.Get()->ReadRecord(record, false);
    EXPECT_EQ(h.Get()->GetSlotIndex(), -1);
    SItemSaveRecord written;
    h.Get()->WriteRecord(written);
    record.m_au[7] = 255;
    // The built record has no price, so the written one is copied in; the comparison then speaks
    // for the bytes after the first four.
    std::memcpy(record.m_au, written.m_au, 4); // the computed price
    EXPECT_EQ(std::memcmp(written.m_au, record.m_au, SItemSaveRecord::kBytes), 0);
    for (float roll : bad)
    {
        SItemSaveRecord damaged = RecordOf(vest, kSturdy, -1, -1);
        std::memcpy(damaged.m_au + 16, &roll, 4);
        SItemHandle d = inventory.AllocInstance();
        d.Get()->ReadRecord(damaged, false);
        // A bad roll drops the whole entry; it is not pulled back into the range.
        EXPECT_FALSE(d.Get()->GetEnhancementA().IsValid()) << roll;
        inventory.DestroyInstance(d);
    }
}

TEST_F(ItemsTest, PricesOfPotionsAndEquipment)
{
    // These prices fit 120 more for each full ten levels: 9 still costs 300, 10 costs 420, and 40
    // costs 300 + 4 * 120 = 780. From there the price holds, up to 99.
    EXPECT_EQ(CItemInstance::PotionPrice(0), 300);
    EXPECT_EQ(CItemInstance::PotionPrice(9), 300);
    EXPECT_EQ(CItemInstance::PotionPrice(10), 420);
    EXPECT_EQ(CItemInstance::PotionPrice(40), 780);
    EXPECT_EQ(CItemInstance::PotionPrice(99), 780);
    CInventorySystem& inventory = Inventory();
    const SItemHandle health = inventory.GetHealthTemplate();
    EXPECT_EQ(health.Get()->GetCost(health), 300);
    // Equipment costs its "cost" rounded up to 25, fixed once computed.
    SItemHandle vest = Bare("VEST");
    EXPECT_EQ(vest.Get()->GetCost(vest), 250);
    // Computing the price a second time must leave it unchanged.
    Instance(vest)->ComputePrice();
    EXPECT_EQ(vest.Get()->GetCost(vest), 250);
    SItemHandle pip = inventory.GetVorkanPipTemplate();
    EXPECT_EQ(pip.Get()->GetCost(pip), 0);
}

TEST_F(ItemsTest, TypeKeysCountsAndActivation)
{
    CInventoryItem type;
    // A fresh type has a capacity of 99, and counts are held between 0 and that: 150 becomes 99
    // and -1 becomes 0.
    EXPECT_EQ(type.GetCapacity(), 99);
    type.SetCount(150);
    EXPECT_EQ(type.GetCount(), 99);
    type.SetCount(-1);
    EXPECT_EQ(type.GetCount(), 0);
    // An unknown value is refused and leaves the field untouched. Known values match in any case,
    // as "Legend" shows.
    EXPECT_FALSE(type.ParseKey("quality", "rare"));
    EXPECT_EQ(type.GetQuality(), 0u);
    EXPECT_TRUE(type.ParseKey("quality", "Legend"));
    EXPECT_EQ(type.GetQuality(), 3u);
    // "none" is a class of its own with the value 1, not the absence of one.
    EXPECT_TRUE(type.ParseKey("class", "none"));
    EXPECT_EQ(type.GetClass(), 1u);
    // Both kinds of bad input are refused: a known key with an unknown value, and an unknown key.
    EXPECT_FALSE(type.ParseKey("type", "gadget"));
    EXPECT_FALSE(type.ParseKey("colour", "red"));

    // A potion without script or enhancement keeps its charge; one with an enhancement
    // uses one per activation and refuses at 0.
    CInventorySystem& inventory = Inventory();
    CEntity* target = reinterpret_cast<CEntity*>(&type); // only its handle would be read
    CInventoryItem* plain = inventory.FindItemType("ENERGY_ITEM");
    CInventoryItem* tonic = inventory.FindItemType("HEALTH_ITEM");
    plain->SetCount(1);
    tonic->SetCount(1);
    // Activation succeeds here although nothing is used up, so the result does not tell whether a
    // charge was spent.
    EXPECT_TRUE(plain->Activate(target));
    EXPECT_EQ(plain->GetCount(), 1);
    EXPECT_TRUE(tonic->Activate(target));
    EXPECT_EQ(tonic->GetCount(), 0);
    EXPECT_FALSE(tonic->Activate(target));
    // The potion still has its charge, so it is the missing target that makes this fail.
    EXPECT_FALSE(plain->Activate(nullptr));
}

TEST_F(ItemsTest, AnItemWithSixEnhancementsKeepsFour)
{
    // The enhancements are identical, so their number alone decides which are kept: the first four
    // in file order.
    std::string six = "<item name='SIXER' type='equipment' class='x'>";
    for (int i = 0; i < 6; ++i)
        six += "<enhancement><powerup><affecter attribute='defense_rating' level='1'/></powerup></enhancement>";
    six += "</item>";
    Load(six.c_str());
    CInventoryItem* sixer = Inventory().FindItemType("SIXER");
    ASSERT_NE(sixer, nullptr);
    for (int32_t k = 0; k < 4; ++k)
        EXPECT_GE(sixer->GetEnhancementIndex(k), 0) << k;
    // Asking past the fourth gives -1. The definitions themselves take consecutive slots at the
    // end of the table: if the first were at 10, the count would be 16.
    EXPECT_EQ(sixer->GetEnhancementIndex(4), -1);
    // The six still took their enhancement slots.
    EXPECT_EQ(Inventory().GetEnhancementCount(), sixer->GetEnhancementIndex(0) + 6);
}
