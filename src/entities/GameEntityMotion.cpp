// Motion paths of game entities: a path from the motion path cache carries the whole
// entity from a base placement, forward or backward, and sends an arrival signal when
// it ends.
#include <cmath>

#include "core/data/CacheHandles.h"
#include "entities/GameEntity.h"
#include "game/session/Game.h"
#include "render/MotionPathCache.h"
#include "script/ScriptSystem.h"

// Carries an entity along a cached path on the mover's steps: LoadMotionPath picks the path,
// StartMotionPath notes the time and base placement and wakes the mover, and each step asks
// IsOnMotionPath before SampleMotionPath places the entity. They share m_fPathStart, which is
// above zero while a path runs and far below it once stopped.
bool CGameEntity::LoadMotionPath(const char* name, const char* arrivalSignal)
{
    if (!name || !*name) return false;
    char key[kPoolKeyBufferSize];
    FormatPoolKey(GetPoolId(), name, key);
    CMotionPath* path = GetMotionPathCache().Find(key);
    if (!path) return false;
    m_pMotionPath = path;
    if (arrivalSignal && *arrivalSignal) m_arrivalSignal = handle_str<0>(arrivalSignal);
    return true;
}

bool CGameEntity::StartMotionPath(bool fromCurrentPosition, bool reverse)
{
    Halt();
    m_fPathStart = GetGameTime();
    m_uState1 = reverse ? (m_uState1 | kS1AnimReverse) : (m_uState1 & ~kS1AnimReverse);
    // With a zero base the path's own coordinates are used as world coordinates.
    m_vPathBasePosition = fromCurrentPosition ? m_vOrigin : SVec3{0.0f, 0.0f, 0.0f};
    m_vPathBaseAngles = fromCurrentPosition ? m_vAngles : SVec3{0.0f, 0.0f, 0.0f};
    // Needs the start time set above, by which TimedUpdate knows that a path is running and steps
    // without delay.
    TimedUpdate(-1.0f, false);
    return m_pMotionPath != nullptr;
}

void CGameEntity::StopMotionPath()
{
    Halt();
    m_fPathStart = -10000.0f;
    SetSupport(0);
    if (m_arrivalSignal.value()) GetPythonGameInterface().Signal(m_arrivalSignal.c_str());
}

bool CGameEntity::IsOnMotionPath()
{
    if (!m_pMotionPath) return false;
    if (m_fPathStart > 0.0f && GetGameTime() - m_fPathStart <= m_pMotionPath->GetDuration()) return true;
    if (m_arrivalSignal.value())
    {
        GetPythonGameInterface().Signal(m_arrivalSignal.c_str());
        m_arrivalSignal = handle_str<0>();
    }
    return false;
}

void CGameEntity::SampleMotionPath()
{
    const float duration = m_pMotionPath->GetDuration();
    const float elapsed = GetGameTime() - m_fPathStart;
    // In reverse, one second into a 4 second path samples it at 3.
    const float at = (m_uState1 & kS1AnimReverse) ? duration - elapsed : elapsed;
    SVec3 position = {0.0f, 0.0f, 0.0f};
    SVec3 angles = {0.0f, 0.0f, 0.0f};
    // Clamped, so a step that overshoots the duration still lands on the path's end.
    if (m_pMotionPath->GetTransformAt(std::fmax(0.0f, std::fmin(at, duration)), position, &angles, nullptr))
    {
        const SVec3& b = m_vPathBaseAngles;
        // The path is turned into the base angles before the base position is added; near-zero
        // angles skip the turn.
        if (b.x * b.x + b.y * b.y + b.z * b.z > 5e-7f) position = RotateByAngles(position, b);
        SetAngles({angles.x + b.x, angles.y + b.y, angles.z + b.z});
        SetOrigin({position.x + m_vPathBasePosition.x, position.y + m_vPathBasePosition.y,
                   position.z + m_vPathBasePosition.z});
    }
    // The path ends once its time has run out, in either direction.
    if (elapsed > duration) StopMotionPath();
}
