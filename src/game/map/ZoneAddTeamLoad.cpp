// The add-team zone load: the team kept before a reset comes back to its player slots, then
// the zone loads.
#include "game/map/ZoneAddTeamLoad.h"

#include "core/Command.h"
#include "core/HandleStr.h"
#include "core/Report.h"
#include "core/Text.h"
#include "game/session/GameObject.h"

namespace
{
// Carries a team across a game reset in one file-level record. KeepTeamForAddTeamLoad fills it
// from the player slots, and the console command later hands it back and empties it, so each keep
// serves one load. A refused zone name returns before the record is touched, which leaves the team
// kept for another try.
struct SKeptTeam
{
    handle_str<0> m_ahHeroes[CGame::kPlayers];
    bool m_bKept = false;
} g_kept;

void LoadMapAddTeamCommand(const char** cursor)
{
    CCommand& command = GetCommand();
    const char* token = command.NextToken(cursor);
    char zone[128] = {};
    if (token) strcpy_Safe(zone, token, int32_t(sizeof(zone)));
    char line[160];
    if (!zone[0] || !BuildCommandLine(line, "loadmap", zone, "0", "0"))
    {
        ReportError("loadmapaddteam: zone name refused: \"%.60s\"\n", zone);
        return;
    }
    CGame& game = GetGameObject();
    // A slot that already has a character keeps it; the kept hero fills only an empty slot.
    if (g_kept.m_bKept)
        for (int32_t slot = 0; slot < CGame::kPlayers; ++slot)
            if (!g_kept.m_ahHeroes[slot].empty() && game.GetPlayerCharacter(slot).empty())
                game.ChangeActivatingHero(slot, g_kept.m_ahHeroes[slot]);
    g_kept = {};
    bool anyHero = false;
    for (int32_t slot = 0; slot < CGame::kPlayers; ++slot)
        anyHero = anyHero || !game.GetPlayerCharacter(slot).empty();
    // Tested after the restore, so a single filled slot is enough to skip the default team.
    if (!anyHero) command.Execute("builddefaultteam");
    command.Execute(line);
}
} // namespace

void KeepTeamForAddTeamLoad()
{
    CGame& game = GetGameObject();
    // Empty slots are copied too, which wipes what an earlier keep left there.
    for (int32_t slot = 0; slot < CGame::kPlayers; ++slot)
        g_kept.m_ahHeroes[slot] = game.GetPlayerCharacter(slot);
    g_kept.m_bKept = true;
}

void RegisterAddTeamLoad()
{
    GetCommand().Register("loadmapaddteam", LoadMapAddTeamCommand);
}
