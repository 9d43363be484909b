// Script functions of the training room and the simulator courses (so far starting a
// course, the comic mission's hero and villain and the course's spawn slots).
#include "core/Command.h"
#include "game/session/GameObject.h"
#include "script/natives/NativeTables.h"
#include "simulator/Simulator.h"

namespace
{
uint8_t CourseIndex(int32_t value)
{
    return uint8_t(value < 0 || value > 254 ? 255 : value);
}

CVariable* GetSparhallActiveFn(SScriptArgs*)
{
    return GetScriptSystem()->MakeInt(GetSimulator().IsCourseActive() ? 1 : 0);
}
// Every player's activating hero is cleared, the default team is built and the course
// is set up.
CVariable* LoadSimFn(SScriptArgs* args)
{
    CGame& game = GetGameObject();
    for (int32_t p = 0; p < CGame::kPlayers; ++p)
        game.ChangeActivatingHero(p, handle_str<0>());
    GetCommand().Execute("builddefaultteam");
    GetSimulator().SetupCourse(CourseIndex(GetScriptArgInt(args, 0)), uint8_t(GetScriptArgInt(args, 1) != 0),
                               GetScriptArgInt(args, 2) != 0);
    return nullptr;
}
// The current zone is kept on the side-mission stack, then the course is set up.
CVariable* LoadComicMissionNowFn(SScriptArgs* args)
{
    GetCommand().Execute("pushsidemission");
    GetSimulator().SetupCourse(CourseIndex(GetScriptArgInt(args, 0)), 1, true);
    return nullptr;
}
CVariable* SetComicMissionHeroPlayerFn(SScriptArgs* args)
{
    GetSimulator().SetComicMissionHeroPlayer(GetScriptArgInt(args, 0));
    return nullptr;
}
CVariable* SetSimulatorSpawnSlotEnabledFn(SScriptArgs* args)
{
    const int32_t slot = GetScriptArgInt(args, 0);
    if (slot < 0) return nullptr;
    GetSimulator().SetSpawnSlotEnabled(uint32_t(slot), GetScriptArgInt(args, 2) != 0,
                                       GetScriptArgInt(args, 1) != 0);
    return nullptr;
}
CVariable* GetEntityIdFromSpawnSlotFn(SScriptArgs* args)
{
    const int32_t slot = GetScriptArgInt(args, 0);
    const uint32_t* entity = slot >= 0 ? GetSimulator().GetSpawnerEntityBySlot(uint32_t(slot)) : nullptr;
    return GetScriptSystem()->MakeInt(entity ? int32_t(*entity) : -1);
}
CVariable* GetComicMissionVillainFn(SScriptArgs*)
{
    const char* name = GetSimulator().GetComicMissionVillain();
    return GetScriptSystem()->MakeString(name ? name : "none");
}
CVariable* GetComicMissionHeroFn(SScriptArgs*)
{
    const char* name = GetSimulator().GetHeroName();
    return GetScriptSystem()->MakeString(name ? name : "none");
}

const TFunctionLookup kRows[] = {
    {GetSparhallActiveFn, "getSparhallActive", "i", ""},
    {LoadSimFn, "loadSim", "n", "iaa"},
    {LoadComicMissionNowFn, "loadComicMissionNow", "n", "i"},
    {SetComicMissionHeroPlayerFn, "setComicMissionHeroPlayer", "n", "i"},
    {SetSimulatorSpawnSlotEnabledFn, "setSimulatorSpawnSlotEnabled", "n", "iaa"},
    {GetEntityIdFromSpawnSlotFn, "getEntityIDFromSpawnSlot", "i", "i"},
    {GetComicMissionVillainFn, "getComicMissionVillain", "s", ""},
    {GetComicMissionHeroFn, "getComicMissionHero", "s", ""},
};
} // namespace

SNativeTable GetSimulatorNatives()
{
    return {kRows, int32_t(sizeof(kRows) / sizeof(kRows[0]))};
}
