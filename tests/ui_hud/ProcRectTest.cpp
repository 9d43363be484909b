// The interface geometry generators: the rectangle pool and its spare record, tiled quads
// with the mirrored repeat, mirroring by scale -1, ring segments, nine-piece frames, lit
// quads, icons with their sheet cells, and the full-screen fade.
#include <gtest/gtest.h>

#include <cmath>

#include "app/Display.h"
#include "render/Model.h"
#include "render/Playfield.h"
#include "render/Scene.h"
#include "ui/hud/ProcIcons.h"
#include "ui/hud/ProcRect.h"
#include "ui/menus/PopupDialog.h"
#include "ui_hud/CaptureBuilder.h"

namespace
{
const float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};

TEST(ProcRectPool, TheRectangleOverAFullPoolIsDroppedOrSharesTheSpare)
{
    const int32_t before = GetProcRectsInUse();
    CProcRectList list;
    for (int32_t i = before; i < kRectPoolSize; ++i)
        ASSERT_NE(list.NewRect(), nullptr);
    EXPECT_EQ(GetProcRectsInUse(), kRectPoolSize);
    EXPECT_EQ(list.NewRect(), nullptr); // the 251st
    EXPECT_EQ(list.GetCount(), kRectPoolSize - before);

    CProcRect a, b;
    EXPECT_FALSE(a.HasRecord());
    EXPECT_EQ(&a.Rect(), &GetSpareProcRect());
    a.SetSize(-5.0f, 7.0f);
    EXPECT_EQ(b.Rect().width, 0.0f); // shared, and clamped
    EXPECT_EQ(b.Rect().height, 7.0f);

    // Generating frees the list's records; the next rectangle has its own record again.
    CCaptureBuilder builder;
    list.Generate(builder, 0.0f, nullptr, false);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(GetProcRectsInUse(), before);
    CProcRect c;
    EXPECT_TRUE(c.HasRecord());
    EXPECT_EQ(c.Rect().colour, 0xFFFFFFFFu);
}

// Draws one quad record and gives the captured primitives.
std::vector<SCapturedPrimitive> DrawQuad(float scaleX, float scaleY, float offsetX, float offsetY,
                                         bool lit = false)
{
    CProcRectList list;
    const float position[3] = {10.0f, -5.0f, 100.0f}, size[2] = {40.0f, 20.0f}, scale[2] = {scaleX, scaleY},
                offset[2] = {offsetX, offsetY};
    list.AddRectEx(position, size, kWhite, scale, offset, 0.0f, 0, 0);
    CCaptureBuilder builder;
    list.Generate(builder, 0.0f, nullptr, lit);
    return builder.primitives;
}

TEST(ProcRectQuad, PlainMirroredAndTiledQuads)
{
    // Plain: corners top left, bottom left, top right, bottom right at (x, depth, y).
    auto plain = DrawQuad(1.0f, 1.0f, 0.0f, 0.0f);
    ASSERT_EQ(plain.size(), 1u);
    ASSERT_EQ(plain[0].vertices.size(), 4u);
    const float corners[4][4] = {{10, 100, 0, 1}, {10, 80, 0, 0}, {50, 100, 1, 1}, {50, 80, 1, 0}};
    for (int i = 0; i < 4; ++i)
    {
        const SProcVertex& v = plain[0].vertices[size_t(i)];
        EXPECT_NEAR(v.m_vPosition.x, corners[i][0], 1e-4f);
        EXPECT_EQ(v.m_vPosition.y, -5.0f);
        EXPECT_NEAR(v.m_vPosition.z, corners[i][1], 1e-4f);
        EXPECT_EQ(v.m_fU, corners[i][2]);
        EXPECT_EQ(v.m_fV, corners[i][3]);
    }
    // Scale -1 swaps left and right (x) or top and bottom (y).
    auto mirrorX = DrawQuad(-1.0f, 1.0f, 0.0f, 0.0f);
    EXPECT_EQ(mirrorX[0].vertices[0].m_fU, 1.0f);
    EXPECT_EQ(mirrorX[0].vertices[2].m_fU, 0.0f);
    auto mirrorY = DrawQuad(1.0f, -1.0f, 0.0f, 0.0f);
    EXPECT_EQ(mirrorY[0].vertices[0].m_fV, 0.0f);
    EXPECT_EQ(mirrorY[0].vertices[1].m_fV, 1.0f);
    EXPECT_EQ(mirrorY[0].vertices[2].m_fV, 0.0f);

    // Scale (2, 1): one row, columns at s = 0, 1, 2; the second runs backward.
    struct
    {
        float offset;
        std::vector<float> u, x;
    } tiled[] = {
        {0.0f, {0.0f, 1.0f, 0.0f}, {10.0f, 30.0f, 50.0f}},
        {0.5f, {0.5f, 1.0f, 0.0f, 0.5f}, {10.0f, 20.0f, 40.0f, 50.0f}},
    };
    for (const auto& c : tiled)
    {
        SCOPED_TRACE(c.offset);
        auto strips = DrawQuad(2.0f, 1.0f, c.offset, 0.0f);
        ASSERT_EQ(strips.size(), 1u);
        ASSERT_EQ(strips[0].vertices.size(), 2 * c.u.size());
        for (size_t i = 0; i < c.u.size(); ++i)
        {
            EXPECT_NEAR(strips[0].vertices[2 * i].m_fU, c.u[i], 1e-5f);
            EXPECT_NEAR(strips[0].vertices[2 * i].m_vPosition.x, c.x[i], 1e-3f);
            EXPECT_NEAR(strips[0].vertices[2 * i].m_vPosition.z, 100.0f, 1e-4f); // upper line
            EXPECT_NEAR(strips[0].vertices[2 * i + 1].m_vPosition.z, 80.0f, 1e-4f);
        }
    }
    // Two rows of one column for a vertical repeat of 2.
    EXPECT_EQ(DrawQuad(1.0f, 2.0f, 0.0f, 0.0f).size(), 2u);

    // Lit: the same corners to the lit builder, facing the viewer.
    auto lit = DrawQuad(1.0f, 1.0f, 0.0f, 0.0f, true);
    ASSERT_EQ(lit.size(), 1u);
    EXPECT_TRUE(lit[0].lit);
    ASSERT_EQ(lit[0].litVertices.size(), 4u);
    const SProcLitVertex& v = lit[0].litVertices[0];
    EXPECT_EQ(v.m_vNormal.x, 0.0f);
    EXPECT_EQ(v.m_vNormal.y, -1.0f);
    EXPECT_EQ(v.m_vTangent.x, 1.0f);
    EXPECT_EQ(v.m_vBinormal.z, 1.0f);
    EXPECT_NEAR(v.m_vPosition.x, 10.0f, 1e-4f);
}

TEST(ProcRectRing, SegmentsGiveOnePairMoreThanTheirCountAndNoneGivesOnePair)
{
    CProcRectList list;
    const float at[3] = {100.0f, 0.0f, 100.0f}, radii[2] = {10.0f, 20.0f}, one[2] = {1.0f, 1.0f},
                zero[2] = {0.0f, 0.0f};
    const float quarter[2] = {0.0f, kPi / 2.0f};
    list.AddArc(at, radii, quarter, 4, kWhite, one, zero, 0.0f, 0);
    list.AddArc(at, radii, quarter, 0, kWhite, one, zero, 0.0f, 0);
    CCaptureBuilder builder;
    list.Generate(builder, 0.0f, nullptr, false);
    ASSERT_EQ(builder.primitives.size(), 2u);
    const auto& ring = builder.primitives[0].vertices;
    ASSERT_EQ(ring.size(), 10u);
    // Clockwise from straight up: the first pair above the centre, the last to its right.
    EXPECT_NEAR(ring[0].m_vPosition.z, 110.0f, 1e-4f);
    EXPECT_NEAR(ring[1].m_vPosition.z, 120.0f, 1e-4f);
    EXPECT_NEAR(ring[9].m_vPosition.x, 120.0f, 1e-3f);
    EXPECT_NEAR(ring[8].m_vPosition.x, 110.0f, 1e-3f);
    const auto& single = builder.primitives[1].vertices;
    ASSERT_EQ(single.size(), 2u);
    for (const SProcVertex& v : single)
        EXPECT_TRUE(std::isfinite(v.m_vPosition.x) && std::isfinite(v.m_vPosition.z));
}

TEST(ProcRectFrame, NinePiecesOrNothingWithFewerThanFourCoordinates)
{
    CProcRectList list;
    const float at[3] = {0.0f, 0.0f, 100.0f}, size[2] = {50.0f, 30.0f};
    const uint16_t coords[4] = {1, 2, 3, 4};
    list.AddFrame(at, size, kWhite, 5.0f, coords, 3);
    EXPECT_EQ(list.GetCount(), 0);
    list.AddFrame(at, size, kWhite, 5.0f, coords, 4);
    ASSERT_EQ(list.GetCount(), 9);
    // The centre: inside the border, the last coordinate index.
    const SProcRect* centre = list.GetRect(8);
    EXPECT_EQ(centre->x, 5.0f);
    EXPECT_EQ(centre->y, 95.0f);
    EXPECT_EQ(centre->width, 40.0f);
    EXPECT_EQ(centre->height, 20.0f);
    EXPECT_EQ(centre->coordIndex, 4);
    EXPECT_NEAR(list.GetRect(0)->rotation, 1.5f * kPi, 1e-6f);
    list.Clear();
}

TEST(ProcIconsSheet, HalfSizesAtLeastOneCellsAndThePool)
{
    CProcIcons icons;
    icons.SetLayout(0x31); // 4 columns, 2 rows
    const float at[3] = {50.0f, -3.0f, 60.0f};
    const float size[2] = {1.0f, 10.0f};
    icons.AddIconEx(at, kWhite, size, 5, 0.0f, kSingleCell);
    icons.AddIcon(at, kWhite, 8.0f, 0, 0.0f, 1);
    EXPECT_EQ(icons.GetIcon(0)->depth, -3);
    CCaptureBuilder builder;
    icons.Generate(builder, 0.0f, nullptr, true);
    ASSERT_EQ(builder.primitives.size(), 2u);
    EXPECT_FALSE(builder.primitives[0].lit); // icons never go to the lit builder
    const auto& v = builder.primitives[0].vertices;
    EXPECT_NEAR(v[0].m_vPosition.x, 49.0f, 1e-5f); // half width 1, not 0.5
    EXPECT_NEAR(v[2].m_vPosition.x, 51.0f, 1e-5f);
    // Cell 5: column 1 of the lower row.
    EXPECT_NEAR(v[0].m_fU, 0.25f, 1e-6f);
    EXPECT_NEAR(v[1].m_fV, 0.5f, 1e-6f);
    EXPECT_NEAR(v[0].m_fV, 0.0f, 1e-6f);
    // Cells 0 to 1: two columns of the top row.
    const auto& wide = builder.primitives[1].vertices;
    EXPECT_NEAR(wide[2].m_fU, 0.5f, 1e-6f);
    EXPECT_NEAR(wide[0].m_fV, 0.5f, 1e-6f);
    EXPECT_EQ(icons.GetCount(), 0);

    CProcIcons full;
    for (int i = 0; i < 70; ++i)
        full.AddIcon(at, kWhite, 4.0f, 0, float(i), kSingleCell);
    EXPECT_EQ(full.GetCount(), kIconPoolSize);
    EXPECT_EQ(GetProcIconsInUse(), kIconPoolSize);
    full.Clear();
    EXPECT_EQ(GetProcIconsInUse(), 0);
}

class FadeTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        GetScene().Init();
        m_frame = GetScene().GetPlayfield(2);
        ASSERT_NE(m_frame, nullptr);
    }
    void TearDown() override
    {
        m_fade.Release();
        GetPopupDialog().CloseAll();
    }
    IPlayfield* m_frame = nullptr;
    SFullScreenFade m_fade;
};

TEST_F(FadeTest, BlackAtOnceFadesOutOverTwoSecondsAndHidesUnderADialog)
{
    m_fade.Init(m_frame, -850.0f);
    ASSERT_NE(m_fade.model, nullptr);
    EXPECT_FALSE(m_fade.model->IsPlaced()); // not attached until it shows
    m_fade.StartFade(1.0f, 0.0f);
    EXPECT_EQ(m_fade.GetAlpha(), 1.0f);
    EXPECT_TRUE(m_fade.model->IsPlaced());

    m_fade.StartFade(0.0f, 2.0f);
    m_fade.Update(1.0f);
    EXPECT_NEAR(m_fade.GetAlpha(), 0.5f, 0.01f);
    EXPECT_TRUE(m_fade.model->IsPlaced());
    m_fade.Update(1.0f);
    EXPECT_EQ(m_fade.GetAlpha(), 0.0f);
    EXPECT_FALSE(m_fade.model->IsPlaced());
    EXPECT_FALSE(m_fade.IsActive());

    m_fade.StartFade(1.0f, 0.0f);
    GetPopupDialog().ShowTimed("probe", 0.0f, 0, false);
    ASSERT_TRUE(GetPopupDialog().IsOpen());
    m_fade.Update(0.1f);
    EXPECT_EQ(m_fade.GetAlpha(), 0.0f);
    m_fade.flags |= SFullScreenFade::kShowOverDialog;
    m_fade.Update(0.1f);
    EXPECT_EQ(m_fade.GetAlpha(), 1.0f);
}
} // namespace

// A component is clamped to 0..1 before it becomes a byte: a flash towards 8 saturates
// instead of keeping its low bits.
TEST(ProcRectColour, ComponentsAreClampedBeforePacking)
{
    const struct
    {
        float m_value;
        uint8_t m_byte;
    } cases[] = {{-1.0f, 0}, {0.0f, 0}, {0.5f, 127}, {1.0f, 255}, {1.01f, 255}, {8.0f, 255}, {NAN, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(ColorByte(c.m_value), c.m_byte) << c.m_value;
    EXPECT_EQ(PackColor(8.0f, 1.0f, 1.0f, 1.0f), 0xFFFFFFFFu);
    EXPECT_EQ(PackColor(2.0f, -3.0f, 0.5f, 1.5f), 0xFF7F00FFu);
}
