// The sound library layer's null backend: fixed pools of groups, sounds and channels, and
// the record of plays.
#include "fmodex/Fmod.h"

#include <cstdio>
#include <cstring>

namespace
{
constexpr int32_t kGroups = 8;
constexpr int32_t kSounds = 512;
constexpr int32_t kChannels = 256;

struct SGroup
{
    bool m_bUsed = false;
    bool m_bMusic = false;
    float m_fVolume = 1.0f;
};

struct SSound
{
    bool m_bUsed = false;
    FMOD_MODE m_uMode = 0;
    char m_szName[96] = {};
};

struct SChannel
{
    bool m_bUsed = false;
    bool m_bPaused = false;
    int32_t m_iSound = -1;
    int32_t m_iGroup = -1;
    int32_t m_iPlay = -1; // number of its play record
};

FMOD::System g_system;
bool g_bSystem = false;
FMOD::ChannelGroup g_groups[kGroups + 1]; // the last one is the master group
SGroup g_groupState[kGroups + 1];
FMOD::Sound g_sounds[kSounds];
SSound g_soundState[kSounds];
FMOD::Channel g_channels[kChannels];
SChannel g_channelState[kChannels];
// Free channels, first in first out, so that a freed channel comes back last.
int32_t g_aiFreeChannels[kChannels];
int32_t g_iFreeHead = 0;
int32_t g_iFreeCount = 0;
// Sound slots below it have been used since start-up; the others are still free and
// unwritten, so that the search for a free slot reads none of their pages before the
// slot taken is written.
int32_t g_iSoundsMade = 0;

FMOD::Null::SPlay g_aPlays[FMOD::Null::kPlays];
int32_t g_iPlays = 0;
int32_t g_iStops = 0;

void ResetChannels()
{
    for (int32_t i = 0; i < kChannels; ++i)
    {
        g_channelState[i] = SChannel();
        g_aiFreeChannels[i] = i;
    }
    g_iFreeHead = 0;
    g_iFreeCount = kChannels;
}

bool Ready()
{
    if (!g_bSystem)
    {
        ResetChannels();
        g_groupState[kGroups] = {true, false, 1.0f};
        g_bSystem = true;
    }
    return true;
}

template <class T, int32_t N> int32_t IndexOf(T (&pool)[N], const T* item)
{
    if (!item || item < pool || item >= pool + N) return -1;
    return int32_t(item - pool);
}

SChannel* ChannelOf(const FMOD::Channel* channel)
{
    const int32_t i = IndexOf(g_channels, channel);
    return i >= 0 && g_channelState[i].m_bUsed ? &g_channelState[i] : nullptr;
}

FMOD::Null::SPlay* PlayOf(const SChannel& channel)
{
    if (channel.m_iPlay < 0 || channel.m_iPlay >= g_iPlays || g_iPlays - channel.m_iPlay > FMOD::Null::kPlays)
        return nullptr;
    return &g_aPlays[channel.m_iPlay % FMOD::Null::kPlays];
}

void EndChannel(int32_t index, bool stopped)
{
    SChannel& channel = g_channelState[index];
    if (FMOD::Null::SPlay* play = PlayOf(channel))
    {
        play->m_bPlaying = false;
        play->m_bStopped = stopped;
    }
    g_iStops += stopped;
    channel = SChannel();
    g_aiFreeChannels[(g_iFreeHead + g_iFreeCount) % kChannels] = index;
    ++g_iFreeCount;
}
} // namespace

FMOD_RESULT FMOD_Debug_SetLevel(uint32_t)
{
    return FMOD_OK;
}

namespace FMOD
{
FMOD_RESULT System_Create(System** system)
{
    if (!system) return FMOD_ERR_INVALID_PARAM;
    Ready();
    *system = &g_system;
    return FMOD_OK;
}

FMOD_RESULT System::createChannelGroup(const char* name, ChannelGroup** group)
{
    if (!group) return FMOD_ERR_INVALID_PARAM;
    *group = nullptr;
    Ready();
    for (int32_t i = 0; i < kGroups; ++i)
        if (!g_groupState[i].m_bUsed)
        {
            g_groupState[i] = {true, name && std::strcmp(name, "music") == 0, 1.0f};
            *group = &g_groups[i];
            return FMOD_OK;
        }
    return FMOD_ERR_MEMORY;
}

FMOD_RESULT System::getMasterChannelGroup(ChannelGroup** group)
{
    if (!group) return FMOD_ERR_INVALID_PARAM;
    Ready();
    *group = &g_groups[kGroups];
    return FMOD_OK;
}

FMOD_RESULT System::setStreamBufferSize(uint32_t, FMOD_TIMEUNIT)
{
    return FMOD_OK;
}

FMOD_RESULT System::update()
{
    Ready();
    for (int32_t i = 0; i < kChannels; ++i)
    {
        const SChannel& channel = g_channelState[i];
        if (!channel.m_bUsed || channel.m_bPaused) continue;
        if (!(g_soundState[channel.m_iSound].m_uMode & FMOD_LOOP_NORMAL)) EndChannel(i, false);
    }
    return FMOD_OK;
}

FMOD_RESULT System::set3DListenerAttributes(int32_t listener, const FMOD_VECTOR*, const FMOD_VECTOR*,
                                            const FMOD_VECTOR*, const FMOD_VECTOR*)
{
    return listener == 0 ? FMOD_OK : FMOD_ERR_INVALID_PARAM;
}

FMOD_RESULT System::createSound(const char* name, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* info, Sound** sound)
{
    if (!sound) return FMOD_ERR_INVALID_PARAM;
    *sound = nullptr;
    if (!name || !*name || (info && info->cbsize != int32_t(sizeof(FMOD_CREATESOUNDEXINFO))))
        return FMOD_ERR_INVALID_PARAM;
    Ready();
    for (int32_t i = 0; i < kSounds; ++i)
        if (i == g_iSoundsMade || !g_soundState[i].m_bUsed)
        {
            if (i == g_iSoundsMade) ++g_iSoundsMade;
            SSound& state = g_soundState[i];
            state.m_bUsed = true;
            state.m_uMode = mode;
            std::snprintf(state.m_szName, sizeof(state.m_szName), "%s", name);
            *sound = &g_sounds[i];
            return FMOD_OK;
        }
    return FMOD_ERR_MEMORY;
}

FMOD_RESULT System::playSound(FMOD_CHANNELINDEX index, Sound* sound, bool paused, Channel** channel)
{
    if (!channel) return FMOD_ERR_INVALID_PARAM;
    *channel = nullptr;
    const int32_t s = IndexOf(g_sounds, sound);
    if (index != FMOD_CHANNEL_FREE || s < 0 || !g_soundState[s].m_bUsed) return FMOD_ERR_INVALID_PARAM;
    Ready();
    if (g_iFreeCount == 0) return FMOD_ERR_CHANNEL_ALLOC;
    const int32_t c = g_aiFreeChannels[g_iFreeHead];
    g_iFreeHead = (g_iFreeHead + 1) % kChannels;
    --g_iFreeCount;
    SChannel& state = g_channelState[c];
    state.m_bUsed = true;
    state.m_bPaused = paused;
    state.m_iSound = s;
    state.m_iPlay = g_iPlays;
    Null::SPlay& play = g_aPlays[g_iPlays % Null::kPlays];
    ++g_iPlays;
    play = Null::SPlay();
    std::memcpy(play.m_szSound, g_soundState[s].m_szName, sizeof(play.m_szSound));
    play.m_fVolume = 1.0f;
    play.m_fMinDistance = 1.0f;
    play.m_fMaxDistance = 10000.0f;
    play.m_bLooping = (g_soundState[s].m_uMode & FMOD_LOOP_NORMAL) != 0;
    play.m_bPlaying = true;
    *channel = &g_channels[c];
    return FMOD_OK;
}

FMOD_RESULT System::release()
{
    for (int32_t i = 0; i < kChannels; ++i)
        if (g_channelState[i].m_bUsed) EndChannel(i, true);
    for (SSound& sound : g_soundState)
        sound = SSound();
    for (int32_t i = 0; i < kGroups; ++i)
        g_groupState[i] = SGroup();
    g_bSystem = false;
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::setVolume(float volume)
{
    const int32_t g = IndexOf(g_groups, this);
    if (g < 0 || !g_groupState[g].m_bUsed) return FMOD_ERR_INVALID_HANDLE;
    g_groupState[g].m_fVolume = volume;
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::getVolume(float* volume)
{
    const int32_t g = IndexOf(g_groups, this);
    if (!volume) return FMOD_ERR_INVALID_PARAM;
    if (g < 0 || !g_groupState[g].m_bUsed) return FMOD_ERR_INVALID_HANDLE;
    *volume = g_groupState[g].m_fVolume;
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::addGroup(ChannelGroup* group)
{
    const int32_t g = IndexOf(g_groups, this), child = IndexOf(g_groups, group);
    if (g < 0 || child < 0 || !g_groupState[g].m_bUsed || !g_groupState[child].m_bUsed)
        return FMOD_ERR_INVALID_HANDLE;
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::release()
{
    const int32_t g = IndexOf(g_groups, this);
    if (g < 0 || g == kGroups || !g_groupState[g].m_bUsed) return FMOD_ERR_INVALID_HANDLE;
    g_groupState[g] = SGroup();
    for (SChannel& channel : g_channelState)
        if (channel.m_iGroup == g) channel.m_iGroup = -1;
    return FMOD_OK;
}

FMOD_RESULT Sound::getNumSubSounds(int32_t* count)
{
    if (!count) return FMOD_ERR_INVALID_PARAM;
    *count = 0;
    return FMOD_OK;
}

FMOD_RESULT Sound::getSubSound(int32_t index, Sound** sub)
{
    if (!sub) return FMOD_ERR_INVALID_PARAM;
    const int32_t s = IndexOf(g_sounds, this);
    *sub = nullptr;
    if (s < 0 || !g_soundState[s].m_bUsed) return FMOD_ERR_INVALID_HANDLE;
    if (index != 0) return FMOD_ERR_INVALID_PARAM;
    *sub = this;
    return FMOD_OK;
}

FMOD_RESULT Sound::getLength(uint32_t* length, FMOD_TIMEUNIT)
{
    if (!length) return FMOD_ERR_INVALID_PARAM;
    *length = 0;
    return FMOD_OK;
}

FMOD_RESULT Sound::getMode(FMOD_MODE* mode)
{
    const int32_t s = IndexOf(g_sounds, this);
    if (!mode) return FMOD_ERR_INVALID_PARAM;
    if (s < 0 || !g_soundState[s].m_bUsed) return FMOD_ERR_INVALID_HANDLE;
    *mode = g_soundState[s].m_uMode;
    return FMOD_OK;
}

// A released sound's channels stop with it.
FMOD_RESULT Sound::release()
{
    const int32_t s = IndexOf(g_sounds, this);
    if (s < 0 || !g_soundState[s].m_bUsed) return FMOD_ERR_INVALID_HANDLE;
    for (int32_t i = 0; i < kChannels; ++i)
        if (g_channelState[i].m_bUsed && g_channelState[i].m_iSound == s) EndChannel(i, true);
    g_soundState[s] = SSound();
    return FMOD_OK;
}

FMOD_RESULT Channel::setChannelGroup(ChannelGroup* group)
{
    SChannel* channel = ChannelOf(this);
    const int32_t g = IndexOf(g_groups, group);
    if (!channel) return FMOD_ERR_INVALID_HANDLE;
    if (g < 0 || !g_groupState[g].m_bUsed) return FMOD_ERR_INVALID_PARAM;
    channel->m_iGroup = g;
    if (Null::SPlay* play = PlayOf(*channel)) play->m_bMusic = g_groupState[g].m_bMusic;
    return FMOD_OK;
}

FMOD_RESULT Channel::setVolume(float volume)
{
    SChannel* channel = ChannelOf(this);
    if (!channel) return FMOD_ERR_INVALID_HANDLE;
    if (Null::SPlay* play = PlayOf(*channel)) play->m_fVolume = volume;
    return FMOD_OK;
}

FMOD_RESULT Channel::set3DAttributes(const FMOD_VECTOR* position, const FMOD_VECTOR*)
{
    SChannel* channel = ChannelOf(this);
    if (!channel) return FMOD_ERR_INVALID_HANDLE;
    if (Null::SPlay* play = PlayOf(*channel))
        if (position) play->m_vPosition = *position;
    return FMOD_OK;
}

FMOD_RESULT Channel::set3DMinMaxDistance(float minDistance, float maxDistance)
{
    SChannel* channel = ChannelOf(this);
    if (!channel) return FMOD_ERR_INVALID_HANDLE;
    if (Null::SPlay* play = PlayOf(*channel))
    {
        play->m_fMinDistance = minDistance;
        play->m_fMaxDistance = maxDistance;
    }
    return FMOD_OK;
}

FMOD_RESULT Channel::setPaused(bool paused)
{
    SChannel* channel = ChannelOf(this);
    if (!channel) return FMOD_ERR_INVALID_HANDLE;
    channel->m_bPaused = paused;
    return FMOD_OK;
}

FMOD_RESULT Channel::isPlaying(bool* playing)
{
    if (!playing) return FMOD_ERR_INVALID_PARAM;
    *playing = ChannelOf(this) != nullptr;
    return *playing ? FMOD_OK : FMOD_ERR_INVALID_HANDLE;
}

FMOD_RESULT Channel::stop()
{
    const int32_t c = IndexOf(g_channels, this);
    if (c < 0 || !g_channelState[c].m_bUsed) return FMOD_ERR_INVALID_HANDLE;
    EndChannel(c, true);
    return FMOD_OK;
}

FMOD_RESULT Channel::setInputChannelMix(float* levels, int32_t count)
{
    if (!levels || count < 0) return FMOD_ERR_INVALID_PARAM;
    return ChannelOf(this) ? FMOD_OK : FMOD_ERR_INVALID_HANDLE;
}

namespace Null
{
int32_t CountPlays()
{
    return g_iPlays;
}

bool GetPlay(int32_t index, SPlay& out)
{
    const int32_t kept = g_iPlays < kPlays ? g_iPlays : kPlays;
    if (index < 0 || index >= kept) return false;
    out = g_aPlays[(g_iPlays - kept + index) % kPlays];
    return true;
}

// Channels still playing no longer update a record.
void ClearPlays()
{
    for (SChannel& channel : g_channelState)
        channel.m_iPlay = -1;
    g_iPlays = 0;
    g_iStops = 0;
}

int32_t CountPlayingChannels()
{
    int32_t n = 0;
    for (const SChannel& channel : g_channelState)
        n += channel.m_bUsed;
    return n;
}

int32_t CountLoopingChannels()
{
    int32_t n = 0;
    for (const SChannel& channel : g_channelState)
        n += channel.m_bUsed && (g_soundState[channel.m_iSound].m_uMode & FMOD_LOOP_NORMAL) != 0;
    return n;
}

int32_t CountStops()
{
    return g_iStops;
}
} // namespace Null
} // namespace FMOD
