// The second save road (saves2.txt) played in the program from the start screen as `--input`
// plays it, over a damaged game.sav the test writes first: the damaged file kept aside and a
// new one made, the options left once with their changes saved and once without (the mouse
// switch, full screen and vertical sync all put back), and the way out's save of every
// player's progress through the slot chooser while the way out's dialog stays up.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "RoadPlay.h"
#include "game/options/GraphicsOptions.h"
#include "game/options/Options.h"
#include "game/save/SaveLoad.h"
#include "support/ScratchFolder.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/PopupDialog.h"

namespace
{
// The damaged file: cut short, as a copy or a write broken off leaves one.
constexpr char kJunk = 'x';
constexpr size_t kCutSize = 4096;

class Saves2RoadGameTest : public StartingGameTest
{
  protected:
    void SetUp() override
    {
        StartingGameTest::SetUp();
        ASSERT_TRUE(m_install.IsValid());
        setenv("QZT_INSTALL_DIR", m_install.Path().c_str(), 1);
        // As a start-up with that installation folder would have it.
        ASSERT_TRUE(GetGraphicsOptions().SetInstallFolder(m_install.Path().c_str()));
        ASSERT_EQ(mkdir(m_install.Path("SavesDir").c_str(), 0755), 0);
        std::ofstream out(m_install.Path("SavesDir/game.sav"), std::ios::binary);
        const std::string junk(kCutSize, kJunk);
        out.write(junk.data(), std::streamsize(junk.size()));
        ASSERT_TRUE(out.good());
    }
    void TearDown() override
    {
        unsetenv("QZT_INSTALL_DIR");
        StartingGameTest::TearDown();
    }
    std::string Contents(const char* name) const
    {
        std::ifstream in(m_install.Path(name), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    // game.sav as it stands on disk; false when there is no whole image.
    bool OnDisk(SSaveImage& image) const
    {
        const std::string text = Contents("SavesDir/game.sav");
        if (text.size() != sizeof(SSaveImage)) return false;
        std::memcpy(static_cast<void*>(&image), text.data(), sizeof(SSaveImage));
        return true;
    }

    CScratchFolder m_install{"qzt-install"};
};

// The option switches and display settings the road changes, as one row.
struct SSettings
{
    bool m_bFollow, m_bMouse;
    int32_t m_iFullscreen, m_iVSync;
    bool m_bChanged;
    bool operator==(const SSettings&) const = default;
};

SSettings Settings()
{
    const COptions& options = GetOptions();
    const CGraphicsOptions& graphics = GetGraphicsOptions();
    return {options.GetSwitch(COptions::kViewFollow), options.GetMouseMove(), graphics.m_iFullscreen,
            graphics.m_iVSync, options.IsChanged()};
}

std::ostream& operator<<(std::ostream& out, const SSettings& s)
{
    return out << "follow=" << s.m_bFollow << " mouse=" << s.m_bMouse << " fullscreen=" << s.m_iFullscreen
               << " vsync=" << s.m_iVSync << " changed=" << s.m_bChanged;
}

// The slots in use in an image, in its most-recently-used order, with their names.
std::vector<std::string> SlotNames(const SSaveImage& image)
{
    std::vector<std::string> names;
    for (int32_t i = 0; i < image.m_iUsedSlots && i < SSaveImage::kSlots; ++i)
    {
        const int32_t slot = image.m_aiOrder[i];
        if (slot >= 0 && slot < SSaveImage::kSlots && image.m_aSlots[slot].m_uMagic == kSaveMagic)
            names.emplace_back(image.m_aszNames[slot],
                               strnlen(image.m_aszNames[slot], SSaveImage::kNameSize));
    }
    return names;
}

const char* const kWayOut = "The way out of this zone. What will you do?";
const char* const kSaving = "Saving... Do not switch off.";
const char* const kSaveChanges = "Save the changes?";
} // namespace

TEST_F(Saves2RoadGameTest, ADamagedSaveIsKeptAsideTheOptionsGoBackOnNoAndTheWayOutSavesProgress)
{
    std::vector<std::string> popups;
    std::string shown;
    // The settings when the options screen first opened, when each "Save the changes?"
    // came up, and when the main menu came back after each answer.
    SSettings atStart{};
    std::vector<SSettings> asked, answered;
    bool optionsOpen = false, optionsSeen = false;
    // Whether the way out's dialog stayed up under the save's notice; the slots on disk and
    // the settings file's text once the save was written.
    bool wayOutUnderSave = false;
    std::vector<std::string> diskAfterSave;
    std::string settingsAfterYes, settingsAtEnd;
    bool closedAfterSave = false;
    const auto look = [&](uint32_t)
    {
        const std::string live = GetMenuMgr().GetLiveMenuName();
        CPopupDialog& dialog = GetPopupDialog();
        const std::string popup = dialog.IsOpen() ? dialog.GetText() : "";
        if (live == "options" && !optionsSeen) atStart = Settings();
        optionsSeen = optionsSeen || live == "options";
        if (live == "options") optionsOpen = true;
        if (optionsOpen && live == "main" && popup.empty())
        {
            optionsOpen = false;
            answered.push_back(Settings());
            if (answered.size() == 1) settingsAfterYes = Contents("Settings/graphics_options.xml");
        }
        if (popup != shown && !popup.empty())
        {
            popups.push_back(popup);
            if (popup == kSaveChanges) asked.push_back(Settings());
            if (popup == kSaving && !PlayingZone().empty()) wayOutUnderSave = dialog.IsLayerOpen(0);
        }
        if (popup != kSaving && shown == kSaving && !PlayingZone().empty())
        {
            const auto image = std::make_unique<SSaveImage>();
            diskAfterSave = OnDisk(*image) ? SlotNames(*image) : std::vector<std::string>{"(no whole file)"};
        }
        if (popup.empty() && shown == kWayOut && !diskAfterSave.empty()) closedAfterSave = true;
        shown = popup;
    };
    ASSERT_TRUE(PlayWholeRoad(*this, "saves2.txt", look));

    const std::vector<std::string> expected = {
        "Reading saved games...", // the damaged file read at the start screen's accept,
        kSaving,                  // and a new one made
        kSaving,                  // the licence accepted
        kSaveChanges,             // Yes
        kSaving,
        kSaveChanges, // No
        kWayOut,
        "Choose a slot to save into.",
        kWayOut, // the chooser's answer closes it; the way out's dialog is under it
        kSaving,
        kWayOut,
    };
    EXPECT_EQ(popups, expected);

    // The damaged file is kept whole beside the new one, which holds the accepted licence,
    // and the player is told so.
    EXPECT_EQ(Contents("SavesDir/game.sav.1.bak"), std::string(kCutSize, kJunk));
    const char* userData = getenv("QZT_USER_DATA");
    ASSERT_NE(userData, nullptr);
    std::ifstream logFile(std::string(userData) + "/qzt.log");
    std::ostringstream log;
    log << logFile.rdbuf();
    EXPECT_NE(log.str().find("is kept aside as"), std::string::npos) << log.str();
    const auto image = std::make_unique<SSaveImage>();
    ASSERT_TRUE(OnDisk(*image));
    EXPECT_EQ(image->m_uBlocksValid, 1u);
    uint32_t licence = 0;
    std::memcpy(&licence, image->m_auOptions + SOptionsRecord::kAgreementOffset, sizeof(licence));
    EXPECT_GT(licence, 0u);
    EXPECT_EQ(licence, GetOptions().GetLicenceVersion());

    // The first visit's change is saved; the second visit's three are put back by No, the
    // display with them, and nothing is left to save.
    ASSERT_TRUE(optionsSeen);
    EXPECT_EQ(atStart, (SSettings{true, atStart.m_bMouse, 1, 1, false}));
    ASSERT_EQ(asked.size(), 2u);
    ASSERT_EQ(answered.size(), 2u);
    EXPECT_EQ(answered[0], (SSettings{false, atStart.m_bMouse, 1, 1, false}));
    EXPECT_EQ(asked[1], (SSettings{false, !atStart.m_bMouse, 0, 0, true}))
        << "the screen's changes are applied when it asks";
    EXPECT_EQ(answered[1], answered[0]);
    EXPECT_NE(settingsAfterYes.find("Fullscreen=\"true\""), std::string::npos) << settingsAfterYes;
    EXPECT_EQ(Contents("Settings/graphics_options.xml"), settingsAfterYes) << "No writes nothing";

    // The way out's save: one new slot named after the zone, written with the dialog still
    // up, which back then closed; the save system is idle again.
    EXPECT_TRUE(wayOutUnderSave);
    ASSERT_EQ(diskAfterSave.size(), 1u);
    EXPECT_NE(diskAfterSave[0].find("Easy"), std::string::npos) << diskAfterSave[0];
    EXPECT_EQ(SlotNames(*image), diskAfterSave);
    EXPECT_TRUE(closedAfterSave);
    EXPECT_FALSE(GetPopupDialog().IsOpen());
    EXPECT_EQ(GetSaveLoad().GetState(), 0);
}
