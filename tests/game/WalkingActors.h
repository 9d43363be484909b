// Stands in for the actor's path follower in the AI game tests: it keeps each actor's goal
// and walks the actor toward it at 200 units a second, one fixed step a frame.
#pragma once
#include <cmath>
#include <cstdint>
#include <map>
#include <utility>

#include "actors/Actor.h"
#include "actors/ActorBrainQueries.h"
#include "entities/World.h"

class CWalkingActors final : public IActorBrainQueries
{
  public:
    void MoveTo(CActor* actor, const SVec3& point, float radius) override
    {
        if (m_pOnly && actor != m_pOnly) return;
        m_goals[actor->GetHandle()] = {point, radius};
    }
    void StopPath(CActor* actor) override { m_goals.erase(actor->GetHandle()); }
    bool IsMoveDone(const CActor* actor) override { return m_goals.count(actor->GetHandle()) == 0; }
    bool HasActivePath(const CActor* actor) override { return !IsMoveDone(actor); }
    // With m_bChains every chain action has a node to chain to (the actor's own node
    // queries are not installed in the game yet).
    bool FindChainedNode(const CActor*, int32_t, bool, SAINodeInfo& out) override
    {
        out = SAINodeInfo();
        out.m_uId = m_bChains ? 1u : 0u;
        return m_bChains;
    }
    bool m_bChains = false;
    void Walk()
    {
        for (auto it = m_goals.begin(); it != m_goals.end();)
        {
            CActor* actor = GetActor(it->first);
            if (!actor)
            {
                it = m_goals.erase(it);
                continue;
            }
            const SVec3& at = actor->GetOrigin();
            const SVec3& goal = it->second.first;
            const float dx = goal.x - at.x, dy = goal.y - at.y;
            const float d = std::sqrt(dx * dx + dy * dy);
            const float step = 200.0f / 120.0f;
            // A follower stops once within its arrival distance: it never walks onto the
            // actor or point it was sent to.
            if (d <= it->second.second && d > step)
            {
                it = m_goals.erase(it);
                continue;
            }
            if (d <= step)
            {
                actor->TeleportTo({goal.x, goal.y, at.z}, actor->GetAngles());
                it = m_goals.erase(it);
                continue;
            }
            actor->TeleportTo({at.x + dx / d * step, at.y + dy / d * step, at.z}, actor->GetAngles());
            ++it;
        }
    }
    std::map<uint32_t, std::pair<SVec3, float>> m_goals;
    // When set, the only actor that walks: the others stand where they are.
    const CActor* m_pOnly = nullptr;
};
