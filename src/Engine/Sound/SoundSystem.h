// The sound system's interface: its life cycle, volumes and listener, sound ids by name from
// sound banks, 2D and 3D plays and the instances kept under handles. The game's own sound
// system (FModSoundSystem.h) plays through the sound library layer; a test may install its own.
#pragma once
#include <cstdint>

#include "core/MathUtils.h"

class CFileSetReadAhead;

class ISoundSystem
{
  public:
    virtual ~ISoundSystem() = default;

    // Life cycle: false when already initialised. LoadExtraBanks loads the extra voice bank
    // after an extra archive is mounted.
    virtual bool Init() { return false; }
    virtual bool LoadExtraBanks() { return true; }
    virtual void Shutdown() {}
    virtual bool IsEnabled() const { return false; }
    // The 3D listener: a position and a forward direction.
    virtual void SetListener(const SVec3&, const SVec3&) {}
    virtual void SetStoredFlag(bool) {}
    // The effects and music group volumes, 0 to 1.
    virtual void SetSfxVolume(float) {}
    virtual float GetSfxVolume() const { return 0.0f; }
    // The levels of an instance: a layered one's two stereo pairs, another's volume.
    virtual void AdjustInstance(int32_t, float, float) {}
    virtual void SetMusicVolume(float) {}
    virtual float GetMusicVolume() const { return 0.0f; }
    virtual float GetSoundLevel() const { return 0.0f; }
    // Per-frame step with the frame time; every second call lets ended instances go.
    virtual void UpdateInstances(int32_t, float) {}
    virtual void Update() {}
    virtual void SetMapFlag(bool) {}

    // Whether a loaded bank holds the sound of the name.
    virtual bool HasSound(const char* name) { return GetSoundId(name, 0, 0) >= 0; }
    // The sound id of a name (one more reference), -1 when none; the second argument is
    // not used, the third asks for the music group.
    virtual int32_t GetSoundId(const char* name, int32_t ignored, int32_t music) = 0;
    virtual const char* GetSoundName(int32_t) const { return nullptr; }
    // Drops a reference; the last one forgets the sound.
    virtual bool ReleaseSound(int32_t) { return false; }
    // Forgets every sound and instance; banks stay.
    virtual void ResetAll(bool) {}
    // The zone's music and voice banks in the two zone slots.
    virtual bool LoadZoneBank(const char*) { return false; }
    // Loads and unloads a sound bank by name (a character's banks).
    virtual bool LoadBank(const char*) { return false; }
    virtual bool UnloadBank(const char*) { return false; }
    // The zone load's read-ahead of character banks: bank folders are read by the sound
    // layer itself, so nothing is queued; IsSoundKnown says whether the name has its id.
    virtual bool QueueSoundReadAhead(CFileSetReadAhead&, const char*) { return false; }
    virtual bool IsSoundKnown(const char*) const { return false; }

    // Instance plays: a handle, -1 when nothing was kept. The f32 after the volume has no
    // effect on any play.
    virtual int32_t Play(int32_t) { return -1; }
    virtual int32_t PlayAt(int32_t, const SVec3&, float, float, float, float, bool) { return -1; }
    virtual int32_t PlayAtLimited(int32_t, const SVec3&, float, float, float, float, bool) { return -1; }
    // Starts the id as the music track in place of the one that plays; its instance.
    virtual int32_t SetMusicState(int32_t, bool) { return -1; }
    // Fire-and-forget plays: the 2D ones answer true when skipped at volume 0.
    virtual bool PlaySfx2D(int32_t) { return false; }
    virtual void Play3D(int32_t id, const SVec3& position, float volume, float ignored, float maxDistance,
                        float minDistance) = 0;
    virtual bool PlayMusic2D(int32_t) { return false; }
    // Whether the id's sound is streamed (its plays are kept with PlayAt).
    virtual bool IsStreamed(int32_t) { return false; }
    virtual bool IsPlaying(int32_t) { return false; }
    virtual bool Reserved29() { return false; }
    virtual bool IsChannelMix(int32_t) { return false; }
    virtual bool Reserved31() { return true; }
    // Moves a playing instance's sound; true when the instance exists.
    virtual bool SetInstancePosition(int32_t, const SVec3&) { return false; }
    virtual void StopInstance(int32_t) {}
    virtual void StopAll(bool) {}
    // Fades sound effects and music out over the seconds (0: at once) and stops everything.
    virtual void FadeOutAll(float) {}
    virtual int32_t GetInstanceCount() const { return 0; }
    virtual void OnMenuUpdate(bool) {}
    virtual void SetPrintSoundNames(bool) {}
    virtual bool GetPrintSoundNames() const { return false; }
    virtual void SetPrintSoundLoads(bool) {}
    virtual bool PlayMusicByName(const char*) { return true; }
    // The music sound id; the flag it was started with.
    virtual int32_t GetMusicState(bool& flag) const
    {
        flag = false;
        return -1;
    }
    virtual void OnZoneChange(int32_t) {}
    virtual void SetDebugLevel(int32_t) {}
    virtual void Reserved48() {}
};

// The installed sound system, or the game's own.
ISoundSystem* GetSoundSystem();
// Installs the sound system (null restores the game's own).
void SetSoundSystem(ISoundSystem* system);
// The game's own sound system, how many limited instances live (at most
// kMaxLimitedSoundInstances; a start beyond them is refused with -1), and the name of a
// sound id it gave out (null for none).
constexpr int32_t kMaxLimitedSoundInstances = 25;
ISoundSystem* GetDefaultSoundSystem();
int32_t CountLimitedSoundInstances();
const char* GetDefaultSoundName(int32_t id);
