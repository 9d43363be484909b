// The zone loading sequence's helpers that stand on their own: the name check applied to
// zone names from scripts, saves and the network, the box mend of the spawn loop, and the
// record of what the last load did (tests and the status line read it).
#pragma once
#include <cstdint>

#include "core/HandleStr.h"
#include "core/MathUtils.h"

// A zone name that may be loaded: not empty, shorter than 64 characters, not absolute
// and without a ".." component.
bool IsSafeZoneName(const char* name);

// Makes a collected box strictly ordered on every axis: a minimum above its maximum is
// swapped with it, and equal values get 1.0 added to the maximum. An ordered box is left
// as it is.
void MendSpawnBox(SVec3& minimum, SVec3& maximum);

struct SZoneLoadRecord
{
    static constexpr int kMaxPackages = 8;
    static constexpr int kMaxSpawned = 256;

    struct SPackage
    {
        char m_szName[96];
        int32_t m_iCategory;
        bool m_bLoaded;
    };
    struct SSpawned
    {
        handle_str<3> m_name;
        uint32_t m_uHandle;
        SVec3 m_vMin, m_vMax; // the collected box after its mend
    };

    // Package loads of the last load, in order.
    SPackage m_aPackages[kMaxPackages];
    int32_t m_iPackages = 0;
    // Entities of the last spawn loop, in spawn order (the first kMaxSpawned).
    SSpawned m_aSpawned[kMaxSpawned];
    int32_t m_iSpawned = 0;
    // Loads refused before anything was torn down.
    int32_t m_iRefused = 0;
    int32_t m_iTearDowns = 0;
    int32_t m_iLoaded = 0;
    // The zone script the finishing step started.
    char m_szZoneScript[64] = {};
};

const SZoneLoadRecord& GetZoneLoadRecord();
