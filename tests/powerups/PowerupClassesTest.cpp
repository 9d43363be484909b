// The definition classes read from data: the event table of "callevents", the gate of
// "requirements", the keys of "remove_on_events", the secondaries and their inheritance,
// the sound table and the time bomb's keys.
#include <string>

#include "PowerupTestSupport.h"
#include "combat/AttackInfo.h"
#include "powerups/EventPowerups.h"
#include "powerups/RequirementPowerups.h"
#include "powerups/SecondaryPowerups.h"
#include "powerups/SoundPowerup.h"

using namespace poweruptest;

namespace
{
// Takes the handle itself. Other handles to the same definition, or to a secondary it owns, read
// as invalid afterwards, which the secondary test uses to see who was released.
void Release(TPowerupRef& definition)
{
    GetPowerupAllocation().ReleasePowerupDef(definition);
}
} // namespace

TEST(CallEventsPowerup, FunctionEventChildrenFillTheTriggerTable)
{
    // The first five children are meant to leave no entry: tags "0", "-4" and "seven", the unknown
    // function "wobble", and a child with no function. The other five fill four entries, because
    // "hurt" appears twice.
    TPowerupRef definition = MakeDefinition("tag_name=\"calls\"", R"(
        <FunctionEvent function="activate" triggertag="0"/>
        <FunctionEvent function="death" triggertag="-4"/>
        <FunctionEvent function="think" triggertag="seven"/>
        <FunctionEvent function="wobble" triggertag="3"/>
        <FunctionEvent triggertag="3"/>
        <FunctionEvent function="CHAIN" triggertag="9"/>
        <FunctionEvent function="change_weapon" triggertag="10"/>
        <FunctionEvent function="hurt" triggertag="5" sponsor="true" thirdparty="true"/>
        <FunctionEvent function="hurt" triggertag="6" sponsor="yes"/>
        <FunctionEvent function="touch" triggertag="300" thirdparty="TRUE"/>)",
                                            "callevents");
    ASSERT_TRUE(definition.IsValid());
    CPUTriggerEvents* calls = PowerupCast<CPUTriggerEvents>(*definition.Get());
    ASSERT_NE(calls, nullptr);
    // A cast to a class the definition does not have gives null, so PowerupCast serves as a class
    // check throughout these tests.
    EXPECT_EQ(PowerupCast<CPUTimeBomb>(*definition.Get()), nullptr);
    // Tags of 0, below 0 or not a number, unknown names and a missing name set nothing
    // (trigger 2 is on by default for the removal on death).
    const uint32_t mask = calls->GetTriggerMask();
    for (int32_t trigger : {kPowerupActivate, kPowerupDeath, kPowerupThink, kPowerupAttemptHit})
    {
        // Death is left out of the mask check because its bit is on anyway; its tag still has to
        // be 0, which shows that "-4" was not stored.
        if (trigger != kPowerupDeath)
        {
            EXPECT_FALSE(mask >> trigger & 1u) << trigger;
        }
        EXPECT_EQ(calls->GetEntry(trigger).uTag, 0) << trigger;
    }
    // The function was written "CHAIN", so names are matched without regard to case.
    EXPECT_TRUE(mask >> kPowerupChain & 1u);
    EXPECT_TRUE(mask >> kPowerupChangeWeapon & 1u);
    EXPECT_EQ(calls->GetEntry(kPowerupChain).uTag, 9);
    // The later child of one trigger wins; an absent flag keeps what the earlier set.
    const CPUTriggerEvents::SEntry& hurt = calls->GetEntry(kPowerupHurt);
    EXPECT_EQ(hurt.uTag, 6);
    EXPECT_EQ(hurt.uTrigger, kPowerupHurt);
    EXPECT_FALSE(hurt.bSponsor);
    EXPECT_TRUE(hurt.bThirdParty);
    // The tag keeps 8 bits.
    EXPECT_EQ(calls->GetEntry(kPowerupTouch).uTag, 300 & 0xFF);
    EXPECT_TRUE(calls->GetEntry(kPowerupTouch).bThirdParty);

    // An heir takes the table and the trigger bits.
    TPowerupRef heir = MakeDefinition("tag_name=\"heir\"", "", "callevents");
    heir.Get()->CopyFrom(*definition.Get());
    EXPECT_EQ(PowerupCast<CPUTriggerEvents>(*heir.Get())->GetEntry(kPowerupHurt).uTag, 6);
    EXPECT_TRUE(heir.Get()->GetTriggerMask() >> kPowerupChain & 1u);
    Release(heir);
    Release(definition);
}

TEST(RequirementPowerups, ABlockWithoutRequirementsFailsToLoad)
{
    // Goes through the full reader, so the definitions are looked up by tag name. The first two
    // blocks have no "require" child and are not to be found afterwards; the third shows that a
    // failed block does not stop the ones behind it.
    ReadPowerups(R"(<powerups>
        <powerup tag_name="gate_empty" class="requirements"/>
        <powerup tag_name="mark_empty" class="remove_on_events" OnDamageType="dmg_fire"/>
        <powerup tag_name="gate_level" class="requirements"><require cat="level" level="2"/></powerup>
      </powerups>)");
    CPowerupAllocation& manager = GetPowerupAllocation();
    EXPECT_FALSE(manager.FindPowerupDef("gate_empty").IsValid());
    EXPECT_FALSE(manager.FindPowerupDef("mark_empty").IsValid());
    TPowerupRef gate = manager.FindPowerupDef("gate_level");
    ASSERT_TRUE(gate.IsValid());
    CPUWeaponRequire* require = PowerupCast<CPUWeaponRequire>(*gate.Get());
    ASSERT_NE(require, nullptr);
    EXPECT_EQ(require->GetRequirements().GetCount(), 1);
    // The block names no trigger, so the class itself asks to be called on activation and on a
    // weapon change.
    EXPECT_TRUE(gate.Get()->IsTriggerEnabled(kPowerupActivate));
    EXPECT_TRUE(gate.Get()->IsTriggerEnabled(kPowerupChangeWeapon));
    // No live actor: refused.
    EXPECT_FALSE(gate.Get()->CanApplyTo(0));
    EXPECT_FALSE(gate.Get()->CanApplyTo(kNoneEntityHandle));

    // A copy takes its own requirement entries.
    TPowerupRef heir = MakeDefinition("", "<require cat=\"level\" level=\"1\"/><require cat=\"level\" level=\"3\"/>",
                                      "requirements");
    heir.Get()->CopyFrom(*gate.Get());
    EXPECT_EQ(PowerupCast<CPUWeaponRequire>(*heir.Get())->GetRequirements().GetCount(), 1);
    Release(heir);
    // Drops what ReadPowerups registered, so that the tags do not remain for a later test. The
    // handle "gate" must not be used after this.
    manager.ClearPowerupDefs();
}

TEST(RequirementPowerups, RemoveOnEventsKeys)
{
    struct SCase
    {
        // One row holds the attributes and then what the getters should give: three masks, the
        // flag bits, and whether the think trigger is on.
        const char* m_pszAttributes;
        uint32_t m_uDamageTypes, m_uAttackTypes, m_uDamageMods;
        uint8_t m_uFlags;
        bool m_bThink;
    };
    // Keys are matched by their beginning, so "OnDamageType2" or "OnAttackType_b" adds to the same
    // mask: fire and energy together give 0x8000 + 0x10000 = 0x18000. One damage mod value may
    // list several names, here bits 4 and 5, or 0x30. Unknown names still set a bit: 128 for a
    // damage type and bit 0 for an attack type. "yes" does not count as true, so "spawn_goodies"
    // adds no flag.
    const SCase cases[] = {
        {"OnDamageType=\"dmg_fire\" OnDamageType2=\"dmg_energy\"", 0x18000, 0, 0, 0, false},
        {"ondamagetypeX=\"no_such_type\"", 128, 0, 0, 0, false},
        {"OnAttackType=\"direct\"", 0, 1u << 31, 0, 0, false},
        {"OnAttackType=\"blast\" OnAttackType_b=\"nonsense\"", 0, (1u << 3) | 1u, 0, 0, false},
        {"OnDamageMod=\"dmgmod_popup dmgmod_trip\"", 0, 0, 0x30, 0, false},
        {"no_remove=\"true\" instant_death=\"TRUE\" spawn_goodies=\"yes\"", 0, 0, 0,
         CPURemoveOnEvents::kNoRemove | CPURemoveOnEvents::kInstantDeath, false},
        {"OnCombatNode=\"RandomFinisher\"", 0, 0, 0, CPURemoveOnEvents::kRandomFinisher, false},
        {"On_vorkan_end=\"true\"", 0, 0, 0, CPURemoveOnEvents::kEndOfTeamSpecial, true},
        {"On_flying_end=\"true\"", 0, 0, 0, CPURemoveOnEvents::kEndOfFlight, true},
        {"On_flying_end=\"false\"", 0, 0, 0, 0, false},
    };
    for (const SCase& c : cases)
    {
        // The "require" child has to be there, or the block would fail to load as in the test
        // above.
        TPowerupRef definition =
            MakeDefinition(c.m_pszAttributes, "<require cat=\"level\" level=\"1\"/>", "remove_on_events");
        ASSERT_TRUE(definition.IsValid());
        CPURemoveOnEvents* mark = PowerupCast<CPURemoveOnEvents>(*definition.Get());
        ASSERT_NE(mark, nullptr);
        EXPECT_NE(PowerupCast<CPUWeaponRequire>(*definition.Get()), nullptr) << "derived from the gate";
        EXPECT_EQ(mark->GetDamageTypeMask(), c.m_uDamageTypes) << c.m_pszAttributes;
        EXPECT_EQ(mark->GetAttackTypeMask(), c.m_uAttackTypes) << c.m_pszAttributes;
        EXPECT_EQ(mark->GetDamageModMask(), c.m_uDamageMods) << c.m_pszAttributes;
        EXPECT_EQ(mark->GetFlags(), c.m_uFlags) << c.m_pszAttributes;
        // Think is expected in the rows that wait for the end of a flight or a team special, and
        // there only when the value is true: "false" leaves both the flag and the trigger off.
        EXPECT_EQ(mark->IsTriggerEnabled(kPowerupThink), c.m_bThink) << c.m_pszAttributes;
        // Holds for every row, whatever its keys, so the class sets this trigger itself.
        EXPECT_TRUE(mark->IsTriggerEnabled(kPowerupHurtAttempt));
        Release(definition);
    }
    // A direct-type hit matches "direct" through bit 31 (no carrier needed).
    TPowerupRef direct = MakeDefinition("OnAttackType=\"direct\"", "<require cat=\"level\" level=\"1\"/>",
                                        "remove_on_events");
    SAttackInfo hit;
    hit.iAttackType = 0;
    EXPECT_TRUE(PowerupCast<CPURemoveOnEvents>(*direct.Get())->Matches(nullptr, hit));
    // The mask holds bit 31 alone, so a hit of type 1 finds nothing to match.
    hit.iAttackType = 1;
    EXPECT_FALSE(PowerupCast<CPURemoveOnEvents>(*direct.Get())->Matches(nullptr, hit));
    Release(direct);
}

TEST(SecondaryPowerups, OnlyTheFirstChildIsReadAndEveryHeirOwnsItsSecondary)
{
    TPowerupDefPool* pool = GetPowerupDefPool();
    const int32_t before = Used(pool);
    // Both classes hold a secondary under the same rules, so one body checks them in turn, and the
    // pool must be back at its starting count after each round.
    for (const char* keyword : {"vulnerable_while_attacking", "weapon_powerup"})
    {
        SCOPED_TRACE(keyword);
        // Two nested definitions are offered and the first is taken. The pool count proves that
        // the second was not even kept aside: the owner and one secondary make before + 2.
        TPowerupRef owner = MakeDefinition("tag_name=\"owner\" detachnode=\"attack2\"", R"(
            <powerup tag_name="first_secondary" class="sound" sound_think="hum" life="2"/>
            <powerup tag_name="second_secondary" life="9"/>)",
                                           keyword);
        ASSERT_TRUE(owner.IsValid());
        TPowerupRef secondary = owner.Get()->GetSecondaryPowerup();
        ASSERT_TRUE(secondary.IsValid());
        EXPECT_STREQ(secondary.Get()->GetName()->c_str(), "first_secondary");
        EXPECT_STREQ(secondary.Get()->GetClassName()->c_str(), "sound");
        EXPECT_EQ(Used(pool), before + 2);

        // The heir gets a fresh secondary of the same class, filled from the source's.
        TPowerupRef heir = MakeDefinition("tag_name=\"heir\"", "", keyword);
        heir.Get()->CopyFrom(*owner.Get());
        TPowerupRef own = heir.Get()->GetSecondaryPowerup();
        ASSERT_TRUE(own.IsValid());
        // Two handles to one secondary would let the release of either owner take it from the
        // other.
        EXPECT_FALSE(SameRef(own, secondary));
        EXPECT_STREQ(own.Get()->GetName()->c_str(), "first_secondary");
        // The secondary is of the source's class, "sound", and not a default one, so its class
        // data has a place to go.
        EXPECT_NE(PowerupCast<CPUSound>(*own.Get()), nullptr);

        // Releasing the source leaves the heir's secondary alive, and the heir gives its
        // own back.
        Release(owner);
        EXPECT_FALSE(secondary.IsValid());
        EXPECT_TRUE(own.IsValid());
        Release(heir);
        EXPECT_FALSE(own.IsValid());
        EXPECT_EQ(Used(pool), before);
    }
}

TEST(SoundPowerup, EveryDefinitionKeepsItsNineSounds)
{
    // Each value ends in a "%" that is replaced per definition, so the same nine keys give "a1" to
    // one and "a2" to the other. "SOUND_TOUCH" in capitals also checks that the key's case does
    // not matter.
    const std::string keys = "sound_activate=\"a%\" sound_deactivate=\"d%\" sound_death=\"x%\" "
                             "sound_attempt_hit=\"t%\" sound_damage=\"g%\" sound_hurt=\"h%\" "
                             "sound_think=\"k%\" sound_trail=\"r%\" SOUND_TOUCH=\"o%\"";
    auto forDefinition = [&](char mark)
    {
        std::string text = keys;
        // Every pass replaces one "%" and searches again; it ends because the marks used are
        // digits and never "%".
        for (size_t at = text.find('%'); at != std::string::npos; at = text.find('%')) text[at] = mark;
        return text;
    };
    // Both definitions are made before either is read. If they shared one table, the first would
    // now answer with the second's names.
    TPowerupRef first = MakeDefinition(forDefinition('1'), "", "sound");
    TPowerupRef second = MakeDefinition(forDefinition('2'), "", "sound");
    CPUSound* sounds[2] = {PowerupCast<CPUSound>(*first.Get()), PowerupCast<CPUSound>(*second.Get())};
    ASSERT_NE(sounds[0], nullptr);
    ASSERT_NE(sounds[1], nullptr);
    // Runs parallel to the letters below, in the same order, so both must be changed together.
    // Index 6, for example, is trigger 7 with the letter "k", which the second definition should
    // hold as "k2".
    const int32_t triggers[] = {0, 1, 2, 3, 4, 5, 7, 8, 9};
    const char letters[] = "adxtghkro";
    for (int32_t d = 0; d < 2; ++d)
        for (int32_t i = 0; i < 9; ++i)
        {
            const CPUSound::SSoundValue* value = sounds[d]->FindSound(triggers[i]);
            ASSERT_NE(value, nullptr) << d << " " << triggers[i];
            EXPECT_EQ(std::string(value->m_szName), std::string(1, letters[i]) + char('1' + d));
        }
    // No key names trigger 6; precache sets the bits of the nine.
    EXPECT_EQ(sounds[0]->FindSound(kPowerupHurtAttempt), nullptr);
    // The triggers follow from the sounds when precache runs. 0x3BF is bits 0 to 5 and 7 to 9,
    // with bit 6 clear because no sound can be set for it.
    first.Get()->Precache(0);
    EXPECT_EQ(first.Get()->GetTriggerMask(), 0x3BFu);

    // A 40-character name keeps its first 31.
    const std::string longName(40, 'n');
    TPowerupRef named = MakeDefinition("sound_think=\"" + longName + "\"", "", "sound");
    EXPECT_EQ(std::string(PowerupCast<CPUSound>(*named.Get())->FindSound(kPowerupThink)->m_szName),
              longName.substr(0, 31));

    // An heir loses its own sounds first, then takes the source's.
    named.Get()->CopyFrom(*second.Get());
    CPUSound* heir = PowerupCast<CPUSound>(*named.Get());
    EXPECT_STREQ(heir->FindSound(kPowerupThink)->m_szName, "k2");
    EXPECT_STREQ(heir->FindSound(kPowerupTouch)->m_szName, "o2");
    // A source of another class has no sounds to give. The heir ends up empty, which shows that
    // its own are dropped whatever the source is.
    TPowerupRef plain = MakeDefinition("", "", "default");
    named.Get()->CopyFrom(*plain.Get());
    EXPECT_EQ(heir->FindSound(kPowerupThink), nullptr);

    // A released definition leaves nothing for the next one in its slot.
    Release(first);
    TPowerupRef reused = MakeDefinition("", "", "sound");
    EXPECT_EQ(PowerupCast<CPUSound>(*reused.Get())->FindSound(kPowerupActivate), nullptr);
    // The first definition was released above, so it is not in this list. Pointers are used
    // because Release takes the handle itself.
    for (TPowerupRef* d : {&second, &named, &plain, &reused}) Release(*d);
}

TEST(TimeBombPowerup, KeysAndInheritance)
{
    // The source's group differs from both the heir's and the class default, so each result below
    // can have come from one place only.
    TPowerupRef bomb = MakeDefinition("group_to_affect=\"everyone\" explosion_damage=\"5 9\" explosion_radius=\"40 60\"",
                                      "", "time_bomb");
    CPUTimeBomb* source = PowerupCast<CPUTimeBomb>(*bomb.Get());
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->GetGroupToAffect(), CPUTimeBomb::kGroupEveryone);
    for (int32_t trigger : {kPowerupActivate, kPowerupDeactivate, kPowerupHurt})
        EXPECT_TRUE(source->IsTriggerEnabled(trigger));

    // An unknown group leaves the setting; an heir keeps its own group.
    TPowerupRef heir = MakeDefinition("group_to_affect=\"non_teammates\"", "", "time_bomb");
    // "friends" is not a known group and changes nothing: the "non_teammates" set by the
    // definition is still there after this line and after the copy.
    heir.Get()->ParseKey("group_to_affect", "friends");
    heir.Get()->CopyFrom(*bomb.Get());
    EXPECT_EQ(PowerupCast<CPUTimeBomb>(*heir.Get())->GetGroupToAffect(), CPUTimeBomb::kGroupNonTeammates);
    // Without the key the group is teammates. The heir's answer therefore was neither this default
    // nor the source's "everyone".
    TPowerupRef fresh = MakeDefinition("", "", "time_bomb");
    EXPECT_EQ(PowerupCast<CPUTimeBomb>(*fresh.Get())->GetGroupToAffect(), CPUTimeBomb::kGroupTeammates);
    for (TPowerupRef* d : {&bomb, &heir, &fresh}) Release(*d);
}
