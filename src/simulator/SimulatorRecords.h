// The simulator's records: the arenas and courses read from "data/simulator.xmlb", the
// enemy spawners of a course and the state of the one course that runs at a time.
#pragma once
#include <cstdint>

#include "core/HandleStr.h"
#include "quib/map.h"
#include "quib/string.h"

// Holds the simulator's data as plain records with defaults that mean "not set". Arenas and
// courses are filled at load and keep their place in the tables, and a course refers to its arena
// by index. Spawners and the course state belong to the running course: content from the file and
// counters that change during play sit side by side. Resetting relies on the default values
// written here, so changing one changes what a missing attribute or a fresh run means.
struct SSimulatorArena
{
    handle_str<0> m_zone;
    handle_str<0> m_info;
    handle_str<0> m_title;
    handle_str<0> m_dangerEnt;
    handle_str<0> m_protectEnt;
    handle_str<0> m_destroyEnt;
    handle_str<0> m_entTitle;
    handle_str<0> m_platform;
    uint8_t m_uMaxHeroes = 4;
    uint8_t m_uMaxVillains = 10;
    uint8_t m_uFlags = 0; // 1 trainingonly, 2 onlineonly, 4 disarment
};

// A fresh reward gives nothing: trait 3, item 255 and character 0 are the values for none, and
// ReadReward tests these same values for kNoReward.
struct SSimulatorReward
{
    enum : uint8_t
    {
        kEarned = 1u << 0,
        kRewardLevel = 1u << 1,
        kRewardTalent = 1u << 2,
        kRewardSkin = 1u << 3,
        kNew = 1u << 4, // earned by the last win, until the reward text tells it
        kNoReward = 1u << 5,
    };
    // 0 strike, 1 body, 2 focus, 3 none.
    uint8_t m_uRewardTrait = 3;
    uint8_t m_uItemSpawnType = 6;
    uint32_t m_uRewardXp = 0;
    uint32_t m_uRewardMoney = 0;
    uint8_t m_uRewardItem = 255;
    uint16_t m_uRewardCharacter = 0;
    uint8_t m_uRewardTraits = 0;
    uint32_t m_uRequiredScore = 0;
    uint8_t m_uRequiredKills = 0;
    uint16_t m_uRequiredTime = 0;
    uint8_t m_uRequiredCombos = 0;
    uint8_t m_uFlags = 0;

    // Back to the reset values; flag bits 6 and 7 stay.
    void Reset()
    {
        // Saved first, because the assignment below overwrites the flags as well.
        const uint8_t kept = uint8_t(m_uFlags & 0xC0u);
        *this = SSimulatorReward();
        m_uFlags = kept;
    }
};

struct SSimulatorCourse
{
    enum : uint8_t
    {
        // Can be cleared again by ResetProgress unless kStateAlwaysUnlocked is set too.
        kStateUnlocked = 1u << 0,
        kStateAlwaysUnlocked = 1u << 1,
        kStateCompleted = 1u << 2,
    };
    enum : uint8_t
    {
        kSinglePlayer = 1u << 0,
        kCanThrow = 1u << 1,
        kComicMission = 1u << 2,
        kInfiniteEnergy = 1u << 3,
    };
    SSimulatorReward m_aRewards[3]; // bronze, silver, gold
    handle_str<0> m_title;
    handle_str<0> m_name;
    handle_str<0> m_bossName;
    // 0 means the course has no set hero.
    uint16_t m_uHero = 0;
    uint8_t m_uArena = 0;
    uint8_t m_uState = 0;
    int32_t m_iBossLevelBoost = 0;
    float m_fBossHealthScale = 1.0f;
    float m_fBossDamageScale = 1.0f;
    // Packed by XpScaleCode; 127 stands for 0.5, the same as a missing "xpscale".
    uint8_t m_uXpScale = 127;
    uint8_t m_uSpecialFlags = 0; // 1 gorrumsmash
    uint8_t m_uFlags = 0;
};

// One group of enemies. The file supplies who, how many and how; the live entity and the times
// belong to the run and start at 0.
struct SSimulatorSpawner
{
    // All eight bits are taken, so further flags go into m_uMoreFlags.
    enum : uint8_t
    {
        kSingle = 1u << 0, // "canhavemultiple" false
        kNeutral = 1u << 1,
        kSetupPending = 1u << 2,
        kVillain = 1u << 3,
        kScript = 1u << 4,
        kEnabled = 1u << 5,
        kAttackProtect = 1u << 6,
        kSmart = 1u << 7,
    };
    enum : uint8_t
    {
        kNoAiDisable = 1u << 0,
        kRemoveWhenSmart = 1u << 1,
        kLevelSet = 1u << 2,
    };
    struct SPair
    {
        uint16_t m_uCharacter;
        uint16_t m_uCount;
    };
    SPair m_aDeathTriggers[4] = {};
    int32_t m_iDeathTriggerCount = 0;
    uint16_t m_uCharacter = 0;
    uint16_t m_uCount = 0;
    int32_t m_iPlayerSlot = -1;
    float m_fDangerLevel = 0.0f;
    uint32_t m_uLiveEntity = 0;
    float m_fNextCheckTime = 0.0f;
    float m_fSpawnTime = 0.0f;
    uint16_t m_uSpecialDescription = 0;
    uint8_t m_uDelayMin = 1;
    uint8_t m_uDelayMax = 4;
    uint8_t m_uProtectCount = 0;
    uint8_t m_uDestroyCount = 0;
    uint8_t m_uKillCount = 0;
    // 255 is what a spawner without a "slot" attribute gets.
    uint8_t m_uSlot = 255;
    uint8_t m_uSpawned = 0;
    // One bit for each name in the list in ReadSpawner, nine in all.
    uint16_t m_uResistances = 0;
    uint16_t m_uLevel = 0;
    uint8_t m_uAggression = 3;
    uint8_t m_uFlags = 0;
    uint8_t m_uMoreFlags = 0;
};

// The default values are the state between courses. ResetState rebuilds the whole record from
// them, and ReadCourseContent then fills in the content.
struct SSimulatorCourseState
{
    // Reading stops here: a 31st SPAWNER element of a course is left out.
    static constexpr int kMaxSpawners = 30;
    static constexpr int kMaxHandles = 50;
    static constexpr int kMaxCharacters = 350;
    // These fill the byte completely. Of them, kRunTakeOver is the one that ResetState carries
    // over.
    enum : uint8_t
    {
        kRunWeapons = 1u << 0,
        kRunInfiniteEnergy = 1u << 1,
        kRunPending = 1u << 2,
        kRunWon = 1u << 3,
        kRunEnded = 1u << 4,
        kRunTakeOver = 1u << 5,
        kRunZoneName = 1u << 6,
        kRunFirstUpdate = 1u << 7,
    };
    struct SHandles
    {
        uint32_t m_auItems[kMaxHandles] = {};
        int32_t m_iCount = 0;
    };
    struct SPairs
    {
        SSimulatorSpawner::SPair m_aItems[4] = {};
        int32_t m_iCount = 0;
    };

    // 255 stands for no course; 0 would be the first one.
    uint8_t m_uCourse = 255;
    uint8_t m_uArena = 0;
    // In ascending order of character once SortSpawners has run; just the first m_iSpawnerCount
    // entries are in use.
    SSimulatorSpawner m_aSpawners[kMaxSpawners];
    int32_t m_iSpawnerCount = 0;
    SHandles m_spawnPoints;
    // Points into m_aSpawners of this same object, so a copy of the state would still point at the
    // original's spawner.
    SSimulatorSpawner* m_pVillain = nullptr;
    uint32_t m_uSpawnSlotMask = 0xFFFFFF;
    quib::string_vs<128> m_hint;
    quib::string_vs<512> m_intro;
    quib::string_vs<512> m_outro;
    quib::string_vs<48> m_introConversation;
    quib::string_vs<48> m_villainConversation;
    quib::string_vs<48> m_epilogueConversation;
    quib::string_vs<8> m_soundBank;
    quib::string_vs<64> m_moveName;
    quib::string_vs<512> m_awards;
    quib::string_vs<512> m_results;
    quib::string_vs<512> m_message;
    quib::string_vs<512> m_objective;
    quib::string_vs<512> m_rewardSummary;
    uint16_t m_auDefeats[kMaxCharacters] = {};
    SPairs m_mustDie;
    SPairs m_mustSurvive;
    float m_fTimeDuration = 0.0f;
    float m_fTimeLimit = 0.0f;
    quib::string_vs<31> m_aCombatNodes[4];
    int32_t m_iCombatNodeCount = 0;
    handle_str<3> m_aMarkedMoves[4];
    int32_t m_iMarkedMoveCount = 0;
    quib::string_vs<25> m_protectActor;
    uint16_t m_uExecuteLimit = 0;
    uint16_t m_uConnectLimit = 0;
    float m_fDangerLimit = 0.0f;
    uint16_t m_uKillLimit = 0;
    uint16_t m_uProtectLimit = 0;
    uint16_t m_uDestroyLimit = 0;
    uint16_t m_uComboLimit = 0;
    uint16_t m_uPanicLimit = 0;
    // Start values in the order kill, protect, destroy, danger.
    uint16_t m_auTimerStarts[4] = {};
    // Bit 1 met, bit 2 failed. An ordinary course starts as met, one with an external objective at
    // 0.
    uint8_t m_uObjectiveFlags = 1;
    bool m_bDestruction = false;
    bool m_bExternalObjective = false;
    uint16_t m_auPlayerDefeats[4] = {};
    uint16_t m_uExecutions = 0;
    uint16_t m_uConnects = 0;
    SHandles m_danger;
    float m_fDangerTime = 0.0f;
    SHandles m_protect;
    SHandles m_destroy;
    uint16_t m_uKills = 0;
    uint16_t m_uProtectLost = 0;
    uint16_t m_uDestroyed = 0;
    uint16_t m_uCombos = 0;
    uint16_t m_uPanics = 0;
    uint32_t m_uPoints = 0;
    uint16_t m_uScore = 0;
    uint16_t m_uScoreCount = 0;
    float m_fShownPoints = 0.0f;
    uint32_t m_uHeroCount = 0;
    float m_fAverageHeroHealth = 0.0f;
    uint8_t m_uRunFlags = kRunFirstUpdate;
    // Survives ResetState, which saves it and puts it back.
    uint64_t m_uSavedFramesMode = 0;
    float m_fStartTime = 0.0f;
    float m_fEndTime = 0.0f;
    float m_fIntroTime = 0.0f;
    float m_fNextMessageTime = 0.0f;
    float m_fLastFrameTime = 0.0f;
    quib::map_vs<short int, long int, 4> m_startExperience;
    int32_t m_iAverageHeroLevel = 0;
    int32_t m_iExperienceGain = 0;
    uint8_t m_auPlayerKills[4] = {};
    uint32_t m_uReserved = 0;
};
