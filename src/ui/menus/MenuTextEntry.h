// The on-screen keyboard ("TEXT_ENTRY_MENU"): 36 character keys in three pages (lower
// case, upper case, symbols) and four function keys (page, space, backspace, done) type a
// text for the menu manager's text entry; and the hero-team screen ("MY_TEAM_MENU") on the
// same keyboard: a ready-made team, a logo and the team's name for the named team.
#pragma once
#include <cstdint>

#include "core/HandleStr.h"
#include "ui/menus/Menu.h"

class CMenuItemText;
class CMenuItemListBox;

class CMenuTextEntry : public CMenu
{
  public:
    static constexpr int32_t kKeys = 40;
    static constexpr int32_t kCharacterKeys = 36;
    static constexpr int32_t kPageKey = 36, kSpaceKey = 37, kBackKey = 38, kDoneKey = 39;
    static constexpr int32_t kTextSize = 256;
    // flags
    static constexpr uint8_t kReady = 1u << 0;
    static constexpr uint8_t kReplace = 1u << 1;
    static constexpr uint8_t kPaging = 1u << 4;

    // The character of a key on a page; 0 for none (a function key, or keys 24 and 25 on
    // the symbol page).
    static char GetKeyChar(int32_t key, int32_t page);
    // The key index of an item name ("text_inputkeys01" is 0); -1 for no key.
    static int32_t FindKey(const char* name);
    static const char* GetKeyName(int32_t key);

    void OnOpen(const SMenuHistoryRecord* record) override;
    void StartClose() override;
    int32_t CloseSelf(int32_t how) override;
    void HandleInput() override;
    bool Load(const XmlbNode* root) override;
    void OnModeSwitched(int32_t mode, CMenuItem* focus) override { OnFocusChange(mode, focus); }
    virtual void OnFocusChange(int32_t mode, CMenuItem* item);
    // Takes the finished text.
    virtual void Finish();

    void SetupKeyboard();
    void RefreshKeys();
    void ShowText(bool sound);
    // Presses the focused key.
    void PressKey();
    void PressFunctionKey(int32_t key);
    void Submit();
    // The keyboard's actions by the menu's action bits, as the input step reads them.
    void ApplyActions(uint32_t actions);

    const char* GetText() const { return m_szText; }
    void SetText(const char* text);
    int32_t GetPage() const { return m_iPage; }
    void SetPage(int32_t page) { m_iPage = page; }
    uint8_t GetFlags() const { return m_uFlags; }
    void SetFlags(uint8_t flags) { m_uFlags = flags; }

  protected:
    void SetDescTexts(bool paging);

    uint8_t m_uFlags = kReplace | kPaging;
    int32_t m_iPage = 0;
    CMenuItemText* m_pDisplay = nullptr;
    handle_str<2> m_command;
    char m_szText[kTextSize + 1] = {};
};

class CMenuMyTeam final : public CMenuTextEntry
{
  public:
    static constexpr int32_t kPrefabs = 10;
    static constexpr int32_t kHeroes = 4;
    static constexpr int32_t kLogos = 31;
    struct SPrefab
    {
        handle_str<0> m_aHeroes[kHeroes];
        int32_t m_aiIcons[kHeroes] = {};
        int32_t m_iHeroes = 0;
    };

    CMenuMyTeam() { m_uFlags = uint8_t(m_uFlags & ~kPaging); }

    // Mode changes: 0 the team overview (which goes on to the ready-made teams when the
    // team is to change, else to the logos), 1 ready-made teams, 2 logos, 3 the name.
    bool SetMode(int32_t mode);
    void OnModeSwitched(int32_t mode, CMenuItem* focus) override;
    void OnClose() override;
    void HandleInput() override;
    CMenuItem* FindNextFocus(const SNavStep& step) override;
    bool Load(const XmlbNode* root) override;
    void OnFocusChange(int32_t mode, CMenuItem* item) override;
    void Finish() override;

    void ShowPrefabMembers();
    void ShowTeamMembers();
    void ShowLogo();
    void FillLogoList();
    void ChoosePrefab();
    void ChooseLogo();
    void ShowConfirm();
    void ResetTeamAndLeave();

    int32_t GetPrefabCount() const { return m_iPrefabs; }
    const SPrefab& GetPrefab(int32_t i) const { return m_aPrefabs[i < 0 ? 0 : i >= kPrefabs ? kPrefabs - 1 : i]; }

  private:
    CMenuItemListBox* ListBox(const char* name) const;
    void ShowTitle(const char* text);

    SPrefab m_aPrefabs[kPrefabs];
    int32_t m_iPrefabs = 0;
    uint8_t m_uSelectedPrefab = 0;
    handle_str<2> m_rememberedFocus;
    int32_t m_iShownMode = -1;
    CMenuItem* m_pLastFocus = nullptr;
};

CMenu* CreateMenuTextEntry(CMenuStore& store);
CMenu* CreateMenuMyTeam(CMenuStore& store);
