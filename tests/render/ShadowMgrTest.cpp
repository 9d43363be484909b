// The ground-decal manager: its handles, the pieces each flag draws as read back from the
// builder's geometry, the decal frame, the warning pulse and the stitched frame.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gap/Window.h"
#include "render/ProcGeometryBuilder.h"
#include "render/ShadowMgr.h"

using Gap::igSmartPointer;
using Gap::Sg::igAttrList;
using Gap::Sg::igGeometryAttr2;

namespace
{
const float kRed[4] = {1.0f, 0.0f, 0.0f, 1.0f};
// Player 2's alpha is 0.8 and the default's is 0.9, so a piece expected at alpha 0.5 shows that
// its alpha does not come from the colour table.
const float kPlayers[4][4] = {
    {0.2f, 0.4f, 1.0f, 1.0f}, {1.0f, 0.2f, 0.2f, 0.8f}, {0.2f, 1.0f, 0.2f, 1.0f}, {1.0f, 1.0f, 0.2f, 1.0f}};
const float kDefault[4] = {0.6f, 0.6f, 0.6f, 0.9f};
const SVec3 kCameraUp = {0.0f, 1.0f, 0.0f};

// A primitive's range in the builder's vertex array; m_iFirst is the index to pass to Vertex.
struct SPiece
{
    int32_t m_iFirst, m_iCount;
};

// A manager with known colours, and a builder whose primitives are read back.
class ShadowMgrTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Entries 0 to 3 and 5 to 8 get the same four player colours, with the default between
        // them at 4, so an expected player colour is the same from either range.
        for (int32_t k = 0; k < 4; ++k)
        {
            m_shadows.SetColourForTest(k, kPlayers[k]);
            m_shadows.SetColourForTest(5 + k, kPlayers[k]);
        }
        m_shadows.SetColourForTest(4, kDefault);
        m_shadows.SetUpAxisForTest(&kCameraUp);
    }
    // The pieces one Generate writes, each a primitive of its own unless stitched.
    std::vector<SPiece> Draw(float time = 1.0f, bool stitched = false)
    {
        // The frame start, the reset and the new output list make the result hold this Generate
        // alone. They also overwrite the vertices of the previous Draw, so those must be read
        // before the next call.
        StartProcGeometryFrame();
        m_builder.Reset();
        m_out = igAttrList::instantiateFromPool(nullptr);
        m_builder.SetOutput(m_out.get(), false);
        m_builder.SetAutoStitch(stitched);
        m_shadows.Generate(m_builder, time, nullptr, false);
        // The output has to be finished before the list is read back.
        m_builder.FinishOutput();
        std::vector<SPiece> pieces;
        for (int i = 0; i < m_out->getCount(); ++i)
        {
            const auto* a = static_cast<const igGeometryAttr2*>(m_out->get(i));
            pieces.push_back({a->getFirst(), a->getCount()});
        }
        return pieces;
    }
    // The index counts from the start of the builder's array, not from a piece, and is good only
    // until the next Draw.
    const SProcBuilderVertex& Vertex(int32_t i) const { return m_builder.GetVertices()[i]; }
    // Converts a colour to the form found in the builder's vertices: red packs to 0xFF0000FF and,
    // with red and blue swapped, is stored as 0xFFFF0000.
    static uint32_t Stored(const float (&rgba)[4]) { return SwapRedBlue(CShadowMgr::PackColour(rgba)); }
    // Makes a visible decal of size 1 with exactly the given flags. The clear comes first because
    // a new decal starts with kFollowGroundNormal, which would otherwise stay set.
    uint32_t Visible(uint32_t flags)
    {
        const uint32_t d = m_shadows.CreateDecal(1.0f);
        m_shadows.SetDecalVisible(d, true);
        m_shadows.ClearDecalFlags(d, ~0u);
        m_shadows.SetDecalFlags(d, flags);
        return d;
    }

    CShadowMgr m_shadows;
    CProcGeometryBuilder m_builder{8192, 1, 64, 1};
    igSmartPointer<igAttrList> m_out;
};
} // namespace

TEST_F(ShadowMgrTest, HandlesCarryAGenerationAndStaleOnesAreIgnored)
{
    // Taking all the handles without destroying one fills the manager, so the next create must
    // fail.
    uint32_t handles[CShadowMgr::kMaxDecals];
    for (uint32_t& h : handles)
        h = m_shadows.CreateDecal(2.0f);
    EXPECT_EQ(m_shadows.CreateDecal(1.0f), CShadowMgr::kNoDecal) << "the 33rd while 32 live";
    // A handle is the generation times 32 plus the index, so the first one is 1 * 32 + 0 = 32 and
    // never 0.
    EXPECT_EQ(handles[0], 32u) << "generation 1, index 0";
    const CShadowMgr::SShadowDecal* fresh = m_shadows.GetDecal(handles[5]);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->m_uFlags, CShadowMgr::kFollowGroundNormal);
    EXPECT_EQ(fresh->m_uVisible, 0);
    EXPECT_EQ(fresh->m_fSize, 2.0f);
    EXPECT_EQ(fresh->m_vNormal.z, 1.0f);

    m_shadows.DestroyDecal(handles[5]);
    m_shadows.DestroyDecal(handles[5]);
    EXPECT_EQ(m_shadows.CountDecals(), 31) << "a second destroy of the handle does nothing";
    const uint32_t again = m_shadows.CreateDecal(1.0f);
    EXPECT_EQ(again & CShadowMgr::kIndexMask, 5u) << "the freed index is reused";
    EXPECT_NE(again, handles[5]) << "under a new generation";
    // The old handle shares index 5 with the new decal; only the generation tells them apart, so
    // the new decal must stay hidden.
    m_shadows.SetDecalVisible(handles[5], true);
    EXPECT_EQ(m_shadows.GetDecal(again)->m_uVisible, 0) << "the stale handle reaches nothing";
    m_shadows.SetDecal(again, {1, 2, 3}, 4.0f, {0, 0, 1}, 0.5f, 3.0f);
    EXPECT_EQ(m_shadows.GetDecal(again)->m_fSize, 3.0f) << "the size is multiplied";

    // Shutdown frees the decals but does not restart the generations. Otherwise index 0 would give
    // 32 again and handles from before would work once more; the next one is 2 * 32 + 0 = 64.
    m_shadows.Shutdown();
    EXPECT_EQ(m_shadows.CountDecals(), 0);
    m_shadows.SetDecalVisible(again, true);
    EXPECT_EQ(m_shadows.GetDecal(again), nullptr) << "every handle is stale after Shutdown";
    const uint32_t after = m_shadows.CreateDecal(1.0f);
    EXPECT_EQ(after, 64u) << "index 0 again, one generation on";
    // The count of 1 is the decal just made: destroying kNoDecal must not remove it.
    m_shadows.DestroyDecal(CShadowMgr::kNoDecal);
    EXPECT_EQ(m_shadows.CountDecals(), 1);

    // The reset must drop the bits added here and leave only the flag a new decal starts with.
    m_shadows.SetDecalFlags(after, 0x37E | 0x1000);
    m_shadows.ResetAllDecalFlags();
    EXPECT_EQ(m_shadows.GetDecal(after)->m_uFlags, CShadowMgr::kFollowGroundNormal);
}

TEST_F(ShadowMgrTest, EachFlagDrawsItsPieces)
{
    // Vertex counts: the square 4, ring A 50, ring B 26, an arc 10, the pulse 50.
    const struct
    {
        const char* m_name;
        uint32_t m_uFlags;
        // The pulse is drawn only for a low value: 0.25 gives it and 0.3 does not. The other cases
        // use 1.0.
        float m_fValue;
        // The counts are in drawing order: square, ring A, ring B, then the four arcs.
        std::vector<int32_t> m_counts;
        // The colour of the first piece, stored as the builder keeps it.
        uint32_t m_uColour;
    } cases[] = {
        {"no drawing bit", 0x1, 1.0f, {}, 0},
        {"0x100 alone", 0x100, 1.0f, {}, 0},
        {"0x200 alone", 0x200, 1.0f, {}, 0},
        {"0x2 with 0x4: only the default ring and square",
         0x2 | 0x4,
         1.0f,
         {4, 50},
         Stored({kDefault[0], kDefault[1], kDefault[2], 0.5f})},
        {"0x8 with 0x10: player 2's ring",
         0x8 | 0x10,
         1.0f,
         {4, 50, 26},
         Stored({kPlayers[1][0], kPlayers[1][1], kPlayers[1][2], 0.5f})},
        {"0x40 at 0.3: no pulse", 0x40, 0.3f, {}, 0},
        {"0x40 at 0.25: the pulse", 0x40, 0.25f, {50}, Stored({1.0f, 0.0f, 0.0f, 0.5f})},
        {"0x400 alone: arcs in the default colour", 0x400, 1.0f, {10, 10, 10, 10}, Stored(kDefault)},
        {"0x800 with player 4: arcs in player 4's colour",
         0x800 | 0x20,
         1.0f,
         {4, 50, 26, 10, 10, 10, 10},
         0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        // Drops the decal of the previous case, so the pieces counted come from one decal only.
        m_shadows.Shutdown();
        const uint32_t d = Visible(c.m_uFlags);
        m_shadows.SetDecalValue(d, c.m_fValue);
        const std::vector<SPiece> pieces = Draw();
        ASSERT_EQ(pieces.size(), c.m_counts.size());
        for (size_t i = 0; i < pieces.size(); ++i)
            EXPECT_EQ(pieces[i].m_iCount, c.m_counts[i]) << i;
        // A colour of 0 in the table means that the case does not check it, and a case without
        // pieces has no first vertex to read.
        if (!pieces.empty() && c.m_uColour)
        {
            EXPECT_EQ(Vertex(pieces[0].m_iFirst).m_uColour, c.m_uColour);
        }
    }
    // Reads what the last case of the table left in the builder, so that case must stay last.
    // Skipping the square's 4 vertices and the rings' 50 and 26 lands on index 80, the first arc
    // vertex.
    EXPECT_EQ(Vertex(50 + 26 + 4).m_uColour, Stored(kPlayers[3]))
        << "the arcs take the player colour and alpha";

    m_shadows.Shutdown();
    m_shadows.SetDecalVisible(m_shadows.CreateDecal(1.0f), false);
    EXPECT_TRUE(Draw().empty()) << "a new decal draws nothing until made visible";
    EXPECT_EQ(Stored(kRed), 0xFFFF0000u) << "packed with red in the low byte, kept red first";
}

TEST_F(ShadowMgrTest, TheFrameFollowsAGentleGroundNormalOnly)
{
    const struct
    {
        const char* m_name;
        // Both slopes are unit vectors: a z of 0.6 is already too steep to follow, while 0.8 is
        // followed.
        SVec3 m_vNormal;
        uint32_t m_uFlags;
        bool m_bFlat;
    } cases[] = {
        {"normal (0.8, 0, 0.6) is too steep: flat", {0.8f, 0.0f, 0.6f}, 0x1 | 0x2, true},
        {"a gentle slope tilts the square", {0.0f, 0.6f, 0.8f}, 0x1 | 0x2, false},
        {"without bit 0 the world axes", {0.0f, 0.6f, 0.8f}, 0x2, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        m_shadows.Shutdown();
        const uint32_t d = Visible(c.m_uFlags);
        m_shadows.SetDecal(d, {100.0f, 50.0f, 10.0f}, 0.0f, c.m_vNormal, 1.0f, 1.0f);
        const std::vector<SPiece> pieces = Draw();
        ASSERT_EQ(pieces.size(), 2u);
        float low = 1e9f, high = -1e9f;
        // The square is the first piece, so its four corners give the lowest and highest point of
        // the decal.
        for (int32_t i = 0; i < 4; ++i)
        {
            low = std::fmin(low, Vertex(pieces[0].m_iFirst + i).m_afPosition[2]);
            high = std::fmax(high, Vertex(pieces[0].m_iFirst + i).m_afPosition[2]);
        }
        // Equal corner heights mean the world axes were used; a tilted frame spreads them by more
        // than the tolerance.
        EXPECT_EQ(high - low < 1e-3f, c.m_bFlat);
        // The corners lie evenly about the centre, so their middle height is the decal's z of 10
        // whether or not the square is tilted.
        EXPECT_NEAR((low + high) * 0.5f, 10.0f, 1e-3f) << "around the decal's point";
    }
}

TEST_F(ShadowMgrTest, ThePulseRunsWithTheRingScaleAndAScaleOfZeroDrawsNone)
{
    const uint32_t d = Visible(0x40);
    // A value of 0.1 is low enough for the pulse to be drawn, and the radius moves only while it
    // is.
    m_shadows.SetDecalValue(d, 0.1f);
    m_shadows.SetDecalAxesA(d, {}, {}, 2.0f);
    float highest = 0.0f, lowestAfterWrap = 1e9f;
    bool wrapped = false;
    float previous = m_shadows.GetPulseRadius();
    // The time handed in rises by 0.03 a frame up to 11.97, long enough for the pulse to reach its
    // end and start again.
    for (int frame = 1; frame < 400; ++frame)
    {
        Draw(float(frame) * 0.03f);
        const float r = m_shadows.GetPulseRadius();
        highest = std::fmax(highest, r);
        if (r < previous) wrapped = true;
        // Radii are collected only after the first drop, so the value the pulse started from does
        // not count as the low end.
        if (wrapped) lowestAfterWrap = std::fmin(lowestAfterWrap, r);
        previous = r;
    }
    // The comparison is exact: the radius has to stop at 100 and restart at 40, without running
    // past either by part of a step.
    EXPECT_EQ(highest, 100.0f);
    EXPECT_TRUE(wrapped);
    EXPECT_EQ(lowestAfterWrap, 40.0f);

    m_shadows.SetDecalAxesA(d, {}, {}, 0.0f);
    // These flags join the 0x40 already set, so it is the scale of 0 that keeps the pulse away.
    // The 7 pieces are the square, two rings and four arcs.
    m_shadows.SetDecalFlags(d, 0x4 | 0x400);
    const float radius = m_shadows.GetPulseRadius();
    const std::vector<SPiece> pieces = Draw(100.0f);
    EXPECT_EQ(pieces.size(), 7u) << "the ring pieces and arcs, no pulse";
    EXPECT_EQ(m_shadows.GetPulseRadius(), radius) << "nor a pulse tick";
    // A scale of 0 could put an infinity or a NaN into the geometry if it were divided by, so each
    // coordinate drawn is checked.
    for (const SPiece& p : pieces)
        for (int32_t i = 0; i < p.m_iCount; ++i)
            for (float v : Vertex(p.m_iFirst + i).m_afPosition)
                EXPECT_TRUE(std::isfinite(v));
}

TEST_F(ShadowMgrTest, EveryVisibleDecalFormsOneStitchedPrimitive)
{
    Visible(0x4);
    Visible(0x2 | 0x40);
    m_shadows.SetDecalValue(Visible(0x10 | 0x400), 0.2f);
    const std::vector<SPiece> pieces = Draw(1.0f, true);
    ASSERT_EQ(pieces.size(), 1u);
    // One decal's square and rings come to 4 + 50 + 26 = 80 vertices, so a larger count needs
    // pieces beyond those.
    EXPECT_GT(pieces[0].m_iCount, 4 + 50 + 26) << "more than one decal's pieces";
    EXPECT_EQ(m_shadows.GetGenerateCount(), 1u);
}

// A colour packs red in the low byte; each component outside 0..1 is held to it before it
// is packed (a bright pulse above 1 must not wrap round to a dark byte).
TEST(ShadowMgrColour, ComponentsOutsideTheRangeAreHeldToItBeforePacking)
{
    // A half becomes 0.5 * 255 = 127.5, cut to 127 or 0x7F. In the second case red 1.5 is held to
    // 0xFF, green -0.5 to 0x00 and alpha 2.0 to 0xFF, and blue gives 0x7F, which packs to
    // 0xFF7F00FF.
    const struct
    {
        float rgba[4];
        uint32_t packed;
    } cases[] = {
        {{1.0f, 0.5f, 0.0f, 1.0f}, 0xFF007FFFu},
        {{1.5f, -0.5f, 0.5f, 2.0f}, 0xFF7F00FFu},
        {{4.0f, 1.01f, -3.0f, -1.0f}, 0x0000FFFFu},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CShadowMgr::PackColour(c.rgba), c.packed) << c.rgba[0] << " " << c.rgba[1];
}
