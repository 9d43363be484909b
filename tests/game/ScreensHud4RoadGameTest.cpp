// The fourth HUD road (screens_hud4.txt) played in the program from the start screen as
// `--input` plays it: the right stick's zoom of the follow view, the team call's wheel and
// order, and the landing's ferry horn, whose call is answered across the water in a subtitle
// line, sends the view out to the ferryman's lookout looking back at the party, shows a
// notice whose "$" tokens read as their words, and once the lookout is taken down gives the
// view back to the party and shows the ferry's call as the big message. At the end the draw
// log a tester asks for lists what the last frame drew.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "GameFixture.h"
#include "RoadPlay.h"
#include "actors/Actor.h"
#include "entities/World.h"
#include "game/camera/Camera.h"
#include "game/session/Game.h"
#include "game/session/GameObject.h"
#include "ui/hud/DrawLog.h"
#include "ui/hud/FontMgr.h"
#include "ui/hud/Hud.h"
#include "render/ProcGeometry.h"
#include "ui/hud/ProcRect.h"
#include "ui/hud/ProcText.h"
#include "ui/hud/Subtitles.h"

namespace
{
constexpr uint32_t kOrderFrame = 7700, kHornFrame = 7980, kSkipFrame = 8160;
const std::string kAnswer = "Someone calls from across the water: mind your $HP out there.";
const std::string kNotice =
    "KEEP UP YOUR $HP AND YOUR $EP FOR THE CROSSING: THE FERRYMAN CALLS IT ${Q}ROUGH${Q}.";
const std::string kFerry = "THE FERRY IS COMING!";

bool HasMessage(const CHud& hud, const std::string& text)
{
    for (int32_t i = 0; const CHudMessage* message = hud.GetMessageAt(i); ++i)
        if (text == message->text) return true;
    return false;
}

// Whether the latest frame drew the text (wrapped or not).
bool Drawn(const std::string& text)
{
    for (int32_t i = 0; i < GetDrawnTextStringCount(); ++i)
    {
        std::string drawn = GetDrawnTextString(i)->text;
        std::replace(drawn.begin(), drawn.end(), '\n', ' ');
        if (drawn == text) return true;
    }
    return false;
}

struct SFill
{
    float v[4];
};

// The colour of the danger gauge's fill as the latest recorded frame drew it on the HUD's
// playfield (a quad 95 units wide at a full gauge), alpha 0 when none was drawn.
SFill GaugeFill(float level)
{
    SFill fill{};
    for (int32_t i = 0; i < GetRecordedProcPrimitiveCount(); ++i)
    {
        const SRecordedProcPrimitive& p = *GetRecordedProcPrimitive(i);
        if (p.m_iPlayfield != 2 || p.m_iVertexCount != 4) continue;
        float x0 = p.m_aVertices[0].m_vPosition.x, x1 = x0, z0 = p.m_aVertices[0].m_vPosition.z, z1 = z0;
        for (int32_t k = 1; k < p.m_iVertexCount; ++k)
        {
            x0 = std::fmin(x0, p.m_aVertices[k].m_vPosition.x),
            x1 = std::fmax(x1, p.m_aVertices[k].m_vPosition.x);
            z0 = std::fmin(z0, p.m_aVertices[k].m_vPosition.z),
            z1 = std::fmax(z1, p.m_aVertices[k].m_vPosition.z);
        }
        if (std::fabs((x1 - x0) - 95.0f * level) < 0.01f && std::fabs((z1 - z0) - 6.0f) < 0.01f)
            UnpackColor(p.m_aVertices[0].m_uColour, fill.v);
    }
    return fill;
}

class ScreensHud4RoadGameTest : public StartingGameTest
{
  protected:
    // What the road showed, frame by frame.
    struct SSeen
    {
        bool answerBeforeHorn = false, lookoutBeforeHorn = false;
        uint32_t answerFrom = 0, answerDrawnFrom = 0;
        bool answerDrawnInPlay = false, answerKeptInPlay = false;
        uint32_t lookoutFrom = 0, lookoutGone = 0;
        uint32_t fromLookoutFrames = 0, fromLookoutTowardLead = 0;
        uint32_t noticeFrom = 0, noticeDrawn = 0;
        uint32_t ferryFrom = 0, ferryDrawn = 0;
        int32_t modeAfterLookout = -1;
        float eyeToLeadAfterLookout = -1.0f;
        // The view's distance from the lead before the right stick is pushed up (frame
        // 7400), after it (7460) and after it is pushed down (7550 to 7610).
        float beforeZoom = 0.0f, zoomedIn = 0.0f, zoomedOut = 0.0f;
        // The team call's "Defend" order drawn beside the lead's frame: its first and last
        // frames, and whether it showed before the order was given (frame 7700).
        uint32_t defendFrom = 0, defendTo = 0;
        bool defendBeforeOrder = false;
        // The danger gauge before the horn, with the notice and with the ferry's call.
        float dangerBefore = -1.0f, dangerWithNotice = -1.0f, dangerWithFerry = -1.0f;
        SFill fillWithNotice{}, fillWithFerry[2]{};
    } m_seen;

    void Look(uint32_t frame)
    {
        if (PlayingZone() != "demo_zone2") return;
        CHud& hud = GetHud();
        const CSubtitleList& subtitles = GetHudSubtitles();
        const bool answer = subtitles.GetCount() == 1 && kAnswer == subtitles.GetText(0);
        IWorld* world = GetWorld();
        const CEntity* lookout = world ? world->FindEntityByName("ferry_lookout") : nullptr;
        if (const CActor* lead = GetActor(GetGameObject().GetHero(0));
            lead && (frame == 7395 || frame == 7545 || frame == 7700))
        {
            const SVec3 eye = *GetCamera().GetEye(), at = lead->GetOrigin();
            const float d = std::hypot(eye.x - at.x, eye.y - at.y, eye.z - at.z);
            (frame == 7395 ? m_seen.beforeZoom : frame == 7545 ? m_seen.zoomedIn : m_seen.zoomedOut) = d;
        }
        if (Drawn("Defend"))
        {
            if (frame < kOrderFrame) m_seen.defendBeforeOrder = true;
            if (!m_seen.defendFrom) m_seen.defendFrom = frame;
            m_seen.defendTo = frame;
        }
        if (frame == kHornFrame - 1) m_seen.dangerBefore = hud.GetDangerLevel();
        if (m_seen.noticeFrom && frame == m_seen.noticeFrom + 30)
        {
            m_seen.dangerWithNotice = hud.GetDangerLevel();
            m_seen.fillWithNotice = GaugeFill(0.8f);
        }
        // The full gauge pulses: two looks a quarter of its beat apart.
        if (m_seen.ferryFrom && (frame == m_seen.ferryFrom + 10 || frame == m_seen.ferryFrom + 14))
        {
            m_seen.dangerWithFerry = hud.GetDangerLevel();
            m_seen.fillWithFerry[frame - m_seen.ferryFrom == 10 ? 0 : 1] = GaugeFill(0.95f);
        }
        if (frame < kHornFrame)
        {
            m_seen.answerBeforeHorn = m_seen.answerBeforeHorn || answer;
            m_seen.lookoutBeforeHorn = m_seen.lookoutBeforeHorn || lookout;
            return;
        }
        if (answer && !m_seen.answerFrom) m_seen.answerFrom = frame;
        if (answer && Drawn(kAnswer))
        {
            if (!m_seen.answerDrawnFrom) m_seen.answerDrawnFrom = frame;
            if (m_seen.lookoutGone) m_seen.answerDrawnInPlay = true;
        }
        if (HasMessage(hud, kNotice))
        {
            if (!m_seen.noticeFrom) m_seen.noticeFrom = frame;
            if (Drawn(kNotice)) ++m_seen.noticeDrawn;
        }
        if (HasMessage(hud, kFerry))
        {
            if (!m_seen.ferryFrom) m_seen.ferryFrom = frame;
            if (Drawn(kFerry)) ++m_seen.ferryDrawn;
        }
        CZephraCamera& camera = GetCamera();
        const CActor* lead = GetActor(GetGameObject().GetHero(0));
        if (!lead) return;
        const SVec3 eye = *camera.GetEye(), at = lead->GetOrigin();
        if (lookout)
        {
            if (!m_seen.lookoutFrom) m_seen.lookoutFrom = frame;
            const SVec3 post = lookout->GetOrigin();
            constexpr int32_t kViewFromEntity = 8;
            if (camera.GetMode() == kViewFromEntity &&
                std::hypot(eye.x - post.x, eye.y - post.y, eye.z - post.z) < 1.0f)
            {
                ++m_seen.fromLookoutFrames;
                SVec3 forward, right, up;
                camera.GetPosition(forward, right, up);
                const float dx = at.x - eye.x, dy = at.y - eye.y, dz = at.z - eye.z;
                const float length = std::hypot(dx, dy, dz);
                if (length > 0.0f && (forward.x * dx + forward.y * dy + forward.z * dz) / length > 0.9f)
                    ++m_seen.fromLookoutTowardLead;
            }
        }
        else if (m_seen.lookoutFrom && !m_seen.lookoutGone)
            m_seen.lookoutGone = frame;
        if (m_seen.lookoutGone && frame == m_seen.lookoutGone + 60) m_seen.answerKeptInPlay = answer;
        // Two seconds after the lookout is gone the view is back with the party.
        if (m_seen.lookoutGone && frame == m_seen.lookoutGone + 240)
        {
            m_seen.modeAfterLookout = camera.GetMode();
            m_seen.eyeToLeadAfterLookout = std::hypot(eye.x - at.x, eye.y - at.y, eye.z - at.z);
        }
    }
};
} // namespace

// With the subtitles switched on in the main menu's options, the right stick draws the
// landing's view in toward the lead (up) and sends it back out (down), and the left trigger
// held opens the team call, whose down order shows "Defend" there. The lead walks from the
// landing's start to the ferry horn by the south wall and blows it (X). Nothing of the horn
// shows before. The landing stills (a letterboxed scene): the horn's answer comes up as the
// one subtitle line and is drawn, its "$HP" read as the word "Health"; the view moves out to
// the lookout the horn raises over the water and looks back at the lead from there. The
// lead's A press skips the scene: the lookout comes down at once, the view returns behind
// the party and the answer's line goes with the scene. Three seconds after the horn the
// notice shows (upper case, as notices are) with its tokens read as words and a quote while
// the danger gauge fills red, and two seconds later the ferry's call shows as the big
// message, the gauge at its height pulsing. The draw log written at the end, while both
// show, names the fonts and the texts the last frame drew, the wrapped notice's line break
// escaped.
TEST_F(ScreensHud4RoadGameTest, TheLandingShowsTheZoomTheTeamCallAndTheFerryHornsSubtitleViewAndNotices)
{
    ASSERT_TRUE(PlayWholeRoad(*this, "screens_hud4.txt", [&](uint32_t frame) { Look(frame); }));
    const SSeen& s = m_seen;
    // Holding the left trigger opens the team call; its down order, given with it, shows
    // "Defend" by the lead's frame for its two seconds.
    EXPECT_FALSE(s.defendBeforeOrder);
    ASSERT_GT(s.defendFrom, 0u) << "the team call's order was never drawn";
    EXPECT_LT(s.defendFrom, kOrderFrame + 5);
    EXPECT_NEAR(double(s.defendTo - s.defendFrom) / 120.0, 2.0, 0.1);
    // The right stick draws the view in and sends it back out.
    EXPECT_LT(s.zoomedIn, s.beforeZoom - 60.0f) << "pushing the right stick up did not draw the view in";
    EXPECT_GT(s.zoomedOut, s.zoomedIn + 60.0f) << "pushing it down did not send the view back out";
    EXPECT_FALSE(s.answerBeforeHorn);
    EXPECT_FALSE(s.lookoutBeforeHorn);
    ASSERT_GT(s.answerFrom, 0u) << "the horn's answer never showed as a subtitle";
    EXPECT_LT(s.answerFrom, kHornFrame + 10);
    EXPECT_GT(s.answerDrawnFrom, 0u) << "the answer was never drawn";
    EXPECT_LT(s.answerDrawnFrom, s.answerFrom + 5);
    // A token reads as its word: the line measures as the one with the word written out.
    CFontMgr& fonts = GetFontMgr();
    EXPECT_FLOAT_EQ(
        fonts.MeasureText(kAnswer.c_str(), 1.0f, 0),
        fonts.MeasureText("Someone calls from across the water: mind your Health out there.", 1.0f, 0));
    const char* words =
        "KEEP UP YOUR Health AND YOUR Energy FOR THE CROSSING: THE FERRYMAN CALLS IT \"ROUGH\".";
    EXPECT_FLOAT_EQ(fonts.MeasureText(kNotice.c_str(), 1.0f, 0), fonts.MeasureText(words, 1.0f, 0));
    char expanded[256];
    fonts.ExpandTokens(kNotice.c_str(), expanded, int32_t(sizeof(expanded)));
    EXPECT_STREQ(expanded, words);

    ASSERT_GT(s.lookoutFrom, 0u) << "the horn raised no lookout";
    EXPECT_GT(s.fromLookoutFrames, 150u) << "the view did not stay at the lookout while it stood";
    EXPECT_EQ(s.fromLookoutTowardLead, s.fromLookoutFrames)
        << "the view from the lookout does not look at the lead";
    // The A press skips the scene a second and a half in: the lookout comes down at once.
    ASSERT_GT(s.lookoutGone, 0u) << "the lookout was never taken down";
    EXPECT_NEAR(double(s.lookoutGone - kSkipFrame) / 120.0, 0.0, 0.05) << "the press did not skip the scene";
    EXPECT_EQ(s.modeAfterLookout, 0) << "the view did not come back to the party when the lookout went";
    EXPECT_GT(s.eyeToLeadAfterLookout, 100.0f);
    EXPECT_LT(s.eyeToLeadAfterLookout, 500.0f) << "the view did not come back behind the lead";
    EXPECT_FALSE(s.answerKeptInPlay) << "the answer's line outlived the scene";
    EXPECT_FALSE(s.answerDrawnInPlay) << "a subtitle line was drawn in play";

    ASSERT_GT(s.noticeFrom, 0u) << "the crossing's notice never showed";
    // The horn's own course goes on after the skip: the notice comes at its three seconds.
    EXPECT_NEAR(double(s.noticeFrom - s.answerFrom) / 120.0, 3.0, 0.1);
    EXPECT_GT(s.noticeDrawn, 0u) << "the notice was never drawn";
    ASSERT_GT(s.ferryFrom, 0u) << "the ferry's call never showed";
    EXPECT_NEAR(double(s.ferryFrom - s.noticeFrom) / 120.0, 2.0, 0.1);
    EXPECT_GT(s.ferryDrawn, 0u) << "the ferry's call was never drawn";
    // The danger gauge: none in the landing before the horn, red with the notice, pulsing
    // between red and white at its height with the ferry's call.
    EXPECT_FLOAT_EQ(s.dangerBefore, 0.0f);
    EXPECT_FLOAT_EQ(s.dangerWithNotice, 0.8f);
    EXPECT_EQ(s.fillWithNotice.v[3], 1.0f) << "no gauge fill drawn with the notice";
    EXPECT_NEAR(s.fillWithNotice.v[0], 0.8f, 0.01f);
    EXPECT_NEAR(s.fillWithNotice.v[1], 0.2f, 0.01f);
    EXPECT_FLOAT_EQ(s.dangerWithFerry, 0.95f);
    for (const SFill& fill : s.fillWithFerry)
    {
        EXPECT_EQ(fill.v[3], 1.0f) << "no gauge fill drawn with the ferry's call";
        EXPECT_GE(fill.v[0], 0.8f - 0.01f);
        EXPECT_NEAR(fill.v[1], fill.v[2], 0.01f);
    }
    EXPECT_GT(std::fabs(s.fillWithFerry[0].v[1] - s.fillWithFerry[1].v[1]), 0.05f)
        << "the full gauge does not pulse";

    // The draw log of the last frame.
    char folder[] = "/tmp/qzt_hud4_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/draw.txt";
    ASSERT_TRUE(WriteDrawLog(path.c_str()));
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    const std::string log = text.str();
    EXPECT_NE(log.find("font table: "), std::string::npos);
    EXPECT_EQ(log.find("font table: (none)"), std::string::npos);
    EXPECT_NE(log.find("\"" + kFerry + "\"\n"), std::string::npos)
        << "the ferry's call is not in the draw log";
    EXPECT_EQ(log.find(kAnswer), std::string::npos) << "the draw log lists a subtitle drawn in play";
    // The wrapped notice's line break is written escaped, keeping one text to a line.
    EXPECT_NE(
        log.find(
            "\"KEEP UP YOUR $HP AND YOUR $EP FOR THE CROSSING: THE FERRYMAN CALLS\\x0aIT ${Q}ROUGH${Q}.\"\n"),
        std::string::npos)
        << log;
    EXPECT_NE(log.find("automap: mode="), std::string::npos);
    std::remove(path.c_str());
    rmdir(folder);
}
