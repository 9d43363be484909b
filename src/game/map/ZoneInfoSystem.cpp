// The zone table: reading "data/zoneinfo.xmlb" into fixed records, the name index and
// the build-membership rules the zone loader and zone links use.
#include "game/map/ZoneInfoSystem.h"

#include <cstdlib>
#include <cstring>

#include "core/ConfigSystem.h"
#include "core/Report.h"
#include "core/Text.h"
#include "core/data/XmlbDocument.h"

namespace
{
// Turns the zone document into a fixed array of records with a map from zone name to array
// position beside it. Load sets the current build id and passes the document to LoadDocument,
// which resets the table and appends one record per "zone" element. Name lookups go through
// FindZone, where 0 means both the default record and an unknown name. The two hooks are shared by
// all instances, and the extraction hook must be set before a load to be called during it.
CZoneInfoSystem::CurrentZoneNameFn s_currentZoneName = nullptr;
CZoneInfoSystem::ExtractionFn s_extraction = nullptr;

bool EqualNoCase(const char* a, const char* b)
{
    return xmlb::CompareNames(a ? a : "", b ? b : "") == 0;
}

bool IsTrue(const char* value)
{
    return EqualNoCase(value, "true");
}

// Leading decimal digits with an optional sign, 0 when none; kept in its low byte.
uint8_t ParseByte(const char* value)
{
    // Values outside a byte wrap: "300" gives 44 and "-1" gives 255.
    return uint8_t(std::strtol(value ? value : "", nullptr, 10) & 0xFF);
}

// A resource path: '\' becomes '/'.
handle_str<0> PathHandle(const char* value)
{
    char path[256];
    strcpy_Safe(path, value ? value : "", int32_t(sizeof(path)));
    for (char* c = path; *c; ++c)
        if (*c == '\\') *c = '/';
    return handle_str<0>(path);
}

void SetFlag(uint8_t& flags, uint8_t bit, const char* value)
{
    // Any value but "true" clears the bit, so "1" and "yes" count as off.
    if (IsTrue(value))
        flags = uint8_t(flags | bit);
    else
        flags = uint8_t(flags & ~bit);
}
} // namespace

int32_t ParseBuildName(const char* name)
{
    if (EqualNoCase(name, "e3")) return 4;
    if (EqualNoCase(name, "demo") || EqualNoCase(name, "demo1")) return 1;
    if (EqualNoCase(name, "demo2")) return 2;
    if (EqualNoCase(name, "demo3")) return 3;
    // Unknown names share id 0 with an unset build, so an unknown token in a zone's list matches
    // when the current build is 0.
    return 0;
}

int CZoneInfo::Reset()
{
    m_name = m_loading = m_saveName = m_build = m_objectiveFile = m_objectiveCategory = m_texture = {};
    m_uState = 2;
    m_uAct = 1;
    // Clears the four named flags (1, 2, 4 and 8) and keeps the upper four bits.
    m_uFlags = uint8_t(m_uFlags & 0xF0);
    return 0;
}

void CZoneInfo::ParseKey(const char* key, const char* value)
{
    if (!key) return;
    if (!value) value = "";
    // Only the name and the loading path get their backslashes turned; the other strings are
    // stored as written. Unknown keys fall through without effect.
    if (EqualNoCase(key, "name"))
        m_name = PathHandle(value);
    else if (EqualNoCase(key, "state"))
        m_uState = ParseByte(value);
    else if (EqualNoCase(key, "loading"))
        m_loading = PathHandle(value);
    else if (EqualNoCase(key, "savename"))
        m_saveName.Assign(value);
    else if (EqualNoCase(key, "act"))
        m_uAct = ParseByte(value);
    else if (EqualNoCase(key, "towncenter"))
        SetFlag(m_uFlags, kFlagTownCenter, value);
    else if (EqualNoCase(key, "extraction"))
        SetFlag(m_uFlags, kFlagExtraction, value);
    else if (EqualNoCase(key, "start_game"))
        SetFlag(m_uFlags, kFlagStartGame, value);
    else if (EqualNoCase(key, "build"))
        m_build.Assign(value);
    else if (EqualNoCase(key, "objectivefile"))
        m_objectiveFile.Assign(value);
    else if (EqualNoCase(key, "objective_category"))
        m_objectiveCategory.Assign(value);
    else if (EqualNoCase(key, "notips"))
        SetFlag(m_uFlags, kFlagNoTips, value);
    else if (EqualNoCase(key, "texture"))
        m_texture.Assign(value);
}

bool CZoneInfo::IsInBuild(int32_t build) const
{
    // Goes through the table because a build of -1 stands for the current build, which only the
    // table knows.
    return GetZoneInfoSystem().ParseZoneList(m_build.c_str(), build);
}

void CZoneInfoSystem::Reset()
{
    m_index.clear();
    for (CZoneInfo& zone : m_aZones)
        zone = CZoneInfo();
    // Record 0 is taken by the default record under the empty name, so zones from the document
    // start at 1. The current build id is deliberately untouched here: Load sets it before
    // LoadDocument resets again.
    m_iCount = 1;
    m_index.insert(handle_str<0>(), uint8_t(0));
    m_bLoaded = false;
}

bool CZoneInfoSystem::Load()
{
    Reset();
    char build[64];
    GetBuildConfigSystem().GetString("BUILD", "build", build, int(sizeof(build)), "");
    m_iCurrentBuild = ParseBuildName(build);

    XmlbDocument document;
    if (!document.Load("data/zoneinfo.xmlb", true, 4, false))
    {
        ReportError("CZoneInfoSystem::Load(): \"data/zoneinfo.xmlb\" cannot be read\n");
        return false;
    }
    return LoadDocument(document);
}

bool CZoneInfoSystem::LoadDocument(const XmlbDocument& document)
{
    Reset();
    const XmlbNode* root = document.GetRootNode();
    if (document.IsEmpty() || !root)
    {
        // A document with content but no root counts as loaded, holding just the default record;
        // an empty one does not.
        m_bLoaded = !document.IsEmpty();
        return m_bLoaded;
    }
    for (const XmlbNode* element = root->FindNextChild("zone", nullptr); element;
         element = root->FindNextChild("zone", element))
    {
        // Zones fill records 1 to 95; further elements are dropped without a report and the load
        // still succeeds. The bound also keeps the index within a uint8_t.
        if (m_iCount >= kMaxZones) break;
        CZoneInfo zone;
        const XmlbAttribute* attributes = element->GetAttributes();
        for (uint32_t i = 0; i < element->GetAttributeCount(); ++i)
            zone.ParseKey(attributes[i].m_pszName, attributes[i].m_pszValue);
        const uint8_t at = uint8_t(m_iCount);
        // The table is not marked loaded yet, so GetZone gives null for any index inside the hook,
        // which has to work from the element and index it receives.
        if (zone.IsExtraction() && s_extraction) s_extraction(element, at);
        m_aZones[at] = zone;
        ++m_iCount;
        m_index.insert(zone.GetName(), at);
    }
    m_bLoaded = true;
    return true;
}

uint8_t CZoneInfoSystem::FindZone(const char* name) const
{
    if (!name) return 0;
    // Walks all entries because the match ignores case. The two walks below use strcmp instead, so
    // their names must match the stored spelling exactly.
    for (uint32_t at = m_index.begin(); at != quib::null_index; at = m_index.next(at))
        if (EqualNoCase(m_index.key(at).c_str(), name)) return m_index.value(at);
    return 0;
}

int32_t CZoneInfoSystem::GetZoneFlagIndex(const char* name) const
{
    int32_t counter = -1;
    if (!name) return -1;
    for (uint32_t at = m_index.begin(); at != quib::null_index; at = m_index.next(at))
    {
        const uint8_t index = m_index.value(at);
        // Counts before the name test, so a flagged zone includes itself. With town A, plain B and
        // extraction C in index order, A gives 0, B also 0 and C 1.
        if (index < m_iCount && (m_aZones[index].IsTownCenter() || m_aZones[index].IsExtraction())) ++counter;
        if (std::strcmp(m_index.key(at).c_str(), name) == 0) return counter;
    }
    return -1;
}

const char* CZoneInfoSystem::GetNextZoneInBuild(const char* name) const
{
    if (!name) return nullptr;
    bool passed = false;
    for (uint32_t at = m_index.begin(); at != quib::null_index; at = m_index.next(at))
    {
        const char* text = m_index.key(at).c_str();
        // Tested before the match below, so the search starts after the named zone. It follows
        // index order, not document order, and does not wrap: the last zone or an unknown name
        // gives null.
        if (passed && IsZoneInBuild(text)) return text;
        if (std::strcmp(text, name) == 0) passed = true;
    }
    return nullptr;
}

const CZoneInfo* CZoneInfoSystem::GetCurrentZone() const
{
    const char* name = s_currentZoneName ? s_currentZoneName() : nullptr;
    const CZoneInfo* zone = GetZone(FindZone(name));
    // Before a load even record 0 fails GetZone's check; the fallback keeps the result from ever
    // being null.
    return zone ? zone : &m_aZones[0];
}

bool CZoneInfoSystem::ParseZoneList(const char* list, int32_t build) const
{
    // An empty list belongs to no build, not even build 0.
    if (!list || !list[0]) return false;
    if (build == -1) build = m_iCurrentBuild;
    char buffer[256];
    SafeStrNCopy(buffer, list, int32_t(sizeof(buffer)));
    char* rest = buffer;
    while (*rest)
    {
        rest += std::strspn(rest, " \t,");
        if (!*rest) break;
        const size_t length = std::strcspn(rest, " \t,");
        const char end = rest[length];
        // Ends the token in place, in the local copy. For "demo2, e3" and build 4, "demo2" gives
        // 2, then the comma and space are skipped and "e3" gives 4, a match.
        rest[length] = 0;
        const int32_t id = ParseBuildName(rest);
        if (id == build) return true;
        // Steps over the separator that was overwritten, but stays on the terminator after the
        // last token so the loop ends inside the buffer.
        rest += length + (end ? 1 : 0);
    }
    return false;
}

bool CZoneInfoSystem::IsZoneInBuild(const char* name) const
{
    const uint8_t index = FindZone(name);
    // A name the table lacks passes as in the build, while a listed zone with an empty build list
    // does not.
    if (index == 0 || index >= kMaxZones) return true;
    const CZoneInfo* zone = GetZone(index);
    return zone ? ParseZoneList(zone->GetBuild().c_str(), -1) : true;
}

void CZoneInfoSystem::SetCurrentZoneNameFn(CurrentZoneNameFn fn)
{
    s_currentZoneName = fn;
}

void CZoneInfoSystem::SetExtractionFn(ExtractionFn fn)
{
    s_extraction = fn;
}

CZoneInfoSystem& GetZoneInfoSystem()
{
    static CZoneInfoSystem s_zoneInfo;
    return s_zoneInfo;
}
