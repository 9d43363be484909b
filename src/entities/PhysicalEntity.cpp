// The physical entity's construction and definition keys, health and energy with their
// recovery, invulnerability, delayed damage from a shared pool, the key lock of its
// activation, the placement of what it spawns, its saved state and the telekinesis
// effect.
#include "entities/PhysicalEntity.h"

#include <cmath>
#include <cstdlib>
#include <strings.h>

#include "Engine/Sound/SoundSystem.h"
#include "actors/Actor.h"
#include "characters/items/InventorySystem.h"
#include "combat/CombatSystem.h"
#include "core/data/Strings.h"
#include "entities/EntityDefinitions.h"
#include "entities/EntityFx.h"
#include "entities/EntityState.h"
#include "collision/pelox/VecOps.h"
#include "entities/World.h"
#include "fx/FxManager.h"
#include "game/map/Map.h"
#include "game/session/Game.h"
#include "ui/hud/Hud.h"

// Registers the class as "physent" with "gameent" as its parent. AsPhysicalEntity tests entities
// against this factory before it casts them.
CEntityFactory<CPhysicalEntity, CGameEntity> CPhysicalEntity::s_factory("physent", "gameent");

namespace
{
// The text a refused key-locked activation shows, and for how long.
constexpr uint16_t kLockedTextId = 2201;
constexpr float kLockedTextSeconds = 3.0f;

// Delayed-damage records: an in-use mask and a first-in first-out ring of free indices.
struct SDelayedPool
{
    SAttackInfo m_records[CPhysicalEntity::kDelayedPoolSize];
    // One bit for each record, so the pool can't grow beyond 32 without a wider mask.
    uint32_t m_uInUse = 0;
    int32_t m_aiFree[CPhysicalEntity::kDelayedPoolSize];
    int32_t m_iHead = 0;
    int32_t m_iCount = 0;
    SDelayedPool()
    {
        // All indices start out free, in order, so the first Take hands out record 0.
        for (int32_t i = 0; i < CPhysicalEntity::kDelayedPoolSize; ++i)
            m_aiFree[i] = i;
    }
    // Hands out the index at the head of the ring, or null when all records are taken. Callers
    // must cope with null and return the record through Give.
    SAttackInfo* Take()
    {
        if (m_iCount >= CPhysicalEntity::kDelayedPoolSize) return nullptr;
        const int32_t index = m_aiFree[m_iHead];
        m_iHead = (m_iHead + 1) % CPhysicalEntity::kDelayedPoolSize;
        ++m_iCount;
        m_uInUse |= 1u << index;
        // Resets the record so that nothing from its last use shows through.
        m_records[index] = SAttackInfo();
        return &m_records[index];
    }
    void Give(SAttackInfo* record)
    {
        const int32_t index = static_cast<int32_t>(record - m_records);
        // Ignores a record from outside the pool or one already returned. Queuing an index twice
        // would let two entities share one record.
        if (index < 0 || index >= CPhysicalEntity::kDelayedPoolSize || !(m_uInUse & (1u << index))) return;
        m_uInUse &= ~(1u << index);
        // The slots of the taken records lie just before the head, and the oldest of them is the
        // end of the free queue. With three taken the head is 3, so a returned record 1 goes into
        // slot 0 and is reused after all those already waiting.
        m_aiFree[(m_iHead + CPhysicalEntity::kDelayedPoolSize - m_iCount) %
                 CPhysicalEntity::kDelayedPoolSize] = index;
        --m_iCount;
    }
};

// Built on first use, and shared by all physical entities.
SDelayedPool& DelayedPool()
{
    static SDelayedPool s_pool;
    return s_pool;
}

// One event object serves every entity; its arguments are filled in just before it is scheduled.
CEventArgs<CPhysicalEntity, EPlayTelekinesisEffectEvent, CTelekinesisEffectArgs> g_telekinesisEvent;
} // namespace

// Takes null and returns null for it, which lets callers pass the result of a handle lookup
// straight in. The class test has to come before the cast.
CPhysicalEntity* AsPhysicalEntity(CEntity* entity)
{
    return entity && IsEntityOfClass(entity, CPhysicalEntity::s_factory)
               ? static_cast<CPhysicalEntity*>(entity)
               : nullptr;
}

CPhysicalEntity* GetPhysicalEntity(uint32_t handle)
{
    return AsPhysicalEntity(GetEntity(handle));
}

int32_t CPhysicalEntity::CountDelayedInUse()
{
    return DelayedPool().m_iCount;
}

// Sets defaults first and then lets the definition override them. Without a definition the entity
// keeps 10 health, heaviness 1 and removal on death.
CPhysicalEntity::CPhysicalEntity(uint32_t handle, const char* name, IEntityDef* def, const SVec3& origin,
                                 const SVec3& angles)
    : CGameEntity(handle, name, def, origin, angles), m_fGravityFactor(1.0f), m_fHealth(10.0f),
      m_fHealthRecovery(0.0f), m_fMaxHealth(10.0f), m_fEnergy(0.0f), m_fLastImpactFxTime(0.0f),
      m_fLastDamageTime(0.0f), m_fInvulnerableUntil(0.0f), m_fEnergyRecovery(0.0f), m_fMaxEnergy(0.0f),
      m_uPainFx(0), m_uDeathFx(0), m_deathTargets(), m_deathSpawn(), m_uOverkillFx(0), m_overkillSpawn(),
      m_iRandomPickups(0), m_requiredKey(), m_iLockedSound(-1), m_thrown(), m_pDelayed(nullptr),
      m_sRemoveDelay(0), m_sStuckCount(0), m_uStructure(0), m_uHeaviness(1), m_uStateA(kARemoveOnDeath),
      m_uStateB(0)
{
    m_flags.Assign(kFlagNoGravity, false);
    PublishFlags();
    if (def) ParseKeys(def);
}

CPhysicalEntity::~CPhysicalEntity()
{
    // A hit still waiting would otherwise keep its place in the shared pool for good.
    if (m_pDelayed) DelayedPool().Give(m_pDelayed);
    m_pDelayed = nullptr;
    EntityFxRecord::Release(m_uOverkillFx);
    EntityFxRecord::Release(m_uDeathFx);
    EntityFxRecord::Release(m_uPainFx);
}

void CPhysicalEntity::ParseKeys(IEntityDef* def)
{
    float f = 0.0f;
    // One key fills both current and maximum health, so healthmax has to be read after it: health
    // 50 with healthmax 80 starts at 50 of 80. Energy works the same way.
    if (def->GetFloat("health", f)) m_fHealth = m_fMaxHealth = f;
    def->GetFloat("healthrecover", m_fHealthRecovery);
    def->GetFloat("healthmax", m_fMaxHealth);
    int32_t n = 0;
    // Limited before it is narrowed to a byte: 300 becomes 2, where a bare cast would wrap to 44.
    // A structure of 2 makes the entity immune, see IsEngaged.
    if (def->GetInt("structure", n)) m_uStructure = static_cast<uint8_t>(n < 0 ? 0 : n > 2 ? 2 : n);
    if (def->GetInt("heaviness", n)) m_uHeaviness = static_cast<uint8_t>(n < 0 ? 0 : n > 3 ? 3 : n);
    if (def->GetFloat("energy", f)) m_fEnergy = m_fMaxEnergy = f;
    def->GetFloat("energyrecover", m_fEnergyRecovery);
    def->GetFloat("energymax", m_fMaxEnergy);
    // Kept within 16 bits, so 40000 becomes 32767 and does not wrap to a negative delay.
    if (def->GetInt("removedelay", n))
        m_sRemoveDelay = static_cast<int16_t>(n < -32768 ? -32768 : n > 32767 ? 32767 : n);
    def->GetFloat("gravitymod", m_fGravityFactor);
    SetFlag(kFlagSmartEnt, def->GetBoolDefault("smartent", true));
    // Only an explicit mass of 0 matters: it makes the entity impossible to push or pick up. A
    // missing key or another value changes neither flag.
    if (def->GetInt("mass", n) && n == 0)
    {
        SetFlag(kFlagNoPush, true);
        SetFlag(kFlagNoPickup, true);
    }
    // The default is the bit's present value, so a missing key leaves it as it was.
    SetBitB(kBNoFadeOnDeath, def->GetBoolDefault("nofadeondeath", (m_uStateB & kBNoFadeOnDeath) != 0));
    SetBitA(kAUndying, def->GetBoolDefault("undying", false));
    SetBitB(kBBossUndying, def->GetBoolDefault("bossundying", false));
    SetBitA(kAShowHealthBar, def->GetBoolDefault("showhealthbar", true));
    SetBitB(kBIgnoreActorsOnMove, def->GetBoolDefault("ignoreactorsonmove", false));
    SetBitB(kBNoDestroyOnContact, def->GetBoolDefault("nodestroyoncontact", false));
    if (const char* text = def->GetString("randompickups", nullptr))
    {
        // Read as text and limited to 0 to 5: "12" gives 5, and a word with no leading number
        // gives 0.
        const long count = std::strtol(text, nullptr, 10);
        m_iRandomPickups = static_cast<int32_t>(count < 0 ? 0 : count > 5 ? 5 : count);
    }
    // Only the word "false" turns removal off; other text leaves the constructor's default. The
    // next key is the reverse, with only "true" having an effect.
    if (const char* text = def->GetString("removeondeath", nullptr))
        if (strcasecmp(text, "false") == 0) SetBitA(kARemoveOnDeath, false);
    if (const char* text = def->GetString("nomovedamage", nullptr))
        if (strcasecmp(text, "true") == 0) SetBitA(kANoMoveDamage, true);
    // The flag is worked out on a copy, then stored and published together.
    SEntityFlags flags = m_flags;
    if (def->GetFlagBit("nogravity", kFlagNoGravity, flags))
    {
        SetFlagWords(flags);
        PublishFlags();
        ScheduleRecover();
    }
    // A missing key keeps the field, while a key present but empty clears it.
    auto text = [def](const char* key, handle_str<3>& field)
    {
        if (const char* value = def->GetString(key, nullptr))
            field = *value ? handle_str<3>(value) : handle_str<3>();
    };
    text("xdeathspawn", m_overkillSpawn);
    text("deathspawn", m_deathSpawn);
    text("deathtargets", m_deathTargets);
    // In a zone locked for combat the death and overkill effects are not loaded; the pain effects
    // below are.
    if (!GetMap().IsZoneCombatLocked())
    {
        EntityFxRecord::ReadKeys(m_uOverkillFx, kOverkillFxKeys, def, GetPoolId());
        EntityFxRecord::ReadKeys(m_uDeathFx, kDeathFxKeys, def, GetPoolId());
    }
    EntityFxRecord::ReadKeys(m_uPainFx, kPainFxKeys, def, GetPoolId());
    text("requirekey", m_requiredKey);
    if (const char* sound = def->GetString("lockedsound", nullptr))
        m_iLockedSound = GetSoundSystem() ? GetSoundSystem()->GetSoundId(sound, 0, 0) : -1;
    SetBitA(kARemoveKey, def->GetBoolDefault("removekey", (m_uStateA & kARemoveKey) != 0));
}

// A detached actor does not count as dead, however low its health.
bool CPhysicalEntity::IsDead() const
{
    return !(m_uState1 & kS1DetachedActor) && m_fHealth <= 0.0f;
}

// Limited only at the top. Health may go below zero, and must, because the overkill test in
// RunDeathSequence measures how far below it went.
void CPhysicalEntity::SetHealth(float value, bool)
{
    m_fHealth = std::fmin(value, m_fMaxHealth);
}

// Unlike health, energy is held at both ends: with a maximum of 100, 120 becomes 100 and -5
// becomes 0.
void CPhysicalEntity::SetEnergy(float value)
{
    const float e = std::fmin(value, m_fMaxEnergy);
    m_fEnergy = e > 0.0f ? e : 0.0f;
}

bool CPhysicalEntity::IsInvulnerable()
{
    return IsTimerRunning();
}

bool CPhysicalEntity::IgnoresDamage()
{
    return IsEngaged();
}

// Immunity has two sources, a structure of 2 or more and running invulnerability. IgnoresDamage is
// answered from here.
bool CPhysicalEntity::IsEngaged()
{
    return m_uStructure >= 2 || IsInvulnerable();
}

// The end time doubles as a mode: -1 means no end, anything else is compared with the game clock.
bool CPhysicalEntity::IsTimerRunning() const
{
    return m_fInvulnerableUntil == -1.0f || GetGameTime() < m_fInvulnerableUntil;
}

void CPhysicalEntity::SetInvulnerable(float seconds)
{
    // -1 makes it permanent and 0 ends it at once; both are stored as they are, not as times.
    if (seconds == -1.0f || seconds == 0.0f)
    {
        m_fInvulnerableUntil = seconds;
        return;
    }
    // Permanent invulnerability stays until it is cleared with 0: a timed call must not
    // end it early.
    if (m_fInvulnerableUntil == -1.0f) return;
    const float until = GetGameTime() + seconds;
    // A timed call can lengthen the protection but not shorten it. With an end at 105 and the
    // clock at 100, 3 seconds changes nothing and 8 moves the end to 108.
    if (until > m_fInvulnerableUntil) m_fInvulnerableUntil = until;
}

// With a maximum of zero the plain health is returned, which avoids dividing by zero.
float CPhysicalEntity::GetHealthFraction() const
{
    return m_fMaxHealth == 0.0f ? m_fHealth : m_fHealth / m_fMaxHealth;
}

// ReceiveDamage and OnContact test the same pair of conditions inline, so a new reason to be
// immovable has to be added there too.
bool CPhysicalEntity::IsImmovable() const
{
    return m_uHeaviness == 3 || TestFlag(kFlagNoPush);
}

// Keeps at most one recovery event pending, marked by the state bit. False means that one is
// already waiting, that nothing is due or that scheduling failed.
bool CPhysicalEntity::ScheduleRecover()
{
    if (m_uStateA & kARecoverScheduled) return false;
    const bool due = (m_fHealthRecovery != 0.0f && m_fMaxHealth > m_fHealth) ||
                     (m_fEnergyRecovery != 0.0f && m_fMaxEnergy > m_fEnergy) ||
                     (m_fEnergy > 0.0f && m_fEnergyRecovery < 0.0f);
    if (!due || !ScheduleEntityEvent(this, &m_recoverEvent, 0.1f)) return false;
    SetBitA(kARecoverScheduled, true);
    return true;
}

void CPhysicalEntity::OnEvent(const ERecover&)
{
    m_recoverEvent.Cancel();
    // The bit must be cleared before ScheduleRecover, which refuses while it is set; otherwise
    // recovery would stop after one step.
    SetBitA(kARecoverScheduled, false);
    RecoverNow();
    ScheduleRecover();
}

void CPhysicalEntity::RecoverNow()
{
    uint32_t none = 0;
    // The factor matches the 0.1 second event delay, so the rates are per second: a rate of 5
    // gives 0.5 a step. Change the two together.
    OnRecover(none, m_fHealthRecovery * 0.1f, m_fEnergyRecovery * 0.1f);
}

void CPhysicalEntity::OnRecover(uint32_t& handle, float health, float energy)
{
    CActionEntity::OnRecover(handle, health, energy);
    // Recovery must not bring a dead entity back above zero.
    if (IsDead()) return;
    SetHealth(m_fHealth + health, false);
    SetEnergy(m_fEnergy + energy);
}

bool CPhysicalEntity::QueueDelayedDamage(const SAttackInfo& attack, float delay)
{
    // One hit can wait at a time, and a second is refused. A hit without damage is accepted only
    // if it is marked as such by its modifier.
    if ((attack.fDamage <= 0.0f && !(attack.uDamageMods & kModNoDamage)) || m_pDelayed) return false;
    SAttackInfo* record = DelayedPool().Take();
    if (!record) return false;
    CopyAttackInfo(*record, attack);
    // ReceiveDamage reads both of these from the record when the hit finally lands.
    record->bZeroDamage = attack.bZeroDamage;
    record->bNoAttackerSide = attack.bNoAttackerSide;
    m_pDelayed = record;
    if (!ScheduleEntityEvent(this, &m_delayedEvent, delay < 0.0f ? 0.0f : delay))
    {
        // If the event can't be scheduled the record goes straight back, and the pointer is
        // cleared so that the entity can queue again.
        DelayedPool().Give(record);
        m_pDelayed = nullptr;
        return false;
    }
    return true;
}

void CPhysicalEntity::OnEvent(const EDelayedDamage&)
{
    m_delayedEvent.Cancel();
    ApplyDelayedDamage();
}

void CPhysicalEntity::ApplyDelayedDamage()
{
    SAttackInfo* record = m_pDelayed;
    if (!record) return;
    // Cleared before the hit is applied, so the hit itself may queue another. The record stays
    // taken until the end of the method, so the pool can't hand it out meanwhile.
    m_pDelayed = nullptr;
    // The attacker is looked up only now, as it may have gone during the delay. Without an actor
    // attacker the damage is applied directly.
    CPhysicalEntity* attacker = GetPhysicalEntity(record->hAttacker);
    if (attacker && attacker->IsActor())
        GetCombatSystem().HitVictim(attacker, this, *record, false);
    else
        ReceiveDamage(*record, false, false, true);
    if (record->iHitEffect != 0)
        PlayEffect(record->iHitEffect, 0, nullptr, &m_vOrigin, nullptr,
                   static_cast<uint32_t>(record->uFxLevel), nullptr, nullptr, -1, nullptr, -1.0f, 1.0f);
    // Comes last because the hit and its effect both read the record.
    DelayedPool().Give(record);
}

// Only the sign of the delay counts: zero or more plays at once, a negative one waits one loop of
// the effect, or 0.3 seconds without an effect manager.
void CPhysicalEntity::QueueTelekinesisEffect(uint32_t effect, uint32_t holder, float delay)
{
    const float loop = GetFxManager() ? GetFxManager()->GetLoopTime(effect, false) : 0.3f;
    g_telekinesisEvent.m_value = {effect, holder};
    ScheduleEvent(&g_telekinesisEvent, delay >= 0.0f ? 0.0f : loop);
}

void CPhysicalEntity::OnEvent(const EPlayTelekinesisEffectEvent&, const CTelekinesisEffectArgs& args)
{
    PlayTelekinesisEffect(args);
}

// Keeps itself going by queuing the next loop each time. It ends by not queuing: when the holder
// is gone, dead or no longer using telekinesis, or when this entity dies.
void CPhysicalEntity::PlayTelekinesisEffect(const CTelekinesisEffectArgs& args)
{
    CPhysicalEntity* holder = GetPhysicalEntity(args.m_uHolder);
    if (!holder || !holder->IsActor() || holder->IsDead() || IsDead()) return;
    if (!(holder->GetState2() & kS2Telekinesis)) return;
    PlayEffect(args.m_uEffect, 0, nullptr, nullptr, nullptr, 0, nullptr, nullptr, -1, nullptr, -1.0f, 1.0f);
    QueueTelekinesisEffect(args.m_uEffect, args.m_uHolder, -1.0f);
}

// The lock is tested before the base activation, so a refusal has none of its results. The flag is
// not cleared here, so every activation of a locked entity goes through the test again.
bool CPhysicalEntity::Act(CEntity* activator, bool silent, CEntity* cause)
{
    if (TestFlag(kFlagKeyLocked) && m_requiredKey.value())
    {
        // A player's hero opens the lock while the party holds the key item (and uses one
        // up when the lock removes keys); any other activator needs the key's name.
        CActor* actor = activator ? AsActor(activator) : nullptr;
        bool open = false;
        if (actor && !actor->IsAiControlled())
        {
            CInventorySystem& inventory = GetInventorySystem();
            const int32_t held = inventory.GetCountByName(m_requiredKey.c_str());
            if (held >= 1)
            {
                // With three keys held, two remain. This happens before the base activation, so
                // the key is spent even if that then returns false.
                if (m_uStateA & kARemoveKey) inventory.SetCountByName(m_requiredKey.c_str(), int16_t(held - 1));
                open = true;
            }
        }
        else
            open = activator && activator->GetName().value() &&
                   strcasecmp(activator->GetName().c_str(), m_requiredKey.c_str()) == 0;
        if (!open)
        {
            // A player's hero turned away by the lock is told so, hears the lock and
            // remarks on it; an AI actor or a device is refused silently.
            if (actor && !actor->IsAiControlled())
            {
                const float colour[4] = {0.8f, 0.8f, 0.8f, 1.0f};
                if (const char* text = GetStrings().Get(kLockedTextId); text && text[0])
                    GetHud().AddMessage(text, kLockedTextSeconds, colour, 0);
                if (m_iLockedSound >= 0) PlaySound(m_iLockedSound, 1.0f);
                actor->SayNoWork2();
            }
            return false;
        }
    }
    return CGameEntity::Act(activator, silent, cause);
}

uint32_t& CPhysicalEntity::SpawnDefinition(uint32_t& out, const char* defName)
{
    CActionEntity::SpawnDefinition(out, defName);
    // A spawned entity that is not physical is handed back just as the base class made it.
    if (CPhysicalEntity* spawned = GetPhysicalEntity(out))
    {
        // What falls starts 10 units above this entity's origin; what has no gravity stays where
        // it was put.
        if (!spawned->TestFlag(kFlagNoGravity))
            spawned->SetOrigin({m_vOrigin.x, m_vOrigin.y, m_vOrigin.z + 10.0f});
        spawned->SetVelocity(Pelox::Add(spawned->GetVelocity(), spawned->GetVelocity()));
        spawned->SetAngularVelocity(Pelox::Add(spawned->GetAngularVelocity(), spawned->GetAngularVelocity()));
        spawned->TimedUpdate(-1.0f, false);
    }
    return out;
}

void CPhysicalEntity::UpdateFxPositions()
{
    CActionEntity::UpdateFxPositions();
    SVec3 centre;
    GetCenter(centre);
    // Looping sounds have to follow the entity. A record of 0 means there is none, so it is
    // skipped.
    for (uint32_t record : {m_uPainFx, m_uDeathFx, m_uOverkillFx})
        if (record && EntityFxRecord::IsLooping(record)) EntityFxRecord::MoveLoopSound(record, centre);
}

void CPhysicalEntity::OnTouch(CEntity* toucher)
{
    CActionEntity::OnTouch(toucher);
    // A touch without a toucher is still reported, with handle 0.
    DispatchPowerupTrigger(9, SPowerupHandle{}, toucher ? toucher->GetHandle() : 0, 0, 0);
}

void CPhysicalEntity::PushOutOf(CEntity* other)
{
    SetBitB(kBPushed, true);
    CGameEntity::PushOutOf(other);
}

uint32_t& CPhysicalEntity::GetRecentAttacker(uint32_t& out, float window)
{
    // The window runs on from the end of the throw. With an end at 50 and a window of 2, the
    // attacker is still named at 51, and 0 is returned from 52 on.
    out = GetGameTime() < m_thrown.m_fUntil + window ? m_thrown.m_attack.hAttacker : 0;
    return out;
}

bool CPhysicalEntity::IsThrowLive() const
{
    // Written as "not yet past", so a throw still counts at exactly its end time.
    return !(m_thrown.m_fUntil < GetGameTime());
}

// Drops everything a death would set off, so a later death sequence has nothing left to play,
// spawn or trigger.
void CPhysicalEntity::ReleaseDeathEffect()
{
    EntityFxRecord::Release(m_uDeathFx);
    m_deathTargets = handle_str<3>();
    m_deathSpawn = handle_str<3>();
}

SVec3& CPhysicalEntity::GetForward(SVec3& out)
{
    out = AnglesToDirection(m_vAngles);
    return out;
}

bool CPhysicalEntity::SaveState(EntityStateRecord& record)
{
    const bool result = CGameEntity::SaveState(record);
    // The bit is written both ways, so a record used before does not keep an old death mark.
    if (IsDead())
        record.m_uStateFlags |= EntityStateRecord::kDead;
    else
        record.m_uStateFlags = static_cast<uint8_t>(record.m_uStateFlags & ~EntityStateRecord::kDead);
    return result;
}

bool CPhysicalEntity::LoadState(const EntityStateRecord& record)
{
    const bool result = CGameEntity::LoadState(record);
    // A destroyed entity does not come back.
    if (record.m_uStateFlags & EntityStateRecord::kDead) Remove(nullptr, 0.0f, false);
    return result;
}

float GetMaterialRestitution(int32_t material)
{
    static const float kRestitution[21] = {0.5f, 0.3f, 0.3f, 0.6f, 0.2f, 0.1f, 0.4f, 0.2f, 0.3f, 0.2f, 0.5f,
                                           0.6f, 0.5f, 0.5f, 0.5f, 0.4f, 0.5f, 0.5f, 0.1f, 0.2f, 0.6f};
    // The limit of 20 belongs to the 21 entries of the table, so extending one means changing the
    // other. Unknown materials get a middling 0.5.
    return material >= 0 && material <= 20 ? kRestitution[material] : 0.5f;
}

float GetMaterialFriction(int32_t material)
{
    static const float kFriction[21] = {0.4f, 0.6f, 0.5f, 0.4f, 0.7f, 0.7f, 0.5f, 0.2f, 0.1f, 0.4f, 0.5f,
                                        0.4f, 0.7f, 0.6f, 0.5f, 0.9f, 0.9f, 0.3f, 0.9f, 0.7f, 0.4f};
    // Bound to its table in the same way; a material outside it gets 0.4.
    return material >= 0 && material <= 20 ? kFriction[material] : 0.4f;
}

const char* CPhysicalEntity::GetPainScript() const
{
    return EntityFxRecord::GetScriptName(m_uPainFx);
}

const char* CPhysicalEntity::GetDeathScript() const
{
    return EntityFxRecord::GetScriptName(m_uDeathFx);
}

// Copies script names only, not sounds or effects. An empty name in the other entity leaves this
// one's own in place.
void CPhysicalEntity::TakeFxNamesFrom(const CPhysicalEntity& other)
{
    if (&other == this) return;
    if (const char* pain = other.GetPainScript(); pain[0]) EntityFxRecord::SetScript(m_uPainFx, pain);
    if (const char* death = other.GetDeathScript(); death[0]) EntityFxRecord::SetScript(m_uDeathFx, death);
}

void CPhysicalEntity::TakeDeathFxNameFrom(const CPhysicalEntity& other)
{
    if (&other == this) return;
    if (const char* death = other.GetDeathScript(); death[0]) EntityFxRecord::SetScript(m_uDeathFx, death);
}

// Rebuilds the death record with nothing but its script, which drops the sound and the effect. The
// name is copied first because the record it comes from is released before it is used again.
void CPhysicalEntity::SilenceDeathRecord()
{
    if (!m_uDeathFx) return;
    const handle_str<3> script(EntityFxRecord::GetScriptName(m_uDeathFx));
    EntityFxRecord::Release(m_uDeathFx);
    if (!script.empty()) EntityFxRecord::SetScript(m_uDeathFx, script.c_str());
}

// Unlike ReleaseDeathEffect this keeps the death spawn list, so the entity still leaves its spawns
// when it dies.
void CPhysicalEntity::DropDeathRecord()
{
    EntityFxRecord::Release(m_uDeathFx);
    m_deathTargets = handle_str<3>();
}
