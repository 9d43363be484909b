// The loading screen's road (screens_loading.txt) played in the program from the start screen
// as `--input` plays it: two players against each other leave the fen by the keep's gate, and
// the loading screen shows the fen's results and the ranks' rewards before the keep.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "GameFixture.h"
#include "RoadPlay.h"
#include "app/engine/InputContext.h"
#include "app/engine/InputScript.h"
#include "characters/items/InventorySystem.h"
#include "game/map/Map.h"
#include "game/players/Multiplayer.h"
#include "game/session/GameObject.h"
#include "input/Input.h"
#include "ui/menus/MenuLoading.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/StatBoard.h"

namespace
{
class LoadingRoadGameTest : public StartingGameTest
{
};

// The script frame of the road's accept on the loading screen.
constexpr uint32_t kAccept = 13366;
} // namespace

// Pad 1 drops in on the fen, fells two foes, and the players play against each other; the keep's gate opens
// the loading screen on the fen's results, titled with the fen (not the keep ahead): each
// player's lines under the name of the hero the player drives, the first rank's reward in
// gold and experience added to its line and its gold, and the last rank's line with its
// rank alone and no gold; once the board stops, the image of the hero best at felling and
// at damage stands beside it. The accept ends the board's animation at once and goes on: the
// keep plays with both players.
TEST_F(LoadingRoadGameTest, TwoPlayersAgainstEachOtherSeeTheFensResultsBeforeTheKeep)
{
    CMenuMgr& menus = GetMenuMgr();
    bool against = false, results = false, animatingBefore = false, animatingAfter = true;
    std::string title, first, second, image;
    bool imageShown = false;
    int32_t boardLines = 0, resultRows = 0;
    uint32_t moneyBefore[2] = {}, moneyAfter[2] = {};
    bool keep = false;
    int32_t keepPlayers = 0;
    // The farthest either hero stood from the view's middle while both players walked the
    // fen (1 is the screen's edge).
    float farthest = 0.0f;
    int32_t sharedFrames = 0;
    const auto look = [&](uint32_t frame, const Gap::Display::igInputScript& script)
    {
        const uint32_t clock = uint32_t(script.getClock(frame));
        const bool loading = std::strcmp(menus.GetLiveMenuName(), "loading") == 0;
        if (!loading && !results && GetMap().IsZoneActive() && GetMultiplayer().GetActivePlayerCount() == 2)
        {
            farthest = std::max(farthest, HeroesScreenReach(2));
            ++sharedFrames;
        }
        if (!loading && !results)
        {
            against = GetGameObject().IsRuntimeFlag11() && GetMultiplayer().GetActivePlayerCount() == 2;
            for (int32_t p = 0; p < 2; ++p)
                moneyBefore[p] = GetInventorySystem().GetMoney(uint32_t(p));
        }
        if (loading && menus.GetLoadingTitle()[0])
        {
            if (!results) title = menus.GetLoadingTitle();
            results = true;
            StatBoard& board = menus.GetStatBoard();
            image = menus.GetLoadingImage();
            const auto* screen = static_cast<const CMenuLoading*>(menus.GetLiveMenu());
            if (!board.IsAnimating() && (screen->GetFlags() & CMenuLoading::kImageAttached)) imageShown = true;
            boardLines = std::max(boardLines, board.GetLineCount());
            board.GetResults(resultRows);
            if (clock + 1 == kAccept) animatingBefore = board.IsAnimating();
            if (clock == kAccept) animatingAfter = board.IsAnimating();
            for (int32_t i = 0; i < board.GetLineCount(); ++i)
            {
                const std::string label = board.GetLine(i)->m_szLabel;
                if (label.find(" - First") != std::string::npos) first = label;
                if (label.find(" - Second") != std::string::npos) second = label;
            }
            for (int32_t p = 0; p < 2; ++p)
                moneyAfter[p] = GetInventorySystem().GetMoney(uint32_t(p));
        }
        if (std::strcmp(GetMap().GetZoneName(), "demo_keep") == 0 && GetMap().IsZoneActive() && !loading)
        {
            keep = true;
            keepPlayers = GetMultiplayer().GetActivePlayerCount();
        }
    };
    ASSERT_TRUE(PlayWholeRoad(*this, "screens_loading.txt", look));
    EXPECT_GT(sharedFrames, 0);
    EXPECT_LE(farthest, 0.85f) << "the shared view keeps both heroes on the screen";
    EXPECT_TRUE(against) << "pad 1 joins against the first player";
    ASSERT_TRUE(results) << "the gate's loading screen showed no results";
    EXPECT_EQ(title, "The Sunken Fen");
    EXPECT_GT(boardLines, 0);
    EXPECT_EQ(resultRows, 2);
    // The fen is level 5: (5 + 2)^2 x 2 players x 0.25 for the first rank, x 100 in gold and
    // x 30 in experience; the second rank is the last and gets nothing.
    EXPECT_EQ(first, "Tavi Marrow - First 2450 gold, 735 experience");
    EXPECT_EQ(second, "Brannoc the Grey - Second");
    // Tavi dealt all the damage and felled as many foes as Brannoc: the board's best hero,
    // whose image stands beside the board once its animation ends.
    EXPECT_EQ(image, "tavi");
    EXPECT_TRUE(imageShown) << "the best hero's image was not shown after the board's animation";
    EXPECT_EQ(moneyAfter[0] + moneyAfter[1], moneyBefore[0] + moneyBefore[1] + 2450u);
    EXPECT_TRUE(animatingBefore && !animatingAfter) << "the accept ends the board's animation";
    EXPECT_TRUE(keep);
    EXPECT_EQ(keepPlayers, 2);
}
