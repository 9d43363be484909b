// The HUD, font manager and procedural text pool accessors.
#include "ui/hud/FontMgr.h"
#include "ui/hud/Hud.h"
#include "ui/hud/ProcText.h"

#include "core/Report.h"
#include "core/files/FileMgr.h"

namespace
{
int g_procTextResets = 0;
} // namespace

bool CFontMgr::LoadFonts()
{
    // The font table itself is read with the HUD; until then only its presence is checked.
    const char* name = "ui/fonts/fonts_pc_hd.xmlb";
    m_bLoaded = GetFileMgr().FileExists(name);
    if (!m_bLoaded) ReportError("CFontMgr::LoadFonts(): \"%s\" not found\n", name);
    return m_bLoaded;
}

CHud& GetHud()
{
    static CHud s_hud;
    return s_hud;
}

CFontMgr& GetFontMgr()
{
    static CFontMgr s_fonts;
    return s_fonts;
}

void ResetProcTextPool()
{
    ++g_procTextResets;
}
int GetProcTextPoolResetCount()
{
    return g_procTextResets;
}
