// The bolt-on event and its attach routine, the camera shake and focus events, and the
// effect, trail and effect-sound events with their one global effect override.
#include <strings.h>

#include <cmath>

#include "actors/Actor.h"
#include "characters/CharacterRecord.h"
#include "characters/CharacterStyles.h"
#include "characters/TalentValues.h"
#include "combat/AttackInfo.h"
#include "combat/events/CombatNodeEvent.h"
#include "combat/events/QueuedReadsScope.h"
#include "combat/nodes/CombatNode.h"
#include "combat/nodes/FightStyle.h"
#include "core/KeyIndex.h"
#include "core/NumberClamp.h"
#include "entities/ActionEntity.h"
#include "entities/PhysicalEntity.h"
#include "entities/World.h"
#include "fx/FxManager.h"
#include "fx/FxTemplates.h"
#include "game/camera/Camera.h"
#include "game/map/Map.h"
#include "game/session/Game.h"
#include "powerups/PowerupEffects.h"
#include "powerups/PowerupSystem.h"
#include "powerups/PowerupTrigger.h"
#include "render/AttachmentBones.h"
#include "render/Model.h"
#include "render/ModelIGB.h"
#include "render/RigidAnim.h"

namespace
{
// The one override slot every effect event shares.
uint32_t g_uEffectOverride = 0;

// A null key matches no name, so the ParseKey methods below can hand theirs over unchecked; such a
// key falls through to the base parser.
bool KeyIs(const char* key, const char* name)
{
    return key && EqualsNoCase(key, name);
}

handle_str<3> Name(const char* value)
{
    return handle_str<3>(value);
}

// Gives bolt-on animations the speed the actor itself is animated at. With no actor, or with no
// current motion (an index below 0), the normal rate 1.0 is used.
float ActorAnimRate(CActor* actor)
{
    return actor && actor->GetCurrentMotion() >= 0 ? actor->GetAnimRate() : 1.0f;
}
} // namespace

// Packs a percentage into 16 bits at 655.34 steps per percent: 10 becomes 6553, which
// DecodePercent16 reads back as about 9.9994. The ends 0 and 100 are handled apart so that they
// come back exact.
uint16_t EncodePercent16(double value)
{
    if (value == 100.0) return 65533;
    if (value == 0.0) return 0;
    return uint16_t(ClampToInt<int64_t>(float(value) * 655.34f));
}

// The inverse of EncodePercent16: word 65533 stands for exactly 100, and 65535 reads as 0 just
// like 0 itself. The factor is 1 / 655.34, so a change of scale has to be made in both functions.
float DecodePercent16(uint16_t word)
{
    if (word == 0 || word == 65535) return 0.0f;
    if (word == 65533) return 100.0f;
    return float(word) * 0.0015259255f;
}

// Climbs from the event to its node and on to the node's fight style. A gap at any step gives pool
// 12, the same pool AttachActorBoltOnAtBone passes for attachments that belong to no event.
uint32_t GetEventPoolIdOf(const CCombatNodeEvent* event)
{
    const CCombatNode* node = event ? event->GetOwner() : nullptr;
    const CFightStyle* style = node ? node->GetStyle() : nullptr;
    return style ? style->GetPoolId() : 12u;
}

// An event with no node, or on a non-combat node, is not silenced whatever the map says. The
// effect events ask this before they look up or queue assets; their Execute does not ask it.
bool IsEventSilenced(const CCombatNodeEvent* event)
{
    const CCombatNode* node = event ? event->GetOwner() : nullptr;
    return node && !node->IsNonCombat() && GetMap().IsCombatLocked();
}

// Looks at the pending override without spending it. The value 0 means that none is pending;
// CCEEffectFile::Execute is what consumes it.
uint32_t PeekEffectOverride()
{
    return g_uEffectOverride;
}

// Drops a pending override, so that the next effect event plays its own effect.
void ClearEffectOverride()
{
    g_uEffectOverride = 0;
}

// ---------------------------------------------------------------------------------------
// Bolt-ons.

bool AttachActorBoltOn(CActor* actor, const char* model, int32_t bone, int32_t slot, const char* attachPoint,
                       const char* anim, const char* animSet, uint32_t pool, bool replaceCurrent,
                       bool ignoreAnimMap)
{
    CBoltOn* record = actor ? actor->GetBoltOn(slot) : nullptr;
    if (!record) return false;
    // The old model has to go before the occupied test below. With replaceCurrent it makes room
    // for the new one; without it an occupied slot makes the call fail and keeps what it holds.
    if (replaceCurrent) record->Detach();
    if (record->IsAttached()) return false;
    // An animated attach needs both the animation and its set. An animation name without a set
    // takes the plain path.
    const bool animated = anim && anim[0] && animSet && animSet[0];
    if (animated)
        record->AttachModel(model, animSet, pool);
    else
        record->Attach(model, pool);
    if (!record->IsAttached()) return false;
    // A model that cannot be fixed to the bone is detached again, so a failed call does not leave
    // a loaded model in the slot. A model removed for replaceCurrent is not brought back in that
    // case.
    if (!record->AttachToBone(actor->GetModel(), uint32_t(bone), attachPoint))
    {
        record->Detach();
        return false;
    }
    const float now = GetGameTime();
    const float rate = ActorAnimRate(actor);
    // A record without an animation of its own starts the model's own controller, if its IGB is
    // loaded. A record with one plays the named clip, and without a name nothing is started here.
    // Both begin at the present game time and at the actor's rate.
    if (!record->HasAnim())
    {
        if (IModelIGB* igb = GetLoadedIGB(record->GetModel())) igb->GetAnimCtrl()->Play(now, now, 0.0f, rate);
    }
    else if (anim && anim[0])
        record->PlayAnimByName(anim, now, ignoreAnimMap, rate);
    return true;
}

// Attaches by bone name, outside any event. It uses slot 1 for a weapon and slot 3 otherwise, and
// it replaces what is there, so a second call swaps the model. A bone name the lookup does not
// know fails before the slot is touched, which leaves the former model on.
bool AttachActorBoltOnAtBone(CActor* actor, const char* model, const char* bone, bool weaponSlot,
                             const char* attachPoint)
{
    if (!model || !model[0] || !bone) return false;
    bool known = false;
    const uint32_t index = GetBoneIndex(bone, &known);
    if (!known) return false;
    return AttachActorBoltOn(actor, model, int32_t(index), weaponSlot ? 1 : 3, attachPoint, nullptr, nullptr,
                             12, true, false);
}

// The counterpart of AttachActorBoltOnAtBone: its slot choice, 1 or 3, must stay the same as the
// one there, or the attached model would not be found.
void DetachActorBoltOnSlot(CActor* actor, bool weaponSlot)
{
    if (CBoltOn* record = actor ? actor->GetBoltOn(weaponSlot ? 1 : 3) : nullptr) record->Detach();
}

// Slots 0 to 6 are accepted. The remove flag wins over everything else: the slot is emptied and
// any model the event names is ignored. Otherwise the model name is preferred, the actor skin
// stands in when it is empty, and with neither nothing happens.
void CCEBoltOn::Execute(CActor* owner, CActor*)
{
    if (!owner || m_iSlot < 0 || m_iSlot > 6) return;
    if (m_uBoltFlags & kRemove)
    {
        owner->GetBoltOn(m_iSlot)->Detach();
        return;
    }
    const char* name = !m_model.empty() ? m_model.c_str() : m_skin.c_str();
    if (!name[0]) return;
    AttachActorBoltOn(owner, name, m_iBone, m_iSlot, m_attachPoint.c_str(), m_anim.c_str(), m_animSet.c_str(),
                      GetEventPoolIdOf(this), (m_uBoltFlags & kReplaceCurrent) != 0,
                      (m_uBoltFlags & kIgnoreAnimMap) != 0);
}

bool CCEBoltOn::ParseKey(const char* key, const char* value)
{
    // Writes one flag bit and leaves the others alone. A value that is not true text clears the
    // bit, so a later key can undo an earlier or copied one.
    auto flag = [&](uint8_t bit)
    { m_uBoltFlags = IsTrueText(value) ? uint8_t(m_uBoltFlags | bit) : uint8_t(m_uBoltFlags & ~bit); };
    if (KeyIs(key, "model"))
        m_model = Name(value);
    else if (KeyIs(key, "actorskin"))
        m_skin = Name(value);
    else if (KeyIs(key, "anim"))
        m_anim = Name(value);
    else if (KeyIs(key, "anim_set"))
        m_animSet = Name(value);
    else if (KeyIs(key, "attachpoint"))
        m_attachPoint = Name(value);
    else if (KeyIs(key, "bolt"))
        m_iBone = int32_t(GetBoneIndex(value ? value : "", nullptr));
    else if (KeyIs(key, "boltslot"))
    {
        const int32_t slot = CBoltOn::SlotFromName(value);
        // An unknown slot name gives a negative number and leaves the slot as it was.
        if (slot >= 0) m_iSlot = slot;
    }
    else if (KeyIs(key, "removebolton"))
        flag(kRemove);
    else if (KeyIs(key, "replacecurrent"))
        flag(kReplaceCurrent);
    else if (KeyIs(key, "ignoreanimmap"))
        flag(kIgnoreAnimMap);
    else
        return ParseCommonKey(key, value);
    return true;
}

// The base fields are copied from whatever source is given. The rest needs the kind test first,
// because the cast below is valid just for a source of this kind.
void CCEBoltOn::CopyFrom(const CCombatNodeEvent* source)
{
    CCombatNodeEvent::CopyFrom(source);
    if (!source || !source->IsA(kKind)) return;
    const CCEBoltOn* other = static_cast<const CCEBoltOn*>(source);
    m_model = other->m_model;
    m_skin = other->m_skin;
    m_anim = other->m_anim;
    m_animSet = other->m_animSet;
    m_attachPoint = other->m_attachPoint;
    m_iBone = other->m_iBone;
    m_iSlot = other->m_iSlot;
    m_uBoltFlags = other->m_uBoltFlags;
}

// ---------------------------------------------------------------------------------------
// Camera.

bool CCECamera::ParseKey(const char* key, const char* value)
{
    // The life is kept as a percent word, so a life of 10 is stored as 6553. The "always" key
    // changes bit 0 alone and keeps the other bits of its word.
    if (KeyIs(key, "life"))
        m_uLife = EncodePercent16(ParseDecimalNumber(value));
    else if (KeyIs(key, "always"))
        m_uAlways = IsTrueText(value) ? uint16_t(m_uAlways | 1u) : uint16_t(m_uAlways & ~1u);
    else
        return ParseCommonKey(key, value);
    return true;
}

void CCECamera::CopyFrom(const CCombatNodeEvent* source)
{
    CCombatNodeEvent::CopyFrom(source);
    if (!source || !source->IsA(kKind)) return;
    const CCECamera* other = static_cast<const CCECamera*>(source);
    m_uLife = other->m_uLife;
    m_uAlways = other->m_uAlways;
}

// Camera events act for the actors in player slots, so that a foe's attack does not move the view,
// unless the event is marked as always applying. An always event passes even without an owner.
bool CCECamera::AppliesTo(CActor* owner, CActor*)
{
    return IsAlways() || (owner && IsPlayerSlotActor(owner));
}

void CCECameraShake::Execute(CActor* owner, CActor* sponsor)
{
    if (!AppliesTo(owner, sponsor)) return;
    GetCamera().Shake(m_fScale, GetLife(), 1.0f);
}

bool CCECameraShake::ParseKey(const char* key, const char* value)
{
    if (!KeyIs(key, "scale")) return CCECamera::ParseKey(key, value);
    m_fScale = float(ParseDecimalNumber(value));
    return true;
}

void CCECameraShake::CopyFrom(const CCombatNodeEvent* source)
{
    CCECamera::CopyFrom(source);
    if (source && source->IsA(kKind)) m_fScale = static_cast<const CCECameraShake*>(source)->m_fScale;
}

// Turns the focus choice into an entity handle: 0 the owner, 1 the sponsor, 2 the owner's target,
// anything else the owner's victim. A handle of 0 or one whose entity no longer exists leaves the
// camera alone, as does an owner AppliesTo rejects.
void CCECameraOverride::Execute(CActor* owner, CActor* sponsor)
{
    if (!owner) return;
    uint32_t focus = 0;
    switch (m_uFocus)
    {
    case 0:
        focus = owner->GetHandle();
        break;
    case 1:
        focus = sponsor ? sponsor->GetHandle() : 0;
        break;
    case 2:
        focus = owner->GetTarget();
        break;
    default:
        focus = owner->GetVictim();
        break;
    }
    if (!AppliesTo(owner, sponsor) || !focus || !GetEntity(focus)) return;
    GetCamera().OverrideFocusToEntity(focus, GetLife());
}

bool CCECameraOverride::ParseKey(const char* key, const char* value)
{
    if (!KeyIs(key, "override")) return CCECamera::ParseKey(key, value);
    // The position of a word in this list is the number Execute switches on, so the two must keep
    // the same order: "target" is stored as 2. An unknown word keeps the former focus.
    static constexpr const char* kFocus[] = {"actor", "sponsor", "target", "victim"};
    for (uint32_t i = 0; i < 4; ++i)
        if (value && EqualsNoCase(value, kFocus[i])) m_uFocus = i;
    return true;
}

void CCECameraOverride::CopyFrom(const CCombatNodeEvent* source)
{
    CCECamera::CopyFrom(source);
    if (source && source->IsA(kKind)) m_uFocus = static_cast<const CCECameraOverride*>(source)->m_uFocus;
}

// ---------------------------------------------------------------------------------------
// Effects.

bool CCEEffectBase::ParseKey(const char* key, const char* value)
{
    // Bones are stored in 16 bits and CCEEffectFile::Execute reads them back as signed, so a
    // stored 0xFFFF arrives there as -1.
    auto bone = [&]() { return uint16_t(GetBoneIndex(value ? value : "", nullptr)); };
    if (KeyIs(key, "bolt"))
        m_uBone = bone();
    else if (KeyIs(key, "bolt2"))
        m_uBone2 = bone();
    else if (KeyIs(key, "boltent"))
        m_anchor = Name(value);
    else if (KeyIs(key, "bolt2ent"))
        m_anchor2 = Name(value);
    else if (KeyIs(key, "bolt_point"))
        m_point = Name(value);
    else if (KeyIs(key, "bolt2_point"))
        m_point2 = Name(value);
    else if (KeyIs(key, "size"))
        ParseTalentValueParamFloat(m_uSize, value ? value : "");
    else if (KeyIs(key, "fxlevel"))
        m_uFxLevel = ParseTalentValueRef(value ? value : "");
    else
        return ParseCommonKey(key, value);
    return true;
}

void CCEEffectBase::CopyFrom(const CCombatNodeEvent* source)
{
    CCombatNodeEvent::CopyFrom(source);
    if (!source || !source->IsA(kKind)) return;
    const CCEEffectBase* other = static_cast<const CCEEffectBase*>(source);
    m_uBone = other->m_uBone;
    m_uBone2 = other->m_uBone2;
    m_anchor = other->m_anchor;
    m_anchor2 = other->m_anchor2;
    m_point = other->m_point;
    m_point2 = other->m_point2;
    m_uSize = other->m_uSize;
    m_uFxLevel = other->m_uFxLevel;
}

// The level field is either a plain number or, with its top bit set, a reference that needs a
// character to resolve. Without a sponsor a reference therefore gives 0 and a plain field its low
// byte, 0x0005 giving 5. With one, the record and charge level decide, and the result is cut to 8
// bits.
uint8_t EvalEffectLevel(const CCEEffectBase* event, CActor* sponsor)
{
    if (!event) return 0;
    const uint16_t field = event->GetFxLevelField();
    if (!sponsor) return (field & 0x8000u) ? 0 : uint8_t(field & 0xFFu);
    return uint8_t(
        int32_t(ResolveTalentValueRef(field, GetCharacterRecordOf(sponsor), GetChargeLevel(sponsor))));
}

// Sets the effect for the next CCEEffectFile::Execute, by whichever event runs it. A second call
// before then replaces the first, and 0 takes the override back.
void CCEEffectFile::OverrideEffect(uint32_t effect)
{
    g_uEffectOverride = effect;
}

void CCEEffectFile::Execute(CActor* owner, CActor* sponsor)
{
    // The override is spent by this event whether it plays or not: left in its slot it
    // would play on whatever effect event of any actor comes next.
    const uint32_t effect = g_uEffectOverride ? g_uEffectOverride : m_uEffectId;
    g_uEffectOverride = 0;
    if (!owner) return;
    const uint32_t anchor = ResolveEffectEntity(owner, m_anchor.c_str());
    const uint32_t anchor2 = ResolveEffectEntity(owner, m_anchor2.c_str());
    CEntity* entity = anchor ? AsPhysicalEntity(GetEntity(anchor)) : owner;
    // An anchor that was named but cannot be found cancels the effect instead of moving it to the
    // owner. The owner serves as the anchor when none was named and none was resolved.
    if (!m_anchor.empty() && (!entity || !anchor)) return;
    if (!entity || !effect) return;
    const SCharacterRecord* record = sponsor ? GetCharacterRecordOf(sponsor) : nullptr;
    // As with the level, a size whose top bit is set depends on a character and becomes 0 without
    // a sponsor; a plain size is evaluated with no record.
    const float size = sponsor ? EvalTalentValueFloat(m_uSize, record, GetChargeLevel(sponsor))
                       : (m_uSize & 0x80000000u) ? 0.0f
                                                 : EvalTalentValueFloat(m_uSize, nullptr, 0.0f);
    const uint8_t level = EvalEffectLevel(this, sponsor);
    CCombatNode::SpawnEffect(entity, effect, int32_t(int16_t(m_uBone)), m_point.c_str(), nullptr, nullptr,
                             level, GetLife(), anchor2, int32_t(int16_t(m_uBone2)), m_point2.c_str(), size,
                             -1.0f);
}

bool CCEEffectFile::ParseKey(const char* key, const char* value)
{
    if (!KeyIs(key, "effect")) return CCEEffectBase::ParseKey(key, value);
    m_effect = Name(value);
    return true;
}

// Looks up the effect id that Execute plays; without this, a copied id or an override, Execute
// spawns nothing. A silenced event returns early and keeps the id it had. The result is true in
// each case, even if no id was found.
bool CCEEffectFile::Precache(bool release)
{
    if (release || !GetOwner()) return true;
    if (IsEventSilenced(this)) return true;
    m_uEffectId =
        m_effect.empty() ? 0u : GetFxManager()->GetEffectId(m_effect.c_str(), GetEventPoolIdOf(this));
    return true;
}

// Queues the effect's file ahead of Precache, with the same pool. If a scope is open, a file it
// already holds is skipped, so events sharing an effect do not queue it twice. The file is noted
// after queuing succeeds, so a failed attempt can be repeated by a later event.
void CCEEffectFile::QueuePrecacheReads(CFileSetReadAhead& set) const
{
    if (!GetOwner() || IsEventSilenced(this) || m_effect.empty()) return;
    const uint32_t pool = GetEventPoolIdOf(this);
    CQueuedReadsScope* queued = CQueuedReadsScope::Current();
    if (queued && queued->Holds(set, CQueuedReadsScope::kEffectFile, m_effect.c_str(), pool)) return;
    if (QueueEffectReadAhead(set, m_effect.c_str(), pool) && queued)
        queued->Note(set, CQueuedReadsScope::kEffectFile, m_effect.c_str(), pool);
}

// The resolved id travels with the name, so a copy can play before it is precached itself.
void CCEEffectFile::CopyFrom(const CCombatNodeEvent* source)
{
    CCEEffectBase::CopyFrom(source);
    if (!source || !source->IsA(kKind)) return;
    const CCEEffectFile* other = static_cast<const CCEEffectFile*>(source);
    m_uEffectId = other->m_uEffectId;
    m_effect = other->m_effect;
}

void CCEEffectTrail::Execute(CActor* owner, CActor* sponsor)
{
    if (owner)
    {
        // A trail-replacing powerup may swap the effect (OverrideEffect) or take it over.
        SPowerupTriggerArgs args;
        args.m_pTrail = static_cast<CCombatNodeEvent*>(this);
        // This must run before the base Execute, which reads the override slot and empties it; an
        // override set later would land on another event.
        owner->DispatchPowerupTrigger(kPowerupTrail, SPowerupHandle{}, 0, 0, 0, &args);
    }
    CCEEffectFile::Execute(owner, sponsor);
}

// Takes "life" for itself and stores it as a plain float, where the camera events pack theirs into
// a percent word.
bool CCEEffectTrail::ParseKey(const char* key, const char* value)
{
    if (!KeyIs(key, "life")) return CCEEffectFile::ParseKey(key, value);
    m_fLife = float(ParseDecimalNumber(value));
    return true;
}

void CCEEffectTrail::CopyFrom(const CCombatNodeEvent* source)
{
    CCEEffectFile::CopyFrom(source);
    if (source && source->IsA(kKind)) m_fLife = static_cast<const CCEEffectTrail*>(source)->m_fLife;
}

// The sound does not depend on the effect: it is requested even when the base found no effect or
// anchor to play.
void CCEEffectSound::Execute(CActor* owner, CActor* sponsor)
{
    CCEEffectFile::Execute(owner, sponsor);
    PlaySoundData(m_sound, owner, sponsor);
}

bool CCEEffectSound::ParseKey(const char* key, const char* value)
{
    return ParseSoundDataKey(m_sound, key, value) || CCEEffectFile::ParseKey(key, value);
}

// Both halves are always tried when the event is active: the sound is resolved before the base
// result is combined, so a failure of one does not skip the other. Unlike the effect, the sound
// also acts on release.
bool CCEEffectSound::Precache(bool release)
{
    const bool base = CCEEffectFile::Precache(release);
    if (!GetOwner() || IsEventSilenced(this)) return base;
    return ResolveSoundData(m_sound, release) && base;
}

void CCEEffectSound::CopyFrom(const CCombatNodeEvent* source)
{
    CCEEffectFile::CopyFrom(source);
    if (source && source->IsA(kKind))
        CopySoundData(m_sound, static_cast<const CCEEffectSound*>(source)->m_sound);
}
