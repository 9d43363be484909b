// Fuzz target of the characters' save block reader: a roster of three hero records and
// two others is built without files; the input is read as a characters block of its own
// length, or (when its first byte is odd) laid from its third byte over a sound block of
// that roster at an offset the second byte picks. A refused block must leave the roster
// as it was, byte for byte as it writes itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "characters/Characters.h"
#include "game/session/SaveStream.h"

namespace
{
std::vector<uint8_t> Write()
{
    std::vector<uint8_t> bytes(CSaveGameStream::kCapacity);
    CSaveGameStream stream;
    stream.BeginWrite(bytes.data(), int32_t(bytes.size()));
    GetCharacters().WriteSaveBlock(stream);
    bytes.resize(size_t(stream.GetUsed()));
    return bytes;
}

const std::vector<uint8_t>& Sound()
{
    static std::vector<uint8_t> s_sound;
    if (s_sound.empty())
    {
        CCharacters& roster = GetCharacters();
        const char* names[] = {"hero_a", "hero_b", "hero_c", "foe_a", "foe_b"};
        for (int i = 0; i < 5; ++i)
        {
            SCharacterEntry* entry = nullptr;
            SCharacterRecord* record = nullptr;
            roster.AddCharacter(names[i], &entry, &record, -1, i < 3 ? 0 : 1);
            if (i < 3 && entry) entry->m_uFlags |= kEntryHeroFile;
        }
        roster.UnlockCharacter(1);
        roster.TakeSnapshot(1);
        s_sound = Write();
    }
    return s_sound;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t>& sound = Sound();
    std::vector<uint8_t> work;
    if (size > 2 && (data[0] & 1u))
    {
        work = sound;
        const size_t at = (size_t(data[1]) * 97u) % work.size();
        const size_t n = size - 2 < work.size() - at ? size - 2 : work.size() - at;
        std::memcpy(work.data() + at, data + 2, n);
    }
    else
        work.assign(data, data + size);
    const std::vector<uint8_t> before = Write();
    CSaveGameStream stream;
    stream.BeginRead(work.data(), int32_t(work.size()));
    if (!GetCharacters().ReadSaveBlock(stream) && Write() != before) std::abort();
    return 0;
}
