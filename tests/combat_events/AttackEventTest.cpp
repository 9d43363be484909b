// The attack events on actors of the demo zone: their keys and the cone-or-area choice as
// one table, the damage and pierce rolls, the charge-gated damage mods, attack ids per
// node play, the full record pool, and the beam and blasts as one table.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "RecordPoolCheck.h"
#include "actors/ActorTestSupport.h"
#include "characters/TalentValues.h"
#include "combat/CombatSystem.h"
#include "combat/events/CombatEventPool.h"
#include "combat/nodes/CombatNode.h"
#include "combat/nodes/CombatStyles.h"
#include "fx/FxManager.h"
#include "core/data/XmlbDocument.h"
#include "xmlbc/XmlbCompiler.h"

namespace
{
// Events made here take slots in the same pool that the combat styles hold, so a slot a test keeps
// is one the running game cannot use. Free must look in this same pool.
CombatEventPool& Pool()
{
    return GetCombatStyles().GetEventPool();
}

// Builds an event as loaded data would: the attributes become a one-element XML text, that is
// compiled to its binary form, and ParseBlock reads the root node. Returns null when the keyword
// makes no event or one that is not an attack. The checks inside are EXPECT_ ones because a gtest
// ASSERT_ returns void and cannot stand in a function with a result.
CCEAtk* MakeAttack(const char* keyword, const std::string& attributes)
{
    // The attributes go in verbatim, so a caller quotes the values and writes no character that
    // XML would need escaped.
    const std::string xml = "<event " + attributes + "/>";
    // Declared before the document, so the buffer is destroyed after it and stays valid for as
    // long as the document could read it.
    std::vector<char> bytes;
    std::string error;
    EXPECT_TRUE(xmlbc::CompileXml(xml.data(), xml.size(), bytes, error)) << error;
    XmlbDocument document;
    EXPECT_TRUE(document.LoadFromMemory("event", bytes.data(), int32_t(bytes.size())));
    CCombatNodeEvent* event = GetCombatEvent(Pool(), CreateCombatEvent(Pool(), keyword));
    // The kind is checked before the static_cast below, which checks nothing itself. IsA also
    // accepts kinds derived from the attack, such as punch, beam and blast.
    if (!event || !event->IsA(EEventKind::CCEAtk)) return nullptr;
    event->ParseBlock(document.GetRootNode());
    return static_cast<CCEAtk*>(event);
}

// Tests hold pointers, but the pool frees by handle. The slot index is found from the address, and
// HandleAt gives the handle that slot has now. The event must therefore be a live one from Pool().
void Free(CCombatNodeEvent* event)
{
    const int32_t index = Pool().GetSlots().IndexOf(event);
    FreeCombatEvent(Pool(), Pool().GetSlots().HandleAt(index));
}

// Notes the attacks it is asked for and sends none.
// Knows one effect, "beam_fx", and keeps the effects started.
class CBeamEffects final : public IFxManager
{
  public:
    void PlayEffect(const SFxPlayParams& request) override
    {
        m_played.push_back(request);
    }
    // Both ways of starting an effect land in one list, so a count of m_played covers either.
    uint32_t AllocPrimitive(const SFxPlayParams& request) override
    {
        PlayEffect(request);
        return 1;
    }
    uint32_t GetEffectId(const char* name, uint32_t) override
    {
        // The null test comes first because building a std::string from a null pointer is
        // undefined. The comparison is exact in case, and any other name gets 0.
        return name && std::string(name) == "beam_fx" ? 5u : 0u;
    }
    std::vector<SFxPlayParams> m_played;
};

// Stands in for the game's combat system once SetCombatSystem installs it. Each override boils its
// request down to one SCall, tagged with the kind of attack, so a test can compare what an event
// asked for without anyone being hurt.
class CAttackRecorder final : public CCombatSystem
{
  public:
    struct SCall
    {
        std::string m_kind;
        // A copy made at the moment of the call, so the rolled damage can still be read after the
        // event's own structure is gone.
        SAttackInfo m_attack;
        // Filled for "sphere" calls only; the other kinds leave it empty.
        SVec3 m_vAt;
        // The reach for a cone or area, the length for a beam and the radius for a sphere.
        float m_fRange;
        uint32_t m_uEffect;
    };
    void AttackSweep(CEntity*, SAttackInfo& attack, float, float range, float, float, float, bool,
                     float) override
    {
        m_calls.push_back({"cone", attack, {}, range, 0});
    }
    void AttackArea(CEntity*, SAttackInfo& attack, float, float range, bool, bool, float, int32_t, float,
                    float, float) override
    {
        m_calls.push_back({"area", attack, {}, range, 0});
    }
    void AttackBeam(CEntity*, SAttackInfo& attack, CCombatNode*, const SBeamRequest& request) override
    {
        m_calls.push_back({"beam", attack, {}, request.fLength, request.uBeamEffect});
    }
    int32_t AttackAreaAt(const SVec3& centre, float radius, SAttackInfo& attack, CEntity*) override
    {
        m_calls.push_back({"sphere", attack, centre, radius, 0});
        return 0;
    }
    std::vector<SCall> m_calls;
};
} // namespace

// Gives each test a spawned hero, a recorder in place of the combat system and a list of events to
// free. A test makes an event with Make, clears m_calls, runs Execute by hand and reads what was
// recorded.
class AttackEventTest : public ActorTest
{
  protected:
    // Its attack ids are those of a run from the first frame, before the start-up reset.
    bool WaitsForStartup() const override { return false; }
    void SetUp() override
    {
        ActorTest::SetUp();
        // Installed before the hero exists, so attacks from the hero's own nodes while time runs
        // also go to the recorder. That is why tests clear m_calls before they count.
        SetCombatSystem(&m_combat);
        m_pHero = Spawn({{"character", "tavi"}, {"team", "hero"}});
        ASSERT_NE(m_pHero, nullptr);
        // The foes and crates of the later tests stand on this same y of -460, which puts them
        // straight ahead of a hero facing +x.
        m_pHero->TeleportTo({0.0f, -460.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
        // Past the spread of a new actor's first think (up to half a second).
        ASSERT_TRUE(RunFor(0.6f));
        // Make hands the current node to each event as its owner, so there must be one by now.
        ASSERT_NE(m_pHero->GetCurrentNode(), nullptr);
    }
    void TearDown() override
    {
        // The recorder is a member of the fixture and dies with it, so it is taken out first. Null
        // puts the game's own system back.
        SetCombatSystem(nullptr);
        for (CCEAtk* event : m_events)
            Free(event);
        ActorTest::TearDown();
    }
    // The event belongs to the fixture, which frees it in TearDown; a test must not free it as
    // well. The owner is set after parsing, so the keys are read without one. A null result is
    // passed on and not listed.
    CCEAtk* Make(const char* keyword, const std::string& attributes)
    {
        CCEAtk* event = MakeAttack(keyword, attributes);
        if (event)
        {
            event->SetOwner(m_pHero->GetCurrentNode());
            m_events.push_back(event);
        }
        return event;
    }
    CActor* Foe(float x, float y)
    {
        CActor* foe = Spawn({{"character", "ash_grunt"}, {"team", "enemy"}});
        // A failed spawn comes back as null, so the caller has to check before using the foe.
        if (foe) foe->TeleportTo({x, y, 0.0f}, {0.0f, 0.0f, 0.0f});
        return foe;
    }
    CAttackRecorder m_combat;
    CActor* m_pHero = nullptr;
    std::vector<CCEAtk*> m_events;
};

TEST_F(AttackEventTest, KeysAndTheConeOrAreaChoiceAsATable)
{
    struct SCase
    {
        const char* m_attributes;
        const char* m_kind;
        // The two halves of the packed damage range: low in the lower 16 bits, high in the upper.
        // "5 10" is stored as 10 * 65536 + 5 = 655365.
        int32_t m_iLow, m_iHigh;
    };
    // The cone holds up to an arc of 60 with a range below 100; an arc of 61 or a range of 100
    // turns it into an area. In the fourth row MaxDamage replaces only the upper half, so 5 10
    // becomes 5 20. In the last row the unknown value leaves the range at zero and MinDamage sets
    // only the lower half, giving 4 and 0.
    const SCase cases[] = {
        {"Arc='60' MaxRange='99' Damage='5 10'", "cone", 5, 10},
        {"Arc='61' MaxRange='99' Damage='5 10'", "area", 5, 10},
        {"Arc='60' MaxRange='100' Damage='5 10'", "area", 5, 10},
        {"Arc='30' MaxRange='0' Damage='5 10' MaxDamage='20'", "cone", 5, 20},
        {"Damage='%no_such_value' MinDamage='4'", "cone", 4, 0},
    };
    for (const SCase& c : cases)
    {
        CCEAtk* event = Make("ce_atk_punch", c.m_attributes);
        ASSERT_NE(event, nullptr) << c.m_attributes;
        m_combat.m_calls.clear();
        event->Execute(m_pHero, m_pHero);
        ASSERT_EQ(m_combat.m_calls.size(), 1u) << c.m_attributes;
        EXPECT_EQ(m_combat.m_calls[0].m_kind, c.m_kind) << c.m_attributes;
        const uint32_t range = event->GetData()->attack.uDamage;
        EXPECT_EQ(int32_t(range & 0xFFFF), c.m_iLow) << c.m_attributes;
        EXPECT_EQ(int32_t(range >> 16), c.m_iHigh) << c.m_attributes;
        const float damage = m_combat.m_calls[0].m_attack.fDamage;
        // The bounds are sorted because the last row has its low above its high: a roll from 4 and
        // 0 must lie between 0 and 4.
        EXPECT_GE(damage, float(std::min(c.m_iLow, c.m_iHigh))) << c.m_attributes;
        EXPECT_LE(damage, float(std::max(c.m_iLow, c.m_iHigh))) << c.m_attributes;
    }
    CCEAtk* angled = Make("ce_atk", "Angle='90' Index='31' DamageScale='sideways' fxLevel='2 3'");
    ASSERT_NE(angled, nullptr);
    // Angle is turned from degrees to radians with its sign flipped, so 90 becomes minus half pi.
    EXPECT_FLOAT_EQ(angled->GetData()->fAngle, -1.5707963f);
    // 31 is clamped to 29, the last id of the block; wrapping round would have given 1.
    EXPECT_EQ(angled->GetData()->uIndex, 29) << "an index keeps to the node's block of 30 ids";
    EXPECT_EQ(angled->GetData()->attack.uDamageScale, 1u);
    // The spawn attacks' explosion keys take their prefix.
    SAttackData explosion;
    EXPECT_TRUE(ParseAttackKey(explosion, "ExplodeDamage", "7", "Explode"));
    // A single number fills both halves of the range. The shift binds tighter than the or, so this
    // is 7 + 7 * 65536 = 458759.
    EXPECT_EQ(explosion.uDamage, 7u | 7u << 16);
    EXPECT_FALSE(ParseAttackKey(explosion, "ExplodeDamage", "7", ""));
    EXPECT_FALSE(angled->ParseKey("NoSuchKey", "1"));
}

TEST_F(AttackEventTest, AttackKeysInAnySpellingOfCase)
{
    // Every attack key of the shared list, spelled oddly, with and without a prefix: it sets
    // its own field; a letter more or one less finds nothing unless that is a key too.
    struct SCase
    {
        const char* m_key;
        const char* m_value;
        // A lambda without captures converts to a plain function pointer, which lets each row
        // carry its own check.
        bool (*m_check)(const SAttackData&);
    };
    // Each value must differ from the field's default, or a key that was ignored would pass.
    // MINDAMAGE and maxdamage touch one half each, so alone they give 6 and 9 * 65536. The event
    // tags are accepted with and without a trailing 1 and write the same field.
    const SCase cases[] = {
        {"dAMAGE", "3 4", [](const SAttackData& d) { return d.uDamage == (3u | 4u << 16); }},
        {"MINDAMAGE", "6", [](const SAttackData& d) { return d.uDamage == 6u; }},
        {"maxdamage", "9", [](const SAttackData& d) { return d.uDamage == 9u << 16; }},
        {"KnockBack", "12", [](const SAttackData& d) { return d.uKnockback != 0; }},
        {"damagelevel", "4", [](const SAttackData& d) { return d.uDamageLevel == 4; }},
        {"ATTACKTYPE", "kick", [](const SAttackData& d) { return d.uAttackType != 1; }},
        {"damagetype", "dmg_fire", [](const SAttackData& d) { return d.uDamageType == 0x10000; }},
        {"DamageSCALE", "sideways", [](const SAttackData& d) { return d.uDamageScale == 1; }},
        {"selfeventtag", "5", [](const SAttackData& d) { return d.uSelfEventTag == 5; }},
        {"SELFEVENTTAG1", "6", [](const SAttackData& d) { return d.uSelfEventTag == 6; }},
        {"victimEventTag", "7", [](const SAttackData& d) { return d.uVictimEventTag == 7; }},
        {"VictimEventTag1", "8", [](const SAttackData& d) { return d.uVictimEventTag == 8; }},
        {"DAMAGEMODS_REQUIRE_CHARGE", "true", [](const SAttackData& d) { return d.bModsNeedCharge == 1; }},
        {"piercechance", "0.5", [](const SAttackData& d) { return d.uPierceChance != 0; }},
    };
    // Tells whether a changed spelling happens to be another key of the table, which decides the
    // result expected for it below.
    const auto known = [&](const std::string& key) {
        for (const SCase& c : cases)
            if (strcasecmp(c.m_key, key.c_str()) == 0) return true;
        return false;
    };
    for (const SCase& c : cases)
    {
        // Fresh records for each key, so that a check cannot pass on what an earlier key wrote.
        SAttackData plain, prefixed;
        EXPECT_TRUE(ParseAttackKey(plain, c.m_key, c.m_value, "")) << c.m_key;
        EXPECT_TRUE(c.m_check(plain)) << c.m_key;
        // The key starts with "explode" while the prefix asked for is "Explode", so the prefix too
        // is matched without regard to case.
        EXPECT_TRUE(ParseAttackKey(prefixed, (std::string("explode") + c.m_key).c_str(), c.m_value, "Explode"))
            << c.m_key;
        EXPECT_TRUE(c.m_check(prefixed)) << c.m_key;
        // Cutting the last letter of "SELFEVENTTAG1" leaves "SELFEVENTTAG", which is a key and
        // must be found; "dAMAG" is none and must not be.
        const std::string longer = std::string(c.m_key) + "s", shorter(c.m_key, strlen(c.m_key) - 1);
        SAttackData other;
        EXPECT_EQ(ParseAttackKey(other, longer.c_str(), c.m_value, ""), known(longer)) << longer;
        EXPECT_EQ(ParseAttackKey(other, shorter.c_str(), c.m_value, ""), known(shorter)) << shorter;
        EXPECT_FALSE(ParseAttackKey(other, c.m_key, c.m_value, "Explode")) << "the prefix is required";
    }
    SAttackData none;
    // The prefix alone leaves an empty key, which matches nothing.
    EXPECT_FALSE(ParseAttackKey(none, "Explode", "1", "Explode"));
    EXPECT_FALSE(ParseAttackKey(none, nullptr, "1", ""));

    // The attack event's own keys in odd case, and its fall-through to the attack keys.
    CCEAtk* event = Make("ce_atk", "MAXRANGE='40' angle='90' ARC='20' HEIGHT='7' VerticalRange='8' "
                                   "index='3' HITEFFECT='spark' hitenemyeffect='smoke' FXLEVEL='2 3' "
                                   "forceretargeting='true' TILES='true' Offset='-5' damage='2 3'");
    ASSERT_NE(event, nullptr);
    const SAttackEventData& d = *event->GetData();
    EXPECT_NE(d.uMaxRange, 0);
    EXPECT_FLOAT_EQ(d.fAngle, -1.5707963f);
    EXPECT_NE(d.uArc, 0u);
    EXPECT_EQ(d.sHeight, 7);
    EXPECT_EQ(d.sVerticalRange, 8);
    EXPECT_EQ(d.uIndex, 3);
    EXPECT_STREQ(d.hitEffectName.c_str(), "spark");
    EXPECT_STREQ(d.enemyHitEffectName.c_str(), "smoke");
    EXPECT_TRUE(d.bForceRetargeting);
    EXPECT_TRUE(d.bTiles);
    EXPECT_EQ(d.sOffset, -5);
    EXPECT_EQ(d.attack.uDamage, 2u | 3u << 16);
    for (const char* unknown : {"MaxRanges", "Angl", "Tile", "offsets", "HitEffects"})
        EXPECT_FALSE(event->ParseKey(unknown, "1")) << unknown;
}

TEST_F(AttackEventTest, PierceAndChargeGatedModsAsATable)
{
    struct SCase
    {
        const char* m_attributes;
        float m_fCharge;
        bool m_bPierces, m_bMods;
    };
    const SCase cases[] = {
        {"PierceChance='0'", 0.0f, false, true},
        {"PierceChance='1'", 0.0f, true, true},
        {"damageMods_require_charge='true'", 0.99f, false, false},
        {"damagemods_require_charge='true'", 1.0f, false, true},
        {"damagemods_require_charge='false'", 0.0f, false, true},
    };
    for (const SCase& c : cases)
    {
        CCEAtk* event = Make("ce_atk", c.m_attributes);
        ASSERT_NE(event, nullptr);
        // The stun bit is set straight in the record, after parsing, so there is a mod for the
        // charge gate to hold back.
        event->GetData()->attack.uDamageMods = kModStun;
        m_pHero->SetChargeFraction(c.m_fCharge);
        // Chances of 0 and 1 leave nothing to luck, so each of the 20 rolls must agree. The attack
        // is cleared each time, since a pierce bit left from one roll would show in the next. The
        // gate opens only at a full charge: 0.99 still drops the stun.
        for (int32_t i = 0; i < 20; ++i)
        {
            SAttackInfo attack;
            ClearAttackInfo(attack);
            ASSERT_TRUE(RollBaseDamage(event->GetData()->attack, attack, m_pHero, m_pHero, event));
            EXPECT_EQ((attack.uDamageMods & kModPierce) != 0, c.m_bPierces) << c.m_attributes;
            EXPECT_EQ((attack.uDamageMods & kModStun) != 0, c.m_bMods) << c.m_attributes;
        }
    }
    m_pHero->SetChargeFraction(0.0f);
}

TEST_F(AttackEventTest, EventsOfOneIndexShareAnIdAndTheNextPlayTakesANewBlock)
{
    // The game's own combat system numbers the node plays: one play under it first, so that
    // both ids below come from its count.
    SetCombatSystem(nullptr);
    m_pHero->ChangeNode(m_pHero->GetCurrentNode(), true, -1);
    ASSERT_TRUE(RunFor(0.15f));
    CCEAtk* first = Make("ce_atk_punch", "Index='2'");
    CCEAtk* second = Make("ce_atk_kick", "Index='2'");
    ASSERT_TRUE(first && second);
    // Rolls damage only for the attack id that the roll fills in; the damage itself is ignored.
    const auto id = [&](CCEAtk* event)
    {
        SAttackInfo attack;
        ClearAttackInfo(attack);
        RollBaseDamage(event->GetData()->attack, attack, m_pHero, m_pHero, event);
        return attack.iAttackId;
    };
    const uint32_t shared = id(first);
    EXPECT_EQ(id(second), shared);
    // The id is the node play's base plus the event's Index. With a base of 60, both events get
    // 62, and a play that takes the block at 90 gives 92.
    EXPECT_EQ(shared, m_pHero->GetNodeAttackId() + 2);
    m_pHero->ChangeNode(m_pHero->GetCurrentNode(), true, -1);
    // Past the hero's next think (a tenth of a second apart), which plays the node again.
    ASSERT_TRUE(RunFor(0.15f));
    // A new play takes a later block of 30 (other actors' plays may take blocks between).
    const uint32_t next = id(first);
    EXPECT_GT(next, shared);
    EXPECT_EQ((next - shared) % 30, 0u);
    // The same event now yields a new id, so the base is read at the roll and not kept from when
    // the event was made.
    EXPECT_EQ(next, m_pHero->GetNodeAttackId() + 2);
}

TEST_F(AttackEventTest, AnAttackEventMadeWithThePoolFullSendsAndCostsNothing)
{
    // Fill the attack record pool.
    std::vector<CCombatNodeEvent*> filler;
    // Each attack event takes one record, which moves the count on. The assert inside ends the
    // test if no event can be made, where the loop would otherwise not finish.
    while (GetAttackDataInUse() < kAttackDataPoolSize)
    {
        CCombatNodeEvent* event = GetCombatEvent(Pool(), CreateCombatEvent(Pool(), "ce_atk"));
        ASSERT_NE(event, nullptr);
        filler.push_back(event);
    }
    CCEAtk* starved = Make("ce_atk_punch", "Damage='50' MaxRange='40' powerusage='10'");
    // The event itself is still made, as event slots and attack records are separate pools; only
    // its record is missing, so GetData is null.
    ASSERT_NE(starved, nullptr);
    EXPECT_EQ(starved->GetData(), nullptr);
    EXPECT_TRUE(starved->ParseKey("Damage", "5")) << "keys are taken and dropped";
    // 9 is the type of an event that has no attack; one with a record starts at 1.
    EXPECT_EQ(starved->GetAttackType(), 9);
    EXPECT_FALSE(starved->Precache(false));
    // Starts from full energy so that the powerusage of 10 would show as a drop if it were
    // charged.
    m_pHero->SetEnergy(m_pHero->GetMaxEnergy());
    const float energy = m_pHero->GetEnergy();
    m_combat.m_calls.clear();
    starved->Execute(m_pHero, m_pHero);
    EXPECT_TRUE(m_combat.m_calls.empty());
    EXPECT_FLOAT_EQ(m_pHero->GetEnergy(), energy);
    // These were made without Make, so TearDown does not know them. The starved event is on its
    // list.
    for (CCombatNodeEvent* event : filler)
        Free(event);
}

// The same on the demo zone without its enemy actors, for tests that make more actors than
// fit beside them.
class AttackEventCrowdTest : public AttackEventTest
{
  protected:
    bool WithZoneEnemies() const override { return false; }
};

TEST_F(AttackEventCrowdTest, BeamAndBlastsAsATable)
{
    // The beam without its aim effect sends none to the combat system and shows it on the
    // attacker's head bone instead.
    CBeamEffects effects;
    IFxManager* previous = GetFxManager();
    SetFxManager(&effects);
    CCEAtk* beam = Make("ce_atk_beam", "MaxRange='200' noaimfx='true' pitch='90' beameffect='beam_fx'");
    ASSERT_NE(beam, nullptr);
    // Must come after the effects manager is installed, since it is here that the name "beam_fx"
    // is looked up and becomes id 5.
    EXPECT_TRUE(beam->Precache(false));
    EXPECT_EQ(static_cast<CCEAtkBeam*>(beam)->GetBeamEffect(), 5u);
    // Pitch keeps its sign, unlike Angle: 90 degrees is plus half pi.
    EXPECT_FLOAT_EQ(static_cast<CCEAtkBeam*>(beam)->GetPitch(), 1.5707964f);
    EXPECT_EQ(static_cast<CCEAtkBeam*>(beam)->GetBone().iBone, 6) << "the head by default";
    m_combat.m_calls.clear();
    beam->Execute(m_pHero, m_pHero);
    ASSERT_EQ(m_combat.m_calls.size(), 1u);
    EXPECT_EQ(m_combat.m_calls[0].m_kind, "beam");
    EXPECT_EQ(m_combat.m_calls[0].m_uEffect, 0u);
    EXPECT_FLOAT_EQ(m_combat.m_calls[0].m_fRange, 200.0f);
    SetFxManager(previous);
    ASSERT_EQ(effects.m_played.size(), 1u);
    EXPECT_EQ(effects.m_played[0].m_uTemplateId, 5u);
    EXPECT_EQ(effects.m_played[0].m_uFirstBone, 6u) << "at the head bone";
    EXPECT_EQ(effects.m_played[0].m_uFirstEntity, m_pHero->GetHandle());

    // Three foes ahead of the hero (which faces +x) at 40, 75 and 110 units: the near sides
    // of their boxes lie 16 units closer.
    CActor* near = Foe(40.0f, -460.0f);
    CActor* middle = Foe(75.0f, -460.0f);
    CActor* far = Foe(110.0f, -460.0f);
    ASSERT_TRUE(near && middle && far);
    // Counts the blasts centred on this foe, comparing x and y within 0.01 and leaving height out.
    // Each matching call adds 1, as the whole condition is evaluated before the addition.
    const auto sphereAt = [&](const CActor* foe)
    {
        int32_t n = 0;
        for (const CAttackRecorder::SCall& call : m_combat.m_calls)
            n += call.m_kind == "sphere" && std::fabs(call.m_vAt.x - foe->GetOrigin().x) < 0.01f &&
                 std::fabs(call.m_vAt.y - foe->GetOrigin().y) < 0.01f;
        return n;
    };
    struct SCase
    {
        const char* m_attributes;
        size_t m_uBlasts;
        // Blasts expected on the near, middle and far foe. Where the three add up to less than
        // m_uBlasts, the rest landed away from all of them.
        int32_t m_aiOn[3];
    };
    // Reach is measured to the near side of a box: a range of 50 takes in only the first foe, at
    // 24, and 100 takes in the last, at 94. Zero blasts still gives one. With random, the one foe
    // in range gets a blast and the other two land elsewhere; force_random passes over foes in
    // reach. EnemyNumber counts from 0 at the nearest, so 2 is the far foe.
    const SCase cases[] = {
        {"numblasts='0' MaxRange='50'", 1, {1, 0, 0}},
        {"numblasts='3' random='true' MaxRange='50'", 3, {1, 0, 0}},
        {"numblasts='3' force_random='true' MaxRange='100'", 3, {0, 0, 0}},
        {"EnemyNumber='2' numblasts='1' MaxRange='100'", 1, {0, 0, 1}},
        {"numblasts='3' MaxRange='100'", 3, {1, 1, 1}},
    };
    // The recorder deals no damage and no time runs between the cases, so the foes stay where they
    // were put.
    for (const SCase& c : cases)
    {
        CCEAtk* blast = Make("ce_atk_blast", c.m_attributes);
        ASSERT_NE(blast, nullptr);
        m_combat.m_calls.clear();
        blast->Execute(m_pHero, m_pHero);
        EXPECT_EQ(m_combat.m_calls.size(), c.m_uBlasts) << c.m_attributes;
        EXPECT_EQ(sphereAt(near), c.m_aiOn[0]) << c.m_attributes;
        EXPECT_EQ(sphereAt(middle), c.m_aiOn[1]) << c.m_attributes;
        EXPECT_EQ(sphereAt(far), c.m_aiOn[2]) << c.m_attributes;
    }

    // "targethealthpct" 0.5 of a "healthmax" of 200 deals 100.
    near->SetMaxHealth(200.0f);
    CCEAtk* share = Make("ce_atk_blast", "targethealthpct='0.5' MaxRange='50' Damage='3'");
    ASSERT_NE(share, nullptr);
    m_combat.m_calls.clear();
    share->Execute(m_pHero, m_pHero);
    ASSERT_EQ(m_combat.m_calls.size(), 1u);
    // The health share replaces the rolled damage: 0.5 * 200 = 100, and the Damage of 3 adds
    // nothing.
    EXPECT_FLOAT_EQ(m_combat.m_calls[0].m_attack.fDamage, 100.0f);
}

TEST_F(AttackEventTest, BlastObjectsStopAtAnObjectTooStrongForThem)
{
    // The iron crate's structure of 2 is what the blast's DamageLevel is measured against; the
    // planks name no structure.
    CTestDef iron({{"health", "100"}, {"structure", "2"}, {"smartent", "false"}});
    CTestDef planks({{"health", "20"}, {"smartent", "false"}});
    // Both crates lie on the hero's line of sight, 30 and 70 units ahead and within the range of
    // 100, with the iron one in front.
    CEntity* strong = CPhysicalEntity::s_factory.Create("iron_crate", &iron, {30.0f, -460.0f, 0.0f}, {});
    CEntity* weak = CPhysicalEntity::s_factory.Create("plank_crate", &planks, {70.0f, -460.0f, 0.0f}, {});
    ASSERT_TRUE(strong && weak);
    CCEAtk* blast = Make("ce_atk_blast_objects", "MaxRange='100' radius='20' DamageLevel='1'");
    ASSERT_NE(blast, nullptr);
    m_combat.m_calls.clear();
    blast->Execute(m_pHero, m_pHero);
    EXPECT_TRUE(m_combat.m_calls.empty()) << "the nearest object shields the weaker one behind it";
    // A level equal to the structure is enough: 2 against 2 gets through, and the blast goes on to
    // the planks.
    CCEAtk* strongBlast = Make("ce_atk_blast_objects", "MaxRange='100' radius='20' DamageLevel='2'");
    ASSERT_NE(strongBlast, nullptr);
    strongBlast->Execute(m_pHero, m_pHero);
    EXPECT_GE(m_combat.m_calls.size(), 2u) << "both crates";
}

// The attack record pool hands records out first in, first out: records never taken in
// ascending order, then the given-back ones in the order given back, through many laps
// of its ring.
TEST(AttackDataPool, RecordsComeBackInTheOrderTheyWereGivenBack)
{
    // Each give-back is doubled on purpose: if the second one counted, a record would stand in the
    // ring twice and spoil both the order and the in-use count that the shared check compares.
    const auto give = [](SAttackEventData* data) {
        FreeAttackData(data);
        FreeAttackData(data); // a second give-back changes nothing
    };
    CheckFirstInFirstOut<SAttackEventData>(kAttackDataPoolSize, TakeAttackData, give, GetAttackDataInUse, 25, 20000);
}
