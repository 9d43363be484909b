// The text pane pool: ten slots whose handles carry a generation that advances each time
// a slot is freed.
#include "app/TextPanePool.h"

#include <new>

CTextPane::CTextPane(uint32_t x, uint32_t y, uint32_t width, uint32_t height)
    : m_uX(x), m_uY(y), m_uWidth(width), m_uHeight(height)
{
}

CTextPaneMgr& GetTextPaneMgr()
{
    static CTextPaneMgr s_mgr;
    return s_mgr;
}

CTextPane* AllocTextPane(CTextPane*& outPane, uint32_t x, uint32_t y, uint32_t width, uint32_t height)
{
    void* slot = GetTextPaneMgr().Take();
    outPane = slot ? new (slot) CTextPane(x, y, width, height) : nullptr;
    return outPane;
}

void FreeTextPane(CTextPane*& holder)
{
    GetTextPaneMgr().Release(holder);
}
