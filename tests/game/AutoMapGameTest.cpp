// The automap in the running game on the demo zone: the corner map's strip on the automap
// playfield shaded by the explored grid with the hero's marker, walking that uncovers
// ground, the toggle button, the grid kept by a save and by a zone change, and the goal's
// off-screen arrow.
#include <cstring>
#include <vector>

#include "actors/Actor.h"
#include "app/Display.h"
#include "ai/ActorAIDecision.h"
#include "entities/World.h"
#include "game/GameFixture.h"
#include "game/PadHeroGame.h"
#include "game/camera/Camera.h"
#include "game/map/Map.h"
#include "game/session/GameObject.h"
#include "game/session/SaveStream.h"
#include "online/session/NetPlayManager.h"
#include "render/ProcGeometry.h"
#include "ui/hud/AutoMap.h"
#include "ui/hud/Hud.h"
#include "ui/menus/MenuMgr.h"

namespace
{
// Plays the demo zone with a default team and checks the automap from both ends: the strip a frame
// records for drawing, and the explored grid behind it. The fixture leaves a zone in play with
// input allowed and one more frame run, so a test can read the recorded strip at once. The tests
// then change the grid by walking, by revealing a patch, by changing zone or by loading a save, or
// drive the pad, and compare map mode, strip and grid before and after. The grid and the recorded
// strip belong to the running game, so values to be compared are copied before the step that
// changes them.
class AutoMapGame : public GameTest
{
  protected:
    void SetUp() override
    {
        GameTest::SetUp();
        ASSERT_TRUE(Exec("builddefaultteam"));
        ASSERT_TRUE(Exec("loadmap demo_zone"));
        ASSERT_TRUE(UntilZonePlaysWithHero("demo_zone"));
        // The wait is capped at 600 frames, so a zone that never hands over control fails the
        // assertion below instead of hanging; a fatal failure here also keeps the test body from
        // running.
        for (int32_t i = 0; i < 600 && !GetHud().IsPlayInputAllowed(); ++i)
            ASSERT_TRUE(Frame());
        ASSERT_TRUE(GetHud().IsPlayInputAllowed());
        ASSERT_TRUE(Frame());
    }
    // The automap's strip recorded in the latest frame, or null.
    static const SRecordedProcPrimitive* MapStrip()
    {
        for (int32_t i = 0; i < GetRecordedProcPrimitiveCount(); ++i)
            if (const SRecordedProcPrimitive* p = GetRecordedProcPrimitive(i);
                p && std::strcmp(p->m_pszGenerator, "CAutomapGenerator") == 0)
                return p;
        return nullptr;
    }
    // Counts over the whole grid, so a lower result means that more ground has been explored.
    static int32_t CountHidden()
    {
        int32_t n = 0;
        for (int32_t y = 0; y < CAutoMap::kCells; ++y)
            for (int32_t x = 0; x < CAutoMap::kCells; ++x)
                n += GetAutoMap().IsCellHidden(x, y);
        return n;
    }
    // One frame sees the signal down and the next sees it up, so that two calls in a row are two
    // separate presses. The latest recorded frame afterwards is the one with the button released.
    void Press(int32_t signal, int32_t pad = 0)
    {
        Gap::Display::igInputDevice* device = Gap::Display::igGetNullInputBackend().getPad(pad);
        device->setSignal(signal, 1.0f);
        ASSERT_TRUE(Frame());
        device->setSignal(signal, 0.0f);
        ASSERT_TRUE(Frame());
    }
};
} // namespace

TEST_F(AutoMapGame, TheCornerMapShowsOnlyExploredGroundAndTheHerosMarker)
{
    const SRecordedProcPrimitive* strip = MapStrip();
    ASSERT_NE(strip, nullptr) << "the generator committed a strip";
    EXPECT_EQ(strip->m_iPlayfield, 3) << "on the automap playfield";
    EXPECT_EQ(strip->m_iKind, 1);
    ASSERT_GT(strip->m_iVertexCount, 4);
    const SAutoMapShared& view = GetAutoMapShared();
    int32_t open = 0, hidden = 0;
    for (int32_t i = 0; i < strip->m_iVertexCount; ++i)
    {
        const SProcVertex& v = strip->m_aVertices[i];
        // Undoes the map's transform to get world coordinates back: the strip lies in x and z, so
        // its z stands for world y. With a scale of 0.1 and a centre x of 200, a vertex at x 5 is
        // world x 5 / 0.1 + 200 = 250.
        const float x = v.m_vPosition.x / view.scale + view.centre.x;
        const float y = v.m_vPosition.z / view.scale + view.centre.y;
        // The top byte is alpha. 0x80FFFFFF counts as open ground, 0x00FFFFFF as hidden, and a
        // colour of 0 as neither.
        if ((v.m_uColour & 0xFFFFFFu) == 0xFFFFFFu && (v.m_uColour >> 24) > 0)
        {
            ++open;
            EXPECT_FALSE(GetAutoMap().IsPositionHidden(x, y)) << "open ground at " << x << "," << y;
        }
        else if (v.m_uColour != 0 && (v.m_uColour >> 24) == 0)
            ++hidden;
    }
    EXPECT_GT(open, 0) << "around the hero";
    EXPECT_GT(hidden, 0) << "the marsh beyond is unexplored";
    // The hero's marker: glyph 25 on the HUD.
    GetHud().GetSheets().ClearLists();
    // Drawn directly, with no frame since the lists were cleared, so the markers counted below
    // come from this call alone.
    GetHud().GetAutoMap().Draw();
    int32_t markers = 0;
    for (int32_t i = 0; const SProcRect* r = GetHud().GetSheets().lists[1].GetRect(i); ++i)
        markers += r->coordIndex == CHudAutoMap::kGlyphPlayer;
    EXPECT_GE(markers, 1);
}

TEST_F(AutoMapGame, WalkingUncoversGroundAndTheToggleButtonTurnsTheMapOffAndOn)
{
    CActor* hero = GetPlayerHero(0);
    ASSERT_NE(hero, nullptr);
    const SVec3 start = hero->GetOrigin();
    const int32_t before = CountHidden();
    Pad()->setSignal(Gap::Display::igInputDevice::kSignalLeftStickX, 1.0f);
    ASSERT_TRUE(RunUntil(GameSeconds() + 2.0f));
    Pad()->setSignal(Gap::Display::igInputDevice::kSignalLeftStickX, 0.0f);
    ASSERT_TRUE(Frame());
    const SVec3 end = hero->GetOrigin();
    // Guards the checks below: a hero stuck in place would uncover nothing and say nothing about
    // the map.
    ASSERT_GT(VecLength(VecOps::Sub(end, start)), 150.0f) << "the hero walked";
    EXPECT_LT(CountHidden(), before);
    EXPECT_FALSE(GetAutoMap().IsPositionHidden(end.x, end.y));

    CHudAutoMap& map = GetHud().GetAutoMap();
    ASSERT_EQ(map.GetMode(), 1u);
    Press(Gap::Display::igInputDevice::kSignalRightStickDown);
    EXPECT_EQ(map.GetMode(), 0u);
    EXPECT_EQ(MapStrip(), nullptr) << "nothing drawn on the automap playfield";
    Press(Gap::Display::igInputDevice::kSignalRightStickDown);
    EXPECT_EQ(map.GetMode(), 1u);
    EXPECT_NE(MapStrip(), nullptr);
}

TEST_F(AutoMapGame, TheExploredGridSurvivesASaveAndAZoneChange)
{
    // A patch far from the start, explored by hand.
    CAutoMap& grid = GetAutoMap();
    const SVec3 patch{1500.0f, -1500.0f, 0.0f};
    ASSERT_TRUE(grid.IsAreaHidden(patch, 240.0f));
    // Revealed at 480, twice the 240 that the checks ask about, so they do not hinge on cells at
    // the rim.
    grid.RevealAt(patch, 480.0f);
    std::vector<uint8_t> explored(grid.GetExploredGrid(), grid.GetExploredGrid() + CAutoMap::kGridBytes);

    // Away by the zone change that keeps states, and back.
    ASSERT_TRUE(Exec("loadextraction demo_zone2"));
    ASSERT_TRUE(UntilZonePlaysWithHero("demo_zone2"));
    EXPECT_FALSE(GetHud().HasAutoMapData()) << "the second zone has no map";
    EXPECT_TRUE(grid.IsAreaHidden(patch, 240.0f)) << "a new zone starts unexplored";
    ASSERT_TRUE(Exec("loadextraction demo_zone"));
    ASSERT_TRUE(UntilZonePlaysWithHero("demo_zone"));
    EXPECT_TRUE(GetHud().HasAutoMapData());
    EXPECT_FALSE(grid.IsAreaHidden(patch, 240.0f)) << "the patch is explored again";

    // Saved, forgotten, and read back.
    const std::vector<uint8_t> saved(grid.GetExploredGrid(), grid.GetExploredGrid() + CAutoMap::kGridBytes);
    CGame& game = GetGameObject();
    std::vector<uint8_t> bytes(CSaveGameStream::kCapacity);
    CSaveGameStream stream;
    stream.BeginWrite(bytes.data(), int32_t(bytes.size()));
    ASSERT_TRUE(game.WriteSaveGame(stream));
    // Taken before the same stream is turned to reading, which needs the length written and not
    // the buffer's full capacity.
    const int32_t used = stream.GetUsed();
    // A reset and a plain load leave the patch hidden again, so finding it explored later can only
    // come from the save.
    ASSERT_TRUE(Exec("resetgame"));
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    EXPECT_TRUE(grid.IsAreaHidden(patch, 240.0f));
    stream.BeginRead(bytes.data(), used);
    ASSERT_TRUE(game.ReadSaveGame(stream, 0, false));
    // The zone is still loading after the save is read, so frames must run until it is active.
    for (int32_t i = 0; i < 600 && (GetMap().IsLoading() || !GetMap().IsZoneActive()); ++i)
        ASSERT_TRUE(Frame());
    EXPECT_FALSE(grid.IsAreaHidden(patch, 240.0f));
    // Only the heroes' own walking since the load may have uncovered more.
    const uint8_t* now = grid.GetExploredGrid();
    // A set bit is hidden ground, so each bit set now must have been set in the save. With 0110
    // saved, 0010 now passes (more was uncovered), while 1010 fails because its top bit was
    // explored.
    for (int32_t i = 0; i < CAutoMap::kGridBytes; ++i)
        EXPECT_EQ(now[i] & saved[size_t(i)], now[i]) << "byte " << i << " hides what the save had explored";
}

TEST_F(AutoMapGame, TheGoalBehindTheCameraGetsAnArrowAtTheScreenEdge)
{
    CEntity* brute = GetWorld()->FindEntityByName("marsh_brute_1");
    ASSERT_NE(brute, nullptr);
    CZephraCamera& camera = GetCamera();
    const SVec3 lookAt = *camera.GetReferencePoint(), eye = *camera.GetEye();
    // On the ground well behind the camera.
    SVec3 back = VecOps::Sub(eye, lookAt);
    back.z = 0.0f;
    // A camera straight above its reference point would leave no ground direction, and the scaling
    // below would divide by almost zero.
    ASSERT_GT(VecLength(back), 1.0f);
    // The 700 units count from the point looked at, not from the eye: a back of (0, -350, 0) is
    // doubled to (0, -700, 0).
    back = VecOps::Scale(back, 700.0f / VecLength(back));
    brute->SetOrigin({lookAt.x + back.x, lookAt.y + back.y, 0.0f});
    ASSERT_TRUE(Exec("runscript setGoal('marsh_brute_1')"));
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Frame());
    const CHudOffscreen& goal = GetHud().GetIndicator(8);
    EXPECT_EQ(goal.GetEntity(), brute->GetHandle());
    EXPECT_EQ(goal.GetKind(), 2);
    ASSERT_TRUE(goal.IsActive());
    const CDisplay& d = GetDisplay();
    const SOffscreenArrow& arrow = goal.GetArrow();
    // Within 8 units of one safe border is enough; y grows upward here, with the bottom the
    // smaller value.
    const bool atEdge = arrow.x <= d.GetSafeLeft() + 8.0f || arrow.x >= d.GetSafeRight() - 8.0f ||
                        arrow.y <= d.GetSafeBottom() + 8.0f || arrow.y >= d.GetSafeTop() - 8.0f;
    EXPECT_TRUE(atEdge) << arrow.x << "," << arrow.y;
}

// In an online session the map answers this machine's player's controller alone: here the
// local player sits at pad 1, and pad 0 stands for nobody of this machine.
TEST_F(AutoMapGame, OnlineOnlyTheLocalPlayersControllerTogglesTheMap)
{
    struct SEnd
    {
        // Runs on a failed assertion too, so the online session does not outlive this test.
        ~SEnd() { GetNetPlayManager().EndSession(true, false); }
    } end;
    CNetPlayManager& session = GetNetPlayManager();
    ASSERT_TRUE(session.StartSession());
    CNetPlayer* local = session.AddPlayer(1);
    ASSERT_NE(local, nullptr);
    local->AddFlags(CNetPlayer::kFlagLocal);
    local->SetGameSlot(1);
    ASSERT_TRUE(GetHud().IsPlayInputAllowed());

    CHudAutoMap& map = GetHud().GetAutoMap();
    ASSERT_EQ(map.GetMode(), 1u);
    Press(Gap::Display::igInputDevice::kSignalRightStickDown, 0);
    EXPECT_EQ(map.GetMode(), 1u) << "pad 0's toggle is not this machine's player's";
    Press(Gap::Display::igInputDevice::kSignalRightStickDown, 1);
    EXPECT_EQ(map.GetMode(), 0u) << "the local player's pad toggles the map";

    // Without a game slot this machine has no controller for the map.
    local->SetGameSlot(-1);
    // The map is off by now, so a press that still counted would bring the mode back to 1.
    Press(Gap::Display::igInputDevice::kSignalRightStickDown, 1);
    EXPECT_EQ(map.GetMode(), 0u);
}
