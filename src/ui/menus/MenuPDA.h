// The pause menu ("PDA_MENU", menu "pda") over play: page 0 the options with the recall
// option and the overview of the open objectives, page 1 the objective icons with the
// focused objective's steps, page 2 the four local player slots. Each page remembers the
// item that had the focus when it was last left. Online it drives the network-wide menu
// pause: leaving goes through a wait in which the host resumes every machine.
#pragma once
#include <cstdint>

#include "render/Model.h"
#include "ui/hud/ProcIcons.h"
#include "ui/menus/Menu.h"

// One objective record as the pause menu reads it.
struct SPdaObjective
{
    const char* m_pszName = "";
    const char* m_pszParent = "";
    const char* m_pszText = "";
    // A format taking the current and the target count; empty when the record has no count.
    const char* m_pszProgress = "";
    const char* m_pszMarker = "";
    uint8_t m_uFlags = 0; // bits 0..5 target count, bit 6 main objective, bit 7 group
    int32_t m_iCount = 0;
    bool m_bHidden = false;
    bool m_bComplete = false;

    static constexpr uint8_t kMain = 1u << 6;
    static constexpr uint8_t kGroup = 1u << 7;
    bool IsMain() const { return (m_uFlags & kMain) && !m_pszParent[0]; }
    bool IsSide() const { return !(m_uFlags & kMain) && !m_pszParent[0]; }
    bool IsActive() const { return !m_bHidden && !m_bComplete; }
    int32_t GetTarget() const { return m_uFlags & 0x3F; }
};

// The objective list the pages show (at most 75 records, in list order).
struct SPdaObjectives
{
    static constexpr int32_t kMax = 75;
    SPdaObjective m_a[kMax];
    int32_t m_iCount = 0;

    // From the mission manager's records.
    void Gather();
    // The index of main objective n (from 1), -1 when there is none.
    int32_t FindMain(int32_t n) const;
    bool HasVisibleMain() const;
    bool HasVisibleSide() const;
    // The step lines of the records under the parent (empty: the side objectives) at the
    // depth, of the group, appended to the buffer while it stays below its size; three
    // levels at most. With completed only complete records are listed, else only open ones.
    void AppendSteps(char* buffer, int32_t size, const char* parent, int32_t depth, int32_t group,
                     bool completed) const;
    // How many steps of the record pass the completed filter.
    int32_t CountSteps(const char* parent, bool completed) const;
    // The sheet cell icon i (1..6) draws: i - 1 for an open main objective i, i + 7 for a
    // complete one, 6 for icon 6 while side objectives show (and for icon 1 in a course);
    // -1 when the icon stands for nothing visible.
    int32_t IconCell(int32_t i, bool course) const;
};

class CMenuItemTextBox;

class CMenuPDA final : public CMenu
{
  public:
    static constexpr int32_t kPages = 3;
    static constexpr int32_t kIcons = 6;
    static constexpr int32_t kStepsSize = 2000;
    static constexpr int32_t kShownSize = 1600;

    // flag byte
    static constexpr uint8_t kCompletedView = 1u << 0;
    static constexpr uint8_t kWaiting = 1u << 1;
    static constexpr uint8_t kPromptShown = 1u << 2;

    ~CMenuPDA() override;

    bool Load(const XmlbNode* root) override;
    void OnOpen(const SMenuHistoryRecord* record) override;
    void RunOpenCommand() override;
    void StartClose() override;
    int32_t CloseSelf(int32_t how) override;
    void UpdateItems() override;
    void UpdateVisuals() override;
    void HandleInput() override;
    void SetFocusItem(CMenuItem* item) override;
    CMenuItem* FindNextFocus(const SNavStep& step) override;
    void OnModeSwitched(int32_t mode, CMenuItem* focus) override;
    // MENU_OK activates no item of this menu.
    int32_t GetAcceptResult() override { return 0; }

    void RefreshMainPage();
    void RefreshObjectivesPage();
    void RefreshPlayersPage();
    // i: 1..6 an icon (6 also the side objectives), -1 every open objective.
    void ShowObjectiveDetails(int32_t i);
    void ActivateOption(CMenuItem* item);
    void RecallOrEndCourse();
    void SetWaiting(bool on);
    // Advances the hero-frame display mode and writes its text into "label_option04".
    void CycleFramesMode();
    // The host ended the course for everyone from this menu: it has left its part of the
    // pause and waits as after its first back.
    void MarkEndMission() { SetWaiting(true); }
    bool IsWaiting() const { return (m_uFlags & kWaiting) != 0; }
    bool IsCompletedView() const { return (m_uFlags & kCompletedView) != 0; }
    int32_t GetSelectedObjective() const { return m_iSelected; }
    const SPdaObjectives& GetObjectives() const { return m_objectives; }
    const CProcIcons& GetIconList() const { return m_icons; }

    // Empties the three remembered focus names.
    static void ClearRememberedFocus();
    static const char* GetRememberedFocus(int32_t page);
    // The recall countdown "%02d:%02d" of whole minutes and seconds.
    static void FormatCountdown(char (&out)[16], float seconds);
    // Whether the zone is the act's recall (town-centre) zone.
    static bool IsAtRecallZone();
    // The current hero-frame display mode (0..2).
    static int32_t GetFramesDisplayMode();
    // The lobby manager's event callback while a pause menu of the network menu flow is up:
    // any event while no session is active ends the live pause menu's wait.
    static uint32_t OnLobbyEvent(uint32_t event, void* context, const void* data);

  private:
    void RememberFocus();
    void DescTexts();
    CMenuItem* GetStepsItem();
    // The page's steps box when it is a text box (no side effects on the other box).
    CMenuItemTextBox* GetStepsBox();
    // Scrolls the steps box; interface sound 0 when it moved.
    void ScrollSteps(int32_t lines);
    // Gives the named model widget the model when it does not show it already.
    void ShowItemModel(const char* item, const char* model);
    void LoadQuestIcons(int32_t act);
    void ReleaseQuestIcons();
    void HandleMainPageInput();
    void HandleObjectivesPageInput();
    void HandlePlayersPageInput();
    void SetLabel(const char* item, const char* text);
    void SetLabelText(const char* item, int32_t id);
    void EnableItem(const char* item, bool on);

    CProcIcons m_icons;
    uint8_t m_auIconSettings[5] = {};
    CSafePtr<IModel> m_pSheet;
    uint8_t m_uFlags = 0;
    int32_t m_iSelected = -1;
    // The vertical menu step of this frame (negative up), 0 without one.
    int32_t m_iScrollStep = 0;
    SPdaObjectives m_objectives;
};

CMenu* CreateMenuPDA(CMenuStore& store);
// The live menu when it is the pause menu named "pda", else null.
CMenuPDA* GetLivePauseMenu();
