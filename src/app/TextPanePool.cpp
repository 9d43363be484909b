// The text pane pool: ten slots whose handles carry a generation that advances each time
// a slot is freed.
#include "app/TextPanePool.h"

#include <new>

#include "render/Model.h"
#include "ui/hud/FontMgr.h"

CTextPane::CTextPane(uint32_t x, uint32_t y, uint32_t width, uint32_t height)
    : m_uX(x), m_uY(y), m_uWidth(width), m_uHeight(height)
{
    MakeTextModel();
}

// A model that a clear of the models (a zone load) took away is made again.
IModel* CTextPane::GetTextModel()
{
    if (!m_pTextModel) MakeTextModel();
    return m_pTextModel;
}

void CTextPane::MakeTextModel()
{
    CreateModel(m_pTextModel, GetProceduralModelPolicy());
    if (!m_pTextModel) return;
    uint32_t fontTexture = 0;
    const bool hasFont = GetFontMgr().GetDefaultFont(fontTexture);
    // The model's generators are replaced by this pane's, drawn with the font's texture.
    SetModelProcGeometry(m_pTextModel, &m_text, fontTexture);
    m_pTextModel->SetBounds({-1000.0f, 0.0f, -1000.0f}, {1000.0f, 0.0f, 1000.0f});
    Gap::Math::igMatrix44f transform;
    transform.makeIdentity(); // scale 1
    transform.setTranslation({0.0f, -800.0f, 0.0f});
    m_pTextModel->SetMatrix(transform);
    if (hasFont) m_text.SetFont(0);
}

CTextPane::~CTextPane()
{
    if (m_pBackgroundModel) ReleaseModel(m_pBackgroundModel);
    if (m_pTextModel)
    {
        ClearModelProcGeometry(m_pTextModel);
        ReleaseModel(m_pTextModel);
    }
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
