// Created sounds (their info files, library sounds and sub-sound choice) and the sound
// system's plays: fire-and-forget plays, instances under handles, the current music and the
// timed fade-out.
#include "Engine/Sound/FModSoundSystem.h"

#include <cstdio>
#include <cstring>

#include "core/Clock.h"
#include "core/Random.h"
#include "core/Report.h"
#include "fmodex/Fmod.h"
#include "gap/File.h"
#include "gap/Thread.h"
#include "os/Os.h"

namespace
{
// Process-wide: live limited instances and the last two channel-mix levels.
int32_t g_iLimited = 0;
// The last levels given to AdjustInstance, shared by all instances, so that a call with b of -1
// can repeat them.
float g_fMixA = 1.0f;
float g_fMixB = 1.0f;

constexpr size_t kInfoHeaderSize = 13;
constexpr size_t kRecordSize = 6;
// 10 milliseconds between two steps of FadeOutAll.
constexpr int64_t kFadeStepNanoseconds = 10'000'000;

// Reads two bytes with the low one first, on any processor and at any alignment: 0x2C, 0x01 gives
// 44 + 256 = 300.
uint32_t U16(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8;
}

FMOD_VECTOR ToFmod(const SVec3& v)
{
    return {v.x, v.y, v.z};
}
} // namespace

// ---------------------------------------------------------------------------------
// CSound

// Every offset and size is checked against the file's length: the walk stops at a record
// of size 0 or one that does not fit, and reads at most kMaxRecords records. A short file
// or another magic changes nothing.
bool CSound::ReadInfoBytes(const uint8_t* data, size_t size)
{
    if (!data || size < kInfoHeaderSize || size > kMaxInfoSize || std::memcmp(data, "0SIS", 4) != 0)
        return false;
    // A zero byte leaves the type as it was, and a sound of type 1 counts as one sub-sound
    // whatever the file says.
    if (data[11]) m_uType = data[11];
    m_uSubSounds = m_uType == 1 ? 1u : U16(data + 8);
    if (data[10]) m_b3D = true;
    if (m_uSubSounds > 1 && m_uType == 0)
    {
        m_bMulti = true;
        m_uSelectionMode = data[12];
    }
    size_t at = U16(data + 4);
    for (int32_t i = 0; i < kMaxRecords; ++i)
    {
        // The first test protects the second: with at beyond size, the unsigned difference would
        // wrap to a huge number. In a 25-byte file with records of 6 bytes from offset 13, those
        // at 13 and 19 are read, and at 25 nothing is left.
        if (at > size || size - at < kRecordSize) break;
        m_abLoop[i] = data[at + 5] != 0;
        // One record that asks for streaming is enough for the whole sound. Both flags are taken
        // before the size check, so the last record counts too.
        m_bStream = m_bStream || data[at + 4] != 0;
        // A record of a size that cannot hold it, or that runs past the end, is the last.
        const size_t recordSize = U16(data + at);
        if (recordSize < kRecordSize || recordSize > size - at) break;
        at += recordSize;
    }
    return true;
}

void CSound::ReadInfo(const char* path)
{
    if (!path) return;
    char info[256];
    // A path too long for the buffer is not cut: a cut name could name another file.
    if (std::snprintf(info, sizeof(info), "%s", path) >= int(sizeof(info))) return;
    char* dot = std::strrchr(info, '.');
    if (!dot) return;
    // The part before the dot, the four characters of the new extension and the terminator must
    // fit.
    if (size_t(dot - info) + 4 >= sizeof(info)) return;
    std::strcpy(dot, ".sis");
    // Info files are loose files of the sound tree, read by the sound code itself (as the
    // layer reads the sound files): no archive is asked for them.
    Gap::Core::igFile* file = GetSoundFileObject();
    if (!file) return;
    // A regular file only, read without blocking; one byte more than an info file may hold
    // tells a file that is too large.
    const char* disk = file->setFileName(info);
    uint8_t bytes[kMaxInfoSize + 1];
    size_t got = 0;
    const os::EUserFile read = os::ReadUserFile(disk, bytes, kMaxInfoSize, got);
    // A sound need not have an info file, so a missing one is not reported.
    if (read == os::EUserFile::kMissing) return;
    if (read == os::EUserFile::kTooLarge)
    {
        ReportError("sound info file \"%s\" is larger than %u bytes", info, unsigned(kMaxInfoSize));
        return;
    }
    if (read != os::EUserFile::kOk)
    {
        ReportError("sound info file \"%s\" %s; the sound plays with its defaults", info,
                    os::DescribeUserFile(read));
        return;
    }
    if (!ReadInfoBytes(bytes, got))
        ReportError("sound info file \"%s\" is damaged (%u bytes, no info header); the sound plays with its "
                    "defaults",
                    info, unsigned(got));
}

// Depends on the fields ReadInfo fills, so it is called after it. Looping follows the first record
// only, while streaming may come from any record.
uint32_t CSound::GetMode() const
{
    uint32_t mode = 0;
    if (m_bStream) mode |= FMOD_CREATESTREAM;
    if (m_abLoop[0]) mode |= FMOD_LOOP_NORMAL;
    if (m_uType == 1) mode |= FMOD_SOFTWARE;
    if (m_b3D) mode |= FMOD_3D;
    return mode;
}

bool CSound::Load(const char* path)
{
    if (!mFMOD || !path) return false;
    // Must come first: it sets the flags GetMode turns into the creation mode. Trouble with the
    // info file does not stop the load.
    ReadInfo(path);
    Gap::Core::igFile* file = GetSoundFileObject();
    if (!file) return false;
    // ReadInfo put the info file's name into the same shared file object, so the sound's own name
    // is set after it.
    const char* name = file->setFileName(path);
    FMOD_CREATESOUNDEXINFO info;
    std::memset(&info, 0, sizeof(info));
    // FMOD checks this size to tell which layout of the structure it was given; the other fields
    // stay zero for their defaults.
    info.cbsize = int32_t(sizeof(info));
    FMOD::Sound* sound = nullptr;
    const FMOD_RESULT result = mFMOD->createSound(name, GetMode(), &info, &sound);
    if (result == FMOD_ERR_FORMAT) ReportError("sound file %s", FMOD::Null::GetLastFileError());
    if (result != FMOD_OK || !sound) return false;
    m_Sound = sound;
    return true;
}

void CSound::Release()
{
    if (m_Sound) m_Sound->release();
    m_Sound = nullptr;
    m_Channel = nullptr;
}

// The count is clamped to the sub-sounds there are and to 127, and is at least 1.
int32_t CSound::ChooseSubSound()
{
    if (!m_bMulti) return 0;
    // A negative count means not worked out yet; it is found at the first play and kept. The limit
    // of 127 is what an int8_t can hold, and the minimum of 1 keeps the remainder below from
    // dividing by zero.
    if (m_iSelectionCount < 0)
    {
        int32_t count = int32_t(m_uSubSounds);
        int32_t inFile = 0;
        if (m_Sound && m_Sound->getNumSubSounds(&inFile) == FMOD_OK && inFile > 0 && inFile < count)
            count = inFile;
        if (count > 127) count = 127;
        if (count < 1) count = 1;
        m_iSelectionCount = int8_t(count);
    }
    const int32_t count = m_iSelectionCount;
    const int32_t last = m_iLastSubSound;
    int32_t choice = -1;
    switch (m_uSelectionMode)
    {
    case 0:
        choice = RandomInt(0, count - 1, false);
        break;
    case 1:
        // Steps through the sub-sounds in turn: with 3 of them, 2 is followed by (2 + 1) % 3 = 0.
        choice = (last + 1) % count;
        if (choice < 0) choice = 0;
        break;
    case 2:
        if (count < 2)
            choice = 0;
        else
        {
            // Draws from one value fewer and steps over the last choice, so no sub-sound plays
            // twice in a row. With 4 sub-sounds and 1 played last, draws of 0, 1 and 2 give 0, 2
            // and 3.
            const int32_t r = RandomInt(0, count - 2, false);
            choice = r >= last ? r + 1 : r;
        }
        break;
    default:
        break;
    }
    m_iLastSubSound = int8_t(choice);
    return choice;
}

void CSound::Play(bool paused, bool music, const SVec3* position, float volume, float, float maxDistance,
                  float minDistance)
{
    // Cleared first, because PlayInstance takes a channel left here as proof that this play
    // started.
    m_Channel = nullptr;
    if (!m_Sound || !mFMOD) return;
    const int32_t choice = ChooseSubSound();
    FMOD::Sound* sub = nullptr;
    int32_t inFile = 0;
    // A file with sub-sounds is a container, and the chosen one is played from it; otherwise the
    // sound itself is played, and only for choice 0.
    if (m_Sound->getNumSubSounds(&inFile) == FMOD_OK && inFile > 0)
    {
        if (m_Sound->getSubSound(choice, &sub) != FMOD_OK) sub = nullptr;
    }
    else if (choice == 0)
        sub = m_Sound;
    if (!sub) return;
    FMOD::Channel* channel = nullptr;
    // Started paused, so that group, volume and position are in place before anything is heard;
    // the pause is lifted at the end.
    if (mFMOD->playSound(FMOD_CHANNEL_FREE, sub, true, &channel) != FMOD_OK || !channel) return;
    m_Channel = channel;
    FMOD::ChannelGroup* group = music ? m_MusicChannelGroup : m_ParentChannelGroup;
    if (group) channel->setChannelGroup(group);
    channel->setVolume(volume);
    if (position)
    {
        const FMOD_VECTOR at = ToFmod(*position);
        channel->set3DAttributes(&at, nullptr);
    }
    // A minimum of -1 or a maximum of 1 means that the caller sets no distances; the plays without
    // a range pass both. Negative values are raised to 0.
    if (minDistance != -1.0f && maxDistance != 1.0f)
        channel->set3DMinMaxDistance(minDistance > 0.0f ? minDistance : 0.0f,
                                     maxDistance > 0.0f ? maxDistance : 0.0f);
    if (!paused) channel->setPaused(false);
}

// ---------------------------------------------------------------------------------
// Instances

int32_t CSoundSystem::CountLimited()
{
    return g_iLimited;
}

CSoundSystem::SInstanceEntry* CSoundSystem::FindInstance(int32_t handle)
{
    // -1 is the handle of a failed play, so it never finds an instance.
    if (handle == -1) return nullptr;
    for (int32_t i = 0; i < m_iInstances; ++i)
        if (m_aInstances[i].m_iHandle == handle) return &m_aInstances[i];
    return nullptr;
}

const CSoundSystem::SInstanceEntry* CSoundSystem::FindInstance(int32_t handle) const
{
    if (handle == -1) return nullptr;
    for (int32_t i = 0; i < m_iInstances; ++i)
        if (m_aInstances[i].m_iHandle == handle) return &m_aInstances[i];
    return nullptr;
}

FMOD::Channel* CSoundSystem::GetInstanceChannel(int32_t handle) const
{
    const SInstanceEntry* entry = FindInstance(handle);
    return entry ? entry->m_instance.m_pChannel : nullptr;
}

// Stops the channel, gives back the limited place and closes the gap. Entries behind the index
// move down by one, so loops that remove several run from the end, and pointers from FindInstance
// do not outlive a removal.
void CSoundSystem::RemoveInstanceAt(int32_t index)
{
    ActiveSoundInstance& instance = m_aInstances[index].m_instance;
    if (instance.m_bValid)
    {
        if (instance.m_pChannel) instance.m_pChannel->stop();
        if (instance.m_bLimited && g_iLimited > 0) --g_iLimited;
    }
    // Must be read before the shift, which puts the next entry's handle in this place.
    if (m_aInstances[index].m_iHandle == m_iMusicInstance) m_iMusicInstance = -1;
    for (int32_t i = index + 1; i < m_iInstances; ++i)
        m_aInstances[i - 1] = m_aInstances[i];
    --m_iInstances;
}

// Takes a handle also when the play fails. A channel the library refuses leaves no instance
// behind, so that no later stop reaches another play's channel.
int32_t CSoundSystem::PlayInstance(int32_t id, CSound* sound, float volume, float ignored, float maxDistance,
                                   float minDistance, const SVec3* position, bool music, bool limited)
{
    const int32_t handle = int32_t(m_uNextHandle++);
    // Tested before the play, so a full table never leaves a sound running without a handle.
    if (!sound || m_iInstances >= kMaxInstances) return -1;
    sound->Play(false, music, position, volume, ignored, maxDistance, minDistance);
    if (!sound->m_Channel) return -1;
    SInstanceEntry& entry = m_aInstances[m_iInstances++];
    entry.m_iHandle = handle;
    ActiveSoundInstance& instance = entry.m_instance;
    instance = ActiveSoundInstance();
    instance.m_iSoundId = id;
    instance.m_pSound = sound;
    instance.m_fVolume = volume;
    instance.m_bMusic = music;
    instance.m_bLimited = limited;
    // Paired with the decrement in RemoveInstanceAt, which is why instances must leave the table
    // through that method.
    if (limited) ++g_iLimited;
    instance.m_bStreamed = sound->m_bStream;
    instance.m_bMulti = sound->m_bMulti;
    instance.m_uType = sound->m_uType;
    if (position && !sound->m_bStream)
    {
        instance.m_vPosition = *position;
        instance.m_bHasPosition = true;
    }
    instance.m_pChannel = sound->m_Channel;
    instance.m_bValid = true;
    return handle;
}

int32_t CSoundSystem::Play(int32_t id)
{
    if (Off() || id == -1 || !(mSfxVolume > 0.0f)) return -1;
    CSound* sound = SoundOf(id);
    if (!sound) return -1;
    // Without a position, and with the 1 and -1 that leave the distances alone.
    return PlayInstance(id, sound, 1.0f, 0.0f, 1.0f, -1.0f, nullptr, false, false);
}

int32_t CSoundSystem::PlayAt(int32_t id, const SVec3& position, float volume, float ignored,
                             float maxDistance, float minDistance, bool)
{
    if (Off() || id == -1) return -1;
    CSound* sound = SoundOf(id);
    if (!sound) return -1;
    return PlayInstance(id, sound, volume, ignored, maxDistance, minDistance, &position, false, false);
}

int32_t CSoundSystem::PlayAtLimited(int32_t id, const SVec3& position, float volume, float ignored,
                                    float maxDistance, float minDistance, bool)
{
    // Refuses the play when the limited places are taken, rather than stopping an older sound; a
    // place comes free when a limited instance is removed.
    if (Off() || id == -1 || g_iLimited >= kMaxLimited) return -1;
    CSound* sound = SoundOf(id);
    if (!sound) return -1;
    return PlayInstance(id, sound, volume, ignored, maxDistance, minDistance, &position, false, true);
}

// Replaces the current music: the old instance is stopped before the new one starts, and an id of
// -1 just stops it. The id and flag are kept even when nothing could be played, so GetMusicState
// returns what was asked for, and only the handle tells whether it plays.
int32_t CSoundSystem::SetMusicState(int32_t id, bool flag)
{
    int32_t handle = -1;
    if (!Off())
    {
        if (m_iMusicInstance != -1) StopInstance(m_iMusicInstance);
        m_iMusicSoundId = -1;
        if (id != -1)
            if (CSound* sound = SoundOf(id))
                handle = PlayInstance(id, sound, 1.0f, 0.0f, 1.0f, -1.0f, nullptr, true, flag);
    }
    m_iMusicSoundId = id;
    m_bMusicFlag = flag;
    m_iMusicInstance = handle;
    return handle;
}

bool CSoundSystem::PlayMusicByName(const char* name)
{
    if (Off()) return true;
    // Takes a reference on the sound at each call. An unknown name gives -1, which SetMusicState
    // treats as stopping the music.
    const int32_t id = GetSoundId(name, 0, 1);
    m_iMusicInstance = SetMusicState(id, true);
    return m_iMusicInstance != -1;
}

int32_t CSoundSystem::GetMusicState(bool& flag) const
{
    flag = m_bMusicFlag;
    return m_iMusicSoundId;
}

bool CSoundSystem::PlaySfx2D(int32_t id)
{
    if (!(mSfxVolume > 0.0f)) return true;
    if (Off() || id == -1) return false;
    CSound* sound = SoundOf(id);
    if (!sound) return false;
    // Placed at the listener, so a sound created as 3D is heard without distance or direction.
    sound->Play(false, false, &m_vListener, 1.0f, 0.0f, 1.0f, -1.0f);
    return false;
}

bool CSoundSystem::PlayMusic2D(int32_t id)
{
    if (!(mMusicVolume > 0.0f)) return true;
    if (Off() || id == -1) return false;
    CSound* sound = SoundOf(id);
    if (!sound) return false;
    sound->Play(false, true, &m_vListener, 1.0f, 0.0f, 1.0f, -1.0f);
    return false;
}

// Returns no handle: the sound cannot be moved or stopped on its own afterwards, and it takes no
// place in the instance table.
void CSoundSystem::Play3D(int32_t id, const SVec3& position, float volume, float ignored, float maxDistance,
                          float minDistance)
{
    if (Off() || id == -1) return;
    if (CSound* sound = SoundOf(id))
        sound->Play(false, false, &position, volume, ignored, maxDistance, minDistance);
}

bool CSoundSystem::IsStreamed(int32_t id)
{
    if (Off() || id == -1) return false;
    const CSound* sound = SoundOf(id);
    return sound && sound->m_bStream;
}

bool CSoundSystem::IsPlaying(int32_t handle)
{
    // Answers from the table alone; the channel is not asked.
    return handle != -1 && FindInstance(handle) != nullptr;
}

bool CSoundSystem::IsChannelMix(int32_t handle)
{
    const SInstanceEntry* entry = FindInstance(handle);
    return entry && entry->m_instance.m_uType == 1;
}

bool CSoundSystem::SetInstancePosition(int32_t handle, const SVec3& position)
{
    SInstanceEntry* entry = FindInstance(handle);
    if (!entry) return false;
    ActiveSoundInstance& instance = entry->m_instance;
    if (instance.m_pChannel)
    {
        const FMOD_VECTOR at = ToFmod(position);
        instance.m_pChannel->set3DAttributes(&at, nullptr);
    }
    // The channel is moved either way, but a streamed instance records no position, the same rule
    // as in PlayInstance.
    if (!instance.m_bStreamed)
    {
        instance.m_vPosition = position;
        instance.m_bHasPosition = true;
    }
    return true;
}

void CSoundSystem::StopInstance(int32_t handle)
{
    if (Off() || handle == -1) return;
    for (int32_t i = 0; i < m_iInstances; ++i)
        if (m_aInstances[i].m_iHandle == handle)
        {
            RemoveInstanceAt(i);
            return;
        }
}

void CSoundSystem::StopAll(bool)
{
    if (Off()) return;
    // From the end, so no removal shifts entries still to be visited.
    for (int32_t i = m_iInstances - 1; i >= 0; --i)
        RemoveInstanceAt(i);
    m_iMusicInstance = -1;
    m_iMusicSoundId = -1;
}

int32_t CSoundSystem::GetInstanceCount() const
{
    return Off() ? 0 : m_iInstances;
}

// For a type 1 sound, a and b are the levels of the first and second pair of input channels; for
// others, a is the volume and b is not used. Both are scaled by the music volume at the time of
// the call.
void CSoundSystem::AdjustInstance(int32_t handle, float a, float b)
{
    SInstanceEntry* entry = FindInstance(handle);
    if (!entry) return;
    ActiveSoundInstance& instance = entry->m_instance;
    if (instance.m_uType == 1)
    {
        // A b of -1 asks for the last levels again, whatever a is.
        if (b == -1.0f)
        {
            a = g_fMixA;
            b = g_fMixB;
        }
        g_fMixA = a;
        g_fMixB = b;
        // With a of 0.5, b of 1 and a music volume of 0.8, the four levels are 0.4, 0.4, 0.8 and
        // 0.8.
        float levels[4] = {a * mMusicVolume, a * mMusicVolume, b * mMusicVolume, b * mMusicVolume};
        if (instance.m_pChannel) instance.m_pChannel->setInputChannelMix(levels, 4);
        return;
    }
    // Kept without the music volume, so that it can be scaled again when that volume changes.
    instance.m_fVolume = a;
    if (instance.m_pChannel) instance.m_pChannel->setVolume(a * mMusicVolume);
}

// Lowers both groups along a line from the louder volume to 0 over the seconds on the real
// clock, then stops everything and gives the groups their volumes back.
void CSoundSystem::FadeOutAll(float seconds)
{
    if (!m_bInitialised || Off()) return;
    // Kept because the loop lowers the live volumes; they are needed again at the end.
    const float sfx = mSfxVolume, music = mMusicVolume;
    if (seconds > 0.0f)
    {
        const float start = GetClock().GetSeconds(false);
        const float from = sfx > music ? sfx : music;
        for (;;)
        {
            const float elapsed = GetClock().GetSeconds(false) - start;
            // With effects at 0.5, music at 1 and 2 seconds, the level is 0.5 after one second.
            // Until then only the music falls; from there both go down together, because a group
            // is touched only while it is louder than the line.
            const float level = from - elapsed / seconds * from;
            if (mSfxVolume > level) SetSfxVolume(level);
            if (mMusicVolume > level) SetMusicVolume(level);
            UpdateInstances(0, 0.0f);
            UpdateInstances(0, 0.0f);
            PumpUpdates();
            // Tested after the volumes are set, so the last step at or past the end is still
            // applied. The call does not return before the fade is over.
            if (elapsed >= seconds) break;
            // A pump that does not wait leaves the pace to this loop: it still takes the
            // seconds on the real clock without spinning.
            if (!PumpWaitsRealTime()) Gap::Core::igSleepNanoseconds(kFadeStepNanoseconds);
        }
    }
    // The last step can land beyond the end of the line, and no step runs for a time of 0 or less,
    // so both groups are set to exactly 0 here.
    SetSfxVolume(0.0f);
    SetMusicVolume(0.0f);
    UpdateInstances(0, 0.0f);
    UpdateInstances(0, 0.0f);
    PumpUpdates();
    StopAll(false);
    // Restored only after StopAll; done earlier, the sounds would be heard again at full volume.
    SetSfxVolume(sfx);
    SetMusicVolume(music);
}
