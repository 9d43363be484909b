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
    // An actor of the running course comes back into its course slot, or leaves the
    // course's area for good (character table index, actor). Until the courses exist the
    // latest of each is kept.
    void BindCourseSlot(int32_t slot, uint32_t actor)
    {
        m_iBoundSlot = slot;
        m_uBoundActor = actor;
    }
    void ReportCourseActorGone(int32_t character, int32_t, uint32_t actor, int32_t)
    {
        m_iGoneCharacter = character;
        m_uGoneActor = actor;
    }
    int32_t GetBoundSlot() const { return m_iBoundSlot; }
    uint32_t GetBoundActor() const { return m_uBoundActor; }
    uint32_t GetGoneActor() const { return m_uGoneActor; }
    // TODO(simulator): the text of the running course; none until courses are built.
    const char* GetCourseText() const { return nullptr; }
    // A team combo during a course; the courses take no notice of it.
    void OnTeamCombo(int32_t) {}
    // The per-hero timers of a course as heroes change hands, and whether the course keeps
    // the camera where it is. Until the courses exist the timers started and stopped are
    // counted and the camera is never kept.
    void StartEntityTimer(const char*) { ++m_iTimersStarted; }
    void StopEntityTimer(const char*) { ++m_iTimersStopped; }
    bool CourseSuppressesCameraSnap() const { return false; }
    int32_t GetTimersStarted() const { return m_iTimersStarted; }
    int32_t GetTimersStopped() const { return m_iTimersStopped; }
    // Whether the running course has a hero of its own. TODO(simulator): the course's
    // hero; no course has one until the courses are built.
    bool HasCourseHero() const { return false; }
    // A player's take-over buttons during a course: true when the player's other button
    // reactions are skipped this frame. Only a course with a hero takes them over.
    // TODO(simulator): with a course hero, the take-over of an enemy near it.
    bool HandleTakeOverInput(int32_t) const { return false; }
    // The simulator's state bit that keeps the party's records as they are (a course
    // being set up). TODO(simulator): set and cleared by the course set-up.
    bool IsPartyUpdateBlocked() const { return m_bPartyUpdateBlocked; }
    void SetPartyUpdateBlocked(bool on) { m_bPartyUpdateBlocked = on; }

  private:
    ISimulatorStats* m_pCourseStats = nullptr;
    int32_t m_iBoundSlot = -1;
    uint32_t m_uBoundActor = 0;
    int32_t m_iGoneCharacter = -1;
    uint32_t m_uGoneActor = 0;
    int32_t m_iTimersStarted = 0;
    int32_t m_iTimersStopped = 0;
    bool m_bPartyUpdateBlocked = false;
};

CSimulator& GetSimulator();
