// The network menu flow in the running game: this copy hosts (or joins) an online game in
// the demo zone and a bare peer module, joined by the in-memory pipe, plays the other
// machine.
#include <cstring>
#include <vector>

#include "characters/CharacterRecord.h"
#include "game/GameFixture.h"
#include "game/map/Map.h"
#include "game/session/GameObject.h"
#include "input/NetInputQueue.h"
#include "online/NetMenuManager.h"
#include "online/net/NetManager.h"
#include "online/session/ChecksumTracker.h"
#include "online/session/NetPlayManager.h"
#include "game/PipeSession.h"
#include "online_net/NetPipe.h"
#include "ui/menus/MenuMgr.h"

using namespace nettest;
using namespace netmenu;

namespace
{
bool MenuIs(const char* name)
{
    const char* current = GetMenuMgr().GetCurrentMenuName();
    return current && std::strcmp(current, name) == 0;
}

uint32_t Flags(int32_t id)
{
    const CNetPlayer* player = GetNetPlayManager().FindPlayer(id);
    return player ? player->GetFlags() : 0;
}
} // namespace

TEST_F(GameTest, TheClientsTeamMenuRequestHoldsBothMachinesAndTheHostSendsItsSheets)
{
    ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
    CPipeModule peer(PipeConfig(200));
    CPeerSession cleanUp(peer);

    SSeen seen;
    ASSERT_TRUE(StartOnlineGame(true, peer, seen));
    CNetMenuManager& menus = GetNetMenuManager();
    ASSERT_TRUE(menus.IsActive());
    EXPECT_EQ(menus.CountHandlers(), kHandlers);

    // The client took its pause menu's team option: message 82.
    peer.Send(0, Message(kMsgOpenTeamMenu, {}, true));
    ASSERT_TRUE(FramesUntil(*this, peer, [] { return MenuIs("team"); }));
    EXPECT_TRUE(menus.IsMenuPaused());
    EXPECT_TRUE(GetNetInputQueue().IsMenuPaused());
    EXPECT_EQ(GetChecksumTracker().GetState(), uint32_t(CChecksumTracker::kPaused));
    EXPECT_TRUE(Flags(0) & CNetPlayer::kFlagMenuPause);
    EXPECT_TRUE(Flags(1) & CNetPlayer::kFlagMenuPause);

    // The client changes its hero's outfit: the host's record of that hero takes it.
    SCharacterRecord* hero = GetGameObject().GetPlayerCharacterRecord(0);
    ASSERT_TRUE(hero);
    const uint8_t outfit = uint8_t(hero->m_uSkinIndex == 1 ? 2 : 1);
    peer.Send(0, Message(kMsgOutfit, {0, 0, outfit, 0}, true));
    EXPECT_TRUE(FramesUntil(*this, peer, [&] { return hero->m_uSkinIndex == outfit; }));
    EXPECT_TRUE(MenuIs("team"));

    // The client is done (its sheet with the done flag) and the host leaves its part of the
    // pause: the host's upkeep sends the five sheets of the team.
    SHeroSheet sheet;
    sheet.m_uPlayer = 1;
    sheet.m_uSlot = 1;
    sheet.m_uDone = 1;
    uint8_t raw[SHeroSheet::kBytes];
    sheet.Write(raw);
    peer.Send(0, Message(kMsgHeroSheet, Bytes(raw, raw + sizeof(raw)), true));
    ASSERT_TRUE(FramesUntil(*this, peer, [] { return !(Flags(1) & CNetPlayer::kFlagMenuPause); }));
    EXPECT_EQ(menus.GetPlayerMenuState(1), 2);
    seen.entries.clear();
    menus.CheckPlayersLoaded(true);
    EXPECT_FALSE(menus.AnyPlayerLoaded());
    auto sheets = [&] {
        int32_t n = 0;
        for (const SSeen::SEntry& entry : seen.entries)
            n += entry.id == kMsgHeroSheet && entry.data.size() == size_t(SHeroSheet::kBytes) &&
                         entry.data[280] == 1
                     ? 1
                     : 0;
        return n;
    };
    EXPECT_TRUE(FramesUntil(*this, peer, [&] { return sheets() >= 5; })) << sheets() << " sheets";
    EXPECT_EQ(sheets(), 5);

    // The client reports ready: the host counts it and injects the end of the pause.
    peer.Send(0, Message(kMsgReadyToHost, {}, true));
    EXPECT_TRUE(FramesUntil(*this, peer, [&] { return menus.GetReadyCount() == 2; }));
    peer.Send(0, Message(kMsgReadyToHost, {}, true));
    for (int32_t i = 0; i < 10; ++i)
        ASSERT_TRUE(FramesUntil(*this, peer, [] { return true; }) && Step());
    EXPECT_EQ(menus.GetReadyCount(), 2u) << "a second report of the same player";
}

TEST_F(GameTest, AClientCountsTheHostsFiveSheetsAndIsReleasedByTheHost)
{
    ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
    CPipeModule peer(PipeConfig(200));
    CPeerSession cleanUp(peer);

    // This copy is the client (player 1); the peer hosts (player 0).
    SSeen seen;
    ASSERT_TRUE(StartOnlineGame(false, peer, seen));
    CNetMenuManager& menus = GetNetMenuManager();
    EXPECT_EQ(menus.CountHandlers(), kHandlers - 2);

    // What the pause menu's team option does on this copy: 82 to the others, the pause here.
    menus.SendOpenTeamMenu();
    menus.SetMenuPause(true);
    menus.MarkAllPlayersPaused();
    auto count = [&](uint8_t id) {
        int32_t n = 0;
        for (const SSeen::SEntry& entry : seen.entries)
            n += entry.id == id ? 1 : 0;
        return n;
    };
    EXPECT_TRUE(FramesUntil(*this, peer, [&] { return count(kMsgOpenTeamMenu) == 1; }));

    // The host's five done sheets (its upkeep in the team menu): this copy reports ready.
    seen.entries.clear();
    for (int32_t slot = 0; slot < 5; ++slot)
    {
        SHeroSheet sheet;
        sheet.m_uPlayer = 0;
        sheet.m_uSlot = uint8_t(slot < 4 ? slot : 0);
        if (slot == 4) std::strcpy(sheet.m_szName, "team_character");
        sheet.m_uDone = 1;
        uint8_t raw[SHeroSheet::kBytes];
        sheet.Write(raw);
        peer.Send(0, Message(kMsgHeroSheet, Bytes(raw, raw + sizeof(raw)), true));
    }
    EXPECT_TRUE(FramesUntil(*this, peer, [&] { return count(kMsgReadyToHost) == 1; }));
    EXPECT_FALSE(Flags(0) & CNetPlayer::kFlagMenuPause);

    // The host's end of the pause (77) releases this copy.
    peer.Send(0, Message(kMsgEndPause, {}, true));
    EXPECT_TRUE(FramesUntil(*this, peer, [&] { return !menus.IsMenuPaused(); }));
    EXPECT_FALSE(GetNetInputQueue().IsMenuPaused());
}
