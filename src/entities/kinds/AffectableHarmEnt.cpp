// The harmful area: its record pool, keys, firing, smart pulse, on/off timer, AI
// announcement, being put out, and enabling and disabling.
#include "entities/kinds/AffectableHarmEnt.h"

#include <cmath>
#include <cstdlib>

#include "actors/Actor.h"
#include "ai/IAI.h"
#include "characters/DamageTypes.h"
#include "collision/Query.h"
#include "collision/SortedResults.h"
#include "combat/CombatSystem.h"
#include "core/NumberClamp.h"
#include "core/Random.h"
#include "core/data/Values.h"
#include "entities/EntityDefinitions.h"
#include "entities/EntityFx.h"
#include "entities/kinds/Percent16.h"
#include "fx/FxManager.h"
#include "game/session/GameObject.h"
#include "quib/free_ring.h"
#include "script/ConversationSystem.h"

// Pools attack records, then drives each harm area from its own one: the constructor takes a
// record, sets flags, reads the definition into it and queues the events. Three scheduled events
// then run the area: the timer toggles it, the smart pulse looks for a visible enemy, and the
// announcement reports it to the AI. Timer and pulse both fire through Act, which works on a copy
// of the recorded attack. The pool may be full, so the record pointer can be null and the entry
// points test it before use.
CEntityFactory<CAffectableHarmEntity, CPowerTriggerEntity>
    CAffectableHarmEntity::s_factory("affectableharment", "powertriggerent");

namespace
{
constexpr float kAnnounceInterval = 0.2f;
constexpr float kIdlePulse = 0.5f;
// Caps the candidates examined per pulse, and so the line traces one pulse can cost.
constexpr int32_t kPulseCandidates = 16;

// Slot i stores its current handle; the owner word and record follow.
struct SHarmPool
{
    // The four members run in parallel: one slot number indexes handle, owner and record, and the
    // ring tells which slots are taken.
    uint32_t m_auHandles[HarmRecordPool::kCapacity];
    uint32_t m_auOwners[HarmRecordPool::kCapacity];
    SHarmRecord m_aRecords[HarmRecordPool::kCapacity];
    quib::free_ring<HarmRecordPool::kCapacity> m_ring;
    // Built before the program's entry: generation 1 for every slot.
    SHarmPool()
    {
        for (int32_t i = 0; i < HarmRecordPool::kCapacity; ++i)
        {
            // Starting at generation 1 keeps slot 0's handle at 32 rather than 0, the value that
            // means no record.
            m_auHandles[i] = (1u << 5) | uint32_t(i);
            m_auOwners[i] = 0;
        }
    }
};
SHarmPool g_harmPool;

// The payload type picks the OnEvent overload, so these three lead to OnAIAnnounce, OnTimer and
// OnSmartPulse.
CEvent<CAffectableHarmEntity, EAIAnnounce> g_announce;
CEvent<CAffectableHarmEntity, ETimer> g_timer;
CEvent<CAffectableHarmEntity, ESmartPulse> g_pulse;

float PulseDelay(uint16_t code)
{
    return UnpackPercent16(code);
}
} // namespace

namespace HarmRecordPool
{
uint32_t Acquire(uint32_t owner)
{
    const int32_t slot = g_harmPool.m_ring.take();
    if (slot < 0) return 0;
    g_harmPool.m_auOwners[slot] = owner;
    // A reused slot still holds its last owner's settings, so the record goes back to its defaults
    // before the attacker is filled in.
    g_harmPool.m_aRecords[slot] = SHarmRecord{};
    g_harmPool.m_aRecords[slot].m_attack.hAttacker = owner;
    return g_harmPool.m_auHandles[slot];
}

void Release(uint32_t handle)
{
    // A zero, stale or already released handle ends here, so a second release cannot free a slot
    // that has a new owner.
    if (!Find(handle)) return;
    const int32_t slot = int32_t(handle & kHandleMask);
    g_harmPool.m_ring.give(slot);
    g_harmPool.m_auOwners[slot] = 0;
    // Advancing the generation makes old copies of the handle fail in Find. Slot 3 at generation 1
    // has handle 35; after its release the slot stores 67.
    uint32_t generation = (handle >> 5) + 1;
    // The wrap returns to 1, not 0, which keeps handles non-zero and within 31 bits.
    if (generation > (0x7FFFFFFFu >> 5)) generation = 1;
    g_harmPool.m_auHandles[slot] = (generation << 5) | uint32_t(slot);
}

SHarmRecord* Find(uint32_t handle)
{
    const uint32_t slot = handle & kHandleMask;
    // The mask lets through slots 0 to 31 but only 24 exist, so the range test must come before
    // the array read. The ring test is needed too, because a freed slot already stores the handle
    // its next owner will get.
    if (!handle || slot >= uint32_t(kCapacity) || g_harmPool.m_auHandles[slot] != handle ||
        !g_harmPool.m_ring.in_use(int32_t(slot)))
        return nullptr;
    return &g_harmPool.m_aRecords[slot];
}

int32_t CountInUse()
{
    return g_harmPool.m_ring.used_count();
}
} // namespace HarmRecordPool

CAffectableHarmEntity::CAffectableHarmEntity(uint32_t handle, const char* name, IEntityDef* def,
                                             const SVec3& origin, const SVec3& angles)
    : CPowerTriggerEntity(handle, name, def, origin, angles), m_pRecord(nullptr), m_uRecordHandle(0),
      m_iLastHits(0)
{
    AcquireRecord();
    SetOption(kOptToggleLoopFx, false);
    // The area never blocks or carries anything.
    SetFlag(kFlagNoPickup, true);
    SetFlag(kFlagNoPush, true);
    SetFlag(kFlagCameraCollide, false);
    SetFlag(kFlagNoGravity, true);
    for (int bit : {kFlagStopWalk, kFlagStopNpcNeutral, kFlagStopHero, kFlagStopNpcEnemy,
                    kFlagStopNpcAltEnemy, kFlagStopFly, kFlagStopTeleport})
        SetFlag(bit, false);
    // Read after the defaults above so that the definition can override them.
    if (def) ReadDefinition(def);
    ScheduleEvent(&g_announce, kAnnounceInterval);
}

CAffectableHarmEntity::~CAffectableHarmEntity()
{
    ReleaseRecord();
}

void CAffectableHarmEntity::AcquireRecord()
{
    // Calling this again with a live handle keeps the same record and only refreshes the pointer.
    // With a full pool the handle becomes 0 and the pointer null.
    if (!HarmRecordPool::Find(m_uRecordHandle))
    {
        ReleaseRecord();
        m_uRecordHandle = HarmRecordPool::Acquire(m_uHandle);
    }
    m_pRecord = HarmRecordPool::Find(m_uRecordHandle);
}

void CAffectableHarmEntity::ReleaseRecord()
{
    HarmRecordPool::Release(m_uRecordHandle);
    m_pRecord = nullptr;
    m_uRecordHandle = 0;
}

void CAffectableHarmEntity::SetHarmFlag(uint8_t bit, bool on)
{
    // There is no null test here: the caller must have checked the record, as ReadDefinition does.
    m_pRecord->m_uFlags = uint8_t(on ? (m_pRecord->m_uFlags | bit) : (m_pRecord->m_uFlags & ~bit));
}

void CAffectableHarmEntity::SetAttack(const SAttackInfo& attack)
{
    if (!m_pRecord) return;
    // The hit effect and effect level belong to the area, so they are saved around the copy and
    // put back.
    const uint32_t effect = m_pRecord->m_attack.iHitEffect;
    const uint8_t level = m_pRecord->m_attack.uFxLevel;
    CopyAttackBase(m_pRecord->m_attack, attack);
    m_pRecord->m_attack.iHitEffect = effect;
    m_pRecord->m_attack.uFxLevel = level & 0x0F;
}

void CAffectableHarmEntity::GetAttack(SAttackInfo& out)
{
    if (m_pRecord) InitAttackInfo(out, m_pRecord->m_attack);
}

// Fills the record from the definition's keys, then queues the first timer and pulse. The order
// matters: the smart-fire step needs the flags read before it, and the scheduling at the end needs
// the packed times.
void CAffectableHarmEntity::ReadDefinition(IEntityDef* def)
{
    if (!m_pRecord) return;
    SHarmRecord& r = *m_pRecord;
    // Works on a copy of all flag words and writes them back together through SetFlagWords.
    SEntityFlags flags = m_flags;
    def->GetFlagBit("nogravity", kFlagNoGravity, flags);
    SetFlagWords(flags);
    if (const char* damage = def->GetString("damage", nullptr))
    {
        r.m_attack.fDamage = GetValues().GetByName(damage, nullptr);
        r.m_attack.iAttackType = 0;
    }
    bool on = false;
    const struct
    {
        const char* m_pszKey;
        uint8_t m_uBit;
    } bools[] = {{"radiusdamage", SHarmRecord::kRadiusDamage},
                 {"boxdamage", SHarmRecord::kBoxDamage},
                 {"smartfire", SHarmRecord::kSmartFire},
                 {"dieontrigger", SHarmRecord::kDieOnTrigger},
                 {"conversationoff", SHarmRecord::kConversationOff},
                 {"allowcombatlocked", SHarmRecord::kAllowCombatLocked}};
    for (const auto& b : bools)
        if (def->GetBool(b.m_pszKey, on)) SetHarmFlag(b.m_uBit, on);
    // Smart fire needs touch activation and a non-zero reschedule delay, since Act switches touch
    // off after a hit and relies on the reschedule. A delay already set is kept.
    if (r.m_uFlags & SHarmRecord::kSmartFire)
    {
        SetFlag(kFlagTargetLockable, true);
        for (int bit : {kFlagStopNpcAltEnemy, kFlagStopNpcEnemy, kFlagStopNpcNeutral, kFlagStopHero})
            SetFlag(bit, false);
        SetFlag(kFlagActOnTouch, true);
        SetOption(kOptToggleLoopFx, false);
        if (m_fRescheduleDelay == 0.0f) m_fRescheduleDelay = 0.6f;
    }
    float seconds = 0.0f;
    def->GetFloat("ontime", seconds);
    r.m_uOnTime = PackPercent16(seconds);
    seconds = 0.0f;
    def->GetFloat("offtime", seconds);
    r.m_uOffTime = PackPercent16(seconds);
    if (const char* type = def->GetString("damagetype", nullptr))
        r.m_attack.uDamageType = ParseDamageType(type);
    if (const char* mods = def->GetString("damagemods", nullptr))
        r.m_attack.uDamageMods = ParseDamageModWords(mods);
    int16_t knockback = 0;
    def->GetShort("knockback", knockback);
    r.m_attack.sKnockback = knockback;
    // The area itself is the attacker until SetAttack copies in another attack.
    r.m_attack.hAttacker = m_uHandle;
    // Accepts a non-zero number or a word starting with t, so "1" and "true" turn it on and "yes"
    // turns it off. Without the key the record's default, on, stays.
    if (const char* inform = def->GetString("informai", nullptr))
        SetHarmFlag(SHarmRecord::kInformAi, std::atoi(inform) != 0 || inform[0] == 't' || inform[0] == 'T');
    const char* firstAct = def->GetString("firstact", nullptr);
    if (const char* effect = def->GetString("hiteffect", nullptr))
        r.m_attack.iHitEffect = GetFxManager()->GetEffectId(effect, GetPoolId());
    // Only the low four bits are kept, so a value of 18 is stored as 2.
    if (const char* level = def->GetString("fxlevel", nullptr))
        r.m_attack.uFxLevel = uint8_t(ClampToInt<int32_t>(GetValues().GetByName(level, nullptr)) & 0x0F);
    seconds = 0.0f;
    def->GetFloat("smartpulserate", seconds);
    r.m_uPulseRate = PackPercent16(seconds);

    const float first = firstAct ? float(std::atof(firstAct)) : 0.0f;
    // A delayed first act starts the area disabled, so the first OnTimer finds it off, enables it
    // and fires. Otherwise the timer starts with the time of the current state, and a zero time
    // queues nothing.
    if (first > 0.0f)
    {
        Disable();
        SetOption(kOptLoopFxOn, false);
        ScheduleEvent(&g_timer, first);
    }
    else if (IsEnabled() && UnpackPercent16(r.m_uOnTime) > 0.0f)
        ScheduleEvent(&g_timer, UnpackPercent16(r.m_uOnTime));
    else if (!IsEnabled() && UnpackPercent16(r.m_uOffTime) > 0.0f)
        ScheduleEvent(&g_timer, UnpackPercent16(r.m_uOffTime));

    // A zero rate queues no pulse at all; once queued, OnSmartPulse keeps requeuing itself.
    if (r.m_uPulseRate == kPercent16Full || UnpackPercent16(r.m_uPulseRate) > 0.0f)
    {
        float initial = 0.5f;
        def->GetFloat("initialpulsedelay", initial);
        ScheduleEvent(&g_pulse, initial);
    }
}

float CAffectableHarmEntity::Radius() const
{
    SVec3 half;
    GetHalfExtents(half);
    // Half the box's diagonal, so the sphere reaches the corners: half extents 3, 4 and 12 give
    // 13.
    return std::sqrt(half.x * half.x + half.y * half.y + half.z * half.z);
}

bool CAffectableHarmEntity::Act(CEntity* activator, bool silent, CEntity* cause)
{
    if (!m_pRecord) return false;
    const uint8_t flags = m_pRecord->m_uFlags;
    const bool area = (flags & (SHarmRecord::kRadiusDamage | SHarmRecord::kBoxDamage)) != 0;
    // Smart-fire areas skip the base activation and its power to refuse. Radius and box areas pass
    // it no activator, as they strike a region and not one entity.
    if (!(flags & SHarmRecord::kSmartFire))
        if (!CGameEntity::Act(area ? nullptr : activator, silent, cause)) return false;
    // The base activation may have removed the record's owner from play, never the record.
    if (!m_pRecord) return false;

    SAttackInfo attack;
    InitAttackInfo(attack, m_pRecord->m_attack);
    // Each firing gets an attack id of its own, set on the copy so that the record stays
    // unchanged.
    attack.iAttackId = GetCombatSystem().NextAttackId();
    if (!(flags & SHarmRecord::kDieOnTrigger) && attack.fDamage == 0.0f) attack.bFromPower = 0;

    int32_t hits = 0;
    SVec3 centre;
    GetCenter(centre);
    // A running conversation suppresses only the damage; the steps after this block still run.
    if (!(GetConversationSystem().IsActive() && (flags & SHarmRecord::kConversationOff)))
    {
        if (flags & SHarmRecord::kRadiusDamage)
            hits = GetCombatSystem().AttackAreaAt(centre, Radius(), attack, this);
        if (flags & SHarmRecord::kBoxDamage)
        {
            SVec3 half;
            GetHalfExtents(half);
            hits = GetDefaultCombatSystem().AttackBox(centre, half, attack, this);
        }
        if (!area && activator && activator != this)
            if (CPhysicalEntity* victim = AsPhysicalEntity(activator))
            {
                const int32_t mine = GetTeam(), theirs = victim->GetTeam();
                // A direct hit spares a victim of the same team, unless the team is the neutral
                // "none" value.
                if (!(mine != kFlagTeamNone && theirs != kFlagTeamNone && mine == theirs))
                    victim->ReceiveDamage(attack, false, true, true);
            }
    }
    m_iLastHits = hits;
    SetOption(kOptActPending, false);

    if (flags & SHarmRecord::kDieOnTrigger)
    {
        SAttackInfo self;
        ClearAttackInfo(self);
        self.hAttacker = m_uHandle;
        // One point above full health, sent through this class's own ReceiveDamage, where the
        // react power still applies.
        self.fDamage = m_fMaxHealth + 1.0f;
        ReceiveDamage(self, false, true, false);
    }
    else if (flags & SHarmRecord::kSmartFire)
    {
        // With no radius or box hit the area stays armed for the next touch; after a hit, touch is
        // off until the reschedule.
        if (hits < 1)
            SetFlag(kFlagActOnTouch, true);
        else
        {
            SetFlag(kFlagActOnTouch, false);
            ActAgainAfterReschedule();
        }
    }
    return true;
}

// Looks through the actors in range for a living one of another team with a clear line to the
// centre, and fires at the first found. The pulse requeues itself at the recorded rate after a
// shot, else at the idle interval, even while disabled.
void CAffectableHarmEntity::OnSmartPulse()
{
    if (!m_pRecord) return;
    bool fired = false;
    if (IsEnabled())
        if (CStaticQuery* query = CreateQueryOfType(FindEntityFactory("actor"), m_uHandle))
        {
            if (!GetGameSwitches().bFriendlyFire) CCombatSystem::AddAttackTargetFilters(*query, this);
            query->FilterSphere(m_vOrigin, Radius(), 0, false);
            CStaticOrder* order = CreateOrder(*query, CSortOrder());
            SVec3 centre;
            GetCenter(centre);
            const int32_t mine = GetTeam();
            for (int32_t i = 0; order && i < order->GetCount() && i < kPulseCandidates && !fired; ++i)
            {
                CPhysicalEntity* candidate = AsPhysicalEntity(order->GetEntity(i));
                // Actors without health are passed over unless they are undying.
                if (!candidate || (candidate->GetHealth() <= 0.0f && !candidate->IsUndying())) continue;
                const int32_t team = candidate->GetTeam();
                if (team == mine || team == kFlagTeamNone) continue;
                SVec3 from;
                candidate->GetCenter(from);
                bool blocked = false;
                if (CStaticQuery* line = CreateQueryAll(m_uHandle))
                {
                    // The candidate is taken out of its own trace, which starts at its centre and
                    // would otherwise report it as the obstacle.
                    line->CombineEntity(kQueryRemove, candidate->GetHandle());
                    line->CombineTypeBits(kQueryRemove, kFlagNoCollide);
                    line->TraceSegment(from, centre, {0.0f, 0.0f, 0.0f});
                    blocked = line->GetFirstHit() != nullptr;
                    ReleaseQuery(line);
                }
                if (blocked) continue;
                fired = true;
            }
            // The order was built from the query, so it is released first.
            if (order) ReleaseOrder(order);
            ReleaseQuery(query);
        }
    // Firing may end the area ("dieontrigger"): the pulse is queued first.
    ScheduleEvent(&g_pulse, fired ? PulseDelay(m_pRecord->m_uPulseRate) : kIdlePulse);
    if (fired) Act(nullptr, false, nullptr);
}

// Toggles the area and queues the next toggle. With an on time of 2 and an off time of 3 it fires
// about every 5 seconds; a zero time leaves it in the state just entered.
void CAffectableHarmEntity::OnTimer()
{
    if (!m_pRecord) return;
    float delay;
    if (IsEnabled())
    {
        Disable();
        delay = UnpackPercent16(m_pRecord->m_uOffTime);
        if (delay > 0.0f) ScheduleEvent(&g_timer, delay);
        return;
    }
    Enable();
    delay = UnpackPercent16(m_pRecord->m_uOnTime);
    if (delay > 0.0f) ScheduleEvent(&g_timer, delay);
    // Passing itself as activator rules out the direct hit in Act, so only radius or box damage is
    // dealt. The next toggle is queued before this, as firing may end the area.
    Act(this, false, nullptr);
}

void CAffectableHarmEntity::OnAIAnnounce()
{
    if (!m_pRecord || m_fHealth <= 0.0f) return;
    const SHarmRecord& r = *m_pRecord;
    // Written as a negated less-than, so a NaN damage also counts as lethal.
    const bool lethal = !(r.m_attack.fDamage < kUnannouncedDamage);
    if ((r.m_uFlags & (SHarmRecord::kRadiusDamage | SHarmRecord::kBoxDamage)) && !lethal)
        GetAi().RegisterThreat(m_uHandle, Radius() + 24.0f, kAnnounceInterval);
    // The chain stops once the area is disabled; Enable starts it again.
    if (IsEnabled() && !lethal && (r.m_uFlags & SHarmRecord::kInformAi))
        ScheduleEvent(&g_announce, kAnnounceInterval);
}

// Areas without a react power take damage like other physical entities. The rest are hurt only by
// an attack whose power level against that react power is at least 1.
void CAffectableHarmEntity::ReceiveDamage(SAttackInfo& attack, bool playEffects, bool flag,
                                          bool computeAttacker)
{
    if (!m_pRecord || IsLinkedTo(attack.hAttacker)) return;
    if (m_iReactPower == kReactNone)
    {
        CPhysicalEntity::ReceiveDamage(attack, playEffects, flag, computeAttacker);
        return;
    }
    if (m_fHealth <= 0.0f) return;
    CEntity* attackerEntity = GetEntity(attack.hAttacker);
    const CActor* attacker = AsActor(attackerEntity);
    // AI-controlled actors can affect only areas that react to extinguishing.
    if (attacker && attacker->IsAiControlled() && m_iReactPower != kReactExtinguish) return;
    const int32_t level = PowerLevel(m_iReactPower, attack);
    if (m_iReactPower == kReactWeld)
    {
        if (level >= 1) CPhysicalEntity::ReceiveDamage(attack, false, true, computeAttacker);
    }
    else if (m_iReactPower >= kReactMove && m_iReactPower <= kReactDischarge)
    {
        if (level >= 1) CPhysicalEntity::ReceiveDamage(attack, true, computeAttacker, true);
    }
    // Health was above zero at the earlier test, so this runs only for the hit that brings it
    // down.
    if (m_fHealth <= 0.0f) ForEachListedName(m_actTargets, attackerEntity, nullptr);
}

void CAffectableHarmEntity::Enable()
{
    CGameEntity::Enable();
    if (!m_pRecord) return;
    // Queued before the smart-fire test, so that other areas resume announcing as well.
    ScheduleEvent(&g_announce, kAnnounceInterval);
    if (!(m_pRecord->m_uFlags & SHarmRecord::kSmartFire)) return;
    SVec3 centre;
    GetCenter(centre);
    EntityFxRecord::Play(m_uActRecord, m_uHandle, centre, AnglesToDirection(m_vAngles), m_uEffectLevel, true,
                         0.0f);
    if (m_uLoopFxTemplate)
    {
        SetOption(kOptLoopFxOn, true);
        SetFlag(kFlagDistanceCull, true);
        ScheduleFxSpawn(0.0f);
    }
}

void CAffectableHarmEntity::Disable()
{
    // Cleared before the record test, so an area without a record can still be switched off.
    SetFlag(kFlagEnabled, false);
    if (!m_pRecord || !(m_pRecord->m_uFlags & SHarmRecord::kSmartFire)) return;
    EntityFxRecord::StopLoopSound(m_uActRecord);
    if (m_uLoopFxTemplate) SetOption(kOptLoopFxOn, false);
}
