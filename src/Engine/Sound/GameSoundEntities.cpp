// The game sound's entity sounds: held or repeating sounds at their entities, kept by entity
// handle and sound id until their end time on the game clock.
#include "Engine/Sound/GameSound.h"
#include "entities/Entity.h"
#include "entities/World.h"
#include "game/session/Game.h"

namespace
{
// Keeps sounds going at entities until an end time. StartEntitySound adds an entry with its end
// time as the table's value, and UpdateEntitySounds walks the table to replay or move each sound
// and to drop it once its time is over or its entity is gone. An entry with an interval above 0 is
// replayed without a handle; another holds one limited instance, which must be stopped before the
// entry is erased.
constexpr float kEntityMaxDistance = 1300.0f;
constexpr float kEntityMinDistance = 150.0f;

CEntSoundKey KeyOf(uint32_t entity, int32_t id)
{
    CEntSoundKey key;
    key.m_iEntity = int32_t(entity);
    key.m_iSound = id;
    return key;
}
} // namespace

bool CGameSound::StartEntitySound(uint32_t entity, int32_t id, float seconds, float interval)
{
    CEntity* owner = GetEntity(entity);
    if (!owner) return false;
    const float now = GetGameTime();
    const uint32_t at = m_entitySounds.find(KeyOf(entity, id));
    // A sound already in the table gets a new end time counted from now; its interval stays as it
    // was and no second play starts.
    if (at != quib::null_index)
    {
        m_entitySounds.value(at) = now + seconds;
        return true;
    }
    if (m_entitySounds.full())
    {
        VisitEntitySounds();
        return false;
    }
    ISoundSystem* sound = GetSoundSystem();
    CEntSoundKey key = KeyOf(entity, id);
    if (interval > 0.0f)
    {
        // The first play is immediate, so the next is due one interval later.
        sound->Play3D(id, owner->GetOrigin(), 1.0f, 0.0f, kEntityMaxDistance, kEntityMinDistance);
        key.m_fInterval = interval;
        key.m_fNextPlay = now + interval;
    }
    else
    {
        const int32_t handle = sound->PlayAtLimited(id, owner->GetOrigin(), 1.0f, 0.0f, kEntityMaxDistance,
                                                    kEntityMinDistance, false);
        // Without an instance there is nothing to hold, so no entry is made and a later call can
        // try again.
        if (handle == -1) return false;
        key.m_iInstance = handle;
        key.m_fNextPlay = -1.0f;
    }
    m_entitySounds.insert(key, now + seconds);
    return true;
}

bool CGameSound::ExtendEntitySound(uint32_t entity, int32_t id, float seconds)
{
    if (!GetEntity(entity)) return false;
    const uint32_t at = m_entitySounds.find(KeyOf(entity, id));
    if (at != quib::null_index) m_entitySounds.value(at) = GetGameTime() + seconds;
    return true;
}

bool CGameSound::StopEntitySound(uint32_t entity, int32_t id)
{
    const uint32_t at = m_entitySounds.find(KeyOf(entity, id));
    if (at == quib::null_index) return false;
    // A repeating sound holds no instance: its 0 is no handle to stop.
    const CEntSoundKey& key = m_entitySounds.key(at);
    if (key.m_fInterval <= 0.0f) GetSoundSystem()->StopInstance(key.m_iInstance);
    m_entitySounds.erase_at(at);
    return true;
}

bool CGameSound::IsEntitySoundPlaying(uint32_t entity, int32_t id) const
{
    return m_entitySounds.find(KeyOf(entity, id)) != quib::null_index;
}

float CGameSound::GetEntitySoundEnd(uint32_t entity, int32_t id) const
{
    const uint32_t at = m_entitySounds.find(KeyOf(entity, id));
    // 0 stands for no entry.
    return at != quib::null_index ? m_entitySounds.value(at) : 0.0f;
}

void CGameSound::VisitEntitySounds()
{
    // Looks at every key and changes nothing (a full table's walk for the debug screen).
    int32_t seen = 0;
    for (uint32_t at = m_entitySounds.begin(); at != quib::null_index; at = m_entitySounds.next(at))
        ++seen;
    (void)seen;
}

void CGameSound::UpdateEntitySounds()
{
    const float now = GetGameTime();
    ISoundSystem* sound = GetSoundSystem();
    for (uint32_t at = m_entitySounds.begin(); at != quib::null_index;)
    {
        const CEntSoundKey& key = m_entitySounds.key(at);
        // The next position is taken first, because the entry at this one may be erased below.
        const uint32_t next = m_entitySounds.next(at);
        CEntity* owner = GetEntity(uint32_t(key.m_iEntity));
        if (owner && m_entitySounds.value(at) > now)
        {
            if (key.m_fInterval > 0.0f)
            {
                // Started at 10 with interval 2 for 5 seconds, a sound plays at 10, 12 and 14 and
                // is dropped at 15. A late update plays once and counts the next interval from
                // now, so missed plays are not made up.
                if (now >= key.m_fNextPlay)
                {
                    sound->Play3D(key.m_iSound, owner->GetOrigin(), 1.0f, 0.0f, kEntityMaxDistance,
                                  kEntityMinDistance);
                    key.m_fNextPlay = now + key.m_fInterval;
                }
            }
            else
                sound->SetInstancePosition(key.m_iInstance, owner->GetOrigin());
        }
        else
        {
            if (key.m_fInterval <= 0.0f) sound->StopInstance(key.m_iInstance);
            m_entitySounds.erase_at(at);
        }
        at = next;
    }
}
