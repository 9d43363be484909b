// The millyard's pressed road played in process as a player starts it, from the start
// screen, one frame of its script at a time: the party goes from the fen into the yard,
// wades the millrace, takes the spike plate's harm, rides the mill's wind and meets its
// twister, opens the gate by the lever, springs the ambush (its sheds let their foes out
// once), fells the gunner, who leaves a sentry that shoots at the hero, completes the
// yard's mission, and ends hanging from the vine with the foes that were not fought still
// standing.
#include <set>
#include <string>

#include "actors/Actor.h"
#include "entities/World.h"
#include "entities/kinds/DoorEnt.h"
#include "entities/kinds/SentryEnt.h"
#include "entities/kinds/TornadoEnt.h"
#include "game/GameFixture.h"
#include "game/RoadPlay.h"
#include "game/map/Map.h"
#include "game/missions/MissionMgr.h"
#include "game/session/GameObject.h"
#include "input/Input.h"

int32_t CountLivingEnemies();

namespace
{
class YardRoadGameTest : public StartingGameTest
{
};

bool ObjectiveDone(const char* name)
{
    const SObjective* objective = GetMissionMgr().FindObjective(name);
    return objective && GetMissionMgr().IsObjectiveComplete(*objective);
}
} // namespace

TEST_F(YardRoadGameTest, TheRoadWadesOpensTheGateSpringsTheAmbushOnceFellsTheGunnerAndHangsFromTheVine)
{
    static Gap::Display::igInputScript script;
    uint32_t frames = 0;
    std::string why;
    ASSERT_TRUE(LoadRoad("yard.txt", script, frames, &why)) << why;

    std::set<std::string> zones;
    std::set<uint32_t> shedFoes;
    uint32_t gunner = 0;
    bool waded = false, twister = false, gateOpen = false, harmed = false, sentry = false;
    float leadHealth = -1.0f;
    for (uint32_t frame = 0; frame < frames; ++frame)
    {
        Gap::Display::igInputContext* input = GetInput().GetEngineInputManager();
        ASSERT_NE(input, nullptr);
        ASSERT_TRUE(script.apply(frame, *input)) << script.getError();
        ASSERT_TRUE(Frame());
        if (!GetMap().IsZoneActive()) continue;
        const std::string zone = GetMap().GetCurrentZoneName();
        zones.insert(zone);
        if (zone != "demo_yard") continue;
        CGame& game = GetGameObject();
        IWorld* world = GetWorld();
        // The millrace splashes a hero that wades it (the splash time is set by its touch).
        for (int32_t i = 0; i < game.GetHeroCount(); ++i)
            if (const CActor* hero = GetActor(game.GetHero(i)); hero && hero->GetNextSplashTime() > 0.0f)
                waded = true;
        // The lead hero loses health once past the millrace, to the spike plate and the fire
        // beside it (the only harm on the road: the yard's foes stand).
        if (const CActor* lead = GetActor(game.GetHero(0)))
        {
            if (lead->GetOrigin().y < -300.0f)
                leadHealth = lead->GetHealth();
            else if (leadHealth > 0.0f && lead->GetHealth() < leadHealth)
                harmed = true;
        }
        for (int32_t i = 0; world && i < CWorld::kSlots; ++i)
        {
            CEntity* entity = world->GetEntityByIndex(i);
            if (!entity) continue;
            twister = twister || IsEntityOfClass(entity, CProjectileTornadoEntity::s_factory);
            sentry = sentry || IsEntityOfClass(entity, CSentryEntity::s_factory);
            const std::string name = entity->GetName().c_str();
            if (name.compare(0, 10, "yard_shed_") == 0 && AsActor(entity))
                shedFoes.insert(entity->GetHandle());
            if (name == "yard_shed_gunner_foe") gunner = entity->GetHandle();
        }
        if (CEntity* gate = world->FindEntityByName("yard_gate");
            gate && IsEntityOfClass(gate, CDoorEntity::s_factory))
            gateOpen = gateOpen || static_cast<CDoorEntity*>(gate)->IsOpen();
    }

    for (const char* zone : {"demo_zone", "demo_zone2", "demo_fen", "demo_yard"})
        EXPECT_TRUE(zones.count(zone)) << "the road never reached " << zone;
    ASSERT_TRUE(GetMap().IsZoneActive());
    EXPECT_STREQ(GetMap().GetCurrentZoneName(), "demo_yard");
    EXPECT_TRUE(waded) << "no hero splashed in the millrace";
    EXPECT_TRUE(harmed) << "the lead hero crossed the spike plate unhurt";
    EXPECT_TRUE(twister) << "the mill's wind blew up no twister";
    EXPECT_TRUE(gateOpen) << "the lever never opened the gate";
    // The sheds let out three grubs and a gunner once, not again when the party left the bank.
    EXPECT_EQ(shedFoes.size(), 4u);
    EXPECT_TRUE(sentry) << "the gunner left no sentry";
    const CActor* fallen = GetActor(gunner);
    EXPECT_TRUE(gunner && (!fallen || !fallen->IsAlive())) << "the gunner still stands";
    for (const char* objective : {"yard_wade", "yard_gate", "yard_ambush", "yard_mill"})
        EXPECT_TRUE(ObjectiveDone(objective)) << objective;
    // The road ends with the lead hanging from the vine; the patrol, the spawner's grubs and
    // the ambush's grubs are left, the gunner fallen.
    CActor* lead = GetActor(GetGameObject().GetHero(0));
    CEntity* vine = GetWorld()->FindEntityByName("yard_vine");
    ASSERT_TRUE(lead && vine);
    EXPECT_EQ(lead->GetHeldEntity(), vine->GetHandle());
    EXPECT_EQ(CountLivingEnemies(), 6);
}
