// The sixteen user-interface sounds: clicks, page flips, accept and delete, the statistics
// jingles and four ambient loops kept on the music channel, with a short repeat guard.
#include "Engine/Sound/SoundSystem.h"
#include "ui/menus/MenuMgr.h"

namespace
{
struct SUISoundRow
{
    const char* m_pszName;
    // An ambient row plays on the music channel, and its instance is tracked so that it can be
    // stopped.
    bool m_bAmbient;
};
// The row position is the number passed to PlayUISound, so rows must not be moved: the review
// gallery plays 6 on accept and 7 on a locked row. Rows 4 and 7 share a sound, but the repeat
// guard compares rows, so one right after the other still plays.
constexpr SUISoundRow kRows[CMenuMgr::kUISounds] = {
    {"menu/menu_flip", false},
    {"menu/menu_flip_med", false},
    {"menu/menu_flip_main", false},
    {"menu/main_flip_out", false},
    {"menu/menu_select", false},
    {"menu/menu_delete", false},
    {"menu/menu_accept", false},
    {"menu/menu_select", false},
    {"menu/stat_won", false},
    {"menu/stat_record", false},
    {"menu/stat_award", false},
    {"menu/stat_count", false},
    {"common/menus/music/trivia", true},
    {"menu/menu_amb", true},
    {"menu/menu_amb_nomusic", true},
    {"statscreen/amb", true},
};
// The same row again within this much menu time plays nothing.
constexpr float kRepeatGuard = 0.06f;
// The first load requests an id for every row; later loads do so only for sounds the system
// reports as present.
bool g_bFirstLoadDone = false;
} // namespace

const char* CMenuMgr::GetUISoundName(int32_t row)
{
    return row >= 0 && row < kUISounds ? kRows[row].m_pszName : "";
}

bool CMenuMgr::IsAmbientUISound(int32_t row)
{
    return row >= 0 && row < kUISounds && kRows[row].m_bAmbient;
}

void CMenuMgr::LoadUISounds()
{
    if (!(m_uFlagsA & kSoundsLoaded))
    {
        ISoundSystem* sound = GetSoundSystem();
        for (int32_t row = 0; row < kUISounds && sound; ++row)
            if (sound->HasSound(kRows[row].m_pszName) || !g_bFirstLoadDone)
                m_aiUISoundIds[row] =
                    sound->GetSoundId(kRows[row].m_pszName, kRows[row].m_bAmbient, kRows[row].m_bAmbient);
        m_uFlagsA |= kSoundsLoaded;
    }
    g_bFirstLoadDone = true;
}

void CMenuMgr::ReleaseUISounds()
{
    if (!(m_uFlagsA & kSoundsLoaded)) return;
    ISoundSystem* sound = GetSoundSystem();
    // An id is reset only when its release succeeds; otherwise it is kept.
    for (int32_t& id : m_aiUISoundIds)
        if (sound && id >= 0 && sound->ReleaseSound(id)) id = -1;
    m_uFlagsA &= uint8_t(~kSoundsLoaded);
    m_iAmbientSound = -1;
}

// Returns -1 when nothing was played because of the range or the guard. Sounds are loaded on first
// use.
int32_t CMenuMgr::PlayUISound(int32_t row)
{
    if (row < 0 || row >= kUISounds) return -1;
    if (!(m_uFlagsA & kSoundsLoaded)) LoadUISounds();
    const bool ambient = kRows[row].m_bAmbient;
    // The previous loop is stopped first, so at most one ambient instance is tracked.
    if (ambient && m_iAmbientSound != -1)
    {
        if (ISoundSystem* sound = GetSoundSystem()) sound->StopInstance(m_iAmbientSound);
        m_iAmbientSound = -1;
    }
    // After a play at 1.00, the same row at 1.05 is dropped and at 1.07 it plays. Another row
    // always passes.
    if (row == m_iLastUISound && !(m_fMenuTime - m_fLastUISoundTime > kRepeatGuard)) return -1;
    const int32_t result = PlayUISoundId(m_aiUISoundIds[row], ambient);
    if (ambient && result != -1) m_iAmbientSound = result;
    m_iLastUISound = row;
    m_fLastUISoundTime = m_fMenuTime;
    ++m_iUISounds;
    return result;
}

// Bypasses the repeat guard and the play counter.
bool CMenuMgr::PlaySoundByName(const char* name)
{
    ISoundSystem* sound = GetSoundSystem();
    return sound && sound->PlaySfx2D(sound->GetSoundId(name, 0, 0));
}

// The result depends on the channel: for music it is what SetMusicState returns, kept as the
// ambient instance; for effects it is just 1 or 0.
int32_t CMenuMgr::PlayUISoundId(int32_t soundId, bool asMusic)
{
    ISoundSystem* sound = GetSoundSystem();
    if (!sound) return -1;
    if (asMusic) return sound->SetMusicState(soundId, true);
    return sound->PlaySfx2D(soundId) ? 1 : 0;
}

void CMenuMgr::StopAmbientSound()
{
    if (m_iAmbientSound == -1) return;
    if (ISoundSystem* sound = GetSoundSystem()) sound->StopInstance(m_iAmbientSound);
    m_iAmbientSound = -1;
}

bool CMenuMgr::IsAmbientSoundPlaying() const
{
    if (m_iAmbientSound == -1) return false;
    ISoundSystem* sound = GetSoundSystem();
    // An instance can be tracked and yet no longer play, so the sound system is asked.
    return sound && sound->IsPlaying(m_iAmbientSound);
}

int32_t CMenuMgr::GetAmbientSound() const
{
    return m_iAmbientSound;
}
