// The effect manager on templates made in the test: plays and their handles, the delayed
// queue, the live list's retirement, the spawner's set-up, the primitive pool, and the
// frame's effect light.
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "core/data/XmlbDocument.h"
#include "fx/FxManagerImpl.h"
#include "fx/FxModelPrimitive.h"
#include "fx/FxSpawn.h"
#include "fx/FxTemplates.h"
#include "game/camera/Camera.h"
#include "game/session/Game.h"
#include "online/net/NetModule.h"
#include "online/session/NetPlayManager.h"
#include "render/ZoneExtension.h"
#include "xmlbc/XmlbCompiler.h"
#include "FxTestSupport.h"

namespace
{
// A network module that sends nowhere, for a session that runs without peers.
class CIdleNetModule final : public CNetModule
{
  public:
    // The default configuration is enough because the overrides below touch no real socket:
    // opening reports success, and sending and receiving report 0.
    CIdleNetModule() : CNetModule(SNetModuleConfig{}) {}
    bool OpenPlatform(bool) override { return true; }
    int32_t SendRaw(NetAddress, uint16_t, const uint8_t*, uint32_t) override { return 0; }
    int32_t Receive() override { return 0; }
};

// The other coefficients and the clamps keep their defaults, so the curve gives c at any time as
// long as c lies within those clamps.
SFxCurve Constant(float c)
{
    SFxCurve curve;
    curve.c = c;
    return curve;
}

SFxPlayParams Params(uint32_t id) { return FxPlayParams(id); }

// Tests here share one pattern: Load registers a template and returns its id, Params(id) starts a
// play, Step moves the clock and updates the manager, and Live counts what is in the list
// afterwards.
class FxManagerTest : public CFxManagerFixture
{
  protected:
    FxManagerTest() : CFxManagerFixture(0.0f) {}
    // A template read from the text, under the group.
    uint32_t Load(const char* name, const std::string& xml, uint32_t group = 12)
    {
        const uint32_t id = LoadTemplate(name, xml, group);
        // EXPECT rather than ASSERT, since a fatal assertion can only be used in a function
        // returning void. A failed load therefore goes on with id 0.
        EXPECT_NE(id, 0u) << name;
        return id;
    }
    // Walks the template's linked list of elements and gives null when the template is unknown or
    // the list is shorter than the index. The element is the template's own, so a change written
    // through it affects later plays of that id.
    SFxElement* Element(uint32_t id, int32_t index = 0)
    {
        const SFxTemplate* effect = GetFxTemplateManager().GetTemplate(id);
        SFxElement* e = effect ? effect->elements : nullptr;
        for (int32_t i = 0; e && i < index; ++i)
            e = e->next;
        return e;
    }
    // t is the absolute time and dt a separate value, not the difference from the previous call.
    // Jumps such as 1.6 to 2.2 still pass a dt of 0.1 unless a test gives another.
    void Step(float t, float dt = 0.1f)
    {
        // The game's clock is set to the same time before the update, so code reading either one
        // sees the same moment.
        m_game.m_fTime = t;
        m_fx->UpdateEffects(t, dt);
    }
    int32_t Live() const { return m_fx->CountLive(); }
};
} // namespace

TEST_F(FxManagerTest, PlaysSpawnOnlyAfterANonZeroStepAndByTheirCounts)
{
    const uint32_t one = Load("one", R"(<Effect><Empty life="5 5"/></Effect>)");
    const uint32_t none = Load("none", R"(<Effect><Empty count="0 0"/></Effect>)");
    m_fx->PlayEffect(Params(one));
    EXPECT_EQ(Live(), 0) << "before the first step";
    Step(1.0f);
    m_fx->PlayEffect(Params(none));
    // Also shows that the play refused before the first step was dropped and not kept for later.
    EXPECT_EQ(Live(), 0) << "a count of truncate(0.5)";
    m_fx->PlayEffect(Params(one));
    EXPECT_EQ(Live(), 1);
    // The primitive played at 1.0 has a life of 5 and is still alive here, so a count of 1 below
    // means the new play added nothing.
    Step(1.1f, 0.0f);
    m_fx->PlayEffect(Params(one));
    EXPECT_EQ(Live(), 1) << "a paused frame's step of 0";
}

// Bit 1 of primitiveFlags (value 2) binds an element to an effect handle. PlayEffect gives no
// handle, so it spawns the first element only; UpdateEffect allocates one and spawns both, which
// makes 1 + 2 = 3 live.
TEST_F(FxManagerTest, EffectBoundElementsNeedAnEffectHandleAndLiveUntilItStops)
{
    const uint32_t id = Load(
        "bound", R"(<Effect><Empty life="0.5 0.5"/><Empty primitiveFlags="2" life="0.5 0.5"/></Effect>)");
    Step(1.0f);
    m_fx->PlayEffect(Params(id));
    EXPECT_EQ(Live(), 1) << "the walk stops at the bound element";
    uint32_t handle = 0;
    m_fx->UpdateEffect(Params(id), &handle);
    ASSERT_NE(handle, 0u);
    EXPECT_EQ(Live(), 3);
    const uint32_t first = handle;
    // Calls UpdateEffect before each step, as an owner holding the effect would. The clock runs
    // far past the 0.5 s lives, so the unbound primitives retire while the bound one stays.
    for (float t = 1.1f; t < 4.0f; t += 0.1f)
    {
        m_fx->UpdateEffect(Params(id), &handle);
        Step(t);
    }
    EXPECT_EQ(handle, first) << "started once while the handle is valid";
    ASSERT_EQ(Live(), 1) << "the unbound ones ended with their lives";
    EXPECT_EQ(m_fx->GetLive(0)->GetTrackedHandle(), handle);
    // The primitive is gone after the next step. The variable keeps its old value, so the
    // UpdateEffect that follows receives a stale handle and has to replace it.
    m_fx->StopEffect(handle);
    Step(4.1f);
    EXPECT_EQ(Live(), 0);
    m_fx->UpdateEffect(Params(id), &handle);
    EXPECT_NE(handle, first) << "a new start under a new handle";
    EXPECT_TRUE(m_fx->IsEffectHandleValid(handle));
}

TEST_F(FxManagerTest, APlayerNumberFromOneToEightDropsThatPlayersElements)
{
    // Bit 26 is player 3's.
    const uint32_t id =
        Load("players", R"(<Effect><Empty life="1 1"/><Empty primitiveFlags="67108864"/></Effect>)");
    Step(1.0f);
    // 0 and 9 lie just outside the range 1 to 8 and drop nothing, so both elements spawn. Player 3
    // matches the flagged element and leaves one.
    for (uint32_t player : {0u, 9u, 3u})
    {
        SCOPED_TRACE(player);
        // Clears the previous round's primitives, since the expected counts are totals and not
        // increases.
        m_fx->StopAllEffects(-1);
        SFxPlayParams p = Params(id);
        p.m_uPlayerNumber = player;
        m_fx->PlayEffect(p);
        EXPECT_EQ(Live(), player == 3 ? 1 : 2);
    }
}

// A queued spawn runs once the time is strictly past its due time: played at 1.0 with a delay of
// 0.5 it is due at 1.5, waits through the update at 1.5 and appears at 1.6.
TEST_F(FxManagerTest, DelayedSpawnsRunAfterTheirDueTimeAndStopByGroup)
{
    const uint32_t late = Load("late", R"(<Effect><Empty delay="0.5 0.5" life="9 9"/></Effect>)");
    const uint32_t kept = Load("kept", R"(<Effect><Empty delay="0.5 0.5" life="9 9"/></Effect>)", 3);
    Step(1.0f);
    m_fx->PlayEffect(Params(late));
    EXPECT_EQ(m_fx->CountDelayed(), 1);
    Step(1.5f);
    EXPECT_EQ(Live(), 0) << "due exactly now: the next update";
    Step(1.6f);
    EXPECT_EQ(Live(), 1);

    // Played at 1.6, so it is due at 2.1 and the step to 2.2 brings it out.
    m_fx->PlayEffect(Params(kept));
    const uint32_t handle = m_fx->AllocPrimitive(Params(late));
    ASSERT_NE(handle, 0u);
    EXPECT_EQ(m_fx->GetPrimitiveRefs(handle), 1) << "the queued spawn holds the handle";
    // Group 12 is Load's default, so this ends the live primitive and the queued spawn of "late".
    // Dropping that spawn releases the one reference on the handle, which makes the handle
    // invalid.
    m_fx->StopAllEffects(12);
    EXPECT_EQ(Live(), 0);
    EXPECT_EQ(m_fx->CountDelayed(), 1) << "group 3's spawn is kept";
    EXPECT_FALSE(m_fx->IsPrimitiveHandleValid(handle)) << "its last queued spawn dropped";
    Step(2.2f);
    ASSERT_EQ(Live(), 1);
    EXPECT_EQ(m_fx->GetLive(0)->GetGroup(), 3u);
}

// Three spawns over a delay of 0 to 1 are 1/3 s apart. At a time scale of 0.5 that becomes 2/3 s,
// so they fall due at 10.0, 10.67 and 11.33. Dividing twice would put the second at 11.33, and the
// check at 10.7 would find one primitive.
TEST_F(FxManagerTest, EvenlySpreadDelaysAreDividedByTheTimeScaleOnce)
{
    const uint32_t id =
        Load("even", R"(<Effect><Empty count="3 3" delay="0 1" spawnFlags="65536" life="9 9"/></Effect>)");
    Step(10.0f);
    SFxPlayParams p = Params(id);
    p.m_fTimeScale = 0.5f;
    m_fx->PlayEffect(p);
    EXPECT_EQ(Live(), 1) << "the first at once";
    Step(10.7f);
    EXPECT_EQ(Live(), 2) << "the second 2/3 s later";
    Step(11.2f);
    EXPECT_EQ(Live(), 2);
    Step(11.4f);
    EXPECT_EQ(Live(), 3) << "the third 4/3 s later";
}

// Bit 12 of primitiveFlags (4096) asks for the death effect. Whether it runs depends on how the
// primitive ends: running out of life in an update starts it, StopAllEffects does not.
TEST_F(FxManagerTest, DeathEffectsRunForUpdateKillsButNotForAStopOfEverything)
{
    const uint32_t death = Load("death", R"(<Effect><Empty life="9 9"/></Effect>)");
    const uint32_t id = Load("dying", R"(<Effect><Empty primitiveFlags="4096" life="0.2 0.2"/></Effect>)");
    // The link is set on the loaded element directly, using the id that Load returned.
    Element(id)->deathFx = death;
    Step(1.0f);
    m_fx->PlayEffect(Params(id));
    m_fx->StopAllEffects(-1);
    EXPECT_EQ(Live(), 0);
    m_fx->PlayEffect(Params(id));
    // 0.5 s after the play, past the life of 0.2. The life of 9 read below tells the death
    // effect's primitive from the one it replaced.
    Step(1.5f);
    ASSERT_EQ(Live(), 1) << "the death effect replaced it";
    EXPECT_FLOAT_EQ(m_fx->GetLive(0)->GetLife(), 9.0f);
}

// Bit 16 of primitiveFlags (65536) overrides the life of 9. The same number in spawnFlags means
// something else: there it spreads the delays evenly.
TEST_F(FxManagerTest, AOneFramePrimitiveGoesAtTheSecondUpdateThatFindsItAlive)
{
    const uint32_t id = Load("flick", R"(<Effect><Empty primitiveFlags="65536" life="9 9"/></Effect>)");
    Step(1.0f);
    m_fx->PlayEffect(Params(id));
    Step(1.1f);
    EXPECT_EQ(Live(), 1);
    Step(1.2f);
    EXPECT_EQ(Live(), 0);
}

TEST_F(FxManagerTest, AnIntervalPrimitiveSpawnsItsIntervalEffectWhileItLives)
{
    // The element's interval bit, as the spawn sets it, is what the frame step acts on: with
    // it an interval of 0.25 s spawns the short-lived interval effect four times in ten steps
    // of 0.1 s (each puff is gone at the step after its own); without it, never.
    const uint32_t puff = Load("puff", R"(<Effect><Empty life="0.05 0.05"/></Effect>)");
    // Both cases have the same interval and interval effect, so the flag alone accounts for the
    // difference in spawns.
    const struct
    {
        const char* m_pszFlags;
        int32_t m_iSpawns;
    } kCases[] = {{"8192", 4}, {"0", 0}};
    for (const auto& c : kCases)
    {
        const uint32_t id = Load((std::string("trail") + c.m_pszFlags).c_str(),
                                 std::string(R"(<Effect><Empty primitiveFlags=")") + c.m_pszFlags +
                                     R"(" Interval="0.25" life="9 9"/></Effect>)");
        Element(id)->intervalFx = puff;
        // Removes the previous case's long-lived trail before the clock is set back to 1.0.
        m_fx->StopAllEffects(-1);
        Step(1.0f);
        m_fx->PlayEffect(Params(id));
        ASSERT_EQ(Live(), 1) << c.m_pszFlags;
        int32_t spawns = 0;
        // The steps cover 1.0 s, which holds four intervals of 0.25. Restarting the interval at
        // the step that noticed it would give only three spawns, at 1.3, 1.6 and 1.9.
        for (int32_t i = 1; i <= 10; ++i)
        {
            Step(1.0f + 0.1f * float(i));
            // The trail itself is always one of the live primitives. A puff lives 0.05 s, less
            // than a step, so it is counted once.
            spawns += Live() - 1;
        }
        EXPECT_EQ(spawns, c.m_iSpawns) << c.m_pszFlags;
    }
}

TEST_F(FxManagerTest, FullHandlePoolsRefuseAndGenerationsWrapToOne)
{
    const uint32_t id = Load("held", R"(<Effect><Empty primitiveFlags="2" life="9 9"/></Effect>)");
    const uint32_t free = Load("free", R"(<Effect><Empty life="9 9"/></Effect>)");
    Step(1.0f);
    // Starting from 0 makes each call allocate a new effect handle, and the bound element with its
    // very long life keeps that handle in use until the pool is full.
    for (int32_t i = 0; i < CFxManager::kEffectHandles; ++i)
    {
        uint32_t h = 0;
        m_fx->UpdateEffect(Params(id), &h);
        ASSERT_NE(h, 0u);
    }
    // A value that names no running effect, so UpdateEffect tries to start one. With no handle
    // left it must not overwrite the caller's variable.
    uint32_t mine = 12345;
    m_fx->UpdateEffect(Params(id), &mine);
    EXPECT_EQ(mine, 12345u) << "left as it was";
    m_fx->StopAllEffects(-1);
    for (int32_t i = 0; i < CFxManager::kPrimitiveHandles; ++i)
        ASSERT_NE(m_fx->AllocPrimitive(Params(free)), 0u);
    EXPECT_EQ(m_fx->AllocPrimitive(Params(free)), 0u);

    // With a single slot each Alloc reuses it, and each release raises the generation stored above
    // the 9 index bits. Generations run from 1 to 4194303 (2^22 - 1), so that many releases bring
    // it back to 1. It must skip 0: slot 0 under generation 0 would be handle 0, which means
    // refusal.
    CFxHandlePool<1, 9> effects;
    for (int32_t i = 0; i < 4194303; ++i)
        effects.Release(effects.Alloc());
    EXPECT_EQ(effects.Alloc(), 1u << 9);
    // Ten index bits leave a generation of up to 2097151 (2^21 - 1). Starting at 1, 2097150
    // releases reach exactly that last value.
    CFxHandlePool<1, 10> primitives;
    for (int32_t i = 0; i < 2097150; ++i)
        primitives.Release(primitives.Alloc());
    EXPECT_EQ(primitives.Alloc(), 2097151u << 10) << "one release before the wrap";
}

TEST_F(FxManagerTest, ThePoolAndItsCreatorsAdmitTheirShare)
{
    CFxPrimitivePool& pool = GetFxPrimitivePool();
    // The pool is shared by the whole process, so the counts below hold only if nothing was left
    // in it by an earlier test.
    ASSERT_EQ(pool.CountUsed(CFxPrimitivePool::kGeneralPart), 0);
    std::vector<void*> slots;
    for (int32_t i = 0; i < CFxPrimitivePool::kGeneralSlots; ++i)
        slots.push_back(pool.Take(CFxPrimitivePool::kGeneralPart));
    EXPECT_EQ(pool.Take(CFxPrimitivePool::kGeneralPart), nullptr);
    // Taken while the general part is full, which proves that general primitives cannot starve the
    // trails.
    for (int32_t i = 0; i < CFxPrimitivePool::kTrailSlots; ++i)
        slots.push_back(pool.Take(CFxPrimitivePool::kTrailPart));
    EXPECT_NE(slots.back(), nullptr) << "the trails' part is its own";
    // GiveBack takes just the pointer, so slots of both parts can go back through one loop.
    for (void* slot : slots)
        pool.GiveBack(slot);
    EXPECT_EQ(pool.CountUsed(CFxPrimitivePool::kGeneralPart), 0);

    std::vector<IFxPrimitive*> models;
    for (int32_t i = 0; i < CFxModelPrimitive::kMaxLiveModels; ++i)
    {
        IFxPrimitive* p = CreateFxModelPrimitive(pool, 12, {nullptr, nullptr, nullptr, nullptr});
        ASSERT_NE(p, nullptr);
        models.push_back(p);
    }
    EXPECT_EQ(CreateFxModelPrimitive(pool, 12, {nullptr, nullptr, nullptr, nullptr}), nullptr) << "the 401st";
    // Created primitives go back through Return, not GiveBack as the raw slots above did. The
    // count of live models must fall to 0 as well, or later creations would be refused.
    for (IFxPrimitive* p : models)
        pool.Return(p);
    EXPECT_EQ(CFxModelPrimitive::CountLiveModels(), 0);
}

// Covers three outcomes: a light that is not spawned at all, a model that spawns without its
// shader, and camera shakes that act on the camera without staying in the live list.
TEST_F(FxManagerTest, TheSpawnerRefusesWhatItsInstanceMayNotShow)
{
    const uint32_t light = Load("lamp", R"(<Effect><Light life="9 9"/></Effect>)");
    const uint32_t shader =
        Load("shaded", R"(<Effect><Model modelName="m" shader="lit_thing" life="9 9"/></Effect>)");
    const uint32_t shake =
        Load("quake", R"(<Effect><CameraShake shaketype="5" shakescale="3" life="1 1"/></Effect>)");
    CFxManager menus;
    menus.Init(nullptr, 1, {0.0f, 0.0f, 0.0f});
    // A non-zero step comes first, since a manager that has not been stepped spawns nothing and
    // the check below would pass for the wrong reason.
    menus.UpdateEffects(1.0f, 0.1f);
    menus.PlayEffect(Params(light));
    EXPECT_EQ(menus.CountLive(), 0) << "no lights in the menus";
    Step(1.0f);
    m_fx->PlayEffect(Params(shader));
    ASSERT_EQ(Live(), 1);
    EXPECT_EQ(m_fx->GetLive(0)->GetShader(), 0u) << "no first shader texture: no shader";
    // Read while the model is alive, so its slot is part of the baseline. The shakes that follow
    // must leave this number unchanged whether they take effect or not.
    const int32_t used = GetFxPrimitivePool().CountUsed(CFxPrimitivePool::kGeneralPart);
    const float amplitude = GetCamera().GetShakeAmplitude();
    m_fx->PlayEffect(Params(shake));
    EXPECT_EQ(GetFxPrimitivePool().CountUsed(CFxPrimitivePool::kGeneralPart), used);
    EXPECT_EQ(GetCamera().GetShakeAmplitude(), amplitude) << "kind 5 shakes nothing";
    EXPECT_EQ(Live(), 1);

    // During online play no shake spawns; once the session ends the same play shakes.
    const uint32_t quake = Load("rumble", R"(<Effect><CameraShake shaketype="1" shakescale="3" life="1 1"/></Effect>)");
    CIdleNetModule module;
    CNetPlayManager& session = GetNetPlayManager();
    session.SetModule(&module);
    ASSERT_TRUE(session.StartSession());
    m_fx->PlayEffect(Params(quake));
    EXPECT_EQ(GetCamera().GetShakeAmplitude(), amplitude) << "online: no shake";
    // The session ends while its module is still set. The module is a local object, so the
    // manager's pointer to it is cleared before the test returns.
    session.EndSession(false, false);
    session.SetModule(nullptr);
    m_fx->PlayEffect(Params(quake));
    EXPECT_NE(GetCamera().GetShakeAmplitude(), amplitude) << "offline: the shake";
    EXPECT_EQ(GetFxPrimitivePool().CountUsed(CFxPrimitivePool::kGeneralPart), used) << "its slot given back";
}

// The height of 2 is centred on the origin, so points lie at z = 1 or z = -1 and never between,
// while their distance from the z axis lies between the radii 1 and 3.
TEST_F(FxManagerTest, ARingPlacesPointsBetweenItsRadiiOnTheEndDiscs)
{
    // spawnFlags bit 5 (ring) and bit 0 (world axes, the ring about z).
    const uint32_t id = Load(
        "ring",
        R"(<Effect><Empty count="40 40" spawnFlags="33" radius="1 1" radius2="3 3" height="2 2" life="9 9"/></Effect>)");
    Step(1.0f);
    m_fx->PlayEffect(Params(id));
    ASSERT_EQ(Live(), 40);
    for (int32_t i = 0; i < Live(); ++i)
    {
        SVec3 p;
        m_fx->GetLive(i)->GetPosition(p);
        const float d = std::sqrt(p.x * p.x + p.y * p.y);
        EXPECT_GE(d, 1.0f - 1e-4f);
        EXPECT_LE(d, 3.0f + 1e-4f);
        EXPECT_NEAR(std::fabs(p.z), 1.0f, 1e-5f);
    }
}

// The life of 2 becomes 2 x 1,000,000 when the start comes through UpdateEffect. This is what lets
// a bound primitive outlast its written life until its effect is stopped.
TEST_F(FxManagerTest, APersistentStartKeepsItsPrimitivesAMillionTimesLonger)
{
    const uint32_t id = Load("persist", R"(<Effect><Empty primitiveFlags="2" life="2 2"/></Effect>)");
    Step(1.0f);
    uint32_t handle = 0;
    m_fx->UpdateEffect(Params(id), &handle);
    ASSERT_EQ(Live(), 1);
    EXPECT_FLOAT_EQ(m_fx->GetLive(0)->GetLife(), 2000000.0f);
}

TEST_F(FxManagerTest, SpawnFlagsBecomePrimitiveFlags)
{
    struct SCase
    {
        // The bit's position in spawnFlags; the next two fields are the complete flag words
        // expected on the primitive.
        int32_t m_iBit;
        uint32_t m_uFlags, m_uFlags2;
    };
    // For example, spawn bit 24 becomes bit 20 of the first word, and spawn bit 0 becomes bit 20
    // of the second. The words are compared whole, so a spawn bit that also set some other flag
    // would fail.
    const SCase cases[] = {
        {24, 0x100000u, 0u},  {26, 0x400000u, 0u}, {29, 0x800000u, 0u}, {27, 0x400u, 0u},
        {0, 0u, 0x100000u},   {1, 0u, 0x40000u},   {2, 0u, 0x80000u},   {31, 0u, 0x20000u},
        {8, 0u, 0x10000000u}, {9, 0u, 0x400000u},  {10, 0u, 0x800000u}, {11, 0u, 0x200000u},
    };
    Step(1.0f);
    const uint32_t id = Load("mapped", R"(<Effect><Empty life="9 9"/></Effect>)");
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_iBit);
        m_fx->StopAllEffects(-1);
        // Replaces the flags on the same template, so one case's bit does not carry over into the
        // next.
        Element(id)->spawnFlags = 1u << c.m_iBit;
        m_fx->PlayEffect(Params(id));
        ASSERT_EQ(Live(), 1);
        EXPECT_EQ(m_fx->GetLive(0)->GetPrimitiveFlags(), c.m_uFlags);
        EXPECT_EQ(m_fx->GetLive(0)->GetPrimitiveFlags2(), c.m_uFlags2);
    }
}

TEST_F(FxManagerTest, AnEmptyPrimitiveLivesToTheEndOfItsLife)
{
    const uint32_t id = Load("brief", R"(<Effect><Empty life="2 2"/></Effect>)");
    Step(10.0f);
    m_fx->PlayEffect(Params(id));
    // Exactly 10 + 2. The end of the life is inclusive, so the primitive retires at the first
    // update after it.
    Step(12.0f);
    EXPECT_EQ(Live(), 1) << "alive at start + life";
    Step(12.1f);
    EXPECT_EQ(Live(), 0);
}

// ---------------------------------------------------------------------------------------
// The effect light

namespace
{
// One light given to LightOf. The weight becomes its attenuation curve, and it decides how much
// the light counts in the frame's sum.
struct SLamp
{
    SVec3 m_vAnchor;
    float m_fWeight;
    float m_afColour[3];
    SVec3 m_vOffset;
};

// The light the lamps make in one frame, as the zone extension holds it.
SZoneLight LightOf(CFxManager& fx, const std::vector<SLamp>& lamps)
{
    // The sums are global and each light's Update adds to them, so they are cleared first or the
    // previous call's lamps would be counted again.
    GetFxLightSums() = {};
    for (const SLamp& lamp : lamps)
    {
        // The primitive can be a local: its share is in the sums once Update returns, and
        // PublishLight works from those.
        CFxDLightPrimitive light;
        light.SetMotion(lamp.m_vAnchor, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 0.0f);
        light.SetOffset(lamp.m_vOffset);
        light.SetAttenuation(Constant(lamp.m_fWeight));
        light.SetColors(Constant(lamp.m_afColour[0]), Constant(lamp.m_afColour[1]),
                        Constant(lamp.m_afColour[2]));
        light.SetAlpha(Constant(1.0f));
        // Alive from 0 to 10, so the update at time 1 finds it within its life and returns true.
        light.SetTiming(0.0f, 10.0f);
        EXPECT_TRUE(light.Update(1.0f, 0.0f));
    }
    fx.PublishLight();
    SZoneLight out = {};
    EXPECT_TRUE(GetZoneExtension().GetPointLight(GetFxLightId(), out));
    return out;
}
} // namespace

TEST_F(FxManagerTest, TheFrameLightIsTheWeightedSumOfItsLights)
{
    // Two lights of weight 1 at x = 0 and x = 10 give a weighted mean of (0 + 10) / 2 = 5, and the
    // attenuation is the inverse of the total weight, 1 / 2.
    SZoneLight light =
        LightOf(*m_fx, {{{0, 0, 0}, 1.0f, {0, 0, 0}, {0, 0, 0}}, {{10, 0, 0}, 1.0f, {0, 0, 0}, {0, 0, 0}}});
    EXPECT_EQ(light.bEnabled, 1);
    EXPECT_FLOAT_EQ(light.vPosition.x, 5.0f);
    EXPECT_FLOAT_EQ(light.vAttenuation.z, 0.5f);
    // A single light of weight 1 comes out at four times its colour: 0.25 gives 1, 0.5 gives 2,
    // and the alpha of 1 gives 4.
    light = LightOf(*m_fx, {{{0, 0, 0}, 1.0f, {0.25f, 0.5f, 0.5f}, {0, 0, 0}}});
    EXPECT_FLOAT_EQ(light.vColor[0], 1.0f);
    EXPECT_FLOAT_EQ(light.vColor[1], 2.0f);
    EXPECT_FLOAT_EQ(light.vColor[2], 2.0f);
    EXPECT_FLOAT_EQ(light.vColor[3], 4.0f);
    light = LightOf(*m_fx, {{{3, 4, 5}, 1.0f, {1, 1, 1}, {100, 0, 0}}});
    EXPECT_FLOAT_EQ(light.vPosition.x, 3.0f) << "the offset does not move the light";
    light = LightOf(*m_fx, {{{0, 0, 0}, 0.005f, {1, 1, 1}, {0, 0, 0}}});
    EXPECT_EQ(light.bEnabled, 0) << "too little weight";
    const int32_t id = GetFxLightId();
    // Lights the lamp again after the disabled case, so that the empty frame below has something
    // to switch off.
    LightOf(*m_fx, {{{0, 0, 0}, 1.0f, {1, 1, 1}, {0, 0, 0}}});
    Step(1.0f);
    EXPECT_EQ(GetFxLightId(), id) << "a frame without lights keeps the light";
    SZoneLight off = {};
    ASSERT_TRUE(GetZoneExtension().GetPointLight(id, off));
    EXPECT_EQ(off.bEnabled, 0);
    // Unloading the group removes the light itself, unlike an empty frame: the current id becomes
    // -1 and the old id no longer finds a light.
    m_fx->UnloadEffectGroup(12);
    EXPECT_EQ(GetFxLightId(), -1);
    EXPECT_FALSE(GetZoneExtension().GetPointLight(id, off));
}

// The effect light is made without a fade: the frame that first lights it binds it at its
// full colour, beside a light that was already picked.
TEST_F(FxManagerTest, TheEffectLightIsAtFullColourOnItsFirstFrame)
{
    const SZoneLight published = LightOf(*m_fx, {{{0, 0, 0}, 1.0f, {0.25f, 0.5f, 0.5f}, {0, 0, 0}}});
    ASSERT_EQ(published.bEnabled, 1);
    auto picker = std::make_unique<CLightPicker>();
    // A copy of the effect light moved to x = 5 and given a fade time. The position is how the
    // output loop tells the two apart.
    SLightDesc lamp = published;
    lamp.vPosition = {5.0f, 0.0f, 0.0f};
    lamp.fFadeTime = 1.0f;
    ASSERT_NE(CLightPicker::AddLightDesc(picker->GetNoCastPool(), lamp), 0u);
    const CLightPicker::Planes open = {};
    // Runs the picker at times 0, 100000000 and 200000000 so that the lamp is already picked. The
    // update at 300000000 is then the first to see the effect light.
    for (int32_t frame = 0; frame < 3; ++frame)
        picker->Update({0, 0, 0}, int64_t(frame) * 100000000, open, {0, 0, 0});
    ASSERT_NE(CLightPicker::AddLightDesc(picker->GetNoCastPool(), published), 0u);
    picker->Update({0, 0, 0}, 300000000, open, {0, 0, 0});
    // Without this flag the test would pass when the effect light is missing from the output, as
    // the colour check in the loop would never run.
    bool found = false;
    for (int32_t i = 0; i < picker->GetNoCastOutputCount(); ++i)
        if (picker->GetNoCastOutput(i).vPosition.x == 0.0f)
        {
            found = true;
            EXPECT_FLOAT_EQ(picker->GetNoCastOutput(i).vColor[1], published.vColor[1]);
        }
    EXPECT_TRUE(found) << "the effect light is picked";
}
