// The fonts and the text layer in the running game: both demo fonts loaded at start-up
// from the table of the 1080-line window, and one marked-up line drawn through a text
// layer in the HUD playfield, as the null backend records that frame and the next.
#include <cstring>

#include "app/Display.h"
#include "game/GameFixture.h"
#include "render/Model.h"
#include "render/ProcGeometry.h"
#include "render/Scene.h"
#include "ui/hud/FontMgr.h"
#include "ui/hud/ProcRect.h"
#include "ui/hud/TextLayer.h"
#include "ui/menus/MenuMgr.h"

namespace
{
// The vertices the null backend recorded for the model in the latest frame.
std::vector<SProcVertex> RecordedVertices(const IModel* model)
{
    std::vector<SProcVertex> vertices;
    for (int32_t i = 0; i < GetRecordedProcPrimitiveCount(); ++i)
    {
        const SRecordedProcPrimitive* p = GetRecordedProcPrimitive(i);
        if (p->m_pModel != model) continue;
        EXPECT_STREQ(p->m_pszGenerator, "Text");
        EXPECT_EQ(p->m_iPlayfield, 2);
        EXPECT_EQ(p->m_iKind, 1);
        vertices.insert(vertices.end(), p->m_aVertices, p->m_aVertices + p->m_iVertexCount);
    }
    return vertices;
}
} // namespace

TEST_F(GameTest, TheDemoFontsLoadAndATextLayerLineDrawsForOneFrame)
{
    ASSERT_TRUE(Frame());
    CFontMgr& fonts = GetFontMgr();
    ASSERT_GT(GetDisplay().GetHeight(), 720);
    EXPECT_STREQ(fonts.GetTableName(), "ui/fonts/fonts_pc_fhd.xmlb");
    ASSERT_EQ(fonts.GetFontCount(), 2);
    // The demo font files (tools/fontgen, cells of 24 and 32 texels).
    EXPECT_STREQ(fonts.GetFontFile(0), "demo_medium_fhd");
    EXPECT_EQ(fonts.GetPointSize(0), 21);
    EXPECT_EQ(fonts.GetHeight(0), 24);
    EXPECT_EQ(fonts.GetFont(0)['A'].width, 18);
    EXPECT_EQ(fonts.GetFont(0)['A'].horizAdvance, 19);
    EXPECT_EQ(fonts.GetFont(0)[' '].horizAdvance, 12);
    EXPECT_STREQ(fonts.GetFontFile(1), "demo_big_fhd");
    EXPECT_EQ(fonts.GetPointSize(1), 30);
    EXPECT_EQ(fonts.GetFont(1)['A'].width, 24);
    EXPECT_STREQ(fonts.GetTextureName(1), "textures/fonts/demo_big_fhd.png");
    EXPECT_FLOAT_EQ(fonts.GetHalfTexelU(1), 0.5f / 512.0f); // the texture's size read from its file
    EXPECT_NE(fonts.GetTexture(0), 0u);

    IPlayfield* hud = GetScene().GetPlayfield(2);
    ASSERT_NE(hud, nullptr);
    // The HUD keeps its playfield switched off until a zone shows it.
    hud->Enable();
    CTextLayer layer;
    layer.Attach(hud, -800.0f);
    IModel* model = layer.GetLineModel(0);
    ASSERT_NE(model, nullptr);
    ASSERT_TRUE(model->IsPlaced());

    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    layer.Clear();
    layer.DrawText(0, 40, 200, 300, 30, 1.0f, 0, white, "a~41b~~ c");
    ASSERT_TRUE(Frame());
    const std::vector<SProcVertex> drawn = RecordedVertices(model);
    // Three visible glyphs (the space draws nothing), six strip vertices each.
    ASSERT_EQ(drawn.size(), 18u);
    const float* red = GetMenuMgr().GetColor(41, 1.0f, 1.0f);
    const uint32_t colour41 = PackColor(red[0], red[1], red[2], 1.0f);
    const uint32_t expected[3] = {0xFFFFFFFFu, colour41, 0xFFFFFFFFu};
    for (size_t glyph = 0; glyph < 3; ++glyph)
        for (size_t k = 0; k < 6; ++k)
            EXPECT_EQ(drawn[6 * glyph + k].m_uColour, expected[glyph]) << glyph;
    EXPECT_NE(colour41, 0xFFFFFFFFu);

    // Nothing queued anew: nothing is drawn in the next frame.
    ASSERT_TRUE(Frame());
    EXPECT_TRUE(RecordedVertices(model).empty());
    layer.Release(hud);
}
