// The game object's interface as entity code sees it: game time, frame time and whether a
// zone is loading. The game object publishes itself at construction; until then (and in
// tests that install nothing) a null game answers time 0 and no zone loading.
#pragma once
#include <cstdint>

class IGame
{
  public:
    virtual ~IGame() = default;
    // Game time in seconds.
    virtual float GetGameTime() = 0;
    // The current frame's time step in seconds.
    virtual float GetFrameTime() = 0;
    // True while a zone load is in progress.
    virtual bool IsMapLoading() = 0;
};

// The published game object, or the null game when none is published.
IGame* GetGame();
// Publishes the game object (null withdraws it); the game object calls it when it is
// built and destroyed.
void PublishGame(IGame* game);

// GetGame()->GetGameTime(), the form entity code uses.
float GetGameTime();
