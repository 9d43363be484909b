// The waymaster road (natives2.txt) played in process from the start screen as `--input`
// plays it: the waymaster's talk at his stone in the landing's south-east corner, the mark
// he sets (the fen's way out marked, the party's place kept), the gallery's sketches he
// opens, the return to the mark that brings the landing back with the party where it
// stood, the extraction dialog of the ways out he offers, and his question before he
// sends the party on to the fen, whose yes loads it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "actors/Actor.h"
#include "actors/ActorPlayerControl.h"
#include "app/TextPanePool.h"
#include "entities/kinds/ExtractionPoints.h"
#include "game/GameFixture.h"
#include "game/RoadPlay.h"
#include "game/map/ZoneLoad.h"
#include "script/ConversationSystem.h"
#include "ui/hud/Hud.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/PopupDialog.h"

namespace
{
bool Has(const CTextPane* pane, const char* text)
{
    return pane && std::string(pane->m_sText.c_str()).find(text) != std::string::npos;
}

class Natives2RoadGameTest : public StartingGameTest
{
};

TEST_F(Natives2RoadGameTest, TheWaymasterSetsTheMarkShowsTheSketchesAndTakesThePartyBack)
{
    int32_t offered = 0;
    bool fenOpenBefore = true, marked = false, reviewOpened = false, reviewClosed = false;
    SVec3 mark{}, beforeReturn{}, afterReturn{};
    int32_t loadsAtMark = -1, loadsAfter = -1;
    bool toldReturn = false, waysOffered = false, waysClosed = false, sentOn = false, fenReached = false;
    ASSERT_TRUE(PlayWholeRoad(
        *this, "natives2.txt",
        [&](uint32_t)
        {
            if (PlayingZone() == "demo_fen") fenReached = sentOn;
            if (PlayingZone() != "demo_zone2") return;
            const CActor* lead = GetActor(GetPlayerActor(0));
            if (!lead) return;
            CConversationSystem& talk = GetConversationSystem();
            // The waymaster's offers, each seen on his talk's response lists.
            static const char* const kOffers[] = {"Set our mark on the stone.", "Show us the old sketches.",
                                                  "Take us back to our mark.", "Which ways lead on from here?",
                                                  "Show us the way out.", "Send us on to the fen."};
            if (talk.IsActive())
                for (int32_t i = 0; i < 6; ++i)
                    if (Has(talk.GetResponsePane(), kOffers[i])) offered |= 1 << i;
            CHud& hud = GetHud();
            if (!marked && hud.FindMessageByText("THE WAYMASTER SETS THE PARTY'S MARK ON HIS STONE."))
            {
                marked = true;
                mark = lead->GetOrigin();
                loadsAtMark = GetZoneLoadRecord().m_iLoaded;
            }
            if (!marked) fenOpenBefore = fenOpenBefore && GetExtractionPointSystem().IsUnlockedByName("demo_fen");
            const std::string menu = GetMenuMgr().GetLiveMenuName();
            if (menu == "review") reviewOpened = true;
            if (reviewOpened && menu.empty()) reviewClosed = true;
            if (!toldReturn && hud.FindMessageByText("THE WAYMASTER LEADS THE PARTY BACK TO ITS MARK."))
            {
                toldReturn = true;
                beforeReturn = lead->GetOrigin();
            }
            // After the return, the ways out: the extraction dialog with its change of heroes,
            // closed with B.
            CPopupDialog& popup = GetPopupDialog();
            if (loadsAfter > 0 && popup.IsOpen() &&
                std::string(popup.GetText()).find("The way out of this zone. What will you do?") != std::string::npos)
                for (int32_t i = 0; i < popup.GetOptionCount(); ++i)
                    waysOffered = waysOffered || std::string(popup.GetOptionText(i)) == "Change heroes";
            if (waysOffered && !popup.IsOpen()) waysClosed = true;
            // Sent on to the fen: the waymaster's dialog asks first, with "No" chosen until
            // the player moves to "Yes".
            if (popup.IsOpen() && std::string(popup.GetText()) == "Leave the landing for the fen?" &&
                popup.GetOptionCount() == 2 && std::string(popup.GetOptionText(0)) == "Yes" &&
                std::string(popup.GetOptionText(1)) == "No")
                sentOn = true;
            if (toldReturn && GetZoneLoadRecord().m_iLoaded > loadsAtMark)
            {
                loadsAfter = GetZoneLoadRecord().m_iLoaded;
                afterReturn = lead->GetOrigin();
            }
        }));
    EXPECT_EQ(offered, 0x3f) << "not every offer of the waymaster's talk showed";
    ASSERT_TRUE(marked) << "the mark's message never showed";
    EXPECT_FALSE(fenOpenBefore) << "the fen's way out was open before the waymaster marked it";
    EXPECT_TRUE(GetExtractionPointSystem().IsUnlockedByName("demo_fen"));
    EXPECT_TRUE(reviewOpened) << "the sketches never opened the gallery";
    EXPECT_TRUE(reviewClosed);
    ASSERT_TRUE(toldReturn) << "the return's message never showed";
    // The return reloads the landing with the leader back where the mark was set, from a
    // place a few steps away.
    EXPECT_EQ(loadsAfter, loadsAtMark + 1);
    EXPECT_GT(std::hypot(beforeReturn.x - mark.x, beforeReturn.y - mark.y), 25.0f);
    EXPECT_LT(std::hypot(afterReturn.x - mark.x, afterReturn.y - mark.y), 10.0f);
    EXPECT_TRUE(waysOffered) << "the waymaster's ways out never showed the extraction dialog";
    EXPECT_TRUE(waysClosed);
    EXPECT_TRUE(sentOn) << "the waymaster never asked whether to leave for the fen";
    EXPECT_TRUE(fenReached) << "the fen never loaded after the players said yes";
}
} // namespace
