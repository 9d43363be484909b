// What the game object, the zone map and the options answer to the actors, brains and
// scripts of a new game on the demo zone: a player's hero killed marks the hero lost and
// starts its rejoin timer, a zone load ends slow motion and delays the controller check,
// hard difficulty raises the heroes, the scripted default target is the only candidate of
// a default-only search, a combat lock keeps the brains off targets, the all-skins option,
// the all-AI-active switch, the special meter waiting out a conversation, a camera that
// takes the stick, a game over keeping the dead down, the push and the fall under water,
// a shot's contact in the "pitfall" mode, a halted hero's wait, a trigger's tip, a hard new
// game and the controllers after leaving for the main menu; a fallen hero's revive wait.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Engine/Sound/SoundSystem.h"
#include "GameFixture.h"
#include "ui/menus/PopupDialog.h"
#include "actors/Actor.h"
#include "ai/ActorAIDecision.h"
#include "ai/Ai.h"
#include "app/engine/InputContext.h"
#include "characters/CharacterRecord.h"
#include "characters/Characters.h"
#include "characters/StatSystem.h"
#include "combat/AttackInfo.h"
#include "combat/CombatSystem.h"
#include "core/Clock.h"
#include "combat/nodes/CombatNode.h"
#include "entities/World.h"
#include "entities/ActionEntity.h"
#include "entities/EntityFactory.h"
#include "entities/kinds/ProjectileEnt.h"
#include "entities/kinds/PushEnt.h"
#include "game/camera/Camera.h"
#include "game/map/Map.h"
#include "game/options/Options.h"
#include "game/players/Multiplayer.h"
#include "game/session/GameObject.h"
#include "game/tips/TipSystem.h"
#include "input/Input.h"
#include "online/session/NetPlayManager.h"
#include "ui/hud/Hud.h"
#include "ui/menus/UICommands.h"

namespace
{
CActor* Named(const char* name)
{
    return AsActor(GetWorld()->FindEntityByName(name));
}

class SessionHooksGame : public GameTest
{
  protected:
    void SetUp() override
    {
        GameTest::SetUp();
        ASSERT_TRUE(Frame());
        ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
        m_pHero = Named("Hero_tavi");
        m_pGrunt = Named("grunt_1");
        ASSERT_TRUE(m_pHero && m_pGrunt);
    }
    CActor* m_pHero = nullptr;
    CActor* m_pGrunt = nullptr;
};
} // namespace

TEST_F(SessionHooksGame, APlayersHeroKilledMarksTheHeroLostAndStartsItsRejoinTimer)
{
    CGame& game = GetGameObject();
    ASSERT_FALSE(m_pHero->IsAiControlled());
    const int32_t player = m_pHero->GetPlayerIndex();
    ASSERT_GE(player, 0);
    EXPECT_FALSE(game.IsHeroLost());
    SAttackInfo hit;
    ClearAttackInfo(hit);
    hit.hAttacker = m_pGrunt->GetHandle();
    hit.fDamage = 100000.0f;
    hit.iAttackId = GetCombatSystem().NextAttackId();
    GetCombatSystem().HitVictim(m_pGrunt, m_pHero, hit, false);
    ASSERT_TRUE(m_pHero->IsDead());
    EXPECT_TRUE(game.IsHeroLost());
    const float expected = game.GetGameTime() + 5.0f + 5.0f * float(GetMultiplayer().GetActivePlayerCount());
    EXPECT_FLOAT_EQ(game.GetPlayerFloat(player), expected);
    // A checkpoint restore keeps the loss.
    game.PushCheckpoint();
    game.PopCheckpoint(false);
    EXPECT_TRUE(game.IsHeroLost());
    // A new game forgets it.
    ASSERT_TRUE(Exec("resetgame"));
    EXPECT_FALSE(game.IsHeroLost());
}

TEST_F(SessionHooksGame, AZoneLoadEndsSlowMotionAndDelaysTheControllerCheck)
{
    CGame& game = GetGameObject();
    game.SetGameSpeed(0.3f, 100.0f);
    ASSERT_TRUE(Frame());
    ASSERT_FLOAT_EQ(game.GetSlowMotionFactor(), 0.3f);
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    ASSERT_TRUE(Frame());
    EXPECT_FLOAT_EQ(game.GetSlowMotionFactor(), 1.0f);
    EXPECT_GT(GetMultiplayer().GetNextControllerCheck(), GetClock().GetSeconds(true));
    EXPECT_LE(GetMultiplayer().GetNextControllerCheck(), GetClock().GetSeconds(true) + 1.5f);
}

TEST_F(SessionHooksGame, HardDifficultyRaisesThePlayableHeroesToLevelThirty)
{
    CGame& game = GetGameObject();
    SCharacterRecord* tavi = GetCharacters().GetRecordByName("tavi", -1);
    ASSERT_NE(tavi, nullptr);
    const uint16_t before = tavi->GetEffectiveLevel();
    ASSERT_LT(before, 30);
    // Normal difficulty leaves the levels as they are.
    ASSERT_TRUE(Exec("runscript useDefaultStats()"));
    EXPECT_EQ(tavi->GetEffectiveLevel(), before);
    game.SetDifficulty(2);
    ASSERT_TRUE(Exec("runscript useDefaultStats()"));
    EXPECT_EQ(tavi->GetEffectiveLevel(), 30);
    // Once there, another pass changes nothing.
    game.ApplyDifficultyLevels();
    EXPECT_EQ(tavi->GetEffectiveLevel(), 30);
}

TEST_F(SessionHooksGame, TheScriptedDefaultTargetIsTheOnlyCandidateOfADefaultOnlySearch)
{
    CGame& game = GetGameObject();
    // The grunt stands in front of the hero, where a plain search finds it.
    const SVec3 facing = AnglesToDirection(m_pHero->GetAngles());
    const SVec3& at = m_pHero->GetOrigin();
    m_pGrunt->TeleportTo({at.x + 60.0f * facing.x, at.y + 60.0f * facing.y, at.z}, m_pGrunt->GetAngles());
    ASSERT_TRUE(Frame());
    const SVec3 none = {0.0f, 0.0f, 0.0f};
    m_pHero->AcquireTarget(-1.0f, 480.0f, true, true, none, none, false);
    const uint32_t plain = m_pHero->GetAcquiredTarget();
    ASSERT_NE(plain, 0u);
    // Default-only: nothing without a default target, the default target with one.
    m_pHero->AcquireTarget(-1.0f, 480.0f, true, true, none, none, true);
    EXPECT_EQ(m_pHero->GetAcquiredTarget(), 0u);
    game.SetDefaultTarget(plain);
    m_pHero->AcquireTarget(-1.0f, 480.0f, true, true, none, none, true);
    EXPECT_EQ(m_pHero->GetAcquiredTarget(), plain);
    game.SetDefaultTarget(0);
}

TEST_F(SessionHooksGame, ACombatLockKeepsTheBrainsOffTargetsAndTheirTeamCallsQuiet)
{
    CActorAIDecision* brain = GetActorAIDecision(m_pGrunt->GetBrain());
    ASSERT_NE(brain, nullptr);
    const CAIThought atHero = {1, m_pHero->GetHandle(), 0.0f};
    GetMap().LockCombat(true);
    brain->SetState(1);
    EXPECT_FALSE(brain->TakeThoughtTarget(atHero));
    GetMap().LockCombat(false);
    brain->SetState(1);
    EXPECT_TRUE(brain->TakeThoughtTarget(atHero));
}

TEST_F(SessionHooksGame, TheAllCharactersOptionUnlocksEverySkinAndSilencesTheUnlockMessage)
{
    SCharacterRecord* tavi = m_pHero->GetStatRecord();
    ASSERT_NE(tavi, nullptr);
    COptions& options = GetOptions();
    const int16_t index = int16_t(tavi->m_uTableIndex);
    options.SetOutfitUnlocked(index, 4, false);
    EXPECT_FALSE(tavi->IsSkinUnlocked(4));
    options.SetAllCharactersUnlocked(true);
    EXPECT_TRUE(tavi->IsSkinUnlocked(4));
    EXPECT_FALSE(tavi->IsSkinUnlocked(6)) << "still no slot past the last";
    options.SetAllCharactersUnlocked(false);
    EXPECT_FALSE(tavi->IsSkinUnlocked(4));

    // With every skin unlocked by the option, the 30th defeat unlocks skin 1 without a word.
    options.SetOutfitUnlocked(index, 1, false);
    options.SetCharacterCounter(index, 29);
    options.SetAllCharactersUnlocked(true);
    const int32_t messages = GetHud().GetMessageCount();
    GetStatSystem().OnEnemyDefeated(m_pHero, m_pHero->GetPlayerIndex(), 0);
    EXPECT_TRUE(options.IsOutfitUnlocked(index, 1));
    EXPECT_EQ(GetHud().GetMessageCount(), messages);
    options.SetAllCharactersUnlocked(false);
}

TEST_F(SessionHooksGame, TheScriptsAllAiActiveSwitch)
{
    EXPECT_TRUE(GetGameSwitches().bAllAiActive);
    ASSERT_TRUE(Exec("runscript setallaiactive(0)"));
    EXPECT_FALSE(GetGameSwitches().bAllAiActive);
    ASSERT_TRUE(Exec("runscript setallaiactive(1)"));
    EXPECT_TRUE(GetGameSwitches().bAllAiActive);
}

TEST_F(SessionHooksGame, TheSpecialMeterWaitsOutAConversationAndALockedPlayer)
{
    CGame& game = GetGameObject();
    ASSERT_TRUE(m_pHero->TestState(CActor::kSSpecialAllowed));
    EXPECT_TRUE(game.ApplyCharacterState());
    m_pHero->AddSpecialMeter(1.0f);
    ASSERT_TRUE(m_pHero->IsSpecialMeterReady());
    game.StartScreenDim(0);
    EXPECT_FALSE(m_pHero->IsSpecialMeterReady());
    game.EndScreenDim();
    ASSERT_TRUE(RunUntil(GameSeconds() + 1.0f));
    EXPECT_TRUE(m_pHero->IsSpecialMeterReady());
    game.LockControls(5.0f, m_pHero->GetPlayerIndex());
    EXPECT_FALSE(m_pHero->IsSpecialMeterReady());
    game.LockControls(0.001f, m_pHero->GetPlayerIndex());
    // The full meter's first-momentum tip waits in its popup; answered, play goes on.
    GetPopupDialog().CloseAll();
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.1f));
    EXPECT_TRUE(m_pHero->IsSpecialMeterReady());
}

TEST_F(SessionHooksGame, WhileTheStickDrivesTheCameraItMovesNoHero)
{
    using Gap::Display::igInputDevice;
    igInputDevice* pad = Gap::Display::igGetNullInputBackend().getPad(0);
    ASSERT_NE(pad, nullptr);
    const auto Walk = [&]()
    {
        const SVec3 from = m_pHero->GetOrigin();
        pad->setSignal(igInputDevice::kSignalLeftStickY, 1.0f);
        EXPECT_TRUE(RunUntil(GameSeconds() + 0.5f));
        pad->setSignal(igInputDevice::kSignalLeftStickY, 0.0f);
        EXPECT_TRUE(RunUntil(GameSeconds() + 0.3f));
        const SVec3& to = m_pHero->GetOrigin();
        return std::hypot(to.x - from.x, to.y - from.y);
    };
    CZephraCamera& camera = GetCamera();
    camera.ToggleFreeFly();
    ASSERT_TRUE(camera.IsMovementHeld());
    EXPECT_LT(Walk(), 1.0f);
    camera.ToggleFreeFly();
    camera.SetFreeview(true);
    ASSERT_TRUE(camera.IsMovementOverridden());
    EXPECT_LT(Walk(), 1.0f);
    camera.SetFreeview(false);
    EXPECT_GT(Walk(), 20.0f);
}

TEST_F(SessionHooksGame, AGameOverUnderWayKeepsTheDeadDown)
{
    CGame& game = GetGameObject();
    m_pGrunt->SetHealth(-1.0f);
    m_pGrunt->Die(0, false);
    game.SetStateFlag0(true);
    m_pGrunt->ScheduleResurrection(0.1f, -1, 1.0f, 0, nullptr, true);
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.5f));
    EXPECT_TRUE(m_pGrunt->IsDead());
    game.SetStateFlag0(false);
    m_pGrunt->ScheduleResurrection(0.1f, -1, 1.0f, 0, nullptr, true);
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.5f));
    EXPECT_TRUE(m_pGrunt->IsAlive());
}

TEST_F(SessionHooksGame, UnderWaterALevelPushIsContinuousAndAShortDropIsAFall)
{
    auto* push = static_cast<CPushEntity*>(GetWorld()->FindEntityByName("level_push"));
    ASSERT_NE(push, nullptr);
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.5f));
    ASSERT_LT(push->GetDirection().z, 0.1f) << "a level push, towards its wind mark";
    ASSERT_TRUE(push->CanPush(*m_pHero));
    CMap& map = GetMap();
    bool continuous = true;
    m_pHero->SetPusher(0);
    EXPECT_TRUE(push->PushOnce(m_pHero->GetHandle(), continuous)) << "on land the level push applies once";
    EXPECT_FALSE(continuous);
    m_pHero->SetPusher(0);
    map.SetUnderwater(true);
    EXPECT_FALSE(push->PushOnce(m_pHero->GetHandle(), continuous));
    EXPECT_TRUE(continuous) << "under water the continuous push runs instead";

    // A drop of 10 units is no fall on land and one under water.
    map.SetUnderwater(false);
    m_pHero->SetPusher(0);
    ASSERT_TRUE(RunUntil(GameSeconds() + 1.0f));
    ASSERT_STREQ(m_pHero->GetCurrentNode()->GetName()->c_str(), "idle");
    m_pHero->StartFalling(-10.0f);
    EXPECT_STREQ(m_pHero->GetCurrentNode()->GetName()->c_str(), "idle");
    map.SetUnderwater(true);
    m_pHero->StartFalling(-10.0f);
    EXPECT_STREQ(m_pHero->GetCurrentNode()->GetName()->c_str(), "jumploop");
    map.SetUnderwater(false);
}

// The demo zone's placed shot flies at a crate; in the "pitfall" mode its first contact
// only disables it, and once disabled it hits as in any other mode.
TEST_F(GameTest, InThePitfallModeAShotsFirstContactOnlyDisablesIt)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    ASSERT_TRUE(Frame());
    CEntity* shotEntity = GetWorld()->FindEntityByName("demo_shot");
    CPhysicalEntity* crate = AsPhysicalEntity(GetWorld()->FindEntityByName("target_crate"));
    ASSERT_TRUE(shotEntity && crate && IsEntityOfClass(shotEntity, CProjectileEntity::s_factory));
    auto* shot = static_cast<CProjectileEntity*>(shotEntity);
    ASSERT_TRUE(shot->IsEnabled());
    const uint32_t handle = shot->GetHandle();
    const float health = crate->GetHealth();
    CGame& game = GetGameObject();
    game.SetSpecialMode(handle_str<0>("pitfall").value());
    const float until = GameSeconds() + 1.0f;
    while (shot->IsEnabled() && GameSeconds() < until)
        ASSERT_TRUE(Frame());
    ASSERT_FALSE(shot->IsEnabled()) << "the contact disabled the shot";
    EXPECT_FLOAT_EQ(crate->GetHealth(), health) << "and did no damage";
    EXPECT_TRUE(IsEntityHandleValid(handle)) << "nor ended the shot";
    // Disabled, its next contact hits as in any other mode.
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.5f));
    EXPECT_LT(crate->GetHealth(), health);
    game.SetSpecialMode(0);
}

TEST_F(SessionHooksGame, AHeroHaltedInAZoneLockedByItsOwnKeyWaitsTwoSeconds)
{
    CActor* companion = Named("Hero_sela");
    ASSERT_NE(companion, nullptr);
    CActorAIDecision* brain = GetActorAIDecision(companion->GetBrain());
    ASSERT_NE(brain, nullptr);
    brain->mFlagsD = 0;
    brain->mWaitUntil = 0.0f;
    brain->HaltInPlace();
    EXPECT_EQ(brain->mFlagsD & 1u, 0u) << "an open zone: no wait";
    EXPECT_FLOAT_EQ(brain->mWaitUntil, 0.0f);
    CMap& map = GetMap();
    map.SetZoneCombatLocked(true);
    brain->HaltInPlace();
    EXPECT_EQ(brain->mFlagsD & 1u, 1u);
    EXPECT_FLOAT_EQ(brain->mWaitUntil, brain->mTimeNow + 2.0f);
    map.SetZoneCombatLocked(false);
}

TEST_F(SessionHooksGame, ATipTriggerShowsItsTipOnlyWhileTipsAreOn)
{
    CActionEntity* trigger = AsActionEntity(GetWorld()->FindEntityByName("tip_trigger"));
    ASSERT_NE(trigger, nullptr);
    ITipSystem& tips = GetTipSystem();
    COptions& options = GetOptions();
    const uint32_t seen = tips.GetSeenCount(2);
    options.SetSwitch(COptions::kShowTips, false);
    trigger->Act(m_pHero, false, nullptr);
    EXPECT_EQ(tips.GetSeenCount(2), seen);
    options.SetSwitch(COptions::kShowTips, true);
    trigger->Act(m_pHero, false, nullptr);
    EXPECT_EQ(tips.GetSeenCount(2), seen + 1);
}

TEST_F(SessionHooksGame, AHardNewGameStartsItsHeroesAtLevelThirty)
{
    CGame& game = GetGameObject();
    game.SetDifficulty(2);
    StartSelectedGame();
    EXPECT_EQ(game.GetDifficulty(), 2u);
    SCharacterRecord* tavi = GetCharacters().GetRecordByName("tavi", -1);
    ASSERT_NE(tavi, nullptr);
    EXPECT_EQ(tavi->GetEffectiveLevel(), 30);
}

TEST_F(SessionHooksGame, LeavingForTheMainMenuKeepsThePrimaryControllersPlayerForTheNextGame)
{
    CMultiplayer& players = GetMultiplayer();
    const int32_t primary = GetInput().GetPrimaryController();
    ASSERT_GE(primary, 0);
    ASSERT_TRUE(Exec("mainmenuexit start"));
    EXPECT_EQ(GetInput().GetPrimaryController(), primary);
    EXPECT_EQ(players.GetActivePlayerCount(), 1);
    EXPECT_EQ(players.ControllerOfPlayer(0), primary);
    ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
    CActor* hero = Named("Hero_tavi");
    ASSERT_NE(hero, nullptr);
    EXPECT_FALSE(hero->IsAiControlled()) << "the player drives its hero again";
}

namespace
{
// Notes the sounds played without a position, by name.
class CFlatSounds final : public ISoundSystem
{
  public:
    int32_t GetSoundId(const char* name, int32_t, int32_t) override
    {
        for (size_t i = 0; i < m_names.size(); ++i)
            if (m_names[i] == name) return static_cast<int32_t>(i);
        m_names.push_back(name);
        return static_cast<int32_t>(m_names.size() - 1);
    }
    void Play3D(int32_t, const SVec3&, float, float, float, float) override {}
    bool PlaySfx2D(int32_t id) override
    {
        m_played.push_back(m_names.at(static_cast<size_t>(id)));
        return true;
    }
    std::vector<std::string> m_names;
    std::vector<std::string> m_played;
};
} // namespace

// The player's hero falls: it is knocked out and waits 300 s before it can be revived; a
// second death of the body does not start the wait again, "reviveTeam" leaves it down
// while the wait runs, the end of the wait names it in a HUD message with the question
// mark sound, and then "reviveTeam" brings it back and it is no longer knocked out.
TEST_F(SessionHooksGame, AFallenHeroWaitsOutItsReviveCountdownAndIsNamedWhenItEnds)
{
    SCharacterRecord* record = m_pHero->GetStatRecord();
    ASSERT_TRUE(record && record->m_pStats);
    IStatsData& stats = *record->m_pStats;
    EXPECT_FALSE(stats.IsTimerExpired());
    EXPECT_FLOAT_EQ(stats.GetReviveCountdown(), 0.0f);
    SAttackInfo hit;
    ClearAttackInfo(hit);
    hit.hAttacker = m_pGrunt->GetHandle();
    hit.fDamage = 100000.0f;
    hit.iAttackId = GetCombatSystem().NextAttackId();
    GetCombatSystem().HitVictim(m_pGrunt, m_pHero, hit, false);
    ASSERT_TRUE(m_pHero->IsDead());
    EXPECT_TRUE(stats.IsTimerExpired());
    EXPECT_FLOAT_EQ(stats.GetReviveCountdown(), 300.0f);

    ASSERT_TRUE(RunUntil(GameSeconds() + 1.0f));
    const float left = stats.GetReviveCountdown();
    EXPECT_NEAR(left, 299.0f, 0.1f);
    m_pHero->Die(0, false);
    EXPECT_FLOAT_EQ(stats.GetReviveCountdown(), left) << "the wait is not started again";
    ASSERT_TRUE(Exec("runscript reviveTeam()"));
    ASSERT_TRUE(Frame());
    EXPECT_TRUE(m_pHero->IsDead()) << "not while the wait runs";

    CFlatSounds sounds;
    SetSoundSystem(&sounds);
    stats.SetReviveCountdown(0.05f);
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.3f));
    SetSoundSystem(nullptr);
    EXPECT_FLOAT_EQ(stats.GetReviveCountdown(), 0.0f);
    EXPECT_EQ(std::string(GetHud().GetNewestMessageText()),
              std::string(record->GetDisplayName(nullptr)) + " can be revived now");
    EXPECT_EQ(std::count(sounds.m_played.begin(), sounds.m_played.end(), "zone_shared/special/question_mark"),
              1);

    ASSERT_TRUE(Exec("runscript reviveTeam()"));
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.5f));
    EXPECT_TRUE(m_pHero->IsAlive());
    EXPECT_FALSE(stats.IsTimerExpired());
}

// A body on its way out that is to be brought back stays: scheduling its resurrection
// calls off its pending removal and its fade.
TEST_F(SessionHooksGame, AResurrectionCallsOffThePendingRemovalOfTheBody)
{
    SAttackInfo hit;
    ClearAttackInfo(hit);
    hit.hAttacker = m_pHero->GetHandle();
    hit.fDamage = 100000.0f;
    hit.iAttackId = GetCombatSystem().NextAttackId();
    GetCombatSystem().HitVictim(m_pHero, m_pGrunt, hit, false);
    ASSERT_TRUE(m_pGrunt->IsDead());
    const uint32_t handle = m_pGrunt->GetHandle();
    m_pGrunt->Remove(nullptr, 1.0f, false);
    m_pGrunt->FadeOut(0.3f, 0.2f);
    ASSERT_TRUE(m_pGrunt->IsRemovePending());
    m_pGrunt->ScheduleResurrection(0.5f, -1, 1.0f, 0, nullptr, true);
    EXPECT_FALSE(m_pGrunt->IsRemovePending());
    ASSERT_TRUE(RunUntil(GameSeconds() + 2.0f));
    EXPECT_TRUE(IsEntityHandleValid(handle)) << "the body was not removed";
    EXPECT_FLOAT_EQ(m_pGrunt->GetFadeFactor(), m_pGrunt->GetBaseAlpha()) << "nor faded";
}

// A new game lets go of what the last one left in the records' stats: the fallen hero is
// no longer knocked out and waits for nothing.
TEST_F(SessionHooksGame, ResetGameLetsGoOfTheFallenHerosReviveWait)
{
    SAttackInfo hit;
    ClearAttackInfo(hit);
    hit.hAttacker = m_pGrunt->GetHandle();
    hit.fDamage = 100000.0f;
    hit.iAttackId = GetCombatSystem().NextAttackId();
    GetCombatSystem().HitVictim(m_pGrunt, m_pHero, hit, false);
    ASSERT_TRUE(m_pHero->IsDead());
    const SCharacterRecord* before = GetCharacters().GetRecordByName("tavi", -1);
    ASSERT_TRUE(before && before->m_pStats);
    ASSERT_TRUE(before->m_pStats->IsTimerExpired());
    ASSERT_TRUE(Exec("resetgame"));
    const SCharacterRecord* tavi = GetCharacters().GetRecordByName("tavi", -1);
    ASSERT_TRUE(tavi && tavi->m_pStats);
    EXPECT_FALSE(tavi->m_pStats->IsTimerExpired());
    EXPECT_FLOAT_EQ(tavi->m_pStats->GetReviveCountdown(), 0.0f);
}

// In an online co-op game every zone starts with the records' revive waits let go; a
// zone load of a game played alone keeps them.
TEST_F(SessionHooksGame, AnOnlineCoopZoneLoadLetsGoOfTheReviveWaits)
{
    SAttackInfo hit;
    ClearAttackInfo(hit);
    hit.hAttacker = m_pGrunt->GetHandle();
    hit.fDamage = 100000.0f;
    hit.iAttackId = GetCombatSystem().NextAttackId();
    GetCombatSystem().HitVictim(m_pGrunt, m_pHero, hit, false);
    ASSERT_TRUE(m_pHero->IsDead());
    IStatsData* stats = GetCharacters().GetRecordByName("tavi", -1)->m_pStats;
    ASSERT_NE(stats, nullptr);
    ASSERT_TRUE(stats->IsTimerExpired());
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    ASSERT_TRUE(Frame());
    EXPECT_TRUE(stats->IsTimerExpired()) << "alone, the wait goes on";

    CGame& game = GetGameObject();
    const uint32_t state = GetNetPlayManager().GetState();
    GetNetPlayManager().SetStateForTest(state | 2u);
    game.SetCoopMode(true);
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    ASSERT_TRUE(Frame());
    GetNetPlayManager().SetStateForTest(state);
    game.SetCoopMode(false);
    EXPECT_FALSE(stats->IsTimerExpired());
    EXPECT_FLOAT_EQ(stats->GetReviveCountdown(), 0.0f);
}
