// Fuzz target of the zone character lists (".chrb"): the input is "maps/fuzz.chrb" of a
// data folder that holds the demo's character tables, read as the zone load reads it (each
// named character marked for loading, then the non-player stats read), and every record
// is let go again. Never a crash.
#include <cstdio>
#include <string>
#include <vector>

#include "FuzzDataFolder.h"
#include "characters/Characters.h"
#include "core/Report.h"

namespace
{
void Quiet(const char*) {}

// The demo's compiled character tables, copied once into the fuzz data folder.
void CopyTables()
{
    static bool s_done = false;
    if (s_done) return;
    s_done = true;
    for (const char* name : {"data/npcstat.xmlb", "data/herostat.xmlb"})
    {
        const std::string from = std::string(QZT_FUZZ_STAGE) + "/" + name;
        FILE* file = std::fopen(from.c_str(), "rb");
        if (!file) continue;
        std::vector<uint8_t> bytes;
        uint8_t buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof(buffer), file)) > 0;)
            bytes.insert(bytes.end(), buffer, buffer + n);
        std::fclose(file);
        fuzzdata::Write(name, bytes.data(), bytes.size());
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    core::SetErrorSink(Quiet);
    CopyTables();
    fuzzdata::Write("maps/fuzz.chrb", data, size);
    CCharacters& characters = GetCharacters();
    characters.LoadZoneCharacters("maps/fuzz.chrb");
    characters.ReleasePendingRecords();
    characters.ReleaseAllRecords();
    return 0;
}
