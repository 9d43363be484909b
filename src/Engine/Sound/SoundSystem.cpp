// The sound system accessor with its null sound system.
#include "Engine/Sound/SoundSystem.h"
#include "Engine/Sound/GameSound.h"

namespace
{
// Knows no sound, but keeps the limited instances it is asked for, at most
// kMaxLimitedSoundInstances at a time, so that their starts and stops can be followed.
class CNullSoundSystem final : public ISoundSystem
{
  public:
    CNullSoundSystem()
    {
        for (int32_t& id : m_aiLimited)
            id = -1;
    }
    int32_t GetSoundId(const char*, int32_t, int32_t) override { return -1; }
    void Play3D(int32_t, const SVec3&, float, float, float, float) override {}
    int32_t PlayAtLimited(int32_t id, const SVec3&, float, float, float, float, bool) override
    {
        if (id < 0) return -1;
        for (int32_t i = 0; i < kMaxLimitedSoundInstances; ++i)
            if (m_aiLimited[i] < 0)
            {
                m_aiLimited[i] = id;
                return i;
            }
        return -1;
    }
    void StopInstance(int32_t instance) override
    {
        if (instance >= 0 && instance < kMaxLimitedSoundInstances) m_aiLimited[instance] = -1;
    }
    int32_t CountLimited() const
    {
        int32_t n = 0;
        for (int32_t id : m_aiLimited)
            n += id >= 0;
        return n;
    }

  private:
    int32_t m_aiLimited[kMaxLimitedSoundInstances];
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

ISoundSystem* GetNullSoundSystem()
{
    return &g_nullSound;
}

int32_t CountNullSoundLimitedInstances()
{
    return g_nullSound.CountLimited();
}

CGameSound& GetGameSound()
{
    static CGameSound s_gameSound;
    return s_gameSound;
}
