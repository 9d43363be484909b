// The game's music and entity sounds: their per-frame update while the game is paused.
#pragma once

class CGameSound
{
  public:
    void Update() {}
};

CGameSound& GetGameSound();
