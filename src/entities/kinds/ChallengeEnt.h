// The challenge entity: an interact entity that tests its user with a button challenge.
// The interaction node's button-tap handler judges the presses against the tap sequence
// and calls Win or Fail; the entity starts the challenge, isolates the challenger from
// every other actor while it runs, and on the outcome runs its scripts, effects and
// targets. The challenge data lives in one record of a pool of 6.
#pragma once
#include <cstdint>

#include "entities/kinds/ButtonSequence.h"
#include "entities/kinds/InteractEnt.h"

// Cuts the button text into steps for the challenge type; a text beyond 183 characters is
// cut there.
void ParseButtonSequence(const char* text, SButtonSequence& sequence, uint32_t type);
// The challenge type of a name (any case); 3 (sequence) for an unknown name.
uint32_t ChallengeTypeFromName(const char* name);

struct SChallengeRecord
{
    int16_t m_iHeroAnim = -1;
    SButtonSequence m_sequence;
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
