// What a boss course's road test records of its bosses' echoes, frame by frame.
#pragma once
#include <map>
#include <set>
#include <string>

#include "actors/Actor.h"
#include "ai/ActorAIDecision.h"
#include "ai/Ai.h"
#include "ai/states/BossRecord.h"
#include "combat/nodes/CombatNode.h"
#include "entities/World.h"

// What the road saw of one boss's echo.
struct SBossSeen
{
    std::set<int32_t> m_states;  // the brain states it was in
    std::set<int32_t> m_bossIds; // the running boss named while it stood
    std::set<std::string> m_nodes;
};

// The living actor of that name, or null.
inline CActor* Named(const char* name)
{
    CActor* actor = AsActor(GetWorld()->FindEntityByName(name));
    return actor && actor->IsAlive() ? actor : nullptr;
}

// Notes, for each named boss standing this frame, its brain state, the running boss and its move.
template <size_t N> void LookAtBosses(const char* const (&names)[N], std::map<std::string, SBossSeen>& seen)
{
    for (const char* name : names)
    {
        CActor* boss = Named(name);
        if (!boss) continue;
        SBossSeen& s = seen[name];
        if (CActorAIDecision* brain = GetActorAIDecision(boss->GetBrain()))
            s.m_states.insert(brain->GetMachine().GetCurrentId());
        s.m_bossIds.insert(gBossId);
        if (const CCombatNode* node = boss->GetCurrentNode()) s.m_nodes.insert(node->GetName()->c_str());
    }
}
