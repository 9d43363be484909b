// The filter, powerup, heal, removal, resurrection, actor-state and team-special events on
// actors of the demo zone. Each test's node holds the event under test and tagged
// "ce_action" events whose energy costs tell which of them fired.
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "NodeTestSupport.h"
#include "actors/ActorPlayerControl.h"
#include "actors/ActorTestSupport.h"
#include "ai/Ai.h"
#include "characters/CharacterRecord.h"
#include "combat/events/CombatEventPool.h"
#include "combat/events/CombatNodeEvent.h"
#include "combat/nodes/CombatNode.h"
#include "Engine/Sound/SoundSystem.h"
#include "entities/ActionEntity.h"
#include "entities/World.h"
#include "game/session/GameObject.h"
#include "powerups/AttachedPowerup.h"
#include "powerups/EntityPowerups.h"
#include "powerups/Powerup.h"
#include "powerups/PowerupAllocation.h"
#include "ui/hud/Hud.h"

namespace
{
constexpr float kFull = 1000.0f;

// Keeps the instances it was asked to stop.
class CStopLog final : public ISoundSystem
{
  public:
    int32_t GetSoundId(const char*, int32_t, int32_t) override { return -1; }
    void Play3D(int32_t, const SVec3&, float, float, float, float) override {}
    void StopInstance(int32_t instance) override { m_stopped.push_back(instance); }
    // Every instance not yet stopped still plays.
    bool IsPlaying(int32_t instance) override
    {
        return instance >= 0 && std::find(m_stopped.begin(), m_stopped.end(), instance) == m_stopped.end();
    }
    std::vector<int32_t> m_stopped;
};

std::string Action(int tag, int cost)
{
    return "<trigger name='cost" + std::to_string(tag) + "' type='ce_action' powerusage='" +
           std::to_string(cost) + "' tag='" + std::to_string(tag) + "' time='-1'/>";
}

bool HasPowerup(CActor* actor, const char* name)
{
    return FindPowerupByName(actor, name, nullptr);
}
} // namespace

class StateEventsTest : public ActorTest
{
  protected:
    void SetUp() override
    {
        ActorTest::SetUp();
        m_pHero = Spawn({{"character", "tavi"}, {"team", "hero"}});
        ASSERT_NE(m_pHero, nullptr);
        // Without a brain's go-ahead, an actor that entered its node under AI pays no costs.
        m_pHero->SetAiControlled(false);
        Stand(m_pHero, {0.0f, -460.0f, 0.0f});
        ASSERT_TRUE(RunFor(0.3f));
        ASSERT_NE(m_pHero->GetCurrentNode(), nullptr);
        Fill(m_pHero);
    }
    static void Stand(CActor* actor, const SVec3& at)
    {
        actor->SetVelocity({0.0f, 0.0f, 0.0f});
        actor->TeleportTo(at, {0.0f, 0.0f, 0.0f});
    }
    static void Fill(CActor* actor)
    {
        actor->SetMaxEnergy(kFull);
        actor->SetEnergy(kFull);
    }
    CActor* Ally(const SVec3& at)
    {
        CActor* ally = Spawn({{"character", "hedge_knight"}, {"team", "hero"}});
        EXPECT_NE(ally, nullptr);
        if (!ally) return nullptr;
        ally->SetAiControlled(false);
        Stand(ally, at);
        Fill(ally);
        return ally;
    }
    // The node's first event, fired by the hero for the sponsor.
    static void Fire(CTestNode& node, CActor* owner, CActor* sponsor)
    {
        ASSERT_NE(node->GetEvent(0), nullptr);
        node->GetEvent(0)->Execute(owner, sponsor);
    }
    float Spent(CActor* actor) const { return kFull - actor->GetEnergy(); }
    // Ends the special mode and lets its fade finish.
    void EndSpecial()
    {
        GetGameObject().EndVorkanMode();
        ASSERT_TRUE(RunFor(0.6f));
        ASSERT_FALSE(GetGameObject().IsStateFlag3());
    }

    CActor* m_pHero = nullptr;
};

TEST_F(StateEventsTest, FiltersAndPowerups)
{
    // "filter_target" "victim" on an owner that holds nobody fails on the owner: its fail
    // tag fires and the owner switches to the fail node.
    {
        CTestNode node("<FightMove Name='t'><trigger name='f' type='ce_filter_event' filter_target='victim' "
                       "passtag='1' failtag='2' fail_node='attack1' time='0.1'/>" +
                       Action(1, 3) + Action(2, 5) + "</FightMove>");
        Fire(node, m_pHero, m_pHero);
        EXPECT_FLOAT_EQ(Spent(m_pHero), 5.0f) << "only the fail tag";
        ASSERT_NE(m_pHero->GetCurrentNode(), nullptr);
        EXPECT_STREQ(m_pHero->GetCurrentNode()->GetName()->c_str(), "attack1");
    }
    // "min_charge": 2 keeps 1.0, -3 keeps 0 (always passes), 0.5 compares as 127/254 and
    // 0.3 as 76/254 (0.2992), which a charge of 0.2995 passes.
    struct SCharge
    {
        const char* m_pValue;
        float m_fStored;
        float m_fCharge;
        bool m_bPasses;
    };
    const SCharge charges[] = {{"2", 1.0f, 1.0f, true},     {"2", 1.0f, 0.99f, false},
                               {"-3", 0.0f, 0.0f, true},    {"0.5", 0.5f, 0.5f, true},
                               {"0.5", 0.5f, 0.49f, false}, {"0.3", 0.3f, 0.2995f, true},
                               {"0.3", 0.3f, 0.299f, false}};
    for (const SCharge& row : charges)
    {
        Fill(m_pHero);
        CTestNode node(
            std::string("<FightMove Name='t'><trigger name='f' type='ce_filter_event' min_charge='") +
            row.m_pValue + "' passtag='1' failtag='2' time='0.1'/>" + Action(1, 3) + Action(2, 5) +
            "</FightMove>");
        auto* filter = static_cast<CCEFilterEvent*>(node->GetEvent(0));
        EXPECT_FLOAT_EQ(filter->GetMinCharge(), row.m_fStored) << row.m_pValue;
        m_pHero->SetChargeFraction(row.m_fCharge);
        Fire(node, m_pHero, m_pHero);
        EXPECT_FLOAT_EQ(Spent(m_pHero), row.m_bPasses ? 3.0f : 5.0f)
            << row.m_pValue << " at " << row.m_fCharge;
    }
    m_pHero->SetChargeFraction(0.0f);
    // "maxdangerrating" 0 passes only a rating of 0 or less.
    SCharacterRecord* record = m_pHero->GetStatRecord();
    ASSERT_NE(record, nullptr);
    const float rating = record->m_fDangerRating;
    for (float danger : {5.0f, 0.0f})
    {
        Fill(m_pHero);
        record->m_fDangerRating = danger;
        CTestNode node("<FightMove Name='t'><trigger name='f' type='ce_filter_event' maxdangerrating='0' "
                       "passtag='1' failtag='2' time='0.1'/>" +
                       Action(1, 3) + Action(2, 5) + "</FightMove>");
        Fire(node, m_pHero, m_pHero);
        EXPECT_FLOAT_EQ(Spent(m_pHero), danger <= 0.0f ? 3.0f : 5.0f) << danger;
    }
    record->m_fDangerRating = rating;

    // "remove_tag" with a delay of 1.5 s removes the named powerups 1.5 s later and
    // applies nothing.
    {
        const TPowerupRef cry = GetPowerupAllocation().FindPowerupDef("demo_battlecry");
        ASSERT_TRUE(cry.IsValid());
        uint32_t source = m_pHero->GetHandle();
        ASSERT_TRUE(AddPowerup(m_pHero, cry, nullptr, source, 0, false, false, 0.0f));
        const int32_t attached = GetAttachedPowerupPool()->GetPool().GetUsedCount();
        CTestNode node("<FightMove Name='t'><trigger name='p' type='ce_powerup' remove_tag='demo_battlecry' "
                       "time_to_wait_to_process='1.5' time='0.1'/></FightMove>");
        Fire(node, m_pHero, m_pHero);
        EXPECT_EQ(GetAttachedPowerupPool()->GetPool().GetUsedCount(), attached) << "nothing applied";
        ASSERT_TRUE(RunFor(1.4f));
        EXPECT_TRUE(HasPowerup(m_pHero, "demo_battlecry")) << "still there before the delay";
        ASSERT_TRUE(RunFor(0.2f));
        EXPECT_FALSE(HasPowerup(m_pHero, "demo_battlecry")) << "gone after 1.5 s";
    }

    // "apply_count" 0 with "apply_ally" gives every ally the powerup; 2 gives it to the
    // first two that pass "apply_filter".
    CActor* allies[3] = {Ally({40.0f, -460.0f, 0.0f}), Ally({-40.0f, -460.0f, 0.0f}),
                         Ally({0.0f, -420.0f, 0.0f})};
    for (CActor* ally : allies)
        ASSERT_NE(ally, nullptr);
    {
        CTestNode node(
            "<FightMove Name='t'><trigger name='p' type='ce_powerup' tag_name='test_everyone' "
            "life='5' apply_self='false' apply_ally='all' apply_count='0' time='0.1'/></FightMove>");
        Fire(node, m_pHero, m_pHero);
        for (CActor* ally : allies)
            EXPECT_TRUE(HasPowerup(ally, "test_everyone"));
        EXPECT_FALSE(HasPowerup(m_pHero, "test_everyone"))
            << "not applied to self, and not an ally of itself";
    }
    {
        allies[0]->SetHealth(allies[0]->GetMaxHealth());
        allies[1]->SetHealth(allies[1]->GetMaxHealth() * 0.5f);
        allies[2]->SetHealth(allies[2]->GetMaxHealth() * 0.5f);
        CTestNode node("<FightMove Name='t'><trigger name='p' type='ce_powerup' tag_name='test_two' life='5' "
                       "apply_self='false' apply_ally='all' apply_count='2' apply_filter='damaged' "
                       "time='0.1'/></FightMove>");
        Fire(node, m_pHero, m_pHero);
        int32_t given = 0;
        for (CActor* ally : allies)
            given += HasPowerup(ally, "test_two") ? 1 : 0;
        EXPECT_EQ(given, 2);
        EXPECT_FALSE(HasPowerup(allies[0], "test_two")) << "the healthy ally is filtered out";
    }

    // A possession whose sponsor has no owner fires nothing.
    {
        Fill(m_pHero);
        m_pHero->SetOwner(0);
        CTestNode node("<FightMove Name='t'><trigger name='p' type='ce_possession' victim_event_tag='1' "
                       "attacker_event_tag='2' time='0.1'/>" +
                       Action(1, 3) + Action(2, 5) + "</FightMove>");
        Fire(node, m_pHero, m_pHero);
        EXPECT_FLOAT_EQ(Spent(m_pHero), 0.0f);
        EXPECT_FALSE(ActorHasLeader(m_pHero));
        // With a live owner, the owner leads the sponsor and both tags fire: the victim's
        // on the sponsor, the attacker's on the owner.
        CActor* possessor = Ally({-60.0f, -460.0f, 0.0f});
        ASSERT_NE(possessor, nullptr);
        m_pHero->SetOwner(possessor->GetHandle());
        Fire(node, m_pHero, m_pHero);
        EXPECT_TRUE(ActorHasLeader(m_pHero));
        EXPECT_FLOAT_EQ(Spent(m_pHero), 3.0f);
        EXPECT_FLOAT_EQ(Spent(possessor), 5.0f);
        // Two heroes keep their bodies and their side.
        EXPECT_EQ(m_pHero->GetPossessionPartner(), 0u);
        EXPECT_EQ(m_pHero->GetTeam(), int32_t(kFlagTeamHero));
        m_pHero->SetOwner(0);
    }
    // A foe whose owner is the player's hero swaps bodies with her: the player steers the
    // foe on the heroes' side, her body goes to the foes' side in the game's hands.
    {
        CActor* foe = Spawn({{"character", "grub_scout"}, {"team", "enemy"}});
        ASSERT_NE(foe, nullptr);
        Stand(foe, {60.0f, -460.0f, 0.0f});
        SetActorLeader(nullptr, m_pHero);
        m_pHero->SetPlayerSlot(0);
        SetPlayerActor(0, m_pHero->GetHandle());
        ASSERT_EQ(GetPlayerActor(0), m_pHero->GetHandle());
        foe->SetOwner(m_pHero->GetHandle());
        CTestNode node("<FightMove Name='t'><trigger name='p' type='ce_possession' time='0.1'/></FightMove>");
        Fire(node, foe, foe);
        EXPECT_EQ(GetPlayerActor(0), foe->GetHandle());
        EXPECT_EQ(foe->GetTeam(), int32_t(kFlagTeamHero));
        EXPECT_EQ(m_pHero->GetTeam(), int32_t(kFlagTeamEnemy));
        EXPECT_TRUE(m_pHero->IsAiControlled());
        EXPECT_EQ(m_pHero->GetPossessionPartner(), foe->GetHandle());
        EXPECT_EQ(foe->GetPossessionPartner(), m_pHero->GetHandle());
        // The foe follows its leader now: a second possession does nothing.
        Fire(node, foe, foe);
        EXPECT_EQ(GetPlayerActor(0), foe->GetHandle());
        // The swap back gives her body back.
        ASSERT_TRUE(foe->SwapPossession(nullptr));
        EXPECT_EQ(GetPlayerActor(0), m_pHero->GetHandle());
        EXPECT_EQ(m_pHero->GetTeam(), int32_t(kFlagTeamHero));
        SetPlayerActor(0, 0);
        m_pHero->SetPlayerSlot(-1);
        m_pHero->SetAiControlled(false);
    }

    // The beam loop sound stops on a "setbeam" "false" and when the actor leaves the node
    // that started it.
    CStopLog sounds;
    SetSoundSystem(&sounds);
    SEventActorState* state = GetEventActorState(m_pHero);
    ASSERT_NE(state, nullptr);
    state->m_iBeamLoopSound = 7;
    state->m_pBeamNode = m_pHero->GetCurrentNode();
    {
        CTestNode node("<FightMove Name='t'><trigger name='b' type='ce_set_constantbeamdata' setbeam='false' "
                       "timeinterval='0.25' time='0.1'/></FightMove>");
        Fire(node, m_pHero, m_pHero);
    }
    EXPECT_EQ(sounds.m_stopped, std::vector<int32_t>{7});
    EXPECT_EQ(state->m_iBeamLoopSound, -1);
    EXPECT_FLOAT_EQ(state->m_fBeamInterval, 0.25f);
    state->m_iBeamLoopSound = 8;
    state->m_pBeamNode = m_pHero->GetCurrentNode();
    m_pHero->ChangeNode(m_pHero->FindNode("idle"), true, -1);
    EXPECT_EQ(sounds.m_stopped, (std::vector<int32_t>{7, 8})) << "leaving the node stops the loop";
    EXPECT_EQ(state->m_iBeamLoopSound, -1);
    SetSoundSystem(nullptr);
}

TEST_F(StateEventsTest, HealRemovalAndResurrection)
{
    // A heal of a tenth on a maximum of 105 restores 11 (10.5 rounded up), never above it.
    {
        CTestNode node("<FightMove Name='t'><trigger name='h' type='ce_heal' percent='0.1' amount='0' "
                       "time='0.1'/></FightMove>");
        m_pHero->SetMaxHealth(105.0f);
        for (float before : {50.0f, 100.0f})
        {
            m_pHero->SetHealth(before);
            Fire(node, m_pHero, m_pHero);
            EXPECT_FLOAT_EQ(m_pHero->GetHealth(), std::fmin(before + 11.0f, 105.0f)) << before;
        }
    }
    // Energy for every team member in range, the actor included; not beyond the range.
    {
        CActor* near = Ally({40.0f, -460.0f, 0.0f});
        CActor* far = Ally({400.0f, -460.0f, 0.0f});
        ASSERT_TRUE(near && far);
        for (CActor* actor : {m_pHero, near, far})
            actor->SetEnergy(0.0f);
        CTestNode node("<FightMove Name='t'><trigger name='h' type='ce_heal' heal_type='energy' percent='1' "
                       "apply_ally='true' range='100' time='0.1'/></FightMove>");
        Fire(node, m_pHero, m_pHero);
        EXPECT_FLOAT_EQ(m_pHero->GetEnergy(), kFull);
        EXPECT_FLOAT_EQ(near->GetEnergy(), kFull);
        EXPECT_FLOAT_EQ(far->GetEnergy(), 0.0f);
    }
    // A heal of the team passes over an ally that has fallen: it stays down, not lying in its
    // death with health.
    {
        CActor* fallen = Ally({40.0f, -460.0f, 0.0f});
        ASSERT_NE(fallen, nullptr);
        fallen->SetHealth(-5.0f);
        m_pHero->SetHealth(10.0f);
        CTestNode node("<FightMove Name='t'><trigger name='h' type='ce_heal' percent='0.5' apply_ally='true' "
                       "range='100' time='0.1'/></FightMove>");
        Fire(node, m_pHero, m_pHero);
        EXPECT_FLOAT_EQ(fallen->GetHealth(), -5.0f);
        EXPECT_GT(m_pHero->GetHealth(), 10.0f);
    }
    // "ce_remove" without "instantkillonly" activates its target.
    {
        CActionEntity* lever = GetActionEntity(GetWorld()->FindEntityByName("use_lever_1")->GetHandle());
        ASSERT_NE(lever, nullptr);
        const uint8_t acts = lever->GetActCount();
        CTestNode node("<FightMove Name='t'><trigger name='r' type='ce_remove' entity_name='use_lever_1' "
                       "time='0.1'/></FightMove>");
        Fire(node, m_pHero, m_pHero);
        EXPECT_EQ(lever->GetActCount(), uint8_t(acts + 1));
    }
    // An instant kill fires the success tag on a target that dies and the fail tag on one
    // that survives it: an undying one, or an invulnerable one unless "noprotection".
    struct SKill
    {
        const char* m_pName;
        bool m_bUndying;
        bool m_bInvulnerable;
        const char* m_pKeys;
        bool m_bDies;
    };
    const SKill kills[] = {{"kill_plain", false, false, "", true},
                           {"kill_undying", true, false, "", false},
                           {"kill_guarded", false, true, "", false},
                           {"kill_unguarded", false, true, "noprotection='true'", true}};
    for (const SKill& row : kills)
    {
        Fill(m_pHero);
        CActor* target = Ally({60.0f, -460.0f, 0.0f});
        ASSERT_NE(target, nullptr);
        target->Rename(row.m_pName);
        target->SetUndyingFlag(row.m_bUndying);
        target->SetInvulnerable(row.m_bInvulnerable ? -1.0f : 0.0f);
        CTestNode node(std::string("<FightMove Name='t'><trigger name='r' type='ce_remove' entity_name='") +
                       row.m_pName + "' instantkillonly='true' success_tag='1' fail_tag='2' " + row.m_pKeys +
                       " time='0.1'/>" + Action(1, 3) + Action(2, 5) + "</FightMove>");
        Fire(node, m_pHero, m_pHero);
        EXPECT_EQ(target->IsDead(), row.m_bDies) << row.m_pName;
        EXPECT_FLOAT_EQ(Spent(m_pHero), row.m_bDies ? 3.0f : 5.0f) << row.m_pName;
        target->SetUndyingFlag(false);
        target->SetInvulnerable(0.0f);
    }
    // "powerup_team" "other" strips from each ally the powerups cast by the other teams.
    {
        CActor* ally = Ally({30.0f, -430.0f, 0.0f});
        CActor* foe = Spawn({{"character", "grub_scout"}, {"team", "enemy"}});
        ASSERT_TRUE(ally && foe);
        foe->SetAiControlled(false);
        Stand(foe, {600.0f, -460.0f, 0.0f});
        const TPowerupRef cry = GetPowerupAllocation().FindPowerupDef("demo_battlecry");
        const TPowerupRef shield = GetPowerupAllocation().FindPowerupDef("demo_shield_ward");
        ASSERT_TRUE(cry.IsValid() && shield.IsValid());
        uint32_t fromFoe = foe->GetHandle(), fromHero = m_pHero->GetHandle();
        TAttachedRef foes, heroes;
        ASSERT_TRUE(AddPowerup(ally, cry, &foes, fromFoe, 0, false, false, 0.0f));
        ASSERT_TRUE(AddPowerup(ally, shield, &heroes, fromHero, 0, false, false, 0.0f));
        CTestNode node("<FightMove Name='t'><trigger name='r' type='ce_remove_powerups' powerup_team='other' "
                       "MaxRange='100' time='0.1'/></FightMove>");
        Fire(node, m_pHero, m_pHero);
        EXPECT_FALSE(foes.IsValid()) << "cast by the enemy team";
        EXPECT_TRUE(heroes.IsValid()) << "cast by the ally's own team";
    }
    // The health price: a tenth of 105, rounded up, taken as direct damage.
    {
        m_pHero->SetMaxHealth(105.0f);
        m_pHero->SetHealth(100.0f);
        CTestNode node("<FightMove Name='t'><trigger name='r' type='ce_remove_powerups' healthpct='0.1' "
                       "time='0.1'/></FightMove>");
        EXPECT_FLOAT_EQ(node->GetEvent(0)->GetHealthCost(m_pHero), 10.5f);
        Fire(node, m_pHero, m_pHero);
        EXPECT_FLOAT_EQ(m_pHero->GetHealth(), 89.0f);
    }
}

TEST_F(StateEventsTest, SetupAllyResurrectCountsAndRange)
{
    // Three fallen allies near the hero and one far off; each found one pays 2 energy.
    CActor* dead[4] = {Ally({30.0f, -460.0f, 0.0f}), Ally({-30.0f, -460.0f, 0.0f}),
                       Ally({0.0f, -430.0f, 0.0f}), Ally({0.0f, 300.0f, 0.0f})};
    auto Lay = [&]()
    {
        for (CActor* actor : dead)
        {
            Fill(actor);
            actor->SetHealth(-5.0f);
            actor->SetEntityFlag(kFlagInView, true);
        }
    };
    auto Found = [&]()
    {
        int32_t found = 0;
        for (CActor* actor : dead)
            found += actor->GetEnergy() < kFull ? 1 : 0;
        return found;
    };
    for (CActor* actor : dead)
        ASSERT_NE(actor, nullptr);
    struct SRow
    {
        const char* m_pKeys;
        int32_t m_iFound;
    };
    // "numtoresurrect" 1 revives one, 0 has no limit; a "MaxRange" of 1.0 or less searches
    // without a range.
    const SRow rows[] = {{"numtoresurrect='1' MaxRange='200'", 1},
                         {"numtoresurrect='0' MaxRange='200'", 3},
                         {"numtoresurrect='0' MaxRange='1'", 4}};
    for (const SRow& row : rows)
    {
        Lay();
        CTestNode node(std::string("<FightMove Name='t'><trigger name='s' type='ce_setup_ally_resurrect' "
                                   "foundallytag='1' nofoundallytag='2' ") +
                       row.m_pKeys + " time='0.1'/>" + Action(1, 2) + Action(2, 5) + "</FightMove>");
        Fill(m_pHero);
        Fire(node, m_pHero, m_pHero);
        EXPECT_EQ(Found(), row.m_iFound) << row.m_pKeys;
        EXPECT_FLOAT_EQ(Spent(m_pHero), 0.0f) << "the none-found tag stays quiet";
    }
    // Nobody down: the none-found tag fires for the actor.
    for (CActor* actor : dead)
        actor->SetHealth(actor->GetMaxHealth());
    CTestNode node("<FightMove Name='t'><trigger name='s' type='ce_setup_ally_resurrect' foundallytag='1' "
                   "nofoundallytag='2' time='0.1'/>" +
                   Action(1, 2) + Action(2, 5) + "</FightMove>");
    Fill(m_pHero);
    Fire(node, m_pHero, m_pHero);
    EXPECT_FLOAT_EQ(Spent(m_pHero), 5.0f);
}

TEST_F(StateEventsTest, ActorStateEvents)
{
    // Reset of "noclip" clears it; "movement_stuck" alone changes no entity bit.
    {
        m_pHero->SetEntityFlag(kFlagNoClip, true);
        CTestNode node(
            "<FightMove Name='t'><trigger name='s' type='ce_set_flags' flag='noclip' resetflags='true' "
            "time='0.1'/></FightMove>");
        Fire(node, m_pHero, m_pHero);
        EXPECT_FALSE(m_pHero->TestFlag(kFlagNoClip));
        const SEntityFlags before = m_pHero->GetFlags();
        CTestNode stuck("<FightMove Name='t'><trigger name='s' type='ce_set_flags' flag='movement_stuck' "
                        "time='0.1'/></FightMove>");
        Fire(stuck, m_pHero, m_pHero);
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_EQ(m_pHero->GetFlags().m_auWords[i], before.m_auWords[i]);
        EXPECT_TRUE(GetEventActorState(m_pHero)->m_bMovementStuck);
    }
    // "ce_stop_movement" stops the owner; standing, it keeps its vertical speed.
    {
        CTestNode node("<FightMove Name='t'><trigger name='s' type='ce_stop_movement' time='0.1'/></FightMove>");
        m_pHero->SetState(CActor::kSOnGround, true);
        m_pHero->SetVelocity({80.0f, -60.0f, -5.0f});
        Fire(node, m_pHero, m_pHero);
        EXPECT_EQ(m_pHero->GetVelocity().x, 0.0f);
        EXPECT_EQ(m_pHero->GetVelocity().y, 0.0f);
        EXPECT_EQ(m_pHero->GetVelocity().z, -5.0f);
    }
    // "absolute" "horizontal" keeps the horizontal speed and replaces the vertical.
    {
        m_pHero->SetVelocity({10.0f, 20.0f, 30.0f});
        CTestNode node(
            "<FightMove Name='t'><trigger name='v' type='ce_velocity' up='50' absolute='horizontal' "
            "time='0.1'/></FightMove>");
        Fire(node, m_pHero, m_pHero);
        const SVec3 v = m_pHero->GetVelocity();
        EXPECT_FLOAT_EQ(v.x, 10.0f);
        EXPECT_FLOAT_EQ(v.y, 20.0f);
        EXPECT_FLOAT_EQ(v.z, 50.0f);
    }
    // A turn of 270 degrees from yaw 0 leaves -90 degrees.
    {
        m_pHero->SetAngles({0.0f, 0.0f, 0.0f});
        CTestNode node(
            "<FightMove Name='t'><trigger name='r' type='ce_rotate' angle='270' time='0.1'/></FightMove>");
        Fire(node, m_pHero, m_pHero);
        EXPECT_NEAR(m_pHero->GetAngles().z, -1.5707964f, 1e-4f);
    }
    // The charge: "subtract" takes the value off the progress (0.5 - 0.2 = 0.3; the
    // reverse, 0.2 - 0.5, would empty a meter that a small cost should only lower); "add"
    // reaching 1.0 fires the charged event once; "charge_time" 5 stores 3276 and a
    // duration byte of 253, and 8 is held to 253.
    {
        CTestNode node(
            "<FightMove Name='t'><trigger name='c' type='ce_charge' charge_type='subtract' charge='0.2' "
            "time='0.1'/></FightMove>");
        m_pHero->SetChargeProgress(0.5f);
        Fire(node, m_pHero, m_pHero);
        EXPECT_NEAR(m_pHero->GetChargeProgress(), 0.3f, 1e-6f);
    }
    {
        Fill(m_pHero);
        CTestNode node(
            "<FightMove Name='t'><trigger name='c' type='ce_charge' charge_type='add' charge='0.5' "
            "charged_eventtag='1' time='0.1'/>" +
            Action(1, 7) + "</FightMove>");
        m_pHero->SetChargeProgress(0.6f);
        Fire(node, m_pHero, m_pHero);
        EXPECT_FLOAT_EQ(m_pHero->GetChargeProgress(), 1.0f);
        EXPECT_FLOAT_EQ(Spent(m_pHero), 7.0f) << "the charged event fired once";
    }
    for (const char* seconds : {"5", "8"})
    {
        CTestNode node(std::string("<FightMove Name='t'><trigger name='c' type='ce_charge' charge_time='") +
                       seconds + "' time='0.1'/></FightMove>");
        auto* charge = static_cast<CCECharge*>(node->GetEvent(0));
        EXPECT_EQ(charge->GetChargeType(), uint32_t(CCECharge::kTimer));
        EXPECT_EQ(charge->GetChargeTimeWord(), seconds[0] == '5' ? 3276 : 5242);
        Fire(node, m_pHero, m_pHero);
        EXPECT_EQ(m_pHero->GetChargeDuration(), 253) << seconds;
        EXPECT_TRUE(m_pHero->IsChargeActive());
    }
    // A set-combat-node event naming the current node whose animation already plays does
    // nothing; with "forcesamerestart" it enters it again.
    {
        CCombatNode* idle = m_pHero->FindNode("idle");
        ASSERT_NE(idle, nullptr);
        m_pHero->ChangeNode(idle, true, -1);
        ASSERT_TRUE(RunFor(0.2f));
        ASSERT_EQ(m_pHero->GetCurrentNode(), idle);
        ASSERT_FALSE(m_pHero->IsChangePending());
        CTestNode same("<FightMove Name='t'><trigger name='n' type='ce_set_combat_node' combatnode='idle' "
                       "forcerestart='true' time='0.1'/></FightMove>");
        Fire(same, m_pHero, m_pHero);
        EXPECT_FALSE(m_pHero->IsChangePending()) << "the node's animation already plays";
        CTestNode restart("<FightMove Name='t'><trigger name='n' type='ce_set_combat_node' combatnode='idle' "
                          "forcesamerestart='true' forcerestart='true' time='0.1'/></FightMove>");
        Fire(restart, m_pHero, m_pHero);
        EXPECT_TRUE(m_pHero->IsChangePending()) << "entered again";
        EXPECT_EQ(m_pHero->GetCurrentNode(), idle);
    }
    // The game speed for life x speed seconds.
    {
        CTestNode node("<FightMove Name='t'><trigger name='s' type='ce_game_speed' speed='0.5' life='2' "
                       "time='0.1'/></FightMove>");
        Fire(node, m_pHero, m_pHero);
        EXPECT_FLOAT_EQ(GetGameObject().GetSlowMotionFactor(), 0.5f);
        // A game second at half speed passes in two of the frames' seconds.
        ASSERT_TRUE(RunFor(0.9f));
        EXPECT_FLOAT_EQ(GetGameObject().GetSlowMotionFactor(), 0.5f);
        ASSERT_TRUE(RunFor(1.3f));
        EXPECT_FLOAT_EQ(GetGameObject().GetSlowMotionFactor(), 1.0f) << "over after 2 x 0.5 game seconds";
    }
    // A hot spot at the actor with its radius, life and behaviour code ("block" 3); none
    // for an AI-controlled hero.
    {
        auto Spots = [this]()
        {
            int32_t n = 0;
            const CAi::SThreatEvent* threats = GetAiSystem().GetThreatEvents();
            for (int32_t i = 0; i < CAi::kThreatEvents; ++i)
                n += threats[i].m_uSource == m_pHero->GetHandle() && threats[i].m_uKind == 3 &&
                     threats[i].m_fExpiry > GetGameObject().GetGameTime();
            return n;
        };
        CTestNode node(
            "<FightMove Name='t'><trigger name='h' type='ce_hotspot' radius='80' life='3' block='true' "
            "time='0.1'/></FightMove>");
        m_pHero->SetAiControlled(true);
        Fire(node, m_pHero, m_pHero);
        EXPECT_EQ(Spots(), 0);
        m_pHero->SetAiControlled(false);
        Fire(node, m_pHero, m_pHero);
        EXPECT_EQ(Spots(), 1);
    }
    // The chain-lightning data: two targets by default, the low value of a pair, 0 for a
    // talent value without a record; and the both-hands flag.
    {
        CTestNode node(
            "<FightMove Name='t'><trigger name='a' type='ce_lightning_data' time='-1'/>"
            "<trigger name='b' type='ce_lightning_data' numtargets='4 6' usebothhands='true' time='-1'/>"
            "</FightMove>");
        auto* plain = static_cast<CCELightningData*>(node->GetEvent(0));
        auto* pair = static_cast<CCELightningData*>(node->GetEvent(1));
        ASSERT_TRUE(plain && pair);
        EXPECT_EQ(plain->GetNumTargets(m_pHero->GetStatRecord()), 2);
        EXPECT_FALSE(plain->UsesBothHands());
        EXPECT_EQ(pair->GetNumTargets(nullptr), 4);
        EXPECT_TRUE(pair->UsesBothHands());
    }
    // "onfront" sets only the front flag.
    {
        CTestNode node("<FightMove Name='t'><trigger name='g' type='ce_on_ground' onfront='true' "
                       "time='0.1'/></FightMove>");
        Fire(node, m_pHero, m_pHero);
        EXPECT_EQ(m_pHero->GetGroundPose(), 2);
    }
    // Visibility follows the key, and the decal with it.
    for (bool visible : {false, true})
    {
        CTestNode node(
            std::string("<FightMove Name='t'><trigger name='v' type='ce_force_visibility' visible='") +
            (visible ? "true" : "false") + "' time='0.1'/></FightMove>");
        Fire(node, m_pHero, m_pHero);
        EXPECT_EQ(m_pHero->TestFlag(kFlagInView), visible);
        EXPECT_EQ(m_pHero->TestState(CActor::kSDecalHidden), !visible);
    }
}

TEST_F(StateEventsTest, TeamSpecial)
{
    CGame& game = GetGameObject();
    // A null actor or record pointer gives 1.0; otherwise the rest of the animation at the
    // world speed, with a speed of 0 raised to the least the mode accepts.
    EXPECT_FLOAT_EQ(GetRemainingAnimTime(nullptr, this, 0.1f), 1.0f);
    EXPECT_FLOAT_EQ(GetRemainingAnimTime(m_pHero, nullptr, 0.1f), 1.0f);
    const float length = m_pHero->GetMotionDuration(m_pHero->GetCurrentMotion());
    const float rest = length - m_pHero->GetAnimTime(nullptr, true) * length;
    float rate = m_pHero->GetAnimRate();
    if (!(rate > 0.0f)) rate = 1.0f;
    EXPECT_NEAR(GetRemainingAnimTime(m_pHero, this, 0.1f), rest / rate / 0.1f - 0.05f, 1e-3f);
    EXPECT_TRUE(std::isfinite(GetRemainingAnimTime(m_pHero, this, 0.0f)));

    // "end" with "displayname" shows no name; a world speed of 1.0 keeps the node's blend
    // time, another speed clears it.
    {
        CTestNode node(
            "<FightMove Name='t' BlendTime='0.2'><trigger name='v' type='ce_vorkan' displayname='true' "
            "end='true' worldspeed='1.0' time='0.1'/></FightMove>");
        auto* vorkan = static_cast<CCEVorkan*>(node->GetEvent(0));
        EXPECT_EQ(vorkan->GetVorkanFlags() & CCEVorkan::kDisplayName, 0);
        EXPECT_TRUE(vorkan->GetVorkanFlags() & CCEVorkan::kEnd);
        vorkan->Precache(false);
        EXPECT_NEAR(node->GetBlendTime(), 0.2f, 0.01f);
        CTestNode slow(
            "<FightMove Name='t' BlendTime='0.2'><trigger name='v' type='ce_vorkan' worldspeed='0.5' "
            "time='0.1'/></FightMove>");
        slow->GetEvent(0)->Precache(false);
        EXPECT_FLOAT_EQ(slow->GetBlendTime(), 0.0f);
    }
    // "life" -1 at world speed 0.1 lasts the rest of the animation / 0.1 - 0.05 s.
    {
        ASSERT_FALSE(game.IsStateFlag3());
        CTestNode node("<FightMove Name='t'><trigger name='v' type='ce_vorkan' life='-1' worldspeed='0.1' "
                       "time='0.1'/></FightMove>");
        const float expected = GetRemainingAnimTime(m_pHero, m_pHero->GetStatRecord(), 0.1f);
        const float now = game.GetGameTime();
        Fire(node, m_pHero, m_pHero);
        if (expected >= 1.0f)
        {
            EXPECT_TRUE(game.IsStateFlag3());
            EXPECT_NEAR(game.GetVorkanModeEnd(), now + expected * 0.1f, 1e-3f);
        }
        EXPECT_FLOAT_EQ(game.GetSlowMotionFactor(), 0.1f);
        EndSpecial();
    }
    // A team-level event while the mode runs adds only the actor to the participants.
    {
        CActor* other = Ally({40.0f, -460.0f, 0.0f});
        ASSERT_NE(other, nullptr);
        game.StartVorkanMode(0.2f, 10.0f);
        ASSERT_TRUE(game.IsStateFlag3());
        const float end = game.GetVorkanModeEnd();
        CTestNode node(
            "<FightMove Name='t'><trigger name='v' type='ce_vorkan' team_vorkan='2' worldspeed='0.1' "
            "time='0.1'/></FightMove>");
        Fire(node, m_pHero, m_pHero);
        EXPECT_EQ(game.GetVorkanChainCount(), 1);
        EXPECT_EQ(game.GetVorkanChainLead(0), m_pHero->GetHandle());
        EXPECT_FLOAT_EQ(game.GetVorkanModeEnd(), end) << "the mode is not restarted";
        EndSpecial();
    }
    // A starter killed in its special node ends the mode at once.
    {
        CTestNode node(
            "<FightMove Name='t'><trigger name='v' type='ce_vorkan' team_vorkan='1' worldspeed='0.25' "
            "time='0.1'/></FightMove>");
        Fire(node, m_pHero, m_pHero);
        ASSERT_TRUE(game.IsStateFlag3());
        EXPECT_FLOAT_EQ(game.GetSlowMotionFactor(), 0.25f);
        OnActorDiesForEvents(m_pHero);
        EXPECT_LT(game.GetVorkanModeEnd(), 0.0f) << "ended";
        EXPECT_FLOAT_EQ(game.GetSlowMotionFactor(), 1.0f);
        EXPECT_EQ(game.GetVorkanChainCount(), 0);
    }
    // The team message shows its title and description.
    {
        CTestNode node("<FightMove Name='t'><trigger name='m' type='ce_vorkan_team_msg' title='Ember' "
                       "description='Storm' time='0.1'/></FightMove>");
        CHudTeamVorkan& banners = GetHud().GetTeamVorkan();
        banners.Clear();
        Fire(node, m_pHero, m_pHero);
        ASSERT_EQ(banners.GetCount(), 1);
        EXPECT_STREQ(banners.GetBanner(0)->title.c_str(), "Ember");
        EXPECT_STREQ(banners.GetBanner(0)->subtitle.c_str(), "Storm");
    }
}

// The same on the demo zone without its enemy actors, for tests that make more actors than
// fit beside them.
class StateEventsCrowdTest : public StateEventsTest
{
  protected:
    bool WithZoneEnemies() const override { return false; }
};

TEST_F(StateEventsCrowdTest, FourHeroesJoinTheTeamSpecial)
{
    // With four heroes whose meters are full, one team-level event switches the three
    // others into their power-slot-3 nodes and lists all four.
    CGame& game = GetGameObject();
    const char* const names[4] = {"tavi", "brannoc", "sela", "odo"};
    CActor* heroes[4] = {};
    for (int32_t i = 0; i < 4; ++i)
    {
        game.ChangeActivatingHero(i, handle_str<0>(names[i]));
        heroes[i] = game.CreateHero(names[i], i);
        ASSERT_NE(heroes[i], nullptr) << names[i];
        Stand(heroes[i], {float(i) * 40.0f, -460.0f, 0.0f});
    }
    ASSERT_TRUE(RunFor(0.3f));
    for (CActor* hero : heroes)
    {
        SCharacterRecord* record = hero->GetStatRecord();
        ASSERT_NE(record, nullptr);
        record->m_aPowers[3].m_name.assign("boredloop");
        hero->SetState(CActor::kSSpecialAllowed, true);
        hero->SetSpecialMeter(1.0f);
        ASSERT_TRUE(hero->IsSpecialMeterReady());
    }
    CTestNode node("<FightMove Name='t'><trigger name='v' type='ce_vorkan' team_vorkan='1' worldspeed='0.25' "
                   "time='0.1'/></FightMove>");
    Fire(node, heroes[0], heroes[0]);
    EXPECT_TRUE(game.IsStateFlag3());
    EXPECT_EQ(game.GetVorkanChainCount(), 4);
    EXPECT_LT(heroes[0]->GetSpecialMeter(), 1.0f) << "the starter's meter is spent";
    for (int32_t i = 1; i < 4; ++i)
    {
        ASSERT_NE(heroes[i]->GetCurrentNode(), nullptr);
        EXPECT_STREQ(heroes[i]->GetCurrentNode()->GetName()->c_str(), "boredloop") << names[i];
    }
    EndSpecial();
}

TEST_F(StateEventsTest, APowerupEventOwnsItsDefinitionAndACopyOwnsAnother)
{
    CombatEventPool& pool = GetCombatStyles().GetEventPool();
    const int32_t definitions = GetPowerupDefPool()->GetPool().GetUsedCount();
    CTestDocument block("<event tag_name='test_owned' class='freeze' life='3'/>");
    const uint32_t first = CreateCombatEvent(pool, "ce_powerup");
    const uint32_t second = CreateCombatEvent(pool, "ce_powerup");
    auto* source = static_cast<CCEPowerup*>(GetCombatEvent(pool, first));
    auto* copy = static_cast<CCEPowerup*>(GetCombatEvent(pool, second));
    ASSERT_TRUE(source && copy);
    ASSERT_TRUE(source->ParseBlock(block.Root()));
    ASSERT_TRUE(source->GetDefinition().IsValid());
    EXPECT_STREQ(source->GetDefinition().Get()->GetClassName()->c_str(), "freeze");
    copy->CopyFrom(source);
    ASSERT_TRUE(copy->GetDefinition().IsValid());
    EXPECT_FALSE(SameRef(copy->GetDefinition(), source->GetDefinition())) << "a definition of its own";
    EXPECT_STREQ(copy->GetDefinition().Get()->GetClassName()->c_str(), "freeze");
    EXPECT_EQ(GetPowerupDefPool()->GetPool().GetUsedCount(), definitions + 2);
    FreeCombatEvent(pool, first);
    ASSERT_TRUE(copy->GetDefinition().IsValid()) << "freeing the source leaves the copy's";
    EXPECT_STREQ(copy->GetDefinition().Get()->GetName()->c_str(), "test_owned");
    FreeCombatEvent(pool, second);
    EXPECT_EQ(GetPowerupDefPool()->GetPool().GetUsedCount(), definitions) << "each event released its own";
}

// "noboss" fails on an actor whose brain runs a boss routine and passes on any other.
TEST_F(StateEventsTest, NoBossFailsOnAnActorWhoseBrainRunsABoss)
{
    CActorAIDecision* brain = GetActorAIDecision(m_pHero->GetBrain());
    ASSERT_NE(brain, nullptr);
    const uint8_t flags = brain->mFlagsH;
    for (bool boss : {false, true})
    {
        Fill(m_pHero);
        brain->mFlagsH = uint8_t(boss ? flags | (1u << 5) : flags & ~(1u << 5));
        EXPECT_EQ(m_pHero->IsBoss(), boss);
        CTestNode node("<FightMove Name='t'><trigger name='f' type='ce_filter_event' noboss='true' "
                       "passtag='1' failtag='2' time='0.1'/>" +
                       Action(1, 3) + Action(2, 5) + "</FightMove>");
        Fire(node, m_pHero, m_pHero);
        EXPECT_FLOAT_EQ(Spent(m_pHero), boss ? 5.0f : 3.0f) << boss;
    }
    brain->mFlagsH = flags;
}
