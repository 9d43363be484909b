// The team page's default team and a match of two players (team_revive.txt) played in the
// program from the start screen as `--input` plays it: the player empties all four team slots
// and the team page, opened again, fills them with the start heroes; then pad 1 drops in
// against the first pad and takes Brannoc, Tavi walks into the causeway's foes and falls with
// no revive wait, and the team page gives the two players' heroes their slots, empties the
// companions' slots and stands the fallen heroes up: Tavi idles on the stage instead of lying
// there.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "GameFixture.h"
#include "RoadPlay.h"
#include "actors/Actor.h"
#include "actors/ActorPlayerControl.h"
#include "characters/CharacterRecord.h"
#include "characters/Characters.h"
#include "characters/StatsData.h"
#include "entities/World.h"
#include "game/players/Multiplayer.h"
#include "game/session/GameObject.h"
#include "ui/menus/Menu.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/MenuWidgets.h"
#include "ui/menus/PopupDialog.h"

namespace
{
const std::array<const char*, 4> kHeroes = {"tavi", "brannoc", "sela", "odo"};

class TeamReviveRoadGameTest : public StartingGameTest
{
  protected:
    static void SetUpTestSuite() { s_pPlay = nullptr; }

    // What the road shows, in its order.
    struct SPlay
    {
        // The team page's visits (each opening counted), its first-visit notes, the fewest
        // heroes named while the first visit lasted, and the heroes the second opening names.
        int32_t m_iTeamVisits = 0;
        bool m_bNotesShown = false;
        int32_t m_iFewestNamed = 4;
        std::array<std::string, 4> m_reopenedHeroes;
        // The match: co-op mode in its competitive form, two players, pad 1's hero.
        bool m_bMatch = false;
        int32_t m_iPlayers = 0;
        std::string m_secondHero;
        // Tavi's fall: the frame, and her record then (knocked out, its revive wait).
        int32_t m_iFell = -1;
        bool m_bKnockedOutWhenFallen = false;
        float m_fWaitWhenFallen = -1.0f;
        // Which of the four heroes' records were knocked out as the team page opened.
        std::array<bool, 4> m_abDownBeforeMenu = {};
        // The team page in the match, its first frame live: the records, the players' heroes,
        // the stage.
        bool m_bTeamPage = false;
        std::array<bool, 4> m_abDownInMenu = {};
        std::array<std::string, 4> m_menuHeroes;
        std::array<std::string, 4> m_stageAnims;
        // Back in play after the menus.
        bool m_bBackInPlay = false;
        std::array<std::string, 4> m_heroesAfter;
    };

    static bool KnockedOut(const char* name)
    {
        const SCharacterRecord* record = GetCharacters().GetRecordByName(name, -1);
        return record && record->m_pStats && record->m_pStats->IsTimerExpired();
    }

    const SPlay& Play()
    {
        if (s_pPlay) return *s_pPlay;
        static SPlay play;
        s_pPlay = &play;
        std::string lastMenu;
        const auto look = [&](uint32_t frame)
        {
            const std::string menu = GetMenuMgr().GetLiveMenuName();
            CGame& game = GetGameObject();
            if (game.IsRuntimeFlag11()) play.m_bMatch = true;
            play.m_iPlayers = std::max(play.m_iPlayers, GetMultiplayer().GetActivePlayerCount());
            if (const CActor* second = GetActor(GetPlayerActor(1)); second && !second->IsAiControlled())
                play.m_secondHero = second->GetCharacter().c_str();
            IWorld* world = GetWorld();
            const CActor* tavi = world ? AsActor(world->FindEntityByName("Hero_tavi")) : nullptr;
            if (play.m_iFell < 0 && tavi && tavi->IsDead())
            {
                play.m_iFell = int32_t(frame);
                const IStatsData* stats = tavi->GetStatRecord() ? tavi->GetStatRecord()->m_pStats : nullptr;
                play.m_bKnockedOutWhenFallen = stats && stats->IsTimerExpired();
                play.m_fWaitWhenFallen = stats ? stats->GetReviveCountdown() : -1.0f;
            }
            if (menu == "team" && lastMenu != "team")
            {
                ++play.m_iTeamVisits;
                if (play.m_iTeamVisits == 2)
                    for (size_t i = 0; i < 4; ++i)
                        play.m_reopenedHeroes[i] = game.GetPlayerCharacter(int32_t(i)).c_str();
            }
            if (menu == "team" && play.m_iTeamVisits == 1)
            {
                if (GetPopupDialog().IsOpen()) play.m_bNotesShown = true;
                int32_t named = 0;
                for (int32_t i = 0; i < 4; ++i)
                    named += game.GetPlayerCharacter(i).empty() ? 0 : 1;
                play.m_iFewestNamed = std::min(play.m_iFewestNamed, named);
            }
            if (menu == "pda" && play.m_iFell >= 0 && !play.m_bTeamPage)
                for (size_t i = 0; i < kHeroes.size(); ++i)
                    play.m_abDownBeforeMenu[i] = KnockedOut(kHeroes[i]);
            if (menu == "team" && play.m_iFell >= 0 && !play.m_bTeamPage)
            {
                play.m_bTeamPage = true;
                CMenu* team = GetMenuMgr().GetLiveMenu();
                for (size_t i = 0; i < 4; ++i)
                {
                    play.m_abDownInMenu[i] = KnockedOut(kHeroes[i]);
                    play.m_menuHeroes[i] = game.GetPlayerCharacter(int32_t(i)).c_str();
                    char name[32];
                    std::snprintf(name, sizeof(name), "actor%02d_model", int(i + 1));
                    if (CMenuItem* item = team ? team->FindItem(name) : nullptr)
                        play.m_stageAnims[i] = static_cast<CMenuItemActorModel*>(item)->GetAnimName();
                }
            }
            if (menu.empty() && lastMenu == "pda" && play.m_bTeamPage && !play.m_bBackInPlay)
            {
                play.m_bBackInPlay = true;
                for (size_t i = 0; i < 4; ++i)
                    play.m_heroesAfter[i] = game.GetPlayerCharacter(int32_t(i)).c_str();
            }
            lastMenu = menu;
        };
        EXPECT_TRUE(PlayWholeRoad(*this, "team_revive.txt", look));
        return play;
    }

    static SPlay* s_pPlay;
};
TeamReviveRoadGameTest::SPlay* TeamReviveRoadGameTest::s_pPlay = nullptr;
} // namespace

TEST_F(TeamReviveRoadGameTest, AnEmptiedTeamIsRefilledAndAHeroFallenInAMatchStandsUpOnTheTeamStage)
{
    const SPlay& p = Play();
    // The first visit: every slot emptied; the second opening names the start heroes again.
    EXPECT_TRUE(p.m_bNotesShown) << "the team page's first-visit notes never showed";
    EXPECT_EQ(p.m_iFewestNamed, 0) << "the player's X presses did not empty every slot";
    ASSERT_EQ(p.m_iTeamVisits, 3);
    for (size_t i = 0; i < kHeroes.size(); ++i)
        EXPECT_EQ(p.m_reopenedHeroes[i], kHeroes[i]) << "slot " << i;

    // The match.
    EXPECT_TRUE(p.m_bMatch) << "pad 1 did not join against the first pad";
    EXPECT_EQ(p.m_iPlayers, 2);
    EXPECT_EQ(p.m_secondHero, "brannoc") << "pad 1 plays the hero it was offered first";

    ASSERT_GE(p.m_iFell, 0) << "Tavi never fell";
    EXPECT_TRUE(p.m_bKnockedOutWhenFallen);
    EXPECT_EQ(p.m_fWaitWhenFallen, 0.0f) << "in a match of two a fallen hero has no revive wait";
    EXPECT_TRUE(p.m_abDownBeforeMenu[0]) << "Tavi's record was up before the team page opened";

    ASSERT_TRUE(p.m_bTeamPage) << "the team page never opened";
    for (size_t i = 0; i < kHeroes.size(); ++i)
        EXPECT_FALSE(p.m_abDownInMenu[i]) << kHeroes[i] << " is still knocked out in the team menu";
    EXPECT_EQ(p.m_stageAnims[0], "menu_idle") << "Tavi lies on the stage";
    EXPECT_EQ(p.m_stageAnims[1], "menu_idle");
    // The two players keep their heroes; the companions' slots, which no player controls,
    // are emptied.
    EXPECT_EQ(p.m_menuHeroes[0], "tavi");
    EXPECT_EQ(p.m_menuHeroes[1], "brannoc");
    EXPECT_EQ(p.m_menuHeroes[2], "");
    EXPECT_EQ(p.m_menuHeroes[3], "");
    EXPECT_TRUE(p.m_stageAnims[2].empty() && p.m_stageAnims[3].empty()) << "an emptied slot shows a hero";

    ASSERT_TRUE(p.m_bBackInPlay) << "the road never came back to play";
    EXPECT_EQ(p.m_heroesAfter[0], "tavi");
    EXPECT_EQ(p.m_heroesAfter[1], "brannoc");
    EXPECT_EQ(p.m_heroesAfter[2], "");
    EXPECT_EQ(p.m_heroesAfter[3], "");
}
