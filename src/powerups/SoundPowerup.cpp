// The sound powerup and its table of sounds by definition and trigger.
#include "powerups/SoundPowerup.h"

#include <cstring>
#include <new>
#include <type_traits>

#include "Engine/Sound/SoundSystem.h"
#include "combat/CombatActors.h"
#include "core/TouchForWrite.h"
#include "powerups/AttachedPowerup.h"
#include "powerups/PowerupParse.h"

namespace
{
// Stores up to one sound per trigger for each sound definition and plays it at the carrier when
// that trigger fires. ParseKey writes a name into the definition's row of g_rows, and Precache
// looks up its id and enables the trigger. The event handlers then go through PlaySoundFor and
// FindSound, which looks up an id still missing. Rows are reached through RowOf, which matches the
// slot's recorded owner against the asking definition, so a row must be erased when its definition
// goes.
struct SSoundKey
{
    const char* m_pszKey;
    int32_t m_iTrigger;
};
constexpr SSoundKey kSoundKeys[] = {
    {"sound_activate", kPowerupActivate},       {"sound_deactivate", kPowerupDeactivate},
    {"sound_death", kPowerupDeath},             {"sound_attempt_hit", kPowerupAttemptHit},
    {"sound_damage", kPowerupDamage},           {"sound_hurt", kPowerupHurt},
    {"sound_think", kPowerupThink},             {"sound_trail", kPowerupTrail},
    {"sound_touch", kPowerupTouch},
};
constexpr int32_t kRows = 256;
static_assert(kRows >= int32_t(TPowerupDefPool::kCapacity), "a row for every definition slot");

// One row per definition slot: the definition that owns it and a value per trigger.
// The flag is stored to before a row that may be claimed is read (see TouchForWrite); it
// and the owner share 16 bytes, so one page. A row is all zero until claimed (the values
// are built in their storage then), so the table is zeroed storage, not initialised data
// of the library whose first write would copy a page of the file.
struct alignas(16) SSoundRow
{
    bool m_bStored;
    const CPUSound* m_pOwner;
    // Tells a trigger that was given a sound from one that was not; a used entry can still hold an
    // empty name or an id of -1.
    bool m_abUsed[kPowerupTriggerCount];
    alignas(CPUSound::SSoundValue) unsigned char m_values[sizeof(CPUSound::SSoundValue) * kPowerupTriggerCount];

    // The values of a claimed row.
    CPUSound::SSoundValue* Values()
    {
        // Valid only after Claim: in a row that is still all zero the ids would read 0, which
        // Resolve takes for an id already found, instead of -1.
        return std::launder(reinterpret_cast<CPUSound::SSoundValue*>(m_values));
    }
    void Claim(const CPUSound* owner)
    {
        m_pOwner = owner;
        for (int32_t trigger = 0; trigger < kPowerupTriggerCount; ++trigger)
        {
            m_abUsed[trigger] = false;
            new (m_values + sizeof(CPUSound::SSoundValue) * size_t(trigger)) CPUSound::SSoundValue();
        }
    }
};
static_assert(std::is_trivially_default_constructible_v<SSoundRow>, "the table is zeroed storage");
SSoundRow g_rows[kRows];

// Finds the definition's row by its pool slot. With create false, a row owned by another
// definition or by none gives null and is left unwritten; with create true it is claimed, which
// drops whatever it held. Null also comes back without a pool or for an index outside the table.
SSoundRow* RowOf(const CPUSound* definition, bool create)
{
    TPowerupDefPool* pool = GetPowerupDefPool();
    const int32_t index = pool ? pool->GetPool().IndexOf(definition) : -1;
    if (index < 0 || index >= kRows) return nullptr;
    SSoundRow& row = g_rows[index];
    if (create) TouchForWrite(row.m_bStored);
    if (row.m_pOwner != definition)
    {
        if (!create) return nullptr;
        row.Claim(definition);
    }
    return &row;
}

// A name whose lookup gives -1 is looked up again at the next call; an empty name is never looked
// up.
void Resolve(CPUSound::SSoundValue& value)
{
    if (value.m_iSoundId == -1 && value.m_szName[0])
        value.m_iSoundId = GetSoundSystem()->GetSoundId(value.m_szName, 0, 0);
}
} // namespace

CPUSound::~CPUSound()
{
    // A later definition in this slot would have the same address, so the owner test in RowOf
    // could not tell it from this one and it would take over the old sounds.
    EraseSounds();
}

void CPUSound::EraseSounds()
{
    if (SSoundRow* row = RowOf(this, false)) *row = SSoundRow{};
}

// The pointer leads into the shared table, so EraseSounds or a new ParseKey changes what it shows.
// A result that is not null may still carry the id -1, which PlaySoundFor tests for.
const CPUSound::SSoundValue* CPUSound::FindSound(int32_t trigger)
{
    SSoundRow* row = RowOf(this, false);
    if (!row || trigger < 0 || trigger >= kPowerupTriggerCount || !row->m_abUsed[trigger]) return nullptr;
    Resolve(row->Values()[trigger]);
    return &row->Values()[trigger];
}

void CPUSound::PlaySoundFor(int32_t trigger, const TAttachedRef& attached)
{
    const SSoundValue* value = FindSound(trigger);
    if (!value || value->m_iSoundId == -1 || !attached.IsValid()) return;
    CEntity* entity = GetEntity(attached.Get()->GetTarget());
    if (CGameEntity* carrier = entity ? combat::AsGame(entity) : nullptr) carrier->PlaySound(value->m_iSoundId, 0.0f);
}

bool CPUSound::ParseKey(const char* key, const char* value)
{
    for (const SSoundKey& row : kSoundKeys)
    {
        if (!powerup_parse::KeyIs(key, row.m_pszKey)) continue;
        if (SSoundRow* sounds = RowOf(this, true))
        {
            SSoundValue& entry = sounds->Values()[row.m_iTrigger];
            // Clearing the entry resets the id to -1, so a repeated key has its new name looked
            // up, and zeroes the buffer, so the copy stays terminated: of a 40-character name the
            // first 31 are kept.
            entry = SSoundValue{};
            strncpy(entry.m_szName, value ? value : "", kNameSize - 1);
            sounds->m_abUsed[row.m_iTrigger] = true;
        }
        // The key counts as handled even when no row could be had and the sound was dropped.
        return true;
    }
    return CPowerup::ParseKey(key, value);
}

void CPUSound::Precache(int32_t category)
{
    if (SSoundRow* row = RowOf(this, false))
        for (int32_t trigger = 0; trigger < kPowerupTriggerCount; ++trigger)
            if (row->m_abUsed[trigger])
            {
                Resolve(row->Values()[trigger]);
                // ParseKey only stores the name; the trigger is enabled here, even if the lookup
                // left the id at -1.
                EnableTrigger(trigger);
            }
    CPowerup::Precache(category);
}

void CPUSound::CopyFrom(IPowerup& other)
{
    CPUSound* source = PowerupCast<CPUSound>(other);
    // Copying from itself must skip this block, since the erase would destroy the sounds about to
    // be copied.
    if (source != this)
    {
        // Done even when the source is no sound powerup or has no row: the heir then ends with no
        // sounds.
        EraseSounds();
        SSoundRow* from = source ? RowOf(source, false) : nullptr;
        SSoundRow* to = from ? RowOf(this, true) : nullptr;
        if (from && to)
            for (int32_t trigger = 0; trigger < kPowerupTriggerCount; ++trigger)
            {
                to->m_abUsed[trigger] = from->m_abUsed[trigger];
                // Takes the id along with the name, so a sound the source has already resolved
                // needs no second lookup.
                to->Values()[trigger] = from->Values()[trigger];
            }
    }
    CPowerup::CopyFrom(other);
}

void CPUSound::OnActivate(const TAttachedRef& attached)
{
    PlaySoundFor(kPowerupActivate, attached);
}
void CPUSound::OnDeactivate(const TAttachedRef& attached)
{
    PlaySoundFor(kPowerupDeactivate, attached);
}
void CPUSound::OnDeath(const TAttachedRef& attached, void* argument)
{
    PlaySoundFor(kPowerupDeath, attached);
    // Of the event handlers here, this one alone also runs the base class's handling, after the
    // sound has been started.
    CPowerup::OnDeath(attached, argument);
}
void CPUSound::Update(const TAttachedRef& attached)
{
    PlaySoundFor(kPowerupThink, attached);
}
void CPUSound::OnTrail(const TAttachedRef& attached, void*)
{
    PlaySoundFor(kPowerupTrail, attached);
}
void CPUSound::OnDamage(const TAttachedRef& attached, uint32_t, const SAttackInfo*)
{
    PlaySoundFor(kPowerupDamage, attached);
}
void CPUSound::OnAttemptHit(const TAttachedRef& attached, uint32_t, const SAttackInfo*)
{
    PlaySoundFor(kPowerupAttemptHit, attached);
}
void CPUSound::OnHurt(const TAttachedRef& attached, const SAttackInfo*)
{
    PlaySoundFor(kPowerupHurt, attached);
}
void CPUSound::OnTouch(const TAttachedRef& attached, uint32_t)
{
    PlaySoundFor(kPowerupTouch, attached);
}
