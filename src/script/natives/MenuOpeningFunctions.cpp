// Script functions that open menu screens from interactive objects (codex, trivia, the
// review gallery, the training room, shop and stash) and the image viewer's unlocks.
#include <cstring>

#include "actors/Actor.h"
#include "core/Command.h"
#include "core/data/Strings.h"
#include "game/review/ReviewPaths.h"
#include "input/Input.h"
#include "online/session/NetPlayManager.h"
#include "script/natives/NativeConventions.h"
#include "script/natives/NativeTables.h"
#include "ui/hud/Hud.h"
#include "ui/menus/MenuMgr.h"

namespace
{
// No menu is pending and the HUD allows play input.
bool CanOpenMenu()
{
    return GetMenuMgr().IsPlayInputAllowed();
}

// Outside an online game, the player whose hero ran the object drives the menu: the
// menus' owner and the primary controller become that player's.
void TakeMenuOwner()
{
    if (GetNetPlayManager().HasState(2u)) return;
    const CVariable* binding = GetScriptSystem()->GetBinding(1);
    const int32_t id = binding ? binding->AsInt() : 0;
    CActor* actor = id > 0 ? GetActor(uint32_t(id)) : nullptr;
    if (!actor || actor->IsAiControlled()) return;
    const int32_t slot = actor->GetPlayerIndex();
    if (slot < 0 || slot > 3) return;
    GetMenuMgr().SetMenuController(slot);
    GetInput().SetPrimaryController(slot);
}

void OpenWithOwner(const char* line)
{
    if (!CanOpenMenu()) return;
    TakeMenuOwner();
    GetCommand().Execute(line);
}

CVariable* CodexMenuFn(SScriptArgs* args)
{
    if (!CanOpenMenu()) return nullptr;
    GetMenuMgr().SetCodexFilter(GetScriptArgInt(args, 0));
    GetCommand().Execute("openmenu codex");
    return nullptr;
}
// Trivia opens at once, like the other screens.
CVariable* TriviaMenuFn(SScriptArgs*)
{
    OpenWithOwner("openmenu trivia");
    return nullptr;
}
CVariable* ReviewMenuFn(SScriptArgs*)
{
    OpenWithOwner("openmenu review");
    return nullptr;
}
CVariable* ReviewLoadScreensFn(SScriptArgs*)
{
    OpenWithOwner("set reviewmode 0;openmenu review");
    return nullptr;
}
CVariable* ReviewCinematicsFn(SScriptArgs*)
{
    OpenWithOwner("set reviewmode 1;openmenu review");
    return nullptr;
}
CVariable* ReviewComicsFn(SScriptArgs*)
{
    OpenWithOwner("set reviewmode 2;openmenu review");
    return nullptr;
}
CVariable* ReviewConceptFn(SScriptArgs*)
{
    OpenWithOwner("set reviewmode 3;openmenu review");
    return nullptr;
}
CVariable* SparhallMenuFn(SScriptArgs*)
{
    OpenWithOwner("set sparhallmode 0;openmenu sparhall");
    return nullptr;
}
CVariable* ShopMenuFn(SScriptArgs*)
{
    OpenWithOwner("openmenu shop");
    return nullptr;
}
CVariable* StashMenuFn(SScriptArgs*)
{
    OpenWithOwner("openmenu stash");
    return nullptr;
}

// A concept picture (the name holds "concept") or a comic page ("comic") unlocked in the
// review gallery and announced.
CVariable* ImageViewerFn(SScriptArgs* args)
{
    const char* name = GetScriptArgText(args, 0);
    if (!name[0] || !CanOpenMenu()) return nullptr;
    int32_t type = -1;
    uint16_t text = 0;
    if (strstr(name, "concept"))
        type = 3, text = 153;
    else if (strstr(name, "comic"))
        type = 2, text = 154;
    if (type < 0) return nullptr;
    GetReviewPaths().UnlockByName(type, name);
    const char* shown = GetStrings().Get(text);
    static const float kColour[4] = {0.8f, 0.8f, 0.8f, 1.0f};
    GetHud().ShowUniqueMessage(shown ? shown : "", 1.0f, 3.0f, kColour, 0);
    return nullptr;
}
CVariable* PersonalItemFn(SScriptArgs*)
{
    return nullptr;
}

const TFunctionLookup kRows[] = {
    {CodexMenuFn, "codexMenu", "n", "i"},
    {TriviaMenuFn, "triviaMenu", "n", ""},
    {ReviewMenuFn, "reviewMenu", "n", ""},
    {ReviewLoadScreensFn, "reviewLoadScreens", "n", ""},
    {ReviewCinematicsFn, "reviewCinematics", "n", ""},
    {ReviewComicsFn, "reviewComics", "n", ""},
    {ReviewConceptFn, "reviewConcept", "n", ""},
    {SparhallMenuFn, "sparhallMenu", "n", ""},
    {ShopMenuFn, "shopMenu", "n", "s"},
    {StashMenuFn, "stashMenu", "n", ""},
    {ImageViewerFn, "imageViewer", "n", "s"},
    {PersonalItemFn, "personalItem", "n", "s"},
};
} // namespace

SNativeTable GetMenuOpeningNatives()
{
    return {kRows, int32_t(sizeof(kRows) / sizeof(kRows[0]))};
}
