// The bump reaction: another actor pushes into the brain's actor, which side-steps, is
// pushed away by a large enemy, or gives the right of way by its formation place.
#include <cmath>

#include "actors/Actor.h"
#include "actors/ActorBrainQueries.h"
#include "actors/ActorCombatQueries.h"
#include "ai/AITeam.h"
#include "ai/Ai.h"
#include "ai/handlers/AttackHandlerSupport.h"
#include "characters/CharacterRecord.h"
#include "collision/PathGrid.h"
#include "combat/nodes/CombatNode.h"
#include "core/Random.h"
#include "simulator/Simulator.h"

namespace
{
// A flat unit direction from a to b; false when the two stand on one spot.
bool FlatDirection(const SVec3& a, const SVec3& b, SVec3& out)
{
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (length <= 0.0f) return false;
    out = {dx / length, dy / length, 0.0f};
    return true;
}
} // namespace

int32_t CActorAIDecision::GetBumpSide(CActor* pusher, CActor* pushed, bool idleWhenBehind, float threshold)
{
    return TurnCheck(pusher, pushed, idleWhenBehind, threshold);
}

int32_t CActorAIDecision::OnBumped(uint32_t entity)
{
    CActor* a = mActor;
    // 1.
    if (!a || (mFlagsI & 2u) || !(mAllowFlags & 1u) || (a->GetOwner() && GetEntityChecked(a->GetOwner())) ||
        a->TestAiBit(CActor::kAiOnGroundMark) ||
        (mFlagsH & (1u << 5)) || GetActorCombatQueries().IsDefaultTarget(a))
        return 0;
    // 2.
    CActor* lead = GetPlayerHero(GetPlayerIndex());
    // 3. Neither actor's current node may be "AINoPush".
    CActor* x = GetActor(entity);
    if (!x) return 0;
    for (const CActor* side : {static_cast<const CActor*>(a), static_cast<const CActor*>(x)})
        if (const CCombatNode* current = side->GetCurrentNode(); current && current->IsAINoPush()) return 0;
    IActorBrainQueries& queries = GetActorBrainQueries();
    SAINodeInfo node;
    const bool xNonCombat = queries.GetCurrentNode(x, node) && node.m_bNonCombat;
    const bool xPlayer = !x->IsAiControlled();
    if (xPlayer && !xNonCombat && a->GetTeam() != 29 && queries.GetCurrentNode(x, node)) return 0;
    // A pusher without a brain counts as one with its flags clear.
    CActorAIDecision* xb = GetActorAIDecision(x->GetBrain());
    const bool xSidestepping = xb && (xb->mFlagsC & 2u);
    // 4.
    IPathGrid& grid = GetPathGrid();
    const bool ownCellSlow = grid.FindCellTypeNear(a->GetOrigin(), 2, 0);
    const float f = ownCellSlow || grid.FindCellTypeNear(a->GetOrigin(), 2, 1) ? 0.5f : 1.0f;
    // 5. Urgency.
    const float g = aihandler::Now();
    const int32_t at = a->GetTeam(), xt = x->GetTeam();
    bool forced = false;
    if (xt == 30 && at == 30 && (xSidestepping || (mFlagsC & 2u)))
        forced = true;
    else if (xt != at && at != 28)
    {
        if (xSidestepping)
            forced = true;
        else if (!GetEntityChecked(mBumper) || mBumper != entity)
        {
            mBumper = entity;
            mBumpReactTime = g + 0.5f;
            mNextSidestepTime = g;
            return 0;
        }
        else if (mBumpReactTime <= g && g - mNextSidestepTime <= 0.1f)
        {
            mNextSidestepTime = g;
            forced = true;
        }
        else
        {
            if (g - mNextSidestepTime > 0.1f) mBumpReactTime = g + 0.5f;
            mNextSidestepTime = g;
            return 0;
        }
    }
    // 6. A large pusher shoves the actor away instead.
    if (aihandler::RecordFlag(x, 0, kFlagA_Large))
    {
        SVec3 away;
        if (!aihandler::RecordFlag(a, 0, kFlagA_Large) && (xt == 30 || xt == 31) && at != 28 &&
            FlatDirection(x->GetOrigin(), a->GetOrigin(), away))
        {
            const SVec3& v = a->GetVelocity();
            a->SetVelocity({v.x + 100.0f * away.x, v.y + 100.0f * away.y, v.z});
        }
        return 0;
    }
    // 7. A running course lets a hero push any brain.
    if (!forced && !GetSimulator().IsCourseActive() && a->GetPlayerIndex() < 0 && !(mModeFlags & 2u) && !(mFlagsG & 0x80u)) return 0;
    // 8. Right of way by formation place; a pusher without a brain holds place 0.
    const int32_t rx = xb ? xb->TakeFormationPlace(lead, x) : 0;
    const int32_t ra = TakeFormationPlace(lead, a);
    if (x != lead && !xSidestepping && mBrainParam < 2 && ra <= rx)
    {
        if (a == lead && xb) xb->HaltInPlace();
        return 0;
    }
    // 9.
    if (a == lead) return 0;
    if (xSidestepping || xPlayer) mFlagsC |= 2u;
    if (!lead) return 0;
    // 10.
    ClearCurrentThought();
    queries.StopPath(a);
    a->ClearMoveRequest();
    a->SetFollowEntity(0);
    // 11.
    const int32_t side = GetBumpSide(x, a, true, 0.995f);
    float y = x->GetAngles().z * 57.29578f;
    if (mBrainParam == 0)
        y += side == -1 ? -55.0f : 55.0f;
    else
    {
        const float r = RandomFloat(true);
        y += side == -1 ? -(100.0f + 100.0f * r) : 100.0f + 100.0f * r;
    }
    y = std::fmod(y, 360.0f);
    if (y < 0.0f) y += 360.0f;
    // 12., 13. At a ledge the actor steps straight away from the pusher.
    bool stepped = false;
    if (!a->IsFlying() && ownCellSlow)
    {
        const float c = grid.GetCellSize();
        SVec3 p;
        grid.ClampToWalkable(p, a->GetOrigin());
        static const int32_t kOffsets[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
        bool edge = false;
        for (const auto& o : kOffsets)
        {
            SVec3 q, again;
            grid.ClampToWalkable(q, {p.x + float(o[0]) * c, p.y + float(o[1]) * c, p.z});
            grid.ClampToWalkable(again, q);
            if (std::fabs(q.z - a->GetOrigin().z) > 60.0f || !grid.IsWalkable(again)) edge = true;
        }
        SVec3 d;
        if (edge && FlatDirection(x->GetOrigin(), a->GetOrigin(), d))
        {
            SVec3 t;
            grid.ClampToWalkable(t, {a->GetOrigin().x + d.x * c, a->GetOrigin().y + d.y * c, a->GetOrigin().z});
            if (std::fabs(t.z - a->GetOrigin().z) > 60.0f || !grid.IsWalkable(t)) return 0;
            mSidestepDir = d;
            stepped = true;
        }
    }
    // 14.
    if (!stepped)
    {
        if (at == 28) return 0;
        const float yaw = y * 0.017453292f;
        mSidestepDir = {std::cos(yaw), std::sin(yaw), 0.0f};
        // A side-stepper leaves a low-priority fighting node for "idle" (boss brains and the
        // default target returned at step 1).
        const CCombatNode* current = a->GetCurrentNode();
        if (current && !current->IsNonCombat() && !(current->GetFlagsD() & CCombatNode::kDNoHeroPush) &&
            current->GetPriority() < 7)
            if (CCombatNode* idle = a->FindNode("idle")) a->ChangeNode(idle, true, -1);
    }
    mSpeedScale = 1.0f;
    mSpeedWanted = 1.0f;
    mWaitUntil = mTimeNow + 0.15f * f;
    // 15.
    SetState(9);
    return 1;
}
