// The published game object pointer and the null game used before one exists.
#include "game/session/Game.h"

namespace
{
class CNullGame final : public IGame
{
  public:
    float GetGameTime() override { return 0.0f; }
    float GetFrameTime() override { return 0.0f; }
    bool IsMapLoading() override { return false; }
};

CNullGame g_nullGame;
IGame* g_pGame = nullptr;
} // namespace

IGame* GetGame()
{
    return g_pGame ? g_pGame : &g_nullGame;
}

void PublishGame(IGame* game)
{
    g_pGame = game;
}

float GetGameTime()
{
    return GetGame()->GetGameTime();
}
