// Script functions of missions, objectives, zones, checkpoints and extraction. The zone
// change is here; the family's other rows join it.
#include "game/map/Map.h"
#include "script/natives/NativeTables.h"

namespace
{
// Follows a zone link: the start point is kept for the arrival, a zone without a folder
// stays in the current zone's folder and an empty one re-enters the current zone; the
// map locks the controls and hands the change to the loading screen.
CVariable* LoadZoneFn(SScriptArgs* args)
{
    GetMap().LinkToZone(GetScriptArgText(args, 1), GetScriptArgText(args, 0), nullptr);
    return nullptr;
}

const TFunctionLookup kRows[] = {
    {LoadZoneFn, "loadZone", "n", "ss"},
};
} // namespace

SNativeTable GetMissionZoneNatives()
{
    return {kRows, int32_t(sizeof(kRows) / sizeof(kRows[0]))};
}
