// Automatic point spending.
#include "characters/AutoSpend.h"

#include "core/Report.h"
#include "core/files/FileMgr.h"

bool CAutoSpend::Load()
{
    m_bLoaded = GetFileMgr().FileExists("data/autospend.xmlb");
    return m_bLoaded;
}

CAutoSpend& GetAutoSpend()
{
    static CAutoSpend s_autoSpend;
    return s_autoSpend;
}
