// The actor's weapon: equipping one with its fight style and bolt-on models, dropping it
// as a pickup that flies off and later vanishes, having it stolen, re-attaching a taken
// model and the gun stance.
#include <cmath>
#include <strings.h>

#include "actors/Actor.h"
#include "ai/IAI.h"
#include "characters/CharacterRecord.h"
#include "characters/weapons/Weapons.h"
#include "combat/nodes/CombatNode.h"
#include "combat/nodes/CombatStyles.h"
#include "combat/nodes/FightStyle.h"
#include "core/Random.h"
#include "entities/EntityDefinitions.h"
#include "entities/kinds/PickupWeaponEnt.h"
#include "game/map/Map.h"
#include "render/Model.h"
#include "render/ModelComponents.h"

namespace
{
constexpr int32_t kWeaponChangeTrigger = 11;
constexpr float kDropDistance = 30.0f;
constexpr float kDropSpeed = 100.0f;
constexpr float kPickupLife = 30.0f;

// In DropWeapon a zero vector means "use the default", so a drop at the exact world origin or with
// no speed cannot be asked for through it.
bool IsZero(const SVec3& v)
{
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}
// Weapon fight-style changes wait while no zone is in play.
bool StyleChangesBlocked()
{
    return !GetMap().IsZoneActive();
}
} // namespace

float CActor::GetDroppedWeaponDurability() const
{
    const float durability = GetWeaponDurability();
    // A weapon without durability, held by an actor that is not on the hero side, gets a value
    // from its holder: with a maximum health of 200 it is 600. On the hero side 0 stays 0.
    return !IsHeroSide() && durability == 0.0f ? 3.0f * GetMaxHealth() : durability;
}

IModel* CActor::GetBoltOnModel(int32_t slot) const
{
    return slot >= 0 && slot < kBoltOnSlots ? BoltOnSlots()[slot].GetModel() : nullptr;
}

void CActor::ApplyWeaponStyle(handle_str<3> style, bool keepStyle, uint32_t category)
{
    SStyleSet* set = GetStyleSet();
    // The last layer of the style set is the one that carries the weapon's style.
    CFightStyle* layer = set ? GetStyleLayer(*set, SCombatState::kLayers - 1) : nullptr;
    // True when nothing has to change: the layer already has this style, in any letter case, or
    // there is no layer and none is asked for.
    const bool held = layer ? strcasecmp(layer->GetPathName()->c_str(), style.c_str()) == 0 : style.empty();
    if (!held && !keepStyle)
    {
        if (!style.empty())
            SetNodeSetName(category, style, false);
        else
        {
            // Without a style of its own the old weapon's style goes at the next node start.
            CWeaponInfo* old = GetWeapons().GetWeapon(m_iCurrentWeapon);
            // Relies on m_iCurrentWeapon still being the old weapon; EquipWeapon assigns the new
            // one only after this method has run.
            SetWeaponName(old ? old->GetFightStyle() : handle_str<3>());
        }
        ReenterIdle();
    }
    else if (m_weaponStyle == style)
    {
        // The wanted style is the one noted in m_weaponStyle, so the note and its state are
        // dropped and the style is left alone.
        m_weaponStyle = handle_str<3>();
        SetState(kSWeaponStyle, false);
    }
}

void CActor::ReenterIdle()
{
    CCombatNode* idle = FindNode("idle");
    // Idle is restarted only when the actor is already in it. Any other node runs on, and the
    // style change waits for the next node.
    if (idle && m_pNode && *m_pNode->GetName() == *idle->GetName()) ChangeNode(idle, true, -1);
}

void CActor::EquipWeapon(int32_t weapon, bool force, bool skipBoltOns, bool keepStyle)
{
    // -1 means no weapon and always goes through. The same weapon again is ignored unless forced,
    // which keeps its remaining durability from being refilled.
    if (weapon != -1 && weapon == m_iCurrentWeapon && !force) return;
    CWeaponInfo* info = GetWeapons().GetWeapon(weapon);
    m_bWeaponBroken = false;
    if (m_pCombatState) m_pCombatState->m_bWorldWeapon = false;
    SetWeaponDurability(info ? info->GetDamageBeforeBreaking() : 0.0f);
    // The weapon's assets are made resident even while the zone loads, so that the
    // entities it brings (its shells, the pickup it drops as) exist for the zone's actors;
    // only the style change waits for the zone.
    if (weapon != -1 && (!info || !info->Precache(uint32_t(info->GetIntFieldB())))) return;
    if (!StyleChangesBlocked())
        ApplyWeaponStyle(info ? info->GetFightStyle() : handle_str<3>(), keepStyle,
                         info ? uint32_t(info->GetIntFieldB()) : 0u);
    // StealWeapon skips this part because it hangs the victim's own models on the thief
    // afterwards.
    if (!skipBoltOns)
    {
        BoltOnSlots()[kWeaponSlot].Detach();
        if (info && info->GetModelName()[0])
        {
            CBoltOn& bolt = BoltOnSlots()[kWeaponSlot];
            // If the model loads but cannot be hung on the bone, the slot is emptied again, so it
            // does not hold a model that is attached to nothing.
            if (!bolt.Attach(info->GetModelName(), uint32_t(info->GetIntFieldB())) ||
                !bolt.AttachToBone(GetModel(), uint32_t(info->GetActorBolt()), nullptr))
                bolt.Detach();
        }
        const bool noAccessory = m_pRecord && (m_pRecord->m_uFlagsC & kFlagC_WeaponNoAcc);
        if (info && info->GetTextField2()[0] && !noAccessory)
        {
            CBoltOn& bolt = BoltOnSlots()[kAccessorySlot];
            if (!bolt.Attach(info->GetTextField2(), uint32_t(info->GetIntFieldB())) ||
                !bolt.AttachToBone(GetModel(), uint32_t(info->GetAccessoryBolt()), nullptr))
                bolt.Detach();
        }
    }
    // A number without weapon data ends as -1, so the rest of the class has one value to test for
    // an unarmed actor.
    m_iCurrentWeapon = info ? weapon : -1;
    m_weaponDisplayName = info ? info->GetTextField3() : "";
    // The "grivak" hero's claws go in for a weapon and come out without one.
    if (IsGrivak() && info)
        ScheduleRetractClaws(3, 0.0f);
    else if (IsGrivak())
        ScheduleExtendClaws(3, 0.0f);
    // Sent last, when the weapon number, durability and claws request are already those of the new
    // state.
    DispatchPowerupTrigger(kWeaponChangeTrigger, SPowerupHandle{}, GetHandle(), 0, 0);
}

void CActor::LoseWeapon()
{
    SetWeaponDurability(0.0f);
    if (m_pCombatState) m_pCombatState->m_bWorldWeapon = false;
    // Fetched before m_iCurrentWeapon becomes -1, as the style to remove is read from it.
    CWeaponInfo* info = GetWeapons().GetWeapon(m_iCurrentWeapon);
    SStyleSet* set = GetStyleSet();
    if (!StyleChangesBlocked() && set && GetStyleLayer(*set, SCombatState::kLayers - 1))
    {
        // The weapon's style goes at the next node start.
        SetWeaponName(info ? info->GetFightStyle() : handle_str<3>());
        ReenterIdle();
    }
    else if (m_weaponStyle.empty())
        SetState(kSWeaponStyle, false);
    BoltOnSlots()[kWeaponSlot].Detach();
    m_iCurrentWeapon = -1;
    m_weaponDisplayName = "";
    if (IsGrivak()) ScheduleExtendClaws(3, 0.0f);
    DispatchPowerupTrigger(kWeaponChangeTrigger, SPowerupHandle{}, GetHandle(), 0, 0);
    // Comes after the weapon is gone, so the brain makes its choice for an unarmed actor.
    if (m_uBrain) GetAi().ChooseAttackHandler(m_uBrain, -1);
}

CEntity* CActor::DropWeapon(const SVec3& position, const SVec3& velocity, bool noSpawn, bool noThrow)
{
    if (m_iCurrentWeapon == -1) return nullptr;
    const SVec3 forward = AnglesToDirection(GetAngles());
    const SVec3 at = IsZero(position) ? SVec3{m_vOrigin.x + kDropDistance * forward.x,
                                              m_vOrigin.y + kDropDistance * forward.y,
                                              m_vOrigin.z + kDropDistance * forward.z}
                                      : position;
    // The extra 1 throws the weapon upward: facing level along x gives (100, 0, 100), a rise of 45
    // degrees.
    const SVec3 speed = IsZero(velocity) ? SVec3{kDropSpeed * forward.x, kDropSpeed * forward.y,
                                                 kDropSpeed * (forward.z + 1.0f)}
                                         : velocity;
    // Read before the spawn, which moves the durability to the pickup and sets the actor's to 0.
    const float durability = GetDroppedWeaponDurability();
    CEntity* pickup = SpawnDroppedBoltOn(kWeaponSlot, at, speed, noSpawn, noThrow);
    // The accessory gets the weapon's speed with up to 100 added or taken on each axis, so the two
    // fly apart.
    const SVec3 spread = {speed.x + RandomFloatRange(-100.0f, 100.0f, true),
                          speed.y + RandomFloatRange(-100.0f, 100.0f, true),
                          speed.z + RandomFloatRange(-100.0f, 100.0f, true)};
    SpawnDroppedBoltOn(kAccessorySlot, at, spread, false, false);
    StopWeaponLoopFx();
    SetWeaponLoopFx(0);
    m_bWeaponBroken = false;
    if (CPickupWeaponEntity* weaponPickup = AsPickupWeapon(pickup))
    {
        // Wear that the spawn has already handed over is kept. Only a pickup still at 0 takes the
        // value worked out above, as both its current and its maximum wear.
        if (weaponPickup->GetWear(0) == 0.0f) weaponPickup->SetWear(durability, durability);
        // Unless it is permanent, the pickup is left out of what persists and is removed after 30
        // seconds.
        if (!weaponPickup->IsPermanent())
        {
            weaponPickup->SetPersistent(false);
            weaponPickup->Remove(nullptr, kPickupLife, false);
        }
    }
    // Has to follow both spawns, since they need the weapon number and the models in the slots.
    // The weapon is lost even when no pickup came of it and null is returned.
    LoseWeapon();
    return pickup;
}

CEntity* CActor::SpawnDroppedBoltOn(int32_t slot, const SVec3& position, const SVec3& velocity, bool noSpawn,
                                    bool noThrow)
{
    if (m_iCurrentWeapon == -1 || slot < 0 || slot >= kBoltOnSlots || !BoltOnSlots()[slot].IsAttached())
        return nullptr;
    const char* className = m_pickupClass.empty() ? "dummy_pickupweapon" : m_pickupClass.c_str();
    SVec3 angles = GetAngles();
    if (slot == kAccessorySlot) angles.z = RandomFloatRange(-1.28f, 1.28f, true);
    // Leaves before anything is taken, so the model is still in its slot.
    if (noSpawn) return nullptr;
    CPhysicalEntity* pickup = AsPhysicalEntity(SpawnEntity(className, "", position, angles, -1));
    if (!pickup) return nullptr;
    // The model leaves the slot and goes to the pickup. Taking it only after a successful spawn
    // means a failed spawn does not leave it without a holder.
    IModel* model = BoltOnSlots()[slot].TakeModel();
    if (model)
    {
        AddModelToMainPlayfield(model);
        pickup->SetModelInstance(model);
        // The length of the matrix's first row is the model's scale: a row of (0, 2, 0) gives 2,
        // and with an actor scale of 1.5 the pickup gets 3.
        const Gap::Math::igVec3f row = ModelMatrixOf(model).getRow(0);
        const float own = std::sqrt(row.x * row.x + row.y * row.y + row.z * row.z);
        pickup->SetScale(own * GetScale());
    }
    if (!noThrow)
    {
        SVec3 lo = {-10.0f, -10.0f, 0.0f}, hi = {10.0f, 10.0f, 20.0f};
        if (model)
        {
            SVec3 mlo, mhi;
            model->GetBounds(mlo, mhi);
            // Bounds without extent on any axis are ignored, and the default box of 20 by 20 by 20
            // stays.
            if (mhi.x > mlo.x || mhi.y > mlo.y || mhi.z > mlo.z)
            {
                lo = mlo;
                hi = mhi;
            }
        }
        // The box lies flat: its smallest extent becomes the height, at most 14 units.
        const float ex = hi.x - lo.x, ey = hi.y - lo.y, ez = hi.z - lo.z;
        float height = ez;
        // Extents of 4, 30 and 10 make x the smallest: the height is 4, x takes over the range of
        // z, and the footprint becomes 10 by 30. The quarter turn lays the model the same way as
        // its box.
        if (ex < ey && ex < ez)
        {
            height = ex;
            lo.x = lo.z, hi.x = hi.z;
            angles.y += kPi * 0.5f;
        }
        else if (ey < ez)
        {
            height = ey;
            lo.y = lo.z, hi.y = hi.z;
            angles.x += kPi * 0.5f;
        }
        // The box starts at 0, so the range of z is not used for the height, only its size. Both
        // horizontal ranges keep their offsets.
        pickup->SetLocalBox({lo.x, lo.y, 0.0f}, {hi.x, hi.y, height < 14.0f ? height : 14.0f});
    }
    // Wrapped only now, because the random angle and the quarter turn above may have left the
    // usual range.
    pickup->SetAngles(WrapEulerAngles(angles));
    pickup->SetOwner(GetHandle());
    // The dropper counts as the owner for half a second after the drop.
    pickup->ClearOwnerAfter(0.5f);
    pickup->MoveClearOf(this);
    pickup->SetVelocity(velocity);
    // The flags are changed in a local and must be written back and then published. Clearing
    // kFlagNoGravity lets the pickup fall.
    SEntityFlags flags = pickup->GetFlags();
    flags.Assign(kFlagNoGravity, false);
    pickup->SetFlagWords(flags);
    pickup->PublishFlags();
    pickup->TimedUpdate(0.0f, true);
    pickup->PushModelTransform();
    if (CPickupWeaponEntity* weapon = AsPickupWeapon(pickup))
    {
        CWeaponInfo* info = GetWeapons().GetWeapon(m_iCurrentWeapon);
        if (slot == kWeaponSlot)
        {
            weapon->SetBroken(m_bWeaponBroken);
            // Durability moves rather than being copied: the pickup takes the current value and
            // the maximum, and the actor is left with 0.
            if (GetWeaponDurability() != 0.0f)
            {
                weapon->SetWear(m_afWeaponValues[0], m_afWeaponValues[1]);
                SetWeaponDurability(0.0f);
            }
        }
        else
            weapon->SetWear(0.0f, 0.0f);
        if (info && !info->GetFightStyle().empty()) weapon->SetInteractionName(info->GetFightStyle());
        // An accessory is always a mere prop. A weapon is one only when the actor has no pickup
        // class of its own and its data lacks the field tested here; a prop is discarded instead
        // of being given the weapon number.
        const bool prop = slot == kAccessorySlot || (m_pickupClass.empty() && info && !info->GetTextField6Raw());
        if (prop)
            weapon->Discard();
        else
            weapon->SetWeapon(m_iCurrentWeapon);
        // Runs last so that the script meets a pickup whose wear, style and weapon are already
        // set.
        weapon->RunDropScript(GetHandle());
    }
    return pickup;
}

void CActor::StealWeapon(CActor* victim, bool keepStyle)
{
    if (!victim || victim->m_iCurrentWeapon == -1) return;
    CWeaponInfo* info = GetWeapons().GetWeapon(victim->m_iCurrentWeapon);
    if (!info) return;
    // The accessory is thrown from 30 units in front of the victim with a small random speed. It
    // needs the victim's weapon number, so it must be called before LoseWeapon.
    const auto knockAccessory = [victim]()
    {
        const SVec3 forward = AnglesToDirection(victim->GetAngles());
        const SVec3 at = {victim->m_vOrigin.x + kDropDistance * forward.x,
                          victim->m_vOrigin.y + kDropDistance * forward.y,
                          victim->m_vOrigin.z + kDropDistance * forward.z};
        const SVec3 speed = {RandomFloatRange(-30.0f, 30.0f, true), RandomFloatRange(-30.0f, 30.0f, true),
                             RandomFloatRange(-30.0f, 30.0f, true)};
        victim->SpawnDroppedBoltOn(kAccessorySlot, at, speed, false, false);
    };
    // Such a weapon stays with the victim: only its accessory is knocked off, and the thief gets
    // nothing.
    if (info->GetFlag4())
    {
        knockAccessory();
        victim->DispatchPowerupTrigger(kWeaponChangeTrigger, SPowerupHandle{}, victim->GetHandle(), 0, 0);
        return;
    }
    victim->StopWeaponLoopFx();
    if (info->IsHeroUsable())
    {
        // Copied because LoseWeapon later sets the victim's number to -1.
        const int32_t weapon = victim->m_iCurrentWeapon;
        // Comes first because it resets durability and the broken mark, which are overwritten
        // below, and because AttachWeaponBoltOn looks up the bones through the thief's new weapon
        // number.
        EquipWeapon(weapon, false, true, keepStyle);
        // A worn weapon changes hands with what it has left and its maximum.
        if (victim->GetWeaponDurability() != 0.0f)
            SetWeaponUses(victim->GetWeaponDurability(), victim->GetWeaponMaxUses());
        else if (info->GetDamageBeforeBreaking() != 0.0f)
            SetWeaponDurability(info->GetDamageBeforeBreaking());
        else
            SetWeaponDurability(3.0f * victim->GetMaxHealth());
        m_pickupClass = victim->m_pickupClass;
        m_bWeaponBroken = victim->m_bWeaponBroken;
        const float thief = m_pRecord ? m_pRecord->m_fScaleFactor : 1.0f;
        const float own = victim->m_pRecord ? victim->m_pRecord->m_fScaleFactor : 1.0f;
        // A thief's scale factor of 0 leaves the model's scale as it is.
        const float scale = thief > 0.0f ? own / thief : 0.0f;
        // With a victim's factor of 1.5 and a thief's of 1, the model is set to scale 1.5, so it
        // keeps its size in the smaller hands.
        if (IModel* model = victim->BoltOnSlots()[kWeaponSlot].TakeModel())
            AttachWeaponBoltOn(model, kWeaponSlot, scale);
        if (info->IsAccessoryStealable())
        {
            if (IModel* model = victim->BoltOnSlots()[kAccessorySlot].TakeModel())
                AttachWeaponBoltOn(model, kAccessorySlot, scale);
        }
        else
            knockAccessory();
        // Only after durability, pickup class and models have been taken over; earlier, it would
        // have cleared the durability and detached the weapon model.
        victim->LoseWeapon();
        SetWeaponLoopFx(victim->GetWeaponLoopFx());
        victim->SetWeaponLoopFx(0);
        if (GetWeaponLoopFx()) ScheduleWeaponLoopFx(0.0f);
        return;
    }
    // Not usable by heroes: the victim drops it with the default place and speed, and the pickup
    // is discarded, so the thief stays without it.
    if (CPickupWeaponEntity* pickup = AsPickupWeapon(victim->DropWeapon({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f},
                                                                         false, false)))
        pickup->Discard();
    m_weaponStyle = handle_str<3>();
}

uint32_t CActor::GetWeaponLoopFx() const
{
    return m_pCombatState ? m_pCombatState->m_uWeaponLoopFx : 0u;
}

void CActor::SetWeaponLoopFx(uint32_t templateId)
{
    if (m_pCombatState) m_pCombatState->m_uWeaponLoopFx = templateId;
}

// The weapon's interaction is its fight style: ignoring it keeps the taker's own style.
void CActor::PickUpWeapon(CActor* source, bool ignoreInteraction)
{
    if (!source || source == this || source->m_iCurrentWeapon == -1) return;
    // Empties the hands first. With the same weapon still held, EquipWeapon would return at once
    // and the new one would not be set up.
    if (m_iCurrentWeapon != -1) DropWeapon({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, false, false);
    StealWeapon(source, ignoreInteraction);
}

void CActor::AttachWeaponBoltOn(IModel* model, int32_t slot, float scale)
{
    CWeaponInfo* info = GetWeapons().GetWeapon(m_iCurrentWeapon);
    if (!info || !model || slot < 0 || slot >= kBoltOnSlots)
    {
        // This method takes over the model in every case, so one that cannot be hung is released
        // here rather than leaked.
        CSafePtr<IModel> owned = model;
        ReleaseModel(owned);
        return;
    }
    CBoltOn& bolt = BoltOnSlots()[slot];
    bolt.SetModel(model);
    // Hung again from where it is.
    bolt.DetachModel();
    const int32_t bone = slot == kAccessorySlot ? info->GetAccessoryBolt() : info->GetActorBolt();
    if (!bolt.AttachToBone(GetModel(), uint32_t(bone), nullptr))
    {
        bolt.Detach();
        return;
    }
    // A scale or a first row of 0 keeps the model's scale.
    Gap::Math::igMatrix44f matrix = ModelMatrixOf(model);
    const Gap::Math::igVec3f row = matrix.getRow(0);
    const float current = std::sqrt(row.x * row.x + row.y * row.y + row.z * row.z);
    // The test is written as "not greater than" so that a NaN is turned away too; infinity is
    // caught by the last part.
    if (!(scale > 0.0f) || !(current > 0.0f) || !std::isfinite(scale)) return;
    // The scale is a target, not a multiplier: a row of length 2 and a scale of 1.5 give 0.75,
    // which brings the row to 1.5. Only the upper three by three is multiplied, so the position
    // stays.
    const float factor = scale / current;
    for (int32_t r = 0; r < 3; ++r)
        for (int32_t c = 0; c < 3; ++c)
            matrix.m[r][c] *= factor;
    if (IModelTransform* transform = model->GetTransform()) transform->SetMatrix(matrix);
}

void CActor::SetGunMode(bool on)
{
    if (on)
    {
        // A refusal leaves both the node and the state untouched. Leaving the stance is not
        // subject to this test.
        if (!CanUseGunMode()) return;
        if (!IsGunMode()) ChangeNode(FindNode("crouchstart"), true, -1);
    }
    else if (IsGunMode())
        ChangeNode(FindNode("crouchend"), true, -1);
    // Written after the node changes, since the tests above need the stance as it was before the
    // call.
    SetState(kSGunMode, on);
}
