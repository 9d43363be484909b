// The game entity's model: loading and giving it back, where it is drawn (the model
// position and angles that catch up with the origin and angles), its matrix with the
// spin, attaching it to another entity's model, and the model's own animation.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "core/Random.h"
#include "core/data/CacheHandles.h"
#include "collision/Query.h"
#include "entities/GameEntity.h"
#include "game/session/Game.h"
#include "render/Model.h"
#include "render/ModelIGB.h"
#include "render/ModelComponents.h"
#include "render/RigidAnim.h"

namespace
{
// Loads an entity's model and keeps what is drawn in step with where the entity is. The model has
// a position and angles of its own: SetOrigin and TurnModelTo change the entity at once and leave
// the rest to a repeating EMoveModel event, while Teleport, SetOriginNow and SetAnglesNow set both
// sides together. These changes end in PushModelTransform, which builds the matrix and hands it to
// the model unless the model hangs on another entity's. The animation methods drive the controller
// of the loaded model and keep their running and reverse bits in m_uState1.
CEvent<CGameEntity, EMoveModel> g_moveModelEvent;

// Squared, so its thresholds are squares too: 0.01 for angles stands for a difference of 0.1.
float DistanceSquared(const SVec3& a, const SVec3& b)
{
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return x * x + y * y + z * z;
}

Gap::Math::igVec3f ToIg(const SVec3& v)
{
    return {v.x, v.y, v.z};
}

Gap::Math::igMatrix44f Scaling(float s)
{
    Gap::Math::igMatrix44f m;
    m.makeIdentity();
    m.m[0][0] = m.m[1][1] = m.m[2][2] = s;
    return m;
}

Gap::Math::igMatrix44f Translation(const SVec3& t)
{
    Gap::Math::igMatrix44f m;
    m.makeTranslation(ToIg(t));
    return m;
}

// Rotation by the angle about a unit axis, for row vectors (p M).
Gap::Math::igMatrix44f AxisRotation(const SVec3& axis, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
    const float x = axis.x, y = axis.y, z = axis.z;
    Gap::Math::igMatrix44f m;
    m.makeIdentity();
    // With the axis (0, 0, 1) and a quarter turn, c is 0 and s is 1, so the first row becomes (0,
    // 1, 0): x turns to y.
    m.m[0][0] = t * x * x + c;
    m.m[0][1] = t * x * y + s * z;
    m.m[0][2] = t * x * z - s * y;
    m.m[1][0] = t * x * y - s * z;
    m.m[1][1] = t * y * y + c;
    m.m[1][2] = t * y * z + s * x;
    m.m[2][0] = t * x * z + s * y;
    m.m[2][1] = t * y * z - s * x;
    m.m[2][2] = t * z * z + c;
    return m;
}

SVec3 Plus(const SVec3& a, const SVec3& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

// A point goes through first and then second, so a nested chain is applied from the inside out.
Gap::Math::igMatrix44f Then(const Gap::Math::igMatrix44f& first, const Gap::Math::igMatrix44f& second)
{
    Gap::Math::igMatrix44f out;
    Gap::Math::igMatrix44f::multiply(out, first, second);
    return out;
}
} // namespace

// The prefix test ignores case: "sword" becomes "models/sword", "Models/sword" stays as it is, and
// null gives just "models/". A result over 255 characters is cut.
void BuildModelPath(const char* name, char (&out)[256])
{
    if (!name) name = "";
    const bool prefixed = strncasecmp(name, "models/", 7) == 0;
    std::snprintf(out, sizeof(out), "%s%s", prefixed ? "" : "models/", name);
}

// An instance alone does not count: until it is also placed and its IGB is loaded,
// PushModelTransform passes it over.
bool CGameEntity::HasModel() const
{
    return m_pModel && m_pModel->IsPlaced() && GetLoadedIGB(m_pModel);
}

// The skin is loaded before the placing, because the local box, the bound and the hull mask come
// from the loaded data. The former instance has been given back by then, so a skin that fails to
// load does not bring it back.
bool CGameEntity::LoadModel(const char* name, uint32_t pool)
{
    char path[256];
    BuildModelPath(name, path);
    if (!CanCreateModel(GetRigidModelPolicy())) return false;
    CSafePtr<IModel> model;
    CreateModel(model, GetRigidModelPolicy());
    if (!model) return false;
    SetModelInstance(model);
    if (!ApplySkin(path, pool))
    {
        ReleaseModelInstance();
        return false;
    }
    SetOrigin(m_vOrigin);
    Gap::Math::igMatrix44f matrix;
    // Set directly, since PushModelTransform would return early for a model that is not placed or
    // is attached.
    GetModelMatrix(matrix);
    IModelTransform* transform = m_pModel->GetTransform();
    if (transform) transform->SetMatrix(matrix);
    SVec3 lo, hi;
    m_pModel->GetBounds(lo, hi);
    if (transform) transform->SetBound(lo, hi);
    RefreshVisibleFlag();
    uint32_t mask = 0;
    if (!GetModelHullMask(m_pModel, mask))
    {
        SetFlag(kFlagNoCollide, true);
        MoveAttached();
    }
    // Zero means not set yet. Half extents of 20 by 12 give 30; a distance already set, perhaps by
    // SetLocalBox during ApplySkin, is kept.
    if (m_fActDistance == 0.0f)
    {
        SVec3 half;
        GetHalfExtents(half);
        m_fActDistance = 1.5f * (half.x > half.y ? half.x : half.y);
    }
    return true;
}

// Loads the file under a key of pool and name, with kOwnPool standing for the entity's own pool,
// and takes the local box from the model's hull. A failed load leaves box and flags untouched.
bool CGameEntity::ApplySkin(const char* name, uint32_t pool)
{
    if (!m_pModel || !m_pModel->HasSceneComponent() || !name) return false;
    if (pool == kOwnPool) pool = GetPoolId();
    char key[kPoolKeyBufferSize];
    FormatPoolKey(pool, name, key);
    if (!m_pModel->GetIGB()->Load(key, 0, true)) return false;
    SVec3 lo, hi;
    m_pModel->GetHullBounds(lo, hi);
    // Coinciding corners mean a hull without volume. A name containing "invisible" then gets a box
    // 2 wide on each axis around the origin, so that it still has an extent.
    const bool empty = lo.x == hi.x && lo.y == hi.y && lo.z == hi.z;
    if (empty && std::strstr(name, "invisible"))
        SetLocalBox({-1.0f, -1.0f, -1.0f}, {1.0f, 1.0f, 1.0f});
    else
        SetLocalBox(lo, hi);
    uint32_t mask = 0;
    if (GetModelHullMask(m_pModel, mask) && (mask & 4u)) SetFlag(kFlagStopTeleport, true);
    return true;
}

// Passing the instance already held must not release it, as the same pointer is stored again right
// after.
void CGameEntity::SetModelInstance(IModel* model)
{
    if (m_pModel && m_pModel != model) ReleaseModel(m_pModel);
    m_pModel = model;
}

void CGameEntity::ReleaseModelInstance()
{
    if (!m_pModel) return;
    if (m_pModel->IsPlaced()) RemoveModelFromMainPlayfield(m_pModel);
    ReleaseModel(m_pModel);
}

// Mixes the entity's own angles with the model's drawn position and leaves out spin, tilt and
// shake, unlike GetModelMatrix.
void CGameEntity::GetModelTransform(Gap::Math::igMatrix44f& out) const
{
    Gap::Math::igMatrix44f rotation;
    rotation.makeEulerRotation(m_vAngles.x, m_vAngles.y, m_vAngles.z);
    out = Then(Then(Scaling(m_fScale), rotation), Translation(m_vModelPosition));
}

void CGameEntity::GetModelMatrix(Gap::Math::igMatrix44f& out) const
{
    // No spin has been started. The scale is uniform, so it may come before or after the rotation
    // with the same result.
    if (!(m_fSpinStart > 0.0f))
    {
        Gap::Math::igMatrix44f rotation;
        rotation.makeEulerRotation(m_vModelAngles.x, m_vModelAngles.y, m_vModelAngles.z);
        out = Then(Then(rotation, Scaling(m_fScale)), Translation(Plus(m_vModelPosition, GetShakeOffset())));
        return;
    }
    const float now = GetGameTime();
    // Time stands still once the spin has ended: started at 10 and ended at 12, t stays 2 from
    // then on. A negative end means none is set, and the current time counts.
    const float t = (m_fSpinEnd >= 0.0f && m_fSpinEnd <= now ? m_fSpinEnd : now) - m_fSpinStart;
    SVec3 pivot = m_vModelPosition;
    const float upDot = m_vSpinAxis.z;
    if ((GetSupport() || TestFlag(kFlagNoGravity)) && std::fabs(upDot) < 0.1f)
    {
        // The angle t * speed is turned into quarter turns. At angle 0 the sum is 1.57, its floor
        // 1 is odd and the pivot stays; a quarter turn gives 2.57, floor 2, and the pivot drops. A
        // box 40 high and 10 deep in y then sinks by 20 - 5 = 15, so that it lies on the ground
        // instead of hovering on its side.
        const double turns = static_cast<double>(t) * m_fSpinSpeed * 2.0 / kPi + kPi / 2.0;
        if (static_cast<int64_t>(std::floor(turns)) % 2 == 0)
            pivot.z -= (m_localBox.m_vMax.z - m_localBox.m_vMin.z) * 0.5f -
                       (m_localBox.m_vMax.y - m_localBox.m_vMin.y) * 0.5f;
    }
    const SVec3 centre = {(m_localBox.m_vMin.x + m_localBox.m_vMax.x) * 0.5f,
                          (m_localBox.m_vMin.y + m_localBox.m_vMax.y) * 0.5f,
                          (m_localBox.m_vMin.z + m_localBox.m_vMax.z) * 0.5f};
    // Moving the box centre to zero and back makes the model spin about its middle. The tilt that
    // follows turns about the model's origin, and the scale comes last before the placing because
    // the centre is in unscaled units.
    Gap::Math::igMatrix44f m = Translation({-centre.x, -centre.y, -centre.z});
    m = Then(m, AxisRotation(m_vSpinAxis, -t * m_fSpinSpeed));
    m = Then(m, Translation(centre));
    m = Then(m, AxisRotation(m_vTiltAxis, m_fTiltAngle));
    m = Then(m, Scaling(m_fScale));
    out = Then(m, Translation(Plus(pivot, GetShakeOffset())));
}

// An attached model got its matrix from the carrier in AttachModelToEntity; the entity's own
// placement would overwrite it.
void CGameEntity::PushModelTransform()
{
    if (!HasModel() || (m_uState3 & kS3ModelAttached)) return;
    Gap::Math::igMatrix44f matrix;
    GetModelMatrix(matrix);
    IModelTransform* transform = m_pModel->GetTransform();
    if (transform) transform->SetMatrix(matrix);
    SVec3 lo, hi;
    m_pModel->GetBounds(lo, hi);
    if (transform) transform->SetBound(lo, hi);
}

// The kill height comes first and may change the position, or kill or remove the entity, so a
// caller can't count on ending up at the requested point.
void CGameEntity::SetOrigin(const SVec3& requested)
{
    SVec3 origin = requested;
    if (!(m_uState3 & kS3NoKillZ)) ApplyKillHeight(origin);
    CActionEntity::SetOrigin(origin);
    // A wide gap makes the model jump. Otherwise half of it is closed here and the event closes
    // the rest: a gap of 8 is drawn at 4, then 2, 1 and 0.5, where the catching up stops.
    if (DistanceSquared(m_vModelPosition, m_vOrigin) > kCatchUpJumpSquared)
        m_vModelPosition = m_vOrigin;
    else
    {
        BlendStoredPosition(false);
        ScheduleModelCatchUp(0.0f);
    }
    PushModelTransform();
    UpdateFxPositions();
}

// Small turns are taken over at once and larger ones at the next event. CommitOrigin is left to
// the caller, as SetAngles does it.
void CGameEntity::TurnModelTo(const SVec3& angles)
{
    m_vAngles = angles;
    if (DistanceSquared(m_vAngles, m_vModelAngles) >= 0.01f)
        ScheduleModelCatchUp(0.0f);
    else
        m_vModelAngles = m_vAngles;
    PushModelTransform();
}

void CGameEntity::SetAngles(const SVec3& angles)
{
    TurnModelTo(angles);
    CommitOrigin();
}

// Tells whether an event is pending afterwards. The bit keeps a second one from being queued, and
// spinning or shaking keeps the event going even when the model is in place, because the matrix
// changes with time.
bool CGameEntity::ScheduleModelCatchUp(float delay)
{
    const bool spinning = m_fSpinStart >= 0.0f && (m_fSpinEnd == -1.0f || GetGameTime() < m_fSpinEnd);
    if (DistanceSquared(m_vModelPosition, m_vOrigin) < 1.0f &&
        DistanceSquared(m_vModelAngles, m_vAngles) < 0.01f && !spinning && !IsShaking())
        return false;
    if (m_uState1 & kS1CatchUpScheduled) return true;
    if (!ScheduleEvent(&g_moveModelEvent, delay)) return false;
    m_uState1 |= kS1CatchUpScheduled;
    return true;
}

void CGameEntity::OnEvent(const EMoveModel&)
{
    // Cleared before scheduling again, or ScheduleModelCatchUp would take this finished event for
    // a pending one and the model would stop short.
    m_uState1 = static_cast<uint8_t>(m_uState1 & ~kS1CatchUpScheduled);
    BlendStoredPosition(true);
    PushModelTransform();
    ScheduleModelCatchUp(0.0f);
}

void CGameEntity::BlendStoredPosition(bool withAngles)
{
    m_vModelPosition = {(m_vModelPosition.x + m_vOrigin.x) * 0.5f, (m_vModelPosition.y + m_vOrigin.y) * 0.5f,
                        (m_vModelPosition.z + m_vOrigin.z) * 0.5f};
    // Angles are copied whole, not halved like the position.
    if (withAngles) m_vModelAngles = m_vAngles;
}

// Goes straight to the base class, so there is neither a kill height check nor a gliding model.
void CGameEntity::SetOriginNow(const SVec3& position)
{
    CEntity::SetOrigin(position);
    m_vModelPosition = position;
    PushModelTransform();
    UpdateFxPositions();
}

void CGameEntity::Teleport(const SVec3& position, const SVec3& angles)
{
    // Set before the position, so that the one push in SetOriginNow already carries the new
    // angles.
    m_vAngles = m_vModelAngles = angles;
    SetOriginNow(position);
}

void CGameEntity::SetOrientation(const SVec3& angles)
{
    SetAnglesNow(angles);
    CommitOrigin();
}

void CGameEntity::SetAnglesNow(const SVec3& angles)
{
    m_vAngles = m_vModelAngles = angles;
    PushModelTransform();
}

bool CGameEntity::AttachModelToEntity(uint32_t entity, int32_t bone, const SVec3& offset, const SVec3& angles,
                                      const char* nodeName, bool)
{
    if (!entity || !IsEntityHandleValid(entity) || !m_pModel) return false;
    // A model hangs on one carrier at a time, so an earlier attachment is undone first.
    if (m_uState3 & kS3ModelAttached) AttachModelToPlayfield();
    CGameEntity* other = GetGameEntity(entity);
    if (!other || !other->m_pModel) return false;
    IEntityFactory* actor = FindRegisteredFactory("actor");
    if (actor && IsEntityOfClass(other, *actor) && !other->m_pModel->AttachToBone(bone, m_pModel, nodeName))
        return false;
    m_uState3 |= kS3ModelAttached;
    // The carrier's matrix brings its own scale along, which the ratio takes out: scale 1 on a
    // carrier of 2 gives 0.5, and 0.5 * 2 is 1 again.
    const float ratio = other->m_fScale > 0.0f ? m_fScale / other->m_fScale : 1.0f;
    Gap::Math::igMatrix44f m = Then(Scaling(ratio), ModelMatrixOf(other->m_pModel));
    const Gap::Math::igVec3f t = m.getTranslation();
    if (angles.x != 0.0f || angles.y != 0.0f || angles.z != 0.0f)
    {
        Gap::Math::igMatrix44f rotation;
        rotation.makeEulerRotation(angles.x, angles.y, angles.z);
        m = Then(rotation, m);
    }
    // The offset is added to the finished translation, so neither the angles nor the carrier's
    // matrix turn or scale it.
    m.setTranslation({t.x + offset.x, t.y + offset.y, t.z + offset.z});
    if (IModelTransform* transform = m_pModel->GetTransform()) transform->SetMatrix(m);
    return true;
}

void CGameEntity::AttachModelToPlayfield()
{
    if (!m_pModel) return;
    m_pModel->Detach();
    AddModelToMainPlayfield(m_pModel);
    Gap::Math::igMatrix44f matrix;
    GetModelMatrix(matrix);
    // PushModelTransform would refuse here, as the attached bit is still set until the next line.
    if (IModelTransform* transform = m_pModel->GetTransform()) transform->SetMatrix(matrix);
    m_uState3 = static_cast<uint8_t>(m_uState3 & ~kS3ModelAttached);
}

// The node is read at the current game time, so an animated marker is found where it is now. With
// world set, the drawn placement is applied, spin and shake included.
bool CGameEntity::FindModelMarker(const char* name, Gap::Math::igMatrix44f& out, bool world) const
{
    IModelIGB* igb = m_pModel ? GetLoadedIGB(m_pModel) : nullptr;
    if (!igb || !name) return false;
    Gap::Math::igMatrix44f local;
    if (!igb->GetNodeMatrix(name, GetGameTime(), local)) return false;
    if (!world)
    {
        out = local;
        return true;
    }
    Gap::Math::igMatrix44f placed;
    GetModelMatrix(placed);
    Gap::Math::igMatrix44f::multiply(out, local, placed);
    return true;
}

// Without a marker the model is attached to the carrier at the index. With one, the entity is
// teleported there once and does not follow the carrier afterwards.
bool CGameEntity::ComputeAttachPoint(uint32_t other, int32_t index, const char* marker)
{
    CGameEntity* carrier = other != m_uHandle ? GetGameEntity(other) : nullptr;
    if (!carrier || !carrier->m_pModel) return false;
    if (!marker || !marker[0])
        return index >= 0 &&
               AttachModelToEntity(other, index, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, nullptr, false);
    Gap::Math::igMatrix44f at;
    if (!carrier->FindModelMarker(marker, at, true)) return false;
    const Gap::Math::igVec3f t = at.getTranslation();
    Teleport({t.x, t.y, t.z}, m_vAngles);
    // After Teleport, whose push would replace it. The model takes the marker's whole matrix,
    // while the entity keeps its angles.
    if (IModelTransform* transform = m_pModel ? m_pModel->GetTransform() : nullptr) transform->SetMatrix(at);
    return true;
}

// Tells that there is an animation with a length, running or not; the methods below use it as
// their guard before reaching for the controller.
bool CGameEntity::IsAnimating() const
{
    IModelIGB* igb = m_pModel ? GetLoadedIGB(m_pModel) : nullptr;
    const IRigidAnimCtrl* anim = igb ? igb->GetAnimCtrl() : nullptr;
    return anim && anim->GetDuration() != 0.0f;
}

void CGameEntity::ApplyAnimState()
{
    IRigidAnimCtrl* anim = IsAnimating() ? m_pModel->GetIGB()->GetAnimCtrl() : nullptr;
    if (!anim) return;
    const float duration = anim->GetDuration();
    // A negative start time asks for a random one: from -1 up any moment of the animation, below
    // -1 a whole number plus a half. The result is stored, so a later call does not draw again.
    if (m_fAnimStartTime < 0.0f)
    {
        if (m_fAnimStartTime < -1.0f)
            m_fAnimStartTime =
                static_cast<float>(RandomInt(0, static_cast<int32_t>(duration) - 1, true)) + 0.5f;
        else
            m_fAnimStartTime = RandomFloatRange(0.0f, duration, true);
        m_fAnimStartTime = std::fmax(0.0f, std::fmin(m_fAnimStartTime, duration));
    }
    if (m_uState1 & kS1AnimStartOn)
        StartModelAnim(m_fAnimStartTime);
    else
    {
        anim->Stop(true);
        if (m_fAnimStartTime > 0.0f) anim->SetTime(m_fAnimStartTime);
    }
}

void CGameEntity::StartModelAnim(float offset)
{
    IRigidAnimCtrl* anim = IsAnimating() ? m_pModel->GetIGB()->GetAnimCtrl() : nullptr;
    if (!anim) return;
    const float now = GetGameTime();
    if (m_uState1 & kS1AnimReverse)
        anim->PlayReverse(now, now, offset, 1.0f);
    else
        anim->Play(now, now, offset, 1.0f);
    m_uState1 |= kS1AnimStartOn;
}

void CGameEntity::StopModelAnim(bool flag)
{
    IRigidAnimCtrl* anim = IsAnimating() ? m_pModel->GetIGB()->GetAnimCtrl() : nullptr;
    if (!anim) return;
    anim->Stop(flag);
    m_uState1 = static_cast<uint8_t>(m_uState1 & ~kS1AnimStartOn);
}

// Switches between paused and running. The reverse bit is read to pick the direction of resuming
// and is not changed.
void CGameEntity::ReverseModelAnim()
{
    IRigidAnimCtrl* anim = IsAnimating() ? m_pModel->GetIGB()->GetAnimCtrl() : nullptr;
    if (!anim) return;
    const float now = GetGameTime();
    if (anim->IsPaused())
        anim->Resume(now, (m_uState1 & kS1AnimReverse) ? -1.0f : 1.0f);
    else
        anim->Pause(now);
}

bool CGameEntity::IsModelAnimPlaying() const
{
    const IRigidAnimCtrl* anim = IsAnimating() ? m_pModel->GetIGB()->GetAnimCtrl() : nullptr;
    if (!anim || !(m_uState1 & kS1AnimStartOn)) return false;
    const float now = GetGameTime();
    const float duration = anim->GetDuration();
    const float elapsed = anim->GetTime(now);
    // With the flag set, a 2 second animation counts as playing for 20000 seconds, otherwise for
    // 2. A paused one counts as playing too.
    const float limit = anim->GetAnimFlag() ? duration * 10000.0f : duration;
    return (elapsed >= 0.0f && elapsed <= limit) || anim->IsPaused();
}
