#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "GameFixture.h"
#include "RoadPlay.h"
#include "actors/Actor.h"
#include "entities/ActionEntity.h"
#include "entities/GameEntity.h"
#include "entities/World.h"
#include "ui/hud/Hud.h"

namespace
{
class Entities5RoadGameTest : public StartingGameTest
{
};

TEST_F(Entities5RoadGameTest, Trace)
{
    const auto look = [&](uint32_t frame)
    {
        SCourseWatch w;
        w.Look("");
        if (w.m_zone != "demo_sim_gate" || frame % (std::getenv("E5_EVERY") ? std::atoi(std::getenv("E5_EVERY")) : 20)) return;
        IWorld* world = GetWorld();
        CActor* lead = world ? GetActor(GetPlayerActor(0)) : nullptr;
        if (!lead) return;
        const SVec3& at = lead->GetOrigin();
        std::string extra;
        for (const char* n : {"gate_gate", "gate_key", "gate_crate_a", "gate_crate_b", "gate_twister"})
            if (CEntity* e = world->FindEntityByName(n))
            {
                char b[96];
                std::snprintf(b, sizeof b, " %s(%.0f %.0f %.0f yaw %.2f)", n, e->GetOrigin().x, e->GetOrigin().y,
                              e->GetOrigin().z, e->GetAngles().z);
                if (std::strstr(n, "crate")) std::snprintf(b + std::strlen(b), sizeof b - std::strlen(b), "[%d%d%d v%.0f %.0f %.0f]", e->TestFlag(kFlagNoCollide), e->TestFlag(kFlagNoPickup), e->TestFlag(kFlagNoPush), GetGameEntity(e->GetHandle())->GetVelocity().x, GetGameEntity(e->GetHandle())->GetVelocity().y, GetGameEntity(e->GetHandle())->GetVelocity().z);
                extra += b;
            }
        for (int32_t i = 0; i < CWorld::kSlots; ++i)
            if (CEntity* e = world->GetEntityByIndex(i); e && std::strcmp(e->GetTypeName(), "projectiletornadoent") == 0)
            {
                char b[96];
                std::snprintf(b, sizeof b, " T%d(%.0f %.0f %.0f)", i, e->GetOrigin().x, e->GetOrigin().y, e->GetOrigin().z);
                extra += b;
            }
        const CCombatNode* node = lead->GetCurrentNode();
        std::printf("F%u lead %.0f %.0f %.0f node %s msg '%s'%s\n", frame, at.x, at.y, at.z,
                    node ? node->GetName()->c_str() : "-", GetHud().GetNewestMessageText(), extra.c_str());
    };
    EXPECT_TRUE(PlayWholeRoad(*this, "entities5.txt", look));
}
} // namespace
