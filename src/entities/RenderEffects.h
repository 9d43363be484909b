// Render effects of game entities: the effect bits and their names, the shared highlight
// tints read from "data/entityHighlightData.xmlb", and the packing of definition tints.
// The model's render layers are its shader-effect flags 0 to 4.
#pragma once
#include <cstdint>

#include "core/MathUtils.h"

enum ERenderEffect : uint32_t
{
    kFxPain1 = 0x1,
    kFxPain2 = 0x2,
    kFxChilled = 0x4,
    kFxMetalFreeze = 0x8,
    kFxRadiation = 0x10,
    kFxFading = 0x20,
    kFxVorkanFb = 0x40,
    kFxCloaked = 0x80,
    kFxBurning = 0x200,
    kFxRadiated = 0x400,
    kFxInvulnerable = 0x800,
    kFxRegen = 0x1000,
    kFxEnraged = 0x2000,
    kFxInvisible = 0x4000,
    kFxCloakedNoTint = 0x8000,
    kFxEnemyUnderMouse = 0x10000,
    kFxUsableUnderMouse = 0x20000,
};

// The bit of a "renderfx" name, ignoring case; found false (and 0) for other names.
uint32_t RenderEffectFromName(const char* name, bool& found);
// Each component of 0..255 scaled to a byte; red in bits 0-7, green 8-15, blue 16-23.
uint32_t PackTint(const SVec3& rgb);

struct SHighlightTints
{
    SVec3 m_vEnemy;
    SVec3 m_vUsable;
};
const SHighlightTints& GetHighlightTints();
// Reads the highlight file until it has been read once completely; a missing file keeps
// the defaults and is tried again next time.
void LoadEntityHighlightData();
class CFileSetReadAhead;
// Queues for reading ahead the highlight file while the next LoadEntityHighlightData
// would read it.
void QueueEntityHighlightDataReadAhead(CFileSetReadAhead& set);
// Back to the defaults, unread (for tests).
void ResetEntityHighlightData();
