// The team menu of a free-pick zone, played in the program as screens_team4.txt plays it from
// the start screen: in the fen the team page opens without a named team; the cheat sequences
// entered on the directional pad there are taken by the menu (the money, the talents, the
// levels, the unlocks), the outfits page tells that outfits change only in a named team, and
// the raised heroes take their levels once the menu is left. With the keyboard and mouse
// given to the first player, a click on the second team slot chooses the companion Brannoc
// and the other button opens his panels.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "GameFixture.h"
#include "RoadPlay.h"
#include "app/Cheats.h"
#include "characters/CharacterRecord.h"
#include "characters/Characters.h"
#include "characters/items/InventorySystem.h"
#include "core/data/Strings.h"
#include "game/options/Options.h"
#include "game/session/GameObject.h"
#include "input/Input.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/PopupDialog.h"
#include "ui/menus/team/MenuTeam.h"

namespace
{
// The cheats the team menu takes while it is open.
constexpr int32_t kMenuCheatList[] = {0, 2, 5, 6, 8, 14, 15};

// The team menu when it is the live menu.
CMenuTeam* LiveTeamMenu()
{
    if (std::strcmp(GetMenuMgr().GetLiveMenuName(), "team") != 0) return nullptr;
    return static_cast<CMenuTeam*>(GetMenuMgr().GetLiveMenu());
}

std::string HeroName(const SCharacterRecord* record)
{
    return record ? record->m_name.c_str() : "";
}

// What the road showed, gathered by its look at every frame.
struct STeamRoadSeen
{
    bool m_bFenTeamMenu = false;   // the team menu opened in the fen
    bool m_bNamedInFen = false;    // ... in the named-team form
    bool m_bCheatQuestion = false; // the cheats' yes/no question was asked
    bool m_bOutfitNotice = false;  // the outfits page's notice of the named team
    uint32_t m_auMoneyBefore[4] = {};
    int32_t m_iSkinBefore = -1, m_iSkinAfter = -1;
    bool m_bLeftChanged = false;       // the first visit was left in the fen
    bool m_bConfirmedOut = false;      // ... by the confirm
    bool m_bMouseGiven = false;        // the mouse belongs to a player
    bool m_bClickChoseBrannoc = false; // the second slot chosen by a click, Brannoc current
    bool m_bBrannocPanels = false;     // a panel of Brannoc's opened from the overview
    bool m_bBrannocStats = false;      // his statistics page
    bool m_bKeyboardVisit = false;     // the second visit, by keyboard
};

class TeamMenu5RoadGameTest : public StartingGameTest
{
  protected:
    void PlayRoad()
    {
        int32_t visits = 0;
        bool wasOpen = false;
        uint8_t openFlags = 0;
        const auto look = [&](uint32_t)
        {
            CMenuTeam* menu = LiveTeamMenu();
            const bool inFen = PlayingZone() == "demo_fen";
            if (menu && !wasOpen && inFen)
            {
                ++visits;
                if (visits == 1)
                {
                    m_seen.m_bFenTeamMenu = true;
                    for (uint32_t p = 0; p < 4; ++p)
                        m_seen.m_auMoneyBefore[p] = GetInventorySystem().GetMoney(p);
                    if (SCharacterRecord* own = GetCharacters().GetRecordByName("tavi", -1))
                        m_seen.m_iSkinBefore = own->m_uSkinIndex;
                }
                if (visits == 2) m_seen.m_bKeyboardVisit = GetInput().IsMouseAssigned();
            }
            if (!menu && wasOpen && visits == 1 && inFen)
            {
                m_seen.m_bLeftChanged = true;
                m_seen.m_bConfirmedOut = (openFlags & STeamMenuShared::kLeave) != 0;
                if (SCharacterRecord* own = GetCharacters().GetRecordByName("tavi", -1))
                    m_seen.m_iSkinAfter = own->m_uSkinIndex;
            }
            wasOpen = menu != nullptr;
            if (menu) openFlags = GetTeamMenuShared().mStaticFlags;
            if (GetInput().IsMouseAssigned()) m_seen.m_bMouseGiven = true;
            CPopupDialog& popup = GetPopupDialog();
            if (popup.IsOpen())
            {
                const char* text = popup.GetText() ? popup.GetText() : "";
                const char* question = GetStrings().Get(11043);
                if (GetCheats().GetState() == CCheats::kDialogOpen && question &&
                    std::strcmp(text, question) == 0)
                    m_seen.m_bCheatQuestion = true;
                if (menu && menu->GetCurrentMode() == 3 &&
                    std::strcmp(text, "Outfits change only in a named team.") == 0)
                    m_seen.m_bOutfitNotice = true;
            }
            if (!menu || !inFen) return;
            const STeamMenuShared& shared = GetTeamMenuShared();
            if (shared.mStaticFlags & STeamMenuShared::kNamedTeam) m_seen.m_bNamedInFen = true;
            if (visits != 2) return;
            const bool brannoc = HeroName(shared.mHero) == "brannoc";
            if (menu->GetCurrentMode() == 0 && shared.mSelPlayer == 1 && brannoc)
                m_seen.m_bClickChoseBrannoc = true;
            if (m_seen.m_bClickChoseBrannoc && brannoc && menu->GetCurrentMode() == 3)
                m_seen.m_bBrannocPanels = true;
            if (m_seen.m_bBrannocPanels && brannoc && menu->GetCurrentMode() == 5)
                m_seen.m_bBrannocStats = true;
        };
        ASSERT_TRUE(PlayWholeRoad(*this, "screens_team4.txt", look));
    }

    STeamRoadSeen m_seen;
};
} // namespace

TEST_F(TeamMenu5RoadGameTest, TheFensTeamMenuTakesTheCheatsAndOpensACompanionsPanelsByMouse)
{
    ASSERT_NO_FATAL_FAILURE(PlayRoad());
    // The fen starts black: its team menu is the free pick, not the named team.
    EXPECT_TRUE(m_seen.m_bFenTeamMenu);
    EXPECT_FALSE(m_seen.m_bNamedInFen);

    // The first cheat asks its question; every sequence entered was taken by the menu.
    EXPECT_TRUE(m_seen.m_bCheatQuestion);
    EXPECT_TRUE(GetCheats().WereCheatsUsed());
    EXPECT_TRUE(GetOptions().GetCheatFlag());
    for (const int32_t cheat : kMenuCheatList)
        EXPECT_FALSE(GetCheats().IsCheatOn(cheat, false)) << cheat;
    // Each of the four players has 100,000 more.
    for (uint32_t p = 0; p < 4; ++p)
        EXPECT_EQ(GetInventorySystem().GetMoney(p), m_seen.m_auMoneyBefore[p] + 100000u) << p;
    // The heroes stand at level 99; the team's own record is not raised with them.
    CCharacters& characters = GetCharacters();
    for (const char* name : {"tavi", "brannoc", "sela", "odo"})
    {
        SCharacterRecord* record = characters.GetRecordByName(name, -1);
        ASSERT_NE(record, nullptr) << name;
        EXPECT_EQ(record->GetEffectiveLevel(), 99) << name;
        EXPECT_TRUE(GetOptions().IsCharacterUnlocked(record->m_uTableIndex, false)) << name;
    }
    if (SCharacterRecord* team = characters.GetRecordByName("team_character", -1))
    {
        EXPECT_LT(team->GetEffectiveLevel(), 99);
    }
    // Every talent of the first player's hero has at least its first granted level.
    SCharacterRecord* tavi = characters.GetRecordByName("tavi", -1);
    ASSERT_NE(tavi, nullptr);
    ASSERT_GT(tavi->m_attributes.GetTalentCount(), 0u);
    for (uint32_t i = 0; i < tavi->m_attributes.GetTalentCount(); ++i)
    {
        const uint16_t id = tavi->m_attributes.GetTalentEntry(i).m_uId;
        EXPECT_GE(tavi->m_attributes.GetTalentBase(id), 1) << id;
    }

    // An outfit is not changed in the free pick: the page says so and the skin stays.
    EXPECT_TRUE(m_seen.m_bOutfitNotice);
    EXPECT_EQ(m_seen.m_iSkinAfter, m_seen.m_iSkinBefore);
    // The confirm leaves the free pick's overview as the way back does.
    EXPECT_TRUE(m_seen.m_bLeftChanged);
    EXPECT_TRUE(m_seen.m_bConfirmedOut);

    // By keyboard and mouse: the click on the second slot chooses Brannoc, whose panels open
    // though the AI plays him, down to his statistics.
    EXPECT_TRUE(m_seen.m_bMouseGiven);
    EXPECT_TRUE(m_seen.m_bKeyboardVisit);
    EXPECT_TRUE(m_seen.m_bClickChoseBrannoc);
    EXPECT_TRUE(m_seen.m_bBrannocPanels);
    EXPECT_TRUE(m_seen.m_bBrannocStats);
    // The road plays on in the fen.
    EXPECT_STREQ(GetMenuMgr().GetLiveMenuName(), "");
    EXPECT_EQ(PlayingZone(), "demo_fen");
}
