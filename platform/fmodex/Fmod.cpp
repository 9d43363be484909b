// The sound library layer's null backend: fixed pools of groups, sounds and channels, the
// sound files' sub-sound lengths, and the records of what it was asked.
#include "fmodex/Fmod.h"
#include "os/Os.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

#include "fmodex/Output.h"
#include "fmodex/SoundFile.h"

namespace
{
// It doubles as the index of the master group, which sits one past the groups createChannelGroup
// hands out. Loops that run below kGroups therefore leave the master alone, and loops that run up
// to and including it cover the master too.
constexpr int32_t kGroups = 8;
constexpr int32_t kSounds = 512;
constexpr int32_t kChannels = 256;
// Channel handles: each play takes the next one of the ring, so that a handle kept after its
// channel ended names nothing (rather than the next play on the same channel) until the
// ring comes round.
constexpr int32_t kChannelHandles = 8192;

constexpr int32_t kSubSounds = int32_t(FMOD::File::kMaxSubSounds);

// State of one group, kept beside the object of the same index in g_groups. Assigning a fresh
// SGroup frees the slot. A parent of -1 means none, so the volume walk in GainOf ends there.
struct SGroup
{
    bool m_bUsed = false;
    bool m_bMusic = false;
    float m_fVolume = 1.0f;
    int32_t m_iParent = -1;
    char m_szName[32] = {};
};

// State of one sound file. Lengths past m_iSubSounds may be left over from an earlier read, so
// readers check the index against that count first.
struct SSound
{
    bool m_bUsed = false;
    FMOD_MODE m_uMode = 0;
    char m_szName[256] = {};
    int32_t m_iSubSounds = 0;
    float m_afLength[kSubSounds] = {}; // seconds of each sub-sound
};

// State of one channel slot. EndChannel puts these defaults back when a play ends, and playSound
// relies on that: it does not set the volume, distances, position, mix or group itself.
struct SChannel
{
    bool m_bUsed = false;
    bool m_bPaused = false;
    bool m_bStarted = false; // unpaused once: its time runs from m_dStart
    int32_t m_iSound = -1;
    int32_t m_iSub = 0;
    // While it is -1, GainOf uses the master group's volume.
    int32_t m_iGroup = -1;
    // A running count rather than an index: PlayOf reduces it to a place in the record ring and
    // checks that the record is still this play's. At -1 the channel updates no record.
    int32_t m_iPlay = -1;   // number of its play record
    int32_t m_iHandle = -1; // its handle in g_channels
    double m_dStart = 0.0;
    // What the output mixes it by.
    float m_fVolume = 1.0f;
    FMOD_VECTOR m_vPosition = {};
    float m_fMinDistance = 1.0f;
    float m_fMaxDistance = 10000.0f;
    float m_afMix[FMOD::Output::kMixLevels] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
};

// The objects handed to callers carry no state here. Their addresses are what counts: IndexOf,
// SoundOf and SlotOf turn an address back into an index into the state arrays, so these pools must
// keep their order and sizes in step with those arrays.
FMOD::System g_system;
bool g_bSystem = false;
FMOD::ChannelGroup g_groups[kGroups + 1]; // the last one is the master group
SGroup g_groupState[kGroups + 1];
FMOD::Sound g_sounds[kSounds];
SSound g_soundState[kSounds];
// The sub-sound objects of each sound: a pointer into this table names (sound, index).
FMOD::Sound g_subSounds[kSounds][kSubSounds];
FMOD::Channel g_channels[kChannelHandles];
// Starts as all zeros, so a handle never given out points at slot 0. SlotOf still refuses it,
// because the slot's own m_iHandle does not match.
int32_t g_aiHandleSlot[kChannelHandles]; // the channel slot a handle was given for
int32_t g_iNextHandle = 0;
SChannel g_channelState[kChannels];
// Free channels, first in first out, so that a freed channel comes back last.
int32_t g_aiFreeChannels[kChannels];
// The ring's first free entry is at the head, and the next one to be written is at head plus
// count, modulo kChannels.
int32_t g_iFreeHead = 0;
int32_t g_iFreeCount = 0;
// Sound slots below it have been used since start-up; the others are still free and
// unwritten, so that the search for a free slot reads none of their pages before the
// slot taken is written.
int32_t g_iSoundsMade = 0;

FMOD::Null::SPlay g_aPlays[FMOD::Null::kPlays];
// Counts plays since the last ClearPlays and can pass kPlays. The record ring then holds the
// latest kPlays of them.
int32_t g_iPlays = 0;
int32_t g_iStops = 0;
FMOD::Null::SCreate g_aCreates[FMOD::Null::kCreates];
int32_t g_iCreates = 0;
char g_szFileError[160] = {};
int32_t g_iGroupReleases = 0;
// Plays still to be refused: playSound counts it down, one for each refusal.
int32_t g_iRefusePlays = 0;
FMOD::Null::SListener g_listener = {};
uint32_t g_uDebugLevel = 0;
uint32_t g_uStreamBuffer = 0;

double SteadySeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
FMOD::Null::ClockFn g_clock = SteadySeconds;

// The sound and sub-sound index a sound pointer names: a file's sound is (slot, -1).
bool SoundOf(const FMOD::Sound* sound, int32_t& slot, int32_t& sub)
{
    // A pointer is matched by address range first, so one from outside both tables is refused
    // without being read.
    if (!sound) return false;
    if (sound >= g_sounds && sound < g_sounds + kSounds)
    {
        slot = int32_t(sound - g_sounds);
        sub = -1;
    }
    else if (sound >= &g_subSounds[0][0] && sound < &g_subSounds[0][0] + kSounds * kSubSounds)
    {
        // The table is contiguous, row after row, so the flat offset splits into both indices.
        // Offset 2 * kSubSounds + 3 gives slot 2, sub-sound 3.
        const int32_t flat = int32_t(sound - &g_subSounds[0][0]);
        slot = flat / kSubSounds;
        sub = flat % kSubSounds;
        // A place in the table past the file's own count is no sub-sound. A released slot has a
        // count of 0, so its old sub-sound pointers fail here as well.
        if (sub >= g_soundState[slot].m_iSubSounds) return false;
    }
    else
        return false;
    return g_soundState[slot].m_bUsed;
}

// Keeps the latest kCreates attempts, failed ones included. The path may be null and is cut to fit
// the record.
void RecordCreate(const char* path, FMOD_MODE mode, FMOD_RESULT result)
{
    FMOD::Null::SCreate& create = g_aCreates[g_iCreates % FMOD::Null::kCreates];
    ++g_iCreates;
    std::snprintf(create.m_szPath, sizeof(create.m_szPath), "%s", path ? path : "");
    create.m_uMode = mode;
    create.m_eResult = result;
}

// Reads the sound file at the path into the sub-sound lengths (and the output's copy).
FMOD_RESULT ReadFile(const char* path, FMOD_MODE mode, int32_t slot, SSound& sound)
{
    // Cleared first, so that a text found later belongs to the latest read. A missing file leaves
    // it cleared and is told by the result code alone.
    g_szFileError[0] = 0;
    // A regular file only, opened without blocking: a FIFO or a folder in a sound file's
    // place is refused with its reason.
    int64_t fileSize = 0;
    os::EUserFile opened = os::EUserFile::kFailed;
    const int fd = os::OpenUserFile(path, fileSize, opened);
    if (fd < 0)
    {
        if (opened == os::EUserFile::kMissing) return FMOD_ERR_FILE_NOTFOUND;
        std::snprintf(g_szFileError, sizeof(g_szFileError), "%s: %s", path, os::DescribeUserFile(opened));
        return FMOD_ERR_FORMAT;
    }
    // Checked before the buffer is allocated, so the size of the file cannot ask for more memory
    // than the limit.
    if (uint64_t(fileSize) > FMOD::File::kMaxFileSize)
    {
        ::close(fd);
        std::snprintf(g_szFileError, sizeof(g_szFileError), "%s: the file is larger than a sound file may be",
                      path);
        return FMOD_ERR_FORMAT;
    }
    const size_t size = size_t(fileSize);
    // At least one byte is asked for, so an empty file still gets a buffer, and a failed
    // allocation comes back as null to become FMOD_ERR_MEMORY instead of an exception.
    uint8_t* bytes = new (std::nothrow) uint8_t[size ? size : 1];
    if (!bytes)
    {
        ::close(fd);
        return FMOD_ERR_MEMORY;
    }
    // An empty file counts as read and is left to ReadSoundFile to judge. For others, a failed
    // read gives 0, which differs from size and so marks the failure below.
    const size_t got = size == 0 || os::ReadExactly(fd, bytes, size) ? size : 0;
    ::close(fd);
    // One parsed file is shared by all calls. Its contents hold until the next read, so what is
    // needed later has to be copied out before returning.
    static FMOD::File::SSoundFile s_file;
    char error[128];
    // ReadSoundFile is not run when the bytes could not be read, and then error holds nothing. The
    // message below tests got again before it uses that text.
    const bool ok = got == size && FMOD::File::ReadSoundFile(bytes, size, s_file, error, sizeof(error));
    // The output is given the bytes here because they are freed on the next line.
    if (ok) FMOD::Output::SoundRead(slot, path, mode, bytes, size, s_file);
    delete[] bytes;
    if (!ok)
    {
        std::snprintf(g_szFileError, sizeof(g_szFileError), "%s: %s", path,
                      got == size ? error : "cannot be read");
        return FMOD_ERR_FORMAT;
    }
    sound.m_iSubSounds = int32_t(s_file.m_uSubSounds);
    // Seconds are frames over rate, divided as doubles: 22050 frames at a rate of 44100 give 0.5.
    for (uint32_t i = 0; i < s_file.m_uSubSounds; ++i)
        sound.m_afLength[i] = float(double(s_file.m_aSub[i].m_uFrames) / s_file.m_aSub[i].m_uRate);
    return FMOD_OK;
}

// Puts slots 0 to kChannels - 1 in the free ring in order, so the first play after it takes slot
// 0.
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

// Brings the system up on first use and again on the first call after System::release. The groups
// other than the master are not touched, since release has already emptied them.
bool Ready()
{
    if (!g_bSystem)
    {
        ResetChannels();
        g_groupState[kGroups] = SGroup();
        g_groupState[kGroups].m_bUsed = true;
        std::snprintf(g_groupState[kGroups].m_szName, sizeof(g_groupState[kGroups].m_szName), "master");
        g_listener = {};
        g_bSystem = true;
        FMOD::Output::Open();
    }
    return true;
}

// Index of an object in its pool, or -1 for null and for an address outside the pool. N is deduced
// from the array, so the bound follows the pool's size.
template <class T, int32_t N> int32_t IndexOf(T (&pool)[N], const T* item)
{
    if (!item || item < pool || item >= pool + N) return -1;
    return int32_t(item - pool);
}

// The slot of a live channel's handle, or -1 for a handle whose play has ended.
int32_t SlotOf(const FMOD::Channel* channel)
{
    const int32_t h = IndexOf(g_channels, channel);
    if (h < 0) return -1;
    const int32_t slot = g_aiHandleSlot[h];
    // The slot must still carry this very handle. If handle 5 was given for slot 3 and slot 3 now
    // plays under handle 300, handle 5 finds slot 3 but fails the last test and gives -1.
    return slot >= 0 && g_channelState[slot].m_bUsed && g_channelState[slot].m_iHandle == h ? slot : -1;
}

SChannel* ChannelOf(const FMOD::Channel* channel)
{
    const int32_t slot = SlotOf(channel);
    return slot >= 0 ? &g_channelState[slot] : nullptr;
}

// The record of the channel's play, or null once the ring has gone past it. Play p shares its
// place with play p + kPlays, so it is lost when g_iPlays reaches p + kPlays + 1, which is when
// the difference first exceeds kPlays.
FMOD::Null::SPlay* PlayOf(const SChannel& channel)
{
    if (channel.m_iPlay < 0 || channel.m_iPlay >= g_iPlays || g_iPlays - channel.m_iPlay > FMOD::Null::kPlays)
        return nullptr;
    return &g_aPlays[channel.m_iPlay % FMOD::Null::kPlays];
}

// Frees a slot that is in use; stopped tells a stop from a natural end. Calling it for a free slot
// would put that slot in the ring twice, so callers test m_bUsed or go through SlotOf first.
void EndChannel(int32_t index, bool stopped)
{
    SChannel& channel = g_channelState[index];
    // The record is closed before the channel is reset, because the reset drops the play number
    // that leads to it.
    if (FMOD::Null::SPlay* play = PlayOf(channel))
    {
        play->m_bPlaying = false;
        play->m_bStopped = stopped;
    }
    g_iStops += stopped;
    FMOD::Output::ChannelEnded(index);
    channel = SChannel();
    // With the head at 250 and 10 slots free, the freed slot goes to entry 260 % 256 = 4.
    g_aiFreeChannels[(g_iFreeHead + g_iFreeCount) % kChannels] = index;
    ++g_iFreeCount;
}
// The channel's volume under its group and every group above it (the master group when it
// has none); the walk stops after as many steps as there are groups.
float GainOf(const SChannel& channel)
{
    float gain = channel.m_fVolume;
    int32_t g = channel.m_iGroup >= 0 ? channel.m_iGroup : kGroups;
    // The step limit is needed because addGroup accepts a group that is its own ancestor, and such
    // a loop would never reach -1. A freed group also ends the walk. Channel 0.5 in a group at 0.8
    // under a parent at 0.5 gives 0.2.
    for (int32_t step = 0; g >= 0 && step <= kGroups && g_groupState[g].m_bUsed; ++step)
    {
        gain *= g_groupState[g].m_fVolume;
        g = g_groupState[g].m_iParent;
    }
    return gain;
}

// A snapshot for the output. The channel must be live, since a free one has sound -1. Looping and
// 3D come from the mode the sound was created with, not from the channel.
FMOD::Output::SChannelMix MixOf(const SChannel& channel)
{
    const SSound& sound = g_soundState[channel.m_iSound];
    FMOD::Output::SChannelMix mix = {};
    mix.m_iSound = channel.m_iSound;
    mix.m_iSub = channel.m_iSub;
    mix.m_bPaused = channel.m_bPaused;
    mix.m_bLooping = (sound.m_uMode & FMOD_LOOP_NORMAL) != 0;
    mix.m_b3D = (sound.m_uMode & FMOD_3D) != 0;
    mix.m_fGain = GainOf(channel);
    mix.m_vPosition = channel.m_vPosition;
    mix.m_fMinDistance = channel.m_fMinDistance;
    mix.m_fMaxDistance = channel.m_fMaxDistance;
    std::memcpy(mix.m_afMix, channel.m_afMix, sizeof(mix.m_afMix));
    return mix;
}
} // namespace

FMOD_RESULT FMOD_Debug_SetLevel(uint32_t level)
{
    g_uDebugLevel = level;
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
    // The master's slot lies outside this search, so it cannot be handed out. When all kGroups
    // slots are taken the result is FMOD_ERR_MEMORY and the caller's pointer stays null.
    for (int32_t i = 0; i < kGroups; ++i)
        if (!g_groupState[i].m_bUsed)
        {
            g_groupState[i] = SGroup();
            g_groupState[i].m_bUsed = true;
            // Decided once, from the exact name; setChannelGroup copies it into the play record of
            // a channel that joins the group.
            g_groupState[i].m_bMusic = name && std::strcmp(name, "music") == 0;
            std::snprintf(g_groupState[i].m_szName, sizeof(g_groupState[i].m_szName), "%s", name ? name : "");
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

FMOD_RESULT System::setStreamBufferSize(uint32_t size, FMOD_TIMEUNIT unit)
{
    if (unit != FMOD_TIMEUNIT_MS && unit != FMOD_TIMEUNIT_PCM && unit != FMOD_TIMEUNIT_PCMBYTES &&
        unit != FMOD_TIMEUNIT_RAWBYTES)
        return FMOD_ERR_INVALID_PARAM;
    // The size is kept as given, without its unit; the output receives both.
    g_uStreamBuffer = size;
    Output::SetStreamBufferSize(size, unit);
    return FMOD_OK;
}

// A channel that does not loop ends once its sub-sound's length has passed since it was
// unpaused; a sound without sub-sounds ends at the first update.
FMOD_RESULT System::update()
{
    Ready();
    // Read once, so that all channels are judged against the same moment.
    const double now = g_clock();
    for (int32_t i = 0; i < kChannels; ++i)
    {
        const SChannel& channel = g_channelState[i];
        // A paused channel does not end here, even one whose length has passed.
        if (!channel.m_bUsed || channel.m_bPaused) continue;
        const SSound& sound = g_soundState[channel.m_iSound];
        if (sound.m_uMode & FMOD_LOOP_NORMAL) continue;
        const double length = channel.m_iSub < sound.m_iSubSounds ? sound.m_afLength[channel.m_iSub] : 0.0;
        // Ending happens in a pass of its own, before mixing, so a play that has just run out is
        // not sent to the output again. A length of 0.5 started at 10.0 ends at the first update
        // from 10.5 on.
        if (now - channel.m_dStart >= length) EndChannel(i, false);
    }
    for (int32_t i = 0; i < kChannels; ++i)
        if (g_channelState[i].m_bUsed) FMOD::Output::MixChannel(i, MixOf(g_channelState[i]));
    return FMOD_OK;
}

FMOD_RESULT System::set3DListenerAttributes(int32_t listener, const FMOD_VECTOR* position,
                                            const FMOD_VECTOR* velocity, const FMOD_VECTOR* forward,
                                            const FMOD_VECTOR* up)
{
    if (listener != 0) return FMOD_ERR_INVALID_PARAM;
    // A null pointer leaves the earlier value in place, so the output is always given the full
    // set.
    if (position) g_listener.m_vPosition = *position;
    if (velocity) g_listener.m_vVelocity = *velocity;
    if (forward) g_listener.m_vForward = *forward;
    if (up) g_listener.m_vUp = *up;
    Output::SetListener(g_listener.m_vPosition, g_listener.m_vForward, g_listener.m_vUp);
    // The first set is kept apart, so it can still be read after later ones have moved the
    // listener.
    if (g_listener.m_iSets++ == 0)
    {
        g_listener.m_vFirstPosition = g_listener.m_vPosition;
        g_listener.m_vFirstForward = g_listener.m_vForward;
    }
    return FMOD_OK;
}

FMOD_RESULT System::createSound(const char* name, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* info, Sound** sound)
{
    if (!sound) return FMOD_ERR_INVALID_PARAM;
    *sound = nullptr;
    // The info block is optional; if given, it must state its own size. These refusals are
    // recorded too, with the name possibly null.
    if (!name || !*name || (info && info->cbsize != int32_t(sizeof(FMOD_CREATESOUNDEXINFO))))
    {
        RecordCreate(name, mode, FMOD_ERR_INVALID_PARAM);
        return FMOD_ERR_INVALID_PARAM;
    }
    Ready();
    for (int32_t i = 0; i < kSounds; ++i)
        if (i == g_iSoundsMade || !g_soundState[i].m_bUsed)
        {
            SSound& state = g_soundState[i];
            const FMOD_RESULT read = ReadFile(name, mode, i, state);
            RecordCreate(name, mode, read);
            if (read != FMOD_OK)
            {
                // The slot was not marked used and g_iSoundsMade has not moved, so the next create
                // can take the same slot.
                state.m_iSubSounds = 0;
                return read;
            }
            if (i == g_iSoundsMade) ++g_iSoundsMade;
            state.m_bUsed = true;
            state.m_uMode = mode;
            std::snprintf(state.m_szName, sizeof(state.m_szName), "%s", name);
            *sound = &g_sounds[i];
            return FMOD_OK;
        }
    RecordCreate(name, mode, FMOD_ERR_MEMORY);
    return FMOD_ERR_MEMORY;
}

FMOD_RESULT System::playSound(FMOD_CHANNELINDEX index, Sound* sound, bool paused, Channel** channel)
{
    if (!channel) return FMOD_ERR_INVALID_PARAM;
    *channel = nullptr;
    int32_t s = -1, sub = -1;
    // The sound is checked before anything is taken, so a bad call costs neither a channel nor a
    // pending refusal.
    if (index != FMOD_CHANNEL_FREE || !SoundOf(sound, s, sub)) return FMOD_ERR_INVALID_PARAM;
    Ready();
    if (g_iRefusePlays > 0)
    {
        --g_iRefusePlays;
        return FMOD_ERR_CHANNEL_ALLOC;
    }
    // No playing channel is ended to make room: with all kChannels in use the play fails, and no
    // record is made of it.
    if (g_iFreeCount == 0) return FMOD_ERR_CHANNEL_ALLOC;
    const int32_t c = g_aiFreeChannels[g_iFreeHead];
    g_iFreeHead = (g_iFreeHead + 1) % kChannels;
    --g_iFreeCount;
    SChannel& state = g_channelState[c];
    state.m_bUsed = true;
    state.m_bPaused = paused;
    state.m_iSound = s;
    // Playing a file's sound plays its sub-sound 0, while the record below keeps -1 to show that
    // the file's sound itself was asked for.
    state.m_iSub = sub < 0 ? 0 : sub;
    state.m_bStarted = !paused;
    // For a play that starts paused this is provisional; setPaused sets it again at the first
    // unpausing.
    state.m_dStart = g_clock();
    state.m_iPlay = g_iPlays;
    Null::SPlay& play = g_aPlays[g_iPlays % Null::kPlays];
    ++g_iPlays;
    // The place may hold an older play's record, so it is emptied before it is filled.
    play = Null::SPlay();
    std::memcpy(play.m_szSound, g_soundState[s].m_szName, sizeof(play.m_szSound));
    play.m_fVolume = 1.0f;
    play.m_fMinDistance = 1.0f;
    play.m_fMaxDistance = 10000.0f;
    play.m_bLooping = (g_soundState[s].m_uMode & FMOD_LOOP_NORMAL) != 0;
    play.m_bPlaying = true;
    play.m_iSubSound = sub;
    const int32_t handle = g_iNextHandle;
    g_iNextHandle = (g_iNextHandle + 1) % kChannelHandles;
    g_aiHandleSlot[handle] = c;
    // Slot and handle now name each other, which is the match SlotOf asks for.
    state.m_iHandle = handle;
    *channel = &g_channels[handle];
    return FMOD_OK;
}

FMOD_RESULT System::release()
{
    // Channels end first, while their sounds still exist and the output is still open. Each one
    // counts as a stop in its record and in g_iStops.
    for (int32_t i = 0; i < kChannels; ++i)
        if (g_channelState[i].m_bUsed) EndChannel(i, true);
    for (int32_t i = 0; i < kSounds; ++i)
    {
        Output::SoundReleased(i);
        g_soundState[i] = SSound();
    }
    // Groups emptied here do not add to g_iGroupReleases, which counts calls of
    // ChannelGroup::release.
    for (int32_t i = 0; i < kGroups; ++i)
        g_groupState[i] = SGroup();
    Output::Close();
    g_bSystem = false;
    g_uDebugLevel = 0;
    g_uStreamBuffer = 0;
    Output::SetStreamBufferSize(0, FMOD_TIMEUNIT_RAWBYTES);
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
    g_groupState[child].m_iParent = g;
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::release()
{
    const int32_t g = IndexOf(g_groups, this);
    // The master group cannot be released.
    if (g < 0 || g == kGroups || !g_groupState[g].m_bUsed) return FMOD_ERR_INVALID_HANDLE;
    g_groupState[g] = SGroup();
    ++g_iGroupReleases;
    // Channels in the group play on and fall back to the master group. Without this they would
    // join whichever group takes the slot next.
    for (SChannel& channel : g_channelState)
        if (channel.m_iGroup == g) channel.m_iGroup = -1;
    return FMOD_OK;
}

FMOD_RESULT Sound::getNumSubSounds(int32_t* count)
{
    if (!count) return FMOD_ERR_INVALID_PARAM;
    *count = 0;
    int32_t s = -1, sub = -1;
    if (!SoundOf(this, s, sub)) return FMOD_ERR_INVALID_HANDLE;
    // A sub-sound has none of its own and answers 0 with success.
    if (sub < 0) *count = g_soundState[s].m_iSubSounds;
    return FMOD_OK;
}

FMOD_RESULT Sound::getSubSound(int32_t index, Sound** sub)
{
    if (!sub) return FMOD_ERR_INVALID_PARAM;
    *sub = nullptr;
    int32_t s = -1, own = -1;
    if (!SoundOf(this, s, own)) return FMOD_ERR_INVALID_HANDLE;
    // Sub-sounds do not nest, so asking one for a child is a bad parameter rather than a bad
    // handle.
    if (own >= 0 || index < 0 || index >= g_soundState[s].m_iSubSounds) return FMOD_ERR_INVALID_PARAM;
    *sub = &g_subSounds[s][index];
    return FMOD_OK;
}

// Raw bytes of 16-bit samples; a file's sound answers its first sub-sound's.
FMOD_RESULT Sound::getLength(uint32_t* length, FMOD_TIMEUNIT)
{
    if (!length) return FMOD_ERR_INVALID_PARAM;
    *length = 0;
    int32_t s = -1, sub = -1;
    if (!SoundOf(this, s, sub)) return FMOD_ERR_INVALID_HANDLE;
    const SSound& state = g_soundState[s];
    const int32_t i = sub < 0 ? 0 : sub;
    // A length of 0.5 seconds answers 0.5 * 44100 * 2 = 44100. The unit argument is unnamed and
    // plays no part.
    if (i < state.m_iSubSounds) *length = uint32_t(double(state.m_afLength[i]) * 44100.0 * 2.0);
    return FMOD_OK;
}

FMOD_RESULT Sound::getMode(FMOD_MODE* mode)
{
    if (!mode) return FMOD_ERR_INVALID_PARAM;
    int32_t s = -1, sub = -1;
    if (!SoundOf(this, s, sub)) return FMOD_ERR_INVALID_HANDLE;
    *mode = g_soundState[s].m_uMode;
    return FMOD_OK;
}

// A released sound's channels stop with it; a sub-sound goes with its file's sound.
FMOD_RESULT Sound::release()
{
    // The lookup covers g_sounds alone, so a sub-sound pointer gives -1 and is refused.
    const int32_t s = IndexOf(g_sounds, this);
    if (s < 0 || !g_soundState[s].m_bUsed) return FMOD_ERR_INVALID_HANDLE;
    // Channels playing one of the file's sub-sounds carry the same slot in m_iSound, so they end
    // too. This comes before the reset, because update and MixOf read the sound of each live
    // channel.
    for (int32_t i = 0; i < kChannels; ++i)
        if (g_channelState[i].m_bUsed && g_channelState[i].m_iSound == s) EndChannel(i, true);
    Output::SoundReleased(s);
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
    // The record may be gone while the channel still plays, so each setter updates the channel
    // first and the record if there is one.
    if (Null::SPlay* play = PlayOf(*channel)) play->m_bMusic = g_groupState[g].m_bMusic;
    return FMOD_OK;
}

FMOD_RESULT Channel::setVolume(float volume)
{
    SChannel* channel = ChannelOf(this);
    if (!channel) return FMOD_ERR_INVALID_HANDLE;
    channel->m_fVolume = volume;
    if (Null::SPlay* play = PlayOf(*channel)) play->m_fVolume = volume;
    return FMOD_OK;
}

FMOD_RESULT Channel::set3DAttributes(const FMOD_VECTOR* position, const FMOD_VECTOR*)
{
    SChannel* channel = ChannelOf(this);
    if (!channel) return FMOD_ERR_INVALID_HANDLE;
    if (position) channel->m_vPosition = *position;
    if (Null::SPlay* play = PlayOf(*channel))
        if (position) play->m_vPosition = *position;
    return FMOD_OK;
}

FMOD_RESULT Channel::set3DMinMaxDistance(float minDistance, float maxDistance)
{
    SChannel* channel = ChannelOf(this);
    if (!channel) return FMOD_ERR_INVALID_HANDLE;
    channel->m_fMinDistance = minDistance;
    channel->m_fMaxDistance = maxDistance;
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
    // Only the first unpausing sets the start, so a sound prepared while paused loses none of its
    // length to the wait.
    if (!paused && !channel->m_bStarted)
    {
        channel->m_bStarted = true;
        channel->m_dStart = g_clock();
    }
    return FMOD_OK;
}

FMOD_RESULT Channel::isPlaying(bool* playing)
{
    // A paused channel counts as playing. An ended one answers false and FMOD_ERR_INVALID_HANDLE
    // together, so callers can use either.
    if (!playing) return FMOD_ERR_INVALID_PARAM;
    *playing = ChannelOf(this) != nullptr;
    return *playing ? FMOD_OK : FMOD_ERR_INVALID_HANDLE;
}

FMOD_RESULT Channel::stop()
{
    const int32_t c = SlotOf(this);
    if (c < 0) return FMOD_ERR_INVALID_HANDLE;
    EndChannel(c, true);
    return FMOD_OK;
}

FMOD_RESULT Channel::setInputChannelMix(float* levels, int32_t count)
{
    if (!levels || count < 0) return FMOD_ERR_INVALID_PARAM;
    SChannel* channel = ChannelOf(this);
    if (!channel) return FMOD_ERR_INVALID_HANDLE;
    // Levels beyond kMixLevels are ignored, and those from count on keep their earlier values.
    for (int32_t i = 0; i < count && i < Output::kMixLevels; ++i)
        channel->m_afMix[i] = levels[i];
    if (Null::SPlay* play = PlayOf(*channel))
    {
        ++play->m_iMixes;
        // The record holds four levels and fills the missing ones with 0: a call with a count of 2
        // leaves its last two at 0.
        for (int32_t i = 0; i < 4; ++i)
            play->m_afMix[i] = i < count ? levels[i] : 0.0f;
    }
    return FMOD_OK;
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
    // Index 0 is the oldest record kept. After kPlays + 3 plays it is play 3, and index kPlays - 1
    // is the latest.
    out = g_aPlays[(g_iPlays - kept + index) % kPlays];
    return true;
}

// Channels still playing no longer update a record.
void ClearPlays()
{
    // Numbering starts again at 0, so a channel still holding an old number would write into a new
    // play's record.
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
    // The use test comes first because a free channel's sound is -1, which must not be used as an
    // index.
    return n;
}

int32_t CountStops()
{
    return g_iStops;
}

// Null brings back the steady clock. Start times already taken are not converted, so a clock with
// another origin is best set before plays begin.
void SetClock(ClockFn clock)
{
    g_clock = clock ? clock : SteadySeconds;
}

void RefuseNextPlays(int32_t count)
{
    g_iRefusePlays = count > 0 ? count : 0;
}

int32_t CountCreates()
{
    return g_iCreates;
}

bool GetCreate(int32_t index, SCreate& out)
{
    const int32_t kept = g_iCreates < kCreates ? g_iCreates : kCreates;
    if (index < 0 || index >= kept) return false;
    out = g_aCreates[(g_iCreates - kept + index) % kCreates];
    return true;
}

// Points at the one shared buffer, so the text changes with the next file read.
const char* GetLastFileError()
{
    return g_szFileError;
}

bool GetGroup(const char* name, float& volume, const char*& parent)
{
    if (!name || !g_bSystem) return false;
    // Includes the master group. If several groups share a name, the lowest slot answers.
    for (int32_t i = 0; i <= kGroups; ++i)
    {
        const SGroup& group = g_groupState[i];
        if (!group.m_bUsed || std::strcmp(group.m_szName, name) != 0) continue;
        volume = group.m_fVolume;
        // The name returned is the parent slot's own buffer, so it is to be used before that group
        // is released.
        parent = group.m_iParent >= 0 && g_groupState[group.m_iParent].m_bUsed
                     ? g_groupState[group.m_iParent].m_szName
                     : "";
        return true;
    }
    return false;
}

int32_t CountGroupReleases()
{
    return g_iGroupReleases;
}

SListener GetListener()
{
    return g_listener;
}

uint32_t GetDebugLevel()
{
    return g_uDebugLevel;
}

uint32_t GetStreamBufferSize()
{
    return g_uStreamBuffer;
}

bool IsSystemMade()
{
    return g_bSystem;
}
} // namespace Null
} // namespace FMOD
