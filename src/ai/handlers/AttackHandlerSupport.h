// Shared helpers of the attack handlers: the actions they press, the power buttons and
// small distance and actor tests.
#pragma once
#include <cstdint>
#include <cstring>

#include "actors/ActorControl.h"
#include "core/MathUtils.h"

class CActor;
class CActorAIDecision;
class CPhysicalEntity;
struct SCharacterRecord;

namespace aihandler
{
enum : int32_t
{
    kActAttack = 4,
    kActSmash = 5,
    kActMove = 6,
    kActPower = 7,
    kActGuard = 8,
    kActTargetLock = 11,
};

inline void PressHold(SActorControl* control, int32_t action)
{
    if (!control || action < 0 || action >= 30) return;
    control->m_uHeld |= 1u << action;
    control->m_uPressed |= 1u << action;
}
inline void Press(SActorControl* control, int32_t action)
{
    if (control && action >= 0 && action < 30) control->m_uPressed |= 1u << action;
}
inline void Hold(SActorControl* control, int32_t action)
{
    if (control && action >= 0 && action < 30) control->m_uHeld |= 1u << action;
}
inline void StopMoving(SActorControl* control)
{
    if (!control) return;
    control->m_fStick = 0.0f;
    control->m_vMoveDir = {0.0f, 0.0f, 0.0f};
}
// The face action that picks power slot 0..3 with "POWER" held.
inline int32_t PowerButton(int32_t slot)
{
    static const int32_t kButtons[4] = {kActAttack, kActSmash, kActMove, kActGuard};
    return slot >= 0 && slot < 4 ? kButtons[slot] : kActAttack;
}

float Now();
float FlatDistance(const SVec3& a, const SVec3& b);
float Distance3(const SVec3& a, const SVec3& b);
bool IsPlayerDriven(const CActor* actor);
// Team 29, or an enemy team while the entity's team-switch flag is set.
bool IsHeroSideActor(const CActor* actor);
bool IsAliveEntity(const CPhysicalEntity* entity);
// The actor's character record, or null.
const SCharacterRecord* RecordOf(const CActor* actor);
// A flag of the actor's character record: which 0 the A flags, 1 the B flags, 2 the C.
bool RecordFlag(const CActor* actor, int which, uint8_t bit);
// Turns the brain's actor toward the point along the ground.
void FaceFlat(CActorAIDecision* brain, const SVec3& point);
// The navigation grid's move code of the cell an actor stands on. A resting actor marks its
// own cell as taken, which reads as blocked: a cell that only such a mark blocks counts
// as free ground here, so that a shooter standing still may still fire.
uint8_t StandingCellKind(const SVec3& position);
} // namespace aihandler
