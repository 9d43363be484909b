// What the bosses' tactics share.
#include "ai/states/BossTacticSupport.h"

#include <cmath>
#include <cstring>

#include "actors/Actor.h"
#include "actors/ActorBrainQueries.h"
#include "actors/ActorControl.h"
#include "ai/Ai.h"
#include "characters/CharacterRecord.h"
#include "collision/Query.h"
#include "combat/nodes/CombatNode.h"
#include "entities/ActionEntity.h"
#include "entities/World.h"
#include "fx/FxManager.h"

namespace bosstactic
{
void PressPower(SActorControl* control, int32_t action)
{
    aihandler::PressHold(control, aihandler::kActPower);
    aihandler::PressHold(control, action);
}

void PressPlain(SActorControl* control, int32_t action)
{
    aihandler::PressHold(control, action);
}

void ClearControl(SActorControl* control)
{
    if (!control) return;
    control->m_uHeld = 0;
    control->m_uPressed = 0;
    aihandler::StopMoving(control);
}

void WriteMove(SActorControl* control, const SVec3& direction, float speed)
{
    if (!control) return;
    // Height is left out of the length as well as the result: (3, 4, 9) has length 5 and gives
    // (0.6, 0.8, 0).
    const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y);
    control->m_vMoveDir =
        length > 0.0f ? SVec3{direction.x / length, direction.y / length, 0.0f} : SVec3{0, 0, 0};
    // Written as given, even when the direction is zero.
    control->m_fStick = speed;
}

CEntity* FindProp(const char* name)
{
    // Looked up anew on each call and not cached, so a prop that has left the world gives null
    // instead of an old pointer.
    IWorld* world = GetWorld();
    return world && name ? world->FindEntityByName(name) : nullptr;
}

CActionEntity* FindEnabledAction(const char* name)
{
    CActionEntity* action = AsActionEntity(FindProp(name));
    return action && action->IsEnabled() ? action : nullptr;
}

CActor* FindActorNamed(const char* name)
{
    return AsActor(FindProp(name));
}

void StopActor(CActorAIDecision* brain)
{
    if (!brain || !brain->mActor) return;
    // The path, the move request and the node request are separate, so all three are dropped; one
    // left behind could still move the actor.
    GetActorBrainQueries().StopPath(brain->mActor);
    brain->mActor->ClearMoveRequest();
    GetActorBrainQueries().SetNodeRequest(brain->mActor, 0, nullptr);
}

void TargetHero(CActorAIDecision* brain, const CEntity* hero)
{
    if (!brain || !brain->mActor || !hero) return;
    // Actor and brain each keep a target of their own, and both must change together. Any entity
    // will do: the Umbrath tactic passes a prop.
    brain->mActor->SetTarget(hero->GetHandle());
    brain->mTarget = hero->GetHandle();
}

void SetPowerNames(CActor* actor, const char* const (&names)[4])
{
    // The names live in the stat record; an actor without one is left unchanged.
    SCharacterRecord* record = actor ? actor->GetStatRecord() : nullptr;
    if (!record) return;
    for (int32_t slot = 0; slot < 4; ++slot)
        record->SetPowerName(slot, names[slot] ? names[slot] : "");
}

void SetPowerNameOf(CActor* actor, int32_t slot, const char* name)
{
    // Unlike SetPowerNames, this passes the name on as it is, so callers give "" and not null to
    // empty a slot.
    if (SCharacterRecord* record = actor ? actor->GetStatRecord() : nullptr) record->SetPowerName(slot, name);
}

const char* GetPowerNameOf(const CActor* actor, int32_t slot)
{
    const SCharacterRecord* record = actor ? actor->GetStatRecord() : nullptr;
    return record ? record->GetPowerName(slot) : "";
}

bool EnterNamedNode(CActor* actor, const char* name)
{
    CCombatNode* node = actor ? actor->FindNode(name) : nullptr;
    // On failure the actor stays in its current node, so a caller that ignores the result changes
    // nothing.
    if (!node) return false;
    actor->ChangeNode(node, true, -1);
    return true;
}

bool IsInNamedNode(const CActor* actor, const char* name)
{
    const CCombatNode* node = actor ? actor->GetCurrentNode() : nullptr;
    // The whole name must match: "idle" doesn't match a node called "idle_left".
    return node && name && std::strcmp(node->GetName()->c_str(), name) == 0;
}

bool IsInNodeContaining(const CActor* actor, const char* fragment)
{
    const CCombatNode* node = actor ? actor->GetCurrentNode() : nullptr;
    // Matches anywhere in the name, and an empty fragment matches every node.
    return node && fragment && std::strstr(node->GetName()->c_str(), fragment) != nullptr;
}

void FireNodeTag(CActor* actor, const char* node, int32_t tag, CEntity* on)
{
    // The node is only looked up, not entered, so the Sylquine heal can fire a "power_smash" event
    // while the boss stays in its present node.
    CCombatNode* found = actor && on ? actor->FindNode(node) : nullptr;
    // The node's event of the tag fires for the entity it is fired on.
    CActor* target = AsActor(on);
    // The range is tested before the narrowing cast, since 256 would become 0 and fire another
    // event. When the entity is no actor, the firing actor takes the last argument.
    if (found && tag >= 0 && tag <= 255) found->FireTaggedEvent(uint8_t(tag), on, target ? target : actor);
}

uint32_t EffectIdOf(const char* name)
{
    IFxManager* fx = GetFxManager();
    // Without an effect manager the id is 0, which the Umbrath grab takes as "no effect".
    return fx ? fx->GetEffectId(name, 0) : 0u;
}

float FlatDistance(const SVec3& a, const SVec3& b)
{
    return aihandler::FlatDistance(a, b);
}

SVec3 FlatDirection(const SVec3& from, const SVec3& to)
{
    const float dx = to.x - from.x, dy = to.y - from.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    // Two points with the same x and y give the zero vector, which avoids a division by zero.
    return length > 0.0f ? SVec3{dx / length, dy / length, 0.0f} : SVec3{0.0f, 0.0f, 0.0f};
}

bool IsSweepClear(uint32_t mover, const SVec3& from, const SVec3& to, float half)
{
    // The trace needs somewhere to put its hit, but only its result counts here. The box is a
    // cube: a `half` of 10 sweeps one 20 units wide.
    SCollisionHit* hit = nullptr;
    return !TraceOneShot(mover, from, to, {half, half, half}, hit);
}
} // namespace bosstactic
