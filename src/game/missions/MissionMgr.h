// The mission manager: the game's missions and their objectives, the objective-state
// table (one byte per objective), the commands that drive objectives, the queue of
// progress messages the HUD shows, and the side-mission stack that saved games carry.
#pragma once
#include <cstdint>

#include "core/HandleStr.h"
#include "game/session/ZoneHeroState.h"

struct SObjective
{
    enum : uint8_t
    {
        kGoalMask = 0x3F,
        kMajor = 1u << 6,
        kOptional = 1u << 7
    };
    char acName[33];
    char acParentName[33];
    char acDescName[161];
    char acDescription[161];
    uint32_t uType;
    char acZone[33];
    int32_t iXp;
    int32_t iRep;
    int8_t iOrder;
    uint8_t uNumber;
    uint8_t uFlags;
    handle_str<0> aCategories[2];
    int32_t iCategoryCount;

    int32_t GetGoal() const { return uFlags & kGoalMask; }
    bool IsMajor() const { return (uFlags & kMajor) != 0; }
};

enum EObjectiveCommand : int32_t
{
    kObjShow = 0,
    kObjHide = 1,
    kObjComplete = 2,
    kObjIncomplete = 3,
    kObjIncrement = 4,
    kObjDecrement = 5,
    kObjUnknown = 6
};

class IMissionMgr
{
  public:
    virtual ~IMissionMgr() = default;
    virtual void Load() = 0;
    virtual void Shutdown() = 0;
    // Applies the command to the named objective, queues its message and completes its
    // parent when every child is complete.
    virtual void GetObjectiveText(const char* name, int32_t command) = 0;
    virtual void ClearMessages() = 0;
    virtual bool PopMessage(char* buffer, int32_t size) = 0;
    virtual int32_t ScanMission(const char* name, int32_t first) = 0;
    virtual void LoadAct(int32_t act) = 0;
    virtual bool LoadMissionObjectives(int32_t mission) = 0;
    virtual bool SaveObjectiveStates(SZoneHeroState& record) = 0;
    virtual bool RestoreObjectiveStates(const SZoneHeroState& record) = 0;
    virtual int32_t GetObjectiveCount() const = 0;
    virtual const SObjective* GetObjective(int32_t index) const = 0;
    virtual SObjective* FindObjective(const char* name) = 0;
    virtual void ResetObjectiveStates() = 0;
    virtual int32_t FindMission(const char* name) const = 0;
    virtual SSideMissionStack& GetSaveBlock() = 0;
    virtual void ClearSideMissions() = 0;
};

class CMissionMgr final : public IMissionMgr
{
  public:
    static constexpr int32_t kMaxMissions = 25;
    static constexpr int32_t kMaxObjectives = 75;
    static constexpr int32_t kStates = 255;
    // Numbers 0..253 can be given; the scan refuses objectives past them.
    static constexpr int32_t kMaxNumbers = 254;
    static constexpr int32_t kMessages = 4;
    static constexpr int32_t kMessageChars = 160;
    static constexpr uint8_t kStateCount = 0x3F;
    static constexpr uint8_t kStateComplete = 1u << 6;
    static constexpr uint8_t kStateHidden = 1u << 7;
    static constexpr uint16_t kTextCompleted = 1190;
    static constexpr uint16_t kTextProgress = 1191;

    CMissionMgr();

    void Load() override;
    void Shutdown() override {}
    void GetObjectiveText(const char* name, int32_t command) override;
    void ClearMessages() override;
    bool PopMessage(char* buffer, int32_t size) override;
    int32_t ScanMission(const char* name, int32_t first) override;
    void LoadAct(int32_t act) override;
    bool LoadMissionObjectives(int32_t mission) override;
    bool SaveObjectiveStates(SZoneHeroState& record) override;
    bool RestoreObjectiveStates(const SZoneHeroState& record) override;
    int32_t GetObjectiveCount() const override { return m_iObjectives; }
    const SObjective* GetObjective(int32_t index) const override
    {
        return index >= 0 && index < m_iObjectives ? &m_aObjectives[index] : nullptr;
    }
    SObjective* FindObjective(const char* name) override;
    void ResetObjectiveStates() override;
    int32_t FindMission(const char* name) const override;
    SSideMissionStack& GetSaveBlock() override { return m_stack; }
    void ClearSideMissions() override;

    // The state queries of a record.
    bool IsObjectiveComplete(const SObjective& o) const
    {
        return (m_auStates[o.uNumber] & kStateComplete) != 0;
    }
    int32_t GetObjectiveCount(const SObjective& o) const { return m_auStates[o.uNumber] & kStateCount; }
    bool IsObjectiveHidden(const SObjective& o) const { return (m_auStates[o.uNumber] & kStateHidden) != 0; }
    const uint8_t* GetStates() const { return m_auStates; }
    int32_t GetMissionCount() const { return m_iMissions; }
    const char* GetMissionName(int32_t i) const { return i >= 0 && i < m_iMissions ? m_aacNames[i] : ""; }
    // -1 for a mission whose file could not be scanned.
    int32_t GetMissionFirst(int32_t i) const { return i >= 0 && i < m_iMissions ? m_aiFirst[i] : -1; }
    int32_t GetMissionAct(int32_t i) const { return i >= 0 && i < m_iMissions ? m_auActs[i] : 0; }

    // Applies a command to the record's state byte; pays the rewards when it completes it
    // for the first time. Returns the command number to report, 6 for nothing.
    int32_t ApplyObjectiveCommand(SObjective& record, int32_t command);

  private:
    int32_t ScanObjectives(const void* root, int32_t first);
    void BuildRecords(const void* document, const void* root, int32_t first, const char* category);
    void SortByOrder();
    void QueueMessage(const char* text);
    void PayRewards(const SObjective& record);

    char m_aacNames[kMaxMissions][32];
    int32_t m_aiFirst[kMaxMissions];
    uint8_t m_auActs[kMaxMissions];
    int32_t m_iMissions = 0;
    uint8_t m_auStates[kStates];

    SObjective m_aObjectives[kMaxObjectives];
    int32_t m_iObjectives = 0;

    char m_aacMessages[kMessages][kMessageChars + 1];
    int32_t m_iMessageHead = 0;
    int32_t m_iMessageCount = 0;

    SSideMissionStack m_stack;
};

CMissionMgr& GetMissionMgr();

// The script functions over objectives: "objective"(name, command text) and
// "getObjective"(name, query); unknown command texts act as "EOBJCMD_SHOW".
int32_t ParseObjectiveCommand(const char* text);
void ScriptObjective(const char* name, const char* command);
int32_t ScriptGetObjective(const char* name, const char* query);
