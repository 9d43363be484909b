// The item base's input and state operations that the lists build on, and the menu's
// per-frame input: a navigation step moves the focus along the item links (a list keeps
// it and steps its rows), the menu actions go to the focused item.
#include "core/Command.h"
#include "ui/menus/Menu.h"
#include "ui/menus/MenuItem.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/PopupDialog.h"

void CMenuItem::HandleActions(uint32_t actions)
{
    // TODO(ui/menus): menu-ok (bit 20) and menu-cancel (bit 21) go to the owner menu's
    // CMenu::OnAccept and CMenu::OnCancel, and a menu-ok or menu-cancel item takes the
    // menu's accept result or CMenu::CloseSelf.
    if (!IsEnabled()) return;
    if (!CMenuMgr::HasAcceptAction(actions)) return;
    const int32_t result = Activate();
    if (result == 3)
        GetMenuMgr().PlayUISound(6);
    else if (result == 2)
        GetMenuMgr().PlayUISound(5);
    else if (result == 1)
        GetMenuMgr().PlayUISound(7);
}

bool CMenuItem::HandleMouse(uint32_t)
{
    return false;
}

CMenuItem* CMenuItem::Step(const SNavStep& direction)
{
    if (direction.m_iDx > 0 && m_rightCmd.value())
        GetCommand().Queue(m_rightCmd.c_str());
    else if (direction.m_iDx < 0 && m_leftCmd.value())
        GetCommand().Queue(m_leftCmd.c_str());
    return FindNext(direction.m_iDx, direction.m_iDy);
}

bool CMenuItem::SaveState(SMenuHistoryRecord&)
{
    return true;
}

bool CMenuItem::RestoreState(const SMenuHistoryRecord&)
{
    return true;
}

void CMenu::HandleInput()
{
    // TODO(ui/menus): the online popup guard, the mode chains, the mouse focus and the
    // button-help line of the menu's full input handling.
    // An open popup dialog takes the input itself.
    if (GetPopupDialog().IsOpen()) return;
    CMenuMgr& menus = GetMenuMgr();
    const uint32_t actions = menus.PollMenuActions(0, -1);
    SNavStep step;
    menus.GetMenuNavigation(step, nullptr, -1);
    CMenuItem* focus = m_pFocus;
    if ((step.m_iDx != 0 || step.m_iDy != 0) && focus && focus->IsEnabled())
    {
        CMenuItem* target = focus->Step(step);
        if (target && target != focus && target->IsEnabled())
        {
            SetFocusItem(target);
            menus.PlayUISound(0);
        }
    }
    if (CMenuItem* item = m_pFocus)
        if (!item->HandleMouse(0)) item->HandleActions(actions);
}
