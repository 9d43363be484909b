// The review gallery ("REVIEW_PATHS_MENU", menu "review"): its tabs (the menu's modes)
// list the unlockable movies, pictures and art, the replayable epilogues, the loading
// tips, and a statistics page counting per act the unlocked art and the collected bits of
// the script variables that "data/review_stats" lists.
#pragma once
#include <cstdint>

#include "ui/menus/Menu.h"

class CMenuItemList;

class CMenuReviewPaths final : public CMenu
{
  public:
    static constexpr int32_t kTabs = 5;
    static constexpr int32_t kStatsTab = 3, kTipsTab = 4;
    static constexpr int32_t kMaxStats = 6;
    static constexpr int32_t kMaxStatBits = 32;
    static constexpr int32_t kActs = 5;
    static constexpr int32_t kTips = 64;
    static constexpr int32_t kEpilogueRow = 0x1000000, kTipRow = 0x2000000;
    static constexpr uint8_t kDoneColour = 45;

    struct SStat
    {
        char m_szVariable[64] = {};
        uint8_t m_auBitsPerAct[kActs] = {};
        uint8_t m_auAct[kMaxStatBits] = {};
        uint8_t m_auBit[kMaxStatBits] = {};
        int32_t m_iBits = 0;
    };

    ~CMenuReviewPaths() override;
    void OnOpen(const SMenuHistoryRecord* record) override;
    void OnClose() override;
    void HandleInput() override;
    // Back after a side mission was pushed for an item returns to the saved zone and keeps
    // the gallery open; otherwise the base closes it.
    int32_t CloseSelf(int32_t how) override;

    // A new game forgets the remembered tab and selections.
    static void ResetRemembered();
    static int32_t GetRememberedTab();

    // Shows the tab and fills its list.
    void ShowTab(int32_t tab);
    void FillItemsTab();
    void FillStatsTab();
    void FillTipsTab();
    void LoadReviewStats();
    // Bits of the act the named statistic counts, and how many of them are set.
    int32_t GetStatBitCount(const char* name, int32_t act) const;
    int32_t GetStatBitsSet(const char* name, int32_t act) const;
    // One statistics line, shown only with a total above 0: the count, clamped to the
    // total, over the total; in colour 45 once the total is reached.
    void AddStatLine(const char* label, int32_t count, int32_t total);
    void ActivateRow();
    CMenuItemList* List() const;

  private:
    void AddItemRows(int32_t kind, const char* prefix);
    void AddHeading(uint16_t text);
    void UpdateDescTexts();
    bool IsTabLocked() const;

    SStat m_aStats[kMaxStats];
    int32_t m_iStats = 0;
    uint8_t m_uWait = 0;
    int32_t m_iShownTab = -1;
    bool m_bOpenedData = false;
};

CMenu* CreateMenuReviewPaths(CMenuStore& store);
