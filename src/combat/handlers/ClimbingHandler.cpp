// The climbing handler.
#include "combat/handlers/ClimbingHandler.h"

#include "actors/Actor.h"
#include "actors/ActorControl.h"
#include "collision/CollisionHit.h"
#include "collision/Query.h"
#include "combat/handlers/HandlerSupport.h"
#include "combat/nodes/CombatNode.h"
#include "core/MathUtils.h"
#include "game/session/Game.h"
#include "game/SharedConstants.h"

using namespace handlers;

namespace
{
// Gravity off and no pushing while the actor hangs on the wall.
constexpr int kFlagHanging = kFlagNoGravity, kFlagHangingStill = kFlagNoPush;
constexpr float kLowerProbeHeight = 10.0f;
// Compared with the squared length of the velocity, not with the length.
constexpr float kMoveEpsilon = 0.001f;
constexpr float kSideTurnAngle = 90.0f;

// Both flags change together here, so the actor is not left weightless yet open to pushing, or the
// reverse.
void SetHanging(CActor* actor, bool on)
{
    actor->SetEntityFlag(kFlagHanging, on);
    actor->SetEntityFlag(kFlagHangingStill, on);
}

bool IsPitfallMode()
{
    return GetGame()->GetSpecialModeName() == s_hPitfall.value();
}

// A sweep of a point from start to end that ignores the actor; the hit, if any, is copied.
bool Probe(CActor* actor, const SVec3& start, const SVec3& end, SCollisionHit* out = nullptr)
{
    SCollisionHit* hit = nullptr;
    // On a miss the caller's hit stays untouched, so it may be read only after a true result.
    if (!TraceOneShot(actor->GetHandle(), start, end, {0.0f, 0.0f, 0.0f}, hit) || !hit) return false;
    if (out) *out = *hit;
    return true;
}

SVec3 Centre(CActor* actor)
{
    SVec3 centre;
    actor->GetCenter(centre);
    return centre;
}

// The model's forward axis flattened to a horizontal unit vector.
SVec3 FlatForward(CActor* actor)
{
    // An axis pointing straight up or down has no flat part and gives the zero vector.
    const SVec3 f = GetModelForward(actor);
    return UnitOr({f.x, f.y, 0.0f}, {0.0f, 0.0f, 0.0f});
}
} // namespace

void LeaveClimb(CActor* actor)
{
    if (!actor) return;
    // This only stores the next node; the caller still has to report the choice.
    actor->SetNextNode(actor->FindNode("jump"));
    actor->SetSupport(0);
    actor->SetEntityFlag(kFlagHanging, false);
    // The whole velocity is replaced, so no sideways speed from the climb carries over into the
    // jump.
    actor->SetVelocity({0.0f, 0.0f, kClimbLetGoVelocity});
    actor->SetEntityFlag(kFlagHangingStill, false);
    // The climbing nodes go with the wall: the style leaves the override layer.
    actor->RemoveOverrideStyle(handle_str<3>(kClimbingStyle));
}

// Gives back gravity and pushing when the node is left by a way other than this handler's own
// choice.
void CCHClimbing::OnExit(CActor* actor)
{
    if (actor) SetHanging(actor, false);
}

void CCHClimbing::Update(CActor* actor, const SActorControl*)
{
    if (!actor) return;
    // Set on each update, because the node choice clears both flags when it finds no move and the
    // climb may still go on.
    actor->SetEntityFlag(kFlagHanging, true);
    actor->SetVictim(0);
    actor->SetEntityFlag(kFlagHangingStill, true);
    if (actor->GetChainedNode(kChainSpecial))
    {
        // Pulled onto the wall ahead and turned to face it.
        const SVec3 centre = Centre(actor);
        SCollisionHit hit;
        if (Probe(actor, centre, Add(centre, Scale(GetModelForward(actor), kClimbProbeLength)), &hit))
        {
            // The wall's normal points at the climber, so its flat part is negated to face the
            // wall: a normal of (-1, 0, 0) gives (1, 0, 0).
            const SVec3 d = UnitOr({-hit.m_vNormal.x, -hit.m_vNormal.y, 0.0f}, {0.0f, 0.0f, 0.0f});
            const SVec3 target = DirectionToAngles(d);
            const SVec3 origin = actor->GetOrigin();
            // Only x and y move, so the pull does not change the climbing height. From origin
            // (100, 50, 30) to a hit at (112, 50, 60) the step is (12, 0, 0). The turn is passed
            // as a difference from the present angles.
            actor->Move({hit.m_vPoint.x - origin.x, hit.m_vPoint.y - origin.y, 0.0f},
                        Sub(target, actor->GetAngles()), nullptr);
        }
    }
    // Comes after the turn to the wall, so the fixed facing has the last word in this mode.
    if (IsPitfallMode()) actor->SetAngles({0.0f, 0.0f, 3.14159f});
}

bool CCHClimbing::ChooseNextNode(CActor* actor, const SActorControl* control)
{
    if (!actor || !control) return false;
    // Cleared so that a node found at the end is known to have been chosen during this call.
    actor->SetNextNode(nullptr);
    const SVec3 centre = Centre(actor);
    const SVec3 f = FlatForward(actor);
    // The forward vector turned a quarter about z: (1, 0, 0) gives (0, 1, 0), the climber's left.
    const SVec3 s = {-f.y, f.x, 0.0f};
    const SBox box = actor->GetLocalBounds();
    const float reach = 2.0f * box.m_vMax.y;
    const float height = actor->GetCharacterScaleFactor() * box.m_vMax.z * 0.5f;
    const bool pitfall = IsPitfallMode();

    // The top of the wall: nothing ahead at the top of the body, the wall ahead low down.
    const SVec3 upper = Add(centre, {0.0f, 0.0f, height});
    bool ledge = false;
    if (!Probe(actor, upper, Add(upper, Scale(f, reach))))
    {
        const SVec3 lower = Add(centre, {0.0f, 0.0f, kLowerProbeHeight});
        ledge = Probe(actor, lower, Add(lower, Scale(f, reach)));
    }
    const bool climbOver = ledge && !pitfall;
    // A recent hit both bars climbing over the top and knocks the climber off the wall.
    const bool recent = GetGameTime() - actor->GetVictimisedTime() < kClimbRecentHitSeconds;

    bool letGo = false;
    if (climbOver && !recent)
    {
        actor->SetNextNode(actor->GetChainedNode(kChainSpecial));
        letGo = true;
    }
    else if (WasActionPressed(control, kActGuard) || actor->IsAiControlled() || recent)
    {
        actor->SetNextNode(actor->GetChainedNode(kChainSpecial2));
        letGo = true;
    }
    else if (control->m_fStick > kClimbStick)
    {
        // Splits the stick direction into toward the wall and to the left. The wall part is tested
        // first, so with forward (1, 0, 0) a direction of (0.8, 0.6, 0) climbs instead of moving
        // sideways.
        const float a = Dot(f, control->m_vMoveDir), c = Dot(s, control->m_vMoveDir);
        int32_t chain = -1;
        SVec3 v = {0.0f, 0.0f, 0.0f};
        bool left = false;
        if (a >= 0.5f && !ledge)
            chain = kChainAdvance, v = {0.0f, 0.0f, kClimbSpeed};
        else if (a <= -0.5f)
            chain = kChainRetreat, v = {0.0f, 0.0f, -kClimbSpeed};
        else if (c <= -0.5f)
        {
            // At the top in this mode a sideways push leaves the wall. LeaveClimb stores its own
            // next node, and the flag keeps the chain step below from replacing it.
            if (ledge && pitfall)
                actor->SetAngles({0.0f, 0.0f, kSideTurnAngle}), LeaveClimb(actor), left = true;
            else
                chain = kChainStrafeRight, v = Scale(s, -kClimbSideSpeed);
        }
        else if (c >= 0.5f)
        {
            if (ledge && pitfall)
                actor->SetAngles({0.0f, 0.0f, -kSideTurnAngle}), LeaveClimb(actor), left = true;
            else
                chain = kChainStrafeLeft, v = Scale(s, kClimbSideSpeed);
        }
        if (!left && chain >= 0)
        {
            // The node is chosen before the move is tested, so the climbing animation plays even
            // where the body cannot go.
            actor->SetNextNode(actor->GetChainedNode(chain));
            bool move = Dot(v, v) > kMoveEpsilon;
            if (move && (chain == kChainStrafeLeft || chain == kChainStrafeRight))
            {
                // Sideways only along a wall: no wall beside, no move.
                const SVec3 from = Add(centre, Scale(v, 0.5f));
                move = Probe(actor, from, Add(from, Scale(f, box.m_vMax.y)));
            }
            if (move)
            {
                const SVec3 m = Scale(v, GetGame()->GetFrameTime());
                SVec3 reachable = m;
                const SVec3 origin = actor->GetOrigin();
                // The frame's step is swept with the body first and only the reachable part is
                // applied, since setting the origin does not itself test for obstacles.
                actor->SweepBox(origin, m, 1, reachable);
                actor->SetOrigin(Add(origin, reachable));
            }
        }
    }
    if (letGo) SetHanging(actor, false);
    if (actor->GetNextNode()) return true;
    // Reached with the stick at rest, or when the wanted chain has no node. The hang is dropped
    // before the common choice, so a node it picks starts with gravity on.
    SetHanging(actor, false);
    return CCombatNodeHandler::ChooseNextNode(actor, control);
}
