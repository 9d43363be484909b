// The gate walk (entities5.txt), by keyboard and mouse: in the landing the mouse held on the
// training room's door walks the hero up to it and uses it; Tavi's course in the gate
// yard. The key-locked gate turns her away without its key with the lock's text and sound,
// while a dart trap's dart sticks in her and rides along on her, its sting glowing on her;
// the key taken up opens it and is used up; the lamp over it, lit by itself as the yard
// opens, goes dark while the gate stands open and lights again as it shuts; past the gate
// the gust plate's twister lifts the loose crates in its way and flings them aside, and a
// chest's slow lid used again mid-swing holds where it stands until a third use runs it on,
// each use sending a skipping stone glancing off the yard's walls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <string>

#include "GameFixture.h"
#include "RoadPlay.h"
#include "actors/Actor.h"
#include "actors/ActorMouse.h"
#include "characters/items/InventorySystem.h"
#include "entities/ActionEntity.h"
#include "entities/GameEntity.h"
#include "entities/World.h"
#include "entities/kinds/ProjectileEnt.h"
#include "fmodex/Fmod.h"
#include "fx/FxManagerImpl.h"
#include "fx/FxPrimitiveBase.h"
#include "game/session/Game.h"
#include "input/Input.h"
#include "render/ModelIGB.h"
#include "render/RigidAnim.h"
#include "ui/hud/Hud.h"
#include "ui/menus/MenuMgr.h"

namespace
{
constexpr float kPi = 3.14159265f;

class Entities5RoadGameTest : public StartingGameTest
{
  protected:
    static void SetUpTestSuite() { s_pPlay = nullptr; }

    struct SPlay
    {
        SCourseWatch m_watch;
        // The landing: the mouse's walk to the training room's door under the held button,
        // and the room's list opened with the button still held.
        bool m_bWalkedToUse = false, m_bRoomOpenedUnderHeldMouse = false;
        float m_fDoorStart = 0.0f, m_fDoorNearest = 1e9f;
        bool m_bRoomOpened = false;
        // The gate yard.
        bool m_bReached = false;
        float m_fClosedYaw = 0.0f;
        bool m_bHadGate = false;
        // The refusal: the text shown, whether the lock sounded, the gate still shut and her
        // still south of it.
        std::string m_refusedText;
        uint32_t m_uRefusedAt = 0;
        int32_t m_iLockSounds = 0, m_iPlaysSeen = 0;
        bool m_bShutAtRefusal = false;
        // The key: the most held before the gate opened, and what was left after.
        int32_t m_iKeysBeforeOpen = -1, m_iKeysAfterOpen = -1;
        bool m_bNorthBeforeOpen = false;
        uint32_t m_uOpenedAt = 0, m_uShutAt = 0;
        float m_fOpenYaw = 0.0f;
        bool m_bWalkedThrough = false;
        // The lamp: lit before the gate opened, dark while it stood open, lit again after.
        bool m_bLampLitBeforeOpen = false, m_bLampDarkWhileOpen = true, m_bLampLitAfterShut = false;
        bool m_bShaderGlow = false;
        // The chest's lid: where and how long it was held, and whether it then ran open.
        float m_fLidHeldAt = 0.0f, m_fLidDuration = 0.0f;
        uint32_t m_uLidHeldSince = 0, m_uLidHeldFrames = 0;
        bool m_bLidStillWhileHeld = true, m_bLidRanOpen = false;
        // The dart.
        bool m_bDart = false, m_bDartStuck = false, m_bDartRodeAlong = false, m_bDartGone = false;
        SVec3 m_dartStuckAt = {};
        uint32_t m_uLastSting = 0;
        int32_t m_iStings = 0;
        float m_fDartFarthestOffHer = 0.0f;
        // The skipping stone.
        uint32_t m_uSkipper = 0;
        float m_fSkipperSpeed = 0.0f;
        int32_t m_iSkipperGlances = 0;
        bool m_bSkipperLevel = true, m_bFirstGlanceTurnedWest = false, m_bSkipperBurst = false;
        // The twister and the crates.
        bool m_bTwister = false;
        float m_afCrateTop[2] = {0.0f, 0.0f};
        SVec3 m_aCrateStart[2] = {}, m_aCrateEnd[2] = {};
        bool m_abCrateSeen[2] = {false, false};
    };

    static void WatchLanding(SPlay& p)
    {
        IWorld* world = GetWorld();
        CActor* lead = world ? GetActor(GetPlayerActor(0)) : nullptr;
        CEntity* door = world ? world->FindEntityByName("training_door") : nullptr;
        if (!lead || !door) return;
        const float d = FlatDistance(lead->GetOrigin(), door->GetOrigin());
        if (p.m_fDoorStart == 0.0f) p.m_fDoorStart = d;
        p.m_fDoorNearest = std::fmin(p.m_fDoorNearest, d);
        const SActorMouseState& mouse = GetActorMouseState(*lead);
        if (mouse.m_iState == SActorMouseState::kWalkToUse && mouse.m_uTarget == door->GetHandle())
            p.m_bWalkedToUse = true;
    }

    static bool LampLit(IWorld* world)
    {
        const CActionEntity* lamp = AsActionEntity(world->FindEntityByName("gate_lamp"));
        return lamp && lamp->GetLoopFxInstance() != 0;
    }

    // The lamp's glow, halo and ring: live primitives of three kinds, each drawn by a shader
    // with two textures of its own.
    static bool ShaderGlowLive()
    {
        auto* fx = dynamic_cast<CFxManager*>(GetFxManager());
        std::set<int32_t> kinds;
        for (int32_t i = 0; fx && i < fx->CountLive(); ++i)
            if (auto* primitive = dynamic_cast<CFxPrimitiveBase*>(fx->GetLive(i)))
            {
                ITexture** slots = primitive->GetShaderTextureSlots();
                if (primitive->GetShader() != 0 && slots && slots[0] && slots[1]) kinds.insert(primitive->GetType());
            }
        return kinds.size() >= 3;
    }

    static void WatchYard(SPlay& p, uint32_t frame)
    {
        IWorld* world = GetWorld();
        CActor* lead = world ? GetActor(GetPlayerActor(0)) : nullptr;
        CEntity* gate = world ? world->FindEntityByName("gate_gate") : nullptr;
        if (!lead || !gate) return;
        p.m_bReached = true;
        const SVec3& at = lead->GetOrigin();
        const float yaw = gate->GetAngles().z;
        if (!p.m_bHadGate)
        {
            p.m_bHadGate = true;
            p.m_fClosedYaw = yaw;
        }
        const bool shut = std::fabs(yaw - p.m_fClosedYaw) < 0.01f;
        const bool open = std::fabs(std::fabs(yaw - p.m_fClosedYaw) - kPi / 2.0f) < 0.01f;
        const int32_t keys = GetInventorySystem().GetCountByName("KEY1");

        // The lock's sound among the plays since the last look.
        const int32_t plays = FMOD::Null::CountPlays();
        for (int32_t i = p.m_iPlaysSeen; i < plays; ++i)
        {
            FMOD::Null::SPlay play;
            const int32_t kept = FMOD::Null::kPlays;
            const int32_t index = plays > kept ? i - (plays - kept) : i;
            if (index >= 0 && FMOD::Null::GetPlay(index, play) && std::strstr(play.m_szSound, "gate_locked"))
                ++p.m_iLockSounds;
        }
        p.m_iPlaysSeen = plays;

        const std::string newest = GetHud().GetNewestMessageText();
        if (!p.m_uRefusedAt && newest == "It is locked. You need its key.")
        {
            p.m_uRefusedAt = frame;
            p.m_refusedText = newest;
            p.m_bShutAtRefusal = shut && at.y < gate->GetOrigin().y;
        }

        if (!p.m_uOpenedAt)
        {
            if (at.y > gate->GetOrigin().y + 20.0f) p.m_bNorthBeforeOpen = true;
            p.m_iKeysBeforeOpen = std::max(p.m_iKeysBeforeOpen, keys);
            if (LampLit(world)) p.m_bLampLitBeforeOpen = true;
        }
        if (open && !p.m_uOpenedAt)
        {
            p.m_uOpenedAt = frame;
            p.m_fOpenYaw = yaw;
        }
        if (p.m_uOpenedAt && !p.m_uShutAt)
        {
            p.m_iKeysAfterOpen = keys;
            if (at.y > gate->GetOrigin().y + 20.0f) p.m_bWalkedThrough = true;
            if (open && LampLit(world)) p.m_bLampDarkWhileOpen = false;
            if (shut) p.m_uShutAt = frame;
        }
        if (p.m_uShutAt && frame > p.m_uShutAt + 10 && LampLit(world))
        {
            p.m_bLampLitAfterShut = true;
            if (ShaderGlowLive()) p.m_bShaderGlow = true;
        }

        if (CEntity* chest = world->FindEntityByName("gate_chest"))
            if (IModelIGB* igb = GetLoadedIGB(GetGameEntity(chest->GetHandle())->GetModel()))
                if (IRigidAnimCtrl* anim = igb->GetAnimCtrl(); anim && anim->GetDuration() > 0.0f)
                {
                    // The lid's swing: where it was held and for how long, and how far it ran.
                    const float t = anim->GetTime(GetGameTime());
                    p.m_fLidDuration = anim->GetDuration();
                    if (anim->IsPaused())
                    {
                        if (p.m_uLidHeldSince == 0) p.m_fLidHeldAt = t;
                        if (p.m_uLidHeldSince == 0) p.m_uLidHeldSince = frame;
                        if (std::fabs(t - p.m_fLidHeldAt) > 1e-3f) p.m_bLidStillWhileHeld = false;
                        p.m_uLidHeldFrames = frame - p.m_uLidHeldSince;
                    }
                    else if (p.m_uLidHeldSince != 0 && t >= p.m_fLidDuration - 0.05f)
                        p.m_bLidRanOpen = true;
                }
        if (auto* dart = AsProjectileEntity(world->FindEntityByName("gate_dart")))
        {
            // The dart: stuck in her, its sting replayed on her, riding along as she walks.
            p.m_bDart = true;
            const SProjectileData* d = dart->GetData();
            if (d && d->m_uStuckVictim == lead->GetHandle())
            {
                if (!p.m_bDartStuck) p.m_dartStuckAt = at;
                p.m_bDartStuck = true;
                if (d->m_uVictimFx && d->m_uVictimFx != p.m_uLastSting)
                {
                    p.m_uLastSting = d->m_uVictimFx;
                    ++p.m_iStings;
                }
                SVec3 centre;
                lead->GetCenter(centre);
                if (FlatDistance(at, p.m_dartStuckAt) > 100.0f)
                    p.m_fDartFarthestOffHer = std::fmax(p.m_fDartFarthestOffHer, FlatDistance(dart->GetOrigin(), centre));
                if (FlatDistance(at, p.m_dartStuckAt) > 100.0f) p.m_bDartRodeAlong = true;
            }
        }
        else if (p.m_bDartStuck)
            p.m_bDartGone = true;
        // The first skipping stone: glancing off the walls level with the ground, slower each
        // time, until it bursts.
        CEntity* skipper = p.m_uSkipper ? GetEntity(p.m_uSkipper) : world->FindEntityByName("gate_skipper");
        if (skipper && !p.m_uSkipper) p.m_uSkipper = skipper->GetHandle();
        if (const CGameEntity* stone = skipper ? GetGameEntity(skipper->GetHandle()) : nullptr)
        {
            const SVec3& v = stone->GetVelocity();
            const float speed = std::hypot(v.x, v.y);
            if (v.z != 0.0f || std::fabs(skipper->GetOrigin().z - 30.0f) > 0.5f) p.m_bSkipperLevel = false;
            if (p.m_fSkipperSpeed > 0.0f && speed < p.m_fSkipperSpeed - 1.0f && speed > 1.0f)
            {
                ++p.m_iSkipperGlances;
                if (p.m_iSkipperGlances == 1) p.m_bFirstGlanceTurnedWest = v.x < 0.0f;
            }
            p.m_fSkipperSpeed = speed;
        }
        else if (p.m_uSkipper)
            p.m_bSkipperBurst = true;
        if (world->FindEntityByName("gate_twister")) p.m_bTwister = true;
        const char* crates[2] = {"gate_crate_a", "gate_crate_b"};
        for (int32_t i = 0; i < 2; ++i)
            if (CEntity* crate = world->FindEntityByName(crates[i]))
            {
                if (!p.m_abCrateSeen[i]) p.m_aCrateStart[i] = crate->GetOrigin();
                p.m_abCrateSeen[i] = true;
                p.m_afCrateTop[i] = std::fmax(p.m_afCrateTop[i], crate->GetOrigin().z);
                p.m_aCrateEnd[i] = crate->GetOrigin();
            }
    }

    const SPlay& Play()
    {
        if (s_pPlay) return *s_pPlay;
        static SPlay play;
        s_pPlay = &play;
        const auto look = [&](uint32_t frame)
        {
            play.m_watch.Look("");
            // The training room's list, opened first in the landing.
            if (!play.m_bRoomOpened && GetMenuMgr().IsLiveMenu("sparhall"))
            {
                play.m_bRoomOpened = true;
                play.m_bRoomOpenedUnderHeldMouse = GetInput().GetMouseActionMask() != 0;
            }
            if (play.m_watch.m_zone == "demo_zone2") WatchLanding(play);
            if (play.m_watch.m_zone == "demo_sim_gate") WatchYard(play, frame);
        };
        EXPECT_TRUE(PlayWholeRoad(*this, "entities5.txt", look));
        return play;
    }

    static SPlay* s_pPlay;
};
Entities5RoadGameTest::SPlay* Entities5RoadGameTest::s_pPlay = nullptr;

TEST_F(Entities5RoadGameTest, TheHeldMouseOpensTheTrainingRoomAndTheGateYardsLockKeyLampAndTwister)
{
    const SPlay& p = Play();
    // The button held on the door walked her up to it and used it: the room's list opened
    // while the button was still down.
    EXPECT_TRUE(p.m_bWalkedToUse);
    EXPECT_LT(p.m_fDoorNearest, p.m_fDoorStart - 50.0f);
    EXPECT_TRUE(p.m_bRoomOpenedUnderHeldMouse);

    ASSERT_TRUE(p.m_bReached);
    EXPECT_EQ(p.m_watch.m_course, "gate_walk");

    // Without the key the gate stayed shut before her, told her so and sounded its lock;
    // nothing let her past it before it opened.
    ASSERT_NE(p.m_uRefusedAt, 0u);
    EXPECT_EQ(p.m_refusedText, "It is locked. You need its key.");
    EXPECT_TRUE(p.m_bShutAtRefusal);
    EXPECT_GE(p.m_iLockSounds, 1);
    EXPECT_FALSE(p.m_bNorthBeforeOpen);

    // The dart trap's dart stuck in her where she stood before the gate, its sting played on
    // her again and again, and rode along on her as she walked off, until it fell away.
    EXPECT_TRUE(p.m_bDart);
    EXPECT_TRUE(p.m_bDartStuck);
    EXPECT_GE(p.m_iStings, 2);
    EXPECT_TRUE(p.m_bDartRodeAlong);
    EXPECT_LT(p.m_fDartFarthestOffHer, 40.0f);
    EXPECT_TRUE(p.m_bDartGone);

    // With the key taken up the gate opened a quarter turn, the key used up; she walked
    // through and it shut by itself about four seconds later.
    EXPECT_EQ(p.m_iKeysBeforeOpen, 1);
    ASSERT_NE(p.m_uOpenedAt, 0u);
    EXPECT_GT(p.m_uOpenedAt, p.m_uRefusedAt);
    EXPECT_EQ(p.m_iKeysAfterOpen, 0);
    EXPECT_NEAR(std::fabs(p.m_fOpenYaw - p.m_fClosedYaw), kPi / 2.0f, 0.01f);
    EXPECT_TRUE(p.m_bWalkedThrough);
    ASSERT_NE(p.m_uShutAt, 0u);
    EXPECT_NEAR(float(p.m_uShutAt - p.m_uOpenedAt) / 120.0f, 4.5f, 0.5f);

    // The lamp was lit before, dark while the gate stood open, and lit again after it shut,
    // its glow, halo and ring drawn by a shader with two textures.
    EXPECT_TRUE(p.m_bLampLitBeforeOpen);
    EXPECT_TRUE(p.m_bLampDarkWhileOpen);
    EXPECT_TRUE(p.m_bLampLitAfterShut);
    EXPECT_TRUE(p.m_bShaderGlow);

    // The twister lifted both crates well off the ground and set them down away from where
    // they stood.
    EXPECT_TRUE(p.m_bTwister);
    for (int32_t i = 0; i < 2; ++i)
    {
        ASSERT_TRUE(p.m_abCrateSeen[i]) << i;
        EXPECT_GT(p.m_afCrateTop[i], 40.0f) << i;
        EXPECT_GT(FlatDistance(p.m_aCrateStart[i], p.m_aCrateEnd[i]), 50.0f) << i;
        EXPECT_LT(p.m_aCrateEnd[i].z, 5.0f) << i;
    }

    // The chest's lid, used again while it swung open, held still part way for the second
    // or more until the third use, which ran it on all the way open.
    ASSERT_NE(p.m_uLidHeldSince, 0u);
    EXPECT_GT(p.m_fLidHeldAt, 0.5f);
    EXPECT_LT(p.m_fLidHeldAt, p.m_fLidDuration - 0.5f);
    EXPECT_TRUE(p.m_bLidStillWhileHeld);
    EXPECT_GT(p.m_uLidHeldFrames, 120u);
    EXPECT_TRUE(p.m_bLidRanOpen);

    // The chest's first use sent a skipping stone off its trap: it glanced off the east wall
    // back west and off the north wall again, slower each time, never leaving the level it
    // was thrown at, and burst.
    ASSERT_NE(p.m_uSkipper, 0u);
    EXPECT_GE(p.m_iSkipperGlances, 2);
    EXPECT_TRUE(p.m_bFirstGlanceTurnedWest);
    EXPECT_TRUE(p.m_bSkipperLevel);
    EXPECT_TRUE(p.m_bSkipperBurst);
}
} // namespace
