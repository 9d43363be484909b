// The actor's control record in use: reading it from a player's controller and the
// camera or from the brain, and the control pass that applies it (time step, scale
// change, facing, node choice, one of four locomotion modes, friction).
#include <cmath>

#include "actors/Actor.h"
#include "actors/ActorControl.h"
#include "actors/ActorSounds.h"
#include "actors/ActorStatFactors.h"
#include "Engine/Sound/GameSound.h"
#include "fx/FxManager.h"
#include "ai/IAI.h"
#include "characters/CharacterRecord.h"
#include "combat/nodes/CombatNode.h"
#include "combat/nodes/CombatStyles.h"
#include "entities/World.h"
#include "game/SharedConstants.h"
#include "game/camera/Camera.h"
#include "game/map/Map.h"
#include "game/session/Game.h"
#include "input/Controller.h"
#include "input/Input.h"
#include "powerups/PowerupSystem.h"

namespace
{
// Bits of the held and pressed masks. The guard bit also makes a flying actor sink, in ControlFly.
constexpr uint32_t kBitGuard = 1u << 8, kBitTargetLock = 1u << 11;
// The cap of every speed factor (the AI brain's too).
constexpr float kMaxSpeedFactor = 2.5f;

// Angle in radians, counted from the x axis: (1, 0) gives 0 and (0, 1) gives pi/2.
float YawOf(float x, float y)
{
    return std::atan2(y, x);
}

// Squared length, so the limits compared with it are squares too: 0.0001 stands for a length of
// 0.01.
float Length2(const SVec3& v)
{
    return v.x * v.x + v.y * v.y + v.z * v.z;
}

// Normalises the ground-plane pair in place.
void Normalise2(float& x, float& y)
{
    const float l = std::sqrt(x * x + y * y);
    if (l > 0.0f)
    {
        x /= l;
        y /= l;
    }
}

// When each of an actor's flying effects last started, by world slot.
struct SFlyingFxStarts
{
    uint32_t m_uOwner = 0;
    float m_afStart[3] = {};
};
SFlyingFxStarts g_aFlyingFxStarts[CWorld::kSlots];

// A flying actor's effects start again at their bones once each loop has run.
void ReplayFlyingEffects(CActor& actor, const int32_t* effects)
{
    SFlyingFxStarts& starts = g_aFlyingFxStarts[actor.GetHandle() & CWorld::kIndexMask];
    // A slot taken over by another actor forgets the earlier start times, so the new actor's loops
    // are not held back by them.
    if (starts.m_uOwner != actor.GetHandle()) starts = {actor.GetHandle(), {}};
    const SCharacterRecord* record = actor.GetStatRecord();
    IFxManager* fx = GetFxManager();
    const float now = GetGameTime();
    for (int32_t i = 0; i < 3 && record && fx; ++i)
    {
        const uint32_t id = uint32_t(effects[i]);
        // With a loop time of 3, an effect started at 10 is skipped at 12 and played again from 13
        // on.
        if (id == 0 || now - starts.m_afStart[i] < fx->GetLoopTime(id, true)) continue;
        uint32_t bone = 0xFFFFFFFFu;
        const char* boltPoint = nullptr;
        if (!record->NextStatEffect("flying", i, &bone, nullptr, &boltPoint)) continue;
        actor.PlayEffect(id, bone, boltPoint, nullptr, nullptr, 0, nullptr, nullptr, -1, nullptr, 0.0f, -1.0f);
        // Stamped only after a play; an effect whose lookup failed above is tried again on the
        // next pass.
        starts.m_afStart[i] = now;
    }
}
} // namespace

void GetCameraGroundAxes(float& fx, float& fy, float& rx, float& ry)
{
    SVec3 f, r, u;
    GetCamera().GetPosition(f, r, u);
    fx = f.x;
    fy = f.y;
    // The steeper the camera looks down, the shorter its forward axis becomes on the ground, while
    // its up axis comes to lie along it.
    if (f.z < -0.01f)
    {
        fx = u.x;
        fy = u.y;
    }
    else if (fx * fx + fy * fy < 0.01f)
    {
        fx = 1.0f;
        fy = 0.0f;
    }
    rx = r.x;
    ry = r.y;
    if (rx * rx + ry * ry < 0.01f) rx = 1.0f;
    Normalise2(fx, fy);
    Normalise2(rx, ry);
}

// Fills the record from the pad. The returns before the reset of direction and stick leave the
// record as the caller passed it.
void CActor::ReadPlayerControl(SActorControl& control)
{
    if (m_iPlayerSlot < 0 || GetGame()->LogEntities(m_iPlayerSlot)) return;
    // An actor whose input is ignored (hidden by a teleport mark) reads no pad.
    if (TestState(kSInputIgnored)) return;
    IController* pad = GetInput().GetController(m_iPlayerSlot);
    if (!pad) return;
    float x = pad->GetAxis(0), y = pad->GetAxis(1);
    uint32_t extra = 0;
    if (GetGame()->GetSpecialModeName() == s_hPitfall.value() && !TestFlag(2))
    {
        // Here a push up the stick becomes a guard press: x = 0.1, y = 0.8 sets the bit, while x =
        // 0.5 does not. The bit joins the pressed mask only, not the held one, and y is then
        // dropped so that it does not also move the actor.
        if (y > 0.3f && std::fabs(x) <= 0.3f) extra = kBitGuard;
        SetState(kSTimedUpdate, true);
        y = 0.0f;
    }
    if (TestState(kSInvertStick))
    {
        x = -x;
        y = -y;
    }
    control.m_vMoveDir = {0.0f, 0.0f, 0.0f};
    control.m_fStick = 0.0f;
    control.m_uHeld = pad->GetActionMask();
    control.m_uPressed = pad->GetPressedMask() | extra;
    if (control.m_uPressed)
    {
        SPowerupTriggerArgs args;
        args.m_pControl = &control;
        // Sent once the masks are filled but before the movement is worked out, so the record it
        // carries still has a zero direction and stick.
        DispatchPowerupTrigger(12, SPowerupHandle{}, 0, 0, 0, &args);
    }
    // Presses are gathered with OR, so one made early in the input window survives later passes
    // without a press.
    if (m_bInputOpen && control.m_uPressed) m_uBufferedPresses |= control.m_uPressed;
    // A camera that holds or overrides movement stops here.
    ICamera& camera = GetCamera();
    // The buttons are already stored at this point; only the movement stays zero.
    if (camera.IsMovementHeld() || camera.IsMovementOverridden()) return;
    if (x != 0.0f || y != 0.0f)
    {
        float fx, fy, rx, ry;
        GetCameraGroundAxes(fx, fy, rx, ry);
        // Stick x runs along the camera's right axis and y along its forward axis. With right (1,
        // 0) and forward (0, 1), a stick of (0.6, 0.8) gives (0.6, 0.8).
        SVec3 d = {rx * x + fx * y, ry * x + fy * y, 0.0f};
        // Axes that nearly cancel each other leave no usable direction, and the division below
        // needs a length above zero.
        if (Length2(d) < 0.0001f)
        {
            control.m_fStick = 0.0f;
            control.m_vMoveDir = {0.0f, 0.0f, 0.0f};
            return;
        }
        const float l = std::sqrt(Length2(d));
        control.m_vMoveDir = {d.x / l, d.y / l, 0.0f};
        // The root is needed only when both axes are off centre; otherwise the sum is just the
        // other axis. A full diagonal (1, 1) gives 1.41 and is capped to 1. The pair (0.2, 0.1)
        // gives 0.22, which falls in the dead zone and becomes 0, though the direction stays set.
        float magnitude = x != 0.0f && y != 0.0f ? std::sqrt(x * x + y * y) : std::fabs(x) + std::fabs(y);
        if (x != 0.0f && y != 0.0f && magnitude > 1.0f) magnitude = 1.0f;
        control.m_fStick = magnitude < 0.3f ? 0.0f : magnitude;
    }
    if (control.m_fStick < 0.0f)
    {
        control.m_fStick = 0.0f;
        control.m_vMoveDir = {0.0f, 0.0f, 0.0f};
    }
    if (control.m_fStick > kMaxSpeedFactor) control.m_fStick = kMaxSpeedFactor;
}

// The voice that plays, when it is a banter line about this hero (its per-hero category is
// the one named like the actor), stops: the hero it speaks of has taken control.
void CActor::StopHeldBanterAboutSelf()
{
    const int32_t voice = GetGameSound().GetCurrentVoice();
    if (voice == -1) return;
    const int32_t category = GetBanterCategory(GetName().c_str());
    if (category < kFirstBanterCategory || category >= kFirstBanterCategory + kBanterRows) return;
    // The playing voice is known only by its id, so the entry for this category in each sound set
    // is compared with it.
    for (int32_t set = 0; set < kSoundSets; ++set)
    {
        int32_t id = -1;
        if (GetSoundSetEntry(GetActorSoundSet(nullptr, set), category, &id) && id == voice)
        {
            GetGameSound().StopCurrent();
            return;
        }
    }
}

// The order matters: the time step comes first because scale, turning and speed all use it, facing
// comes before the locomotion mode because a player's actor is pushed along its facing, and a new
// node is entered before the mode reads m_pNode.
void CActor::ApplyControl(SActorControl& control)
{
    const float now = GetGameTime();
    // On the first pass this makes the step 0 instead of the whole game time so far.
    if (m_fLastControlTime <= 0.0f) m_fLastControlTime = now;
    // A stopped tether cancels the velocity only when the actor asks to move; without such a
    // request its velocity is kept.
    if (TestState(kSTethered) && TestState(kSTetherStop) && Length2(control.m_vMoveDir) > 0.001f)
    {
        control.m_vMoveDir = {0.0f, 0.0f, 0.0f};
        control.m_fStick = 0.0f;
        SetVelocity({0.0f, 0.0f, 0.0f});
    }
    control.m_fDt = now - m_fLastControlTime;
    m_fLastControlTime = now;
    const StatCache& cache = GetFreshStatCache();
    // A bonus of 0.5 at scale 1 makes time run 1.5 times as fast for this actor. The cap is 2, and
    // a factor of 0 or less leaves the step unscaled.
    float f = (cache.physicsBonus + 1.0f) * cache.physicsScale;
    if (f > 2.0f) f = 2.0f;
    if (f > 0.0f) control.m_fDt *= f;
    // A running scale change moves the scale toward its target at the scale rate.
    StepScaleChange(control.m_fDt);
    // An overlong step is dropped, not shortened, so a long pause does not fling the actor. The
    // test sees the scaled step: 0.25 s at factor 2 is 0.5 and becomes 0. The scale change above
    // has already used the full step.
    if (control.m_fDt > 0.4f) control.m_fDt = 0.0f;
    UpdateFacing(control);
    if (!m_bChainLocked && m_pNode)
    {
        bool start = m_bChangePending;
        if (!start)
        {
            // Cleared first, so that StartNextNode cannot pick up a choice left from an earlier
            // pass.
            m_pNextNode = nullptr;
            start = m_pNode->ChooseNextNode(this, &control);
        }
        if (start) StartNextNode(control);
    }
    StopHeldBanterAboutSelf();
    const bool gravity = !TestFlag(2);
    // Flying wins over water and air. An actor with flag 2 set is never treated as falling or
    // swimming; it goes to the supported mode even with nothing under it.
    if (m_bFlying)
        ControlFly(control);
    else if (GetMap().IsUnderwater() && gravity && GetSupport() == 0)
        // Under water only an actor afloat swims; one that stands on something walks.
        ControlUnderwater(control);
    else if (gravity && GetSupport() == 0)
        ControlAirborne(control);
    else
        ControlSupported(control);
}

void CActor::UpdateFacing(SActorControl& control)
{
    if (m_pNode && m_pNode->IsLockAngles()) return;
    const SVec3 angles = GetAngles();
    // The script's default target faces its target only while TARGET_LOCK is held.
    const bool faceTarget = !IsScriptedDefaultTarget() || (control.m_uHeld & kBitTargetLock);
    // An actor under AI control with a live target turns to it at once, ignoring both the movement
    // direction and the node's turn rate.
    if (IsAiControlled() && m_uTarget && IsEntityHandleValid(m_uTarget) && !GetAi().IsBrainWaiting(m_uBrain) &&
        faceTarget)
    {
        if (CEntity* target = GetEntity(m_uTarget))
        {
            const SVec3& at = target->GetOrigin();
            SetYaw(YawOf(at.x - GetOrigin().x, at.y - GetOrigin().y));
        }
        return;
    }
    if (control.m_fStick != 0.0f)
    {
        const float desired = YawOf(control.m_vMoveDir.x, control.m_vMoveDir.y);
        // Wrapping picks the shorter way round: from 3.0 to -3.0 the raw difference is -6.0, the
        // wrapped one about 0.28.
        float delta = WrapAngle(desired - angles.z);
        const float turnRate = m_pNode ? m_pNode->GetTurnRate() : 0.0f;
        if (turnRate > 0.0f)
        {
            // The node's rate is in full turns per second: 0.5 with a step of 0.1 allows about
            // 0.31 radians.
            const float limit = turnRate * 2.0f * kPi * control.m_fDt;
            delta = delta > limit ? limit : delta < -limit ? -limit : delta;
            SetYaw(angles.z + delta);
        }
        else if (!IsAiControlled())
        {
            // The limit is about 153 degrees. Below it the actor turns at up to 2.25 turns per
            // second, about 13.5 degrees in a step of 1/60 s.
            if (std::fabs(delta) <= 2.670354f)
            {
                const float limit = 14.137167f * control.m_fDt;
                delta = delta > limit ? limit : delta < -limit ? -limit : delta;
                SetYaw(angles.z + delta);
            }
            else
            {
                // A near reversal brakes first and turns once slow.
                const SVec3 facing = AnglesToDirection(angles);
                const SVec3& v = GetVelocity();
                // Until the speed along the facing is down to 50 the yaw stays. The stick is
                // zeroed either way, so this pass adds no push while friction slows the actor.
                if (facing.x * v.x + facing.y * v.y + facing.z * v.z <= 50.0f) SetYaw(desired);
                control.m_fStick = 0.0f;
            }
        }
        else
            SetYaw(desired);
    }
    // With no stick (or after a braking reversal) an actor not under AI control sets its yaw
    // again, which keeps it wrapped into [-pi, pi].
    if (control.m_fStick == 0.0f && !IsAiControlled()) SetYaw(GetAngles().z);
}

// Enters the pending node or the chosen one, falling back to the chain for action 0 and then to
// the idle node.
void CActor::StartNextNode(SActorControl& control)
{
    CCombatNode* node = m_bChangePending ? m_pNode : m_pNextNode;
    if (!node) node = GetChainedNode(0);
    if (!node) node = FindNode(GetStandardNodeName(kNodeIdle));
    // Until the chain window has ended, a non-combat node such as idle may not cut the current
    // move short; a later pass tries again.
    if (node && m_fChainEnd > m_fLastAnimTime && node->IsNonCombat()) return;
    // Starting the same combat node again counts as a change, so EnterNode below gets m_iNodeArg
    // instead of -1.
    if (node && node == m_pNode && !node->IsNonCombat()) m_bChangePending = true;
    DispatchPowerupTrigger(10, SPowerupHandle{}, 0, 0, 0);
    EnterNode(&control, node, m_bChangePending ? m_iNodeArg : -1, -1.0f, 0, false, false, -1.0f);
}

// Turns a player's actor to the stick in one go, without the turn limits of UpdateFacing.
void CActor::FaceControlDirection(const SActorControl& control)
{
    if (m_iPlayerSlot < 0 || control.m_fStick == 0.0f) return;
    const SVec3 angles = GetAngles();
    const float delta = WrapAngle(YawOf(control.m_vMoveDir.x, control.m_vMoveDir.y) - angles.z);
    SetYaw(angles.z + delta);
}

void CActor::SetYaw(float yaw)
{
    SVec3 angles = GetAngles();
    const float wrapped = WrapAngle(yaw);
    if (angles.z == wrapped) return;
    angles.z = wrapped;
    SetAngles(angles);
}

// Raises the speed along the direction toward the wanted one without overshooting, and leaves
// sideways motion alone. For speed 300, acceleration 12 and a step of 0.02, the most it adds is
// 72: from 200 it goes to 272, then by the remaining 28 to 300. An actor already faster is not
// braked; that is left to ApplyMoveFriction.
void CActor::ControlAccelerate(SActorControl& control, const SVec3& direction, float speed,
                               float acceleration)
{
    if (m_bRootMotion || (m_pCombatState && GetGameTime() < m_pCombatState->m_fMoveTargetEnd)) return;
    const SVec3& v = GetVelocity();
    const float along = direction.x * v.x + direction.y * v.y + direction.z * v.z;
    const float deficit = speed - along;
    if (!(deficit > 0.0f)) return;
    float step = acceleration * control.m_fDt * speed;
    step = step < deficit ? step : deficit;
    SetVelocity({v.x + direction.x * step, v.y + direction.y * step, v.z + direction.z * step});
}

// Gives the friction that a timed slide imposes, where 0 means no override. The value is 1 until
// the last half second, then climbs toward the stored friction, or toward 8 if none is stored:
// 0.25 s before the end that is 0.5 * 8 = 4.
float CActor::GetTimedFactor() const
{
    const float now = GetGameTime();
    if (!m_pCombatState) return 0.0f;
    const float v = m_pCombatState->m_fSlideFriction, t = m_pCombatState->m_fSlideEnd;
    if (now >= t) return v;
    if (t - now > 0.5f) return 1.0f;
    return (1.0f - 2.0f * (t - now)) * (v <= 0.0f ? 8.0f : v);
}

void CActor::ApplyMoveFriction(SActorControl& control)
{
    const bool airborne = !m_bFlying && !TestFlag(2) && GetSupport() == 0;
    float friction = airborne ? GetMap().GetAirFriction() : 8.0f;
    const float timed = GetTimedFactor();
    if (timed != 0.0f) friction = timed;
    if (friction <= 0.0f) return;
    const SVec3 v = GetVelocity();
    const float s2 = Length2(v);
    float none = 0.0f;
    // Without a combat state the reference binds to a local, so the writes below need no null
    // check.
    float& slideEnd = m_pCombatState ? m_pCombatState->m_fSlideEnd : none;
    if (s2 == 0.0f)
    {
        m_fSlowedUntil = slideEnd = 0.0f;
        return;
    }
    if (s2 < 1.0f)
    {
        SetVelocity({0.0f, 0.0f, 0.0f});
        m_fSlowedUntil = slideEnd = 0.0f;
        return;
    }
    const float now = GetGameTime();
    // Below a speed of 125 (15625 is its square) friction is at least 2, and a long slide is cut
    // to half a second, which brings GetTimedFactor into its rising part.
    if (s2 < 15625.0f)
    {
        friction = friction > 2.0f ? friction : 2.0f;
        if (slideEnd > now + 0.5f) slideEnd = now + 0.5f;
    }
    if (m_fSlowedUntil >= now) friction *= 0.5f;
    const float s = std::sqrt(s2);
    // Below 50 the loss is that of speed 50, so the actor really stops instead of creeping ever
    // slower. With friction 8 and a step of 0.02, 300 drops to 252 and 20 drops to 12.
    const float loss = (s > 50.0f ? s : 50.0f) * friction * control.m_fDt;
    const float speed = s - loss > 0.0f ? s - loss : 0.0f;
    SetVelocity({v.x / s * speed, v.y / s * speed, v.z / s * speed});
}

void CActor::ControlAirborne(SActorControl& control)
{
    // A stick deflection becomes a speed, 0.5 giving 64; a value above 1 is taken as a speed
    // already.
    if (control.m_fStick <= 1.0f) control.m_fStick *= 128.0f;
    if (IsKnockRunning() || GetGravityFactor() < 1.0f) control.m_fStick = 0.0f;
    ControlAccelerate(control, control.m_vMoveDir, control.m_fStick, 4.0f);
    ExecuteControl(control, !TestFlag(2));
    ApplyMoveFriction(control);
}

void CActor::ControlUnderwater(SActorControl& control)
{
    // With the stick at zero the call below adds no speed, so the stick does not push a swimmer
    // here.
    control.m_fStick = 0.0f;
    ControlAccelerate(control, control.m_vMoveDir, 0.0f, 10.0f);
    ExecuteControl(control, !TestFlag(2));
    ApplyMoveFriction(control);
}

void CActor::ControlSupported(SActorControl& control)
{
    // A player's actor moves where it faces, so UpdateFacing must run first. One under AI control
    // moves along its own direction and can keep facing its target meanwhile.
    const SVec3 direction = IsAiControlled() ? control.m_vMoveDir : AnglesToDirection(GetAngles());
    ControlAccelerate(control, direction, control.m_fStick, 12.0f);
    ExecuteControl(control, !TestFlag(2));
    ApplyMoveFriction(control);
    // Bits 2 and 3 of the knock state are cleared once the slowdown has been over for a quarter of
    // a second.
    if (m_fSlowedUntil + 0.25f < GetGameTime() && m_pCombatState) m_pCombatState->m_uKnockState &= uint8_t(~0x0Cu);
}

void CActor::ControlFly(SActorControl& control)
{
    ReplayFlyingEffects(*this, m_aiFlyingFx);
    const StatCache& cache = GetFreshStatCache();
    float factor = (cache.physicsBonus + 1.0f) * cache.physicsScale;
    factor = factor < 0.0f ? 0.0f : factor > 2.0f ? 2.0f : factor;
    // The script's default target climbs and sinks four times as fast.
    const float k = (IsScriptedDefaultTarget() ? 4.0f : 1.0f) * GetGame()->GetFrameTime() * 30.0f * factor;
    SVec3 v = GetVelocity();
    const bool power = (control.m_uHeld & (1u << 7)) != 0;
    // With k = 1, a climb from rest gains 75 a frame and reaches 375 in five frames. Holding
    // action 7 blocks both climbing and sinking.
    if ((control.m_uHeld & (1u << 6)) && !power && v.z < 375.0f * k) v.z += 75.0f * k;
    if ((control.m_uHeld & kBitGuard) && !power && v.z > -400.0f * k) v.z -= 100.0f * k;
    SetVelocity(v);
    // During a power node the flyer gets no push from the stick; otherwise a full stick asks for
    // speed 500.
    control.m_fStick = m_pNode && m_pNode->IsPower() ? 0.0f : control.m_fStick * 500.0f;
    const SVec3 direction = IsAiControlled() ? control.m_vMoveDir : AnglesToDirection(GetAngles());
    ControlAccelerate(control, direction, control.m_fStick, 4.0f);
    // The other modes pass on what ApplyControl calls gravity; a flyer passes false whatever its
    // flag says.
    ExecuteControl(control, false);
    ApplyMoveFriction(control);
}
