// The font manager: the font table loaded at start-up by the display's height.
#pragma once

class CFontMgr
{
  public:
    // Loads the font table "ui/fonts/fonts_pc_hd.xmlb"; false (reported) when it is missing.
    bool LoadFonts();
    bool IsLoaded() const { return m_bLoaded; }

  private:
    bool m_bLoaded = false;
};

CFontMgr& GetFontMgr();
