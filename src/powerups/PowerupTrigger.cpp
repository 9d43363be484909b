// The trigger name table.
#include "powerups/PowerupTrigger.h"

#include <strings.h>

// Maps the trigger names used in data to their ids; the lookup walks the rows until it meets the
// empty name, so that row must stay last.
const SPowerupTriggerName g_aPowerupTriggerNames[] = {
    {"activate", kPowerupActivate},
    {"deactivate", kPowerupDeactivate},
    {"death", kPowerupDeath},
    {"attempt_hit", kPowerupAttemptHit},
    {"damage", kPowerupDamage},
    {"hurt", kPowerupHurt},
    {"hurt_attempt", kPowerupHurtAttempt},
    {"think", kPowerupThink},
    {"trail", kPowerupTrail},
    {"touch", kPowerupTouch},
    {"chain", kPowerupChain},
    {"change_weapon", kPowerupChangeWeapon},
    {"", 0},
};

// Null and empty names give -1 before the walk; "Think" finds 7.
int32_t FindPowerupTriggerByName(const char* name)
{
    if (!name || !name[0]) return -1;
    for (const SPowerupTriggerName* row = g_aPowerupTriggerNames; row->m_pszName[0]; ++row)
        if (strcasecmp(row->m_pszName, name) == 0) return row->m_iId;
    return -1;
}
