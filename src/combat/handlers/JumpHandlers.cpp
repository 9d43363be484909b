// The take-off, the airborne node and the landings.
#include "combat/handlers/JumpHandlers.h"

#include <strings.h>

#include "Engine/Sound/SoundSystem.h"
#include "actors/Actor.h"
#include "actors/ActorControl.h"
#include "actors/ActorPlayerControl.h"
#include "actors/ActorSounds.h"
#include "core/Random.h"
#include "ai/IAI.h"
#include "combat/events/GrabSupport.h"
#include "combat/handlers/HandlerSupport.h"
#include "combat/nodes/CombatNode.h"
#include "entities/World.h"
#include "game/session/Game.h"
#include "render/ActorMotion.h"
#include "render/Model.h"
#include "render/ModelComponents.h"
#include "game/SharedConstants.h"
#include "game/map/Map.h"
#include "game/session/GameObject.h"
#include "powerups/StatCache.h"

namespace
{
// Request bits of a chained node start from the air.
constexpr uint32_t kRequestFromAir = (1u << 2) | (1u << 3);
// The "snd_jump" category of the actors' sound sets.
constexpr int32_t kJumpSoundCategory = 1;

// Two places ask this: the take-off, for its sound, and the airborne choice, which drops move
// presses in this mode.
bool IsPitfall()
{
    return GetGameObject().GetSpecialMode() == s_hPitfall.value();
}
} // namespace

// Needs both an empty support handle and flag 2 clear; a null actor counts as not airborne, so
// callers take the landed path for it.
bool IsAirborne(CActor* actor)
{
    return actor && actor->GetSupport() == 0 && !actor->TestFlag(2);
}

void CCHJump::OnEnter(CActor* actor, const SActorControl* control, SNodeStartParams* params)
{
    // The base entry runs before the null check and before the velocity is touched.
    CCombatNodeHandler::OnEnter(actor, control, params);
    if (!actor) return;
    // The root speed at the end of the motion that was playing carries into the jump.
    CModelActor* model = actor->GetModelActor();
    IModel* placed = actor->GetModel();
    const float dt = GetGame()->GetFrameTime();
    const int32_t id = model ? model->GetCurrentAnimId() : -1;
    const float length = id >= 0 ? model->GetAnimDuration(id) : 0.0f;
    SVec3 end, before;
    // A length above dt keeps the earlier sample time positive, and dt above 0.001 keeps the
    // divisions below bounded. A positive length also implies a valid id and so a non-null model,
    // which is why the model is not tested again here.
    if (placed && length > dt && dt > 0.001f && model->SampleRootMotion(id, length, end) &&
        model->SampleRootMotion(id, length - dt, before))
    {
        const SVec3 m = {(end.x - before.x) / dt, (end.y - before.y) / dt, (end.z - before.z) / dt};
        // Compares the squared speed, so a root moving at one unit per second or less adds
        // nothing. With dt 0.02 and a root that moved 4 units in its last frame, the speed is 200
        // and is carried over.
        if (m.x * m.x + m.y * m.y + m.z * m.z > 1.0f)
        {
            const Gap::Math::igMatrix44f w = ModelMatrixOf(placed);
            const SVec3& v = actor->GetVelocity();
            // Turns the root speed from model space to world space with the matrix's three axis
            // rows; the translation row is left out because this is a direction. The result is
            // added to the present velocity, not put in its place.
            actor->SetVelocity({v.x + m.x * w.m[0][0] + m.y * w.m[1][0] + m.z * w.m[2][0],
                                v.y + m.x * w.m[0][1] + m.y * w.m[1][1] + m.z * w.m[2][1],
                                v.z + m.x * w.m[0][2] + m.y * w.m[1][2] + m.z * w.m[2][2]});
        }
    }
    actor->SetFlying(false);
}

// Replaces the CCHJump entry without calling it, so no root speed is carried in here: the take-off
// velocity comes from the current velocity, the jump speed and the stat cache.
void CCHMoveJump::OnEnter(CActor* actor, const SActorControl*, SNodeStartParams*)
{
    if (!actor) return;
    SVec3 v = actor->GetVelocity();
    // The actor its player slot names jumps at the player speed, any other at its brain's.
    const int32_t slot = actor->GetPlayerIndex();
    const bool player = slot >= 0 && slot < 4 && GetPlayerActor(slot) == actor->GetHandle();
    float jump = player ? kPlayerJumpSpeed : GetAi().GetBrainJumpSpeed(actor);
    const StatCache* cache = actor->GetStatCache();
    // Without a stat cache the pair 0 and 1 leaves the horizontal speed as it is.
    const float bonus = cache ? cache->jumpBonus : 0.0f, factor = cache ? cache->jumpScale : 1.0f;
    const uint32_t support = actor->GetSupport();
    // A support handle that is set but no longer valid takes neither branch: the horizontal speed
    // stays and the jump keeps its full height.
    if (support && IsEntityHandleValid(support))
    {
        v.x = v.x * factor + bonus;
        v.y = v.y * factor + bonus;
    }
    else if (!support)
    {
        // A second jump in the air.
        if (bonus == 0.0f && !(factor > 1.0f))
        {
            // The horizontal boost applies only when the stat cache brings no bonus and no factor
            // above 1. A speed of 100 becomes 140.
            v.x *= kAirJumpHorizontal;
            v.y *= kAirJumpHorizontal;
        }
        jump *= kAirJumpVertical;
    }
    // Upward speed adds to the jump, while falling speed is discarded because z is overwritten
    // below. A player's second jump is 450 * 0.6 = 270; rising at 100 it becomes 370, falling at
    // 300 it stays 270.
    if (v.z > 0.0f) jump += v.z;
    actor->SetVelocity({v.x, v.y, jump});
    // Without a support the next jump takes the air branch above, and IsAirborne can report true.
    actor->SetSupport(0);
    if (actor->IsAiControlled()) return;
    if (IsPitfall())
    {
        if (ISoundSystem* sound = GetSoundSystem())
        {
            const int32_t id = sound->GetSoundId(kPitfallJumpSound, 0, 0);
            if (id >= 0) sound->PlaySfx2D(id);
        }
    }
    else
    {
        // The jump sound of the actor's sound set, at the actor.
        const SActorSoundSet& set = GetActorSoundSet(actor->GetStatRecord(), actor->GetSoundSet());
        int32_t id = -1;
        if (GetSoundSetEntry(set, kJumpSoundCategory, &id) && id >= 0) actor->PlaySound(id, 0.0f);
    }
}

bool CCHJump::ChooseNextNode(CActor* actor, const SActorControl* control)
{
    if (!actor || !control) return false;
    const bool airborne = IsAirborne(actor);
    const uint32_t pressed = control->m_uPressed;
    // Early presses are merged into the buffer and nothing is chosen. Guard is exempt, and an
    // actor that has already landed skips the wait, so a very short hop still reaches its landing
    // node.
    if (!(pressed & kActGuard) && airborne && actor->GetAnimTime(nullptr, false) < kJumpInputDelay)
    {
        actor->SetBufferedPresses(actor->GetBufferedPresses() | pressed);
        return false;
    }
    CCombatNode* next = nullptr;
    if (!airborne)
    {
        // On the ground the presses are ignored: the special chain comes first, idle is the
        // fallback.
        next = actor->GetChainedNode(kChainSpecial);
        if (!next) next = actor->GetChainedNode(kChainIdle);
    }
    else if (pressed & kActAttack)
        next = actor->GetChainedNode(kChainAttack);
    else if (pressed & kActSmash)
        next = actor->GetChainedNode(kChainSmash);
    else if (pressed & kActGuard)
    {
        next = actor->GetChainedNode(kChainGuard);
        // What the use search found is used even without a guard chain.
        UseSearchedObject(actor);
    }
    else if (pressed & kActMove)
    {
        if (IsPitfall()) return false;
        next = actor->GetChainedNode(kChainMove);
    }
    if (!next) return false;
    // The from-air bits are written only once a node is accepted, so a refused one leaves the
    // control's play flags untouched.
    if (next->CanAfford(actor))
    {
        actor->SetNextNode(next);
        MutableControl(control)->m_uPlayFlags |= kRequestFromAir;
        return true;
    }
    // While combat is locked the refusal stays silent.
    if (!GetMap().IsCombatLocked())
    {
        actor->SayNoPower();
        PlayPowerErrorSound();
    }
    return false;
}

bool CCHMoveJumpLand::ChooseNextNode(CActor* actor, const SActorControl* control)
{
    if (!actor || !control) return false;
    // A stick that picks a gait cuts the landing short; otherwise idle must wait for the node's
    // end action time. Without a current node that time is -1, so idle follows at once.
    if (ChooseWalkRunSprint(actor, control)) return true;
    const float end = actor->GetCurrentNode() ? actor->GetCurrentNode()->GetEndActionTime() : -1.0f;
    if (!(actor->GetAnimTime(nullptr, false) > end)) return false;
    CCombatNode* idle = actor->FindNode("idle");
    if (!idle) return false;
    actor->SetNextNode(idle);
    return true;
}

void CCHMoveTeleLand::OnEnter(CActor* actor, const SActorControl* control, SNodeStartParams* params)
{
    CCombatNodeHandler::OnEnter(actor, control, params);
    // "vaskel" lands with one of its three power motions.
    if (!actor || strcasecmp(actor->GetName().c_str(), "vaskel") != 0) return;
    static constexpr int32_t kLandings[] = {121, 123, 124}; // "ea_power5", "ea_power6", "ea_power7"
    actor->PlayAnimById(kLandings[RandomInt(0, 2, true)], 12, 1.0f, 0.0f, false);
}

void CCHMoveTeleLand::OnExit(CActor* actor)
{
    // This class does not derive from CCHTeleJump, so a temporary one is used to run its exit.
    // That exit does its own null check, which lets it come before the one here.
    CCHTeleJump().OnExit(actor);
    // A held actor and this one both drop their owner link.
    if (!actor) return;
    if (CActor* held = AsActor(GetEntityChecked(actor->GetHeldEntity()))) grab::ClearOwners(actor, held, 0.0f);
}

void CCHTeleJump::OnExit(CActor* actor)
{
    // Only an actor in the input-ignored state is shown again and given its input back; any other
    // leaves the node unchanged.
    if (!actor || !actor->TestState(CActor::kSInputIgnored)) return;
    actor->SetModelHidden(false);
    actor->SetNoInput(false);
}
