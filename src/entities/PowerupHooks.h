// The entity side of attached powerups and combat-node triggers: the event tags of the
// game entity's powerup events, their argument records, and the description list.
#pragma once
#include <cstdint>

#include "combat/CombatNodeTriggers.h"
#include "powerups/PowerupSystem.h"
#include "powerups/PowerupTrigger.h"

struct EAttachPowerup
{
};
struct EDetachPowerup
{
};
struct EAttachedPowerupEffect
{
};
struct ECombatNodeTrigger
{
};
struct EAttachedPowerup
{
};
struct ECyclingPowerupFx
{
};

// What an attach event carries: the definition, the source values and a flag.
struct TPowerupHandleOverride
{
    SPowerupHandle m_definition;
    uint32_t m_uValue;
    uint64_t m_uSource;
    uint8_t m_bFlag;
};
static_assert(sizeof(TPowerupHandleOverride) == 40);

// What a combat-node trigger event carries.
struct SCNEventArgs
{
    uint64_t m_uData;
    ICombatNodeTriggers* m_pNode;
    uint32_t m_uTarget;
};
static_assert(sizeof(SCNEventArgs) == 24);

// At most four description entries with their colour and alpha.
struct SPowerupDescriptionList
{
    static constexpr int32_t kMax = 4;
    static constexpr int32_t kTextSize = 64;
    struct SEntry
    {
        char m_szText[kTextSize];
        float m_afColor[3];
        float m_fAlpha;
        // The HUD's highlight: 4 x the seconds since the event for 0.25 s, else 0.
        float m_fPulse;
        uint8_t m_uFlags;
    };
    SEntry m_aEntries[kMax];
    int32_t m_iCount;
};

