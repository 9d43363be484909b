// The slide, victim, victim-throw, victim-release and end-interaction events, and the
// helpers the grab events share.
#include <cmath>
#include <cstdio>
#include <strings.h>

#include "actors/Actor.h"
#include "ai/IAI.h"
#include "actors/AnimIds.h"
#include "characters/CharacterRecord.h"
#include "collision/CollisionHit.h"
#include "combat/events/CombatNodeEvent.h"
#include "combat/events/GrabSupport.h"
#include "combat/nodes/CombatNode.h"
#include "combat/nodes/CombatStyles.h"
#include "combat/nodes/FightStyle.h"
#include "Engine/Sound/SoundSystem.h"
#include "Engine/Sound/GameSound.h"
#include "core/KeyIndex.h"
#include "entities/World.h"
#include "game/session/GameObject.h"

using namespace grab;

namespace grab
{
// Makes the two entities each other's owner, so either can be reached from the other. Both must
// exist, otherwise neither is touched. CCEVictim uses this to start a hold and CCEVictimThrow uses
// it just before the timed clearing.
void LinkOwners(CGameEntity* a, CGameEntity* b)
{
    if (!a || !b) return;
    // A clearing scheduled by an earlier ClearOwners may still be pending. It is cancelled before
    // the new owner is set, so that it cannot wipe the new link later.
    a->CancelClearOwner();
    a->SetOwner(b->GetHandle());
    b->CancelClearOwner();
    b->SetOwner(a->GetHandle());
}

// Undoes LinkOwners on whichever of the two entities exist; a null one is skipped, so a caller may
// pass a victim that is gone. With a time of zero or less the owner is dropped at once and a
// pending clearing is cancelled. With a positive time the dropping is left to ClearOwnerAfter.
void ClearOwners(CGameEntity* a, CGameEntity* b, float time)
{
    for (CGameEntity* e : {a, b})
    {
        if (!e) continue;
        if (time <= 0.0f)
        {
            e->CancelClearOwner();
            e->SetOwner(0);
        }
        else
            e->ClearOwnerAfter(time);
    }
}

// Moves the actor by the offset as far as a sweep allows, turns it by yawChange, and returns the
// part of the offset covered. With an offset 100 long of which 40 are allowed, it moves 40 and
// returns 0.4. A null actor returns 0. The turn is applied in full even when the move is blocked.
float MoveWithCollision(CActor* actor, const SVec3& offset, float yawChange)
{
    if (!actor) return 0.0f;
    const float length = Length(offset);
    float fraction = 1.0f;
    SVec3 moved = offset;
    // A shorter offset would make the division below meaningless, so it is applied without a sweep
    // and counts as fully covered.
    if (length > 1e-4f)
    {
        SVec3 allowed = offset;
        // The allowed offset is used only when the sweep returns true; otherwise the whole offset
        // is applied and the fraction stays 1.
        if (actor->SweepMove(actor->GetOrigin(), offset, false, allowed, nullptr))
        {
            moved = allowed;
            fraction = Length(allowed) / length;
        }
    }
    SVec3 angles = actor->GetAngles();
    angles.z = WrapAngle(angles.z + yawChange);
    actor->SetOriginAndAngles(Add(actor->GetOrigin(), moved), angles);
    return fraction;
}

// Turns the actor in the horizontal plane only; a height difference has no effect on the yaw.
void TurnToFace(CActor* actor, CEntity* entity)
{
    if (!actor || !entity) return;
    const SVec3 d = Sub(entity->GetOrigin(), actor->GetOrigin());
    // When one stands directly above the other there is no horizontal direction, so the present
    // yaw is kept.
    if (d.x * d.x + d.y * d.y > 1e-6f) actor->SetYaw(DirectionToYaw({d.x, d.y, 0.0f}));
}

// Plays the actor's sound for the category unless the shared debounce holds that sound back. A
// negative id ends the call before the debounce is asked.
void PlayDebouncedSound(CActor* actor, int32_t category)
{
    if (!actor) return;
    const int32_t id = actor->GetCategorySound(category);
    if (id < 0 || !GetSoundDebounce().MayPlay(id)) return;
    actor->PlaySound(id, 0.0f);
}
} // namespace grab

namespace
{
bool Is(const char* key, const char* name)
{
    return EqualsNoCase(key, name);
}
// Text that does not read as true clears the bit, so a key can also switch off a flag that was set
// earlier or copied from another event.
void SetBit(uint8_t& flags, uint8_t bit, const char* value)
{
    flags = uint8_t(IsTrueText(value) ? flags | bit : flags & ~bit);
}
float Float(const char* value)
{
    return float(ParseDecimalNumber(value));
}
// Reads the leading integer and ignores what follows it, so "12abc" gives 12. A null value or text
// without a leading number gives 0.
int32_t ScanInt(const char* value)
{
    int32_t n = 0;
    return value && std::sscanf(value, "%d", &n) == 1 ? n : 0;
}
// An actor that is null or has no stat record counts as humanoid, so callers then fall back to the
// general node names.
bool IsNonHumanoid(CActor* actor)
{
    const SCharacterRecord* record = actor ? actor->GetStatRecord() : nullptr;
    return record && (record->m_uFlagsB & kFlagB_NonHumanoid);
}
CGameEntity* AsGame(CEntity* entity)
{
    return static_cast<CGameEntity*>(AsGameEntity(entity));
}
} // namespace

// --- Slide ------------------------------------------------------------------------------

bool CCESlide::ParseKey(const char* key, const char* value)
{
    // Returns true when the key was used here. Keys this event does not know go to the base class,
    // whose answer is passed on. A null value is read as empty text.
    if (!key) return false;
    if (!value) value = "";
    static constexpr struct
    {
        const char* m_pKey;
        uint8_t m_uBit;
    } kFlags[] = {{"nogravity", kNoGravity},
                  {"nopushback", kNoPushback},
                  {"enemyneeded", kEnemyNeeded},
                  {"targetvictim", kTargetVictim},
                  {"locktarget", kLockTarget}};
    // The keys that hold a flag are matched through the table, so a new flag needs only a row
    // there and its bit.
    for (const auto& flag : kFlags)
        if (Is(key, flag.m_pKey)) return SetBit(m_f.uFlags, flag.m_uBit, value), true;
    if (Is(key, "movement"))
        m_f.fMovement = Float(value);
    else if (Is(key, "targetdistance"))
        m_f.fTargetDistance = Float(value);
    else if (Is(key, "targetdot"))
        m_f.fTargetDot = Float(value);
    else if (Is(key, "life"))
        m_f.fLife = Float(value);
    else if (Is(key, "targetradius"))
        m_f.fTargetRadius = Float(value);
    else if (Is(key, "targetfoundeventtag"))
        m_f.uTargetFoundTag = uint8_t(ParseLeadingInteger(value));
    else
        return CCombatNodeEvent::ParseKey(key, value);
    return true;
}

void CCESlide::CopyFrom(const CCombatNodeEvent* source)
{
    CCombatNodeEvent::CopyFrom(source);
    // The kind is checked before the cast. A source of another kind hands over only the base part,
    // and this event's own fields stay as they were.
    if (source && source->IsA(kKind)) m_f = static_cast<const CCESlide*>(source)->m_f;
}

// Picks a target, works out a horizontal slide from it and gives that to the owner as a move
// target. Without a live target the slide goes fMovement along the facing. With one in reach, it
// ends at fTargetRadius from the target.
void CCESlide::Execute(CActor* owner, CActor* sponsor)
{
    if (!owner) return;
    uint32_t target = 0;
    // With this flag the owner's present victim is the target and no search is made.
    if (m_f.uFlags & kTargetVictim)
        target = owner->GetVictim();
    else
    {
        owner->AcquireTarget(m_f.fTargetDot, m_f.fTargetDistance, true, true, {0.0f, 0.0f, 0.0f},
                             {0.0f, 0.0f, 0.0f}, false);
        target = owner->GetAcquiredTarget();
    }
    const SVec3 facing = YawDirection(owner->GetAngles().z);
    SVec3 slide = Scale(facing, m_f.fMovement);
    CEntity* live = target && IsEntityHandleValid(target) ? GetEntity(target) : nullptr;
    if (!live)
    {
        // An event that needs an enemy, or that aims at the victim, does nothing at all when the
        // handle is empty or stale. Otherwise the plain slide along the facing remains.
        if (m_f.uFlags & (kEnemyNeeded | kTargetVictim)) return;
        target = 0;
    }
    else
    {
        const SVec3 d = Sub(live->GetOrigin(), owner->GetOrigin());
        const float h = std::sqrt(d.x * d.x + d.y * d.y);
        // Nearly on top of the target the horizontal direction is unreliable, so the facing stands
        // in for it and the division by a tiny h is avoided.
        const SVec3 u = h < 0.1f ? facing : SVec3{d.x / h, d.y / h, 0.0f};
        // This is the way to the point on the near side of the target, one radius short of it.
        // With a target 200 ahead and a radius of 50, p is 150 long. With a target 30 ahead, p
        // points 20 backward.
        const SVec3 p = Sub(d, Scale(u, m_f.fTargetRadius));
        // Already within the radius of a target ahead: only turn toward it.
        if (Dot(Scale(u, -m_f.fTargetRadius), p) > 0.0f && (m_f.uFlags & kNoPushback))
        {
            TurnToFace(owner, live);
            return;
        }
        const float l = Length(p);
        const SVec3 w = l > 1e-6f ? Scale(p, 1.0f / l) : u;
        // A target too far off gives only the direction: the owner goes fMovement that way, and
        // the target handle is dropped from the move.
        if (l > m_f.fTargetDistance)
        {
            slide = Scale(w, m_f.fMovement);
            target = 0;
        }
        else
            slide = Scale(w, l);
        // The tag fires for a target that is too far as well, but not on the path that only turns
        // the owner. It runs before the move target is set.
        if (m_f.uTargetFoundTag && GetOwner()) GetOwner()->FireTaggedEvent(m_f.uTargetFoundTag, owner, sponsor);
    }
    owner->SetMoveTarget({slide.x, slide.y, 0.0f}, m_f.fLife, target, m_f.fTargetRadius,
                         (m_f.uFlags & kNoGravity) != 0, (m_f.uFlags & kLockTarget) != 0);
}

// --- Victim -----------------------------------------------------------------------------

bool CCEVictim::ParseKey(const char* key, const char* value)
{
    // The flags are spread over two bytes, and the last column of the table says which one a key
    // belongs to. Unknown keys go to the base class.
    if (!key) return false;
    if (!value) value = "";
    static constexpr struct
    {
        const char* m_pKey;
        uint8_t m_uBit;
        bool m_bSecond;
    } kFlags[] = {{"attackerface", kAttackerFace, false},
                  {"useeventvictim", kUseEventVictim, false},
                  {"usesponsornode", kUseSponsorNode, false},
                  {"setowners", kSetOwners, false},
                  {"doslidemove", kDoSlideMove, false},
                  {"use_owner", kUseOwner, false},
                  {"usefakebolting", kUseFakeBolting, true},
                  {"motion_track_offset", kMotionTrackOffset, true},
                  {"check_CanBeGrabbed", kCheckCanBeGrabbed, true},
                  {"end_interaction_on_idle", kEndInteractionOnIdle, true},
                  {"call_interrupt", kCallInterrupt, true}};
    for (const auto& flag : kFlags)
        if (Is(key, flag.m_pKey)) return SetBit(flag.m_bSecond ? m_f.uFlags2 : m_f.uFlags, flag.m_uBit, value), true;
    if (Is(key, "victimface"))
    {
        if (IsTrueText(value))
            m_f.uFlags |= kVictimFace;
        else if (EqualsNoCase(value, "away"))
            m_f.uFlags = uint8_t((m_f.uFlags & ~kVictimFace) | kVictimFacesAway);
        else
            m_f.uFlags &= uint8_t(~(kVictimFace | kVictimFacesAway));
    }
    else if (Is(key, "nodename"))
        m_f.nodeName.Assign(value);
    else if (Is(key, "allynodename"))
        m_f.allyNodeName.Assign(value);
    else if (Is(key, "interaction"))
        m_f.interaction.Assign(value);
    else if (Is(key, "nodename_nonhumanoid"))
        m_f.nonHumanoidNodeName.Assign(value);
    else if (Is(key, "animenum"))
    {
        // A name that is not found is stored as -1, the value that also goes with the node change
        // when no animation is named.
        int32_t id = -1;
        m_f.iAnim = LookupAnimId(value, id) ? id : -1;
    }
    else if (Is(key, "targetdistance"))
        m_f.sForward = int16_t(ParseLeadingInteger(value));
    else if (Is(key, "verticaloffset"))
        m_f.sVertical = int16_t(ParseLeadingInteger(value));
    else if (Is(key, "offset"))
    {
        // The numbers are forward, side and vertical, cut toward zero. The ones left out keep
        // their earlier values: "60.9 -5" stores 60 and -5 and leaves the vertical offset
        // unchanged.
        float f = 0.0f, s = 0.0f, v = 0.0f;
        const int32_t n = ScanThreeFloats(value, f, s, v);
        if (n >= 1) m_f.sForward = int16_t(int32_t(f));
        if (n >= 2) m_f.sSide = int16_t(int32_t(s));
        if (n >= 3) m_f.sVertical = int16_t(int32_t(v));
    }
    else if (Is(key, "failtag"))
        m_f.uFailTag = uint8_t(ParseLeadingInteger(value));
    else
        return CCombatNodeEvent::ParseKey(key, value);
    return true;
}

void CCEVictim::CopyFrom(const CCombatNodeEvent* source)
{
    CCombatNodeEvent::CopyFrom(source);
    if (source && source->IsA(kKind)) m_f = static_cast<const CCEVictim*>(source)->m_f;
}

// Settles who is attacker and who is victim, puts the victim into its node, links the pair if
// asked, and then turns and places them. The order matters: the refusal check comes before any
// change, and the placing relies on the angles set just before it.
void CCEVictim::Execute(CActor* owner, CActor* sponsor)
{
    if (!owner || !sponsor) return;
    CActor* attacker = owner;
    CActor* victim = (m_f.uFlags & kUseOwner) ? GetActor(owner->GetOwner()) : GetActor(owner->GetVictim());
    // Here the event runs on the victim, so the roles are swapped. The sponsor is the attacker
    // unless it is the owner itself, in which case the owner's own owner is taken.
    if (m_f.uFlags & kUseEventVictim)
    {
        victim = owner;
        attacker = sponsor != owner ? sponsor : GetActor(owner->GetOwner());
    }
    if (!attacker || !victim) return;
    // A victim that refuses the grab stops the event; the fail tag tells the node.
    if ((m_f.uFlags2 & kCheckCanBeGrabbed) && !victim->CanBeGrabbedBy(attacker->GetHandle(), false))
    {
        if (m_f.uFailTag && GetOwner()) GetOwner()->FireTaggedEvent(m_f.uFailTag, owner, sponsor);
        return;
    }
    const bool nonHumanoid = IsNonHumanoid(victim);
    // The interaction is skipped for a non-humanoid victim when the event has a separate node for
    // such victims.
    if (!m_f.interaction.empty() && (m_f.nonHumanoidNodeName.empty() || !nonHumanoid))
        victim->SetNodeSetName(sponsor->GetStyleKind(), m_f.interaction, (m_f.uFlags2 & kEndInteractionOnIdle) != 0);

    CCombatNode* node = nullptr;
    const int32_t victimTeam = victim->GetTeam();
    if (!m_f.allyNodeName.empty() && (victimTeam == sponsor->GetTeam() || victimTeam == kFlagTeamNone) &&
        !GetGameSwitches().bFriendlyFire)
        node = victim->FindNode(m_f.allyNodeName);
    const bool useSponsor = (m_f.uFlags & kUseSponsorNode) != 0;
    // The node may come from the sponsor's set instead of the victim's. The victim still enters
    // it, but through TryEnterNode rather than ChangeNode.
    CActor* finder = useSponsor ? sponsor : victim;
    if (!m_f.nonHumanoidNodeName.empty() && nonHumanoid)
        node = finder->FindNode(m_f.nonHumanoidNodeName);
    else if (!m_f.nodeName.empty())
        node = finder->FindNode(m_f.nodeName);
    if (node)
    {
        if (!useSponsor)
            victim->ChangeNode(node, (m_f.uFlags2 & kCallInterrupt) != 0, m_f.iAnim);
        else
            victim->TryEnterNode(node, m_f.iAnim, -1.0f, 0, false, false, 0);
    }
    if (m_f.uFlags & kSetOwners)
    {
        attacker->SetVictim(victim->GetHandle());
        LinkOwners(attacker, victim);
    }
    constexpr uint8_t kFacing = kVictimFace | kVictimFacesAway | kAttackerFace;
    // A forward distance of -1 means that the victim is not placed. The event then goes on only if
    // one of the facing flags asks for a turn.
    if (m_f.sForward == -1 && !(m_f.uFlags & kFacing)) return;

    const uint32_t attackerHandle = attacker->GetHandle();
    CGrappleAttackerData* record = GetGrappleAttackerData(g_grappleAttackerData, &attackerHandle);
    const bool slideMove = (m_f.uFlags & kDoSlideMove) || (m_f.uFlags2 & kUseFakeBolting);
    // For a slide move or fake bolting, the offsets and flags are stored in the record found by
    // the attacker's handle, and the immediate placing below is skipped.
    if (slideMove && record)
    {
        record->sForward = m_f.sForward;
        record->sSide = m_f.sSide;
        record->iVertical = int32_t(uint16_t(m_f.sVertical));
        record->fAnimTime = attacker->GetAnimTime(nullptr, false);
        record->uFlags = uint8_t(((m_f.uFlags2 & kUseFakeBolting) ? CGrappleAttackerData::kUseFakeBolting : 0) |
                                 ((m_f.uFlags2 & kMotionTrackOffset) ? CGrappleAttackerData::kMotionTrackOffset : 0) |
                                 ((m_f.uFlags & kVictimFace) ? CGrappleAttackerData::kVictimFace : 0) |
                                 ((m_f.uFlags & kVictimFacesAway) ? CGrappleAttackerData::kVictimFacesAway : 0));
    }
    // The attacker turns first, because both victim cases below derive the victim's angles from
    // the attacker's.
    if (m_f.uFlags & kAttackerFace)
    {
        const SVec3 d = Sub(victim->GetOrigin(), attacker->GetOrigin());
        if (d.x * d.x + d.y * d.y > 0.1f) attacker->SetAngles(DirectionToAngles({d.x, d.y, 0.0f}));
    }
    // This flag is tested first and so wins if both victim facing bits are set. The half turn
    // makes the two look at each other; the other case gives both the same angles.
    if (m_f.uFlags & kVictimFace)
    {
        SVec3 angles = attacker->GetAngles();
        angles.z = WrapAngle(angles.z + 3.14159265f);
        victim->SetAngles(angles);
    }
    else if (m_f.uFlags & kVictimFacesAway)
        victim->SetAngles(attacker->GetAngles());
    if (slideMove || m_f.sForward == -1) return;
    SVec3 facing;
    const SVec3 f = Unit(CActor::GetFacingVector(attacker, facing));
    // Forward crossed with up gives the side axis. For an attacker at the origin facing along x,
    // the axis is -y, so forward 60 and side 10 place the victim at (60, -10).
    const SVec3 s = Unit(Cross(f, {0.0f, 0.0f, 1.0f}));
    const SVec3 place = Add(Add(attacker->GetOrigin(), Scale(f, float(m_f.sForward))),
                            Add(Scale(s, float(m_f.sSide)), {0.0f, 0.0f, float(m_f.sVertical)}));
    const SVec3 translation = Sub(place, victim->GetOrigin());
    const float fraction = MoveWithCollision(victim, translation, 0.0f);
    // Against an obstacle the attacker gives way so that the pair keeps its spacing.
    if (fraction < 0.99f && !attacker->TestFlag(kFlagNoPush))
        MoveWithCollision(attacker, Scale(translation, -(1.0f - fraction)), 0.0f);
}

// --- Victim throw -----------------------------------------------------------------------

bool CCEVictimThrow::ParseKey(const char* key, const char* value)
{
    if (!key) return false;
    if (!value) value = "";
    if (Is(key, "updistance"))
        m_f.iUpDistance = int8_t(uint8_t(ScanInt(value) & 0xFF));
    else if (Is(key, "forwarddistance"))
        m_f.iForwardDistance = int8_t(uint8_t(ScanInt(value) & 0xFF));
    else if (Is(key, "upvelocity"))
        m_f.fUpVelocity = Float(value);
    else if (Is(key, "forwardvelocity"))
        m_f.fForwardVelocity = Float(value);
    else if (Is(key, "nodename"))
        m_f.nodeName.Assign(value);
    else if (Is(key, "allynodename"))
        m_f.allyNodeName.Assign(value);
    else if (Is(key, "npcnodename"))
        m_f.npcNodeName.Assign(value);
    else if (Is(key, "victimangle"))
        m_f.fVictimAngle = Float(value);
    else if (Is(key, "ownertime"))
        m_f.fOwnerTime = Float(value);
    else
        return CCombatNodeEvent::ParseKey(key, value);
    return true;
}

void CCEVictimThrow::CopyFrom(const CCombatNodeEvent* source)
{
    CCombatNodeEvent::CopyFrom(source);
    if (source && source->IsA(kKind)) m_f = static_cast<const CCEVictimThrow*>(source)->m_f;
}

// Sends the owner's victim into its thrown node, sets it at the start of the throw, gives it speed
// and ends the hold. Without a victim or a matching node nothing changes, and the hold goes on.
void CCEVictimThrow::Execute(CActor* owner, CActor*)
{
    CActor* victim = owner ? GetActor(owner->GetVictim()) : nullptr;
    if (!victim) return;
    SStyleSet* set = victim->GetStyleSet();
    // Gives null for an empty name or a victim without a style set, which lets the choices below
    // fall through to the next name.
    auto find = [victim, set](handle_str<3> name) -> CCombatNode*
    { return set && !name.empty() ? FindNodeByName(*set, name, victim, nullptr) : nullptr; };
    // The names are tried in order: ally, NPC, then the general one. An ally name that is missing
    // or not found does not stop the throw.
    CCombatNode* node = nullptr;
    if (victim->GetTeam() == owner->GetTeam() && !GetGameSwitches().bFriendlyFire) node = find(m_f.allyNodeName);
    // A victim of no team whose brain a hold keeps in place (a bystander) takes the NPC node.
    if (!node && victim->GetTeam() == kFlagTeamNone && GetAi().IsBrainHeld(victim->GetBrain()))
        node = find(m_f.npcNodeName);
    if (!node) node = find(m_f.nodeName);
    if (!node) return;
    victim->ChangeNode(node, true, -1);
    const SVec3 angles = owner->GetAngles();
    // The second angle is left out, so the direction follows only the owner's first angle and its
    // yaw. It serves both the offset and the launch.
    const SVec3 dir = AnglesToDirection({angles.x, 0.0f, angles.z});
    const SVec3 offset = Add(Scale(dir, float(m_f.iForwardDistance)), {0.0f, 0.0f, float(m_f.iUpDistance)});
    // MoveWithCollision adds this to the victim's own yaw, so the victim ends at the owner's yaw
    // plus the victim angle. With an owner at 1.0, an angle of 0.5 and a victim at 0.4, the change
    // is 1.1 and the result 1.5.
    const float yawChange = angles.z + m_f.fVictimAngle - victim->GetAngles().z;
    victim->SetEntityFlag(kFlagNoGravity, false);
    // Linking first gives both entities a current owner for the time that ClearOwners grants
    // below. With an owner time of zero that call removes the link again in the same run.
    LinkOwners(owner, victim);
    MoveWithCollision(victim, offset, yawChange);
    // With both speeds zero the victim keeps the velocity it has.
    if (m_f.fForwardVelocity != 0.0f || m_f.fUpVelocity != 0.0f)
    {
        victim->SetVelocity(Add(Scale(dir, m_f.fForwardVelocity), {0.0f, 0.0f, m_f.fUpVelocity}));
        victim->TimedUpdate(0.0f, false);
    }
    owner->SetVictim(0);
    ClearOwners(owner, victim, m_f.fOwnerTime);
}

// --- Victim release ---------------------------------------------------------------------

bool CCEVictimRelease::ParseKey(const char* key, const char* value)
{
    // A null key skips the test and goes to the base class.
    if (key && Is(key, "ownertime"))
    {
        m_fOwnerTime = Float(value ? value : "");
        return true;
    }
    return CCombatNodeEvent::ParseKey(key, value);
}

void CCEVictimRelease::CopyFrom(const CCombatNodeEvent* source)
{
    CCombatNodeEvent::CopyFrom(source);
    if (source && source->IsA(kKind)) m_fOwnerTime = static_cast<const CCEVictimRelease*>(source)->m_fOwnerTime;
}

void CCEVictimRelease::Execute(CActor* owner, CActor*)
{
    if (!owner) return;
    // The victim is fetched before the owner's handle to it is cleared, since the calls below
    // still need it. It may be null, which ClearOwners accepts.
    CGameEntity* held = AsGame(GetEntity(owner->GetVictim()));
    CActor* heldActor = AsActor(held);
    owner->SetVictim(0);
    ClearOwners(owner, held, m_fOwnerTime);
    // Only a timed release also makes the held actor let go of its own victim.
    if (m_fOwnerTime > 0.0f && heldActor) heldActor->SetVictim(0);
}

// --- End of an interaction --------------------------------------------------------------

bool CCEEndInteraction::ParseKey(const char* key, const char* value)
{
    if (!key || !Is(key, "interaction_name")) return CCombatNodeEvent::ParseKey(key, value);
    if (value && EqualsNoCase(value, "parent"))
    {
        // "parent" is resolved while parsing, so the event must already belong to a node that has
        // a style; otherwise the name stays as it was. CopyFrom then carries the resolved name,
        // not the word.
        const CCombatNode* node = GetOwner();
        const CFightStyle* style = node ? node->GetStyle() : nullptr;
        if (style) m_name = *style->GetPathName();
    }
    else
        m_name.Assign(value ? value : "");
    return true;
}

void CCEEndInteraction::CopyFrom(const CCombatNodeEvent* source)
{
    CCombatNodeEvent::CopyFrom(source);
    if (source && source->IsA(kKind)) m_name = static_cast<const CCEEndInteraction*>(source)->m_name;
}

void CCEEndInteraction::Execute(CActor* owner, CActor*)
{
    // An empty name makes the event do nothing.
    if (owner && !m_name.empty()) owner->SetWeaponName(m_name);
}
