// Package loading by category. Reading the package lists themselves comes later; a
// list is counted as loaded when its file is present.
#include "core/precache/PrecacheMgr.h"

#include <cstdio>

#include "core/Report.h"
#include "core/files/FileMgr.h"

bool CPrecacheMgr::LoadPackage(const char* name, int32_t category)
{
    if (!name || category < 0 || category >= kCategories) return false;
    char path[160];
    int written = snprintf(path, sizeof(path), "packages/%s.pkgb", name);
    if (written < 0 || size_t(written) >= sizeof(path))
    {
        ReportError("CPrecacheMgr::LoadPackage(): name too long\n");
        return false;
    }
    if (!GetFileMgr().FileExists(path))
    {
        ReportError("CPrecacheMgr::LoadPackage(): \"%s\" not found\n", path);
        return false;
    }
    ++m_aiLoaded[category];
    return true;
}

void CPrecacheMgr::UnloadCategory(int32_t category, bool)
{
    if (category >= 0 && category < kCategories) m_aiLoaded[category] = 0;
}

int32_t CPrecacheMgr::GetLoadedCount(int32_t category) const
{
    return category >= 0 && category < kCategories ? m_aiLoaded[category] : 0;
}

CPrecacheMgr& GetPrecacheMgr()
{
    static CPrecacheMgr s_precache;
    return s_precache;
}
