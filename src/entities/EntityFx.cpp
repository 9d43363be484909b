// Entity effect and sound records: the record pool, key reading and playing the parts.
#include "entities/EntityFx.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "Engine/Sound/SoundSystem.h"
#include "Engine/Sound/GameSound.h"
#include "core/Memory.h"
#include "core/Shutdown.h"
#include "core/Text.h"
#include "entities/EntityDefinitions.h"
#include "entities/EntityScript.h"
#include "fx/FxManager.h"
#include "game/session/Game.h"

namespace
{
// Null until GetEntityFxRecordPool first succeeds, and null again after ReleasePool.
EntityFxRecordPool* g_pPool = nullptr;

// Runs as a shutdown callback. The pool was built by placement new in pool memory, so its
// destructor is called by hand before the memory goes back.
void ReleasePool()
{
    if (!g_pPool) return;
    g_pPool->~EntityFxRecordPool();
    PoolFree(g_pPool, kPoolPermanentAlias);
    g_pPool = nullptr;
}

EntityFxRecord* Lookup(uint32_t field)
{
    // Field 0 is answered before the pool is asked for, so looking up an owner without a record
    // never creates the pool.
    EntityFxRecordPool* pool = field ? GetEntityFxRecordPool() : nullptr;
    return pool ? pool->Get(field) : nullptr;
}

// The field's record, taking one when the field is 0.
EntityFxRecord* LookupOrTake(uint32_t& field)
{
    // Only a 0 field takes a record. With the pool full, Take returns 0, the field stays 0 and the
    // lookup gives null; a stale non-zero handle also gives null and is not replaced.
    if (!field)
        if (EntityFxRecordPool* pool = GetEntityFxRecordPool()) field = pool->Take();
    return Lookup(field);
}

// The value of a present key ("" when it is present and empty), null when absent.
const char* RawValue(const IEntityDef* def, SDefKey key)
{
    return def ? def->GetRawValue(key) : nullptr;
}

// An empty or null name clears the script. Otherwise the script is loaded here, when the name is
// set, rather than when RunScript fires.
void SetScriptText(EntityFxRecord& record, const char* name)
{
    if (name && name[0])
    {
        record.m_script = handle_str<3>(name);
        GetEntityScript()->LoadScript(name);
    }
    else
        record.m_script = handle_str<3>();
}

void SetSound(EntityFxRecord& record, const char* name, bool loop)
{
    if (name && name[0])
    {
        // Only the loop bit changes. The started bit and the instance id stay, so the next
        // PlaySound can still stop a loop begun under the previous sound.
        record.m_uBits = static_cast<uint8_t>(loop ? (record.m_uBits | EntityFxRecord::kBitLoops)
                                                   : (record.m_uBits & ~EntityFxRecord::kBitLoops));
        record.m_iSound = GetSoundSystem()->GetSoundId(name, loop ? 1 : 0, 0);
    }
    else
        record.m_iSound = -1;
}

void SetEffect(EntityFxRecord& record, const char* name, uint32_t poolId)
{
    if (name && name[0])
    {
        record.m_uEffectPoolId = poolId;
        record.m_uEffect = GetFxManager()->GetEffectId(name, poolId);
    }
    else
        record.m_uEffect = 0;
}
} // namespace

EntityFxRecordPool::EntityFxRecordPool()
{
    // A handle is a generation times 512 plus the slot index: slot 5 starts at 517. Generations
    // start at 1, so no handle is ever 0, the value that means no record.
    for (int32_t i = 0; i < kCapacity; ++i)
        m_auHandles[i] = kGeneration + static_cast<uint32_t>(i);
}

uint32_t EntityFxRecordPool::Take()
{
    const int32_t index = m_ring.take();
    if (index < 0) return 0;
    // The slot holds raw bytes or a former record's values, and this form of new leaves the plain
    // members unset, so each field is assigned below.
    EntityFxRecord& record = *new (m_aRecordBytes[index]) EntityFxRecord;
    record.m_iSound = -1;
    record.m_iLoopInstance = -1;
    record.m_script = handle_str<3>();
    record.m_uEffect = 0;
    record.m_uEffectPoolId = kPoolZone;
    record.m_uSoundRadius = 1300;
    record.m_uSoundVolume = 255;
    record.m_uBits = 0;
    return m_auHandles[index];
}

EntityFxRecord* EntityFxRecordPool::Get(uint32_t handle)
{
    const uint32_t index = handle & kIndexMask;
    if (!handle || index >= static_cast<uint32_t>(kCapacity)) return nullptr;
    // The handle comparison rejects older generations. The in-use test is needed as well, because
    // a free slot already stores the handle its next Take will return.
    if (!m_ring.in_use(static_cast<int32_t>(index)) || m_auHandles[index] != handle) return nullptr;
    return &Record(static_cast<int32_t>(index));
}

// A repeated Give with the same handle fails the Get test, so a slot cannot enter the ring twice.
void EntityFxRecordPool::Give(uint32_t handle)
{
    if (!Get(handle)) return;
    const uint32_t index = handle & kIndexMask;
    m_ring.give(static_cast<int32_t>(index));
    // Moving to the next generation makes all copies of the old handle stale: slot 5 goes from 517
    // to 1029. When the sum reaches the sign bit, the slot starts over at generation 1, keeping
    // its index and staying non-zero.
    const uint32_t next = m_auHandles[index] + kGeneration;
    m_auHandles[index] = static_cast<int32_t>(next) < 0 ? (kGeneration | index) : next;
}

EntityFxRecordPool* GetEntityFxRecordPool()
{
    if (!g_pPool)
    {
        void* memory =
            PoolAllocUncleared(sizeof(EntityFxRecordPool), kPoolPermanentAlias, "EntityFxRecordPool");
        // Nothing is stored on failure, so the next call tries the allocation again.
        if (!memory) return nullptr;
        g_pPool = new (memory) EntityFxRecordPool();
        RegisterShutdownCallback(ReleasePool);
    }
    return g_pPool;
}

bool EntityFxRecord::ReadKeys(uint32_t& field, const EntityFxKeys& keys, const IEntityDef* def,
                              uint32_t effectPoolId)
{
    EntityFxRecordPool* pool = GetEntityFxRecordPool();
    // The previous value is overwritten, not given back: a field that still owns a record must go
    // through Release first.
    field = 0;
    // Tested before the keys, so a full pool gives false even for a definition that has none of
    // them.
    if (!pool || !pool->HasFree()) return false;
    // Most definitions hold none of the keys: they would only leave an empty record, so none
    // is taken.
    if (!RawValue(def, keys.m_script) && !RawValue(def, keys.m_soundLoop) && !RawValue(def, keys.m_sound) &&
        !RawValue(def, keys.m_soundRadius) && !RawValue(def, keys.m_soundVolume) &&
        !RawValue(def, keys.m_effect))
        return true;
    field = pool->Take();
    EntityFxRecord* record = field ? pool->Get(field) : nullptr;
    if (!record) return false;
    if (const char* script = RawValue(def, keys.m_script)) SetScriptText(*record, script);
    // A present "soundloop" key wins even when its value is empty: the sound is then none and
    // "sound" is not read.
    if (const char* loop = RawValue(def, keys.m_soundLoop))
        SetSound(*record, loop, true);
    else
    {
        if (const char* sound = RawValue(def, keys.m_sound)) SetSound(*record, sound, false);
    }
    // Starts from the 1300 set by Take. Clamping comes before the narrowing cast, so 70000 is
    // stored as 65535 instead of wrapping.
    float value = record->m_uSoundRadius;
    if (def) def->GetFloat(keys.m_soundRadius, value);
    record->m_uSoundRadius = static_cast<uint16_t>(std::clamp(value, 0.0f, 65535.0f));
    value = 1.0f;
    if (def) def->GetFloat(keys.m_soundVolume, value);
    // The cast drops the fraction: 0.5 gives 127.5 and is stored as 127.
    record->m_uSoundVolume = static_cast<uint8_t>(std::clamp(value, 0.0f, 1.0f) * 255.0f);
    if (const char* effect = RawValue(def, keys.m_effect)) SetEffect(*record, effect, effectPoolId);
    // IsEmpty ignores radius and volume, so a definition with only "soundradius" ends with field 0
    // and still returns true.
    if (record->IsEmpty()) Release(field);
    return true;
}

// The instance id of a playing loop is kept only in the record, so StopLoopSound has to come
// before this call. A stale field is cleared too.
void EntityFxRecord::Release(uint32_t& field)
{
    if (!field) return;
    if (EntityFxRecordPool* pool = GetEntityFxRecordPool()) pool->Give(field);
    field = 0;
}

void EntityFxRecord::SetScript(uint32_t& field, const char* name)
{
    // A null name clears the script of an existing record but never takes a new one.
    EntityFxRecord* record = name ? LookupOrTake(field) : Lookup(field);
    if (record) SetScriptText(*record, name);
}

void EntityFxRecord::SetSoundByName(uint32_t& field, const char* name, bool loop)
{
    EntityFxRecord* record = name ? LookupOrTake(field) : Lookup(field);
    if (record) SetSound(*record, name, loop);
}

void EntityFxRecord::SetEffectByName(uint32_t& field, const char* name, uint32_t effectPoolId)
{
    EntityFxRecord* record = name ? LookupOrTake(field) : Lookup(field);
    if (record) SetEffect(*record, name, effectPoolId);
}

const char* EntityFxRecord::GetScriptName(uint32_t field)
{
    const EntityFxRecord* record = Lookup(field);
    return record ? record->m_script.c_str() : "";
}

bool EntityFxRecord::IsLooping(uint32_t field)
{
    const EntityFxRecord* record = Lookup(field);
    return record && (record->m_uBits & kBitLoops);
}

bool EntityFxRecord::RunScript(uint32_t field)
{
    const EntityFxRecord* record = Lookup(field);
    if (!record || !record->m_script.c_str()[0]) return false;
    GetEntityScript()->RunScript(record->m_script.c_str(), false);
    return true;
}

// True means that a sound is set, even if the debounce held it back. Volume picks the route: above
// 0 the sound is placed at the position, while 0 uses the music state for a loop and a 2D effect
// for a one-shot. A key value of 0.003 is stored as 0 and so takes the second route.
bool EntityFxRecord::PlaySound(uint32_t field, const SVec3& position, float startValue)
{
    EntityFxRecord* record = Lookup(field);
    if (!record || record->m_iSound == -1) return false;
    ISoundSystem* sound = GetSoundSystem();
    const float volume = record->m_uSoundVolume / 255.0f;
    const float radius = static_cast<float>(record->m_uSoundRadius);
    const bool loops = (record->m_uBits & kBitLoops) != 0;
    // The running loop is stopped first, since starting another overwrites the only copy of its
    // instance id.
    if (record->m_iLoopInstance != -1 && (record->m_uBits & kBitLoopStarted))
    {
        sound->StopInstance(record->m_iLoopInstance);
        record->m_iLoopInstance = -1;
        record->m_uBits &= static_cast<uint8_t>(~kBitLoopStarted);
    }
    const int32_t id = record->m_iSound;
    if (volume > 0.0f && loops)
    {
        record->m_iLoopInstance =
            sound->PlayAtLimited(id, position, volume, startValue, radius, 150.0f, sound->IsStreamed(id));
        record->m_uBits |= kBitLoopStarted;
    }
    else if (volume > 0.0f)
    {
        // Only one-shots pass the debounce; loops were stopped above and always restart.
        if (GetSoundDebounce().MayPlay(id))
        {
            if (sound->IsStreamed(id))
                sound->PlayAt(id, position, volume, startValue, radius, 150.0f, true);
            else
                sound->Play3D(id, position, volume, startValue, radius, 150.0f);
        }
    }
    else if (loops)
    {
        record->m_iLoopInstance = sound->SetMusicState(id, true);
        record->m_uBits |= kBitLoopStarted;
    }
    else if (GetSoundDebounce().MayPlay(id))
        sound->PlaySfx2D(id);
    return true;
}

// The owner is passed as both entities of the request, and the effect level travels in
// m_uPlayerNumber.
bool EntityFxRecord::PlayEffect(uint32_t field, uint32_t owner, const SVec3& position, const SVec3& direction,
                                uint8_t effectLevel)
{
    const EntityFxRecord* record = Lookup(field);
    if (!record || !record->m_uEffect) return false;
    SFxPlayParams request = {};
    request.m_uTemplateId = record->m_uEffect;
    request.m_vPosition = position;
    request.m_vDirection = direction;
    request.m_uFirstEntity = owner;
    request.m_uFirstBone = static_cast<uint32_t>(-1);
    request.m_uSecondEntity = owner;
    request.m_iSecondBone = -1;
    request.m_uPlayerNumber = effectLevel;
    request.m_fLifeOverride = -1.0f;
    request.m_fTimeScale = 1.0f;
    request.m_fSizeScale = 1.0f;
    request.m_afColourOverride[0] = request.m_afColourOverride[1] = request.m_afColourOverride[2] = -1.0f;
    request.m_uAttachModes = 0;
    GetFxManager()->PlayEffect(request);
    return true;
}

bool EntityFxRecord::Play(uint32_t field, uint32_t owner, const SVec3& position, const SVec3& direction,
                          uint8_t effectLevel, bool withSound, float startValue)
{
    // The parts are joined with |= so that each one runs whatever the earlier ones returned. Each
    // looks the handle up again, so a record released while the script runs is simply not found
    // afterwards.
    bool any = RunScript(field);
    if (withSound) any |= PlaySound(field, position, startValue);
    any |= PlayEffect(field, owner, position, direction, effectLevel);
    return any;
}

// Restarts the loop from start value 0 through PlaySound, but only if one was started and not
// stopped since; MoveLoopSound shifts the playing instance without a restart.
bool EntityFxRecord::UpdateLoopSound(uint32_t field, const SVec3& position)
{
    const EntityFxRecord* record = Lookup(field);
    if (!record || !(record->m_uBits & kBitLoopStarted)) return false;
    return PlaySound(field, position, 0.0f);
}

void EntityFxRecord::StopLoopSound(uint32_t field)
{
    EntityFxRecord* record = Lookup(field);
    if (!record || !(record->m_uBits & kBitLoops) || record->m_iLoopInstance == -1) return;
    GetSoundSystem()->StopInstance(record->m_iLoopInstance);
    // With this bit cleared, UpdateLoopSound does nothing until PlaySound starts the loop again.
    record->m_uBits &= static_cast<uint8_t>(~kBitLoopStarted);
    record->m_iLoopInstance = -1;
}

void EntityFxRecord::MoveLoopSound(uint32_t field, const SVec3& position)
{
    const EntityFxRecord* record = Lookup(field);
    if (!record || !(record->m_uBits & kBitLoops) || record->m_iLoopInstance == -1) return;
    GetSoundSystem()->SetInstancePosition(record->m_iLoopInstance, position);
}
