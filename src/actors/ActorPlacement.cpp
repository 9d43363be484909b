// The actor's placement, facing and motion: the "pitfall" facing snap, stopping, the move
// request with a facing, riding a carrier, effects at the actor or its bones, and the
// world positions of its model's attachment bones.
#include <cmath>

#include "actors/Actor.h"
#include "actors/ActorPathFollow.h"
#include "entities/ActionEntity.h"
#include "entities/World.h"
#include "game/session/Game.h"
#include "game/SharedConstants.h"
#include "gap/Math.h"
#include "render/AttachmentBones.h"
#include "render/Model.h"
#include "render/ModelComponents.h"

namespace
{
// The carrier an actor hangs on, by world slot and claimed by the actor's handle: the
// carrier's handle (0 for none) and the carrier's bone (-1: its model itself).
struct SCarrierLink
{
    // An owner of 0 marks an entry no actor has claimed yet.
    uint32_t m_uOwner = 0;
    uint32_t m_uCarrier = 0;
    int32_t m_iIndex = -1;
};
SCarrierLink g_aCarriers[CWorld::kSlots];

SCarrierLink& CarrierOf(const CActor& actor)
{
    SCarrierLink& link = g_aCarriers[actor.GetHandle() & CWorld::kIndexMask];
    // World slots are reused, so an entry may still hold the link of an earlier actor. Comparing
    // the full handle, not just its index bits, makes a new occupant start with no carrier instead
    // of inheriting one. The reset also happens on plain reads through the const getters.
    if (link.m_uOwner != actor.GetHandle())
    {
        link = SCarrierLink();
        link.m_uOwner = actor.GetHandle();
    }
    return link;
}

bool IsFinite3(const SVec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool IsPitfallMode()
{
    return GetGame()->GetSpecialModeName() == s_hPitfall.value();
}
} // namespace

void CActor::SetAngles(const SVec3& angles)
{
    SVec3 facing = angles;
    if (IsPitfallMode() && !TestFlag(2))
    {
        // In this mode actors face only along +y or -y.
        SVec3 d = AnglesToDirection(angles);
        const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        // Scaling does not change the sign of y, so it matters only when y is exactly 0 and the
        // direction is kept unsnapped. Otherwise y alone decides: (0.6, -0.8, 0) becomes (0, -1,
        // 0). The length test avoids dividing by zero.
        if (length > 0.0f) d = {d.x / length, d.y / length, d.z / length};
        if (d.y > 0.0f)
            d = {0.0f, 1.0f, 0.0f};
        else if (d.y < 0.0f)
            d = {0.0f, -1.0f, 0.0f};
        facing = DirectionToAngles(d);
    }
    CPhysicalEntity::SetAngles(facing);
}

void CActor::StopMotion()
{
    // With no spawn record and flag 2 clear, the vertical speed survives so that a stop in mid-air
    // does not halt a fall: (3, 1, -5) becomes (0, 0, -5). Other actors stop on all axes.
    const bool keepFall = GetSpawnRecord() == 0 && !TestFlag(2);
    SetVelocity({0.0f, 0.0f, keepFall ? GetVelocity().z : 0.0f});
    SetAngularVelocity({0.0f, 0.0f, 0.0f});
}

void CActor::MoveToFacing(const SVec3& position, const SVec3& angles, handle_str<3> anim, float radiusSq,
                          float faceTolerance)
{
    MoveTo(position, anim, radiusSq);
    // Written after MoveTo, so these values stand whatever MoveTo itself leaves in the path state.
    PathState().m_vAngles = angles;
    PathState().m_fFaceTolerance = faceTolerance;
}

bool CActor::AttachToCarrier(uint32_t carrier, int32_t index, const SVec3& offset, const SVec3& angles,
                             const char* nodeName, bool flag)
{
    // The link is recorded only once the model is attached; a failed attempt leaves the earlier
    // link as it was.
    if (!AttachModelToEntity(carrier, index, offset, angles, nodeName, flag)) return false;
    CarrierOf(*this).m_uCarrier = carrier;
    CarrierOf(*this).m_iIndex = index;
    return true;
}

void CActor::DetachFromCarrier()
{
    AttachModelToPlayfield();
    CarrierOf(*this).m_uCarrier = 0;
    CarrierOf(*this).m_iIndex = -1;
}

uint32_t CActor::GetCarrier() const
{
    // The handle comes back as recorded and may outlive its entity, so callers must check it
    // before use, as GetCarrierTransform does.
    return CarrierOf(*this).m_uCarrier;
}

int32_t CActor::GetCarrierIndex() const
{
    return CarrierOf(*this).m_iIndex;
}

uint32_t CActor::GetModelPoolId() const
{
    return uint32_t(GetGame()->ClassifyName(m_character.c_str()));
}

uint32_t CActor::PlayEffect(uint32_t templateId, uint32_t bone, const char* name, const SVec3* position,
                            const SVec3* direction, uint32_t valueB, uint32_t* handleOut, const uint32_t* owner,
                            int32_t ownerBone, const char* ownerName, float valueC, float scale)
{
    // An actor that is not ready plays nothing, and the caller's handle is zeroed so that it
    // cannot keep an old value.
    if (!TestState(kSEventReady))
    {
        if (handleOut) *handleOut = 0;
        return 0;
    }
    // A scale of -1 is a marker, not a size: it asks for the actor's own animation rate.
    if (scale == -1.0f) scale = GetAnimRate();
    SVec3 at = m_vOrigin;
    SVec3 towards = AnglesToDirection(m_vAngles);
    // Sources are applied from weakest to strongest: the actor's origin and facing, then the bone,
    // then an explicit position or direction. The result can be ignored because an actor out of
    // view yields origin and facing again, and a missing bone leaves both defaults untouched.
    if (int32_t(bone) != -1) GetBonePositionAndDirection(int32_t(bone), at, towards, false, false);
    if (position) at = *position;
    if (direction) towards = *direction;
    return CPhysicalEntity::PlayEffect(templateId, bone, name, &at, &towards, valueB, handleOut, owner, ownerBone,
                                       ownerName, valueC, scale);
}

bool CActor::GetCarrierTransform(Gap::Math::igMatrix44f& out, bool, bool) const
{
    const SCarrierLink& link = CarrierOf(*this);
    // False here means that there is no carrier to apply, and out is left unwritten. GetBoneMatrix
    // then keeps the uncarried result rather than failing.
    if (!(GetState3() & kS3ModelAttached) || link.m_uCarrier == 0 || !IsEntityHandleValid(link.m_uCarrier) ||
        !GetModel())
        return false;
    CGameEntity* carrier = static_cast<CGameEntity*>(AsGameEntity(GetEntity(link.m_uCarrier)));
    if (!carrier) return false;
    IModelTransform* carried = carrier->GetModel() ? carrier->GetModel()->GetTransform() : nullptr;
    if (link.m_iIndex != -1 && carried)
    {
        Gap::Math::igMatrix44f bone;
        // The node matrix is relative to the carrier's model, hence the product with the model's
        // matrix. An index of -1, a model without a transform or an unknown node falls through to
        // the carrier's whole model transform.
        if (carried->GetNodeWorldMatrix(GetBoneName(link.m_iIndex), bone))
        {
            Gap::Math::igMatrix44f::multiply(out, bone, ModelMatrixOf(carrier->GetModel()));
            return true;
        }
    }
    carrier->GetModelTransform(out);
    return true;
}

// The bone's world matrix: the model's bone transform carried by the model's matrix and,
// for an actor on a carrier, by the carrier's transform. False when the bone is missing.
bool CActor::GetBoneMatrix(int32_t bone, Gap::Math::igMatrix44f& out, bool flagA, bool flagB) const
{
    IModel* model = GetModel();
    Gap::Math::igMatrix44f local;
    if (!model || !model->GetBoneTransform(bone, local)) return false;
    Gap::Math::igMatrix44f::multiply(out, local, ModelMatrixOf(model));
    Gap::Math::igMatrix44f carrier;
    if (GetCarrierTransform(carrier, flagA, flagB)) Gap::Math::igMatrix44f::multiply(out, out, carrier);
    return true;
}

bool CActor::GetBonePosition(int32_t bone, SVec3& position, bool flagA, bool flagB) const
{
    // Out of view, the bones are not consulted and the origin stands in. A missing bone also
    // returns false but leaves position unwritten, so callers who ignore the result should preset
    // it.
    if (!TestFlag(kFlagInView))
    {
        position = m_vOrigin;
        return false;
    }
    Gap::Math::igMatrix44f m;
    if (!GetBoneMatrix(bone, m, flagA, flagB)) return false;
    const Gap::Math::igVec3f t = m.getTranslation();
    position = {t.x, t.y, t.z};
    return true;
}

bool CActor::GetBonePositionAlt(int32_t bone, SVec3& position, SVec3& angles, bool flagA, bool flagB) const
{
    if (!TestFlag(kFlagInView))
    {
        position = m_vOrigin;
        angles = m_vAngles;
        return false;
    }
    Gap::Math::igMatrix44f m;
    if (!GetBoneMatrix(bone, m, flagA, flagB)) return false;
    Gap::Math::igVec3f scale, euler, translation;
    m.decompose(scale, euler, translation);
    position = {translation.x, translation.y, translation.z};
    angles = {euler.x, euler.y, euler.z};
    // Position and angles are already written at this point; false warns that the decomposed
    // angles cannot be used.
    return IsFinite3(angles);
}

bool CActor::GetBonePositionAndDirection(int32_t bone, SVec3& position, SVec3& direction, bool flagA,
                                         bool flagB) const
{
    if (!TestFlag(kFlagInView))
    {
        position = m_vOrigin;
        direction = AnglesToDirection(m_vAngles);
        return false;
    }
    Gap::Math::igMatrix44f m;
    if (!GetBoneMatrix(bone, m, flagA, flagB)) return false;
    const Gap::Math::igVec3f t = m.getTranslation();
    position = {t.x, t.y, t.z};
    const Gap::Math::igVec3f axis = m.getRow(0);
    const float length = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    // Row 0 is the bone's x axis, and dividing by its length removes any scale: (0, 2, 0) gives
    // (0, 1, 0). A zero-length axis gives NaN, which the finite test turns into false.
    direction = {axis.x / length, axis.y / length, axis.z / length};
    return IsFinite3(direction);
}
