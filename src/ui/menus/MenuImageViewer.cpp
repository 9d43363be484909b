// The image viewer: its close rules, the caption and the paging through gallery images.
#include "ui/menus/MenuImageViewer.h"

#include <cstdio>
#include <strings.h>

#include "core/data/XmlbDocument.h"
#include "game/review/ReviewPaths.h"
#include "online/NetMenuManager.h"
#include "ui/hud/FontMgr.h"
#include "ui/menus/MenuMgr.h"

namespace
{
// These bits carry action numbers 21 to 23; the navigation table in MenuInput.cpp uses the same 22
// for a step right and 23 for a step left.
constexpr uint32_t kBack = 1u << 21;
constexpr uint32_t kNext = 1u << 22;
constexpr uint32_t kPrev = 1u << 23;
// Stick and direction actions never close the viewer.
constexpr uint32_t kDirections =
    (1u << 0) | (1u << 1) | (1u << 2) | (1u << 3) | (1u << 11) | (1u << 14) | (1u << 15) | (1u << 16) | (1u << 17);

// A missing root or attribute leaves the bit as it was, so the kCanClose default stands. A value
// that is present but not "true" in any letter case, such as "1", clears the bit.
void ReadSwitch(const XmlbNode* root, const char* name, uint8_t bit, uint8_t& flags)
{
    const char* value = root ? root->FindAttribute(name) : nullptr;
    if (!value) return;
    flags = strcasecmp(value, "true") == 0 ? uint8_t(flags | bit) : uint8_t(flags & ~bit);
}
} // namespace

bool CMenuImageViewer::Load(const XmlbNode* root)
{
    const bool loaded = CMenu::Load(root);
    ReadSwitch(root, "canclose", kCanClose, m_uFlags);
    ReadSwitch(root, "anyinput", kAnyInput, m_uFlags);
    // A negative value is the same test that stops HandleInput from paging, so descriptions 2 and
    // 3 are blanked when there is nothing to page through.
    if (GetMenuMgr().GetViewImageFlags() < 0)
    {
        SetDescText(2, "");
        SetDescText(3, "");
        UpdateDescriptions();
    }
    return loaded;
}

void CMenuImageViewer::OnClose()
{
    CMenu::OnClose();
    GetMenuMgr().SetScreenSeenFlag(true);
}

int32_t CMenuImageViewer::GetAcceptResult()
{
    return (m_uFlags & kCanClose) ? CMenu::GetAcceptResult() : 1;
}

int32_t CMenuImageViewer::CloseSelf(int32_t how)
{
    return (m_uFlags & kCanClose) ? CMenu::CloseSelf(how) : 1;
}

void CMenuImageViewer::UpdateVisuals()
{
    CMenu::UpdateVisuals();
    CMenuMgr& menus = GetMenuMgr();
    float rect[4] = {};
    char caption[512];
    // This call has to come before the layout and the drawing, because it also fills rect.
    // Captions longer than 511 characters are cut.
    std::snprintf(caption, sizeof(caption), "%s", menus.GetViewImageCaption(rect));
    if (!caption[0]) return;
    GetFontMgr().LayoutText(rect[2], caption, 0, true, 1.0f);
    const float* colour = menus.GetColor(0, 1.0f, 1.0f);
    const float rgba[4] = {colour[0], colour[1], colour[2], colour[3]};
    menus.GetTextLayer()->DrawText(0, int32_t(rect[0]), int32_t(rect[1]), int32_t(rect[2]), int32_t(rect[3]), 1.0f,
                                   0u, rgba, caption);
}

void CMenuImageViewer::HandleInput()
{
    CMenuMgr& menus = GetMenuMgr();
    // Tested before kCanClose, so with the network menus active a back press closes even a viewer
    // whose "canclose" is false.
    if (GetNetMenuManager().IsActive() && (menus.GetMenuButtons(false) & kBack))
    {
        menus.PlayUISound(5);
        menus.CloseMenu(GetName(), "");
        return;
    }
    if (!(m_uFlags & kCanClose)) return;
    const uint32_t actions = menus.PollMenuActions(1, -1);
    // Paging sits under kAnyInput too; without that flag all actions go to the base class below.
    if ((m_uFlags & kAnyInput) && actions)
    {
        const int32_t kind = menus.GetViewImageFlags();
        CReviewPaths& gallery = GetReviewPaths();
        bool stepped = false;
        // When both are pressed in one frame, previous wins.
        if ((actions & kPrev) && kind >= 0)
        {
            menus.PlayUISound(0);
            stepped = gallery.OpenPrevious(kind);
        }
        else if ((actions & kNext) && kind >= 0)
        {
            menus.PlayUISound(0);
            stepped = gallery.OpenNext(kind);
        }
        else if (actions & ~(kDirections | kPrev | kNext))
        {
            menus.PlayUISound(5);
            menus.CloseMenu(GetName(), "");
            return;
        }
        // The background is replaced only after a successful step; at a failed one the sound has
        // played but the image stays.
        if (stepped) menus.SetBackgroundImage(menus.GetViewImage(), 14);
    }
    CMenu::HandleInput();
}

CMenu* CreateMenuImageViewer(CMenuStore& store)
{
    return store.Create<CMenuImageViewer>();
}
