// The image viewer ("IMAGE_VIEWER_MENU", menu "image_viewer"): the menu manager's view
// image with its caption; for a gallery image, MENU_PREV and MENU_NEXT page through the
// gallery's unlocked images of the same kind. The MENU root's "canclose" (false: no input
// closes it) and "anyinput" (any action closes it) choose how it ends.
#pragma once
#include <cstdint>

#include "ui/menus/Menu.h"

class CMenuImageViewer final : public CMenu
{
  public:
    static constexpr uint8_t kCanClose = 1u << 0;
    static constexpr uint8_t kAnyInput = 1u << 1;

    bool Load(const XmlbNode* root) override;
    void OnClose() override;
    // MENU_OK does nothing while the viewer cannot close.
    int32_t GetAcceptResult() override;
    int32_t CloseSelf(int32_t how) override;
    void UpdateVisuals() override;
    void HandleInput() override;

    uint8_t GetFlags() const { return m_uFlags; }

  private:
    uint8_t m_uFlags = kCanClose;
};

CMenu* CreateMenuImageViewer(CMenuStore& store);
