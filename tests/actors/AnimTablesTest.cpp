// The animation tables: name lookups, the shared list from the permanent package, shared
// records, the full store, the lookup through the layers and the zone tear-down.
#include <string>

#include "ActorTestSupport.h"
#include "actors/AnimTables.h"
#include "characters/CharacterRecord.h"
#include "core/HandleStr.h"
#include "render/ActorMotion.h"

namespace
{
// Every motion name is found at its hash in the layer; speeds are 10 x (position + 1).
class CFakeMotions final : public IActorMotionLayer
{
  public:
    uint16_t FindMotion(int32_t layer, const char* motion) override
    {
        if (m_missing == motion) return kNoMotion;
        return uint16_t(layer * 175 + int32_t(std::string(motion).size()));
    }
    float GetMotionSpeed(int32_t, int32_t position) override { return 10.0f * float(position + 1); }
    std::string m_missing;
};
} // namespace

TEST_F(ActorTest, AnimationNamesAreFoundInAnyCaseWithoutGrowingTheStringPool)
{
    const uint32_t poolUse = GetStringPool<0>()->m_uNextFree;
    const struct
    {
        std::string m_name;
        bool m_bFound;
        int32_t m_iId;
    } cases[] = {
        {"ea_idle1", true, 0},        {"EA_IDLE1", true, 0},   {"Ea_Idle1", true, 0},
        {"ea_tpose", true, 232},      {"ea_walk1", true, 7},   {"no_such_animation_zz", false, -1},
        {std::string(70, 'q'), false, -1}, {"", false, -1},
    };
    for (const auto& c : cases)
    {
        int32_t id = -1;
        EXPECT_EQ(LookupAnimId(c.m_name.c_str(), id), c.m_bFound) << c.m_name;
        EXPECT_EQ(id, c.m_iId) << c.m_name;
    }
    // A 70-character name is compared by its first 63 characters.
    const std::string longName = "ea_idle1" + std::string(62, 'x');
    int32_t id = -1;
    EXPECT_FALSE(LookupAnimId(longName.c_str(), id));
    EXPECT_EQ(GetStringPool<0>()->m_uNextFree, poolUse);

    // The permanent package's shared list: "ea_walk1" = "walk".
    EXPECT_GT(GetSharedAnimCount(), 0);
    EXPECT_STREQ(FindSharedAnim(0).c_str(), "idle");
    EXPECT_STREQ(FindSharedAnim(7).c_str(), "walk");
    EXPECT_TRUE(FindSharedAnim(71).empty());
}

TEST_F(ActorTest, LayersShareTablesAndTheFirstLayerWithAMotionWins)
{
    CFakeMotions motions;
    // This set has no walk motion.
    motions.m_missing = "walk";
    // The zone's actors built their tables from the motion sets: start again on the fake.
    ClearAnimTables();
    SetActorMotionLayers(&motions);
    CActor* a = Spawn({{"character", "ash_grunt"}});
    CActor* b = Spawn({{"character", "ash_grunt"}});
    ASSERT_TRUE(a && b);
    // Nothing bound: 255 and the output 0.
    for (int32_t layer = 0; layer < CActor::kAnimLayers; ++layer)
        a->SetAnimLayer(layer, nullptr, 24);
    uint16_t motion = 1;
    EXPECT_EQ(a->FindAnimInTables(0, &motion), 255);
    EXPECT_EQ(motion, 0);

    const int32_t before = GetAnimTableCount();
    ASSERT_TRUE(a->SetAnimLayer(6, "common", 24));
    ASSERT_TRUE(b->SetAnimLayer(6, "common", 24));
    EXPECT_EQ(a->GetAnimLayer(6), b->GetAnimLayer(6));
    // Their construction loaded "common" and "common_combat" already: nothing new.
    EXPECT_EQ(before, 2);
    EXPECT_EQ(GetAnimTableCount(), before);
    // "idle" is found in the layer's list: reference layer 6 x 175 + 4.
    EXPECT_EQ(a->FindAnimInTables(0, &motion), a->GetAnimLayer(6));
    EXPECT_EQ(motion, 6 * 175 + 4);
    // The walk has no motion in any layer: the lookup fails and its speed falls through to 0.
    EXPECT_EQ(a->FindAnimInTables(7, &motion), 255);
    EXPECT_EQ(motion, kNoMotion);
    EXPECT_FLOAT_EQ(a->GetAnimTableParam(0), 0.0f);
    EXPECT_FLOAT_EQ(a->GetAnimTableParam(1), 10.0f * (3 + 1)); // "run"

    // A set whose layer lacks "run" comes first; the run speed falls through to layer 6.
    motions.m_missing = "run";
    ASSERT_TRUE(a->SetAnimLayer(2, "grunt_4_combat", 3));
    EXPECT_NE(a->GetAnimLayer(2), 255);
    EXPECT_EQ(a->FindAnimInTables(0, &motion), a->GetAnimLayer(2));
    EXPECT_EQ(a->FindAnimInTables(8, &motion), a->GetAnimLayer(6));
    EXPECT_FLOAT_EQ(a->GetAnimTableParam(1), 40.0f);
    EXPECT_EQ(a->FindAnimInTables(-1, &motion), 255);
    EXPECT_EQ(a->FindAnimInTables(kAnimIdCount, &motion), 255);
    EXPECT_FALSE(a->SetAnimLayer(8, "common", 3));

    // The store holds 30 records; a 31st key gets none and the layer stays unbound.
    for (int32_t i = GetAnimTableCount(); i < kAnimTableRecords; ++i)
        ASSERT_TRUE(b->SetAnimLayer(4, ("set_" + std::to_string(i)).c_str(), 3));
    EXPECT_EQ(GetAnimTableCount(), kAnimTableRecords);
    EXPECT_TRUE(b->SetAnimLayer(4, "one_too_many", 3));
    EXPECT_EQ(b->GetAnimLayer(4), 255);
    EXPECT_EQ(GetAnimTableCount(), kAnimTableRecords);

    // The zone's tear-down clears every record.
    ASSERT_TRUE(Exec("loadmap demo_zone2"));
    ASSERT_TRUE(Frame());
    SetActorMotionLayers(nullptr);
    EXPECT_EQ(GetAnimTableCount(), 0);
    EXPECT_EQ(GetAnimTableRecord(0), nullptr);
}

TEST_F(ActorTest, LayerModesPreferTheCharactersVariantOfASet)
{
    CFakeMotions motions;
    ClearAnimTables();
    SetActorMotionLayers(&motions);
    CActor* a = Spawn({{"character", "ash_grunt"}});
    ASSERT_TRUE(a && a->GetStatRecord());
    SCharacterRecord& record = *a->GetStatRecord();
    const std::string savedSet = record.m_animSet.c_str(), savedClass = record.m_animClass.c_str();
    record.m_animSet.assign("modetest_own");
    record.m_animClass.assign("modetest_class");
    // The cache holds the class variant of "style_a" and both variants of "style_b".
    ASSERT_TRUE(GetMotionSets().AddSet("style_a_4_modetest_class"));
    ASSERT_TRUE(GetMotionSets().AddSet("style_b_4_modetest_own"));
    ASSERT_TRUE(GetMotionSets().AddSet("style_b_4_modetest_class"));
    const struct
    {
        const char* m_set;
        int32_t m_iMode;
        const char* m_key; // null: the layer stays empty
    } cases[] = {
        {"style_b", 0, "3:style_b_4_modetest_own"},  {"style_a", 0, "3:style_a_4_modetest_class"},
        {"style_c", 0, "3:style_c"},                 {"style_b", 1, "3:style_b"},
        {"style_a", 2, "3:style_a_4_modetest_class"}, {"style_c", 2, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.m_set) + " mode " + std::to_string(c.m_iMode));
        EXPECT_TRUE(a->SetAnimLayer(4, c.m_set, 3, c.m_iMode));
        const AnimTableRecord* table = GetAnimTableRecord(a->GetAnimLayer(4));
        if (!c.m_key)
        {
            EXPECT_EQ(a->GetAnimLayer(4), 255);
            continue;
        }
        ASSERT_TRUE(table);
        EXPECT_STREQ(table->m_key.c_str(), c.m_key);
    }
    // Without a class name only the character's own variant is tried.
    record.m_animClass.assign("");
    EXPECT_TRUE(a->SetAnimLayer(4, "style_a", 3, 2));
    EXPECT_EQ(a->GetAnimLayer(4), 255);
    // Layer 3 chooses the character's category: an enemy in no player slot is the zone's.
    EXPECT_TRUE(a->SetAnimLayer(3, "style_c", 24, 1));
    ASSERT_TRUE(GetAnimTableRecord(a->GetAnimLayer(3)));
    EXPECT_STREQ(GetAnimTableRecord(a->GetAnimLayer(3))->m_key.c_str(), "12:style_c");
    // Filling the layers: the character's own set in layer 3 once the cache holds it, and
    // its combat set in layer 2 once that is held too.
    a->LoadAnimLayers();
    EXPECT_EQ(a->GetAnimLayer(3), 255);
    ASSERT_TRUE(GetMotionSets().AddSet("modetest_own"));
    a->LoadAnimLayers();
    ASSERT_TRUE(GetAnimTableRecord(a->GetAnimLayer(3)));
    EXPECT_STREQ(GetAnimTableRecord(a->GetAnimLayer(3))->m_key.c_str(), "12:modetest_own");
    EXPECT_EQ(a->GetAnimLayer(2), 255);
    ASSERT_TRUE(GetMotionSets().AddSet("modetest_own_4_combat"));
    a->LoadAnimLayers();
    ASSERT_TRUE(GetAnimTableRecord(a->GetAnimLayer(2)));
    EXPECT_STREQ(GetAnimTableRecord(a->GetAnimLayer(2))->m_key.c_str(), "12:modetest_own_4_combat");
    record.m_animSet.assign(savedSet.c_str());
    record.m_animClass.assign(savedClass.c_str());
    SetActorMotionLayers(nullptr);
}
