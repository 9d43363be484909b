// Ground decals in the running game: the shadow manager's model hangs in the main
// playfield, every hero carries a live decal that is shown, the player's hero wears its
// player's ring, and each frame the playfield draws writes the visible decals as one
// stitched strip.
#include "actors/Actor.h"
#include "game/GameFixture.h"
#include "game/session/GameObject.h"
#include "gap/SceneData.h"
#include "gap/Window.h"
#include "render/CulledProcGeometry.h"
#include "render/ModelProcGeometry.h"
#include "render/Playfield.h"
#include "render/Scene.h"
#include "render/ShadowMgr.h"

TEST_F(GameTest, HeroesCarryGroundDecalsThatTheMainPlayfieldDraws)
{
    ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
    ASSERT_TRUE(RunUntil(GameSeconds() + 1.0f));
    CShadowMgr& shadows = GetShadowMgr();
    IModel* model = shadows.GetModel();
    ASSERT_NE(model, nullptr);
    auto* main = static_cast<CPlayfield*>(GetGameObject().GetMainPlayfield());
    ASSERT_NE(main, nullptr);
    Gap::Sg::igTransform* node = GetModelNode(model);
    ASSERT_TRUE(node && node->getParent());
    EXPECT_EQ(node->getParent(), main->GetRenderGroup(model, false))
        << "the model hangs in the main playfield";
    EXPECT_NE(shadows.GetTexture(), 0u) << "the ring sheet is loaded";

    uint32_t heroes[CGame::kPlayers] = {};
    const int32_t count = GetGameObject().GetHeroes(heroes, -1);
    ASSERT_GT(count, 0);
    int32_t ringed = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        CActor* hero = GetActor(heroes[i]);
        ASSERT_NE(hero, nullptr);
        const CShadowMgr::SShadowDecal* decal = shadows.GetDecal(hero->GetDecal());
        ASSERT_NE(decal, nullptr) << "hero " << i;
        EXPECT_EQ(decal->m_uVisible, 1) << "hero " << i;
        EXPECT_EQ(decal->m_fRingScale, hero->GetScale());
        if (!hero->IsAiControlled() && hero->GetPlayerIndex() == 0)
        {
            EXPECT_NE(decal->m_uFlags & CShadowMgr::kPlayerRing1, 0u) << "player 1's ring";
            ++ringed;
        }
    }
    EXPECT_EQ(ringed, 1);

    // The zone playfield's own cull runs the generator once per drawn frame.
    const uint32_t before = shadows.GetGenerateCount();
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Frame());
    EXPECT_EQ(shadows.GetGenerateCount(), before + 2) << "once per drawn frame";
    auto* geometry = static_cast<CModelProceduralGeometry*>(model->GetProceduralGeometry());
    ASSERT_TRUE(geometry && geometry->GetNode());
    const Gap::Sg::igAttrList& drawn = geometry->GetNode()->getAttributes();
    ASSERT_EQ(drawn.getCount(), 1) << "all decals in one stitched primitive";
    const auto* strip = static_cast<const Gap::Sg::igGeometryAttr2*>(drawn.get(0));
    EXPECT_EQ(strip->getPrimitive(), Gap::Display::IG_GFX_DRAW_TRIANGLE_STRIP);
    // The player's ring alone: the square (4), ring A (50), ring B (26) and their joins.
    EXPECT_GE(strip->getCount(), 80);
    // The frame's record of what the playfields drew lists the strip in playfield 0 with
    // the ring sheet.
    const SCulledProcGeometry* culled = FindCulledProcGeometry(geometry->GetNode());
    ASSERT_NE(culled, nullptr);
    EXPECT_EQ(culled->m_iPlayfield, 0);
    EXPECT_EQ(culled->m_iStrips, 1);
    EXPECT_EQ(culled->m_iVertices, strip->getCount());
    EXPECT_EQ(culled->m_uTexture, shadows.GetTexture());

    // A zone change releases the model and makes a new one in the new main playfield; the
    // heroes come back with live decals.
    ASSERT_TRUE(ExecUntilZonePlays("loadmap demo_zone"));
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.5f));
    ASSERT_NE(shadows.GetModel(), nullptr);
    EXPECT_TRUE(shadows.GetModel()->IsPlaced());
    const int32_t again = GetGameObject().GetHeroes(heroes, -1);
    ASSERT_GT(again, 0);
    for (int32_t i = 0; i < again; ++i)
        EXPECT_NE(shadows.GetDecal(GetActor(heroes[i])->GetDecal()), nullptr) << "hero " << i;
}
