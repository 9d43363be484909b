// The grab family of attacks (grab, pickup, pickup throw and throw), the taunt, the
// moving attack and the self attack, and the per-attacker grapple records.
#include <cmath>
#include <cstring>
#include <strings.h>

#include "actors/Actor.h"
#include "actors/ActorGrab.h"
#include "actors/ActorTeam.h"
#include "ai/IAI.h"
#include "characters/CharacterStyles.h"
#include "collision/CollisionHit.h"
#include "collision/Query.h"
#include "collision/SortedResults.h"
#include "combat/CombatSystem.h"
#include "combat/events/CombatNodeEvent.h"
#include "combat/events/GrabSupport.h"
#include "combat/nodes/CombatNode.h"
#include "combat/nodes/FightStyle.h"
#include "core/KeyIndex.h"
#include "core/NumberClamp.h"
#include "core/data/Values.h"
#include "entities/World.h"
#include "game/map/Map.h"
#include "game/session/GameObject.h"
#include "powerups/PowerupSystem.h"
#include "render/Model.h"
#include "simulator/Simulator.h"

using namespace grab;

namespace
{
constexpr int32_t kGrabSound = 5;
constexpr int32_t kThrowSound = 4;
constexpr int32_t kHandBone = 8;

bool Is(const char* key, const char* name)
{
    return EqualsNoCase(key, name);
}

// A grab or pickup that found nothing to hold goes back to standing.
void Miss(CActor* actor)
{
    actor->ChangeNode(actor->FindNode("idle"), true, -1);
}

bool IsFinite(const SVec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Works on a local copy of the flag words, changes one bit there and writes the whole set back
// through SetFlagWords, so the other bits keep the values they had.
void SetFlagPublished(CEntity* entity, int bit, bool on)
{
    SEntityFlags flags = entity->GetFlags();
    flags.Assign(bit, on);
    entity->SetFlagWords(flags);
}

SVec3 Centre(const CEntity* entity)
{
    SVec3 c;
    entity->GetCenter(c);
    return c;
}
} // namespace

// --- Grab -------------------------------------------------------------------------------

bool CCEAtkGrab::ParseKey(const char* key, const char* value)
{
    // A null key is passed on to the base class here, whereas CCEAtkThrow, CCEAtkTaunt and
    // CCEAtkSelf turn it away themselves.
    if (key && Is(key, "targetdistance"))
    {
        m_fTargetDistance = float(ParseDecimalNumber(value ? value : ""));
        return true;
    }
    return CCEAtkGrapple::ParseKey(key, value);
}

void CCEAtkGrab::CopyFrom(const CCombatNodeEvent* source)
{
    CCEAtkGrapple::CopyFrom(source);
    // The kind check has to come before the cast. A null source or one of another kind leaves the
    // distance as it was, though the base class has already had its turn.
    if (source && source->IsA(kKind)) m_fTargetDistance = static_cast<const CCEAtkGrab*>(source)->m_fTargetDistance;
}

// Looks up the victim, sweeps the path to it and only then links the two. A miss still returns
// true, because the event has been dealt with by going to idle; false means there was no event
// data or no actor.
bool CCEAtkGrab::Fire(SAttackRequest& request)
{
    CActor* actor = request.pActor;
    if (!GetData() || !actor) return false;
    CActor* victim = GetActor(actor->GetVictim());
    if (!victim)
    {
        Miss(actor);
        return true;
    }
    // What stands between the two spoils the grab, unless the victim already holds on.
    if (actor->GetOwner() != victim->GetHandle())
    {
        SVec3 allowed;
        SCollisionHit hit = {};
        if (actor->SweepMove(actor->GetOrigin(), Sub(victim->GetOrigin(), actor->GetOrigin()), false, allowed, &hit))
        {
            const uint32_t struck =
                !CollisionHitIsEntity(&hit) && IsEntityHandleValid(hit.m_uEntity) ? hit.m_uEntity : 0;
            // The sweep runs all the way to the victim's origin, so touching the victim itself is
            // expected and does not stop the grab. Any other result of a blocked sweep does.
            if (struck != victim->GetHandle())
            {
                Miss(actor);
                return true;
            }
        }
    }
    // Linked after every check has passed, so the Miss paths above never leave an owner link from
    // this call behind.
    LinkOwners(victim, actor);
    PlayDebouncedSound(actor, kGrabSound);
    return true;
}

// --- Pickup and its throw ---------------------------------------------------------------

bool CCEAtkPickup::Fire(SAttackRequest& request)
{
    CActor* actor = request.pActor;
    if (!GetData() || !actor) return false;
    CPhysicalEntity* object = GetPhysicalEntity(actor->GetVictim());
    if (!object)
    {
        // Unlike the grab, a pickup that misses reports false.
        Miss(actor);
        return false;
    }
    LinkOwners(object, actor);
    // The carried object stays without gravity until CCEAtkPickupThrow::Fire clears the same bit.
    // Code that ends a carry in another way has to clear it too.
    SetFlagPublished(object, kFlagNoGravity, true);
    IModel* hand = *actor->GetModelRef();
    IModel* carried = *object->GetModelRef();
    // Attaching needs both models. If either is null the pickup still counts: owner link, gravity
    // flag and sound do not depend on it.
    if (hand && carried) hand->AttachToBone(kHandBone, carried, nullptr);
    PlayDebouncedSound(actor, kGrabSound);
    return true;
}

bool CCEAtkPickupThrow::Fire(SAttackRequest& request)
{
    CActor* actor = request.pActor;
    if (!GetData() || !actor || !request.pAttack) return false;
    CPhysicalEntity* object = GetPhysicalEntity(actor->GetVictim());
    if (!object) return false;
    const SVec3 forward = Unit(AnglesToDirection(actor->GetAngles()));
    SVec3 side, up;
    BuildBasisFromForward(forward, side, up);
    // Not a unit vector. With perpendicular forward and up its length is about 4.03, and it climbs
    // about 7 degrees above forward (0.5 up for 4 ahead).
    const SVec3 direction = Add(Scale(forward, 4.0f), Scale(up, 0.5f));
    object->StartShake(8.0f, 0.0f, nullptr);
    // Clears more than the pickup set: collision and clipping are restored along with gravity,
    // before the object is moved clear of the thrower and launched.
    for (int bit : {kFlagNoCollide, kFlagNoGravity, kFlagNoClip})
        SetFlagPublished(object, bit, false);
    SetGrabBits(object->GetHandle(), grab_state::kThrownObject, true);
    object->MoveClearOf(actor);
    // The damage loses its fraction on the way to an integer, so 12.9 is thrown as 12. The launch
    // speed is fixed at 600 and does not come from the node's data.
    CActor::ThrowVictim(object->GetHandle(), actor->GetHandle(), int16_t(int32_t(request.pAttack->fDamage)),
                        direction, 600.0f, request.pAttack->uDamageScale, handle_str<3>(), false, false, 0.0f, 360.0f,
                        0.1f);
    PlayDebouncedSound(actor, kThrowSound);
    // From here on the actor no longer names this object as its victim, so another throw event
    // will not launch it again unless it is picked up anew.
    actor->SetVictim(0);
    return true;
}

// --- Throw ------------------------------------------------------------------------------

CCEAtkThrow::CCEAtkThrow() : CCEAtkGrapple(kKind)
{
    // Stands unless the data gives a ThrowNode key, which replaces it.
    m_f.throwNode.Assign("thrownbackloop");
}

bool CCEAtkThrow::ParseKey(const char* key, const char* value)
{
    if (!key) return false;
    if (!value) value = "";
    if (Is(key, "ThrowSpeed"))
        ParseTalentValueParam(m_f.speed, value);
    else if (Is(key, "ImpactDamage"))
        m_f.uImpactDamage = ParseTalentValueRange(value);
    else if (Is(key, "ThrowDirection"))
    {
        // The position in this table is the stored direction, so "Left" gives 2. The order must
        // match the direction constants used in Fire, and the two landing entries must stay last
        // because Fire separates them with a less-than test.
        static constexpr const char* kNames[] = {"Forward",        "Back",
                                                 "Left",           "Right",
                                                 "AwayAttacker",   "TowardAttacker",
                                                 "TowardAttackerLandInFront", "TowardAttackerLandBehind"};
        // A name that matches nothing leaves the earlier direction in place, and the key still
        // counts as handled.
        for (uint32_t i = 0; i < 8; ++i)
            if (Is(value, kNames[i])) m_f.uDirection = i;
    }
    else if (Is(key, "FaceThrowDir"))
        m_f.bFaceThrowDir = IsTrueText(value);
    else if (Is(key, "ThrowNode"))
        m_f.throwNode.Assign(value);
    else if (Is(key, "ownertime"))
        ParseTalentValueParam(m_f.ownerTime, value);
    else
        return CCEAtkGrapple::ParseKey(key, value);
    return true;
}

void CCEAtkThrow::CopyFrom(const CCombatNodeEvent* source)
{
    CCEAtkGrapple::CopyFrom(source);
    // The settings are copied as one struct, so a field added to m_f is carried over without a
    // change here.
    if (source && source->IsA(kKind)) m_f = static_cast<const CCEAtkThrow*>(source)->m_f;
}

// Throws whatever the actor holds as its victim: picks a direction, works out damage and speed,
// then hands everything to ThrowVictim. Each path returns false, the one that throws included.
bool CCEAtkThrow::Fire(SAttackRequest& request)
{
    CActor* actor = request.pActor;
    CEntity* held = actor ? GetEntity(actor->GetVictim()) : nullptr;
    if (!GetData() || !held) return false;
    // Forward, back, left and right are taken from the way the held entity faces, not from the
    // thrower's facing.
    const SVec3 forward = Unit(AnglesToDirection(held->GetAngles()));
    SVec3 side, up;
    BuildBasisFromForward(forward, side, up);
    // Stops before a NaN or infinite basis can reach the direction and the throw.
    if (!IsFinite(forward) || !IsFinite(side) || !IsFinite(up)) return false;
    const SVec3 heldCentre = Centre(held), actorCentre = Centre(actor);
    SVec3 direction = forward;
    switch (m_f.uDirection)
    {
    case kBack: direction = Scale(forward, -1.0f); break;
    case kLeft: direction = Scale(side, -1.0f); break;
    case kRight: direction = side; break;
    // The centre differences are not of unit length. Each branch further down normalises the
    // direction before using it.
    case kAwayAttacker: direction = Sub(heldCentre, actorCentre); break;
    case kTowardAttacker:
    case kTowardAttackerLandInFront:
    case kTowardAttackerLandBehind: direction = Sub(actorCentre, heldCentre); break;
    default: break;
    }
    // Damage, speed and owner time are resolved against the sponsor's character record, while the
    // charge level for the speed comes from the actor doing the throw.
    CActor* sponsor = request.pSponsor ? request.pSponsor : actor;
    const SCharacterRecord* record = GetCharacterRecordOf(sponsor);
    int32_t impact = ResolveTalentValueInt(m_f.uImpactDamage, record, 0.0f, nullptr);
    // An impact damage that resolves to 0 means "use the general value", so a throw cannot be
    // given zero impact through its data alone.
    if (impact == 0) impact = ClampToInt<int32_t>(GetValues().GetByIndex(1, nullptr));
    // A running course that doubles throws takes twice the impact damage at speed 450.
    const bool doubled = GetSimulator().CanThrow();
    // Doubling replaces the impact factor instead of adding to it. An impact of 15 with a factor
    // of 1.5 gives 22 after truncation, and 30 when doubled, whatever the factor.
    const int32_t damage =
        doubled ? impact * 2
                : int32_t(float(impact) * ResolveTalentValueFloat(m_f.impactFactor, record, 0.0f, nullptr));
    const float speed =
        doubled ? 450.0f : ResolveTalentValueFloat(m_f.speed, record, GetChargeLevel(actor), nullptr);
    // The first six directions get a fixed lift. For a level direction, 0.8 up against 1 ahead is
    // a climb of about 39 degrees. The two landing directions do their own aiming below.
    if (m_f.uDirection < kTowardAttackerLandInFront)
        direction = Add(Unit(direction), Scale(up, 0.8f));
    else if (speed > 0.0f)
    {
        // A lob that lands at the thrower: aimed at its centre, or above it for a landing
        // behind, with the fall over the flight made up for.
        SVec3 aim = actorCentre;
        if (m_f.uDirection == kTowardAttackerLandBehind)
        {
            SVec3 half;
            actor->GetHalfExtents(half);
            // The raise is three times the diagonal of the half extents, not three times the
            // height: half extents of 3, 4 and 12 have length 13 and lift the aim by 39.
            aim.z += 3.0f * Length(half);
        }
        direction = Sub(aim, heldCentre);
        const float t = Length(direction) / speed;
        const float* g = GetMap().GetGravityVector();
        CActor* heldActor = AsActor(held);
        // A held entity that is not an actor has no gravity scale of its own to ask for and counts
        // as 1.
        const float k = 0.5f * t * t * (heldActor ? heldActor->GetBaseGravityScale() : 1.0f);
        const SVec3 velocity = Sub(Scale(Unit(direction), speed), {g[0] * k, g[1] * k, g[2] * k});
        direction = Unit(velocity);
    }
    else
        // No speed to time the flight by: the straight direction.
        direction = Unit(direction);
    SAttackInfo attack;
    ClearAttackInfo(attack);
    // Of the rolled attack only uDamageScale is used below. The damage handed to the throw is the
    // impact damage worked out above.
    RollBaseDamage(GetData()->attack, attack, actor, sponsor, this);
    const float ownerTime = ResolveTalentValueFloat(m_f.ownerTime, record, 0.0f, nullptr);
    // The FaceThrowDir setting is passed inverted, so a true value in the data arrives as false.
    CActor::ThrowVictim(held->GetHandle(), actor->GetHandle(), int16_t(damage), direction, speed, attack.uDamageScale,
                        m_f.throwNode, !m_f.bFaceThrowDir, false, 100.0f, 240.0f, ownerTime);
    return false;
}

// --- Taunt ------------------------------------------------------------------------------

bool CCEAtkTaunt::ParseKey(const char* key, const char* value)
{
    if (!key) return false;
    if (!value) value = "";
    if (Is(key, "closerange"))
        m_bCloseRange = IsTrueText(value);
    else if (Is(key, "life"))
        ParseTalentValueParam(m_life, value);
    else
        return CCEAtk::ParseKey(key, value);
    return true;
}

void CCEAtkTaunt::CopyFrom(const CCombatNodeEvent* source)
{
    CCEAtk::CopyFrom(source);
    if (!source || !source->IsA(kKind)) return;
    const CCEAtkTaunt* other = static_cast<const CCEAtkTaunt*>(source);
    m_life = other->m_life;
    m_bCloseRange = other->m_bCloseRange;
}

// Runs the normal attack first, then points the brains of the actors it finds at the taunter. The
// return value is that of the attack alone and says nothing about whether anyone was taunted.
bool CCEAtkTaunt::Fire(SAttackRequest& request)
{
    CActor* actor = request.pActor;
    if (!GetData() || !actor) return false;
    const float life = ResolveTalentValueFloat(m_life, GetCharacterRecordOf(actor), GetChargeLevel(actor), nullptr);
    // A positive life puts the taunter in the attacker queue for that long and also lifts the
    // range and arc limits below. A taunt without it reaches only what stands in front and in
    // range.
    if (life > 0.0f) QueueAttacker(actor->GetHandle(), life);
    const bool result = CCEAtk::Fire(request);
    CStaticQuery* query = CreateQueryOfType(&CActor::s_factory, actor->GetHandle());
    if (!query) return result;
    // With friendly fire on the request, the target filters are left out and the query is not
    // narrowed by them.
    if (!request.bFriendlyFire) CCombatSystem::AddAttackTargetFilters(*query, actor);
    // Written as a negation so that a NaN life also takes the limited branch.
    if (!(life > 0.0f))
    {
        const CActor* sponsor = request.pSponsor ? request.pSponsor : actor;
        const float range =
            float(EvalTalentValueInt(GetData()->uMaxRange, GetCharacterRecordOf(const_cast<CActor*>(sponsor)), 0.0f));
        query->FilterSphere(actor->GetOrigin(), range, 0, false);
        query->FilterCone(actor->GetOrigin(), YawDirection(actor->GetAngles().z), 1.0f, request.fCosArc, 7);
    }
    // The handles first: telling a brain may move actors, which the order must not see.
    uint32_t handles[CWorld::kSlots];
    int32_t count = 0;
    if (CStaticOrder* order = CreateOrder(*query, CSortByOriginDistance(actor->GetOrigin(), 7)))
    {
        // The slot count bounds the loop as well as the array, so the handles cannot run past its
        // end.
        for (int32_t i = 0; i < order->GetCount() && count < int32_t(CWorld::kSlots); ++i)
            if (CEntity* entity = order->GetEntity(i)) handles[count++] = entity->GetHandle();
        // The order was built from the query, so it is released first.
        ReleaseOrder(order);
    }
    ReleaseQuery(query);
    for (int32_t i = 0; i < count; ++i)
        if (CActor* taunted = GetActor(handles[i]); taunted && taunted->GetBrain())
            GetAi().SetBrainAttackTarget(taunted->GetBrain(), actor->GetHandle(), m_bCloseRange);
    return result;
}

// --- Moving attack ----------------------------------------------------------------------

bool CCEAtkMove::ParseKey(const char* key, const char* value)
{
    // Without event data every key is refused, the base class's keys included.
    if (!GetData()) return false;
    if (key && Is(key, "movetime"))
    {
        m_fMoveTime = float(ParseDecimalNumber(value ? value : ""));
        return true;
    }
    return CCEAtk::ParseKey(key, value);
}

void CCEAtkMove::CopyFrom(const CCombatNodeEvent* source)
{
    CCEAtk::CopyFrom(source);
    if (source && source->IsA(kKind)) m_fMoveTime = static_cast<const CCEAtkMove*>(source)->m_fMoveTime;
}

// Strikes nobody itself. It fills the attack record kept on the actor and gives it a deadline, so
// the values have to be copied: the request's attack belongs to the caller.
bool CCEAtkMove::Fire(SAttackRequest& request)
{
    CActor* actor = request.pActor;
    if (!GetData() || !actor || !request.pAttack) return false;
    const SAttackInfo& from = *request.pAttack;
    SThrownAttack& thrown = actor->GetThrownAttack();
    SAttackInfo& knock = thrown.m_attack;
    knock.iAttackType = from.iAttackType;
    knock.fDamage = from.fDamage;
    knock.sKnockback = from.sKnockback;
    knock.uDamageType = from.uDamageType;
    knock.uDamageMods = from.uDamageMods;
    // Each firing takes a new id instead of the one in the request, which sets it apart from the
    // attack it was copied from.
    knock.iAttackId = GetCombatSystem().NextAttackId();
    knock.uVictimEventTag = from.uVictimEventTag;
    knock.uSelfEventTag = from.uSelfEventTag;
    if (const CCombatNode* node = GetOwner())
    {
        knock.hNodeName = node->GetName()->value();
        // A node without a style gives 0 as the style name.
        knock.hStyleName = node->GetStyle() ? node->GetStyle()->GetPathName()->value() : 0;
    }
    if (SCombatState* state = actor->GetCombatState())
    {
        // Adds its bit and leaves the others alone. The bump time is reset with it, so nothing
        // carries over from an earlier move.
        state->m_uKnockState = uint8_t(state->m_uKnockState | 0x01);
        state->m_fLastBump = 0.0f;
    }
    // The attacker's stats are applied to a separate copy, and only the resulting damage level is
    // brought back. The stored damage stays as the request gave it.
    SAttackInfo base;
    InitAttackInfoUntagged(base, knock);
    knock.uDamageLevel = GetCombatSystem().ApplyAttackerStats(actor, base);
    // One deadline serves both the slowdown and the stored attack, so they end together: at game
    // time 100 with a move time of 0.4, both run until 100.4.
    const float until = GetGameTime() + m_fMoveTime;
    actor->SetSlowedUntil(until);
    thrown.m_fUntil = until;
    knock.hAttacker = actor->GetHandle();
    // Set last, once the record has its damage level, deadline and attacker.
    if (SCombatState* state = actor->GetCombatState()) state->m_uKnockState = uint8_t(state->m_uKnockState | 0x02);
    return true;
}

// --- Self attack ------------------------------------------------------------------------

bool CCEAtkSelf::ParseKey(const char* key, const char* value)
{
    if (!key) return false;
    if (!value) value = "";
    // Despite the key's name this is a share, not a percentage: 0.25 means a quarter of maximum
    // health. A negative value turns the health target off in Execute.
    if (Is(key, "TargetHealthPct"))
        m_fTargetHealthShare = float(ParseDecimalNumber(value));
    else if (Is(key, "NoTeamCheck"))
        m_bNoTeamCheck = IsTrueText(value);
    else
        return CCEAtk::ParseKey(key, value);
    return true;
}

void CCEAtkSelf::CopyFrom(const CCombatNodeEvent* source)
{
    CCEAtk::CopyFrom(source);
    if (!source || !source->IsA(kKind)) return;
    const CCEAtkSelf* other = static_cast<const CCEAtkSelf*>(source);
    m_fTargetHealthShare = other->m_fTargetHealthShare;
    m_bNoTeamCheck = other->m_bNoTeamCheck;
}

// Builds an attack from the sponsor and passes it to Fire with the victim in pActor. The base
// class's Execute runs first, even when the checks below then stop the attack.
void CCEAtkSelf::Execute(CActor* victim, CActor* sponsor)
{
    CCEAction::Execute(victim, sponsor);
    if (!victim || !sponsor || !GetData()) return;
    if (!m_bNoTeamCheck)
    {
        // With the team check on, a victim of this team is never hit, whatever the friendly fire
        // switch says.
        if (victim->GetTeam() == kFlagTeamNone) return;
        if (!GetGameSwitches().bFriendlyFire && victim->GetTeam() == sponsor->GetTeam()) return;
    }
    SAttackInfo attack;
    ClearAttackInfo(attack);
    SAttackRequest request;
    // The sponsor stands in both places while the request is prepared. Only afterwards is pActor
    // changed to the victim, so this order matters.
    PrepareAttack(this, sponsor, sponsor, attack, request);
    if (m_fTargetHealthShare >= 0.0f)
    {
        const float health = victim->GetHealth(), maximum = victim->GetMaxHealth();
        // The goal is capped at present health, so the attack never aims to raise it.
        float goal = std::fmin(maximum * m_fTargetHealthShare, health);
        // For shares up to 0.5, a victim already below half health is finished off. With maximum
        // 200 and share 0.25, a victim at 160 takes 110 and is left at the goal of 50, but one at
        // 90 gets a goal of 0 and the kill modifier.
        if (!(m_fTargetHealthShare > 0.5f) && health < maximum * 0.5f) goal = 0.0f;
        if (!(goal > 0.0f)) attack.uDamageMods |= kModKill;
        // At least 1 point is dealt even when the victim is at or under the goal: maximum 200,
        // share 0.75 and health 120 give a difference of 0, raised to 1.
        attack.fDamage = std::fmax(health - goal, 1.0f);
        // The number stands: the attacker's side does not scale it.
        attack.bNoAttackerSide = 1;
    }
    attack.hAttacker = sponsor->GetHandle();
    request.pActor = victim;
    request.pSponsor = sponsor;
    request.pAttack = &attack;
    // A sponsor hitting itself has no line between two centres to follow, so the direction is
    // straight up.
    attack.vDirection = victim == sponsor ? SVec3{0.0f, 0.0f, 1.0f} : Unit(Sub(Centre(victim), Centre(sponsor)));
    if (IPowerupSystem* powerups = GetPowerupSystem())
        powerups->ApplyAttackAffecters(victim, nullptr, &request.fRange, true);
    Fire(request);
}

// Relies on the caller for event data: GetData() is used here without a test, and Fire has already
// made one. The enemy effect wins over the general one, and with neither set nothing plays.
void CCEAtkSelf::PlayHitEffect(const SAttackRequest& request, CEntity* victim, const SVec3& at, const SVec3& direction)
{
    const SAttackEventData* d = GetData();
    const uint32_t effect = d->uEnemyHitEffect ? d->uEnemyHitEffect : d->uHitEffect;
    if (!effect) return;
    CActor* sponsor = request.pSponsor ? request.pSponsor : request.pActor;
    const int32_t level =
        EvalTalentValueLevels(d->fxLevel, GetCharacterRecordOf(sponsor), nullptr, GetChargeLevel(sponsor), false);
    victim->PlayEffect(effect, 0, nullptr, &at, &direction, uint32_t(level), nullptr, nullptr, -1, nullptr,
                       victim->GetScale(), 1.0f);
}

// Here pActor is the one being hit, and the attacker is found through attack.hAttacker. Callers
// must fill that handle before calling.
bool CCEAtkSelf::Fire(SAttackRequest& request)
{
    CActor* victim = request.pActor;
    if (!GetData() || !victim || !request.pAttack) return false;
    SAttackInfo& attack = *request.pAttack;
    CActor* attacker = GetActor(attack.hAttacker);
    // A teammate is spared yet the event returns true. An attacker is on its own team, so hitting
    // itself needs NoTeamCheck or the friendly fire switch. If the attacker no longer resolves,
    // this check is skipped.
    if (!m_bNoTeamCheck && attacker && attacker->GetTeam() == victim->GetTeam() && !GetGameSwitches().bFriendlyFire)
        return true;
    // Self damage is explicitly allowed only when the team check is off, and the attacker's own
    // scaling is left out of it.
    if (m_bNoTeamCheck && attacker == victim)
    {
        attack.bAllowSelf = 1;
        attack.bNoAttackerSide = 1;
    }
    // Tells HitVictim that this event has no effect of its own, which is the same condition under
    // which PlayHitEffect does nothing.
    const bool noEffect = !GetData()->uHitEffect && !GetData()->uEnemyHitEffect;
    GetCombatSystem().HitVictim(attacker, victim, attack, noEffect);
    PlayHitEffect(request, victim, attack.vHitPoint, attack.vDirection);
    return true;
}

// Hits any entity, not only actors, and goes straight to HitVictim without passing through Fire.
// The target health share is not applied on this path.
bool CCEAtkSelf::ExecuteOnEntity(CEntity* entity, CActor* actor)
{
    if (!entity || !actor || !GetData()) return false;
    // Stricter than Execute: the friendly fire switch is not consulted, so an entity on the same
    // team is refused unless NoTeamCheck is set.
    if (!m_bNoTeamCheck && entity->GetTeam() == actor->GetTeam()) return false;
    CPhysicalEntity* physical = AsPhysicalEntity(entity);
    if (physical && physical->IgnoresDamage()) return false;
    SAttackInfo attack;
    ClearAttackInfo(attack);
    SAttackRequest request;
    PrepareAttack(this, actor, actor, attack, request);
    attack.hAttacker = actor->GetHandle();
    attack.vDirection = Unit(Sub(Centre(entity), Centre(actor)));
    // Only the general hit effect counts on this path. The enemy effect is neither tested nor
    // played.
    GetCombatSystem().HitVictim(actor, entity, attack, !GetData()->uHitEffect);
    if (GetData()->uHitEffect)
    {
        const int32_t level = EvalTalentValueLevels(GetData()->fxLevel, GetCharacterRecordOf(actor), nullptr,
                                                    GetChargeLevel(actor), false);
        // The effect is placed at the entity's centre as it is after the hit, not at a hit point
        // from the attack.
        const SVec3 at = Centre(entity);
        entity->PlayEffect(GetData()->uHitEffect, 0, nullptr, &at, &attack.vDirection, uint32_t(level), nullptr,
                           nullptr, -1, nullptr, entity->GetScale(), 1.0f);
    }
    return true;
}

// --- Grapple records --------------------------------------------------------------------

CGrappleAttackerData* GetGrappleAttackerData(TCombatHandlerData<CGrappleAttackerData, 4>& table,
                                             const uint32_t* attacker)
{
    // A null attacker pointer gives null, as a caller without an attacker has no record to find.
    return attacker ? table.Get(*attacker) : nullptr;
}

void RemoveGrappleAttackerData(TCombatHandlerData<CGrappleAttackerData, 4>& table, uint32_t attacker)
{
    table.Remove(attacker);
}
