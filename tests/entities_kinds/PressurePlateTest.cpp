// Pressure plates and enable relays.
#include <cstring>

#include "KindsTestSupport.h"
#include "entities/kinds/EnableTargetEnt.h"
#include "entities/kinds/PressurePlateEnt.h"

// Checks pressure plates, which entities hold down by resting on them, and relays that enable or
// disable their targets. An entity gets onto a plate through SetSupport, which presses it at once;
// the release is seen only after the world has run with nobody left on it. Script counts and the
// toggle flag show each turn of the plate. Relays are driven by ActOn for a single target or by
// Act for their target list.
class PressurePlate : public KindsFixture
{
};

// The delay is the larger of the key and the model's animation of 1.5 seconds: 0.5 is raised to
// 1.5 and 2.0 stays. Without a model the key is taken as it is, and without either the delay is 0.
TEST_F(PressurePlate, TheInactiveDelayIsAtLeastTheAnimation)
{
    // The model has to be known before a plate is spawned, because the delay is read right after
    // the spawn.
    Scene("models/plate15", {-30, -30, 0}, {30, 30, 2}, 1.5f);
    struct SCase
    {
        const char* m_pszKeys;
        float m_fDelay;
    };
    const SCase cases[] = {
        {"model=\"plate15\" actinactivedelay=\"0.5\"", 1.5f},
        {"model=\"plate15\" actinactivedelay=\"2.0\"", 2.0f},
        {"actinactivedelay=\"0.5\"", 0.5f},
        {"", 0.0f},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_pszKeys);
        CPressurePlateEntity* plate = Spawn<CPressurePlateEntity>("pressureplateent", c.m_pszKeys);
        ASSERT_NE(plate, nullptr);
        EXPECT_FLOAT_EQ(plate->GetInactiveDelay(), c.m_fDelay);
        EXPECT_TRUE(plate->TestFlag(kFlagToggleOnAct));
    }
}

TEST_F(PressurePlate, StaysPressedUntilTheLastEntityLeaves)
{
    LoadDefinitionsXml("<entity name=\"gate_b\" classname=\"actionent\" actscript=\"gate()\"/>");
    ASSERT_NE(SpawnEntity("gate_b", "gate_b", {500, 0, 0}, {0, 0, 0}, 0), nullptr);
    CPressurePlateEntity* plate = Spawn<CPressurePlateEntity>(
        "pressureplateent", "actscript=\"press()\" deactscript=\"release()\" deacttargets=\"gate_b\"");
    CGameEntity* a = SpawnWith("");
    CGameEntity* b = SpawnWith("");
    // Read before anything presses the plate, so the test compares with the real starting state
    // instead of assuming one.
    const bool startToggle = plate->TestFlag(kFlagToggleState);
    a->SetSupport(plate->GetHandle());
    b->SetSupport(plate->GetHandle());
    EXPECT_TRUE(plate->IsPressed());
    EXPECT_EQ(plate->GetPresser(), a->GetHandle());
    // Two entities are on the plate but the script ran once: only the first presses it, the second
    // just adds its weight.
    EXPECT_EQ(m_script.Count("press()"), 1);
    EXPECT_NE(plate->TestFlag(kFlagToggleState), startToggle);

    // When the first entity leaves, the plate passes the role of presser to the one still there.
    // It stays pressed and runs no release script.
    a->SetSupport(0);
    RunFor(1.0f);
    EXPECT_TRUE(plate->IsPressed());
    EXPECT_EQ(plate->GetPresser(), b->GetHandle());
    b->SetSupport(0);
    RunFor(1.0f);
    EXPECT_FALSE(plate->IsPressed());
    EXPECT_EQ(m_script.Count("release()"), 1);
    // The release also acts on the deactivation target, which is found by its name and answers
    // with its own script.
    EXPECT_EQ(m_script.Count("gate()"), 1);
    EXPECT_EQ(plate->TestFlag(kFlagToggleState), startToggle);
    // The think after the release presses it again at once when something lies there.
    a->SetSupport(plate->GetHandle());
    EXPECT_TRUE(plate->IsPressed());
}

// Nobody is on the plate for 2 seconds, twice the time that was enough for a release above. A
// disabled plate does not notice and stays pressed.
TEST_F(PressurePlate, ADisabledPlateKeepsItsState)
{
    CPressurePlateEntity* plate =
        Spawn<CPressurePlateEntity>("pressureplateent", "actscript=\"press()\" deactscript=\"release()\"");
    CGameEntity* a = SpawnWith("");
    a->SetSupport(plate->GetHandle());
    plate->Disable();
    a->SetSupport(0);
    RunFor(2.0f);
    EXPECT_TRUE(plate->IsPressed());
    EXPECT_EQ(m_script.Count("release()"), 0);
}

TEST_F(PressurePlate, EnableRelayAsATable)
{
    struct SCase
    {
        const char* m_pszKeys;
        bool m_bEnabled;
    };
    // With toggleonact the toggle state can reverse the enable key: while it is on, true disables
    // and false enables, and while it is off the key holds as written.
    const SCase cases[] = {
        {"", true},
        {"enable=\"false\"", false},
        {"toggleonact=\"true\" togglestarton=\"true\"", false},
        {"toggleonact=\"true\" togglestarton=\"true\" enable=\"false\"", true},
        {"toggleonact=\"true\" togglestarton=\"false\" enable=\"false\"", false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_pszKeys);
        CEnableEntity* relay = Spawn<CEnableEntity>("enabletargetent", c.m_pszKeys);
        // The target starts in the opposite state, so a relay that did nothing would fail every
        // row.
        CGameEntity* target = SpawnWith(c.m_bEnabled ? "startenabled=\"false\"" : "");
        ASSERT_NE(relay, nullptr);
        relay->ActOn(target, nullptr);
        EXPECT_EQ(target->IsEnabled(), c.m_bEnabled);
    }
    // Acting through the target list: with "toggleonact" (toggled at the start) every second act enables
    // them.
    LoadDefinitionsXml("<entity name=\"lamp_c\" classname=\"gameent\"/>");
    CGameEntity* lamp = ToGameEntity(SpawnEntity("lamp_c", "lamp_c", {0, 0, 0}, {0, 0, 0}, 0));
    CEnableEntity* relay = Spawn<CEnableEntity>(
        "enabletargetent", "enable=\"false\" toggleonact=\"true\" acttargets=\"lamp_c\"");
    // By the table above, an enable key of false disables with the toggle off and enables with it
    // on. The sequence false, true, false therefore shows that the toggle changes with each act.
    const bool expected[] = {false, true, false};
    for (bool e : expected)
    {
        relay->Act(nullptr, false, nullptr);
        EXPECT_EQ(lamp->IsEnabled(), e);
    }
    // A target that is no action entity is left alone.
    CProbeEntity* probe = MakeProbe("probe_c");
    // Held as a copy, not a reference, so that the comparison sees the flags from before the act.
    const SEntityFlags before = probe->GetFlags();
    relay->ActOn(probe, nullptr);
    EXPECT_EQ(std::memcmp(&before, &probe->GetFlags(), sizeof(before)), 0);
}
