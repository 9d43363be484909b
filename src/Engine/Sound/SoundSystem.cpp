// The sound system accessor with its null sound system.
#include "Engine/Sound/SoundSystem.h"
#include "Engine/Sound/GameSound.h"

namespace
{
class CNullSoundSystem final : public ISoundSystem
{
  public:
    int32_t GetSoundId(const char*, int32_t, int32_t) override { return -1; }
    void Play3D(int32_t, const SVec3&, float, float, float, float) override {}
};

CNullSoundSystem g_nullSound;
ISoundSystem* g_pSound = nullptr;
} // namespace

ISoundSystem* GetSoundSystem()
{
    return g_pSound ? g_pSound : &g_nullSound;
}

void SetSoundSystem(ISoundSystem* system)
{
    g_pSound = system;
}

CGameSound& GetGameSound()
{
    static CGameSound s_gameSound;
    return s_gameSound;
}
