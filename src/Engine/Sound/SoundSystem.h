// The sound system's interface as entities use it: sound ids by name and 3D playback.
// Until the sound system exists a null one knows no sound; a test may install its own.
#pragma once
#include <cstdint>

#include "core/MathUtils.h"

class ISoundSystem
{
  public:
    virtual ~ISoundSystem() = default;
    // The sound id of a name, -1 when none.
    virtual int32_t GetSoundId(const char* name, int32_t loop, int32_t reserved) = 0;
    // Plays the sound in 3D on the effects group; the start value is not used.
    virtual void Play3D(int32_t id, const SVec3& position, float volume, float startValue, float maxDistance,
                        float minDistance) = 0;
};

// The installed sound system, or the null one.
ISoundSystem* GetSoundSystem();
// Installs the sound system (null restores the null one).
void SetSoundSystem(ISoundSystem* system);
