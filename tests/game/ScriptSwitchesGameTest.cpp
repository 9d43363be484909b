// Script switches in the running game: a zone link followed with the names the game
// interface holds, the epilogue bits kept in the options the save game writes, the hero
// switch held while character switching is off, and a camera magnet pointed at another
// entity.
#include <cstring>
#include <string>

#include "actors/Actor.h"
#include "actors/ActorPlayerControl.h"
#include "app/engine/InputContext.h"
#include "app/engine/MouseInputDevice.h"
#include "core/Command.h"
#include "entities/World.h"
#include "entities/kinds/CameraMagnetEnt.h"
#include "game/GameFixture.h"
#include "game/camera/Camera.h"
#include "game/map/Map.h"
#include "game/missions/MissionMgr.h"
#include "game/options/Options.h"
#include "game/session/GameObject.h"
#include "script/ScriptSystem.h"
#include "ui/menus/MenuMgr.h"

namespace
{
class ScriptSwitchesGame : public GameTest
{
  protected:
    // A new game's first zone playing with its four heroes.
    void PlayNewGame()
    {
        ASSERT_TRUE(Frame());
        ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
        ASSERT_TRUE(UntilZonePlaysWithHero("demo_zone"));
        const float until = GameSeconds() + 5.0f;
        while (GameSeconds() < until && GetMissionMgr().GetSaveBlock().iCount != 1)
            ASSERT_TRUE(Frame());
        ASSERT_EQ(GetGameObject().GetHeroCount(), 4);
    }
    void Wait(float seconds) { ASSERT_TRUE(RunUntil(GameSeconds() + seconds)); }
    void Run(const char* call)
    {
        const std::string line = std::string("runscript ") + call;
        ASSERT_TRUE(Exec(line.c_str()));
        ASSERT_TRUE(Frame());
    }
    void PressDpadRight()
    {
        Gap::Display::igInputDevice* pad = Gap::Display::igGetNullInputBackend().getPad(0);
        pad->setSignal(Gap::Display::igInputDevice::kSignalLeftPadRight, 1.0f);
        ASSERT_TRUE(Frame());
        pad->setSignal(Gap::Display::igInputDevice::kSignalLeftPadRight, 0.0f);
        ASSERT_NO_FATAL_FAILURE(Wait(0.3f));
    }
};
} // namespace

TEST_F(ScriptSwitchesGame, AZoneLinkFollowsTheNamesTheGameInterfaceHolds)
{
    ASSERT_NO_FATAL_FAILURE(PlayNewGame());
    CGame& game = GetGameObject();
    // No names stored yet: the link enters the current zone again, with the controls
    // locked until the arrival.
    game.ClearControlLocks();
    GetMenuMgr().CloseAllMenus();
    ASSERT_FALSE(game.LogEntities(0));
    IPythonGameInterface& scripts = GetPythonGameInterface();
    ASSERT_STREQ(scripts.GetFirstName(), "");
    ASSERT_STREQ(scripts.GetSecondName(), "");
    ASSERT_TRUE(Exec("runscript zoneLink()"));
    EXPECT_STREQ(GetMenuMgr().GetPendingZone(), "demo_zone");
    EXPECT_TRUE(game.LogEntities(0)) << "the controls are locked";
    ASSERT_TRUE(UntilZonePlaysWithHero("demo_zone"));

    // Start point first, zone second: the link takes the party on to the second zone.
    scripts.SetNames("demo_start", "demo_zone2");
    ASSERT_TRUE(Exec("runscript zoneLink()"));
    EXPECT_STREQ(GetMenuMgr().GetPendingZone(), "demo_zone2");
    ASSERT_TRUE(UntilZonePlaysWithHero("demo_zone2"));
    EXPECT_STREQ(GetMap().GetZoneName(), "demo_zone2");
}

TEST_F(ScriptSwitchesGame, SavedEpilogueBitsGoIntoTheOptionsTheSaveGameWrites)
{
    ASSERT_NO_FATAL_FAILURE(PlayNewGame());
    COptions& options = GetOptions();
    options.SetChanged(false);
    ASSERT_NO_FATAL_FAILURE(Run("setEpilogue(3,1)"));
    ASSERT_NO_FATAL_FAILURE(Run("setEpilogue(30,1)"));
    // Setting the bits alone keeps the options as they were.
    EXPECT_EQ(options.GetStoredEpilogue(), 0u);
    ASSERT_NO_FATAL_FAILURE(Run("saveEpilogue()"));
    EXPECT_EQ(options.GetStoredEpilogue(), (1u << 3) | (1u << 30));
    EXPECT_TRUE(options.IsChanged()) << "the options are written with the next save";
    uint8_t block[SOptionsRecord::kSize] = {};
    ASSERT_TRUE(options.WriteSaveBlock(block, int32_t(sizeof(block))));
    uint32_t saved = 0;
    std::memcpy(&saved, block + SOptionsRecord::kEpilogueOffset, sizeof(saved));
    EXPECT_EQ(saved, (1u << 3) | (1u << 30));
    // A cleared bit reaches the options only with the next save.
    ASSERT_NO_FATAL_FAILURE(Run("setEpilogue(3,0)"));
    EXPECT_EQ(options.GetStoredEpilogue(), (1u << 3) | (1u << 30));
    ASSERT_NO_FATAL_FAILURE(Run("saveEpilogue()"));
    EXPECT_EQ(options.GetStoredEpilogue(), 1u << 30);
}

TEST_F(ScriptSwitchesGame, CharacterSwitchingOffHoldsThePlayersHero)
{
    ASSERT_NO_FATAL_FAILURE(PlayNewGame());
    CGame& game = GetGameObject();
    game.ClearControlLocks();
    GetMenuMgr().CloseAllMenus();
    ASSERT_NO_FATAL_FAILURE(Wait(0.5f));
    const uint32_t first = GetPlayerActor(0);
    ASSERT_NE(GetActor(first), nullptr);

    ASSERT_NO_FATAL_FAILURE(Run("setCharSwitchingOn(0)"));
    EXPECT_TRUE(game.IsHandOverLocked());
    ASSERT_NO_FATAL_FAILURE(PressDpadRight());
    EXPECT_EQ(GetPlayerActor(0), first) << "switching is off";

    ASSERT_NO_FATAL_FAILURE(Run("setCharSwitchingOn(\"TRUE\")"));
    EXPECT_FALSE(game.IsHandOverLocked());
    ASSERT_NO_FATAL_FAILURE(PressDpadRight());
    const CActor* now = GetActor(GetPlayerActor(0));
    ASSERT_NE(now, nullptr);
    EXPECT_NE(now->GetHandle(), first) << "the press hands the player to the second hero";
    EXPECT_FALSE(now->IsAiControlled());
}

TEST_F(ScriptSwitchesGame, ACameraMagnetTakesAnotherTarget)
{
    ASSERT_NO_FATAL_FAILURE(PlayNewGame());
    CEntity* magnet = GetWorld()->FindEntityByName("demo_magnet");
    ASSERT_NE(magnet, nullptr);
    SCameraMagnetData* data = GetCameraMagnetData(magnet);
    ASSERT_NE(data, nullptr);
    ASSERT_STREQ(data->m_hTargetName.c_str(), "statue_1");
    CEntity* post = GetWorld()->FindEntityByName("ferry_post");
    ASSERT_NE(post, nullptr);

    // A missing target, or a first argument that is no magnet, changes nothing.
    ASSERT_NO_FATAL_FAILURE(Run("setCameraMagnetTarget(\"demo_magnet\",\"nobody_here\")"));
    EXPECT_STREQ(data->m_hTargetName.c_str(), "statue_1");
    ASSERT_NO_FATAL_FAILURE(Run("setCameraMagnetTarget(\"ferry_post\",\"statue_1\")"));
    EXPECT_STREQ(data->m_hTargetName.c_str(), "statue_1");

    // A magnet whose target went missing is inactive; a new target revives its kind.
    CEntity* statue = GetWorld()->FindEntityByName("statue_1");
    ASSERT_NE(statue, nullptr);
    statue->Rename("statue_gone");
    GetCamera().RefreshMagnets();
    ASSERT_EQ(data->m_iKind, -1);
    statue->Rename("statue_1");
    ASSERT_NO_FATAL_FAILURE(Run("setCameraMagnetTarget(\"demo_magnet\",\"ferry_post\")"));
    EXPECT_STREQ(data->m_hTargetName.c_str(), "ferry_post");
    EXPECT_EQ(data->m_iKind, 1);
    const SVec3 at = post->GetOrigin();
    EXPECT_FLOAT_EQ(data->m_vTarget.x, at.x);
    EXPECT_FLOAT_EQ(data->m_vTarget.y, at.y);
    EXPECT_FLOAT_EQ(data->m_vTarget.z, at.z);
}
