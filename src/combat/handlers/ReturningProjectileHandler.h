// The node of a hero who threw a returning projectile: the stick steers it in flight, it
// homes on a visible target ahead of it, the hero keeps facing it and catches it when it
// comes back.
#pragma once
#include "combat/CombatNodeHandler.h"

struct CReturningProjectileData;

// Finds the newest returning projectile the actor threw, makes it the actor's projectile
// and victim and takes its definition's speed as the record's maximum; false for none.
bool FindOwnProjectile(CActor* actor, CReturningProjectileData* record);

class CCHReturningProjectile : public CCombatNodeHandler
{
  public:
    static constexpr float kSteerAcceleration = 3000.0f;
    static constexpr float kHomingAcceleration = 100000.0f;
    static constexpr float kSteerPause = 0.15f;
    static constexpr float kHomingRange = 480.0f;
    static constexpr float kCatchTime = 0.1f;
    void Update(CActor* actor, const SActorControl* control) override;
    bool ChooseNextNode(CActor* actor, const SActorControl* control) override;
    void OnExit(CActor* actor) override;
};
