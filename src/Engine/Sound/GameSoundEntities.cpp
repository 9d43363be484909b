// The game sound's entity sounds: lasting sounds kept alive at their entities by the move
// events that start, extend and stop them.
#include "Engine/Sound/GameSound.h"
#include "entities/Entity.h"
#include "entities/World.h"
#include "game/session/Game.h"

namespace
{
bool EntityPosition(uint32_t handle, SVec3& out)
{
    CEntity* entity = GetEntity(handle);
    if (!entity) return false;
    out = entity->GetOrigin();
    return true;
}
} // namespace

CGameSound::SEntitySound* CGameSound::FindEntitySound(uint32_t entity, int32_t id)
{
    for (SEntitySound& sound : m_aEntitySounds)
        if (sound.m_iId >= 0 && sound.m_uEntity == entity && sound.m_iId == id) return &sound;
    return nullptr;
}

const CGameSound::SEntitySound* CGameSound::FindEntitySound(uint32_t entity, int32_t id) const
{
    for (const SEntitySound& sound : m_aEntitySounds)
        if (sound.m_iId >= 0 && sound.m_uEntity == entity && sound.m_iId == id) return &sound;
    return nullptr;
}

void CGameSound::EndEntitySound(SEntitySound& sound)
{
    if (sound.m_iInstance >= 0)
        if (ISoundSystem* system = GetSoundSystem()) system->StopInstance(sound.m_iInstance);
    sound = SEntitySound();
}

void CGameSound::StartEntitySound(uint32_t entity, int32_t id, float timeout, float manualTimer)
{
    if (id < 0 || !entity) return;
    const float now = GetGameTime();
    if (SEntitySound* running = FindEntitySound(entity, id))
    {
        running->m_fEnd = now + timeout;
        return;
    }
    SVec3 at;
    if (!EntityPosition(entity, at)) return;
    for (SEntitySound& sound : m_aEntitySounds)
    {
        if (sound.m_iId >= 0) continue;
        ISoundSystem* system = GetSoundSystem();
        sound.m_uEntity = entity;
        sound.m_iId = id;
        sound.m_fEnd = now + timeout;
        sound.m_fInterval = manualTimer > 0.0f ? manualTimer : 0.0f;
        if (sound.m_fInterval > 0.0f)
        {
            system->Play3D(id, at, 1.0f, 0.0f, 1300.0f, 150.0f);
            sound.m_fNextShot = now + sound.m_fInterval;
        }
        else
            sound.m_iInstance = system->PlayAtLimited(id, at, 1.0f, 0.0f, 1300.0f, 150.0f, false);
        return;
    }
    // All entity sounds are in use: the new one is not played.
}

void CGameSound::ExtendEntitySound(uint32_t entity, int32_t id, float timeout)
{
    if (SEntitySound* running = FindEntitySound(entity, id)) running->m_fEnd = GetGameTime() + timeout;
}

void CGameSound::StopEntitySound(uint32_t entity, int32_t id)
{
    if (SEntitySound* running = FindEntitySound(entity, id)) EndEntitySound(*running);
}

bool CGameSound::IsEntitySoundPlaying(uint32_t entity, int32_t id) const
{
    return FindEntitySound(entity, id) != nullptr;
}

float CGameSound::GetEntitySoundEnd(uint32_t entity, int32_t id) const
{
    const SEntitySound* running = FindEntitySound(entity, id);
    return running ? running->m_fEnd : 0.0f;
}

int32_t CGameSound::CountEntitySounds() const
{
    int32_t count = 0;
    for (const SEntitySound& sound : m_aEntitySounds)
        count += sound.m_iId >= 0;
    return count;
}

void CGameSound::Update()
{
    const float now = GetGameTime();
    ISoundSystem* system = GetSoundSystem();
    for (SEntitySound& sound : m_aEntitySounds)
    {
        if (sound.m_iId < 0) continue;
        SVec3 at;
        if (!EntityPosition(sound.m_uEntity, at) || now >= sound.m_fEnd)
        {
            EndEntitySound(sound);
            continue;
        }
        if (sound.m_iInstance >= 0)
            system->SetInstancePosition(sound.m_iInstance, at);
        else if (sound.m_fInterval > 0.0f && now >= sound.m_fNextShot)
        {
            system->Play3D(sound.m_iId, at, 1.0f, 0.0f, 1300.0f, 150.0f);
            sound.m_fNextShot = now + sound.m_fInterval;
        }
    }
}

void CGameSound::StopAll()
{
    for (SEntitySound& sound : m_aEntitySounds)
        if (sound.m_iId >= 0) EndEntitySound(sound);
}
