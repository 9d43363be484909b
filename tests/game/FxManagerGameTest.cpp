// The world's effect manager in the headless game on the demo zone: the ember pit's lasting
// effect (its light lighting the zone, its thrown shard bouncing to rest, its ticks), a
// scripted one-shot burst and its dust, a scripted quake that shakes the camera, and a zone
// change that takes the zone's effects, their light and templates away.
#include <cmath>
#include <vector>

#include "actors/Actor.h"
#include "entities/ActionEntity.h"
#include "entities/EntityDefinitions.h"
#include "entities/GameEntity.h"
#include "entities/World.h"
#include "fx/FxManagerImpl.h"
#include "fx/FxModelPrimitive.h"
#include "fx/FxTemplates.h"
#include "core/Command.h"
#include "FxPlayRecorder.h"
#include "game/GameFixture.h"
#include "game/camera/Camera.h"
#include "game/map/Map.h"
#include "render/Model.h"
#include "render/Scene.h"
#include "render/ZoneExtension.h"

namespace
{
// The live primitives of the world's manager of the type, and of that life.
std::vector<CFxPrimitiveBase*> LiveOf(int32_t type, float life = -1.0f)
{
    std::vector<CFxPrimitiveBase*> out;
    CFxManager& fx = GetWorldFxManager();
    for (int32_t i = 0; i < fx.CountLive(); ++i)
    {
        IFxPrimitive* p = fx.GetLive(i);
        if (p->GetType() == type && (life < 0.0f || std::fabs(p->GetLife() - life) < 1e-3f))
            out.push_back(static_cast<CFxPrimitiveBase*>(p));
    }
    return out;
}
} // namespace

TEST_F(GameTest, TheDemoZonesEffectsLightBounceTickQuakeAndGoWithTheZone)
{
    // The line queued as the program's --exec queues it, run by the main loop's frames.
    ASSERT_TRUE(GetCommand().Queue("loadmap demo_zone"));
    for (int32_t frame = 0; frame < 600 && !GetMap().IsZoneActive(); ++frame)
        ASSERT_TRUE(Frame());
    ASSERT_TRUE(GetMap().IsZoneActive());
    CEntity* found = GetWorld()->FindEntityByName("ember_pit_1");
    ASSERT_NE(found, nullptr);
    CActionEntity* pit = GetActionEntity(found->GetHandle());
    ASSERT_NE(pit, nullptr);
    CFxManager& fx = GetWorldFxManager();
    // The pit starts its effect with the zone's first frames of play.
    for (int32_t frame = 0; frame < 60 && !fx.IsEffectHandleValid(pit->GetLoopFxInstance()); ++frame)
        ASSERT_TRUE(Frame());
    ASSERT_TRUE(fx.IsEffectHandleValid(pit->GetLoopFxInstance())) << "the pit's effect runs under its handle";
    ASSERT_TRUE(Frame());

    // The light stands at the pit: its offset does not move it.
    ASSERT_NE(GetFxLightId(), -1);
    SZoneLight light = {};
    ASSERT_TRUE(GetZoneExtension().GetPointLight(GetFxLightId(), light));
    EXPECT_EQ(light.bEnabled, 1);
    EXPECT_NEAR(light.vPosition.x, pit->GetOrigin().x, 1e-3f);
    EXPECT_NEAR(light.vPosition.y, pit->GetOrigin().y, 1e-3f);

    // The shard hangs in the zone's playfield and is drawn with it.
    std::vector<CFxPrimitiveBase*> shards = LiveOf(10);
    ASSERT_EQ(shards.size(), 1u);
    CFxModelPrimitive* shard = static_cast<CFxModelPrimitive*>(shards[0]);
    ASSERT_NE(shard->GetModel(), nullptr);
    EXPECT_TRUE(shard->GetModel()->IsPlaced());
    EXPECT_NE(GetModelNode(shard->GetModel()), nullptr);

    // The one-shot burst, played by script at the pit: its three markers live their 1.5 s
    // and each end leaves its dust.
    ASSERT_TRUE(Exec("runscript spawnEffect('ember_pit_1','demo/stone_burst','','')"));
    EXPECT_EQ(LiveOf(1, 1.5f).size(), 3u);
    std::vector<float> ticks;
    float lastTick = -1.0f;
    const float start = GameSeconds();
    bool dusted = false;
    while (GameSeconds() < start + 3.0f)
    {
        ASSERT_TRUE(Frame());
        for (CFxPrimitiveBase* tick : LiveOf(1, 0.25f))
            if (tick->GetStartTime() > lastTick + 1e-4f)
            {
                lastTick = tick->GetStartTime();
                ticks.push_back(lastTick);
            }
        if (!LiveOf(1, 1.0f).empty()) dusted = true;
    }
    EXPECT_TRUE(LiveOf(1, 1.5f).empty()) << "the burst retired";
    EXPECT_TRUE(dusted) << "its death effect played";
    ASSERT_GE(ticks.size(), 4u);
    for (size_t i = 1; i < ticks.size(); ++i)
        EXPECT_NEAR(ticks[i] - ticks[i - 1], 0.5f, 0.02f) << "a tick every half second";
    EXPECT_GE(shard->GetBounces(), 3);
    EXPECT_TRUE(shard->IsAtRest());
    EXPECT_EQ(LiveOf(10).size(), 1u) << "the bound shard stays while the pit does";

    // The quake, played by script, shakes the camera.
    ASSERT_TRUE(Exec("runscript spawnEffect('ember_pit_1','demo/stone_quake','','')"));
    EXPECT_FLOAT_EQ(GetCamera().GetShakeAmplitude(), 6.0f) << "the quake's shake";
    // A hard landing jolts the camera straight up and down once the quake has died away.
    RunUntil(GameSeconds() + 1.5f);
    ASSERT_TRUE(Exec("runscript spawnEffect('ember_pit_1','base/hit/hit_hardland','','')"));
    bool jolted = false;
    for (int32_t frame = 0; frame < 20; ++frame)
    {
        ASSERT_TRUE(Frame());
        const SVec3 offset = GetCamera().GetShakeOffset();
        EXPECT_EQ(offset.x, 0.0f) << frame;
        EXPECT_EQ(offset.y, 0.0f) << frame;
        jolted = jolted || std::fabs(offset.z) > 0.01f;
    }
    EXPECT_TRUE(jolted);

    // Another zone: the ember effects, their light and the zone's templates go.
    const int32_t liveBefore = fx.CountLive();
    EXPECT_GE(liveBefore, 3);
    ASSERT_TRUE(Exec("loadmap demo_zone2") && GetMap().IsZoneActive());
    ASSERT_TRUE(Frame());
    EXPECT_TRUE(LiveOf(10).empty());
    EXPECT_TRUE(LiveOf(11).empty());
    EXPECT_FALSE(GetFxTemplateManager().IsLoaded("demo/ember_loop", 12));
    EXPECT_EQ(GetFxLightId(), -1) << "no light without a light primitive";
}

// An actor's anim hold that started an effect stops it when the hold is released: the
// effect's bound primitives go with the next frame.
TEST_F(GameTest, ReleasingAnActorsAnimHoldStopsItsEffect)
{
    ASSERT_TRUE(Exec("loadmap demo_zone") && GetMap().IsZoneActive());
    ASSERT_TRUE(Frame());
    CActor* grunt = AsActor(GetWorld()->FindEntityByName("grub_pack"));
    for (int32_t i = 0; i < SEntitySet::kBits && !grunt; ++i)
        if (CEntity* e = GetWorld()->GetEntityByIndex(i)) grunt = AsActor(e);
    ASSERT_NE(grunt, nullptr);
    CFxManager& fx = GetWorldFxManager();
    const uint32_t effect = fx.GetEffectId("demo/ember_loop", 12);
    ASSERT_NE(effect, 0u);
    SFxPlayParams params = {};
    params.m_uTemplateId = effect;
    params.m_vPosition = grunt->GetOrigin();
    params.m_uFirstBone = uint32_t(-1);
    params.m_iSecondBone = -1;
    params.m_fLifeOverride = -1.0f;
    params.m_fTimeScale = 1.0f;
    params.m_fSizeScale = 1.0f;
    params.m_afColourOverride[0] = params.m_afColourOverride[1] = params.m_afColourOverride[2] = -1.0f;
    uint32_t handle = 0;
    fx.UpdateEffect(params, &handle);
    ASSERT_TRUE(fx.IsEffectHandleValid(handle));
    const int32_t live = fx.CountLive();
    grunt->SetHoldEffect(handle_str<3>("hold_glow"), handle);
    EXPECT_TRUE(grunt->ReleaseAnimHold(-1.0f));
    EXPECT_FALSE(fx.IsEffectHandleValid(handle));
    ASSERT_TRUE(Frame());
    EXPECT_EQ(fx.CountLive(), live - 3) << "the light, the shard and the ticking marker";
}

// A returning projectile leaves its death effect where it is removed, facing away from its
// thrower.
TEST_F(GameTest, ACaughtBoomerangLeavesItsDeathEffectFacingAwayFromTheThrower)
{
    ASSERT_TRUE(Exec("loadmap demo_zone") && GetMap().IsZoneActive());
    ASSERT_TRUE(Frame());
    CActor* thrower = nullptr;
    for (int32_t i = 0; i < SEntitySet::kBits && !thrower; ++i)
        if (CEntity* e = GetWorld()->GetEntityByIndex(i)) thrower = AsActor(e);
    ASSERT_NE(thrower, nullptr);
    const SVec3 from = thrower->GetOrigin();
    CEntity* spawned = SpawnEntity("demo_boomerang", "", {from.x + 30.0f, from.y + 40.0f, from.z}, {0, 0, 0}, 0);
    CGameEntity* boomerang = spawned ? GetGameEntity(spawned->GetHandle()) : nullptr;
    ASSERT_NE(boomerang, nullptr);
    boomerang->SetOwner(thrower->GetHandle());
    CFxPlayRecorder recorder;
    boomerang->Remove(nullptr, 0.0f, false);
    const uint32_t dust = GetFxManager()->GetEffectId("demo/stone_dust", 12);
    ASSERT_NE(dust, 0u);
    const SFxPlayParams* play = nullptr;
    for (const SFxPlayParams& p : recorder.m_plays)
        if (p.m_uTemplateId == dust) play = &p;
    ASSERT_NE(play, nullptr);
    EXPECT_NEAR(play->m_vPosition.x, from.x + 30.0f, 1e-3f);
    EXPECT_NEAR(play->m_vDirection.x, 0.6f, 1e-4f);
    EXPECT_NEAR(play->m_vDirection.y, 0.8f, 1e-4f);
}
