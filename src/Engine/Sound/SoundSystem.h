// The sound system's interface: sound ids by name and 3D playback as entities use it,
// and the lifecycle, per-frame step and fades the application shell calls. The game's own
// sound system plays through the sound library layer (fmodex); a test may install its own.
#pragma once
#include <cstdint>

#include "core/MathUtils.h"

class CFileSetReadAhead;

class ISoundSystem
{
  public:
    virtual ~ISoundSystem() = default;
    // The sound id of a name, -1 when none.
    virtual int32_t GetSoundId(const char* name, int32_t loop, int32_t reserved) = 0;
    // Queues for reading ahead the file that GetSoundId of the name would read now (a
    // character sound's bank, tried once per run); false when nothing was queued.
    virtual bool QueueSoundReadAhead(CFileSetReadAhead&, const char*) { return false; }
    // Whether the name has its id already, so that GetSoundId of it reads nothing.
    virtual bool IsSoundKnown(const char*) const { return false; }
    // Whether a loaded bank holds the sound of the name.
    virtual bool HasSound(const char* name) { return GetSoundId(name, 0, 0) >= 0; }
    // Plays the sound in 3D on the effects group; the start value is not used.
    virtual void Play3D(int32_t id, const SVec3& position, float volume, float startValue, float maxDistance,
                        float minDistance) = 0;
    // Plays the sound in 3D (the flag as the sound record asks, see UsesPlayAt).
    virtual void PlayAt(int32_t, const SVec3&, float, float, float, float, bool) {}
    // Plays a looping sound in 3D; the instance, -1 when none was started.
    virtual int32_t PlayAtLimited(int32_t, const SVec3&, float, float, float, float, bool) { return -1; }
    // Starts the id as the music track in place of the one that plays; its instance.
    virtual int32_t PlayMusic(int32_t, bool) { return -1; }
    // Plays the sound without position on the effects group.
    virtual void PlaySfx2D(int32_t) {}
    // The flag of the id's sound record that selects PlayAt over Play3D.
    virtual bool UsesPlayAt(int32_t) { return false; }
    virtual void MoveInstance(int32_t, const SVec3&) {}
    virtual void StopInstance(int32_t) {}
    // Whether the instance still plays.
    virtual bool IsPlaying(int32_t) { return false; }
    // Hands a playing instance a new position; the sound does not follow it (no effect).
    virtual void SetInstancePosition(int32_t, const SVec3&) {}
    // A surface material's hit sound (by material id, the first byte of a surface
    // record) for the damage type at a position, and its companion, the material's hit
    // effect facing a direction.
    virtual void PlayMaterialHitSound(uint8_t, uint32_t, const SVec3&) {}
    virtual void PlayMaterialHitEffect(uint8_t, uint32_t, const SVec3&, const SVec3&) {}
    // Footsteps by the surface material under a foot: the material's step sound at a
    // position with a volume and audible distance, its step effect facing a direction, and
    // the splash of a foot in water.
    virtual void PlayFootstepSound(uint8_t, const SVec3&, float, float) {}
    virtual void PlayFootstepEffect(uint8_t, const SVec3&, const SVec3&) {}
    virtual void PlayLiquidHitSound(const SVec3&, float, float) {}
    // The single fallback hit sound at a position with a volume and audible distance.
    virtual void PlayDefaultHitSound(const SVec3&, float, float) {}
    // The debounce: false when the id played less than 0.12 s ago.
    virtual bool DebounceAllows(int32_t) { return true; }

    // Loads and unloads a sound bank by name (a character's voice banks).
    virtual bool LoadBank(const char*) { return false; }
    virtual void UnloadBank(const char*) {}

    virtual void Init(int32_t) {}
    virtual void Shutdown() {}
    // Per-frame step with the frame time.
    virtual void Tick(int32_t, float) {}
    // Fades sound effects and music out over the seconds (0: at once).
    virtual void FadeOutAll(float) {}
    virtual void SetPrintLoads(bool) {}
    virtual void SetPrintNames(bool) {}
    // The effects and music group volumes, 0 to 1.
    virtual void SetEffectsVolume(float) {}
    virtual void SetMusicVolume(float) {}
};

// The installed sound system, or the game's own.
ISoundSystem* GetSoundSystem();
// Installs the sound system (null restores the game's own).
void SetSoundSystem(ISoundSystem* system);
// The game's own sound system, how many limited instances it keeps playing (at most
// kMaxLimitedSoundInstances; a start beyond them is refused with -1), and the name of a
// sound id it gave out (null for none).
constexpr int32_t kMaxLimitedSoundInstances = 25;
ISoundSystem* GetDefaultSoundSystem();
int32_t CountLimitedSoundInstances();
const char* GetDefaultSoundName(int32_t id);
