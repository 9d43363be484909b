// The online report: one line on standard output with the online session's players (id
// and name), the lobby members this machine knows, the clients the host's game server has
// authenticated and the last lock-step checksum it sent with its input frame, so that
// copies of the game can be checked against each other. The status line is followed by it
// while a session runs; "netreport" prints it at once.
#include "online/platform/NetReport.h"

#include <cstdio>
#include <string>

#include "core/Command.h"
#include "online/net/GameServer.h"
#include "online/platform/SteamWrapper.h"
#include "online/session/ChecksumTracker.h"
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
    // The last checksum this machine sent to the others, "-" before the first.
    char sync[32] = "-";
    if (const ChecksumType* sent = GetChecksumTracker().GetLastSent())
        std::snprintf(sync, sizeof(sync), "%u:%08x", unsigned(sent->m_uFrame), unsigned(sent->m_uChecksum));
    std::printf("qzt: net players=%s members=%d authenticated=%u sync=%s\n", players.empty() ? "-" : players.c_str(),
                int(GetSessionProperties().GetMemberCount()), server ? server->CountActive() : 0u, sync);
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
