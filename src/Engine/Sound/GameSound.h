// The game-level sound layer over the sound system: the zone's music with its calm and combat
// layers and the cue sounds between them, a script's override track, one actor voice at a
// time, the lasting or repeating sounds of entities and the two team-combo voices. The
// debounce keeps one sound from starting twice within 0.12 s.
#pragma once

#include <cstdint>

#include "Engine/Sound/SoundSystem.h"
#include "quib/map.h"

// An entity sound: ordered by entity handle, then sound id; the rest rides along.
class CEntSoundKey
{
  public:
    int32_t m_iEntity = 0;
    int32_t m_iSound = -1;
    mutable int32_t m_iInstance = 0;   // the held instance; 0 for a repeating sound
    mutable float m_fInterval = 0.0f;  // seconds between repeats; 0 or less for a held sound
    mutable float m_fNextPlay = -1.0f; // game time of the next repeat; -1 for a held sound
    bool operator<(const CEntSoundKey& other) const
    {
        return m_iEntity != other.m_iEntity ? m_iEntity < other.m_iEntity : m_iSound < other.m_iSound;
    }
};

// The one voice that may play at a time, and the request waiting for it.
struct SVoiceSlot
{
    int32_t m_iSound = -1;
    int32_t m_iPriority = -1;
    int32_t m_iInstance = -1;
    float m_fFade = 0.0f;
    int32_t m_iPendingEntity = 0;
    int32_t m_iPendingSound = -1;
    int32_t m_iPendingPriority = -1;
    float m_fResetTime = 0.0f;
    uint8_t m_uFlags = 0; // bit 0 fading out, bit 1 enabled
};

class IGameSound
{
  public:
    virtual void Init() = 0;
    virtual void StopAll() = 0;
    virtual void StopMusic() = 0;
    virtual bool PlayMusicCue(const char* name) = 0;
    virtual bool PlayMusic(const char* name) = 0;
    virtual bool SetMusic(const char* name, float seconds) = 0;
    virtual bool StartMusic(bool flag) = 0;
    virtual void UpdateEntityFxPositions() = 0;
    virtual void UpdateMusicIntensity() = 0;
    virtual void Update() = 0;
    virtual void PlayCue(int32_t index, float ignored) = 0;
    virtual void PlayEntitySound(uint32_t entity, int32_t id, int32_t priority) = 0;
    virtual void StopCurrent() = 0;
    virtual int32_t GetCurrentVoice() const = 0;
    virtual bool StartEntitySound(uint32_t entity, int32_t id, float seconds, float interval) = 0;
    virtual bool ExtendEntitySound(uint32_t entity, int32_t id, float seconds) = 0;
    virtual bool StopEntitySound(uint32_t entity, int32_t id) = 0;
    virtual void VisitEntitySounds() = 0;

  protected:
    ~IGameSound() = default;
};

class CGameSound final : public IGameSound
{
  public:
    // Music states.
    enum : uint32_t
    {
        kStateNone = 0,
        kStateCalm = 2,
        kStateCombat = 3,
        kStateOverride = 4
    };
    static constexpr int32_t kMaxEntitySounds = 15;
    static constexpr float kTransitionSeconds = 2.0f;

    void Init() override;
    void StopAll() override;
    void StopMusic() override;
    bool PlayMusicCue(const char* name) override;
    bool PlayMusic(const char* name) override;
    bool SetMusic(const char* name, float seconds) override;
    bool StartMusic(bool flag) override;
    void UpdateEntityFxPositions() override;
    void UpdateMusicIntensity() override;
    void Update() override;
    void PlayCue(int32_t index, float ignored) override;
    void PlayEntitySound(uint32_t entity, int32_t id, int32_t priority) override;
    void StopCurrent() override;
    int32_t GetCurrentVoice() const override { return m_voice.m_iSound; }
    bool StartEntitySound(uint32_t entity, int32_t id, float seconds, float interval) override;
    bool ExtendEntitySound(uint32_t entity, int32_t id, float seconds) override;
    bool StopEntitySound(uint32_t entity, int32_t id) override;
    void VisitEntitySounds() override;

    // Queries of the debug screen, the status line and tests.
    uint32_t GetMusicState() const { return m_uState; }
    uint32_t GetMusicTarget() const { return m_uTarget; }
    int32_t GetMusicInstance() const { return m_iMusicInstance; }
    int32_t GetOverrideTrack() const { return m_iOverride; }
    int32_t GetCalmCombatTrack() const { return m_iCalmCombat; }
    int32_t GetAmbientTrack() const { return m_iAmbient; }
    bool IsTransitionRunning() const { return (m_uFlags & kTransitionRunning) != 0; }
    bool IsMusicEnabled() const { return (m_uFlags & kMusicEnabled) != 0; }
    const SVoiceSlot& GetVoiceSlot() const { return m_voice; }
    bool IsEntitySoundPlaying(uint32_t entity, int32_t id) const;
    float GetEntitySoundEnd(uint32_t entity, int32_t id) const;
    int32_t CountEntitySounds() const { return m_entitySounds.size(); }
    // The voice requests taken so far and the latest one, waiting or played.
    int32_t GetEntitySoundCount() const { return m_iVoiceRequests; }
    int32_t GetLastEntitySound() const { return m_iLastVoice; }
    uint32_t GetLastSoundEntity() const { return m_uLastVoiceEntity; }
    int32_t GetLastSoundPriority() const { return m_iLastVoicePriority; }

  private:
    enum : uint8_t
    {
        kMusicStarted = 1u << 0,
        kTransitionRunning = 1u << 1,
        kMusicEnabled = 1u << 2,
        kOverrideWaiting = 1u << 3
    };
    enum : uint8_t
    {
        kVoiceFading = 1u << 0,
        kVoiceEnabled = 1u << 1
    };
    void StartTransition(uint32_t target, float seconds);
    void StartMusicTransition(bool combat);
    void ApplyMusicFade();
    void UpdateVoice();
    void ResetVoice();
    void StartVoice(uint32_t entity, int32_t id, int32_t priority);
    void UpdateEntitySounds();
    void ReleaseHeld(int32_t& id);

    SVoiceSlot m_voice;
    int32_t m_iCalmCombat = -1;
    int32_t m_iAmbient = -1;
    int32_t m_iOverride = -1;
    int32_t m_iCueIn = -1;
    int32_t m_iCueOut = -1;
    int32_t m_iMusicInstance = -1;
    uint32_t m_uState = kStateNone;
    uint32_t m_uTarget = kStateNone;
    uint8_t m_uFlags = 0;
    float m_fNextCheck = 0.0f;
    float m_fCalmTimer = 0.0f;
    float m_fTransitionEnd = 0.0f;
    float m_fTransitionLength = 0.0f;
    quib::map_vs<CEntSoundKey, float, kMaxEntitySounds> m_entitySounds;
    int32_t m_iVoiceRequests = 0;
    int32_t m_iLastVoice = -1;
    uint32_t m_uLastVoiceEntity = 0;
    int32_t m_iLastVoicePriority = 0;
};

CGameSound& GetGameSound();

class ISoundDebounce
{
  public:
    virtual bool MayPlay(int32_t id) = 0;

  protected:
    ~ISoundDebounce() = default;
};

class CSoundDebounce final : public ISoundDebounce
{
  public:
    static constexpr int32_t kEntries = 32;
    static constexpr float kWindow = 0.12f;
    // False when the id started less than 0.12 game seconds ago; a start that finds every
    // entry taken within the window is allowed and not remembered.
    bool MayPlay(int32_t id) override;
    void Reset();

  private:
    int32_t m_aiIds[kEntries] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                 -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    float m_afTimes[kEntries] = {};
};

CSoundDebounce& GetSoundDebounce();
