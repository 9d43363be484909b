// The ground-decal manager. The null backend draws no decal; it keeps each decal's state
// where the game and its tests read it.
#include "render/ShadowMgr.h"

int32_t CShadowMgr::CreateDecal()
{
    for (int32_t i = 0; i < kMaxDecals; ++i)
        if (!m_aDecals[i].m_bInUse)
        {
            m_aDecals[i] = SDecal{};
            m_aDecals[i].m_bInUse = true;
            return i;
        }
    return -1;
}

void CShadowMgr::DestroyDecal(int32_t decal)
{
    if (SDecal* d = Find(decal)) *d = SDecal{};
}

CShadowMgr::SDecal* CShadowMgr::Find(int32_t decal)
{
    return decal >= 0 && decal < kMaxDecals && m_aDecals[decal].m_bInUse ? &m_aDecals[decal] : nullptr;
}

const CShadowMgr::SDecal* CShadowMgr::GetDecal(int32_t decal) const
{
    return const_cast<CShadowMgr*>(this)->Find(decal);
}

int32_t CShadowMgr::CountDecals() const
{
    int32_t n = 0;
    for (const SDecal& d : m_aDecals)
        n += d.m_bInUse ? 1 : 0;
    return n;
}

void CShadowMgr::ClearDecalFlags(int32_t decal, uint32_t bits)
{
    if (SDecal* d = Find(decal)) d->m_uFlags &= ~bits;
}

void CShadowMgr::SetDecalFlags(int32_t decal, uint32_t bits)
{
    if (SDecal* d = Find(decal)) d->m_uFlags |= bits;
}

void CShadowMgr::SetDecalVisible(int32_t decal, bool visible)
{
    if (SDecal* d = Find(decal)) d->m_bVisible = visible;
}

void CShadowMgr::SetDecal(int32_t decal, const SVec3& position, float height, const SVec3& normal, float alpha,
                          float size)
{
    SDecal* d = Find(decal);
    if (!d) return;
    d->m_vPosition = position;
    d->m_fHeight = height;
    d->m_vNormal = normal;
    d->m_fAlpha = alpha;
    d->m_fSize = size;
}

void CShadowMgr::SetDecalAxesB(int32_t decal, const SVec3& origin, const SVec3& point, float scale)
{
    SDecal* d = Find(decal);
    if (!d) return;
    d->m_vRingOrigin = origin;
    d->m_vRingPoint = point;
    d->m_fRingScale = scale;
}

CShadowMgr& GetShadowMgr()
{
    static CShadowMgr s_shadows;
    return s_shadows;
}
