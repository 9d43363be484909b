// The message layer's platform binding over the null backend: the module the core
// builds, its sends, provisional nodes, the per-node receive limit, and the transport's
// admission of peer sessions.
#include <cstring>
#include <vector>

#include "../online_platform/SteamFixture.h"
#include "online/net/NetManager.h"
#include "online/net/NetModuleX64.h"
#include "online/net/P2PAuth.h"

namespace
{
SNetModuleConfig ScrambledConfig()
{
    SNetModuleConfig config;
    config.m_uScramble = 1;
    return config;
}

// A framed, scrambled packet of the given framed size with a body of zeros.
std::vector<uint8_t> FramedPacket(const CNetModule& module, uint32_t framedSize)
{
    // The plain packet is a two-byte length followed by the body, and framing adds one more byte.
    // For a framed size of 40 that makes 39 plain bytes with a length of 37. The framed size must
    // be at least 3, which gives an empty body.
    std::vector<uint8_t> plain(framedSize - 1, 0);
    const uint16_t length = uint16_t(framedSize - 3);
    memcpy(plain.data(), &length, 2);
    // The buffer starts with eight spare bytes and is then cut to the size FramePacket reports.
    std::vector<uint8_t> framed(framedSize + 8, 0);
    framed.resize(module.FramePacket(plain.data(), uint32_t(plain.size()), framed.data()));
    return framed;
}
} // namespace

TEST_F(SteamTest, TheCoreBuildsThePlatformModuleWhoseSendsGoOutOnChannelOne)
{
    Start();
    CNetManager core;
    core.SetModuleFactory(&GetNetModuleX64Factory());
    CNetModule* module = core.CreateModule(ScrambledConfig());
    ASSERT_NE(module, nullptr);
    const uint8_t data[20] = {1, 2, 3};
    // The size recorded below stays at 20, which shows that a raw send adds no framing of its own.
    EXPECT_EQ(module->SendRaw(UserIdOf(4), 5165, data, sizeof(data)), 0);
    ASSERT_EQ(SteamNullNetworking_GetSentCount(), 1u);
    const SSteamNullSentPacket* sent = SteamNullNetworking_GetSent(0);
    EXPECT_EQ(sent->m_target, UserIdOf(4));
    EXPECT_EQ(sent->m_channel, 1);
    EXPECT_EQ(sent->m_sendType, k_EP2PSendUnreliable);
    EXPECT_EQ(sent->m_size, 20u);
    // The module is destroyed while the factory that made it is still installed.
    core.DestroyModule(module);
    core.SetModuleFactory(nullptr);
}

TEST_F(SteamTest, APacketFromAnUnknownUserMakesAProvisionalNodeGoneAtTheNextSweep)
{
    Start();
    CNetModuleX64 module(ScrambledConfig());
    const std::vector<uint8_t> packet = FramedPacket(module, 40);
    SteamNullNetworking_Deliver(UserIdOf(6), 1, packet.data(), uint32_t(packet.size()));
    module.Receive();
    CNetNode* node = module.FindNodeByAddress(UserIdOf(6), 0);
    ASSERT_NE(node, nullptr);
    EXPECT_FALSE(node->IsAccepted());
    // The 40 framed bytes less the framing byte and the two length bytes: only the body counts as
    // buffered.
    EXPECT_EQ(node->GetBufferedBytes(), 37u);
    module.RemoveDeadNodes();
    EXPECT_EQ(module.FindNodeByAddress(UserIdOf(6), 0), nullptr);

    // One a handler accepted stays.
    SteamNullNetworking_Deliver(UserIdOf(6), 1, packet.data(), uint32_t(packet.size()));
    // The sweep removed the first node, so this packet makes a new one, again not accepted. It has
    // to be accepted before the next sweep to survive.
    module.Receive();
    module.FindNodeByAddress(UserIdOf(6), 0)->SetAccepted(true);
    module.RemoveDeadNodes();
    EXPECT_NE(module.FindNodeByAddress(UserIdOf(6), 0), nullptr);
}

TEST_F(SteamTest, TenPacketsOf700BytesBufferNineAndReadingStopsUntilTheNextFrame)
{
    Start();
    CNetModuleX64 module(ScrambledConfig());
    const std::vector<uint8_t> packet = FramedPacket(module, 700);
    ASSERT_EQ(packet.size(), 700u);
    for (int i = 0; i < 11; ++i)
        SteamNullNetworking_Deliver(UserIdOf(6), 1, packet.data(), 700);
    module.Receive();
    CNetNode* node = module.FindNodeByAddress(UserIdOf(6), 0);
    ASSERT_NE(node, nullptr);
    // Each packet buffers 700 - 3 = 697 bytes, and nine of them make 6273. The tenth would bring
    // the node to 6970; it is read but not buffered, and reading stops there, which leaves the
    // eleventh in the transport's queue.
    EXPECT_EQ(node->GetBufferedBytes(), 6273u);
    uint32_t waiting = 0;
    EXPECT_TRUE(SteamNetworking()->IsP2PPacketAvailable(&waiting, 1))
        << "the eleventh waits for the next frame";
    EXPECT_EQ(waiting, 700u);
}

TEST_F(SteamTest, ThePeerSessionOfAUserOutsideTheLobbyIsRefused)
{
    Start();
    Wrapper().CreateLobby("Mine", 4, 0);
    // The lobby id is read only after the callbacks have run, since the creation completes through
    // them.
    Wrapper().RunCallbacks();
    const uint64_t lobby = Wrapper().GetCurrentLobbyId();
    ASSERT_NE(lobby, 0u);
    const P2PSessionRequest_t stranger{UserIdOf(40)};
    // Posting only queues the request; the decision on the session is made when the callbacks run.
    SteamNull_PostCallback(P2PSessionRequest_t::k_iCallback, &stranger, sizeof(stranger));
    Wrapper().RunCallbacks();
    EXPECT_FALSE(SteamNullNetworking_IsSessionAccepted(UserIdOf(40)));
    ASSERT_NE(Wrapper().GetAuthSet(), nullptr);
    EXPECT_EQ(Wrapper().GetAuthSet()->GetTransport().GetRefusedCount(), 1u);

    // This user takes the same path as the stranger, and only the lobby membership differs. It
    // must be added before the request is handled, or the session would be refused as well.
    SteamNullMatchmaking_AddMember(lobby, UserIdOf(41), "Bea");
    const P2PSessionRequest_t member{UserIdOf(41)};
    SteamNull_PostCallback(P2PSessionRequest_t::k_iCallback, &member, sizeof(member));
    Wrapper().RunCallbacks();
    EXPECT_TRUE(SteamNullNetworking_IsSessionAccepted(UserIdOf(41)));
}
