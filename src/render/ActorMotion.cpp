// Motion sets, the motion cache and the skinned-actor component's clock.
#include "render/ActorMotion.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "core/files/FileMgr.h"
#include "gap/SceneFile.h"
#include "render/ResourceCaches.h"
#include "render/scenelib/ZipFile.h"

using Gap::Sg::igAnimation;

void CAnimMotion::Clear()
{
    for (int32_t i = 0; i < m_iCount; ++i)
        m_apAnimations[i]->release();
    m_iCount = 0;
}

bool CAnimMotion::Add(igAnimation* animation)
{
    if (!animation || m_iCount >= kMaxMotions) return false;
    animation->addRef();
    m_apAnimations[m_iCount++] = animation;
    return true;
}

int32_t CAnimMotion::Find(const char* name) const
{
    if (!name) return -1;
    for (int32_t i = 0; i < m_iCount; ++i)
        if (strcasecmp(m_apAnimations[i]->getName(), name) == 0) return i;
    return -1;
}

void CAnimMotion::DropUser(const CAnimMotion* set)
{
    if (!set || set->m_iUsers <= 0) return;
    if (--set->m_iUsers == 0 && set->m_bOrphaned) delete set;
}

CMotionSets& GetMotionSets()
{
    static CMotionSets s_cache;
    return s_cache;
}

bool CMotionSets::IsLoaded(const char* name) const
{
    for (int32_t i = 0; name && i < m_iCount; ++i)
        if (strcasecmp(m_apSets[i]->GetName(), name) == 0) return true;
    return false;
}

CAnimMotion* CMotionSets::AddSet(const char* name)
{
    if (!name || !name[0] || m_iCount >= kMaxSets) return nullptr;
    CAnimMotion* set = new CAnimMotion();
    set->SetName(name);
    m_apSets[m_iCount++] = set;
    return set;
}

CAnimMotion* CMotionSets::Find(const char* name)
{
    if (!name || !name[0]) return nullptr;
    for (int32_t i = 0; i < m_iCount; ++i)
        if (strcasecmp(m_apSets[i]->GetName(), name) == 0) return m_apSets[i];
    for (int32_t i = 0; i < m_iMissing; ++i)
        if (strcasecmp(m_aMissing[i].c_str(), name) == 0) return nullptr;
    if (m_iCount >= kMaxSets) return nullptr;
    char path[160];
    if (std::snprintf(path, sizeof(path), "actors/%s.igb", name) >= int(sizeof(path))) return nullptr;
    Gap::Core::igSceneFile scene;
    if (!Tolan::SceneLib::LoadEngineScene(scene, path, nullptr))
    {
        // Only a file that is not there is remembered: a present file that failed to load
        // is tried again.
        if (m_iMissing < kMaxMissing && std::strlen(name) < 64 && !GetFileMgr().FileExists(path))
            m_aMissing[m_iMissing++].assign(name);
        return nullptr;
    }
    CAnimMotion* set = nullptr;
    for (int32_t i = 0; i < scene.getObjectCount(); ++i)
    {
        const Gap::Core::igMetaObject* meta = scene.getMeta(i);
        if (!meta || !meta->isOfType(&igAnimation::s_meta)) continue;
        if (!set && !(set = AddSet(name))) return nullptr;
        set->Add(static_cast<igAnimation*>(scene.getObject(i)));
    }
    return set;
}

void CMotionSets::MarkFiled(CAnimMotion* set)
{
    if (set) set->m_bFiled = true;
}

void CMotionSets::DropAt(int32_t index)
{
    CAnimMotion* set = m_apSets[index];
    m_apSets[index] = m_apSets[--m_iCount];
    m_apSets[m_iCount] = nullptr;
    if (set->m_iUsers > 0)
        set->m_bOrphaned = true;
    else
        delete set;
}

void CMotionSets::ReleaseUnheld(const CAnimMotionCache& cache)
{
    for (int32_t i = m_iCount - 1; i >= 0; --i)
    {
        const CAnimMotion* set = m_apSets[i];
        const bool drop = set->m_bFiled ? !cache.HoldsMotionSet(set->GetName()) : set->m_iUsers == 0;
        if (drop) DropAt(i);
    }
    // A file that was missing may come with the next zone's packages.
    m_iMissing = 0;
}

void CMotionSets::Clear()
{
    while (m_iCount > 0)
        DropAt(m_iCount - 1);
    m_iMissing = 0;
}

CModelActor::CModelActor() : m_pCombiner(Gap::Sg::igAnimationCombiner::instantiateFromPool(nullptr))
{
    if (m_pCombiner) m_pCombiner->addRef();
}

CModelActor::~CModelActor()
{
    for (const CAnimMotion*& set : m_apSets)
    {
        CAnimMotion::DropUser(set);
        set = nullptr;
    }
    if (m_pCombiner) m_pCombiner->release();
}

bool CModelActor::SetMotionSet(int32_t set, const char* name)
{
    if (set < 0 || set >= kSets) return false;
    CAnimMotion::DropUser(m_apSets[set]);
    m_apSets[set] = nullptr;
    if (!name || !name[0]) return true;
    m_apSets[set] = GetMotionSets().Find(name);
    if (m_apSets[set]) m_apSets[set]->AddUser();
    return m_apSets[set] != nullptr;
}

bool CModelActor::FindAnimInSet(int32_t set, const char* name, int16_t* id) const
{
    const CAnimMotion* motion = GetMotionSet(set);
    const int32_t at = motion ? motion->Find(name) : -1;
    if (at < 0) return false;
    if (id) *id = int16_t(set * CAnimMotion::kMaxMotions + at);
    return true;
}

bool CModelActor::FindAnim(const char* name, int16_t* id) const
{
    if (id) *id = 0;
    for (int32_t set = 0; name && set < kSets; ++set)
        if (FindAnimInSet(set, name, id)) return true;
    return false;
}

int16_t CModelActor::GetAnimId(const char* name) const
{
    int16_t id = 0;
    return FindAnim(name, &id) ? id : int16_t(0);
}

igAnimation* CModelActor::GetAnimationById(int32_t id) const
{
    if (id < 0) return nullptr;
    const int32_t set = id / CAnimMotion::kMaxMotions;
    const int32_t index = id % CAnimMotion::kMaxMotions;
    if (const CAnimMotion* motion = GetMotionSet(set); motion && motion->GetCount() > 0)
        if (igAnimation* animation = motion->Get(index < motion->GetCount() ? index : 0)) return animation;
    for (int32_t fallback = 6; fallback >= 0; --fallback)
        if (const CAnimMotion* motion = m_apSets[fallback]; motion && motion->GetCount() > 0)
            return motion->Get(0);
    return nullptr;
}

float CModelActor::GetCurrentAnimDuration() const
{
    return m_pCurrent ? m_pCurrent->getDuration() : 0.0f;
}

float CModelActor::GetAnimDuration(int32_t id) const
{
    const igAnimation* animation = GetAnimationById(id);
    return animation ? animation->getDuration() : 0.0f;
}

bool CModelActor::IsAnimLooping(int32_t id) const
{
    const igAnimation* animation = GetAnimationById(id);
    return animation && animation->isLooping();
}

bool CModelActor::HasRootMotion(int32_t id) const
{
    const igAnimation* animation = GetAnimationById(id);
    return animation && animation->hasRootTrack();
}

void CModelActor::GetRootMotionVector(SVec3& out, int32_t id) const
{
    out = {0.0f, 0.0f, 0.0f};
    if (const igAnimation* animation = GetAnimationById(id))
    {
        float r[3];
        animation->getRootOffset(r);
        out = {r[0], r[1], r[2]};
    }
}

bool CModelActor::SampleRootMotion(int32_t id, float time, SVec3& out) const
{
    out = {0.0f, 0.0f, 0.0f};
    const igAnimation* animation = GetAnimationById(id);
    if (!animation) return false;
    float r[3];
    animation->sampleRoot(time, r);
    out = {r[0], r[1], r[2]};
    return true;
}

float CModelActor::GetAnimTime(float now) const
{
    const float d = GetCurrentAnimDuration();
    if (d > -0.0001f && d < 0.0001f) return 0.0f;
    return (now - m_fStartTime) * m_fSpeed + m_fStartOffset;
}

float CModelActor::GetAnimTimeLeft(float now) const
{
    if (m_fSpeed > -0.0001f && m_fSpeed < 0.0001f) return 0.0f;
    const float left = (GetCurrentAnimDuration() - GetAnimTime(now)) / m_fSpeed;
    return left > 0.0f ? left : 0.0f;
}

void CModelActor::SetSpeed(float speed, float now)
{
    const float t = GetAnimTime(now);
    m_fStartTime = now;
    m_fStartOffset = t;
    const float old = m_fSpeed;
    m_fSpeed = speed;
    if (!m_pCurrent || !m_pCombiner) return;
    if (Gap::Sg::igAnimationState* state = m_pCombiner->findState(m_pCurrent))
    {
        const int64_t o = int64_t(double(now) * 1e9);
        state->m_timeBias += int64_t(double(o) * old) - int64_t(double(o) * speed);
        state->m_timeScale = speed;
    }
}

void CModelActor::ClearAnim()
{
    m_pCurrent = nullptr;
    m_fSpeed = 1.0f;
    m_fStartTime = m_fStartOffset = 0.0f;
    m_iCurrentId = 0;
}

const igAnimation* CModelActor::StartBlend(float now, igAnimation* animation, int32_t combine,
                                           int32_t transition, float speed, float ratioStart,
                                           float ratioRange, float blend, float offset)
{
    m_fSpeed = speed;
    m_fStartTime = now;
    m_fStartOffset = offset;
    if (!animation || !m_pCombiner) return nullptr;
    m_pCurrent = animation;
    // Keep at most the two latest other states.
    int32_t visited = 0;
    for (int32_t i = m_pCombiner->getStateCount() - 1; i >= 0; --i)
    {
        ++visited;
        const Gap::Sg::igAnimationState* state = m_pCombiner->getState(i);
        if (state->m_animation == animation || state->m_status == Gap::Sg::igAnimationState::kDiscarded ||
            visited >= 3)
            m_pCombiner->removeAnimationState(i);
    }
    Gap::Sg::igAnimationBlendParameters params;
    params.m_animation = animation;
    params.m_combineMode = combine;
    params.m_transitionMode = transition;
    params.m_blendStartRatio = ratioStart;
    params.m_blendRatioRange = ratioRange;
    int64_t duration = int64_t(double(blend) * 1e9);
    params.m_blendDuration = duration > 0 ? duration : 1;
    params.m_startOffset = int64_t(double(offset) * 1e9);
    m_fLastBlend = blend > 0.0f ? blend : 0.0f;
    m_pCombiner->addAnimation(params);
    if (Gap::Sg::igAnimationState* state = m_pCombiner->findState(animation))
    {
        const int64_t o = now > 0.0f ? int64_t(double(now) * 1e9) : 0;
        state->m_timeScale = speed;
        state->m_timeBias = params.m_startOffset - int64_t(double(o) * speed);
    }
    return animation;
}

const igAnimation* CModelActor::PlayAnim(float now, int32_t id, float speed, float offset)
{
    m_iCurrentId = int16_t(id);
    return StartBlend(now, GetAnimationById(id), 0, 4, speed, 0.0f, 1.0f, 0.0f, offset);
}

const igAnimation* CModelActor::BlendAnim(float now, int32_t id, float speed, float ratioStart,
                                          float ratioRange, float blend, float offset)
{
    m_iCurrentId = int16_t(id);
    return StartBlend(now, GetAnimationById(id), 1, 5, speed, ratioStart, ratioRange, blend, offset);
}

const igAnimation* CModelActor::SetAnim(float now, int32_t id, float speed)
{
    m_iCurrentId = int16_t(id);
    igAnimation* animation = GetAnimationById(id);
    m_fStartOffset = 0.0f;
    m_fStartTime = now;
    m_fSpeed = speed;
    m_fLastBlend = 0.0f;
    if (!animation || !m_pCombiner) return nullptr;
    m_pCombiner->removeAllAnimations();
    m_pCurrent = animation;
    Gap::Sg::igAnimationBlendParameters params;
    params.m_animation = animation;
    params.m_combineMode = 0;
    params.m_transitionMode = 4;
    params.m_blendStartRatio = 0.0f;
    params.m_blendRatioRange = 1.0f;
    params.m_blendDuration = 1;
    m_pCombiner->addAnimation(params);
    if (Gap::Sg::igAnimationState* state = m_pCombiner->findState(animation))
    {
        state->m_timeScale = speed;
        state->m_timeBias = -int64_t(double(now) * double(speed) * 1e9);
    }
    return animation;
}

void CModelActor::UpdateAnimation(float time)
{
    if (m_pCombiner) m_pCombiner->update(int64_t(double(time) * 1e9));
}
