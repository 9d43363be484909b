// Fuzz target of the sound table ("data/shared_sounds.xmlb", the sound names of each speech
// category in a character's sound folders): the input is that file of a data folder, read
// as the actor sounds read it; every category then answers a name or none. Never a crash.
#include "FuzzDataFolder.h"
#include "actors/ActorSounds.h"
#include "core/Report.h"

namespace
{
void Quiet(const char*) {}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    core::SetErrorSink(Quiet);
    fuzzdata::Write("data/shared_sounds.xmlb", data, size);
    LoadSharedSounds();
    for (const char* name : {"snd_pain", "snd_bored", "banter_odo", "banter_", "banter_zzz", "SND_DEATH", ""})
        FindSoundCategory(name);
    return 0;
}
