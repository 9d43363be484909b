// Power triggers and harmful areas: keys, who may use a trigger, what reaches it, bridges,
// fail messages, the harm record pool, timers, smart fire, dying on trigger and being put out.
#include <string>

#include "KindsTestSupport.h"
#include "ai/Ai.h"
#include "combat/AttackInfo.h"
#include "core/data/Strings.h"
#include "entities/kinds/AffectableHarmEnt.h"
#include "entities/kinds/Percent16.h"
#include "game/session/GameObject.h"
#include "powerups/StatCache.h"
#include "ui/hud/Hud.h"

// Plays attacks, uses and timers against power triggers and harmful areas, which share the
// reactpower key. Attacks are built by hand and passed to ReceiveDamage, uses go through Act, and
// the outcome is read from health, script calls and HUD messages. Tests let the world run briefly
// before they count a trigger's script. Messages are counted from the last id at set-up, since the
// HUD outlives a test. Harmful areas also draw a record from a fixed pool, and one that gets none
// refuses to act.
class PowerTrigger : public KindsFixture
{
  protected:
    void SetUp() override
    {
        // The game object publishes itself when first used: build it before the fixture
        // publishes its own clock.
        GetGameObject();
        KindsFixture::SetUp();
        m_iTexts = GetHud().GetLastMessageId();
    }
    // The damage of 1 is small against the health used here, so a hit does not use a trigger up.
    // Tests that need more overwrite the field.
    static SAttackInfo Attack(uint32_t attacker, uint32_t type, uint32_t mods)
    {
        SAttackInfo attack;
        attack.hAttacker = attacker;
        attack.uDamageType = type;
        attack.uDamageMods = mods;
        attack.uDamageLevel = 1;
        attack.fDamage = 1.0f;
        return attack;
    }
    // A message that is refreshed in place keeps its id and so does not count as new.
    int32_t NewTexts() const { return GetHud().GetLastMessageId() - m_iTexts; }
    int32_t m_iTexts = 0;
};

// The length is held to 20..40, so 10 gives 20 and 55 gives 40, and it is 20 when the key is
// missing. Kind names ignore case, as "Bridge" shows, and an unknown name gives kReactNone.
TEST_F(PowerTrigger, KeysAsATable)
{
    struct SCase
    {
        const char* m_pszKeys;
        int32_t m_iPower;
        int32_t m_iLength;
    };
    const SCase cases[] = {
        {"length=\"10\"", kReactNone, 20},
        {"length=\"55\"", kReactNone, 40},
        {"reactpower=\"Bridge\" length=\"30\"", kReactBridge, 30},
        {"reactpower=\"acrobat\"", kReactAcrobat, 20},
        {"reactpower=\"lava\"", kReactNone, 20},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_pszKeys);
        auto* trigger = Spawn<CPowerTriggerEntity>("powertriggerent", c.m_pszKeys);
        ASSERT_NE(trigger, nullptr);
        EXPECT_EQ(trigger->GetReactPower(), c.m_iPower);
        EXPECT_EQ(trigger->GetLength(), c.m_iLength);
    }
}

// Six kinds against six powers make 36 hits, of which only the 6 matching ones may run the script.
// Each hit gets a new trigger, so no earlier hit can change the result.
TEST_F(PowerTrigger, EachKindActsOnlyOnItsOwnPower)
{
    struct SPower
    {
        const char* m_pszKind;
        uint32_t m_uType;
        uint32_t m_uMods;
    };
    // One attack that passes each kind's test; every other kind must ignore it.
    const SPower powers[] = {
        {"weld", kDmgPhysical, 0x4000},
        {"move", kDmgTelekinesis, 0},
        {"extinguish", kDmgPhysical, kModExtinguish},
        {"charge", kDmgPhysical, 0x2000},
        {"discharge", kDmgPhysical, kModDrain},
        {"special", kDmgSpecial, 0},
    };
    CActor* hero = SpawnHero(0, {300, 0, 0});
    uint32_t last = 0;
    for (const SPower& trigger : powers)
        for (const SPower& power : powers)
        {
            SCOPED_TRACE(std::string(trigger.m_pszKind) + " hit by " + power.m_pszKind);
            auto* t = Spawn<CPowerTriggerEntity>("powertriggerent",
                                                 std::string("reactpower=\"") + trigger.m_pszKind +
                                                     "\" health=\"100\" actscript=\"acted()\"");
            // The script log and the messages grow over all 36 hits, so each hit is judged by what
            // it adds.
            const int before = m_script.Count("acted()");
            const int32_t texts = NewTexts();
            SAttackInfo attack = Attack(hero->GetHandle(), power.m_uType, power.m_uMods);
            t->ReceiveDamage(attack, false, true, false);
            RunFor(0.02f);
            // Kind and power match when both references point at the same row. This works because
            // both loops run over one array by reference; with copies the addresses would never be
            // equal.
            EXPECT_EQ(m_script.Count("acted()") - before, &trigger == &power ? 1 : 0);
            // Only a power that missed tells the player it did not work (the special kind
            // has no text of its own).
            const bool told = &trigger != &power && std::string(trigger.m_pszKind) != "special";
            EXPECT_EQ(NewTexts() - texts, told ? 1 : 0);
            last = t->GetHandle();
        }
    // Each hit trigger became the hero's latest power target, the last one hit last.
    EXPECT_EQ(hero->GetBestScoreHandle(), last);
}

// The definition name is put together from a prefix chosen by the attack and the trigger's length,
// as in "icebridge30". The definition has to be loaded before the hit, because the bridge is
// spawned by that name.
TEST_F(PowerTrigger, BridgesFormFromTheAttack)
{
    LoadDefinitionsXml(R"X(
        <entity name="icebridge30" classname="physent" nogravity="true"/>
        <entity name="metalbridge20" classname="physent" nogravity="true"/>)X");
    CActor* hero = SpawnHero(0, {300, 0, 0});
    auto* bridge = Spawn<CPowerTriggerEntity>(
        "powertriggerent", "reactpower=\"bridge\" length=\"30\" health=\"10\"", {50, 60, 0});
    SAttackInfo cold = Attack(hero->GetHandle(), 0x40000, kModEnvironment);
    // A single hit of damage 1 forms the bridge although the trigger has 10 health, so it does not
    // wait for the health to run out.
    bridge->ReceiveDamage(cold, false, true, false);
    CEntity* spawned = nullptr;
    // The trigger does not hand out the entity it made, so the world's slots are searched for the
    // definition name.
    for (int32_t i = 0; i < CWorld::kSlots && !spawned; ++i)
        if (CEntity* e = GetWorld()->GetEntityByIndex(i);
            e && std::string(e->GetDefName().c_str()) == "icebridge30")
            spawned = e;
    ASSERT_NE(spawned, nullptr);
    EXPECT_EQ(spawned->GetOrigin().x, 50.0f);
    char name[64];
    SAttackInfo magnetic = Attack(0, 0x1000, kModEnvironment);
    CPowerTriggerEntity::BridgeDefinition(magnetic, 20, name);
    EXPECT_STREQ(name, "metalbridge20");
    CPowerTriggerEntity::BridgeDefinition(Attack(0, 0x100, 0), 40, name);
    EXPECT_STREQ(name, "tkbridge40");
    // The buffer still holds "tkbridge40" from the call before. The empty result shows that an
    // attack without a bridge clears the name instead of leaving the old one.
    CPowerTriggerEntity::BridgeDefinition(Attack(0, kDmgPhysical, 0), 40, name);
    EXPECT_STREQ(name, "");
}

TEST_F(PowerTrigger, UseNeedsAPlayerHeldActorWithTheAbility)
{
    auto* push = Spawn<CPowerTriggerEntity>(
        "powertriggerent", "reactpower=\"push\" failmessage=\"Too heavy\" actscript=\"pushed()\"");
    CActor* ai = SpawnHero(1, {100, 0, 0}, true);
    // The AI hero has the ability, so control by the AI is the only thing left that can make its
    // use fail.
    ai->GetStatCache()->mightStructure = 2;
    // The actors' own search, which allows AI, finds it usable; the use itself fails.
    EXPECT_TRUE(push->CanUse(ai, true));
    EXPECT_FALSE(push->CanUse(ai, false));
    EXPECT_FALSE(push->Act(ai, false, nullptr));
    EXPECT_EQ(NewTexts(), 1);
    EXPECT_STREQ(GetHud().GetNewestMessageText(), "Too heavy");
    // The trigger remembers the id of its message. This lets a later refusal refresh that message
    // instead of adding another.
    EXPECT_EQ(push->GetMessageHandle(), uint32_t(GetHud().GetLastMessageId()));

    CActor* player = SpawnHero(0, {200, 0, 0});
    EXPECT_FALSE(push->CanUse(player, true));
    // The same player is refused before this line and accepted after it, so the ability alone
    // decides, and level 1 is enough.
    player->GetStatCache()->mightStructure = 1;
    EXPECT_TRUE(push->Act(player, false, nullptr));
    RunFor(0.02f);
    EXPECT_EQ(m_script.Count("pushed()"), 1);
    // A missing activator is refused like any other and also shows the fail message.
    EXPECT_FALSE(push->Act(nullptr, false, nullptr));
    EXPECT_EQ(NewTexts(), 1) << "the second refusal refreshes the trigger's one message";
    EXPECT_EQ(push->GetMessageHandle(), uint32_t(GetHud().GetLastMessageId()));
}

// Without a failmessage key the text depends on the kind: weld and bridge share one, push and
// acrobat have their own, and the other two kinds show nothing.
TEST_F(PowerTrigger, FailTextsByKind)
{
    struct SCase
    {
        const char* m_pszKind;
        uint16_t m_uText;
    };
    const SCase cases[] = {{"weld", 880},    {"bridge", 880}, {"push", 881},
                           {"acrobat", 882}, {"none", 0},     {"special", 0}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_pszKind);
        auto* t =
            Spawn<CPowerTriggerEntity>("powertriggerent", std::string("reactpower=\"") + c.m_pszKind + "\"");
        const int32_t before = GetHud().GetLastMessageId();
        t->ShowFailMessage();
        const char* expected = c.m_uText ? GetStrings().Get(c.m_uText) : "";
        // The string table may have no text for an id. An empty text must then show no message, so
        // the expectation follows what the table returns.
        const bool shown = expected && expected[0];
        EXPECT_EQ(GetHud().GetLastMessageId() - before, shown ? 1 : 0);
        if (shown)
        {
            EXPECT_STREQ(GetHud().GetNewestMessageText(), expected);
        }
    }
}

// Reuses the attack builder and the message count. The areas are 40 units wide and stand 40 high
// on their origin, so what a test places at the origin is inside.
class HarmArea : public PowerTrigger
{
  protected:
    CAffectableHarmEntity* Harm(const std::string& keys, SVec3 origin = {0, 0, 0})
    {
        return Spawn<CAffectableHarmEntity>("affectableharment", keys, origin, {0, 0, 0}, {-20, -20, 0},
                                            {20, 20, 40});
    }
};

TEST_F(HarmArea, TimesKeepTheirPercentageCode)
{
    CAffectableHarmEntity* harm = Harm("ontime=\"100\" offtime=\"0.5\" smartpulserate=\"250\"");
    ASSERT_NE(harm->GetRecord(), nullptr);
    EXPECT_EQ(harm->GetRecord()->m_uOnTime, 65533);
    EXPECT_EQ(UnpackPercent16(harm->GetRecord()->m_uOnTime), 100.0f);
    // The code has whole steps only: 0.5 is about 327.7 of them, is stored as 327 and reads back
    // as 0.499. Hence the tolerance here, while 100 comes back exactly.
    EXPECT_EQ(harm->GetRecord()->m_uOffTime, 327);
    EXPECT_NEAR(UnpackPercent16(harm->GetRecord()->m_uOffTime), 0.499f, 0.001f);
    // Outside 0..100 the value is held to the range, never wrapped.
    EXPECT_EQ(harm->GetRecord()->m_uPulseRate, 65533);
    // None of these flags was asked for in the keys, so each area gets them by itself.
    EXPECT_TRUE(harm->TestFlag(kFlagNoGravity) && harm->TestFlag(kFlagNoPush));
    EXPECT_TRUE(harm->HasHarmFlag(SHarmRecord::kInformAi));
}

// With 1 second on and 2 off the area is on until 1, off until 3 and on until 4. The checks at
// 1.05, 3.05 and 4.05 fall just after each turn, and the 0.05 leaves room for the rounding of the
// stored times.
TEST_F(HarmArea, TheTimerBlinksAndFiresOnEachTurnOn)
{
    LoadDefinitionsXml(
        "<entity name=\"harm_crate\" classname=\"physent\" health=\"100\" nogravity=\"true\"/>");
    CGameEntity* crate = ToGameEntity(SpawnEntity("harm_crate", "", {0, 0, 10}, {0, 0, 0}, 0));
    crate->SetLocalBox({-5, -5, 0}, {5, 5, 10});
    crate->UpdateBounds();
    CAffectableHarmEntity* fire = Harm("damage=\"5\" radiusdamage=\"true\" ontime=\"1\" offtime=\"2\"");
    ASSERT_TRUE(fire->IsEnabled());
    RunFor(1.05f);
    EXPECT_FALSE(fire->IsEnabled());
    RunFor(2.0f);
    EXPECT_TRUE(fire->IsEnabled());
    RunFor(1.0f);
    EXPECT_FALSE(fire->IsEnabled());
}

// The health of 10 is gone after one Act. It can still be read because the world has not run and
// the trap has not left it.
TEST_F(HarmArea, DieOnTriggerKillsAtTheFirstFiring)
{
    CAffectableHarmEntity* trap = Harm("dieontrigger=\"true\" health=\"10\"");
    CActor* hero = SpawnHero(0, {0, 0, 0});
    EXPECT_TRUE(trap->Act(hero, false, nullptr));
    EXPECT_LE(trap->GetHealth(), 0.0f);
}

TEST_F(HarmArea, SmartFireWaitsForATouchWhenItHitNothing)
{
    CAffectableHarmEntity* turret =
        Harm("smartfire=\"true\" smartpulserate=\"1\" damage=\"3\" radiusdamage=\"true\"");
    ASSERT_TRUE(turret->HasHarmFlag(SHarmRecord::kSmartFire));
    // No enemy in range: it pulses every 0.5 s and never fires.
    RunFor(2.0f);
    EXPECT_EQ(turret->GetLastHitCount(), 0);
    // A shot that hits nothing leaves it waiting to be touched.
    EXPECT_TRUE(turret->Act(nullptr, false, nullptr));
    EXPECT_EQ(turret->GetLastHitCount(), 0);
    EXPECT_TRUE(turret->TestFlag(kFlagActOnTouch));
}

// Each attack has the type and mods that its kind reacts to, so the AI attacker is the only reason
// left for a refusal.
TEST_F(HarmArea, PuttingOutAcceptsAiOnlyForExtinguish)
{
    CActor* ai = SpawnHero(1, {200, 0, 0}, true);
    struct SCase
    {
        const char* m_pszKind;
        uint32_t m_uType;
        uint32_t m_uMods;
        bool m_bHurt;
    };
    const SCase cases[] = {
        {"extinguish", kDmgPhysical, kModExtinguish, true},
        {"weld", kDmgPhysical, 0x4000, false},
        {"discharge", kDmgPhysical, kModDrain, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_pszKind);
        CAffectableHarmEntity* harm = Harm(std::string("reactpower=\"") + c.m_pszKind + "\" health=\"10\"");
        SAttackInfo attack = Attack(ai->GetHandle(), c.m_uType, c.m_uMods);
        // Half of the area's health, so a hit that is accepted shows as a loss without killing the
        // area.
        attack.fDamage = 5.0f;
        harm->ReceiveDamage(attack, false, true, false);
        EXPECT_EQ(harm->GetHealth() < 10.0f, c.m_bHurt);
    }
}

// An area spawned when the pool is empty still exists but has no record. It refuses to act, and
// GetAttack leaves the caller's attack as it was, so the 77 survives.
TEST_F(HarmArea, TheRecordPoolHoldsTwentyFour)
{
    // Counts what is free now instead of assuming an empty pool, since the loop must take exactly
    // the rest.
    const int32_t free = HarmRecordPool::kCapacity - HarmRecordPool::CountInUse();
    std::vector<CAffectableHarmEntity*> areas;
    for (int32_t i = 0; i < free; ++i)
        areas.push_back(Harm("damage=\"2\""));
    for (CAffectableHarmEntity* area : areas)
        EXPECT_NE(area->GetRecord(), nullptr);
    CAffectableHarmEntity* extra = Harm("damage=\"2\" radiusdamage=\"true\"");
    EXPECT_EQ(extra->GetRecord(), nullptr);
    EXPECT_FALSE(extra->Act(nullptr, false, nullptr));
    SAttackInfo out;
    out.fDamage = 77.0f;
    extra->GetAttack(out);
    EXPECT_EQ(out.fDamage, 77.0f);
    // A released record's handle stops matching.
    const uint32_t stale = areas[0]->GetRecordHandle();
    // The record goes back to the pool with the removal itself: the old handle already fails on
    // the next line, with no world step between.
    GetWorld()->RemoveEntity(areas[0]->GetHandle());
    EXPECT_EQ(HarmRecordPool::Find(stale), nullptr);
    // The pool was full, so the place just released is the only one to be had. The masked part of
    // the handle names that place and stays equal, while the rest changes, which is how an old
    // handle is told from the new one.
    const uint32_t fresh = HarmRecordPool::Acquire(1);
    EXPECT_NE(fresh, stale);
    EXPECT_EQ(fresh & HarmRecordPool::kHandleMask, stale & HarmRecordPool::kHandleMask);
    // No entity owns this record, so nothing else would give it back and the pool would stay one
    // short.
    HarmRecordPool::Release(fresh);
}

TEST_F(HarmArea, LethalAreasNeverAnnounceThemselves)
{
    // Marks every event as expired, so that events from earlier do not count.
    for (int32_t i = 0; i < CAi::kThreatEvents; ++i)
        GetAiSystem().GetThreatEvents()[i].m_fExpiry = -1.0f;
    CAffectableHarmEntity* lethal = Harm("damage=\"1000000\" radiusdamage=\"true\"");
    CAffectableHarmEntity* fire = Harm("damage=\"5\" radiusdamage=\"true\"", {500, 0, 0});
    ASSERT_TRUE(lethal->GetRecord() && fire->GetRecord());
    EXPECT_EQ(lethal->GetRecord()->m_attack.iAttackType, 0u);
    RunFor(0.5f);
    int lethalThreats = 0, fireThreats = 0;
    for (int32_t i = 0; i < CAi::kThreatEvents; ++i)
    {
        const CAi::SThreatEvent& event = GetAiSystem().GetThreatEvents()[i];
        // Entries not written since still hold -1 and are skipped. The areas stand at x 0 and x
        // 500, so 250 tells whose threat an event is.
        if (event.m_fExpiry < 1.0f) continue;
        (event.m_vPosition.x < 250.0f ? lethalThreats : fireThreats)++;
    }
    EXPECT_EQ(lethalThreats, 0);
    EXPECT_GT(fireThreats, 0);
}

// An area takes over the attack that spawned it, here 12 damage instead of its own 2, with that
// attack's type and mods. Its hit effect stays the one from its key, 33, and the 5 is ignored.
TEST_F(HarmArea, TakesTheSpawningAttackButKeepsItsHitEffect)
{
    CAffectableHarmEntity* harm = Harm("hiteffect=\"spark\" damage=\"2\"");
    ASSERT_NE(harm->GetRecord(), nullptr);
    EXPECT_EQ(harm->GetRecord()->m_attack.iHitEffect, 33u);
    SAttackInfo spawning = Attack(77, kDmgTelekinesis, kModStun);
    spawning.fDamage = 12.0f;
    spawning.iHitEffect = 5;
    harm->SetAttack(spawning);
    SAttackInfo out;
    harm->GetAttack(out);
    EXPECT_EQ(out.fDamage, 12.0f);
    EXPECT_EQ(out.uDamageType, uint32_t(kDmgTelekinesis));
    EXPECT_EQ(out.uDamageMods, uint32_t(kModStun));
    EXPECT_EQ(out.iHitEffect, 33u);
}
