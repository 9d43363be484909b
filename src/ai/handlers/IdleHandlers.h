// The idle handlers: what a brain does when its machine has nothing running. The set-up
// builds one per brain, chosen by side and AI class; their routines come with the idle
// handlers' own code.
#pragma once
#include <cstddef>
#include <cstdint>

class CActor;
class CActorAIDecision;
struct SActorControl;

class IAIIdleHandler
{
  public:
    virtual bool Think(uint32_t* actor, SActorControl* control, uint32_t team) = 0;
    virtual void SetBrain(CActorAIDecision* brain) = 0;
    virtual bool AnswerTeamHelp(uint32_t* actor, SActorControl* control) = 0;
    virtual bool ShouldIgnoreTarget(uint32_t team, uint32_t target, CActor* leadHero) = 0;
    virtual ~IAIIdleHandler() = default;
};

// One help request of a brain's team: the kinds of help it asks for, who asks, against
// whom, and how urgent it is.
struct SAIHelpRequest
{
    uint32_t m_uKindMask = 0;
    uint32_t m_uRequester = 0;
    uint32_t m_uTarget = 0;
    int32_t m_iPriority = 0;
    // The entry's index in the team's list, expired once the request is answered.
    int32_t m_iIndex = -1;
};
// The least priority a brain of the script level answers; levels above 4 take level 4's.
int32_t GetHelpMinimumPriority(uint32_t scriptLevel);
// Whether a brain at the distance from the requester, with the energy fraction, answers
// a request of the priority.
bool IsHelpWithinReach(float distance, float energyFraction, int32_t priority);

class CAIBaseIdleHandler : public IAIIdleHandler
{
  public:
    bool Think(uint32_t* actor, SActorControl* control, uint32_t team) override;
    void SetBrain(CActorAIDecision* brain) override { mBrain = brain; }
    bool AnswerTeamHelp(uint32_t* actor, SActorControl* control) override;
    bool ShouldIgnoreTarget(uint32_t team, uint32_t target, CActor* leadHero) override;
    CActorAIDecision* GetBrain() const { return mBrain; }
    bool FoundNothing() const { return mFoundNothing != 0; }
    // Takes one request the team's threat list offers (steps after the team look-up);
    // true when the brain answered it.
    bool AnswerHelpRequest(const SAIHelpRequest& request, SActorControl* control);
    void ExpireHelpRequest(const SAIHelpRequest& request);

  protected:
    // Carries out the command at the queue's read index.
    void RunCommand(CActor* actor, SActorControl* control);

    CActorAIDecision* mBrain = nullptr;
    uint8_t mFoundNothing = 0;
    uint32_t mPatrolStep = 0;
};

class CAIHeroIdleHandler : public CAIBaseIdleHandler
{
  public:
    bool Think(uint32_t* actor, SActorControl* control, uint32_t team) override;

  protected:
    void FollowLeadHero(CActor* actor);
};
// The hero classes answer their team's help first.
class CAIBrawlerIdleHandler final : public CAIHeroIdleHandler
{
  public:
    bool Think(uint32_t* actor, SActorControl* control, uint32_t team) override;
};
class CAIArtilleryIdleHandler final : public CAIHeroIdleHandler
{
  public:
    bool Think(uint32_t* actor, SActorControl* control, uint32_t team) override;
};
class CAIAffectorIdleHandler final : public CAIHeroIdleHandler
{
  public:
    bool Think(uint32_t* actor, SActorControl* control, uint32_t team) override;
};
class CAISupportIdleHandler final : public CAIHeroIdleHandler
{
  public:
    bool Think(uint32_t* actor, SActorControl* control, uint32_t team) override;
};
class CAIWardrixIdleHandler final : public CAIBaseIdleHandler
{
  public:
    bool Think(uint32_t* actor, SActorControl* control, uint32_t team) override;
};
class CAIShadesIdleHandler final : public CAIBaseIdleHandler
{
  public:
    bool Think(uint32_t* actor, SActorControl* control, uint32_t team) override;
};
class CAIFlyNoNavIdleHandler final : public CAIBaseIdleHandler
{
  public:
    bool Think(uint32_t* actor, SActorControl* control, uint32_t team) override;
};

constexpr size_t kIdleHandlerStorage = 32;
