// The actor's bolt-on slots and multi-part skin: the side table the seven slots live in,
// the animated bolt-ons following the actor's motions, the weapon parts switched with the
// weapon, and what the victim-model bolt keeps on the holder.
#include "actors/Actor.h"
#include "actors/MultipartManager.h"
#include "actors/SlotSideTable.h"
#include "characters/CharacterRecord.h"
#include "combat/events/CombatNodeEvent.h"
#include "combat/events/StateEventClasses.h"
#include "entities/World.h"
#include "fx/FxManager.h"
#include "game/session/Game.h"
#include "render/ActorMotion.h"
#include "render/Model.h"

namespace
{
// One record per world slot, claimed by the actor whose handle it carries. An actor
// detaches its slots before it goes, so a record that changes hands is empty.
struct SActorBoltOnState
{
    // The handle of the claiming actor; 0 until a record is first claimed. The initialisers in
    // this struct hold only until then, since StateOf resets the fields by hand on later claims.
    uint32_t m_uOwner = 0;
    CBoltOn m_aSlots[CBoltOn::kSlots];
    float m_fBoltedReach = 0.0f;
    uint32_t m_uHeldWeaponEntity = 0;
    float m_fAttachAngle = 0.0f;
    bool m_bActorAsWeapon = false;
    bool m_bAttachedToEntity = false;
    bool m_bCharacterApplied = false;
};
// Indexed by the slot bits of an actor's handle. Being constinit, it is ready before any dynamic
// initialiser runs.
constinit CSlotSideTable<SActorBoltOnState, CWorld::kSlots> g_boltOnStates;

// Finds the actor's record and claims it if another handle owns it. The accessors below all come
// through here, so even a const getter can reset a record. The reference belongs to the world
// slot, not to the actor, and should not be kept beyond the actor's life.
SActorBoltOnState& StateOf(const CActor* actor)
{
    SActorBoltOnState& state = g_boltOnStates.At(actor->GetHandle() & CWorld::kIndexMask);
    // The whole handle is compared, because a later actor in the same slot shares the index bits
    // and would otherwise inherit the earlier one's values.
    if (state.m_uOwner != actor->GetHandle())
    {
        // The slots are emptied before the new owner is written. A field added to the record needs
        // its own reset in this block, or it carries over from the previous owner.
        CBoltOn::DetachAll(state.m_aSlots);
        state.m_uOwner = actor->GetHandle();
        state.m_fBoltedReach = 0.0f;
        state.m_uHeldWeaponEntity = 0;
        state.m_fAttachAngle = 0.0f;
        state.m_bActorAsWeapon = false;
        state.m_bAttachedToEntity = false;
        state.m_bCharacterApplied = false;
    }
    return state;
}
} // namespace

// Returns the first of CBoltOn::kSlots slots. The method can be const and still hand out writable
// slots because they live in the side table.
CBoltOn* CActor::BoltOnSlots() const
{
    return StateOf(this).m_aSlots;
}

bool CActor::IsActorAsWeapon() const
{
    return StateOf(this).m_bActorAsWeapon;
}

void CActor::SetActorAsWeapon(bool on)
{
    StateOf(this).m_bActorAsWeapon = on;
}

float CActor::GetBoltedReach() const
{
    return StateOf(this).m_fBoltedReach;
}

void CActor::SetBoltedReach(float reach)
{
    StateOf(this).m_fBoltedReach = reach;
}

uint32_t CActor::GetHeldWeaponEntity() const
{
    return StateOf(this).m_uHeldWeaponEntity;
}

void CActor::SetHeldWeaponEntity(uint32_t handle)
{
    StateOf(this).m_uHeldWeaponEntity = handle;
}

bool CActor::IsAttachedToEntity() const
{
    return StateOf(this).m_bAttachedToEntity;
}

void CActor::SetAttachedToEntity(bool on)
{
    StateOf(this).m_bAttachedToEntity = on;
}

float CActor::GetAttachAngle() const
{
    return StateOf(this).m_fAttachAngle;
}

void CActor::SetAttachAngle(float degrees)
{
    StateOf(this).m_fAttachAngle = degrees;
}

bool CActor::IsCharacterApplied() const
{
    return StateOf(this).m_bCharacterApplied;
}

// Only goes one way: the flag falls back to false when another handle claims the record.
void CActor::SetCharacterApplied()
{
    StateOf(this).m_bCharacterApplied = true;
}

bool CActor::AreEffectsAllowed() const
{
    return ActorFxEnabled(this);
}

void CActor::RefreshMultipartSkinHidden()
{
    GetMultipartManager().RefreshModel(m_uMultipartSet, GetModel(), false);
}

// Can be called repeatedly: the set is created once, while m_uMultipartSet is 0, and later calls
// only apply it to the model again. If creation yields 0, the next call tries again.
void CActor::DressMultipartSkin()
{
    if (!m_uMultipartSet && m_pRecord && m_pRecord->m_uMultipartHandle)
        m_uMultipartSet = GetMultipartManager().CreatePart(m_pRecord->m_uMultipartHandle, this);
    if (m_uMultipartSet) GetMultipartManager().ApplyToModel(m_uMultipartSet, GetModel(), false);
}

// Bolt-ons are matched to the actor's motion by animation name, not by id.
void CActor::PlayBoltOnAnims()
{
    CModelActor* model = GetModelActor();
    const Gap::Sg::igAnimation* current =
        model ? model->GetAnimationById(model->GetCurrentAnimId()) : nullptr;
    const char* name = current ? current->getName() : "";
    const float now = GetGameTime();
    CBoltOn* slots = BoltOnSlots();
    for (int32_t i = 0; i < CBoltOn::kSlots; ++i)
    {
        if (!slots[i].HasAnim()) continue;
        // A dead actor's bolt-on tries its own "death" animation first; when that call reports
        // false, it follows the actor's motion like the others.
        if (IsDead() && slots[i].PlayAnimByName("death", now, false, 1.0f)) continue;
        slots[i].PlayAnimByName(name, now, false, 1.0f);
    }
}

uint32_t CActor::PlayBoltedEffect(uint32_t templateId, uint32_t valueA, const char* name, int32_t bolt,
                                  const char* point, uint32_t secondEntity, int32_t secondBolt,
                                  const char* secondPoint, uint32_t level, uint32_t* handleOut, float scale)
{
    // Cleared before the early returns, so the caller reads 0 when nothing was played.
    if (handleOut) *handleOut = 0;
    if (!TestState(kSEventReady)) return 0;
    // A bolt the skeleton lacks shows nothing rather than an effect at the feet.
    if (IModel* model = GetModel())
        if ((bolt != -1 && !model->HasBone(bolt)) || (secondBolt != -1 && !model->HasBone(secondBolt))) return 0;
    // Without a bolt the effect sits at the actor's origin and points along its angles; with one,
    // the bone's position and direction replace these.
    SVec3 at = m_vOrigin;
    SVec3 towards = AnglesToDirection(m_vAngles);
    if (bolt != -1) GetBonePositionAndDirection(bolt, at, towards, false, false);
    const uint32_t self = m_uHandle;
    SFxPlayParams request;
    // The actor is passed as the attached entity only for a real bolt; with -1 the pointer is null
    // and the position alone places the effect.
    FillEffectRequest(request, templateId, valueA, name, &at, &towards, level, bolt >= 0 ? &self : nullptr, bolt,
                      point, 0.0f, scale);
    // A missing or stale second entity does not cancel the effect; it is sent with its first end
    // alone.
    if (secondEntity && IsEntityHandleValid(secondEntity))
    {
        // The bolt is the effect's first attachment and the far end its second.
        if (bolt >= 0)
        {
            request.m_uFirstEntity = self;
            request.m_uFirstBone = uint32_t(bolt);
            request.m_firstNode = MakeHandleStr3(point);
        }
        request.m_uSecondEntity = secondEntity;
        request.m_iSecondBone = secondBolt;
        request.m_secondNode = MakeHandleStr3(secondPoint);
    }
    return SendEffectRequest(request, handleOut);
}
