// The hero and roster script functions in the running game: a new campaign started by
// script seats the starting heroes and reaches the first zone; collectible rewards show
// their counts and pay experience; characters unlock; a team prefab becomes the player
// team; model segments hide and show; the nearest spawner is found over the whole zone.
#include <cstring>
#include <string>

#include "actors/Actor.h"
#include "characters/CharInfoSystem.h"
#include "characters/Characters.h"
#include "entities/World.h"
#include "game/GameFixture.h"
#include "game/map/Map.h"
#include "game/options/Options.h"
#include "game/session/GameObject.h"
#include "online/Achievements.h"
#include "online/platform/SteamWrapper.h"
#include "render/ActorMotion.h"
#include "render/Model.h"
#include "script/Interpreter.h"
#include "script/ScriptSystem.h"
#include "steam/Steam.h"
#include "ui/hud/Hud.h"
#include "ui/menus/PopupDialog.h"

namespace
{
class HeroFunctionsGameTest : public GameTest
{
  protected:
    // A new campaign the way the menus start one, run until its first zone plays.
    void StartCampaign()
    {
        ASSERT_TRUE(Frame());
        ASSERT_TRUE(ExecUntilZonePlays("runscript startFirstMission()"));
    }
    static void Run(const std::string& line)
    {
        ASSERT_TRUE(GetPythonGameInterface().RunScript(line.c_str(), true));
    }
    static int32_t GameVar(const char* name)
    {
        const CVariable* v = GetScriptSystem()->GetGameVar(name);
        return v ? v->AsInt() : -999;
    }
    static void SetBits(const char* name, int32_t count)
    {
        GetScriptSystem()->SetGameVar(name, 0);
        for (int32_t bit = 1; bit <= count; ++bit)
            GetPythonGameInterface().SetVariableBit(name, bit, true);
    }
};
} // namespace

TEST_F(HeroFunctionsGameTest, StartFirstMissionSeatsTheStartHeroesAndReachesTheFirstZone)
{
    ASSERT_TRUE(Frame());
    CGame& game = GetGameObject();
    EXPECT_FALSE(game.IsGameStarted());
    ICharInfoSystem::SStartHeroes start;
    GetCharInfoSystem().GetStartHeroes(start);
    ASSERT_GT(start.m_iCount, 0);

    ASSERT_TRUE(Exec("runscript startFirstMission()"));
    EXPECT_TRUE(game.IsGameStarted());
    EXPECT_TRUE(GetCharacters().GetStartFlag());
    for (int32_t player = 0; player < CGame::kPlayers; ++player)
    {
        SCOPED_TRACE(player);
        if (player < start.m_iCount)
            EXPECT_EQ(game.GetPlayerCharacter(player), start.m_aNames[player]);
        else
            EXPECT_TRUE(game.GetPlayerCharacter(player).empty());
    }
    // The new-game script asked for the campaign's first zone through the loading screen.
    const float until = GameSeconds() + 5.0f;
    while (GameSeconds() < until && !(GetMap().IsZoneActive() && game.GetHeroCount() == 4))
        ASSERT_TRUE(Frame());
    EXPECT_STREQ(GetMap().GetCurrentZoneName(), "demo_zone");
    EXPECT_TRUE(GetMap().IsZoneActive());
    EXPECT_EQ(game.GetHeroCount(), 4);
}

TEST_F(HeroFunctionsGameTest, CollectibleRewardsShowTheirCountsAndPayForCompletedSets)
{
    ASSERT_NO_FATAL_FAILURE(StartCampaign());
    SCharacterRecord* tavi = GetCharacters().GetRecordByName("tavi", -1);
    ASSERT_NE(tavi, nullptr);
    CPopupDialog& popup = GetPopupDialog();
    CHud& hud = GetHud();

    struct SDisc
    {
        int32_t m_iBits;
        const char* m_pText;
        int32_t m_iExperience;
    };
    const SDisc discs[] = {
        {0, "Lore discs recovered: 0 of 4", 0},
        {8, "Lore discs recovered: 4 of 4", 750},
        {24, "Lore discs recovered: 4 of 4", 0},
    };
    for (const SDisc& c : discs)
    {
        SCOPED_TRACE(c.m_iBits);
        SetBits("discs", c.m_iBits);
        popup.CloseAll();
        const uint32_t experience = tavi->GetExperience();
        const int32_t shown = hud.GetFrames().heroes[0].reward;
        Run("dataDiscReward(\"discs\")");
        EXPECT_TRUE(popup.IsOpen());
        EXPECT_STREQ(popup.GetText(), c.m_pText);
        EXPECT_EQ(int32_t(tavi->GetExperience() - experience), c.m_iExperience);
        EXPECT_EQ(hud.GetFrames().heroes[0].reward - shown, c.m_iExperience);
    }

    // Six figures are more than a set: nothing at all happens.
    SetBits("figures", 6);
    popup.CloseAll();
    Run("actionFigureReward(\"figures\", 170, 189)");
    EXPECT_FALSE(popup.IsOpen());

    // Five complete the set: its hero joins and its achievement goes to every player.
    ICharacters& characters = GetCharacters();
    const int16_t sela = characters.FindCharacter("sela", -1);
    ASSERT_GT(sela, 0);
    characters.LockCharacter(sela);
    for (int i = 0; i < 3 && !GetSteamWrapper().AreStatsValid(); ++i)
        GetSteamWrapper().RunCallbacks();
    SteamNullUserStats_Reset();
    SetBits("figures", 5);
    Run("actionFigureReward(\"figures\", 170, 189)");
    EXPECT_TRUE(popup.IsOpen());
    EXPECT_STREQ(popup.GetText(), "Lore discs recovered: 5 of 5 Sela Vantry now fights at your side!");
    EXPECT_TRUE(characters.IsUnlocked(sela));
    EXPECT_EQ(SteamNullUserStats_GetUnlockRequests("ACHIEVEMENT_unlocked_sela"), 1);

    // A text the caller picks whose placeholders are not two numbers is shown as it stands.
    SetBits("figures", 2);
    Run("actionFigureReward(\"figures\", 223, 0)");
    EXPECT_STREQ(popup.GetText(), "Tip: %s");
}

TEST_F(HeroFunctionsGameTest, CharactersUnlockAndATeamPrefabBecomesThePlayerTeam)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Exec("resetgame"));
    ICharacters& characters = GetCharacters();
    CPopupDialog& popup = GetPopupDialog();

    // Already unlocked and offline: no popup, still selected.
    const int16_t tavi = characters.FindCharacter("tavi", -1);
    ASSERT_GT(tavi, 0);
    ASSERT_TRUE(GetOptions().IsCharacterUnlocked(tavi, false));
    popup.CloseAll();
    Run("unlockCharacter(\"tavi\", \"\")");
    EXPECT_FALSE(popup.IsOpen());
    EXPECT_TRUE(characters.IsUnlocked(tavi));

    // A hero not yet unlocked is announced by its display name.
    const int16_t odo = characters.FindCharacter("odo", -1);
    ASSERT_GT(odo, 0);
    characters.LockCharacter(odo);
    Run("unlockCharacter(\"odo\", \"\")");
    EXPECT_TRUE(popup.IsOpen());
    EXPECT_STREQ(popup.GetText(), "Odo Flint joins the roster!");
    EXPECT_TRUE(characters.IsUnlocked(odo));
    Run("lockCharacter(\"odo\", \"\")");
    EXPECT_FALSE(characters.IsUnlocked(odo));

    // An unknown name: nothing.
    const int32_t entries = characters.GetCharacterCount();
    const int32_t unlocked = characters.GetUnlockedCount();
    popup.CloseAll();
    Run("unlockCharacter(\"nobody_known\", \"\")");
    EXPECT_FALSE(popup.IsOpen());
    EXPECT_EQ(characters.GetCharacterCount(), entries);
    EXPECT_EQ(characters.GetUnlockedCount(), unlocked);

    // The second prefab, after another element: its name, no logo (number 0) and its own
    // three heroes in order.
    SGameState* team = GetGameObject().GetSavedState();
    ASSERT_NE(team, nullptr);
    team->uTeamFlags = 0;
    Run("setMyTeam(1)");
    EXPECT_STREQ(team->acTeamName, "Causeway Wardens of the Sunken Road");
    EXPECT_STREQ(team->acTeamLogo, "ui/models/logos/0000.igb");
    EXPECT_STREQ(team->GetRosterName(0), "brannoc");
    EXPECT_STREQ(team->GetRosterName(1), "odo");
    EXPECT_STREQ(team->GetRosterName(2), "tavi");
    EXPECT_STREQ(team->GetRosterName(3), "");
    EXPECT_TRUE(team->uTeamFlags & SGameState::kTeamChosen);

    // The index just past the list, one beyond it and a negative one change nothing.
    for (const char* call : {"setMyTeam(2)", "setMyTeam(3)", "setMyTeam(-1)"})
    {
        Run(call);
        EXPECT_STREQ(team->acTeamName, "Causeway Wardens of the Sunken Road") << call;
        EXPECT_STREQ(team->acTeamLogo, "ui/models/logos/0000.igb") << call;
        EXPECT_STREQ(team->GetRosterName(0), "brannoc") << call;
    }

    // The first prefab names six heroes: the first four make the roster.
    Run("setMyTeam(0)");
    EXPECT_STREQ(team->acTeamName, "The Ember Road");
    EXPECT_STREQ(team->acTeamLogo, "ui/models/logos/0003.igb");
    EXPECT_STREQ(team->GetRosterName(0), "brannoc");
    EXPECT_STREQ(team->GetRosterName(3), "tavi");
    EXPECT_STREQ(team->GetRosterName(4), "");
    EXPECT_FALSE(team->IsInRoster("ashblade_vorkan"));
}

TEST_F(HeroFunctionsGameTest, SegmentsHideAndShowAndTheNearestSpawnerIsFoundOverTheWholeZone)
{
    ASSERT_NO_FATAL_FAILURE(StartCampaign());
    CActor* hero = GetActor(GetGameObject().GetHero(0));
    ASSERT_NE(hero, nullptr);
    IModel* model = *hero->GetModelRef();
    ASSERT_NE(model, nullptr);
    CModelActor* component = model->GetActor();
    ASSERT_NE(component, nullptr);

    struct SShow
    {
        const char* m_pShow;
        bool m_bHidden;
    };
    const SShow shows[] = {{"'0'", true},  {"'1'", false},  {"''", true},
                           {"'1'", false}, {"'abc'", true}, {"1", false}};
    for (const SShow& c : shows)
    {
        SCOPED_TRACE(c.m_pShow);
        Run(std::string("setSegmentVisible('_HERO1_', 'cape', ") + c.m_pShow + ")");
        EXPECT_EQ(component->IsSegmentHidden("cape"), c.m_bHidden);
        EXPECT_EQ(component->IsSegmentHidden("cape_outline"), c.m_bHidden);
    }

    // From the hero, radius 0 reaches a spawner however far; a radius of 1 reaches none.
    Run("s = getNearestMonsterSpawner('_HERO1_', 0)\\n\\rsetGameVar('spawner', s)");
    const int32_t nearest = GameVar("spawner");
    EXPECT_GT(nearest, 0);
    CEntity* spawner = GetEntity(uint32_t(nearest));
    ASSERT_NE(spawner, nullptr);
    EXPECT_NE(std::strstr(spawner->GetName().c_str(), "grub_spawner"), nullptr) << spawner->GetName().c_str();
    Run("s = getNearestMonsterSpawner('_HERO1_', 1)\\n\\rsetGameVar('spawner', s)");
    EXPECT_EQ(GameVar("spawner"), 0);

    // The distance between two entities, and -1 for a name that is none.
    Run("d = getDistance('_HERO1_', 'grub_spawner')\\n\\rsetGameVar('dist', d)");
    EXPECT_GT(GameVar("dist"), 0);
    Run("d = getDistance('_HERO1_', 'no_such_entity')\\n\\rsetGameVar('dist', d)");
    EXPECT_EQ(GameVar("dist"), -1);
}

TEST_F(HeroFunctionsGameTest, AnActorIsInAListByItsNameAndANamelessOneInNone)
{
    ASSERT_NO_FATAL_FAILURE(StartCampaign());
    CActor* hero = GetActor(GetGameObject().GetHero(0));
    ASSERT_NE(hero, nullptr);
    const std::string name = hero->GetName().c_str();
    ASSERT_FALSE(name.empty());
    const std::string list = "'warden, " + name + ", ferryman'";
    Run("i = isActorInList('_HERO1_', " + list + ")\\n\\rsetGameVar('in', i)");
    EXPECT_EQ(GameVar("in"), 1);
    Run("i = isActorInList('_HERO1_', '')\\n\\rsetGameVar('in', i)");
    EXPECT_EQ(GameVar("in"), 0);
    hero->Rename("");
    Run("i = isActorInList('_HERO1_', " + list + ")\\n\\rsetGameVar('in', i)");
    EXPECT_EQ(GameVar("in"), 0);
    hero->Rename(name.c_str());
}
