// Start-up loads of the character data: automatic point spending and character info.
#include "characters/AutoSpend.h"
#include "characters/CharInfoSystem.h"
#include "characters/TalentSystem.h"

#include "core/Report.h"
#include "core/files/FileMgr.h"

namespace
{
// Only asks whether the file is there and reports a missing one under the name of the calling
// function; nothing is opened or parsed here.
bool CheckDataFile(const char* function, const char* name)
{
    if (GetFileMgr().FileExists(name)) return true;
    ReportError("%s: \"%s\" not found\n", function, name);
    return false;
}
} // namespace

bool CAutoSpend::Load()
{
    // The flag is written on each call, so a second Load() after the file has gone turns it back
    // to false.
    m_bLoaded = CheckDataFile("CAutoSpend::Load()", "data/autospend.xmlb");
    return m_bLoaded;
}

bool CCharInfoSystem::Load()
{
    m_bLoaded = CheckDataFile("CCharInfoSystem::Load()", "data/charinfo.xmlb");
    return m_bLoaded;
}

CAutoSpend& GetAutoSpend()
{
    static CAutoSpend s_autoSpend;
    return s_autoSpend;
}

CCharInfoSystem& GetCharInfoSystem()
{
    static CCharInfoSystem s_charInfo;
    return s_charInfo;
}

