// The save and load road (saves.txt) played in the program from the start screen as
// `--input` plays it: the licence declined and accepted, a new game saved into a slot and
// over it through the overwrite question, and that slot loaded from the pause menu and from
// the main menu, each load putting the hero back where the save found him.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "RoadPlay.h"
#include "game/options/Options.h"
#include "game/save/SaveLoad.h"
#include "online/platform/SteamWrapper.h"
#include "support/ScratchFolder.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/PopupDialog.h"

namespace
{
class SavesRoadGameTest : public StartingGameTest
{
  protected:
    void SetUp() override
    {
        StartingGameTest::SetUp();
        ASSERT_TRUE(m_install.IsValid());
        setenv("QZT_INSTALL_DIR", m_install.Path().c_str(), 1);
        ASSERT_STREQ(GetSteamWrapper().GetInstallDir(), m_install.Path().c_str());
    }
    void TearDown() override
    {
        unsetenv("QZT_INSTALL_DIR");
        StartingGameTest::TearDown();
    }
    // The slot table of game.sav as it stands on disk; false when there is no whole file.
    bool OnDisk(SSaveImage& image) const
    {
        std::ifstream in(m_install.Path("SavesDir/game.sav"), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        const std::string text = bytes.str();
        if (text.size() != sizeof(SSaveImage)) return false;
        std::memcpy(static_cast<void*>(&image), text.data(), sizeof(SSaveImage));
        return true;
    }

    CScratchFolder m_install{"qzt-install"};
};

bool HeroAt(SVec3& out)
{
    const CActor* hero = GetActor(GetPlayerActor(0));
    if (!hero) return false;
    out = hero->GetOrigin();
    return true;
}

float Apart(const SVec3& a, const SVec3& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// The licence version an image's options block holds.
uint32_t Licence(const SSaveImage& image)
{
    uint32_t version = 0;
    std::memcpy(&version, image.m_auOptions + SOptionsRecord::kAgreementOffset, sizeof(version));
    return version;
}

// Every slot in use in an image, in its most-recently-used order.
std::vector<int32_t> UsedSlots(const SSaveImage& image)
{
    std::vector<int32_t> slots;
    for (int32_t i = 0; i < image.m_iUsedSlots && i < SSaveImage::kSlots; ++i)
        if (image.m_aiOrder[i] >= 0 && image.m_aiOrder[i] < SSaveImage::kSlots &&
            image.m_aSlots[image.m_aiOrder[i]].m_uMagic == kSaveMagic)
            slots.push_back(image.m_aiOrder[i]);
    return slots;
}
} // namespace

TEST_F(SavesRoadGameTest, TheGameIsSavedOverItsSlotAndLoadedFromBothMenus)
{
    std::set<std::string> menus;
    // The popups in the order they came, one entry for each time one came up.
    std::vector<std::string> popups;
    std::string shown;
    // Where the hero stood while each save was written, before the pause menu's load (after
    // the walk), and once play went on after each load; the slots on disk after each save.
    std::vector<SVec3> atSaves, afterLoads;
    std::vector<std::vector<int32_t>> diskAfterSaves;
    SVec3 beforeLoad{};
    bool loading = false, walked = false;
    int64_t licenceOnDisk = -1;
    const auto look = [&](uint32_t)
    {
        const std::string live = GetMenuMgr().GetLiveMenuName();
        if (!live.empty()) menus.insert(live);
        const std::string popup = GetPopupDialog().IsOpen() ? GetPopupDialog().GetText() : "";
        if (popup != shown && !popup.empty())
        {
            popups.push_back(popup);
            SVec3 at;
            if (popup == "Saving... Do not switch off." && HeroAt(at)) atSaves.push_back(at);
            if (popup == "The game in progress will be lost. Load anyway?" && HeroAt(beforeLoad)) walked = true;
            if (popup == "Loading...") loading = true;
        }
        if (live == "eula" && licenceOnDisk < 0)
        {
            // The start screen's accept made game.sav before the licence came up.
            const auto image = std::make_unique<SSaveImage>();
            if (OnDisk(*image) && image->m_uBlocksValid == 1) licenceOnDisk = int64_t(Licence(*image));
        }
        if (popup.empty() && shown == "Saving... Do not switch off." && !PlayingZone().empty())
        {
            const auto image = std::make_unique<SSaveImage>();
            diskAfterSaves.push_back(OnDisk(*image) ? UsedSlots(*image) : std::vector<int32_t>{-1});
        }
        shown = popup;
        SVec3 at;
        if (loading && popup.empty() && live.empty() && HeroAt(at))
        {
            afterLoads.push_back(at);
            loading = false;
        }
    };
    ASSERT_TRUE(PlayWholeRoad(*this, "saves.txt", look));

    for (const char* menu : {"start", "eula", "main", "pda"})
        EXPECT_TRUE(menus.count(menu)) << menu;
    const std::vector<std::string> expected = {
        "Reading saved games...",       // the start screen: no file yet,
        "Saving... Do not switch off.", // so one is made
        "Saving... Do not switch off.", // the licence accepted
        "Choose a slot to save into.", // backed out of
        "Choose a slot to save into.",
        "Saving... Do not switch off.",
        "Choose a slot to save into.",
        "Overwrite this saved game?", // No
        "Choose a slot to save into.",
        "Overwrite this saved game?", // Yes
        "Saving... Do not switch off.",
        "Choose a saved game to load.",
        "The game in progress will be lost. Load anyway?",
        "Loading...",
        "Return to the main menu? Anything since the last save will be lost.",
        "Choose a saved game to load.",
        "Loading...",
    };
    EXPECT_EQ(popups, expected);

    // The first save and the one over it both hold the one slot 0.
    ASSERT_EQ(diskAfterSaves.size(), 2u);
    for (const std::vector<int32_t>& slots : diskAfterSaves)
        EXPECT_EQ(slots, std::vector<int32_t>{0});
    const auto image = std::make_unique<SSaveImage>();
    ASSERT_TRUE(OnDisk(*image));
    EXPECT_EQ(UsedSlots(*image), std::vector<int32_t>{0});
    // The file the first accept made held no licence; the accepted one is kept in it.
    EXPECT_EQ(licenceOnDisk, 0);
    EXPECT_GT(GetOptions().GetLicenceVersion(), 0u);
    EXPECT_EQ(Licence(*image), GetOptions().GetLicenceVersion());
    const SSavePlayerRecord* record = GetSaveLoad().FindRecord(0);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(UsedSlots(record->m_image), std::vector<int32_t>{0});

    // Both loads put the hero back where the last save found him, away from the walk's end.
    ASSERT_EQ(atSaves.size(), 2u);
    ASSERT_TRUE(walked);
    EXPECT_GT(Apart(atSaves[1], beforeLoad), 100.0f);
    ASSERT_EQ(afterLoads.size(), 2u);
    for (const SVec3& at : afterLoads)
        EXPECT_LT(Apart(atSaves[1], at), 5.0f);
}
