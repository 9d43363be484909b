// The base behaviour of every combat-node handler operation.
#include "combat/CombatNodeHandler.h"

bool CCombatNodeHandler::CanUse(const uint32_t*)
{
    return true;
}

bool CCombatNodeHandler::OverrideInterrupt(CEntity*, int32_t, bool*)
{
    return false;
}

bool CCombatNodeHandler::GetShadowScale(CActor*, float*)
{
    return false;
}

int32_t CCombatNodeHandler::GetPromptKind(CActor*)
{
    return 7;
}

bool CCombatNodeHandler::IsGuardDecision()
{
    return false;
}

// The node operations' base behaviour.
#include "actors/Actor.h"
#include "actors/ActorControl.h"
#include "combat/nodes/CombatNode.h"
#include "game/session/Game.h"

namespace
{
// Input action bits of the control record.
constexpr uint32_t kBitAttack = 1u << 4, kBitSmash = 1u << 5, kBitMove = 1u << 6, kBitGuard = 1u << 8;
// Chain actions.
enum : int32_t
{
    kChainIdle = 0,
    kChainAttack = 1,
    kChainSmash = 2,
    kChainGuard = 3,
    kChainMove = 4,
    kChainAttackHold = 9,
    kChainSmashHold = 10,
    kChainMoveHold = 11,
    kChainGuardHold = 12,
    kChainWalk = 13,
    kChainRun = 14,
    kChainSprint = 15,
    kChainStrafeLeft = 16,
    kChainStrafeRight = 17,
    kChainAdvance = 18,
    kChainRetreat = 19,
};

bool Choose(CActor* actor, CCombatNode* node)
{
    if (!node) return false;
    actor->SetNextNode(node);
    return true;
}
} // namespace

void CCombatNodeHandler::OnEnter(CActor* actor, const SActorControl*, SNodeStartParams*)
{
    if (actor) actor->SetNodeEntryTime(GetGameTime());
}

void CCombatNodeHandler::OnMotionMark(CActor*) {}

void CCombatNodeHandler::OnExit(CActor*) {}

void CCombatNodeHandler::Update(CActor*, const SActorControl*) {}

void CCombatNodeHandler::UpdateChains(CActor*, int32_t, int32_t, int32_t, int32_t, int32_t) {}

void CCombatNodeHandler::OnTouch(CActor*, uint32_t, const SVec3*)
{
    // TODO(combat): the touch chain (a dead or first victim, then ChangeNode to "touch").
}

bool CCombatNodeHandler::ChooseNextNode(CActor* actor, const SActorControl* control)
{
    if (!actor || !control) return false;
    // TODO(combat): ground attacks, the blocking chain, the power buttons (POWER held,
    // the same-power hold and click, FillChainSlots with the power slots) and the rolls
    // and spins join here with the rest of the handler base.
    if ((control->m_uHeld & (1u << 7)) == 0)
    {
        static constexpr struct
        {
            int32_t m_iAction;
            uint32_t m_uBit;
        } kButtons[] = {{kChainMove, kBitMove}, {kChainGuard, kBitGuard}, {kChainSmash, kBitSmash},
                        {kChainAttack, kBitAttack}};
        for (const auto& button : kButtons)
            if (control->m_uPressed & button.m_uBit)
            {
                CCombatNode* node = actor->GetChainedNode(button.m_iAction);
                if (node && node->MeetsRequirements(actor, false)) return Choose(actor, node);
            }
    }
    // Held buttons, first match only (held GUARD chains move_hold, held MOVE guard_hold).
    int32_t held = -1;
    if (control->m_uHeld & kBitAttack)
        held = kChainAttackHold;
    else if (control->m_uHeld & kBitSmash)
        held = kChainSmashHold;
    else if (control->m_uHeld & kBitGuard)
        held = kChainMoveHold;
    else if (control->m_uHeld & kBitMove)
        held = kChainGuardHold;
    if (held >= 0)
        if (CCombatNode* node = actor->GetChainedNode(held))
            return actor->IsTimerWithinLimit() ? Choose(actor, node) : false;
    const int32_t stick = control->m_fStrafe > 0.0f    ? kChainStrafeRight
                          : control->m_fStrafe < 0.0f  ? kChainStrafeLeft
                          : control->m_fAdvance > 0.0f ? kChainAdvance
                          : control->m_fAdvance < 0.0f ? kChainRetreat
                                                       : -1;
    if (stick >= 0 && Choose(actor, actor->GetChainedNode(stick))) return true;
    if (!actor->IsFlying() && ChooseWalkRunSprint(actor, control)) return true;
    return Choose(actor, actor->GetChainedNode(kChainIdle));
}

bool CCombatNodeHandler::ChooseWalkRunSprint(CActor* actor, const SActorControl* control)
{
    const float walk = actor->GetAnimTableParam(0), run = actor->GetAnimTableParam(1);
    const float sprint = actor->GetAnimTableParam(2);
    const float speed = run * control->m_fStick;
    if (!(speed > 0.0f)) return false;
    const float walkLimit = 0.35f * run + 0.65f * walk, sprintLimit = 0.5f * (sprint + run);
    CCombatNode* current = actor->GetCurrentNode();
    CCombatNode* runNode = actor->GetChainedNode(kChainRun);
    CCombatNode* sprintNode = actor->GetChainedNode(kChainSprint);
    const int32_t now = current && current == runNode ? 1 : current && current == sprintNode ? 2 : 0;
    CCombatNode* node = nullptr;
    if (speed <= walkLimit)
    {
        node = actor->GetChainedNode(kChainWalk);
        if (!node) return false;
        if (now != 0 && speed > 0.94f * walkLimit) node = current;
    }
    else if (speed > 0.94f * sprintLimit)
        node = sprintNode;
    else
    {
        node = runNode;
        if (node && now == 2 && speed > 0.8f * sprintLimit) node = current;
    }
    return Choose(actor, node);
}
