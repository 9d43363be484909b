// The signal post road (screens_hud2.txt) played in the program from the start screen as
// `--input` plays it: the post's two notices as the HUD shows them, one after the other, and
// the post's warden marked as the goal, its arrow at the screen's edge while the warden is
// out of view.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "GameFixture.h"
#include "RoadPlay.h"
#include "app/Display.h"
#include "entities/World.h"
#include "ui/hud/Hud.h"
#include "ui/hud/HudIndicators.h"

namespace
{
class Hud2RoadGameTest : public StartingGameTest
{
};

TEST_F(Hud2RoadGameTest, SignalPostShowsItsNoticesAndMarksItsWarden)
{
    // The HUD shows its messages in capitals.
    const std::string first = "THE SIGNAL POST: THE WARDEN WAITS BY THE FEN GATE.";
    const std::string second = "FOLLOW THE MARKER TO THE WARDEN.";
    uint32_t firstAt = 0, firstLast = 0, secondAt = 0, markedAt = 0, arrowAt = 0;
    SOffscreenArrow arrow{};
    float screenLeft = 0.0f, screenRight = 0.0f, screenTop = 0.0f, screenBottom = 0.0f;
    const auto look = [&](uint32_t frame)
    {
        CHud& hud = GetHud();
        if (hud.FindMessageByText(first.c_str()))
        {
            if (!firstAt) firstAt = frame;
            firstLast = frame;
        }
        if (!secondAt && hud.FindMessageByText(second.c_str())) secondAt = frame;
        if (PlayingZone() != "demo_zone2") return;
        IWorld* world = GetWorld();
        CEntity* warden = world ? world->FindEntityByName("post_warden_1") : nullptr;
        const CHudOffscreen& goal = hud.GetIndicator(8);
        if (!warden || goal.GetEntity() != warden->GetHandle() || goal.GetKind() != 2) return;
        if (!markedAt) markedAt = frame;
        if (goal.IsActive())
        {
            if (!arrowAt) arrowAt = frame;
            arrow = goal.GetArrow();
            const CDisplay& display = GetDisplay();
            screenLeft = display.GetSafeLeft(), screenRight = display.GetSafeRight();
            screenTop = display.GetSafeTop(), screenBottom = display.GetSafeBottom();
        }
    };
    ASSERT_TRUE(PlayWholeRoad(*this, "screens_hud2.txt", look));
    EXPECT_TRUE(firstAt) << "the post's first notice never showed";
    EXPECT_TRUE(secondAt) << "the post's second notice never showed";
    EXPECT_GT(secondAt, firstAt) << "the second notice must follow the first";
    // The first notice is timed for four seconds (at 120 frames a second) and then goes.
    EXPECT_NEAR(double(firstLast - firstAt), 4.0 * 120.0, 12.0);
    ASSERT_TRUE(markedAt) << "the warden was never marked as the goal";
    ASSERT_TRUE(arrowAt) << "the goal's arrow never showed while the warden was out of view";
    // The warden waits far ahead of the lead at the post and to the right, beyond the
    // camera's view: the arrow sits in the screen's upper right corner, pointing up and to
    // the right, just inside the safe area.
    EXPECT_NEAR(arrow.angle, 3.14159265f / 4.0f, 0.01f);
    EXPECT_NEAR(arrow.x, screenRight - 8.0f, 1.0f) << "safe left " << screenLeft;
    EXPECT_NEAR(arrow.y, screenTop - 8.0f, 1.0f) << "safe bottom " << screenBottom;
}
} // namespace
