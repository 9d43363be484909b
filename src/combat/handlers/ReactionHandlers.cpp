// The pain and trip handlers.
#include "combat/handlers/ReactionHandlers.h"

#include <cmath>

#include "actors/Actor.h"
#include "combat/CombatSystem.h"
#include "combat/nodes/CombatNode.h"
#include "entities/World.h"
#include "game/session/Game.h"

void CCHPain::Update(CActor* actor, const SActorControl*)
{
    if (!actor) return;
    const float now = GetGameTime();
    const SVec3& v = actor->GetVelocity();
    const float speed = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    const uint32_t support = actor->GetSupport();
    if (!(now < actor->GetNodeEntryTime()) && support && IsEntityHandleValid(support) && speed > kPainSlideSpeed)
    {
        if (const uint32_t effect = GetCombatSystem().GetEffectId(kPainSlideEffect))
            actor->PlayEffect(effect, 0, nullptr, nullptr, nullptr, 0, nullptr, nullptr, -1, nullptr, 0.0f, 1.0f);
        actor->SetNodeEntryTime(now + 10.0f / speed);
    }
    if (actor->IsDead())
        if (CCombatNode* fall = actor->FindNode("thrownbackhitwall")) actor->ChangeNode(fall, true, -1);
}

bool CCHTrip::ChooseNextNode(CActor*, const SActorControl*)
{
    // No next node: a trip runs to its end whatever is pressed.
    return true;
}
