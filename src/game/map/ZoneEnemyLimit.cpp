// The count of a zone's enemy actors that its loads spawn, and its console command.
#include "game/map/ZoneEnemyLimit.h"

#include <cerrno>
#include <cstdlib>
#include <strings.h>

#include "core/Command.h"
#include "core/Report.h"
#include "entities/EntityDefinitions.h"

namespace
{
int32_t g_iLimit = -1;

// The largest count that spawns beside a party: zone spawns take at most 23 of the 32 actor
// models, and four heroes with a skinned bolt-on hold 5 of those. The benchmark arena holds
// exactly this many.
constexpr long kMostEnemies = 18;

void ZoneEnemiesCommand(const char** cursor)
{
    const char* token = GetCommand().NextToken(cursor);
    if (!token || !token[0])
    {
        g_iLimit = -1;
        return;
    }
    char* end = nullptr;
    errno = 0;
    const long count = std::strtol(token, &end, 10);
    if (end == token || *end || errno == ERANGE || count < -1 || count > kMostEnemies)
    {
        ReportError("zoneenemies: \"%s\" is not a count of enemies (0 to %ld, or -1 for all)\n", token,
                    kMostEnemies);
        return;
    }
    g_iLimit = int32_t(count);
}
} // namespace

int32_t GetZoneEnemyLimit()
{
    return g_iLimit;
}

void SetZoneEnemyLimit(int32_t limit)
{
    g_iLimit = limit < 0 ? -1 : limit;
}

bool IsZoneEnemyActorType(handle_str<3> type)
{
    IEntityDefinitions* definitions = GetEntityDefinitions();
    if (!definitions || type.empty()) return false;
    const char* className = definitions->GetValue(type, MakeHandleStr3("classname"));
    const char* team = definitions->GetValue(type, MakeHandleStr3("team"));
    return className && team && strcasecmp(className, "actor") == 0 && strcasecmp(team, "enemy") == 0;
}

void RegisterZoneEnemyLimit()
{
    GetCommand().Register("zoneenemies", ZoneEnemiesCommand);
}
