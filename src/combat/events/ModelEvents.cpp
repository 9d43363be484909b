// The events that move models, skins and weapons between actors: a victim's model taken
// as a carried object or weapon and given back, the leapers that fasten themselves to
// heroes, skins copied from team members, model segments shown and hidden, and weapons
// stolen, dropped, shown and hidden.
#include <strings.h>

#include <cmath>
#include <cstdio>

#include "actors/Actor.h"
#include "actors/MultipartManager.h"
#include "characters/CharacterRecord.h"
#include "characters/CharacterStyles.h"
#include "characters/TalentValues.h"
#include "collision/Query.h"
#include "combat/AttackInfo.h"
#include "combat/CombatSystem.h"
#include "characters/weapons/Weapons.h"
#include "combat/events/CombatNodeEvent.h"
#include "combat/events/StateEventClasses.h"
#include "combat/nodes/CombatNode.h"
#include "core/KeyIndex.h"
#include "core/NumberClamp.h"
#include "core/Random.h"
#include "entities/PhysicalEntity.h"
#include "entities/World.h"
#include "entities/kinds/PickupWeaponEnt.h"
#include "game/map/Map.h"
#include "game/session/GameObject.h"
#include "gap/Math.h"
#include "powerups/EntityPowerups.h"
#include "render/ActorMotion.h"
#include "render/AttachmentBones.h"
#include "render/Model.h"

namespace
{
// The combat system's "pick up weapon" sound.
constexpr int32_t kPickUpWeaponSound = 25;

// A null key matches nothing, so the ParseKey chains below need no null check of their own. Letter
// case is ignored here, unlike in the plain strcmp tests for "offset" and "rotation".
bool KeyIs(const char* key, const char* name)
{
    return key && EqualsNoCase(key, name);
}

// Touches just the given bit and keeps the rest. Text that does not read as true clears the bit,
// so a later key can undo an earlier one: flags 5 with bit 4 and a false value give 1.
void SetBit(uint8_t& flags, uint8_t bit, const char* value)
{
    flags = IsTrueText(value) ? uint8_t(flags | bit) : uint8_t(flags & ~bit);
}

// "%d %d %d" into three 16-bit values; false when the text does not hold three.
bool ParseTriple(const char* value, int16_t (&out)[3])
{
    // The numbers are read into locals first, so text that does not hold three leaves out
    // untouched and the event keeps the values it had. Each number has to fit in 16 bits, since
    // nothing clamps it here.
    int a = 0, b = 0, c = 0;
    if (!value || std::sscanf(value, "%d %d %d", &a, &b, &c) != 3) return false;
    out[0] = int16_t(a);
    out[1] = int16_t(b);
    out[2] = int16_t(c);
    return true;
}

// " %f %f %f", each number truncated; a number beyond the 16-bit range stands at its end
// of the range, and one that is no number counts as 0.
bool ParseTripleF(const char* value, int16_t (&out)[3])
{
    float a = 0.0f, b = 0.0f, c = 0.0f;
    // As in ParseTriple, a short or null text leaves out as it was.
    if (!value || ScanThreeFloats(value, a, b, c) != 3) return false;
    out[0] = ClampToInt<int16_t>(a);
    out[1] = ClampToInt<int16_t>(b);
    out[2] = ClampToInt<int16_t>(c);
    return true;
}

// Shows or hides a segment and its "%s_outline" companion.
void SwitchSegment(CModelActor* component, handle_str<3> name, bool show)
{
    // An empty name means the event has no such segment, which lets CCESkinSegment call this for
    // both of its names without testing them.
    if (!component || name.empty()) return;
    char outline[256];
    std::snprintf(outline, sizeof(outline), "%s_outline", name.c_str());
    // Segment and outline are switched together, so that no outline stays visible around a hidden
    // segment.
    for (const char* segment : {name.c_str(), static_cast<const char*>(outline)})
        show ? component->ShowSegment(segment) : component->HideSegment(segment);
}
} // namespace

// ---------------------------------------------------------------------------------------
// Victim models.

bool CCEBoltVictimModel::ParseKey(const char* key, const char* value)
{
    // "offset" and "rotation" must match in exact case, the other keys in any case. A key not
    // listed here goes to ParseCommonKey, whose answer becomes the result.
    if (KeyIs(key, "bolt"))
        m_uBone = GetBoneIndex(value ? value : "", nullptr);
    else if (KeyIs(key, "failtag"))
        m_uFailTag = uint8_t(ParseLeadingInteger(value));
    else if (key && std::strcmp(key, "offset") == 0)
        ParseTriple(value, m_aiOffset);
    else if (key && std::strcmp(key, "rotation") == 0)
        ParseTriple(value, m_aiRotation);
    else if (KeyIs(key, "remove_victim_ent"))
        SetBit(m_uVictimFlags, kRemoveVictimEnt, value);
    else if (KeyIs(key, "as_weapon"))
        SetBit(m_uVictimFlags, kAsWeapon, value);
    else if (KeyIs(key, "bolt_to_owner"))
        SetBit(m_uVictimFlags, kBoltToOwner, value);
    else if (KeyIs(key, "actor_as_weapon"))
        SetBit(m_uVictimFlags, kActorAsWeapon, value);
    else
        return ParseCommonKey(key, value);
    // True means that the key was known, not that its value was well formed: a bad "offset" text
    // also ends here, with the old offset kept.
    return true;
}

// The common part is copied from a source of any kind. The kind test has to come before the
// static_cast, because the fields below exist only in this class and those derived from it.
void CCEBoltVictimModel::CopyFrom(const CCombatNodeEvent* source)
{
    CCombatNodeEvent::CopyFrom(source);
    if (!source || !source->IsA(CCEBoltVictimModel::kKind)) return;
    const CCEBoltVictimModel* other = static_cast<const CCEBoltVictimModel*>(source);
    m_uBone = other->m_uBone;
    m_uFailTag = other->m_uFailTag;
    for (int32_t i = 0; i < 3; ++i)
    {
        m_aiOffset[i] = other->m_aiOffset[i];
        m_aiRotation[i] = other->m_aiRotation[i];
    }
    m_uVictimFlags = other->m_uVictimFlags;
}

// A fail tag of 0 stands for no failure event. Otherwise the node that holds this event fires its
// events with that tag, for the same owner and sponsor.
void CCEBoltVictimModel::Fail(CActor* owner, CActor* sponsor)
{
    if (m_uFailTag && GetOwner()) GetOwner()->FireTaggedEvent(m_uFailTag, owner, sponsor);
}

// Works in two directions. By default the owner is the holder and its victim is the thing bolted
// on; with "bolt_to_owner" the owner bolts itself onto the actor that its GetOwner() handle names.
// The steps then attach the model or equip the pickup, and last record which entity is held.
void CCEBoltVictimModel::Execute(CActor* owner, CActor* sponsor)
{
    const bool toOwner = (m_uVictimFlags & kBoltToOwner) != 0;
    if (!owner) return;
    const uint32_t anchor = toOwner ? owner->GetOwner() : owner->GetVictim();
    CEntity* anchorEntity = anchor ? GetEntity(anchor) : nullptr;
    // The holder must be an actor in both directions, while the bolted side may be any physical
    // entity when it is the victim, for example a pickup weapon.
    CActor* holder = toOwner ? AsActor(anchorEntity) : owner;
    CPhysicalEntity* bolted = toOwner ? owner : AsPhysicalEntity(anchorEntity);
    // All handles and both models are checked before anything is changed, so the failure event
    // runs with holder and victim still in their earlier state.
    if (!anchorEntity || !holder || !bolted || !holder->GetModel() || !bolted->GetModel())
    {
        Fail(owner, sponsor);
        return;
    }
    // A plain bolt hangs the entity's model on the holder's bone here. With "as_weapon" this is
    // skipped, because the model reaches the holder further down through the weapon slot or the
    // weapon's own bone.
    if (!(m_uVictimFlags & kAsWeapon))
    {
        // The keys give whole degrees and the attachment takes radians: a rotation of 90 becomes
        // about 1.571.
        constexpr float kDegrees = 3.14159265f / 180.0f;
        const SVec3 offset = {float(m_aiOffset[0]), float(m_aiOffset[1]), float(m_aiOffset[2])};
        const SVec3 rotation = {float(m_aiRotation[0]) * kDegrees, float(m_aiRotation[1]) * kDegrees,
                                float(m_aiRotation[2]) * kDegrees};
        // A refused attachment ends the event without the failure step.
        if (!bolted->AttachModelToEntity(holder->GetHandle(), int32_t(m_uBone), offset, rotation, nullptr,
                                         false))
            return;
        // CCEReturnVictimModel clears this mark again when it puts the model back into the
        // playfield.
        if (CActor* actor = AsActor(bolted)) actor->SetAttachedToEntity(true);
    }
    // Set only after a plain attachment has succeeded, since a refusal has already returned.
    // CCEReturnVictimModel takes it back when it has "clear_actor_as_weapon".
    if (m_uVictimFlags & kActorAsWeapon) holder->SetActorAsWeapon(true);
    const bool asWeapon = (m_uVictimFlags & kAsWeapon) != 0;
    // With both "as_weapon" and "bolt_to_owner" the event ends here: no model is moved, no reach
    // is set and the held entity is not changed.
    if (asWeapon && toOwner) return;
    if (asWeapon)
    {
        // The reach is the longest side of the model's box at the entity's scale, plus 30. A box
        // of 10 by 20 by 40 at scale 1.5 gives half = 40 * 0.5 * 1.5 = 30 and a reach of 2 * 30 +
        // 30 = 90.
        SVec3 lo, hi;
        bolted->GetModel()->GetBounds(lo, hi);
        const float scale = bolted->GetScale();
        const float half = std::fmax(std::fmax(hi.x - lo.x, hi.y - lo.y), hi.z - lo.z) * 0.5f * scale;
        holder->SetBoltedReach(2.0f * half + 30.0f);
        holder->SetPickupClass(bolted->GetDefName());
    }
    const bool remove = (m_uVictimFlags & kRemoveVictimEnt) != 0;
    // Only a pickup weapon is equipped. Any other victim taken as a weapon just gives the holder
    // its reach and class name above and the held handle below.
    if (CPickupWeaponEntity* pickup = asWeapon ? AsPickupWeapon(bolted) : nullptr)
    {
        GetCombatSystem().PlayHitSound(kPickUpWeaponSound, nullptr, owner->GetOrigin(), 0.0f, 1.0f);
        // Must come before the code that follows, which asks GetCurrentWeapon() for the result of
        // equipping, both for the origin and for the bone to hang the model on.
        holder->EquipWeapon(pickup->GetWeapon(), false, true, false);
        // -1 means that the holder has no weapon. The origin is noted only if the holder really
        // ended up with this pickup's weapon.
        if (holder->GetCurrentWeapon() != -1 && holder->GetCurrentWeapon() == pickup->GetWeapon())
            holder->NoteWorldWeapon(pickup->GetOrigin());
        // The pickup's scale is divided by the holder's factor: a weapon at 1.5 on a holder with
        // factor 1.25 is attached at 1.2. Only the weapon slot takes this scale; a model kept by
        // its entity is hung on the bone without it.
        if (IModel* model = pickup->GetModel())
        {
            // The holder's "scale_factor" of 0 or less counts as 1: the weapon keeps its own scale.
            const float scale = pickup->GetScale() / holder->GetCharacterScaleFactor();
            IModel* shown = model;
            if (remove)
            {
                // The model moves to the holder's weapon slot, which owns it from now on.
                holder->AttachWeaponBoltOn(pickup->TakeModelInstance(), CActor::kWeaponSlot, scale);
                // Refused, the slot released it.
                shown = holder->GetBoltOnModel(CActor::kWeaponSlot);
            }
            else if (CWeaponInfo* info = GetWeapons().GetWeapon(holder->GetCurrentWeapon());
                     info && holder->GetModel())
            {
                // A kept entity still owns its model: it hangs on the holder's bone until the
                // return event puts it back, and no slot takes it (two owners would free it twice).
                model->Detach();
                // A model that is still placed in the world after the detach is taken out first,
                // so that it is not in the playfield and on the bone at once.
                if (model->IsPlaced()) RemoveModelFromMainPlayfield(model);
                holder->GetModel()->AttachToBone(info->GetActorBolt(), model, nullptr);
            }
            // Segments hidden while the weapon lay in the world are shown again in the hand. After
            // a refused attachment shown is null and there is nothing to switch.
            if (CModelActor* component = shown ? shown->GetActor() : nullptr) component->ShowAllSegments();
        }
        // The pickup's uses, and whether it keeps them, pass to the holder; a weapon that
        // does not keep its uses and has none left gets a fresh supply by the zone level.
        const bool keepsUses = (pickup->GetWeaponFlags() & CPickupWeaponEntity::kPuzzleCritical) != 0;
        holder->SetWeaponUses(pickup->GetWear(0), pickup->GetWear(1));
        holder->SetWeaponBroken(keepsUses);
        // Template 0 means the pickup has no loop effect, and the holder's own setting is then
        // left alone.
        if (const uint32_t loop = pickup->GetLoopFxTemplate())
        {
            holder->SetWeaponLoopFx(loop);
            holder->ScheduleWeaponLoopFx(0.0f);
        }
        // Has to follow the SetWeaponUses call above, which would otherwise overwrite the fresh
        // supply with the pickup's zeros. A pickup that keeps its uses stays at 0.
        if (!keepsUses && pickup->GetWear(0) == 0.0f && GetWeapons().GetWeapon(holder->GetCurrentWeapon()))
        {
            // Both use values get the same number: with a level value of 4 the weapon starts with
            // 12 of 12.
            const float uses = 3.0f * GetMap().GetLevelScaledValue();
            holder->SetWeaponUses(uses, uses);
        }
    }
    // Comes last because the steps above still read the pickup's wear, origin and loop effect and
    // may take its model out. A removed entity leaves the holder with handle 0; a kept one is
    // remembered by handle, which is how CCEReturnVictimModel finds it later.
    if (remove)
    {
        bolted->TryAct(nullptr, 0.0f, false, nullptr);
        holder->SetHeldWeaponEntity(0);
    }
    else
        holder->SetHeldWeaponEntity(bolted->GetHandle());
}

void CCEReturnVictimModel::Execute(CActor* owner, CActor*)
{
    // Bit 1 ("unbolt_self") releases the acting actor itself, the counterpart of "bolt_to_owner".
    // Without it the entity remembered as held is released, if the handle is set and still names a
    // physical entity.
    if (!owner) return;
    CPhysicalEntity* released = (m_uReturnFlags & 1u) ? owner
                                : owner->GetHeldWeaponEntity()
                                    ? AsPhysicalEntity(GetEntity(owner->GetHeldWeaponEntity()))
                                    : nullptr;
    // Done before the test for a released entity, so the mark is cleared even when there is
    // nothing to put back.
    if (m_uReturnFlags & 2u) owner->SetActorAsWeapon(false);
    if (!released) return;
    released->AttachModelToPlayfield();
    if (CActor* actor = AsActor(released)) actor->SetAttachedToEntity(false);
}

bool CCEReturnVictimModel::ParseKey(const char* key, const char* value)
{
    // Bit 1 picks whom Execute releases, bit 2 whether it also clears the actor-as-weapon mark.
    if (KeyIs(key, "unbolt_self"))
        SetBit(m_uReturnFlags, 1u, value);
    else if (KeyIs(key, "clear_actor_as_weapon"))
        SetBit(m_uReturnFlags, 2u, value);
    else
        return ParseCommonKey(key, value);
    return true;
}

void CCEReturnVictimModel::CopyFrom(const CCombatNodeEvent* source)
{
    CCombatNodeEvent::CopyFrom(source);
    if (source && source->IsA(kKind))
        m_uReturnFlags = static_cast<const CCEReturnVictimModel*>(source)->m_uReturnFlags;
}

// ---------------------------------------------------------------------------------------
// Leapers.

float GetLeaperAttachAngle(int32_t index)
{
    // The index is the number of leapers already on the hero: the first sits at 0 degrees, the
    // second at 90 and the third opposite the second at 270. An index outside 0 to 2 gives 0.
    static constexpr float kAngles[3] = {0.0f, 90.0f, 270.0f};
    return index >= 0 && index < 3 ? kAngles[index] : 0.0f;
}

bool CCEDemonLeaperBolt::ParseKey(const char* key, const char* value)
{
    // "as_weapon" and "rotation" are accepted and dropped. They must be caught before the call to
    // the base class, which would store them, while a leaper's rotation comes from
    // GetLeaperAttachAngle. "bolt", "offset" and the other keys still go to the base.
    if (KeyIs(key, "powerup_tag"))
        m_powerupTag = handle_str<3>(value);
    else if (KeyIs(key, "attacker_loop_node"))
        m_loopNode = handle_str<3>(value);
    else if (KeyIs(key, "victim_attach_event"))
        m_iVictimAttachTag = ParseLeadingInteger(value);
    else if (KeyIs(key, "self_attach_event"))
        m_iSelfAttachTag = ParseLeadingInteger(value);
    else if (KeyIs(key, "as_weapon") || (key && std::strcmp(key, "rotation") == 0))
        return true;
    else
        return CCEBoltVictimModel::ParseKey(key, value);
    return true;
}

void CCEDemonLeaperBolt::CopyFrom(const CCombatNodeEvent* source)
{
    CCEBoltVictimModel::CopyFrom(source);
    if (!source || !source->IsA(kKind)) return;
    const CCEDemonLeaperBolt* other = static_cast<const CCEDemonLeaperBolt*>(source);
    m_powerupTag = other->m_powerupTag;
    m_loopNode = other->m_loopNode;
    m_iVictimAttachTag = other->m_iVictimAttachTag;
    m_iSelfAttachTag = other->m_iSelfAttachTag;
}

// Looks for a hero ahead of the owner with room for another leaper, fastens the owner to it at the
// next free angle, fires the two attach events and sends the owner into its loop node. The actor
// that moves is the owner; the sponsor serves for the record that is compared below.
void CCEDemonLeaperBolt::Execute(CActor* owner, CActor* sponsor)
{
    if (!owner || !sponsor || !sponsor->GetStatRecord() || !sponsor->IsAlive() || GetGame()->IsVorkanActive())
        return;
    // The actors within 24 units in the quarter-turn cone ahead, in slot order.
    SEntitySet found = {};
    // Without a query the set stays empty, so the loop finds nobody and the event ends quietly.
    if (CStaticQuery* query = CreateQueryOfType(&CActor::s_factory, owner->GetHandle()))
    {
        SVec3 facing;
        CActor::GetFacingVector(owner, facing);
        query->FilterSphere(owner->GetOrigin(), 24.0f, 0, false);
        // The cone is given by the cosine of its half angle: half of a quarter turn is 45 degrees,
        // so about 0.707, and a hero up to 45 degrees to either side of the facing counts.
        query->FilterCone(owner->GetOrigin(), facing, 1.0f, std::cos(1.5707964f * 0.5f), 7);
        query->ApplyToSet(kQueryAdd, found);
        ReleaseQuery(query);
    }
    CActor* candidate = nullptr;
    int32_t index = 0;
    // The loop stops at the first hero that passes every test, so the lowest slot wins and not the
    // nearest hero.
    for (int32_t slot = 0; slot < SEntitySet::kBits && !candidate; ++slot)
    {
        CActor* hero = found.Test(slot) ? AsActor(GetWorld()->GetEntityByIndex(slot)) : nullptr;
        // Only actors on team 29 that the AI does not control can be leapt on, and never the
        // leaper itself.
        if (!hero || hero == owner || hero->IsAiControlled() || hero->GetTeam() != 29) continue;
        // A hero that follows a leader, still holds a victim or carries a weapon is passed over;
        // -1 stands for no weapon.
        if (ActorHasLeader(hero) || GetEntity(hero->GetVictim()) || hero->GetCurrentWeapon() != -1) continue;
        // A hero in flight is not leapt on.
        if (hero->IsFlying()) continue;
        // A hero that has an owner with a record qualifies only if that record has the same name
        // as the sponsor's. With no owner, or an owner without a record, this test does not apply.
        if (CActor* heroOwner = GetActor(hero->GetOwner()))
            if (heroOwner->GetStatRecord() && !EqualsNoCase(heroOwner->GetStatRecord()->m_name.c_str(),
                                                            sponsor->GetStatRecord()->m_name.c_str()))
                continue;
        // The powerups with the leaper tag are counted through the out value. The limit of three
        // matches the three angles of GetLeaperAttachAngle, so the count can serve directly as the
        // index: one leaper there gives index 1 and 90 degrees.
        int32_t leapers = 0;
        RunVictimPowerups(hero, &leapers, m_powerupTag.c_str(), "", false, false, nullptr, nullptr);
        if (leapers >= 3) continue;
        candidate = hero;
        index = leapers;
    }
    // Nothing has been changed up to here, so a missing candidate or model leaves both actors as
    // they were.
    if (!candidate || !owner->GetModel() || !candidate->GetModel()) return;
    // Radians, wrapped so that no angle exceeds half a turn: 270 degrees is 4.712, which becomes
    // -1.571.
    float angle = GetLeaperAttachAngle(index) * 3.14159265f / 180.0f;
    if (angle > 3.14159265f) angle -= 2.0f * 3.14159265f;
    const SVec3 offset = {float(m_aiOffset[0]), float(m_aiOffset[1]), float(m_aiOffset[2])};
    if (!owner->AttachModelToEntity(candidate->GetHandle(), int32_t(m_uBone), offset, {angle, 0.0f, 0.0f},
                                    nullptr, false))
        return;
    // Reached only once the attachment was accepted. The attached mark is set before MoveAttached
    // is called.
    owner->SetAttachedToEntity(true);
    owner->SetEntityFlag(1, true);
    owner->MoveAttached();
    owner->SetDecalHidden(true);
    // Keeps the angle in degrees and unwrapped, so the third leaper stores 270 and not -90.
    owner->SetAttachAngle(GetLeaperAttachAngle(index));
    // The victim's event runs for the hero with the leaper as sponsor, the leaper's own event with
    // the leaper in both roles.
    if (CCombatNode* node = GetOwner())
    {
        // Tag 0 names no event.
        if (m_iVictimAttachTag) node->FireTaggedEvent(uint8_t(m_iVictimAttachTag), candidate, owner);
        if (m_iSelfAttachTag) node->FireTaggedEvent(uint8_t(m_iSelfAttachTag), owner, owner);
    }
    candidate->SetTarget(0);
    // The node change comes after both tagged events have been fired. If the node is not found,
    // the leaper stays attached and in its current node.
    if (CCombatNode* loop = owner->FindNode(m_loopNode))
        owner->TryEnterNode(loop, -1, -1.0f, 0, false, false, 0);
}

bool CCEDemonLeaperUnbolt::ParseKey(const char* key, const char* value)
{
    // Damage and knockback are stored as talent values and become numbers only in Execute, against
    // the sponsor's record. A null text is parsed as an empty one.
    if (KeyIs(key, "damage"))
    {
        m_uDamage = ParseTalentValueRange(value ? value : "");
        // The key is also offered to the base, which does not know it.
        ParseCommonKey(key, value);
    }
    else if (KeyIs(key, "knockback"))
        ParseTalentValueParam16(m_uKnockback, value ? value : "");
    else if (KeyIs(key, "powerup_tag"))
        m_powerupTag = handle_str<3>(value);
    else if (KeyIs(key, "powerup2_tag"))
        m_powerupTag2 = handle_str<3>(value);
    else if (KeyIs(key, "detach_event"))
        m_iDetachTag = ParseLeadingInteger(value);
    else
        return ParseCommonKey(key, value);
    return true;
}

void CCEDemonLeaperUnbolt::CopyFrom(const CCombatNodeEvent* source)
{
    CCombatNodeEvent::CopyFrom(source);
    if (!source || !source->IsA(kKind)) return;
    const CCEDemonLeaperUnbolt* other = static_cast<const CCEDemonLeaperUnbolt*>(source);
    m_uDamage = other->m_uDamage;
    m_uKnockback = other->m_uKnockback;
    m_powerupTag = other->m_powerupTag;
    m_powerupTag2 = other->m_powerupTag2;
    m_iDetachTag = other->m_iDetachTag;
}

void CCEDemonLeaperUnbolt::Execute(CActor* owner, CActor* sponsor)
{
    if (!owner) return;
    CActor* target = nullptr;
    bool found = false;
    const SCharacterRecord* own = owner->GetStatRecord();
    // There are two ways to a target. An owner with stats that was triggered by someone else is
    // the target itself; otherwise the heroes are searched for one with the sponsor's leaper, and
    // found marks that case for the steps below.
    if (sponsor != owner && own && own->m_pStats)
        target = owner;
    else
    {
        // The last hero that carries the sponsor's leaper powerup.
        uint32_t heroes[CGame::kPlayers] = {};
        const int32_t count = GetGameObject().GetHeroes(heroes, -1);
        for (int32_t i = 0; i < count; ++i)
        {
            CActor* hero = GetActor(heroes[i]);
            int32_t carried = 0;
            if (hero)
                RunVictimPowerups(hero, &carried, m_powerupTag.c_str(), "", false, false, nullptr, sponsor);
            // There is no break, so a later hero in the list replaces an earlier one.
            if (carried > 0)
            {
                target = hero;
                found = true;
            }
        }
    }
    if (!target) return;
    const SCharacterRecord* record = sponsor ? sponsor->GetStatRecord() : nullptr;
    SAttackInfo attack;
    // Cleared first, so that the fields not assigned below do not hold leftover values.
    ClearAttackInfo(attack);
    // The attack names the target itself as the attacker.
    attack.hAttacker = target->GetHandle();
    int32_t high = 0;
    // The call returns the low end and writes the high end into high. With 10 and 20 the damage is
    // drawn at random between them.
    const int32_t low = ResolveTalentValueInt(m_uDamage, record, 0.0f, &high);
    attack.fDamage = RandomFloatRange(float(low), float(high), true);
    attack.sKnockback = int16_t(EvalTalentValueInt(m_uKnockback, record, 0.0f));
    attack.iAttackType = 0;
    attack.uDamageType = 0x10000000u;
    // A hero found by the search adds bit 0x200000 to bit 8, which both cases carry.
    attack.uDamageMods = found ? 0x200008u : 8u;
    attack.iAttackId = GetCombatSystem().NextAttackId();
    // The counting calls pass false and no attack. This one passes true together with the attack
    // and names the second powerup tag as well.
    int32_t out = 0;
    RunVictimPowerups(target, &out, m_powerupTag.c_str(), m_powerupTag2.c_str(), false, true, &attack,
                      nullptr);
    // The detach event belongs to the searched case only and fires after the powerups have run.
    // Tag 0 means none, and the cast means a tag has to lie between 1 and 255.
    if (found && m_iDetachTag && GetOwner())
        GetOwner()->FireTaggedEvent(uint8_t(m_iDetachTag), target, sponsor);
}

// ---------------------------------------------------------------------------------------
// Skins and segments.

int32_t PickTeamMemberIndex(int32_t member, int32_t offset, int32_t ownPosition, int32_t count)
{
    // A non-zero offset steps round the team from the actor's own place: position 2 with offset 3
    // in a team of 4 gives 5 % 4 = 1. With offset 0, no team or an actor outside it, the fixed
    // member is returned unchecked, so the caller tests the range.
    if (offset == 0 || count <= 0 || ownPosition < 0) return member;
    return (offset + ownPosition) % count;
}

bool CCESetSkin::ParseKey(const char* key, const char* value)
{
    if (KeyIs(key, "teammember"))
        m_uTeamMember = uint8_t(ParseLeadingInteger(value));
    else if (KeyIs(key, "teamoffset"))
        m_uTeamOffset = uint8_t(ParseLeadingInteger(value));
    else if (KeyIs(key, "self"))
        SetBit(m_uSkinFlags, 1u, value);
    else if (KeyIs(key, "use_random_team_member"))
        SetBit(m_uSkinFlags, 2u, value);
    else
        return ParseCommonKey(key, value);
    return true;
}

void CCESetSkin::CopyFrom(const CCombatNodeEvent* source)
{
    CCombatNodeEvent::CopyFrom(source);
    if (!source || !source->IsA(kKind)) return;
    const CCESetSkin* other = static_cast<const CCESetSkin*>(source);
    m_uTeamMember = other->m_uTeamMember;
    m_uTeamOffset = other->m_uTeamOffset;
    m_uSkinFlags = other->m_uSkinFlags;
}

void CCESetSkin::Execute(CActor* owner, CActor*)
{
    if (!owner || !owner->GetModelActor()) return;
    char skin[64] = "";
    // "self" gives the actor its own skin back and wins over the team keys, which are not looked
    // at after this.
    if (m_uSkinFlags & 1u)
    {
        const SCharacterRecord* own = owner->GetStatRecord();
        if (!own) return;
        own->FormatSkinName(skin, int32_t(sizeof(skin)), -1, false);
        owner->SetSkin(skin, 24);
        return;
    }
    uint32_t heroes[CGame::kPlayers] = {};
    const int32_t count = GetGameObject().GetHeroes(heroes, -1);
    // Stays -1 when the actor is not among the heroes. PickTeamMemberIndex then ignores the offset
    // and returns the "teammember" value.
    int32_t own = -1;
    for (int32_t i = 0; i < count; ++i)
        if (heroes[i] == owner->GetHandle()) own = i;
    int32_t index = PickTeamMemberIndex(m_uTeamMember, m_uTeamOffset, own, count);
    // The random pick replaces the index only if its handle still names an actor; otherwise the
    // index from above stands. The actor itself is not left out of the draw.
    if ((m_uSkinFlags & 2u) && count > 0)
    {
        const int32_t random = RandomInt(0, count - 1, true);
        if (GetActor(heroes[random])) index = random;
    }
    // Catches a member beyond the team, such as index 3 with two heroes: there is then no record
    // and the skin stays as it is.
    CActor* hero = index >= 0 && index < count ? GetActor(heroes[index]) : nullptr;
    const SCharacterRecord* record = hero ? hero->GetStatRecord() : nullptr;
    if (!record) return;
    record->FormatSkinName(skin, int32_t(sizeof(skin)), -1, false);
    owner->SetSkin(skin, int32_t(record->m_uTableIndex));
}

bool CCESkinSegment::ParseKey(const char* key, const char* value)
{
    if (KeyIs(key, "skinsegment"))
        m_segment = handle_str<3>(value);
    else if (KeyIs(key, "skinsegment2"))
        m_segment2 = handle_str<3>(value);
    else if (KeyIs(key, "boltslot"))
    {
        // A slot name that gives a negative number is ignored and the earlier slot kept, so bad
        // text does not turn into -1, which Execute takes as the actor's own model.
        const int32_t slot = CBoltOn::SlotFromName(value);
        if (slot >= 0) m_iSlot = slot;
    }
    else if (KeyIs(key, "show"))
        m_bShow = IsTrueText(value);
    else if (KeyIs(key, "show2"))
        m_iShow2 = IsTrueText(value) ? 1 : 0;
    else
        return ParseCommonKey(key, value);
    return true;
}

void CCESkinSegment::CopyFrom(const CCombatNodeEvent* source)
{
    CCombatNodeEvent::CopyFrom(source);
    if (!source || !source->IsA(kKind)) return;
    const CCESkinSegment* other = static_cast<const CCESkinSegment*>(source);
    m_segment = other->m_segment;
    m_segment2 = other->m_segment2;
    m_iSlot = other->m_iSlot;
    m_bShow = other->m_bShow;
    m_iShow2 = other->m_iShow2;
}

void CCESkinSegment::Execute(CActor* owner, CActor*)
{
    if (!owner) return;
    CModelActor* component = nullptr;
    // Slot -1 means the actor's own model. Another slot counts only while something is attached to
    // it; otherwise there is no component and the event does nothing.
    if (m_iSlot == -1)
        component = owner->GetModelActor();
    else if (CBoltOn* slot = owner->GetBoltOn(m_iSlot); slot && slot->IsAttached())
        component = slot->HasAnim();
    if (!component) return;
    SwitchSegment(component, m_segment, m_bShow);
    // -1 means that "show2" was not given, and the second segment follows the first. With "show"
    // true it is shown too, while "show2" false hides it on its own.
    SwitchSegment(component, m_segment2, m_iShow2 > 0 || (m_iShow2 == -1 && m_bShow));
}

// ---------------------------------------------------------------------------------------
// Weapons.

bool CCEStealWeapon::ParseKey(const char* key, const char* value)
{
    if (!KeyIs(key, "ignore_interaction")) return ParseCommonKey(key, value);
    SetBit(m_uStealFlags, 1u, value);
    return true;
}

void CCEStealWeapon::CopyFrom(const CCombatNodeEvent* source)
{
    CCombatNodeEvent::CopyFrom(source);
    if (source && source->IsA(kKind))
        m_uStealFlags = static_cast<const CCEStealWeapon*>(source)->m_uStealFlags;
}

void CCEStealWeapon::Execute(CActor* owner, CActor*)
{
    if (!owner) return;
    // The victim comes first; the actor's owner is asked only when the victim handle names no
    // actor.
    CActor* source = GetActor(owner->GetVictim());
    if (!source) source = GetActor(owner->GetOwner());
    if (!source) return;
    owner->PickUpWeapon(source, (m_uStealFlags & 1u) != 0);
}

// Bits 1 and 2 hold the two yes or no keys. Bits 4 and 8 record that a velocity or a position was
// given at all, because Execute treats a given "0 0 0" differently from an absent key.
bool CCEDropPickupWeapon::ParseKey(const char* key, const char* value)
{
    if (KeyIs(key, "relative_pos"))
    {
        ParseTripleF(value, m_aiPosition);
        m_uDropFlags |= 8u;
    }
    else if (KeyIs(key, "relative_vel"))
    {
        ParseTripleF(value, m_aiVelocity);
        m_uDropFlags |= 4u;
    }
    else if (KeyIs(key, "no_spawn"))
        SetBit(m_uDropFlags, 1u, value);
    else if (KeyIs(key, "no_set_extents"))
        SetBit(m_uDropFlags, 2u, value);
    else
        return ParseCommonKey(key, value);
    return true;
}

void CCEDropPickupWeapon::CopyFrom(const CCombatNodeEvent* source)
{
    CCombatNodeEvent::CopyFrom(source);
    if (!source || !source->IsA(kKind)) return;
    const CCEDropPickupWeapon* other = static_cast<const CCEDropPickupWeapon*>(source);
    for (int32_t i = 0; i < 3; ++i)
    {
        m_aiPosition[i] = other->m_aiPosition[i];
        m_aiVelocity[i] = other->m_aiVelocity[i];
    }
    m_uDropFlags = other->m_uDropFlags;
}

void CCEDropPickupWeapon::Execute(CActor* owner, CActor*)
{
    if (!owner) return;
    // The actor's world transform (its angles are radians): the relative velocity turns
    // with its rotation, the relative position is a point in it.
    Gap::Math::igMatrix44f world;
    owner->GetTransform(world);
    const auto vec = [](const int16_t(&v)[3]) { return Gap::Math::igVec3f{float(v[0]), float(v[1]), float(v[2])}; };
    const bool zeroVel = !m_aiVelocity[0] && !m_aiVelocity[1] && !m_aiVelocity[2];
    const bool zeroPos = !m_aiPosition[0] && !m_aiPosition[1] && !m_aiPosition[2];
    // Start value for a zero velocity: a "relative_vel" of 0 0 0 drops the weapon with (0, 0, 1),
    // an absent key with no velocity.
    SVec3 velocity = {0.0f, 0.0f, (m_uDropFlags & 4u) ? 1.0f : 0.0f};
    if (!zeroVel)
    {
        // transformVector leaves out the actor's position, which would otherwise be added to the
        // velocity; the point below needs it.
        const Gap::Math::igVec3f v = world.transformVector(vec(m_aiVelocity));
        velocity = {v.x, v.y, v.z};
    }
    // Three cases: a non-zero position is turned into a world point, a given "0 0 0" becomes the
    // actor's origin, and an absent key passes the zero vector on to DropWeapon.
    SVec3 position = {0.0f, 0.0f, 0.0f};
    if (!zeroPos)
    {
        const Gap::Math::igVec3f p = world.transformPoint(vec(m_aiPosition));
        position = {p.x, p.y, p.z};
    }
    else if (m_uDropFlags & 8u)
        position = owner->GetOrigin();
    owner->DropWeapon(position, velocity, (m_uDropFlags & 1u) != 0, (m_uDropFlags & 2u) != 0);
}

bool CCESetWeaponVisible::ParseKey(const char* key, const char* value)
{
    if (!KeyIs(key, "visible")) return ParseCommonKey(key, value);
    m_bVisible = IsTrueText(value);
    return true;
}

void CCESetWeaponVisible::CopyFrom(const CCombatNodeEvent* source)
{
    CCombatNodeEvent::CopyFrom(source);
    if (source && source->IsA(kKind))
        m_bVisible = static_cast<const CCESetWeaponVisible*>(source)->m_bVisible;
}

void CCESetWeaponVisible::Execute(CActor* owner, CActor*)
{
    if (!owner) return;
    // The flag is not stored on the actor; it picks which of the two multipart skin refreshes
    // runs.
    if (m_bVisible)
        owner->RefreshMultipartSkin();
    else
        owner->RefreshMultipartSkinHidden();
}
