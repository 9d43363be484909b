// The online session in the running game: zone loads and saves outside and inside a
// session, with a bare peer module joined to the session's module by the in-memory pipe.
#include <memory>
#include <vector>

#include "core/Clock.h"
#include "game/GameFixture.h"
#include "game/map/Map.h"
#include "game/session/GameObject.h"
#include "game/session/SaveStream.h"
#include "online/net/NetManager.h"
#include "online/session/NetPlayManager.h"
#include "game/PipeSession.h"
#include "online_net/NetPipe.h"

using namespace nettest;


TEST_F(GameTest, AZoneLoadOutsideASessionLeavesTheSessionAlone)
{
    ASSERT_TRUE(Frame());
    const int64_t step = GetClock().GetFixedStep();
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    ASSERT_TRUE(GetMap().IsZoneActive());
    for (int32_t i = 0; i < 10; ++i)
        ASSERT_TRUE(Frame());
    CNetPlayManager& session = GetNetPlayManager();
    EXPECT_FALSE(session.IsSessionActive());
    EXPECT_EQ(session.GetState(), 0u);
    EXPECT_EQ(session.GetPlayerCount(), 0);
    EXPECT_EQ(GetClock().GetFixedStep(), step) << "the clock is not fixed at 35 steps a second";
}

TEST_F(GameTest, ZoneLoadAndSaveInATwoPlayerSessionReachTheOtherMachine)
{
    ASSERT_TRUE(Frame());
    CPipeModule peer(PipeConfig(200));
    peer.Start();
    peer.AddNode(100, 0, false, true);
    CPipeFactory factory(peer);
    GetNetManager().SetModuleFactory(&factory);
    // The session and its module go before the peer does, whatever the test's outcome.
    struct SCleanUp
    {
        ~SCleanUp()
        {
            GetNetPlayManager().EndSession(true, false);
            GetNetManager().SetModuleFactory(nullptr);
        }
    } cleanUp;

    // The lobby's part: this machine hosts, the peer joined as player 1.
    CNetPlayManager& session = GetNetPlayManager();
    ASSERT_TRUE(session.StartSession());
    ASSERT_TRUE(session.GetModule());
    session.SetHost(true);
    CNetPlayer* local = session.AddPlayer(0);
    ASSERT_TRUE(local);
    local->AddFlags(CNetPlayer::kFlagLocal | CNetPlayer::kFlagHost);
    ASSERT_TRUE(session.AddPlayerWithNode(1, 200, 0, true));
    SSeen seen;
    for (uint8_t id :
         {CNetPlayManager::kMsgBackAfterHalt, CNetPlayManager::kMsgSaving, CNetPlayManager::kMsgSaved})
        peer.RegisterMsgHandler(id, SSeen::Handler, &seen, 0);

    ASSERT_TRUE(Exec("loadmap demo_zone"));
    EXPECT_TRUE(session.HasState(1));
    EXPECT_TRUE(session.HasState(2));
    EXPECT_EQ(session.GetTimeout(), 60.0f) << "the zone load restarts the time-out";
    ASSERT_TRUE(FramesUntil(*this, peer, [&] { return !seen.entries.empty(); }));
    EXPECT_EQ(seen.entries.back().id, CNetPlayManager::kMsgBackAfterHalt);
    EXPECT_EQ(session.GetTimeout(), 60.0f) << "the peer has not said it is back";

    // A save tells the other machine it is saving, then that it is done.
    seen.entries.clear();
    std::vector<uint8_t> buffer(CSaveGameStream::kCapacity);
    CSaveGameStream stream;
    stream.BeginWrite(buffer.data(), int32_t(buffer.size()));
    ASSERT_TRUE(GetGameObject().WriteSaveGame(stream));
    EXPECT_TRUE(FramesUntil(*this, peer, [&] { return seen.entries.size() >= 2; }));
    std::vector<uint8_t> ids;
    for (const auto& entry : seen.entries)
        ids.push_back(entry.id);
    EXPECT_EQ(ids, (std::vector<uint8_t>{CNetPlayManager::kMsgSaving, CNetPlayManager::kMsgSaved}));

    // The peer is back: the usual time-out returns.
    peer.Send(0, Message(CNetPlayManager::kMsgBackAfterHalt, {}, true));
    EXPECT_TRUE(FramesUntil(*this, peer, [&] { return session.GetTimeout() == 21.0f; }));
    EXPECT_TRUE(session.IsRefreshPending());

    session.EndSession(true, false);
    EXPECT_EQ(session.GetState(), 0u);
    EXPECT_EQ(session.GetModule(), nullptr);
}
