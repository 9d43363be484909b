// The lookout's nook road (camera.txt) played in the program from the start screen as
// `--input` plays it: two players on one machine reach the landing, the shared view keeps
// both heroes on the screen as they walk, the leader's step into the nook raises the
// lookout's mark and the nook's camera magnet takes the view from it; pad 1 pulled out holds
// the game on the lost-controller prompt until the pad is back and answers; leaving the
// nook gives the view back to the follow camera, and the nook's camera paths play after.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "RoadPlay.h"
#include "actors/Actor.h"
#include "actors/ActorPlayerControl.h"
#include "entities/World.h"
#include "game/camera/Camera.h"
#include "game/map/Map.h"
#include "game/players/Multiplayer.h"
#include "game/session/GameObject.h"
#include "ui/hud/Hud.h"
#include "ui/menus/PopupDialog.h"

namespace
{
constexpr int32_t kMagnetMode = 9;

class CameraRoadGameTest : public StartingGameTest
{
};

CEntity* FindNamed(const char* name)
{
    IWorld* world = GetWorld();
    for (int32_t i = 0; world && i < CWorld::kSlots; ++i)
        if (CEntity* entity = world->GetEntityByIndex(i))
            if (entity->GetName().c_str() && std::string(entity->GetName().c_str()) == name) return entity;
    return nullptr;
}
} // namespace

TEST_F(CameraRoadGameTest, TheNooksMagnetTakesTheSharedViewAndAPulledPadHoldsThePlay)
{
    CPopupDialog& popup = GetPopupDialog();
    int32_t mostPlayers = 0;
    // The shared view: the farthest either hero stood from the view's middle while both
    // walked the landing outside the magnet (1 is the screen's edge).
    float farthest = 0.0f;
    bool magnetWithoutMark = false, markSeen = false, magnet = false, eyeAtMark = false, followAfter = false;
    bool prompt = false, heldWhileUp = true, closed = false;
    // The magnets in the order they took the view, and how far the right stick slid the
    // second one's view in (above 0) and out (below 0).
    std::vector<std::string> magnets;
    float slideIn = 0.0f, slideOut = 0.0f;
    // The camera paths after the nook: the longest unbroken run of frames on a path, and
    // whether the eye rode the nook's pull-back (the landing's path moved by the nook's place).
    constexpr int32_t kPathMode = 2;
    int32_t pathRun = 0, longestPath = 0;
    bool carried = false, followAfterPaths = false;
    SVec3 heldAt{0, 0, 0};
    float timeAtPrompt = -1.0f;
    const auto look = [&](uint32_t)
    {
        mostPlayers = std::max(mostPlayers, GetMultiplayer().GetActivePlayerCount());
        if (PlayingZone() != "demo_zone2") return;
        CZephraCamera& camera = GetCamera();
        CActor* first = GetActor(GetPlayerActor(0));
        if (closed && camera.GetMode() == kPathMode)
        {
            longestPath = std::max(longestPath, ++pathRun);
            carried = carried || camera.GetEye()->x > 280.0f;
        }
        else
        {
            pathRun = 0;
            if (longestPath > 0 && camera.GetMode() == 0) followAfterPaths = true;
        }
        CEntity* mark = FindNamed("camera_nook_mark");
        markSeen = markSeen || mark;
        if (camera.GetMode() == kMagnetMode && !mark) magnetWithoutMark = true;
        if (camera.GetMode() == kMagnetMode)
        {
            magnet = true;
            const CEntity* current = GetEntity(camera.GetCurrentMagnet());
            const std::string name = current ? current->GetName().c_str() : "";
            if (magnets.empty() || magnets.back() != name) magnets.push_back(name);
            if (name == "camera_nook_angles")
            {
                slideIn = std::max(slideIn, camera.GetSlideOffset());
                slideOut = std::min(slideOut, camera.GetSlideOffset());
            }
            if (mark)
            {
                const SVec3 d{camera.GetEye()->x - mark->GetOrigin().x, camera.GetEye()->y - mark->GetOrigin().y,
                              camera.GetEye()->z - mark->GetOrigin().z};
                eyeAtMark = eyeAtMark || std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) < 40.0f;
            }
        }
        else if (magnet && closed)
            followAfter = true;
        else if (!magnet && camera.GetMode() == 0 && !GetHud().IsCinematic() &&
                 GetMultiplayer().GetActivePlayerCount() == 2 && !popup.IsOpen())
            farthest = std::max(farthest, HeroesScreenReach(2));
        const bool up = popup.IsLayerOpen(CMultiplayer::kControllerLayer);
        if (up && first)
        {
            if (!prompt)
            {
                heldAt = first->GetOrigin();
                timeAtPrompt = GetGame()->GetGameTime();
            }
            prompt = true;
            heldWhileUp = heldWhileUp && GetGame()->GetGameTime() == timeAtPrompt && first->GetOrigin().x == heldAt.x &&
                          first->GetOrigin().y == heldAt.y;
        }
        if (prompt && !up) closed = true;
    };
    ASSERT_TRUE(PlayWholeRoad(*this, "camera.txt", look));
    EXPECT_EQ(mostPlayers, 2) << "pad 1 plays beside the first";
    EXPECT_GT(farthest, 0.0f);
    EXPECT_LE(farthest, 0.85f) << "the shared view keeps both heroes on the screen";
    EXPECT_TRUE(markSeen) << "the nook's step raised the lookout's mark";
    EXPECT_FALSE(magnetWithoutMark) << "the magnet has no eye before the mark";
    EXPECT_TRUE(magnet) << "the nook's magnet never took the view";
    EXPECT_TRUE(eyeAtMark) << "the magnet's eye stands at the lookout's mark";
    EXPECT_EQ(magnets, (std::vector<std::string>{"camera_nook_magnet", "camera_nook_angles"}))
        << "the fixed point's magnet first, then the angles' magnet over it";
    EXPECT_GT(slideIn, 0.0f) << "the right stick up slides the view in";
    EXPECT_LT(slideOut, 0.0f) << "and down slides it out";
    EXPECT_TRUE(prompt) << "pulling pad 1 out showed no lost-controller prompt";
    EXPECT_TRUE(heldWhileUp) << "the game went on while the prompt was up";
    EXPECT_TRUE(closed) << "pad 1's answer did not close the prompt";
    EXPECT_TRUE(followAfter) << "leaving the nook gives the view back";
    EXPECT_GT(longestPath, 7 * 120) << "the looping pull-back holds the view until the carried one follows";
    EXPECT_TRUE(carried) << "the second pull-back rides with the nook";
    EXPECT_TRUE(followAfterPaths) << "the paths give the view back";
}
