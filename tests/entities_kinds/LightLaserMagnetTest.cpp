// Lights, lasers and camera magnets.
#include <cmath>
#include <string>

#include "KindsTestSupport.h"
#include "entities/EntityState.h"
#include "entities/kinds/CameraMagnetEnt.h"
#include "entities/kinds/LaserEnt.h"
#include "entities/kinds/LightEnt.h"
#include "game/camera/Camera.h"
#include "render/ZonePlayfield.h"

// Spawns lights, lasers and camera magnets from keys written as XML attributes and checks them
// from two sides: through the entity's own getters and through the shared state it works on, such
// as the zone extension's light tables or the damaged body's health. The light and magnet tests
// depend on how full those shared tables are, so their fixtures empty them before and after each
// test. The laser tests place bodies on the beam's line and then advance time with RunFor, as
// damage and drawing are observed after the scheduler has run.
class Light : public KindsFixture
{
  protected:
    void SetUp() override
    {
        KindsFixture::SetUp();
        Clear();
    }
    void TearDown() override
    {
        Clear();
        KindsFixture::TearDown();
    }
    static void Clear()
    {
        GetZoneExtension().ClearLights();
    }
    CLightEntity* Lamp(const std::string& keys)
    {
        CLightEntity* light = Spawn<CLightEntity>("lightent", keys);
        // OnSpawned is called by hand, so the tests can read the description and the light id as
        // soon as Lamp returns, without running the scheduler.
        if (light) light->OnSpawned();
        return light;
    }
    static bool ZoneLightOn(int32_t id)
    {
        SZoneLight light;
        // False means either that the id is not in the omni table or that the light is switched
        // off, so tests that expect false check the id first. Lights without shadow are in the
        // other table and must be read with GetPointLight.
        return GetZoneExtension().GetOmniLight(id, light) && light.bEnabled;
    }
};

TEST_F(Light, StylesAsATable)
{
    struct SCase
    {
        const char* m_pszKeys;
        uint8_t m_uStyle;
    };
    // "flickeron" alone gives style 1, and "pulse" or "flickerfire" beside it turn that into 2 or
    // 3; "pulse" without an on time stays 0. A known "lightstyle" name sets the style by itself,
    // while an unknown one leaves what the flicker keys chose.
    const SCase cases[] = {
        {"", 0},
        {"flickeron=\"0.2\"", 1},
        {"flickeron=\"0.2\" pulse=\"true\"", 2},
        {"flickeron=\"0.2\" flickerfire=\"true\"", 3},
        {"pulse=\"true\"", 0},
        {"lightstyle=\"Flicker_Fire_Hay\"", 6},
        {"flickeron=\"0.2\" lightstyle=\"nonsense\"", 1},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_pszKeys);
        CLightEntity* light = Lamp(c.m_pszKeys);
        ASSERT_NE(light, nullptr);
        EXPECT_EQ(light->GetDescription().m_uStyle, c.m_uStyle);
    }
    // A pulse lengthens the on time by a random share of the random time.
    CLightEntity* pulse = Lamp("flickeron=\"0.2\" flickerrandom=\"0.5\" pulse=\"true\"");
    // The on time is random, so the test can check just its range: from 0.2 with no share added to
    // 0.2 + 0.5 = 0.7 with the full one.
    EXPECT_GE(pulse->GetDescription().m_fOnTime, 0.2f);
    EXPECT_LE(pulse->GetDescription().m_fOnTime, 0.7f);
}

TEST_F(Light, TogglesItsZoneLight)
{
    CLightEntity* light = Lamp("startoff=\"true\" lightcolor=\"1 0.5 0.25\" lightradius=\"100\"");
    ASSERT_GE(light->GetLightId(), 0);
    EXPECT_FALSE(light->TestFlag(kFlagToggleState));
    EXPECT_FALSE(ZoneLightOn(light->GetLightId()));
    // The attenuation is 2 / radius²: a radius of 100 gives 2 / 10000 = 1 / 5000.
    EXPECT_NEAR(light->GetDescription().m_fAttenuation, 1.0f / 5000.0f, 1e-9f);
    EXPECT_TRUE(light->Act(nullptr, false, nullptr));
    EXPECT_TRUE(light->TestFlag(kFlagToggleState));
    EXPECT_TRUE(ZoneLightOn(light->GetLightId()));
    // No scheduler run follows the move: SetOrigin itself has to carry the new position into the
    // zone light.
    light->SetOrigin({10, 20, 30});
    SZoneLight zone;
    ASSERT_TRUE(GetZoneExtension().GetOmniLight(light->GetLightId(), zone));
    EXPECT_EQ(zone.vPosition.y, 20.0f);
    // The id is copied first, because the entity must not be used once it is removed and the table
    // is asked for the same id afterwards.
    const int32_t id = light->GetLightId();
    GetWorld()->RemoveEntity(light->GetHandle());
    EXPECT_FALSE(GetZoneExtension().GetOmniLight(id, zone));

    // A light without shadow lives in the second table.
    CLightEntity* flat = Lamp("noshadow=\"true\" startoff=\"true\"");
    ASSERT_GE(flat->GetLightId(), 0);
    ASSERT_TRUE(GetZoneExtension().GetPointLight(flat->GetLightId(), zone));
    EXPECT_FALSE(zone.bEnabled);
    EXPECT_TRUE(flat->Act(nullptr, false, nullptr));
    ASSERT_TRUE(GetZoneExtension().GetPointLight(flat->GetLightId(), zone));
    EXPECT_TRUE(zone.bEnabled);
    const int32_t flatId = flat->GetLightId();
    GetWorld()->RemoveEntity(flat->GetHandle());
    EXPECT_FALSE(GetZoneExtension().GetPointLight(flatId, zone));
}

TEST_F(Light, ALoadedStateRestoresTheSwitch)
{
    CLightEntity* light = Lamp("");
    ASSERT_GE(light->GetLightId(), 0);
    // A light without "startoff" begins switched on, so this act turns it off before the save. The
    // second act turns it on again, which gives the load a state to undo.
    ASSERT_TRUE(light->Act(nullptr, false, nullptr));
    RunFor(0.2f);
    EntityStateRecord record = {};
    ASSERT_TRUE(light->SaveState(record));
    ASSERT_TRUE(light->Act(nullptr, false, nullptr));
    EXPECT_TRUE(ZoneLightOn(light->GetLightId()));
    // The saved state was off: the load switches the zone light off again.
    EXPECT_TRUE(light->LoadState(record));
    EXPECT_FALSE(light->TestFlag(kFlagToggleState));
    EXPECT_FALSE(ZoneLightOn(light->GetLightId()));
}

TEST_F(Light, EdgesOfTheList)
{
    // "prevgenonly" is never added; a radius of 0 is taken as 1.
    CLightEntity* previous = Lamp("prevgenonly=\"true\"");
    EXPECT_EQ(previous->GetLightId(), -1);
    CLightEntity* point = Lamp("lightradius=\"0\"");
    EXPECT_TRUE(std::isfinite(point->GetDescription().m_fAttenuation));
    // With the radius taken as 1 the formula gives 2 / (1 * 1) = 2, where a radius of 0 would
    // divide by zero.
    EXPECT_EQ(point->GetDescription().m_fAttenuation, 2.0f);
    // Fills the omni table up to its limit, counting from the lights already in it, so the next
    // lamp finds no room.
    for (int32_t i = GetZonePlayfieldObject().GetOmniLightCount(); i < IZoneExtension::kMaxOmniLights; ++i)
        ASSERT_GE(GetZoneExtension().AddOmniLight({}), 0);
    CLightEntity* late = Lamp("");
    EXPECT_EQ(late->GetLightId(), -1);
    // A light that got no zone light still accepts acts and changes its own bits, so its switch
    // must work with an id of -1.
    const uint8_t bits = late->GetLightBits();
    EXPECT_TRUE(late->Act(nullptr, false, nullptr));
    EXPECT_NE(late->GetLightBits(), bits);
}

// The beam starts at the origin and runs along +x for up to 500 units, so a body on the x axis
// stands in it. The bodies have no gravity and stay at the beam's height while time runs.
class Laser : public KindsFixture
{
  protected:
    void SetUp() override
    {
        KindsFixture::SetUp();
        LoadDefinitionsXml(R"X(
            <entity name="laser_crate" classname="physent" health="100" nogravity="true"/>
            <entity name="laser_dead" classname="physent" health="0" nogravity="true"/>)X");
    }
    CPhysicalEntity* Body(const char* def, SVec3 at, const char* name = "")
    {
        CPhysicalEntity* body = AsPhysicalEntity(SpawnEntity(def, name, at, {0, 0, 0}, 0));
        body->SetLocalBox({-10, -10, -10}, {10, 10, 10});
        // The world bounds have to be refreshed after a change of box, and the tests do the same
        // after each SetOrigin that moves a body.
        body->UpdateBounds();
        return body;
    }
    CLaserEntity* Beam(const std::string& keys)
    {
        // The caller's keys are appended as further attributes of the same XML element, so they
        // must not repeat the three given here.
        return Spawn<CLaserEntity>("laserent", "damage=\"4\" beamradius=\"2\" beammaxlength=\"500\" " + keys,
                                   {0, 0, 0}, {0, 0, 0}, {-1, -1, -1}, {1, 1, 1});
    }
};

TEST_F(Laser, DamagesTheFirstLivingThingOncePerCrossing)
{
    CPhysicalEntity* crate = Body("laser_crate", {200, 0, 0});
    CLaserEntity* laser = Beam("");
    RunFor(0.35f);
    // The crate stands in the beam for 0.35 s yet loses the damage of 4 once: 100 - 4 = 96.
    EXPECT_EQ(crate->GetHealth(), 96.0f);
    EXPECT_EQ(laser->GetLastVictim(), crate->GetHandle());
    // Out of the beam and back: damaged again.
    crate->SetOrigin({200, 300, 0});
    crate->UpdateBounds();
    RunFor(0.25f);
    // With nothing in the beam the last victim goes back to 0. That is what lets the returning
    // crate be hit again, 96 - 4 = 92.
    EXPECT_EQ(laser->GetLastVictim(), 0u);
    crate->SetOrigin({200, 0, 0});
    crate->UpdateBounds();
    RunFor(0.25f);
    EXPECT_EQ(crate->GetHealth(), 92.0f);
}

TEST_F(Laser, PassesTheDeadAndSparesItsTarget)
{
    // The prop without health at 100 and the killed actor at 150 both stand before the crate at
    // 200, so the crate is hit only if the beam passes through them.
    Body("laser_dead", {100, 0, 0});
    CActor* dead = SpawnActor({150, 0, 0});
    ASSERT_NE(dead, nullptr);
    dead->Kill();
    CPhysicalEntity* crate = Body("laser_crate", {200, 0, 0});
    CLaserEntity* laser = Beam("");
    RunFor(0.25f);
    EXPECT_EQ(crate->GetHealth(), 96.0f);
    EXPECT_EQ(laser->GetLastVictim(), crate->GetHandle());
    // The first laser is removed so that the aimed one is the only beam left for the second half.
    GetWorld()->RemoveEntity(laser->GetHandle());

    CPhysicalEntity* target = Body("laser_crate", {300, 0, 0}, "laser_goal");
    CLaserEntity* aimed = Beam("targetent=\"laser_goal\"");
    aimed->SetOrigin({0, 0, 500});
    aimed->UpdateBounds();
    RunFor(0.5f);
    EXPECT_EQ(target->GetHealth(), 100.0f);
    EXPECT_EQ(aimed->GetAttackType(), 6u);
}

TEST_F(Laser, DrawsItsBeamEffect)
{
    CLaserEntity* laser = Beam("beamfx=\"spark\" beamonly=\"true\"");
    CPhysicalEntity* crate = Body("laser_crate", {200, 0, 0});
    EXPECT_EQ(laser->GetBeamEffect(), 33u);
    const size_t before = m_fxLog.m_played.size();
    RunFor(0.3f);
    EXPECT_GT(m_fxLog.m_played.size(), before);
    // Beam only: drawn, never damaging.
    EXPECT_EQ(crate->GetHealth(), 100.0f);
    // The beam keeps its full length of 500 although the crate's near side is at 200 - 10 = 190,
    // so the crate does not cut it short.
    EXPECT_NEAR(laser->GetBeamEnd().x, 500.0f, 1e-3f);
}

class CameraMagnet : public KindsFixture
{
  protected:
    void SetUp() override
    {
        KindsFixture::SetUp();
        GetCamera().ClearMagnets();
    }
    void TearDown() override
    {
        GetCamera().ClearMagnets();
        KindsFixture::TearDown();
    }
};

TEST_F(CameraMagnet, KeysAndSlots)
{
    struct SCase
    {
        const char* m_pszKeys;
        int16_t m_sType;
        float m_fRoll;
    };
    // Types 7 and 65535 come out as -1, the same as a missing key, while 2 is kept. The roll is
    // given in degrees and held in radians: 90 becomes 1.5707964.
    const SCase cases[] = {
        {"cameramagtype=\"7\"", -1, 0.0f},
        {"cameramagtype=\"2\" cameraroll=\"90\"", 2, 1.5707964f},
        {"cameramagtype=\"65535\"", -1, 0.0f},
        {"", -1, 0.0f},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_pszKeys);
        auto* magnet = Spawn<CCameraMagnetEntity>("cameramagnetent", c.m_pszKeys);
        ASSERT_NE(magnet, nullptr);
        EXPECT_EQ(magnet->GetMagnetType(), c.m_sType);
        EXPECT_NEAR(magnet->GetRoll(), c.m_fRoll, 1e-6f);
        EXPECT_EQ(magnet->GetBounds(), nullptr);
        // The pointers are compared, so the function has to hand out the magnet's own data and not
        // a copy.
        EXPECT_EQ(GetCameraMagnetData(magnet), &magnet->GetMagnetData());
    }
    auto* target = Spawn<CCameraMagnetEntity>(
        "cameramagnetent", "cameratarget=\"spot\" focus_offset=\"1 2 3\" max_zoom_in=\"40\"");
    handle_str<3> name;
    target->GetCameraTarget(name);
    EXPECT_STREQ(name.c_str(), "spot");
    EXPECT_EQ(target->GetMaxZoomIn(), 40);
    EXPECT_EQ(target->GetMagnetData().m_vFocusOffset.z, 3.0f);
    EXPECT_EQ(GetCameraMagnetData(SpawnWith("")), nullptr);

    // Four magnets from the table and the "spot" one hold five slots, so the loop runs from 5 to
    // 15 and adds eleven to reach 16. The next magnet still spawns but is not registered.
    for (int32_t i = int32_t(std::size(cases)) + 1; i < 16; ++i)
        EXPECT_TRUE(Spawn<CCameraMagnetEntity>("cameramagnetent", "")->IsRegistered());
    EXPECT_FALSE(Spawn<CCameraMagnetEntity>("cameramagnetent", "")->IsRegistered());
}
