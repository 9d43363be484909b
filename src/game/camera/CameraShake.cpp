// Camera shake (two decaying channels that move the view's aim point) and the fading of
// scenery that stands between the camera and a hero or hangs above the look-at point.
#include <cmath>

#include "collision/Query.h"
#include "collision/SortedResults.h"
#include "core/Random.h"
#include "entities/Entity.h"
#include "game/camera/Camera.h"
#include "game/camera/CameraMath.h"
#include "game/camera/CameraServices.h"

// Shared by the four public shakes; the kind chosen here selects the motion in UpdateShake. With
// the shake option off no new shake starts, but one already running plays on to its end.
void CZephraCamera::StartShake(uint32_t kind, float amplitude, float duration, float speed, const SVec3& axis)
{
    if (!GetCameraServices().GetOption(kCameraOptionShake)) return;
    const float now = GetCameraServices().GetClockSeconds();
    // The channel that ends first is replaced; on a tie, channel 0.
    SShake& shake = m_aShakes[0].m_fEnd > m_aShakes[1].m_fEnd ? m_aShakes[1] : m_aShakes[0];
    shake.m_uKind = kind;
    shake.m_fAmplitude = amplitude;
    shake.m_fDuration = duration;
    shake.m_fSpeed = kind == 4 ? 1.0f : speed;
    shake.m_fEnd = now + duration;
    // Only kind 3 reads the axis, so the other kinds leave the channel's old one in place.
    if (kind == 3) shake.m_vAxis = axis;
}

void CZephraCamera::Shake(float amplitude, float duration, float speed)
{
    StartShake(1, amplitude, duration, speed, {0, 0, 0});
}
void CZephraCamera::ShakeVertical(float amplitude, float duration, float speed)
{
    StartShake(2, amplitude, duration, speed, {0, 0, 0});
}
void CZephraCamera::ShakeAlongAxis(float amplitude, float duration, float speed, const SVec3& axis)
{
    StartShake(3, amplitude, duration, speed, axis);
}
void CZephraCamera::ShakeRandom(float amplitude, float duration)
{
    StartShake(4, amplitude, duration, 1.0f, {0, 0, 0});
}

float CZephraCamera::ShakeViewFactor() const
{
    float f = 1.0f;
    const double pitch = std::fabs(double(m_fPitch));
    if (pitch > 0.8853981852531433) f = std::cos((float(pitch) - 0.7853982f) * 2.0f);
    if (m_fBaseFov < 60.0f)
    {
        const float r = m_fBaseFov / 60.0f;
        f *= r * r * r;
    }
    return f;
}

void CZephraCamera::UpdateShake()
{
    // The offset is rebuilt from zero on each update, so both channels add up without drift.
    m_vShakeOffset = {0, 0, 0};
    const float f = ShakeViewFactor();
    for (SShake& shake : m_aShakes)
    {
        if (!(shake.m_fEnd > m_fNow)) continue;
        // The share of time left, from 1 at the start to 0 at the end; a zero duration must not
        // divide.
        const float r = shake.m_fDuration != 0.0f ? (shake.m_fEnd - m_fNow) / shake.m_fDuration : 0.0f;
        switch (shake.m_uKind)
        {
        case 1:
        {
            float p = r * 1.25f;
            // Swells over the first fifth, then decays: r = 1 gives 0, r = 0.9 gives 0.5, r = 0.8
            // gives the peak of 1.
            if (p > 1.0f) p = 1.0f - (p - 1.0f) * 4.0f;
            float a = p * shake.m_fAmplitude;
            if (!std::isfinite(a)) a = 0.0f;
            const float x = m_fNow * 4.72f * shake.m_fSpeed;
            SVec3 v{std::cos(7.823f * x) * a, std::sin(3.017f * x) * a, 4.0f * std::sin(x) * a};
            if (!IsFinite(v)) v = {0, 0, 0};
            m_vShakeOffset = Add(m_vShakeOffset, Scale(v, f));
            break;
        }
        case 2:
        case 3:
        {
            // (1 - r) * duration is the elapsed time, so the swing starts from 0 and dies out with
            // r.
            float a =
                std::sin((1.0f - r) * shake.m_fDuration * shake.m_fSpeed * 10.0f) * r * shake.m_fAmplitude;
            if (!std::isfinite(a)) a = 0.0f;
            if (shake.m_uKind == 2)
                m_vShakeOffset.z += a * f;
            else
            {
                m_vShakeOffset = Add(m_vShakeOffset, Scale(shake.m_vAxis, a * f));
                // This tests the running sum, so a bad axis also drops what the other channel
                // added.
                if (!IsFinite(m_vShakeOffset)) m_vShakeOffset = {0, 0, 0};
            }
            break;
        }
        case 4:
        {
            // Fresh noise on each update, within a range that shrinks to 0 with the time left.
            const float a = r * shake.m_fAmplitude;
            float d1 = RandomFloatRange(-a, a, true);
            float d2 = RandomFloatRange(-a, a, true);
            float d3 = RandomFloatRange(-a, a, true);
            if (!std::isfinite(d1) || !std::isfinite(d2) || !std::isfinite(d3)) d1 = d2 = d3 = 0.0f;
            m_vShakeOffset = Add(m_vShakeOffset, Scale({d3, d2, d1}, f));
            break;
        }
        default:
            // An unknown kind ends its channel, which leaves it first in line for StartShake.
            shake.m_uKind = 0;
            shake.m_fEnd = 0.0f;
            break;
        }
    }
}

// The factor has two roles: with an actor to follow it is the fade's hold time, otherwise it
// scales the cone's angle.
void CZephraCamera::FadeOccluders(const SVec3& eye, const SVec3& lookAt, float factor)
{
    if (!(m_uFlagsA & kAFade) || !(m_fNow > m_fNextHeroScan)) return;
    CStaticQuery* query = CreateQueryOfClassName("gameent");
    if (!query) return;
    query->CombineTypeBits(kQueryKeep, kFlagCameraFadeOut);
    ICameraServices& services = GetCameraServices();
    CEntity* hero = GetEntity(m_uFollowedHero);
    if (hero && services.IsActor(hero))
    {
        query->SetTraceOption3(0);
        query->TraceSegment(eye, hero->GetOrigin(), {0, 0, 0});
        if (CStaticOrder* order = CreateOrder(*query, CSortByTraceFraction(*query)))
        {
            for (int32_t i = 0; i < order->GetCount(); ++i)
                if (CEntity* entity = order->GetEntity(i); entity && query->GetHitOf(entity))
                    services.FadeOut(entity, 0.0f, factor, 0.4f, 0.2f);
            ReleaseOrder(order);
        }
    }
    else
    {
        const float h = m_fFov * factor * kPi / 180.0f * 0.5f;
        query->FilterCone(eye, Normalised(Sub(lookAt, eye)), 1.0f, std::cos(h), 7);
        float angle = (kPi * 0.5f - std::fabs(m_fPitch)) + h;
        // The lower bound keeps the sine below away from 0 when the camera looks steeply down or
        // up.
        angle = angle < 0.1f ? 0.1f : (angle > kPi * 0.5f ? kPi * 0.5f : angle);
        // The distance to the look-at height along that angle: a height of 200 at 75 degrees gives
        // about 207, then 171 after the 36 is taken off.
        float radius = std::fabs(lookAt.z - eye.z) / std::sin(angle);
        if (radius > 36.0f) radius -= 36.0f;
        query->FilterSphere(eye, radius, 0, false);
        ForEachQueryEntity(*query,
                           [&](CEntity* entity)
                           {
                               if (entity->GetOrigin().z > lookAt.z + 12.0f)
                                   services.FadeOut(entity, 0.0f, 1.4f, 0.4f, 0.2f);
                           });
    }
    // Both branches end here, so the query is released even when no order was made.
    ReleaseQuery(query);
}
