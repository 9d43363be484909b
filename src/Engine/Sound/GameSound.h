// The game's music and entity sounds: their per-frame update while the game is paused.
#pragma once

#include "Engine/Sound/SoundSystem.h"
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
    // One of the two team-combo voice cues (0 ordinary, 1 during a team special attack);
    // the pitch offset is handed on and changes nothing.
    void PlayCue(int32_t cue, float pitchOffset)
    {
        if (cue < 0 || cue > 1) return;
        static const char* const kCues[2] = {"common/game/combo_vo1", "common/game/s_combo_vo1"};
        ISoundSystem* sound = GetSoundSystem();
        if (!sound) return;
        const int32_t id = sound->GetSoundId(kCues[cue], 0, 0);
        if (id >= 0) sound->Play3D(id, {0.0f, 0.0f, 0.0f}, 1.0f, pitchOffset, 1300.0f, 150.0f);
    }

  private:
    quib::string_vs<128> m_music;
};

CGameSound& GetGameSound();
