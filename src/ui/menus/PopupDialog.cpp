// The popup dialog's layers and text.
#include "ui/menus/PopupDialog.h"

#include <cstring>

#include "core/Command.h"
#include "core/Text.h"

void CPopupDialog::Release()
{
    m_uOpenLayers = 0;
    m_bInitialised = false;
}

void CPopupDialog::Begin(int32_t layer)
{
    SetLayer(layer);
    m_szText[0] = 0;
    m_bCanCancel = true;
    m_bFlag7 = false;
    m_bAutoHide = true;
    m_iOptions = 0;
    m_szScriptOk[0] = 0;
    m_szScriptCancel[0] = 0;
}

void CPopupDialog::AddOption(const char* text, const char* command, const char*, bool hide, bool, bool)
{
    if (m_iOptions >= kOptions) return;
    strcpy_Safe(m_aszOptionText[m_iOptions], text ? text : "", int(sizeof(m_aszOptionText[0])));
    strcpy_Safe(m_aszOptionCommand[m_iOptions], command ? command : "", kCommandSize);
    m_abOptionHides[m_iOptions] = hide;
    ++m_iOptions;
}

void CPopupDialog::SetScriptOk(const char* line)
{
    strcpy_Safe(m_szScriptOk, line ? line : "", kCommandSize);
}

void CPopupDialog::SetScriptCancel(const char* line)
{
    strcpy_Safe(m_szScriptCancel, line ? line : "", kCommandSize);
}

namespace
{
// Script lines of the form "name(1,2)" run as the command line "name 1 2".
void RunScriptLine(const char* line)
{
    char command[CPopupDialog::kCommandSize];
    int32_t n = 0;
    for (const char* c = line; *c && n < CPopupDialog::kCommandSize - 1; ++c)
        command[n++] = (*c == '(' || *c == ',' || *c == ')') ? ' ' : *c;
    command[n] = 0;
    if (command[0]) GetCommand().Execute(command);
}
} // namespace

bool CPopupDialog::Choose(int32_t i)
{
    if (i < 0 || i >= m_iOptions || !IsOpen()) return false;
    char line[kCommandSize];
    strcpy_Safe(line, m_aszOptionCommand[i], kCommandSize);
    Close(kTopLayer);
    RunScriptLine(line);
    return true;
}

bool CPopupDialog::ChooseCommand(const char* command)
{
    for (int32_t i = 0; command && i < m_iOptions; ++i)
        if (std::strcmp(m_aszOptionCommand[i], command) == 0) return Choose(i);
    return false;
}

bool CPopupDialog::Cancel()
{
    if (!m_bCanCancel || !IsOpen()) return false;
    char line[kCommandSize];
    strcpy_Safe(line, m_szScriptCancel, kCommandSize);
    Close(kTopLayer);
    RunScriptLine(line);
    return true;
}

void CPopupDialog::SetLayer(int32_t layer)
{
    if (layer >= 0 && layer < kLayers) m_iLayer = layer;
}

void CPopupDialog::SetText(const char* text)
{
    strcpy_Safe(m_szText, text ? text : "", int(sizeof(m_szText)));
}

void CPopupDialog::Show()
{
    m_uOpenLayers |= 1u << m_iLayer;
}

void CPopupDialog::ShowTimed(const char* text, float, int32_t, bool)
{
    SetText(text);
    Show();
}

void CPopupDialog::Close(int32_t layer)
{
    if (layer == kTopLayer)
    {
        for (int32_t i = kLayers - 1; i >= 0; --i)
            if (m_uOpenLayers & (1u << i))
            {
                m_uOpenLayers &= ~(1u << i);
                return;
            }
        return;
    }
    if (layer >= 0 && layer < kLayers) m_uOpenLayers &= ~(1u << layer);
}

bool CPopupDialog::IsLayerOpen(int32_t layer) const
{
    return layer >= 0 && layer < kLayers && (m_uOpenLayers & (1u << layer)) != 0;
}

CPopupDialog& GetPopupDialog()
{
    static CPopupDialog s_popup;
    return s_popup;
}

void DestroyPopupDialog() {}
