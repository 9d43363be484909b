// Grab, hold and throw: whether a hold is in force, the throw of a held body (its knock
// record, aim, node and facing), the gentle release from the hand and the telekinetic
// fling. The thrown body then flies knocked through the physics step.
#include "actors/ActorGrab.h"

#include <cmath>

#include "actors/Actor.h"
#include "characters/CharacterRecord.h"
#include "characters/TalentValues.h"
#include "combat/CombatSystem.h"
#include "combat/events/GrabSupport.h"
#include "combat/nodes/CombatNode.h"
#include "core/data/Values.h"
#include "entities/World.h"
#include "game/camera/Camera.h"
#include "game/session/GameObject.h"

using namespace grab;

namespace
{
// A record is trusted only while m_uOwner equals the full handle asked about. A slot that now
// holds another entity therefore reads as having no bits, and nothing has to clear the table when
// an entity goes.
struct SGrabRecord
{
    uint32_t m_uOwner = 0;
    uint8_t m_uBits = 0;
};
SGrabRecord g_aGrabRecords[CWorld::kSlots];

CGameEntity* AsGame(CEntity* entity)
{
    return static_cast<CGameEntity*>(AsGameEntity(entity));
}

bool IsAliveOrIndestructible(CPhysicalEntity* body)
{
    return body->IsUndying() || !body->IsDead();
}

// Clears first and then sets, so a bit named in both masks ends up set: state 0x12 with set 0x01
// and clear 0x12 becomes 0x01. An actor without a combat state, or a null one, is left alone.
void SetKnockBits(CActor* actor, uint8_t set, uint8_t clear)
{
    if (SCombatState* state = actor ? actor->GetCombatState() : nullptr)
        state->m_uKnockState = uint8_t((state->m_uKnockState & ~clear) | set);
}

// Enters the node when no locked node forbids it; false without a node.
bool EnterThrowNode(CActor* victim, CCombatNode* node)
{
    if (!node) return false;
    // The outcome of the change is not looked at. True tells the caller that a node was found, not
    // that the victim is now in it.
    victim->ChangeNode(node, true, -1);
    return true;
}

void LoseFlag(CEntity* entity, int bit)
{
    if (!entity->TestFlag(bit)) return;
    SEntityFlags flags = entity->GetFlags();
    flags.Assign(bit, false);
    entity->SetFlagWords(flags);
}
} // namespace

uint8_t GetGrabBits(uint32_t entity)
{
    const SGrabRecord& r = g_aGrabRecords[entity & CWorld::kIndexMask];
    return entity && r.m_uOwner == entity ? r.m_uBits : 0;
}

void SetGrabBits(uint32_t entity, uint8_t bits, bool on)
{
    if (!entity) return;
    SGrabRecord& r = g_aGrabRecords[entity & CWorld::kIndexMask];
    // Claiming the slot for a new handle wipes the bits of the former owner, even when the call
    // itself only clears bits.
    if (r.m_uOwner != entity) r = {entity, 0};
    r.m_uBits = uint8_t(on ? r.m_uBits | bits : r.m_uBits & ~bits);
}

// The checks run in order of strength. The victim-as-model bit rules a hold out whatever the links
// say, and the grabbed bit alone proves one. After that a link counts only when both ends agree:
// the victim must name this actor as owner, or the owner must name it as victim. An owner that is
// a physical entity but not an actor needs no link back.
bool CActor::IsHoldingValid()
{
    const uint8_t bits = GetGrabBits(m_uHandle);
    if (bits & grab_state::kVictimAsModel) return false;
    if (bits & grab_state::kGrabbed) return true;
    CActor* held = GetActor(GetVictim());
    if (held && held->GetOwner() == m_uHandle) return true;
    CActor* carrier = GetActor(GetOwner());
    if (carrier && carrier->GetVictim() == m_uHandle) return true;
    CPhysicalEntity* object = GetPhysicalEntity(GetOwner());
    return object && !object->IsActor();
}

// Works in a fixed order: aim, velocity, knock record, the victim's node and facing, then the hold
// links. The direction need not be a unit vector, since only the velocity step normalises it, but
// its raw z is added to the unit aim vector and so sets the climb. With direction (2, 0, 1) and a
// level target straight ahead the aim becomes (1, 0, 1), a 45 degree throw.
void CActor::ThrowVictim(uint32_t victimHandle, uint32_t throwerHandle, int16_t impactDamage, SVec3 direction,
                         float speed, uint8_t damageScale, handle_str<3> throwNode, bool faceAway,
                         bool reactToEveryImpact, float extraUp, float aimRange, float ownerTime)
{
    CEntity* throwerEntity = GetEntity(throwerHandle);
    CPhysicalEntity* body = GetPhysicalEntity(victimHandle);
    if (!throwerEntity || !body) return;
    CActor* thrower = AsActor(throwerEntity);
    CActor* victim = AsActor(body);
    const float now = GetGameTime();
    bool aimed = false;
    float factor = 0.0f;
    if (thrower)
    {
        CEntity* target = thrower->IsAiControlled() ? GetEntity(thrower->GetTarget()) : nullptr;
        if (target)
        {
            SVec3 a = Unit(Sub(target->GetOrigin(), body->GetOrigin()));
            a.z += direction.z;
            // The AI thrower bends the throw to its target only inside a cone of about 30 degrees.
            // For a level throw, a target 20 degrees off gives 0.94 and is taken, while one 40
            // degrees off gives 0.77 and the given direction stays.
            if (Dot(a, Unit(direction)) > 0.866f) direction = a;
        }
        else
        {
            thrower->AcquireTarget(0.866f, aimRange, false, true, direction, body->GetOrigin(), false);
            if (CEntity* aim = GetEntity(thrower->GetAcquiredTarget()); aim && aim != body)
            {
                aimed = true;
                const SVec3 d = Sub(aim->GetOrigin(), body->GetOrigin());
                // A target almost on top of the body gives no usable direction, so the thrower's
                // own facing stands in for it.
                SVec3 a = Dot(d, d) < 0.001f ? AnglesToDirection(thrower->GetAngles()) : Unit(d);
                a.z += direction.z;
                direction = a;
            }
        }
        if (!thrower->IsAiControlled()) GetCamera().TrackEntity(body->GetHandle(), 0.7f);
        factor = GetTalentValues().GetNamedValue(thrower->GetStatRecord(), CTalentValues::kWeaponMasterDmg, nullptr);
    }
    if (Length(direction) < 0.1f) direction = AnglesToDirection(throwerEntity->GetAngles());
    SVec3 velocity = Scale(Unit(direction), speed);
    // The extra lift is dropped only when a player's throw found a target. A throw by the AI gets
    // it even after its direction was bent to the target.
    if (!aimed) velocity.z += extraUp;

    // A throw at speed 1 or less does not touch the knock record or the knock bits, so it arms no
    // impact.
    if (speed > 1.0f)
    {
        SThrownAttack& knock = body->GetThrownAttack();
        SAttackInfo& a = knock.m_attack;
        a = SAttackInfo();
        a.hAttacker = throwerHandle;
        // A talent factor of zero or less counts as 1, so a thrower without the talent, or a
        // thrower that is no actor, still deals the plain impact damage.
        a.fDamage = float(impactDamage) * (factor > 0.0f ? factor : 1.0f);
        a.sKnockback = int16_t(int32_t(speed));
        a.iAttackType = 3;
        a.uDamageType = 128;
        // Both conditions must hold for the value 8: impact 20 on heaviness 2 gives 8, while
        // impact 20 on heaviness 1, or impact 5 on any body, gives 0x40.
        a.uDamageMods = impactDamage > 5 && body->GetHeaviness() >= 2 ? 8u : 0x40u;
        a.uDamageScale = uint8_t(damageScale & 0xF);
        a.uDamageLevel = uint8_t((body->GetHeaviness() + 1) * 2);
        a.iAttackId = GetCombatSystem().NextAttackId();
        const CCombatNode* node = thrower ? thrower->GetCurrentNode() : nullptr;
        a.bFromPower = node && node->IsPower() ? 1 : 0;
        knock.m_fUntil = now + 2.0f;
        if (victim)
        {
            victim->SetSlowedUntil(now + 2.0f);
            // Bit 0x10 is cleared here and set again on the next line only on request, so a
            // setting from an earlier throw does not carry over.
            SetKnockBits(victim, 0x01, 0x02 | 0x10);
            if (reactToEveryImpact) SetKnockBits(victim, 0x10, 0);
        }
    }

    if (!victim)
    {
        body->SetVelocity(velocity);
        body->TimedUpdate(-1.0f, false);
    }
    else
    {
        if (thrower) thrower->SayThrowTaunt();
        const SCharacterRecord* mine = thrower ? thrower->GetStatRecord() : nullptr;
        const SCharacterRecord* theirs = victim->GetStatRecord();
        // With friendly fire off, a teammate enters the throw node but does not get the thrower's
        // handle or the 0x08 knock bit. Both stat records are needed to compare teams, so a body
        // without one is treated as not friendly.
        const bool friendly = thrower && !GetGameSwitches().bFriendlyFire && mine && theirs &&
                              mine->m_uTeam == theirs->m_uTeam;
        if (friendly)
            EnterThrowNode(victim, victim->FindNode(throwNode.empty() ? handle_str<3>("fastball") : throwNode));
        else
        {
            CCombatNode* node = throwNode.empty() ? victim->FindNode(speed > 50.0f ? "knockfwdstart" : "idle")
                                                  : victim->FindNode(throwNode);
            // A node asked for by name must exist on the victim, or the throw stops here with the
            // velocity unset and the hold links in place. The default nodes are optional, and
            // without them the throw goes on.
            if (!EnterThrowNode(victim, node) && !throwNode.empty()) return;
            if (SCombatState* state = victim->GetCombatState()) state->m_uThrower = throwerHandle;
        }
        SVec3 flat = {velocity.x, velocity.y, 0.0f};
        if (faceAway) flat = Scale(flat, -1.0f);
        // A throw straight up or down has no horizontal part to turn into angles, so the victim
        // keeps its facing.
        if (Dot(flat, flat) > 1e-6f) victim->SetAngles(DirectionToAngles(flat));
        victim->SetVelocity(velocity);
        SetGrabBits(victimHandle, grab_state::kLevitated, false);
        if (!friendly && IsAliveOrIndestructible(body)) SetKnockBits(victim, 0x08, 0);
    }
    if (!victim)
    {
        // These flags would keep an object from falling or colliding once it is loose, so they go
        // before it is marked as thrown.
        LoseFlag(body, kFlagNoCollide);
        LoseFlag(body, kFlagNoGravity);
        LoseFlag(body, kFlagNoClip);
        SetGrabBits(victimHandle, grab_state::kThrownObject, true);
    }
    SetGrabBits(victimHandle, grab_state::kCarried | grab_state::kGrabbed, false);
    body->ClearOwnerAfter(ownerTime);
    if (CGameEntity* game = AsGame(throwerEntity)) game->ClearOwnerAfter(ownerTime);
    if (thrower) thrower->SetVictim(0);
}

void CActor::ReleaseHeldActor()
{
    CPhysicalEntity* body = GetPhysicalEntity(GetVictim());
    if (!body || (GetGrabBits(m_uHandle) & grab_state::kVictimAsModel)) return;
    const SVec3 f = AnglesToDirection(m_vAngles);
    SVec3 side, up;
    BuildBasisFromForward(f, side, up);
    // The hand bone; a model without it leaves the actor's centre.
    SVec3 hand;
    GetCenter(hand);
    GetBonePosition(8, hand, false, false);
    body->SetOriginAndAngles({hand.x, hand.y, hand.z + 20.0f}, m_vAngles);
    const bool actor = body->IsActor();
    // For a forward of (1, 0, 0) with up (0, 0, 1) and no aim target, an actor leaves at about
    // (198, 0, 25) and an object at about (537, 0, 268). The actor also gets no impact damage,
    // which makes its release the gentle one.
    const SVec3 direction = actor ? Add(Scale(f, 4.0f), Scale(up, 0.5f)) : Add(Scale(f, 2.0f), up);
    ThrowVictim(body->GetHandle(), m_uHandle, int16_t(actor ? 0 : 20), direction, actor ? 200.0f : 600.0f, 1,
                handle_str<3>(), false, false, 0.0f, 360.0f, 0.1f);
    SetVictim(0);
}

void CActor::FlingHeldVictim(SVec3 v, float yaw, int16_t level, bool launch, bool dealDamage)
{
    CPhysicalEntity* body = GetPhysicalEntity(GetVictim());
    if (!body) return;
    body->SetAngles({0.0f, 0.0f, yaw});
    CActor* actor = AsActor(body);
    // A dead actor is moved like an object below: it gets velocity and a timed update, but no node
    // change.
    const bool liveActor = actor && actor->IsAlive();
    const SVec3 facing = AnglesToDirection({0.0f, 0.0f, yaw});
    // A still release without launch only sets the body's motion and, for a living actor, the idle
    // node. It returns before the knock record and the hold links are reached.
    if (Length(v) < 0.1f && !launch)
    {
        if (!liveActor)
        {
            body->SetVelocity(v);
            body->TimedUpdate(-1.0f, false);
        }
        else
        {
            SetGrabBits(actor->GetHandle(), grab_state::kLevitated, false);
            EnterThrowNode(actor, actor->FindNode("idle"));
            actor->SetVelocity(v);
        }
        return;
    }
    if (Length(v) < 0.1f) v = {facing.x, facing.y, 100.0f};
    if (launch)
    {
        // The minimum speed of 500 applies to the horizontal part alone, so z is set aside and put
        // back afterwards. A launch at (300, 0, 40) becomes (500, 0, 40). A zero launch facing (1,
        // 0, 0) first becomes (1, 0, 100) and then (500, 0, 100).
        const float z = v.z;
        v.z = 0.0f;
        if (Length(v) < 0.1f) v = {facing.x, facing.y, 100.0f};
        const float length = Length(v);
        if (length < 500.0f && length > 0.0f)
        {
            v.x *= 500.0f / length;
            v.y *= 500.0f / length;
        }
        v.z = z;
    }
    const SVec3 d = Unit(v);
    SVec3 side, up;
    BuildBasisFromForward(d, side, up);
    if (!liveActor)
    {
        // Objects get a further 200 along the path and 100 along its up vector, so (500, 0, 0)
        // with up (0, 0, 1) leaves at (700, 0, 100).
        body->SetVelocity(Add(v, Add(Scale(up, 100.0f), Scale(d, 200.0f))));
        body->TimedUpdate(-1.0f, false);
    }
    else
    {
        SayThrowTaunt();
        EnterThrowNode(actor, actor->FindNode(launch ? "thrownfwdloop" : "idle"));
        SetKnockBits(actor, 0x08, 0);
        if (d.x * d.x + d.y * d.y > 1e-6f) actor->SetYaw(DirectionToYaw({d.x, d.y, 0.0f}));
        actor->SetVelocity(v);
    }
    LoseFlag(body, kFlagNoGravity);
    const float speed = Length(v);
    if (speed > 1.0f)
    {
        SAttackInfo& a = body->GetThrownAttack().m_attack;
        a.iAttackType = 3;
        body->GetThrownAttack().m_fUntil = GetGameTime() + 2.0f;
        if (actor) actor->SetSlowedUntil(GetGameTime() + 2.0f);
        if (dealDamage)
            a.fDamage = GetValues().GetByIndex(1, nullptr) * (m_pRecord ? m_pRecord->GetAttributeScale(false, this) : 1.0f);
        a.uDamageType = 128;
        a.uDamageLevel = 1;
        // The fraction is cut off: a velocity of (500, 0, 100) has length 509.9 and is stored as
        // 509.
        a.sKnockback = int16_t(int32_t(speed));
        if (level > 1 || body->GetHeaviness() >= 2) a.uDamageMods = 8;
        a.hAttacker = m_uHandle;
        if (actor) SetKnockBits(actor, 0x01, 0x02);
    }
    body->ClearOwnerAfter(0.6f);
    ClearOwnerAfter(0.6f);
    SetVictim(0);
    if (liveActor) SetGrabBits(actor->GetHandle(), grab_state::kLevitated, false);
    if (!IsAiControlled()) GetCamera().TrackEntity(body->GetHandle(), 0.7f);
}
