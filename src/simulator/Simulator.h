// The simulator mode as the rest of the game asks about it: whether a challenge course
// runs and the statistics record of the running course.
#pragma once
#include <cstdint>

// The statistics a running course gathers per player.
class ISimulatorStats
{
  public:
    virtual ~ISimulatorStats() = default;
    virtual void AddDamageDealt(uint16_t character, uint32_t player, float amount) = 0;
    virtual void AddDamageTaken(uint16_t character, uint32_t player, float amount) = 0;
    virtual void AddEnemyDefeated(uint16_t character, uint32_t player) = 0;
    virtual void AddEnemyTeamEvent(uint16_t character, uint32_t player) = 0;
};

class CSimulator
{
  public:
    // TODO(simulator): the courses, their state and their own statistics record; until
    // then a course runs while a statistics record is bound to it.
    bool IsCourseActive() const { return m_pCourseStats != nullptr; }
    ISimulatorStats* GetCurrentCourseRecord() const { return m_pCourseStats; }
    void BindCourseStats(ISimulatorStats* stats) { m_pCourseStats = stats; }
    // TODO(simulator): the text of the running course; none until courses are built.
    const char* GetCourseText() const { return nullptr; }
    // A team combo during a course; the courses take no notice of it.
    void OnTeamCombo(int32_t) {}

  private:
    ISimulatorStats* m_pCourseStats = nullptr;
};

CSimulator& GetSimulator();
