// What the AI asks of an actor's movement beyond the path follower: the follow entity
// its brain sets and clears, and the small tests of the path state.
#include "actors/Actor.h"
#include "actors/ActorPathFollow.h"
#include "entities/World.h"

uint32_t CActor::GetFollowEntity() const
{
    return PathState().m_uFollowEntity;
}

void CActor::SetFollowEntity(uint32_t entity)
{
    PathState().m_uFollowEntity = entity;
}

bool CActor::HasValidFollowEntity() const
{
    const uint32_t entity = PathState().m_uFollowEntity;
    return entity != 0 && GetEntityChecked(entity) != nullptr;
}

bool CActor::HasPathFollower() const
{
    return PathState().m_pPath != nullptr;
}
