// The actor factory's definition hooks and the actor's placement in the world.
#include "actors/Actor.h"
#include "ai/IAI.h"
#include "characters/Characters.h"
#include "entities/EntityDefinitions.h"

// A null definition, or one that names no character, returns true without loading anything, its
// aipattern included. The character use taken here is given back by UnloadDefinition, which tests
// the same key, so the two calls must stay paired.
bool CActor::PreloadDefinition(IEntityDef* def)
{
    const char* character = def ? def->GetString("character", nullptr) : nullptr;
    if (!character) return true;
    GetCharacters().UseCharacter(character, -1);
    if (const char* pattern = def->GetString("aipattern", nullptr)) GetAi().LoadPattern(pattern);
    return true;
}

bool CActor::UnloadDefinition(IEntityDef* def)
{
    if (const char* character = def ? def->GetString("character", nullptr) : nullptr)
        GetCharacters().EndCharacterUse(character);
    return true;
}

void CActor::PlaceInWorld()
{
    if (!TestState(kSSpawnExactLocation)) SnapToPathGrid();
    if (GetSpawnRecord() != 0) ScheduleThink(0.0f);
}
