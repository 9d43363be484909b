// The zone extension's two light tables built on memory that is not zero: no light is
// there until one is added, added lights read back by their pool handles, removed ones are
// gone and their slots are taken again under new handles, and the ambient colour starts
// black and opaque.
#include <cstring>
#include <gtest/gtest.h>
#include <new>

#include "render/ZoneExtension.h"

TEST(ZoneExtension, LightTablesOnUnclearedMemoryHoldOnlyWhatWasAdded)
{
    alignas(CZoneExtension) static unsigned char storage[sizeof(CZoneExtension)];
    std::memset(storage, 0xA5, sizeof(storage));
    CZoneExtension& zone = *new (storage) CZoneExtension();
    EXPECT_FALSE(zone.IsSceneLoaded());
    EXPECT_STREQ(zone.GetSceneName(), "");
    float ambient[4] = {};
    zone.GetAmbientColor(ambient);
    EXPECT_EQ(ambient[0] + ambient[1] + ambient[2], 0.0f);
    EXPECT_EQ(ambient[3], 1.0f);
    EXPECT_EQ(zone.GetLightCount(), 0);

    using Add = int32_t (CZoneExtension::*)(const SZoneLight&);
    using Read = bool (CZoneExtension::*)(int32_t, SZoneLight&) const;
    using Write = bool (CZoneExtension::*)(int32_t, const SZoneLight&);
    using Remove = void (CZoneExtension::*)(int32_t);
    struct STable
    {
        Add add;
        Read read;
        Write write;
        Remove remove;
    } const tables[] = {
        {&CZoneExtension::AddLight, &CZoneExtension::ReadLight, &CZoneExtension::WriteLight,
         &CZoneExtension::RemoveLight},
        {&CZoneExtension::AddNoShadowLight, &CZoneExtension::ReadNoShadowLight,
         &CZoneExtension::WriteNoShadowLight, &CZoneExtension::RemoveNoShadowLight},
    };
    for (const STable& t : tables)
    {
        SZoneLight out;
        for (int32_t i = -1; i <= IZoneExtension::kMaxLights; ++i)
        {
            EXPECT_FALSE((zone.*t.read)(i, out)) << i;
            EXPECT_FALSE((zone.*t.write)(i, SZoneLight{})) << i;
        }
        // A light's index is its handle in the picker's pool: slot and generation.
        int32_t handles[IZoneExtension::kMaxLights];
        for (int32_t i = 0; i < IZoneExtension::kMaxLights; ++i)
        {
            SZoneLight light = {};
            light.m_fAttenuation = float(i);
            handles[i] = (zone.*t.add)(light);
            ASSERT_GT(handles[i], 0);
        }
        EXPECT_EQ((zone.*t.add)(SZoneLight{}), -1) << "the table is full";
        (zone.*t.remove)(handles[7]);
        EXPECT_FALSE((zone.*t.read)(handles[7], out));
        ASSERT_TRUE((zone.*t.read)(handles[8], out));
        EXPECT_EQ(out.m_fAttenuation, 8.0f);
        SZoneLight again = {};
        again.m_bEnabled = 1;
        const int32_t reused = (zone.*t.add)(again);
        ASSERT_GT(reused, 0);
        EXPECT_NE(reused, handles[7]) << "the freed slot comes back under a new generation";
        EXPECT_FALSE((zone.*t.read)(handles[7], out)) << "the old handle stays stale";
        ASSERT_TRUE((zone.*t.read)(reused, out));
        EXPECT_EQ(out.m_bEnabled, 1);
        EXPECT_EQ(out.m_fAttenuation, 0.0f);
    }
    EXPECT_EQ(zone.GetLightCount(), IZoneExtension::kMaxLights);
    zone.~CZoneExtension();
}
