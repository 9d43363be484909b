// The ledge pack's road played in process as a player starts it, from the start screen, one
// frame of its script at a time: the party goes from the causeway to the landing's training
// room, starts the ledge pack and fights its grunts in the ledge yard. The test records what
// the lead's call did to the companions and what the pack did: the first call, with nothing
// to fight, gathered the companions at the lead, who followed the lead across the yard; the
// second one named the grunt the lead fought and sent the companions at it; the pack struck
// the lead with its team combo, one grunt opening it and another finishing it; and each
// grunt fell and the course's summary opened.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>

#include "actors/Actor.h"
#include "actors/ActorPlayerControl.h"
#include "ai/AITeam.h"
#include "ai/ActorAIDecision.h"
#include "ai/Ai.h"
#include "combat/nodes/CombatNode.h"
#include "entities/World.h"
#include "game/GameFixture.h"
#include "game/RoadPlay.h"
#include "game/session/Game.h"
#include "ui/menus/MenuMgr.h"

namespace
{
class Ai2RoadGameTest : public StartingGameTest
{
};

constexpr int32_t kStateAttack = 5, kStateComboStart = 30;

float Flat(const SVec3& a, const SVec3& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// What the road saw of one grunt of the pack.
struct SPackerSeen
{
    std::set<std::string> m_comboNodes; // the moves it played in the team combo's state
    bool m_ledCombo = false;            // member 0 of the combo record
    bool m_joinedCombo = false;         // a joined member of the combo record
    float m_comboSince = -1.0f;         // when its brain last went into the combo's state
    float m_longestCombo = 0.0f;        // its longest stretch in that state
};

// What the road saw of one companion.
struct SCompanionSeen
{
    float m_closest = -1.0f; // its least distance from the lead while the gathering call's order ran
    float m_farthest = 0.0f; // its greatest distance from the lead on the walk across the yard
    bool m_walked = false;
    SVec3 m_start = {};
    SVec3 m_end = {};
    bool m_struckCalled = false; // attacked the grunt the second call named
};

} // namespace

TEST_F(Ai2RoadGameTest, TheCallGathersTheCompanionsAndThePackStrikesWithItsTeamCombo)
{
    std::set<std::string> zones;
    std::map<uint32_t, SPackerSeen> pack;
    std::map<std::string, SCompanionSeen> companions;
    std::set<uint32_t> packFell, packSeen;
    bool summary = false;
    float regroupUntil = 0.0f, orderUntil = 0.0f;
    uint32_t called = 0; // the grunt the attack call named
    bool walkStarted = false;
    SVec3 leadStart = {};
    float leadWalk = 0.0f;
    const auto look = [&](uint32_t)
    {
        summary = summary || std::string(GetMenuMgr().GetLiveMenuName()) == "sparhall_summary";
        const std::string zone = PlayingZone();
        if (zone.empty()) return;
        zones.insert(zone);
        if (zone != "demo_sim_ledge") return;
        IWorld* world = GetWorld();
        CActor* lead = GetActor(GetPlayerActor(0));
        if (!world || !lead) return;
        CAi& ai = GetAiSystem();
        const float now = GetGameTime();
        CAITeam* team = ai.GetBrainTeam(lead->GetBrain());
        if (team)
        {
            // A gathering call sets the regroup time, an attack call the order time and its
            // help request about the target.
            if (team->mRegroupUntil > regroupUntil) regroupUntil = team->mRegroupUntil;
            if (team->mOrderUntil > orderUntil && !called)
            {
                int32_t index = -1;
                if (const SAITeamHelpRequest* r = team->FindHelpRequest(119, now, index);
                    r && r->m_uRequester == lead->GetHandle())
                {
                    orderUntil = team->mOrderUntil;
                    called = r->m_uSubject;
                }
            }
        }
        // The walk: the lead going east while the gathering call's order runs.
        const SVec3 at = lead->GetOrigin();
        const bool walking = regroupUntil > 0.0f && now < regroupUntil;
        if (walking)
        {
            if (!walkStarted) leadStart = at;
            walkStarted = true;
            leadWalk = std::max(leadWalk, at.x - leadStart.x);
        }
        const CAi::STeamCombo& combo = ai.GetTeamCombo();
        std::set<uint32_t> standing;
        for (int32_t i = 0; i < CWorld::kSlots; ++i)
        {
            CActor* actor = AsActor(world->GetEntityByIndex(i));
            if (!actor) continue;
            const std::string name = actor->GetName().c_str();
            CActorAIDecision* brain = GetActorAIDecision(actor->GetBrain());
            if (name == "ledge_packer")
            {
                const uint32_t h = actor->GetHandle();
                if (!actor->IsAlive()) continue;
                packSeen.insert(h);
                standing.insert(h);
                SPackerSeen& s = pack[h];
                const CCombatNode* node = actor->GetCurrentNode();
                const std::string nodeName = node ? node->GetName()->c_str() : "";
                if (brain && brain->mState == uint32_t(kStateComboStart))
                {
                    if (!nodeName.empty()) s.m_comboNodes.insert(nodeName);
                    for (uint32_t m = 0; m < combo.m_uCount && m < 4; ++m)
                        if (combo.m_auMember[m] == h) (m == 0 ? s.m_ledCombo : s.m_joinedCombo) = true;
                    if (s.m_comboSince < 0.0f) s.m_comboSince = now;
                    s.m_longestCombo = std::max(s.m_longestCombo, now - s.m_comboSince);
                }
                else
                    s.m_comboSince = -1.0f;
                continue;
            }
            if (actor == lead || actor->GetTeam() != kFlagTeamHero || !actor->IsAiControlled() || !brain)
                continue;
            SCompanionSeen& c = companions[name];
            const float apart = Flat(actor->GetOrigin(), at);
            if (walking)
            {
                if (!c.m_walked) c.m_start = actor->GetOrigin();
                c.m_walked = true;
                c.m_closest = c.m_closest < 0.0f ? apart : std::min(c.m_closest, apart);
                c.m_farthest = std::max(c.m_farthest, apart);
                c.m_end = actor->GetOrigin();
            }
            if (called && brain->mTarget == called && brain->mState == uint32_t(kStateAttack))
                c.m_struckCalled = true;
        }
        for (uint32_t h : packSeen)
            if (!standing.count(h)) packFell.insert(h);
    };
    ASSERT_TRUE(PlayWholeRoad(*this, "ai2.txt", look));

    for (const char* zone : {"demo_zone", "demo_zone2", "demo_sim_ledge"})
        EXPECT_TRUE(zones.count(zone)) << "the road never reached " << zone;

    // The first call found nothing to fight and gathered the companions at the lead; they
    // followed the lead's walk east across the yard and kept near it.
    EXPECT_GT(regroupUntil, 0.0f) << "the lead never called the companions to it";
    EXPECT_EQ(companions.size(), 3u) << "the lead's companions were not in the yard";
    EXPECT_GE(leadWalk, 300.0f) << "the lead never walked across the yard";
    for (const auto& [name, c] : companions)
    {
        EXPECT_TRUE(c.m_walked) << name << " was not there while the call's order ran";
        EXPECT_LE(c.m_closest, 150.0f) << name << " never gathered at the lead";
        EXPECT_GE(c.m_end.x - c.m_start.x, 200.0f) << name << " did not follow the lead east";
        EXPECT_LE(c.m_farthest, 400.0f) << name << " fell behind the lead";
    }

    // The second call named a grunt of the pack and sent the companions at it.
    EXPECT_TRUE(packSeen.count(called)) << "the lead's attack call named no grunt of the pack";
    int32_t struck = 0;
    for (const auto& [name, c] : companions)
        struck += c.m_struckCalled ? 1 : 0;
    EXPECT_GE(struck, 2) << "the companions did not go at the called grunt";

    // The pack made its team combo: one grunt led it and struck its opener in it, another
    // joined it and struck a finisher in it.
    bool led = false, joined = false;
    for (const auto& [h, s] : pack)
    {
        led = led || (s.m_ledCombo && s.m_comboNodes.count("pack_open"));
        joined = joined || (s.m_joinedCombo &&
                            (s.m_comboNodes.count("pack_close") || s.m_comboNodes.count("pack_hurl")));
    }
    EXPECT_TRUE(led) << "no grunt led a team combo with its opener";
    EXPECT_TRUE(joined) << "no grunt joined a team combo and finished it";
    // Nobody was left waiting in the combo: each member fired and came out of it in a few
    // seconds, whoever of the pack fell meanwhile.
    for (const auto& [h, s] : pack)
        EXPECT_LE(s.m_longestCombo, 6.0f) << "a grunt was left waiting in the team combo";

    EXPECT_EQ(packSeen.size(), 3u) << "the pack did not come in whole";
    EXPECT_EQ(packFell.size(), packSeen.size()) << "a grunt of the pack still stands";
    EXPECT_TRUE(summary) << "the course's summary never opened";
}
