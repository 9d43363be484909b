// The effect primitive base: render resources through the caches, timing, size and colour,
// and the attachment to an owner entity with its following.
#include "fx/FxPrimitiveBase.h"

#include <cmath>
#include <cstring>

#include "actors/Actor.h"
#include "actors/BoltOn.h"
#include "core/data/CacheHandles.h"
#include "entities/Entity.h"
#include "entities/GameEntity.h"
#include "entities/World.h"
#include "render/Model.h"
#include "render/ModelComponents.h"
#include "render/ResourceCaches.h"
#include "render/TextureCache.h"
#include "render/scenelib/BoneQueries.h"

namespace
{
// The texture the cache gives for the name (its default when the load fails); the slot is
// left alone for a name that is empty once its group prefix is removed.
void TakeTexture(ITexture*& slot, const char* name)
{
    // A null or empty name keeps the texture already in the slot.
    if (!name || !name[0]) return;
    char full[kPoolKeyBufferSize];
    const size_t length = strnlen(name, sizeof(full) - 1);
    // Names longer than the buffer are cut to its size less one; memcpy adds no terminator, so the
    // next line writes it.
    std::memcpy(full, name, length);
    full[length] = 0;
    char bare[kPoolKeyBufferSize];
    // The stripped name serves just as the test for emptiness; the cache is asked with the full
    // name, prefix included.
    if (!StripPoolPrefix(full, bare, int32_t(sizeof(bare)))) return;
    ITexture* texture = nullptr;
    slot = GetTextureCache().GetTexture(texture, full);
}

// The translation of the position with the rotation of the angles.
void FromPose(Gap::Math::igMatrix44f& out, const SVec3& position, const SVec3& angles)
{
    out.makeEulerRotation(angles.x, angles.y, angles.z);
    out.setTranslation({position.x, position.y, position.z});
}

void FromOrigin(Gap::Math::igMatrix44f& out, const CEntity& entity)
{
    FromPose(out, entity.GetOrigin(), entity.GetAngles());
}

void FromCentre(Gap::Math::igMatrix44f& out, const CEntity& entity)
{
    SVec3 centre;
    entity.GetCenter(centre);
    FromPose(out, centre, entity.GetAngles());
}

// The model's world matrix: its transform component's at time 0, the identity without one.
Gap::Math::igMatrix44f WorldOf(IModel* model)
{
    return ModelMatrixOf(model);
}

// The named node's matrix in the model's own space; false when the model has no such node.
bool NodeMatrixOf(IModel* model, const char* name, Gap::Math::igMatrix44f& out)
{
    const IModelTransform* transform = model ? model->GetTransform() : nullptr;
    return transform && transform->GetNodeLocalMatrix(name, out);
}

// The matrix's three axis rows, each normalised when long enough, as a rotation.
Gap::Math::igMatrix44f AxesOf(const Gap::Math::igMatrix44f& m)
{
    Gap::Math::igMatrix44f axes;
    axes.makeIdentity();
    for (int row = 0; row < 3; ++row)
    {
        const Gap::Math::igVec3f v = m.getRow(row);
        const float squared = v.x * v.x + v.y * v.y + v.z * v.z;
        // Rows of length 0.01 or less are kept as they are, which avoids dividing by nearly zero.
        // A row (0, 0, 2) has squared length 4 and scale 0.5, giving (0, 0, 1), so a scaled owner
        // does not put its scale into the orientation.
        const float scale = squared > 0.0001f ? 1.0f / std::sqrt(squared) : 1.0f;
        axes.m[row][0] = v.x * scale;
        axes.m[row][1] = v.y * scale;
        axes.m[row][2] = v.z * scale;
    }
    return axes;
}
} // namespace

void CFxPrimitiveBase::SetTexture(const char* name)
{
    TakeTexture(m_pTexture, name);
}

void CFxPrimitiveBase::SetShaderTexture(int32_t index, const char* name)
{
    // An index outside the six slots is ignored.
    if (index >= 0 && index < kShaderTextures) TakeTexture(m_apShaderTextures[index], name);
}

void CFxPrimitiveBase::SetShader(const char* name)
{
    // A null or empty name, or one starting with '*', leaves the current shader id in place.
    if (!name || !name[0] || name[0] == '*') return;
    // The id, generation-checked, rather than the pointer: a released shader's id goes stale.
    m_uShader = GetShaderCache().GetId(GetShaderCache().Load(name, nullptr, 3));
}

void CFxPrimitiveBase::SetAttachModes(bool ownerScale, bool ownerColour, bool ownerTimeScale)
{
    // Changes one bit and keeps the rest of the word. SetPrimitiveFlags2 replaces the whole word,
    // so calling it afterwards would lose these modes.
    const auto set = [this](uint32_t bit, bool on) { m_uFlags2 = on ? m_uFlags2 | bit : m_uFlags2 & ~bit; };
    set(kFxFlag2OwnerScale, ownerScale);
    set(kFxFlag2OwnerColourB, ownerColour);
    set(kFxFlag2OwnerTimeScale, ownerTimeScale);
}

void CFxPrimitiveBase::SetSize(const SFxCurve& curve, float scale)
{
    m_size = curve;
    // The flag is read here and not later, so it must be set before the size. The three
    // coefficients are scaled while min and max stay as given: a constant curve of 5 at scale 2
    // gives 10, still clamped to the unscaled range.
    if (m_uFlags2 & kFxFlag2ScaleSize)
    {
        m_size.a *= scale;
        m_size.b *= scale;
        m_size.c *= scale;
    }
}

float CFxPrimitiveBase::ScaledByOwner(float size) const
{
    // The owner is looked up by handle on each call, as it may be gone by now; the size then
    // passes through unchanged.
    if (IsEntityHandleValid(m_uAttachEntity))
        if (const CEntity* owner = GetEntity(m_uAttachEntity)) size *= owner->GetScale();
    return size;
}

bool CFxPrimitiveBase::OwnerColour(float (&out)[4]) const
{
    const CEntity* owner = IsEntityHandleValid(m_uAttachEntity) ? GetEntity(m_uAttachEntity) : nullptr;
    // On failure out is untouched, and GetColor falls back to the curves. The fourth channel is
    // never written here, since alpha comes from its own curve.
    if (!owner) return false;
    float rgb[3];
    owner->GetColor(rgb);
    out[0] = rgb[0];
    out[1] = rgb[1];
    out[2] = rgb[2];
    return true;
}

void CFxPrimitiveBase::SetTiming(float start, float life)
{
    m_fStartTime = start;
    // Life is stored in unscaled clock time: a life of 2 at time scale 0.5 is kept as 4. The scale
    // and flags must therefore be set before the timing, because SetTimeScale does not revise a
    // stored life.
    m_fLife = !(m_uFlags2 & kFxFlag2NoTimeScale) && double(m_fTimeScale) > 1e-7 ? life / m_fTimeScale : life;
}

void CFxPrimitiveBase::SetTimeScale(float scale)
{
    // A scale of zero, below zero or too small to divide by becomes 1.
    m_fTimeScale = (m_uFlags2 & kFxFlag2NoTimeScale) || double(scale) <= 1e-7 ? 1.0f : scale;
}

void CFxPrimitiveBase::ScaleTimeStep(float& dt)
{
    if (m_uFlags2 & kFxFlag2NoTimeScale) return;
    if ((m_uFlags2 & kFxFlag2OwnerTimeScale) && IsEntityHandleValid(m_uAttachEntity))
        if (const CEntity* owner = GetEntity(m_uAttachEntity))
        {
            const float scale = owner->GetAnimTimeScale();
            // When the owner's scale changes, life is first brought back to its unscaled length
            // and then divided by the new scale. A life of 2 at scale 1 becomes 4 at scale 0.5,
            // and a dt of 0.1 becomes 0.05.
            if (scale != m_fTimeScale)
            {
                m_fLife *= m_fTimeScale;
                if (double(scale) > 1e-7) m_fLife /= scale;
                m_fTimeScale = scale;
            }
        }
    dt *= m_fTimeScale;
}

void CFxPrimitiveBase::SetAttachment(uint32_t entity, int32_t bone, float now, handle_str<3> node)
{
    m_uAttachEntity = entity;
    m_iAttachBone = bone;
    m_attachNode = node;
    Gap::Math::igMatrix44f m;
    m.makeIdentity();
    // Records the starting pose from which FollowAttachment measures its first movement, and lets
    // the lookup settle the node name. If no matrix can be had, the last position and orientation
    // keep their previous values.
    if (!GetAttachMatrix(m, now, true)) return;
    const Gap::Math::igVec3f t = m.getTranslation();
    m_vAttachLastPosition = {t.x, t.y, t.z};
    m_attachLastOrientation.setFromMatrix(AxesOf(m));
}

void CFxPrimitiveBase::GetAttachState(SVec3& position, SVec3& direction) const
{
    // Answers from the pose stored by the last attach or follow, without asking the owner again.
    position = m_vAttachLastPosition;
    const Gap::Math::igVec3f angles = m_attachLastOrientation.getEulerAngles();
    direction = AnglesToDirection({angles.x, angles.y, angles.z});
}

// Finds the owner's pose by trying, in order, its own position, a node of a model without an
// actor, the centre when no bone is given, a bolt-on on the bone, the bone itself and, without a
// model, the bare entity. With setDefaultName it may also change the stored node name, which
// SetAttachment wants once and FollowAttachment does not.
bool CFxPrimitiveBase::GetAttachMatrix(Gap::Math::igMatrix44f& out, float, bool setDefaultName)
{
    const CEntity* entity = IsEntityHandleValid(m_uAttachEntity) ? GetEntity(m_uAttachEntity) : nullptr;
    CSafePtr<IModel>* slot = m_uAttachEntity ? GetEntityModelRef(m_uAttachEntity) : nullptr;
    IModel* model = slot ? slot->Get() : nullptr;
    if (model && (m_uFlags & kFxFlagOwnPosition))
    {
        if (entity)
            FromOrigin(out, *entity);
        else
            out = WorldOf(model);
        return true;
    }
    if (model && !model->GetActor())
    {
        // An unnamed attachment tries the node "fx". If the model lacks the node, the name is
        // cleared below, so later follows go straight to the centre.
        if (setDefaultName && m_attachNode.empty()) m_attachNode = handle_str<3>("fx");
        Gap::Math::igMatrix44f node;
        if (!m_attachNode.empty() && NodeMatrixOf(model, m_attachNode.c_str(), node))
        {
            // Node first, then world: the product takes node space through the model's space into
            // the world.
            Gap::Math::igMatrix44f::multiply(out, node, WorldOf(model));
            return true;
        }
        if (!entity) return false;
        if (setDefaultName) m_attachNode = handle_str<3>();
        FromCentre(out, *entity);
        return true;
    }
    if (model && m_iAttachBone < 0)
    {
        if (!entity) return false;
        FromCentre(out, *entity);
        return true;
    }
    if (model)
    {
        const uint32_t bone = uint32_t(m_iAttachBone);
        const CActor* actor = GetActor(m_uAttachEntity);
        // A bolt-on is considered just when a node name is given, since the node is looked for in
        // the bolt-on's model.
        IModel* boltOn = !m_attachNode.empty() && actor
                             ? CBoltOn::FindSlot(actor->BoltOnSlots(), bone).GetModel()
                             : nullptr;
        if (boltOn)
        {
            // Builds the chain from the outside in: the bone, then the bolt-on's matrix in front
            // of it, then the node's in front of that. An unresolved bone is replaced by the
            // model's world matrix.
            if (!GetBoneMatrixById(*slot, bone, out, 0, 1)) out = WorldOf(model);
            const bool placed = boltOn->GetTransform() != nullptr;
            if (placed) Gap::Math::igMatrix44f::multiply(out, WorldOf(boltOn), out);
            Gap::Math::igMatrix44f node;
            if (NodeMatrixOf(boltOn, m_attachNode.c_str(), node))
            {
                Gap::Math::igMatrix44f::multiply(out, node, out);
                return true;
            }
            if (setDefaultName) m_attachNode = handle_str<3>();
            // Without the node, a bolt-on that has a transform still gives a usable pose; one
            // without falls through to the plain bone.
            if (placed) return true;
        }
        if (GetBoneMatrixById(*slot, bone, out, 0, 1)) return true;
        if (entity)
            FromCentre(out, *entity);
        else
            out = WorldOf(model);
        return true;
    }
    if (m_uFlags & (kFxFlagFollowEntity | kFxFlagNoFollow))
    {
        if (!entity) return false;
        if (m_uFlags & kFxFlagOwnPosition)
            FromOrigin(out, *entity);
        else
            FromCentre(out, *entity);
        return true;
    }
    // The camera kind without a model follows nothing.
    return false;
}

bool CFxPrimitiveBase::FollowAttachment(float t, SVec3& movement, Gap::Math::igMatrix44f& turn, float now)
{
    // The no-follow flag wins over both flags that turn following on.
    if ((m_uFlags & kFxFlagNoFollow) || !(m_uFlags & (kFxFlagCameraAttach | kFxFlagFollowEntity)))
        return false;
    Gap::Math::igMatrix44f m;
    m.makeIdentity();
    // Returning before the stored pose changes means that the next successful follow covers the
    // whole gap.
    if (!GetAttachMatrix(m, now, false)) return false;
    const Gap::Math::igVec3f p = m.getTranslation();
    Gap::Math::igMatrix44f previous, inverse;
    m_attachLastOrientation.getMatrix(previous);
    if (!previous.invert(inverse)) inverse.makeIdentity();
    const Gap::Math::igMatrix44f axes = AxesOf(m);
    // The turn is relative, the inverse of the old orientation times the new one, so it can be
    // applied directly to vectors already in the world.
    Gap::Math::igMatrix44f::multiply(turn, inverse, axes);
    SVec3 at = {p.x, p.y, p.z};
    // Height is held by reusing the last z, which makes the vertical movement zero and stores the
    // same z again.
    if (m_uFlags & kFxFlagKeepHeight) at.z = m_vAttachLastPosition.z;
    movement = {at.x - m_vAttachLastPosition.x, at.y - m_vAttachLastPosition.y,
                at.z - m_vAttachLastPosition.z};
    if (m_uFlags & kFxFlagFadeFollow)
    {
        // Following weakens as t grows: at t = 0.25 three quarters of the movement is passed on,
        // at 1 or more none. The turn is not weakened.
        const float share = FxClamp01(1.0f - t);
        movement = {movement.x * share, movement.y * share, movement.z * share};
    }
    // The owner's full position is stored even when the movement was faded, so the withheld part
    // is not made up on the next call.
    m_vAttachLastPosition = at;
    m_attachLastOrientation.setFromMatrix(axes);
    return true;
}

uint32_t PackColorABGR(const float (&rgba)[4])
{
    return PackColorABGRInline(rgba);
}
