// The font manager: the font table loaded at start-up by the display's height.
#pragma once
#include <cstdint>

class CFontMgr
{
  public:
    // Loads the font table "ui/fonts/fonts_pc_hd.xmlb"; false (reported) when it is missing.
    bool LoadFonts();
    bool IsLoaded() const { return m_bLoaded; }
    // The default font: fills its texture and returns true, or false while no font table
    // is loaded. The font table's own textures come with the HUD; until then it is 0.
    bool GetDefaultFont(uint32_t& texture) const
    {
        if (!m_bLoaded) return false;
        texture = 0;
        return true;
    }

  private:
    bool m_bLoaded = false;
};

CFontMgr& GetFontMgr();
