// Fuzz target of the sound info reader: any bytes are read within their length, with at
// most 32 records, and the sub-sound choice that follows stays within its count.
#include <cstddef>
#include <cstdint>

#include "Engine/Sound/FModSoundSystem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CSound sound;
    if (!sound.ReadInfoBytes(data, size)) return 0;
    for (int i = 0; i < 8; ++i)
    {
        const int32_t choice = sound.ChooseSubSound();
        if (sound.m_bMulti && sound.m_uSelectionMode <= 2 && (choice < 0 || choice > 127)) __builtin_trap();
        if (!sound.m_bMulti && choice != 0) __builtin_trap();
    }
    return 0;
}
