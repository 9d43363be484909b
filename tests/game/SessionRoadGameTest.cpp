// The frozen ledge road (session.txt) played in process from the start screen as `--input`
// plays it: the waymaster takes the whole party up to the ledge, which loads behind a
// hero's loading picture; the frost's count runs on the HUD and, when it runs out, runs
// the ledge's script that wakes the ice bell; the party light turns ice-blue over the
// leader, the bell's buttons pulse on the HUD, the unanswered challenge falls silent and
// wakes again, and the four buttons struck at once ring it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <string>

#include "actors/Actor.h"
#include "actors/ActorPlayerControl.h"
#include "app/LoadThread.h"
#include "characters/CharacterRecord.h"
#include "game/GameFixture.h"
#include "game/HudGlyphs.h"
#include "game/RoadPlay.h"
#include "game/camera/Camera.h"
#include "game/session/GameObject.h"
#include "render/ProcGeometry.h"
#include "render/ZoneExtension.h"
#include "script/Interpreter.h"
#include "script/ScriptSystem.h"
#include "ui/hud/Hud.h"
#include "ui/menus/MenuMgr.h"

namespace
{
int32_t GameVar(const char* name)
{
    const CVariable* v = GetScriptSystem()->GetGameVar(name);
    return v ? v->AsInt() : -1;
}

// The bell's four buttons as the last drawn frame's HUD shows them: one bit per plain
// glyph of the ATTACK, JUMP, GRAB and fourth action buttons.
int32_t PromptsDrawn()
{
    static constexpr uint16_t kGlyphs[4] = {34, 35, 36, 37};
    int32_t seen = 0;
    for (int32_t i = 0; i < GetRecordedProcPrimitiveCount(); ++i)
    {
        const SRecordedProcPrimitive& p = *GetRecordedProcPrimitive(i);
        if (p.m_iPlayfield != 2 || std::strcmp(p.m_pszGenerator, "HUD") != 0) continue;
        for (int32_t g = 0; g < 4; ++g)
            if (IsGlyph(p, kGlyphs[g])) seen |= 1 << g;
    }
    return seen;
}

// The loading screen as the zone loads begin it: the image the loading menu shows as the
// ledge's load begins.
class CImageWatch final : public ILoadScreen
{
  public:
    bool BeginIfLoadingMenu() override
    {
        if (GameVar("ledge_sent") == 1) m_ledge.insert(GetMenuMgr().GetViewImage());
        return GetLoadThread().BeginIfLoadingMenu();
    }
    bool End() override { return GetLoadThread().End(); }
    bool IsActive() override { return GetLoadThread().IsActive(); }

    std::set<std::string> m_ledge;
};

class SessionRoadGameTest : public StartingGameTest
{
  protected:
    static bool Told(const char* capitals) { return GetHud().FindMessageByText(capitals); }
};

TEST_F(SessionRoadGameTest, TheWaymasterSendsThePartyToTheLedgeWhoseTimedBellIsRung)
{
    bool frostTold = false, wakeTold = false, silentTold = false, rungTold = false;
    bool timerRan = false, timerStoppedAtWake = false;
    float timerFirst = -1.0f, timerLow = 1e9f;
    int32_t wakes = 0, promptsBeforeRing = 0;
    bool wasPrompting = false;
    int32_t blueOverLeader = 0;
    float shookAfterRing = 0.0f;
    bool checkpointTold = false;
    uint32_t xpBefore = 0, xpAfter = 0;
    const auto look = [&](uint32_t)
    {
        const std::string zone = PlayingZone();
        if (zone != "demo_cold") return;
        CGame& game = GetGameObject();
        float remaining = 0.0f;
        const bool running = game.GetMissionTimer(&remaining, nullptr, nullptr) != 0;
        if (running && !wakeTold)
        {
            timerRan = true;
            if (timerFirst < 0.0f) timerFirst = remaining;
            timerLow = std::min(timerLow, remaining);
        }
        frostTold =
            frostTold || Told("THE FROST CLOSES ON THE LEDGE: THE ICE BELL WAKES WHEN ITS COUNT RUNS OUT.");
        if (!wakeTold && Told("THE ICE BELL WAKES: STRIKE ALL FOUR AT ONCE!"))
        {
            wakeTold = true;
            timerStoppedAtWake = !running;
        }
        silentTold = silentTold || Told("THE ICE BELL FALLS SILENT... AND WAKES AGAIN.");
        const bool prompting = PromptsDrawn() == 0xf;
        // While the bell is awake the party light hangs ice-blue over the leader.
        SZoneLight light = {};
        const CActor* leader = GetActor(GetPlayerActor(0));
        if (prompting && leader && GetZoneExtension().GetOmniLight(game.GetPartyLightIndex(), light))
        {
            const SVec3& at = leader->GetOrigin();
            const bool blue =
                std::fabs(light.vColor[0] - 0.55f) < 0.01f && std::fabs(light.vColor[2] - 1.0f) < 0.01f;
            const bool over = std::hypot(light.vPosition.x - at.x, light.vPosition.y - at.y) < 60.0f;
            if (blue && over) ++blueOverLeader;
        }
        if (prompting && !wasPrompting) ++wakes;
        wasPrompting = prompting;
        if (prompting && GameVar("bell_rung") != 1) ++promptsBeforeRing;
        const uint32_t xp = leader && leader->GetStatRecord() ? leader->GetStatRecord()->GetExperience() : 0u;
        if (GameVar("bell_rung") != 1)
            xpBefore = xp;
        else
        {
            xpAfter = xp;
            // The ring shudders the view.
            shookAfterRing = std::max(shookAfterRing, VecLength(GetCamera().GetShakeOffset()));
        }
        rungTold = rungTold || Told("THE ICE BELL RINGS OUT OVER THE LEDGE.");
        checkpointTold = checkpointTold || Told("Checkpoint reached") || Told("CHECKPOINT REACHED");
    };
    CImageWatch watch;
    SetLoadScreen(&watch);
    const ::testing::AssertionResult played = PlayWholeRoad(*this, "session.txt", look);
    SetLoadScreen(&GetLoadThread());
    ASSERT_TRUE(played);
    const std::set<std::string>& ledgeImages = watch.m_ledge;

    // The ledge has no picture of its own: one of the heroes' pictures is shown.
    ASSERT_EQ(ledgeImages.size(), 1u) << "the ledge's load showed no image or changed it";
    const std::string image = *ledgeImages.begin();
    const std::set<std::string> heroImages = {"textures/loading/0101.png", "textures/loading/0201.png",
                                              "textures/loading/0301.png", "textures/loading/0401.png"};
    EXPECT_TRUE(heroImages.count(image)) << image;

    // The frost's count ran down from its six seconds and stopped as its script woke the bell.
    EXPECT_TRUE(frostTold);
    EXPECT_TRUE(timerRan);
    EXPECT_NEAR(timerFirst, 6.0f, 0.1f);
    EXPECT_LT(timerLow, 0.1f);
    EXPECT_TRUE(wakeTold) << "the count's end did not run the ledge's script";
    EXPECT_TRUE(timerStoppedAtWake);

    // The bell's buttons pulsed, fell silent unanswered, woke again and were answered.
    EXPECT_TRUE(silentTold);
    EXPECT_EQ(wakes, 2) << "the challenge did not wake twice";
    EXPECT_GT(promptsBeforeRing, 0);
    EXPECT_GT(blueOverLeader, 0) << "the party light did not turn ice-blue over the leader";
    EXPECT_EQ(GameVar("bell_rung"), 1) << "the four buttons did not ring the bell";
    EXPECT_TRUE(rungTold);
    EXPECT_GT(shookAfterRing, 0.5f) << "the ring did not shake the view";
    EXPECT_GT(xpAfter, xpBefore) << "the ringing paid the heroes no experience";
    EXPECT_TRUE(checkpointTold) << "the ring kept no checkpoint the HUD told of";
    EXPECT_EQ(PromptsDrawn(), 0) << "the bell's prompts stayed after it rang";
    SZoneLight light = {};
    ASSERT_TRUE(GetZoneExtension().GetOmniLight(GetGameObject().GetPartyLightIndex(), light));
    EXPECT_FALSE(std::fabs(light.vColor[0] - 0.55f) < 0.01f && std::fabs(light.vColor[2] - 1.0f) < 0.01f)
        << "the party light stayed ice-blue after the bell rang";
}
} // namespace
