// The network core: processes in priority order, the layer's callbacks on the module
// that the factory made, the timed-message slots with their own copies of the texts,
// the animated dots, the status and the packet frequency.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/Clock.h"
#include "online/net/NetManager.h"
#include "online_net/NetPipe.h"

using namespace nettest;

namespace
{
float g_now = 100.0f;
float TestNow()
{
    return g_now;
}

std::vector<int>* g_ran = nullptr;
void Record(void* context)
{
    g_ran->push_back(*static_cast<int*>(context));
}

class CPipeFactory final : public INetModuleFactory
{
  public:
    CNetModule* Create(const SNetModuleConfig& config) override
    {
        m_made = std::make_unique<CPipeModule>(config);
        return m_made.get();
    }
    void Destroy(CNetModule* module) override
    {
        if (module == m_made.get()) m_made.reset();
        ++m_iDestroyed;
    }
    std::unique_ptr<CPipeModule> m_made;
    int m_iDestroyed = 0;
};
} // namespace

TEST(NetManagerTest, ProcessesRunInDescendingPriorityWithEqualOnesInRegistrationOrder)
{
    CNetManager core;
    core.Resume();
    std::vector<int> ran;
    g_ran = &ran;
    int ids[4] = {0, 1, 2, 3};
    const uint32_t priorities[4] = {5, 0x7fffffff, 0xFFFFFFFE, 0x7fffffff};
    NetProcess* handles[4];
    for (int i = 0; i < 4; ++i)
        handles[i] = core.RegisterNetProcess(Record, &ids[i], priorities[i]);
    core.Run();
    EXPECT_EQ(ran, (std::vector<int>{2, 1, 3, 0}));

    // Paused, nothing runs; a 26th process is refused.
    ran.clear();
    core.Pause();
    core.Run();
    EXPECT_TRUE(ran.empty());
    for (uint32_t i = 4; i < CNetManager::kMaxProcesses; ++i)
        EXPECT_NE(core.RegisterNetProcess(Record, &ids[0], 1), nullptr);
    EXPECT_EQ(core.RegisterNetProcess(Record, &ids[0], 1), nullptr);
    core.UnregisterNetProcess(handles[1]);
    core.UnregisterNetProcess(nullptr);
    EXPECT_EQ(core.CountProcesses(), CNetManager::kMaxProcesses - 1);
}

TEST(NetManagerTest, TheLayerCallbacksWorkOnTheFactorysModuleAndShutdownLetsGo)
{
    CNetManager& core = GetNetManager();
    CPipeFactory factory;
    g_now = 50.0f;
    core.SetTimeSource(TestNow);
    EXPECT_EQ(core.GetStatus(), CNetManager::kStatusNotInitialized);
    EXPECT_EQ(core.CreateModule(PipeConfig(1)), nullptr) << "no platform installed";
    core.SetModuleFactory(&factory);
    ASSERT_TRUE(core.Init());
    core.Run(); // no module: the callbacks do nothing
    CNetModule* module = core.CreateModule(PipeConfig(1));
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(core.CreateModule(PipeConfig(2)), nullptr) << "one module at a time";

    // A peer outside the core sends one reliable message; the core's frame receives,
    // dispatches, delivers and answers it.
    CPipeModule peer(PipeConfig(2));
    peer.Start();
    factory.m_made->m_pPeer = &peer;
    peer.m_pPeer = factory.m_made.get();
    module->AddNode(2, 0, false, true);
    peer.AddNode(1, 0, false, true);
    SSeen seen;
    module->RegisterMsgHandler(70, SSeen::Handler, &seen, 0);
    peer.Tick(g_now);
    ASSERT_TRUE(peer.Send(0, Message(70, Bytes{1, 2, 3}, true)));
    peer.Flush();
    g_now += 0.05f;
    core.Run();
    ASSERT_EQ(seen.entries.size(), 1u);
    EXPECT_FLOAT_EQ(module->GetTime(), g_now);
    EXPECT_EQ(factory.m_made->m_sent.size(), 1u) << "the acknowledgement left in the same frame";

    // The packet frequency: with 3 the flush runs in every third frame only.
    core.SetPacketFrequency(3);
    size_t sent = factory.m_made->m_sent.size();
    int flushes = 0;
    for (int frame = 0; frame < 6; ++frame)
    {
        ASSERT_TRUE(module->Send(0, Message(71, Bytes{uint8_t(frame)}, false)));
        g_now += 0.05f;
        core.Run();
        if (factory.m_made->m_sent.size() != sent) ++flushes;
        sent = factory.m_made->m_sent.size();
    }
    EXPECT_EQ(flushes, 2);
    core.SetPacketFrequency(0);
    EXPECT_EQ(core.GetPacketFrequency(), 1);

    core.ResetConnection();
    EXPECT_EQ(factory.m_iDestroyed, 1);
    EXPECT_EQ(core.GetModule(), nullptr);
    EXPECT_FALSE(core.IsRunning());
    EXPECT_EQ(core.CountProcesses(), 0u);
    peer.Stop();
    core.SetModuleFactory(nullptr);
    core.SetTimeSource(nullptr);
}

TEST(NetManagerTest, FlushForPushesOutWhatIsQueuedForTheGivenTime)
{
    CNetManager& core = GetNetManager();
    CPipeFactory factory;
    g_now = 10.0f;
    // Every reading of this clock moves it on by a millisecond.
    core.SetTimeSource(
        []
        {
            g_now += 0.001f;
            return g_now;
        });
    core.SetModuleFactory(&factory);
    ASSERT_TRUE(core.Init());
    CNetModule* module = core.CreateModule(PipeConfig(1));
    ASSERT_NE(module, nullptr);
    module->AddNode(2, 0, false, true);
    ASSERT_TRUE(module->Send(0, Message(70, Bytes{1}, true)));
    const float start = g_now;
    core.FlushFor(0.5f);
    EXPECT_GE(g_now - start, 0.5f);
    // Nothing is received meanwhile: the first send and its time-out resends leave.
    const size_t sent = factory.m_made->m_sent.size();
    EXPECT_GE(sent, 3u);
    EXPECT_LE(sent, 5u);
    core.FlushFor(0.0f);
    EXPECT_EQ(factory.m_made->m_sent.size(), sent);
    core.Shutdown();
    core.SetModuleFactory(nullptr);
    core.SetTimeSource(nullptr);
}

TEST(NetManagerTest, TimedMessagesTakeTheFirstEmptyOrLowerSlotFromTheCurrentOne)
{
    CNetManager core;
    g_now = 100.0f;
    core.SetTimeSource(TestNow);
    struct SCase
    {
        const char* what;
        std::vector<int32_t> held;
        int32_t priority;
        int32_t slot; // -1: refused
    };
    const SCase cases[] = {
        {"15 over 35, 10, 20 lands in slot 1", {35, 10, 20}, 15, 1},
        {"5 finds no lower slot", {35, 10, 20}, 5, -1},
        {"10 over 10, 10, 10 is refused", {10, 10, 10}, 10, -1},
        {"an empty slot takes anything", {35}, 1, 1},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        for (int i = 0; i < 3; ++i)
            core.ClearTimedMessage(nullptr);
        ASSERT_EQ(core.GetCurrentSlot(), 0);
        for (size_t i = 0; i < c.held.size(); ++i)
            core.SetSlot(int32_t(i), ("held " + std::to_string(i)).c_str(), c.held[i], 10.0f);
        core.PostTimedMessage("new", c.priority, 10.0f, false);
        for (int32_t slot = 0; slot < 3; ++slot)
            EXPECT_EQ(std::string(core.GetSlotText(slot)) == "new", slot == c.slot) << slot;
    }
}

TEST(NetManagerTest, TimedMessagesKeepTheirOwnTextAndClearAsAsked)
{
    CNetManager core;
    g_now = 100.0f;
    core.SetTimeSource(TestNow);
    char buffer[64];
    strcpy(buffer, "Player two joined");
    core.PostTimedMessage(buffer, 20, 2.0f, false);
    strcpy(buffer, "overwritten");
    ASSERT_NE(core.GetCurrentMessage(), nullptr);
    EXPECT_STREQ(core.GetCurrentMessage(), "Player two joined");

    // Clearing a text only a waiting slot holds keeps the current one on screen.
    core.PostTimedMessage("Waiting for Bo", 10, 3.0f, false);
    core.ClearTimedMessage("for Bo");
    EXPECT_STREQ(core.GetCurrentMessage(), "Player two joined");
    EXPECT_STREQ(core.GetSlotText(1), "");

    // The current one expires with the clock; the next waiting one then gets its full
    // time from the moment it shows.
    core.PostTimedMessage("Next notice", 10, 3.0f, false);
    g_now += 2.5f;
    core.Run();
    EXPECT_STREQ(core.GetCurrentMessage(), "Next notice");
    g_now += 2.9f;
    core.Run();
    EXPECT_STREQ(core.GetCurrentMessage(), "Next notice");
    g_now += 0.2f;
    core.Run();
    EXPECT_EQ(core.GetCurrentMessage(), nullptr);

    // A long text is cut to 255 characters.
    const std::string longText(400, 'x');
    core.PostTimedMessage(longText.c_str(), 1, 5.0f, false);
    core.Run();
    core.Run();
    for (int i = 0; i < 3 && !core.GetCurrentMessage(); ++i)
        core.ClearTimedMessage(nullptr);
    ASSERT_NE(core.GetCurrentMessage(), nullptr);
    EXPECT_EQ(strlen(core.GetCurrentMessage()), 255u);
}

TEST(NetManagerTest, AnAnimatedTextGainsADotEachWholeSecond)
{
    CNetManager core;
    g_now = 300.2f; // 300 is a multiple of three
    core.SetTimeSource(TestNow);
    core.PostTimedMessage("Waiting", 5, 60.0f, true);
    std::vector<std::string> shown;
    for (int i = 0; i < 4; ++i)
    {
        shown.push_back(core.GetCurrentMessage());
        g_now += 1.0f;
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"Waiting.", "Waiting..", "Waiting...", "Waiting."}));
}

TEST(NetManagerTest, TheStatusStartsAt13AndTheOnlineFlagIsKept)
{
    CNetManager core;
    EXPECT_EQ(core.GetStatus(), 13u);
    core.SetStatus(CNetManager::kStatusOnline);
    EXPECT_EQ(core.GetStatus(), 5u);
    EXPECT_EQ(core.GetFlag(), 0u);
    core.SetFlag(1);
    EXPECT_EQ(core.GetFlag(), 1u);
    EXPECT_FALSE(core.CheckLocalUser(0, 77));
    EXPECT_FALSE(core.IsOverBudget());
}

// A request is stamped with its slot's generation and renewed in place; the generation
// wraps from 0x0FFFFFFF to 1; a full table keeps what it holds.
TEST(NetManagerTest, PlatformRequestsCarryTheirSlotsGenerationAndTheTableStaysBounded)
{
    CNetManager core;
    core.AdvanceRequestGeneration(1);
    core.AdvanceRequestGeneration(1);
    EXPECT_FALSE(core.CheckLocalUser(1, 500));
    const CNetManager::SPlatformRequest* request =
        core.FindPlatformRequest(CNetManager::kRequestLocalUser, 500);
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->m_uGeneration, 2u);
    core.AdvanceRequestGeneration(1);
    core.CheckLocalUser(1, 500);
    EXPECT_EQ(core.FindPlatformRequest(CNetManager::kRequestLocalUser, 500)->m_uGeneration, 3u);
    EXPECT_EQ(core.GetPlatformRequestCount(), 1);

    for (uint32_t i = 0; i < 3; ++i)
        core.AdvanceRequestGeneration(2);
    EXPECT_EQ(core.GetRequestGeneration(2), 3u);
    core.AdvanceRequestGeneration(7);
    core.AdvanceRequestGeneration(-1);
    EXPECT_EQ(core.GetRequestGeneration(7), 0u) << "slots outside 0..3 have none";
    CNetManager wrapped;
    for (uint32_t i = 0; i < CNetManager::kMaxRequestGeneration; ++i)
        wrapped.AdvanceRequestGeneration(0);
    EXPECT_EQ(wrapped.GetRequestGeneration(0), CNetManager::kMaxRequestGeneration);
    wrapped.AdvanceRequestGeneration(0);
    EXPECT_EQ(wrapped.GetRequestGeneration(0), 1u);

    for (uint64_t user = 1000; user < 1000 + CNetManager::kPlatformRequests + 5; ++user)
        core.CheckLocalUser(0, user);
    EXPECT_EQ(core.GetPlatformRequestCount(), CNetManager::kPlatformRequests);
    EXPECT_NE(core.FindPlatformRequest(CNetManager::kRequestLocalUser, 500), nullptr);
    EXPECT_EQ(core.FindPlatformRequest(CNetManager::kRequestLocalUser, 1000 + CNetManager::kPlatformRequests),
              nullptr);
}

// The game clock is set back when online play starts and when a zone loads; the core's
// time carries on from where it was, so that the nodes' packet and resend times, taken
// before, do not lie in its future and hold every packet back.
TEST(NetManagerTest, TheCoresTimeCarriesOnWhenTheGameClockIsSetBack)
{
    CNetManager& core = GetNetManager();
    core.SetTimeSource(nullptr);
    CClock& clock = GetClock();
    clock.SetTime(30.0f, true);
    const float before = core.Now();
    EXPECT_GE(before, 30.0f);
    clock.SetTime(1.0f, true); // the network menu flow's start
    const float after = core.Now();
    EXPECT_GE(after, before);
    EXPECT_LT(after - before, 1.0f);
    clock.SetTime(2.0f, true); // a zone load: a step forward counts as it is
    EXPECT_GE(core.Now(), after + 0.9f);
}
