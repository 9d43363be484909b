// The files an actor's construction reads that its definition names before it is made,
// for reading them ahead while a zone load goes on to its spawn loop.
#pragma once
#include <cstdint>

class CFileSetReadAhead;
class IEntityDef;

// Queues for reading ahead what constructing an actor of the definition reads of its
// weapon and sound set (its weapon file, its sound banks), the spawn loop making it after
// `entitiesBefore` entities of which `actorsBefore` actors. Nothing unless the model room
// stays clear of the room where a spawn is refused or a construction gives up.
void QueueActorSpawnReadAhead(CFileSetReadAhead& set, IEntityDef* def, int32_t entitiesBefore,
                              int32_t actorsBefore);
