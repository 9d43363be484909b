// The surface materials' footstep and hit sounds and the footstep effect, played through
// the sound system: a material without a sound or effect of its own takes material 0's.
#include "Engine/Sound/FModSoundSystem.h"
#include "Engine/Sound/SurfaceMaterials.h"

#include <cstdio>

#include "fx/FxManager.h"

namespace
{
uint32_t MaterialEffect(IFxManager& fx, uint8_t material)
{
    constexpr uint32_t kZoneGroup = 12;
    char name[64];
    std::snprintf(name, sizeof(name), "base/material/footstep/fs_%s", GetMaterialName(material));
    if (fx.IsEffectLoaded(name, kZoneGroup)) return fx.GetEffectId(name, kZoneGroup);
    return material == 0 ? 0u : MaterialEffect(fx, 0);
}
} // namespace

// The id stays referenced: the material's sound is asked for again at every step, so only
// the first ask of a name creates it.
int32_t CSoundSystem::MaterialSound(const char* prefix, uint8_t material)
{
    char name[64];
    std::snprintf(name, sizeof(name), "%s%s", prefix, GetMaterialName(material));
    int32_t id = -1;
    const int32_t known = FindKey(name);
    if (known >= 0)
        id = m_aSounds[known].m_iId;
    else if (HasSound(name))
        id = GetSoundId(name, 0, 0);
    return id >= 0 || material == 0 ? id : MaterialSound(prefix, 0);
}

void CSoundSystem::PlayFootstepSound(uint8_t material, const SVec3& position, float volume, float maxDistance)
{
    Play3D(MaterialSound("material/footstep/fs_", material), position, volume, 0.0f, maxDistance, 150.0f);
}

void CSoundSystem::PlayFootstepEffect(uint8_t material, const SVec3& position, const SVec3& direction)
{
    IFxManager* fx = GetFxManager();
    const uint32_t id = fx ? MaterialEffect(*fx, material) : 0;
    if (!id) return;
    SFxRequest request = {};
    request.m_uTemplateId = id;
    request.m_vPosition = position;
    request.m_vDirection = direction;
    request.m_iAttachIndex = -1;
    request.m_fUnset0 = -1.0f;
    request.m_fScale = 1.0f;
    request.m_fValueC = 1.0f;
    request.m_afUnset[0] = request.m_afUnset[1] = request.m_afUnset[2] = -1.0f;
    fx->PlayEffect(request);
}

void CSoundSystem::PlayLiquidHitSound(const SVec3& position, float volume, float maxDistance)
{
    PlayDefaultHitSound(position, volume, maxDistance);
}

void CSoundSystem::PlayDefaultHitSound(const SVec3& position, float volume, float maxDistance)
{
    const int32_t known = FindKey("material/hit/hit_liquid");
    const int32_t id = known >= 0 ? m_aSounds[known].m_iId : GetSoundId("material/hit/hit_liquid", 0, 0);
    Play3D(id, position, volume, 0.0f, maxDistance, 150.0f);
}
