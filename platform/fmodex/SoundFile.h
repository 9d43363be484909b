// Our sound file (".fsb"), little-endian, and its reader. The layout:
//   0  4  magic "QFSB"
//   4  4  u32 version, 1
//   8  4  u32 sub-sound count, 1 to kMaxSubSounds
//   then for each sub-sound:
//   +0 4  u32 sample rate, kMinRate to kMaxRate
//   +4 2  u16 channel count, 1 to kMaxChannels
//   +6 2  u16 reserved, 0
//   +8 4  u32 frame count
//   +12   frame count x channel count 16-bit samples, interleaved
// Nothing follows the last sub-sound. The reader checks every count and size against the
// bytes it is given and keeps only what the layer plays by: each sub-sound's length.
#pragma once
#include <cstddef>
#include <cstdint>

namespace FMOD
{
namespace File
{
constexpr uint32_t kVersion = 1;
constexpr uint32_t kMaxSubSounds = 256;
constexpr uint32_t kMinRate = 1000;
constexpr uint32_t kMaxRate = 192000;
constexpr uint32_t kMaxChannels = 8;
constexpr size_t kHeaderSize = 12;
constexpr size_t kSubHeaderSize = 12;
// A sound file is refused beyond this size.
constexpr size_t kMaxFileSize = 64u << 20;

struct SSubSound
{
    uint32_t m_uRate;
    uint32_t m_uChannels;
    uint32_t m_uFrames;
};

struct SSoundFile
{
    uint32_t m_uSubSounds = 0;
    SSubSound m_aSub[kMaxSubSounds] = {};
};

// Reads the bytes into the record: false with the reason in the error text (always
// terminated) for a damaged file; the record is then empty.
bool ReadSoundFile(const uint8_t* data, size_t size, SSoundFile& out, char* error, size_t errorSize);
} // namespace File
} // namespace FMOD
