// Dialog definition files: "dialogs/NAME.xmlb" entries that fill and show the popup
// dialog, put their text on the HUD, or give the HUD's question-mark hint its text.
#include "ui/menus/DialogFile.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "core/Text.h"
#include "core/data/Strings.h"
#include "ui/hud/FontMgr.h"
#include "ui/hud/Hud.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/PopupDialog.h"

namespace
{
// A boolean attribute: true when its value begins with "tr"; missing or empty gives the default.
bool ReadBool(const XmlbNode* node, const char* name, bool fallback)
{
    // The test is case-sensitive and reads two characters at most: "true" gives true, while
    // "True", "1" and a lone "t" give false, not the default.
    const char* value = node->FindAttribute(name);
    if (!value || !value[0]) return fallback;
    return value[0] == 't' && value[1] == 'r';
}

// A missing attribute comes back as an empty string, so callers may test the first character
// without a null check.
const char* ReadText(const XmlbNode* node, const char* name)
{
    const char* value = node->FindAttribute(name);
    return value ? value : "";
}

// 0 the entry is for another platform or filtered out, else the platform test's answer
// (1 generic, 2 this platform named).
int32_t EntryMatch(const XmlbNode* entry, const char* filter)
{
    // Platform is tested first because its answer is also the result: the caller needs to tell 1
    // from 2, and the filter can only turn either of them into 0.
    const int32_t platform = GetStrings().IsForThisPlatform(ReadText(entry, "platform"), false);
    if (platform == 0) return 0;
    const char* own = ReadText(entry, "filter");
    // An entry is filtered out only when both sides name a filter and the two differ, ignoring
    // case. An entry without a filter suits any caller, and a caller without one takes entries of
    // any filter. The huge count makes this in effect a whole-string comparison.
    if (filter && filter[0] && own[0] && StrNCmpNoCase(filter, own, 1 << 20) != 0) return 0;
    return platform;
}
} // namespace

bool BuildDialogFilePath(const char* name, char (&path)[kDialogPathSize])
{
    // "Shop.xmlb" becomes "shop" and then "dialogs/shop.xmlb"; "Dialogs/Shop" becomes
    // "dialogs/shop" and gets just the extension, since the folder is already there.
    if (!name || !name[0]) return false;
    char lower[kDialogPathSize];
    int32_t n = 0;
    // The name up to its first "." (the reader adds the extension).
    for (const char* c = name; *c && *c != '.'; ++c)
    {
        // One place is kept for the terminator, so the cut name holds at most 127 characters.
        if (n >= kDialogPathSize - 1) return false;
        // tolower is undefined for negative values, which a plain char above 127 can have, hence
        // the cast.
        lower[n++] = char(std::tolower(static_cast<unsigned char>(*c)));
    }
    lower[n] = 0;
    // A name that starts with a dot, such as ".xmlb", has nothing left after the cut.
    if (n == 0) return false;
    const bool hasFolder = std::strncmp(lower, "dialogs", 7) == 0;
    const int32_t written = hasFolder ? FormatToStringBuffer(path, kDialogPathSize, "%s.xmlb", lower)
                                      : FormatToStringBuffer(path, kDialogPathSize, "dialogs/%s.xmlb", lower);
    // A path that does not fit is refused rather than cut into another file's name.
    return written > 0 && written < kDialogPathSize;
}

const XmlbNode* OpenDialogFile(XmlbDocument& document, const char* name, int32_t cachePool)
{
    char path[kDialogPathSize];
    if (!BuildDialogFilePath(name, path)) return nullptr;
    const bool loaded = cachePool < 0 ? document.Load(path, false, 4, false)
                                      : document.Load(path, true, uint32_t(cachePool), true);
    if (!loaded) return nullptr;
    // A "dialog_def" root settles the answer even if it has no "dialog" child; the second root
    // name is tried only when the first is absent.
    if (const XmlbNode* root = document.GetRoot("dialog_def")) return root->FindChild("dialog");
    return document.GetRoot("dialog");
}

const XmlbNode* NextDialogEntry(const XmlbNode* entry)
{
    return entry ? entry->FindNextSibling("dialog") : nullptr;
}

void CPopupDialog::LoadDialog(const char* name, int32_t cachePool, int32_t controller, const char* filter)
{
    // The entries are nodes of this document, so it has to outlive the whole walk below.
    XmlbDocument document;
    const XmlbNode* entry = OpenDialogFile(document, name, cachePool);
    // Leaving before Begin means that a missing file does not touch the dialog's current state.
    if (!entry) return;
    Begin(0);
    for (; entry; entry = NextDialogEntry(entry))
    {
        const int32_t match = EntryMatch(entry, filter);
        if (match == 0) continue;
        const char* text = ReadText(entry, "text");
        // One entry goes to one place on the HUD: "hud_big" wins over "hud_subtitle", which wins
        // over plain "hud".
        const bool big = ReadBool(entry, "hud_big", false);
        const bool subtitle = ReadBool(entry, "hud_subtitle", false);
        if (big || subtitle || ReadBool(entry, "hud", false))
        {
            IHud& hud = GetHud();
            if (big)
                hud.AddMessage(text, 10.0f, GetMenuMgr().GetColor(0, 1.0f, 1.0f), 3);
            else if (subtitle)
                hud.ShowSubtitle(text, -1.0f);
            else
                // A plain HUD entry: the wrapped HUD message.
                hud.AddMessage(text, 10.0f, GetMenuMgr().GetColor(0, 1.0f, 1.0f), 4);
            // A HUD entry ends the load: later entries are not read, and neither SetController nor
            // Show runs, so no popup is shown for it.
            return;
        }
        SetText(text);
        SetCanCancel(ReadBool(entry, "cancancel", true));
        SetAutoHide(ReadBool(entry, "autohide", true));
        SetHideHud(ReadBool(entry, "hidehud", false));
        const char* debounce = entry->FindAttribute("debounce");
        // A missing or empty value passes -1; text that does not start with a number passes 0, as
        // atof gives.
        SetDebounce(debounce && debounce[0] ? float(std::atof(debounce)) : -1.0f);
        SetScriptOk(ReadText(entry, "scriptok"));
        SetScriptCancel(ReadText(entry, "scriptcancel"));
        SetScriptOther(ReadText(entry, "scriptother"));
        static const char* const s_help[3] = {"help1", "help2", "help3"};
        for (int32_t i = 0; i < 3; ++i)
        {
            const char* hint = ReadText(entry, s_help[i]);
            // An empty hint is not passed on, so an entry without this attribute does not blank a
            // hint that an earlier matching entry set.
            if (hint[0]) SetHelpText(i, hint);
        }
        for (const XmlbNode* option = entry->FindChild("option"); option;
             option = option->FindNextSibling("option"))
        {
            // Options have a platform test of their own, but no filter.
            if (GetStrings().IsForThisPlatform(ReadText(option, "platform"), false) == 0) continue;
            // The last argument is the reverse of "enabled", so an option without that attribute
            // passes false there.
            AddOption(ReadText(option, "text"), ReadText(option, "script"), ReadText(option, "altscript"),
                      ReadBool(option, "autohide", true), ReadBool(option, "hidehud", false),
                      !ReadBool(option, "enabled", true));
        }
        // A generic entry (1) lets the walk go on, so a later matching entry can set the fields
        // again; an entry that names this platform (2) is final.
        if (match == 2) break;
    }
    SetController(controller);
    Show();
}

void CPopupDialog::LoadDialogText(const char* name, int32_t, const char* filter)
{
    // Unlike LoadDialog, this takes the first matching entry and stops, even if a later one names
    // the platform. It leaves the dialog itself alone and ignores the second parameter.
    XmlbDocument document;
    for (const XmlbNode* entry = OpenDialogFile(document, name, 12); entry; entry = NextDialogEntry(entry))
    {
        if (EntryMatch(entry, filter) == 0) continue;
        char expanded[512];
        GetFontMgr().ExpandTokens(ReadText(entry, "text"), expanded, int32_t(sizeof(expanded)));
        GetHud().SetQuestionMarker(expanded);
        return;
    }
}
