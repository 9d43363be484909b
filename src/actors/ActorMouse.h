// The mouse control of a player's hero: its state per actor (one record per world slot,
// claimed by the actor whose handle it carries) and the game-wide hover and click state.
#pragma once
#include <cstdint>

#include "core/MathUtils.h"

class CActor;
class CEntity;

struct SActorMouseState
{
    // 0 idle, 1 walk to the goal, 2 walk toward the pointer while held, 3 and 4 walk to an
    // enemy (then ATTACK, SMASH), 5 walk to an object, 8 and 9 attack, 10 use, 11 turn.
    enum EState : int32_t
    {
        kIdle = 0,
        kWalkToGoal = 1,
        kWalkHeld = 2,
        kWalkToAttack = 3,
        kWalkToSmash = 4,
        kWalkToUse = 5,
        kAttack = 8,
        kSmash = 9,
        kUse = 10,
        kTurn = 11,
    };
    uint32_t m_uOwner = 0;
    int32_t m_iState = kIdle;
    SVec3 m_vGoal = {0.0f, 0.0f, 0.0f};
    uint32_t m_uTarget = 0;
    float m_fRadiusSq = 0.0f;
    // 1 after a mouse attack button, 0 after a keyboard one.
    uint8_t m_uAim = 0;
    // 0 none, 1 hover target, 2 chosen target.
    int32_t m_iTargetKind = 0;
    uint32_t m_uChosen = 0;
};

// The actor's record (fresh for an actor that did not own it yet).
SActorMouseState& GetActorMouseState(const CActor& actor);
// The centre of the entity's box face nearest the actor's box centre (faces -x, -y, -z,
// +x, +y, +z; a tie keeps the earlier one).
void NearestBoxPoint(const CActor& actor, SVec3& out, const CEntity& entity);
// Forgets the hovered entity, the press under way and the last mouse attack (a zone load).
void ResetMouseControl();
// Test access: the game time the press under way started, -1 for none.
float GetMouseClickStart();
