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
#include "Engine/Sound/GameSound.h"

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
        if (frame >= 13600 && frame % 20 == 0)
        {
            CActor* b = AsActor(GetWorld()->FindEntityByName("Hero_brannoc"));
            CActor* se = AsActor(GetWorld()->FindEntityByName("Hero_sela"));
            if (b && se)
                std::printf("%u B %.0f %.0f yaw %.2f %s | S %.0f %.0f %s | player %s\n", frame, b->GetOrigin().x, b->GetOrigin().y, b->GetAngles().z, NodeName(b).c_str(), se->GetOrigin().x, se->GetOrigin().y, NodeName(se).c_str(), hero->GetName().c_str());
        }
        CActor* tosser = AsActor(GetWorld()->FindEntityByName("tosser_grub_1"));
        static int32_t sounds = 0;
        if (GetGameSound().GetEntitySoundCount() != sounds)
        {
            sounds = GetGameSound().GetEntitySoundCount();
            CEntity* who = GetEntity(GetGameSound().GetLastSoundEntity());
            std::printf("%u sound %d by %s prio %d (hero %s, node %s)\n", frame, GetGameSound().GetLastEntitySound(), who ? who->GetName().c_str() : "-", GetGameSound().GetLastSoundPriority(), hero->GetName().c_str(), NodeName(hero).c_str());
        }
        const std::string now = NodeName(hero) + " / " + NodeName(tosser);
        if (now != last || frame % 60 == 0)
        {
            const SVec3 p = hero->GetOrigin();
            CEntity* by = GetEntity(hero->GetAttacker());
            std::printf("%u hero %.0f %.0f %.0f h=%.1f %s by %s\n", frame, p.x, p.y, p.z, hero->GetHealth(), now.c_str(), by ? by->GetName().c_str() : "-");
            last = now;
            if (frame % 120 == 0)
                for (int32_t i = 0; i < CWorld::kSlots; ++i)
                {
                    CActor* a = AsActor(GetWorld()->GetEntityByIndex(i));
                    if (!a || a == hero || a->IsDead() || a->GetOrigin().y > 0) continue;
                    const SVec3 q = a->GetOrigin();
                    std::printf("   %s %.0f %.0f %s team=%d h=%.1f\n", a->GetName().c_str(), q.x, q.y, NodeName(a).c_str(), int(a->GetTeam()), a->GetHealth());
                }
        }
    };
    ASSERT_TRUE(PlayWholeRoad(*this, "actors2.txt", look));
    std::printf("sounds %d last %d by %u\n", GetGameSound().GetEntitySoundCount(), GetGameSound().GetLastEntitySound(), GetGameSound().GetLastSoundEntity());
}
