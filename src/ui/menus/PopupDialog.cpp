// The popup dialog's layers and text.
#include "ui/menus/PopupDialog.h"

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
