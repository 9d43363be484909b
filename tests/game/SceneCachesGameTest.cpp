// Scene files in the headless game on the demo zone: the zone's scenes are filed in the
// information cache under the zone's group (the package of debris scenes under its scenes'
// names), the two supply crates whose planks were exported on two machines show one
// texture object, the zone's scene lists its lights, the chest lid's animation plays with
// the game time under the driver of its data pump, and loading the zone
// again releases the group's records and sharing line before it files them anew.
#include <cmath>

#include "entities/GameEntity.h"
#include "entities/World.h"
#include "game/GameFixture.h"
#include "gap/SceneData.h"
#include "gap/SceneInfo.h"
#include "render/IGBInfoCache.h"
#include "render/IGBSharingCache.h"
#include "render/Model.h"
#include "render/ModelIGB.h"
#include "render/ZonePlayfield.h"

namespace
{
constexpr uint32_t kZoneGroup = 12;

IModelIGB* SceneOf(const char* entity)
{
    CEntity* found = GetWorld()->FindEntityByName(entity);
    EXPECT_NE(found, nullptr) << entity;
    CGameEntity* game = found ? ToGameEntity(found) : nullptr;
    return game ? GetLoadedIGB(game->GetModel()) : nullptr;
}

// The texture of the crate scene's first geometry node.
const Gap::Sg::igTextureAttr* TextureOf(IModelIGB* igb)
{
    const SIGBInfo* record = igb ? static_cast<CModelIGB*>(igb)->GetRecord() : nullptr;
    const Gap::Sg::igNode* root = record ? record->pRoot.get() : nullptr;
    if (!root || !root->isOfType(&Gap::Sg::igGroup::s_meta)) return nullptr;
    const Gap::Sg::igNode* child = static_cast<const Gap::Sg::igGroup*>(root)->getFirstChild();
    if (!child || !child->isOfType(&Gap::Sg::igAttrSet::s_meta)) return nullptr;
    const Gap::Sg::igAttr* attr = static_cast<const Gap::Sg::igAttrSet*>(child)->getAttr(0);
    return attr && attr->isOfType(&Gap::Sg::igTextureAttr::s_meta)
               ? static_cast<const Gap::Sg::igTextureAttr*>(attr)
               : nullptr;
}
} // namespace

TEST_F(GameTest, TheDemoZonesScenesAreFiledSharedAndAnimated)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    ASSERT_TRUE(Frame());
    CIGBInfoCache2& cache = GetIGBInfoCache();
    const int32_t records = cache.GetCount(kZoneGroup);
    EXPECT_GT(records, 0);
    // The package list's hull and the package's three scenes, each under its own name; the
    // package file itself is filed under none.
    EXPECT_NE(cache.FindFiled("maps/demo_zone_hull.igb", kZoneGroup), nullptr);
    for (const char* scene : {"props/debris_plank", "props/debris_stone.igb", "props/debris_reed"})
        EXPECT_NE(cache.FindFiled(scene, kZoneGroup), nullptr) << scene;
    EXPECT_EQ(cache.FindFiled("models/props/demo_pack.igb", kZoneGroup), nullptr);
    // The zone's scene lists the lights of its five light sets.
    const SIGBInfo* zone = cache.FindFiled("maps/demo_zone.igb", kZoneGroup);
    ASSERT_NE(zone, nullptr);
    ASSERT_NE(zone->pLights.get(), nullptr);
    EXPECT_EQ(zone->pLights->getCount(), 7);
    // The zone's scene is that record, not a second read of its file: the zone's hull is
    // the record's.
    const CZonePlayfield& extension = GetZonePlayfieldObject();
    EXPECT_EQ(extension.GetZoneEntry(), zone);
    ASSERT_NE(zone->pHull.get(), nullptr);
    EXPECT_EQ(extension.GetSceneHull(), zone->pHull.get());
    float low[3], high[3];
    EXPECT_TRUE(extension.GetZoneBounds(low, high));
    // The entities' models are filed under the zone's group as they load.
    const SIGBInfo* lidRecord = cache.FindFiled("models/props/demo_lid", kZoneGroup);
    ASSERT_NE(lidRecord, nullptr);
    const uint32_t lidHandle = lidRecord->uHandle;
    // Its glow's shape is a morph instance read back with its key times, within the lid's
    // two seconds.
    {
        const Gap::Sg::igNode* lidNode = Gap::Sg::FindNamedTransform(lidRecord->pRoot.get(), "lid");
        ASSERT_NE(lidNode, nullptr);
        const Gap::Sg::igNode* shape = static_cast<const Gap::Sg::igGroup*>(lidNode)->getFirstChild();
        ASSERT_NE(shape, nullptr);
        ASSERT_TRUE(shape->isOfType(&Gap::Sg::igMorphInstance::s_meta));
        const Gap::Sg::igMorphSequence* morph = static_cast<const Gap::Sg::igMorphInstance*>(shape)->getMorphSequence();
        ASSERT_NE(morph, nullptr);
        EXPECT_EQ(morph->getKeyCount(), 3);
        EXPECT_EQ(morph->getEndTime(), 2000000000);
        EXPECT_EQ(lidRecord->iAnimEnd, 2000000000);
    }

    // One texture object for both crates; the group's line keeps it.
    IModelIGB* crateA = SceneOf("supply_crate_1");
    IModelIGB* crateB = SceneOf("supply_crate_2");
    ASSERT_TRUE(crateA && crateB);
    ASSERT_NE(TextureOf(crateA), nullptr);
    EXPECT_EQ(TextureOf(crateA), TextureOf(crateB));
    const SCacheLine* line = GetIGBSharingCache().GetLine(kZoneGroup);
    ASSERT_NE(line, nullptr);
    EXPECT_GE(line->pTextures->find(TextureOf(crateA)), 0);

    // The lid plays from its spawn: its controller's time runs with the game time, and its
    // hinged node turns.
    IModelIGB* lid = SceneOf("chest_lid_1");
    ASSERT_NE(lid, nullptr);
    IRigidAnimCtrl* anim = lid->GetAnimCtrl();
    // Its data pump is run by a driver between the time transform and the scene.
    ASSERT_NE(static_cast<CModelIGB*>(lid)->GetRecord()->pDataPumps.get(), nullptr);
    Gap::Sg::igNode* top = nullptr;
    Gap::Sg::igGroup* lower = nullptr;
    lid->GetNodes(top, lower);
    ASSERT_TRUE(top && top->isOfType(&Gap::Sg::igTimeTransform1_5::s_meta));
    EXPECT_TRUE(static_cast<Gap::Sg::igGroup*>(top)->getFirstChild()->isOfType(
        &Tolan::SceneLib::tolanDataPumpDriver::s_meta));
    EXPECT_FLOAT_EQ(anim->GetDuration(), 2.0f);
    const float start = GameSeconds();
    const float at = anim->GetTime(start);
    Gap::Math::igMatrix44f closed, open;
    ASSERT_TRUE(lid->GetNodeMatrix("lid", start, closed));
    ASSERT_TRUE(RunUntil(start + 0.5f));
    const float later = GameSeconds();
    EXPECT_NEAR(anim->GetTime(later) - at, later - start, 1e-3f);
    ASSERT_TRUE(lid->GetNodeMatrix("lid", later, open));
    EXPECT_GT(std::fabs(open.m[0][0] - closed.m[0][0]) + std::fabs(open.m[0][2] - closed.m[0][2]), 0.01f);

    // Loading the zone afresh releases the group's records and its sharing line first: the
    // scenes are filed anew (the lid's record under a new handle), as many as before. The
    // side-mission stack is emptied first: with the arrival checkpoint's record on it the
    // load would keep the zone as it was left, the models its play added included.
    ASSERT_TRUE(Exec("clearsidemissions"));
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    ASSERT_TRUE(Frame());
    EXPECT_EQ(cache.GetCount(kZoneGroup), records);
    const SIGBInfo* again = cache.FindFiled("models/props/demo_lid", kZoneGroup);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again->uHandle, lidHandle);
    IModelIGB* crate = SceneOf("supply_crate_1");
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(TextureOf(crate), TextureOf(SceneOf("supply_crate_2")));
}
