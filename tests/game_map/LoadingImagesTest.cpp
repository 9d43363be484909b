// The loading screen image: zone images, heroes' images by permission, table and files,
// comic covers and the default, each choice with the same synchronised draws; and the
// image a zone link remembers for the load that follows.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "core/Command.h"
#include "core/Random.h"
#include "core/data/XmlbDocument.h"
#include "game/map/LoadingImages.h"
#include "game/map/Map.h"
#include "game/map/ZoneInfoSystem.h"
#include "ui/menus/MenuMgr.h"
#include "xmlbc/XmlbCompiler.h"

namespace
{
// The defaults describe a hero whose images may be shown offline. A test changes the one or two
// fields that matter to its case.
struct SHero
{
    // The icon number, padded to two digits, begins the image name, followed by a two-digit image
    // number: 7 leads to 0701, 0702 and 0703, and 12 to 1201.
    int32_t m_iIcon = 7;
    bool m_bPlayable = true, m_bRecord = true, m_bFlag4 = false, m_bUnlocked = true, m_bSelected = false;
};

// A character table (index 0 is no character) and a set of files.
class CFakeImageSource final : public ILoadingImageSource
{
  public:
    // Counts the empty index 0 as well, so one hero gives 2 and the valid indices run from 1 to
    // the number of heroes.
    int32_t GetCharacterCount() override { return int32_t(m_heroes.size()) + 1; }
    bool IsPlayable(int32_t i) override { return Hero(i) && Hero(i)->m_bPlayable; }
    // Without a record the outputs stay untouched, so the caller must look at the result first.
    bool GetRecord(int32_t i, int32_t& icon, bool& flag4) override
    {
        if (!Hero(i) || !Hero(i)->m_bRecord) return false;
        icon = Hero(i)->m_iIcon;
        flag4 = Hero(i)->m_bFlag4;
        return true;
    }
    bool IsSelected(int32_t i) override { return Hero(i) && Hero(i)->m_bSelected; }
    bool IsUnlocked(int32_t i) override { return Hero(i) && Hero(i)->m_bUnlocked; }
    bool IsOnlineSession() override { return m_bOnline; }
    // The comic name alone decides whether a course is active, so the two answers cannot disagree.
    bool IsCourseActive() override { return m_pComic != nullptr; }
    const char* GetComicCharacterName() override { return m_pComic; }
    // Player 0 plays the first hero, at index 1. Other players, or an empty table, get 0, which is
    // no character.
    int32_t GetPlayerCharacter(int32_t player) override { return player == 0 && !m_heroes.empty() ? 1 : 0; }
    bool FileExists(const char* name) override { return m_files.count(name) != 0; }

    // Index 1 is m_heroes[0]. Index 0, negative indices and those past the end give null, which
    // the queries above turn into false.
    const SHero* Hero(int32_t i) const
    {
        return i >= 1 && i <= int32_t(m_heroes.size()) ? &m_heroes[i - 1] : nullptr;
    }

    std::vector<SHero> m_heroes;
    std::set<std::string> m_files;
    bool m_bOnline = false;
    const char* m_pComic = nullptr;
};

// Counts the runs of the openmenu command. The handler is a plain function without access to the
// fixture, so the count lives outside it.
int g_iOpened = 0;
void OpenMenu(const char** cursor)
{
    ++g_iOpened;
    // No menu files here: the menu the command names is made live as a plain menu.
    CMenu* menu = CreateMenuByType(GetMenuMgr().GetMenuStore(), GetCommand().NextToken(cursor), "");
    // A failed assertion returns from this function, so MakeLive never gets a null menu.
    ASSERT_NE(menu, nullptr);
    MakeLive(menu, nullptr);
}

class LoadingImages : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Just the first zone has a texture of its own; the second must find its image by the
        // other rules.
        static const char kZones[] = R"(<zones>
  <zone name="imaged" savename="Imaged Zone" texture="textures/loading/imaged"/>
  <zone name="plain" savename="Plain Zone"/>
</zones>)";
        std::vector<char> bytes;
        std::string error;
        ASSERT_TRUE(xmlbc::CompileXml(kZones, std::strlen(kZones), bytes, error)) << error;
        ASSERT_TRUE(m_document.LoadFromMemory("zoneinfo.xmlb", bytes.data(), int32_t(bytes.size())));
        ASSERT_TRUE(GetZoneInfoSystem().LoadDocument(m_document));
        // The result is kept so that TearDown removes the command only if it was registered here.
        m_bOwnsOpenMenu = GetCommand().Register("openmenu", OpenMenu);
        // The source is a member of the fixture and the game keeps a pointer to it, so TearDown
        // must set the pointer back to null before the fixture goes away.
        SetLoadingImageSource(&m_source);
        GetMenuMgr().CloseAllMenus();
        g_iOpened = 0;
    }
    void TearDown() override
    {
        SetLoadingImageSource(nullptr);
        if (m_bOwnsOpenMenu) GetCommand().Unregister("openmenu");
        GetMenuMgr().CloseAllMenus();
        GetZoneInfoSystem().Reset();
    }
    // Shows the loading screen for a zone; the draws it took.
    uint32_t Show(const char* zone, bool remember)
    {
        GetMenuMgr().CloseAllMenus();
        SeedRandom(8675309, true);
        m_map.ShowLoadingScreen(zone, remember);
        return GetSyncedRandomDraws();
    }

    XmlbDocument m_document;
    bool m_bOwnsOpenMenu = false;
    CFakeImageSource m_source;
    CMap m_map;
};
} // namespace

TEST_F(LoadingImages, ImageByZoneAndHeroesWithTheSameDrawsWhateverFilesExist)
{
    const char* kDefault = "textures/loading/zephra_load.png";
    SHero locked;
    locked.m_bUnlocked = false;
    SHero flagged;
    flagged.m_bFlag4 = true;
    SHero other;
    other.m_iIcon = 12;
    SHero selected;
    selected.m_bSelected = true;
    // The selected hero is locked as well, so the online case proves that the selection decides
    // there and the lock does not.
    selected.m_bUnlocked = false;

    struct SCase
    {
        const char* m_pZone;
        std::vector<SHero> m_heroes;
        // The files are looked up with the extension .igb, while the image handed to the menu is
        // named .png.
        std::set<std::string> m_files;
        bool m_bOnline;
        const char* m_pComic;
        // Holds more than one name where the choice is random: with files 0702 and 0703 either
        // image is right.
        std::set<std::string> m_oneOf;
    } cases[] = {
        {"imaged", {SHero()}, {"textures/loading/0701.igb"}, false, nullptr, {"textures/loading/imaged.png"}},
        {"plain", {}, {}, false, nullptr, {kDefault}},
        {"plain", {SHero()}, {}, false, nullptr, {kDefault}}, // no image file
        {"unknown", {SHero()}, {"textures/loading/0701.igb"}, false, nullptr, {"textures/loading/0701.png"}},
        {"plain",
         {SHero()},
         {"textures/loading/0702.igb", "textures/loading/0703.igb"},
         false,
         nullptr,
         {"textures/loading/0702.png", "textures/loading/0703.png"}},
        {"plain", {locked}, {"textures/loading/0701.igb"}, false, nullptr, {kDefault}},
        {"plain", {flagged}, {"textures/loading/0701.igb"}, false, nullptr, {kDefault}},
        {"plain",
         {locked, other},
         {"textures/loading/0701.igb", "textures/loading/1201.igb"},
         false,
         nullptr,
         {"textures/loading/1201.png"}},
        // Online only the heroes selected in the team, locked or not.
        {"plain",
         {selected, other},
         {"textures/loading/0701.igb", "textures/loading/1201.igb"},
         true,
         nullptr,
         {"textures/loading/0701.png"}},
        // A course shows its comic cover when the cover exists, else a player's hero.
        {"plain", {SHero()}, {"textures/comic/Vexa_cov.igb"}, false, "Vexa", {"textures/comic/Vexa_cov.png"}},
        {"plain", {SHero()}, {"textures/loading/0701.igb"}, false, "Vexa", {"textures/loading/0701.png"}},
        {"plain", {SHero()}, {}, false, "../../x", {kDefault}},
    };
    // The map is shared by all cases. Passing false for remember keeps the image of one case from
    // being shown in the next.
    for (const SCase& c : cases)
    {
        m_source.m_heroes = c.m_heroes;
        m_source.m_files = c.m_files;
        m_source.m_bOnline = c.m_bOnline;
        m_source.m_pComic = c.m_pComic;
        const std::string zone = c.m_pZone;
        // Three draws are made even when the zone has its own image or the default is used.
        // Otherwise the synchronised sequence would depend on which files exist.
        EXPECT_EQ(Show(c.m_pZone, false), 3u) << zone;
        EXPECT_TRUE(c.m_oneOf.count(GetMenuMgr().GetViewImage()))
            << zone << ": " << GetMenuMgr().GetViewImage();
        EXPECT_STREQ(GetMenuMgr().GetLiveMenuName(), "loading");
    }
    // The title is the savename of the last zone shown, not its name.
    EXPECT_STREQ(m_map.GetZoneTitle(), "Plain Zone");
}

TEST_F(LoadingImages, AZoneLinkRemembersTheImageForTheLoadThatFollows)
{
    m_source.m_heroes = {SHero()};
    // Three files leave a real choice, so the test takes whatever image came out and compares the
    // later ones with it.
    m_source.m_files = {"textures/loading/0701.igb", "textures/loading/0702.igb",
                        "textures/loading/0703.igb"};
    Show("plain", true);
    const std::string chosen = GetMenuMgr().GetViewImage();
    // Searching backwards from position 0 can match at the start alone, so a result of 0 means
    // that the name begins with this prefix.
    EXPECT_EQ(chosen.rfind("textures/loading/070", 0), 0u);
    EXPECT_EQ(m_map.GetRememberedLoadImage(), chosen);

    // A second call while the loading menu is live changes nothing.
    m_map.ShowLoadingScreen("imaged", false);
    // The map is called directly above because Show would have closed the live menu. The zone's
    // own image was not taken and the command did not run again.
    EXPECT_EQ(GetMenuMgr().GetViewImage(), chosen);
    EXPECT_EQ(g_iOpened, 1);

    // The load shows the remembered image, even for a zone with its own, and forgets it.
    EXPECT_EQ(Show("imaged", false), 0u);
    EXPECT_EQ(GetMenuMgr().GetViewImage(), chosen);
    EXPECT_STREQ(m_map.GetRememberedLoadImage(), "");
    // With the memory now empty, the same call follows the normal rules and gives the zone's own
    // image.
    Show("imaged", false);
    EXPECT_STREQ(GetMenuMgr().GetViewImage(), "textures/loading/imaged.png");
}
