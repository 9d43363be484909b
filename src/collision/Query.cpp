// Entity queries: the hit record pool, set operations over the world's flag sets, shape
// filters, traces through the collision service, the query pool and the one-shot traces.
#include "collision/Query.h"

#include <cmath>
#include <cstring>

#include "collision/SortedResults.h"
#include "core/MathUtils.h"
#include "entities/Entity.h"
#include "entities/EntityFactory.h"
#include "entities/EntityGrid.h"
#include "entities/World.h"

namespace
{
// The pool holds exactly as many records as one query may list, so a single query can drain it for
// all others. The count must stay at or below 64, because in-use state lives in one 64-bit word.
constexpr int32_t kPoolSize = CCollisions::kMaxHits;
// Bit index tested in an entity's flags by CombineDoorsByClosed; set means the door counts as
// closed.
constexpr int32_t kDoorClosedFlag = 22;

// The global hit record pool: records, a ring of free indices and an in-use bitmap.
struct SHitPool
{
    SHitPool()
    {
        for (int32_t i = 0; i < kPoolSize; ++i)
            m_aiRing[i] = i;
        m_iFree = kPoolSize;
    }
    // Indices leave in the order they were returned, so a record just given back is the last to be
    // reused. From a fresh pool, Take yields 0; after Give(0) the next Take yields 1, and 0 comes
    // round again only after 1 to 49. Returns -1 when nothing is free.
    int32_t Take()
    {
        if (m_iFree == 0) return -1;
        const int32_t index = m_aiRing[m_iTake];
        m_iTake = (m_iTake + 1) % kPoolSize;
        --m_iFree;
        ++m_iUsed;
        m_uInUse |= 1ull << index;
        return index;
    }
    void Give(int32_t index)
    {
        // The bitmap test makes a second Give of the same index a no-op. Without it the index
        // would sit in the ring twice and two hits would share one record.
        if (index < 0 || index >= kPoolSize || !((m_uInUse >> index) & 1ull)) return;
        m_uInUse &= ~(1ull << index);
        m_aiRing[m_iPut] = index;
        m_iPut = (m_iPut + 1) % kPoolSize;
        ++m_iFree;
        --m_iUsed;
    }
    SCollisionHit m_aRecords[kPoolSize] = {};
    int32_t m_aiRing[kPoolSize];
    // Put and take positions both wrap at kPoolSize and are equal when the ring is full as well as
    // when it is empty, so m_iFree is what tells the two apart.
    int32_t m_iPut = 0;
    int32_t m_iTake = 0;
    int32_t m_iFree = 0;
    int32_t m_iUsed = 0;
    uint64_t m_uInUse = 0;
};

// Built on first use, so it is ready even for queries constructed during static initialisation.
SHitPool& HitPool()
{
    static SHitPool s_pool;
    return s_pool;
}

uint32_t WorldEntityHandle(const IWorld* world)
{
    // The local only satisfies the parameter; the returned value is what counts, and callers read
    // 0 as no world entity.
    uint32_t handle = 0;
    return world->GetWorldEntityHandle(handle);
}

// Drops everything but the index bits, so an outdated handle maps to the same slot as its
// successor. That is why callers holding outside handles check IsValid first.
int32_t SlotOf(uint32_t handle)
{
    return static_cast<int32_t>(handle & CWorld::kIndexMask);
}

// Axis bits are 1 for x, 2 for y and 4 for z; axes = 3 flattens onto the xy plane, and axes = 0
// collapses every vector to zero.
SVec3 MaskAxes(SVec3 v, uint32_t axes)
{
    if (!(axes & 1u)) v.x = 0.0f;
    if (!(axes & 2u)) v.y = 0.0f;
    if (!(axes & 4u)) v.z = 0.0f;
    return v;
}

float Dot3(const SVec3& a, const SVec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// into = into op from: add, remove or keep; other codes do nothing.
void CombineSets(int32_t op, SEntitySet& into, const SEntitySet& from)
{
    for (int w = 0; w < 8; ++w)
    {
        if (op == kQueryAdd)
            into.m_auWords[w] |= from.m_auWords[w];
        else if (op == kQueryRemove)
            into.m_auWords[w] &= ~from.m_auWords[w];
        else if (op == kQueryKeep)
            into.m_auWords[w] &= from.m_auWords[w];
    }
}

// Marks the query as taken but leaves its contents alone; each Create function must initialise it
// before handing it out.
CStaticQuery* TakeQuery()
{
    for (CStaticQuery& query : GetQueryPool().m_aQueries)
        if (!query.IsInUse())
        {
            query.SetInUse(true);
            return &query;
        }
    return nullptr;
}

// Calls fn(slot, entity) for each live entity of the set in ascending slot order.
template <class F> void ForEachEntity(IWorld* world, const SEntitySet& set, F fn)
{
    for (int w = 0; w < 8; ++w)
    {
        // The word is copied before the walk, so fn may clear slots of the same set while
        // iterating, as FilterCone does.
        uint32_t bits = set.m_auWords[w];
        while (bits)
        {
            // Word 2 with lowest set bit 5 gives slot 69; the next line then strips that bit. The
            // loop condition keeps zero away from __builtin_ctz, whose result is undefined there.
            const int slot = w * 32 + __builtin_ctz(bits);
            bits &= bits - 1;
            if (CEntity* entity = world->GetEntityByIndex(slot)) fn(slot, entity);
        }
    }
}
} // namespace

SCollisionHit* GetHitRecord(int32_t index)
{
    return index >= 0 && index < kPoolSize ? &HitPool().m_aRecords[index] : nullptr;
}

int32_t CountFreeHitRecords()
{
    return HitPool().m_iFree;
}

CCollisions::CCollisions() : m_iSlotCount(0), m_iRecordCount(0)
{
    // memset writes bytes, which works for kNoRecord because the table's elements are single
    // bytes. Pool indices stop at 49, so 255 can never be a real record.
    std::memset(m_auRecordOfSlot, kNoRecord, sizeof(m_auRecordOfSlot));
    std::memset(m_auHitSlots, 0, sizeof(m_auHitSlots));
    std::memset(m_auHitRecords, 0, sizeof(m_auHitRecords));
}

// Returns a record for the caller to fill, or null when this query's lists or the shared pool are
// exhausted. A second hit on the same slot takes a new record and replaces the table entry; the
// older one stays listed in m_auHitRecords so that Release can still return it.
SCollisionHit* CCollisions::AddHit(uint32_t entity)
{
    if (m_iRecordCount >= kMaxHits || m_iSlotCount >= kMaxHits) return nullptr;
    const int32_t index = HitPool().Take();
    if (index < 0) return nullptr;
    SCollisionHit* record = &HitPool().m_aRecords[index];
    // Only these two fields are cleared; the others keep values from the record's previous use
    // until the caller writes them. A zero entity also keeps an unfilled record from passing as a
    // world hit in GetWorldHit.
    record->m_uEntity = 0;
    record->m_fFraction = 0.0f;
    const int32_t slot = SlotOf(entity);
    m_auRecordOfSlot[slot] = static_cast<uint8_t>(index);
    m_auHitSlots[m_iSlotCount++] = static_cast<uint16_t>(slot);
    m_auHitRecords[m_iRecordCount++] = static_cast<uint8_t>(index);
    return record;
}

// Only the touched slots are reset, not the whole table. Record contents stay in the pool until a
// later AddHit takes the same index, so pointers obtained earlier still read the old hit until
// then.
void CCollisions::Release()
{
    for (int32_t i = 0; i < m_iRecordCount; ++i)
        HitPool().Give(m_auHitRecords[i]);
    m_iRecordCount = 0;
    for (int32_t i = 0; i < m_iSlotCount; ++i)
        m_auRecordOfSlot[m_auHitSlots[i]] = kNoRecord;
    m_iSlotCount = 0;
}

SCollisionHit* CCollisions::GetHitOfSlot(int32_t slot) const
{
    if (slot < 0 || slot > 255 || m_auRecordOfSlot[slot] == kNoRecord) return nullptr;
    return GetHitRecord(m_auRecordOfSlot[slot]);
}

namespace
{
// The root factory, kept once found: every query starts from it.
IEntityFactory* RootFactory()
{
    static IEntityFactory* s_root = nullptr;
    // A failed lookup is not cached, so a query made before the factory is registered does not
    // block later ones from finding it.
    if (!s_root) s_root = FindEntityFactory("ent");
    return s_root;
}
} // namespace

IEntityFactory* FindRegisteredFactory(const char* typeName)
{
    if (!typeName) return nullptr;
    IEntityFactory* factory = FindEntityFactory(typeName);
    if (!factory || factory->GetClassIndex() < 0) return nullptr;
    // The exact comparison rejects a factory whose own name differs from the requested one, so the
    // Combine functions treat such a name as unknown.
    return std::strcmp(factory->GetTypeName().c_str(), typeName) == 0 ? factory : nullptr;
}

CStaticQuery::CStaticQuery()
    : m_pWorld(GetWorld()), m_set{}, m_uIncludeMask(0), m_uExcludeMask(0), m_bFrontFaces(1), m_bBackFaces(0),
      m_bWorldFirst(1), m_bInUse(0), m_uHitEntity(0)
{
    // The hit table is already constructed at this point, which InitAll needs because it ends by
    // releasing hits.
    InitAll(0);
}

// Restores everything except the set, the world pointer and the in-use mark, so a query taken from
// the pool stays taken while it is being initialised.
void CStaticQuery::DefaultOptions()
{
    m_uHitEntity = 0;
    m_hits.Release();
    m_uIncludeMask = m_uExcludeMask = 0;
    m_bFrontFaces = 1;
    m_bBackFaces = 0;
    m_bWorldFirst = 1;
}

void CStaticQuery::InitByClassName(const char* typeName)
{
    InitByType(FindEntityFactory(typeName), 0);
}

void CStaticQuery::InitByType(IEntityFactory* type, uint32_t excluded)
{
    m_set.Reset();
    // A null type, or one without an is-a bit, leaves the set empty instead of selecting
    // everything.
    if (type && type->GetIsABit() >= 0) m_set = m_pWorld->GetFlagSet(type->GetIsABit());
    // The validity check stops an outdated handle from removing whichever entity now occupies its
    // slot.
    if (excluded && m_pWorld->IsValid(excluded)) m_set.Clear(SlotOf(excluded));
    DefaultOptions();
}

void CStaticQuery::InitAll(uint32_t excluded)
{
    InitByType(RootFactory(), excluded);
}

// Copies the selection and trace options but not the hits: records belong to the query that took
// them, and sharing indices would return them twice. The argument must really be a CStaticQuery,
// as the cast is unchecked.
void CStaticQuery::CopyFrom(const IQuery& other)
{
    const CStaticQuery& source = static_cast<const CStaticQuery&>(other);
    m_set = source.m_set;
    m_uHitEntity = 0;
    m_hits.Release();
    m_uIncludeMask = source.m_uIncludeMask;
    m_uExcludeMask = source.m_uExcludeMask;
    m_bFrontFaces = source.m_bFrontFaces;
    m_bBackFaces = source.m_bBackFaces;
    m_bWorldFirst = source.m_bWorldFirst;
}

void CStaticQuery::Reset(bool all)
{
    if (all)
        InitAll(0);
    else
    {
        m_set.Reset();
        DefaultOptions();
    }
}

// Slots whose entity no longer exists are skipped, so null can come back even though the set still
// has bits.
CEntity* CStaticQuery::GetFirst()
{
    CEntity* first = nullptr;
    for (int w = 0; w < 8 && !first; ++w)
    {
        uint32_t bits = m_set.m_auWords[w];
        while (bits && !first)
        {
            first = m_pWorld->GetEntityByIndex(w * 32 + __builtin_ctz(bits));
            bits &= bits - 1;
        }
    }
    return first;
}

SCollisionHit* CStaticQuery::GetHitOf(const CEntity* entity) const
{
    return entity ? m_hits.GetHitOfSlot(SlotOf(entity->GetHandle())) : nullptr;
}

// Compares squared distances on the selected axes only. With axes = 3, a point at (0, 0, 100) and
// an origin at (3, 4, 0) give 9 + 16 = 25; height is ignored. An entity already hit by this query
// is measured at its hit point, whatever byCenter says.
CEntity* CStaticQuery::Nearest(const SVec3& point, uint32_t axes, bool byCenter)
{
    const SVec3 p = MaskAxes(point, axes);
    CEntity* best = nullptr;
    float bestD2 = 0.0f;
    ForEachEntity(m_pWorld, m_set,
                  [&](int, CEntity* entity)
                  {
                      SVec3 q;
                      if (const SCollisionHit* hit = GetHitOf(entity))
                          q = hit->m_vPoint;
                      else if (byCenter)
                          entity->GetCenter(q);
                      else
                          q = entity->GetOrigin();
                      q = MaskAxes(q, axes);
                      const SVec3 d = {q.x - p.x, q.y - p.y, q.z - p.z};
                      const float d2 = Dot3(d, d);
                      // The strict comparison lets the lowest slot win a tie.
                      if (!best || d2 < bestD2)
                      {
                          best = entity;
                          bestD2 = d2;
                      }
                  });
    return best;
}

CEntity* CStaticQuery::FindNearest(const SVec3& point, uint32_t axes)
{
    return Nearest(point, axes, false);
}

CEntity* CStaticQuery::FindNearestByCenter(const SVec3& point, uint32_t axes)
{
    return Nearest(point, axes, true);
}

// Prefers the entity reported by the last trace. If that was zero or the entity has since become
// invalid, it falls back to a hit on the world entity.
SCollisionHit* CStaticQuery::GetFirstHit()
{
    if (m_hits.GetHitCount() == 0) return nullptr;
    if (m_uHitEntity && m_pWorld->IsValid(m_uHitEntity)) return m_hits.GetHitOfSlot(SlotOf(m_uHitEntity));
    return GetWorldHit();
}

// The question changes once hits exist: before that it is about the set, afterwards about whether
// the trace struck an entity or the world. A populated set therefore does not make a traced query
// non-empty.
bool CStaticQuery::IsEmpty()
{
    if (m_hits.GetHitCount() == 0) return m_set.Empty();
    if (m_uHitEntity) return false;
    return !HasWorldHit();
}

bool CStaticQuery::HasWorldHit()
{
    return GetWorldHit() != nullptr;
}

SCollisionHit* CStaticQuery::GetWorldHit()
{
    const uint32_t world = WorldEntityHandle(m_pWorld);
    if (!world) return nullptr;
    SCollisionHit* hit = m_hits.GetHitOfSlot(SlotOf(world));
    // The table is indexed by slot alone, so the full handle is compared to reject a record left
    // by another entity in that slot.
    return hit && hit->m_uEntity == world ? hit : nullptr;
}

// The masks describe filters that every member had passed. Added entities need not have passed
// them, so an add drops both masks; remove and keep only shrink the set and leave them valid.
void CStaticQuery::Apply(int32_t op, const SEntitySet& other)
{
    CombineSets(op, m_set, other);
    if (op == kQueryAdd) m_uIncludeMask = m_uExcludeMask = 0;
}

void CStaticQuery::ApplyFlagSet(int32_t op, int32_t bit)
{
    static const SEntitySet s_empty = {};
    // An out-of-range bit acts as an empty set: keep then empties the query, remove changes
    // nothing, and add changes only the masks.
    Apply(op, bit >= 0 && bit < SEntityFlags::kBits ? m_pWorld->GetFlagSet(bit) : s_empty);
}

void CStaticQuery::CombineEntity(int32_t op, uint32_t handle)
{
    if (!handle || !m_pWorld->IsValid(handle)) return;
    const int32_t slot = SlotOf(handle);
    if (op == kQueryAdd)
    {
        m_set.Set(slot);
        m_uIncludeMask = m_uExcludeMask = 0;
    }
    else if (op == kQueryRemove)
        m_set.Clear(slot);
}

void CStaticQuery::CombineQuery(int32_t op, const IQuery& other)
{
    const CStaticQuery& source = static_cast<const CStaticQuery&>(other);
    Apply(op, source.m_set);
    // Apply has already cleared the masks on add, and remove keeps only this query's own, so the
    // other query's masks are merged for keep alone.
    if (op == kQueryKeep)
    {
        m_uIncludeMask |= source.m_uIncludeMask;
        m_uExcludeMask |= source.m_uExcludeMask;
    }
}

void CStaticQuery::CombineGridRegion(int32_t op, int32_t region)
{
    static const SEntitySet s_empty = {};
    const SEntitySet* set = GetEntityGrid()->GetRegionSet(region);
    Apply(op, set ? *set : s_empty);
}

void CStaticQuery::CombineNamed(int32_t op, handle_str<3> name, int32_t)
{
    SEntitySet named = {};
    // An unknown name empties the set on keep but returns before Apply otherwise, so a failed add
    // leaves the masks intact, unlike an add of an empty flag set.
    if (!m_pWorld->FindAllByName(name.c_str(), named) || named.Empty())
    {
        if (op == kQueryKeep) m_set.Reset();
        return;
    }
    Apply(op, named);
}

void CStaticQuery::CombineTypeBits(int32_t op, int32_t flag)
{
    // The set changes first, since an add clears the masks. Remove and keep then record the flag
    // as a collision mask too, so the trace applies the same filter as the set.
    ApplyFlagSet(op, flag);
    if (op == kQueryRemove) m_uExcludeMask |= CollisionMaskOfFlag(flag);
    if (op == kQueryKeep) m_uIncludeMask |= CollisionMaskOfFlag(flag);
}

void CStaticQuery::CombineWorldSet(int32_t op, int32_t linkTable, uint32_t handle)
{
    SEntitySet linked = {};
    // Same handling as in CombineNamed: nothing linked means keep yields an empty set, while add
    // and remove leave the query untouched.
    if (!m_pWorld->GetRestingSet(linkTable, handle, linked) || linked.Empty())
    {
        if (op == kQueryKeep) m_set.Reset();
        return;
    }
    Apply(op, linked);
}

void CStaticQuery::CombineExactClassName(int32_t op, const char* typeName)
{
    CombineExactType(op, FindRegisteredFactory(typeName));
}

// Selects entities of precisely this class through the block of exact-class bits, whereas
// CombineType uses the is-a bit and so takes in derived types as well.
void CStaticQuery::CombineExactType(int32_t op, IEntityFactory* type)
{
    ApplyFlagSet(op,
                 type && type->GetClassIndex() >= 0 ? GetFirstExactClassBit() + type->GetClassIndex() : -1);
}

void CStaticQuery::CombineClassName(int32_t op, const char* typeName)
{
    CombineType(op, FindRegisteredFactory(typeName));
}

void CStaticQuery::CombineType(int32_t op, IEntityFactory* type)
{
    ApplyFlagSet(op, type ? type->GetIsABit() : -1);
}

// Goes through a one-slot set, so keep works here, unlike in CombineEntity. Without a world entity
// the set is empty and keep clears the query.
void CStaticQuery::CombineWorldEntity(int32_t op)
{
    SEntitySet world = {};
    const uint32_t handle = WorldEntityHandle(m_pWorld);
    if (handle) world.Set(SlotOf(handle));
    Apply(op, world);
}

void CStaticQuery::CombineDoorsByClosed(int32_t op, bool closed)
{
    SEntitySet doors = {};
    if (IEntityFactory* door = FindRegisteredFactory("doorent"))
    {
        const SEntitySet& all = m_pWorld->GetFlagSet(door->GetIsABit());
        // Reads the closed flag of every door slot now; the result is a snapshot and does not
        // follow doors that move later.
        for (int slot = 0; slot < SEntitySet::kBits; ++slot)
            if (all.Test(slot) && m_pWorld->GetEntityFlags(slot).Test(kDoorClosedFlag) == closed)
                doors.Set(slot);
    }
    Apply(op, doors);
}

void CStaticQuery::Invert()
{
    for (uint32_t& w : m_set.m_auWords)
        w = ~w;
    m_uIncludeMask = m_uExcludeMask = 0;
    // Flipping the words also sets bits for slots that hold no entity; keeping only the root type
    // removes them again. The masks are cleared because they described the old selection.
    CombineType(kQueryKeep, RootFactory());
}

// Yields the entities of the type that were not selected; anything outside the type drops out,
// whether it was selected or not. A null type gives an empty set.
void CStaticQuery::InvertWithinType(IEntityFactory* type)
{
    for (uint32_t& w : m_set.m_auWords)
        w = ~w;
    m_uIncludeMask = m_uExcludeMask = 0;
    CombineType(kQueryKeep, type);
}

// Keeps entities whose direction from the apex has a cosine between lowerCos and upperCos. Limits
// of 1 and 0.5 keep those within 60 degrees of the direction; 0.5 and -1 keep those at 60 degrees
// or more.
void CStaticQuery::FilterCone(const SVec3& apex, const SVec3& direction, float upperCos, float lowerCos,
                              uint32_t axes)
{
    SVec3 d = MaskAxes(direction, axes);
    const float l2 = Dot3(d, d);
    // A direction that vanishes on the chosen axes cannot be normalised, so the x axis stands in
    // and the division by zero is avoided.
    if (l2 < 1e-10f)
        d = {1.0f, 0.0f, 0.0f};
    else
    {
        const float inv = 1.0f / std::sqrt(l2);
        d = {d.x * inv, d.y * inv, d.z * inv};
    }
    ForEachEntity(m_pWorld, m_set,
                  [&](int slot, CEntity* entity)
                  {
                      SVec3 p = entity->GetOrigin();
                      if (const SCollisionHit* hit = GetHitOf(entity)) p = hit->m_vPoint;
                      const SVec3 v = {p.x - apex.x, p.y - apex.y, p.z - apex.z};
                      // Entities less than one unit from the apex, measured on all three axes, are
                      // kept regardless of angle, since their bearing means little.
                      if (Dot3(v, v) < 1.0f) return;
                      SVec3 u = MaskAxes(v, axes);
                      const float ul = std::sqrt(Dot3(u, u));
                      if (!(ul > 0.0f))
                      {
                          // Straight above or below the apex on the masked axes: it has no
                          // bearing, so only a cone that reaches all round keeps it.
                          if (lowerCos > -1.0f + 1e-6f) m_set.Clear(slot);
                          return;
                      }
                      u = {u.x / ul, u.y / ul, u.z / ul};
                      const float c = Dot3(u, d);
                      // The tolerance absorbs rounding: an entity dead ahead may give a cosine
                      // slightly above 1 and would otherwise fail upperCos = 1.
                      if (c > upperCos + 1e-6f || c < lowerCos - 1e-6f) m_set.Clear(slot);
                  });
}

void CStaticQuery::FilterConeByAngles(const SVec3& apex, const SVec3& angles, float upperCos, float lowerCos,
                                      uint32_t axes)
{
    FilterCone(apex, AnglesToDirection(angles), upperCos, lowerCos, axes);
}

int32_t CStaticQuery::FilterSphere(const SVec3& center, float radius, int32_t, bool inside)
{
    // The service takes the opposite sense of inside, hence the negation; it narrows m_set in
    // place. The unnamed parameter is ignored.
    return GetCollide()->EntitiesInSphere(center, radius, m_set, !inside);
}

int32_t CStaticQuery::FilterBox(const SVec3& minimum, const SVec3& maximum, bool inside, bool cellsOnly)
{
    // In this mode inside has no effect and the result is only 1 or 0, not the value EntitiesInBox
    // returns.
    if (cellsOnly) return GetCollide()->EntitiesInGridBox(minimum, maximum, m_set) ? 1 : 0;
    return GetCollide()->EntitiesInBox(minimum, maximum, m_set, !inside);
}

// Drops the handle TraceSegment returns; callers read the outcome through GetHitEntity or
// GetFirstHit.
void CStaticQuery::TraceRay(const SVec3& start, const SVec3& angles, float length, const SVec3& extents)
{
    const SVec3 d = AnglesToDirection(angles);
    TraceSegment(start, {start.x + d.x * length, start.y + d.y * length, start.z + d.z * length}, extents);
}

uint32_t CStaticQuery::TraceSegment(const SVec3& start, const SVec3& end, const SVec3& extents)
{
    uint32_t hit = 0;
    // The set, masks and options chosen so far all steer the trace, so they must be set up
    // beforehand. Hit records arrive in m_hits.
    GetCollide()->Trace(hit, start, end, extents, m_uIncludeMask, m_uExcludeMask, m_bFrontFaces, m_bBackFaces,
                        m_set, &m_hits, m_bWorldFirst, m_bWorldFirst, nullptr);
    m_uHitEntity = hit;
    return hit;
}

void CStaticQuery::TraceEntityShape(const SVec3& start, const SVec3& end, uint32_t entity)
{
    CEntity* source = m_pWorld->GetEntity(entity);
    // With an invalid entity no trace runs, and the result of any earlier trace stays in place.
    if (!source) return;
    SVec3 extents;
    source->GetHalfExtents(extents);
    uint32_t hit = 0;
    // Passes fixed values where TraceSegment passes m_bWorldFirst, so SetTraceOption3 has no
    // influence here.
    GetCollide()->Trace(hit, start, end, extents, m_uIncludeMask, m_uExcludeMask, m_bFrontFaces, m_bBackFaces,
                        m_set, &m_hits, false, true, source);
    m_uHitEntity = hit;
}

void CStaticQuery::SweepEntities(const SVec3& start, const SVec3& end, const SVec3& extents, CEntity* source)
{
    GetCollide()->SweepEntities(start, end, extents, m_set, source);
}

// The reverse direction of Apply: the caller's set is changed by this query's set, and the query's
// own set and masks stay as they are.
void CStaticQuery::ApplyToSet(int32_t op, SEntitySet& set) const
{
    CombineSets(op, set, m_set);
}

CStaticQuery* CreateQueryOfType(IEntityFactory* type, uint32_t excluded)
{
    CStaticQuery* query = TakeQuery();
    if (query) query->InitByType(type, excluded);
    return query;
}

CStaticQuery* CreateQueryAll(uint32_t excluded)
{
    CStaticQuery* query = TakeQuery();
    if (query) query->InitAll(excluded);
    return query;
}

CStaticQuery* CreateQueryCopy(const IQuery& source)
{
    CStaticQuery* query = TakeQuery();
    if (query) query->CopyFrom(source);
    return query;
}

CStaticQuery* CreateQueryOfClassName(const char* typeName)
{
    CStaticQuery* query = TakeQuery();
    if (query) query->InitByClassName(typeName);
    return query;
}

CStaticQuery* CreateQueryEmptyOrAll(bool all)
{
    CStaticQuery* query = TakeQuery();
    if (query) query->Reset(all);
    return query;
}

void ReleaseQuery(CStaticQuery* query)
{
    if (!query) return;
    query->SetInUse(false);
    // Returns the hit records to the shared pool at once, so an idle query does not hold any back
    // from the others.
    query->Reset(false);
}

int32_t CountFreeQueries()
{
    int32_t count = 0;
    for (const CStaticQuery& query : GetQueryPool().m_aQueries)
        count += !query.IsInUse();
    return count;
}

// Moves the shape of first along delta. The removals and the back-face option stay on the caller's
// query, which the caller must still release. An invalid first fails at once because it supplies
// the extents; an invalid second is simply not excluded.
bool RunQueryTrace(uint32_t first, uint32_t second, const SVec3& start, const SVec3& delta,
                   SCollisionHit*& out, CStaticQuery* query)
{
    out = nullptr;
    if (!query || !IsEntityHandleValid(first)) return false;
    query->CombineEntity(kQueryRemove, first);
    if (IsEntityHandleValid(second)) query->CombineEntity(kQueryRemove, second);
    query->CombineTypeBits(kQueryRemove, kFlagNoCollide);
    query->SetTraceOption2(1);
    query->TraceEntityShape(start, {start.x + delta.x, start.y + delta.y, start.z + delta.z}, first);
    out = query->GetFirstHit();
    return out != nullptr;
}

bool TraceEntityQuery(uint32_t first, uint32_t second, const SVec3& start, const SVec3& delta,
                      SCollisionHit*& out, const IQuery& source)
{
    out = nullptr;
    // Working on a copy leaves the source query's set, options and hits untouched.
    CStaticQuery* query = CreateQueryCopy(source);
    if (!query) return false;
    const bool hit = RunQueryTrace(first, second, start, delta, out, query);
    ReleaseQuery(query);
    return hit;
}

bool TraceEntityQueryFiltered(uint32_t first, uint32_t second, const SVec3& start, const SVec3& delta,
                              SCollisionHit*& out, bool withWorld)
{
    out = nullptr;
    CStaticQuery* query = CreateQueryAll(0);
    if (!query) return false;
    if (!withWorld) query->CombineWorldEntity(kQueryRemove);
    query->CombineTypeBits(kQueryRemove, kFlagNoCollide);
    const bool hit = RunQueryTrace(first, second, start, delta, out, query);
    ReleaseQuery(query);
    return hit;
}

bool TraceOneShot(uint32_t excluded, const SVec3& start, const SVec3& end, const SVec3& extents,
                  SCollisionHit*& out)
{
    out = nullptr;
    CStaticQuery* query = CreateQueryAll(0);
    if (!query) return false;
    // A zero or outdated handle is ignored here, so callers with nothing to exclude may pass 0.
    query->CombineEntity(kQueryRemove, excluded);
    query->CombineTypeBits(kQueryRemove, kFlagNoCollide);
    query->TraceSegment(start, end, extents);
    // The hit must be fetched before the release, which clears the slot table and would make
    // GetFirstHit return null. The record itself stays readable until the pool hands its index out
    // again, so callers should use or copy it promptly.
    out = query->GetFirstHit();
    ReleaseQuery(query);
    return out != nullptr;
}

bool TraceProjectileOneShot(uint32_t excluded, const SVec3& start, const SVec3& end, const SVec3& extents,
                            SCollisionHit*& out)
{
    out = nullptr;
    CStaticQuery* query = CreateQueryAll(0);
    if (!query) return false;
    // Starting from all entities, this keeps the tileent family, then adds exact physent entities
    // and the door and mover families.
    query->CombineClassName(kQueryKeep, "tileent");
    query->CombineExactClassName(kQueryAdd, "physent");
    query->CombineClassName(kQueryAdd, "doorent");
    query->CombineClassName(kQueryAdd, "moverent");
    // Must follow the adds: an add would clear the include mask set here and let in entities
    // without the flag.
    query->CombineTypeBits(kQueryKeep, kFlagStopProjectile);
    query->CombineEntity(kQueryRemove, excluded);
    query->CombineTypeBits(kQueryRemove, kFlagNoCollide);
    query->TraceSegment(start, end, extents);
    out = query->GetFirstHit();
    ReleaseQuery(query);
    return out != nullptr;
}

CEntity* CollisionHitGetEntity(const SCollisionHit* hit)
{
    // The record stores a handle, so the entity is looked up at the time of the call, not at the
    // time of the hit.
    return hit ? GetEntity(hit->m_uEntity) : nullptr;
}

// Returns m_vPoint, the same point Nearest and FilterCone measure from; m_vPosition comes from
// CollisionHitGetVector4.
SVec3 CollisionHitGetPosition(const SCollisionHit* hit)
{
    return hit ? hit->m_vPoint : SVec3{0.0f, 0.0f, 0.0f};
}

SVec3 CollisionHitGetPoint2(const SCollisionHit* hit)
{
    return hit ? hit->m_vAway : SVec3{0.0f, 0.0f, 0.0f};
}

SVec3 CollisionHitGetNormal(const SCollisionHit* hit)
{
    return hit ? hit->m_vNormal : SVec3{0.0f, 0.0f, 0.0f};
}

SVec3 CollisionHitGetVector4(const SCollisionHit* hit)
{
    return hit ? hit->m_vPosition : SVec3{0.0f, 0.0f, 0.0f};
}

float CollisionHitGetFraction(const SCollisionHit* hit)
{
    // Null also reads as 0, the value of a fresh record, so use CollisionHitIsValid to tell no hit
    // from a hit at the start.
    return hit ? hit->m_fFraction : 0.0f;
}

bool CollisionHitIsValid(const SCollisionHit* hit)
{
    return hit != nullptr;
}

bool CollisionHitIsEntity(const SCollisionHit* hit)
{
    // The non-zero test matters when there is no world entity: its handle is then 0 and would
    // match a record with no entity.
    return hit && hit->m_uEntity && hit->m_uEntity == WorldEntityHandle(GetWorld());
}

uint8_t CollisionHitGetSurface(const SCollisionHit* hit)
{
    // A surface value of 0x0312 yields 0x12, that is 18. A record whose low byte is 16 looks the
    // same as no record.
    return hit ? static_cast<uint8_t>(hit->m_uSurface & 0xFFu) : 16;
}
