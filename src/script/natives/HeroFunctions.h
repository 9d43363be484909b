// The parts of the hero and roster script functions that other code and tests reach
// directly: the collectible rewards' arithmetic, the start of a new campaign and the
// team prefabs.
#pragma once
#include <cstdint>

// A data-disc count: the place shown in the set of four and the experience it pays.
struct SDataDiscReward
{
    int32_t m_iShown = 0;
    int32_t m_iExperience = 0;
};
SDataDiscReward ComputeDataDiscReward(int32_t found);

// A completed set of five figures with this reward text unlocks a hero, names its course
// key and awards an achievement to all players.
struct SFigureUnlock
{
    uint16_t m_uRewardText;
    const char* m_pCharacter;
    const char* m_pCourse;
    const char* m_pAchievement;
};
const SFigureUnlock* FindFigureUnlock(uint16_t rewardText);

// A new campaign: the save system stops, the new-game bits are set, the starting heroes
// take the players' slots, and the new-game script runs.
void StartFirstMission();

// Makes the prefab at the index of "data/team_prefabs.xmlb" the player team; false when
// the file or its prefab is missing.
bool ApplyTeamPrefab(int32_t index);
