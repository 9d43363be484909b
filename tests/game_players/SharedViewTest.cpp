// The co-operative camera aids: the edge factor, the shared-view limits through a camera
// projection and the weighted focus of the heroes.
#include <gtest/gtest.h>

#include <cmath>

#include "game/players/Multiplayer.h"
#include "game/players/SharedView.h"
#include "input/Input.h"

namespace
{
// Screen x and y are the world x and y in hundredths; depth is the world z.
class CFlatCamera final : public ISharedViewCamera
{
  public:
    bool ProjectPoint(const SVec3& p, float margin, float& x, float& y, float& z) override
    {
        x = p.x / 100.0f;
        y = p.y / 100.0f;
        z = p.z;
        const float limit = 1.0f + margin / 512.0f;
        return std::fabs(x) <= limit && std::fabs(y) <= limit && z >= -limit;
    }
    SVec3 EdgeClamp(const SVec3& from, const SVec3& to, int32_t axis, float limit) override
    {
        ++m_iClamps;
        SVec3 out = to;
        (axis == 0 ? out.x : out.y) =
            (axis == 0 ? (to.x > 0 ? 1 : -1) : (to.y > 0 ? 1 : -1)) * limit * 100.0f;
        (void)from;
        return out;
    }
    int m_iClamps = 0;
};
} // namespace

TEST(SharedView, EdgeFactor)
{
    struct SCase
    {
        float m_fA, m_fFactor;
    } cases[] = {{0.0f, 1.0f}, {0.6f, 1.0f}, {-0.7f, 0.894f}, {0.8f, 0.578f}, {0.9f, 0.05f}, {0.95f, 0.05f}};
    for (const SCase& c : cases)
        EXPECT_NEAR(sharedview::EdgeFactor(c.m_fA), c.m_fFactor, 0.001f) << c.m_fA;
}

TEST(SharedView, LimitsApplyOnlyWithTwoPlayers)
{
    GetInput().Initialize();
    GetInput().SetControllerCount(2);
    GetInput().SetPrimaryController(0); // the controller that started the game
    CFlatCamera camera;
    CMultiplayer players;
    players.SetSharedViewCamera(&camera);
    players.Init();
    float turn = 1.0f, other = 1.0f;
    const SVec3 far{95, 0, 1};
    SVec3 to = far;
    EXPECT_TRUE(players.IsPointInSharedView(far));
    EXPECT_TRUE(players.ClampMoveToSharedView({0, 0, 1}, to));
    EXPECT_TRUE(players.LimitCameraTurnAtEdge(&far, turn, other));
    EXPECT_EQ(turn, 1.0f);
    EXPECT_EQ(camera.m_iClamps, 0);

    players.CommitPlayer(1);
    ASSERT_EQ(players.GetActivePlayerCount(), 2);
    EXPECT_TRUE(players.IsPointInSharedView({80, -80, 1}));
    EXPECT_FALSE(players.IsPointInSharedView({80.01f, 0, 1}));
    // A move out of the view is clamped at its edge; a move along inside is not.
    to = {90, 10, 1};
    EXPECT_TRUE(players.ClampMoveToSharedView({70, 10, 1}, to));
    EXPECT_FLOAT_EQ(to.x, 80.0f);
    to = {60, 0, 1};
    EXPECT_TRUE(players.ClampMoveToSharedView({50, 0, 1}, to));
    EXPECT_FLOAT_EQ(to.x, 60.0f);
    GetInput().SetControllerCount(1);
}

TEST(SharedView, TurnLimitAtTheEdge)
{
    struct SCase
    {
        float m_fX, m_fY, m_fZ, m_fTurn;
        bool m_bResult;
        float m_fScaled;
    } cases[] = {
        {0.5f, 0.0f, 1.0f, 1.0f, true, 1.0f},     // well inside
        {0.7f, 0.1f, 1.0f, 1.0f, true, 0.894f},   // slowed near the edge
        {0.95f, 0.0f, 1.0f, 1.0f, true, 0.05f},   // past 0.9: nearly stopped
        {0.75f, 0.1f, 1.0f, -1.0f, false, -1.0f}, // turning pushes it further out
        {0.2f, 0.2f, -1.0f, 1.0f, false, 1.0f},   // behind the camera
    };
    for (const SCase& c : cases)
    {
        float turn = c.m_fTurn, other = 1.0f;
        EXPECT_EQ(sharedview::LimitTurn(c.m_fX, c.m_fY, c.m_fZ, turn, other), c.m_bResult) << c.m_fX;
        EXPECT_NEAR(turn, c.m_fScaled, 0.001f) << c.m_fX;
    }
}

TEST(SharedView, FocusWeightsNearHeroesMore)
{
    using sharedview::SFocusCandidate;
    const SVec3 camera{0, 0, 0};
    SFocusCandidate heroes[2];
    heroes[0].m_position = {0.05f, 0, 0}; // on the camera: weight 1000
    heroes[0].m_fYaw = 1.0f;
    heroes[1].m_position = {100, 0, 0};
    heroes[1].m_fYaw = 3.0f;
    SVec3 focus{}, look{};
    float heading = 0;
    ASSERT_TRUE(sharedview::ComputeFocus(heroes, 2, camera, 1, focus, heading, look));
    EXPECT_NEAR(focus.x, (1000 * 0.05f + 0.01f * 100) / 1000.01f, 1e-4f);
    EXPECT_NEAR(heading, 2.0f, 1e-5f);
    // With more players the weights are raised to a power, pulling harder to the near one.
    SVec3 powered{};
    ASSERT_TRUE(sharedview::ComputeFocus(heroes, 2, camera, 2, powered, heading, look));
    EXPECT_LT(powered.x, focus.x);
    EXPECT_FALSE(sharedview::ComputeFocus(heroes, 0, camera, 1, focus, heading, look));

    SVec3 offset{0, 0, 0};
    sharedview::SmoothLookAhead(offset, {500, 0, 0}, 1.0f); // cut to 120, k = 0.5
    EXPECT_NEAR(offset.x, 60.0f, 1e-3f);
}
