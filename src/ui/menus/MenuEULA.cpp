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
#include "ui/menus/MenuItem.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/MenuStart.h"

namespace
{
constexpr uint32_t kMenuAccept = 1u << 4;
constexpr uint32_t kMenuBack = 1u << 21;
constexpr int32_t kHelpText = 1192;
} // namespace

bool AppendTextBounded(char* destination, const char* source)
{
    if (!destination || !source) return false;
    const size_t have = strlen(destination);
    const size_t add = strlen(source);
    if (have + add >= size_t(CLicenceText::kPageSize)) return false;
    memcpy(destination + have, source, add + 1);
    return true;
}

const char* CLicenceText::GetPath()
{
    const char* language = GetXmlCache().GetTextLanguage();
    return language && (language[0] == 'i' || language[0] == 'I') ? "eula/eula_it.txt" : "eula/eula_eng.txt";
}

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
    if (m_auStarts[m_iCounter] == kUnknown && at >= 0) m_auStarts[m_iCounter] = uint32_t(at);
    if (!ReadPage(out)) return false;
    ++m_iCounter;
    return true;
}

bool CLicenceText::PrevPage(char* out)
{
    if (!m_file.get() || m_iCounter < 2) return false;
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
    if (actions & kMenuAccept)
    {
        if (options.GetLicenceVersion() < version)
            options.GetRecord().SetU32(SOptionsRecord::kAgreementOffset, version);
        save.Process(2, -1);
    }
    else if (actions & kMenuBack)
        menus.RequestMenu("start", nullptr);
    // TODO(ui/menus): the mouse on "up_arrow" and "dn_arrow" sets the input's pending
    // DPAD_UP or DPAD_DN action bit (CInput::SetPendingActionBit).
    SNavOptions navigation;
    navigation.m_fDelay = 0.3f;
    SNavStep step;
    if (!menus.GetMenuNavigation(step, &navigation, -1)) return;
    if (step.m_iDy > 0)
        NextPage();
    else if (step.m_iDy < 0)
        PrevPage();
}

CMenu* CreateMenuEULA(CMenuStore& store)
{
    return store.Create<CMenuEULA>();
}
