// Hazards, tiles, lights and water of the demo zone in the headless game: the timed fire
// blinks and burns the crate in it each time it turns on; the laser across the patrol
// route hurts the patrol enemy once per crossing; the placed shot breaks a wall tile,
// which falls apart into its broken pieces; the switched lamp changes its zone light; the
// camera magnet holds a camera slot; the pond splashes and its surface is built each frame.
#include <string>
#include <vector>

#include "actors/Actor.h"
#include "collision/NavHooks.h"
#include "entities/EntityFactory.h"
#include "entities/World.h"
#include "entities/kinds/AffectableHarmEnt.h"
#include "entities/kinds/CameraMagnetEnt.h"
#include "entities/kinds/LaserEnt.h"
#include "entities/kinds/LightEnt.h"
#include "entities/kinds/ScriptTriggerEnt.h"
#include "entities/kinds/TileEnt.h"
#include "entities/kinds/WaterEnt.h"
#include "fx/FxManager.h"
#include "game/GameFixture.h"
#include "game/camera/Camera.h"
#include "game/camera/CameraServices.h"
#include "render/Model.h"
#include "game/session/GameObject.h"
#include "render/ModelProcGeometry.h"
#include "render/Playfield.h"
#include "render/ZoneExtension.h"
#include "render/ModelIGB.h"

namespace
{
// Gives every effect name an id and records the effects started.
class CHazardFx final : public IFxManager
{
  public:
    void PlayEffect(const SFxPlayParams& request) override
    {
        m_played.push_back(request.m_uTemplateId);
    }
    uint32_t AllocPrimitive(const SFxPlayParams& request) override
    {
        PlayEffect(request);
        return 1;
    }
    uint32_t GetEffectId(const char* name, uint32_t) override
    {
        const std::string n = name ? name : "";
        if (n.empty()) return 0;
        for (size_t i = 0; i < m_names.size(); ++i)
            if (m_names[i] == n) return uint32_t(100 + i);
        m_names.push_back(n);
        return uint32_t(100 + m_names.size() - 1);
    }
    int Count(const char* name) const
    {
        int n = 0;
        for (size_t i = 0; i < m_names.size(); ++i)
            if (m_names[i] == name)
                for (uint32_t id : m_played)
                    n += id == uint32_t(100 + i);
        return n;
    }
    std::vector<std::string> m_names;
    std::vector<uint32_t> m_played;
};

template <class T> T* Find(const char* name)
{
    CEntity* entity = GetWorld()->FindEntityByName(name);
    EXPECT_NE(entity, nullptr) << name;
    return entity && IsEntityOfClass(entity, T::s_factory) ? static_cast<T*>(entity) : nullptr;
}
} // namespace

TEST_F(GameTest, HazardsTilesLightsAndWaterOfTheDemoZone)
{
    CHazardFx fx;
    SetFxManager(&fx);
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    ASSERT_TRUE(Frame());

    auto* fire = Find<CAffectableHarmEntity>("timed_fire");
    CPhysicalEntity* crate = AsPhysicalEntity(GetWorld()->FindEntityByName("fire_crate"));
    auto* laser = Find<CLaserEntity>("patrol_laser");
    CActor* patrol = AsActor(GetWorld()->FindEntityByName("grub_scout_1"));
    auto* lamp = Find<CLightEntity>("lamp_switched");
    auto* lampSwitch = Find<CScriptTriggerEntity>("lamp_switch");
    auto* magnet = Find<CCameraMagnetEntity>("demo_magnet");
    auto* pond = Find<CWaterEntity>("demo_pond");
    ASSERT_TRUE(fire && crate && laser && patrol && lamp && lampSwitch && magnet && pond);
    ASSERT_NE(Find<CTileEntity>("tile_mossstone_AAC_W_A0"), nullptr);
    const float start = GameSeconds();

    // The path grid asks each tile whether it blocks the cell: this corner floor tile
    // blocks its own area and not the cell east of it.
    CTileEntity* floor = Find<CTileEntity>("tile_mossstone_AAA_F_A0");
    ASSERT_NE(floor, nullptr);
    const SVec3 at = floor->GetOrigin();
    EXPECT_EQ(GetNavWorld().ClassifyBlocker(*floor, at), INavWorld::kBlockerObject);
    EXPECT_EQ(GetNavWorld().ClassifyBlocker(*floor, {at.x + 80.0f, at.y, at.z}), INavWorld::kBlockerNone);
    // Tile models are scene files: the wall tile's with a hull, the floor tile's with
    // bounds and nothing to collide with.
    CTileEntity* wall = Find<CTileEntity>("tile_mossstone_AAC_W_A0");
    ASSERT_NE(wall, nullptr);
    EXPECT_STREQ(wall->GetModelPath(), "models/tiles/mossstone");
    uint32_t mask = 0;
    EXPECT_TRUE(GetModelHullMask(wall->GetModel(), mask));
    EXPECT_FALSE(wall->TestFlag(kFlagNoCollide));
    EXPECT_EQ(wall->GetBounds()->m_vMax.z, 40.0f);
    EXPECT_FALSE(GetModelHullMask(floor->GetModel(), mask));
    EXPECT_TRUE(floor->TestFlag(kFlagNoCollide));
    EXPECT_EQ(floor->GetBounds()->m_vMin.z, -4.0f);

    // The switched lamp starts off in the zone's light list; the switch lights it.
    ASSERT_GE(lamp->GetLightId(), 0);
    SZoneLight light = {};
    ASSERT_TRUE(GetZoneExtension().GetOmniLight(lamp->GetLightId(), light));
    EXPECT_FALSE(light.bEnabled);
    ASSERT_TRUE(lampSwitch->Act(patrol, false, nullptr));
    ASSERT_TRUE(RunUntil(start + 0.2f));
    ASSERT_TRUE(GetZoneExtension().GetOmniLight(lamp->GetLightId(), light));
    EXPECT_TRUE(light.bEnabled);

    // The magnet holds one of the camera's slots, and the camera reads its data.
    EXPECT_TRUE(magnet->IsRegistered());
    EXPECT_EQ(GetCameraServices().GetMagnet(magnet), &magnet->GetMagnetData());
    EXPECT_EQ(GetCameraServices().GetMagnet(lamp), nullptr);
    EXPECT_TRUE(GetCamera().RemoveMagnet(magnet->GetHandle()));
    EXPECT_TRUE(GetCamera().AddMagnet(magnet->GetHandle()));

    // The placed shot bursts by the wall: the tier-1 tile leaves through its removal event
    // and falls apart into its pieces; the tile it carried goes with it.
    ASSERT_TRUE(RunUntil(start + 1.0f));
    EXPECT_EQ(GetWorld()->FindEntityByName("tile_mossstone_AAC_W_A0"), nullptr);
    EXPECT_EQ(GetWorld()->FindEntityByName("tile_mossstone_AAC_W_B0"), nullptr);
    for (const char* piece : {"T_mossstone_ABC_W_A0", "T_mossstone_ABC_W_B0", "T_mossstone_ABC_W_C0"})
        EXPECT_NE(Find<CTileEntity>(piece), nullptr) << piece;
    EXPECT_NE(GetWorld()->FindEntityByName("tile_mossstone_AAA_F_A0"), nullptr);

    // The fire burns for its on time, rests for its off time, and burns the crate as it
    // comes on again.
    EXPECT_FALSE(fire->IsEnabled());
    const float healthBefore = crate->GetHealth();
    ASSERT_TRUE(RunUntil(start + 3.3f));
    EXPECT_TRUE(fire->IsEnabled());
    EXPECT_LT(crate->GetHealth(), healthBefore);
    const float afterFirst = crate->GetHealth();
    ASSERT_TRUE(RunUntil(start + 4.2f));
    EXPECT_FALSE(fire->IsEnabled());
    ASSERT_TRUE(RunUntil(start + 6.3f));
    EXPECT_TRUE(fire->IsEnabled());
    EXPECT_LT(crate->GetHealth(), afterFirst);

    // The patrol enemy crosses the laser twice: one hit per crossing.
    const float health = patrol->GetHealth();
    patrol->TeleportTo({500.0f, 50.0f, 0.0f}, patrol->GetAngles());
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.5f));
    const float once = patrol->GetHealth();
    EXPECT_LT(once, health);
    EXPECT_EQ(laser->GetLastVictim(), patrol->GetHandle());
    patrol->TeleportTo({500.0f, 250.0f, 0.0f}, patrol->GetAngles());
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.3f));
    EXPECT_EQ(patrol->GetHealth(), once);
    patrol->TeleportTo({500.0f, 50.0f, 0.0f}, patrol->GetAngles());
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.5f));
    EXPECT_LT(patrol->GetHealth(), once);

    // The pond's ambient splashes appear, and its surface is built in every frame the main
    // playfield draws (given the plain cull its zone set-up will give it).
    EXPECT_GE(fx.Count("fx/water_ripple"), 1);
    ASSERT_TRUE(pond->HasModel());
    auto* main = static_cast<CPlayfield*>(GetGameObject().GetMainPlayfield());
    ASSERT_NE(main, nullptr);
    main->GetRenderView().SetKind(1, nullptr, nullptr);
    auto* surface = static_cast<CModelProceduralGeometry*>(pond->GetModel()->GetProceduralGeometry());
    ASSERT_TRUE(surface && surface->GetNode());
    for (int frame = 0; frame < 3; ++frame)
    {
        surface->GetNode()->getAttributes().clear();
        ASSERT_TRUE(Frame());
        EXPECT_EQ(surface->GetNode()->getAttributes().getCount(), 2) << "two layers";
    }
    SetFxManager(nullptr);
}
