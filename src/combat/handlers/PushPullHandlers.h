// The push and pull interaction: an actor holding a heavy physical object moves it along
// the world axes while GUARD is held. Actor and object move as a rigid couple whose
// offset is taken at lock-on: the side that leads moves with collision and step-up, the
// other follows, and the leader gives back what the follower's collision refused.
#pragma once
#include "combat/CombatNodeHandler.h"
#include "core/MathUtils.h"

class CPhysicalEntity;

// Chain actions of the moves: neutral, push, pull and the two side slides.
inline constexpr int32_t kChainSpecial3 = 26, kChainSpecial4 = 27, kChainSpecial5 = 28;

enum class EPushPullMode : int32_t
{
    kNormal = 0,
    kBreakout = 1,
    kPushOnly = 2,
    // Only the object moves: the telekinesis slide of a push block.
    kReversed = 3,
};

// The chain action the stick asks of the couple, moving the pair for a moving action.
int32_t ChoosePushPullAction(CActor* actor, const SActorControl* control, EPushPullMode mode);
// Moves the leader by the move for one frame and the follower after it so that it keeps
// the offset; true while the couple holds together. `moved` tells whether the leader moved.
bool DragPair(const SVec3& move, const SVec3& offset, CPhysicalEntity* leader, CPhysicalEntity* follower,
              bool reversed, bool* moved);
// Up by h, along the vector, down by h; a climb of more than h is undone. The orientation
// is kept.
void MoveEntityStepped(CPhysicalEntity* entity, const SVec3& vector, float h);

class CCHPushPull : public CCombatNodeHandler
{
  public:
    bool ChooseNextNode(CActor* actor, const SActorControl* control) override;
    void OnExit(CActor* actor) override;
};

class CCHPushPullBegin : public CCHPushPull
{
  public:
    void OnEnter(CActor* actor, const SActorControl* control, SNodeStartParams* params) override;
};

class CCHPushPullLockon : public CCHPushPull
{
  public:
    void OnEnter(CActor* actor, const SActorControl* control, SNodeStartParams* params) override;
};

class CCHPushPullMoving : public CCHPushPull
{
  public:
    bool ChooseNextNode(CActor* actor, const SActorControl* control) override;
    void Update(CActor* actor, const SActorControl* control) override;

  protected:
    bool ChooseMoving(CActor* actor, const SActorControl* control, EPushPullMode mode);
};

class CCHPushPullBreakoutMoving : public CCHPushPullMoving
{
  public:
    bool ChooseNextNode(CActor* actor, const SActorControl* control) override;
};

class CCHPushMoving : public CCHPushPullMoving
{
  public:
    bool ChooseNextNode(CActor* actor, const SActorControl* control) override;
};

class CCHPushPullEnd : public CCHPushPull
{
  public:
    // The end mark ends the couple; the choice is the plain base one.
    void OnMotionMark(CActor* actor) override { OnExit(actor); }
    bool ChooseNextNode(CActor* actor, const SActorControl* control) override
    {
        return CCombatNodeHandler::ChooseNextNode(actor, control);
    }
};
