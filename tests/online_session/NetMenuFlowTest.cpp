// The network menu flow between piped machines: the session of this process (module a,
// with the menu manager started on it) and a bare peer module b that sends the other
// machine's messages and records what reaches it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "characters/CharacterRecord.h"
#include "characters/Characters.h"
#include "characters/items/InventorySystem.h"
#include "core/Clock.h"
#include "game/session/GameObject.h"
#include "input/NetInputQueue.h"
#include "online/NetMenuManager.h"
#include "online/session/NetPlayManager.h"
#include "online_net/NetPipe.h"

using namespace nettest;
using namespace netmenu;

namespace
{
Bytes U32Bytes(uint32_t a)
{
    Bytes b(4);
    std::memcpy(b.data(), &a, 4);
    return b;
}

// Goes through the sheet's own Write instead of copying the struct, so the result has the wire
// size and wire offsets. Tests patch single bytes of it to build bad sheets.
Bytes SheetBytes(const SHeroSheet& sheet)
{
    uint8_t raw[SHeroSheet::kBytes];
    sheet.Write(raw);
    return Bytes(raw, raw + sizeof(raw));
}

// This machine (player 0 or 1) and the peer machine; `host` says whether this machine
// hosts. With three players a third one without a node stands for another machine.
struct MenuFlow : ::testing::Test
{
    SPipePair pipe;
    CNetPlayManager& session = GetNetPlayManager();
    CNetMenuManager& menus = GetNetMenuManager();
    SSeen seen;

    // Returns void because gtest's ASSERT macros need that. The ids follow from the role: a host
    // is player 0 with its peer as 1, a client is 1 with its peer as 0. Call it before FromPeer,
    // ToPeer or Flags, since those rely on the players and handlers set up here.
    void Open(bool host, int32_t players = 2)
    {
        session.SetModule(pipe.a.get());
        ASSERT_TRUE(session.StartSession());
        session.SetHost(host);
        const int32_t localId = host ? 0 : 1, peerId = host ? 1 : 0;
        CNetPlayer* local = session.AddPlayer(localId);
        ASSERT_TRUE(local);
        local->AddFlags(CNetPlayer::kFlagLocal | (host ? CNetPlayer::kFlagHost : 0));
        if (players >= 2)
        {
            CNetPlayer* peer = session.AddPlayer(peerId);
            ASSERT_TRUE(peer);
            peer->SetNode(&pipe.NodeA());
            if (!host) peer->AddFlags(CNetPlayer::kFlagHost);
        }
        if (players >= 3)
        {
            ASSERT_TRUE(session.AddPlayer(2));
        }
        // The role must be settled before this call, because the number of handlers Start
        // registers depends on it: a client gets two fewer than the host.
        ASSERT_TRUE(menus.Start(pipe.a.get()));
        for (uint8_t id = 40; id < 116; ++id)
            pipe.b->RegisterMsgHandler(id, SSeen::Handler, &seen, 0);
    }
    void TearDown() override
    {
        // This takes back one request at most; a pause that a failed test left nested is lifted by
        // EndSession on the next line.
        menus.SetMenuPause(false);
        session.EndSession(false, false);
        session.SetModule(nullptr);
        EXPECT_FALSE(menus.IsActive());
    }
    // A message from the peer, dispatched on this machine.
    void FromPeer(uint8_t id, const Bytes& data = {})
    {
        // The whole trip runs inside this one call, in the order a packet needs: queued and packed
        // on b, then received, dispatched and delivered on a. A test can therefore check the
        // handler's effect as soon as FromPeer returns.
        pipe.b->Send(pipe.NodeB().GetId(), Message(id, data, true));
        pipe.b->AssemblePacket(pipe.NodeB());
        pipe.a->Receive();
        pipe.a->DispatchMessages();
        pipe.a->DeliverReliable();
    }
    // What this machine queued, delivered to the peer.
    std::vector<uint8_t> ToPeer()
    {
        // Cleared first, so the result holds only what arrives in this frame. Tests also call
        // ToPeer just to flush messages they don't want in the next result. The entries stay in
        // `seen` afterwards, where the payloads can be read.
        seen.entries.clear();
        pipe.Frame(pipe.time + 0.05f);
        std::vector<uint8_t> ids;
        for (const SSeen::SEntry& e : seen.entries)
            ids.push_back(e.id);
        return ids;
    }
    uint32_t Flags(int32_t id) { return session.FindPlayer(id)->GetFlags(); }
};
} // namespace

TEST_F(MenuFlow, ThePauseNestsAndMarksEveryPlayer)
{
    Open(true);
    menus.SetMenuPause(true);
    menus.SetMenuPause(true);
    // The nesting counts the requests beyond the first, so two requests give 1. The first release
    // takes it to 0 with the pause still on, and the second ends the pause.
    EXPECT_EQ(menus.GetPauseNesting(), 1);
    EXPECT_TRUE(GetNetInputQueue().IsMenuPaused());
    EXPECT_TRUE(Flags(0) & CNetPlayer::kFlagMenuPause);
    EXPECT_TRUE(Flags(1) & CNetPlayer::kFlagMenuPause);
    EXPECT_TRUE(menus.AnyPlayerLoaded());

    menus.SetMenuPause(false);
    EXPECT_TRUE(menus.IsMenuPaused()) << "one release of two requests";
    EXPECT_EQ(menus.GetPauseNesting(), 0);
    menus.SetMenuPause(false);
    EXPECT_FALSE(menus.IsMenuPaused());
    EXPECT_FALSE(GetNetInputQueue().IsMenuPaused());
    // A release while not paused stays at nesting 0.
    menus.SetMenuPause(false);
    EXPECT_EQ(menus.GetPauseNesting(), 0);

    // The lock-step end of the pause resumes at once, whatever the nesting.
    menus.SetMenuPause(true);
    menus.SetMenuPause(true);
    menus.EndMenuPause();
    EXPECT_FALSE(menus.IsMenuPaused());
    EXPECT_EQ(menus.GetPauseNesting(), 0);

    // The session's end lifts a nested pause whole.
    menus.SetMenuPause(true);
    menus.SetMenuPause(true);
    session.EndSession(false, false);
    EXPECT_FALSE(menus.IsMenuPaused());
    EXPECT_FALSE(GetNetInputQueue().IsMenuPaused());
}

TEST_F(MenuFlow, LocksAreGrantedAloneAskedOfOthersAndTimeOut)
{
    // One player: granted at once, without a message.
    Open(true, 1);
    // Taken before the request so that the frame run by ToPeer below is covered too: with nothing
    // queued, it must not add a packet.
    const size_t sent = pipe.a->m_sent.size();
    menus.RequestHeroChoice();
    EXPECT_EQ(menus.PollHeroChoiceAnswer(), int32_t(CNetMenuManager::kLockGranted));
    EXPECT_TRUE(menus.IsHeroChoiceHeld());
    EXPECT_TRUE(ToPeer().empty());
    EXPECT_EQ(pipe.a->m_sent.size(), sent + 0) << "nothing queued for the lock";
    menus.EndHeroChoice();
    EXPECT_FALSE(menus.IsHeroChoiceHeld());
    // An idle lock polls as refused.
    EXPECT_EQ(menus.PollEquipmentAnswer(), int32_t(CNetMenuManager::kLockRefused));
}

TEST_F(MenuFlow, TheLockTableBetweenTwoMachines)
{
    // Only player 1 has a node, so at most one of the two answers can arrive and no row of the
    // table can reach a grant.
    Open(true, 3); // two other players: two answers are needed
    struct SCase
    {
        const char* what;
        std::vector<uint8_t> answers; // each from the peer
        float wait;
        int32_t result;
    } cases[] = {
        {"no answer within 2.5 s counts as refused", {}, 2.6f, 2},
        {"a refusal refuses", {0}, 0.0f, 2},
        {"one peer answering twice is counted once", {1, 1}, 0.0f, 1},
        {"still waiting", {1}, 1.0f, 1},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        menus.EndEquipment();
        menus.RequestEquipment();
        // One ask arrives although there are two other players, because player 2 has no node to
        // send to. The call also empties the queue before the answers come.
        EXPECT_EQ(ToPeer(), std::vector<uint8_t>{kMsgEquipLockAsk});
        for (uint8_t answer : c.answers)
            FromPeer(kMsgEquipLockAnswer, Bytes{answer});
        // Moves the clock on from its present time: 2.6 s passes the 2.5 s limit, 1.0 s does not.
        if (c.wait > 0.0f) GetClock().SetTime(GetClock().GetSeconds(false) + c.wait, false);
        EXPECT_EQ(menus.PollEquipmentAnswer(), c.result);
    }

    // This machine, waiting for its own lock, refuses the peer's request; idle, it agrees.
    menus.EndHeroChoice();
    menus.RequestHeroChoice();
    // Flushes this machine's own ask, so that the next ToPeer holds just the answer.
    ToPeer();
    FromPeer(kMsgHeroLockAsk);
    ASSERT_EQ(ToPeer(), std::vector<uint8_t>{kMsgHeroLockAnswer});
    EXPECT_EQ(seen.entries[0].data, Bytes{0});
    menus.EndHeroChoice();
    FromPeer(kMsgHeroLockAsk);
    ASSERT_EQ(ToPeer(), std::vector<uint8_t>{kMsgHeroLockAnswer});
    EXPECT_EQ(seen.entries[0].data, Bytes{1});
}

TEST_F(MenuFlow, HostOnlyHandlersAndStop)
{
    Open(false);
    EXPECT_EQ(menus.CountHandlers(), kHandlers - 2) << "110 and 112 are the host's";
    // A client given 112 and 110 counts nothing and answers nothing.
    FromPeer(kMsgReadyToHost);
    SHeroChoice choice;
    std::strcpy(choice.m_szName, "hero");
    const uint8_t* raw = reinterpret_cast<const uint8_t*>(&choice);
    FromPeer(kMsgHeroRequest, Bytes(raw, raw + sizeof(choice)));
    EXPECT_EQ(menus.GetReadyCount(), 0u);
    EXPECT_TRUE(ToPeer().empty());
    // The host's 77 ends the client's pause.
    menus.SetMenuPause(true);
    // Accepted because player 0, whose node brings the message, carries kFlagHost. In
    // OnlyTheHostEndsTheClientsPause the same message from another client is ignored.
    FromPeer(kMsgEndPause);
    EXPECT_FALSE(menus.IsMenuPaused());

    // After Stop no menu message reaches a handler, the roster edit (66) included.
    const uint32_t before = pipe.a->CountHandlers();
    menus.Stop();
    EXPECT_EQ(pipe.a->CountHandlers(), before - uint32_t(kHandlers - 2));
    STeamRecord& team = *GetGameObject().GetSavedState();
    team.ClearRoster();
    STeamCommand command;
    std::strcpy(command.m_szName, "newcomer");
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&command);
    FromPeer(kMsgTeamCommand, Bytes(bytes, bytes + sizeof(command)));
    FromPeer(kMsgPlayerDone, U32Bytes(0));
    EXPECT_TRUE(team.IsRosterEmpty());
    EXPECT_EQ(menus.GetPlayerMenuState(0), 0);

    // Started again, the same edit is taken.
    ASSERT_TRUE(menus.Start(pipe.a.get()));
    EXPECT_EQ(menus.CountHandlers(), kHandlers - 2);
    // The same bytes as before, so the different outcome comes from Start and the earlier refusal
    // was not due to a bad payload.
    FromPeer(kMsgTeamCommand, Bytes(bytes, bytes + sizeof(command)));
    EXPECT_TRUE(team.IsInRoster("newcomer"));
    team.ClearRoster();
}

TEST_F(MenuFlow, TheHostCountsEachReadyPlayerOnceAfterItLeftThePause)
{
    Open(true);
    EXPECT_EQ(menus.CountHandlers(), kHandlers);
    GetNetInputQueue().Start();
    menus.SetMenuPause(true);
    // This machine leaves the pause first: its flag goes, the peer is told, and the host counts
    // itself, giving 1. The peer's flag is still set, so the leave stays pending.
    menus.CheckPlayersLoaded(true);
    EXPECT_EQ(ToPeer(), std::vector<uint8_t>{kMsgLeftPause});
    EXPECT_FALSE(Flags(0) & CNetPlayer::kFlagMenuPause);
    EXPECT_TRUE(menus.HasRequestedLeave()) << "the peer is still in the pause";
    EXPECT_EQ(menus.GetReadyCount(), 1u);
    FromPeer(kMsgReadyToHost);
    FromPeer(kMsgReadyToHost);
    EXPECT_EQ(menus.GetReadyCount(), 2u) << "the peer counts once";
    GetNetInputQueue().Stop();
}

TEST_F(MenuFlow, MendedMessagesChangeNothing)
{
    // The peer is player 1. Player 2 exists but has no node here, which gives the cases a real
    // third player to name who cannot be the sender.
    Open(true, 3);
    CInventorySystem& inventory = GetInventorySystem();
    inventory.SetMoney(0, 500);
    inventory.SetMoney(1, 100);
    SHeroSheet sheet;
    sheet.m_uPlayer = 1;
    std::strcpy(sheet.m_szName, "nobody");
    Bytes forty = SheetBytes(sheet);
    // Byte 184 is the talent count, and a sheet may hold 32 at most. It is patched into the
    // finished bytes, so the sheet keeps its right size.
    forty[184] = 40;

    struct SCase
    {
        const char* what;
        uint8_t id;
        Bytes data;
    } cases[] = {
        {"player id 9 in 41", kMsgPlayerDone, U32Bytes(9)},
        {"a client's 71 naming another player", kMsgPlayerReady, U32Bytes(0)},
        {"a client's 41 naming another player", kMsgPlayerDone, U32Bytes(2)},
        {"a sheet of 40 talents", kMsgHeroSheet, forty},
        {"a client's money about another player", kMsgMoney, [] {
             Bytes b = U32Bytes(0);
             Bytes m = U32Bytes(7);
             b.insert(b.end(), m.begin(), m.end());
             return b;
         }()},
        {"a short money report", kMsgMoney, U32Bytes(1)},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        FromPeer(c.id, c.data);
        // Nothing is reset between rows, so a change made by one row would show in the later ones
        // as well. Id 3 is not in the session and must still read 0.
        for (int32_t id = 0; id < 4; ++id)
            EXPECT_EQ(menus.GetPlayerMenuState(id), 0);
        EXPECT_EQ(inventory.GetMoney(0), 500u);
        EXPECT_EQ(inventory.GetMoney(1), 100u);
    }
    // The client's own state and money are taken.
    FromPeer(kMsgPlayerReady, U32Bytes(1));
    EXPECT_EQ(menus.GetPlayerMenuState(1), 1);
    Bytes own = U32Bytes(1);
    Bytes amount = U32Bytes(250);
    own.insert(own.end(), amount.begin(), amount.end());
    FromPeer(kMsgMoney, own);
    EXPECT_EQ(inventory.GetMoney(1), 250u);

    // A second 64 from one peer does not grant a lock that needs two answers.
    menus.RequestHeroChoice();
    FromPeer(kMsgHeroLockAnswer, Bytes{1});
    FromPeer(kMsgHeroLockAnswer, Bytes{1});
    EXPECT_EQ(menus.PollHeroChoiceAnswer(), int32_t(CNetMenuManager::kLockWaiting));
}

TEST_F(MenuFlow, OnlyTheHostEndsTheClientsPause)
{
    // This machine is a client (1); the peer is player 2, another client; the host (0)
    // has no node here.
    session.SetModule(pipe.a.get());
    ASSERT_TRUE(session.StartSession());
    // Open is not used because it would make the peer the host. Here the node belongs to player 2,
    // who has no host flag, so the sender is known and is refused for its role.
    session.AddPlayer(0)->AddFlags(CNetPlayer::kFlagHost);
    session.AddPlayer(1)->AddFlags(CNetPlayer::kFlagLocal);
    CNetPlayer* other = session.AddPlayer(2);
    other->SetNode(&pipe.NodeA());
    ASSERT_TRUE(menus.Start(pipe.a.get()));
    menus.SetMenuPause(true);
    FromPeer(kMsgEndPause);
    EXPECT_TRUE(menus.IsMenuPaused()) << "a 77 from a client";
}

TEST_F(MenuFlow, AHeroSheetIsWrittenBackAndItsDoneFlagReleasesThePlayer)
{
    Open(true);
    SCharacterRecord* record = nullptr;
    GetCharacters().AddCharacter("sheet_hero", nullptr, &record, -1, 1);
    ASSERT_TRUE(record);
    record->m_aPowers[0].SetName("fire_bolt");
    record->m_aPowers[2].SetName("ice_wall");
    SHeroSheet sheet;
    sheet.m_uPlayer = 1;
    sheet.m_uSlot = 1;
    std::strcpy(sheet.m_szName, "sheet_hero");
    for (auto& power : sheet.m_aszPowers)
        std::strcpy(power, "none");
    std::strcpy(sheet.m_aszPowers[2], "stone_skin");
    sheet.m_uStatPoints = 7;
    sheet.m_uDone = 1;
    // Sets the flag on player 1 first; without it the later check that the sheet clears the flag
    // would pass by itself.
    menus.SetMenuPause(true);
    FromPeer(kMsgHeroSheet, SheetBytes(sheet));
    EXPECT_STREQ(record->m_aPowers[0].m_name.c_str(), "fire_bolt") << "\"none\" leaves the name";
    EXPECT_STREQ(record->m_aPowers[2].m_name.c_str(), "stone_skin");
    EXPECT_EQ(record->m_attributes.GetStatPoints(), 7);
    EXPECT_FALSE(Flags(1) & CNetPlayer::kFlagMenuPause);
    EXPECT_EQ(menus.GetPlayerMenuState(1), 2);
    // A client's sheet in another player's name is refused.
    sheet.m_uPlayer = 0;
    sheet.m_uStatPoints = 9;
    // The sheet still names an existing character, so the player id is what gets it refused; had
    // it been applied, the points would read 9 instead of 7.
    FromPeer(kMsgHeroSheet, SheetBytes(sheet));
    EXPECT_EQ(record->m_attributes.GetStatPoints(), 7);
}

TEST(HeroSheet, NonePowerNamesAndTheWireForm)
{
    SCharacterRecord record;
    record.m_aPowers[0].SetName("fire_bolt");
    record.m_aPowers[1].SetName("ice_wall");
    record.m_attributes.SetStatPoints(3);
    SHeroSheet sheet;
    for (auto& power : sheet.m_aszPowers)
        std::strcpy(power, "none");
    sheet.m_uStatPoints = 12;
    CNetMenuManager::ApplyHeroSheet(sheet, record);
    EXPECT_STREQ(record.m_aPowers[0].m_name.c_str(), "fire_bolt");
    EXPECT_STREQ(record.m_aPowers[1].m_name.c_str(), "ice_wall");
    EXPECT_EQ(record.m_attributes.GetStatPoints(), 12);

    // The bytes at their offsets; names without terminators come back terminated.
    sheet.m_uPlayer = 2;
    sheet.m_uSlot = 3;
    sheet.m_uDone = 1;
    sheet.m_uTalentCount = 32;
    sheet.m_fGameTime = 1.5f;
    Bytes bytes = SheetBytes(sheet);
    ASSERT_EQ(bytes.size(), 288u);
    EXPECT_EQ(bytes[0], 2);
    EXPECT_EQ(bytes[1], 3);
    // Offset 50 follows from one byte for the player, one for the slot and 48 for the name.
    EXPECT_EQ(bytes[50], 12);
    EXPECT_EQ(bytes[184], 32);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[185])), "none");
    EXPECT_EQ(bytes[280], 1);
    std::memset(&bytes[2], 'x', 48);
    // Fills four names of 16 bytes, offsets 185 to 248, leaving no terminator. Read has to put one
    // in the last place of each, so 15 characters remain of 16, and 47 of the 48 in the hero's
    // name.
    std::memset(&bytes[185], 'y', 64);
    SHeroSheet back;
    ASSERT_TRUE(back.Read(bytes.data(), uint32_t(bytes.size())));
    EXPECT_EQ(std::strlen(back.m_szName), 47u);
    EXPECT_EQ(std::strlen(back.m_aszPowers[3]), 15u);
    EXPECT_FLOAT_EQ(back.m_fGameTime, 1.5f);
    EXPECT_FALSE(back.Read(bytes.data(), 287u));
    bytes[184] = 33;
    EXPECT_FALSE(back.Read(bytes.data(), uint32_t(bytes.size())));
}
