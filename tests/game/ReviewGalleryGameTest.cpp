// The review gallery in the running game on the demo gallery, driven through the null
// pad: a fixed review count holding its tab, the statistics lines, the credits item
// during an online game, the hidden art group, an unlock cheat marking the tips seen, an
// epilogue row, and a picture row's image viewer stepped by the shoulders.
#include <cstring>
#include <string>

#include "MenuScreensFixture.h"
#include "app/Cheats.h"
#include "game/map/Map.h"
#include "game/options/Options.h"
#include "game/review/ReviewPaths.h"
#include "game/session/GameObject.h"
#include "game/tips/TipSystem.h"
#include "online/session/NetPlayManager.h"
#include "ui/menus/List.h"
#include "ui/menus/MenuItem.h"
#include "ui/menus/MenuReviewPaths.h"

namespace
{
class ReviewGalleryGameTest : public MenuScreenGameTest
{
  protected:
    CMenuReviewPaths* OpenGallery(int32_t reviewCount)
    {
        GetMenuMgr().SetReviewMode(reviewCount);
        CMenuReviewPaths::ResetRemembered();
        return static_cast<CMenuReviewPaths*>(OpenMenu("review"));
    }
    static int32_t FindRow(CMenuItemList* list, const char* text)
    {
        for (int32_t i = 0; i < list->GetCount(); ++i)
            if (std::strstr(list->GetRowText(i), text)) return i;
        return -1;
    }
    void NextTab() { Press(Gap::Display::igInputDevice::kSignalRightTrigger1, 30); }
};
} // namespace

TEST_F(ReviewGalleryGameTest, AFixedReviewCountOpensOnItsTabAndHoldsIt)
{
    struct
    {
        int32_t count, opens, afterNext;
    } const cases[] = {{-1, 0, 1}, {2, 2, 2}};
    for (const auto& c : cases)
    {
        CMenuReviewPaths* gallery = OpenGallery(c.count);
        ASSERT_NE(gallery, nullptr);
        EXPECT_EQ(gallery->GetCurrentMode(), c.opens) << c.count;
        NextTab();
        EXPECT_EQ(gallery->GetCurrentMode(), c.afterNext) << c.count;
        GetMenuMgr().CloseAllMenus();
        for (int i = 0; i < 20; ++i)
            Frame();
    }
    GetMenuMgr().SetReviewMode(-1);
}

TEST_F(ReviewGalleryGameTest, StatisticsLinesClampTheCountAndMarkAFullTotal)
{
    CMenuReviewPaths* gallery = OpenGallery(3);
    ASSERT_NE(gallery, nullptr);
    CMenuItemList* list = gallery->List();
    struct
    {
        int32_t count, total;
        const char* line; // null: no row
    } const cases[] = {
        {1, 3, "  Label\t1 of 3"},
        {3, 3, "  Label\t~453 of 3~~"},
        {5, 3, "  Label\t~453 of 3~~"},
        {-2, 3, "  Label\t0 of 3"},
        {4, 0, nullptr},
    };
    for (const auto& c : cases)
    {
        list->ClearRows();
        gallery->AddStatLine("Label", c.count, c.total);
        if (!c.line)
        {
            EXPECT_EQ(list->GetCount(), 0);
            continue;
        }
        ASSERT_EQ(list->GetCount(), 1);
        EXPECT_STREQ(list->GetRowText(0), c.line);
        EXPECT_EQ(list->GetRowValue(0), -1);
    }
    // The demo statistics: two bits of the disc variable in act 1, one in act 2.
    EXPECT_EQ(gallery->GetStatBitCount("R_SPARHALL_DISC", 1), 2);
    EXPECT_EQ(gallery->GetStatBitCount("r_sparhall_disc", 2), 1);
    EXPECT_EQ(gallery->GetStatBitCount("r_sparhall_disc", 6), 0);
    EXPECT_EQ(gallery->GetStatBitCount("unknown", 1), 0);
    gallery->FillStatsTab();
    EXPECT_GE(FindRow(list, "Discs found"), 0);
    GetMenuMgr().SetReviewMode(-1);
}

TEST_F(ReviewGalleryGameTest, TheCreditsItemIsMissingDuringAnOnlineGame)
{
    CReviewPaths& paths = GetReviewPaths();
    paths.UnlockByName(CReviewPaths::kTypeCinematic, "credits");
    CNetPlayManager& net = GetNetPlayManager();
    for (const bool online : {false, true})
    {
        net.SetStateForTest(online ? 2u : 0u);
        CMenuReviewPaths* gallery = OpenGallery(-1);
        ASSERT_NE(gallery, nullptr);
        gallery->FillItemsTab();
        EXPECT_EQ(FindRow(gallery->List(), "Credits") >= 0, !online) << online;
        net.SetStateForTest(0);
        GetMenuMgr().CloseAllMenus();
        for (int i = 0; i < 20; ++i)
            Frame();
    }
}

TEST_F(ReviewGalleryGameTest, TheHiddenArtOpensOnceTheOtherArtIsUnlocked)
{
    CReviewPaths& paths = GetReviewPaths();
    const int32_t hidden = paths.FindByName(CReviewPaths::kTypeConcept, "textures/review/zephra_01");
    ASSERT_GT(hidden, 0);
    CMenuReviewPaths* gallery = OpenGallery(1);
    ASSERT_NE(gallery, nullptr);
    // One other item locked: the hidden one stays locked and has no row.
    for (int32_t i = 0; i < hidden; ++i)
        if (i > 0) paths.Unlock(CReviewPaths::kTypeConcept, i);
    gallery->FillItemsTab();
    EXPECT_FALSE(paths.IsUnlocked(CReviewPaths::kTypeConcept, hidden));
    EXPECT_LT(FindRow(gallery->List(), "Zephra Study"), 0);
    // The last one unlocked: the next fill opens the hidden group.
    paths.Unlock(CReviewPaths::kTypeConcept, 0);
    gallery->FillItemsTab();
    EXPECT_TRUE(paths.IsUnlocked(CReviewPaths::kTypeConcept, hidden));
    EXPECT_GE(FindRow(gallery->List(), "Zephra Study"), 0);
    GetMenuMgr().SetReviewMode(-1);
}

// An unlock cheat taken in the gallery marks every tip seen, raising an unseen tip to one
// sighting and leaving one seen more often as it was.
TEST_F(ReviewGalleryGameTest, AnUnlockCheatMarksEveryTipSeen)
{
    CTipSystem& tips = GetTipSystem();
    uint8_t* counters = tips.GetSeenCounters();
    std::memset(counters, 0, CTipSystem::kTipCount);
    counters[3] = 5;
    CMenuReviewPaths* gallery = OpenGallery(-1);
    ASSERT_NE(gallery, nullptr);
    GetCheats().SetCheatEnabled(9, true);
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_FALSE(GetCheats().IsCheatOn(9, false)) << "the gallery took the cheat";
    for (int32_t id = 0; id < CTipSystem::kTipCount; ++id)
        EXPECT_EQ(tips.GetSeenCount(id), id == 3 ? 5u : 1u) << id;
    GetMenuMgr().CloseAllMenus();
}

TEST_F(ReviewGalleryGameTest, AnEpilogueRowPlaysItWithItsValuePushed)
{
    ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
    GetOptions().AddRecent(7u);
    CMenuReviewPaths* gallery = OpenGallery(0);
    ASSERT_NE(gallery, nullptr);
    CMenuItemList* list = gallery->List();
    const int32_t row = FindRow(list, "Epilogue 1");
    ASSERT_GE(row, 0);
    EXPECT_EQ(list->GetRowValue(row), CMenuReviewPaths::kEpilogueRow);
    list->SetSelectedIndex(row);
    Accept();
    EXPECT_EQ(*GetGameObject().GetSpecialValueAddress(), 7u);
    // The epilogue script brings up the demo's ending zone.
    EXPECT_TRUE(UntilZonePlaysWithHero("demo_zone2"));
    GetMenuMgr().SetReviewMode(-1);
}

TEST_F(ReviewGalleryGameTest, BackAfterASideMissionReturnsToTheSavedZone)
{
    ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
    const std::string zone = GetMap().GetZoneName();
    for (const bool pushed : {false, true})
    {
        CMenuReviewPaths* gallery = OpenGallery(-1);
        ASSERT_NE(gallery, nullptr);
        // What opening a cut scene from the gallery does during a game.
        if (pushed)
        {
            ASSERT_TRUE(GetReviewPaths().PushSideMission(false));
        }
        Back();
        // Without a side mission back closes the gallery; with one it queues the return,
        // which takes the mark and brings the saved zone back.
        if (!pushed)
        {
            EXPECT_FALSE(GetMenuMgr().IsLiveMenu("review"));
        }
        EXPECT_FALSE(GetReviewPaths().PopSideMission()) << pushed;
        GetMenuMgr().CloseAllMenus();
        EXPECT_TRUE(UntilZonePlaysWithHero(zone.c_str())) << pushed;
        EXPECT_EQ(zone, GetMap().GetZoneName()) << pushed;
    }
    GetMenuMgr().SetReviewMode(-1);
}

// A picture row opens the image viewer on that picture, with its kind, so that the
// shoulders step to the next unlocked picture of the kind and back.
TEST_F(ReviewGalleryGameTest, APictureRowShowsItsPictureAndTheShouldersStepToTheNext)
{
    CReviewPaths& paths = GetReviewPaths();
    const int32_t hound = paths.FindByName(CReviewPaths::kTypeConcept, "textures/review/hound_sketch");
    const int32_t warden = paths.FindByName(CReviewPaths::kTypeConcept, "textures/review/warden_sketch");
    ASSERT_GE(hound, 0);
    ASSERT_GT(warden, hound);
    paths.Unlock(CReviewPaths::kTypeConcept, hound);
    paths.Unlock(CReviewPaths::kTypeConcept, warden);
    CMenuReviewPaths* gallery = OpenGallery(1);
    ASSERT_NE(gallery, nullptr);
    gallery->FillItemsTab();
    const int32_t row = FindRow(gallery->List(), "Cinder Hound");
    ASSERT_GE(row, 0);
    gallery->List()->SetSelectedIndex(row);
    Accept();
    for (int i = 0; i < 20 && !GetMenuMgr().IsLiveMenu("image_viewer"); ++i)
        Frame();
    ASSERT_TRUE(GetMenuMgr().IsLiveMenu("image_viewer"));
    EXPECT_STREQ(GetMenuMgr().GetBackgroundImageName(), "textures/review/hound_sketch.png");
    EXPECT_EQ(GetMenuMgr().GetViewImageFlags(), CReviewPaths::kTypeConcept);
    for (int i = 0; i < 30; ++i)
        Frame();
    Press(Gap::Display::igInputDevice::kSignalRightTrigger1, 10);
    EXPECT_TRUE(GetMenuMgr().IsLiveMenu("image_viewer"));
    EXPECT_STREQ(GetMenuMgr().GetBackgroundImageName(), "textures/review/warden_sketch.png");
    Press(Gap::Display::igInputDevice::kSignalLeftTrigger1, 10);
    EXPECT_STREQ(GetMenuMgr().GetBackgroundImageName(), "textures/review/hound_sketch.png");
    GetMenuMgr().SetReviewMode(-1);
}
