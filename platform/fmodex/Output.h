// The sound output behind the layer's channels: "null" hears nothing (the layer's records
// are all there is), "openal" mixes the channels through OpenAL Soft (OpenAlOutput.cpp).
// Fmod.cpp tells the output which sounds were read, which channels play with what levels,
// where the listener is, and when channels end; the output never decides that a channel ended.
#pragma once
#include <cstddef>
#include <cstdint>

#include "fmodex/Fmod.h"
#include "fmodex/SoundFile.h"

namespace FMOD
{
namespace Output
{
constexpr int32_t kMixLevels = int32_t(File::kMaxChannels);

// What a live channel sounds like at a system update.
struct SChannelMix
{
    int32_t m_iSound; // the sound slot
    int32_t m_iSub;   // the sub-sound played
    bool m_bPaused;
    bool m_bLooping;
    bool m_b3D;
    float m_fGain; // the channel's volume under its group and the groups above it
    FMOD_VECTOR m_vPosition;
    float m_fMinDistance, m_fMaxDistance;
    float m_afMix[kMixLevels]; // the level of each input channel
};

// Opens the selected output when the system is made: false (logged once) when it cannot
// start, and the null output is used until the next selection.
bool Open();
void Close();
// A sound file read into the sound slot (the bytes are its whole file).
void SoundRead(int32_t slot, const char* path, FMOD_MODE mode, const uint8_t* bytes, size_t size,
               const File::SSoundFile& file);
void SoundReleased(int32_t slot);
// Brings the channel's voices to the mix (started at the first call after its play).
void MixChannel(int32_t channel, const SChannelMix& mix);
void ChannelEnded(int32_t channel);
void SetListener(const FMOD_VECTOR& position, const FMOD_VECTOR& forward, const FMOD_VECTOR& up);
// The stream buffer of the system (0: the output's own): what a streamed channel keeps
// queued ahead, read from the file in equal chunks.
void SetStreamBufferSize(uint32_t size, FMOD_TIMEUNIT unit);
// The frames of one chunk of a streamed sub-sound of that rate and channel count, under the
// stream buffer set.
uint32_t StreamChunkFrames(uint32_t rate, uint32_t channels);
// Chunks read from streamed files since the output was opened.
int32_t CountStreamChunks();

// The level a 3D play has at the distance from the listener: 1 within the minimum
// distance, 0 beyond the maximum, falling linearly between them.
float DistanceLevel(float distance, float minDistance, float maxDistance);
} // namespace Output
} // namespace FMOD
