// The world registry: entity table and handles, names and recorded hierarchy names,
// support links and the per-flag entity sets.
#include "entities/World.h"

#include <cstring>

#include "core/Report.h"
#include "core/Text.h"
#include "entities/Entity.h"
#include "entities/EntityAllocator.h"
#include "entities/EntityGrid.h"
#include "game/session/Game.h"

// Rebuild advances the handles as it clears the records, so they are set again afterwards: the
// first handle of slot 5 is kSlots + 5, not 2 * kSlots + 5.
template <class R> void CWorld::SHandlePool<R>::Init()
{
    for (int i = 0; i < kSlots; ++i)
        m_auHandles[i] = static_cast<uint32_t>(kSlots + i);
    Rebuild();
    for (int i = 0; i < kSlots; ++i)
        m_auHandles[i] = static_cast<uint32_t>(kSlots + i);
}

template <class R> void CWorld::SHandlePool<R>::Rebuild()
{
    std::memset(m_aRecords, 0, sizeof(m_aRecords));
    for (int i = 0; i < kSlots; ++i)
        m_auHandles[i] = NextGeneration(m_auHandles[i], static_cast<uint32_t>(i));
    m_ring.reset();
}

template <class R> uint32_t CWorld::SHandlePool<R>::Take()
{
    const int32_t index = m_ring.take();
    if (index < 0) return 0;
    m_aRecords[index] = {};
    return m_auHandles[index];
}

// Both tests are needed: the comparison catches a handle from an earlier use of the slot, and the
// in-use test catches the number a free slot holds ready for its next Take.
template <class R> R* CWorld::SHandlePool<R>::Get(uint32_t handle)
{
    if (!handle) return nullptr;
    const uint32_t index = handle & kIndexMask;
    if (!m_ring.in_use(static_cast<int32_t>(index)) || m_auHandles[index] != handle) return nullptr;
    return &m_aRecords[index];
}

// A stale or zero handle is ignored, so giving the same handle twice frees the slot once: the
// first call has already moved the slot to its next number.
template <class R> void CWorld::SHandlePool<R>::Give(uint32_t handle)
{
    if (!Get(handle)) return;
    const uint32_t index = handle & kIndexMask;
    m_ring.give(static_cast<int32_t>(index));
    m_auHandles[index] = NextGeneration(m_auHandles[index], index);
}

// Adding kSlots leaves the slot index in the low bits and changes only the generation above them:
// slot 5 goes from kSlots + 5 to 2 * kSlots + 5. Past 0x7FFFFFFF it starts over at kSlots + index,
// so the result is not 0 and fits a positive int, which is how m_names stores record handles.
uint32_t CWorld::NextGeneration(uint32_t handle, uint32_t index)
{
    const uint32_t next = handle + static_cast<uint32_t>(kSlots);
    return next > 0x7FFFFFFFu ? static_cast<uint32_t>(kSlots) + index : next;
}

handle_str<3> CWorld::LowerName(const char* name)
{
    // Names are kept lower-cased and cut to 111 characters.
    char buffer[kMaxNameLength + 1];
    int n = 0;
    for (; name && name[n] && n < kMaxNameLength; ++n)
    {
        const char c = name[n];
        buffer[n] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    buffer[n] = 0;
    return handle_str<3>(buffer);
}

// Returns the given handle itself when the name is already short and lower-case, which spares
// building a new string. The length is read up to one character past the limit: 112 means too
// long, and the other overload cuts it.
handle_str<3> CWorld::LowerName(handle_str<3> name)
{
    const char* text = name.c_str();
    const size_t length = strnlen(text, kMaxNameLength + 1);
    if (length > static_cast<size_t>(kMaxNameLength)) return LowerName(text);
    // Eight characters at a time: a word with an upper-case letter changes when folded.
    size_t at = 0;
    for (; at + 8 <= length; at += 8)
    {
        uint64_t word;
        std::memcpy(&word, text + at, sizeof(word));
        if (FoldCaseWord(word) != word) return LowerName(text);
    }
    for (; at < length; ++at)
        if (text[at] >= 'A' && text[at] <= 'Z') return LowerName(text);
    return name;
}

CWorld::CWorld()
{
    for (int i = 0; i < kSlots; ++i)
        m_auHandles[i] = static_cast<uint32_t>(kSlots + i);
    ResetTable(false);
    m_nameRecords.Init();
    m_links.Init();
    m_uWorldEntity = 0;
    std::memset(m_auSupporter, 0, sizeof(m_auSupporter));
    std::memset(m_auFirstResting, 0, sizeof(m_auFirstResting));
    m_uWalkNext = 0;
    std::memset(m_aFlagCopies, 0, sizeof(m_aFlagCopies));
    std::memset(m_aFlagSets, 0, sizeof(m_aFlagSets));
}

// Only forgets the entity pointers: nothing is destroyed or freed here, so Clear removes the
// entities first. With advance set, handles from before the reset stop matching.
void CWorld::ResetTable(bool advance)
{
    std::memset(m_apEntities, 0, sizeof(m_apEntities));
    if (advance)
        for (int i = 0; i < kSlots; ++i)
            m_auHandles[i] = NextGeneration(m_auHandles[i], static_cast<uint32_t>(i));
    m_slots.reset();
}

// Accepts only a handle whose index bits name this slot, as lookups take the slot from those bits:
// slot 5 takes 3 * kSlots + 5 but not 3 * kSlots + 6. Zero is refused for slot 0 too, where the
// index bits alone would let it through.
void CWorld::SetIndexHandle(int32_t index, uint32_t handle)
{
    if (index >= 0 && index < kSlots && (handle & kIndexMask) == static_cast<uint32_t>(index) && handle)
        m_auHandles[index] = handle;
}

void CWorld::Clear()
{
    // Only the slots in use, in index order; a removal may free other slots on the way.
    for (int32_t i = NextInUse(0); i < kSlots; i = NextInUse(i + 1))
        RemoveEntity(m_auHandles[i]);
    GetEntityGrid()->Reset();
    m_hierarchy.clear();
    ResetTable(true);
    m_names.clear();
    m_nameRecords.Rebuild();
}

CEntity* CWorld::GetEntity(uint32_t handle)
{
    if (!handle) return nullptr;
    const uint32_t index = handle & kIndexMask;
    if (m_auHandles[index] != handle || !InUse(index)) return nullptr;
    return m_apEntities[index];
}

CEntity* CWorld::GetEntityByIndex(int32_t index)
{
    // A slot's handle is never 0 and always names its own index, so a slot in use holds
    // the entity its handle finds.
    return InUse(static_cast<uint32_t>(index)) ? m_apEntities[index] : nullptr;
}

bool CWorld::IsValid(uint32_t handle) const
{
    const uint32_t index = handle & kIndexMask;
    return m_auHandles[index] == handle && InUse(index);
}

uint32_t& CWorld::HandleOfIndex(uint32_t& out, int32_t index) const
{
    out = index >= 0 && index < kSlots && InUse(static_cast<uint32_t>(index)) ? m_auHandles[index] : 0u;
    return out;
}

void* CWorld::AllocateEntity(uint32_t& handleOut, uint32_t size)
{
    if (m_slots.full()) return nullptr;
    IEntityAllocator* allocator = GetEntityAllocator();
    // A zone's entities, made while it loads, are packed together: they touch fewer pages.
    void* memory = !allocator                  ? nullptr
                   : GetGame()->IsMapLoading() ? allocator->AllocPacked(size)
                                               : allocator->Alloc(size);
    if (!memory)
    {
        // The actor blocks are the scarce ones: a refused actor is worth a line.
        if (allocator && size > CEntityAllocator::kSmallSize && size <= CEntityAllocator::kLargeSize)
            ReportError("CWorld: no room for another actor: all %d actor blocks are in use\n",
                        CEntityAllocator::kLargeBlocks);
        return nullptr;
    }
    const int32_t index = m_slots.take();
    // The slot is filled with raw memory: no entity has been constructed yet, though the handle
    // already finds it. The caller must construct one there before the handle is used.
    m_apEntities[index] = static_cast<CEntity*>(memory);
    handleOut = m_auHandles[index];
    return memory;
}

void CWorld::UnlinkFromSupporter(uint32_t resting)
{
    const uint32_t index = resting & kIndexMask;
    const uint32_t supporter = m_auSupporter[index];
    m_auSupporter[index] = 0;
    if (!supporter) return;
    // link points at the place that names the current record, first the supporter's list head and
    // then each m_uNext, so unlinking the first record needs no case of its own. The step limit
    // ends the walk even if the list loops.
    uint32_t* link = &m_auFirstResting[supporter & kIndexMask];
    for (uint32_t steps = 0; *link && steps < static_cast<uint32_t>(kSlots); ++steps)
    {
        SSupportLink* record = m_links.Get(*link);
        if (!record)
        {
            *link = 0;
            return;
        }
        if (record->m_uResting == resting)
        {
            const uint32_t handle = *link;
            *link = record->m_uNext;
            m_links.Give(handle);
            return;
        }
        link = &record->m_uNext;
    }
}

// The order matters: the name is read while the entity exists, its hook and destructor run while
// the handle still finds it, and the memory goes back only after the destructor. The handle
// advances last, and copies of it held elsewhere then stop matching.
void CWorld::RemoveEntity(uint32_t handle)
{
    CEntity* entity = GetEntity(handle);
    if (!entity) return;
    const uint32_t index = handle & kIndexMask;
    RemoveNameKey(LowerName(entity->GetName()), handle);
    GetEntityGrid()->RemoveEntity(&handle);
    // Attached powerups go while the entity is still whole: their "deactivate" may read
    // it as an actor.
    entity->OnWorldRemove();
    entity->~CEntity();
    // Both the sets and the copy must be emptied: SetFlagMask writes only the differences from the
    // copy, so a leftover bit would pass to the next entity in this slot.
    for (SEntitySet& set : m_aFlagSets)
        set.Clear(static_cast<int>(index));
    m_aFlagCopies[index].Reset();

    // First the entity as one that rests on something, then as a supporter: whatever rested on it
    // is left with supporter 0, and those links return to the pool.
    UnlinkFromSupporter(handle);
    for (uint32_t link = m_auFirstResting[index], steps = 0; link && steps < static_cast<uint32_t>(kSlots);
         ++steps)
    {
        SSupportLink* record = m_links.Get(link);
        if (!record) break;
        const uint32_t next = record->m_uNext;
        m_auSupporter[record->m_uResting & kIndexMask] = 0;
        m_links.Give(link);
        link = next;
    }
    m_auFirstResting[index] = 0;

    if (IEntityAllocator* allocator = GetEntityAllocator()) allocator->Free(entity);
    m_apEntities[index] = nullptr;
    m_slots.give(static_cast<int32_t>(index));
    m_auHandles[index] = NextGeneration(m_auHandles[index], index);
}

void CWorld::SetName(const char* name, uint32_t handle)
{
    SetNameKey(LowerName(name), handle);
}

void CWorld::SetName(handle_str<3> name, uint32_t handle)
{
    SetNameKey(LowerName(name), handle);
}

void CWorld::SetNameKey(handle_str<3> key, uint32_t handle)
{
    // Most names are new: the insert is tried first, so that a new name walks the tree once.
    // A free name record is checked for before, as a new name needs one.
    if (!m_nameRecords.m_ring.full())
    {
        // The insert yields no position when the key exists or the map is full; both cases go on
        // below. The 0 stored is a placeholder until the record handle replaces it.
        const uint32_t added = m_names.insert(key, 0);
        if (added != quib::null_index)
        {
            const uint32_t fresh = m_nameRecords.Take();
            *m_nameRecords.Get(fresh) = {handle, 0};
            m_names.value(added) = static_cast<int>(fresh);
            ResolveHierarchy(key, handle);
            return;
        }
    }
    const uint32_t at = m_names.find(key);
    if (at != quib::null_index)
    {
        // Entities sharing a name form a list, newest first: after A and then B take one name, the
        // value leads to B, whose record leads to A. An entity already listed is left alone, and
        // its hierarchy is not resolved again.
        uint32_t record = static_cast<uint32_t>(m_names.value(at));
        for (int steps = 0; record && steps < kSlots; ++steps)
        {
            const SNameRecord* r = m_nameRecords.Get(record);
            if (!r) break;
            if (r->m_uEntity == handle) return;
            record = r->m_uNext;
        }
        const uint32_t fresh = m_nameRecords.Take();
        if (!fresh) return;
        *m_nameRecords.Get(fresh) = {handle, static_cast<uint32_t>(m_names.value(at))};
        m_names.value(at) = static_cast<int>(fresh);
    }
    else
    {
        const uint32_t fresh = m_nameRecords.Take();
        if (!fresh) return;
        *m_nameRecords.Get(fresh) = {handle, 0};
        // A full name map keeps the entity unnamed; its record goes back to the pool.
        if (m_names.insert(key, static_cast<int>(fresh)) == quib::null_index) m_nameRecords.Give(fresh);
    }
    ResolveHierarchy(key, handle);
}

// Works in both directions, so a recorded pair can be joined whichever of the two is named last:
// the entity attaches to its recorded parent, and recorded children that are already found by name
// attach to it.
void CWorld::ResolveHierarchy(handle_str<3> name, uint32_t handle)
{
    CEntity* entity = GetEntity(handle);
    if (!entity) return;
    const uint32_t at = m_hierarchy.find(name);
    if (at == quib::null_index) return;
    // A copy, so the names stay put even if the calls below change the map.
    const SHeirarchyInfo info = m_hierarchy.value(at);
    if (!info.m_parent.empty())
    {
        entity->SetParentName(info.m_parent);
        entity->AttachToParent(nullptr);
    }
    for (const handle_str<3>& child : info.m_aChildren)
    {
        if (child.empty()) break;
        if (CEntity* childEntity = FindEntityByName(child.c_str()))
        {
            childEntity->SetParentName(entity->GetName());
            childEntity->AttachToParent(nullptr);
        }
    }
}

void CWorld::RemoveName(const char* name, uint32_t handle)
{
    RemoveNameKey(LowerName(name), handle);
}

void CWorld::RemoveNameKey(handle_str<3> key, uint32_t handle)
{
    const uint32_t at = m_names.find(key);
    if (at == quib::null_index) return;
    // previous is 0 while the head is looked at, and then the map's value moves on to the next
    // record. With records B then A, removing B makes A the head; removing A after that erases the
    // key, so no name is left without a record.
    uint32_t previous = 0;
    uint32_t record = static_cast<uint32_t>(m_names.value(at));
    for (int steps = 0; record && steps < kSlots; ++steps)
    {
        SNameRecord* r = m_nameRecords.Get(record);
        if (!r) return;
        if (r->m_uEntity == handle)
        {
            const uint32_t next = r->m_uNext;
            if (previous)
                m_nameRecords.Get(previous)->m_uNext = next;
            else
                m_names.value(at) = static_cast<int>(next);
            m_nameRecords.Give(record);
            if (!previous && !next) m_names.erase_at(at);
            return;
        }
        previous = record;
        record = r->m_uNext;
    }
}

CEntity* CWorld::FindEntityByName(const char* name)
{
    const uint32_t at = m_names.find(LowerName(name));
    if (at == quib::null_index) return nullptr;
    const SNameRecord* r = m_nameRecords.Get(static_cast<uint32_t>(m_names.value(at)));
    return r ? GetEntity(r->m_uEntity) : nullptr;
}

bool CWorld::FindAllByName(const char* name, SEntitySet& out)
{
    const uint32_t at = m_names.find(LowerName(name));
    if (at == quib::null_index) return false;
    out.Reset();
    uint32_t record = static_cast<uint32_t>(m_names.value(at));
    for (int steps = 0; record && steps < kSlots; ++steps)
    {
        const SNameRecord* r = m_nameRecords.Get(record);
        if (!r) break;
        out.Set(static_cast<int>(r->m_uEntity & kIndexMask));
        record = r->m_uNext;
    }
    return true;
}

void CWorld::SetParent(const char* parentName, const char* childName)
{
    // One call may insert two entries, one per name, so it needs room for both: at kSlots - 2
    // entries it goes ahead and may reach kSlots, above that it records neither name.
    if (m_hierarchy.size() > kSlots - 2) return;
    const handle_str<3> parent = LowerName(parentName);
    const handle_str<3> child = LowerName(childName);
    uint32_t at = m_hierarchy.find(parent);
    if (at != quib::null_index)
    {
        SHeirarchyInfo& info = m_hierarchy.value(at);
        for (handle_str<3>& slot : info.m_aChildren)
        {
            if (slot == child) break;
            if (slot.empty())
            {
                slot = child;
                break;
            }
        }
    }
    else
    {
        SHeirarchyInfo info = {};
        info.m_aChildren[0] = child;
        m_hierarchy.insert(parent, info);
    }
    at = m_hierarchy.find(child);
    if (at != quib::null_index)
        m_hierarchy.value(at).m_parent = parent;
    else
    {
        SHeirarchyInfo info = {};
        info.m_parent = parent;
        m_hierarchy.insert(child, info);
    }
}

// Only flags that differ from the stored copy touch the sets. If word 1 goes from binary 0110 to
// 0011, changed is 0101: bit 0 is switched on and bit 2 off, which are flags 32 and 34.
void CWorld::SetFlagMask(uint32_t handle, const SEntityFlags& flags)
{
    const uint32_t index = handle & kIndexMask;
    SEntityFlags& copy = m_aFlagCopies[index];
    // The entity's bit in each flag's set: its word and mask.
    const uint32_t word = index >> 5;
    const uint32_t mask = 1u << (index & 31);
    for (int w = 0; w < 4; ++w)
    {
        const uint32_t changed = copy.m_auWords[w] ^ flags.m_auWords[w];
        for (uint32_t on = changed & flags.m_auWords[w]; on; on &= on - 1)
            m_aFlagSets[w * 32 + __builtin_ctz(on)].m_auWords[word] |= mask;
        for (uint32_t off = changed & ~flags.m_auWords[w]; off; off &= off - 1)
            m_aFlagSets[w * 32 + __builtin_ctz(off)].m_auWords[word] &= ~mask;
    }
    copy = flags;
}

const SEntitySet& CWorld::GetFlagSet(int32_t bit) const
{
    static const SEntitySet s_empty = {};
    return bit >= 0 && bit < SEntityFlags::kBits ? m_aFlagSets[bit] : s_empty;
}

const SEntityFlags& CWorld::GetEntityFlags(int32_t index) const
{
    static const SEntityFlags s_none = {};
    return index >= 0 && index < kSlots ? m_aFlagCopies[index] : s_none;
}

void CWorld::Regrid(uint32_t handle)
{
    if (CEntity* entity = GetEntity(handle)) GetEntityGrid()->FileEntity(&handle, entity->GetBounds());
}

void CWorld::SetSupportLink(int32_t, uint32_t resting, uint32_t supporter)
{
    if (!resting || !IsValid(resting)) return;
    const uint32_t index = resting & kIndexMask;
    // An unchanged supporter is left as it is. Otherwise the old link is removed before the new
    // supporter is stored, because UnlinkFromSupporter finds the old list through m_auSupporter.
    if (m_auSupporter[index] == supporter) return;
    UnlinkFromSupporter(resting);
    m_auSupporter[index] = supporter;
    if (!supporter) return;
    const uint32_t link = m_links.Take();
    if (!link) return;
    *m_links.Get(link) = {resting, m_auFirstResting[supporter & kIndexMask]};
    m_auFirstResting[supporter & kIndexMask] = link;
}

bool CWorld::GetRestingSet(int32_t, uint32_t supporter, SEntitySet& out)
{
    if (!supporter || !IsValid(supporter) || !m_auFirstResting[supporter & kIndexMask]) return false;
    out.Reset();
    uint32_t link = m_auFirstResting[supporter & kIndexMask];
    for (int steps = 0; link && steps < kSlots; ++steps)
    {
        const SSupportLink* record = m_links.Get(link);
        if (!record) break;
        out.Set(static_cast<int>(record->m_uResting & kIndexMask));
        link = record->m_uNext;
    }
    return true;
}

uint32_t& CWorld::GetSupport(uint32_t& out, int32_t, uint32_t handle)
{
    return out = handle && IsValid(handle) ? m_auSupporter[handle & kIndexMask] : 0u;
}

// The walk position is a single member of the world, so one walk runs at a time: starting another,
// even for a different supporter, replaces it.
uint32_t& CWorld::FirstResting(uint32_t& out, int32_t relation, uint32_t supporter)
{
    out = 0;
    m_uWalkNext = 0;
    if (!supporter || !IsValid(supporter)) return out;
    m_uWalkNext = m_auFirstResting[supporter & kIndexMask];
    return NextResting(out, relation);
}

uint32_t& CWorld::NextResting(uint32_t& out, int32_t)
{
    // Position 0 and a link given back meanwhile both yield no record, which ends the walk. The
    // position moves on before returning, so the caller may unlink the entity it was just given.
    const SSupportLink* record = m_links.Get(m_uWalkNext);
    if (!record)
    {
        m_uWalkNext = 0;
        return out = 0;
    }
    m_uWalkNext = record->m_uNext;
    return out = record->m_uResting;
}

namespace
{
// The one world, by its own class: the lookups below call it directly, not through IWorld.
CWorld& TheWorld()
{
    static CWorld s_world;
    return s_world;
}
} // namespace

IWorld* GetWorld()
{
    return &TheWorld();
}

CEntity* GetEntity(uint32_t handle)
{
    return TheWorld().GetEntity(handle);
}

bool IsEntityHandleValid(uint32_t handle)
{
    return GetWorld()->IsValid(handle);
}

uint32_t HandleOfIndex(int32_t index)
{
    // The member function returns a reference to this local; returning by value copies it out
    // before the local goes.
    uint32_t out = 0;
    return GetWorld()->HandleOfIndex(out, index);
}
