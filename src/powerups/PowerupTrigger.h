// The powerup trigger ids through which other code tells a definition what happened to
// the entity that carries it, and the table that names them in data.
#pragma once
#include <cstdint>

enum EPowerupTrigger : int32_t
{
    kPowerupActivate = 0,
    kPowerupDeactivate = 1,
    kPowerupDeath = 2,
    kPowerupAttemptHit = 3,
    kPowerupDamage = 4,
    kPowerupHurt = 5,
    kPowerupHurtAttempt = 6,
    kPowerupThink = 7,
    kPowerupTrail = 8,
    kPowerupTouch = 9,
    kPowerupChain = 10,
    kPowerupChangeWeapon = 11,
    kPowerupControlInput = 12,   // a player's control read; no name in data
    kPowerupCinematicStart = 13, // no name in data
    kPowerupTriggerCount = 14,
};

struct SPowerupTriggerName
{
    const char* m_pszName;
    int32_t m_iId;
};

// {name, id} rows ending with an empty name.
extern const SPowerupTriggerName g_aPowerupTriggerNames[];
// The id of a trigger name (any case), or -1.
int32_t FindPowerupTriggerByName(const char* name);
