// The road from the start screen through the fen into the keep, played in process one frame
// of its script at a time: past the keeper's post the lead walks east along the keep's south
// road, which lets the watch's three gunners out into the east walk. Each gunner runs to a
// cover post behind one of the walk's crates and shoots at the party from there; with a crate
// broken and the lead at its post, a gunner hides behind an object it picks itself. The party
// closes on them and fells them, and the lead's first kill sends the others fleeing. Walking
// on up the walk lets out the watch's captain, whose pattern runs it through the engine's
// charge and the builder's lightning, whose bolt chases a hero and strikes it, until the
// party fells it and the lead still stands.
#include <cmath>
#include <map>
#include <set>
#include <string>

#include "actors/Actor.h"
#include "ai/Ai.h"
#include "ai/CoverPoints.h"
#include "ai/states/BossRecord.h"
#include "entities/World.h"
#include "entities/kinds/ProjectileEnt.h"
#include "entities/kinds/WaypointEnt.h"
#include "game/GameFixture.h"
#include "game/RoadPlay.h"
#include "game/session/GameObject.h"

namespace
{
class FenKeepRoadGameTest : public StartingGameTest
{
};

float Flat(const SVec3& a, const SVec3& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}
} // namespace

TEST_F(FenKeepRoadGameTest, TheWatchHidesShootsAndFleesAndItsCaptainRunsTwoBossStatesUntilAllFall)
{
    std::set<std::string> zones;
    std::set<uint32_t> gunners, fell;
    std::set<std::string> coverHeld; // the cover posts a gunner stood at
    std::set<std::string> hidBehind; // the objects a gunner chose to hide behind, off the posts
    std::map<uint32_t, float> health;
    bool shell = false, shot = false, fled = false, lightning = false, struck = false, captainFell = false;
    std::set<int32_t> captainStates;
    uint32_t captain = 0;
    const auto look = [&](uint32_t)
    {
        const std::string zone = PlayingZone();
        if (zone.empty()) return;
        zones.insert(zone);
        if (zone != "demo_keep") return;
        IWorld* world = GetWorld();
        // The gunners share their spawn's name: each is known by its handle.
        for (uint32_t handle : gunners)
            if (const CActor* gunner = GetActor(handle); !gunner || !gunner->IsAlive()) fell.insert(handle);
        for (int32_t i = 0; world && i < CWorld::kSlots; ++i)
        {
            CEntity* entity = world->GetEntityByIndex(i);
            if (!entity) continue;
            shell = shell || (IsEntityOfClass(entity, CProjectileEntity::s_factory) &&
                              std::string(entity->GetName().c_str()) == "demo_gun_shell");
            CActor* actor = AsActor(entity);
            if (!actor || !actor->IsAlive() || std::string(actor->GetName().c_str()) != "keep_watch_gunner_foe" ||
                fell.count(actor->GetHandle()))
                continue;
            gunners.insert(actor->GetHandle());
            const CActorAIDecision* brain = GetActorAIDecision(actor->GetBrain());
            // Once one of them has fallen to the lead the others run from it for a while.
            if (brain && !fell.empty() && brain->mFleeUntil > brain->mTimeNow) fled = true;
            // A gunner whose posts are lost or exposed hides behind an object it picks itself
            // (a crate, a pen's target post): its cover is then no post of the table.
            if (brain && brain->mCoverPoint == AICoverPoints.m_iCount)
                if (CEntity* object = world->GetEntity(brain->mCoverState);
                    object && Flat(brain->mMoveGoal, actor->GetOrigin()) < 40.0f)
                    hidBehind.insert(object->GetName().c_str());
            // A gunner at rest on the cover post its brain holds.
            if (!brain || brain->mCoverPoint < 0 || brain->mCoverPoint >= AICoverPoints.m_iCount) continue;
            if (CWaypointEntity* post = CActorAIDecision::GetCoverWaypoint(brain->mCoverPoint);
                post && Flat(post->GetOrigin(), actor->GetOrigin()) < 40.0f)
                coverHeld.insert(post->GetName().c_str());
        }
        // The captain: the boss states its pattern enters and its lightning phase, until it falls.
        if (CActor* boss = AsActor(world->FindEntityByName("keep_watch_captain_foe")); boss && boss->IsAlive())
        {
            captain = boss->GetHandle();
            captainStates.insert(gBossId);
            lightning = lightning || (gBossId == 14 && gBossWords[kBossMode] == 2);
        }
        else if (captain && (!GetActor(captain) || !GetActor(captain)->IsAlive()))
            captainFell = true;
        // A hero that loses health to a gunner of the watch was shot (the gunners fight
        // only from range).
        CGame& game = GetGameObject();
        for (int32_t i = 0; i < game.GetHeroCount(); ++i)
        {
            const CActor* hero = GetActor(game.GetHero(i));
            if (!hero) continue;
            auto seen = health.find(hero->GetHandle());
            const bool hurt = seen != health.end() && hero->GetHealth() < seen->second;
            if (hurt && gunners.count(hero->GetLastAttackerHandle())) shot = true;
            if (hurt && lightning && captain && hero->GetLastAttackerHandle() == captain) struck = true;
            health[hero->GetHandle()] = hero->GetHealth();
        }
    };
    ASSERT_TRUE(PlayWholeRoad(*this, "fen_keep.txt", look));

    for (const char* zone : {"demo_zone", "demo_zone2", "demo_fen", "demo_keep"})
        EXPECT_TRUE(zones.count(zone)) << "the road never reached " << zone;
    EXPECT_EQ(gunners.size(), 3u) << "the south road let out the watch's three gunners, once";
    EXPECT_GE(coverHeld.size(), 2u) << "the gunners took fewer than two of the walk's cover posts";
    EXPECT_FALSE(hidBehind.empty()) << "no gunner hid behind an object of its own choosing once its posts were lost";
    EXPECT_TRUE(shell) << "no gunner fired a volley";
    EXPECT_TRUE(shot) << "no gunner's shot hurt a hero";
    EXPECT_EQ(fell.size(), 3u) << "a gunner of the watch still stands";
    EXPECT_TRUE(fled) << "no gunner fled when the lead felled one of the watch";
    EXPECT_TRUE(captain) << "the captain never came out";
    for (int32_t state : {15, 14})
        EXPECT_TRUE(captainStates.count(state)) << "the captain never entered boss state " << state;
    EXPECT_TRUE(lightning) << "the captain's lightning phase never began";
    EXPECT_TRUE(struck) << "no blow or bolt of the captain's hurt a hero in its lightning phase";
    EXPECT_TRUE(captainFell) << "the captain still stands";
    const CActor* lead = GetActor(GetGameObject().GetHero(0));
    EXPECT_TRUE(lead && lead->IsAlive()) << "the lead fell in the keep";
}
