// The online report: one line on standard output with the online session's players (id
// and name), the lobby members this machine knows and the clients the host's game server
// has authenticated, so that copies of the game can be checked against each other. The
// status line is followed by it while a session runs; "netreport" prints it at once.
#include "online/platform/NetReport.h"

#include <cstdio>
#include <string>

#include "core/Command.h"
#include "online/net/GameServer.h"
#include "online/platform/SteamWrapper.h"
#include "online/session/NetPlayManager.h"
#include "online/session/SessionProperties.h"

void PrintNetReport()
{
    std::string players;
    for (CLinkedNode<CNetPlayer>* it = GetNetPlayManager().GetPlayerList().Head(); it; it = it->Next())
    {
        if (!players.empty()) players += ',';
        players += std::to_string(it->Get()->GetId()) + ':' + it->Get()->GetNameText();
    }
    const CGameServer* server = GetSteamWrapper().GetGameServer();
    std::printf("qzt: net players=%s members=%d authenticated=%u\n", players.empty() ? "-" : players.c_str(),
                int(GetSessionProperties().GetMemberCount()), server ? server->CountActive() : 0u);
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
