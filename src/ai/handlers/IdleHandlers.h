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

class CAIBaseIdleHandler : public IAIIdleHandler
{
  public:
    bool Think(uint32_t*, SActorControl*, uint32_t) override { return false; }
    void SetBrain(CActorAIDecision* brain) override { mBrain = brain; }
    bool AnswerTeamHelp(uint32_t*, SActorControl*) override { return false; }
    bool ShouldIgnoreTarget(uint32_t, uint32_t, CActor*) override { return false; }
    CActorAIDecision* GetBrain() const { return mBrain; }

  protected:
    CActorAIDecision* mBrain = nullptr;
    uint8_t mFoundNothing = 0;
    uint32_t mPatrolStep = 0;
};

class CAIHeroIdleHandler : public CAIBaseIdleHandler
{
};
class CAIBrawlerIdleHandler final : public CAIHeroIdleHandler
{
};
class CAIArtilleryIdleHandler final : public CAIHeroIdleHandler
{
};
class CAIAffectorIdleHandler final : public CAIHeroIdleHandler
{
};
class CAISupportIdleHandler final : public CAIHeroIdleHandler
{
};
class CAIWardrixIdleHandler final : public CAIBaseIdleHandler
{
};
class CAIShadesIdleHandler final : public CAIBaseIdleHandler
{
};
class CAIFlyNoNavIdleHandler final : public CAIBaseIdleHandler
{
};

constexpr size_t kIdleHandlerStorage = 32;
