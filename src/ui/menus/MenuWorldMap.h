// The world map ("WORLD_MAP_MENU", menu "worldmap"): the party picks an act and, in its
// list, an unlocked extraction point other than the current zone; closing after a choice
// queues "loadextraction <zone> extract". Each point shows its screenshot and description.
#pragma once
#include <cstdint>

#include "ui/menus/Menu.h"

class CMenuItemList;
class IExtractionPoint;

class CMenuWorldMap final : public CMenu
{
  public:
    static constexpr int32_t kActs = 5;
    static constexpr int32_t kTextureSize = 64;
    static constexpr int32_t kTravelSize = 100;
    // Row markers and tags.
    static constexpr int32_t kMarkerCurrent = 181, kMarkerUnlocked = 180, kMarkerLocked = 178;
    static constexpr uint8_t kTagLocked = 0, kTagUnlocked = 1, kTagCurrent = 2;
    // The screenshot waits for the selection to rest and the list to be shown.
    static constexpr float kScreenshotDelay = 0.25f;
    static constexpr float kScreenshotVisibility = 0.8f;
    // Where the screenshot shows: x, y, depth, and its width and height.
    static constexpr float kScreenshotPosition[3] = {245.0f, -300.0f, 269.0f};
    static constexpr float kScreenshotSize[2] = {221.0f, 128.0f};

    void OnOpen(const SMenuHistoryRecord* record) override;
    void StartClose() override;
    void OnClose() override;
    // The screenshot, once shown, sits in the map's frame rather than across the screen.
    void GetBackgroundImageSize(float (&out)[2]) const override;
    void GetBackgroundImagePosition(float (&out)[3]) const override;
    void HandleInput() override;
    // A horizontal step moves the act, then the base moves the focus and the selection shows.
    CMenuItem* FindNextFocus(const SNavStep& step) override;

    // Chooses the act (both it and the current choice in 1..5): the act items' looks, the
    // title row and the refilled point list.
    void SelectAct(int32_t act);
    // Moves by d (-1 or 1) to the next act with an unlocked point, wrapping 5 -> 1 and
    // 1 -> 5; false when no other act has one.
    bool StepAct(int32_t d, int32_t act);
    int32_t CountUnlockedPoints(int32_t act) const;
    void FillPointList();
    // The selected row's point asks for its screenshot and shows its description.
    void UpdateSelection();
    void SetScreenshot(const char* texture);
    // Loads the requested screenshot once it has waited long enough (at the end of input).
    void UpdateScreenshot();
    int32_t GetAct() const { return m_iAct; }
    const char* GetRequestedScreenshot() const { return m_szScreenshot; }
    static const char* GetPendingTravel();

  private:
    // The point of the list's selected row in the chosen act, null when none.
    IExtractionPoint* SelectedPoint() const;
    void Accept();
    void UpdateDescTexts();

    int32_t m_iAct = 1;
    CMenuItemList* m_pList = nullptr;
    char m_szScreenshot[kTextureSize] = {};
    bool m_bScreenshotShown = false;
    float m_fScreenshotTime = 0.0f;
    int32_t m_iWait = 0;
    int32_t m_iShownRow = -1;
};

CMenu* CreateMenuWorldMap(CMenuStore& store);
