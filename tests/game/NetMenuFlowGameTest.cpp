// The network menu flow in the running game: this copy hosts (or joins) an online game in
// the demo zone and a bare peer module, joined by the in-memory pipe, plays the other
// machine.
#include <cstring>
#include <string>
#include <vector>

#include "actors/Actor.h"
#include "characters/CharacterRecord.h"
#include "render/ActorMotion.h"
#include "characters/Characters.h"
#include "characters/StatsData.h"
#include "characters/items/InventorySystem.h"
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
#include "ui/menus/team/MenuTeam.h"

using namespace nettest;
using namespace netmenu;

namespace
{
bool MenuIs(const char* name)
{
    const char* current = GetMenuMgr().GetCurrentMenuName();
    return current && std::strcmp(current, name) == 0;
}

// An item command (70) as it travels: the hero's name, the action, the row's low byte.
Bytes ItemCommand(const char* hero, uint32_t action, int32_t row)
{
    SItemCommand command;
    std::strncpy(command.m_szName, hero, sizeof(command.m_szName) - 1);
    command.m_uAction = action;
    command.m_uRow = uint8_t(row);
    const uint8_t* raw = reinterpret_cast<const uint8_t*>(&command);
    return Bytes(raw, raw + sizeof(command));
}

// A fresh vest in the pack of the hero's player; the hero wears nothing.
SItemHandle VestFor(SCharacterRecord* hero)
{
    CInventorySystem& inventory = GetInventorySystem();
    const int32_t player = hero->GetControllingPlayer(false);
    hero->m_pStats->UnequipAllItems(player);
    SItemHandle item = inventory.CreateInstance(inventory.FindItemType("GEAR_VEST"), 1, 0, 0, -1, -1);
    EXPECT_TRUE(inventory.AddToInventory(item, 1, uint8_t(kOwnerPack + player)));
    return item;
}

int32_t Serial(const SItemHandle& item) { return item.IsValid() ? int32_t(item.Get()->GetValue()) : -1; }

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

TEST_F(GameTest, ItemCommandsAndASlotReleaseTravelBetweenTheTeamMenus)
{
    ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
    CPipeModule peer(PipeConfig(200));
    CPeerSession cleanUp(peer);

    // This copy is the client (player 1); the peer hosts and opens the team menu (82).
    SSeen seen;
    ASSERT_TRUE(StartOnlineGame(false, peer, seen));
    peer.Send(0, Message(kMsgOpenTeamMenu, {}, true));
    ASSERT_TRUE(FramesUntil(*this, peer, [] { return MenuIs("team") && GetLiveTeamMenu(); }));
    CMenuTeam* team = GetLiveTeamMenu();
    // The hero of slot 0 as the team menu finds it, by name.
    const std::string name = GetGameObject().GetPlayerCharacter(0).c_str();
    SCharacterRecord* hero = GetCharacters().GetRecordByName(name.c_str(), -1);
    ASSERT_TRUE(hero && hero->m_pStats) << name;
    const SItemHandle vest = VestFor(hero);
    ASSERT_GE(Serial(vest), 0);
    ASSERT_LT(Serial(vest), 256) << "the row travels as one byte";
    hero->m_pStats->SetAutoEquipEnabled(false);
    hero->m_pStats->UnequipAllItems(hero->GetControllingPlayer(false));
    team->RebuildEquipment();
    ASSERT_EQ(hero->m_pStats->GetEntryCount(), 0);
    auto wears = [&] { return hero->m_pStats->FindEquippedItem(vest) == vest; };

    // The host's equip and unequip reach this copy's hero. An unknown hero changes nothing:
    // the money report sent after it marks when it has been handled.
    peer.Send(0, Message(kMsgItemCommand, ItemCommand("nobody", 1, Serial(vest)), true));
    peer.Send(0, Message(kMsgMoney, {0, 0, 0, 0, 77, 0, 0, 0}, true));
    ASSERT_TRUE(FramesUntil(*this, peer, [] { return GetInventorySystem().GetMoney(0) == 77; }));
    EXPECT_FALSE(wears()) << "unknown hero";
    peer.Send(0, Message(kMsgItemCommand, ItemCommand(name.c_str(), 1, Serial(vest)), true));
    EXPECT_TRUE(FramesUntil(*this, peer, wears)) << "equip";
    peer.Send(0, Message(kMsgItemCommand, ItemCommand(name.c_str(), 2, Serial(vest)), true));
    EXPECT_TRUE(FramesUntil(*this, peer, [&] { return !wears(); })) << "unequip";

    // This copy's own equip goes out as 70 with the selected player's hero and the row.
    seen.entries.clear();
    GetTeamMenuShared().mSelPlayer = 0;
    team->SetCurrentHero(hero, GetTeamMenuShared().mHero);
    team->RebuildEquipment();
    ASSERT_TRUE(team->DoItemAction(Serial(vest), false));
    auto sent = [&](uint8_t id) -> const SSeen::SEntry* {
        for (const SSeen::SEntry& entry : seen.entries)
            if (entry.id == id) return &entry;
        return nullptr;
    };
    ASSERT_TRUE(FramesUntil(*this, peer, [&] { return sent(kMsgItemCommand) != nullptr; }));
    const SSeen::SEntry& command = *sent(kMsgItemCommand);
    ASSERT_EQ(command.data.size(), sizeof(SItemCommand));
    EXPECT_STREQ(reinterpret_cast<const char*>(command.data.data()), name.c_str());
    EXPECT_EQ(command.data[48], 1);
    EXPECT_EQ(command.data[52], uint8_t(Serial(vest)));

    // A slot no player controls, released on this client, is asked of the host (110 with
    // an empty name).
    GetTeamMenuShared().mSelPlayer = 3;
    team->ReleaseSelectedSlot();
    ASSERT_TRUE(FramesUntil(*this, peer, [&] { return sent(kMsgHeroRequest) != nullptr; }));
    const SSeen::SEntry& release = *sent(kMsgHeroRequest);
    ASSERT_EQ(release.data.size(), sizeof(SHeroChoice));
    EXPECT_EQ(release.data[0], 3);
    EXPECT_EQ(release.data[4], 0) << "an empty name";
}

// While the menus hold every machine, each machine's menus refresh the heroes they show,
// each its own (a hero's animation speed comes from its derived stats). When the pause
// ends, every hero of the party is counted afresh, so that play goes on alike everywhere.
TEST_F(GameTest, TheEndOfTheMenuPauseCountsThePartyAfresh)
{
    ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
    COnlineGame online;
    ASSERT_TRUE(online.Start(true));
    CActor* hero = GetActor(GetGameObject().GetPlayerHeroName(0));
    ASSERT_TRUE(hero && hero->GetModelActor());
    const float speed = hero->GetModelActor()->GetSpeed();
    CNetMenuManager& menus = GetNetMenuManager();
    menus.SetMenuPause(true);
    // A stale speed left by this machine's menus alone.
    hero->GetModelActor()->SetSpeed(speed + 0.5f, GetGameTime());
    menus.EndMenuPause();
    EXPECT_FALSE(menus.IsMenuPaused());
    EXPECT_FLOAT_EQ(hero->GetModelActor()->GetSpeed(), speed);
}
