// The game's music and entity sounds: their per-frame update while the game is paused.
#pragma once

#include <cstdint>

#include "Engine/Sound/SoundSystem.h"
#include "quib/string.h"

class CGameSound
{
  public:
    // Ends the entity sounds whose time is up or whose entity is gone; repeats the
    // one-shots of the manual loops.
    void Update();
    // The zone's music; only noted until music plays.
    void PlayMusic(const char* name) { m_music.assign(name ? name : ""); }
    void StopMusic() { m_music.assign(""); }
    void StopAll();
    // Entity sounds, kept by entity handle and sound id (at most kMaxEntitySounds): a start
    // plays the sound lasting at the entity (or, with a manual loop timer above 0, as a
    // one-shot repeated at that interval) until the game time + the timeout; a start or an
    // extend of a running one only moves its end; a stop ends it at once.
    static constexpr int32_t kMaxEntitySounds = 15;
    void StartEntitySound(uint32_t entity, int32_t id, float timeout, float manualTimer);
    void ExtendEntitySound(uint32_t entity, int32_t id, float timeout);
    void StopEntitySound(uint32_t entity, int32_t id);
    bool IsEntitySoundPlaying(uint32_t entity, int32_t id) const;
    float GetEntitySoundEnd(uint32_t entity, int32_t id) const;
    int32_t CountEntitySounds() const;
    void PauseMusic(bool) {}
    // A script's music override: a cue starts it at the volume, none (null) stops it and
    // the zone's music is back. Only noted until music plays.
    void SetMusic(const char* cue, float volume)
    {
        m_override.assign(cue ? cue : "");
        m_fOverrideVolume = cue ? volume : 0.0f;
    }
    const char* GetMusicOverride() const { return m_override.c_str(); }
    bool HasMusicOverride() const { return !m_override.empty(); }
    float GetMusicOverrideVolume() const { return m_fOverrideVolume; }
    const char* GetMusic() const { return m_music.c_str(); }
    // An entity's voice line: the sound id at the entity with its priority (1 normal to 3
    // highest). Until entity sounds play, the latest request and a count are kept.
    // TODO(Engine/Sound): play the line at the entity, a higher priority cutting a lower.
    void PlayEntitySound(int32_t id, uint32_t entity, int32_t priority)
    {
        m_iLastEntitySound = id;
        m_uLastEntity = entity;
        m_iLastPriority = priority;
        ++m_iEntitySounds;
    }
    int32_t GetLastEntitySound() const { return m_iLastEntitySound; }
    uint32_t GetLastSoundEntity() const { return m_uLastEntity; }
    int32_t GetLastSoundPriority() const { return m_iLastPriority; }
    int32_t GetEntitySoundCount() const { return m_iEntitySounds; }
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
    struct SEntitySound
    {
        uint32_t m_uEntity = 0;
        int32_t m_iId = -1;
        int32_t m_iInstance = -1;
        float m_fEnd = 0.0f;
        float m_fInterval = 0.0f;
        float m_fNextShot = 0.0f;
    };
    SEntitySound* FindEntitySound(uint32_t entity, int32_t id);
    const SEntitySound* FindEntitySound(uint32_t entity, int32_t id) const;
    void EndEntitySound(SEntitySound& sound);
    SEntitySound m_aEntitySounds[kMaxEntitySounds];
    quib::string_vs<128> m_music;
    quib::string_vs<128> m_override;
    float m_fOverrideVolume = 0.0f;
    int32_t m_iLastEntitySound = -1;
    uint32_t m_uLastEntity = 0;
    int32_t m_iLastPriority = 0;
    int32_t m_iEntitySounds = 0;
};

CGameSound& GetGameSound();
