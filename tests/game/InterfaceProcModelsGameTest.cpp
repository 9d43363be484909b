// The interface's procedural models made by the menu manager (the HUD's sheets, fade and
// overlay, the menus' rectangle list) are drawn by the culls of the playfields they hang
// in, with what their attributes and components carry: the stage-0 texture, the blend,
// the overlay's lit flag.
#include <gtest/gtest.h>

#include "GameFixture.h"
#include "render/CulledProcGeometry.h"
#include "render/Model.h"
#include "render/ModelComponents.h"
#include "render/ModelProcGeometry.h"
#include "render/Scene.h"
#include "ui/hud/Hud.h"
#include "ui/hud/HudIndicators.h"
#include "ui/hud/ProcRect.h"
#include "ui/menus/MenuMgr.h"

namespace
{
const SCulledProcGeometry* CulledOf(IModel* model)
{
    const auto* component = model ? static_cast<const CModelProceduralGeometry*>(model->GetProceduralGeometry())
                                  : nullptr;
    return component ? FindCulledProcGeometry(component->GetNode()) : nullptr;
}
} // namespace

TEST_F(GameTest, TheInterfacesProceduralModelsAreDrawnByTheirPlayfieldsCulls)
{
    ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
    CHud& hud = GetHud();
    ASSERT_TRUE(Frame());

    // The HUD's sheets: culled in the HUD playfield with sheet texture 0 at stage 0; the
    // drawing sheet writes its rectangles.
    const SHudSheets& sheets = hud.GetSheets();
    ASSERT_TRUE(sheets.AllModelsPresent());
    int32_t sheetStrips = 0;
    for (const CSafePtr<IModel>& model : sheets.models)
    {
        const SCulledProcGeometry* culled = CulledOf(model);
        ASSERT_NE(culled, nullptr) << "every sheet's model is reached by the cull";
        EXPECT_EQ(culled->m_iPlayfield, 2);
        EXPECT_EQ(culled->m_uTexture, sheets.textures[0]);
        EXPECT_STREQ(culled->m_pszGenerator, "HUD");
        sheetStrips += culled->m_iStrips;
    }
    EXPECT_GT(sheetStrips, 0) << "the HUD's bars and panels are drawn";

    // The fade: once it runs, its whole-screen rectangle is drawn, alpha-blended.
    hud.GetFade().StartFade(1.0f, 0.25f);
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(Frame());
    const SCulledProcGeometry* fade = CulledOf(hud.GetFade().model);
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->m_iStrips, 1);
    EXPECT_EQ(fade->m_iVertices, 4);

    // The overlay's option switches its component's lit flag, and the cull draws it lit.
    CHudOverlay* overlay = hud.GetOverlay(0);
    ASSERT_NE(overlay, nullptr);
    overlay->SetTexture(sheets.textures[0], true);
    overlay->SetSize(64.0f, 64.0f);
    overlay->SetActive(true);
    ASSERT_TRUE(Frame());
    const SCulledProcGeometry* lit = CulledOf(overlay->GetModel());
    ASSERT_NE(lit, nullptr);
    EXPECT_TRUE(lit->m_bLit);
    EXPECT_EQ(lit->m_uTexture, sheets.textures[0]);
    overlay->SetTexture(sheets.textures[0], false);
    ASSERT_TRUE(Frame());
    ASSERT_NE(CulledOf(overlay->GetModel()), nullptr);
    EXPECT_FALSE(CulledOf(overlay->GetModel())->m_bLit);
    overlay->SetActive(false);

    // The menus' rectangle list in menu frame 0: a rectangle added before a frame is drawn
    // by the interface layer's cull, then the list is empty again.
    ASSERT_TRUE(Exec("openmenu main"));
    ASSERT_TRUE(Frame());
    CMenuMgr& menus = GetMenuMgr();
    ASSERT_NE(menus.GetRectListModel(), nullptr);
    const float at[3] = {100.0f, -500.0f, 100.0f};
    const float size[2] = {40.0f, 20.0f};
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    menus.GetRectList()->AddRect(at, size, white, 0.0f, 1.0f, 0, 0);
    ASSERT_TRUE(Frame());
    const SCulledProcGeometry* rects = CulledOf(menus.GetRectListModel());
    ASSERT_NE(rects, nullptr);
    EXPECT_EQ(rects->m_iPlayfield, 4);
    EXPECT_STREQ(rects->m_pszGenerator, "CProcRectList");
    EXPECT_GE(rects->m_iStrips, 1);
    EXPECT_EQ(menus.GetRectList()->GetCount(), 0) << "the list is filled anew every frame";
}
