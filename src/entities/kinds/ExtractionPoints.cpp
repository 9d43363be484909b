// The extraction points: registration from the zone list, unlocking by zone name, the
// questions the recall and the menus ask, and the unlocked mask of the save game.
#include "entities/kinds/ExtractionPoints.h"

#include <strings.h>

#include <new>

#include "core/Memory.h"
#include "core/Shutdown.h"
#include "core/data/XmlbDocument.h"
#include "game/map/ZoneInfoSystem.h"
#include "game/session/SaveStream.h"

namespace
{
// Points store just a zone index, so each text, act or town-centre question looks its zone up here
// at the moment it is asked. The null for an index the table rejects is what the getters test
// before falling back to their defaults.
const CZoneInfo* ZoneOf(uint8_t index)
{
    CZoneInfoSystem& zones = GetZoneInfoSystem();
    return zones.IsValidZone(index) ? zones.GetZone(index) : nullptr;
}

// Two nulls do not match, so a null search name never finds a point whose zone is missing, and an
// absent attribute never equals a value.
bool SameName(const char* a, const char* b)
{
    return a && b && strcasecmp(a, b) == 0;
}

CExtractionPointSystem* g_pSystem = nullptr;
// Tells which storage holds the system: both kinds need the destructor run, but the static
// fallback block must not reach MemFree.
bool g_bOnHeap = false;

// Clearing the pointer makes a second call harmless and lets a later GetExtractionPointSystem
// build a fresh system.
void FreeExtractionPointSystem()
{
    if (!g_pSystem) return;
    g_pSystem->~CExtractionPointSystem();
    if (g_bOnHeap) MemFree(g_pSystem);
    g_pSystem = nullptr;
}

// The zone list hands every extraction zone to the points while it is read.
void RegisterExtractionZone(const XmlbNode* element, uint8_t index)
{
    GetExtractionPointSystem().AddPoint(element, index);
}

// The bool exists for its initializer, which installs the hook during static initialization. The
// hook has to be in place before the zone list is read, or no extraction zone would reach the
// points.
const bool g_bZoneListHooked = (CZoneInfoSystem::SetExtractionFn(&RegisterExtractionZone), true);
} // namespace

// ---------------------------------------------------------------------------------------
// The point

void CExtractionPoint::Reset()
{
    m_uZoneIndex = 0;
    m_uFlags = 0;
}

const char* CExtractionPoint::GetSaveName() const
{
    const CZoneInfo* zone = ZoneOf(m_uZoneIndex);
    return zone ? zone->GetSaveName().c_str() : nullptr;
}

const char* CExtractionPoint::GetDescription() const
{
    // The zone table keeps no description text for its zones, so a point has none.
    return "";
}

const char* CExtractionPoint::GetName() const
{
    const CZoneInfo* zone = ZoneOf(m_uZoneIndex);
    return zone ? zone->GetName().c_str() : nullptr;
}

const char* CExtractionPoint::GetTexture() const
{
    const CZoneInfo* zone = ZoneOf(m_uZoneIndex);
    return zone ? zone->GetTexture().c_str() : nullptr;
}

bool CExtractionPoint::IsTownCenter() const
{
    const CZoneInfo* zone = ZoneOf(m_uZoneIndex);
    return zone && zone->IsTownCenter();
}

int32_t CExtractionPoint::GetAct() const
{
    const CZoneInfo* zone = ZoneOf(m_uZoneIndex);
    return zone ? zone->GetAct() : 1;
}

void CExtractionPoint::SetUnlocked(bool unlocked)
{
    m_uFlags = uint8_t(unlocked ? (m_uFlags | kFlagUnlocked) : (m_uFlags & ~kFlagUnlocked));
}

// ---------------------------------------------------------------------------------------
// The system

void CExtractionPointSystem::LockAll()
{
    for (int32_t i = 0; i < m_iCount; ++i)
        m_aPoints[i].SetUnlocked(false);
}

// n counts from zero among the points of that act, in registration order. With acts 1, 2, 2,
// FindByAct(2, 1) passes index 1 while n drops to 0 and returns index 2. A negative n finds
// nothing.
IExtractionPoint* CExtractionPointSystem::FindByAct(int32_t act, int32_t n)
{
    for (int32_t i = 0; i < m_iCount; ++i)
    {
        if (m_aPoints[i].GetAct() != act) continue;
        if (n-- == 0) return &m_aPoints[i];
    }
    return nullptr;
}

const CExtractionPoint* CExtractionPointSystem::FindByName(const char* name) const
{
    for (int32_t i = 0; i < m_iCount; ++i)
        if (SameName(m_aPoints[i].GetName(), name)) return &m_aPoints[i];
    return nullptr;
}

bool CExtractionPointSystem::Activate(const char* name)
{
    const CExtractionPoint* point = FindByName(name);
    if (!point) return false;
    // The pointer difference turns the const result into an index, which reaches the writable
    // element.
    m_aPoints[point - m_aPoints].SetUnlocked(true);
    return true;
}

// Locked points are skipped before the names are compared, so a locked point does not hide a later
// unlocked one of the same name.
bool CExtractionPointSystem::IsUnlockedByName(const char* name) const
{
    for (int32_t i = 0; i < m_iCount; ++i)
        if (m_aPoints[i].IsUnlocked() && SameName(m_aPoints[i].GetName(), name)) return true;
    return false;
}

const char* CExtractionPointSystem::GetTownCenterName(int32_t act) const
{
    for (int32_t i = 0; i < m_iCount; ++i)
        if (m_aPoints[i].GetAct() == act && m_aPoints[i].IsTownCenter()) return m_aPoints[i].GetName();
    return nullptr;
}

// Bit i stands for the i-th registered point, so points 0 and 2 unlocked give 5. A saved mask
// therefore fits only the same registration order.
uint32_t CExtractionPointSystem::GetUnlockedMask() const
{
    uint32_t mask = 0;
    for (int32_t i = 0; i < m_iCount; ++i)
        if (m_aPoints[i].IsUnlocked()) mask |= 1u << i;
    return mask;
}

// Overwrites every registered point: a clear bit locks. Bits beyond the count are dropped, so the
// zones must be registered before a mask is applied.
void CExtractionPointSystem::SetUnlockedMask(uint32_t mask)
{
    for (int32_t i = 0; i < m_iCount; ++i)
        m_aPoints[i].SetUnlocked(((mask >> i) & 1u) != 0);
}

bool CExtractionPointSystem::WriteSaveBlock(CSaveGameStream& stream) const
{
    const uint32_t mask = GetUnlockedMask();
    // Shifting the bytes out keeps the block independent of the machine's byte order: mask 0x105
    // is written as 05 01 00 00.
    const uint8_t bytes[kSaveBlockBytes] = {uint8_t(mask), uint8_t(mask >> 8), uint8_t(mask >> 16),
                                            uint8_t(mask >> 24)};
    return stream.WriteBytes(bytes, kSaveBlockBytes);
}

void CExtractionPointSystem::ReadSaveBlock(CSaveGameStream& stream)
{
    uint8_t bytes[kSaveBlockBytes] = {};
    // Zeroed again because a failed read may already have stored some bytes, which would unlock
    // points.
    if (!stream.ReadBytes(bytes, kSaveBlockBytes)) bytes[0] = bytes[1] = bytes[2] = bytes[3] = 0;
    SetUnlockedMask(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                    uint32_t(bytes[3]) << 24);
}

IExtractionPoint* CExtractionPointSystem::AddPoint(const XmlbNode* zone, uint8_t zoneIndex)
{
    if (!zone) return nullptr;
    const char* extraction = zone->FindAttribute("extraction");
    if (!SameName(extraction, "true")) return nullptr;
    // A zone list read again registers its zones once.
    for (int32_t i = 0; i < m_iCount; ++i)
        if (m_aPoints[i].GetZoneIndex() == zoneIndex) return &m_aPoints[i];
    // Tested after the search for a known zone, so a full table still answers for zones it already
    // holds.
    if (m_iCount >= kMaxPoints) return nullptr;
    CExtractionPoint& point = m_aPoints[m_iCount++];
    point.Reset();
    point.SetZoneIndex(zoneIndex);
    return &point;
}

CExtractionPointSystem& GetExtractionPointSystem()
{
    if (!g_pSystem)
    {
        void* block = MemAllocZeroed(uint32_t(sizeof(CExtractionPointSystem)));
        // The system has to exist: without heap memory a static block holds it.
        alignas(CExtractionPointSystem) static unsigned char s_fallback[sizeof(CExtractionPointSystem)];
        g_bOnHeap = block != nullptr;
        g_pSystem = new (block ? block : s_fallback) CExtractionPointSystem();
        RegisterShutdownCallback(&FreeExtractionPointSystem);
    }
    return *g_pSystem;
}
