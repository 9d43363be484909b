// The keys, children and copies of the reacting, controlling and self-acting classes:
// the interaction and orbit children with their caps, the orbit's "MinTime" limits, the
// rage time reference, the trigger masks, and what each class's copy carries over.
#include <limits>
#include <string>

#include "PowerupTestSupport.h"
#include "combat/AttackInfo.h"
#include "powerups/CombatApplyPowerups.h"
#include "powerups/ControlPowerups.h"
#include "powerups/OrbitPowerup.h"
#include "powerups/RagePowerups.h"
#include "powerups/TouchPowerups.h"
#include "powerups/TriggerPowerups.h"

using namespace poweruptest;

namespace
{
// Takes the handle by reference and gives the definition back to the shared allocation. A test
// calls this for each definition it made, heirs included, because a copy made with CopyFrom is a
// definition of its own.
void Release(TPowerupRef& definition)
{
    GetPowerupAllocation().ReleasePowerupDef(definition);
}
} // namespace

TEST(ControlPowerups, InteractionKeepsThreeRecordsAndItsFlags)
{
    // "Reset_Search_OnDeath" is given as "false", yet the flags expected below hold
    // kResetSearchOnDeactivate: the word "false" does not clear that bit. "ClearToIdleOnActivate"
    // shows that "TRUE" in capitals counts as true.
    TPowerupRef definition =
        MakeDefinition("Reset_Search_OnDeath=\"false\" ClearToIdleOnActivate=\"TRUE\"", R"(
        <InteractionEvent Event="OnHurtAttemt" Interaction="style_a" NodeName="node_a" ForceKillPowerup="true"/>
        <InteractionEvent Event="OnHurtAttempt" ClearInteractionLayer="true"/>
        <InteractionEvent Event="OnWhatever" Interaction="style_c"/>
        <InteractionEvent Event="OnDamage" Interaction="style_d"/>)",
                       "interaction");
    ASSERT_TRUE(definition.IsValid());
    CPUInteraction* interaction = PowerupCast<CPUInteraction>(*definition.Get());
    ASSERT_NE(interaction, nullptr);
    // Four children are given and three are kept, in the order of the text; the "OnDamage" one
    // comes after the cap and is dropped.
    ASSERT_EQ(interaction->GetRecordCount(), 3);
    // Both spellings, "OnHurtAttemt" and "OnHurtAttempt", read as event 6, so data written either
    // way works. Dropping the odd spelling from the reader would break this record.
    EXPECT_EQ(interaction->GetRecord(0).m_iEvent, 6);
    EXPECT_EQ(interaction->GetRecord(0).m_uBits, CPUInteraction::kForceKillPowerup);
    EXPECT_STREQ(interaction->GetRecord(0).m_node.c_str(), "node_a");
    EXPECT_EQ(interaction->GetRecord(1).m_iEvent, 6);
    EXPECT_EQ(interaction->GetRecord(1).m_uBits, CPUInteraction::kClearInteractionLayer);
    // The unknown name still takes one of the three places, with event 0, which is why "OnDamage"
    // found no room.
    EXPECT_EQ(interaction->GetRecord(2).m_iEvent, 0) << "an unknown name never fires";
    EXPECT_EQ(interaction->GetFlags(),
              CPUInteraction::kClearToIdleOnActivate | CPUInteraction::kResetSearchOnDeactivate);
    // No child names most of these triggers, so the class itself switches on the whole range from
    // activate to hurt attempt.
    for (int32_t trigger = kPowerupActivate; trigger <= kPowerupHurtAttempt; ++trigger)
        EXPECT_TRUE(definition.Get()->IsTriggerEnabled(trigger)) << trigger;

    // The heir is made without keys or children, so the three records and the flags it shows
    // afterwards can come from CopyFrom alone.
    TPowerupRef heir = MakeDefinition("", "", "interaction");
    heir.Get()->CopyFrom(*definition.Get());
    CPUInteraction* copy = PowerupCast<CPUInteraction>(*heir.Get());
    EXPECT_EQ(copy->GetRecordCount(), 3);
    EXPECT_EQ(copy->GetFlags(), interaction->GetFlags());
    Release(heir);
    Release(definition);
}

TEST(ControlPowerups, OrbitReadsSixSpawnChildrenAndBoundsItsKeys)
{
    // Seven spawn children stand around one "Other" element. "Other" is skipped without using a
    // place, and the seventh spawn child, event 8, falls to the cap of six. "NumEventsToCall" is 3
    // here, so that key does not limit how many children are read.
    TPowerupRef definition = MakeDefinition("Range=\"250.7\" MinTime=\"-3\" NumEventsToCall=\"3\"", R"(
        <SpawnProjectileAndOrbit Event="4"/><SpawnProjectileAndOrbit/><SpawnProjectileAndOrbit Event="300"/>
        <Other Event="9"/>
        <SpawnProjectileAndOrbit Event="5"/><SpawnProjectileAndOrbit Event="6"/><SpawnProjectileAndOrbit Event="7"/>
        <SpawnProjectileAndOrbit Event="8"/>)",
                                            "orbiting_projectiles");
    ASSERT_TRUE(definition.IsValid());
    CPUOrbitingProjectiles* orbit = PowerupCast<CPUOrbitingProjectiles>(*definition.Get());
    ASSERT_NE(orbit, nullptr);
    ASSERT_EQ(orbit->GetSpawnEventCount(), 6);
    // A missing "Event" reads as 0, and the number keeps its low 8 bits: 300 becomes 300 - 256 =
    // 44.
    const uint8_t expected[] = {4, 0, uint8_t(300), 5, 6, 7};
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(orbit->GetSpawnEvent(i), expected[i]) << i;
    // The range loses its fraction, 250.7 to 250, although it is handed out as a float.
    EXPECT_FLOAT_EQ(orbit->GetRange(), 250.0f);
    // The "-3" of the definition is raised to the lower limit, 0.
    EXPECT_FLOAT_EQ(orbit->GetMinTime(), 0.0f);
    // 1e300 is far beyond what a float can hold, so the key stops at the largest float instead of
    // turning into infinity.
    orbit->ParseKey("MinTime", "1e300");
    EXPECT_FLOAT_EQ(orbit->GetMinTime(), std::numeric_limits<float>::max());
    // Sets an ordinary time before the copy, so that the heir's 0.5 differs from both limits
    // tested above.
    orbit->ParseKey("MinTime", "0.5");

    // A copy takes the range, time and count and the spawn children too: without them a
    // move's copy of a shared orbit would fire nothing.
    TPowerupRef heir = MakeDefinition("", "", "orbiting_projectiles");
    heir.Get()->CopyFrom(*definition.Get());
    CPUOrbitingProjectiles* copy = PowerupCast<CPUOrbitingProjectiles>(*heir.Get());
    EXPECT_FLOAT_EQ(copy->GetRange(), 250.0f);
    EXPECT_FLOAT_EQ(copy->GetMinTime(), 0.5f);
    ASSERT_EQ(copy->GetSpawnEventCount(), 6);
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(copy->GetSpawnEvent(i), expected[i]) << i;
    Release(heir);
    Release(definition);
}

TEST(ControlPowerups, CopiesCarryWhatEachClassNames)
{
    // The threshold's copy drops "stun"; apply-in-combat's keeps its initial delay its own.
    TPowerupRef threshold =
        MakeDefinition("health=\"0.25\" stun=\"no\" combat_node=\"rage\"", "", "health_trigger");
    // PowerupCast gives null when the definition is of another class, so this also proves that the
    // keyword "health_trigger" made the right one.
    CPUHealthTrigger* source = PowerupCast<CPUHealthTrigger>(*threshold.Get());
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(source->Stuns()) << "any value sets it";
    // The heir has no "stun" key of its own. Its flag would turn true if the copy carried the
    // source's over, which the check below rules out.
    TPowerupRef heir = MakeDefinition("", "", "health_trigger");
    heir.Get()->CopyFrom(*threshold.Get());
    CPUHealthTrigger* copy = PowerupCast<CPUHealthTrigger>(*heir.Get());
    EXPECT_FLOAT_EQ(copy->GetThreshold(), 0.25f);
    EXPECT_FALSE(copy->Stuns());
    Release(heir);
    Release(threshold);

    TPowerupRef rage =
        MakeDefinition("RageTime=\"7\" ragenode=\"roar\" ragetag=\"259\"", "", "berserker_rage");
    CPUBerserkerRage* berserker = PowerupCast<CPUBerserkerRage>(*rage.Get());
    ASSERT_NE(berserker, nullptr);
    EXPECT_EQ(berserker->GetRageTime(), 7);
    // No key in this definition names a trigger; the class switches these four on by itself.
    for (int32_t trigger : {kPowerupActivate, kPowerupDamage, kPowerupThink, kPowerupDeath})
        EXPECT_TRUE(rage.Get()->IsTriggerEnabled(trigger)) << trigger;
    Release(rage);

    TPowerupRef touch = MakeDefinition("", "", "touch_damage");
    CPUTouchDamage* spikes = PowerupCast<CPUTouchDamage>(*touch.Get());
    ASSERT_NE(spikes, nullptr);
    // With no keys given at all, this is the damage type the class starts with.
    EXPECT_EQ(spikes->GetDamageType(), uint32_t(kDmgDirect));
    EXPECT_TRUE(touch.Get()->IsTriggerEnabled(kPowerupTouch));
    Release(touch);

    TPowerupRef suspend =
        MakeDefinition("minsuspendtime=\"1.5\" combatnode=\"hang\" endvictimtag=\"12\"", "", "suspend");
    TPowerupRef suspendHeir = MakeDefinition("", "", "suspend");
    // The heir starts empty, so the time, the node name and the tag below all arrive through this
    // call.
    suspendHeir.Get()->CopyFrom(*suspend.Get());
    CPUSuspend* hang = PowerupCast<CPUSuspend>(*suspendHeir.Get());
    ASSERT_NE(hang, nullptr);
    EXPECT_FLOAT_EQ(hang->GetMinSuspendTime(), 1.5f);
    EXPECT_STREQ(hang->GetCombatNodeName().c_str(), "hang");
    EXPECT_EQ(hang->GetEndVictimTag(), 12);
    Release(suspendHeir);
    Release(suspend);
}
