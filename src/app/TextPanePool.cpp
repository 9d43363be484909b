// The text pane pool: ten slots whose handles carry a generation that advances each time
// a slot is freed.
#include "app/TextPanePool.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "render/Model.h"
#include "render/ModelComponents.h"
#include "render/ModelProcGeometry.h"
#include "ui/hud/FontMgr.h"
#include "ui/hud/ProcRect.h"

namespace
{
// One generator per pool slot; a pane takes a free one and gives it back when destroyed.
CProcText g_aPaneTexts[10];
bool g_abPaneTextUsed[10] = {};

CProcText& TakePaneText()
{
    for (int32_t i = 0; i < 10; ++i)
        if (!g_abPaneTextUsed[i])
        {
            g_abPaneTextUsed[i] = true;
            return g_aPaneTexts[i];
        }
    static CProcText s_spare; // not reached: there are as many generators as slots
    return s_spare;
}

void GiveBackPaneText(CProcText& text)
{
    text.Clear();
    text.SetFont(CProcText::kNoFont);
    for (int32_t i = 0; i < 10; ++i)
        if (&g_aPaneTexts[i] == &text) g_abPaneTextUsed[i] = false;
}
} // namespace

CTextPane::CTextPane(uint32_t x, uint32_t y, uint32_t width, uint32_t height)
    : m_uX(x), m_uY(y), m_uWidth(width), m_uHeight(height), m_text(TakePaneText())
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
    // The model's generators are replaced by this pane's, drawn with font 0's texture.
    const bool hasFont = GetFontMgr().GetFontCount() > 0;
    SetProcModelGenerator(m_pTextModel, &m_text, hasFont ? GetFontMgr().GetTexture(0) : 0);
    m_pTextModel->SetBounds({-1000.0f, 0.0f, -1000.0f}, {1000.0f, 0.0f, 1000.0f});
    Gap::Math::igMatrix44f transform;
    transform.makeIdentity(); // scale 1
    transform.setTranslation({0.0f, -800.0f, 0.0f});
    if (IModelTransform* place = m_pTextModel->GetTransform()) place->SetMatrix(transform);
    if (hasFont) m_text.SetFont(0);
}

CTextPane::~CTextPane()
{
    if (m_pBackgroundModel) ReleaseModel(m_pBackgroundModel);
    if (m_pTextModel)
    {
        ClearProcModelGenerators(m_pTextModel);
        ReleaseModel(m_pTextModel);
    }
    GiveBackPaneText(m_text);
}

void AppendTextPaneLine(CTextPane* pane, const char* text, uint32_t flags)
{
    if (!pane || !text || !pane->m_bEnabled) return;
    char line[CTextPane::kLineChars + 1];
    snprintf(line, sizeof(line), "%s", text);
    const int32_t font = pane->m_text.GetFont();
    // Wrapped to the pane's width; the height is that of the lines the text became.
    const float height = GetFontMgr().LayoutText(float(pane->m_uWidth), line, font < 0 ? 0 : font, true, 1.0f);
    // The pane's text keeps every line, each ended by a line break (cut when full).
    char joined[CTextPane::kTextChars + 1];
    const int32_t kept = pane->m_sText.length();
    memcpy(joined, pane->m_sText.c_str(), size_t(kept));
    int32_t at = kept;
    for (const char* c = line; *c && at < CTextPane::kTextChars; ++c)
        joined[at++] = *c;
    if (at < CTextPane::kTextChars) joined[at++] = '\n';
    joined[at] = 0;
    pane->m_sText.assign(joined);
    // The line is queued below those before it; the pane's top is its y.
    const int32_t y = int32_t(float(pane->m_uY) - pane->m_fTextHeight - height);
    pane->m_text.AddText(int32_t(pane->m_uX), y, int32_t(pane->m_uWidth), int32_t(height), 1.0f, flags,
                         PackColor(pane->m_afColour), line, -1, 0, -1);
    ++pane->m_uLineCount;
    pane->m_fTextHeight += height;
}

void SetTextPaneFont(CTextPane* pane, int32_t font)
{
    if (!pane) return;
    pane->m_text.SetFont(font);
    if (pane->m_pTextModel) SetProcModelTexture(pane->m_pTextModel, GetFontMgr().GetTexture(font));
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
