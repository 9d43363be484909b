// Room in the actor models for the actors a test spawns: the zone's actors and a party of
// four leave few of the 32 skinned models, so a test that adds actors beyond them first
// takes out zone actors it does not use. A test about a hero's own moves takes out the
// zone's foes altogether: they walk up to the hero and fight it.
#pragma once
#include <initializer_list>

#include "actors/Actor.h"
#include "entities/World.h"
#include "game/GameFixture.h"

// Removes the named actors of the zone and steps a frame, so that their models are free;
// false when one of them is not there.
inline bool RemoveZoneActors(GameTest& test, std::initializer_list<const char*> names)
{
    bool all = true;
    for (const char* name : names)
    {
        CActor* actor = AsActor(GetWorld()->FindEntityByName(name));
        if (actor)
            actor->Remove(nullptr, 0.0f, false);
        else
            all = false;
    }
    return test.Step() && all;
}

// Removes every actor of the zone that is not on the heroes' side and steps a frame.
inline bool RemoveZoneFoes(GameTest& test)
{
    for (int32_t i = 0; i < CWorld::kSlots; ++i)
        if (CActor* actor = AsActor(GetWorld()->GetEntityByIndex(i));
            actor && actor->GetTeam() != kFlagTeamHero)
            actor->Remove(nullptr, 0.0f, false);
    return test.Step();
}
