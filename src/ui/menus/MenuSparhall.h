// The training room's two screens: the course list ("sparhall") with the rows of the
// courses, the texts of the selected course, starting a course, leaving and the tabs; and
// the course summary ("sparhall_summary"), which counts the course results up on the stat
// board and answers "simsummaryresponse". They are the menus of the types "SPARHALL_MENU"
// (items "list", "desc", "desc2", "awards", "awards_bar", "tab01_label") and
// "SPARHALL_SUMMARY_MENU" (items "summary", "stats_title", "box_top", "box_btm").
#pragma once
#include <cstdint>

#include "ui/menus/Menu.h"

struct SSimulatorCourse;
class CMenuItemListBox;

struct SSparhallRow
{
    uint8_t m_uCourse = 255;
    char m_szText[128] = {};
    bool m_bEnabled = false;
};

class CMenuSparhall : public CMenu
{
  public:
    static constexpr uint8_t kNoCourse = 255;
    static constexpr int32_t kTextSize = 1000;
    static constexpr int32_t kWaitLayer = 2;

    // The menu file, then the screen (Prepare) over its items.
    bool Load(const XmlbNode* root) override;
    // The unlock cheat belongs to this screen while it is open.
    void OnOpen(const SMenuHistoryRecord* record) override;
    void OnClose() override;
    // The unlock cheat, once entered, unlocks every course and refreshes the list.
    void CheckUnlockCheat();
    // Up and down choose a course, left and right the tab, MENU_ACCEPT starts the course.
    void HandleInput() override;
    // MENU_BACK: the results tab goes back to the course tab; otherwise the training room is
    // left (with 1 when a course map load was issued). The answer is always 2.
    int32_t CloseSelf(int32_t how) override;
    // The screen's state: no remembered course; in training-room mode 0 the course tab,
    // and the first course start pushes a side mission.
    bool Prepare();
    CMenuItemListBox* GetList() const { return m_pList; }
    // One row per course of the course order.
    void FillCourseList();
    int32_t GetRowCount() const { return m_iRows; }
    const SSparhallRow* GetRow(int32_t i) const { return i >= 0 && i < m_iRows ? &m_aRows[i] : nullptr; }
    // Offline every course; online none for one player, and fixed-hero courses only when
    // they are comic missions.
    static bool IsCourseAllowed(const SSimulatorCourse& course);

    uint8_t GetRememberedCourse() const { return m_uRemembered; }
    // The selection moved to a row (a vertical focus step).
    void SelectRow(int32_t row);
    int32_t GetMode() const { return m_iMode; }
    void SetMode(int32_t mode);
    // A horizontal step through the tabs 0 and 1 (mode 2 is skipped).
    void StepTab(int32_t step);
    // MENU_ACCEPT on the selected row; with the cursor shown a disabled row does nothing.
    void ActivateRow(int32_t row, bool cursorHidden);
    // A vertical right-stick step scrolls "desc" and "desc2" by a line.
    void ScrollDescription();
    // An online client's MENU_BACK opens the waiting popup (layer 2); the wait ends when it
    // closes. Offline or as the host there is no wait and the popup is closed.
    void RunClientWait();
    uint32_t GetWait() const { return m_uWait; }
    // A click on "up_arrow_left" or "dn_arrow_left" while the pointer is hidden queues a
    // d-pad step of the list; true when one was queued.
    bool HandleMouseArrows();
    // Starts the remembered course (modes 0 and 1), or answers why it cannot.
    bool StartSelectedCourse();
    // Leaving: with m = 1 after a course a pushed side mission is popped.
    void LeaveSparhall(int32_t m);
    // The description, results and awards texts of the remembered course.
    void BuildCourseTexts();
    const char* GetDescription() const { return m_szDescription; }
    const char* GetResults() const { return m_szResults; }
    const char* GetAwards() const { return m_szAwards; }
    bool IsAwardsBarHidden() const { return m_bAwardsBarHidden; }

    static bool IsSideMissionPushed() { return s_bSideMissionPushed; }
    static void SetSideMissionPushed(bool on) { s_bSideMissionPushed = on; }

  private:
    SSparhallRow m_aRows[35];
    int32_t m_iRows = 0;
    uint8_t m_uRemembered = kNoCourse;
    uint8_t m_uFlags = 0;
    uint32_t m_uWait = 0;
    int32_t m_iMode = 0;
    char m_szDescription[kTextSize] = {};
    char m_szResults[kTextSize] = {};
    char m_szAwards[kTextSize] = {};
    bool m_bAwardsBarHidden = false;
    CMenuItemListBox* m_pList = nullptr;
    static bool s_bSideMissionPushed;
    // The texts into the menu's items.
    void ShowTexts();
    // The help line: text 1199, or for an online client text 1198 until its wait starts.
    void UpdateDescTexts();
    // Text 2 says the description scrolls when "desc" or "desc2" can.
    void UpdateScrollHint();
};

class CMenuSparhallSummary : public CMenu
{
  public:
    // Prepares the board and starts its count-up, its texts at scale 1.0 and the loading
    // screen's stat panel hidden; the close gives both back and pushes the options.
    void OnOpen(const SMenuHistoryRecord* record) override;
    void OnClose() override;
    // The board's count-up and its lines in the "summary" item's place.
    void UpdateVisuals() override;
    // MENU_ACCEPT and MENU_BACK as OnAccept and OnBack say.
    void HandleInput() override;
    // Fills the stat board with the course's lines; false when it shows none.
    bool PrepareSummary();
    // The board drawn in the "summary" item's place with its panel, counting one frame up;
    // finished once it no longer animates.
    void Update(float step);
    bool IsFinished() const { return m_bFinished; }
    // MENU_ACCEPT: the first finishes the count-up; once finished it plays the course again.
    void OnAccept();
    // MENU_BACK: once finished it leaves the course; before that it does nothing.
    void OnBack();

  private:
    bool m_bFinished = false;
    bool m_bAnimating = false;
    // The lowest the board's panel reached (its bottom edge), 9999 on open.
    float m_fPanelTop = 9999.0f;
    float m_fSavedTextScale = 1.0f;
};

// The live menu when it is the training room's course list, else null.
CMenuSparhall* GetLiveSparhall();
