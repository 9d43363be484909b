// The game's music and entity sounds: their per-frame update while the game is paused.
#pragma once

#include "quib/string.h"

class CGameSound
{
  public:
    void Update() {}
    // The zone's music; only noted until music plays.
    void PlayMusic(const char* name) { m_music.assign(name ? name : ""); }
    void StopMusic() { m_music.assign(""); }
    void StopAll() {}
    void PauseMusic(bool) {}
    const char* GetMusic() const { return m_music.c_str(); }

  private:
    quib::string_vs<128> m_music;
};

CGameSound& GetGameSound();
