// The works yard (entities4.txt): Tavi's course in the training room's works yard.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "GameFixture.h"
#include "RoadPlay.h"
#include "actors/Actor.h"
#include "entities/GameEntity.h"
#include "entities/World.h"
#include "entities/kinds/DoorEnt.h"
#include "entities/kinds/HoldEnt.h"
#include "entities/kinds/PowerTriggerEnt.h"
#include "game/session/GameObject.h"
#include "ui/hud/Hud.h"

namespace
{
class Entities4RoadGameTest : public StartingGameTest
{
  protected:
    void Watch(uint32_t frame)
    {
        IWorld* world = GetWorld();
        if (!world) return;
        CActor* lead = GetActor(GetPlayerActor(0));
        if (!lead) return;
        if (std::getenv("ENTS_DEBUG") && frame % 20 == 0)
        {
            const SVec3& o = lead->GetOrigin();
            CEntity* door = world->FindEntityByName("works_door");
            CEntity* hold = world->FindEntityByName("works_hold");
            std::printf("f=%u lead=%.0f,%.0f,%.0f yaw=%.2f hint=%d wpn=%d node=%s door=%.2f hold=%d/%u\n", frame, o.x,
                        o.y, o.z, lead->GetAngles().z, lead->GetHintType(), lead->GetCurrentWeapon(),
                        lead->GetCurrentNode() ? lead->GetCurrentNode()->GetName()->c_str() : "-",
                        door ? door->GetAngles().z : -9.0f,
                        hold ? int(static_cast<CHoldEntity*>(hold)->IsEnabled()) : -1,
                        hold ? static_cast<CHoldEntity*>(hold)->GetHolder() : 0u);
            char text[128] = "";
            if (CEntity* b = world->FindEntityByName("works_boulder"))
                GetHud().GetMessageText(int32_t(static_cast<CPowerTriggerEntity*>(b)->GetMessageHandle()), text,
                                        sizeof(text));
            std::printf("   msgs=%u %s\n", GetHud().GetMessageCount(), text);
            for (int32_t i = 0; i < CWorld::kSlots; ++i)
                if (CEntity* e = world->GetEntityByIndex(i))
                {
                    const std::string name = e->GetName().c_str();
                    if (name.rfind("works_blade", 0) == 0 || std::string(e->GetTypeName()) == "tileent" || std::string(e->GetTypeName()) == "pickupweaponent" ||
                        std::string(e->GetTypeName()) == "projectilethrownweaponent")
                        std::printf("   %s %s %.0f,%.0f,%.0f\n", name.c_str(), e->GetTypeName(), e->GetOrigin().x,
                                    e->GetOrigin().y, e->GetOrigin().z);
                }
        }
    }
    SCourseWatch m_watch;
};

TEST_F(Entities4RoadGameTest, TheWorksYard)
{
    const auto look = [&](uint32_t frame)
    {
        m_watch.Look("");
        if (m_watch.m_zone == "demo_sim_works") Watch(frame);
    };
    ASSERT_TRUE(PlayWholeRoad(*this, "entities4.txt", look));
}
} // namespace
