// The text generator (alignment, lines, visible ranges, button-glyph colours, limits,
// ageing, the pool reset), the text layer (models, attaching, percent signs, the popup
// gate, release) and the text panes' two operations.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <string>

#include "support/ProcModelDraw.h"
#include "app/TextPanePool.h"
#include "render/Model.h"
#include "render/ModelComponents.h"
#include "render/Playfield.h"
#include "render/Scene.h"
#include "ui/hud/ProcRect.h"
#include "ui/hud/ProcText.h"
#include "ui/hud/TextLayer.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/PopupDialog.h"
#include "ui_hud/CaptureBuilder.h"
#include "ui_hud/FontFixture.h"

namespace
{
class TextGenerator : public FontFixture
{
  protected:
    void SetUp() override
    {
        Start(720);
        sessiontest::WriteCompiled("data/colors.xmlb", R"(<colors>
            <color id="41" value="1 0 0 1"/><color id="5" value="0 1 0 1"/></colors>)");
        GetMenuMgr().LoadColorTable();
        m_text.SetFont(0);
    }
    void TearDown() override
    {
        m_text.Clear();
        FontFixture::TearDown();
    }
    // The glyph quads generated, six vertices each.
    std::vector<SProcVertex> Generate()
    {
        CCaptureBuilder builder;
        m_text.Generate(builder, 0.0f, nullptr, false);
        EXPECT_EQ(builder.primitives.size(), 1u);
        return builder.primitives.empty() ? std::vector<SProcVertex>{} : builder.primitives[0].vertices;
    }
    CProcText m_text;
};

TEST_F(TextGenerator, CentredRightAlignedAndBlankLines)
{
    // Ten glyphs scaled to 49.5 units, 50 with the half unit: (200 - 50) / 2 = 75 in.
    const float scale = 49.5f / (100.0f * Sx());
    m_text.AddText(10, 300, 200, 20, scale, CProcText::kCentreX, 0xFFFFFFFFu, "aaaaaaaaaa", -1, 0, -1);
    auto centred = Generate();
    ASSERT_EQ(centred.size(), 60u);
    EXPECT_NEAR(centred[0].m_vPosition.x, 10.0f + 75.0f, 1.0f);
    EXPECT_EQ(centred[0].m_vPosition.y, 0.0f);

    // Right-aligned lines end at the same x within the longer line's width.
    m_text.AddText(10, 300, 200, 20, 1.0f, CProcText::kRight, 0xFFFFFFFFu, "aaaa\naa", -1, 0, -1);
    auto right = Generate();
    ASSERT_EQ(right.size(), 36u);
    EXPECT_NEAR(right[3 * 6 + 3].m_vPosition.x, right[5 * 6 + 3].m_vPosition.x, 1e-3f);
    EXPECT_NEAR(right[3 * 6 + 3].m_vPosition.x, 210.0f, 2.0f * Sx() + 1.0f);
    EXPECT_LT(right[5 * 6].m_vPosition.z, right[0].m_vPosition.z); // the second line is lower

    // A blank line is half a line high while the text scale is 0.5.
    ASSERT_EQ(GetTextScale(), 0.5f);
    m_text.AddText(10, 300, 200, 20, 1.0f, 0, 0xFFFFFFFFu, "a\n\nb", -1, 0, -1);
    auto blank = Generate();
    ASSERT_EQ(blank.size(), 12u);
    EXPECT_NEAR(blank[0].m_vPosition.z - blank[6].m_vPosition.z, (18.0f + 9.0f) * Sy(), 1e-3f);
}

TEST_F(TextGenerator, AVisibleRangeAndButtonGlyphColours)
{
    // Characters 10 to 14 only; the line before character 10 takes no height.
    m_text.AddText(0, 300, 400, 20, 1.0f, 0, 0xFFFFFFFFu, "01234\n6789ABCDEFGHIJ", -1, 10, 5);
    auto range = Generate();
    ASSERT_EQ(range.size(), 30u);
    m_text.AddText(0, 300, 400, 20, 1.0f, 0, 0xFFFFFFFFu, "ABCDE", -1, 0, -1);
    auto plain = Generate();
    ASSERT_EQ(plain.size(), 30u);
    EXPECT_NEAR(range[0].m_vPosition.z, plain[0].m_vPosition.z, 1e-3f);
    EXPECT_NEAR(range[0].m_vPosition.x - plain[0].m_vPosition.x, 40.0f * Sx(), 1e-3f); // after "6789"

    // A glyph token is drawn in colour 41 (red) and the colour returns after it; a word
    // token of one character likewise; "~5" pushes green until "~~".
    m_text.AddText(0, 300, 400, 20, 1.0f, 0, 0xFFFFFFFFu, "a$[65]b~5c~~d", -1, 0, -1);
    auto colours = Generate();
    ASSERT_EQ(colours.size(), 30u);
    const uint32_t expected[5] = {0xFFFFFFFFu, 0xFF0000FFu, 0xFFFFFFFFu, 0xFF00FF00u, 0xFFFFFFFFu};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(colours[size_t(6 * i)].m_uColour, expected[i]) << i;
    // A direct code from 512 up is no glyph and no markup.
    m_text.AddText(0, 300, 400, 20, 1.0f, 0, 0xFFFFFFFFu, "a$[1005]b#1", -1, 0, -1);
    auto codes = Generate();
    ASSERT_EQ(codes.size(), 24u); // a, b, "#", "1"
    for (const SProcVertex& v : codes)
        EXPECT_EQ(v.m_uColour, 0xFFFFFFFFu);
}

TEST_F(TextGenerator, LimitsAgeingAndThePoolReset)
{
    for (int i = 0; i < 129; ++i)
        m_text.AddText(0, 0, 100, 20, 1.0f, 0, 0xFFFFFFFFu, "x", -1, 0, -1);
    EXPECT_EQ(m_text.GetStringCount(), CProcText::kMaxStrings);
    m_text.Clear();
    EXPECT_EQ(GetProcTextBufferUsed(), 0);

    // Four strings of 2047 characters and one of 3 fill the 8196 bytes exactly.
    const std::string longText(2047, 'a');
    for (int i = 0; i < 4; ++i)
        m_text.AddText(0, 0, 100, 20, 1.0f, 0, 0xFFFFFFFFu, longText.c_str(), -1, 0, -1);
    m_text.AddText(0, 0, 100, 20, 1.0f, 0, 0xFFFFFFFFu, "abc", -1, 0, -1);
    EXPECT_EQ(GetProcTextBufferUsed(), kProcTextBufferSize);
    CProcText other;
    other.SetFont(0);
    other.AddText(0, 0, 100, 20, 1.0f, 0, 0xFFFFFFFFu, "a", -1, 0, -1);
    EXPECT_EQ(other.GetStringCount(), 0);
    m_text.Clear();

    // A string older than a quarter second is dropped unseen.
    m_text.AddText(0, 0, 100, 20, 1.0f, 0, 0xFFFFFFFFu, "old", -1, 0, -1);
    usleep(300000);
    m_text.AddText(0, 0, 100, 20, 1.0f, 0, 0xFFFFFFFFu, "new", -1, 0, -1);
    EXPECT_EQ(Generate().size(), 18u);
    EXPECT_EQ(m_text.GetStringCount(), 0);

    // After the pool reset the handles are stale; the next cleared generator empties
    // the buffer.
    m_text.AddText(0, 0, 100, 20, 1.0f, 0, 0xFFFFFFFFu, "kept", -1, 0, -1);
    EXPECT_GT(GetProcTextBufferUsed(), 0);
    ResetProcTextPool();
    EXPECT_EQ(GetProcTextRecordsInUse(), 0);
    EXPECT_EQ(m_text.GetString(0), nullptr);
    EXPECT_GT(GetProcTextBufferUsed(), 0);
    other.Clear();
    EXPECT_EQ(GetProcTextBufferUsed(), 0);
    EXPECT_EQ(Generate().size(), 0u);
}

class TextLayerTest : public FontFixture
{
  protected:
    void SetUp() override
    {
        Start(720);
        GetScene().Init();
        m_frame = GetScene().GetPlayfield(2);
        ASSERT_NE(m_frame, nullptr);
    }
    void TearDown() override
    {
        m_layer.Release(m_frame);
        GetPopupDialog().CloseAll();
        FontFixture::TearDown();
    }
    // The vertices a placed line's model gives the playfield's cull in one drawn frame (the
    // cull reaches only placed models).
    static int32_t DrawnVertices(IModel* model)
    {
        // A new frame (its serial tells the text's record of drawn strings apart).
        StartRecordedProcFrame();
        if (!model || !model->IsPlaced()) return 0;
        int32_t vertices = 0;
        for (const proctest::SStrip& strip : proctest::Draw(model))
            vertices += int32_t(strip.m_vertices.size());
        return vertices;
    }
    // The blend factors in the model's attributes (-1 when it has none).
    static std::pair<int32_t, int32_t> BlendOf(IModel* model)
    {
        auto* attributes = model ? static_cast<CModelAttributes*>(model->GetAttributes()) : nullptr;
        Gap::Sg::igAttrSet* set = attributes ? attributes->GetAttrSet() : nullptr;
        for (int i = 0; set && i < set->getAttrCount(); ++i)
            if (const Gap::Sg::igAttr* attr = set->getAttr(i);
                attr && attr->isOfType(&Gap::Sg::igBlendFunctionAttr::s_meta))
            {
                const auto* blend = static_cast<const Gap::Sg::igBlendFunctionAttr*>(attr);
                return {blend->getSource(), blend->getDest()};
            }
        return {-1, -1};
    }
    IPlayfield* m_frame = nullptr;
    CTextLayer m_layer;
    const float m_white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};

TEST_F(TextLayerTest, ALineDrawnBeforeAttachingShowsOnceAttached)
{
    using namespace Gap::Display;
    const uint32_t models = GetModelMgr().GetCount();
    m_layer.DrawText(1, 10, 100, 200, 20, 1.0f, 0, m_white, "abc");
    IModel* model = m_layer.GetLineModel(1);
    ASSERT_NE(model, nullptr);
    // Font 1's texture, added (source alpha, one); font 0 alpha-blended.
    EXPECT_EQ(proctest::Texture(model), GetFontMgr().GetTexture(1));
    EXPECT_EQ(BlendOf(model), std::make_pair(int32_t(IG_GFX_BLENDING_FUNCTION_SRC_ALPHA),
                                             int32_t(IG_GFX_BLENDING_FUNCTION_ONE)));
    EXPECT_EQ(m_layer.GetLine(1)->GetFont(), 1);
    EXPECT_FALSE(model->IsPlaced());
    EXPECT_EQ(DrawnVertices(model), 0);

    m_layer.Attach(m_frame, -800.0f);
    EXPECT_TRUE(model->IsPlaced());
    EXPECT_EQ(BlendOf(m_layer.GetLineModel(0)),
              std::make_pair(int32_t(IG_GFX_BLENDING_FUNCTION_SRC_ALPHA),
                             int32_t(IG_GFX_BLENDING_FUNCTION_ONE_MINUS_SRC_ALPHA)));
    EXPECT_EQ(ModelMatrixOf(model).getTranslation().y, -800.0f);
    EXPECT_EQ(DrawnVertices(model), 18); // the text queued before attaching
    EXPECT_EQ(DrawnVertices(model), 0);  // drawn once

    // The percent sign is kept as it is.
    m_layer.DrawText(0, 10, 100, 200, 20, 1.0f, 0, m_white, "100%");
    EXPECT_EQ(DrawnVertices(m_layer.GetLineModel(0)), 24);
    ASSERT_EQ(GetDrawnTextStringCount(), 1);
    EXPECT_STREQ(GetDrawnTextString(0)->text, "100%");

    m_layer.Release(m_frame);
    EXPECT_EQ(m_layer.GetLineModel(0) != nullptr, true); // a later draw recreates it
    m_layer.Release(m_frame);
    m_layer.Release(m_frame);
    EXPECT_EQ(GetModelMgr().GetCount(), models);
}

TEST_F(TextLayerTest, AnOpenDialogHidesTheLayerUnlessItsFlagIsSet)
{
    m_layer.Attach(m_frame, -800.0f);
    GetPopupDialog().ShowTimed("probe", 0.0f, 0, false);
    ASSERT_TRUE(GetPopupDialog().IsOpen());
    m_layer.DrawText(0, 10, 100, 200, 20, 1.0f, 0, m_white, "abc");
    EXPECT_EQ(m_layer.GetLine(0)->GetStringCount(), 0);
    m_layer.SetFlags(CTextLayer::kDrawOverDialog);
    m_layer.DrawText(0, 10, 100, 200, 20, 1.0f, 0, m_white, "abc");
    EXPECT_EQ(m_layer.GetLine(0)->GetStringCount(), 1);
    m_layer.Clear();
    m_layer.Release(m_frame);
    EXPECT_EQ(m_layer.GetLineModel(0) == nullptr, false);
    m_layer.Release(m_frame);
}

class TextPaneTest : public FontFixture
{
};

TEST_F(TextPaneTest, APaneTakenBeforeTheFontsDrawsWithFontZeroOnceGivenAndAppendsMeasuredLines)
{
    // No fonts yet: the table is missing when the pane is taken.
    sessiontest::RemoveFile("ui/fonts/fonts_pc_hd.xmlb");
    EXPECT_FALSE(GetFontMgr().LoadFonts());
    CTextPane* pane = nullptr;
    ASSERT_NE(AllocTextPane(pane, 10, 300, 400, 100), nullptr);
    EXPECT_EQ(pane->m_text.GetFont(), CProcText::kNoFont);
    SetUpTestSuite();
    Start(720);
    SetTextPaneFont(pane, 0);
    EXPECT_EQ(pane->m_text.GetFont(), 0);
    EXPECT_EQ(proctest::Texture(pane->m_pTextModel), GetFontMgr().GetTexture(0));

    pane->m_uLineCount = 0;
    pane->m_fTextHeight = 0.0f;
    AppendTextPaneLine(pane, "first line", 0);
    const float first = pane->m_fTextHeight;
    EXPECT_NEAR(first, 18.0f * Sy(), 1e-3f);
    AppendTextPaneLine(pane, "second\nand third", 0);
    EXPECT_EQ(pane->m_uLineCount, 2u);
    EXPECT_NEAR(pane->m_fTextHeight, first + 2.0f * 18.0f * Sy(), 1e-3f);
    EXPECT_EQ(pane->m_text.GetStringCount(), 2);
    FreeTextPane(pane);
}
} // namespace
