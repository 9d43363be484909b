// The actor state events: flags, visibility, invulnerability, lying on the ground,
// velocity, turning, scale, chain lock, node jumps, the charge meter, the node counter,
// game speed, rumble, render effects, AI hot spots and the personal projectile.
#include <strings.h>

#include "actors/Actor.h"
#include "actors/AnimIds.h"
#include "ai/Ai.h"
#include "characters/CharacterRecord.h"
#include "characters/CharacterStyles.h"
#include "combat/events/CombatNodeEvent.h"
#include "combat/nodes/CombatNode.h"
#include "core/KeyIndex.h"
#include "core/MathUtils.h"
#include "core/data/Values.h"
#include "entities/Entity.h"
#include "entities/EntityBits.h"
#include "entities/RenderEffects.h"
#include "entities/World.h"
#include "entities/kinds/Percent16.h"
#include "game/session/GameObject.h"

namespace
{
// Reads a life or radius from the named tuning values. It is called while keys are parsed, so the
// number is fixed in the event then and does not depend on who executes it. A null value becomes
// "" so that GetByName is handed a string.
float TuningValue(const char* value)
{
    return GetValues().GetByName(value ? value : "", nullptr);
}

// Lets the Execute methods pass a sponsor that may be null: without an actor the value fields are
// evaluated with a null record.
const SCharacterRecord* RecordOf(CActor* actor)
{
    return actor ? actor->GetStatRecord() : nullptr;
}

// The charge progress that value fields can scale with; a missing actor counts as uncharged, 0.
float ChargeOf(CActor* actor)
{
    return actor ? actor->GetChargeProgress() : 0.0f;
}

// Holds charge values in 0..1: -0.2 gives 0, 1.3 gives 1 and 0.4 stays. A NaN fails both
// comparisons and comes back unchanged.
float Clamp01f(float value)
{
    return value < 0.0f ? 0.0f : value > 1.0f ? 1.0f : value;
}

// The checked downcast behind the CopyFrom methods here. It compares the exact kind, so a null
// source, or a subclass that carries its own kind, gives null and only the base's fields are
// copied. The static_cast relies on each class having a kKind of its own.
template <class T> const T* SameKind(const CCombatNodeEvent* source)
{
    return source && source->GetKind() == T::kKind ? static_cast<const T*>(source) : nullptr;
}
} // namespace

// ---- CCESetFlags ------------------------------------------------------------------

bool CCESetFlags::ParseKey(const char* key, const char* value)
{
    if (!key) return false;
    if (!value) value = "";
    // Only the first four letters are compared, so "flag", "flags" and "flag2" all land here. Each
    // such key adds one flag to those already read. "resetflags" starts differently and reaches
    // the test below.
    if (strncasecmp(key, "flag", 4) == 0)
    {
        struct SFlagName
        {
            const char* m_pName;
            int32_t m_iBit;
        };
        // Names of entity flag bits, counted across the 32-bit mask words.
        static const SFlagName kNames[] = {
            {"noclip", 0}, {"nogravity", 2}, {"nopush", 3}, {"nopickup", 4}, {"visible", 16}};
        // The bit number splits into word and position: "visible" is 16, so 16 >> 5 picks word 0
        // and 1 << (16 & 31) sets 0x10000. A name not in the table sets nothing, but the key still
        // counts as handled.
        for (const SFlagName& flag : kNames)
            if (EqualsNoCase(value, flag.m_pName)) m_auMask[flag.m_iBit >> 5] |= 1u << (flag.m_iBit & 31);
        // These two are no entity flags: they live in the event's options and Execute writes them
        // to the actor's event state.
        if (EqualsNoCase(value, "movement_stuck")) m_uOptions |= kMovementStuck;
        if (EqualsNoCase(value, "no_actor_vfx")) m_uOptions |= kNoActorFx;
        return true;
    }
    if (EqualsNoCase(key, "nofindsafelocation") || EqualsNoCase(key, "resetflags"))
    {
        const uint8_t bit = EqualsNoCase(key, "resetflags") ? kResetFlags : kNoFindSafeLocation;
        return SetFlagFromText(m_uOptions, bit, value);
    }
    return ParseCommonKey(key, value);
}

// The pattern of the CopyFrom methods here: the base copies its fields first, whatever the
// source's kind, then the own fields follow if the kinds match. A new field must be added here
// too, or a copied event keeps its old value.
void CCESetFlags::CopyFrom(const CCombatNodeEvent* source)
{
    CCombatNodeEvent::CopyFrom(source);
    if (const CCESetFlags* other = SameKind<CCESetFlags>(source))
    {
        for (int32_t i = 0; i < 4; ++i)
            m_auMask[i] = other->m_auMask[i];
        m_uOptions = other->m_uOptions;
    }
}

// Turns the parsed flags on, or off when "resetflags" is set; flags the event does not name keep
// their state.
void CCESetFlags::Execute(CActor* owner, CActor*)
{
    SEventActorState* state = GetEventActorState(owner);
    // The owner is dereferenced further down without a test of its own, so this check relies on
    // GetEventActorState giving null for a null owner.
    if (!state) return;
    const bool reset = (m_uOptions & kResetFlags) != 0;
    if (m_uOptions & kMovementStuck) state->m_bMovementStuck = !reset;
    if (m_uOptions & kNoActorFx) state->m_bActorFxDisabled = !reset;
    // An event that holds only options ends here and leaves the entity flags unwritten.
    if (!(m_auMask[0] | m_auMask[1] | m_auMask[2] | m_auMask[3])) return;
    SEntityFlags flags = owner->GetFlags();
    // With flags 0x10005 and mask 0x4, a reset gives 0x10001; setting leaves 0x10005, as the bit
    // is already there.
    for (int32_t i = 0; i < 4; ++i)
        flags.m_auWords[i] = reset ? flags.m_auWords[i] & ~m_auMask[i] : flags.m_auWords[i] | m_auMask[i];
    owner->SetFlagWords(flags);
    // Taking "noclip" away (word 0, bit 0) makes the actor collide again, so it is settled against
    // its owner entity after the new flags are in place. The test looks at the event's mask, not
    // at the old flags, so this also runs when noclip was already off.
    if (reset && (m_auMask[0] & 1u) && !(m_uOptions & kNoFindSafeLocation))
        owner->SettleAgainst(GetEntity(owner->GetOwner()));
}

// ---- Visibility, invulnerability, lying on the ground ------------------------------

bool CCEForceInvisible::ParseKey(const char* key, const char* value)
{
    if (key && EqualsNoCase(key, "visible"))
    {
        m_uVisible = IsTrueText(value) ? 1 : 0;
        return true;
    }
    if (key && EqualsNoCase(key, "teleportation_caused"))
    {
        m_uTeleportation = IsTrueText(value) ? 1 : 0;
        return true;
    }
    return ParseCommonKey(key, value);
}

void CCEForceInvisible::CopyFrom(const CCombatNodeEvent* source)
{
    CCombatNodeEvent::CopyFrom(source);
    if (const CCEForceInvisible* other = SameKind<CCEForceInvisible>(source))
    {
        m_uVisible = other->m_uVisible;
        m_uTeleportation = other->m_uTeleportation;
    }
}

void CCEForceInvisible::Execute(CActor* owner, CActor*)
{
    if (!owner) return;
    const bool visible = m_uVisible != 0;
    // The actor, its decal and (for a teleport) its input all follow the key.
    owner->SetInvisible(visible);
    owner->SetDecalHidden(!visible);
    if (m_uTeleportation) owner->SetNoInput(!visible);
}

bool CCEInvulnerable::ParseKey(const char* key, const char* value)
{
    if (key && EqualsNoCase(key, "life"))
    {
        m_fLife = TuningValue(value);
        return true;
    }
    return ParseCommonKey(key, value);
}

void CCEInvulnerable::CopyFrom(const CCombatNodeEvent* source)
{
    CCombatNodeEvent::CopyFrom(source);
    if (const CCEInvulnerable* other = SameKind<CCEInvulnerable>(source)) m_fLife = other->m_fLife;
}

void CCEInvulnerable::Execute(CActor* owner, CActor*)
{
    if (owner) owner->SetInvulnerable(m_fLife);
}

bool CCESetLyingOnGround::ParseKey(const char* key, const char* value)
{
    if (key && (EqualsNoCase(key, "onground") || EqualsNoCase(key, "onfront")))
    {
        // These are masks, not bit numbers: 1 is bit 0 and 2 is bit 1 of the pose that Execute
        // passes on. Both keys together give 3.
        const uint8_t bit = EqualsNoCase(key, "onground") ? 1 : 2;
        return SetFlagFromText(m_uFlags, bit, value);
    }
    return ParseCommonKey(key, value);
}

void CCESetLyingOnGround::CopyFrom(const CCombatNodeEvent* source)
{
    CCombatNodeEvent::CopyFrom(source);
    if (const CCESetLyingOnGround* other = SameKind<CCESetLyingOnGround>(source)) m_uFlags = other->m_uFlags;
}

void CCESetLyingOnGround::Execute(CActor* owner, CActor*)
{
    // The ground pose's two bits are the lying flags: bit 0 on the back, bit 1 on the front.
    if (owner) owner->SetGroundPose(m_uFlags);
}

// ---- Velocity, rotation, scale, chain lock -----------------------------------------

bool CCESetVelocity::ParseKey(const char* key, const char* value)
{
    if (!key) return false;
    struct SKey
    {
        const char* m_pKey;
        STalentValueParam CCESetVelocity::*m_pField;
    };
    // Maps each key to the field it fills, through member pointers. A key added here also needs
    // its field in CopyFrom and in Execute.
    static const SKey kKeys[] = {{"forward", &CCESetVelocity::m_forward},
                                 {"right", &CCESetVelocity::m_right},
                                 {"up", &CCESetVelocity::m_up},
                                 {"scale", &CCESetVelocity::m_scale}};
    for (const SKey& entry : kKeys)
        if (EqualsNoCase(key, entry.m_pKey))
        {
            ParseTalentValueParamFlagged(this->*entry.m_pField, value);
            return true;
        }
    if (EqualsNoCase(key, "absolute"))
    {
        // Other text leaves the mode as it was, yet the key is consumed.
        if (value && EqualsNoCase(value, "all")) m_uAbsolute = kAbsoluteAll;
        if (value && EqualsNoCase(value, "horizontal")) m_uAbsolute = kAbsoluteHorizontal;
        return true;
    }
    return ParseCommonKey(key, value);
}

void CCESetVelocity::CopyFrom(const CCombatNodeEvent* source)
{
    CCombatNodeEvent::CopyFrom(source);
    if (const CCESetVelocity* other = SameKind<CCESetVelocity>(source))
    {
        m_forward = other->m_forward;
        m_right = other->m_right;
        m_up = other->m_up;
        m_scale = other->m_scale;
        m_uAbsolute = other->m_uAbsolute;
    }
}

// Builds a velocity from the owner's facing and hands it to the owner. The amounts come from the
// sponsor's record, so the sponsor's talents decide how hard the owner is thrown.
void CCESetVelocity::Execute(CActor* owner, CActor* sponsor)
{
    if (!owner) return;
    const SCharacterRecord* record = RecordOf(sponsor);
    const float forward = EvaluateTalentValueParamFlagged(m_forward, record, nullptr, 0.0f);
    const float right = EvaluateTalentValueParamFlagged(m_right, record, nullptr, 0.0f);
    const float up = EvaluateTalentValueParamFlagged(m_up, record, nullptr, 0.0f);
    const float scale = EvaluateTalentValueParamFlagged(m_scale, record, nullptr, 0.0f);
    const SVec3 d = AnglesToDirection(owner->GetAngles());
    // Forward follows the full facing direction, including its vertical part, while up is added
    // along the world's z axis.
    SVec3 v = {d.x * forward, d.y * forward, d.z * forward + up};
    // Facing (1, 0, 0) with right 50 adds (0, -50, 0). The sideways part has no z, and it gets
    // shorter than the given amount when the facing is tilted up or down.
    if (right != 0.0f)
    {
        // direction x (0, 0, 1)
        v.x += d.y * right;
        v.y += -d.x * right;
    }
    const SVec3& now = owner->GetVelocity();
    if (!(m_uAbsolute & kAbsoluteAll))
    {
        v.x += now.x;
        v.y += now.y;
        if (!(m_uAbsolute & kAbsoluteHorizontal)) v.z += now.z;
    }
    // Scale applies to the sum, so it also changes the velocity carried over. With x now 100,
    // forward 300 along x and scale 0.5 the result is 200; in the "all" mode it is 150. A scale of
    // 0 stops the actor.
    owner->SetVelocity({v.x * scale, v.y * scale, v.z * scale});
}

bool CCERotate::ParseKey(const char* key, const char* value)
{
    if (key && EqualsNoCase(key, "angle"))
    {
        // The key is in degrees and the field in radians: 90 is stored as about 1.5708.
        m_fAngle = float(ParseDecimalNumber(value)) * 0.017453292f;
        return true;
    }
    return ParseCommonKey(key, value);
}

void CCERotate::CopyFrom(const CCombatNodeEvent* source)
{
    CCombatNodeEvent::CopyFrom(source);
    if (const CCERotate* other = SameKind<CCERotate>(source)) m_fAngle = other->m_fAngle;
}

void CCERotate::Execute(CActor* owner, CActor*)
{
    if (!owner) return;
    SVec3 angles = owner->GetAngles();
    // The turn is relative to the present angle, so running the event twice turns the actor twice.
    // WrapAngle brings the sum back into the angle range.
    angles.z = WrapAngle(angles.z + m_fAngle);
    owner->SetAngles(angles);
}

bool CCEScaleToOwner::ParseKey(const char* key, const char* value)
{
    if (key && EqualsNoCase(key, "ratio_to_owner"))
    {
        m_fRatio = float(ParseDecimalNumber(value));
        return true;
    }
    if (key && EqualsNoCase(key, "scale_him_too"))
    {
        m_bBoth = IsTrueText(value);
        return true;
    }
    return ParseCommonKey(key, value);
}

void CCEScaleToOwner::CopyFrom(const CCombatNodeEvent* source)
{
    CCombatNodeEvent::CopyFrom(source);
    if (const CCEScaleToOwner* other = SameKind<CCEScaleToOwner>(source))
    {
        m_fRatio = other->m_fRatio;
        m_bBoth = other->m_bBoth;
    }
}

void CCEScaleToOwner::Execute(CActor* owner, CActor*)
{
    // Does nothing unless the entity that owns this actor is itself an actor, since the ratio is
    // measured against it.
    if (owner && AsActor(GetEntity(owner->GetOwner()))) owner->ScaleRelativeToOwner(m_fRatio, 0.5f, m_bBoth);
}

bool CCESetChainingLocked::ParseKey(const char* key, const char* value)
{
    if (key && EqualsNoCase(key, "locked"))
    {
        m_bLocked = IsTrueText(value);
        return true;
    }
    // This event derives from CCEAction, so remaining keys go to the action's parser, not straight
    // to the common one. CopyFrom likewise calls the action's version, so that the action's fields
    // are copied.
    return CCEAction::ParseKey(key, value);
}

void CCESetChainingLocked::CopyFrom(const CCombatNodeEvent* source)
{
    CCEAction::CopyFrom(source);
    if (const CCESetChainingLocked* other = SameKind<CCESetChainingLocked>(source))
        m_bLocked = other->m_bLocked;
}

void CCESetChainingLocked::Execute(CActor* owner, CActor*)
{
    // The action base does not run: a "powerusage" here is never paid by the event.
    if (owner) owner->SetChainLocked(m_bLocked);
}

// ---- CCESetCombatNode -------------------------------------------------------------

bool CCESetCombatNode::ParseKey(const char* key, const char* value)
{
    if (!key) return false;
    if (!value) value = "";
    if (EqualsNoCase(key, "combatnode"))
    {
        m_node.Assign(value);
        return true;
    }
    if (EqualsNoCase(key, "animenum") || EqualsNoCase(key, "nonhumanoidanimenum"))
    {
        int32_t id = -1;
        // Puts -1 back after a failed lookup, whatever the call left in id; -1 means that no
        // animation is named.
        if (!LookupAnimId(value, id)) id = -1;
        (EqualsNoCase(key, "animenum") ? m_iAnim : m_iNonHumanoidAnim) = id;
        return true;
    }
    // The position in this table is the bit: 1, 2 and 4 must stay in step with kFromSponsor,
    // kForceRestart and kForceSameRestart. Reordering the names would swap their meaning.
    static const char* const kFlags[] = {"fromsponsor", "forcerestart", "forcesamerestart"};
    for (int32_t i = 0; i < 3; ++i)
        if (EqualsNoCase(key, kFlags[i]))
        {
            return SetFlagFromText(m_uFlags, uint8_t(1u << i), value);
        }
    return ParseCommonKey(key, value);
}

void CCESetCombatNode::CopyFrom(const CCombatNodeEvent* source)
{
    CCombatNodeEvent::CopyFrom(source);
    if (const CCESetCombatNode* other = SameKind<CCESetCombatNode>(source))
    {
        m_node = other->m_node;
        m_iAnim = other->m_iAnim;
        m_iNonHumanoidAnim = other->m_iNonHumanoidAnim;
        m_uFlags = other->m_uFlags;
    }
}

// Sends the owner to a named node, with an optional animation. The sponsor must exist even when
// the node is looked up on the owner.
void CCESetCombatNode::Execute(CActor* owner, CActor* sponsor)
{
    if (!owner || !sponsor || m_node.empty()) return;
    int32_t anim = m_iAnim;
    const SCharacterRecord* record = owner->GetStatRecord();
    // A non-humanoid takes its own animation only if one was given; otherwise it uses the common
    // one, which may itself be -1.
    if (record && (record->m_uFlagsB & kFlagB_NonHumanoid) && m_iNonHumanoidAnim != -1)
        anim = m_iNonHumanoidAnim;
    // The sponsor's node can be looked up instead, but it is still the owner that enters it.
    CCombatNode* node = (m_uFlags & kFromSponsor) ? sponsor->FindNode(m_node) : owner->FindNode(m_node);
    if (!node) return;
    // Keeps a repeated event from restarting the move in progress. In the same node, anim -1 or
    // the animation last played ends here; if 7 was played last and 12 is asked for, the node is
    // entered again.
    if (!(m_uFlags & kForceSameRestart) && node == owner->GetCurrentNode() &&
        (anim == -1 || anim == owner->GetLastAnimEnum()))
        return;
    // A forced restart goes directly to ChangeNode and does not pass through TryEnterNode. It does
    // not lift the same-node check above; that takes "forcesamerestart".
    if (m_uFlags & kForceRestart)
        owner->ChangeNode(node, true, anim);
    else
        owner->TryEnterNode(node, anim, -1.0f, 0, false, false, 0);
}

// ---- CCECharge ----------------------------------------------------------------------

bool CCECharge::ParseKey(const char* key, const char* value)
{
    if (!key) return false;
    if (!value) value = "";
    if (EqualsNoCase(key, "charge_type"))
    {
        // Parallel to kValues, index by index, so both must change together. "anim_stop" and
        // "stop" share one type.
        static const char* const kTypes[] = {"anim", "timer", "anim_stop", "stop",
                                             "set",  "add",   "subtract",  "scale"};
        static const uint32_t kValues[] = {kAnim, kTimer, kStop, kStop, kSet, kAdd, kSubtract, kScale};
        // An unknown name ends up as kAnim. This also discards a kTimer chosen by an earlier
        // "charge_time".
        m_uType = kAnim;
        for (int32_t i = 0; i < 8; ++i)
            if (EqualsNoCase(value, kTypes[i])) m_uType = kValues[i];
        return true;
    }
    if (EqualsNoCase(key, "charge"))
    {
        ParseTalentValueParam(m_charge, value);
        return true;
    }
    if (EqualsNoCase(key, "charge_time"))
    {
        const float seconds = float(ParseDecimalNumber(value));
        m_uChargeTime = PackPercent16(seconds);
        // A positive time selects the timer, so the order of the keys matters: "charge_type" set
        // and then "charge_time" 2 gives a timer, while the reverse order gives kSet and Execute
        // ignores the time.
        if (seconds > 0.0f) m_uType = kTimer;
        return true;
    }
    if (EqualsNoCase(key, "charged_eventtag"))
    {
        // Only the low eight bits are kept, and 0 stands for no tag; 256 would therefore read as
        // none.
        m_uChargedTag = uint8_t(ParseLeadingInteger(value));
        return true;
    }
    return CCEAction::ParseKey(key, value);
}

void CCECharge::CopyFrom(const CCombatNodeEvent* source)
{
    CCEAction::CopyFrom(source);
    if (const CCECharge* other = SameKind<CCECharge>(source))
    {
        m_uType = other->m_uType;
        m_charge = other->m_charge;
        m_uChargeTime = other->m_uChargeTime;
        m_uChargedTag = other->m_uChargedTag;
    }
}

// Starts, stops or changes the owner's charge meter. kAnim and kTimer leave a running charge
// behind, kStop ends it, and the other types write the progress once.
void CCECharge::Execute(CActor* owner, CActor* sponsor)
{
    CCEAction::Execute(owner, sponsor);
    if (!owner) return;
    // Drops the event of an earlier charge first, so without a tag none is left over to fire when
    // this charge is full.
    owner->SetChargeEvent(nullptr);
    if (m_uChargedTag && GetOwner()) owner->SetChargeEvent(GetOwner()->FindEventByTag(m_uChargedTag));
    // The value depends on the sponsor's record and charge, while the meter changed is the
    // owner's. As it is held to 0..1 before use, a kScale of 1.5 acts as 1 and cannot raise the
    // progress.
    const float charge =
        Clamp01f(EvaluateTalentValueParamFlagged(m_charge, RecordOf(sponsor), nullptr, ChargeOf(sponsor)));
    // The marks are cleared for all types; kAnim sets both again, and kTimer sets the base mark.
    owner->SetChargeStartMark(0.0f);
    owner->SetChargeBaseMark(0.0f);
    const float progress = owner->GetChargeProgress();
    switch (m_uType)
    {
    case kAnim:
        owner->SetChargeBaseMark(charge);
        // The animation may already be under way, so its present time is marked as the start of
        // the charge. Duration 0 tells this kind from the timer, which sets a positive one.
        owner->SetChargeStartMark(owner->GetAnimTime(nullptr, true));
        owner->SetChargeDuration(0.0f);
        owner->SetChargeActive(true);
        return;
    case kTimer:
    {
        const float seconds = UnpackPercent16(m_uChargeTime);
        // Written this way round, the test also rejects a NaN. Without a positive time no timer
        // starts, and the active state, duration and progress stay as they are.
        if (!(seconds > 0.0f)) return;
        owner->SetChargeBaseMark(charge);
        owner->SetChargeActive(true);
        owner->SetChargeDuration(seconds);
        // A timer begins at the event's value, not at zero: with charge 0.25 the meter starts a
        // quarter full.
        owner->SetChargeProgress(charge);
        return;
    }
    // Stopping keeps the progress reached, so a later event can still read it.
    case kStop:
        owner->SetChargeDuration(0.0f);
        owner->SetChargeActive(false);
        return;
    default:
        break;
    }
    // The remaining types set a fixed value, so a running charge is ended first.
    owner->SetChargeDuration(0.0f);
    owner->SetChargeActive(false);
    float next = progress;
    switch (m_uType)
    {
    case kSet:
        next = charge;
        break;
    case kAdd:
        // With progress 0.7 and charge 0.5 the sum 1.2 is held at 1, which counts as full below.
        next = Clamp01f(charge + progress);
        break;
    // Subtracting takes the event's value off the progress.
    case kSubtract:
        next = Clamp01f(progress - charge);
        break;
    case kScale:
        next = Clamp01f(charge * progress);
        break;
    default:
        break;
    }
    owner->SetChargeProgress(next);
    // A full meter notifies the owner object only if a tagged event was found. Subtracting is left
    // out: taking 0 from a full meter still gives 1, but it is not a charge that has just filled.
    if (m_uType != kSubtract && next >= 1.0f && owner->GetChargeEvent()) owner->NotifyOwnerObject();
}

// ---- Counter, game speed, rumble, render effects, hot spot, projectile -------------

bool CCECount::ParseKey(const char* key, const char* value)
{
    if (key && EqualsNoCase(key, "count"))
    {
        // Only "add" selects adding; other text, or none, means the counter is set.
        m_uMode = value && EqualsNoCase(value, "add") ? 1 : 0;
        return true;
    }
    if (key && EqualsNoCase(key, "value"))
    {
        ParseTalentValueParam16(m_uValue, value);
        return true;
    }
    return ParseCommonKey(key, value);
}

void CCECount::CopyFrom(const CCombatNodeEvent* source)
{
    CCombatNodeEvent::CopyFrom(source);
    if (const CCECount* other = SameKind<CCECount>(source))
    {
        m_uMode = other->m_uMode;
        m_uValue = other->m_uValue;
    }
}

void CCECount::Execute(CActor* owner, CActor* sponsor)
{
    if (!owner) return;
    // The owner's record stands in when there is no sponsor. With the counter at 3 and a value of
    // 2, adding gives 5 and setting gives 2.
    const int32_t value = EvalTalentValueInt(m_uValue, RecordOf(sponsor ? sponsor : owner), 0.0f);
    owner->SetCounter(m_uMode == 1 ? owner->GetCounter() + value : value);
}

bool CCEGameSpeed::ParseKey(const char* key, const char* value)
{
    if (key && EqualsNoCase(key, "speed"))
    {
        ParseTalentValueParam(m_speed, value);
        return true;
    }
    if (key && EqualsNoCase(key, "life"))
    {
        ParseTalentValueParamFlagged(m_life, value);
        return true;
    }
    return ParseCommonKey(key, value);
}

void CCEGameSpeed::CopyFrom(const CCombatNodeEvent* source)
{
    CCombatNodeEvent::CopyFrom(source);
    if (const CCEGameSpeed* other = SameKind<CCEGameSpeed>(source))
    {
        m_speed = other->m_speed;
        m_life = other->m_life;
    }
}

// Changes the speed of the whole game, not only of the owner. Both values are evaluated with the
// sponsor's record and charge.
void CCEGameSpeed::Execute(CActor* owner, CActor* sponsor)
{
    const float speed =
        EvaluateTalentValueParamFlagged(m_speed, RecordOf(sponsor), nullptr, ChargeOf(sponsor));
    const float life = EvaluateTalentValueParamFlagged(m_life, RecordOf(sponsor), nullptr, ChargeOf(sponsor));
    // The life is multiplied by the speed: 2 at speed 0.5 gives a duration of 1.
    float duration = life * speed;
    // A negative life is counted from the remaining animation time. If that is 3, a life of -1 at
    // speed 1 gives 3 - 1 + 1 = 3, and at speed 0.5 it gives 3.5.
    if (life < 0.0f) duration = GetRemainingAnimTime(owner, RecordOf(sponsor), speed) + life * speed + 1.0f;
    GetGameObject().SetGameSpeed(speed, duration);
}

bool CCERumble::ParseKey(const char* key, const char* value)
{
    if (key && EqualsNoCase(key, "life"))
    {
        m_fLife = TuningValue(value);
        return true;
    }
    if (key && EqualsNoCase(key, "vibration"))
    {
        ParseTalentValueParam(m_vibration, value);
        return true;
    }
    if (key && EqualsNoCase(key, "motor"))
    {
        if (value && EqualsNoCase(value, "vibrate")) m_uMotor = 0;
        return true;
    }
    return ParseCommonKey(key, value);
}

void CCERumble::CopyFrom(const CCombatNodeEvent* source)
{
    CCombatNodeEvent::CopyFrom(source);
    if (const CCERumble* other = SameKind<CCERumble>(source))
    {
        m_fLife = other->m_fLife;
        m_vibration = other->m_vibration;
        m_uMotor = other->m_uMotor;
    }
}

void CCERumble::Execute(CActor* owner, CActor* sponsor)
{
    if (!owner) return;
    // Strength follows the sponsor's record and charge, though it is the owner that rumbles;
    // without a sponsor the charge counts as 0.
    const float strength =
        EvaluateTalentValueParamFlagged(m_vibration, RecordOf(sponsor), nullptr, ChargeOf(sponsor));
    owner->Rumble(1, strength, m_fLife);
}

bool CCERenderFX::ParseKey(const char* key, const char* value)
{
    const bool add = key && EqualsNoCase(key, "add");
    if (add || (key && EqualsNoCase(key, "remove")))
    {
        bool found = false;
        // "none" skips the lookup, so found stays false and no bit is added. It does not clear
        // effects that earlier keys collected.
        const uint32_t bit =
            EqualsNoCase(value ? value : "", "none") ? 0 : RenderEffectFromName(value, found);
        // Repeated keys collect their bits. The two words hold 16 bits, so an effect above 0xFFFF
        // is dropped rather than cut to a wrong one; an unknown name is dropped too, though the
        // key still counts as handled.
        if (found && bit <= 0xFFFFu) (add ? m_uAdd : m_uRemove) |= uint16_t(bit);
        return true;
    }
    return ParseCommonKey(key, value);
}

void CCERenderFX::CopyFrom(const CCombatNodeEvent* source)
{
    CCombatNodeEvent::CopyFrom(source);
    if (const CCERenderFX* other = SameKind<CCERenderFX>(source))
    {
        m_uAdd = other->m_uAdd;
        m_uRemove = other->m_uRemove;
    }
}

void CCERenderFX::Execute(CActor* owner, CActor*)
{
    if (owner) owner->UpdateModel(m_uAdd, m_uRemove);
}

bool CCEAIHotSpot::ParseKey(const char* key, const char* value)
{
    if (!key) return false;
    if (EqualsNoCase(key, "radius") || EqualsNoCase(key, "life"))
    {
        (EqualsNoCase(key, "radius") ? m_fRadius : m_fLife) = TuningValue(value);
        return true;
    }
    static const char* const kBehaviours[] = {"jump", "donothing", "block"};
    for (uint32_t i = 0; i < 3; ++i)
        if (EqualsNoCase(key, kBehaviours[i]))
        {
            // The code is the table position plus one: "jump" 1, "donothing" 2, "block" 3. The
            // last key with a true value wins, and a false value does not undo an earlier one.
            if (IsTrueText(value)) m_uBehaviour = i + 1;
            return true;
        }
    return ParseCommonKey(key, value);
}

void CCEAIHotSpot::CopyFrom(const CCombatNodeEvent* source)
{
    CCombatNodeEvent::CopyFrom(source);
    if (const CCEAIHotSpot* other = SameKind<CCEAIHotSpot>(source))
    {
        m_fRadius = other->m_fRadius;
        m_fLife = other->m_fLife;
        m_uBehaviour = other->m_uBehaviour;
    }
}

void CCEAIHotSpot::Execute(CActor* owner, CActor*)
{
    // AI actors of team 29 place no hot spot; an actor of that team that is not under AI control
    // still does.
    if (!owner || (owner->IsAiControlled() && owner->GetTeam() == 29)) return;
    // A hot spot at the actor that AI actors react to with its behaviour code.
    GetAiSystem().AddThreat(owner->GetOrigin(), uint32_t(owner->GetTeam()), m_fRadius, m_fLife,
                            owner->GetHandle(), m_uBehaviour);
}

// Ends the projectile recorded in the owner's event state by activating it; the entity is not
// deleted here.
void CCEDestroyPersonalProjectile::Execute(CActor* owner, CActor*)
{
    SEventActorState* state = GetEventActorState(owner);
    if (!state || !state->m_uPersonalProjectile) return;
    // The state holds a handle, not a pointer, so the projectile may be gone by now and the lookup
    // has to be checked.
    if (CEntity* projectile = GetEntity(state->m_uPersonalProjectile))
        projectile->OnActivate(nullptr, false, nullptr);
}
