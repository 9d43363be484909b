// What a brain reads and asks of its actor's fighting side: the current combat node and
// the nodes it chains to, the node's busy, lying, grab and stance bits, the weapon, the
// aim track, the target lock, the power lock and the nearby-ally search. Until the actor
// carries a combat node, the installed queries answer as an actor without one does.
#pragma once
#include <cstdint>

#include "core/MathUtils.h"

class CActor;
class CCombatNode;

// Node keys a brain reads of a combat node.
struct SAINodeInfo
{
    uint32_t m_uId = 0;        // the node's own id; 0 for no node
    uint32_t m_uAIType = 0;    // "aitype"
    bool m_bIsPower = false;   // "is_power"
    bool m_bNonCombat = false; // "noncombat"
    bool m_bLocksAngles = false;
    bool m_bTurnsToTarget = false;
    bool m_bShotHandler = false;  // names a handler of the projectile-shot type
    float m_fProjectileSpeed = 0; // of its first projectile event; 0 when it has none
    float m_fChainTime = -1.0f;   // the current move's chain time; -1 unset
};

class IActorBrainQueries
{
  public:
    virtual ~IActorBrainQueries() = default;

    // The actor's current combat node; false (and an empty record) when it has none.
    virtual bool GetCurrentNode(const CActor*, SAINodeInfo& out)
    {
        out = SAINodeInfo();
        return false;
    }
    // The node the current node chains to for the chain action; false for none. With
    // `free` the chain also fails while the current node takes no input.
    virtual bool FindChainedNode(const CActor*, int32_t, bool, SAINodeInfo& out)
    {
        out = SAINodeInfo();
        return false;
    }
    // Whether the current node lists a power move for power slot 0..3.
    virtual bool HasPowerMove(const CActor*, int32_t) { return false; }
    // The current node takes no input.
    virtual bool IsNodeBusy(const CActor*) { return false; }
    // In a locked move, or in a protected one that attackers must not break into.
    virtual bool IsInLockedMove(const CActor*) { return false; }
    virtual bool IsInProtectedMove(const CActor*) { return false; }
    // Held by a grabbing actor.
    virtual bool IsHeldByGrab(const CActor*) { return false; }
    // The alternate-style state bit.
    virtual bool IsAlternateStyle(const CActor*) { return false; }
    // Carries a weapon that the weapon table knows.
    virtual bool HasKnownWeapon(const CActor*) { return false; }
    // The actor's animation time in its current move.
    virtual float GetAnimTime(const CActor*) { return 0.0f; }
    // The power-lock bit: no power may start.
    virtual bool IsPowerLocked(const CActor*) { return false; }
    // The aim track: position, velocity, time stamp; sets the aim-valid bit.
    virtual void SetAimTrack(CActor*, const SVec3&, const SVec3&, float) {}
    // The actor keeps its locked target until the game time.
    virtual void SetTargetLockUntil(CActor*, float) {}
    // The game time until which the actor holds its attack.
    virtual void SetAttackHoldUntil(CActor*, float) {}
    // The actor's power target.
    virtual void SetPowerTarget(CActor*, uint32_t) {}
    // Whether the actor's nearby-ally search finds an ally to raise.
    virtual bool FindAllyToRaise(CActor*) { return false; }
    // Asks the actor to block.
    virtual void TryBlock(CActor*) {}
    // The gun stance.
    virtual void SetGunMode(CActor*, bool) {}

    // Path moves: send the actor toward a point (arrival radius), stop its path, whether
    // its current move is done and whether a path follow or move request is active.
    virtual void MoveTo(CActor*, const SVec3&, float) {}
    virtual void StopPath(CActor*) {}
    virtual bool IsMoveDone(const CActor*) { return true; }
    virtual bool HasActivePath(const CActor*) { return false; }
    // The point of the actor's path the given number of steps ahead; false without one.
    virtual bool GetPathPointAhead(const CActor*, int32_t, SVec3&) { return false; }
    // No ground entity under the actor.
    virtual bool IsAirborne(const CActor*) { return false; }
    // The actor's queued node request: its state (3 for a request the brain may take back,
    // 0 for none) and the request's reset to a state and a requested node (null for none).
    virtual int32_t GetNodeRequestState(const CActor*) { return 0; }
    virtual void SetNodeRequest(CActor*, int32_t, CCombatNode*) {}
};

// The installed queries, the null ones unless another was installed.
IActorBrainQueries& GetActorBrainQueries();
// Installs the queries (null restores the null ones).
void SetActorBrainQueries(IActorBrainQueries* queries);
