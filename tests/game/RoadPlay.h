// What the in-process road tests share: a playthrough road's input script with its length
// in frames, and the watch over a zone's named actors that tells which of them stood and
// later fell.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <type_traits>
#include <utility>

#include "actors/Actor.h"
#include "actors/ActorPlayerControl.h"
#include "app/engine/InputScript.h"
#include "characters/items/InventorySystem.h"
#include "combat/nodes/CombatNode.h"
#include "entities/World.h"
#include "game/GameFixture.h"
#include "game/camera/Camera.h"
#include "game/map/Map.h"
#include "input/Input.h"
#include "simulator/Simulator.h"
#include "support/ProgramRun.h"

// The distance of two points over the ground, heights aside.
inline float FlatDistance(const SVec3& a, const SVec3& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Whether the actor plays the combat node of that name.
inline bool InNode(const CActor* actor, const char* name)
{
    const CCombatNode* node = actor ? actor->GetCurrentNode() : nullptr;
    return node && *node->GetName() == handle_str<3>(name);
}

// Loads tests/game/input/playthrough/<name> and its "# seconds:" header as a count of
// frames at the fixed step's 120 a second; false with the reason in *why.
inline bool LoadRoad(const char* name, Gap::Display::igInputScript& script, uint32_t& frames,
                     std::string* why)
{
    const std::string road = std::string(QZT_SOURCE_DIR) + "/tests/game/input/playthrough/" + name;
    if (!script.load(road.c_str()))
    {
        *why = script.getError();
        return false;
    }
    const std::string text = ReadWholeFile(road);
    const size_t header = text.find("# seconds:");
    frames = header == std::string::npos ? 0u : uint32_t(std::atoi(text.c_str() + header + 10)) * 120u;
    if (frames == 0) *why = road + " has no seconds header";
    return frames > 0;
}

// One frame of a road played in process: the script's presses of the frame go into the
// engine's input, then the test's game steps the frame.
inline ::testing::AssertionResult PlayRoadFrame(GameTest& test, Gap::Display::igInputScript& script, uint32_t frame)
{
    Gap::Display::igInputContext* input = GetInput().GetEngineInputManager();
    if (!input) return ::testing::AssertionFailure() << "the engine has no input context";
    if (!script.apply(frame, *input)) return ::testing::AssertionFailure() << script.getError();
    if (!test.Step()) return ::testing::AssertionFailure() << "the frame asked the program to stop";
    return ::testing::AssertionSuccess();
}

// A whole road played in process from its first frame to its "# seconds:" end: each frame
// is played as PlayRoadFrame plays it, then `look` sees the game, as look(frame) or, for a
// look that reads the script's clock, look(frame, script). A failed fatal check inside the
// look ends the road there.
template <class Look>
::testing::AssertionResult PlayWholeRoad(GameTest& test, const char* name, Look&& look)
{
    Gap::Display::igInputScript script;
    uint32_t frames = 0;
    std::string why;
    if (!LoadRoad(name, script, frames, &why)) return ::testing::AssertionFailure() << why;
    for (uint32_t frame = 0; frame < frames; ++frame)
    {
        if (::testing::AssertionResult played = PlayRoadFrame(test, script, frame); !played)
            return played << " (" << name << ", frame " << frame << ")";
        if constexpr (std::is_invocable_v<Look&, uint32_t, const Gap::Display::igInputScript&>)
            look(frame, std::as_const(script));
        else
            look(frame);
        if (::testing::Test::HasFatalFailure())
            return ::testing::AssertionFailure() << "a check failed (" << name << ", frame " << frame << ")";
    }
    return ::testing::AssertionSuccess();
}

// How near the screen's edge the heroes of the first `players` player slots stand in the
// camera's view: the largest |x| or |y| of their projections (1 is the edge, 0 no hero).
inline float HeroesScreenReach(int32_t players)
{
    float reach = 0.0f;
    for (int32_t p = 0; p < players; ++p)
        if (const CActor* hero = GetActor(GetPlayerActor(p)))
        {
            SVec3 seen;
            GetCamera().ProjectPoint(hero->GetOrigin(), 0.0f, &seen);
            reach = std::max(reach, std::max(std::fabs(seen.x), std::fabs(seen.y)));
        }
    return reach;
}

// The zone that plays now, or an empty name while none does.
inline std::string PlayingZone()
{
    return GetMap().IsZoneActive() ? std::string(GetMap().GetCurrentZoneName()) : std::string();
}

// A training-room road's course as its look follows it: the last course that ran, the
// zone that plays, and whether a course's summary opened.
struct SCourseWatch
{
    std::string m_course, m_zone;
    bool m_bSummary = false;

    void Look(const char* liveMenu)
    {
        if (std::strcmp(liveMenu, "sparhall_summary") == 0) m_bSummary = true;
        CSimulator& sim = GetSimulator();
        if (sim.IsCourseActive())
            if (const SSimulatorCourse* c = sim.GetCourse(sim.GetCourseState().m_uCourse)) m_course = c->m_name.c_str();
        m_zone = PlayingZone();
    }
    // The named course was won, its summary opened, and the road ends in the zone named.
    void ExpectWonAndLeftFor(const char* name, const char* zone) const
    {
        CSimulator& sim = GetSimulator();
        const SSimulatorCourse* course = sim.GetCourse(sim.FindCourseByName(handle_str<0>(name)));
        ASSERT_NE(course, nullptr) << name;
        EXPECT_NE(course->m_uState & SSimulatorCourse::kStateCompleted, 0) << name;
        EXPECT_TRUE(m_bSummary) << name;
        EXPECT_EQ(m_zone, zone) << name;
    }
};

// The first instance of an item type in the inventory's chain; the null reference when none.
inline SItemHandle FindItemInstance(const char* type)
{
    CInventorySystem& inventory = GetInventorySystem();
    const CInventoryItem* wanted = inventory.FindItemType(type);
    int32_t walked = 0;
    for (SItemHandle at = inventory.GetInventoryHead(); at.IsValid() && walked < 4096;
         at = at.Get()->GetNextRef(), ++walked)
        if (at.Get()->GetItemType() == wanted) return at;
    return SItemHandle();
}

// The actors whose names start with a prefix: one seen alive and then dead or gone fell.
struct SFallWatch
{
    std::set<std::string> m_woke, m_fell;

    void Look(const char* prefix)
    {
        const std::string start = prefix;
        std::set<std::string> standing;
        IWorld* world = GetWorld();
        for (int32_t i = 0; world && i < CWorld::kSlots; ++i)
        {
            const CActor* actor = AsActor(world->GetEntityByIndex(i));
            if (!actor) continue;
            const std::string name = actor->GetName().c_str();
            if (name.compare(0, start.size(), start) != 0 || !actor->IsAlive()) continue;
            m_woke.insert(name);
            standing.insert(name);
        }
        for (const std::string& name : m_woke)
            if (!standing.count(name)) m_fell.insert(name);
    }
};

// The enemies of the zone that lost health since the last look: each such foe's handle is
// passed to `hurt`.
struct SHurtWatch
{
    std::map<uint32_t, float> m_health;

    template <class Hurt> void Look(Hurt&& hurt)
    {
        IWorld* world = GetWorld();
        for (int32_t i = 0; world && i < CWorld::kSlots; ++i)
        {
            const CActor* foe = AsActor(world->GetEntityByIndex(i));
            if (!foe || foe->GetTeam() != kFlagTeamEnemy) continue;
            const auto seen = m_health.find(foe->GetHandle());
            if (seen != m_health.end() && foe->GetHealth() < seen->second) hurt(foe->GetHandle());
            m_health[foe->GetHandle()] = foe->GetHealth();
        }
    }
};
