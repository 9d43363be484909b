// The actor's motion playback on its model's skinned-actor component: starting motions
// with blends, holds, phase keeping and root motion, the animation-time answers of the
// node timeline, and the pain animation of a hit.
#include <cmath>

#include "actors/Actor.h"
#include "actors/AnimIds.h"
#include "characters/CharacterRecord.h"
#include "combat/AttackInfo.h"
#include "combat/nodes/CombatNode.h"
#include "core/Random.h"
#include "fx/FxManager.h"
#include "game/session/Game.h"
#include "render/ActorMotion.h"
#include "render/Model.h"

namespace
{
// Pain animation ids.
constexpr int32_t kAnimPainHigh1 = 28, kAnimPainLow1 = 29, kAnimPainBack = 30;
constexpr int32_t kAnimPainGroundBack = 36, kAnimPainGroundFront = 37, kAnimPainElectric = 40;
// Compared for equality in ChoosePainAnim, so a damage type with further bits set does not match.
constexpr uint32_t kDamageElectricity = 0x20000;
} // namespace

CModelActor* CActor::GetModelActor()
{
    IModel* model = GetModel();
    return model ? model->GetActor() : nullptr;
}

float CActor::GetMotionDuration(int32_t motion)
{
    CModelActor* actor = GetModelActor();
    // 0 stands for a missing model and a negative motion alike.
    return actor && motion >= 0 ? actor->GetAnimDuration(motion) : 0.0f;
}

bool CActor::PlayMotion(int32_t motion, uint32_t flags, float rate, float blend, bool randomStart)
{
    CModelActor* model = GetModelActor();
    if (!model) return false;
    if (m_fAnimHold > 0.0f)
    {
        // While a hold is active, only a request with flag 4 gets through, and it ends the hold
        // first.
        if (!(flags & 4u)) return false;
        ReleaseAnimHold(1.0f);
    }
    const float now = GetGameTime();
    // Asking again for the running motion only adjusts its speed, so repeated calls do not restart
    // it. Flag 8 forces a restart.
    if (motion == m_iCurrentMotion && !(flags & 8u))
    {
        if (model->GetSpeed() != rate) model->SetSpeed(rate, now);
        return true;
    }
    // The playing time at this rate: a length of 2 at rate 2 gives 1. A rate of 0 or less counts
    // as 1 here.
    const float d = model->GetAnimDuration(motion) * (rate > 0.0f ? 1.0f / rate : 1.0f);
    float offset = randomStart && d > 0.0f ? RandomFloat(true) * d : 0.0f;
    // The blend must fit in what remains after the start offset: with d 1 and offset 0.7, a blend
    // of 0.5 shrinks to 0.3.
    if (blend >= d - offset) blend = d - offset;
    if (m_iCurrentMotion >= 0)
    {
        const float speed = model->GetSpeed();
        // Time left in the outgoing motion, so that the blend does not outlast it: length 3, time
        // 2 and speed 2 leave 0.5. A speed near zero would blow up the division and counts as 0,
        // which leaves the blend alone.
        const float left = speed > -0.0001f && speed < 0.0001f
                               ? 0.0f
                               : (model->GetCurrentAnimDuration() - model->GetAnimTime(now)) / speed;
        if (left > 0.0f && left <= blend) blend = left;
    }
    if (blend < 0.0f) blend = 0.0f;
    m_bRootMotion = model->HasRootMotion(motion);
    m_iRootMotion = m_bRootMotion ? int16_t(motion) : int16_t(-1);
    if (!m_bRootMotion && m_iCurrentMotion >= 0 && (flags & 16u))
    {
        // Flag 16 carries the phase over, replacing any random offset. Halfway through the old
        // motion, with d 1.2, a frame of 0.02 and rate 1, the start is 0.62. GetAnimTime must run
        // before the new motion is set, since it reads the current one.
        offset = GetAnimTime(nullptr, false) * d + GetGame()->GetFrameTime() * rate;
        // Starting no later than this leaves room for the whole blend before the end.
        const float latest = d - blend;
        offset = offset < 0.0f ? 0.0f : offset > latest ? latest : offset;
        model->BlendAnim(now, motion, rate, 0.0f, 1.0f, blend, offset);
    }
    else if (blend == 0.0f && offset == 0.0f)
        model->SetAnim(now, motion, rate);
    else
        model->BlendAnim(now, motion, rate, 0.0f, 1.0f, blend, offset);
    m_iCurrentMotion = int16_t(motion);
    if (flags & 2u) m_fAnimHold = 1.0f;
    m_fLastAnimTime = 0.0f;
    PlayBoltOnAnims();
    return true;
}

bool CActor::PlayAnimById(int32_t animId, uint32_t flags, float rate, float blend, bool randomStart)
{
    uint16_t motion = 0;
    if (FindAnimInTables(animId, &motion) == kNoAnimLayer) return false;
    // Stored before PlayMotion, which may still refuse because of a hold, so this is the last id
    // requested, not necessarily the one playing.
    m_iLastAnimEnum = int16_t(animId);
    return PlayMotion(motion, flags, rate, blend, randomStart);
}

bool CActor::PlayConversationAnim(const char* name, uint32_t flags, float rate, float blend, bool randomStart)
{
    CModelActor* model = GetModelActor();
    int16_t id = 0;
    // The name is looked up on the model itself, bypassing the animation tables, and the last
    // animation id stays unchanged.
    if (!model || !model->FindAnim(name, &id)) return false;
    return PlayMotion(id, flags, rate, blend, randomStart);
}

int32_t CActor::ChoosePainAnim(int32_t zone, uint32_t damageType)
{
    // The ground pose outranks the damage type, which outranks the zone: an actor in pose 1 hit by
    // electricity gets 36, not 40.
    if (m_uGroundPose == 1) return kAnimPainGroundBack;
    if (m_uGroundPose == 3) return kAnimPainGroundFront;
    if (damageType == kDamageElectricity) return kAnimPainElectric;
    if (zone == 0) return kAnimPainBack;
    if (zone < 1 || zone > 5) return kAnimPainHigh1;
    return RandomInt(kAnimPainHigh1, kAnimPainLow1, true);
}

float CActor::GetAnimTime(float* delta, bool clamp)
{
    CModelActor* model = GetModelActor();
    // The early returns leave delta unwritten, so callers should initialise it.
    if (!model || m_iCurrentMotion < 0) return 0.0f;
    const float length = model->GetCurrentAnimDuration();
    if (!(length > 0.0f)) return 0.0f;
    const bool looping = model->IsAnimLooping(m_iCurrentMotion);
    const float now = GetGameTime();
    float t = model->GetAnimTime(now);
    float p = model->GetAnimTime(now - GetGame()->GetFrameTime());
    // The result is a fraction of the length. For a looping motion of length 2, time 2.5 wraps to
    // 0.5 and gives 0.25; clamped or not looping, it gives 1.
    if (t > length) t = looping && !clamp ? std::fmod(t, length) : length;
    float result;
    if (p <= length)
        result = t / length;
    else if (looping && !clamp)
    {
        p = std::fmod(p, length);
        result = t / length;
    }
    else
    {
        result = 1.0f;
        p = length;
    }
    // On the frame where a loop wraps, delta turns negative: length 2, from 1.9 to 2.1, gives 0.05
    // - 0.95 = -0.9.
    if (delta) *delta = result - p / length;
    return result;
}

float CActor::GetAnimTimeLooped(bool clamp)
{
    CModelActor* model = GetModelActor();
    if (!model) return 0.0f;
    const float t = model->GetAnimTime(GetGameTime());
    const float d = model->GetCurrentAnimDuration();
    // Unlike GetAnimTime, this answers in time, not as a fraction, and wraps without asking
    // whether the motion loops.
    if (m_iCurrentMotion >= 0 && d > 0.0f && d < t) return clamp ? d : std::fmod(t, d);
    return t;
}

float CActor::GetAnimDuration()
{
    CModelActor* model = GetModelActor();
    // The value is the model's playback speed, with 1 when nothing plays; GetAnimRate builds on
    // it.
    return model && m_iCurrentMotion >= 0 ? model->GetSpeed() : 1.0f;
}

float CActor::GetAnimRate()
{
    // A stunned actor's animation reports the plain rate.
    if (IsStunned()) return 1.0f;
    float rate = GetAnimDuration();
    // The node plays at its own timing value: what is left is the actor's own rate. A node
    // timing of 0 or less (or none that is finite) leaves the model's rate as it is.
    if (m_pNode)
    {
        const float timing = EvalTalentValueFloat(m_pNode->GetPlaySpeedField(), GetStatRecord(), GetSecondaryScale());
        // A speed of 1.5 with a node timing of 1.2 leaves 1.25.
        if (timing > 0.0f && std::isfinite(timing)) rate /= timing;
    }
    return rate;
}

int32_t CActor::GetModelAnimId()
{
    const CModelActor* model = GetModelActor();
    return model ? model->GetCurrentAnimId() : -1;
}

void CActor::GetRootMotionDelta(SVec3& out)
{
    CModelActor* model = GetModelActor();
    GetRootMotionAt(model ? model->GetAnimTime(GetGameTime()) : 0.0f, out);
}

void CActor::GetRootMotionAt(float time, SVec3& out)
{
    out = {0.0f, 0.0f, 0.0f};
    CModelActor* model = GetModelActor();
    // Out is already zero, so an actor without root motion gets no displacement.
    if (!m_bRootMotion || m_iRootMotion < 0 || !model) return;
    SVec3 local;
    model->SampleRootMotion(m_iRootMotion, time, local);
    // The offset turned by the model's yaw.
    const float yaw = GetAngles().z;
    const float c = std::cos(yaw), s = std::sin(yaw);
    // A yaw of a quarter turn takes (1, 0, 0) to (0, 1, 0); height is unaffected.
    out = {local.x * c - local.y * s, local.x * s + local.y * c, local.z};
}

void CActor::GetRootMotionTarget(SVec3& out)
{
    GetRootMotionDelta(out);
    const SVec3& origin = GetOrigin();
    out = {origin.x + out.x, origin.y + out.y, origin.z + out.z};
}

bool CActor::ReleaseAnimHold(float level)
{
    // A level below the hold is refused: 0.5 does not end a hold of 1. A negative level skips the
    // comparison and always releases.
    if (level >= 0.0f && level < m_fAnimHold) return false;
    if (!m_holdEffect.empty() || m_uHoldEffectHandle)
    {
        if (m_uHoldEffectHandle) GetFxManager()->StopEffect(m_uHoldEffectHandle);
        m_uHoldEffectHandle = 0;
        m_holdEffect = handle_str<3>();
    }
    m_fAnimHold = 0.0f;
    return true;
}
