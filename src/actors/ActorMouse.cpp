// The mouse control of a player's hero: the pointer cast into the world picks, hovers,
// attacks and walks to targets. The hero is never moved directly: each client frame the
// mouse logic decides a goal and a state and writes stick axes and action presses into
// the controller of the mouse's player, which the actor reads like any controller.
#include "actors/ActorMouse.h"

#include <cmath>

#include "actors/Actor.h"
#include "actors/ActorControl.h"
#include "actors/ActorPathFollow.h"
#include "collision/MouseCast.h"
#include "combat/CombatNodeHandler.h"
#include "combat/nodes/CombatNode.h"
#include "entities/GameEntity.h"
#include "entities/World.h"
#include "game/camera/Camera.h"
#include "game/session/Game.h"
#include "game/walk/WalkTargetIndicator.h"
#include "input/Input.h"
#include "online/session/NetPlayManager.h"
#include "online/ProfileInfo.h"

namespace
{
using S = SActorMouseState;
// Action numbers serve both as indices for SetAction and as bit positions in the action masks;
// kMoveX and kMoveY are axis indices.
constexpr uint32_t Bit(int32_t action) { return 1u << action; }
constexpr int32_t kMoveX = 0, kMoveY = 1, kAttack = 4, kSmash = 5, kMove = 6, kPower = 7, kGuard = 8;
constexpr int32_t kTargetLock = 11, kBlock = 12;
constexpr uint32_t kHighlightEnemy = 0x10000, kHighlightPickup = 0x20000, kHighlights = 0x30000;
// Distances are compared squared to spare the root: about 7 units for a ground goal, 35 for an
// enemy and 39 for an object. Below, 50 units count as close and 500 end the pursuit.
constexpr float kGroundRadiusSq = 50.0f, kEnemyRadiusSq = 1250.0f, kObjectRadiusSq = 1521.0f;
constexpr float kCloseSq = 2500.0f, kGiveUpSq = 250000.0f;
constexpr float kClickSeconds = 0.2f, kAttackInterval = 0.2f;

// One state per world slot, while the hover and the two times after it are shared by all actors. A
// time of -1 means that no click is under way or no attack was made yet.
S g_aStates[CWorld::kSlots];
uint32_t g_uHovered = 0;
float g_fClickStart = -1.0f;
float g_fLastAttack = -1.0f;

bool Online()
{
    return GetNetPlayManager().HasState(2);
}

// Height is left out, so a target on a ledge straight above counts as reached.
float HorizontalDistSq(const SVec3& a, const SVec3& b)
{
    const float dx = b.x - a.x, dy = b.y - a.y;
    return dx * dx + dy * dy;
}

IController* MouseController(const CActor& actor)
{
    return GetInput().GetController(actor.GetPlayerIndex());
}

void ShowIndicator(const SVec3& at)
{
    if (Online()) return;
    if (CWalkTargetIndicator* indicator = GetWalkTargetIndicator()) indicator->Show(at);
}

// The cast's entity, or null.
CEntity* CastEntity(const SMouseCastResult& cast)
{
    uint32_t handle = 0;
    return cast.GetEntity(handle) ? GetEntityChecked(handle) : nullptr;
}
} // namespace

// Slots are reused, so the full handle is compared with the stored owner and a new actor in an old
// slot starts from a fresh state rather than its predecessor's goal.
SActorMouseState& GetActorMouseState(const CActor& actor)
{
    S& state = g_aStates[actor.GetHandle() & CWorld::kIndexMask];
    if (state.m_uOwner != actor.GetHandle())
    {
        state = S();
        state.m_uOwner = actor.GetHandle();
    }
    return state;
}

// Clears the shared values only. The per-actor states need no reset here, since GetActorMouseState
// renews them when the handle changes.
void ResetMouseControl()
{
    g_uHovered = 0;
    g_fClickStart = -1.0f;
    g_fLastAttack = -1.0f;
}

float GetMouseClickStart()
{
    return g_fClickStart;
}

// Chooses among the centres of the six box faces, not the true nearest point of the box. For a box
// from (-10, -10, 0) to (10, 10, 40) the candidate on the +x side is (10, 0, 20). The points are
// taken to world space before they are compared.
void NearestBoxPoint(const CActor& actor, SVec3& out, const CEntity& entity)
{
    const SBox box = entity.GetLocalBounds();
    const SVec3 c = {0.5f * (box.m_vMin.x + box.m_vMax.x), 0.5f * (box.m_vMin.y + box.m_vMax.y),
                     0.5f * (box.m_vMin.z + box.m_vMax.z)};
    const SVec3 faces[6] = {{box.m_vMin.x, c.y, c.z}, {c.x, box.m_vMin.y, c.z}, {c.x, c.y, box.m_vMin.z},
                            {box.m_vMax.x, c.y, c.z}, {c.x, box.m_vMax.y, c.z}, {c.x, c.y, box.m_vMax.z}};
    Gap::Math::igMatrix44f m;
    entity.GetTransform(m);
    // Measured from the actor's box centre, so that a face beside a standing actor is
    // nearer than the floor under the box.
    SVec3 from;
    actor.GetCenter(from);
    float best = 0.0f;
    for (int32_t i = 0; i < 6; ++i)
    {
        const Gap::Math::igVec3f p = m.transformPoint({faces[i].x, faces[i].y, faces[i].z});
        const SVec3 point = {p.x, p.y, p.z};
        const SVec3 d = {point.x - from.x, point.y - from.y, point.z - from.z};
        const float distSq = d.x * d.x + d.y * d.y + d.z * d.z;
        // The first face is taken unconditionally, so out is set whatever the distances are.
        if (i == 0 || distSq < best)
        {
            best = distSq;
            out = point;
        }
    }
}

bool CActor::IsLivingTarget(CEntity* entity)
{
    CPhysicalEntity* physical = AsPhysicalEntity(entity);
    return physical && !physical->IgnoresDamage() && physical->GetHealth() > 0.0f && !entity->TestFlag(kFlagNoCollide);
}

// Returns 3 when the hero is within reach of the entity's box and 2 when not or when there is no
// entity. It also moves the walk goal to the chosen face, so callers must expect m_vGoal to
// change.
int32_t CActor::MouseApproachPoint(CEntity* entity)
{
    S& m = GetActorMouseState(*this);
    if (!entity) return 2;
    NearestBoxPoint(*this, m.m_vGoal, *entity);
    SVec3 half;
    GetHalfExtents(half);
    // The extents are the box's whole width and depth.
    const float reach = 0.75f * 2.0f * std::fmin(half.x, half.y);
    return HorizontalDistSq(GetOrigin(), m.m_vGoal) <= reach * reach ? 3 : 2;
}

// Kind 1 is a target under the pointer and kind 2 one chosen by a click. A chosen target is
// replaced only by another choice, so hovering over a second enemy does not steal the lock. Online
// the call does nothing.
void CActor::SetMouseTarget(bool lock, uint32_t handle, int32_t kind)
{
    S& m = GetActorMouseState(*this);
    if (Online() || (m.m_iTargetKind == 2 && kind != 2)) return;
    m.m_iTargetKind = lock ? kind : 0;
    if (m.m_iTargetKind == 2) m.m_uChosen = handle;
    SetTarget(handle);
    UpdateTargetFocus(lock);
}

// Leaves m_uTarget alone; callers that give up the whole task clear it themselves, or
// MousePickTarget would still find the old target.
void CActor::CancelMouseMove(bool hideIndicator)
{
    GetActorMouseState(*this).m_iState = S::kIdle;
    if (hideIndicator && !Online())
        if (CWalkTargetIndicator* indicator = GetWalkTargetIndicator()) indicator->Hide();
}

// The order of the steps matters. MouseClickMove reads the stick before MouseUpdateCamera writes
// it, so this call does not take its own output for the player's. It also ends last frame's held
// walk, which MouseAttackTarget must renew before the stick is written.
void CActor::UpdateMouseControl()
{
    SMouseCastResult& cast = GetMouseCastResult();
    CastMouseToGrid(cast);
    CInput& input = GetInput();
    const int32_t player = input.GetMousePlayer();
    // The cast above is refreshed even when the actor is dead or not the mouse's, since the result
    // is shared; the steps below are for the mouse player's living actor.
    if (!IsAlive() || player < 0 || GetPlayerIndex() != player) return;
    if (!GetProfileInfo().IsSignedIn(player) || !GetProfileInfo().HasController(player)) return;
    MouseHoverTarget();
    MouseClickMove();
    MouseAttackTarget();
    MousePickTarget();
    MouseUpdateCamera();
}

void CActor::MouseHoverTarget()
{
    CInput& input = GetInput();
    if (!input.IsInputModeClear() || !input.IsCursorVisible()) return;
    S& m = GetActorMouseState(*this);
    const SMouseCastResult& cast = GetMouseCastResult();
    CEntity* entity = CastEntity(cast);
    const int32_t kind = cast.GetKind();
    // Ground and empty space count as hovering over nothing, which takes the highlight off the
    // previous entity.
    const uint32_t hovered = entity && (kind == SMouseCastResult::kTarget || kind == SMouseCastResult::kUse)
                                 ? entity->GetHandle()
                                 : 0u;
    if (hovered != g_uHovered)
    {
        if (CGameEntity* previous = static_cast<CGameEntity*>(AsGameEntity(GetEntityChecked(g_uHovered))))
            previous->UpdateModel(0, kHighlights);
        g_uHovered = hovered;
    }
    // A hover lock ends as soon as the pointer leaves its target, but a chosen one lasts until its
    // entity no longer exists.
    const bool chosenGone = m.m_iTargetKind == 2 && !GetEntityChecked(m.m_uChosen);
    if (!Online() && (chosenGone || (m.m_iTargetKind == 1 && kind != SMouseCastResult::kTarget)))
    {
        SetTarget(0);
        m.m_iTargetKind = 0;
        m.m_uChosen = 0;
        UpdateTargetFocus(false);
    }
    int32_t cursor = 0;
    CGameEntity* game = static_cast<CGameEntity*>(AsGameEntity(entity));
    if (kind == SMouseCastResult::kTarget && entity)
    {
        CActor* actor = AsActor(entity);
        // Actors are highlighted in any condition, other entities only while they can still be
        // damaged.
        if (game && (actor || IsLivingTarget(entity))) game->UpdateModel(kHighlightEnemy, 0);
        if (actor && m.m_iTargetKind != 2) SetMouseTarget(true, entity->GetHandle(), 1);
        cursor = 1;
    }
    else if (kind == SMouseCastResult::kUse && entity)
    {
        if (game) game->UpdateModel(kHighlightPickup, 0);
        cursor = 2;
    }
    input.SetCursorKind(cursor);
}

// Turns the mouse buttons into a new state, goal and target. Apart from a held SMASH it presses
// nothing; MousePickTarget makes the press once the hero is close and faces the target.
void CActor::MouseAttackTarget()
{
    CInput& input = GetInput();
    S& m = GetActorMouseState(*this);
    const uint32_t mouse = input.GetMouseActionMask(), pressed = input.GetMousePressedMask();
    const uint32_t keys = input.GetKeyboardActionMask();
    const uint32_t buttons = Bit(kAttack) | Bit(kSmash);
    // Remembers which device aimed last. A mouse button switches pointer aiming on, a keyboard
    // attack without POWER switches it off, and otherwise the choice stands.
    if (mouse & buttons)
        m.m_uAim = 1;
    else if ((keys & buttons) && !(keys & Bit(kPower)))
        m.m_uAim = 0;
    const SMouseCastResult& cast = GetMouseCastResult();
    SVec3 point;
    const bool hasPoint = cast.GetPosition(point);
    // POWER or BLOCK on the keyboard turns the hero to the pointer while the mouse aims. The
    // return leaves the walk and attack logic out for this frame.
    if (m.m_uAim && (keys & (Bit(kPower) | Bit(kBlock))))
    {
        if (cast.GetKind() != SMouseCastResult::kNothing && hasPoint)
        {
            m.m_iState = S::kTurn;
            m.m_vGoal = point;
        }
        return;
    }
    if (!input.IsInputModeClear()) return;
    // A ground click stays under way after the button is up, so that the release frame still gets
    // here and can tell a short click from a hold.
    const bool clickUnderway = g_fClickStart >= 0.0f;
    if (!(mouse & buttons) && !clickUnderway) return;
    IController* pad = MouseController(*this);
    if (!pad) return;
    // Takes back the presses the buttons put on the pad, because a click may only mean walking
    // there.
    pad->SetAction(kAttack, false);
    pad->SetAction(kSmash, false);

    const float now = GetGameTime();
    const int32_t kind = cast.GetKind();
    CEntity* entity = CastEntity(cast);
    // Without a held SMASH the mouse walks; so it does for an actor whose standing field
    // or entity flag bit 2 is set.
    if (!(mouse & Bit(kSmash)) || GetStanding() != 0 || TestFlag(2))
    {
        if (kind == SMouseCastResult::kGround && hasPoint && ((pressed & Bit(kAttack)) || clickUnderway))
        {
            if (m.m_iTargetKind == 2 && !Online())
            {
                m.m_iTargetKind = 0;
                m.m_uChosen = 0;
                SetTarget(0);
                UpdateTargetFocus(false);
            }
            if (pressed & Bit(kAttack)) g_fClickStart = now;
            // A press at 10.0 released at 10.1 becomes a walk to the clicked point. Still held at
            // 10.2 or later, it becomes a held walk that follows the pointer until the release.
            const float held = g_fClickStart >= 0.0f ? now - g_fClickStart : 0.0f;
            int32_t state = S::kIdle;
            if (!(mouse & Bit(kAttack)))
            {
                state = held < kClickSeconds ? S::kWalkToGoal : S::kWalkHeld;
                g_fClickStart = -1.0f;
            }
            else if (held >= kClickSeconds)
                state = S::kWalkHeld;
            // Idle here means undecided: during the first 0.2 seconds of a press the state set
            // earlier is kept.
            if (state != S::kIdle)
            {
                m.m_iState = state;
                m.m_vGoal = point;
                m.m_fRadiusSq = kGroundRadiusSq;
                m.m_uTarget = 0;
                if (state == S::kWalkToGoal) ShowIndicator(point);
            }
        }
        else if (entity && (kind == SMouseCastResult::kTarget || kind == SMouseCastResult::kUse))
        {
            if (!(mouse & Bit(kAttack))) g_fClickStart = -1.0f;
            const bool enemy = kind == SMouseCastResult::kTarget;
            const bool clicked = (pressed & Bit(kAttack)) != 0;
            // A click starts the walk; holding on keeps a walk or action already under way
            // toward the same target. An enemy held under ATTACK stays an ATTACK walk.
            const bool same = m.m_uTarget == entity->GetHandle();
            if (enemy)
                m.m_iState = !clicked && same && m.m_iState == S::kAttack ? S::kAttack : S::kWalkToAttack;
            else if (clicked)
                m.m_iState = S::kWalkToGoal;
            else if (!(same && (m.m_iState == S::kWalkToUse || m.m_iState == S::kUse)))
                m.m_iState = S::kWalkToUse;
            m.m_vGoal = entity->GetOrigin();
            m.m_uTarget = entity->GetHandle();
            m.m_fRadiusSq = enemy ? kEnemyRadiusSq : kObjectRadiusSq;
            if (enemy && AsActor(entity))
                SetMouseTarget(true, entity->GetHandle(), 2);
            else if (!Online())
            {
                m.m_iTargetKind = m.m_iTargetKind == 2 ? 0 : m.m_iTargetKind;
                m.m_uChosen = 0;
            }
        }
        return;
    }
    // A held SMASH needs a target under the pointer, no MOVE from the mouse and full gravity;
    // otherwise the earlier state stands.
    if (kind != SMouseCastResult::kTarget || !entity || (mouse & Bit(kMove)) || GetGravityFactor() < 1.0f) return;
    // Set again because both attack actions were cleared above.
    pad->SetAction(kSmash, true);
    m.m_iState = (pressed & Bit(kAttack)) ? S::kWalkToAttack : S::kWalkToSmash;
    m.m_vGoal = entity->GetOrigin();
    m.m_uTarget = entity->GetHandle();
    m.m_fRadiusSq = kEnemyRadiusSq;
    if (AsActor(entity)) SetMouseTarget(true, entity->GetHandle(), 2);
}

// Advances the current walk by one frame: cancels it when the player takes over, follows the
// target, and switches to the acting state on arrival.
void CActor::MouseClickMove()
{
    S& m = GetActorMouseState(*this);
    if (!GetInput().IsInputModeClear() || m.m_iState == S::kIdle) return;
    const IController* pad = MouseController(*this);
    auto cancel = [&]
    {
        CancelMouseMove(true);
        m.m_uTarget = 0;
    };
    if (pad)
    {
        // What the player's own devices hold, not what the mouse's buttons put there.
        uint32_t held = pad->GetActionMask() & ~GetInput().GetMouseActionMask() & ~Bit(kMove);
        const bool guardAlone = held == Bit(kGuard) && (TestState(0 * 8 + 2) || HasSpawnSecond());
        // Target lock held alone does not stop the walk, but together with any other button it
        // does.
        if (held == Bit(kTargetLock) || guardAlone) held = 0;
        // A stick pushed by 0.3 or more on either axis takes the hero back from the mouse.
        if (std::fabs(pad->GetAxis(kMoveX)) >= 0.3f || std::fabs(pad->GetAxis(kMoveY)) >= 0.3f || held)
        {
            cancel();
            return;
        }
    }
    // The range test relies on the walk states with a target lying next to each other in S.
    if (m.m_iState >= S::kWalkToAttack && m.m_iState <= S::kWalkToUse)
    {
        CEntity* target = GetEntityChecked(m.m_uTarget);
        const int32_t kind = ClassifyMouseEntity(target);
        if (!target || kind == SMouseCastResult::kNothing)
        {
            cancel();
            return;
        }
        // The goal is renewed each frame, so the hero follows a moving target.
        m.m_vGoal = target->GetOrigin();
        const bool enemy = kind == SMouseCastResult::kTarget;
        // What the target counts as can change during the walk. A SMASH walk and a use walk turn
        // into each other, while an ATTACK walk to something no longer an enemy is the one case
        // that reaches the last branch and is cancelled.
        if (m.m_iState == S::kWalkToSmash && !enemy)
            m.m_iState = S::kWalkToUse;
        else if (m.m_iState == S::kWalkToUse && enemy)
            m.m_iState = S::kWalkToSmash;
        else if ((m.m_iState == S::kWalkToUse) == enemy)
        {
            cancel();
            return;
        }
    }
    const float distSq = HorizontalDistSq(GetOrigin(), m.m_vGoal);
    switch (m.m_iState)
    {
    case S::kWalkToGoal:
        if (distSq <= m.m_fRadiusSq) CancelMouseMove(true);
        break;
    // A held walk lasts one frame; MouseAttackTarget sets it again while the button is down, so
    // letting go stops the hero.
    case S::kWalkHeld:
        m.m_iState = S::kIdle;
        break;
    case S::kWalkToAttack:
    case S::kWalkToSmash:
    {
        CEntity* target = GetEntityChecked(m.m_uTarget);
        // An actor is reached by the distance to its origin, anything else by its nearest box
        // face, since the origin of a large object may lie far inside it.
        if ((AsActor(target) && distSq <= m.m_fRadiusSq) || (!AsActor(target) && MouseApproachPoint(target) == 3))
            m.m_iState = m.m_iState == S::kWalkToAttack ? S::kAttack : S::kSmash;
        break;
    }
    case S::kWalkToUse:
    {
        CEntity* target = GetEntityChecked(m.m_uTarget);
        // MouseApproachPoint comes last because it moves the goal; if either earlier test holds,
        // the goal stays at the target's origin.
        if (m.m_uTarget == PathState().m_uDoorEntity || CanUseEntity(target) || MouseApproachPoint(target) == 3)
            m.m_iState = S::kUse;
        break;
    }
    default:
        break;
    }
}

// Makes the press for a reached target. Each frame it gives up, goes back to walking, waits for
// the hero to turn, or acts.
void CActor::MousePickTarget()
{
    S& m = GetActorMouseState(*this);
    if (!GetInput().IsInputModeClear() || !m.m_uTarget) return;
    if (m.m_iState != S::kAttack && m.m_iState != S::kSmash && m.m_iState != S::kUse) return;
    CEntity* target = GetEntityChecked(m.m_uTarget);
    auto cancel = [&]
    {
        CancelMouseMove(true);
        m.m_uTarget = 0;
    };
    if (!target || !AsGameEntity(target))
    {
        cancel();
        return;
    }
    const bool boxPoint = m.m_iState != S::kUse && !AsActor(target);
    SVec3 goal = target->GetOrigin();
    if (boxPoint) NearestBoxPoint(*this, goal, *target);
    const float distSq = HorizontalDistSq(GetOrigin(), goal);
    const bool close = distSq <= kCloseSq || (m.m_iState == S::kUse && CanUseEntity(target));
    SVec3 facing;
    GetFacingVector(this, facing);
    SVec3 d = {goal.x - GetOrigin().x, goal.y - GetOrigin().y, 0.0f};
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    // A hero standing exactly on the goal has no direction to it and counts as facing it, which
    // also avoids a division by zero.
    const float dot = length > 1e-6f ? (facing.x * d.x + facing.y * d.y) / length : 1.0f;
    // 0.95 allows about 18 degrees off. Box faces get about 41 degrees, as the nearest face centre
    // may lie to the side of a hero standing close.
    const bool faced = dot >= (boxPoint ? 0.75f : 0.95f);
    if (distSq > kGiveUpSq)
    {
        cancel();
        return;
    }
    if (!close)
    {
        // An enemy walk ends at about 35 units but starts again only beyond 50, so a target near
        // the edge does not make the hero switch back and forth.
        if (distSq > m.m_fRadiusSq)
            m.m_iState = m.m_iState == S::kUse ? S::kWalkToUse : m.m_iState == S::kAttack ? S::kWalkToAttack
                                                                                           : S::kWalkToSmash;
        return;
    }
    // The wait resolves itself: MouseUpdateCamera pushes the stick toward the target in this
    // state, which turns the hero.
    if (!faced) return;
    IController* pad = MouseController(*this);
    const float now = GetGameTime();
    if (m.m_iState == S::kUse)
    {
        // The use press acts only from a move whose GUARD chains to the use decision (the
        // hero standing): pressed while she still runs up it would be lost, so wait for it.
        CCombatNode* guard = GetChainedNode(kChainGuard);
        if (!guard || !guard->GetHandler() || !guard->GetHandler()->IsGuardDecision()) return;
        // Remembered so that a later use walk to this same entity counts as arrived at once.
        if (target->TestFlag(kFlagActOnUse)) PathState().m_uDoorEntity = target->GetHandle();
        // The press uses what the pointer chose, not a nearer object the use search found.
        if (CanUseEntity(target)) SetUseTarget(target->GetHandle());
        if (pad)
        {
            pad->SetAction(kGuard, true);
            pad->InjectPress(Bit(kGuard));
        }
        // A use is a single press, so the task ends here, unlike an attack, which goes on below.
        m.m_iState = S::kIdle;
        m.m_uTarget = 0;
        return;
    }
    const CPhysicalEntity* physical = AsPhysicalEntity(target);
    // The margin of 0.01 treats a sliver of health as dead, so the hero stops striking a beaten
    // target.
    if (physical && physical->GetHealth() <= 0.01f)
    {
        cancel();
        return;
    }
    // At most one press every 0.2 seconds. The last test covers a game clock that has gone back,
    // which would otherwise block attacks until it caught up.
    if (g_fLastAttack < 0.0f || now - g_fLastAttack >= kAttackInterval || now < g_fLastAttack)
    {
        const int32_t action = m.m_iState == S::kAttack ? kAttack : kSmash;
        if (pad)
        {
            pad->SetAction(action, true);
            pad->InjectPress(Bit(action));
        }
        g_fLastAttack = now;
        // Actors were already locked by SetMouseTarget on the click; other entities are recorded
        // as the choice here, without a target lock.
        if (!AsActor(target) && !Online())
        {
            m.m_iTargetKind = 2;
            m.m_uChosen = target->GetHandle();
        }
    }
    // Further presses are ATTACK even when the approach was for SMASH.
    m.m_iState = S::kAttack;
}

// Writes the stick, not the camera: the state and goal become a direction and a strength,
// expressed in the camera's ground axes.
void CActor::MouseUpdateCamera()
{
    S& m = GetActorMouseState(*this);
    IController* pad = MouseController(*this);
    if (!pad || m.m_iState == S::kIdle) return;
    // The frame the stick's reader turns the stick back into a direction with.
    float fx, fy, rx, ry;
    GetCameraGroundAxes(fx, fy, rx, ry);

    SVec3 toward = m.m_vGoal;
    float magnitude = 0.0f;
    const float distSq = HorizontalDistSq(GetOrigin(), toward);
    // Full stick down to 0.1 units from the goal, then less in proportion: 0.05 units gives 0.5.
    if (m.m_iState >= S::kWalkToGoal && m.m_iState <= S::kWalkToUse)
        magnitude = std::fmin(1.0f, 10.0f * std::sqrt(distSq));
    else
    {
        if (const CEntity* target = GetEntityChecked(m.m_uTarget)) toward = target->GetOrigin();
        const float d = HorizontalDistSq(GetOrigin(), toward);
        const float reachSq = m.m_iState == S::kUse ? m.m_fRadiusSq : kCloseSq;
        // Within reach the full stick turns the hero to the target; beyond it the stick is
        // centred.
        magnitude = d <= reachSq ? 1.0f : 0.0f;
        if (m.m_iState == S::kTurn)
        {
            SVec3 facing;
            GetFacingVector(this, facing);
            const float dx = toward.x - GetOrigin().x, dy = toward.y - GetOrigin().y;
            const float l = std::sqrt(dx * dx + dy * dy);
            const float dot = l > 1e-6f ? (facing.x * dx + facing.y * dy) / l : 1.0f;
            // Half stick until the hero is within about 8 degrees of the point.
            magnitude = dot < 0.99f ? 0.5f : 0.0f;
            // A turn lasts one frame and is renewed by MouseAttackTarget while POWER or BLOCK is
            // held.
            m.m_iState = S::kIdle;
        }
    }
    float dx = toward.x - GetOrigin().x, dy = toward.y - GetOrigin().y;
    const float l = std::sqrt(dx * dx + dy * dy);
    if (l > 1e-6f)
        dx /= l, dy /= l;
    else
        dx = dy = 0.0f;
    // Projects the world direction on the two camera axes. With r = (1, 0) and f = (0, 1), a goal
    // along +x gives a stick of (1, 0) at full magnitude.
    pad->SetAxis(kMoveX, magnitude * (dx * rx + dy * ry));
    pad->SetAxis(kMoveY, magnitude * (dx * fx + dy * fy));
}
