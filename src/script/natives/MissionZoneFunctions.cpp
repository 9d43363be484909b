// Script functions of missions, objectives, zones, checkpoints and extraction: the zone
// change, and the checkpoint that every zone arrival saves and a recovery returns to.
#include "actors/ActorTeam.h"
#include "characters/items/InventorySystem.h"
#include "core/Command.h"
#include "game/map/Map.h"
#include "game/map/ZoneInfoSystem.h"
#include "script/natives/NativeTables.h"
#include "ui/hud/Hud.h"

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

// The checkpoint is the top record of the side-mission stack with the game state pushed
// beside it: the previous one is dropped in place (the heroes stay), and the current zone
// and party are pushed again on the next command update.
CVariable* CheckpointSaveFn(SScriptArgs*)
{
    UpdatePartyRecords(false, false);
    // The inventory and the heroes' records are recorded for the recovery.
    GetInventorySystem().BuildSaveBlock();
    GetCommand().Execute("popsidemission 1 1");
    GetCommand().Queue("pushsidemission");
    return nullptr;
}

// Back to the last checkpoint: the zone's pickups and smart entities let go, the recorded
// inventory comes back, and the side-mission return reloads the checkpoint's zone with the
// heroes where they stood. The zone's statistics start again.
CVariable* CheckpointRecoverFn(SScriptArgs*)
{
    CMap& map = GetMap();
    map.ReleaseInventoryEntities();
    GetInventorySystem().RestoreSaveBlock(false);
    map.SetCheckpointRecover(true);
    GetCommand().Queue("popsidemission");
    GetHud().HideForZoneLoad();
    CZoneStats& stats = map.GetZoneStats();
    stats.Reset();
    stats.Start(GetZoneInfoSystem().FindZone(map.GetZoneName()));
    return nullptr;
}

const TFunctionLookup kRows[] = {
    {LoadZoneFn, "loadZone", "n", "ss"},
    {CheckpointSaveFn, "checkpointSave", "n", ""},
    {CheckpointRecoverFn, "checkpointRecover", "n", ""},
};
} // namespace

SNativeTable GetMissionZoneNatives()
{
    return {kRows, int32_t(sizeof(kRows) / sizeof(kRows[0]))};
}
