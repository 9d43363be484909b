// Handlers of the nodes in which an actor uses a carried weapon: the fire-rate and
// warm-up gate of guns, semi-automatic fire repeated while ATTACK is held, the grenade
// thrown as the node ends, and the mounted gun that holds the actor and aims with the
// stick inside fixed limits.
#pragma once
#include "combat/CombatNodeHandler.h"

// The mounted gun's aim limits (absolute angles, radians): elevation and heading.
inline constexpr float kMountedElevationMin = -0.66f, kMountedElevationMax = -0.1f;
inline constexpr float kMountedHeadingMin = 0.65f, kMountedHeadingMax = 2.35f;

// Weapon nodes are offered only while the gun may fire.
class CCHWeapon : public CCombatNodeHandler
{
  public:
    bool CanUse(const uint32_t* entityHandle) override;
};

class CCHWeaponSemiAuto : public CCHWeapon
{
  public:
    void OnEnter(CActor* actor, const SActorControl* control, SNodeStartParams* params) override;
    bool ChooseNextNode(CActor* actor, const SActorControl* control) override;
};

class CCHGrenade : public CCombatNodeHandler
{
  public:
    void OnExit(CActor* actor) override;
};

class CCHBFG : public CCombatNodeHandler
{
  public:
    void OnEnter(CActor* actor, const SActorControl* control, SNodeStartParams* params) override;
    void OnMotionMark(CActor*) override {}
    void OnExit(CActor* actor) override;
    void Update(CActor* actor, const SActorControl* control) override;
};

class CCHBFGFire : public CCHBFG
{
  public:
    void OnEnter(CActor* actor, const SActorControl* control, SNodeStartParams* params) override;
};

class CCHBFGEnd : public CCombatNodeHandler
{
  public:
    void OnEnter(CActor* actor, const SActorControl* control, SNodeStartParams* params) override;
    void OnMotionMark(CActor* actor) override { OnExit(actor); }
    void OnExit(CActor* actor) override;
};
