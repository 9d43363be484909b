// The procedural primitive base: joining a pooled model of the primitive's render state,
// the view axes, the per-frame integration and the following of the attachment.
#include "fx/FxProcPrimitive.h"

#include "fx/FxManager.h"
#include "render/ModelComponents.h"
#include "render/ModelProcGeometry.h"
#include "render/Playfield.h"
#include "render/TextureCache.h"

namespace
{
// The products are taken in double, so a component such as 1e20, whose square passes the float
// maximum, still gives a finite sum, and small squares keep their precision for the 1e-7 test in
// TurnFxVector.
double Squared(const SVec3& v)
{
    return double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z;
}
} // namespace

// Two primitives share a model only when each field agrees. The fields are compared one by one,
// since the padding around the bools has no defined value and a raw memory compare could tell
// equal keys apart.
bool SFxProcModelKey::operator==(const SFxProcModelKey& other) const
{
    if (m_uShader != other.m_uShader || m_uBlend != other.m_uBlend || m_pPlayfield != other.m_pPlayfield ||
        m_bLit != other.m_bLit || m_bGeometry1 != other.m_bGeometry1 || m_bGeometry2 != other.m_bGeometry2 ||
        m_iCount != other.m_iCount)
        return false;
    for (int32_t i = 0; i < kTextures; ++i)
        if (m_apTextures[i] != other.m_apTextures[i]) return false;
    return true;
}

void TurnFxVector(SVec3& v, const Gap::Math::igMatrix44f& turn)
{
    // The limit is on the squared length, so vectors up to about 0.000316 long stay as they are: a
    // length of 0.0003 gives 9e-8 and is skipped, 0.0004 gives 1.6e-7 and is turned. The negated
    // test also leaves a vector with a NaN component alone.
    if (!(Squared(v) > 1e-7)) return;
    const Gap::Math::igVec3f turned = turn.transformPointProjective({v.x, v.y, v.z});
    v = {turned.x, turned.y, turned.z};
}

// ---------------------------------------------------------------------------------------
// The model pool

CFxProcModelPool::CFxProcModelPool()
{
    // SEntry has no initialisers of its own. Find and GetOrCreate trust m_bUsed alone to tell
    // whether an entry's key means anything, so it must start false.
    for (SEntry& entry : m_aEntries)
    {
        entry.m_key = {};
        entry.m_pFirst = nullptr;
        entry.m_bUsed = false;
    }
}

CFxProcModelPool& GetFxProcModelPool()
{
    static CFxProcModelPool s_pool;
    return s_pool;
}

SFxProcModelKey CFxProcModelPool::MakeKey(ITexture* const* textures, uint32_t blend, IPlayfield** holder,
                                          bool lit, bool geometry1, bool geometry2, int32_t count,
                                          uint32_t shader)
{
    // A texture keeps its unit even when earlier units are empty: with {A, null, B} and a count of
    // 2, units 0 and 2 are filled. The copy loop uses the clamped count, but the key stores the
    // count as given, so keys made with different counts stay different even when their textures
    // match.
    SFxProcModelKey key = {};
    const int32_t n = count < 0 ? 0 : count > SFxProcModelKey::kTextures ? SFxProcModelKey::kTextures : count;
    // The entries up to the count of non-empty ones, in their units.
    for (int32_t i = 0, taken = 0; textures && i < SFxProcModelKey::kTextures && taken < n; ++i)
        if (textures[i])
        {
            key.m_apTextures[i] = textures[i]->GetSelf();
            ++taken;
        }
    key.m_uShader = shader;
    key.m_uBlend = blend;
    key.m_pPlayfield = holder ? *holder : nullptr;
    key.m_bLit = lit;
    key.m_bGeometry1 = geometry1;
    key.m_bGeometry2 = geometry2;
    key.m_iCount = count;
    return key;
}

// Returns the first used entry with an equal key, or -1. GetOrCreate looks here before it fills an
// entry, which keeps each key in the pool at most once.
int32_t CFxProcModelPool::Find(const SFxProcModelKey& key) const
{
    for (int32_t i = 0; i < kEntries; ++i)
        if (m_aEntries[i].m_bUsed && m_aEntries[i].m_key == key) return i;
    return -1;
}

bool CFxProcModelPool::MakeModel(SEntry& entry, const SFxProcModelKey& key, IPlayfield** holder)
{
    // The entry's key and used flag are not touched here. A false return therefore leaves a free
    // entry free, and GetOrCreate can try it again later.
    if (!CanCreateModel(GetProceduralModelPolicy())) return false;
    CreateModel(entry.m_model, GetProceduralModelPolicy());
    IModel* model = entry.m_model.Get();
    if (!model) return false;
    // The entry is the component's one generator: it runs every primitive of the render
    // state, whose strips are stitched into one draw.
    auto* geometry = static_cast<CModelProceduralGeometry*>(model->GetProceduralGeometry());
    // The cast above is unchecked, so the kind must be tested before the pointer is used as a
    // CModelProceduralGeometry. Any other geometry gives the new model back.
    if (!geometry || geometry->GetKind() != kCompProcGeometry)
    {
        ReleaseModel(entry.m_model);
        return false;
    }
    geometry->ClearGenerators();
    // The geometry now points into the pool's own array. Entries must therefore stay at their
    // address, and Deactivate clears the generators before an entry is freed for another key.
    geometry->AddGenerator(&entry);
    geometry->SetAutoStitch(true);
    if (key.m_bLit)
        geometry->SetLit();
    else
        geometry->ClearLit();
    if (IModelAttributes* attributes = model->GetAttributes())
    {
        attributes->SetBlendMode(int32_t(key.m_uBlend));
        for (int32_t unit = 0; unit < SFxProcModelKey::kTextures; ++unit)
            if (key.m_apTextures[unit])
                attributes->SetTexture(GetTextureCache().GetHandle(key.m_apTextures[unit]), int16_t(unit));
    }
    model->SetBounds({-100000.0f, -100000.0f, -100000.0f}, {100000.0f, 100000.0f, 100000.0f});
    if (holder && *holder) (*holder)->AttachModel(model);
    return true;
}

IModel* CFxProcModelPool::GetOrCreate(const SFxProcModelKey& key, IPlayfield** holder)
{
    const int32_t found = Find(key);
    if (found >= 0)
    {
        SEntry& entry = m_aEntries[found];
        // A model that the model manager destroyed under the entry is made again.
        if (!entry.m_model.Get() && !MakeModel(entry, key, holder)) return nullptr;
        return entry.m_model.Get();
    }
    SEntry* entry = nullptr;
    for (SEntry& free : m_aEntries)
        if (!free.m_bUsed)
        {
            entry = &free;
            break;
        }
    // Every entry in use: the primitive draws nothing rather than share a stranger's state.
    if (!entry || !MakeModel(*entry, key, holder)) return nullptr;
    // The entry is claimed only after MakeModel succeeded. Its list starts empty, and Join adds
    // the first primitive right after this call.
    entry->m_key = key;
    entry->m_pFirst = nullptr;
    entry->m_bUsed = true;
    ++m_iUsed;
    return entry->m_model.Get();
}

void CFxProcModelPool::Remove(const SFxProcModelKey& key)
{
    const int32_t found = Find(key);
    if (found < 0) return;
    // The list head is dropped without unlinking the primitives, so this may run only once
    // RemoveGenerator has reported the list empty.
    m_aEntries[found].m_bUsed = false;
    m_aEntries[found].m_pFirst = nullptr;
    m_aEntries[found].m_model = nullptr;
    --m_iUsed;
}

void CFxProcModelPool::AddGenerator(const SFxProcModelKey& key, CFxProcPrimitiveBase* primitive)
{
    const int32_t found = Find(key);
    if (found < 0 || !primitive) return;
    SEntry& entry = m_aEntries[found];
    // The primitive goes in front: adding C to A, B gives C, A, B. It must not be listed already,
    // because adding the current head again would link it to itself and the walk in Generate would
    // not end.
    primitive->m_pPreviousGenerator = nullptr;
    primitive->m_pNextGenerator = entry.m_pFirst;
    if (entry.m_pFirst) entry.m_pFirst->m_pPreviousGenerator = primitive;
    entry.m_pFirst = primitive;
}

bool CFxProcModelPool::RemoveGenerator(const SFxProcModelKey& key, CFxProcPrimitiveBase* primitive)
{
    const int32_t found = Find(key);
    if (found < 0) return true;
    SEntry& entry = m_aEntries[found];
    bool listed = false;
    // The walk proves that the primitive is in this entry's list before its links are touched. The
    // result tells whether the list is empty, whether or not the primitive was found, and an
    // unknown key also counts as empty.
    for (CFxProcPrimitiveBase* p = entry.m_pFirst; p && !listed; p = p->m_pNextGenerator)
        listed = p == primitive;
    if (listed)
    {
        if (primitive->m_pPreviousGenerator)
            primitive->m_pPreviousGenerator->m_pNextGenerator = primitive->m_pNextGenerator;
        else
            entry.m_pFirst = primitive->m_pNextGenerator;
        if (primitive->m_pNextGenerator)
            primitive->m_pNextGenerator->m_pPreviousGenerator = primitive->m_pPreviousGenerator;
        primitive->m_pNextGenerator = primitive->m_pPreviousGenerator = nullptr;
    }
    return entry.m_pFirst == nullptr;
}

void CFxProcModelPool::SEntry::Generate(IProcGeometryBuilder& builder, float time,
                                        const Gap::Math::igMatrix44f* view, bool lit)
{
    // The next link is read after the primitive has run, so a primitive must not leave the list
    // from inside its own Generate: its cleared link would end the walk early.
    for (CFxProcPrimitiveBase* p = m_pFirst; p; p = p->m_pNextGenerator)
        p->Generate(builder, time, view, lit);
}

const char* CFxProcModelPool::SEntry::GetName() const
{
    return m_pFirst ? m_pFirst->GetName() : "Unknown";
}

// ---------------------------------------------------------------------------------------
// The primitive base

void CFxProcPrimitiveBase::Join(IFxManager* manager, IPlayfield** holder, const SFxProcModelKey& key)
{
    CFxProcModelPool& pool = GetFxProcModelPool();
    IModel* model = pool.GetOrCreate(key, holder);
    m_model = model;
    m_pNode = model;
    // Without a model the primitive stays unjoined, and a later Deactivate then leaves the pool
    // alone.
    if (!model) return;
    // The key is kept because Deactivate must find the same entry again, even if the flags it was
    // built from have changed since.
    m_key = key;
    m_bJoined = true;
    pool.AddGenerator(key, this);
    if (IModelTransform* transform = model->GetTransform())
    {
        const SVec3* init = manager ? manager->GetInitVector() : nullptr;
        transform->SetPositionAnglesScale(init ? *init : SVec3{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 1.0f);
    }
}

void CFxProcPrimitiveBase::ActivateWithShader(IFxManager* manager, IPlayfield** holder,
                                              ITexture** shaderTextures, uint32_t shader, uint32_t blend,
                                              uint32_t, const char*)
{
    int32_t count = 0;
    for (int32_t i = 0; shaderTextures && i < kShaderTextures; ++i)
        if (shaderTextures[i]) ++count;
    // The flag words are read once, at activation, so they must be set before it. A later change
    // does not move the primitive to another model.
    const bool lit = m_uFlags2 & (1u << 24);
    const bool geometry1 = m_uFlags & (1u << 21);
    const bool geometry2 = m_uShaderFlags & 1u;
    Join(manager, holder,
         CFxProcModelPool::MakeKey(shaderTextures, blend, holder, lit, geometry1, geometry2, count, shader));
}

void CFxProcPrimitiveBase::Activate(IFxManager* manager, IPlayfield** holder, ITexture** texture,
                                    uint32_t blend, uint32_t, const char*)
{
    const bool lit = m_uFlags2 & (1u << 24);
    const bool geometry1 = m_uFlags & (1u << 21);
    // The key reads a full list: the one texture and empty units after it.
    ITexture* list[SFxProcModelKey::kTextures] = {texture ? texture[0] : nullptr};
    Join(manager, holder, CFxProcModelPool::MakeKey(list, blend, holder, lit, geometry1, false, 1, 0));
}

void CFxProcPrimitiveBase::Deactivate(IPlayfield** holder)
{
    if (m_bJoined)
    {
        CFxProcModelPool& pool = GetFxProcModelPool();
        // Only the last primitive to leave takes the model down. Its geometry drops the generator
        // and the model is released before Remove frees the entry for another key.
        if (pool.RemoveGenerator(m_key, this))
        {
            if (IModel* model = m_model.Get())
            {
                if (holder && *holder) (*holder)->DetachModel(model);
                if (auto* geometry = static_cast<CModelProceduralGeometry*>(model->GetProceduralGeometry()))
                    geometry->ClearGenerators();
                ReleaseModel(m_model);
            }
            pool.Remove(m_key);
        }
        m_bJoined = false;
    }
    m_model = nullptr;
    m_pNode = nullptr;
}

bool CFxProcPrimitiveBase::Integrate(float dt, float now, Gap::Math::igMatrix44f& turn)
{
    // The offset moves by the velocity from before this step, and drag is applied after the
    // acceleration. With dt 0.1, velocity 10, acceleration -10 and drag 0.5, the offset grows by 1
    // and the velocity becomes (10 - 1) * 0.95 = 8.55.
    m_vOffset = {m_vOffset.x + dt * m_vVelocity.x, m_vOffset.y + dt * m_vVelocity.y,
                 m_vOffset.z + dt * m_vVelocity.z};
    m_vVelocity = {m_vVelocity.x + dt * m_vAcceleration.x, m_vVelocity.y + dt * m_vAcceleration.y,
                   m_vVelocity.z + dt * m_vAcceleration.z};
    const float keep = 1.0f - dt * m_fDrag;
    m_vVelocity = {m_vVelocity.x * keep, m_vVelocity.y * keep, m_vVelocity.z * keep};
    return ApplyAttachment(dt, now, turn);
}

bool CFxProcPrimitiveBase::ApplyAttachment(float, float now, Gap::Math::igMatrix44f& turn)
{
    const float t = GetLifeFraction(now);
    SVec3 movement = {0.0f, 0.0f, 0.0f};
    // A failed follow leaves the anchor and the three vectors untouched.
    if (!FollowAttachment(t, movement, turn, now)) return false;
    m_vAnchor = {m_vAnchor.x + movement.x, m_vAnchor.y + movement.y, m_vAnchor.z + movement.z};
    // Bits 20, 18 and 19 mark the offset, velocity and acceleration as fixed in the world, so the
    // attachment's rotation must not turn them. MapSpawnFlags in FxSpawn.cpp adds these bits for
    // spawn flags 0, 1 and 2.
    if (!(m_uFlags2 & (1u << 20))) TurnFxVector(m_vOffset, turn);
    if (!(m_uFlags2 & (1u << 18))) TurnFxVector(m_vVelocity, turn);
    if (!(m_uFlags2 & (1u << 19))) TurnFxVector(m_vAcceleration, turn);
    return true;
}
