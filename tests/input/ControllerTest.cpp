// The gamepad: thresholds and inversion, masks over successive updates, suppression,
// injected presses, rumble bookkeeping, indexes out of range, and the Steam words.
#include "input/Controller.h"

#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include "core/Clock.h"
#include "input/InputFixture.h"
#include "online/platform/SteamWrapper.h"

namespace
{
using Gap::Display::igInputDevice;

constexpr int32_t kSignalA = 5, kSignalLeftStickX = 12, kSignalRightTrigger = 11;

TEST_F(InputTest, PadThresholdsAndInversion)
{
    // Two signals feed one inverted action: the sum is tested, then negated once.
    CController custom(0);
    const int32_t both[2] = {0, 1};
    custom.SetActionInputs(6, both, 2, 0.15f, true);
    const struct
    {
        int32_t m_iAction, m_iSignal;
        float m_fValue;
        bool m_bSet;
    } kCases[] = {
        {0, kSignalLeftStickX, 0.5f, false},    {0, kSignalLeftStickX, 0.51f, true},
        {0, kSignalLeftStickX, -0.51f, true},   {0, kSignalLeftStickX, -0.5f, false},
        {7, kSignalRightTrigger, 0.15f, false}, {7, kSignalRightTrigger, 0.16f, true},
    };
    for (const auto& c : kCases)
    {
        igInputDevice* pad = Pad(0);
        pad->setCurrentSignals(nullptr, 0);
        pad->setSignal(c.m_iSignal, c.m_fValue);
        Frame();
        IController* controller = GetInput().GetController(0);
        EXPECT_EQ(controller->IsActionDown(c.m_iAction), c.m_bSet) << c.m_iAction << " at " << c.m_fValue;
        EXPECT_FLOAT_EQ(controller->GetAxis(c.m_iAction), c.m_fValue);
    }
    Pad(1)->setSignal(0, 0.1f);
    Pad(1)->setSignal(1, 0.1f);
    uint32_t mask = 0;
    float axes[IController::kAxes] = {};
    custom.Compute(Pad(1), mask, axes);
    EXPECT_FLOAT_EQ(axes[6], -0.2f);
    EXPECT_TRUE(mask & (1u << 6)); // 0.2 passes the threshold before the sign changes
}

TEST_F(InputTest, MasksOverSuccessiveUpdates)
{
    CInput& input = GetInput();
    IController* pad = input.GetController(0);
    Pad(0)->setSignal(kSignalA, 1.0f);
    Frame();
    EXPECT_TRUE(pad->WasActionPressed(4));
    Frame();
    EXPECT_TRUE(pad->IsActionDown(4));
    EXPECT_FALSE(pad->WasActionPressed(4)); // held
    Pad(0)->setSignal(kSignalA, 0.0f);
    Frame();
    EXPECT_TRUE(pad->WasActionReleased(4));

    // A latch hides a press still held.
    Pad(0)->setSignal(kSignalA, 1.0f);
    Frame();
    input.LatchActions(-1);
    EXPECT_TRUE(pad->IsActionDown(4));
    EXPECT_FALSE(pad->WasActionPressed(4));
    // An injected press reads as fresh though the button is held.
    pad->InjectPress(1u << 4);
    EXPECT_TRUE(pad->WasActionPressed(4));

    // A non-primary pad with suppression bit 4 never reports ATTACK pressed.
    input.SetAllControllersValue(1u << 4);
    Pad(1)->setSignal(kSignalA, 1.0f);
    Frame();
    IController* second = input.GetController(1);
    EXPECT_TRUE(second->IsActionDown(4));
    EXPECT_FALSE(second->WasActionPressed(4));
    EXPECT_EQ(second->GetPressedMask() & (1u << 4), 0u);
    input.SetPrimaryController(1);
    EXPECT_TRUE(second->WasActionPressed(4));

    // Clearing every action keeps bits 30 and 31.
    pad->SetAction(31, true);
    pad->SetAction(30, true);
    pad->SetAllActions(false);
    EXPECT_EQ(pad->GetActionMask(), 0xC0000000u);
}

// A reset while a button is down: the button reads held and never pressed again until a
// frame sees it up; a release and a new press after it read as usual. Values set from the
// network queue are not held back.
TEST_F(InputTest, AButtonHeldThroughAResetIsNotPressedAgain)
{
    CInput& input = GetInput();
    IController* pad = input.GetController(0);
    Pad(0)->setSignal(kSignalA, 1.0f);
    Frame();
    ASSERT_TRUE(pad->WasActionPressed(4));
    input.ResetControllers();
    EXPECT_FALSE(pad->IsActionDown(4));
    for (int i = 0; i < 3; ++i)
    {
        Frame();
        EXPECT_TRUE(pad->IsActionDown(4)) << i;
        EXPECT_FALSE(pad->WasActionPressed(4)) << "held through the reset, frame " << i;
    }
    // Two resets in a row while it stays down change nothing.
    input.ResetControllers();
    input.ResetControllers();
    Frame();
    EXPECT_FALSE(pad->WasActionPressed(4));
    Pad(0)->setSignal(kSignalA, 0.0f);
    Frame();
    EXPECT_TRUE(pad->WasActionReleased(4));
    Pad(0)->setSignal(kSignalA, 1.0f);
    Frame();
    EXPECT_TRUE(pad->WasActionPressed(4)) << "a new press after the release";

    // Released in the very frame after the reset, pressed again the next: a new press.
    input.ResetControllers();
    Pad(0)->setSignal(kSignalA, 0.0f);
    Frame();
    EXPECT_FALSE(pad->WasActionPressed(4));
    Pad(0)->setSignal(kSignalA, 1.0f);
    Frame();
    EXPECT_TRUE(pad->WasActionPressed(4));
    Pad(0)->setSignal(kSignalA, 0.0f);
    Frame();

    // Values set from outside after a reset are the owner's state: their press stands.
    input.ResetControllers();
    input.SetPlayerInput(0, 1u << 4, nullptr);
    EXPECT_TRUE(pad->WasActionPressed(4));
    input.SetPlayerInput(0, 0, nullptr);

    // In an online game the pad shows the queue's values, which lag behind the device: a
    // reset then (the session's end) holds what the device read too, so the poll after it
    // does not take the button still down as a new press.
    float axes[IController::kAxes] = {};
    uint32_t read = 0;
    Pad(0)->setSignal(kSignalA, 1.0f);
    ASSERT_TRUE(input.GetPlayerInput(0, read, axes));
    ASSERT_TRUE(read & (1u << 4));
    input.SetPlayerInput(0, 0, nullptr);
    input.ResetControllers();
    Frame();
    EXPECT_TRUE(pad->IsActionDown(4));
    EXPECT_FALSE(pad->WasActionPressed(4));
    Pad(0)->setSignal(kSignalA, 0.0f);
    Frame();
}

TEST_F(InputTest, AnAbsentDeviceReadsIdleAndKeepsTheTimer)
{
    Pad(2)->setSignal(kSignalA, 1.0f);
    Frame();
    IController* pad = GetInput().GetController(2);
    const float seen = pad->GetTimerValue();
    ASSERT_TRUE(pad->IsActionDown(4));
    Gap::Display::igGetNullInputBackend().setPadConnected(2, false);
    Frame();
    EXPECT_EQ(pad->GetActionMask(), 0u);
    EXPECT_EQ(pad->GetAxis(4), 0.0f);
    EXPECT_EQ(pad->GetTimerValue(), seen);
    EXPECT_FALSE(GetInput().IsDevicePresent(2));
}

TEST_F(InputTest, RumbleIsBookkeepingWithinItsLimits)
{
    CInput& input = GetInput();
    CController* pad = input.GetGamepad(0);
    input.Rumble(0, 0, 1.0f, 1.0f); // no input yet: not armed
    EXPECT_FALSE(pad->IsMotorRunning(0));
    Pad(0)->setSignal(kSignalA, 1.0f);
    Frame();
    input.Rumble(0, 0, 0.05f, 1.0f); // too weak
    EXPECT_FALSE(pad->IsMotorRunning(0));
    const float now = GetClock().GetSeconds(true);
    input.Rumble(0, 1, 0.5f, 10.0f);
    EXPECT_TRUE(pad->IsMotorRunning(1));
    EXPECT_NEAR(pad->GetMotorEndTime(1) - now, 3.0f, 0.05f);
    input.StopRumble(0);
    input.Rumble(0, 0, 1.0f, 1.0f);
    EXPECT_FALSE(pad->IsMotorRunning(0));
    input.SetRumbleEnabled(false);
    Frame(); // input again re-arms, but rumble is off
    input.Rumble(0, 0, 1.0f, 1.0f);
    EXPECT_FALSE(pad->IsMotorRunning(0));
}

TEST_F(InputTest, IndexesOutOfRangeAreTheNoneCase)
{
    CInput& input = GetInput();
    IController* pad = input.GetController(0);
    const uint32_t before = pad->GetActionMask();
    for (int32_t bad : {-1, 32, 1000, -100000})
    {
        pad->SetAction(bad, true);
        EXPECT_FALSE(pad->IsActionDown(bad));
        EXPECT_FALSE(pad->WasActionPressed(bad));
        EXPECT_EQ(pad->GetAxis(bad), 0.0f);
        pad->SetAxis(bad, 5.0f);
        EXPECT_EQ(pad->GetActionIcon(bad), 0u);
        EXPECT_EQ(input.GetControllerIndex(bad), -1);
        EXPECT_FALSE(input.IsPlayerControllerActive(bad));
        EXPECT_EQ(input.GetController(bad), pad); // gamepad 0
        input.SetPlayerInput(bad, 0xFFu, nullptr);
        input.StopRumble(bad);
        input.Rumble(bad, 0, 1.0f, 1.0f);
        input.QueueActionPress(bad);
        input.SetCursorKind(bad);
    }
    EXPECT_EQ(pad->GetActionMask(), before);
    EXPECT_EQ(input.GetQueuedPresses(), 0u);
    EXPECT_EQ(input.SetPrimaryController(9), -1);
    EXPECT_EQ(input.SetSecondaryController(-7), -1);
}

TEST_F(InputTest, EachSteamControllerCarriesItsOwnWord)
{
    Gap::Display::igNullInputBackend& backend = Gap::Display::igGetNullInputBackend();
    backend.setPadKind(1, CInput::kSteamPadKind);
    backend.setPadKind(3, CInput::kSteamPadKind);
    GetInput().Initialize();
    ASSERT_TRUE(GetSteamWrapper().Init());
    SteamNullController_SetCount(2);
    SteamNullController_SetDigital(0, 3, true);  // bit 0
    SteamNullController_SetDigital(1, 14, true); // bit 11
    SteamNullController_SetAnalog(1, 1, 0.25f, -0.5f);
    GetSteamWrapper().RunCallbacks(); // the frame's platform step takes the connected controllers
    Frame();
    EXPECT_EQ(Pad(1)->_steamDigitalInputs, 1u << 0);
    EXPECT_EQ(Pad(3)->_steamDigitalInputs, 1u << 11);
    EXPECT_EQ(Pad(0)->_steamDigitalInputs, 0u);
    EXPECT_EQ(Pad(3)->_steamAnalogInput[2], 0.25f);
    EXPECT_EQ(Pad(3)->_steamAnalogInput[3], -0.5f);
    EXPECT_EQ(Pad(1)->_steamAnalogInput[2], 0.0f);
    GetSteamWrapper().Shutdown();
}

TEST_F(InputTest, OtherPlatformsGiveAPadWithoutInputs)
{
    CController pad(0);
    pad.LoadMapping("ps9");
    Pad(0)->setSignal(kSignalA, 1.0f);
    pad.UpdateFromDevice(Pad(0));
    EXPECT_EQ(pad.GetActionMask(), 0u);
    EXPECT_EQ(pad.GetInputCount(4), 0);
    pad.LoadMapping("WIN");
    EXPECT_EQ(pad.GetInputCount(4), 1);
    EXPECT_EQ(pad.GetActionIcon(4), 0u); // "A" is the first button
    EXPECT_EQ(pad.GetActionIcon(8), 2u); // "X"
    pad.UpdateFromDevice(Pad(0));
    EXPECT_TRUE(pad.IsActionDown(4));
}
} // namespace

// A pad polled again and again keeps its last computed mask and axes while its device's
// signals and its mapping stay; each poll must still read as a fresh computation over
// the same signals would, with the edges and the previous mask moving on every poll.
TEST_F(InputTest, PollsWithoutChangesMatchAFreshComputation)
{
    struct SMapping
    {
        int32_t m_iAction;
        int32_t m_aiSignals[CController::kMaxInputs];
        int32_t m_iCount;
        float m_fThreshold;
        bool m_bInvert;
    };
    std::vector<SMapping> mapping = {
        {0, {kSignalLeftStickX}, 1, 0.15f, false},          {1, {13, 14}, 2, 0.15f, true},
        {4, {kSignalA}, 1, 0.15f, false},                   {6, {0, 1, 2}, 3, 0.3f, true},
        {7, {kSignalRightTrigger}, 1, 0.5f, false},         {9, {31, 40, -3}, 3, 0.1f, false},
        {12, {kSignalA, kSignalA}, 2, 1.5f, false},         {20, {65, 66}, 2, 0.5f, false},
    };
    auto build = [&mapping](CController& pad)
    {
        for (const SMapping& m : mapping)
            pad.SetActionInputs(m.m_iAction, m.m_aiSignals, m.m_iCount, m.m_fThreshold, m.m_bInvert);
    };
    CController kept(0);
    build(kept);
    igInputDevice* first = Pad(0);
    igInputDevice* second = Pad(1);
    first->setCurrentSignals(nullptr, 0);
    second->setCurrentSignals(nullptr, 0);
    const Gap::Display::igBaseInputDevice* device = first;

    const float someSignals[] = {0.2f, 0.2f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.7f, -0.6f};
    const struct
    {
        const char* m_pszWhat;
        std::function<void()> m_change;
    } kSteps[] = {
        {"idle", [] {}},
        {"a button", [&] { first->setSignal(kSignalA, 1.0f); }},
        {"the same value set again", [&] { first->setSignal(kSignalA, 1.0f); }},
        {"a stick past half", [&] { first->setSignal(kSignalLeftStickX, -0.51f); }},
        {"many signals at once", [&] { first->setCurrentSignals(someSignals, 13); }},
        {"two actions swapped",
         [&]
         {
             kept.SwapActions(0, 4);
             std::swap(mapping[0].m_iAction, mapping[2].m_iAction);
         }},
        {"fewer signals: the rest read 0", [&] { first->setCurrentSignals(someSignals, 3); }},
        {"a threshold raised",
         [&]
         {
             mapping[4].m_fThreshold = 0.8f;
             build(kept);
         }},
        {"the other pad, idle", [&] { device = second; }},
        {"the other pad's button", [&] { second->setSignal(kSignalA, 1.0f); }},
        {"back to the first pad", [&] { device = first; }},
        {"the first pad changed while unread", [&] { first->setSignal(kSignalRightTrigger, 0.9f); }},
        {"an axis set by another device between polls", [&] { kept.SetAxis(0, 0.25f); }},
        {"the axes cleared between polls", [&] { kept.ClearAxes(); }},
        {"frozen and thawed between polls",
         [&]
         {
             kept.Freeze();
             kept.SetAxis(1, -0.5f);
             kept.Thaw();
         }},
        {"the keyboard, a key down",
         [&]
         {
             device = Keyboard();
             Keyboard()->setKey(65, true);
         }},
        {"the keyboard, every key up", [&] { Keyboard()->releaseAllKeys(); }},
        {"an action's inputs replaced",
         [&]
         {
             mapping[5] = {9, {kSignalRightTrigger}, 1, 0.1f, true};
             build(kept);
             device = first;
         }},
    };
    uint32_t previous = 0;
    for (const auto& step : kSteps)
    {
        SCOPED_TRACE(step.m_pszWhat);
        step.m_change();
        CController fresh(0);
        build(fresh);
        uint32_t mask = 0;
        float axes[IController::kAxes] = {};
        fresh.Compute(device, mask, axes);
        for (int poll = 0; poll < 3; ++poll)
        {
            kept.UpdateFromDevice(device);
            EXPECT_EQ(kept.GetActionMask(), mask) << "poll " << poll;
            EXPECT_EQ(kept.GetPreviousMask(), poll == 0 ? previous : mask);
            for (int32_t a = 0; a < IController::kAxes; ++a)
                EXPECT_EQ(kept.GetAxis(a), axes[a]) << "axis " << a << ", poll " << poll;
            uint32_t direct = 0;
            float directAxes[IController::kAxes] = {};
            kept.Compute(device, direct, directAxes);
            EXPECT_EQ(direct, mask);
            EXPECT_EQ(memcmp(directAxes, axes, sizeof(axes)), 0);
        }
        previous = mask;
    }
}
