// The general user-interface commands: menus ("closemenu", "menuchangemode", ...), the UI
// variables ("set", "setlist", ...), dialogs of a lost connection, the options prompts,
// "delayedcommand", and the commands that hand a fixed script call or line on.
#include "ui/menus/team/MenuTeam.h"
#include "ui/menus/UICommandHandlers.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "core/Command.h"
#include "core/Report.h"
#include "core/Text.h"
#include "core/UIHandler.h"
#include "core/data/Strings.h"
#include "core/files/FileMgr.h"
#include "game/options/Options.h"
#include "game/save/SaveLoad.h"
#include "input/Input.h"
#include "online/session/NetLobbyMgr.h"
#include "online/session/NetPlayManager.h"
#include "online/session/SessionProperties.h"
#include "script/ScriptSystem.h"
#include "simulator/Simulator.h"
#include "ui/hud/Hud.h"
#include "ui/menus/Menu.h"
#include "ui/menus/MenuItem.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/MenuOptions.h"
#include "ui/menus/PopupDialog.h"

namespace uicmd
{
namespace
{
// Copies the next token into the buffer (cut to its size); the empty text when none.
void Token(const char** cursor, char* out, int32_t size)
{
    // NextToken may return null at the end of a line; the copy then gets "", so callers detect a
    // missing argument by testing the first character and need no null check.
    const char* token = GetCommand().NextToken(cursor);
    strcpy_Safe(out, token ? token : "", size);
}

// Null, empty and non-numeric text all give 0, and "12abc" gives 12, so a caller cannot tell a
// missing number from a typed zero.
int32_t NumberOf(const char* text)
{
    return text && text[0] ? int32_t(std::strtol(text, nullptr, 10)) : 0;
}

// The live menu's mode named by a token: a token of digits only is an index, the empty
// token index 0, anything else a mode name; -1 for a name the menu does not have.
int32_t ModeOf(const CMenu& menu, const char* token)
{
    if (!token[0]) return 0;
    // A sign is not a digit: "2" becomes index 2, while "-1" is looked up as a mode name.
    bool digits = true;
    // The cast is needed because isdigit is undefined for the negative values a plain char can
    // hold.
    for (const char* p = token; *p; ++p)
        digits = digits && std::isdigit(static_cast<unsigned char>(*p));
    return digits ? NumberOf(token) : menu.FindMode(token);
}
} // namespace

// Takes the rest of one command as a single argument, blanks inside it included. From "  openmenu
// options ; next" it copies "openmenu options" and leaves the cursor on the semicolon, so the
// caller's parser can go on from there. The buffer must hold at least one character, since the
// terminator is written before anything is checked.
void TakeCommandText(const char** cursor, char* out, int32_t size)
{
    out[0] = 0;
    if (!cursor || !*cursor) return;
    const char* from = *cursor;
    while (*from == ' ' || *from == '\t')
        ++from;
    const char* end = from;
    while (*end && *end != ';' && *end != '\n' && *end != '\r')
        ++end;
    // Trailing blanks belong to no argument.
    const char* last = end;
    while (last > from && (last[-1] == ' ' || last[-1] == '\t'))
        --last;
    const size_t length = size_t(last - from);
    // One place is kept for the terminator: a 512-byte buffer takes at most 511 characters. The
    // cursor still moves to the end of the whole text, so a cut tail is not read as another
    // command.
    const size_t keep = length < size_t(size - 1) ? length : size_t(size - 1);
    std::memcpy(out, from, keep);
    out[keep] = 0;
    *cursor = end;
}

// Callers test a line here before queueing it and drop one that is too long, because a cut command
// could do something other than what was written. The comparison is strict since the terminator
// takes one of the kLineSize places.
bool FitsCommandLine(const char* line, const char* what)
{
    if (std::strlen(line) < size_t(CCommand::kLineSize)) return true;
    ReportError("%s: the line \"%.60s...\" does not fit the %d characters of a command line; not run\n", what,
                line, CCommand::kLineSize - 1);
    return false;
}

void CloseMenuCommand(const char** cursor)
{
    // The remaining text gets a buffer of a full command line, while the menu name is cut at 63
    // characters.
    char name[64], rest[CCommand::kLineSize];
    Token(cursor, name, int32_t(sizeof(name)));
    TakeCommandText(cursor, rest, int32_t(sizeof(rest)));
    GetMenuMgr().CloseMenu(name, rest);
}

void CloseAllMenusCommand(const char**)
{
    GetMenuMgr().CloseAllMenus();
}

void SetViewImageCommand(const char** cursor)
{
    char image[64];
    Token(cursor, image, int32_t(sizeof(image)));
    // An empty name skips the path check on purpose and is still handed to SetViewImage; any other
    // name must pass the check first, as it comes straight from command text.
    if (image[0] && !IsSafeGamePath(image))
    {
        ReportError("setviewimage: \"%s\" is not a path inside the data folder; no image is shown\n", image);
        return;
    }
    const float rect[4] = {0.0f, 0.0f, 512.0f, 384.0f};
    GetMenuMgr().SetViewImage(image, nullptr, rect);
}

void SetNextMovieCommand(const char** cursor)
{
    char name[64];
    Token(cursor, name, int32_t(sizeof(name)));
    GetMenuMgr().SetNextMovie(name);
    // The second movie is emptied each time, so a name set there earlier does not stay paired with
    // the new first movie.
    GetMenuMgr().SetNextMovie2("");
}

void OptionsCommand(const char**)
{
    GetCommand().Queue("openmenu options");
}

void SaveOptionsCommand(const char**)
{
    COptions& options = GetOptions();
    // Unchanged options need neither applying nor a prompt. With changes, they are applied before
    // the player is asked, so the answer decides only which script runs next: saveloadProcess(2)
    // or popOptions(0).
    if (options.IsChanged())
    {
        options.ApplyAll();
        CPopupDialog& popup = GetPopupDialog();
        popup.Begin(1);
        popup.SetText(GetStrings().Get(10000));
        popup.AddOption(GetStrings().Get(2026), "saveloadProcess(2)", "", true, false, false);
        popup.AddOption(GetStrings().Get(2027), "popOptions(0)", "", true, false, false);
        popup.SetCanCancel(false);
        popup.Show();
    }
    // The close request is made whether or not anything changed, and does not wait for the
    // prompt's answer.
    if (CMenuOptions* screen = GetLiveOptionsScreen()) screen->RequestClose();
}

void OpenCharactersMenuCommand(const char**)
{
    GetMenuMgr().OpenCharactersMenu();
}

// The variable, not the typed text, decides how the value is read. The current record is fetched
// first for its type flags, the text is converted to match, and the same record goes to the
// setter. Thus "0.5" is stored as 0.5 in a float variable, but as 0 in an integer one, because the
// whole-number parse stops at the point.
void SetCommand(const char** cursor)
{
    char name[128], value[128];
    Token(cursor, name, int32_t(sizeof(name)));
    Token(cursor, value, int32_t(sizeof(value)));
    CUIHandler& handler = GetUIHandler();
    if (!handler.GetSetter(name)) return;
    SUIVarValue record;
    // Without a value the command only runs the variable's getter; nothing is written.
    if (!value[0])
    {
        handler.Get(name, record);
        return;
    }
    handler.Get(name, record);
    // Percentages take the float path, and this test comes before the integer one, so a record
    // carrying both kinds of flag is treated as a float.
    if (record.m_uFlags & (SUIVarValue::kFloat | SUIVarValue::kPercentage))
    {
        record.m_fValue = float(std::strtod(value, nullptr));
        record.m_uFlags |= SUIVarValue::kFloat;
    }
    else if (record.m_uFlags & SUIVarValue::kInteger)
    {
        record.m_iValue = NumberOf(value);
        record.m_uFlags |= SUIVarValue::kInteger;
    }
    else
    {
        record.m_text = value;
        record.m_uFlags |= SUIVarValue::kText;
    }
    handler.Set(name, kUIVarSet, record);
}

void SetFromMousePosCommand(const char** cursor)
{
    char name[128], itemName[128];
    Token(cursor, name, int32_t(sizeof(name)));
    Token(cursor, itemName, int32_t(sizeof(itemName)));
    // Both arguments were read before this first early return, so the cursor stands behind them
    // even when the command does nothing.
    if (!GetInput().IsMouseAssigned()) return;
    CMenu* menu = GetMenuMgr().GetLiveMenu();
    CMenuItem* item = menu ? menu->FindItem(itemName) : nullptr;
    float x = 0.0f, y = 0.0f;
    if (!item || !GetMenuMgr().GetMousePosition(x, y) || !item->HitTest(x, y)) return;
    // A zero width would divide by zero in the next step.
    if (item->m_iWidth == 0) return;
    // The variable receives the mouse's place across the item as a fraction: with the item at x
    // 100 and 200 wide, a mouse at 150 gives 0.25.
    const float fraction = (x - float(item->m_iX)) / float(item->m_iWidth);
    CUIHandler& handler = GetUIHandler();
    if (!handler.GetSetter(name)) return;
    SUIVarValue record;
    // Reading the record first keeps its other flags; only the float value is replaced and the
    // float flag added.
    handler.Get(name, record);
    record.m_fValue = fraction;
    record.m_uFlags |= SUIVarValue::kFloat;
    handler.Set(name, kUIVarSet, record);
}

void SetIncrementCommand(const char** cursor)
{
    char name[128];
    Token(cursor, name, int32_t(sizeof(name)));
    if (!GetUIHandler().GetSetter(name)) return;
    SUIVarValue record;
    // The record is left empty: the step operation alone tells the setter what to do, and the size
    // of the step is the setter's business. SetDecrementCommand works the same way with the
    // opposite operation.
    GetUIHandler().Set(name, kUIVarStepUp, record);
}

void SetDecrementCommand(const char** cursor)
{
    char name[128];
    Token(cursor, name, int32_t(sizeof(name)));
    if (!GetUIHandler().GetSetter(name)) return;
    SUIVarValue record;
    GetUIHandler().Set(name, kUIVarStepDown, record);
}

void SetListCommand(const char**)
{
    quib::vector_vs<quib::string_vs<64>, 80> names;
    GetUIHandler().ListNames(names);
    // Heap sort without regard to case.
    auto less = [&](int a, int b) { return strcasecmp(names[a].c_str(), names[b].c_str()) < 0; };
    // Restores the heap below one root: the root trades places with its larger child until neither
    // child is larger. The children of index i are 2i+1 and 2i+2, and entries from end onwards are
    // not touched.
    auto sift = [&](int root, int end)
    {
        while (2 * root + 1 < end)
        {
            int child = 2 * root + 1;
            if (child + 1 < end && less(child, child + 1)) ++child;
            if (!less(root, child)) return;
            quib::string_vs<64> swap = names[root];
            names[root] = names[child];
            names[child] = swap;
            root = child;
        }
    };
    const int count = int(names.size());
    // Building starts at the last entry that has a child: with 5 names that is index 1, then 0.
    // With no name or one name, start is -1 and neither sorting loop runs.
    for (int start = count / 2 - 1; start >= 0; --start)
        sift(start, count);
    // The largest remaining name moves to the end and the heap shrinks by one, which leaves the
    // names in ascending order.
    for (int end = count - 1; end > 0; --end)
    {
        quib::string_vs<64> swap = names[0];
        names[0] = names[end];
        names[end] = swap;
        sift(0, end);
    }
    for (int i = 0; i < count; ++i)
    {
        SUIVarValue record;
        GetUIHandler().Get(names[i].c_str(), record);
    }
}

void SaveGameCommand(const char**)
{
    // The script function tells its jobs apart by number: 4 here, 3 in LoadGameCommand and 2 from
    // the options prompt.
    GetPythonGameInterface().RunScript("saveloadProcess(4)", false);
}

void LoadGameCommand(const char**)
{
    GetPythonGameInterface().RunScript("saveloadProcess(3)", false);
}

void MenuChangeModeCommand(const char** cursor)
{
    char token[64];
    Token(cursor, token, int32_t(sizeof(token)));
    CMenu* menu = GetMenuMgr().GetLiveMenu();
    if (!menu) return;
    // An unknown mode name gives -1, which fails both tests below, so the live menu keeps its
    // mode.
    const int32_t mode = ModeOf(*menu, token);
    // The team menu's modes carry its own panel work.
    if (CMenuTeam* team = GetLiveTeamMenu(); team && mode >= 0)
        team->ChangeMode(mode);
    else if (mode >= 0)
        menu->ChangeMode(mode);
}

void MenuSetModeCommand(const char** cursor)
{
    char token[64];
    Token(cursor, token, int32_t(sizeof(token)));
    CMenu* menu = GetMenuMgr().GetLiveMenu();
    if (!menu) return;
    // The token is resolved as in MenuChangeModeCommand; only the final call differs, SetMode in
    // place of ChangeMode.
    const int32_t mode = ModeOf(*menu, token);
    if (CMenuTeam* team = GetLiveTeamMenu(); team && mode >= 0)
        team->SetMode(mode);
    else if (mode >= 0)
        menu->SetMode(mode);
}

// Counts down by deferring itself with a smaller number. "delayedcommand 3 openmenu x" defers the
// same line with 2, that one defers it with 1, and the last queues "openmenu x". A count of 1, 0,
// less or none queues the command at once. The delayed text ends at a semicolon, so a command
// behind it is not delayed.
void DelayedCommand(const char** cursor)
{
    char countText[32], command[512];
    Token(cursor, countText, int32_t(sizeof(countText)));
    TakeCommandText(cursor, command, int32_t(sizeof(command)));
    const int32_t count = NumberOf(countText);
    if (count - 1 > 0)
    {
        // The prefix, the number and at most 511 characters of command fit in 640, so the length
        // check below sees the whole line and not a cut one.
        char line[640];
        FormatToStringBuffer(line, int32_t(sizeof(line)), "delayedcommand %d %s", count - 1, command);
        if (!FitsCommandLine(line, "delayedcommand")) return;
        // One deferred line at a time: a second chain stops here.
        if (!GetCommand().Defer(line))
            ReportError("delayedcommand: another line is deferred already; \"%.60s\" dropped\n", command);
        return;
    }
    if (!FitsCommandLine(command, "delayedcommand")) return;
    GetCommand().Queue(command);
}

void LostConnectDialogCommand(const char** cursor)
{
    char token[32];
    Token(cursor, token, int32_t(sizeof(token)));
    const int32_t id = MapLostConnectionText(NumberOf(token));
    // Negative means no dialog for this id, and must be caught before the cast: -1 would become
    // string 65535.
    if (id < 0) return;
    char text[256];
    strcpy_Safe(text, GetStrings().Get(uint16_t(id)), int32_t(sizeof(text)));
    size_t length = std::strlen(text);
    // The second sentence is added only if it fits whole. After a text of 200 characters and the
    // newline, up to 54 more fit in the 255 available; a longer one is left out rather than cut.
    if (length + 1 < sizeof(text))
    {
        text[length++] = '\n';
        text[length] = 0;
        const char* more = GetStrings().Get(4410);
        if (length + std::strlen(more) <= 255)
            strcpy_Safe(text + length, more, int32_t(sizeof(text) - length));
    }
    CPopupDialog& popup = GetPopupDialog();
    popup.Begin(1);
    popup.SetText(text);
    // This option and cancelling both carry an empty script, so only the second option runs
    // mainMenuExit().
    popup.AddOption(GetStrings().Get(2026), "", "", true, false, false);
    popup.AddOption(GetStrings().Get(2027), "mainMenuExit()", "", true, false, false);
    popup.SetCanCancel(true);
    popup.SetScriptCancel("");
    popup.SetAutoHide(true);
    popup.SetDebounce(2.0f);
    popup.Show();
}

void LostHostConnectDialogCommand(const char** cursor)
{
    char token[32];
    Token(cursor, token, int32_t(sizeof(token)));
    const int32_t id = MapLostConnectionText(NumberOf(token));
    if (id < 0) return;
    char text[256];
    strcpy_Safe(text, GetStrings().Get(uint16_t(id)), int32_t(sizeof(text)));
    CPopupDialog& popup = GetPopupDialog();
    popup.Begin(1);
    popup.SetText(text);
    // Unlike LostConnectDialogCommand, this dialog offers no options and cannot be cancelled;
    // confirming it runs mainMenuExit().
    popup.SetScriptOk("mainMenuExit()");
    popup.SetHelpText(1, GetStrings().Get(11047));
    popup.SetCanCancel(false);
    popup.SetAutoHide(true);
    popup.SetDebounce(2.0f);
    popup.Show();
}

// Turns a connection error into a string id for both lost-connection dialogs. Several errors share
// text 4300, 9999 shows nothing, and 0, which is also what a missing argument parses to, gives
// 4364. Other ids pass through if they fit 16 bits, because the callers cast the result: 70000
// would otherwise end up as string 4464.
int32_t MapLostConnectionText(int32_t id)
{
    switch (id)
    {
    case 9999:
        return -1;
    case 4303:
    case 4353:
    case 4355:
    case 4359:
    case 10055:
    case 10056:
        return 4300;
    case 0:
        return 4364;
    default:
        return id >= 0 && id <= 0xFFFF ? id : -1;
    }
}

void StartLoadedOnlineGameCommand(const char**)
{
    CNetLobbyMgr& lobby = GetNetLobbyMgr();
    // The buffer is tested first so that a save that never came and one that could not be applied
    // are reported differently.
    if (!lobby.HasResultBuffer())
        ReportError("startloadedonlinegame: no saved game was received from the host\n");
    else if (!lobby.ApplyReceivedSave())
        ReportError("startloadedonlinegame: the saved game received from the host is damaged; not loaded\n");
}

void SetupHostCommand(const char**)
{
    CNetLobbyMgr& lobby = GetNetLobbyMgr();
    // The reset must come before HostGame; done afterwards, it would touch the settings of the
    // game just hosted.
    lobby.ResetHostSettings();
    lobby.HostGame();
    CPopupDialog& popup = GetPopupDialog();
    if (popup.IsOpen()) popup.Close(CPopupDialog::kTopLayer);
}

void GameSearchCommand(const char** cursor)
{
    char kind[64];
    Token(cursor, kind, int32_t(sizeof(kind)));
    // The match is exact and case-sensitive; any other word, or none, starts a search that is not
    // quick.
    const bool quick = std::strcmp(kind, "quick") == 0;
    CSessionProperties& properties = GetSessionProperties();
    // While a search is running the command does nothing, so repeating it does not start a second
    // one.
    if (properties.GetState() != CSessionProperties::kSearching) properties.Search(quick, false);
}

void CompleteLoadCommand(const char**)
{
    // The save system's complete-load hook does nothing.
}

void SimSummaryResponseCommand(const char** cursor)
{
    char answer[64];
    Token(cursor, answer, int32_t(sizeof(answer)));
    const bool restart = std::strcmp(answer, "0") == 0;
    // Any answer but "0" and "1", a missing one included, leaves before the results are committed.
    if (!restart && std::strcmp(answer, "1") != 0) return;
    CSimulator& simulator = GetSimulator();
    // Results are committed for both answers, and before the course can be ended and its data
    // unloaded below.
    if (ISimulatorStats* stats = simulator.GetCourseStats()) stats->CommitResults();
    // Each outcome goes through DelayedCommand with 10, so it is deferred nine times before its
    // command is queued. If another line is already deferred, the follow-up is dropped with an
    // error report.
    if (restart)
        GetCommand().Execute("delayedcommand 10 runscript restartZone()");
    else if (simulator.ReturnsToZone())
    {
        // A course started from the campaign ends here, as the training room ends its own
        // when it is left: the zone the party goes back to is no course's arena.
        if (simulator.IsCourseActive())
        {
            simulator.EndCourse();
            simulator.UnloadData();
        }
        GetCommand().Execute("delayedcommand 10 runscript restorelastzone('0')");
    }
    else
        GetCommand().Execute("delayedcommand 10 openmenu sparhall");
}

void OptionMenuBindingEditCommand(const char**)
{
    if (GetInput().IsMouseAssigned()) return;
    // Only the options screen edits bindings.
    if (CMenuOptions* screen = GetLiveOptionsScreen()) screen->StartCapture();
}
} // namespace uicmd
