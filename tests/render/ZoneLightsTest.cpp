// The zone extension's light tables are not cleared when it is built: built over stale
// bytes it must still act as empty tables.
#include <gtest/gtest.h>
#include <cstring>
#include <new>

#include "render/ZoneExtension.h"

// Constructs the extension by placement new in a pattern-filled buffer, then checks both light
// tables while empty, after adds and after a removal.
TEST(ZoneLights, AnExtensionBuiltOverStaleBytesHoldsOnlyTheLightsAdded)
{
    alignas(CZoneExtension) unsigned char storage[sizeof(CZoneExtension)];
    // A non-zero fill makes a member the constructor leaves unset show up as garbage instead of
    // passing as zero.
    std::memset(storage, 0xA5, sizeof(storage));
    CZoneExtension* zone = new (storage) CZoneExtension();

    SZoneLight read{};
    EXPECT_EQ(zone->GetLightCount(), 0);
    // Runs one past each end, so -1 and kMaxLights must be refused too.
    for (int32_t i = -1; i <= IZoneExtension::kMaxLights; ++i)
    {
        EXPECT_FALSE(zone->ReadLight(i, read)) << i;
        EXPECT_FALSE(zone->ReadNoShadowLight(i, read)) << i;
        EXPECT_FALSE(zone->WriteLight(i, read)) << i;
    }

    SZoneLight light{};
    light.m_vPosition = {1.0f, 2.0f, 3.0f};
    light.m_fAttenuation = 0.5f;
    EXPECT_EQ(zone->AddLight(light), 0);
    // A different value per table shows which one a later read came from.
    light.m_fAttenuation = 0.25f;
    EXPECT_EQ(zone->AddNoShadowLight(light), 0);
    EXPECT_EQ(zone->AddLight(light), 1);
    ASSERT_TRUE(zone->ReadLight(0, read));
    EXPECT_EQ(read.m_fAttenuation, 0.5f);
    EXPECT_EQ(read.m_vPosition.z, 3.0f);
    ASSERT_TRUE(zone->ReadNoShadowLight(0, read));
    EXPECT_EQ(read.m_fAttenuation, 0.25f);
    EXPECT_FALSE(zone->ReadNoShadowLight(1, read));
    // Three lights were added, but the no-shadow one is not counted.
    EXPECT_EQ(zone->GetLightCount(), 2);
    zone->RemoveLight(0);
    EXPECT_FALSE(zone->ReadLight(0, read));
    EXPECT_EQ(zone->AddLight(light), 0);

    float ambient[4];
    zone->GetAmbientColor(ambient);
    EXPECT_EQ(ambient[3], 1.0f);
    // Placement new has no matching delete here, so the destructor is called by hand.
    zone->~CZoneExtension();
}
