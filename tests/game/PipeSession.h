// The online session of a game test joined to a bare peer module by the in-memory pipe:
// the module factory that makes the session's module a pipe end, the peer's frame, and
// frames of both until a condition holds.
#pragma once
#include <chrono>
#include <thread>

#include "game/GameFixture.h"
#include "online/NetMenuManager.h"
#include "online/ProfileInfo.h"
#include "online/session/NetPlayManager.h"
#include "online/net/NetManager.h"
#include "online_net/NetPipe.h"

namespace nettest
{
// Makes the session's module as a pipe end whose other end is the test's peer.
class CPipeFactory final : public INetModuleFactory
{
  public:
    explicit CPipeFactory(CPipeModule& peer) : m_peer(peer) {}
    CNetModule* Create(const SNetModuleConfig& config) override
    {
        auto* module = new CPipeModule(PipeConfig(config.m_localAddress == 0 ? 100 : config.m_localAddress));
        module->m_pPeer = &m_peer;
        m_peer.m_pPeer = module;
        return module;
    }
    void Destroy(CNetModule* module) override
    {
        m_peer.m_pPeer = nullptr;
        delete module;
    }
    CPipeModule& m_peer;
};

// The other machine's frame, after the game's.
inline void PeerFrame(CPipeModule& peer)
{
    peer.Tick(GetNetManager().Now());
    peer.Receive();
    peer.DispatchMessages();
    peer.DeliverReliable();
    peer.Flush();
}

// Game and peer frames until the condition holds, paced at about 120 frames a real second
// as the running game is (the layer spaces packets and limits bytes by real time); up to
// two real seconds.
template <typename F> bool FramesUntil(GameTest& test, CPipeModule& peer, F done)
{
    const float until = GetNetManager().Now() + 2.0f;
    while (!done())
    {
        if (GetNetManager().Now() > until || !test.Step()) return false;
        PeerFrame(peer);
        std::this_thread::sleep_for(std::chrono::milliseconds(8));
    }
    return true;
}
// The peer module started and the session's module made as its pipe end; the session and
// its module go before the peer does, whatever the test's outcome.
struct CPeerSession
{
    explicit CPeerSession(CPipeModule& peer) : m_factory(peer)
    {
        peer.Start();
        peer.AddNode(100, 0, false, true);
        GetNetManager().SetModuleFactory(&m_factory);
    }
    ~CPeerSession()
    {
        GetNetPlayManager().EndSession(true, false);
        GetNetManager().SetModuleFactory(nullptr);
    }
    CPipeFactory m_factory;
};

// The other machine's player, added as the lobby gives this machine one: its profile slot
// is a remote profile (online, on no pad here), so the player slots do not take it for a
// local pad's player joining and load this machine's save record for it.
inline CNetPlayer* AddPeerPlayer(int32_t id)
{
    GetProfileInfo().SetRemoteProfile(id, 0, "Peer", 0);
    return GetNetPlayManager().AddPlayerWithNode(id, 200, 0, true);
}

// A session of two players, this copy hosting (player 0) or joined (player 1), the peer
// the other; the online game runs with the network menu flow on the session's module.
// The peer records every menu message that reaches it.
inline bool StartOnlineGame(bool host, CPipeModule& peer, SSeen& seen)
{
    CNetPlayManager& session = GetNetPlayManager();
    if (!session.StartSession()) return false;
    session.SetHost(host);
    CNetPlayer* local = session.AddPlayer(host ? 0 : 1);
    CNetPlayer* other = AddPeerPlayer(host ? 1 : 0);
    if (!local || !other) return false;
    local->AddFlags(CNetPlayer::kFlagLocal | (host ? CNetPlayer::kFlagHost : 0));
    if (!host) other->AddFlags(CNetPlayer::kFlagHost);
    for (uint8_t id = 40; id < 116; ++id)
        peer.RegisterMsgHandler(id, SSeen::Handler, &seen, 0);
    session.SetSessionState(2);
    session.SetSessionState(4);
    return GetNetMenuManager().IsActive();
}

// A two-player online game with the peer as the other machine, for one test's scope: the
// peer, the session's clean-up and what reached the peer.
struct COnlineGame
{
    bool Start(bool host) { return StartOnlineGame(host, peer, seen); }
    CPipeModule peer{PipeConfig(200)};
    CPeerSession cleanUp{peer};
    SSeen seen;
};

} // namespace nettest
