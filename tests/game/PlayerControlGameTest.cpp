// A player's control of its hero in the running game: a mouse click on open ground of the
// demo zone walks the hero through player 0's controller, and ATTACK on the null gamepad
// revives a downed hero beside the first living one.
#include <cmath>

#include "actors/Actor.h"
#include "actors/ActorMouse.h"
#include "app/Display.h"
#include "app/engine/InputContext.h"
#include "app/engine/Win32Window.h"
#include "characters/CharacterRecord.h"
#include "collision/MouseCast.h"
#include "collision/NavHooks.h"
#include "game/GameFixture.h"
#include "game/camera/Camera.h"
#include "game/walk/GameNavWorld.h"
#include "game/walk/WalkTargetIndicator.h"
#include "game/session/GameObject.h"
#include "input/Input.h"
#include "online/ProfileInfo.h"
#include "os/Os.h"

#include <string>

namespace
{
using Gap::Display::igMakePointParam;

// The game's navigation world with the pointer's view of a camera looking down at a
// point from 150 units above it.
class CPointedWorld final : public INavWorld
{
  public:
    float GetGameTime() override { return m_game.GetGameTime(); }
    const char* GetZoneName() override { return m_game.GetZoneName(); }
    EBlocker ClassifyBlocker(CEntity& entity, const SVec3& c) override { return m_game.ClassifyBlocker(entity, c); }
    int32_t GetActors(SNavActor* out, int32_t capacity) override { return m_game.GetActors(out, capacity); }
    bool GetActor(uint32_t handle, SNavActor& out) override { return m_game.GetActor(handle, out); }
    int32_t GetActivePlayerCount() override { return m_game.GetActivePlayerCount(); }
    bool GetViewDirection(SVec3& out) override { return m_game.GetViewDirection(out); }
    bool GetMouseCastView(SMouseCastView& out) override
    {
        out = m_view;
        return true;
    }
    bool ShowsHealthBar(CEntity& entity) override { return m_game.ShowsHealthBar(entity); }
    bool IsLivingTarget(CEntity& entity) override { return m_game.IsLivingTarget(entity); }
    CGameNavWorld m_game;
    SMouseCastView m_view = {};
};

SMouseCastView LookingAt(const SVec3& point)
{
    return {320.0f, 240.0f, 0.0f, 0.0f, 640.0f, 480.0f,
            {100, 0, 0, 0, 0, 100, 0, 0, 50, 30, -300, 0, point.x - 25.0f, point.y - 15.0f, point.z + 150.0f, 1}};
}

class PlayerControlGameTest : public GameTest
{
  protected:
    void SetUp() override
    {
        GameTest::SetUp();
        ASSERT_TRUE(Frame());
        ASSERT_TRUE(Exec("loadmap demo_zone"));
        CGame& game = GetGameObject();
        game.ChangeActivatingHero(0, handle_str<0>("tavi"));
        m_pHero = game.CreateHero("tavi", 0);
        m_pMate = game.CreateHero("odo", 1);
        ASSERT_TRUE(m_pHero && m_pMate);
        m_pHero->TeleportTo({0.0f, -460.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
        m_pMate->TeleportTo({150.0f, -400.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
        m_pMate->SetAiControlled(true);
        ASSERT_TRUE(RunUntil(GameSeconds() + 0.3f));
    }
    // The pointer's messages reach the input's mouse and the window's.
    static void MouseMessage(uint32_t message, int32_t x, int32_t y)
    {
        Gap::Display::igWin32MouseInputDevice* input = GetInput().GetEngineInputManager()->getMouse();
        auto window = GetDisplay().GetWindow();
        Gap::Display::igWin32MouseInputDevice* local = window ? window->getMouse() : nullptr;
        if (input) input->handleMessage(message, 0, igMakePointParam(x, y));
        if (local && local != input) local->handleMessage(message, 0, igMakePointParam(x, y));
    }
    CActor* m_pHero = nullptr;
    CActor* m_pMate = nullptr;
};
} // namespace

TEST_F(PlayerControlGameTest, AClickOnOpenGroundWalksTheHeroThroughItsController)
{
    CInput& input = GetInput();
    ASSERT_TRUE(input.SetKeyboardPlayer(0));
    MouseMessage(Gap::Display::kMsgSetFocus, 0, 0);
    ASSERT_TRUE(Frame());
    ASSERT_EQ(input.GetMousePlayer(), 0);
    ASSERT_TRUE(GetProfileInfo().IsSignedIn(0) && GetProfileInfo().HasController(0));
    ASSERT_EQ(m_pHero->GetStatRecord()->GetControllingPlayer(true), 0);

    // The pointer over open ground 200 units north-east of the hero, through the game's
    // own navigation world (the headless camera draws no view to cast through).
    const SVec3 point = {140.0f, -320.0f, 0.0f};
    CPointedWorld world;
    world.m_view = LookingAt(point);
    SetNavWorld(&world);
    MouseMessage(Gap::Display::kMsgLButtonDown, 320, 240);
    ASSERT_TRUE(Frame());
    MouseMessage(Gap::Display::kMsgLButtonUp, 320, 240);
    ASSERT_TRUE(Frame());
    ASSERT_EQ(GetMouseCastResult().GetKind(), SMouseCastResult::kGround);
    SVec3 goal;
    ASSERT_TRUE(GetMouseCastResult().GetPosition(goal));
    const SActorMouseState& state = GetActorMouseState(*m_pHero);
    ASSERT_EQ(state.m_iState, SActorMouseState::kWalkToGoal);
    EXPECT_NEAR(state.m_vGoal.x, goal.x, 1.0f);
    EXPECT_NEAR(state.m_vGoal.y, goal.y, 1.0f);
    ASSERT_NE(GetWalkTargetIndicator(), nullptr);
    EXPECT_TRUE(GetWalkTargetIndicator()->IsActive());

    // Each frame MOVE_X and MOVE_Y of player 0's controller point the hero at the goal,
    // in the camera's frame, and the hero closes in.
    const float startDistance = std::hypot(goal.x - m_pHero->GetOrigin().x, goal.y - m_pHero->GetOrigin().y);
    for (int frame = 0; frame < 5; ++frame)
    {
        ASSERT_TRUE(Frame());
        ASSERT_EQ(state.m_iState, SActorMouseState::kWalkToGoal) << frame;
        IController* pad = input.GetController(0);
        const float x = pad->GetAxis(0), y = pad->GetAxis(1);
        SVec3 f, r, u;
        GetCamera().GetPosition(f, r, u);
        const float fx = f.z < -0.01f ? u.x : f.x, fy = f.z < -0.01f ? u.y : f.y;
        const float fl = std::hypot(fx, fy), rl = std::hypot(r.x, r.y);
        ASSERT_GT(fl * rl, 0.0f);
        const float wx = r.x / rl * x + fx / fl * y, wy = r.y / rl * x + fy / fl * y;
        const float tx = goal.x - m_pHero->GetOrigin().x, ty = goal.y - m_pHero->GetOrigin().y;
        const float dot = (wx * tx + wy * ty) / (std::hypot(wx, wy) * std::hypot(tx, ty) + 1e-6f);
        EXPECT_GT(dot, 0.95f) << frame;
        EXPECT_NEAR(std::hypot(x, y), 1.0f, 0.05f) << frame;
    }
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.5f));
    EXPECT_LT(std::hypot(goal.x - m_pHero->GetOrigin().x, goal.y - m_pHero->GetOrigin().y), startDistance);
    InstallGameNavWorld(true);
}

TEST_F(PlayerControlGameTest, AttackOnTheNullGamepadRevivesADownedHeroBesideTheFirstLivingOne)
{
    CGame& game = GetGameObject();
    game.SetCoopMode(true);
    Gap::Display::igInputDevice* pad = Gap::Display::igGetNullInputBackend().getPad(0);
    ASSERT_NE(pad, nullptr);
    GetInput().SetControllerCount(1);
    m_pHero->Kill();
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(m_pHero->IsDead());
    // The join timer was never started: the revive time has come.
    ASSERT_LE(game.GetPlayerFloat(0), GameSeconds());
    pad->setSignal(5, 1.0f); // A: ATTACK
    ASSERT_TRUE(Frame());
    pad->setSignal(5, 0.0f);
    ASSERT_TRUE(Frame());
    EXPECT_TRUE(m_pHero->IsAlive());
    EXPECT_FLOAT_EQ(m_pHero->GetHealth(), m_pHero->GetMaxHealth());
    EXPECT_NEAR(m_pHero->GetOrigin().x, m_pMate->GetOrigin().x, 40.0f);
    EXPECT_NEAR(m_pHero->GetOrigin().y, m_pMate->GetOrigin().y, 40.0f);

    // Downed again with the join timer running: ATTACK does nothing before it runs out.
    m_pHero->Kill();
    ASSERT_TRUE(Frame());
    game.PlayerJoinTimer(0);
    ASSERT_GT(game.GetPlayerFloat(0), GameSeconds() + 4.0f);
    pad->setSignal(5, 1.0f);
    ASSERT_TRUE(Frame());
    pad->setSignal(5, 0.0f);
    EXPECT_TRUE(m_pHero->IsDead());
    game.SetCoopMode(false);
}

// The pointer in the running game: over an enemy of the demo zone the game asks for its
// attack cursor, over open ground for the normal one; each is the data's cursor file.
TEST_F(PlayerControlGameTest, ThePointersCursorFollowsWhatItIsOver)
{
    CInput& input = GetInput();
    ASSERT_TRUE(input.SetKeyboardPlayer(0));
    MouseMessage(Gap::Display::kMsgSetFocus, 0, 0);
    MouseMessage(Gap::Display::kMsgMouseMove, 320, 240);
    ASSERT_TRUE(Frame());
    CActor* brute = AsActor(GetWorld()->FindEntityByName("marsh_brute_1"));
    ASSERT_NE(brute, nullptr);
    auto shown = []
    {
        const std::string file = os::GetCursorFileName(os::GetCursor());
        return file.substr(file.rfind('/') + 1);
    };
    const SVec3 at = brute->GetOrigin(), enemy = {at.x, at.y, at.z + 40.0f};
    CPointedWorld world;
    SetNavWorld(&world);
    const struct
    {
        const char* m_pszOver;
        SVec3 m_vPoint;
        const char* m_pszFile;
    } cases[] = {
        {"an enemy", enemy, "cursor_attack.cur"},
        {"open ground", {140.0f, -320.0f, 0.0f}, "cursor_normal.cur"},
        {"the enemy again", enemy, "cursor_attack.cur"},
    };
    for (const auto& c : cases)
    {
        world.m_view = LookingAt(c.m_vPoint);
        MouseMessage(Gap::Display::kMsgMouseMove, 320, 240);
        ASSERT_TRUE(Frame());
        ASSERT_TRUE(Frame());
        EXPECT_EQ(shown(), c.m_pszFile) << c.m_pszOver;
    }
    InstallGameNavWorld(true);
}
