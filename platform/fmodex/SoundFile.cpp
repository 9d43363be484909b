// The reader of our sound files: every field is checked against the bytes before use.
#include "fmodex/SoundFile.h"

#include <cstdio>
#include <cstring>

namespace FMOD
{
namespace File
{
namespace
{
// Builds the value lowest byte first from single bytes, so neither the host's byte order nor the
// alignment of p matters: 2C 01 00 00 gives 300. The caller must have checked that four bytes are
// there.
uint32_t U32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint32_t U16(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8;
}

// The reason is itself the format string, so it must be a literal with at most one %u, which takes
// the index. Zeroing the count disowns entries already filled in.
bool Fail(SSoundFile& out, char* error, size_t errorSize, const char* reason, uint32_t index = 0)
{
    out.m_uSubSounds = 0;
    if (error && errorSize) std::snprintf(error, errorSize, reason, index);
    return false;
}
} // namespace

bool ReadSoundFile(const uint8_t* data, size_t size, SSoundFile& out, char* error, size_t errorSize)
{
    out.m_uSubSounds = 0;
    if (error && errorSize) error[0] = 0;
    if (!data || size < kHeaderSize)
        return Fail(out, error, errorSize, "the file is shorter than its header");
    if (size > kMaxFileSize)
        return Fail(out, error, errorSize, "the file is larger than a sound file may be");
    if (std::memcmp(data, "QFSB", 4) != 0) return Fail(out, error, errorSize, "the file is not a sound file");
    if (U32(data + 4) != kVersion) return Fail(out, error, errorSize, "the file's version is not 1");
    const uint32_t count = U32(data + 8);
    if (count == 0 || count > kMaxSubSounds)
        return Fail(out, error, errorSize, "the sub-sound count is not between 1 and 256");
    size_t at = kHeaderSize;
    for (uint32_t i = 0; i < count; ++i)
    {
        // Every advance of at is checked first, so at never passes size and this subtraction
        // cannot wrap.
        if (size - at < kSubHeaderSize) return Fail(out, error, errorSize, "sub-sound %u is cut short", i);
        SSubSound& sub = out.m_aSub[i];
        sub.m_uRate = U32(data + at);
        sub.m_uChannels = U16(data + at + 4);
        sub.m_uFrames = U32(data + at + 8);
        if (sub.m_uRate < kMinRate || sub.m_uRate > kMaxRate)
            return Fail(out, error, errorSize, "sub-sound %u has a sample rate out of range", i);
        if (sub.m_uChannels == 0 || sub.m_uChannels > kMaxChannels || U16(data + at + 6) != 0)
            return Fail(out, error, errorSize, "sub-sound %u has a bad channel count", i);
        at += kSubHeaderSize;
        // Frames x channels x 2 fits in 64 bits: both factors are below 2^32 and 2^4.
        const uint64_t bytes = uint64_t(sub.m_uFrames) * sub.m_uChannels * 2u;
        // Comparing with what is left, not adding to at first, avoids an overflow and makes the
        // narrowing below lossless. 1000 stereo frames need 4000 bytes.
        if (bytes > uint64_t(size - at)) return Fail(out, error, errorSize, "sub-sound %u is cut short", i);
        at += size_t(bytes);
    }
    if (at != size) return Fail(out, error, errorSize, "bytes follow the last sub-sound");
    // Set only once everything has passed, so a refused file always reports zero sub-sounds.
    out.m_uSubSounds = count;
    return true;
}
} // namespace File
} // namespace FMOD
