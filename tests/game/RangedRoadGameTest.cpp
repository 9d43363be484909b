// The ranged drill's road played in process as a player starts it, from the start screen, one
// frame of its script at a time: the party goes from the causeway to the landing's training
// room, starts the ranged drill (the course list's last) and fights its seven fighters in the
// trial yard. Each fighter's name (or its record's class) gives its brain its way of fighting:
// the test records the attack handler each brain was given, what each did in the yard (shots
// at its target from afar, the sentinel's block, the blinker's teleport, the shade's blow
// landing on the lead), that each fell, and that the drill's summary opened.
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <typeinfo>

#include "actors/Actor.h"
#include "actors/ActorPlayerControl.h"
#include "ai/ActorAIDecision.h"
#include "ai/Ai.h"
#include "ai/handlers/AttackHandlers.h"
#include "combat/nodes/CombatNode.h"
#include "entities/World.h"
#include "game/GameFixture.h"
#include "game/RoadPlay.h"
#include "game/map/Map.h"
#include "ui/menus/MenuMgr.h"

namespace
{
class RangedRoadGameTest : public StartingGameTest
{
};

// The attack handler kind of a brain, by its class.
std::string HandlerKind(const IAIAttackHandler* handler)
{
    if (!handler) return "none";
    const std::type_info& t = typeid(*handler);
    if (t == typeid(CAIRangedAttackHandler)) return "ranged";
    if (t == typeid(CAIEnemyRangedAttackHandler)) return "enemy ranged";
    if (t == typeid(CAIArtilleryAttackHandler)) return "artillery";
    if (t == typeid(CAIWardrixAttackHandler)) return "wardrix";
    if (t == typeid(CAIShadesWingAttackHandler)) return "shade wing";
    if (t == typeid(CAIHitAndRunAttackHandler)) return "hit and run";
    if (t == typeid(CAITeleporterAttackHandler)) return "teleporter";
    if (t == typeid(CAIStandardAttackHandler)) return "standard";
    return "other";
}

// What the road saw of one fighter.
struct SFighterSeen
{
    std::string m_handler;
    std::set<std::string> m_nodes;
    float m_farthestShot = 0.0f; // the greatest distance to its target at the start of a shot
    bool m_teleported = false;
    bool m_struck = false; // the lead lost health while it struck at the lead
    SVec3 m_last{};
    bool m_seen = false;
    std::string m_lastNode;
};

} // namespace

TEST_F(RangedRoadGameTest, EachFighterFightsByItsHandlerUntilItFalls)
{
    std::set<std::string> zones;
    std::map<std::string, SFighterSeen> seen;
    SFallWatch fall;
    bool summary = false;
    float lastLeadHealth = -1.0f;
    const auto look = [&](uint32_t)
    {
        summary = summary || std::string(GetMenuMgr().GetLiveMenuName()) == "sparhall_summary";
        const std::string zone = PlayingZone();
        if (zone.empty()) return;
        zones.insert(zone);
        if (zone != "demo_sim_trials") return;
        fall.Look("rd_");
        IWorld* world = GetWorld();
        const CActor* lead = GetActor(GetPlayerActor(0));
        const float leadHealth = lead ? lead->GetHealth() : -1.0f;
        const bool leadHurt = lastLeadHealth > 0.0f && leadHealth >= 0.0f && leadHealth < lastLeadHealth;
        lastLeadHealth = leadHealth;
        for (int32_t i = 0; world && i < CWorld::kSlots; ++i)
        {
            CActor* foe = AsActor(world->GetEntityByIndex(i));
            if (!foe || !foe->IsAlive()) continue;
            const std::string name = foe->GetName().c_str();
            if (name.rfind("rd_", 0) != 0) continue;
            SFighterSeen& s = seen[name];
            CActorAIDecision* brain = GetActorAIDecision(foe->GetBrain());
            if (brain) s.m_handler = HandlerKind(brain->GetAttackHandler());
            const SVec3 at = foe->GetOrigin();
            const CCombatNode* node = foe->GetCurrentNode();
            const std::string nodeName = node ? node->GetName()->c_str() : "";
            if (!nodeName.empty()) s.m_nodes.insert(nodeName);
            const CActor* target = brain ? GetActor(brain->mTarget) : nullptr;
            if (target && (nodeName == "drill_shot" || nodeName == "drill_lob") && nodeName != s.m_lastNode)
                s.m_farthestShot = std::fmax(s.m_farthestShot, std::hypot(target->GetOrigin().x - at.x,
                                                                          target->GetOrigin().y - at.y));
            // A teleport moves it further in one frame than any step.
            if (s.m_seen && nodeName == "drill_blink" && std::hypot(at.x - s.m_last.x, at.y - s.m_last.y) > 20.0f)
                s.m_teleported = true;
            if (leadHurt && (nodeName == "drill_shot" || nodeName == "drill_lob") && target &&
                target->GetHandle() == GetPlayerActor(0))
                s.m_struck = true;
            s.m_lastNode = nodeName;
            s.m_last = at;
            s.m_seen = true;
        }
    };
    ASSERT_TRUE(PlayWholeRoad(*this, "ranged.txt", look));

    for (const char* zone : {"demo_zone", "demo_zone2", "demo_sim_trials"})
        EXPECT_TRUE(zones.count(zone)) << "the road never reached " << zone;
    static const struct
    {
        const char* m_pName;
        const char* m_pHandler;
    } kFighters[] = {{"rd_archer", "ranged"},        {"rd_sniper", "enemy ranged"}, {"rd_mortar", "artillery"},
                     {"rd_sentinel", "wardrix"},     {"rd_shade_wing", "shade wing"}, {"rd_shade", "hit and run"},
                     {"rd_blinker", "teleporter"}};
    for (const auto& f : kFighters)
    {
        EXPECT_EQ(seen[f.m_pName].m_handler, f.m_pHandler) << f.m_pName;
        EXPECT_TRUE(fall.m_fell.count(f.m_pName)) << f.m_pName << " still stands";
    }
    // The shooters fired from their bands, well away from what they shot at.
    for (const char* name : {"rd_archer", "rd_sniper", "rd_mortar", "rd_shade_wing"})
        EXPECT_GT(seen[name].m_farthestShot, 120.0f) << name << " never shot from range";
    EXPECT_TRUE(seen["rd_sentinel"].m_nodes.count("drill_block")) << "the sentinel never blocked";
    EXPECT_TRUE(seen["rd_blinker"].m_teleported) << "the blinker never teleported";
    // Blinked up to the lead while she waits, the blinker swings at her.
    EXPECT_TRUE(seen["rd_blinker"].m_nodes.count("attack1")) << "the blinker never struck after its blink";
    EXPECT_TRUE(seen["rd_shade"].m_struck) << "the shade's blow never landed on the lead";
    EXPECT_TRUE(summary) << "the drill's summary never opened";
}
