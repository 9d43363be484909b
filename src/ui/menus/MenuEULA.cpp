// The licence screen: paging through the licence text and its acceptance.
#include "ui/menus/MenuEULA.h"

#include <cstdlib>
#include <cstring>

#include "core/Command.h"
#include "core/Text.h"
#include "core/data/Strings.h"
#include "core/data/XmlCache.h"
#include "game/options/Options.h"
#include "game/save/SaveLoad.h"
#include "input/Input.h"
#include "online/ProfileInfo.h"
#include "ui/menus/MenuItem.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/MenuStart.h"

namespace
{
// Shows a text file page by page in a menu and records its acceptance. OnOpen opens the
// CLicenceText and puts the first page in the text box. HandleInput then turns pages through the
// same reader, and on accept stores the file's version in the options and starts a save. The way
// forward is not taken at the accept itself but by the version test at the top of a later
// HandleInput, once the save is idle.
constexpr uint32_t kMenuAccept = 1u << 4;
constexpr uint32_t kMenuBack = 1u << 21;
constexpr int32_t kHelpText = 1192;
// The arrows' mouse targets in menu coordinates, and the actions they press.
constexpr float kArrowLeft = 518.0f, kArrowRight = 527.0f;
constexpr float kUpArrowBottom = 210.0f, kUpArrowTop = 224.0f;
constexpr float kDownArrowBottom = 166.0f, kDownArrowTop = 180.0f;
constexpr int32_t kDpadUp = 14, kDpadDown = 15;
} // namespace

bool AppendTextBounded(char* destination, const char* source)
{
    if (!destination || !source) return false;
    const size_t have = strlen(destination);
    const size_t add = strlen(source);
    // All or nothing: 1,990 characters take 9 more, which makes 1,999 and the terminator, while 10
    // more are refused. The destination must already hold an ended string.
    if (have + add >= size_t(CLicenceText::kPageSize)) return false;
    memcpy(destination + have, source, add + 1);
    return true;
}

const char* CLicenceText::GetPath()
{
    const char* language = GetXmlCache().GetTextLanguage();
    return language && (language[0] == 'i' || language[0] == 'I') ? "eula/eula_it.txt" : "eula/eula_eng.txt";
}

// What an earlier file left is reset first, so a failed open leaves version 0, no known pages and
// no file, and both paging calls return false.
bool CLicenceText::Open(const char* path)
{
    Close();
    for (uint32_t& start : m_auStarts)
        start = kUnknown;
    m_iCounter = 0;
    m_uVersion = 0;
    Gap::igSmartPointer<Gap::Core::igFile> file = Gap::Core::igFileContext::get().instantiateFile(nullptr);
    if (!file.get() || !path || !file->open(path, "rb")) return false;
    m_file = file;
    char line[kLineSize];
    if (m_file->gets(line, kLineSize)) m_uVersion = uint32_t(strtoul(line, nullptr, 10));
    return true;
}

void CLicenceText::Close()
{
    if (m_file.get()) m_file->close();
    m_file = nullptr;
}

bool CLicenceText::ReadPage(char* out)
{
    out[0] = 0;
    char line[kLineSize];
    int32_t lines = 0;
    for (; lines < kLinesPerPage && m_file->gets(line, kLineSize); ++lines)
        AppendTextBounded(out, line);
    return lines > 0;
}

bool CLicenceText::NextPage(char* out)
{
    // The starts of 1,000 pages are kept: a page past them could not be paged back to.
    if (!m_file.get() || m_iCounter >= kMaxPages) return false;
    const int64_t at = m_file->tell();
    // m_iCounter counts the pages shown, so it is also the index of the page about to be read. Its
    // start is noted once, before reading moves the position.
    if (m_auStarts[m_iCounter] == kUnknown && at >= 0) m_auStarts[m_iCounter] = uint32_t(at);
    // At the end of the text the counter stays put, so PrevPage still goes back from the last page
    // shown.
    if (!ReadPage(out)) return false;
    ++m_iCounter;
    return true;
}

bool CLicenceText::PrevPage(char* out)
{
    if (!m_file.get() || m_iCounter < 2) return false;
    // With three pages shown the counter drops to 2 and m_auStarts[1], the second page, is read.
    // The position is then at the third page, where NextPage goes on.
    --m_iCounter;
    const uint32_t start = m_auStarts[m_iCounter - 1];
    if (start == kUnknown || m_file->seek(int64_t(start), 0) != 0) return false;
    ReadPage(out);
    return true;
}

uint32_t ReadLicenceFileVersion()
{
    CLicenceText text;
    text.Open(CLicenceText::GetPath());
    const uint32_t version = text.GetVersion();
    text.Close();
    return version;
}

void CMenuEULA::OpenText()
{
    if (!TextBox()) return;
    if (m_text.Open(CLicenceText::GetPath())) NextPage();
}

void CMenuEULA::NextPage()
{
    CMenuItem* box = TextBox();
    if (box && m_text.NextPage(m_szPage)) SetItemText(m_szPage, box);
}

void CMenuEULA::PrevPage()
{
    CMenuItem* box = TextBox();
    if (box && m_text.PrevPage(m_szPage)) SetItemText(m_szPage, box);
}

void CMenuEULA::OnOpen(const SMenuHistoryRecord* record)
{
    const char* language = GetXmlCache().GetTextLanguage();
    const bool italian = language && (language[0] == 'i' || language[0] == 'I');
    const char* const english[] = {"label_eulatitleENG"};
    const char* const italianTitles[] = {"label_eulatitleITA1", "label_eulatitleITA2"};
    // The titles of the other language are emptied.
    if (italian)
    {
        for (const char* name : english)
            if (CMenuItem* item = FindItem(name)) SetItemText("", item);
    }
    else
        for (const char* name : italianTitles)
            if (CMenuItem* item = FindItem(name)) SetItemText("", item);
    OpenText();
    CMenu::OnOpen(record);
    const char* help = GetStrings().Get(kHelpText);
    SetDescText(1, help ? help : "");
    UpdateDescriptions();
}

void CMenuEULA::OnClose()
{
    m_text.Close();
    CMenu::OnClose();
}

void CMenuEULA::HandleInput()
{
    COptions& options = GetOptions();
    CSaveLoad2& save = GetSaveLoad();
    const uint32_t version = m_text.GetVersion();
    // Holds at once for a version accepted earlier, and also when the file could not be opened, as
    // its version is then 0.
    if (options.GetLicenceVersion() >= version && save.GetState() == 0)
    {
        GetCommand().Queue("mainmenuexit 1");
        CMenuStart::SetStartDone();
    }
    CMenuMgr& menus = GetMenuMgr();
    CInput& input = GetInput();
    const int32_t primary = input.GetPrimaryController();
    int32_t controller = -1;
    const uint32_t actions =
        menus.GetMenuActions(controller, 0, primary >= 0 ? input.GetPlayerForController(primary) : -1);
    // Accept and back are ignored while a mouse button is down, so a click on an arrow pages
    // without accepting the licence.
    const bool mouseDown = input.GetMouseButtons() != 0;
    if ((actions & kMenuAccept) && !mouseDown)
    {
        // The stored version is only raised here; the save is started even when it already
        // matches.
        if (options.GetLicenceVersion() < version)
            options.GetRecord().SetU32(SOptionsRecord::kAgreementOffset, version);
        save.Process(2, -1);
    }
    else if ((actions & kMenuBack) && !mouseDown)
        menus.RequestMenu("start", nullptr);
    PressArrowUnderMouse();
    SNavOptions navigation;
    navigation.m_fDelay = 0.3f;
    SNavStep step;
    if (!menus.GetMenuNavigation(step, &navigation, -1)) return;
    if (step.m_iDy > 0)
        NextPage();
    else if (step.m_iDy < 0)
        PrevPage();
}

void CMenuEULA::PressArrowUnderMouse()
{
    CInput& input = GetInput();
    // One page for each press of the button, not one each frame it is held.
    const bool held = (input.GetMouseButtons() & 1u) != 0;
    const bool pressed = held && !m_bMouseHeld;
    // Noted before the returns below, so a press turned away there does not count as a new one on
    // the next frame.
    m_bMouseHeld = held;
    if (!pressed) return;
    // The mouse's player must be a signed-in local one.
    const int32_t player = input.GetMousePlayer();
    const CProfileInfo& profiles = GetProfileInfo();
    if (!profiles.IsSignedIn(player) || !profiles.HasController(player)) return;
    float x = 0.0f, y = 0.0f;
    if (!GetMenuMgr().GetMousePosition(x, y) || x < kArrowLeft || x > kArrowRight) return;
    // Menu y grows upwards: (520, 215) hits the up arrow, (520, 170) the down one, and (520, 195)
    // falls between them.
    if (y >= kUpArrowBottom && y <= kUpArrowTop && FindItem("up_arrow"))
        input.QueueActionPress(kDpadUp);
    else if (y >= kDownArrowBottom && y <= kDownArrowTop && FindItem("dn_arrow"))
        input.QueueActionPress(kDpadDown);
}

CMenu* CreateMenuEULA(CMenuStore& store)
{
    return store.Create<CMenuEULA>();
}
