// The works walk (entities4.txt): Tavi's course in the training room's works yard. The door,
// latched until she treads the latch plate before it, swings away from her side as she
// opens it and shuts by itself; the bell plate's relay wakes the hold about it, which takes
// her and lets her go as she steps out; the throwing blade she throws from overhead (her
// box standing taller) leaves her hand with its model, breaks the first slab of the low
// wall, lies where it ended as the blade's pickup, is taken up again, and thrown into the
// rubble brings the next slab down though it never reached it; the boulder that takes great
// strength to move tells her so and stops her; the winch past it is worked from its
// handle's length on her side.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "GameFixture.h"
#include "RoadPlay.h"
#include "actors/Actor.h"
#include "characters/weapons/Weapons.h"
#include "entities/ActionEntity.h"
#include "entities/GameEntity.h"
#include "entities/World.h"
#include "entities/kinds/HoldEnt.h"
#include "entities/kinds/InteractEnt.h"
#include "entities/kinds/PowerTriggerEnt.h"
#include "ui/hud/Hud.h"

namespace
{
constexpr float kPi = 3.14159265f;

class Entities4RoadGameTest : public StartingGameTest
{
  protected:
    static void SetUpTestSuite() { s_pPlay = nullptr; }

    struct SPlay
    {
        SCourseWatch m_watch;
        bool m_bReached = false;
        // The door: its closed yaw, the frame the lead used it from its front, the yaw it
        // opened to, and the frame it stood closed again with nobody using it.
        float m_fClosedYaw = 0.0f, m_fOpenYaw = 0.0f;
        // Latched at the start; where she stood when the latch plate freed it.
        bool m_bLatchedAtStart = false, m_bUnlatched = false;
        SVec3 m_unlatchedAt = {};
        bool m_bHadDoor = false, m_bUsedFromFront = false, m_bWalkedThrough = false;
        uint32_t m_uOpenedAt = 0, m_uShutAt = 0;
        // The hold: disabled before the plate; the frame it woke and the frame it took her,
        // her hint while held, and the frame it let her go outside its box.
        bool m_bHoldStartedDisabled = false;
        uint32_t m_uHoldWoke = 0, m_uHeld = 0, m_uReleased = 0;
        bool m_bHeldMarked = true, m_bReleasedOutside = false;
        // The blade: taken up, thrown (her hand empty, the shot carrying the model), the
        // pickups it came back as, the slabs.
        int32_t m_iBlade = -1, m_iTakenUp = 0, m_iThrows = 0;
        bool m_bWasArmed = false, m_bShotHadModel = false;
        // Her box top standing idle, and at its highest in the throw.
        float m_fIdleTop = 0.0f, m_fThrowTop = 0.0f, m_fTopAfterThrow = 0.0f;
        uint32_t m_uShot = 0;
        SVec3 m_shotLast = {};
        int32_t m_iShotsTurnedBack = 0;
        bool m_bFirstSlabBroke = false, m_bRubbleAtFirst = false, m_bSecondSlabBroke = false;
        float m_fShotReachWhenSecondBroke = 1e9f;
        // The winch: where she stood working it.
        bool m_bWorkedWinch = false;
        SVec3 m_winchStand = {};
        // The boulder: the message it showed and her nearest approach to its centre.
        std::string m_boulderText;
        float m_fBoulderNearest = 1e9f;
    };

    void Watch(SPlay& p, uint32_t frame)
    {
        IWorld* world = GetWorld();
        CActor* lead = world ? GetActor(GetPlayerActor(0)) : nullptr;
        if (!lead) return;
        p.m_bReached = true;
        const SVec3& at = lead->GetOrigin();
        if (p.m_iBlade < 0) p.m_iBlade = GetWeapons().FindWeapon("demo_works_blade");

        if (CEntity* door = world->FindEntityByName("works_door"))
        {
            const float yaw = door->GetAngles().z;
            const bool enabled = AsActionEntity(door)->IsEnabled();
            if (!p.m_bHadDoor)
            {
                p.m_fClosedYaw = yaw;
                p.m_bHadDoor = true;
                p.m_bLatchedAtStart = !enabled;
            }
            if (enabled && !p.m_bUnlatched)
            {
                p.m_bUnlatched = true;
                p.m_unlatchedAt = at;
            }
            const bool closed = std::fabs(yaw - p.m_fClosedYaw) < 0.01f;
            const bool open = std::fabs(std::fabs(yaw - p.m_fClosedYaw) - kPi / 2.0f) < 0.01f;
            if (open && !p.m_uOpenedAt)
            {
                p.m_uOpenedAt = frame;
                p.m_fOpenYaw = yaw;
                // Her side: the door faces north, she stands south of it.
                p.m_bUsedFromFront = at.y < door->GetOrigin().y;
            }
            if (p.m_uOpenedAt && !p.m_uShutAt && at.y > door->GetOrigin().y + 20.0f)
                p.m_bWalkedThrough = true;
            if (p.m_uOpenedAt && !p.m_uShutAt && closed && !InNode(lead, "use_decide")) p.m_uShutAt = frame;
        }

        if (auto* hold = static_cast<CHoldEntity*>(world->FindEntityByName("works_hold")))
        {
            if (frame == 0 || (!p.m_uHoldWoke && !hold->IsEnabled())) p.m_bHoldStartedDisabled = true;
            if (hold->IsEnabled() && !p.m_uHoldWoke) p.m_uHoldWoke = frame;
            if (hold->GetHolder() == lead->GetHandle())
            {
                if (!p.m_uHeld) p.m_uHeld = frame;
                if (lead->GetHintType() != 8) p.m_bHeldMarked = false;
            }
            else if (p.m_uHeld && !p.m_uReleased)
            {
                p.m_uReleased = frame;
                const SBox* box = hold->GetBounds();
                p.m_bReleasedOutside = box && (at.y > box->m_vMax.y || at.y < box->m_vMin.y ||
                                               at.x > box->m_vMax.x || at.x < box->m_vMin.x);
                if (lead->GetHintType() == 8) p.m_bHeldMarked = false;
            }
        }

        const float top = lead->GetLocalBounds().m_vMax.z;
        if (InNode(lead, "idle"))
        {
            if (p.m_fThrowTop > 0.0f)
                p.m_fTopAfterThrow = top;
            else
                p.m_fIdleTop = top;
        }
        if (InNode(lead, "attack1")) p.m_fThrowTop = std::fmax(p.m_fThrowTop, top);
        const bool armed = p.m_iBlade >= 0 && lead->GetCurrentWeapon() == p.m_iBlade;
        if (armed && !p.m_bWasArmed) ++p.m_iTakenUp;
        p.m_bWasArmed = armed;
        CEntity* shot = nullptr;
        CEntity* firstSlab = world->FindEntityByName("tile_slab_AAC_W_A0");
        CEntity* secondSlab = world->FindEntityByName("tile_slab_AAC_W_A1");
        for (int32_t i = 0; i < CWorld::kSlots; ++i)
        {
            CEntity* e = world->GetEntityByIndex(i);
            if (!e) continue;
            const char* name = e->GetName().c_str();
            if (std::strcmp(name, "works_blade_shot") == 0) shot = e;
            if (std::strcmp(name, "T_slab_ABC_W_A0") == 0 && !firstSlab && !p.m_bRubbleAtFirst)
                p.m_bRubbleAtFirst = std::fabs(e->GetOrigin().x - 50.0f) < 0.01f;
        }
        if (shot && shot->GetHandle() != p.m_uShot)
        {
            p.m_uShot = shot->GetHandle();
            ++p.m_iThrows;
            const CGameEntity* body = GetGameEntity(shot->GetHandle());
            p.m_bShotHadModel = body && body->GetModel() && lead->GetCurrentWeapon() == -1;
        }
        if (shot) p.m_shotLast = shot->GetOrigin();
        if (!shot && p.m_uShot)
        {
            // The shot went: a pickup of the blade lies where it ended.
            for (int32_t i = 0; i < CWorld::kSlots; ++i)
                if (CEntity* e = world->GetEntityByIndex(i);
                    e && std::strcmp(e->GetTypeName(), "pickupweaponent") == 0 &&
                    FlatDistance(e->GetOrigin(), p.m_shotLast) < 12.0f)
                {
                    ++p.m_iShotsTurnedBack;
                    break;
                }
            p.m_uShot = 0;
        }
        if (!firstSlab) p.m_bFirstSlabBroke = true;
        if (!secondSlab && !p.m_bSecondSlabBroke)
        {
            p.m_bSecondSlabBroke = true;
            p.m_fShotReachWhenSecondBroke = p.m_shotLast.x;
        }

        if (auto* winch = static_cast<CInteractEntity*>(world->FindEntityByName("works_winch")))
            if (const SInteractionRecord* r = winch->GetRecord();
                r && r->m_uUser == lead->GetHandle() && InNode(lead, "lever_pull"))
            {
                p.m_bWorkedWinch = true;
                p.m_winchStand = {at.x - winch->GetOrigin().x, at.y - winch->GetOrigin().y, 0.0f};
            }

        if (auto* boulder = static_cast<CPowerTriggerEntity*>(world->FindEntityByName("works_boulder")))
        {
            char text[128] = "";
            if (boulder->GetMessageHandle() &&
                GetHud().GetMessageText(int32_t(boulder->GetMessageHandle()), text, sizeof(text)))
                p.m_boulderText = text;
            p.m_fBoulderNearest = std::fmin(p.m_fBoulderNearest, FlatDistance(at, boulder->GetOrigin()));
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
            if (play.m_watch.m_zone == "demo_sim_works") Watch(play, frame);
        };
        EXPECT_TRUE(PlayWholeRoad(*this, "entities4.txt", look));
        return play;
    }

    static SPlay* s_pPlay;
};
Entities4RoadGameTest::SPlay* Entities4RoadGameTest::s_pPlay = nullptr;

TEST_F(Entities4RoadGameTest, TheWorksYardsDoorHoldBladeSlabsAndBoulder)
{
    const SPlay& p = Play();
    ASSERT_TRUE(p.m_bReached);
    EXPECT_EQ(p.m_watch.m_course, "works_walk");
    EXPECT_EQ(p.m_watch.m_zone, "demo_sim_works");

    // The door was latched until she trod the latch plate before it, whose script freed it.
    EXPECT_TRUE(p.m_bLatchedAtStart);
    ASSERT_TRUE(p.m_bUnlatched);
    EXPECT_LT(std::fabs(p.m_unlatchedAt.y + 380.0f), 45.0f);
    // The door opened a quarter turn back from its closed yaw, away from her on its front
    // side; she walked through, and it shut by itself about three seconds after it opened.
    ASSERT_NE(p.m_uOpenedAt, 0u);
    EXPECT_TRUE(p.m_bUsedFromFront);
    EXPECT_NEAR(p.m_fOpenYaw, p.m_fClosedYaw - kPi / 2.0f, 0.01f);
    EXPECT_TRUE(p.m_bWalkedThrough);
    ASSERT_NE(p.m_uShutAt, 0u);
    EXPECT_NEAR(float(p.m_uShutAt - p.m_uOpenedAt) / 120.0f, 3.5f, 0.5f);

    // The hold slept until the plate's relay woke it, took her in the same frame, marked her
    // with the hold mark while it held her, and let her go outside its box.
    EXPECT_TRUE(p.m_bHoldStartedDisabled);
    ASSERT_NE(p.m_uHoldWoke, 0u);
    EXPECT_EQ(p.m_uHeld, p.m_uHoldWoke);
    EXPECT_TRUE(p.m_bHeldMarked);
    ASSERT_NE(p.m_uReleased, 0u);
    EXPECT_TRUE(p.m_bReleasedOutside);

    // The blade: taken up twice, thrown twice with its model and out of her hand; each throw
    // came back as a pickup where the blade ended; the first throw broke the first slab into
    // rubble where it stood, and the second, into that rubble, brought the next slab down
    // though the blade ended short of it.
    EXPECT_GE(p.m_iTakenUp, 2);
    EXPECT_EQ(p.m_iThrows, 2);
    EXPECT_TRUE(p.m_bShotHadModel);
    // Thrown from overhead: her box stood 30 taller in the throw, and came down after it.
    EXPECT_GT(p.m_fIdleTop, 0.0f);
    EXPECT_NEAR(p.m_fThrowTop, p.m_fIdleTop + 30.0f, 0.01f);
    EXPECT_NEAR(p.m_fTopAfterThrow, p.m_fIdleTop, 0.01f);
    EXPECT_EQ(p.m_iShotsTurnedBack, 2);
    EXPECT_TRUE(p.m_bFirstSlabBroke);
    EXPECT_TRUE(p.m_bRubbleAtFirst);
    EXPECT_TRUE(p.m_bSecondSlabBroke);
    EXPECT_LT(p.m_fShotReachWhenSecondBroke, 110.0f);

    // She worked the winch standing off it at its handle's length, on the slant line from it
    // toward where she came up (south-west of it), not squared to an axis.
    ASSERT_TRUE(p.m_bWorkedWinch);
    EXPECT_NEAR(std::hypot(p.m_winchStand.x, p.m_winchStand.y), 40.0f, 3.0f);
    EXPECT_LT(p.m_winchStand.x, -10.0f);
    EXPECT_LT(p.m_winchStand.y, -10.0f);

    // The boulder told her it takes great strength, and its stone kept her off it.
    EXPECT_EQ(p.m_boulderText, "It takes great strength to move this.");
    EXPECT_GT(p.m_fBoulderNearest, 20.0f);
}
} // namespace
