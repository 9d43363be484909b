// The weapon, grenade and mounted-gun handlers.
#include "combat/handlers/WeaponHandlers.h"

#include <cmath>

#include "actors/Actor.h"
#include "actors/ActorControl.h"
#include "characters/weapons/Weapons.h"
#include "combat/CombatSystem.h"
#include "game/session/Game.h"
#include "render/Model.h"
#include "render/ModelIGB.h"
#include "render/RigidAnim.h"

namespace
{
// Gives weapon nodes their rules for when a gun may fire, what follows a shot, when a grenade
// leaves the hand and how a mounted gun holds its user. CanUse reads the next-fire time that the
// semi-automatic handler's OnEnter stores on the actor, so the two together set the fire rate.
// Mount and Dismount are a pair: the mounted handlers take away movement on entry and give it back
// on exit. Next nodes and the play flags are requests left on the actor and its control.
constexpr int32_t kCategoryMelee = 2;
constexpr uint32_t kRequestEnd = 1u << 2;
constexpr uint32_t kRequestRestart = 1u << 3;
// The first control-flag byte's mounted bit and the second byte's two movement bits.
constexpr uint8_t kMounted = 1u << 7;
constexpr uint8_t kMoveBits = (1u << 1) | (1u << 2);

// Null when the actor carries no weapon (a negative index), when the index finds none, or when the
// weapon gives no mode 0.
IWeaponMode* ModeZero(CActor* actor)
{
    CWeaponInfo* weapon =
        actor->GetCurrentWeapon() < 0 ? nullptr : GetWeapons().GetWeapon(actor->GetCurrentWeapon());
    return weapon ? weapon->GetMode(0) : nullptr;
}

// Off the gun: free to move, normal gravity, no timed factor.
void Dismount(CActor* actor)
{
    actor->SetControlFlag(0, kMounted, false);
    // Both bits come back whichever of them Mount cleared, so one Dismount serves the idle and the
    // firing node alike.
    actor->SetControlFlag(1, kMoveBits, true);
    actor->SetGravityModifier(1.0f);
    actor->SetSlideFriction(0.0f, 0.0f);
}

// The given movement bits are cleared, not set. The velocity is zeroed too, since an actor that
// arrives running would otherwise keep its speed on the gun.
void Mount(CActor* actor, uint8_t moveBits)
{
    actor->SetControlFlag(0, kMounted, true);
    actor->SetControlFlag(1, moveBits, false);
    actor->SetSlideFriction(0.0f, 0.0f);
    actor->SetVelocity({0.0f, 0.0f, 0.0f});
}

// Getting off the gun also levels the actor, keeping its heading: the gun's tilt is the
// gun's, and an actor left tilted would walk away leaning at the gun's elevation.
void LeaveGun(CActor* actor)
{
    Dismount(actor);
    actor->SetAnglesNow({0.0f, 0.0f, actor->GetAngles().z});
}

float Clamp(float value, float low, float high)
{
    return value < low ? low : value > high ? high : value;
}
} // namespace

// This query has a side effect: it starts and clears the actor's warm-up, so asking is part of
// firing. With a warm-up of 0.5 and a first request at time 10, 10.5 is stored and the request
// refused; requests before 10.5 are refused, and one at 10.5 passes and clears the time for the
// next shot. Without an actor the answer is yes.
bool CCHWeapon::CanUse(const uint32_t* entityHandle)
{
    CActor* actor = entityHandle ? GetActor(*entityHandle) : nullptr;
    if (!actor) return true;
    if (actor->GetCurrentWeapon() < 0) return false;
    CWeaponInfo* weapon = GetWeapons().GetWeapon(actor->GetCurrentWeapon());
    if (!weapon) return false;
    // Melee weapons skip the fire-rate and warm-up tests.
    if (weapon->GetIntFieldA() == kCategoryMelee) return true;
    const float now = GetGameTime();
    if (now < actor->GetNextFireTime()) return false;
    IWeaponMode* mode = weapon->GetMode(0);
    if (!mode) return true;
    if (mode->GetWarmUpTime() != 0.0f)
    {
        // The first refused request starts the warm-up.
        if (actor->GetWarmUpEndTime() == 0.0f)
        {
            actor->SetWarmUpEndTime(now + mode->GetWarmUpTime());
            return false;
        }
        if (actor->GetWarmUpEndTime() > now) return false;
    }
    // A continuous beam keeps firing without a new warm-up.
    if (!mode->IsContinuousBeam()) actor->SetWarmUpEndTime(0.0f);
    return true;
}

void CCHWeaponSemiAuto::OnEnter(CActor* actor, const SActorControl*, SNodeStartParams*)
{
    if (!actor) return;
    if (IWeaponMode* mode = ModeZero(actor)) actor->SetNextFireTime(GetGameTime() + mode->GetRecoilTime());
}

bool CCHWeaponSemiAuto::ChooseNextNode(CActor* actor, const SActorControl* control)
{
    if (!actor || !control) return false;
    // ATTACK outranks GUARD: held, it restarts this same node for another shot. With neither held
    // the node ends, and GUARD alone follows the guard chain.
    if (control->m_uHeld & kActAttack)
    {
        actor->SetNextNode(actor->GetCurrentNode());
        MutableControl(control)->m_uPlayFlags |= kRequestRestart;
    }
    else if (!(control->m_uHeld & kActGuard))
    {
        actor->SetNextNode(nullptr);
        MutableControl(control)->m_uPlayFlags |= kRequestEnd;
    }
    else
        actor->SetNextNode(actor->GetChainedNode(kChainGuard));
    return true;
}

void CCHGrenade::OnExit(CActor* actor)
{
    if (!actor) return;
    CBoltOn* grenade = actor->GetBoltOn(CActor::kAccessorySlot);
    if (!grenade || !grenade->IsAttached()) return;
    // The held model comes off before the projectile is spawned, so the grenade is not seen in the
    // hand and in the air at once.
    grenade->Detach();
    SProjectileSpawnData spawn;
    actor->GetCenter(spawn.vPosition);
    spawn.vAngles = {0.0f, 0.0f, 0.0f};
    spawn.entity = handle_str<3>(actor->GetExtraName());
    spawn.fLife = -1.0f;
    spawn.sSpeed = 0;
    spawn.spread = {10, 0};
    spawn.sRange = -1;
    spawn.fWake = 1.0f;
    spawn.bounces = {-1, 0};
    spawn.uCount = 1;
    spawn.uKind = 0;
    spawn.uRandomVelocity = 0;
    spawn.uFlags = 0;
    uint32_t out = 0;
    GetCombatSystem().SpawnProjectiles(out, actor, spawn, nullptr, nullptr, 30.0f, false);
}

void CCHBFG::OnEnter(CActor* actor, const SActorControl* control, SNodeStartParams* params)
{
    if (!actor) return;
    Mount(actor, kMoveBits);
    CCombatNodeHandler::OnEnter(actor, control, params);
}

void CCHBFG::Update(CActor* actor, const SActorControl* control)
{
    if (!actor) return;
    // This test comes before the one for a control, so an AI actor leaves the gun even when no
    // control is given.
    if (actor->IsAiControlled())
    {
        // The mounted gun is for players: an AI actor levels itself and goes idle.
        actor->SetAnglesNow({0.0f, 0.0f, actor->GetAngles().z});
        if (CCombatNode* idle = actor->FindNode("idle")) actor->ChangeNode(idle, true, -1);
        return;
    }
    if (!control) return;
    float upDown = 0.0f, leftRight = 0.0f;
    if (control->m_fStick > 0.3f)
    {
        const SVec3& move = control->m_vMoveDir;
        if (move.y > 0.5f) upDown = 1.0f;
        if (move.y < -0.5f) upDown = -1.0f;
        if (move.x >= 0.5f) leftRight = -1.0f;
        if (move.x <= -0.5f) leftRight = 1.0f;
    }
    const float dt = GetGame()->GetFrameTime();
    const SVec3& angles = actor->GetAngles();
    // Elevation moves at 1 radian a second and heading at 2.5, so a frame of 0.02 seconds turns
    // the gun by 0.02 and 0.05. The limits are absolute: an actor that arrives with heading 0 is
    // set to 0.65 on the first update, stick or no stick.
    const float elevation = Clamp(angles.y + upDown * dt, kMountedElevationMin, kMountedElevationMax);
    const float heading = Clamp(angles.z + leftRight * 2.5f * dt, kMountedHeadingMin, kMountedHeadingMax);
    actor->SetAnglesNow({0.0f, elevation, heading});
    // The stick aims the gun and never moves the actor.
    SActorControl* used = MutableControl(control);
    used->m_fStick = 0.0f;
    used->m_fAdvance = used->m_fStrafe = 0.0f;
    used->m_vMoveDir = {0.0f, 0.0f, 0.0f};
}

void CCHBFG::OnExit(CActor* actor)
{
    if (!actor) return;
    // The firing node inherits this exit, so leaving either node drops the gun.
    actor->DropWeapon({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, false, false);
    Dismount(actor);
}

void CCHBFGFire::OnEnter(CActor* actor, const SActorControl* control, SNodeStartParams* params)
{
    if (!actor) return;
    // Only one movement bit is cleared here, which is why the base handler's OnEnter is called
    // directly: going through CCHBFG would clear both.
    Mount(actor, 1u << 1);
    CCombatNodeHandler::OnEnter(actor, control, params);
    CBoltOn* gun = actor->GetBoltOn(CActor::kWeaponSlot);
    if (IModel* model = gun && gun->IsAttached() ? gun->GetModel() : nullptr)
        if (IModelIGB* igb = GetLoadedIGB(model))
        {
            const float now = GetGameTime();
            igb->GetAnimCtrl()->Play(now, now, 0.0f, 1.0f);
        }
}

void CCHBFGEnd::OnEnter(CActor* actor, const SActorControl*, SNodeStartParams*)
{
    // Entry, motion mark and exit all come here. LeaveGun writes fixed values and keeps the
    // heading, so repeating it changes nothing more.
    if (actor) LeaveGun(actor);
}

void CCHBFGEnd::OnExit(CActor* actor)
{
    if (actor) LeaveGun(actor);
}
