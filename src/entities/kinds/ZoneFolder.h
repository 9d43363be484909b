// A zone name without a folder placed in the folder of the current zone, as the zone
// links and player starts read their zone keys.
#pragma once
#include <cstdint>
#include <cstring>

enum EZoneFolderResult : int32_t
{
    kZoneNameKept = 0,  // the name has a folder, or the current zone has none
    kZoneNameJoined = 1, // out holds the folder and the name
    kZoneNameTooLong = -1 // the joined name would not fit in out
};

inline EZoneFolderResult PlaceInZoneFolder(const char* name, const char* current, char (&out)[256])
{
    const char* slash = current ? std::strrchr(current, '/') : nullptr;
    if (!name || !*name || std::strchr(name, '/') || !slash) return kZoneNameKept;
    const size_t folder = size_t(slash - current + 1);
    const size_t length = std::strlen(name);
    if (folder + length >= sizeof(out)) return kZoneNameTooLong;
    std::memcpy(out, current, folder);
    std::memcpy(out + folder, name, length + 1);
    return kZoneNameJoined;
}
