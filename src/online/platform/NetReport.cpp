// The online report: one line on standard output with the online session's players (id
// and name), the lobby members this machine knows, the clients the host's game server has
// authenticated, the last lock-step checksum it sent with its input frame, the players
// still in the network menu pause, the outfits of the players' heroes, the ranks of the
// loading screen's results, whether the session plays a saved game, the item each player's
// hero wears and each player's money, so that copies of the game can be checked against
// each other.
// The status line is followed by it while a session runs; "netreport" prints it at once.
#include "online/platform/NetReport.h"

#include <cstdio>
#include <string>

#include "characters/CharacterRecord.h"
#include "characters/StatsData.h"
#include "characters/items/InventoryItem.h"
#include "characters/items/InventorySystem.h"
#include "characters/items/ItemInstance.h"
#include "core/Command.h"
#include "game/session/GameObject.h"
#include "online/net/GameServer.h"
#include "online/platform/SteamWrapper.h"
#include "online/session/ChecksumTracker.h"
#include "online/session/NetPlayManager.h"
#include "online/session/SessionProperties.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/StatBoard.h"

namespace
{
// "a,b,..." or "-" for none.
std::string OrNone(const std::string& list)
{
    return list.empty() ? "-" : list;
}
} // namespace

void PrintNetReport()
{
    std::string players;
    for (CLinkedNode<CNetPlayer>* it = GetNetPlayManager().GetPlayerList().Head(); it; it = it->Next())
    {
        if (!players.empty()) players += ',';
        players += std::to_string(it->Get()->GetId()) + ':' + it->Get()->GetNameText();
    }
    const CGameServer* server = GetSteamWrapper().GetGameServer();
    // The last checksum this machine sent to the others, "-" before the first.
    char sync[32] = "-";
    if (const ChecksumType* sent = GetChecksumTracker().GetLastSent())
        std::snprintf(sync, sizeof(sync), "%u:%08x", unsigned(sent->m_uFrame), unsigned(sent->m_uChecksum));
    // The ids of the players that carry the menu-pause flag.
    std::string paused;
    for (CLinkedNode<CNetPlayer>* it = GetNetPlayManager().GetPlayerList().Head(); it; it = it->Next())
        if (it->Get()->GetFlags() & CNetPlayer::kFlagMenuPause)
            paused += (paused.empty() ? "" : ",") + std::to_string(it->Get()->GetId());
    // The outfit of each player's hero, by player index.
    std::string outfits;
    for (int32_t player = 0; player < 4; ++player)
        if (const SCharacterRecord* hero = GetGameObject().GetPlayerCharacterRecord(player))
            outfits += (outfits.empty() ? "" : ",") + std::to_string(player) + ':' +
                       std::to_string(unsigned(hero->m_uSkinIndex));
    // The item each player's hero wears ("-" for none) and each player's money.
    std::string gear, money;
    for (int32_t player = 0; player < 4; ++player)
    {
        money += (money.empty() ? "" : ",") + std::to_string(player) + ':' +
                 std::to_string(GetInventorySystem().GetMoney(uint32_t(player)));
        const SCharacterRecord* hero = GetGameObject().GetPlayerCharacterRecord(player);
        if (!hero) continue;
        std::string worn = "-";
        const SItemHandle item = hero->m_pStats ? hero->m_pStats->GetEntry(0) : SItemHandle();
        const IItemInstance* instance = item.IsValid() ? item.Get() : nullptr;
        if (const IInventoryItem* type = instance ? instance->GetItemType() : nullptr) worn = type->GetName().c_str();
        gear += (gear.empty() ? "" : ",") + std::to_string(player) + ':' + worn;
    }
    // The results of the loading screen's stat board, "player:rank" in board order.
    std::string ranks;
    int32_t count = 0;
    const SStatResult* rows = GetMenuMgr().GetStatBoard().GetResults(count);
    for (int32_t i = 0; i < count; ++i)
        ranks += (ranks.empty() ? "" : ",") + std::to_string(rows[i].m_iPlayer) + ':' +
                 std::to_string(rows[i].m_iRank);
    std::printf(
        "qzt: net players=%s members=%d authenticated=%u sync=%s paused=%s outfits=%s ranks=%s saved=%u gear=%s money=%s\n",
        players.empty() ? "-" : players.c_str(), int(GetSessionProperties().GetMemberCount()),
        server ? server->CountActive() : 0u, sync, OrNone(paused).c_str(), OrNone(outfits).c_str(),
        OrNone(ranks).c_str(), unsigned(GetNetPlayManager().GetGameDesc().m_uSavedGame), OrNone(gear).c_str(),
        money.c_str());
    std::fflush(stdout);
}

namespace
{
void NetReportCommand(const char**)
{
    PrintNetReport();
}
} // namespace

void RegisterNetReportCommand()
{
    GetCommand().Register("netreport", NetReportCommand);
}
