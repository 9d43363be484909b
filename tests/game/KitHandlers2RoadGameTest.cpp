// The trick stone road (kit_handlers2.txt) played in process from the start screen.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <set>
#include <string>

#include "actors/Actor.h"
#include "actors/ActorPlayerControl.h"
#include "combat/CombatNodeHandlerRegistry.h"
#include "combat/nodes/CombatNode.h"
#include "entities/World.h"
#include "game/GameFixture.h"
#include "game/RoadPlay.h"
#include "game/map/Map.h"
#include "app/engine/InputContext.h"
#include <vector>

namespace
{
class KitHandlers2RoadGameTest : public StartingGameTest
{
  protected:
    void PlayRoad()
    {
        const bool trace = std::getenv("QZT_ROAD_TRACE") != nullptr;
        std::string previous;
        // Recording aid: QZT_ROAD_RECORD="CLOCK:x,y;x,y" steers the lead's stick from that
        // clock through the points and prints the road lines it pressed.
        std::vector<std::pair<float, float>> points;
        int64_t from = -1;
        size_t at = 0;
        float lx = 0.0f, ly = 0.0f;
        if (const char* rec = std::getenv("QZT_ROAD_RECORD"))
        {
            from = std::atoll(rec);
            for (const char* p = std::strchr(rec, ':'); p && *p; p = std::strchr(p + 1, ';'))
            {
                float x = 0, y = 0;
                if (std::sscanf(p + 1, "%f,%f", &x, &y) == 2) points.push_back({x, y});
            }
        }
        const auto look = [&](uint32_t frame, const Gap::Display::igInputScript& script)
        {
            const int64_t clock = script.getClock(frame);
            if (from >= 0 && clock >= from && at < points.size() && clock % 3 == 0)
                if (CActor* lead = GetActor(GetPlayerActor(0)))
                {
                    const SVec3 o = lead->GetOrigin();
                    float dx = points[at].first - o.x, dy = points[at].second - o.y;
                    if (std::hypot(dx, dy) < (at + 1 == points.size() ? 10.0f : 30.0f)) ++at;
                    float nx = 0.0f, ny = 0.0f;
                    if (at < points.size())
                    {
                        dx = points[at].first - o.x, dy = points[at].second - o.y;
                        SVec3 f, r, u;
                        GetCamera().GetAxes(f, r, u);
                        const float fl = std::hypot(f.x, f.y), rl = std::hypot(r.x, r.y), dl = std::hypot(dx, dy);
                        nx = (dx * r.x + dy * r.y) / (rl * dl);
                        ny = (dx * f.x + dy * f.y) / (fl * dl);
                        const float m = std::max(std::fabs(nx), std::fabs(ny));
                        const float g = std::min(1.0f, dl / 60.0f + 0.35f) / m;
                        nx = std::round(nx * g * 100.0f) / 100.0f;
                        ny = std::round(ny * g * 100.0f) / 100.0f;
                    }
                    Gap::Display::igInputDevice* pad = Gap::Display::igGetNullInputBackend().getPad(0);
                    if (nx != lx) { std::printf("ROAD %lld pad0 lx %g\n", (long long)clock + 1, nx); lx = nx; pad->setSignal(Gap::Display::igInputDevice::kSignalLeftStickX, nx); }
                    if (ny != ly) { std::printf("ROAD %lld pad0 ly %g\n", (long long)clock + 1, ny); ly = ny; pad->setSignal(Gap::Display::igInputDevice::kSignalLeftStickY, ny); }
                }
            CActor* lead = GetActor(GetPlayerActor(0));
            const CCombatNode* node = lead ? lead->GetCurrentNode() : nullptr;
            IWorld* world = GetWorld();
            if (!node || !world) return;
            const std::string move = node->GetName()->c_str();
            const SVec3 o = lead->GetOrigin();
            const CActor* dummy = AsActor(world->FindEntityByName("grub_guard_1"));
            if (trace && (frame % 20 == 0 || move != previous))
                std::printf("f%u %s pos %.0f %.0f %.0f yaw %.2f v %.0f %.0f %.0f dummy %s %.1f\n", frame, move.c_str(),
                            o.x, o.y, o.z, lead->GetAngles().z, lead->GetVelocity().x, lead->GetVelocity().y,
                            lead->GetVelocity().z, dummy ? (dummy->GetCurrentNode() ? dummy->GetCurrentNode()->GetName()->c_str() : "?") : "-",
                            dummy ? dummy->GetHealth() : -1.0f);
            if (trace && ((move == "pain" && previous != move) || frame == 3100))
                for (int32_t slot = 0; slot < CWorld::kSlots; ++slot)
                    if (const CActor* a = AsActor(world->GetEntityByIndex(slot)); a && a != lead && FlatDistance(a->GetOrigin(), o) < 700.0f)
                        std::printf("  near %s at %.0f %.0f node %s\n", a->GetName().c_str(), a->GetOrigin().x, a->GetOrigin().y,
                                    a->GetCurrentNode() ? a->GetCurrentNode()->GetName()->c_str() : "?");
            if (trace && frame % 120 == 0)
                for (const char* n : {"marsh_brute_1", "marsh_brute_2", "grub_pack_1", "grub_scout_1", "grub_guard_1"})
                    if (const CActor* a = AsActor(world->FindEntityByName(n)))
                        std::printf("  %s %.0f %.0f hp %.0f %s\n", n, a->GetOrigin().x, a->GetOrigin().y, a->GetHealth(),
                                    a->GetCurrentNode() ? a->GetCurrentNode()->GetName()->c_str() : "?");
            if (trace && frame == 2900)
                std::printf("stone %p step %p mark %p\n", (void*)world->FindEntityByName("trick_stone"),
                            (void*)world->FindEntityByName("trick_step"), (void*)world->FindEntityByName("trick_mark"));
            previous = move;
        };
        ASSERT_TRUE(PlayWholeRoad(*this, "kit_handlers2.txt", look));
    }
};
} // namespace

TEST_F(KitHandlers2RoadGameTest, TheLeadRidesTheBoardAndRamsTheDummy)
{
    ASSERT_NO_FATAL_FAILURE(PlayRoad());
}
