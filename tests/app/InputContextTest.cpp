// The engine input context over the null backend, and the headless run's input script:
// what it accepts, what it refuses by line, and what it plays into the devices.
#include "app/engine/InputContext.h"
#include "app/engine/InputScript.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace Gap::Display;
using Gap::igSmartPointer;

namespace
{
// Drives an input context whose pads, keyboard and mouse come from the one null backend, which
// each test resets before opening the context and after closing it. The script tests parse text
// into events ordered by frame, then call apply with rising frame numbers; apply writes the due
// events into the devices, and the tests read them back with getSignal. A script can also follow
// standard input, or hold its own clock at a zone line until a probe function reports a finished
// load.
class InputContextTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Pad counts, kinds and connections set by a test live in the shared backend, so they are
        // put back before the context opens and looks at them.
        igGetNullInputBackend().reset();
        m_context = Gap::Core::instantiateFromPool<igInputContext>(nullptr);
        m_context->setWindow(nullptr);
        ASSERT_TRUE(m_context->open());
    }
    void TearDown() override
    {
        // The first test has already closed its context by now, so a second close has to be
        // harmless.
        m_context->close();
        igGetNullInputBackend().reset();
    }
    igSmartPointer<igInputContext> m_context;
};

TEST_F(InputContextTest, NullPadsInAStableOrderWithSettableIds)
{
    ASSERT_EQ(m_context->getDeviceCount(), igNullInputBackend::kDefaultPads);
    for (int32_t i = 0; i < m_context->getDeviceCount(); ++i)
    {
        EXPECT_EQ(m_context->getDevice(i), igGetNullInputBackend().getPad(i));
        EXPECT_EQ(m_context->getDevice(i)->getId(), i);
    }
    // An index outside the list, below or above it, gives null rather than a neighbouring device.
    EXPECT_EQ(m_context->getDevice(-1), nullptr);
    EXPECT_EQ(m_context->getDevice(99), nullptr);
    ASSERT_NE(m_context->getKeyboard(), nullptr);
    ASSERT_NE(m_context->getMouse(), nullptr);

    // findDevice goes by id and getDevice by index, so an id of -1 hides the pad from the first
    // only. The id also outlives the enumerate() below: the dump still shows -1 at index 1.
    m_context->getDevice(1)->setId(-1);
    EXPECT_EQ(m_context->findDevice(1), nullptr);
    // Pad 2 keeps its id, yet a disconnected pad is not found by it.
    igGetNullInputBackend().setPadConnected(2, false);
    EXPECT_EQ(m_context->findDevice(2), nullptr);
    EXPECT_EQ(m_context->getConnectedCount(), 3);

    igGetNullInputBackend().setPadCount(2);
    igGetNullInputBackend().setPadKind(1, igInputDevice::kPC_Steam_Default);
    // The new pad count and kind are set on the backend; the context is told to enumerate again
    // before its own list is read.
    m_context->enumerate();
    EXPECT_EQ(m_context->getDeviceCount(), 2);
    EXPECT_EQ(int32_t(m_context->getDevice(1)->_hardwareType), 14);

    std::string report;
    // The listener captures nothing, so it reaches the local string through this static pointer.
    static std::string* s_report = nullptr;
    s_report = &report;
    Gap::Core::igReportSetListener([](const char* text) { *s_report += text; });
    m_context->dumpDevices();
    Gap::Core::igReportFlush();
    // Taken off before the string goes out of scope, since the static pointer would then lead to a
    // dead object.
    Gap::Core::igReportSetListener(nullptr);
    EXPECT_NE(report.find("num devicecs:2"), std::string::npos) << report;
    EXPECT_NE(report.find("index:1 device id:-1 type:14"), std::string::npos) << report;

    m_context->close();
    EXPECT_EQ(m_context->getDeviceCount(), 0);
    EXPECT_FALSE(m_context->isOpen());
}

TEST_F(InputContextTest, ScriptRefusesWhatDoesNotParseByLine)
{
    const struct
    {
        const char* m_pszText;
        const char* m_pszError; // null: accepted
    } kCases[] = {
        {"# nothing but a comment\n\n   \n", nullptr},
        {"0 pad0 a 1\n5 pad3 lx -0.5 # held\n7 key space 1\n8 key f12 0\n9 mouse move -4 30000\n"
         "9 mouse wheel -3\n10 mouse right 0\n",
         nullptr},
        {"0 pad4 a 1\n", "line 1: unknown device"},
        {"0 pad0 a 1\n-1 pad0 a 0\n", "line 2: the frame"},
        {"1.5 pad0 a 1\n", "line 1: the frame"},
        {"0 pad0 lx 1.01\n", "line 1: a stick"},
        {"0 pad0 a 2\n", "line 1: a button"},
        {"0 pad0 turbo 1\n", "line 1: unknown pad control"},
        {"0 key f13 1\n", "line 1: unknown key"},
        {"0 mouse move 10\n", "line 1: a mouse move"},
        {"0 mouse wheel 1000\n", "line 1: the wheel"},
        {"0 pad0\n", "line 1: expected"},
        {"0 pad0 a 1 1 1 1\n", "line 1: too many words"},
        {"0 pad0 lx nan\n", "line 1: a stick"},
        {"0 zone demo_zone\n", nullptr},
        {"0 zone demo_zone now\n", "line 1: a zone line takes"},
        {"0 zone zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz\n", "line 1: the zone's name is too long"},
    };
    // One script object parses every case in turn, so each parse has to replace what the one
    // before it left.
    igInputScript& script = *new igInputScript;
    for (const auto& c : kCases)
    {
        const bool ok = script.parse(c.m_pszText, int32_t(strlen(c.m_pszText)));
        EXPECT_EQ(ok, c.m_pszError == nullptr) << c.m_pszText << script.getError();
        if (c.m_pszError)
        {
            EXPECT_NE(std::string(script.getError()).find(c.m_pszError), std::string::npos)
                << script.getError();
        }
        if (!ok)
        {
            // A refused text leaves no events at all: neither the seven accepted lines of the case
            // before "pad4" nor the good first line ahead of the bad "-1" frame.
            EXPECT_EQ(script.getEventCount(), 0);
        }
    }
    const std::string longLine(400, 'x');
    EXPECT_FALSE(script.parse(longLine.c_str(), int32_t(longLine.size())));
    const char zero[] = "0 pad0 a 1\n0 pad\0 a 1\n";
    EXPECT_FALSE(script.parse(zero, int32_t(sizeof(zero) - 1)));
    EXPECT_NE(std::string(script.getError()).find("line 2"), std::string::npos);
    EXPECT_FALSE(script.load("/no/such/script.txt"));
    EXPECT_FALSE(script.load("/tmp")); // a folder is not a script
    // A FIFO is refused without waiting for a writer.
    char fifo[] = "/tmp/qzt_input_fifo_XXXXXX";
    // mkdtemp writes the final name over the X's, so the array holds the folder's real path from
    // here on.
    ASSERT_NE(mkdtemp(fifo), nullptr);
    const std::string pipe = std::string(fifo) + "/script";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_FALSE(script.load(pipe.c_str()));
    EXPECT_NE(std::string(script.getError()).find("cannot read"), std::string::npos);
    unlink(pipe.c_str());
    rmdir(fifo);
    delete &script;
}

TEST_F(InputContextTest, ScriptPlaysEachFrameIntoTheDevices)
{
    igInputScript& script = *new igInputScript;
    // Frame 4 is written first on purpose: lines may come in any order, and parse sorts them.
    const char* text = "4 pad1 start 0\n0 pad1 start 1\n2 pad0 rt 0.5\n2 key w 1\n3 mouse move 30 40\n"
                       "3 mouse left 1\n";
    ASSERT_TRUE(script.parse(text, int32_t(strlen(text))));
    EXPECT_EQ(script.getEvent(0).m_frame, 0u); // ordered by frame
    igInputDevice* pad0 = igGetNullInputBackend().getPad(0);
    igInputDevice* pad1 = igGetNullInputBackend().getPad(1);
    script.apply(0, *m_context);
    EXPECT_EQ(pad1->getSignal(igInputDevice::kSignalStart), 1.0f);
    EXPECT_EQ(pad0->getSignal(igInputDevice::kSignalRightTrigger2), 0.0f);
    // Frames 1 and 2 are skipped, yet the trigger and key lines of frame 2 still play: apply
    // catches up on everything due by the given frame.
    script.apply(3, *m_context);
    m_context->update();
    EXPECT_EQ(pad0->getSignal(igInputDevice::kSignalRightTrigger2), 0.5f);
    EXPECT_EQ(m_context->getKeyboard()->getSignal('W'), 1.0f);
    igWin32MouseInputDevice* mouse = m_context->getMouse();
    // A scripted move also counts as the pointer entering the client area.
    EXPECT_TRUE(mouse->isInClientArea());
    EXPECT_EQ(mouse->getSignal(igWin32MouseInputDevice::kSignalMouseX), 30.0f);
    EXPECT_EQ(mouse->getSignal(igWin32MouseInputDevice::kSignalLeftButton), 1.0f);
    EXPECT_EQ(pad1->getSignal(igInputDevice::kSignalStart), 1.0f); // held until frame 4
    script.apply(10, *m_context);
    EXPECT_EQ(pad1->getSignal(igInputDevice::kSignalStart), 0.0f);
    // The script presses w and has no line that releases it.
    m_context->getKeyboard()->releaseAllKeys();
    delete &script;
}

// Followed standard input: a press and its release that arrive between two frames (a
// slow frame of a copy driven live) are played over two frames, so the press is seen;
// other controls' lines of the same frame still play in it.
TEST_F(InputContextTest, AFollowedPressAndItsReleaseArrivingTogetherAreSeenOverTwoFrames)
{
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    // Keeps the real standard input, so that it can be put back once the pipe has stood in for
    // descriptor 0.
    const int keptInput = dup(0);
    ASSERT_GE(keptInput, 0);
    ASSERT_EQ(dup2(ends[0], 0), 0);
    igInputScript& script = *new igInputScript;
    // "-" means standard input. Nothing is written yet and the write end is open, so a load that
    // waited for a line or for the end of input would hang here.
    ASSERT_TRUE(script.load("-"));
    const char* lines = "0 pad0 a 1\n0 pad0 lx 0.5\n0 pad0 a 0\n0 pad0 a 1\n0 pad0 a 0\n";
    ASSERT_EQ(write(ends[1], lines, strlen(lines)), ssize_t(strlen(lines)));
    igInputDevice* pad = igGetNullInputBackend().getPad(0);
    // One change of the button per frame: press at 0, release at 1, press at 2, release at 3,
    // nothing left at 4. The stick line stands between the first press and its release and is not
    // held back with them.
    const float a[] = {1.0f, 0.0f, 1.0f, 0.0f, 0.0f};
    for (uint32_t frame = 0; frame < 5; ++frame)
    {
        ASSERT_TRUE(script.apply(frame, *m_context));
        EXPECT_EQ(pad->getSignal(igInputDevice::kSignalRightPadDown), a[frame]) << "frame " << frame;
        EXPECT_EQ(pad->getSignal(igInputDevice::kSignalLeftStickX), 0.5f) << "frame " << frame;
    }
    dup2(keptInput, 0);
    close(keptInput);
    close(ends[0]);
    close(ends[1]);
    delete &script;
}

// The zone a fake game plays and its count of finished loads.
const char* g_pszProbedZone = nullptr;
uint32_t g_uProbedLoads = 0;
// The count tells a reload of the same zone from the zone simply playing on, which the name alone
// cannot.
const char* ProbeFakeZone(uint32_t& loads)
{
    loads = g_uProbedLoads;
    return g_pszProbedZone;
}

// The script's clock is the frame number less a delay. A zone line stops the clock until the load
// count rises, and the delay is then set so that the clock stands at the line's own frame.
TEST_F(InputContextTest, ScriptZoneLinesKeepAZonesPressesAfterItsLoad)
{
    igInputScript& script = *new igInputScript;
    igInputScript::setZoneProbe(ProbeFakeZone);
    g_pszProbedZone = "menu";
    g_uProbedLoads = 0;
    // Recorded with "field" loading at 100 and "field" again (a reload) at 300.
    const char* text = "10 pad0 a 1\n100 zone field\n120 pad0 a 0\n300 zone field\n310 pad0 a 1\n";
    ASSERT_TRUE(script.parse(text, int32_t(strlen(text))));
    igInputDevice* pad0 = igGetNullInputBackend().getPad(0);
    const auto pressed = [&] { return pad0->getSignal(igInputDevice::kSignalRightPadDown) != 0.0f; };
    // The load comes late, at 150: the clock stands at 100 until then.
    for (uint32_t frame = 0; frame < 160; ++frame)
    {
        if (frame == 150)
        {
            g_pszProbedZone = "field";
            g_uProbedLoads = 1;
        }
        script.apply(frame, *m_context);
        if (frame == 149)
        {
            // Frame 149 is past the release's 120, but the clock still stands at 100.
            EXPECT_TRUE(pressed()) << "released before the zone came";
        }
    }
    // The load came at frame 150 for a line at 100, so the delay is 150 - 100 = 50.
    EXPECT_EQ(script.getDelay(), 50);
    script.apply(169, *m_context);
    EXPECT_TRUE(pressed());
    script.apply(170, *m_context); // 120 on the script's clock
    EXPECT_FALSE(pressed());
    // The zone plays on, no new load: the second line is not met by it.
    for (uint32_t frame = 171; frame < 300; ++frame)
        script.apply(frame, *m_context);
    // 299 - 50 = 249, still short of the second zone line at 300.
    EXPECT_EQ(script.getClock(299), 249);
    // The reload comes early, at 250 on the clock: the clock goes on to 300 at once.
    g_uProbedLoads = 2;
    // With the delay of 50 this frame would be 250 on the clock; the jump to 300 brings the delay
    // down to 0, so script and frame numbers agree again.
    script.apply(300, *m_context);
    EXPECT_EQ(script.getClock(300), 300);
    script.apply(309, *m_context);
    EXPECT_FALSE(pressed());
    script.apply(310, *m_context);
    EXPECT_TRUE(pressed());
    // The probe is set for the class, not for one script, so it would stay in force for later
    // scripts.
    igInputScript::setZoneProbe(nullptr);
    pad0->setSignal(igInputDevice::kSignalRightPadDown, 0.0f);
    delete &script;
}
} // namespace
