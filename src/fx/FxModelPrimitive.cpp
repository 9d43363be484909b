// The model primitive (physics with ground probes and bounces, homing, spin and orbit, tint
// and fade) and the light primitive's share of the frame's effect light.
#include "fx/FxModelPrimitive.h"

#include <cmath>

#include "collision/Query.h"
#include "core/Random.h"
#include "entities/World.h"
#include "fx/FxManagerImpl.h"
#include "fx/FxProcPrimitive.h"
#include "game/camera/Camera.h"
#include "game/session/Game.h"
#include "render/ModelComponents.h"
#include "render/ModelIGB.h"
#include "render/Playfield.h"

namespace
{
// Shared by every instance in the process. Init raises it once a model exists and Release lowers
// it, so CanCreate can hold the total below kMaxLiveModels.
int32_t g_iLiveModels = 0;

SVec3 Add(const SVec3& a, const SVec3& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
SVec3 Sub(const SVec3& a, const SVec3& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
SVec3 Scale(const SVec3& a, float s)
{
    return {a.x * s, a.y * s, a.z * s};
}
float Dot(const SVec3& a, const SVec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
float Clamp01(float v)
{
    // Both comparisons fail for a NaN, so it comes out as 0.
    return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
}
// Normalised when its squared length exceeds 0.0001.
SVec3 NormalisedIfLong(const SVec3& v)
{
    const float squared = Dot(v, v);
    // A shorter vector comes back as it is, not as zero, so callers still have to test the length
    // before they use it as an axis.
    return squared > 0.0001f ? Scale(v, 1.0f / std::sqrt(squared)) : v;
}

// The rotation by the angle about the unit axis, for row vectors (p M).
void AxisAngleRotation(Gap::Math::igMatrix44f& m, const SVec3& a, float angle)
{
    // The axis must have unit length, or the matrix also scales. A quarter turn about (0, 0, 1)
    // has c = 0 and s = 1, so the first row becomes (0, 1, 0) and the x axis turns onto y.
    const float c = std::cos(angle), s = std::sin(angle), k = 1.0f - c;
    m.makeIdentity();
    m.m[0][0] = c + k * a.x * a.x;
    m.m[0][1] = k * a.x * a.y + s * a.z;
    m.m[0][2] = k * a.x * a.z - s * a.y;
    m.m[1][0] = k * a.y * a.x - s * a.z;
    m.m[1][1] = c + k * a.y * a.y;
    m.m[1][2] = k * a.y * a.z + s * a.x;
    m.m[2][0] = k * a.z * a.x + s * a.y;
    m.m[2][1] = k * a.z * a.y - s * a.x;
    m.m[2][2] = c + k * a.z * a.z;
}

// x·forward + y·right + z·up of the camera.
SVec3 InCameraAxes(const SVec3& v)
{
    SVec3 axes[3];
    GetCamera().GetAxes(axes[0], axes[1], axes[2]);
    return Add(Add(Scale(axes[0], v.x), Scale(axes[1], v.y)), Scale(axes[2], v.z));
}
} // namespace

// ---------------------------------------------------------------------------------------
// The model primitive

int32_t CFxModelPrimitive::CountLiveModels()
{
    return g_iLiveModels;
}

// Only asks; no slot is reserved here. The count goes up in Init.
bool CFxModelPrimitive::CanCreate()
{
    return g_iLiveModels < kMaxLiveModels && CanCreateModel(GetRigidModelPolicy());
}

void CFxModelPrimitive::Init(const char* modelName)
{
    CreateModel(m_model, GetRigidModelPolicy());
    // Without a model the primitive stays uncounted, and the other methods test the pointer before
    // they use it.
    if (!m_model.Get()) return;
    ++g_iLiveModels;
    m_bCounted = true;
    if (modelName && modelName[0]) SetModelName(modelName);
}

void CFxModelPrimitive::Release()
{
    // The flag ties each decrement to one earlier increment, so a second Release, or one after a
    // failed Init, leaves the count alone.
    if (m_bCounted)
    {
        --g_iLiveModels;
        m_bCounted = false;
    }
    ReleaseModel(m_model);
}

void CFxModelPrimitive::SetModelName(const char* name)
{
    IModel* model = m_model.Get();
    if (model && model->GetIGB() && name && name[0]) model->GetIGB()->Load(name, 0, true);
}

void CFxModelPrimitive::SetContact(const SVec3& point, const SVec3& normal, bool known)
{
    m_vContactPoint = point;
    m_vContactNormal = normal;
    // The point and normal are stored even when the contact is not known; readers must go by
    // kContact.
    m_uModelFlags = uint8_t(known ? m_uModelFlags | kContact : m_uModelFlags & ~kContact);
}

void CFxModelPrimitive::Activate(IFxManager* manager, IPlayfield** holder, ITexture**, uint32_t, uint32_t,
                                 const char*)
{
    m_uModelFlags = uint8_t((m_uFlags & (1u << 9)) ? m_uModelFlags | kCollide : m_uModelFlags & ~kCollide);
    if (m_uFlags & (1u << 15))
    {
        // Random starting angles. UpdateModel later advances x and y only, so z keeps the value
        // drawn here.
        m_vSpin.z = RandomFloat(false) * 6.0f;
        m_vSpin.y = RandomFloat(false) * 6.0f;
        m_vSpin.x = RandomFloat(false) * 6.0f;
    }
    IModel* model = m_model.Get();
    // Only this exact form of the curve skips the per-frame alpha. A constant 0.5, for example,
    // fails the test on c, so segment 2 is hidden and UpdateModel sets the alpha from the colour
    // each frame.
    const bool opaque = m_alpha.a == 0.0f && m_alpha.b <= 0.0f && m_alpha.c == 1.0f;
    if (!opaque)
    {
        m_uModelFlags |= kAlphaFromColour;
        if (model)
        {
            model->HideSegment(2);
            model->SetAlpha(Clamp01(m_alpha.c));
        }
    }
    if (m_uFlags & (1u << 18))
    {
        m_uModelFlags |= kTintFromColour;
        if (model) model->HideSegment(1);
    }
    else
        m_uModelFlags = uint8_t(m_uModelFlags & ~kTintFromColour);
    if (model && (m_uFlags & 1u)) model->HideSegment(0);
    // A step of zero seconds sets alpha and tint for the start of life before the model is
    // attached to the playfield. The transform it writes is replaced just below by the manager's
    // init vector, and the next Update places the model on its path.
    UpdateModel(m_fStartTime, 0.0f);
    if (model && model->GetTransform())
    {
        const SVec3* init = manager ? manager->GetInitVector() : nullptr;
        model->GetTransform()->SetPositionAnglesScale(init ? *init : SVec3{0.0f, 0.0f, 0.0f},
                                                      {0.0f, 0.0f, 0.0f}, 1.0f);
    }
    if (model && holder && *holder) (*holder)->AttachModel(model);
    if (model && model->GetIGB())
        if (IRigidAnimCtrl* anim = model->GetIGB()->GetAnimCtrl())
            anim->Play(GetGameTime(), 0.0f, 0.0f, 1.0f);
}

// Takes the model out of the playfield but keeps it; Release gives it up.
void CFxModelPrimitive::Deactivate(IPlayfield** holder)
{
    if (IModel* model = m_model.Get())
        if (holder && *holder) (*holder)->DetachModel(model);
}

bool CFxModelPrimitive::Update(float now, float dt)
{
    ScaleTimeStep(dt);
    UpdateModel(now, dt);
    // The end time itself still counts as alive: a start of 10 with a life of 2 lasts through 12.0
    // and ends on the first later frame. The model is posed on that last call too.
    return m_fStartTime + m_fLife >= now;
}

// Looks ahead along the throw and records where it would hit, for UpdateModel to bounce on. It
// must run while m_vAnchor still holds the position before the step, since the trace starts there.
void CFxModelPrimitive::Probe(float dt)
{
    // The displacement of the next 15 frames at this step.
    SVec3 d = {0.0f, 0.0f, 0.0f};
    SVec3 v = m_vVelocity;
    for (int32_t i = 0; i < 15; ++i)
    {
        d = Add(d, Scale(v, dt));
        // The same order as the real step in UpdateModel: move by the old velocity, then
        // accelerate, then drag. A change to one needs the other, or the predicted path drifts
        // from the real one.
        v = Scale(Add(v, Scale(m_vAcceleration, dt)), 1.0f - m_fDrag * dt);
    }
    // With no query free the probe is skipped: the contact stays as it was.
    CStaticQuery* query = CreateQueryAll(0);
    if (!query) return;
    uint32_t world = 0;
    if (IWorld* w = GetWorld()) w->GetWorldEntityHandle(world);
    query->CombineEntity(0, world);
    query->CombineTypeBits(1, 1);
    query->CombineTypeBits(2, 14);
    // The squared form of 500 units. At 30 frames a second 15 frames are half a second, so a
    // steady speed of 1000 units a second reaches the limit.
    if (Dot(d, d) < 250000.0f)
    {
        query->TraceSegment(m_vAnchor, Add(m_vAnchor, d), {3.0f, 3.0f, 3.0f});
        if (const SCollisionHit* hit = query->GetFirstHit())
            SetContact(CollisionHitGetVector4(hit), CollisionHitGetPoint2(hit), true);
        else
            m_uModelFlags = uint8_t(m_uModelFlags & ~kContact);
    }
    else
    {
        // A move that long is no throw: the model stops instead of probing.
        m_vVelocity = {0.0f, 0.0f, 0.0f};
        m_uModelFlags = uint8_t(m_uModelFlags & ~kContact);
    }
    ReleaseQuery(query);
}

// Moves the primitive first (throw and bounce, attachment, then homing) and poses the model last,
// so the pose uses this frame's position. The motion runs even when there is no model.
void CFxModelPrimitive::UpdateModel(float now, float dt)
{
    if (!(m_uFlags & (1u << 4)) && (m_uModelFlags & kPhysics))
    {
        // Kept aside instead of written at once, because Probe traces from the old anchor.
        const SVec3 next = Add(m_vAnchor, Scale(m_vVelocity, dt));
        m_vVelocity = Add(m_vVelocity, Scale(m_vAcceleration, dt));
        m_vVelocity = Scale(m_vVelocity, 1.0f - m_fDrag * dt);
        if ((m_uModelFlags & kProbeDue) && (m_uModelFlags & kCollide) && !(m_uFlags & (1u << 16))) Probe(dt);
        m_vAnchor = next;
        ++m_iFramesSinceProbe;
        // Only heights are compared: the bounce comes once the anchor has sunk below the contact
        // point, wherever it is sideways.
        if ((m_uModelFlags & kContact) && m_vContactPoint.z > m_vAnchor.z)
        {
            const SVec3& n = m_vContactNormal;
            // Mirrors the velocity about the surface, which needs a unit normal. With normal (0,
            // 0, 1), (100, 0, -50) becomes (100, 0, 50), and the factors below make it (180, 0,
            // 20).
            m_vVelocity = Sub(m_vVelocity, Scale(n, 2.0f * Dot(m_vVelocity, n)));
            m_vVelocity = {m_vVelocity.x * 1.8f, m_vVelocity.y * 1.8f, m_vVelocity.z * 0.4f};
            // The third bounce ends the throw: the model rests and stops spinning.
            if (m_iBounces > 1)
            {
                m_uModelFlags = uint8_t(m_uModelFlags & ~(kCollide | kPhysics));
                m_uFlags &= ~(1u << 15);
            }
            ++m_iBounces;
            m_vAnchor.z = m_vContactPoint.z + 3.0f;
            // The old contact belongs to the path before the bounce, so the next frame probes
            // again instead of waiting its turn.
            m_uModelFlags |= kProbeDue;
            m_iFramesSinceProbe = 0;
        }
        else
        {
            m_uModelFlags = uint8_t(m_uModelFlags & ~kProbeDue);
            // Spaces the probes four frames apart: the count reaches 4, the probe falls due and
            // runs on the next frame. Each one looks 15 frames ahead, so successive probes
            // overlap.
            if (m_iFramesSinceProbe > 3)
            {
                m_uModelFlags |= kProbeDue;
                m_iFramesSinceProbe = 0;
            }
        }
    }

    const float t = GetLifeFraction(now);
    SVec3 movement = {0.0f, 0.0f, 0.0f};
    Gap::Math::igMatrix44f turn;
    turn.makeIdentity();
    if (FollowAttachment(t, movement, turn, now))
    {
        m_vAnchor = Add(m_vAnchor, movement);
        if (!(m_uFlags2 & (1u << 20))) TurnFxVector(m_vOffset, turn);
        if (!(m_uFlags2 & (1u << 18))) TurnFxVector(m_vVelocity, turn);
        if (!(m_uFlags2 & (1u << 19))) TurnFxVector(m_vAcceleration, turn);
        // Bits 8 and 9 take the axis from the camera or the velocity on every frame, so turning
        // the stored one with the attachment would be wrong for them. The facing axis below
        // follows the same pattern with bits 13 and 14.
        if (!(m_uFlags2 & ((1u << 8) | (1u << 9) | (1u << 12) | (1u << 17))))
            TurnFxVector(m_vRotationAxis, turn);
        if (!(m_uFlags2 & ((1u << 13) | (1u << 14) | (1u << 15) | (1u << 16))))
            TurnFxVector(m_vOrientAxis, turn);
    }

    if (m_uFlags & (1u << 4))
    {
        // Homing: the speed is worked out anew each frame as distance left over time left, so a
        // moving end point is still met at the end of life. With 30 units and 1 second left it is
        // 30 a second; after a 0.1 second step 27 units and 0.9 seconds give 30 again. The limit
        // avoids a division by almost nothing.
        const float remaining = m_fStartTime + m_fLife - now;
        if (remaining > 1e-6f)
            m_vVelocity =
                Scale(Sub(Add(m_vEndAnchor, m_vEndOffset), Add(m_vAnchor, m_vOffset)), 1.0f / remaining);
        // The offset moves, not the anchor, which is left to follow the attachment.
        m_vOffset = Add(m_vOffset, Scale(m_vVelocity, dt));
    }

    IModel* model = m_model.Get();
    if (!model) return;
    const float rotation = m_rotation.Evaluate(t);
    const float radius = m_rotationRadius.Evaluate(t);
    if (m_uModelFlags & (kAlphaFromColour | kTintFromColour))
    {
        float rgba[4];
        GetColor(rgba, t);
        if (m_uModelFlags & kAlphaFromColour) model->SetAlpha(rgba[3]);
        if (m_uModelFlags & kTintFromColour) model->SetColor(rgba[0], rgba[1], rgba[2]);
    }
    SVec3 angles = {0.0f, 0.0f, 0.0f};
    SVec3 orbit = {0.0f, 0.0f, 0.0f};
    if (m_uFlags & (1u << 15))
    {
        m_vSpin.x += 10.0f * dt;
        m_vSpin.y += 5.0f * dt;
        angles = m_vSpin;
    }
    else
    {
        // Bit 9 wins over bit 8 when both are set.
        SVec3 axis = (m_uFlags2 & (1u << 9))   ? m_vVelocity
                     : (m_uFlags2 & (1u << 8)) ? InCameraAxes(m_vRotationAxis)
                                               : m_vRotationAxis;
        axis = NormalisedIfLong(axis);
        // Without a usable axis there is neither spin nor orbit, whatever the curves say.
        const bool hasAxis = std::sqrt(Dot(axis, axis)) > 1e-7f;
        Gap::Math::igMatrix44f spinM;
        spinM.makeIdentity();
        if (hasAxis) AxisAngleRotation(spinM, axis, rotation);
        Gap::Math::igMatrix44f e1;
        e1.makeIdentity();
        // Bit 10 stops the model turning on itself, while the orbit below still uses spinM.
        if (rotation != 0.0f && !(m_uFlags2 & (1u << 10)) && hasAxis) e1 = spinM;
        if (radius != 0.0f && hasAxis)
        {
            // A vector across the axis, scaled by the radius, is turned by the current angle. The
            // orbit is worked out afresh each frame and never added to the stored offset, so it
            // cannot build up.
            SVec3 side, up;
            BuildBasisFromForward(axis, side, up);
            const Gap::Math::igVec3f turned =
                spinM.transformVector({side.x * radius, side.y * radius, side.z * radius});
            orbit = {turned.x, turned.y, turned.z};
        }
        SVec3 orient = (m_uFlags2 & (1u << 14))   ? m_vVelocity
                       : (m_uFlags2 & (1u << 13)) ? InCameraAxes(m_vOrientAxis)
                                                  : m_vOrientAxis;
        orient = NormalisedIfLong(orient);
        Gap::Math::igMatrix44f e2;
        e2.makeIdentity();
        if (std::sqrt(Dot(orient, orient)) > 1e-7f)
        {
            const SVec3 a = DirectionToAngles(orient);
            e2.makeEulerRotation(a.x, a.y, a.z);
        }
        // The spin about the axis first, then the facing.
        Gap::Math::igMatrix44f both;
        Gap::Math::igMatrix44f::multiply(both, e1, e2);
        Gap::Math::igVec3f scale, euler, translation;
        both.decompose(scale, euler, translation);
        // m_vSpin still counts here: after the last bounce clears bit 15, the model keeps the tilt
        // it had instead of snapping upright.
        angles = {euler.x + m_vSpin.x, euler.y + m_vSpin.y, euler.z + m_vSpin.z};
    }
    const SVec3 position = Add(Add(m_vAnchor, m_vOffset), orbit);
    if (IModelTransform* transform = model->GetTransform())
        transform->SetPositionAnglesScale(position, angles, GetSize(t, 1.0f));
}

// ---------------------------------------------------------------------------------------
// The light primitive

bool CFxDLightPrimitive::Update(float now, float dt)
{
    ScaleTimeStep(dt);
    // Tested before the light is added, so an expired light gives nothing to the sums on its last
    // call.
    if (m_fStartTime + m_fLife < now) return false;
    AddLight(now, dt);
    return true;
}

// Moves the light, then adds it to the sums shared by all live lights.
void CFxDLightPrimitive::AddLight(float now, float dt)
{
    m_vOffset = Add(m_vOffset, Scale(m_vVelocity, dt));
    m_vVelocity = Scale(Add(m_vVelocity, Scale(m_vAcceleration, dt)), 1.0f - dt * m_fDrag);
    SVec3 movement = {0.0f, 0.0f, 0.0f};
    Gap::Math::igMatrix44f turn;
    turn.makeIdentity();
    if (FollowAttachment(GetLifeFraction(now), movement, turn, now))
    {
        m_vAnchor = Add(m_vAnchor, movement);
        if (!(m_uFlags2 & (1u << 20))) TurnFxVector(m_vOffset, turn);
    }
    const float t = GetLifeFraction(now);
    float rgba[4];
    GetColor(rgba, t);
    float w = std::fabs(m_attenuation.Evaluate(t));
    // Keeps the weight above zero, so the summed weights can be divided by once a light has been
    // added. The negated test also catches a NaN.
    if (!(w > 0.0001f)) w = 0.0001f;
    SFxLightSums& sums = GetFxLightSums();
    ++sums.m_uCount;
    // The position is weighted, the colour is not. Lights at x = 0 with weight 1 and x = 10 with
    // weight 3 sum to 30 over a weight of 4, a mean of 7.5.
    sums.m_vPosition = Add(sums.m_vPosition, Scale(m_vAnchor, w));
    sums.m_fWeightA += w;
    sums.m_fWeightB += w;
    sums.m_afColour[0] += rgba[0];
    sums.m_afColour[1] += rgba[1];
    sums.m_afColour[2] += rgba[2];
    sums.m_afColour[3] += 1.0f;
}
