// The grab and interaction events on actors of the demo zone: slides and victim events,
// the grab-family attacks with the grapple records, the tap and hint events, and the
// routing events with the victim search and the script event, each group as one test.
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "actors/ActorTeam.h"
#include "actors/ActorTestSupport.h"
#include "ai/IAI.h"
#include "combat/CombatSystem.h"
#include "combat/events/CombatEventPool.h"
#include "combat/nodes/CombatNode.h"
#include "combat/nodes/CombatStyles.h"
#include "core/Random.h"
#include "core/data/Values.h"
#include "core/data/XmlbDocument.h"
#include "entities/World.h"
#include "entities/kinds/Percent16.h"
#include "game/map/Map.h"
#include "game/session/GameObject.h"
#include "script/Interpreter.h"
#include "simulator/Simulator.h"
#include "script/ScriptSystem.h"
#include "ui/hud/Hud.h"
#include "xmlbc/XmlbCompiler.h"

namespace
{
CombatEventPool& Pool()
{
    return GetCombatStyles().GetEventPool();
}

CCombatNodeEvent* MakeEvent(const char* keyword, const std::string& attributes)
{
    const std::string xml = "<event " + attributes + "/>";
    std::vector<char> bytes;
    std::string error;
    EXPECT_TRUE(xmlbc::CompileXml(xml.data(), xml.size(), bytes, error)) << error;
    XmlbDocument document;
    EXPECT_TRUE(document.LoadFromMemory("event", bytes.data(), int32_t(bytes.size())));
    CCombatNodeEvent* event = GetCombatEvent(Pool(), CreateCombatEvent(Pool(), keyword));
    if (event) event->ParseBlock(document.GetRootNode());
    return event;
}

void Free(CCombatNodeEvent* event)
{
    const int32_t index = Pool().GetSlots().IndexOf(event);
    if (index >= 0) FreeCombatEvent(Pool(), Pool().GetSlots().HandleAt(index));
}

// Keeps the hits of the self attacks instead of sending them through the pipeline.
class CHitRecorder final : public CCombatSystem
{
  public:
    bool HitVictim(CEntity*, CEntity* victim, SAttackInfo& attack, bool) override
    {
        m_hits.push_back({victim ? victim->GetHandle() : 0u, attack});
        return true;
    }
    struct SHit
    {
        uint32_t m_uVictim;
        SAttackInfo m_attack;
    };
    std::vector<SHit> m_hits;
};

bool IsNodeNamed(const CCombatNode* node, const char* name)
{
    return node && *node->GetName() == handle_str<3>(name);
}

float Len(const SVec3& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}
} // namespace

class VictimEventsTest : public ActorTest
{
  protected:
    void SetUp() override
    {
        ActorTest::SetUp();
        m_pHero = Spawn({{"character", "tavi"}, {"team", "hero"}});
        ASSERT_NE(m_pHero, nullptr);
        // Facing away from the zone's other actors, on the floor.
        m_pHero->TeleportTo({0.0f, -460.0f, 0.0f}, {0.0f, 0.0f, -1.5707963f});
        m_pHero->SetPlayerIndex(0);
        ASSERT_TRUE(RunFor(0.3f));
        ASSERT_NE(m_pHero->GetCurrentNode(), nullptr);
        m_pHero->SetMaxEnergy(10000000.0f);
        m_pHero->SetEnergy(10000000.0f);
    }
    void TearDown() override
    {
        SetCombatSystem(nullptr);
        if (m_pNode) m_pNode->ClearEvents();
        delete m_pNode;
        for (CCombatNodeEvent* event : m_events)
            Free(event);
        m_pHero->SetPlayerIndex(-1);
        ActorTest::TearDown();
    }
    template <class T = CCombatNodeEvent> T* Make(const char* keyword, const std::string& attributes)
    {
        CCombatNodeEvent* event = MakeEvent(keyword, attributes);
        EXPECT_NE(event, nullptr) << keyword;
        if (!event) return nullptr;
        event->SetOwner(m_pNode ? m_pNode : m_pHero->GetCurrentNode());
        m_events.push_back(event);
        return static_cast<T*>(event);
    }
    // A node of the test whose tagged events each cost the hero a distinct amount of
    // energy, so that the energy spent tells which of them fired.
    void MakeTaggedNode(std::initializer_list<std::pair<int, int>> tagsAndCosts)
    {
        m_pNode = new CCombatNode();
        for (const auto& [tag, cost] : tagsAndCosts)
        {
            const uint32_t handle = CreateCombatEvent(Pool(), "ce_action");
            CCombatNodeEvent* event = GetCombatEvent(Pool(), handle);
            ASSERT_NE(event, nullptr);
            event->ParseKey("powerusage", std::to_string(cost).c_str());
            event->SetTag(uint8_t(tag));
            event->SetOwner(m_pNode);
            ASSERT_TRUE(m_pNode->AppendEvent(handle));
        }
    }
    float Spent()
    {
        const float spent = 10000000.0f - m_pHero->GetEnergy();
        m_pHero->SetEnergy(10000000.0f);
        return spent;
    }
    CActor* Foe(float x, float y)
    {
        CActor* foe = Spawn({{"character", "ash_grunt"}, {"team", "enemy"}});
        if (foe) foe->TeleportTo({x, y, 0.0f}, {0.0f, 0.0f, 0.0f});
        return foe;
    }
    CActor* m_pHero = nullptr;
    CCombatNode* m_pNode = nullptr;
    std::vector<CCombatNodeEvent*> m_events;
};

TEST_F(VictimEventsTest, SlidesAndVictimEventsAsATable)
{
    SCombatState* state = m_pHero->GetCombatState();
    ASSERT_NE(state, nullptr);
    // No enemy in range: nothing starts.
    state->m_fMoveTargetEnd = -5.0f;
    Make("ce_slide", "enemyneeded='true' movement='40' targetdistance='5' life='0.3'")->Execute(m_pHero, m_pHero);
    EXPECT_EQ(state->m_fMoveTargetEnd, -5.0f);

    CActor* victim = Foe(0.0f, -463.0f);
    ASSERT_NE(victim, nullptr);
    // Level with the hero, wherever its fall has left it: the slide runs along the floor.
    victim->TeleportTo({0.0f, -463.0f, m_pHero->GetOrigin().z}, {0.0f, 0.0f, 0.0f});
    m_pHero->SetVictim(victim->GetHandle());
    struct SSlide
    {
        const char* m_distance;
        float m_fLength;
        bool m_bKeepsTarget;
    };
    for (const SSlide& c : {SSlide{"10", 2.0f, true}, SSlide{"1.5", 40.0f, false}})
    {
        Make("ce_slide", std::string("targetvictim='true' targetradius='1' movement='40' targetdistance='") +
                             c.m_distance + "'")
            ->Execute(m_pHero, m_pHero);
        const SVec3& offset = state->m_vMoveTargetOffset;
        EXPECT_NEAR(Len(offset), c.m_fLength, 1e-3f) << c.m_distance;
        EXPECT_LT(offset.y, 0.0f) << "toward the victim";
        EXPECT_EQ(state->m_uMoveTargetEntity, c.m_bKeepsTarget ? victim->GetHandle() : 0u) << c.m_distance;
    }

    // The offsets truncate toward zero; a later "targetdistance" wins.
    const CCEVictim* parsed = Make<CCEVictim>("ce_victim", "offset='1.9 -2.5 0.7' targetdistance='4'");
    EXPECT_EQ(parsed->Fields().sForward, 4);
    EXPECT_EQ(parsed->Fields().sSide, -2);
    EXPECT_EQ(parsed->Fields().sVertical, 0);
    EXPECT_EQ(Make<CCEVictim>("ce_victim", "offset='1.9 -2.5 0.7'")->Fields().sForward, 1);
    EXPECT_EQ(Make<CCEVictimThrow>("ce_victim_throw", "forwarddistance='300'")->Fields().iForwardDistance, 44);

    // A victim that cannot be grabbed refuses: the fail tag fires and nothing is linked.
    MakeTaggedNode({{9, 7}});
    victim->SetEntityFlag(kFlagNoPickup, true);
    CCombatNode* before = victim->GetCurrentNode();
    Make("ce_victim", "check_CanBeGrabbed='true' failtag='9' nodename='pain' targetdistance='30'")
        ->Execute(m_pHero, m_pHero);
    EXPECT_FLOAT_EQ(Spent(), 7.0f);
    EXPECT_EQ(victim->GetOwner(), 0u);
    EXPECT_EQ(victim->GetCurrentNode(), before);
    victim->SetEntityFlag(kFlagNoPickup, false);
    Make("ce_victim", "check_CanBeGrabbed='true' failtag='9' nodename='pain'")->Execute(m_pHero, m_pHero);
    EXPECT_FLOAT_EQ(Spent(), 0.0f);
    EXPECT_EQ(victim->GetOwner(), m_pHero->GetHandle());
    EXPECT_EQ(m_pHero->GetOwner(), victim->GetHandle());

    // Releases: at once, or half a second of game time later.
    Make("ce_victim_release", "ownertime='0'")->Execute(m_pHero, m_pHero);
    EXPECT_EQ(victim->GetOwner(), 0u);
    EXPECT_EQ(m_pHero->GetVictim(), 0u);
    victim->SetOwner(m_pHero->GetHandle());
    m_pHero->SetOwner(victim->GetHandle());
    m_pHero->SetVictim(victim->GetHandle());
    Make("ce_victim_release", "ownertime='0.5'")->Execute(m_pHero, m_pHero);
    ASSERT_TRUE(RunFor(0.3f));
    EXPECT_EQ(victim->GetOwner(), m_pHero->GetHandle());
    ASSERT_TRUE(RunFor(0.3f));
    EXPECT_EQ(victim->GetOwner(), 0u);
    EXPECT_EQ(m_pHero->GetOwner(), 0u);
}

// The same on the demo zone without its enemy actors, for tests that make more actors than
// fit beside them.
class VictimEventsCrowdTest : public VictimEventsTest
{
  protected:
    bool WithZoneEnemies() const override { return false; }
};

TEST_F(VictimEventsCrowdTest, GrabFamilyAttacks)
{
    CHitRecorder hits;
    SetCombatSystem(&hits);
    // A grab with nothing to hold goes back to "idle".
    m_pHero->ChangeNode(m_pHero->FindNode("attack1"), true, -1);
    m_pHero->SetVictim(0);
    SAttackInfo attack;
    SAttackRequest request;
    request.pActor = request.pSponsor = m_pHero;
    request.pAttack = &attack;
    EXPECT_TRUE(Make<CCEAtk>("ce_atk_grab", "")->Fire(request));
    EXPECT_TRUE(IsNodeNamed(m_pHero->GetCurrentNode(), "idle"));

    // A throw without impact damage takes tuning value 1.
    CActor* held = Foe(0.0f, -500.0f);
    ASSERT_NE(held, nullptr);
    m_pHero->SetVictim(held->GetHandle());
    Make<CCEAtk>("ce_atk_throw", "ThrowSpeed='300'")->Fire(request);
    EXPECT_FLOAT_EQ(held->GetThrownAttack().m_attack.fDamage, float(int32_t(GetValues().GetByIndex(1, nullptr))));
    EXPECT_EQ(held->GetThrownAttack().m_attack.iAttackType, 3u);
    // During the demo's course that doubles throws ("canthrow"), the impact is twice that.
    CActor* second = Foe(0.0f, -500.0f);
    ASSERT_NE(second, nullptr);
    GetSimulator().ActivateCourseForTest(1, nullptr);
    ASSERT_TRUE(GetSimulator().CanThrow());
    m_pHero->SetVictim(second->GetHandle());
    Make<CCEAtk>("ce_atk_throw", "ThrowSpeed='300'")->Fire(request);
    GetSimulator().DeactivateForTest();
    EXPECT_FLOAT_EQ(second->GetThrownAttack().m_attack.fDamage,
                    2.0f * float(int32_t(GetValues().GetByIndex(1, nullptr))));

    // The lob that lands behind: aimed 3 half-size lengths above the thrower, gravity made
    // up for over the flight; at speed 0 it goes straight (no division by the speed).
    // Far from the zone's actors, so that no aim target bends the throw.
    m_pHero->TeleportTo({0.0f, -760.0f, 0.0f}, {0.0f, 0.0f, -1.5707963f});
    held->TeleportTo({0.0f, -860.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    m_pHero->SetVictim(held->GetHandle());
    SVec3 heldCentre, heroCentre, half;
    held->GetCenter(heldCentre);
    m_pHero->GetCenter(heroCentre);
    m_pHero->GetHalfExtents(half);
    Make<CCEAtk>("ce_atk_throw", "ThrowSpeed='500' ThrowDirection='TowardAttackerLandBehind'")->Fire(request);
    const SVec3 aim = {heroCentre.x, heroCentre.y, heroCentre.z + 3.0f * Len(half)};
    const SVec3 d = {aim.x - heldCentre.x, aim.y - heldCentre.y, aim.z - heldCentre.z};
    const float t = Len(d) / 500.0f;
    const float* g = GetMap().GetGravityVector();
    const float k = 0.5f * t * t * held->GetBaseGravityScale();
    SVec3 lob = {d.x / Len(d) * 500.0f - g[0] * k, d.y / Len(d) * 500.0f - g[1] * k, d.z / Len(d) * 500.0f - g[2] * k};
    lob = {lob.x / Len(lob) * 500.0f, lob.y / Len(lob) * 500.0f, lob.z / Len(lob) * 500.0f + 100.0f};
    const SVec3 v = held->GetVelocity();
    EXPECT_NEAR(v.x, lob.x, 0.5f);
    EXPECT_NEAR(v.y, lob.y, 0.5f);
    EXPECT_NEAR(v.z, lob.z, 0.5f);
    EXPECT_GT(v.y, 0.0f) << "toward the thrower";
    m_pHero->SetVictim(held->GetHandle());
    Make<CCEAtk>("ce_atk_throw", "ThrowSpeed='0' ThrowDirection='TowardAttackerLandInFront'")->Fire(request);
    EXPECT_TRUE(std::isfinite(held->GetVelocity().x) && std::isfinite(held->GetVelocity().z));

    // A taunt of no life reaches the foes in its sphere and cone only; with a life, all.
    m_pHero->TeleportTo({0.0f, -460.0f, 0.0f}, {0.0f, 0.0f, -1.5707963f});
    CActor* ahead = Foe(0.0f, -520.0f);
    CActor* behind = Foe(0.0f, -400.0f);
    ASSERT_TRUE(ahead && behind && ahead->GetBrain() && behind->GetBrain());
    ResetAttackQueue();
    Make<CCEAtk>("ce_atk_taunt", "MaxRange='150' Arc='45'")->Execute(m_pHero, m_pHero);
    EXPECT_EQ(GetAi().GetBrainTarget(ahead->GetBrain()), m_pHero->GetHandle());
    EXPECT_NE(GetAi().GetBrainTarget(behind->GetBrain()), m_pHero->GetHandle());
    EXPECT_EQ(GetCurrentTaunter(), 0u) << "no life, no place in the attacker queue";
    Make<CCEAtk>("ce_atk_taunt", "MaxRange='150' Arc='45' life='5'")->Execute(m_pHero, m_pHero);
    EXPECT_EQ(GetAi().GetBrainTarget(behind->GetBrain()), m_pHero->GetHandle());
    // With a life the taunter leads the attacker queue for that long.
    EXPECT_EQ(GetCurrentTaunter(), m_pHero->GetHandle());
    ResetAttackQueue();

    // The self attack toward a share of health: 200 goes to 50; one already below half
    // dies outright with the kill mod; never less than 1.
    struct SSelf
    {
        float m_fHealth, m_fDamage;
        bool m_bKill;
    };
    for (const SSelf& c : {SSelf{200.0f, 150.0f, false}, SSelf{90.0f, 90.0f, true}, SSelf{40.0f, 40.0f, true}})
    {
        CActor* victim = Foe(0.0f, -480.0f);
        ASSERT_NE(victim, nullptr);
        victim->SetMaxHealth(200.0f);
        victim->SetHealth(c.m_fHealth);
        hits.m_hits.clear();
        Make("ce_atk_self", "TargetHealthPct='0.25'")->Execute(victim, m_pHero);
        ASSERT_EQ(hits.m_hits.size(), 1u) << c.m_fHealth;
        EXPECT_FLOAT_EQ(hits.m_hits[0].m_attack.fDamage, c.m_fDamage) << c.m_fHealth;
        EXPECT_EQ((hits.m_hits[0].m_attack.uDamageMods & CCEAtkSelf::kModKill) != 0, c.m_bKill) << c.m_fHealth;
    }

    // The fifth attacker looked up evicts the one looked up longest ago.
    g_grappleAttackerData.Clear();
    const uint32_t attackers[5] = {101, 102, 103, 104, 105};
    for (const uint32_t& a : attackers)
    {
        GetGrappleAttackerData(g_grappleAttackerData, &a)->sForward = 7;
        ASSERT_TRUE(RunFor(0.05f));
    }
    EXPECT_EQ(g_grappleAttackerData.GetCount(), 4);
    EXPECT_EQ(GetGrappleAttackerData(g_grappleAttackerData, &attackers[4])->sForward, 7);
    EXPECT_EQ(GetGrappleAttackerData(g_grappleAttackerData, &attackers[0])->sForward, -1) << "made afresh";
    g_grappleAttackerData.Clear();
}

TEST_F(VictimEventsTest, TapsAndHintsAsATable)
{
    struct STap
    {
        const char* m_attributes;
        uint16_t m_uStart, m_uWin;
    };
    const STap taps[] = {
        {"challengetype='tap'", 196, 0},
        {"challengetype='sequence'", 0, 0},
        {"challengetype='hold' wintime='100' failtime='0'", 196, kPercent16Full},
    };
    for (const STap& c : taps)
    {
        const auto* tap = Make<CCETapSequenceData>("ce_tap_sequence_data", c.m_attributes);
        EXPECT_EQ(tap->GetSequence().m_uStartTime, c.m_uStart) << c.m_attributes;
        EXPECT_EQ(tap->GetSequence().m_uWinTime, c.m_uWin) << c.m_attributes;
        EXPECT_EQ(tap->GetSequence().m_uFailTime, 0) << c.m_attributes;
    }
    EXPECT_EQ(UnpackPercent16(kPercent16Full), 100.0f);

    // The event's own sequence reaches the record; freeing the event takes it back out.
    g_buttonTapData.Clear();
    auto* own = Make<CCETapSequenceData>("ce_tap_sequence_data", "challengetype='tap' buttonseq='A 20'");
    own->Execute(m_pHero, m_pHero);
    CButtonTapData* record = GetButtonTapData(g_buttonTapData, m_pHero->GetHandle());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->pRecord, &own->GetSequence());
    EXPECT_NEAR(record->fMeter, 20.0f, 0.01f);
    Free(own);
    m_events.erase(std::find(m_events.begin(), m_events.end(), own));
    EXPECT_EQ(record->pRecord, nullptr);

    // A fifth actor evicts the record looked up longest ago.
    for (uint32_t actor = 201; actor <= 204; ++actor)
    {
        ASSERT_TRUE(RunFor(0.05f));
        GetButtonTapData(g_buttonTapData, actor)->fRatio = 3.0f;
    }
    EXPECT_EQ(g_buttonTapData.GetCount(), 4);
    EXPECT_EQ(GetButtonTapData(g_buttonTapData, 201)->fRatio, 3.0f);
    EXPECT_EQ(GetButtonTapData(g_buttonTapData, m_pHero->GetHandle())->fRatio, 1.0f) << "made afresh";
    g_buttonTapData.Clear();

    // Power buttons: the hero's one power names slot 0; the empty slots match nothing.
    EXPECT_EQ(FindNodePowerButton(m_pHero), kNoButtonAction) << "idle names no power";
    m_pHero->ChangeNode(m_pHero->FindNode("power_lunge_lock"), true, -1);
    ASSERT_TRUE(IsNodeNamed(m_pHero->GetCurrentNode(), "power_lunge_lock"));
    EXPECT_EQ(FindNodePowerButton(m_pHero), 4u);
    m_pHero->ChangeNode(m_pHero->FindNode("idle"), true, -1);
    CHud& hud = GetHud();
    const int32_t shown = hud.GetLastEventId();
    Make("ce_power_button_hint", "button='samepowerclick' life='2'")->Execute(m_pHero, m_pHero);
    EXPECT_EQ(hud.GetLastEventId(), shown) << "no power, no hint";
    const int32_t live = hud.GetEventCount();
    Make("ce_power_button_hint", "button='twirl_stick' life='2'")->Execute(m_pHero, m_pHero);
    Make("ce_power_button_hint", "button='smash' life='1.5'")->Execute(m_pHero, m_pHero);
    EXPECT_EQ(hud.GetLastEventId(), shown + 2);
    EXPECT_EQ(hud.GetEventCount(), live + 1) << "the second hint removed the first";
    // The hint is written where the HUD reads it when it draws: the hero's own record.
    EXPECT_EQ(m_pHero->GetButtonHintButton(), 5);
    EXPECT_EQ(m_pHero->GetButtonHintStyle(), 0);
    EXPECT_EQ(int32_t(m_pHero->GetButtonHintHandle()), hud.GetLastEventId());
    const CHudEvent* event = hud.FindEvent(hud.GetLastEventId());
    ASSERT_NE(event, nullptr);
    EXPECT_FLOAT_EQ(event->endTime, hud.GetGameTime() + 1.5f);
    EXPECT_EQ(event->params[0], m_pHero->GetHandle());
    Make("ce_power_button_hint", "button='twirl_stick2' life='1'")->Execute(m_pHero, m_pHero);
    EXPECT_EQ(m_pHero->GetButtonHintStyle(), 6);
    hud.UpdateButtonHint(int32_t(m_pHero->GetButtonHintHandle()), 0.0f, nullptr);
    m_pHero->SetButtonHintHandle(0);
}

TEST_F(VictimEventsTest, ChainingAndVictimsAsATable)
{
    MakeTaggedNode({{3, 1}, {5, 10}, {7, 100}, {9, 1000}});
    // Tag 44 lets the hero's victim go, which shows when it fired.
    const uint32_t release = CreateCombatEvent(Pool(), "ce_victim_release");
    GetCombatEvent(Pool(), release)->SetTag(44);
    GetCombatEvent(Pool(), release)->SetOwner(m_pNode);
    ASSERT_TRUE(m_pNode->AppendEvent(release));
    // A chance of a quarter: the tags fire exactly on the draws below it.
    auto* other = Make("ce_otherevent", "othertag='3' othertag2='5' failtag='9' chance='0.25'");
    SeedRandom(1234u, true);
    int32_t expected = 0;
    for (int32_t i = 0; i < 200; ++i)
        expected += RandomFloatRange(0.0f, 1.0f, true) < 0.25f ? 1 : 0;
    SeedRandom(1234u, true);
    for (int32_t i = 0; i < 200; ++i)
        other->Execute(m_pHero, m_pHero);
    EXPECT_GT(expected, 20);
    EXPECT_LT(expected, 80);
    EXPECT_FLOAT_EQ(Spent(), float(expected * 11 + (200 - expected) * 1000));

    // Random tags 3, 5, 0, 7: only 3 or 5.
    auto* random = Make("ce_random_event", "tag0='3' tag1='5' tag2='0' tag3='7' tag7='9'");
    bool sawThree = false, sawFive = false;
    for (int32_t i = 0; i < 60; ++i)
    {
        random->Execute(m_pHero, m_pHero);
        const float spent = Spent();
        ASSERT_TRUE(spent == 1.0f || spent == 10.0f) << spent;
        sawThree |= spent == 1.0f;
        sawFive |= spent == 10.0f;
    }
    EXPECT_TRUE(sawThree && sawFive);
    EXPECT_FALSE(random->ParseKey("Tag1", "3")) << "the capital T is no random tag";

    // Event 300 schedules the node's tag 44 after the delay; far delays schedule nothing.
    m_pHero->SetVictim(12345);
    Make("ce_schedule_event", "event='300' delay='0.2'")->Execute(m_pHero, m_pHero);
    EXPECT_EQ(m_pHero->GetVictim(), 12345u);
    ASSERT_TRUE(RunFor(0.35f));
    EXPECT_EQ(m_pHero->GetVictim(), 0u);
    m_pHero->SetVictim(12345);
    Make("ce_schedule_event", "event='44' delay='1900'")->Execute(m_pHero, m_pHero);
    ASSERT_TRUE(RunFor(0.2f));
    EXPECT_EQ(m_pHero->GetVictim(), 12345u) << "a delay past 1800 s schedules nothing";
    m_pHero->SetVictim(0);

    // The victim search takes a farther actor before a nearer object; with friendly fire
    // on it may take an ally.
    CActor* foe = Foe(0.0f, -540.0f);
    CActor* ally = Spawn({{"character", "tavi"}, {"team", "hero"}});
    ASSERT_TRUE(foe && ally);
    ally->TeleportTo({0.0f, -505.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    CEntity* crate = GetWorld()->FindEntityByName("demo_crate");
    ASSERT_NE(crate, nullptr);
    crate->SetOriginAndAngles({0.0f, -500.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    auto* search = Make("ce_victim_set", "MustBeActor='false' MustBeGrabbable='false' LineOfSight='false' MaxRange='120'");
    search->Execute(m_pHero, m_pHero);
    EXPECT_EQ(m_pHero->GetVictim(), foe->GetHandle());
    GetGameSwitches().bFriendlyFire = true;
    search->Execute(m_pHero, m_pHero);
    GetGameSwitches().bFriendlyFire = false;
    EXPECT_EQ(m_pHero->GetVictim(), ally->GetHandle());

    // Script names: only plain ones run; inline calls run as they stand.
    struct SScript
    {
        const char* m_text;
        bool m_bRuns;
    };
    for (const SScript& c : {SScript{"demo_grab", true}, SScript{"sub/dir_2", true}, SScript{"../secret", false},
                             SScript{"a..b", false}, SScript{"x.py", false}, SScript{"", false},
                             SScript{"print(\"../x\")", true}})
        EXPECT_EQ(IsRunnableScriptText(c.m_text), c.m_bRuns) << c.m_text;
    CScriptSystem* scripts = GetScriptSystem();
    ASSERT_NE(scripts, nullptr);
    const int32_t before = scripts->GetInstancesInUse();
    Make("ce_runscript", "script='../demo_grab'")->Execute(m_pHero, m_pHero);
    EXPECT_EQ(scripts->GetInstancesInUse(), before);
}
