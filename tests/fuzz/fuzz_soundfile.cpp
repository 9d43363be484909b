// Fuzz target of the sound file reader: any bytes are either refused with a reason or read
// into sub-sounds whose samples all lie within the bytes.
#include <cstddef>
#include <cstdint>

#include "fmodex/SoundFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static auto* s_file = new FMOD::File::SSoundFile();
    char error[128];
    if (!FMOD::File::ReadSoundFile(data, size, *s_file, error, sizeof(error)))
    {
        if (!error[0] || s_file->m_uSubSounds != 0) __builtin_trap();
        return 0;
    }
    uint64_t bytes = FMOD::File::kHeaderSize;
    for (uint32_t i = 0; i < s_file->m_uSubSounds; ++i)
        bytes += FMOD::File::kSubHeaderSize +
                 uint64_t(s_file->m_aSub[i].m_uFrames) * s_file->m_aSub[i].m_uChannels * 2;
    if (bytes != size) __builtin_trap();
    return 0;
}
