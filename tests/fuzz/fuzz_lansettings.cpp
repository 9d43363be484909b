// Fuzz target of the platform settings file ($QZT_STEAM_SETTINGS): the text is read for
// an identity its first byte picks (none, "alpha" or "beta"); every setting taken is
// terminated and within its room.
#include <initializer_list>
#include <cstdlib>
#include <cstring>

#include "steam/SteamNullState.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* identities[] = {nullptr, "alpha", "beta"};
    const char* identity = size ? identities[data[0] % 3] : nullptr;
    steamnull::ParseSettings(reinterpret_cast<const char*>(data), size, identity);
    unsetenv("QZT_STEAM_ACCOUNT");
    for (const char* name :
         {"QZT_STEAM_ACCOUNT", "QZT_STEAM_NAME", "QZT_STEAM_DIRECTORY", "QZT_STEAM_BACKEND"})
        if (const char* value = steamnull::Setting(name); value && strlen(value) >= 208) abort();
    return 0;
}
