// The save flow in the headless game: the boot load creates "game.sav" in the install
// folder, saving through the chooser stores the running game in a slot, and loading it
// back goes through the same prompts, all by console commands and popup choices.
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "game/GameFixture.h"
#include "game/save/SaveLoad.h"
#include "online/platform/SteamWrapper.h"
#include "support/ScratchFolder.h"
#include "ui/menus/PopupDialog.h"

namespace
{
std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class SaveFileGame : public GameTest
{
  protected:
    void SetUp() override
    {
        GameTest::SetUp();
        ASSERT_TRUE(m_install.IsValid());
        setenv("QZT_INSTALL_DIR", m_install.Path().c_str(), 1);
        ASSERT_STREQ(GetSteamWrapper().GetInstallDir(), m_install.Path().c_str());
    }
    void TearDown() override
    {
        unsetenv("QZT_INSTALL_DIR");
        GameTest::TearDown();
    }
    // Frames until the save system is idle or waits on a chooser or confirmation.
    void RunSaveSystem()
    {
        for (int i = 0; i < 600 && GetSaveLoad().GetState() != 0; ++i)
        {
            const uint32_t kind = GetSaveLoad().GetPromptKind();
            if (kind >= CSaveLoad2::kPromptChooser && kind <= CSaveLoad2::kPromptOverwrite) return;
            ASSERT_TRUE(Frame());
        }
    }
    void Pick(const char* command) { ASSERT_TRUE(GetPopupDialog().ChooseCommand(command)) << command; }
    const SSaveImage& OnDisk()
    {
        m_disk = ReadBytes(m_install.Path("SavesDir/game.sav"));
        EXPECT_EQ(m_disk.size(), size_t(kSaveImageSize));
        m_disk.resize(kSaveImageSize);
        return *reinterpret_cast<const SSaveImage*>(m_disk.data());
    }

    CScratchFolder m_install{"qzt-install"};
    std::string m_disk;
};
} // namespace

TEST_F(SaveFileGame, SaveAndLoadThroughTheChooser)
{
    ASSERT_TRUE(Frame());
    // Boot load: no file yet, so one is made with the current options.
    ASSERT_TRUE(Exec("saveloadProcess 1"));
    RunSaveSystem();
    ASSERT_EQ(GetSaveLoad().GetState(), 0);
    {
        const SSaveImage& image = OnDisk();
        EXPECT_EQ(image.m_uMagic, kSaveMagic);
        EXPECT_EQ(image.m_uOwnerId, GetSteamWrapper().GetUserId());
        EXPECT_EQ(image.m_iUsedSlots, 0);
        EXPECT_EQ(image.m_uBlocksValid, 1u);
    }

    // Save into the new slot the chooser offers.
    ASSERT_TRUE(Exec("saveloadProcess 4"));
    RunSaveSystem();
    ASSERT_EQ(GetSaveLoad().GetPromptKind(), uint32_t(CSaveLoad2::kPromptChooser));
    Pick("saveloadChooseFile(0)");
    RunSaveSystem();
    ASSERT_EQ(GetSaveLoad().GetState(), 0);
    {
        const SSaveImage& image = OnDisk();
        EXPECT_EQ(image.m_iUsedSlots, 1);
        EXPECT_EQ(image.m_aiOrder[0], 0);
        EXPECT_EQ(image.m_aSlots[0].m_uMagic, kSaveMagic);
        EXPECT_EQ(std::memcmp(image.m_aSlots[0].m_auData + 2, "SAVEGAMESTART", 13), 0);
        EXPECT_FALSE(std::ifstream(m_install.Path("SavesDir/game.sav.tmp")).good());
    }

    // Load it back: the slot is listed and read without an error prompt.
    ASSERT_TRUE(Exec("saveloadProcess 3"));
    RunSaveSystem();
    ASSERT_EQ(GetSaveLoad().GetPromptKind(), uint32_t(CSaveLoad2::kPromptChooser));
    Pick("saveloadChooseFile(0)");
    if (GetSaveLoad().GetPromptKind() == CSaveLoad2::kPromptLoseGame) Pick("saveloadLoseGameState(0)");
    RunSaveSystem();
    EXPECT_EQ(GetSaveLoad().GetState(), 0);
    EXPECT_NE(GetSaveLoad().GetPromptText(), CSaveLoad2::kTextReadError);

    // A busy notice closes by itself after two seconds of game time.
    ASSERT_TRUE(Exec("saveloadProcess 2"));
    ASSERT_TRUE(RunUntil(GameSeconds() + 3.0f));
    EXPECT_EQ(GetSaveLoad().GetState(), 0);
    EXPECT_FALSE(GetPopupDialog().IsLayerOpen(1));
}
