// The zone table. Its records are read with the zone map; until then the file's
// presence is checked.
#include "game/map/ZoneInfoSystem.h"

#include "core/Report.h"
#include "core/files/FileMgr.h"

bool CZoneInfoSystem::Load()
{
    const char* name = "data/zoneinfo.xmlb";
    m_bLoaded = GetFileMgr().FileExists(name);
    if (!m_bLoaded) ReportError("CZoneInfoSystem::Load(): \"%s\" not found\n", name);
    return m_bLoaded;
}

CZoneInfoSystem& GetZoneInfoSystem()
{
    static CZoneInfoSystem s_zoneInfo;
    return s_zoneInfo;
}
