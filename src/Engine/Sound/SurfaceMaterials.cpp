// The surface material name table.
#include "Engine/Sound/SurfaceMaterials.h"

#include <strings.h>

namespace
{
constexpr const char* kMaterials[21] = {
    "default", "solid_metal", "hollow_metal", "wood",     "gravel",      "grass",  "concrete",
    "glass",   "ice",         "snow",         "biometal", "hollow_wood", "rock",   "tile",
    "plastic", "carpet",      "none",         "energy",   "sand",        "debris", "tree"};
} // namespace

uint8_t MaterialFromName(const char* name)
{
    // Names longer than 31 characters are cut, so they find nothing longer.
    char cut[32];
    uint32_t n = 0;
    for (; name && name[n] && n < 31; ++n)
        cut[n] = name[n];
    cut[n] = 0;
    if (n == 0) return 0;
    for (uint8_t i = 0; i < 21; ++i)
        if (strcasecmp(kMaterials[i], cut) == 0) return i;
    return 0;
}

const char* GetMaterialName(uint32_t id)
{
    return id < 21 ? kMaterials[id] : "";
}
