// The chain-lightning powers. The channelled form grows a chain from the hero's hand to
// one more victim every quarter second while the power is held, firing the node's events
// on every link and drawing a bolt along each; the tapped form, set up by its start event,
// adds a victim on each new press of the power and strikes every linked victim.
#pragma once
#include <cstdint>

#include "combat/CombatNodeHandler.h"

struct CBrannocChainLightningData;

// Whether the target's centre does not lie behind the point 40 units ahead of the actor's
// centre along its facing.
bool IsLightningTargetInFront(CActor* actor, CEntity* target);

// Appends the tapped chain's next victim and returns its handle, 0 when none: the actor's
// own target when live and not yet linked, else the best-aligned live entity within 200
// units (actors first; only actors when `targetActorsOnly`).
uint32_t FindNextLightningTarget(CActor* actor, CBrannocChainLightningData* record, bool targetActorsOnly);

class CCHCalvaneChainLightning : public CCombatNodeHandler
{
  public:
    static constexpr float kTickInterval = 0.25f;
    static constexpr float kInFrontDistance = 40.0f;
    static constexpr float kLinkReach = 200.0f;
    static constexpr float kBoltLength = 240.0f;
    static constexpr uint8_t kDataTag = 1, kHeadTag = 100, kLinkTag = 101, kEffectTag = 102;

    void Update(CActor* actor, const SActorControl* control) override;
    bool ChooseNextNode(CActor* actor, const SActorControl* control) override;
    void OnExit(CActor* actor) override;
};

class CCHBrannocChainLightning : public CCombatNodeHandler
{
  public:
    static constexpr float kStrikeInterval = 0.15f;
    static constexpr float kSearchRadius = 200.0f;
    static constexpr uint8_t kFirstVictimTag = 50, kStrikeTag = 60, kEffectTag = 100;

    bool ChooseNextNode(CActor* actor, const SActorControl* control) override;
    void OnExit(CActor* actor) override;
};
