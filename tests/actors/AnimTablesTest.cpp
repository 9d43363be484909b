// The animation tables: name lookups, the shared list from the permanent package, shared
// records, the full store, the lookup through the layers and the zone tear-down.
#include <cstring>
#include <strings.h>
#include <initializer_list>
#include <string>
#include <utility>

#include "ActorTestSupport.h"
#include "actors/AnimTables.h"
#include "characters/CharacterRecord.h"
#include "combat/nodes/CombatStyles.h"
#include "combat/nodes/FightStyle.h"
#include "core/HandleStr.h"
#include "core/data/CacheHandles.h"
#include "render/ActorMotion.h"

namespace
{
// A motion set made in the motion cache: one-second motions with their travel speeds.
CAnimMotion* MakeSet(const char* name, std::initializer_list<std::pair<const char*, float>> motions)
{
    CAnimMotion* set = GetAnimMotionCache().AddMotion(name, CAnimMotionCache::kPermanentGroup);
    for (const auto& [motion, speed] : motions)
    {
        Gap::Sg::igAnimation* animation = Gap::Sg::igAnimation::instantiateFromPool(nullptr);
        animation->setName(motion);
        animation->setDuration(1.0f);
        animation->setSpeed(speed);
        if (set) set->Add(animation);
    }
    return set;
}
const char* KeyOf(const CActor* actor, int32_t layer)
{
    const AnimTableRecord* table = GetAnimTableRecord(actor->GetAnimLayer(layer));
    return table ? table->m_key.c_str() : "";
}
const char* BoundSet(CActor* actor, int32_t layer)
{
    const CAnimMotion* set = actor->GetModelActor()->GetMotionSet(layer);
    return set ? set->GetName() : "";
}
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
    EXPECT_FALSE(LookupAnimId(nullptr, id));
    EXPECT_EQ(GetStringPool<0>()->m_uNextFree, poolUse);

    // The permanent package's shared list: "ea_walk1" = "walk".
    EXPECT_GT(GetSharedAnimCount(), 0);
    EXPECT_STREQ(FindSharedAnim(0).c_str(), "idle");
    EXPECT_STREQ(FindSharedAnim(7).c_str(), "walk");
    EXPECT_TRUE(FindSharedAnim(71).empty());
}

TEST_F(ActorTest, LayersBindTheModelShareTablesAndTheFirstLayerWithAMotionWins)
{
    ClearAnimTables();
    ASSERT_TRUE(MakeSet("t_combat", {{"idle", 0.0f}, {"walk", 120.0f}}));
    ASSERT_TRUE(MakeSet("t_style", {{"run", 300.0f}, {"idle", 0.0f}}));
    CActor* a = Spawn({{"character", "ash_grunt"}});
    CActor* b = Spawn({{"character", "ash_grunt"}});
    ASSERT_TRUE(a && b && a->GetModelActor());
    const int32_t built = GetAnimTableCount();
    // Nothing bound: 255 and the output 0, and the model's layers are empty.
    for (int32_t layer = 0; layer < CActor::kAnimLayers; ++layer)
    {
        EXPECT_TRUE(a->SetAnimLayer(layer, nullptr, 24));
        EXPECT_STREQ(BoundSet(a, layer), "");
    }
    uint16_t motion = 1;
    EXPECT_EQ(a->FindAnimInTables(0, &motion), 255);
    EXPECT_EQ(motion, 0);

    // Two actors loading one set share its record; their construction built it already.
    ASSERT_TRUE(a->SetAnimLayer(6, "common", 24));
    ASSERT_TRUE(b->SetAnimLayer(6, "common", 24));
    EXPECT_EQ(a->GetAnimLayer(6), b->GetAnimLayer(6));
    EXPECT_EQ(GetAnimTableCount(), built);
    EXPECT_STREQ(BoundSet(a, 6), "common");
    // "idle" is the set's first motion: reference 6 x 175 + 0, which the model plays.
    EXPECT_EQ(a->FindAnimInTables(0, &motion), a->GetAnimLayer(6));
    EXPECT_EQ(motion, 6 * 175);
    ASSERT_NE(a->GetModelActor()->GetAnimationById(motion), nullptr);
    EXPECT_STREQ(a->GetModelActor()->GetAnimationById(motion)->getName(), "idle");
    // No layer has a walk: the lookup fails and its speed falls through to 0.
    EXPECT_EQ(a->FindAnimInTables(7, &motion), 255);
    EXPECT_EQ(motion, kNoMotion);
    EXPECT_FLOAT_EQ(a->GetAnimTableParam(0), 0.0f);

    // The combat set comes first; the run it lacks falls through to the style's layer.
    ASSERT_TRUE(a->SetAnimLayer(2, "t_combat", 3));
    ASSERT_TRUE(a->SetAnimLayer(4, "t_style", 3));
    EXPECT_STREQ(BoundSet(a, 2), "t_combat");
    EXPECT_EQ(a->FindAnimInTables(0, &motion), a->GetAnimLayer(2));
    EXPECT_EQ(motion, 2 * 175);
    EXPECT_EQ(a->FindAnimInTables(8, &motion), a->GetAnimLayer(4));
    EXPECT_EQ(motion, 4 * 175);
    EXPECT_FLOAT_EQ(a->GetAnimTableParam(0), 120.0f);
    EXPECT_FLOAT_EQ(a->GetAnimTableParam(1), 300.0f);
    EXPECT_EQ(a->FindAnimInTables(-1, &motion), 255);
    EXPECT_EQ(a->FindAnimInTables(kAnimIdCount, &motion), 255);
    EXPECT_FALSE(a->SetAnimLayer(8, "common", 3));
    // A set the motion cache cannot give fails and leaves the layer and the model's empty.
    EXPECT_FALSE(a->SetAnimLayer(4, "t_no_such_set", 3));
    EXPECT_EQ(a->GetAnimLayer(4), 255);
    EXPECT_STREQ(BoundSet(a, 4), "");
    EXPECT_EQ(a->FindAnimInTables(8, &motion), 255);

    // The store holds 30 records (one key per category and set); a 31st key gets none:
    // the model's layer is bound, the actor's byte stays 255.
    for (int32_t category = 100; GetAnimTableCount() < kAnimTableRecords; ++category)
        ASSERT_TRUE(b->SetAnimLayer(4, "t_style", category));
    EXPECT_TRUE(b->SetAnimLayer(4, "t_combat", 7));
    EXPECT_EQ(b->GetAnimLayer(4), 255);
    EXPECT_STREQ(BoundSet(b, 4), "t_combat");
    EXPECT_EQ(GetAnimTableCount(), kAnimTableRecords);

    // The zone's tear-down clears every record.
    ASSERT_TRUE(Exec("loadmap demo_zone2"));
    ASSERT_TRUE(Frame());
    EXPECT_EQ(GetAnimTableCount(), 0);
    EXPECT_EQ(GetAnimTableRecord(0), nullptr);
}

TEST_F(ActorTest, LayerModesPreferTheCharactersVariantOfASet)
{
    ClearAnimTables();
    CActor* a = Spawn({{"character", "ash_grunt"}});
    ASSERT_TRUE(a && a->GetStatRecord() && a->GetStyleSet());
    SCharacterRecord& record = *a->GetStatRecord();
    const std::string savedSet = record.m_animSet.c_str(), savedClass = record.m_animClass.c_str();
    record.m_animSet.assign("modetest_own");
    record.m_animClass.assign("modetest_class");
    // The cache holds the plain sets, the class variant of "style_a" and both variants of
    // "style_b".
    for (const char* set : {"style_a", "style_b", "style_c", "style_a_4_modetest_class", "style_b_4_modetest_own",
                            "style_b_4_modetest_class"})
        ASSERT_TRUE(MakeSet(set, {{"idle", 0.0f}})) << set;
    const struct
    {
        const char* m_set;
        int32_t m_iMode;
        const char* m_key; // empty: the layer stays empty
    } cases[] = {
        {"style_b", 0, "3:style_b_4_modetest_own"},  {"style_a", 0, "3:style_a_4_modetest_class"},
        {"style_c", 0, "3:style_c"},                 {"style_b", 1, "3:style_b"},
        {"style_a", 2, "3:style_a_4_modetest_class"}, {"style_c", 2, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.m_set) + " mode " + std::to_string(c.m_iMode));
        EXPECT_TRUE(a->SetAnimLayer(4, c.m_set, 3, c.m_iMode));
        EXPECT_STREQ(KeyOf(a, 4), c.m_key);
        // The model's layer holds the set of the key.
        EXPECT_STREQ(BoundSet(a, 4), c.m_key[0] ? std::strchr(c.m_key, ':') + 1 : "");
    }
    // Without a class name only the character's own variant is tried.
    record.m_animClass.assign("");
    EXPECT_TRUE(a->SetAnimLayer(4, "style_a", 3, 2));
    EXPECT_EQ(a->GetAnimLayer(4), 255);
    // Layer 3 chooses the character's category: an enemy in no player slot is the zone's.
    EXPECT_TRUE(a->SetAnimLayer(3, "style_c", 24, 1));
    EXPECT_STREQ(KeyOf(a, 3), "12:style_c");
    // Filling the layers: the character's own set in layer 3 once the cache holds it, and
    // its combat set in layer 2 once that is held too.
    a->LoadAnimLayers();
    EXPECT_EQ(a->GetAnimLayer(3), 255);
    ASSERT_TRUE(MakeSet("modetest_own", {{"idle", 0.0f}}));
    a->LoadAnimLayers();
    EXPECT_STREQ(KeyOf(a, 3), "12:modetest_own");
    EXPECT_EQ(a->GetAnimLayer(2), 255);
    ASSERT_TRUE(MakeSet("modetest_own_4_combat", {{"idle", 0.0f}}));
    a->LoadAnimLayers();
    EXPECT_STREQ(KeyOf(a, 2), "12:modetest_own_4_combat");

    // The fight styles' sets, under the category each style was loaded in: the talents'
    // style (style layer 2) fills layer 4; the override (style layer 5) fills layer 1 plain
    // and layer 0 with the character's variant only.
    SStyleSet& styles = *a->GetStyleSet();
    CFightStyle* talents = GetCombatStyles().FindStyle("data/fightstyles/ashblade");
    CFightStyle* overriding = GetCombatStyles().FindStyle("data/fightstyles/grubling");
    ASSERT_TRUE(talents && overriding);
    const handle_str<3> talentsSet = *talents->GetAnimationSet(), overridingSet = *overriding->GetAnimationSet();
    talents->SetAnimationSet(handle_str<3>("style_c"));
    overriding->SetAnimationSet(handle_str<3>("style_b"));
    SetStyleLayer(styles, 2, talents);
    SetStyleLayer(styles, 5, overriding);
    a->LoadAnimLayers();
    const std::string talentsCategory = std::to_string(talents->GetPoolId()) + ":";
    const std::string overridingCategory = std::to_string(overriding->GetPoolId()) + ":";
    EXPECT_EQ(KeyOf(a, 4), talentsCategory + "style_c");
    EXPECT_EQ(KeyOf(a, 1), overridingCategory + "style_b");
    EXPECT_EQ(KeyOf(a, 0), overridingCategory + "style_b_4_modetest_own");
    // The override's set without a variant for the character leaves layer 0 empty.
    overriding->SetAnimationSet(handle_str<3>("style_c"));
    a->LoadAnimLayers();
    EXPECT_EQ(KeyOf(a, 1), overridingCategory + "style_c");
    EXPECT_EQ(a->GetAnimLayer(0), 255);
    talents->SetAnimationSet(talentsSet);
    overriding->SetAnimationSet(overridingSet);
    SetStyleLayer(styles, 2, nullptr);
    SetStyleLayer(styles, 5, nullptr);

    // "common_combat" serves only an actor with the shared combat nodes (style layer 1);
    // the zone's own set fills layer 7.
    CFightStyle* combat = GetStyleLayer(styles, 1);
    ASSERT_NE(combat, nullptr);
    a->LoadAnimLayers();
    EXPECT_STREQ(KeyOf(a, 5), "3:common_combat");
    EXPECT_STREQ(KeyOf(a, 7), "12:zone_demo_zone");
    SetStyleLayer(styles, 1, nullptr);
    a->LoadAnimLayers();
    EXPECT_EQ(a->GetAnimLayer(5), 255);
    EXPECT_STREQ(BoundSet(a, 5), "");
    SetStyleLayer(styles, 1, combat);
    record.m_animSet.assign(savedSet.c_str());
    record.m_animClass.assign(savedClass.c_str());
}

// An actor bound like the one before takes the bindings kept from it; what binds it
// otherwise still counts: a variant the cache gains, the tables' clearing, and a set the
// shared index loses while actors use it (which leaves the cache's stamp as it was).
TEST_F(ActorTest, KeptLayerBindingsFollowTheCacheTheTablesAndTheSharedIndex)
{
    CActor* a = Spawn({{"character", "ash_grunt"}});
    ASSERT_TRUE(a && a->GetStatRecord() && a->GetModelActor());
    SCharacterRecord& record = *a->GetStatRecord();
    const std::string savedClass = record.m_animClass.c_str();
    record.m_animClass.assign("keeptest_class");
    a->LoadAnimLayers();
    CActor* b = Spawn({{"character", "ash_grunt"}});
    ASSERT_TRUE(b && b->GetModelActor());
    for (int32_t layer = 0; layer < CActor::kAnimLayers; ++layer)
    {
        EXPECT_EQ(b->GetAnimLayer(layer), a->GetAnimLayer(layer)) << layer;
        EXPECT_STREQ(BoundSet(b, layer), BoundSet(a, layer)) << layer;
    }
    EXPECT_STREQ(KeyOf(b, 6), "3:common");
    const CAnimMotion* common = b->GetModelActor()->GetMotionSet(6);
    ASSERT_NE(common, nullptr);
    const int32_t users = common->GetUsers();
    b->LoadAnimLayers();
    EXPECT_EQ(common->GetUsers(), users);

    ASSERT_TRUE(MakeSet("common_4_keeptest_class", {{"idle", 0.0f}}));
    b->LoadAnimLayers();
    EXPECT_STREQ(KeyOf(b, 6), "3:common_4_keeptest_class");
    EXPECT_EQ(common->GetUsers(), users - 1);
    CActor* c = Spawn({{"character", "ash_grunt"}});
    ASSERT_TRUE(c && c->GetModelActor());
    EXPECT_STREQ(KeyOf(c, 6), "3:common_4_keeptest_class");
    EXPECT_STREQ(BoundSet(c, 6), "common_4_keeptest_class");

    ClearAnimTables();
    c->LoadAnimLayers();
    EXPECT_STREQ(KeyOf(c, 6), "3:common_4_keeptest_class");
    EXPECT_STREQ(KeyOf(c, 7), "12:zone_demo_zone");

    RemoveCacheHandle(GetCacheHandles(), "actors/common_4_keeptest_class.igb", CAnimMotionCache::kPermanentGroup,
                      &GetAnimMotionCache());
    c->LoadAnimLayers();
    EXPECT_STREQ(KeyOf(c, 6), "3:common");
    EXPECT_STREQ(BoundSet(c, 6), "common");
    record.m_animClass.assign(savedClass.c_str());
}

// A record asks the layer for each animation's shared motion once, in id order, as the
// search by id gives it: none for an empty motion or "NO_ANIM".
TEST_F(ActorTest, ARecordAsksForTheSharedMotionOfEachIdInOrder)
{
    struct CRecorder final : IActorMotionLayer
    {
        std::string m_asked;
        uint16_t FindMotion(int32_t, const char* motion) override
        {
            m_asked += std::string(motion) + ",";
            return 1;
        }
        float GetMotionSpeed(int32_t, int32_t) override { return 0.0f; }
    } recorder;
    std::string expected;
    for (int32_t id = 0; id < kAnimIdCount; ++id)
    {
        const char* motion = FindSharedAnim(id).c_str();
        if (motion && motion[0] && strcasecmp(motion, "NO_ANIM") != 0) expected += std::string(motion) + ",";
    }
    ASSERT_NE(expected, "");
    ClearAnimTables();
    const uint8_t table = FindOrBuildAnimTable(&recorder, 4, "4:t_recorded");
    ASSERT_NE(table, 255);
    EXPECT_EQ(recorder.m_asked, expected);
    for (int32_t id = 0; id < kAnimIdCount; ++id)
    {
        const char* motion = FindSharedAnim(id).c_str();
        const bool bound = motion && motion[0] && strcasecmp(motion, "NO_ANIM") != 0;
        EXPECT_EQ(GetAnimTableRecord(table)->m_auEntries[id], bound ? 1 : kNoMotion) << id;
    }
}
