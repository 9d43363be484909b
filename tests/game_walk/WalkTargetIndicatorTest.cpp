// The walk-target marker: its data, the frames it plays from the sheet, the square it
// builds, what its strip holds and the cases it refuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/session/Game.h"
#include "game/walk/WalkTargetIndicator.h"
#include "support/SessionTestSupport.h"
#include "render/Model.h"
#include "render/ProcGeometry.h"
#include "support/ProcModelDraw.h"
#include "render/Scene.h"
#include "render/TextureCache.h"
#include "support/TextureFiles.h"

namespace
{
class CClockGame final : public IGame
{
  public:
    float GetGameTime() override { return m_fTime; }
    float GetFrameTime() override { return 0.0f; }
    bool IsMapLoading() override { return false; }
    float m_fTime = 0.0f;
};

std::string Data(const std::string& attributes)
{
    return "<WalkTargetIndicator><TextureData fileName=\"textures/walk_target\" " + attributes +
           "/></WalkTargetIndicator>";
}

class WalkTargetIndicatorTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        PublishGame(&m_game);
        // The marker's model is placed in the zone playfield, which the scene makes.
        GetScene().Init();
        WriteSheet(320, 128); // 5 x 2 frames of 64
    }
    static void WriteSheet(uint32_t width, uint32_t height)
    {
        GetTextureCache().Unload("textures/walk_target", 3);
        std::filesystem::create_directories(sessiontest::Folder() + "/textures");
        std::ofstream(sessiontest::Folder() + "/textures/walk_target.igb", std::ios::binary)
            << TextureFileText(width, height);
    }
    void TearDown() override
    {
        PublishGame(nullptr);
        GetTextureCache().Unload("textures/walk_target", 3);
        sessiontest::RemoveFile(CWalkTargetIndicator::kDataFile);
    }
    // The vertices of the one strip the marker draws at the game time, null when none is.
    const SProcBuilderVertex* DrawAt(CWalkTargetIndicator& marker, float time)
    {
        m_game.m_fTime = time;
        m_strips = proctest::Draw(marker.GetModel(), time);
        if (m_strips.size() != 1 || m_strips[0].m_vertices.size() != 4) return nullptr;
        EXPECT_EQ(m_strips[0].m_iPrimitive, Gap::Display::IG_GFX_DRAW_TRIANGLE_STRIP);
        return m_strips[0].m_vertices.data();
    }
    std::vector<proctest::SStrip> m_strips;

    CClockGame m_game;
};
} // namespace

TEST_F(WalkTargetIndicatorTest, PlaysTheSheetOnceRowByRow)
{
    sessiontest::WriteCompiled(CWalkTargetIndicator::kDataFile, Data("targetAlpha=\"0.5\""));
    CWalkTargetIndicator marker;
    marker.Init();
    ASSERT_NE(marker.GetModel(), nullptr);
    EXPECT_TRUE(marker.GetModel()->IsPlaced());
    EXPECT_FLOAT_EQ(marker.GetDuration(), 0.5f);
    EXPECT_EQ(DrawAt(marker, 0.0f), nullptr); // hidden until shown

    marker.Show({100.0f, 200.0f, 10.0f});
    const SProcBuilderVertex* p = DrawAt(marker, 0.0f);
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(proctest::Component(marker.GetModel())->GetGenerator(0)->GetName(),
                 "WalkWaypointInidicator");
    EXPECT_EQ(proctest::Texture(marker.GetModel()), marker.GetTexture());
    const float corners[4][2] = {{84, 216}, {116, 216}, {84, 184}, {116, 184}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(p[i].m_afPosition[0], corners[i][0]) << i;
        EXPECT_FLOAT_EQ(p[i].m_afPosition[1], corners[i][1]) << i;
        EXPECT_FLOAT_EQ(p[i].m_afPosition[2], 11.0f) << i;
        EXPECT_EQ(p[i].m_uColour, 0x7FFFFFFFu) << i; // alpha 0.5 gives 127
    }

    // Time since shown -> the frame's left edge and top; corners run (u0, top),
    // (u0, bottom), (u1, top), (u1, bottom).
    struct SFrame
    {
        float m_fT, m_fU0, m_fTop;
    } frames[] = {{0.049f, 0.0f, 1.0f},
                  {0.05f, 0.2f, 1.0f},
                  {0.24f, 0.8f, 1.0f},
                  {0.26f, 0.0f, 0.5f},
                  {0.499f, 0.8f, 0.5f}};
    for (const SFrame& f : frames)
    {
        p = DrawAt(marker, f.m_fT);
        ASSERT_NE(p, nullptr) << f.m_fT;
        EXPECT_NEAR(p[0].m_afUV[0], f.m_fU0, 1e-5f) << f.m_fT;
        EXPECT_NEAR(p[0].m_afUV[1], f.m_fTop, 1e-5f) << f.m_fT;
        EXPECT_NEAR(p[1].m_afUV[1], f.m_fTop - 0.5f, 1e-5f) << f.m_fT;
        EXPECT_NEAR(p[2].m_afUV[0], f.m_fU0 + 0.2f, 1e-5f) << f.m_fT;
        EXPECT_NEAR(p[3].m_afUV[1], f.m_fTop - 0.5f, 1e-5f) << f.m_fT;
    }

    // At exactly the duration it turns itself off, and stays off.
    EXPECT_EQ(DrawAt(marker, 0.5f), nullptr);
    EXPECT_FALSE(marker.IsActive());
    EXPECT_EQ(DrawAt(marker, 0.1f), nullptr);

    // Showing again restarts it; hiding stops it.
    marker.Show({0.0f, 0.0f, 0.0f});
    EXPECT_NE(DrawAt(marker, 0.1f), nullptr);
    marker.Hide();
    EXPECT_EQ(marker.GetStartTime(), -1.0f);
    EXPECT_EQ(DrawAt(marker, 0.1f), nullptr);

    marker.Release();
    EXPECT_EQ(marker.GetModel(), nullptr);
    EXPECT_EQ(marker.GetTexture(), 0u);
}

TEST_F(WalkTargetIndicatorTest, ColumnsAndTexturesThatCannotBeDividedBy)
{
    // No columns: one column, so frame 1 is the sheet's second row.
    sessiontest::WriteCompiled(CWalkTargetIndicator::kDataFile, Data("numColumns=\"0\""));
    CWalkTargetIndicator marker;
    marker.Init();
    EXPECT_EQ(marker.GetColumnCount(), 1u);
    marker.Show({0.0f, 0.0f, 0.0f});
    const SProcBuilderVertex* p = DrawAt(marker, 0.06f);
    ASSERT_NE(p, nullptr);
    EXPECT_FLOAT_EQ(p[0].m_afUV[0], 0.0f);
    EXPECT_FLOAT_EQ(p[0].m_afUV[1], 0.5f);

    // A sheet of one frame: every frame is the whole texture.
    WriteSheet(64, 64);
    marker.Release();
    marker.Init();
    marker.Show({0.0f, 0.0f, 0.0f}); // shown at 0.06
    p = DrawAt(marker, 0.07f);
    ASSERT_NE(p, nullptr);
    EXPECT_FLOAT_EQ(p[3].m_afUV[0], 1.0f);
    EXPECT_FLOAT_EQ(p[3].m_afUV[1], 0.0f);
    marker.Release();
}

TEST_F(WalkTargetIndicatorTest, NoTextureOrNoDataDrawsNothing)
{
    const uint32_t models = GetModelMgr().GetCount();
    sessiontest::WriteCompiled(CWalkTargetIndicator::kDataFile,
                               "<WalkTargetIndicator><TextureData numFrames=\"4\"/></WalkTargetIndicator>");
    CWalkTargetIndicator marker;
    marker.Init();
    EXPECT_EQ(marker.GetModel(), nullptr);
    EXPECT_FLOAT_EQ(marker.GetDuration(), 0.2f); // the data was read
    marker.Show({0.0f, 0.0f, 0.0f});
    EXPECT_EQ(DrawAt(marker, 0.0f), nullptr);

    // A file without "TextureData", another root, or no file: the previous values stay.
    for (const char* xml : {"<WalkTargetIndicator/>", "<Other><TextureData numFrames=\"9\"/></Other>", ""})
    {
        if (*xml)
            sessiontest::WriteCompiled(CWalkTargetIndicator::kDataFile, xml);
        else
            sessiontest::RemoveFile(CWalkTargetIndicator::kDataFile);
        marker.Init();
        EXPECT_FLOAT_EQ(marker.GetDuration(), 0.2f) << xml;
        EXPECT_EQ(marker.GetModel(), nullptr) << xml;
    }
    EXPECT_EQ(GetModelMgr().GetCount(), models);
}

TEST_F(WalkTargetIndicatorTest, TheSingletonIsMadeOnceAndDestroyed)
{
    sessiontest::WriteCompiled(CWalkTargetIndicator::kDataFile, Data(""));
    const uint32_t models = GetModelMgr().GetCount();
    CWalkTargetIndicator* marker = GetWalkTargetIndicator();
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(GetWalkTargetIndicator(), marker);
    EXPECT_NE(marker->GetModel(), nullptr);
    EXPECT_EQ(GetModelMgr().GetCount(), models + 1);
    DestroyWalkTargetIndicator();
    EXPECT_EQ(GetModelMgr().GetCount(), models);
    DestroyWalkTargetIndicator(); // again: nothing
}
