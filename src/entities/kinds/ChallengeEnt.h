// The challenge entity: an interact entity that tests its user with a button challenge.
// The interaction node's button-tap handler judges the presses against the tap sequence
// and calls Win or Fail; the entity starts the challenge, isolates the challenger from
// every other actor while it runs, and on the outcome runs its scripts, effects and
// targets. The challenge data lives in one record of a pool of 6.
#pragma once
#include <cstdint>

#include "entities/kinds/InteractEnt.h"

// The timing block of a button challenge; times are in the 16-bit percentage code.
struct STapSequence
{
    static constexpr int32_t kSteps = 5;
    static constexpr uint32_t kNoButton = 30;
    static constexpr uint8_t kCentreHint = 1u << 0;
    static constexpr uint8_t kNoMightScale = 1u << 1;
    enum EType : uint32_t
    {
        kHold = 0,
        kTap = 1,
        kLoop = 2,
        kSequence = 3,
    };
    struct SButton
    {
        uint32_t m_uAction = kNoButton;
        uint16_t m_uStart = 0;
        uint16_t m_uEnd = 0;
    };

    uint16_t m_uStartTime = 655;
    uint16_t m_uWinTime = 1310;
    uint16_t m_uFailTime = 327;
    uint16_t m_uSequenceTime = 0;
    uint8_t m_uFlags = 0;
    SButton m_aButtons[kSteps];
    uint32_t m_uType = kSequence;

    float GetStartTime() const;
    float GetWinTime() const;
    float GetFailTime() const;
};

// Cuts the button text into steps for the challenge type; a text beyond 183 characters is
// cut there.
void ParseButtonSequence(const char* text, STapSequence& sequence, uint32_t type);
// The challenge type of a name (any case); 3 (sequence) for an unknown name.
uint32_t ChallengeTypeFromName(const char* name);

struct SChallengeRecord
{
    int16_t m_iHeroAnim = -1;
    STapSequence m_sequence;
    uint32_t m_uFailAnim = 0xFFFFFFFFu;
    uint32_t m_uChallenger = 0;
    uint32_t m_uFailRecord = 0;
    handle_str<3> m_failTargets;
    uint32_t m_uWinRecord = 0;
    handle_str<3> m_winTargets;

    SChallengeRecord() = default;
    SChallengeRecord(const SChallengeRecord&) = delete;
    SChallengeRecord& operator=(const SChallengeRecord&) = delete;
    // Returning the record gives back its two effect records.
    ~SChallengeRecord();
};

using ChallengeRecordPool = CKindRecordPool<SChallengeRecord, 6>;

class CChallengeEntity final : public CInteractEntity
{
  public:
    static CEntityFactory<CChallengeEntity, CInteractEntity> s_factory;

    CChallengeEntity(uint32_t handle, const char* name, IEntityDef* def, const SVec3& origin,
                     const SVec3& angles);
    ~CChallengeEntity() override;

    IEntityFactory* GetFactory() const override { return &s_factory; }
    const char* GetTypeName() const override { return "challengeent"; }
    // Starts the challenge for the challenger (the cause when it is an actor, else the
    // activator).
    bool Act(CEntity* activator, bool silent, CEntity* cause) override;

    void Win() { Finish(true); }
    void Fail() { Finish(false); }
    void PlayChallengeAnim(float time, float rate);
    // One of ATTACK, SMASH, GUARD and MOVE, from the synchronised stream.
    static uint32_t RandomButton();
    void Isolate(bool on, CActor* challenger);

    SChallengeRecord* GetChallenge() const { return m_pChallenge; }
    bool IsRunning() const { return m_pChallenge && m_pChallenge->m_uChallenger != 0; }
    bool GetIsolate() const { return m_bIsolate; }

  private:
    void ReadChallengeKeys(IEntityDef* def);
    // The common course of a win and a loss; quiet skips the scripts, effects and targets
    // (a challenge ended because its entity goes away).
    void Finish(bool won, bool quiet = false);

    SChallengeRecord* m_pChallenge;
    uint32_t m_uChallengeHandle;
    bool m_bIsolate;
    bool m_bKeepOnWin;
    bool m_bKeepOnLose;
};
