// The sound library layer: one system with channel groups, sounds read from our own sound
// files (SoundFile.h) with their sub-sounds, played on channels, 3D placement and the
// listener, heard through the output chosen (SelectOutput). The layer's own clock rules the
// channels whatever the output: a sound is its file's sub-sound lengths and a
// mode, a looping sound's channel plays until it is stopped and any other channel plays for
// its sub-sound's length on the layer's clock (Null::SetClock) and ends at the first system
// update after that. What was created, played, mixed and stopped, the group volumes, the
// listener and the debug level are recorded (FMOD::Null) so that tests can follow them.
#pragma once
#include <cstdint>

enum FMOD_RESULT
{
    FMOD_OK = 0,
    FMOD_ERR_INVALID_PARAM,
    FMOD_ERR_INVALID_HANDLE,
    FMOD_ERR_CHANNEL_ALLOC,
    FMOD_ERR_MEMORY,
    FMOD_ERR_UNINITIALIZED,
    FMOD_ERR_FILE_NOTFOUND,
    FMOD_ERR_FORMAT, // a damaged sound file (Null::GetLastFileError says why)
};

typedef uint32_t FMOD_MODE;
constexpr FMOD_MODE FMOD_DEFAULT = 0x0;
constexpr FMOD_MODE FMOD_LOOP_OFF = 0x1;
constexpr FMOD_MODE FMOD_LOOP_NORMAL = 0x2;
constexpr FMOD_MODE FMOD_3D = 0x10;
constexpr FMOD_MODE FMOD_SOFTWARE = 0x40;
constexpr FMOD_MODE FMOD_CREATESTREAM = 0x80;

typedef uint32_t FMOD_TIMEUNIT;
constexpr FMOD_TIMEUNIT FMOD_TIMEUNIT_MS = 1;
constexpr FMOD_TIMEUNIT FMOD_TIMEUNIT_PCM = 2;
constexpr FMOD_TIMEUNIT FMOD_TIMEUNIT_PCMBYTES = 4;
constexpr FMOD_TIMEUNIT FMOD_TIMEUNIT_RAWBYTES = 8;

typedef int32_t FMOD_CHANNELINDEX;
constexpr FMOD_CHANNELINDEX FMOD_CHANNEL_FREE = -1;

struct FMOD_VECTOR
{
    float x, y, z;
};

// The extended creation record: the caller zeroes it and sets its size.
struct FMOD_CREATESOUNDEXINFO
{
    int32_t cbsize;
    uint8_t reserved[212];
};

FMOD_RESULT FMOD_Debug_SetLevel(uint32_t level);

namespace FMOD
{
class Channel;
class ChannelGroup;
class Sound;

// The sound output: "null" (no sound card) or "openal" (OpenAL Soft's default device); what
// is played is recorded with either. The choice takes effect when the system is next made;
// false for another name. A device that cannot be opened is reported once on standard error
// and the null output is used.
bool SelectOutput(const char* name);
// The output in use (or, before the system is made, the one selected).
const char* GetOutputName();

class System
{
  public:
    FMOD_RESULT createChannelGroup(const char* name, ChannelGroup** group);
    // The master group, which the created groups are added to.
    FMOD_RESULT getMasterChannelGroup(ChannelGroup** group);
    FMOD_RESULT setStreamBufferSize(uint32_t size, FMOD_TIMEUNIT unit);
    // Advances the mix: every playing channel of a sound that does not loop ends.
    FMOD_RESULT update();
    FMOD_RESULT set3DListenerAttributes(int32_t listener, const FMOD_VECTOR* position,
                                        const FMOD_VECTOR* velocity, const FMOD_VECTOR* forward,
                                        const FMOD_VECTOR* up);
    // A sound read from the sound file at the path (a disk path) with the mode.
    FMOD_RESULT createSound(const char* name, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* info, Sound** sound);
    // Starts the sound on a free channel (FMOD_CHANNEL_FREE), paused or not.
    FMOD_RESULT playSound(FMOD_CHANNELINDEX index, Sound* sound, bool paused, Channel** channel);
    // Stops every channel and releases every sound and group.
    FMOD_RESULT release();
};

// The one system of the process, made on the first call (stands for the engine's audio
// context, which owns it).
FMOD_RESULT System_Create(System** system);

class ChannelGroup
{
  public:
    FMOD_RESULT setVolume(float volume);
    FMOD_RESULT getVolume(float* volume);
    FMOD_RESULT addGroup(ChannelGroup* group);
    FMOD_RESULT release();
};

class Sound
{
  public:
    // The file's sub-sounds; a sub-sound has none of its own.
    FMOD_RESULT getNumSubSounds(int32_t* count);
    // The index-th sub-sound of a file's sound (0 to the count - 1).
    FMOD_RESULT getSubSound(int32_t index, Sound** sub);
    FMOD_RESULT getLength(uint32_t* length, FMOD_TIMEUNIT unit);
    FMOD_RESULT getMode(FMOD_MODE* mode);
    FMOD_RESULT release();
};

// A channel is valid from its play until it ends or is stopped; after that every call on
// it answers FMOD_ERR_INVALID_HANDLE: each play has a handle of its own, so a handle kept
// after its play ended never reaches a later play on the same channel.
class Channel
{
  public:
    FMOD_RESULT setChannelGroup(ChannelGroup* group);
    FMOD_RESULT setVolume(float volume);
    FMOD_RESULT set3DAttributes(const FMOD_VECTOR* position, const FMOD_VECTOR* velocity);
    FMOD_RESULT set3DMinMaxDistance(float minDistance, float maxDistance);
    FMOD_RESULT setPaused(bool paused);
    FMOD_RESULT isPlaying(bool* playing);
    FMOD_RESULT stop();
    FMOD_RESULT setInputChannelMix(float* levels, int32_t count);
};

namespace Null
{
// One start of a channel as the null backend saw it, with what the player set on it
// afterwards and how it ended.
struct SPlay
{
    char m_szSound[256]; // the path the sound was created from
    FMOD_VECTOR m_vPosition;
    float m_fVolume;
    float m_fMinDistance;
    float m_fMaxDistance;
    bool m_bLooping;
    bool m_bMusic;   // on the group named "music"
    bool m_bStopped; // stopped by a caller (not ended by itself)
    bool m_bPlaying;
    int32_t m_iSubSound; // -1 when the sound itself was played
    int32_t m_iMixes;    // input channel mixes set on the channel
    float m_afMix[4];    // the last one's first four levels
};
constexpr int32_t kPlays = 128;
// Every play since the last clear, also those no longer kept.
int32_t CountPlays();
// The index-th of the last kPlays plays, oldest first.
bool GetPlay(int32_t index, SPlay& out);
void ClearPlays();
// Channels playing now, and how many of them are looping.
int32_t CountPlayingChannels();
int32_t CountLoopingChannels();
// Stops by a caller since the last clear.
int32_t CountStops();

// The clock channels play on, in seconds; null restores the layer's own steady clock.
using ClockFn = double (*)();
void SetClock(ClockFn clock);
// Makes the next count plays refuse their channel (FMOD_ERR_CHANNEL_ALLOC).
void RefuseNextPlays(int32_t count);

// One createSound as the backend saw it (also a refused one).
struct SCreate
{
    char m_szPath[256];
    FMOD_MODE m_uMode;
    FMOD_RESULT m_eResult;
};
constexpr int32_t kCreates = 64;
int32_t CountCreates();
bool GetCreate(int32_t index, SCreate& out); // oldest first of the last kCreates
// Why the last sound file was refused ("" when none was).
const char* GetLastFileError();

// A group by name ("master" for the master group): its volume and the name of the group
// it was added to ("" for none); false when no live group has the name.
bool GetGroup(const char* name, float& volume, const char*& parent);
// Groups released since the process started.
int32_t CountGroupReleases();

// The last listener 0 that was set, the first one since the system was made, and how often
// one was set since then.
struct SListener
{
    FMOD_VECTOR m_vPosition, m_vVelocity, m_vForward, m_vUp;
    FMOD_VECTOR m_vFirstPosition, m_vFirstForward;
    int32_t m_iSets;
};
SListener GetListener();
// The last debug level set (FMOD_Debug_SetLevel) and the stream buffer size.
uint32_t GetDebugLevel();
uint32_t GetStreamBufferSize();
// Whether the one system exists (made and not released).
bool IsSystemMade();
} // namespace Null
} // namespace FMOD
