// The sound output through OpenAL Soft: each channel is up to four voices (an OpenAL source
// per pair of input channels), fed from buffers made when a sound is read or, for streamed
// sounds, from the file in chunks; gains, 3D levels and loops follow the layer's channels.
// A 3D sound's pairs are folded to mono, so that every voice is panned by its position.
#include <AL/al.h>
#include <AL/alc.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "fmodex/Output.h"

namespace
{
constexpr int32_t kSounds = 512;
constexpr int32_t kChannels = 256;
constexpr int32_t kVoices = int32_t(FMOD::File::kMaxChannels / 2);
constexpr int32_t kStreamBuffers = 3;
constexpr uint32_t kDefaultChunkFrames = 8192; // without a stream buffer size
constexpr uint32_t kMinChunkFrames = 256;
constexpr size_t kMaxChunkBytes = size_t(1) << 19;

enum class EOutput
{
    Null,
    OpenAl
};

struct SSub
{
    uint32_t m_uRate = 0;
    uint32_t m_uChannels = 0;
    uint32_t m_uFrames = 0;
    size_t m_uOffset = 0;             // of its first sample in the file
    ALuint m_auBuffers[kVoices] = {}; // one a voice; none for a streamed sound
};

struct SSound
{
    bool m_bUsed = false;
    bool m_bStream = false;
    bool m_b3D = false; // voices folded to mono
    char m_szPath[256] = {};
    int32_t m_iSubs = 0;
    SSub* m_pSubs = nullptr;
};

struct SChannel
{
    bool m_bUsed = false;
    bool m_bStarted = false;
    int32_t m_iSound = -1;
    int32_t m_iSub = 0;
    int32_t m_iVoices = 0;
    ALuint m_auSources[kVoices] = {};
    // Streaming: the open file, the next frame to read and the chunk buffers of each voice.
    FILE* m_pFile = nullptr;
    uint32_t m_uNextFrame = 0;
    uint32_t m_uChunkFrames = 0;
    bool m_bStreamDone = false;
    ALuint m_auStream[kVoices][kStreamBuffers] = {};
};

EOutput g_selected = EOutput::Null;
EOutput g_open = EOutput::Null;
bool g_bReported = false; // a device that cannot open is reported once a process
ALCdevice* g_pDevice = nullptr;
ALCcontext* g_pContext = nullptr;
SSound g_sounds[kSounds];
SChannel g_channels[kChannels];
uint32_t g_uStreamBufferSize = 0;
FMOD_TIMEUNIT g_uStreamBufferUnit = FMOD_TIMEUNIT_RAWBYTES;
int32_t g_iStreamChunks = 0;
int16_t g_aiChunk[kMaxChunkBytes / sizeof(int16_t)];
int16_t g_aiVoiceChunk[kMaxChunkBytes / sizeof(int16_t)];

bool On()
{
    return g_open == EOutput::OpenAl;
}

// Our coordinates are left-handed (the camera's right is its up crossed with its forward),
// OpenAL's right-handed: mirroring one axis keeps what is on the listener's left and right.
void ToAl(const FMOD_VECTOR& v, ALfloat out[3])
{
    out[0] = v.x;
    out[1] = v.y;
    out[2] = -v.z;
}

int32_t VoicesOf(uint32_t channels)
{
    return int32_t((channels + 1) / 2);
}

// Copies voice v's one or two channels out of interleaved frames; folded, a pair becomes
// the mean of its two channels. The voice's width (1 or 2 channels).
uint32_t SplitVoice(const int16_t* frames, uint32_t count, uint32_t channels, int32_t v, bool fold,
                    int16_t* out)
{
    const uint32_t first = uint32_t(v) * 2, width = first + 1 < channels ? 2 : 1;
    if (fold && width == 2)
    {
        for (uint32_t f = 0; f < count; ++f)
            out[f] = int16_t((int32_t(frames[f * channels + first]) + frames[f * channels + first + 1]) / 2);
        return 1;
    }
    for (uint32_t f = 0; f < count; ++f)
        for (uint32_t c = 0; c < width; ++c)
            out[f * width + c] = frames[f * channels + first + c];
    return width;
}

void FillBuffer(ALuint buffer, const int16_t* voice, uint32_t width, uint32_t frames, uint32_t rate)
{
    alBufferData(buffer, width == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, voice,
                 ALsizei(frames * width * sizeof(int16_t)), ALsizei(rate));
}

void FreeSound(SSound& sound)
{
    if (sound.m_pSubs && On())
        for (int32_t i = 0; i < sound.m_iSubs; ++i)
            for (ALuint& buffer : sound.m_pSubs[i].m_auBuffers)
                if (buffer) alDeleteBuffers(1, &buffer);
    delete[] sound.m_pSubs;
    sound = SSound();
}

void FreeChannel(SChannel& channel)
{
    if (On())
        for (int32_t v = 0; v < channel.m_iVoices; ++v)
        {
            alSourceStop(channel.m_auSources[v]);
            alSourcei(channel.m_auSources[v], AL_BUFFER, 0);
            alDeleteSources(1, &channel.m_auSources[v]);
            for (ALuint& buffer : channel.m_auStream[v])
                if (buffer) alDeleteBuffers(1, &buffer);
        }
    if (channel.m_pFile) std::fclose(channel.m_pFile);
    channel = SChannel();
}

// Reads the next chunk of a streamed channel into one buffer of each voice; false at the end
// of a sound that does not loop (or when the file cannot be read any more).
bool ReadChunk(SChannel& channel, const SSound& sound, const SSub& sub, bool looping, ALuint* buffers)
{
    if (channel.m_bStreamDone || !channel.m_pFile || sub.m_uFrames == 0) return false;
    if (channel.m_uNextFrame >= sub.m_uFrames)
    {
        if (!looping) return false;
        channel.m_uNextFrame = 0;
    }
    const uint32_t frames = sub.m_uFrames - channel.m_uNextFrame < channel.m_uChunkFrames
                                ? sub.m_uFrames - channel.m_uNextFrame
                                : channel.m_uChunkFrames;
    const size_t frameBytes = size_t(sub.m_uChannels) * sizeof(int16_t);
    const long at = long(sub.m_uOffset + size_t(channel.m_uNextFrame) * frameBytes);
    uint8_t* raw = reinterpret_cast<uint8_t*>(g_aiChunk);
    if (std::fseek(channel.m_pFile, at, SEEK_SET) != 0 ||
        std::fread(raw, frameBytes, frames, channel.m_pFile) != frames)
    {
        channel.m_bStreamDone = true;
        return false;
    }
    // The file is little-endian; samples are taken byte by byte.
    for (uint32_t i = 0; i < frames * sub.m_uChannels; ++i)
        g_aiChunk[i] = int16_t(uint16_t(raw[2 * i]) | uint16_t(raw[2 * i + 1]) << 8);
    for (int32_t v = 0; v < channel.m_iVoices; ++v)
    {
        const uint32_t width = SplitVoice(g_aiChunk, frames, sub.m_uChannels, v, sound.m_b3D, g_aiVoiceChunk);
        FillBuffer(buffers[v], g_aiVoiceChunk, width, frames, sub.m_uRate);
    }
    channel.m_uNextFrame += frames;
    ++g_iStreamChunks;
    return true;
}

void QueueChunk(SChannel& channel, const SSound& sound, const SSub& sub, bool looping, ALuint* buffers)
{
    if (!ReadChunk(channel, sound, sub, looping, buffers)) return;
    for (int32_t v = 0; v < channel.m_iVoices; ++v)
        alSourceQueueBuffers(channel.m_auSources[v], 1, &buffers[v]);
}

// Makes the channel's voices: static buffers set on them, or a stream's first chunks queued.
bool StartChannel(SChannel& channel, const SSound& sound, const SSub& sub, bool looping)
{
    channel.m_iVoices = VoicesOf(sub.m_uChannels);
    for (int32_t v = 0; v < channel.m_iVoices; ++v)
    {
        alGenSources(1, &channel.m_auSources[v]);
        if (alGetError() != AL_NO_ERROR)
        {
            channel.m_iVoices = v;
            return false;
        }
        alSourcef(channel.m_auSources[v], AL_ROLLOFF_FACTOR, 0.0f); // the layer sets the level
    }
    if (!sound.m_bStream)
    {
        for (int32_t v = 0; v < channel.m_iVoices; ++v)
        {
            alSourcei(channel.m_auSources[v], AL_BUFFER, ALint(sub.m_auBuffers[v]));
            alSourcei(channel.m_auSources[v], AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
        }
        return true;
    }
    channel.m_pFile = std::fopen(sound.m_szPath, "rb");
    if (!channel.m_pFile) return false;
    channel.m_uChunkFrames = FMOD::Output::StreamChunkFrames(sub.m_uRate, sub.m_uChannels);
    for (int32_t v = 0; v < channel.m_iVoices; ++v)
    {
        alGenBuffers(kStreamBuffers, channel.m_auStream[v]);
        if (alGetError() != AL_NO_ERROR) return false;
    }
    for (int32_t b = 0; b < kStreamBuffers; ++b)
    {
        ALuint buffers[kVoices];
        for (int32_t v = 0; v < channel.m_iVoices; ++v)
            buffers[v] = channel.m_auStream[v][b];
        QueueChunk(channel, sound, sub, looping, buffers);
    }
    return true;
}

// Refills the chunks the voices have played; a voice that ran dry while data was left plays on.
void FeedStream(SChannel& channel, const SSound& sound, const SSub& sub, bool looping)
{
    ALint done = kStreamBuffers;
    for (int32_t v = 0; v < channel.m_iVoices; ++v)
    {
        ALint processed = 0;
        alGetSourcei(channel.m_auSources[v], AL_BUFFERS_PROCESSED, &processed);
        if (processed < done) done = processed;
    }
    bool queued = false;
    for (ALint i = 0; i < done; ++i)
    {
        ALuint buffers[kVoices];
        for (int32_t v = 0; v < channel.m_iVoices; ++v)
            alSourceUnqueueBuffers(channel.m_auSources[v], 1, &buffers[v]);
        if (!ReadChunk(channel, sound, sub, looping, buffers)) break;
        for (int32_t v = 0; v < channel.m_iVoices; ++v)
            alSourceQueueBuffers(channel.m_auSources[v], 1, &buffers[v]);
        queued = true;
    }
    ALint state = AL_PLAYING;
    alGetSourcei(channel.m_auSources[0], AL_SOURCE_STATE, &state);
    if (queued && state == AL_STOPPED) alSourcePlayv(channel.m_iVoices, channel.m_auSources);
}
} // namespace

namespace FMOD
{
bool SelectOutput(const char* name)
{
    if (!name) return false;
    if (std::strcmp(name, "null") == 0)
        g_selected = EOutput::Null;
    else if (std::strcmp(name, "openal") == 0)
        g_selected = EOutput::OpenAl;
    else
        return false;
    return true;
}

const char* GetOutputName()
{
    return On() || g_selected == EOutput::OpenAl ? "openal" : "null";
}

namespace Output
{
bool Open()
{
    if (On() || g_selected == EOutput::Null) return true;
    const char* reason = nullptr;
    // OpenAL's own error lines would follow ours on standard error; a level the user set
    // is kept.
    setenv("ALSOFT_LOGLEVEL", "0", 0);
    g_pDevice = alcOpenDevice(nullptr);
    if (!g_pDevice)
        reason = "no sound device can be opened";
    else
    {
        g_pContext = alcCreateContext(g_pDevice, nullptr);
        if (!g_pContext || !alcMakeContextCurrent(g_pContext)) reason = "the sound device refuses a context";
    }
    if (reason)
    {
        if (g_pContext) alcDestroyContext(g_pContext);
        if (g_pDevice) alcCloseDevice(g_pDevice);
        g_pContext = nullptr;
        g_pDevice = nullptr;
        if (!g_bReported) std::fprintf(stderr, "qzt: sound: %s, using the \"null\" output\n", reason);
        g_bReported = true;
        g_selected = EOutput::Null;
        return false;
    }
    alDistanceModel(AL_NONE);
    g_open = EOutput::OpenAl;
    g_iStreamChunks = 0;
    return true;
}

void Close()
{
    for (SChannel& channel : g_channels)
        if (channel.m_bUsed) FreeChannel(channel);
    for (SSound& sound : g_sounds)
        if (sound.m_bUsed) FreeSound(sound);
    if (g_pContext)
    {
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(g_pContext);
    }
    if (g_pDevice) alcCloseDevice(g_pDevice);
    g_pContext = nullptr;
    g_pDevice = nullptr;
    g_open = EOutput::Null;
}

void SoundRead(int32_t slot, const char* path, FMOD_MODE mode, const uint8_t* bytes, size_t size,
               const File::SSoundFile& file)
{
    if (!On() || slot < 0 || slot >= kSounds) return;
    SSound& sound = g_sounds[slot];
    if (sound.m_bUsed) FreeSound(sound);
    sound.m_pSubs = new (std::nothrow) SSub[file.m_uSubSounds];
    if (!sound.m_pSubs) return;
    sound.m_bUsed = true;
    sound.m_bStream = (mode & FMOD_CREATESTREAM) != 0;
    sound.m_b3D = (mode & FMOD_3D) != 0;
    sound.m_iSubs = int32_t(file.m_uSubSounds);
    std::snprintf(sound.m_szPath, sizeof(sound.m_szPath), "%s", path);
    // The reader checked the layout: the sub-sounds follow the header back to back.
    size_t at = File::kHeaderSize;
    for (uint32_t i = 0; i < file.m_uSubSounds; ++i)
    {
        SSub& sub = sound.m_pSubs[i];
        sub.m_uRate = file.m_aSub[i].m_uRate;
        sub.m_uChannels = file.m_aSub[i].m_uChannels;
        sub.m_uFrames = file.m_aSub[i].m_uFrames;
        sub.m_uOffset = at + File::kSubHeaderSize;
        const size_t bytesOfSub = size_t(sub.m_uFrames) * sub.m_uChannels * sizeof(int16_t);
        at = sub.m_uOffset + bytesOfSub;
        if (sound.m_bStream || sub.m_uFrames == 0 || at > size) continue;
        int16_t* samples = new (std::nothrow) int16_t[size_t(sub.m_uFrames) * sub.m_uChannels];
        int16_t* voice = new (std::nothrow) int16_t[size_t(sub.m_uFrames) * 2];
        if (samples && voice)
        {
            const uint8_t* raw = bytes + sub.m_uOffset;
            for (size_t s = 0; s < size_t(sub.m_uFrames) * sub.m_uChannels; ++s)
                samples[s] = int16_t(uint16_t(raw[2 * s]) | uint16_t(raw[2 * s + 1]) << 8);
            for (int32_t v = 0; v < VoicesOf(sub.m_uChannels); ++v)
            {
                alGenBuffers(1, &sub.m_auBuffers[v]);
                if (alGetError() != AL_NO_ERROR)
                {
                    sub.m_auBuffers[v] = 0;
                    break;
                }
                const uint32_t width =
                    SplitVoice(samples, sub.m_uFrames, sub.m_uChannels, v, sound.m_b3D, voice);
                FillBuffer(sub.m_auBuffers[v], voice, width, sub.m_uFrames, sub.m_uRate);
            }
        }
        delete[] samples;
        delete[] voice;
    }
}

void SoundReleased(int32_t slot)
{
    if (slot < 0 || slot >= kSounds || !g_sounds[slot].m_bUsed) return;
    for (SChannel& channel : g_channels)
        if (channel.m_bUsed && channel.m_iSound == slot) FreeChannel(channel);
    FreeSound(g_sounds[slot]);
}

float DistanceLevel(float distance, float minDistance, float maxDistance)
{
    if (!(distance > minDistance)) return 1.0f;
    if (!(distance < maxDistance)) return 0.0f;
    return (maxDistance - distance) / (maxDistance - minDistance);
}

void MixChannel(int32_t index, const SChannelMix& mix)
{
    if (!On() || index < 0 || index >= kChannels || mix.m_iSound < 0 || mix.m_iSound >= kSounds) return;
    const SSound& sound = g_sounds[mix.m_iSound];
    if (!sound.m_bUsed || mix.m_iSub < 0 || mix.m_iSub >= sound.m_iSubs) return;
    const SSub& sub = sound.m_pSubs[mix.m_iSub];
    SChannel& channel = g_channels[index];
    if (channel.m_bUsed && (channel.m_iSound != mix.m_iSound || channel.m_iSub != mix.m_iSub))
        FreeChannel(channel);
    if (!channel.m_bUsed)
    {
        channel.m_bUsed = true;
        channel.m_iSound = mix.m_iSound;
        channel.m_iSub = mix.m_iSub;
        if (!StartChannel(channel, sound, sub, mix.m_bLooping))
        {
            // Without its voices the channel stays silent; it still ends as the layer says.
            FreeChannel(channel);
            channel.m_bUsed = true;
            channel.m_iSound = mix.m_iSound;
            channel.m_iSub = mix.m_iSub;
            channel.m_bStarted = true;
            return;
        }
    }
    if (channel.m_iVoices == 0) return;
    float level = mix.m_fGain;
    if (mix.m_b3D)
    {
        ALfloat listener[3];
        alGetListenerfv(AL_POSITION, listener);
        ALfloat at[3];
        ToAl(mix.m_vPosition, at);
        const float dx = at[0] - listener[0], dy = at[1] - listener[1], dz = at[2] - listener[2];
        level *=
            DistanceLevel(std::sqrt(dx * dx + dy * dy + dz * dz), mix.m_fMinDistance, mix.m_fMaxDistance);
    }
    for (int32_t v = 0; v < channel.m_iVoices; ++v)
    {
        const ALuint source = channel.m_auSources[v];
        // A pair of input channels plays at the mean of its two levels.
        const int32_t first = v * 2;
        const bool pair = uint32_t(first + 1) < sub.m_uChannels;
        const float input = pair ? 0.5f * (mix.m_afMix[first] + mix.m_afMix[first + 1]) : mix.m_afMix[first];
        const float gain = level * input;
        alSourcef(source, AL_GAIN, gain > 0.0f ? gain : 0.0f);
        if (mix.m_b3D)
        {
            ALfloat at[3];
            ToAl(mix.m_vPosition, at);
            alSourcei(source, AL_SOURCE_RELATIVE, AL_FALSE);
            alSourcefv(source, AL_POSITION, at);
        }
        else
        {
            // In front of the listener: a mono sound plays from the middle.
            const ALfloat front[3] = {0.0f, 0.0f, -1.0f};
            alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
            alSourcefv(source, AL_POSITION, front);
        }
    }
    if (sound.m_bStream) FeedStream(channel, sound, sub, mix.m_bLooping);
    ALint state = AL_INITIAL;
    alGetSourcei(channel.m_auSources[0], AL_SOURCE_STATE, &state);
    if (mix.m_bPaused)
    {
        if (state == AL_PLAYING) alSourcePausev(channel.m_iVoices, channel.m_auSources);
    }
    else if (state == AL_INITIAL || state == AL_PAUSED)
    {
        // A static sound that has played out once stays stopped.
        alSourcePlayv(channel.m_iVoices, channel.m_auSources);
        channel.m_bStarted = true;
    }
}

void ChannelEnded(int32_t index)
{
    if (index < 0 || index >= kChannels || !g_channels[index].m_bUsed) return;
    FreeChannel(g_channels[index]);
}

void SetListener(const FMOD_VECTOR& position, const FMOD_VECTOR& forward, const FMOD_VECTOR& up)
{
    if (!On()) return;
    ALfloat at[3], orientation[6];
    ToAl(position, at);
    ToAl(forward, orientation);
    ToAl(up, orientation + 3);
    alListenerfv(AL_POSITION, at);
    // A listener without axes keeps OpenAL's own.
    const bool axes = (forward.x != 0.0f || forward.y != 0.0f || forward.z != 0.0f) &&
                      (up.x != 0.0f || up.y != 0.0f || up.z != 0.0f);
    if (axes) alListenerfv(AL_ORIENTATION, orientation);
}

void SetStreamBufferSize(uint32_t size, FMOD_TIMEUNIT unit)
{
    g_uStreamBufferSize = size;
    g_uStreamBufferUnit = unit;
}

uint32_t StreamChunkFrames(uint32_t rate, uint32_t channels)
{
    const uint64_t frameBytes = uint64_t(channels ? channels : 1) * sizeof(int16_t);
    uint64_t frames = kDefaultChunkFrames;
    if (g_uStreamBufferSize)
    {
        if (g_uStreamBufferUnit == FMOD_TIMEUNIT_PCM)
            frames = g_uStreamBufferSize;
        else if (g_uStreamBufferUnit == FMOD_TIMEUNIT_MS)
            frames = uint64_t(g_uStreamBufferSize) * rate / 1000;
        else
            frames = g_uStreamBufferSize / frameBytes;
        frames /= kStreamBuffers;
    }
    if (frames < kMinChunkFrames) frames = kMinChunkFrames;
    if (frames * frameBytes > kMaxChunkBytes) frames = kMaxChunkBytes / frameBytes;
    return uint32_t(frames);
}

int32_t CountStreamChunks()
{
    return g_iStreamChunks;
}
} // namespace Output
} // namespace FMOD
