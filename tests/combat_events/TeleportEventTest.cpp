// The teleport family, the suspend hit and the weapon attack on actors of the demo zone:
// strikes, tries around a target, target collection, dashes and hiding as tables, the
// shared-view refusal with its restore, the holder's suspend hit and the weapon damage.
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "EventTestSupport.h"
#include "actors/ActorTestSupport.h"
#include "characters/CharacterRecord.h"
#include "characters/weapons/Weapons.h"
#include "combat/CombatSystem.h"
#include "combat/nodes/CombatNode.h"
#include "combat/nodes/CombatStyles.h"
#include "entities/World.h"
#include "game/players/Multiplayer.h"
#include "game/players/SharedView.h"
#include "input/Input.h"

namespace
{
float Distance2D(const SVec3& a, const SVec3& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Notes the hits and the area and cone attacks it is asked for, and sends none.
class CHitRecorder final : public CCombatSystem
{
  public:
    void AttackSweep(CEntity*, SAttackInfo&, float, float, float, float, float, bool, float) override
    {
        ++m_iQueries;
    }
    void AttackArea(CEntity*, SAttackInfo&, float, float, bool, bool, float, int32_t, float, float,
                    float) override
    {
        ++m_iQueries;
    }
    bool HitVictim(CEntity* attacker, CEntity* victim, SAttackInfo& attack, bool) override
    {
        m_hits.push_back({attacker ? attacker->GetHandle() : 0, victim ? victim->GetHandle() : 0, attack});
        return true;
    }
    struct SHit
    {
        uint32_t m_uAttacker, m_uVictim;
        SAttackInfo m_attack;
    };
    std::vector<SHit> m_hits;
    int32_t m_iQueries = 0;
};

// Shows the world's x and y in hundredths around (0, -460).
class CFlatCamera final : public ISharedViewCamera
{
  public:
    bool ProjectPoint(const SVec3& p, float margin, float& x, float& y, float& z) override
    {
        x = p.x / 100.0f;
        y = (p.y + 460.0f) / 100.0f;
        z = 1.0f;
        const float limit = 1.0f + margin / 512.0f;
        return std::fabs(x) <= limit && std::fabs(y) <= limit;
    }
    SVec3 EdgeClamp(const SVec3&, const SVec3& to, int32_t, float) override { return to; }
};
} // namespace

class TeleportEventTest : public ActorTest
{
  protected:
    void SetUp() override
    {
        ActorTest::SetUp();
        SetCombatSystem(&m_combat);
        m_pHero = Spawn({{"character", "tavi"}, {"team", "hero"}});
        ASSERT_NE(m_pHero, nullptr);
        m_pHero->SetBounds({-15.0f, -15.0f, 0.0f}, {15.0f, 15.0f, 70.0f});
        Stand();
        ASSERT_TRUE(RunFor(0.3f));
        ASSERT_NE(m_pHero->GetCurrentNode(), nullptr);
        // The zone's own actors nearby step aside: the scenes place their own.
        for (int32_t slot = 0; slot < CWorld::kSlots; ++slot)
            if (CActor* other = AsActor(GetWorld()->GetEntityByIndex(slot)))
                if (other != m_pHero && Distance2D(other->GetOrigin(), {0.0f, -460.0f, 0.0f}) < 500.0f)
                {
                    other->SetAiControlled(false);
                    other->TeleportTo({3000.0f, 3000.0f, 0.0f}, other->GetAngles());
                }
        Stand();
    }
    void TearDown() override
    {
        SetCombatSystem(nullptr);
        for (CCEAtk* event : m_events)
            FreeTestEvent(event);
        ActorTest::TearDown();
    }
    template <class T = CCEAtk> T* Make(const char* keyword, const std::string& attributes)
    {
        CCombatNodeEvent* made = MakeTestEvent(keyword, attributes);
        if (made && !made->IsA(EEventKind::CCEAtk)) FreeTestEvent(made);
        CCEAtk* event = made && made->IsA(EEventKind::CCEAtk) ? static_cast<CCEAtk*>(made) : nullptr;
        if (!event) return nullptr;
        event->SetOwner(m_pHero->GetCurrentNode());
        m_events.push_back(event);
        return static_cast<T*>(event);
    }
    CActor* Foe(const SVec3& at)
    {
        CActor* foe = Spawn({{"character", "ash_grunt"}, {"team", "enemy"}});
        if (foe)
        {
            foe->SetBounds({-15.0f, -15.0f, 0.0f}, {15.0f, 15.0f, 60.0f});
            foe->TeleportTo(at, {0.0f, 0.0f, 0.0f});
            foe->SetAiControlled(false);
            foe->SetInvisible(true); // shown, as a spawn act would
        }
        return foe;
    }
    void Stand(const SVec3& at = {0.0f, -460.0f, 0.0f}, float yaw = 0.0f)
    {
        m_pHero->SetVelocity({0.0f, 0.0f, 0.0f});
        m_pHero->TeleportTo(at, {0.0f, 0.0f, yaw});
    }
    // Runs the event's firing as its Execute would, without the power cost.
    bool Fire(CCEAtk* event, CActor* actor = nullptr)
    {
        if (!actor) actor = m_pHero;
        SAttackInfo attack;
        ClearAttackInfo(attack);
        SAttackRequest request;
        if (!PrepareAttack(event, actor, actor, attack, request)) return false;
        m_last = attack;
        const bool result = event->Fire(request);
        m_last = attack;
        return result;
    }
    CHitRecorder m_combat;
    CActor* m_pHero = nullptr;
    std::vector<CCEAtk*> m_events;
    SAttackInfo m_last;
};

TEST_F(TeleportEventTest, StrikesAndTriesAroundATargetAsATable)
{
    // No target near: the strike lands at a random spot within its radius, changes to
    // "postteleport" and reports failure.
    CCEAtk* mark = Make("ce_atk_teleport_mark_start", "MaxRange='100' NoStomp='true'");
    CCEAtk* strike = Make("ce_atk_teleport_strike", "MaxRange='100'");
    ASSERT_TRUE(mark && strike);
    ASSERT_TRUE(Fire(mark));
    m_pHero->SetTargetHandle(0);
    const SVec3 start = m_pHero->GetOrigin();
    EXPECT_FALSE(Fire(strike));
    EXPECT_LE(Distance2D(m_pHero->GetOrigin(), start), 100.0f + 0.01f);
    EXPECT_GT(Distance2D(m_pHero->GetOrigin(), start), 0.0f) << "it moved";
    ASSERT_NE(m_pHero->GetCurrentNode(), nullptr);
    EXPECT_STREQ(m_pHero->GetCurrentNode()->GetName()->c_str(), "postteleport");

    // Beside a foe 200 ahead that faces +x: "ForceDistance" 80 makes its one try at 80
    // behind it; without, the first of the five tries is at 36. The hero lands on the path
    // grid's cell (40 units) of the spot.
    CActor* foe = Foe({100.0f, -460.0f, 0.0f});
    ASSERT_NE(foe, nullptr);
    struct SCase
    {
        const char* m_mark;
        float m_fX;
    };
    const SCase cases[] = {{"MaxRange='200' NoStomp='true' ForceDistance='80'", 20.0f},
                           {"MaxRange='200' NoStomp='true'", 64.0f}};
    for (const SCase& c : cases)
    {
        Stand({-100.0f, -460.0f, 0.0f});
        CCEAtk* marking = Make("ce_atk_teleport_mark_start", c.m_mark);
        CCEAtk* striking = Make("ce_atk_teleport_strike", "MaxRange='200'");
        ASSERT_TRUE(marking && striking);
        ASSERT_TRUE(Fire(marking));
        m_pHero->SetTargetHandle(foe->GetHandle());
        EXPECT_TRUE(Fire(striking)) << c.m_mark;
        EXPECT_NEAR(m_pHero->GetOrigin().x, c.m_fX, 20.0f) << c.m_mark;
        EXPECT_NEAR(m_pHero->GetOrigin().y, -460.0f, 20.0f) << c.m_mark;
        EXPECT_NEAR(m_pHero->GetAngles().z, 0.0f, 1e-3f) << "it faces the foe: " << c.m_mark;
        EXPECT_GT(m_pHero->GetInvulnerableUntil(), 0.0f);
    }
    // The strike's return brings the hero back to its mark.
    CCEAtk* back = Make("ce_atk_teleport_return", "");
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(Fire(back));
    EXPECT_NEAR(m_pHero->GetOrigin().x, -100.0f, 20.0f);
}

TEST_F(TeleportEventTest, CollectionAndDashesAsATable)
{
    // The world holds 32 actors: the zone's own, but for the hero, make room for the ring.
    for (int32_t slot = 0; slot < CWorld::kSlots; ++slot)
        if (CActor* other = AsActor(GetWorld()->GetEntityByIndex(slot)); other && other != m_pHero)
            GetWorld()->RemoveEntity(other->GetHandle());
    ASSERT_TRUE(RunFor(0.1f));
    // Twelve foes stand in a ring 80 around the hero.
    std::vector<CActor*> foes;
    for (int32_t i = 0; i < 12; ++i)
    {
        const float a = float(i) * 0.5235988f;
        CActor* foe = Foe({std::cos(a) * 80.0f, -460.0f + std::sin(a) * 80.0f, 0.0f});
        ASSERT_NE(foe, nullptr);
        foes.push_back(foe);
    }
    // A new actor can be attacked once it has come into view.
    ASSERT_TRUE(RunFor(0.3f));
    for (int32_t i = 0; i < 12; ++i)
    {
        const float a = float(i) * 0.5235988f;
        foes[size_t(i)]->TeleportTo({std::cos(a) * 80.0f, -460.0f + std::sin(a) * 80.0f, 0.0f},
                                    {0.0f, 0.0f, 0.0f});
    }
    Stand();
    CCEAtk* mark = Make("ce_atk_teleport_mark_start", "MaxRange='150'");
    ASSERT_TRUE(mark && Fire(mark));
    struct SCase
    {
        const char* m_attributes;
        int32_t m_iCount;
        bool m_bResult;
    };
    const SCase cases[] = {
        {"maxtargets='15'", 10, true}, {"maxtargets='3'", 3, true}, {"maxtargets='0'", 0, false}};
    for (const SCase& c : cases)
    {
        Stand();
        CCEAtk* prep = Make("ce_atk_teleport_dash_prep", c.m_attributes);
        ASSERT_NE(prep, nullptr);
        EXPECT_EQ(Fire(prep), c.m_bResult) << c.m_attributes;
        EXPECT_EQ(GetTeleportMark(m_pHero).uTargetCount, c.m_iCount) << c.m_attributes;
        EXPECT_EQ(GetTeleportDashIndex(m_pHero), c.m_iCount) << c.m_attributes;
    }

    // A foe struck in this sequence is not collected again until a new mark.
    CCEAtk* collector = Make<CCEAtk>("ce_atk_teleport_strike", "TargetActorsOnly='true'");
    ASSERT_NE(collector, nullptr);
    auto* teleport = static_cast<CCEAtkTeleport*>(collector);
    SAttackInfo attack;
    ClearAttackInfo(attack);
    SAttackRequest request;
    ASSERT_TRUE(PrepareAttack(collector, m_pHero, m_pHero, attack, request));
    uint32_t all[12] = {};
    const int32_t before = teleport->CollectTargets(request, all, 12);
    EXPECT_EQ(before, 12);
    for (CActor* foe : foes)
        foe->Extras().m_uLastTeleportSequence = GetTeleportMark(m_pHero).uSequence;
    EXPECT_EQ(teleport->CollectTargets(request, all, 12), 0);
    ASSERT_TRUE(Fire(mark));
    EXPECT_EQ(teleport->CollectTargets(request, all, 12), 12);

    // Dashes: life -1 warps at once, 0.4 runs there over 0.4 s.
    const struct
    {
        const char* m_attributes;
        bool m_bAtOnce;
    } dashes[] = {{"ForceDistance='0'", true}, {"ForceDistance='0' life='0.4'", false}};
    for (const auto& d : dashes)
    {
        Stand();
        CCEAtk* prep = Make("ce_atk_teleport_dash_prep", "maxtargets='1'");
        CCEAtk* dash = Make("ce_atk_teleport_dash", d.m_attributes);
        ASSERT_TRUE(prep && dash);
        ASSERT_TRUE(Fire(mark));
        ASSERT_TRUE(Fire(prep));
        CEntity* target = GetEntity(GetTeleportMark(m_pHero).auTargets[GetTeleportDashIndex(m_pHero) - 1]);
        ASSERT_NE(target, nullptr);
        m_combat.m_hits.clear();
        ASSERT_TRUE(Fire(dash));
        EXPECT_EQ(m_combat.m_hits.size(), 1u) << "it strikes its target: " << d.m_attributes;
        EXPECT_EQ(m_pHero->GetTarget(), target->GetHandle());
        const float gap = Distance2D(m_pHero->GetOrigin(), target->GetOrigin());
        if (d.m_bAtOnce)
            EXPECT_LT(gap, 0.01f) << d.m_attributes;
        else
        {
            EXPECT_GT(gap, 40.0f) << "not there yet: " << d.m_attributes;
            EXPECT_TRUE(m_pHero->IsMoveTargetRunning());
        }
    }

    // Only dead actors left in the slots: nothing moves while slot 0 holds one, and with
    // slot 0 empty the dash goes 100 ahead.
    for (CActor* foe : foes)
    {
        foe->SetUndyingFlag(false);
        foe->Kill();
    }
    CCEAtk* dash = Make("ce_atk_teleport_dash", "");
    ASSERT_NE(dash, nullptr);
    STeleportMark& m = GetTeleportMark(m_pHero);
    m.auTargets[0] = foes[0]->GetHandle();
    m.auTargets[1] = foes[1]->GetHandle();
    GetTeleportDashIndex(m_pHero) = 1;
    Stand();
    ASSERT_TRUE(Fire(dash));
    EXPECT_NEAR(m_pHero->GetOrigin().x, 0.0f, 0.01f);
    EXPECT_EQ(GetTeleportDashIndex(m_pHero), 0);
    m.auTargets[0] = 0;
    GetTeleportDashIndex(m_pHero) = 1;
    ASSERT_TRUE(Fire(dash));
    EXPECT_NEAR(m_pHero->GetOrigin().x, 100.0f, 0.01f);
}

TEST_F(TeleportEventTest, RepeatedHitsOfOneSequenceAsATable)
{
    // A teleport attack's hit records the attacker's sequence on the victim; the next hit
    // of that sequence is a repeat (halved by the hit pipeline) unless the mark was a team
    // special's, and other damage types neither record nor repeat.
    CActor* victim = Foe({40.0f, -460.0f, 0.0f});
    ASSERT_NE(victim, nullptr);
    struct SCase
    {
        const char* m_mark;
        uint32_t m_uDamageType;
        bool m_bRepeat;
    };
    const SCase cases[] = {
        {"", kDmgTeleport, true}, {"IsVorkan='true'", kDmgTeleport, false}, {"", kDmgPhysical, false}};
    for (const SCase& c : cases)
    {
        CCEAtk* mark = Make("ce_atk_teleport_mark_start", c.m_mark);
        ASSERT_TRUE(mark && Fire(mark));
        SAttackInfo attack;
        ClearAttackInfo(attack);
        attack.uDamageType = c.m_uDamageType;
        EXPECT_FALSE(IsRepeatedTeleportHit(victim, m_pHero, attack)) << "a new mark starts a new sequence";
        RecordTeleportHit(victim, m_pHero, attack);
        EXPECT_EQ(IsRepeatedTeleportHit(victim, m_pHero, attack), c.m_bRepeat)
            << c.m_mark << " " << c.m_uDamageType;
    }
}

TEST_F(TeleportEventTest, AHidingMarkEndsWithALaterMarkAnInterruptionOrTheActorsDeath)
{
    CCEAtk* hide = Make("ce_atk_teleport_mark_start", "set_visible='false'");
    CCEAtk* show = Make("ce_atk_teleport_mark_start", "set_visible='true'");
    ASSERT_TRUE(hide && show);
    ASSERT_TRUE(Fire(hide));
    EXPECT_TRUE(m_pHero->IsModelHidden());
    EXPECT_TRUE(m_pHero->TestState(CActor::kSInputIgnored));
    ASSERT_TRUE(Fire(show));
    EXPECT_FALSE(m_pHero->IsModelHidden());
    EXPECT_FALSE(m_pHero->TestState(CActor::kSInputIgnored));

    // Hidden and then interrupted (as a hit reaction does): the model and the input come back.
    ASSERT_TRUE(Fire(hide));
    ASSERT_TRUE(m_pHero->IsModelHidden());
    m_pHero->AbortActions();
    EXPECT_FALSE(m_pHero->IsModelHidden());
    EXPECT_FALSE(m_pHero->TestState(CActor::kSInputIgnored));

    // Hidden and then killed: the model and the input come back.
    ASSERT_TRUE(Fire(hide));
    ASSERT_TRUE(m_pHero->IsModelHidden());
    m_pHero->SetUndyingFlag(false);
    m_pHero->Kill();
    m_pHero->Die(0, true);
    EXPECT_FALSE(m_pHero->IsModelHidden());
    EXPECT_FALSE(m_pHero->TestState(CActor::kSInputIgnored));
}

TEST_F(TeleportEventTest, SuspendHitsTheHeldVictimOnceAndWeaponsDrawTheirDamage)
{
    CActor* victim = Foe({40.0f, -460.0f, 0.0f});
    ASSERT_NE(victim, nullptr);
    ASSERT_TRUE(RunFor(0.3f));
    ASSERT_NE(victim->GetCurrentNode(), nullptr);
    CCEAtk* suspend = Make("ce_atk_suspend", "Damage='7' ImpactDamage='12' heaviness='2' tklevel='3'");
    ASSERT_NE(suspend, nullptr);
    auto* fields = static_cast<CCEAtkSuspend*>(suspend);
    EXPECT_EQ(fields->GetImpactDamageField(), 12u);
    EXPECT_EQ(fields->GetHeavinessField(), 2u);
    EXPECT_EQ(fields->GetTkLevelField(), 3u);
    // Fired on the held victim by its holder's node: one hit with the holder's stats.
    m_combat.m_hits.clear();
    m_combat.m_iQueries = 0;
    suspend->Execute(victim, m_pHero);
    ASSERT_EQ(m_combat.m_hits.size(), 1u);
    EXPECT_EQ(m_combat.m_hits[0].m_uAttacker, m_pHero->GetHandle());
    EXPECT_EQ(m_combat.m_hits[0].m_uVictim, victim->GetHandle());
    EXPECT_FLOAT_EQ(m_combat.m_hits[0].m_attack.fDamage, 7.0f);
    EXPECT_EQ(m_combat.m_iQueries, 0) << "no query is made";

    // A hero's weapon attack with no damage draws it from "DMGS4" (22 to 30); an enemy's
    // stays 0. A name that names no weapon leaves the handle at -1.
    CCEAtk* weapon = Make("ce_atk_weap", "weapon='no_such_weapon'");
    ASSERT_NE(weapon, nullptr);
    EXPECT_EQ(static_cast<CCEAtkWeapon*>(weapon)->GetWeaponHandle(), -1);
    EXPECT_TRUE(Fire(weapon));
    EXPECT_GE(m_last.fDamage, 22.0f);
    EXPECT_LE(m_last.fDamage, 30.0f);
    EXPECT_TRUE(Fire(weapon, victim));
    EXPECT_FLOAT_EQ(m_last.fDamage, 0.0f);

}

// An event made while its weapon was not loaded yet (the weapons load with the zone's
// actors, after the styles are read) looks the weapon up when it first fires: the unarmed
// hero fires the gun's shells.
TEST_F(TeleportEventTest, AWeaponLoadedAfterTheEventWasMadeFiresWhenTheEventDoes)
{
    GetWeapons().Clear();
    ASSERT_EQ(GetWeapons().FindWeapon("demo_gun"), -1);
    CCEAtk* shot = Make("ce_atk_weap", "weapon='demo_gun' mode='1'");
    ASSERT_NE(shot, nullptr);
    ASSERT_EQ(static_cast<CCEAtkWeapon*>(shot)->GetWeaponHandle(), -1);
    const int32_t gun = GetWeapons().LoadWeapon(handle_str<3>("demo_gun"), handle_str<3>());
    ASSERT_NE(gun, -1);
    ASSERT_EQ(m_pHero->GetCurrentWeapon(), -1);
    const auto shells = [] {
        int32_t n = 0;
        for (int32_t slot = 0; slot < CWorld::kSlots; ++slot)
            if (CEntity* e = GetWorld()->GetEntityByIndex(slot); e && std::string(e->GetDefName().c_str()) == "demo_gun_shell") ++n;
        return n;
    };
    ASSERT_EQ(shells(), 0);
    EXPECT_TRUE(Fire(shot));
    EXPECT_EQ(static_cast<CCEAtkWeapon*>(shot)->GetWeaponHandle(), gun);
    EXPECT_EQ(shells(), 3) << "the gun's second mode fires three shells";
}

TEST_F(TeleportEventTest, WithFourPlayersASpotOutsideTheSharedViewIsRefusedAndNothingMoves)
{
    GetInput().SetControllerCount(4);
    CFlatCamera camera;
    CMultiplayer& players = GetMultiplayer();
    for (int32_t slot = 1; slot < 4; ++slot)
        players.CommitPlayer(slot);
    ASSERT_EQ(players.GetActivePlayerCount(), 4);
    players.SetSharedViewCamera(&camera);
    // The hero carries a held foe along.
    CActor* held = Foe({20.0f, -460.0f, 0.0f});
    ASSERT_NE(held, nullptr);
    m_pHero->SetHeldEntity(held->GetHandle());
    CCEAtk* mark = Make("ce_atk_teleport_mark_start", "TeleportWithVictim='true'");
    CCEAtk* teleport = Make("ce_atk_teleport", "");
    ASSERT_TRUE(mark && teleport);
    ASSERT_TRUE(Fire(mark));
    SAttackInfo attack;
    ClearAttackInfo(attack);
    SAttackRequest request;
    ASSERT_TRUE(PrepareAttack(teleport, m_pHero, m_pHero, attack, request));
    auto* t = static_cast<CCEAtkTeleport*>(teleport);
    EXPECT_TRUE(t->IsSpotOnScreen({70.0f, -460.0f, 0.0f}));
    EXPECT_FALSE(t->IsSpotOnScreen({90.0f, -460.0f, 0.0f})) << "outside the central 80 %";
    SVec3 far = {90.0f, -460.0f, 0.0f};
    EXPECT_FALSE(t->TryTeleportTo(far, request, 0, false));
    EXPECT_NEAR(m_pHero->GetOrigin().x, 0.0f, 0.01f) << "the actor is put back";
    EXPECT_NEAR(held->GetOrigin().x, 20.0f, 0.01f) << "and so is its passenger";
    SVec3 near = {60.0f, -460.0f, 0.0f};
    EXPECT_TRUE(t->TryTeleportTo(near, request, 0, false));
    EXPECT_NEAR(m_pHero->GetOrigin().x, 60.0f, 0.01f);
    EXPECT_NEAR(held->GetOrigin().x, 60.0f, 0.01f) << "the passenger comes along";
    players.SetSharedViewCamera(nullptr);
    for (int32_t slot = 1; slot < 4; ++slot)
        players.CancelPlayer(slot);
}

// A strike next to a foe now and then lands on its head (the first try, one time in
// twenty); never on one whose character cannot be stood on.
TEST_F(TeleportEventTest, AStrikeNeverLandsOnTheHeadOfAFoeThatCannotBeStoodOn)
{
    CActor* foe = Foe({100.0f, -460.0f, 0.0f});
    ASSERT_NE(foe, nullptr);
    SCharacterRecord* record = foe->GetStatRecord();
    ASSERT_NE(record, nullptr);
    const uint8_t flags = record->m_uFlagsC;
    CCEAtk* marking = Make("ce_atk_teleport_mark_start", "MaxRange='200'");
    CCEAtk* striking = Make("ce_atk_teleport_strike", "MaxRange='200'");
    ASSERT_TRUE(marking && striking);
    const auto stomps = [&]
    {
        int32_t n = 0;
        for (int32_t i = 0; i < 120; ++i)
        {
            Stand({-100.0f, -460.0f, 0.0f});
            if (!Fire(marking)) continue;
            m_pHero->SetTargetHandle(foe->GetHandle());
            Fire(striking);
            n += m_pHero->GetOrigin().z > foe->GetOrigin().z + 40.0f;
        }
        return n;
    };
    EXPECT_GT(stomps(), 0);
    record->m_uFlagsC = uint8_t(flags | kFlagC_CannotBeStoodOn);
    EXPECT_EQ(stomps(), 0);
    record->m_uFlagsC = flags;
}
