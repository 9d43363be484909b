// How many of a zone's enemy actors its next loads spawn: "zoneenemies N" keeps the first N
// of them in the zone file's order and leaves the others out; "zoneenemies" alone (or
// "zoneenemies -1") spawns them all again. The fight benchmark picks its count this way.
#pragma once
#include <cstdint>

#include "core/HandleStr.h"

// -1 when every enemy actor spawns.
int32_t GetZoneEnemyLimit();
void SetZoneEnemyLimit(int32_t limit);
// True when a zone instance of the entity definition is an enemy actor (classname "actor",
// team "enemy").
bool IsZoneEnemyActorType(handle_str<3> type);
void RegisterZoneEnemyLimit();
