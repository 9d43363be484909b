// The item base's state operations that the lists build on (what a return-stack record
// keeps of an item).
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

bool CMenuItem::SaveState(SMenuHistoryRecord&)
{
    return true;
}

bool CMenuItem::RestoreState(const SMenuHistoryRecord&)
{
    return true;
}
