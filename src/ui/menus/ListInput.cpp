// The item base's input and state operations that the lists build on, and the menu's
// per-frame input: a navigation step moves the focus along the item links (a list keeps
// it and steps its rows), the menu actions go to the focused item.
#include <cstdio>
#include <cstdlib>

#include "core/Command.h"
#include "core/Text.h"
#include "core/UIHandler.h"
#include "ui/menus/Menu.h"
#include "ui/menus/MenuItem.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/MenuSparhall.h"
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

// ---------------------------------------------------------------------------------------
// The variable and delay commands that the lists' rightcmd and leftcmd lines and the
// training room's lines use.

namespace
{
// "set" VAR VALUE: the getter tells the variable's type; the value is given in that type.
void SetCommand(const char** cursor)
{
    CCommand& command = GetCommand();
    char name[128];
    const char* var = command.NextToken(cursor);
    strcpy_Safe(name, var ? var : "", int32_t(sizeof(name)));
    const char* token = command.NextToken(cursor);
    char value[128];
    strcpy_Safe(value, token ? token : "", int32_t(sizeof(value)));
    if (!GetUIHandler().GetSetter(name)) return;
    static SUIVarValue s_value;
    s_value = SUIVarValue();
    GetUIHandler().Get(name, s_value);
    if (!value[0]) return;
    if (s_value.m_uFlags & (SUIVarValue::kFloat | SUIVarValue::kPercentage))
    {
        s_value.m_fValue = std::strtof(value, nullptr);
        s_value.m_uFlags |= SUIVarValue::kFloat;
    }
    else if (s_value.m_uFlags & SUIVarValue::kInteger)
    {
        s_value.m_iValue = int32_t(std::strtol(value, nullptr, 10));
        s_value.m_uFlags |= SUIVarValue::kInteger;
    }
    else
    {
        s_value.m_text = value;
        s_value.m_uFlags |= SUIVarValue::kText;
    }
    GetUIHandler().Set(name, kUIVarSet, s_value);
}

void StepVariable(const char** cursor, uint32_t operation)
{
    char name[128];
    const char* var = GetCommand().NextToken(cursor);
    strcpy_Safe(name, var ? var : "", int32_t(sizeof(name)));
    if (!GetUIHandler().GetSetter(name)) return;
    static SUIVarValue s_value;
    s_value = SUIVarValue();
    GetUIHandler().Set(name, operation, s_value);
}
void SetIncrementCommand(const char** cursor)
{
    StepVariable(cursor, kUIVarStepUp);
}
void SetDecrementCommand(const char** cursor)
{
    StepVariable(cursor, kUIVarStepDown);
}

// "delayedcommand" COUNT COMMAND: each command update lowers the count; the update that
// runs the line with count 1 queues COMMAND.
void DelayedCommand(const char** cursor)
{
    CCommand& command = GetCommand();
    const char* count = command.NextToken(cursor);
    const int32_t n = count ? int32_t(std::strtol(count, nullptr, 10)) : 0;
    const char* rest = command.RestOfLine(cursor);
    while (rest && (*rest == ' ' || *rest == '\t'))
        ++rest;
    char line[512];
    strcpy_Safe(line, rest ? rest : "", int32_t(sizeof(line)));
    if (!line[0]) return;
    if (n - 1 > 0)
    {
        char deferred[560];
        std::snprintf(deferred, sizeof(deferred), "delayedcommand %d %s", int(n - 1), line);
        command.Defer(deferred);
    }
    else
        command.Queue(line);
}
} // namespace

void RegisterListCommands()
{
    CCommand& command = GetCommand();
    command.Register("set", SetCommand);
    command.Register("setincrement", SetIncrementCommand);
    command.Register("setdecrement", SetDecrementCommand);
    command.Register("delayedcommand", DelayedCommand);
    RegisterSparhallCommands();
}
