// The orbiting projectiles powerup and its pool of orbit records.
#include "powerups/OrbitPowerup.h"

#include <cmath>
#include <cstdlib>
#include <strings.h>

#include "characters/TalentValues.h"
#include "collision/Query.h"
#include "collision/SortedResults.h"
#include "combat/AttackInfo.h"
#include "combat/CombatSystem.h"
#include "combat/events/CombatNodeEvent.h"
#include "combat/nodes/CombatNode.h"
#include "entities/World.h"
#include "entities/kinds/ProjectileEnt.h"
#include "game/session/Game.h"
#include "game/session/GameObject.h"
#include "powerups/EntityPowerups.h"
#include "powerups/PowerupCarriers.h"
#include "powerups/PowerupParse.h"

using namespace powerup_carriers;

// ---------------------------------------------------------------------------------------
// The record pool: the records in use and a ring of the free indices.

namespace
{
// Keeps spawned projectiles circling a carrier and sends them one by one at nearby targets.
// Activation takes a record from a fixed pool, stores its index plus one in the attachment's class
// byte, fires the spawn events and collects the projectiles they launched. Update picks the
// nearest target and releases the first projectile with a clear line to it, at most once per
// MinTime. Deactivation ends the projectiles still in the record and gives the record back. The
// pool is shared by all attachments, so the class byte and the in-use marks must stay in step.
struct SOrbitPool
{
    SOrbitRecord m_aRecords[kOrbitRecords];
    bool m_abInUse[kOrbitRecords] = {};
    // Lists the free indices in order, starting at the head. The list must grow together with
    // kOrbitRecords: entries left out would be 0 and hand out record 0 more than once.
    int32_t m_aiFree[kOrbitRecords] = {0, 1, 2, 3};
    int32_t m_iFreeHead = 0;
    int32_t m_iFreeCount = kOrbitRecords;
};
SOrbitPool g_orbitPool;

constexpr float kTraceExtent = 3.0f;
constexpr int32_t kFlagTargetable = 14;
constexpr uint32_t kAllAxes = 7;
constexpr int32_t kMaxTargets = 6;

CProjectileEntity* LiveProjectile(uint32_t handle)
{
    CEntity* entity = handle && IsEntityHandleValid(handle) ? GetEntityChecked(handle) : nullptr;
    return entity ? AsProjectileEntity(entity) : nullptr;
}

// Switches the orbit mark together with no-clip and no-collide, so an orbiting projectile passes
// through things until it is launched. Without projectile data the two entity flags still change.
void SetOrbiting(CProjectileEntity* projectile, bool on)
{
    if (SProjectileData* data = projectile->GetData()) data->Set(3, SProjectileData::kOrbitOwner, on);
    SEntityFlags flags = projectile->GetFlags();
    flags.Assign(kFlagNoClip, on);
    flags.Assign(kFlagNoCollide, on);
    projectile->SetFlagWords(flags);
}

SOrbitRecord* RecordOf(const TAttachedRef& attached)
{
    return attached.IsValid() ? GetOrbitRecord(int32_t(attached.Get()->GetClassByte()) - 1) : nullptr;
}

// A clear line from the projectile to the target: nothing in the way, or the target first.
bool HasClearLine(CProjectileEntity* projectile, CEntity* target)
{
    SVec3 from, to;
    projectile->GetCenter(from);
    target->GetCenter(to);
    SCollisionHit* hit = nullptr;
    const SVec3 extent = {kTraceExtent, kTraceExtent, kTraceExtent};
    if (!TraceOneShot(projectile->GetHandle(), from, to, extent, hit)) return true;
    return !CollisionHitIsValid(hit) || CollisionHitGetEntity(hit) == target;
}
} // namespace

// Takes the index at the head of the ring, or gives -1 when none is free. The first call returns 0
// and moves the head to 1.
int32_t TakeOrbitRecord()
{
    SOrbitPool& pool = g_orbitPool;
    if (pool.m_iFreeCount <= 0) return -1;
    const int32_t index = pool.m_aiFree[pool.m_iFreeHead];
    pool.m_iFreeHead = (pool.m_iFreeHead + 1) % kOrbitRecords;
    --pool.m_iFreeCount;
    pool.m_abInUse[index] = true;
    // Clears what the previous user left, so no old handles or offsets show up in the new orbit.
    pool.m_aRecords[index] = SOrbitRecord();
    return index;
}

void ReturnOrbitRecord(int32_t index)
{
    SOrbitPool& pool = g_orbitPool;
    // An index that is out of range or already free is ignored. Without this a second return would
    // put the same index into the ring twice.
    if (index < 0 || index >= kOrbitRecords || !pool.m_abInUse[index]) return;
    pool.m_abInUse[index] = false;
    // The tail lies m_iFreeCount places after the head. With four records, after 0 and 1 were
    // taken, head and count are both 2, and returning 0 writes place (2 + 2) % 4 = 0.
    pool.m_aiFree[(pool.m_iFreeHead + pool.m_iFreeCount) % kOrbitRecords] = index;
    ++pool.m_iFreeCount;
}

SOrbitRecord* GetOrbitRecord(int32_t index)
{
    if (index < 0 || index >= kOrbitRecords || !g_orbitPool.m_abInUse[index]) return nullptr;
    return &g_orbitPool.m_aRecords[index];
}

int32_t CountFreeOrbitRecords()
{
    return g_orbitPool.m_iFreeCount;
}

CAPOrbitingProjectiles::~CAPOrbitingProjectiles()
{
    // Covers attachments destroyed while still holding a record. A value of 0 means none and
    // becomes -1, which the pool ignores.
    ReturnOrbitRecord(int32_t(m_uRecord) - 1);
}

// ---------------------------------------------------------------------------------------
// The definition.

CPUOrbitingProjectiles::CPUOrbitingProjectiles()
{
    EnableTrigger(kPowerupActivate);
    EnableTrigger(kPowerupDeactivate);
    EnableTrigger(kPowerupThink);
}

bool CPUOrbitingProjectiles::ParseBlock(const XmlbNode* element, const char* inheritFrom, int32_t extra)
{
    using namespace powerup_parse;
    for (const XmlbNode* child = element ? element->GetFirstChild() : nullptr;
         child && m_uSpawnEvents < kSpawnEvents; child = child->GetNextSibling())
    {
        if (!child->GetName() || strcasecmp(child->GetName(), "SpawnProjectileAndOrbit") != 0) continue;
        const char* tag = Attribute(child, "Event");
        // A missing Event attribute stores 0, which uses up a place but is skipped at activation.
        // The tag keeps its low 8 bits, and elements beyond kSpawnEvents are not read.
        m_auSpawnEvents[m_uSpawnEvents++] = tag ? uint8_t(strtol(tag, nullptr, 10)) : 0;
    }
    return CPowerup::ParseBlock(element, inheritFrom, extra);
}

bool CPUOrbitingProjectiles::ParseKey(const char* key, const char* value)
{
    using namespace powerup_parse;
    const char* text = value ? value : "";
    if (KeyIs(key, "Range"))
        m_fRange = float(strtol(text, nullptr, 10));
    else if (KeyIs(key, "MinTime"))
    {
        const double seconds = strtod(text, nullptr);
        // The negated test also sends NaN to 0. Values above the float range are capped, because
        // converting them would be undefined.
        m_fMinTime = !(seconds > 0.0)                  ? 0.0f
                     : seconds > 3.4028234663852886e38 ? 3.4028235e38f
                                                       : float(seconds);
    }
    else if (KeyIs(key, "NumEventsToCall"))
        m_uEventsToCall = ParseTalentValueRef(text);
    else if (KeyIs(key, "SpawnEntityName"))
        m_spawnEntityName.Assign(text);
    else
        return CPowerup::ParseKey(key, value);
    return true;
}

void CPUOrbitingProjectiles::CopyFrom(IPowerup& other)
{
    if (CPUOrbitingProjectiles* source = PowerupCast<CPUOrbitingProjectiles>(other); source && source != this)
    {
        m_fRange = source->m_fRange;
        m_fMinTime = source->m_fMinTime;
        m_uEventsToCall = source->m_uEventsToCall;
        // A move's copy of a shared orbit needs the spawn events and the name of what they
        // spawn, or it fires nothing and takes nothing into orbit.
        for (int32_t i = 0; i < kSpawnEvents; ++i)
            m_auSpawnEvents[i] = source->m_auSpawnEvents[i];
        m_uSpawnEvents = source->m_uSpawnEvents;
        m_spawnEntityName = source->m_spawnEntityName;
    }
    CPowerup::CopyFrom(other);
}

void CPUOrbitingProjectiles::OnActivate(const TAttachedRef& attached)
{
    if (!attached.IsValid() || CountFreeOrbitRecords() == 0) return;
    IAttachedPowerup* powerup = attached.Get();
    // Only the orbiting class keeps the record: a plain attachment answers 0 back.
    powerup->SetClassByte(1);
    if (powerup->GetClassByte() != 1) return;
    const int32_t index = TakeOrbitRecord();
    // Stored as index plus one so that 0 can mean no record; record 0 is kept as 1.
    powerup->SetClassByte(uint8_t(index + 1));
    SOrbitRecord* record = GetOrbitRecord(index);
    CCombatNode* node = reinterpret_cast<CCombatNode*>(powerup->GetApplyingNode());
    CActor* carrier = CarrierActor(attached);
    CActor* source = SourceActor(attached);
    // The count needs the source's record and the carrier's charge: both must be actors.
    if (!record || !node || !carrier || !source) return;
    const int32_t count =
        int32_t(ResolveTalentValueRef(m_uEventsToCall, RecordOf(source), ChargeOf(carrier)));
    // A count above the number of places fires nothing at all instead of being cut down, and no
    // projectiles are collected. A count of 0 or less just skips the loop.
    if (count > kSpawnEvents) return;
    for (int32_t i = 0; i < count; ++i)
    {
        if (!m_auSpawnEvents[i]) continue;
        CCombatNodeEvent* event = node->FindEventByTag(m_auSpawnEvents[i]);
        // The cast to CCEAtkSpawn below relies on this check of the event's kind.
        if (!event || !event->IsA(EEventKind::CCEAtkSpawn)) continue;
        event->Execute(carrier, source);
        record->m_avOffsets[i] = static_cast<CCEAtkSpawn*>(event)->GetSpawnOffset();
    }
    if (m_spawnEntityName.empty()) return;
    IEntityFactory* type = FindRegisteredFactory("projectileent");
    CStaticQuery* query = type ? CreateQueryOfType(type, 0) : nullptr;
    if (!query) return;
    const float now = GetGameTime();
    int32_t n = 0;
    if (CStaticOrder* order = CreateOrder(*query, CSortOrder()))
    {
        for (int32_t i = 0; i < order->GetCount() && n < SOrbitRecord::kSlots; ++i)
        {
            CProjectileEntity* projectile = AsProjectileEntity(order->GetEntity(i));
            if (!projectile || projectile->GetName() != m_spawnEntityName) continue;
            const SProjectileData* data = projectile->GetData();
            // The launch time must equal the current game time exactly, which keeps out
            // projectiles of the same name that were launched earlier.
            if (!data || data->m_fLaunchTime != now) continue;
            record->m_auProjectiles[n] = projectile->GetHandle();
            if (projectile->HasAttackInfo()) SetOrbiting(projectile, true);
            const SVec3& offset = record->m_avOffsets[n];
            // Scales the offset to length 1: (3, 0, 4) has length 5 and gives (0.6, 0, 0.8). A
            // zero offset leaves the axis alone and avoids dividing by zero.
            const float length = std::sqrt(offset.x * offset.x + offset.y * offset.y + offset.z * offset.z);
            if (length > 0.0f)
                projectile->GetData()->m_vOrbitAxis = {offset.x / length, offset.y / length,
                                                       offset.z / length};
            ++n;
        }
        ReleaseOrder(order);
    }
    ReleaseQuery(query);
}

void CPUOrbitingProjectiles::Update(const TAttachedRef& attached)
{
    SOrbitRecord* record = RecordOf(attached);
    if (!record) return;
    const float now = GetGameTime();
    // A negative last launch time means no wait. With a MinTime of 0.5 and a launch at 10.0,
    // nothing more is launched before 10.5.
    if (record->m_fLastLaunch >= 0.0f && now - record->m_fLastLaunch < m_fMinTime) return;
    CActor* carrier = CarrierActor(attached);
    if (!carrier) return;
    CStaticQuery* query = CreateQueryOfType(&CActor::s_factory, carrier->GetHandle());
    if (!query) return;
    // With friendly fire on, the attack target filters are left out; the flag and range filters
    // below still apply.
    if (!GetGameSwitches().bFriendlyFire) CCombatSystem::AddAttackTargetFilters(*query, carrier);
    query->CombineTypeBits(kQueryRemove, kFlagNoCollide);
    query->CombineTypeBits(kQueryKeep, kFlagTargetable);
    const SVec3 origin = carrier->GetOrigin();
    query->FilterSphere(origin, m_fRange, 0, false);
    CEntity* target = nullptr;
    if (CStaticOrder* order = CreateOrder(*query, CSortByOriginDistance(origin, kAllAxes)))
    {
        // The order is nearest first and the loop stops at the first entity found. If no
        // projectile has a clear line to that one, farther targets aren't tried in this think.
        for (int32_t i = 0; i < order->GetCount() && i < kMaxTargets && !target; ++i)
            target = order->GetEntity(i);
        ReleaseOrder(order);
    }
    ReleaseQuery(query);
    if (!target) return;

    int32_t chosen = -1;
    bool occupied = false;
    for (int32_t slot = 0; slot < SOrbitRecord::kSlots && chosen < 0; ++slot)
    {
        CProjectileEntity* projectile = LiveProjectile(record->m_auProjectiles[slot]);
        // A projectile that ceased to exist leaves its slot empty.
        if (!projectile)
        {
            record->m_auProjectiles[slot] = 0;
            continue;
        }
        occupied = true;
        if (HasClearLine(projectile, target)) chosen = slot;
    }
    if (!occupied)
    {
        carrier->ScheduleDetachPowerup(AttachedHandleFromRef(attached), 0.01f);
        return;
    }
    if (chosen < 0) return;

    CProjectileEntity* projectile = LiveProjectile(record->m_auProjectiles[chosen]);
    // Empties the slot so that a later deactivation doesn't end a projectile already on its way.
    record->m_auProjectiles[chosen] = 0;
    record->m_fLastLaunch = now;
    if (projectile->HasAttackInfo()) SetOrbiting(projectile, false);
    SVec3 from, to;
    projectile->GetCenter(from);
    target->GetCenter(to);
    const SVec3 d = {to.x - from.x, to.y - from.y, to.z - from.z};
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    const SVec3& v = projectile->GetVelocity();
    const float speed = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // Turns the projectile towards the target and keeps its speed. At speed 500 and a distance of
    // (150, 0, 200), length 250, the scale is 2 and the velocity (300, 0, 400). At zero distance
    // the velocity becomes zero.
    const float scale = length > 0.0f ? speed / length : 0.0f;
    projectile->SetVelocity({d.x * scale, d.y * scale, d.z * scale});
    SAttackInfo attack;
    ClearAttackInfo(attack);
    attack.hAttacker = 0;
    // Each launch draws its own attack id instead of sharing one across the orbit.
    attack.iAttackId = GetCombatSystem().NextAttackId();
    projectile->SetAttackInfo(attack);
}

void CPUOrbitingProjectiles::OnDeactivate(const TAttachedRef& attached)
{
    SOrbitRecord* record = RecordOf(attached);
    if (!record) return;
    for (uint32_t& handle : record->m_auProjectiles)
    {
        CProjectileEntity* projectile = LiveProjectile(handle);
        // Writes through the reference, so the slot is already empty when the projectile is acted
        // on.
        handle = 0;
        if (!projectile) continue;
        projectile->TryAct(nullptr, 0.0f, false, nullptr);
        const SProjectileData* data = projectile->GetData();
        if (!data || !data->m_uExplodeFx) continue;
        SVec3 centre;
        projectile->GetCenter(centre);
        const SVec3 facing = projectile->GetAngles();
        projectile->PlayEffect(data->m_uExplodeFx, 0, nullptr, &centre, &facing, 0, nullptr, nullptr, -1,
                               nullptr, -1.0f, 1.0f);
    }
    // The byte must be cleared along with the return. Otherwise the destructor would return the
    // same index again, and by then the record could belong to another attachment, which would
    // lose it while still in use.
    ReturnOrbitRecord(int32_t(attached.Get()->GetClassByte()) - 1);
    attached.Get()->SetClassByte(0);
}
