// An actor's path-following state: its move request, follow entity, path follower and
// the flag bits that steer the walk. One record per world slot, claimed by the actor
// whose handle it carries (a record of another handle reads as fresh).
#pragma once
#include <cstdint>

#include "core/MathUtils.h"
#include "core/HandleStr.h"

class CPath;

struct SActorPathState
{
    uint32_t m_uOwner = 0;
    CPath* m_pPath = nullptr;
    uint32_t m_uFollowEntity = 0;
    SVec3 m_vTarget = {0.0f, 0.0f, 0.0f};
    SVec3 m_vAngles = {0.0f, 0.0f, 0.0f};
    // 0: no request or arrived.
    float m_fRadiusSq = 0.0f;
    // 0: facing done.
    float m_fFaceTolerance = 0.0f;
    handle_str<3> m_anim;
    bool m_bFarTarget = false;
    // The creature cannot strafe: it turns in place before it walks.
    bool m_bTurnInPlace = false;
    bool m_bUseBrainGoal = false;
    bool m_bMoveBackwards = false;
    bool m_bLeavePath = false;
    int32_t m_iLeavePathFailures = 0;
    // The brain's turning flag as the turn-in-place step leaves it.
    bool m_bBrainTurning = false;
    int16_t m_iLastWaypointCode = 0;
    // The door entity the actor heads for on a use link.
    uint32_t m_uDoorEntity = 0;
    float m_fLastTurnTime = 0.0f;
};
