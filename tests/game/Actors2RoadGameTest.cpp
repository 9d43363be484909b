// probe
#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "GameFixture.h"
#include "RoadPlay.h"
#include "actors/Actor.h"
#include "combat/nodes/CombatNode.h"
#include "entities/World.h"

namespace
{
class Actors2RoadGameTest : public StartingGameTest
{
};

std::string NodeName(const CActor* actor)
{
    const CCombatNode* node = actor ? actor->GetCurrentNode() : nullptr;
    return node ? node->GetName()->c_str() : "-";
}
} // namespace

TEST_F(Actors2RoadGameTest, Probe)
{
    std::string last;
    const auto look = [&](uint32_t frame)
    {
        if (PlayingZone() != "demo_fen") return;
        CActor* hero = GetActor(GetPlayerActor(0));
        if (!hero) return;
        CActor* tosser = AsActor(GetWorld()->FindEntityByName("tosser_grub_1"));
        const std::string now = NodeName(hero) + " / " + NodeName(tosser);
        if (now != last || frame % 60 == 0)
        {
            const SVec3 p = hero->GetOrigin();
            CEntity* by = GetEntity(hero->GetAttacker());
            std::printf("%u hero %.0f %.0f %.0f h=%.1f %s by %s\n", frame, p.x, p.y, p.z, hero->GetHealth(), now.c_str(), by ? by->GetName().c_str() : "-");
            last = now;
            if (NodeName(hero) == "pain")
                for (int32_t i = 0; i < CWorld::kSlots; ++i)
                {
                    CActor* a = AsActor(GetWorld()->GetEntityByIndex(i));
                    if (!a || a == hero || a->IsDead()) continue;
                    const SVec3 q = a->GetOrigin();
                    std::printf("   %s %.0f %.0f %s team=%d\n", a->GetName().c_str(), q.x, q.y, NodeName(a).c_str(), int(a->GetTeam()));
                }
        }
    };
    ASSERT_TRUE(PlayWholeRoad(*this, "actors2.txt", look));
}
