// The millyard's pressed road played in process as a player starts it, from the start
// screen, one frame of its script at a time: the party goes from the fen into the yard,
// wades the millrace, steps on the spike plate, which strikes the lead, waits at the edge of
// the mill's wind for its twister, which spins the lead up, rides the wind, opens the gate by
// the lever, springs the ambush (its sheds
// let their foes out once), fells the gunner, who leaves a sentry that shoots at the hero,
// crosses the mill's threshold, fells the Millmaster who comes out of the mill (its own
// moves, its missiles and its boss states), completes the yard's mission, and ends hanging from the vine with
// every foe of the yard fallen to the party.
#include <set>
#include <string>
#include <utility>

#include "actors/Actor.h"
#include "ai/states/BossRecord.h"
#include "combat/CombatNodeHandlerRegistry.h"
#include "combat/nodes/CombatNode.h"
#include "entities/World.h"
#include "entities/kinds/DoorEnt.h"
#include "entities/kinds/GuidedProjectileEnt.h"
#include "entities/kinds/ReturningProjectileEnt.h"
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

TEST_F(YardRoadGameTest, TheRoadWadesOpensTheGateSpringsTheAmbushOnceFellsTheGunnerAndTheMillmasterAndHangsFromTheVine)
{
    std::set<std::string> zones;
    std::set<uint32_t> shedFoes;
    std::set<const CCombatNodeHandler*> masterHandlers;
    std::set<int32_t> bossStates;
    uint32_t gunner = 0, master = 0;
    bool waded = false, twister = false, gateOpen = false, harmed = false, sentry = false;
    bool gunnerFell = false, masterFell = false, chaffBolt = false, sickle = false, hung = false;
    bool spun = false, swordLeft = false;
    uint32_t twisterSeen = 0;
    int32_t lastBossState = -1;
    uint32_t guardOutlivedSword = 0;
    float leadHealth = -1.0f;
    uint32_t spikesGone = 0;
    const auto look = [&](uint32_t frame)
    {
        const std::string zone = PlayingZone();
        if (zone.empty()) return;
        zones.insert(zone);
        if (zone != "demo_yard") return;
        CGame& game = GetGameObject();
        IWorld* world = GetWorld();
        // The millrace splashes a hero that wades it (the splash time is set by its touch).
        for (int32_t i = 0; i < game.GetHeroCount(); ++i)
            if (const CActor* hero = GetActor(game.GetHero(i)); hero && hero->GetNextSplashTime() > 0.0f)
                waded = true;
        // The spike plate in the road strikes the lead that steps on it and is gone: the lead
        // has lost health a breath after the plate went (its blow lands 0.01 s late).
        if (const CActor* lead = GetActor(game.GetHero(0)))
        {
            if (world && world->FindEntityByName("yard_spikes"))
                leadHealth = lead->GetHealth(), spikesGone = 0;
            else if (leadHealth > 0.0f && ++spikesGone <= 30 && lead->GetHealth() < leadHealth)
                harmed = true;
        }
        for (int32_t i = 0; world && i < CWorld::kSlots; ++i)
        {
            CEntity* entity = world->GetEntityByIndex(i);
            if (!entity) continue;
            if (IsEntityOfClass(entity, CProjectileTornadoEntity::s_factory)) twister = true, twisterSeen = frame;
            sentry = sentry || IsEntityOfClass(entity, CSentryEntity::s_factory);
            const std::string name = entity->GetName().c_str();
            if (name.compare(0, 10, "yard_shed_") == 0 && AsActor(entity))
                shedFoes.insert(entity->GetHandle());
            if (name == "yard_shed_gunner_foe") gunner = entity->GetHandle();
            chaffBolt = chaffBolt || IsEntityOfClass(entity, CGuidedProjectileEntity::s_factory);
            sickle = sickle || IsEntityOfClass(entity, CReturningProjectileEntity::s_factory);
        }
        // The twister's wind spins a hero it reaches into the air (and is spent on it).
        for (int32_t i = 0; twister && frame - twisterSeen < 30 && i < game.GetHeroCount(); ++i)
            if (CActor* hero = GetActor(game.GetHero(i)); hero && hero->GetCurrentNode() &&
                                                          hero->GetCurrentNode() == hero->FindNode("airspin"))
                spun = true;
        // The gunner falls before the Millmaster comes out (whose handle may take its slot).
        if (const CActor* shot = GetActor(gunner); gunner && !master && (!shot || !shot->IsAlive()))
            gunnerFell = true;
        // The Millmaster: the handlers of the moves it plays and the boss states its pattern
        // enters, until it falls.
        if (CActor* boss = AsActor(world->FindEntityByName("yard_millmaster")); boss && boss->IsAlive())
        {
            master = boss->GetHandle();
            if (const CCombatNode* node = boss->GetCurrentNode()) masterHandlers.insert(node->GetHandler());
            bossStates.insert(gBossId);
            // It leaves its sword phase standing, for its grind again.
            if (lastBossState == 16 && gBossId != 16) swordLeft = true;
            lastBossState = gBossId;
            // The sword state guards its boss for good only while it runs.
            if (gBossId != 16 && boss->GetInvulnerableUntil() == -1.0f) ++guardOutlivedSword;
        }
        else if (master && (!GetActor(master) || !GetActor(master)->IsAlive()))
            masterFell = true;
        if (const CActor* lead = GetActor(game.GetHero(0)); lead && world->FindEntityByName("yard_vine"))
            hung = hung || lead->GetHeldEntity() == world->FindEntityByName("yard_vine")->GetHandle();
        if (CEntity* gate = world->FindEntityByName("yard_gate");
            gate && IsEntityOfClass(gate, CDoorEntity::s_factory))
            gateOpen = gateOpen || static_cast<CDoorEntity*>(gate)->IsOpen();
    };
    ASSERT_TRUE(PlayWholeRoad(*this, "yard.txt", look));

    for (const char* zone : {"demo_zone", "demo_zone2", "demo_fen", "demo_yard"})
        EXPECT_TRUE(zones.count(zone)) << "the road never reached " << zone;
    ASSERT_TRUE(GetMap().IsZoneActive());
    EXPECT_STREQ(GetMap().GetCurrentZoneName(), "demo_yard");
    EXPECT_TRUE(waded) << "no hero splashed in the millrace";
    EXPECT_TRUE(harmed) << "the spike plate went without hurting the lead";
    EXPECT_TRUE(twister) << "the mill's wind blew up no twister";
    EXPECT_TRUE(spun) << "the twister spun no hero up";
    EXPECT_TRUE(gateOpen) << "the lever never opened the gate";
    // The sheds let out three grubs and a gunner once, not again when the party left the bank.
    EXPECT_EQ(shedFoes.size(), 4u);
    EXPECT_TRUE(sentry) << "the gunner left no sentry";
    EXPECT_TRUE(gunnerFell) << "the gunner still stands";
    // The Millmaster came out, played its moves (each through the handler its style names)
    // under the builder's, the engine's and the swordmaster's boss states, loosed its
    // steering bolt and its sickle, and fell to the party.
    EXPECT_TRUE(master) << "the Millmaster never came out";
    EXPECT_TRUE(masterFell) << "the Millmaster still stands";
    static const std::pair<const char*, const char*> kMoves[] = {
        {"mill_wall_lunge", "ch_wall_lunge"},
        {"mill_charge", "ch_charge_move"},
        {"mill_spin", "ch_spin"},
        {"mill_burrow", "ch_stuck"},
        {"mill_surface", "ch_restore_visible_on_interrupt"},
        {"power5", "ch_cgidle"},
        {"mill_bumper", "ch_bumper_move"},
        {"mill_skate", "ch_skating"},
        {"mill_hold_leap", "ch_hold_leap"},
        {"mill_lift", "ch_jump_lift_attack"},
        {"power2", "ch_grenade"},
        {"mill_block", "ch_block"},
        {"mill_counter", "ch_popup_attack"},
        {"power3", "ch_weapon_semi_auto"},
        {"mill_sickle", "ch_returning_projectile"},
    };
    for (const auto& [move, handler] : kMoves)
        EXPECT_TRUE(masterHandlers.count(GetCombatNodeHandler(handler))) << move << " never ran " << handler;
    for (int32_t state : {14, 15, 16})
        EXPECT_TRUE(bossStates.count(state)) << "the Millmaster never entered boss state " << state;
    EXPECT_TRUE(swordLeft) << "the Millmaster never left its sword phase standing";
    EXPECT_EQ(guardOutlivedSword, 0u) << "frames the Millmaster stayed guarded after its sword phase";
    EXPECT_TRUE(chaffBolt) << "no chaff bolt steered after a hero";
    EXPECT_TRUE(sickle) << "no sickle flew";
    EXPECT_TRUE(hung) << "the lead never hung from the vine";
    for (const char* objective : {"yard_wade", "yard_gate", "yard_ambush", "yard_mill", "yard_master"})
        EXPECT_TRUE(ObjectiveDone(objective)) << objective;
    // The road ends with the lead hanging from the vine and no foe of the yard standing: the
    // lead and the companions, who follow it up the yard and fight beside it, fell them all.
    CActor* lead = GetActor(GetGameObject().GetHero(0));
    CEntity* vine = GetWorld()->FindEntityByName("yard_vine");
    ASSERT_TRUE(lead && vine);
    EXPECT_EQ(lead->GetHeldEntity(), vine->GetHandle());
    EXPECT_EQ(CountLivingEnemies(), 0);
}
