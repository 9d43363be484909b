// The simulator mode: the training-room courses and comic missions. One object behind
// GetSimulator owns the arena and course tables, the one running course and the flags
// that drive it from its set-up to its summary; the rest of the game asks it whether a
// course runs and changes its behaviour while one does.
#pragma once
#include <cstdint>

#include "core/data/XmlbDocument.h"
#include "simulator/SimulatorRecords.h"

class CActor;
class CEntity;
class CSaveGameStream;

// The statistics a running course gathers per player.
class ISimulatorStats
{
  public:
    virtual ~ISimulatorStats() = default;
    virtual void Reset(uint8_t course) { (void)course; }
    virtual void CommitResults() {}
    virtual float GetStat(uint32_t stat, int32_t player) const
    {
        (void)stat;
        (void)player;
        return 0.0f;
    }
    virtual void AddDamageDealt(uint16_t character, uint32_t player, float amount) = 0;
    virtual void AddDamageTaken(uint16_t character, uint32_t player, float amount) = 0;
    virtual void AddEnemyDefeated(uint16_t character, uint32_t player) = 0;
    virtual void AddEnemyTeamEvent(uint16_t character, uint32_t player) = 0;
};

// The best results of a course, kept in the options record (20 bytes per course).
struct SSimulatorResult
{
    uint32_t m_uTotalScore = 0;      // stat 20
    float m_fDamageDealt = 0.0f;     // stat 17
    uint16_t m_uEnemiesDefeated = 0; // stat 0
    uint16_t m_uTimeBonus = 0;       // stat 14
    uint16_t m_uPoints = 0;          // stat 16
    uint16_t m_uTeamEvents = 0;      // stat 18
    uint16_t m_uScore = 0;           // stat 19
    uint8_t m_uResetMark = 255;
    uint8_t m_uUnused = 0;

    float GetStat(uint32_t stat) const;
    // Zeroes the results and marks the record reset.
    void Reset() { *this = SSimulatorResult(); }
    // The record of course i in the options (0..34), copied out; false outside.
    static bool Load(int32_t course, SSimulatorResult& out);
    static bool Store(int32_t course, const SSimulatorResult& result);
};
static_assert(sizeof(SSimulatorResult) == 20);

// The running course's statistics per player: damage dealt and taken, enemies defeated and
// enemy-team events; committed into the course's best results when the players answer
// the summary.
class CComicMissionStats final : public ISimulatorStats
{
  public:
    void Reset(uint8_t course) override;
    void CommitResults() override;
    float GetStat(uint32_t stat, int32_t player) const override;
    void AddDamageDealt(uint16_t character, uint32_t player, float amount) override;
    void AddDamageTaken(uint16_t character, uint32_t player, float amount) override;
    void AddEnemyDefeated(uint16_t character, uint32_t player) override;
    void AddEnemyTeamEvent(uint16_t character, uint32_t player) override;
    uint8_t GetCourse() const { return m_uCourse; }

  private:
    bool Takes(uint32_t player) const { return m_uCourse != 255 && player < 4; }
    float m_afLastDealt[4] = {};
    float m_afDealt[4] = {};
    float m_afTaken[4] = {};
    uint16_t m_auDefeated[4] = {};
    uint16_t m_auTeamEvents[4] = {};
    uint8_t m_uCourse = 255;
};

class ISimulator
{
  public:
    virtual ~ISimulator() = default;
    // Tables and texts.
    virtual void LoadData() = 0;
    virtual void Shutdown() = 0;
    virtual const char* GetText(uint32_t id) = 0;
    virtual const char* GetText2(uint32_t id) = 0;
    virtual int32_t GetArenaCount() const = 0;
    virtual uint8_t GetCourseCount() const = 0;
    virtual uint8_t FindCourseByName(handle_str<0> name) const = 0;
    virtual uint8_t FindArenaByTitle(handle_str<0> title) const = 0;
    virtual const SSimulatorArena* GetArena(uint8_t index) const = 0;
    virtual SSimulatorCourse* GetCourse(uint8_t index) = 0;
    virtual const uint8_t* GetCourseOrder(int32_t& count) const = 0;
    virtual const char* GetObjectiveLine(int32_t line) const = 0;
    virtual float GetDangerFraction() const = 0;
    virtual const char* GetObjectiveText() const = 0;
    virtual const char* GetRewardSummary() const = 0;
    virtual bool IsRestarting() const = 0;
    virtual void SetRestarting(bool on) = 0;
    virtual bool IsSinglePlayerCourse() const = 0;
    virtual bool AreAllCoursesCompleted() const = 0;
    virtual int32_t GetCharacterLevel(const CActor* actor) const = 0;
    virtual uint32_t GetTotalScore() const = 0;
    virtual void SetPoints(uint32_t points) = 0;
    virtual uint32_t GetPoints() const = 0;
    virtual uint32_t GetPoints2() const = 0;
    virtual int32_t CountAwards(int32_t tier) const = 0;
    virtual ISimulatorStats* GetCourseStats() = 0;
    virtual void SetSparhallMode(uint32_t mode) = 0;
    virtual uint32_t GetSparhallMode() const = 0;
    virtual bool IsCourseActive() const = 0;
    virtual uint32_t GetReservedValue() const = 0;
    virtual bool IsCourseActive2() const = 0;
    virtual bool IsComicMission() const = 0;
    virtual bool IsHeroCourse() const = 0;
    virtual uint8_t GetCurrentCourseIndex() const = 0;
    virtual uint8_t GetCurrentArenaIndex() const = 0;
    virtual const SSimulatorCourse* GetCurrentCourse() const = 0;
    virtual const SSimulatorArena* GetCourseArena() const = 0;
    virtual bool IsMapLoadIssued() const = 0;
    virtual void UnloadData() = 0;
    virtual void ResetProgress() = 0;
    virtual bool ReadSave(CSaveGameStream& stream) = 0;
    virtual void WriteSave(CSaveGameStream& stream) = 0;
    virtual void UnlockAll(bool characters, bool courses) = 0;
    // Team lists of the training-room menu.
    virtual void ClearTeamLists() = 0;
    virtual void SetTeamMember(uint16_t character, int32_t slot) = 0;
    virtual bool IsTeamMember(uint16_t character) const = 0;
    virtual int32_t GetTeamCount() const = 0;
    virtual uint16_t GetTeamMember(int32_t i) const = 0;
    virtual void ToggleExtraMember(uint16_t character) = 0;
    virtual int32_t GetExtraCount() const = 0;
    virtual uint16_t GetExtraMember(int32_t i) const = 0;
    virtual int32_t GetTeamRating() const = 0;
    virtual const char* GetEmptyText() const = 0;
    virtual const char* DescribeBestResults(const SSimulatorCourse& course) = 0;
    // Set-up, start and the hero course.
    virtual bool HasCourseHero() const = 0;
    virtual void AttachSpawnerEntity(int32_t spawner, uint32_t handle) = 0;
    virtual void GiveHeroToPlayer(int32_t player) = 0;
    virtual void ClearHeroChoiceOffered() = 0;
    virtual bool IsHeroChoiceOffered() const = 0;
    virtual void SetupCourse(uint8_t course, uint8_t loadMap, bool setupFlag) = 0;
    virtual const char* GetCourseObjectiveText(uint8_t course) = 0;
    virtual void RestartCourse() = 0;
    virtual bool EndCourse() = 0;
    virtual int32_t ComputeAverageHeroLevel() = 0;
    virtual bool IsCoursePending() const = 0;
    virtual void BeginCourse() = 0;
    virtual bool FindStartPosition(float& x, float& y, float& z) const = 0;
    virtual void PrecacheCourseCharacters() = 0;
    virtual void LoadCoursePackage() = 0;
    virtual bool CanThrow() const = 0;
    virtual void SetSpawnSlotEnabled(uint32_t slot, bool enabled, bool remove) = 0;
    virtual void SetZoneNameFlag(bool on) = 0;
    virtual bool GetZoneNameFlag() const = 0;
    virtual void Update() = 0;
    // Course events.
    virtual void OnCharacterDefeated(int32_t character, int32_t player, uint32_t handle,
                                     int32_t finisher) = 0;
    virtual void OnEntityDestroyed(uint32_t handle) = 0;
    virtual void OnCombatNodeStarted(const void* node) = 0;
    virtual void OnCombatNodeAttack(const void* node, const void* attack) = 0;
    virtual void OnCombatNodeHit(const void* node, void* attack, CActor* victim) = 0;
    virtual void Reserved79() = 0;
    virtual void Reserved80() = 0;
    virtual void Reserved81() = 0;
    virtual float GetXPScale() const = 0;
    virtual void OnPanicEvent() = 0;
    virtual void StopEntityTimer(const char* character) = 0;
    virtual void StartEntityTimer(const char* character) = 0;
    virtual void SetSucceeded() = 0;
    virtual void SetFailed() = 0;
    virtual bool IsCourseEntity(const CEntity* entity) const = 0;
    virtual bool IsDestroyEntityName(const char* text) const = 0;
    virtual handle_str<0> GetBossName() const = 0;
    virtual int32_t GetBossLevelBoost() const = 0;
    virtual float GetBossHealthScale() const = 0;
    virtual float GetBossDamageScale() const = 0;
    virtual float GetStartTime() const = 0;
    virtual int32_t GetTimeBonus() const = 0;
    virtual int32_t GetTimeLeft() const = 0;
    virtual int32_t GetAverageHeroLevel() const = 0;
    virtual SSimulatorCourseState& GetCourseState() = 0;
    virtual int32_t GetExperienceGain() const = 0;
    virtual float GetFloatSetting() const = 0;
    virtual bool HandleTakeOverInput(int32_t player) = 0;
    virtual const char* GetVillainName() const = 0;
    virtual const char* GetHeroName() const = 0;
    virtual uint32_t* GetSpawnerEntityBySlot(uint32_t slot) = 0;
    virtual void AddScore(uint32_t points) = 0;
    virtual uint16_t GetScore() const = 0;
    virtual uint16_t GetScoreCount() const = 0;
    virtual int32_t GetPlayerKillTotal() const = 0;
    virtual const char* GetSoundFile() const = 0;
    virtual bool CheckCourseWon() = 0;
    virtual bool CheckCourseOver() = 0;
    virtual bool GetSetupFlag() const = 0;
    virtual bool IsCourseRewarded() = 0;
    virtual void GetLoadingImage() = 0;
    virtual void RequestSummaryResponse() = 0;
};

class CSimulator final : public ISimulator
{
  public:
    static constexpr int kMaxCourses = 35;
    static constexpr int kMaxArenas = 25;
    static constexpr const char* kDataFile = "data/simulator.xmlb";
    enum : uint8_t
    {
        kRestart = 1u << 0,
        kDocumentLoaded = 1u << 1,
        kMapLoadIssued = 1u << 2,
        kSetupFlag = 1u << 3,
        kBegun = 1u << 4,
        kHeroChoiceOffered = 1u << 5,
        kSummaryResponse = 1u << 6,
    };

    CSimulator();

    void LoadData() override;
    void Shutdown() override { UnloadData(); }
    const char* GetText(uint32_t id) override;
    const char* GetText2(uint32_t id) override { return GetText(id); }
    int32_t GetArenaCount() const override { return m_iArenaCount; }
    uint8_t GetCourseCount() const override { return uint8_t(m_iCourseCount); }
    uint8_t FindCourseByName(handle_str<0> name) const override;
    uint8_t FindArenaByTitle(handle_str<0> title) const override;
    // Null for an index outside the table.
    const SSimulatorArena* GetArena(uint8_t index) const override
    {
        return index < m_iArenaCount ? &m_aArenas[index] : nullptr;
    }
    SSimulatorCourse* GetCourse(uint8_t index) override
    {
        return index < m_iCourseCount ? &m_aCourses[index] : nullptr;
    }
    const SSimulatorCourse* GetCourse(uint8_t index) const
    {
        return index < m_iCourseCount ? &m_aCourses[index] : nullptr;
    }
    const uint8_t* GetCourseOrder(int32_t& count) const override
    {
        count = m_iOrderCount;
        return m_auOrder;
    }
    const char* GetObjectiveLine(int32_t line) const override;
    float GetDangerFraction() const override;
    const char* GetObjectiveText() const override { return m_state.m_objective.c_str(); }
    const char* GetRewardSummary() const override { return m_state.m_rewardSummary.c_str(); }
    bool IsRestarting() const override { return (m_uFlags & kRestart) != 0; }
    void SetRestarting(bool on) override { SetFlag(kRestart, on); }
    bool IsSinglePlayerCourse() const override { return CourseFlag(SSimulatorCourse::kSinglePlayer); }
    bool AreAllCoursesCompleted() const override;
    int32_t GetCharacterLevel(const CActor* actor) const override;
    uint32_t GetTotalScore() const override;
    void SetPoints(uint32_t points) override;
    uint32_t GetPoints() const override { return m_state.m_uPoints; }
    uint32_t GetPoints2() const override { return m_state.m_uPoints; }
    int32_t CountAwards(int32_t tier) const override;
    ISimulatorStats* GetCourseStats() override { return IsCourseActive() ? m_pStats : nullptr; }
    void SetSparhallMode(uint32_t mode) override { m_uSparhallMode = mode; }
    uint32_t GetSparhallMode() const override { return m_uSparhallMode; }
    bool IsCourseActive() const override { return m_state.m_uCourse < 255; }
    uint32_t GetReservedValue() const override { return m_state.m_uReserved; }
    bool IsCourseActive2() const override { return IsCourseActive(); }
    bool IsComicMission() const override { return CourseFlag(SSimulatorCourse::kComicMission); }
    bool IsHeroCourse() const override;
    uint8_t GetCurrentCourseIndex() const override { return m_state.m_uCourse; }
    uint8_t GetCurrentArenaIndex() const override { return m_state.m_uArena; }
    const SSimulatorCourse* GetCurrentCourse() const override { return GetCourse(m_state.m_uCourse); }
    const SSimulatorArena* GetCourseArena() const override;
    bool IsMapLoadIssued() const override { return (m_uFlags & kMapLoadIssued) != 0; }
    void UnloadData() override;
    void ResetProgress() override;
    bool ReadSave(CSaveGameStream& stream) override;
    void WriteSave(CSaveGameStream& stream) override;
    void UnlockAll(bool characters, bool courses) override;
    void ClearTeamLists() override { m_iTeamCount = m_iExtraCount = 0; }
    void SetTeamMember(uint16_t character, int32_t slot) override;
    bool IsTeamMember(uint16_t character) const override;
    int32_t GetTeamCount() const override { return m_iTeamCount; }
    uint16_t GetTeamMember(int32_t i) const override
    {
        return i >= 0 && i < 4 && i < m_iTeamCount ? m_auTeam[i] : 0;
    }
    void ToggleExtraMember(uint16_t character) override;
    int32_t GetExtraCount() const override { return m_iExtraCount; }
    uint16_t GetExtraMember(int32_t i) const override
    {
        return i >= 0 && i < m_iExtraCount ? m_auExtra[i] : 0;
    }
    int32_t GetTeamRating() const override;
    const char* GetEmptyText() const override { return ""; }
    const char* DescribeBestResults(const SSimulatorCourse& course) override;
    bool HasCourseHero() const override;
    void AttachSpawnerEntity(int32_t spawner, uint32_t handle) override;
    void GiveHeroToPlayer(int32_t player) override;
    void ClearHeroChoiceOffered() override { SetFlag(kHeroChoiceOffered, false); }
    bool IsHeroChoiceOffered() const override { return (m_uFlags & kHeroChoiceOffered) != 0; }
    void SetupCourse(uint8_t course, uint8_t loadMap, bool setupFlag) override;
    const char* GetCourseObjectiveText(uint8_t course) override;
    void RestartCourse() override;
    bool EndCourse() override;
    int32_t ComputeAverageHeroLevel() override;
    bool IsCoursePending() const override
    {
        return (m_state.m_uRunFlags & SSimulatorCourseState::kRunPending) != 0;
    }
    void BeginCourse() override;
    bool FindStartPosition(float& x, float& y, float& z) const override;
    void PrecacheCourseCharacters() override;
    void LoadCoursePackage() override;
    bool CanThrow() const override { return CourseFlag(SSimulatorCourse::kCanThrow); }
    void SetSpawnSlotEnabled(uint32_t slot, bool enabled, bool remove) override;
    void SetZoneNameFlag(bool on) override;
    bool GetZoneNameFlag() const override
    {
        return (m_state.m_uRunFlags & SSimulatorCourseState::kRunZoneName) != 0;
    }
    void Update() override;
    void OnCharacterDefeated(int32_t character, int32_t player, uint32_t handle, int32_t finisher) override;
    void OnEntityDestroyed(uint32_t handle) override;
    void OnCombatNodeStarted(const void* node) override;
    void OnCombatNodeAttack(const void* node, const void* attack) override;
    void OnCombatNodeHit(const void* node, void* attack, CActor* victim) override;
    void Reserved79() override {}
    void Reserved80() override {}
    void Reserved81() override {}
    float GetXPScale() const override;
    void OnPanicEvent() override;
    void StopEntityTimer(const char* character) override;
    void StartEntityTimer(const char* character) override;
    void SetSucceeded() override;
    void SetFailed() override;
    bool IsCourseEntity(const CEntity* entity) const override;
    bool IsDestroyEntityName(const char* text) const override;
    handle_str<0> GetBossName() const override;
    int32_t GetBossLevelBoost() const override;
    float GetBossHealthScale() const override;
    float GetBossDamageScale() const override;
    float GetStartTime() const override { return IsCourseActive() ? m_state.m_fStartTime : 0.0f; }
    int32_t GetTimeBonus() const override;
    int32_t GetTimeLeft() const override;
    int32_t GetAverageHeroLevel() const override
    {
        return IsCourseActive() ? m_state.m_iAverageHeroLevel : 0;
    }
    SSimulatorCourseState& GetCourseState() override { return m_state; }
    int32_t GetExperienceGain() const override { return m_state.m_iExperienceGain; }
    float GetFloatSetting() const override { return m_fFloatSetting; }
    bool HandleTakeOverInput(int32_t player) override;
    const char* GetVillainName() const override;
    const char* GetHeroName() const override;
    uint32_t* GetSpawnerEntityBySlot(uint32_t slot) override;
    void AddScore(uint32_t points) override;
    uint16_t GetScore() const override { return m_state.m_uScore; }
    uint16_t GetScoreCount() const override { return m_state.m_uScoreCount; }
    int32_t GetPlayerKillTotal() const override;
    const char* GetSoundFile() const override { return m_state.m_soundBank.c_str(); }
    bool CheckCourseWon() override;
    bool CheckCourseOver() override { return CheckCourseOver(false, nullptr); }
    // With forced set the course ends whatever its state, the reason appended to the
    // awards text.
    bool CheckCourseOver(bool forced, const char* reason);
    bool GetSetupFlag() const override { return (m_uFlags & kSetupFlag) != 0; }
    bool IsCourseRewarded() override;
    void GetLoadingImage() override;
    void RequestSummaryResponse() override { SetFlag(kSummaryResponse, true); }

    // What other parts of the game ask of a running course, over the course data.
    // The text a defensive powerup reports instead of a kill category: the protected
    // actor's name; null when no course runs or it is empty.
    const char* GetCourseText() const;
    // A team combo during a course counts towards its "combolimit" and its tiers'
    // "requiredcombos".
    void OnTeamCombo(int32_t kind);
    // A course with a hero shares one view: the camera stays where it is on a hand-over
    // and the off-screen check is not made.
    bool CourseSuppressesCameraSnap() const { return HasCourseHero(); }
    bool IsSharedCameraCourse() const { return HasCourseHero(); }
    // A course whose energy is infinite makes power free.
    bool IsFreePowerCourse() const;
    // Courses that count their own damage: none of the demo's courses says so.
    bool IsStatCourse() const { return false; }
    // The factor on an AI's reuse time: no course data changes it.
    float GetReuseScale() const { return 1.0f; }
    // The course's zone-name flag: while set, a course keeps its pending records.
    bool GetCourseFlag() const { return IsCourseActive() && GetZoneNameFlag(); }
    bool IsZoneStateSkipped() const { return m_bZoneStateSkipped; }
    void SetZoneStateSkipped(bool on) { m_bZoneStateSkipped = on; }
    // The course's arena is left: nothing of it is remembered in the zone store.
    void OnCourseZoneLeft() { m_bZoneStateSkipped = true; }
    // A course actor comes back into its spawner's slot (a loaded actor).
    void BindCourseSlot(int32_t slot, uint32_t actor) { AttachSpawnerEntity(slot, actor); }
    // A team call checks the course's time stamp (its next message time): true when it
    // has passed.
    bool CheckTimeStamp() const;
    // The comic mission's hero and villain, and handing the hero to a player.
    const char* GetComicMissionVillain() const { return GetVillainName(); }
    void SetComicMissionHeroPlayer(int32_t player) { GiveHeroToPlayer(player); }
    // Whether leaving the course returns the party to the zone it came from: a course set
    // up with the set-up flag does (a comic mission started from the campaign, whose zone
    // was pushed as a side mission); one chosen in the training room goes back to its list.
    bool ReturnsToZone() const { return GetSetupFlag(); }
    // The party's records stay as they are while a course is set up and not yet begun.
    bool IsPartyUpdateBlocked() const { return IsCourseActive() && IsCoursePending(); }
    // Whether the character is the running course's boss (its name, ignoring case).
    bool IsCourseBoss(const char* name) const;
    // The global switch that keeps every actor's energy full.
    bool IsInfiniteEnergyOn() const { return m_bInfiniteEnergy; }

    // A character's time under a player's control (0 when it has no timer).
    float GetEntityTimerTotal(uint16_t character) const;
    int32_t GetEntityTimerCount() const { return m_iTimerCount; }
    // The results text of the summary, built when the end sequence opens it.
    void BuildResultsText();
    // The save block, checked first into a scratch copy and applied only when the whole
    // save has checked (the game's reader); ReadSave does both.
    bool CheckSaveBlock(CSaveGameStream& stream);
    void ApplyCheckedSave();
    void DiscardCheckedSave() { m_saved.m_bPending = false; }
    CComicMissionStats& GetMissionStats() { return m_ownStats; }

    // For tests: reads the tables from a document held by the caller, as LoadData does
    // from the data file.
    void LoadTables(const XmlbDocument& document);
    // For tests: the document the course content is read from (null: the data file).
    void SetDataDocument(const XmlbDocument* document) { m_pTestDocument = document; }
    // For tests: makes a course of the table the running one without its set-up (a
    // statistics record of the caller's, or null for the course's own).
    void ActivateCourseForTest(uint8_t course, ISimulatorStats* stats, bool pending = false);
    // For tests: no course runs.
    void DeactivateForTest();
    // For tests: whether a hero lives (-1: the world's heroes answer).
    void SetHeroesAliveForTest(int32_t alive) { m_iHeroesAliveForTest = alive; }

    // Shared by the course files.
    void ResetState();
    const SSimulatorCourse* Course() const { return GetCurrentCourse(); }
    const XmlbNode* FindCourseElement(const SSimulatorCourse& course);
    void ReadCourseContent(uint8_t course, const XmlbNode* element);
    void SortSpawners();
    void SetFlag(uint8_t bit, bool on) { m_uFlags = on ? uint8_t(m_uFlags | bit) : uint8_t(m_uFlags & ~bit); }
    void SetInfiniteEnergy(bool on) { m_bInfiniteEnergy = on; }
    void ProcessSpawners();
    bool Spawn(SSimulatorSpawner& spawner, float limit);
    void SetUpSpawnedEntity(SSimulatorSpawner& spawner);
    void RunTakeOver(int32_t step, int32_t player);
    bool RunFrameStep();
    void StopCourse();
    bool LoadDocument();
    bool ReadyToRun();
    void RunVillainEncounter();
    void ScheduleSpawn(SSimulatorSpawner& spawner, float now);
    bool IsSpawnerReady(SSimulatorSpawner& spawner, float now);
    // Whether the spawner's switch, count, live character, danger, counters or death
    // triggers keep it from spawning now.
    bool IsSpawnerHeldBack(const SSimulatorSpawner& spawner) const;
    void ReleaseActor(int32_t player, CActor* actor);
    uint8_t GetFlags() const { return m_uFlags; }
    // The latest map-load line, course package, hero picks, spawn point and loading
    // picture, and the hero-frame mode the course gives the HUD.
    const char* GetLastMapLine() const { return m_szMapLine; }
    const char* GetLastPackage() const { return m_szPackage; }
    bool WasPackageLoaded() const { return m_bPackageLoaded; }
    int32_t GetLastPickCount() const { return m_iLastPickCount; }
    uint32_t GetLastSpawnPoint() const { return m_uLastSpawnPoint; }
    const char* GetLoadingImagePath() const { return m_szLoadingImage; }
    uint64_t GetHudFramesMode() const { return m_uHudFramesMode; }
    void SetHudFramesMode(uint64_t mode) { m_uHudFramesMode = mode; }
    // Entity flag bit 20: an active danger entity.
    static constexpr int kDangerActiveFlag = 20;

  private:
    bool CourseFlag(uint8_t bit) const
    {
        const SSimulatorCourse* course = GetCurrentCourse();
        return course && (course->m_uFlags & bit) != 0;
    }
    bool BossCourse() const;
    void IssueMapLoad();
    void PickHeroes();

    uint8_t m_auOrder[kMaxCourses] = {};
    int32_t m_iOrderCount = 0;
    SSimulatorCourse m_aCourses[kMaxCourses];
    int32_t m_iCourseCount = 0;
    quib::map_vs<class handle_str<0>, unsigned char, 35> m_courseNames;
    SSimulatorArena m_aArenas[kMaxArenas];
    int32_t m_iArenaCount = 0;
    SSimulatorCourseState m_state;
    CComicMissionStats m_ownStats;
    ISimulatorStats* m_pStats = &m_ownStats;
    uint32_t m_uSparhallMode = 0;
    float m_fFloatSetting = 0.0f;
    uint8_t m_uFlags = 0;
    XmlbDocument m_document;
    const XmlbDocument* m_pTestDocument = nullptr;
    uint16_t m_auTeam[4] = {};
    int32_t m_iTeamCount = 0;
    uint16_t m_auExtra[4] = {};
    int32_t m_iExtraCount = 0;
    bool m_bZoneStateSkipped = false;
    bool m_bInfiniteEnergy = false;
    struct STimer
    {
        uint16_t m_uCharacter = 0;
        float m_fStart = 0.0f;
        float m_fTotal = 0.0f;
    };
    STimer m_aTimers[5];
    int32_t m_iTimerCount = 0;
    // The progress a checked save block holds until it is applied.
    struct SSavedProgress
    {
        uint8_t m_auState[kMaxCourses] = {};
        uint8_t m_auTiers[kMaxCourses][3] = {};
        int32_t m_iCount = 0;
        bool m_bPending = false;
    };
    SSavedProgress m_saved;
    // Counting with a progress message.
    void CountWithMessage(uint16_t& counter, uint16_t limit, bool add, bool show);
    void ShowPopup(const char* text, float height, float seconds) const;
    void ShowRemainder(int32_t remainder) const;
    void CourseWon();
    void GrantRewards();
    void GiveReward(const SSimulatorReward& reward);
    void AppendRewardDescription(quib::string_vs<512>& text, const SSimulatorReward& reward);
    void BuildObjectiveText(bool longHeading);
    void HoldAttackersOf(uint32_t handle, bool activate);
    // Objective lines of the objective text.
    struct SObjectiveLine
    {
        char m_szLabel[64] = {};
        const uint16_t* m_pCurrent = nullptr;
        const uint16_t* m_pRequired = nullptr;
        uint16_t m_uRequiredValue = 0;
        bool m_bCounts = false;
    };
    SObjectiveLine m_aLines[6];
    int32_t m_iLineCount = 0;
    mutable char m_szLineText[100] = {};
    float m_fNextPanicTime = 0.0f;
    bool m_bHitPending = false;
    int32_t m_iHeroesAliveForTest = -1;
    bool IsMarkedMove(const void* node) const;

  public:
    // The latest progress message a count showed (713 or 607 filled in).
    const char* GetLastMessage() const { return m_szLastMessage; }

  private:
    mutable char m_szLastMessage[256] = {};
    char m_szMapLine[128] = {};
    char m_szPackage[256] = {};
    char m_szLoadingImage[64] = {};
    int32_t m_iLastPickCount = 0;
    uint32_t m_uLastSpawnPoint = 0;
    uint64_t m_uHudFramesMode = 0;
    bool m_bPackageLoaded = false;
    bool m_bLoadAll = false;
    bool m_bConfigInfiniteEnergy = false;
};

CSimulator& GetSimulator();
