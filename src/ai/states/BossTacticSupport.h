// What the bosses' tactics share: the face actions they press, props looked up by name
// each think, stopping the actor, power names, named combat nodes and small geometry.
#pragma once
#include <cstdint>

#include "ai/handlers/AttackHandlerSupport.h"
#include "core/MathUtils.h"

class CActionEntity;
class CActor;
class CActorAIDecision;
class CEntity;
struct SActorControl;

namespace bosstactic
{
using aihandler::kActAttack;
using aihandler::kActGuard;
using aihandler::kActMove;
using aihandler::kActSmash;
constexpr float kAnyDistance = 999999.0f;
constexpr float kTurnCosine = 0.96f;

// "POWER" with the face action, in both masks.
void PressPower(SActorControl* control, int32_t action);
// The face action alone, in both masks.
void PressPlain(SActorControl* control, int32_t action);
// Clears both masks, the move direction and the speed.
void ClearControl(SActorControl* control);
// Writes a flat move direction (normalised; zero stays zero) with its speed factor.
void WriteMove(SActorControl* control, const SVec3& direction, float speed);

// A prop of the zone by name, or null.
CEntity* FindProp(const char* name);
// The action entity of the name when it exists and is enabled (entity flag 20), or null.
CActionEntity* FindEnabledAction(const char* name);
// The actor of the name, or null.
CActor* FindActorNamed(const char* name);

// Stops the actor's path and its movement requests.
void StopActor(CActorAIDecision* brain);
// Makes the hero the target of the actor and of the brain.
void TargetHero(CActorAIDecision* brain, const CEntity* hero);
// Sets the actor's four power names (null or "" for the empty name).
void SetPowerNames(CActor* actor, const char* const (&names)[4]);
void SetPowerNameOf(CActor* actor, int32_t slot, const char* name);
// The actor's power name of slot 0..3 ("" when it has none).
const char* GetPowerNameOf(const CActor* actor, int32_t slot);
// Enters the actor's combat node of the name; false when the actor has no such node.
bool EnterNamedNode(CActor* actor, const char* name);
// Whether the actor's current combat node is the named one (or contains the fragment).
bool IsInNamedNode(const CActor* actor, const char* name);
bool IsInNodeContaining(const CActor* actor, const char* fragment);
// Fires event tag `tag` of the actor's combat node `node` on the entity.
void FireNodeTag(CActor* actor, const char* node, int32_t tag, CEntity* on);
// The effect id of a name through the effect manager.
uint32_t EffectIdOf(const char* name);

// Flat distance and direction (zero vector for a zero length).
float FlatDistance(const SVec3& a, const SVec3& b);
SVec3 FlatDirection(const SVec3& from, const SVec3& to);
// The swept box of half size `half` from `from` to `to` meets nothing but the mover.
bool IsSweepClear(uint32_t mover, const SVec3& from, const SVec3& to, float half);
} // namespace bosstactic
