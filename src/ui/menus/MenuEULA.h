// The licence screen ("EULA_MENU", menu "eula"): the licence text in pages of 14 lines,
// paged with up and down; accept stores the file's licence version in the options and
// saves them, back returns to the start screen. Once the stored version reaches the
// file's, the road goes on with "mainmenuexit 1".
#pragma once
#include <cstdint>

#include "gap/Core.h"
#include "gap/File.h"
#include "ui/menus/Menu.h"

// Appends source to destination only when their lengths together stay below 2,000.
bool AppendTextBounded(char* destination, const char* source);

// The licence text file: the version on its first line, then the pages. Up to 1,000
// pages are shown; the rest of a longer file is left unshown.
class CLicenceText
{
  public:
    static constexpr int32_t kMaxPages = 1000;
    static constexpr int32_t kLinesPerPage = 14;
    static constexpr int32_t kLineSize = 257; // 256 characters and the terminator
    static constexpr int32_t kPageSize = 2000;
    static constexpr uint32_t kUnknown = 0xFFFFFFFFu;

    // The file of the text language: "eula/eula_it.txt" for one beginning "i", else
    // "eula/eula_eng.txt".
    static const char* GetPath();
    // Opens the file and reads its version line; false (version 0) when it cannot open.
    bool Open(const char* path);
    void Close();
    bool IsOpen() const { return m_file.get() != nullptr; }
    uint32_t GetVersion() const { return m_uVersion; }
    int32_t GetPageCounter() const { return m_iCounter; }
    // The next page into out (kPageSize bytes); false at the end of the text or after
    // the last page kept.
    bool NextPage(char* out);
    // The page before the one shown; false with one page shown or none.
    bool PrevPage(char* out);

  private:
    // Up to 14 lines from the current position; false when none was read.
    bool ReadPage(char* out);

    Gap::igSmartPointer<Gap::Core::igFile> m_file;
    uint32_t m_auStarts[kMaxPages] = {};
    int32_t m_iCounter = 0;
    uint32_t m_uVersion = 0;
};

// The licence version written in the text file of the text language (0 when none).
uint32_t ReadLicenceFileVersion();

class CMenuEULA final : public CMenu
{
  public:
    void OnOpen(const SMenuHistoryRecord* record) override;
    void OnClose() override;
    void HandleInput() override;
    void UpdateHighlight() override { CMenu::UpdateHighlight(); }

    // Opens the text and shows its first page in "eula_list".
    void OpenText();
    void NextPage();
    void PrevPage();
    uint32_t GetLicenceVersion() const { return m_text.GetVersion(); }
    int32_t GetPageCounter() const { return m_text.GetPageCounter(); }
    // The left mouse button pressed on "up_arrow" or "dn_arrow" presses DPAD_UP or DPAD_DN
    // for the next frame, which pages back or on.
    void PressArrowUnderMouse();

  private:
    CMenuItem* TextBox() const { return FindItem("eula_list"); }

    CLicenceText m_text;
    char m_szPage[CLicenceText::kPageSize] = {};
    bool m_bMouseHeld = false;
};

CMenu* CreateMenuEULA(CMenuStore& store);
