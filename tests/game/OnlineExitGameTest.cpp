// Leaving an online game for the menus, and a zone handed to the team menu online: this
// copy hosts or joined a game with a bare peer module on the in-memory pipe.
#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/Text.h"
#include "core/data/Strings.h"
#include "game/GameFixture.h"
#include "game/PipeSession.h"
#include "game/map/Map.h"
#include "game/session/GameObject.h"
#include "online/NetMenuManager.h"
#include "online/net/NetManager.h"
#include "online/session/NetPlayManager.h"
#include "online_net/NetPipe.h"
#include "ui/menus/PopupDialog.h"

using namespace nettest;

namespace
{
const char* Text(uint16_t id)
{
    const char* text = GetStrings().Get(id);
    return text ? text : "";
}

uint32_t Word(const Bytes& data, size_t at)
{
    uint32_t value = 0;
    std::memcpy(&value, data.data() + at, sizeof(value));
    return value;
}

// The drop notices (43) the peer heard, as (player id, text id, flag) triples.
std::vector<std::array<uint32_t, 3>> DropNotices(const SSeen& seen)
{
    std::vector<std::array<uint32_t, 3>> notices;
    for (const SSeen::SEntry& entry : seen.entries)
        if (entry.id == CNetPlayManager::kMsgDropNotice && entry.data.size() == 12)
            notices.push_back({Word(entry.data, 0), Word(entry.data, 4), Word(entry.data, 8)});
    return notices;
}
} // namespace

TEST_F(GameTest, LeavingAnOnlineGameAsksTellsThePeerAndReportsTheLeave)
{
    struct SCase
    {
        bool host;
        uint16_t askText;    // the question of "mainmenuexit" without a mode
        uint32_t othersText; // what the peer is told
    };
    for (const SCase& c : {SCase{true, 4056, 4358}, SCase{false, 1034, 4359}})
    {
        SCOPED_TRACE(c.host ? "hosting" : "joined");
        ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
        COnlineGame online;
        ASSERT_TRUE(online.Start(c.host));
        GetNetManager().SetFlag(1);
        CPopupDialog& popup = GetPopupDialog();
        CNetMenuManager& flow = GetNetMenuManager();
        const int32_t localId = c.host ? 0 : 1;

        // The question: the host is warned that leaving ends the game, and the exit is
        // marked as asked. Host-answered in play; each machine answers for itself while the
        // menus hold the game.
        popup.CloseAll();
        ASSERT_TRUE(Exec("mainmenuexit"));
        ASSERT_TRUE(popup.IsLayerOpen(1));
        EXPECT_STREQ(popup.GetText(), Text(c.askText));
        EXPECT_TRUE(flow.IsExitAsked());
        EXPECT_TRUE(popup.GetHostAnswers());
        popup.CloseAll();
        flow.SetMenuPause(true);
        ASSERT_TRUE(Exec("mainmenuexit"));
        EXPECT_FALSE(popup.GetHostAnswers());
        popup.CloseAll();
        flow.SetMenuPause(false);

        // Leaving: the peer hears it once, and the report is that this player left (not
        // that the connection was lost).
        online.seen.entries.clear();
        ASSERT_TRUE(Exec("mainmenuexit 1"));
        EXPECT_FALSE(flow.IsExitAsked());
        EXPECT_FALSE(GetNetPlayManager().IsSessionActive());
        for (int32_t i = 0; i < 3; ++i)
            PeerFrame(online.peer);
        const auto notices = DropNotices(online.seen);
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0][0], uint32_t(localId));
        EXPECT_EQ(notices[0][1], c.othersText);
        EXPECT_EQ(notices[0][2], 0u);
        EXPECT_STREQ(GetNetPlayManager().GetLossText(), Text(4300));
        popup.CloseAll();
    }
    GetNetManager().SetFlag(0);
}

TEST_F(GameTest, LeavingWithNobootTellsNobodyAndClearsTheAskedExit)
{
    ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
    COnlineGame online;
    ASSERT_TRUE(online.Start(true));
    GetNetManager().SetFlag(1);
    ASSERT_TRUE(Exec("mainmenuexit"));
    ASSERT_TRUE(GetNetMenuManager().IsExitAsked());
    GetPopupDialog().CloseAll();

    online.seen.entries.clear();
    ASSERT_TRUE(Exec("mainmenuexit noboot"));
    for (int32_t i = 0; i < 3; ++i)
        PeerFrame(online.peer);
    EXPECT_TRUE(DropNotices(online.seen).empty());
    EXPECT_FALSE(GetNetMenuManager().IsExitAsked());
    EXPECT_FALSE(GetNetPlayManager().IsSessionActive());
    GetNetManager().SetFlag(0);
}

TEST_F(GameTest, OfflineTheExitQuestionIsHostAnsweredAndMarksNothing)
{
    ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
    ASSERT_TRUE(Exec("mainmenuexit"));
    CPopupDialog& popup = GetPopupDialog();
    ASSERT_TRUE(popup.IsLayerOpen(1));
    EXPECT_STREQ(popup.GetText(), Text(1034));
    EXPECT_TRUE(popup.GetHostAnswers());
    EXPECT_FALSE(GetNetMenuManager().IsExitAsked());
    popup.CloseAll();
}

TEST_F(GameTest, AZoneForTheTeamMenuOnlineOnHardDifficultyHaltsAndRunsTheSession)
{
    ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
    char zone[128];
    strcpy_Safe(zone, GetMap().GetZoneName(), int32_t(sizeof(zone)));
    ASSERT_TRUE(zone[0]);
    char line[192];
    std::snprintf(line, sizeof(line), "loadmap %s 0 1", zone);

    struct SCase
    {
        uint32_t onlineFlag;
        uint32_t difficulty;
        uint32_t state; // the session's state bits after the command
    };
    for (const SCase& c : {SCase{1, 1, 0}, SCase{0, 2, 0}, SCase{1, 2, 1 | 2}})
    {
        SCOPED_TRACE(testing::Message() << "online " << c.onlineFlag << ", difficulty " << c.difficulty);
        CPipeModule peer(PipeConfig(200));
        CPeerSession cleanUp(peer);
        CNetPlayManager& session = GetNetPlayManager();
        ASSERT_TRUE(session.StartSession());
        GetNetManager().SetFlag(c.onlineFlag);
        GetGameObject().SetDifficulty(c.difficulty);
        ASSERT_TRUE(Exec(line));
        EXPECT_EQ(session.GetState(), c.state);
        GetNetManager().SetFlag(0);
    }
    GetGameObject().SetDifficulty(1);
}
