// The brain's side of combat-node starts: the per-player node-use histories that make a
// repeated move easier to counter, the dodge side search, and the roll or block that an
// attacked brain answers a player's node with.
#include <cmath>

#include "actors/Actor.h"
#include "ai/Ai.h"
#include "ai/handlers/AttackHandlerSupport.h"
#include "app/Cheats.h"
#include "characters/CharacterRecord.h"
#include "characters/Characters.h"
#include "collision/PathGrid.h"
#include "combat/CombatSystem.h"
#include "combat/nodes/CombatNode.h"
#include "core/Random.h"
#include "game/session/Game.h"

namespace
{
// A null actor, or a character with no record, counts as free to strafe, so a caller that needs an
// actor has to test for it separately.
bool HasNoStrafeFlag(const CActor* actor)
{
    const SCharacterRecord* record =
        actor ? GetCharacters().GetRecordByName(actor->GetCharacter().c_str(), -1) : nullptr;
    return record && (record->m_uFlagsB & kFlagB_AiNoStraffe);
}

// The two rolls are picked by the sign of the side from FindDodgeSide: below 0 is kActRollLeft,
// otherwise kActRollRight. kActNone fills the second payload field of a reaction.
constexpr uint32_t kActBlock = 12, kActRollLeft = 25, kActRollRight = 26, kActNone = 30;
// The attacked actor breaks off into its "idle" node, unless its current node keeps a hero's
// push off.
void BreakToIdle(CActor* victim)
{
    CCombatNode* idle = victim->FindNode("idle");
    const CCombatNode* current = victim->GetCurrentNode();
    // An actor without an "idle" node stays in its present one, while an actor with no current
    // node at all is still sent to idle.
    if (!idle || (current && (current->GetFlagsD() & CCombatNode::kDNoHeroPush))) return;
    victim->ChangeNode(idle, true, -1);
}
} // namespace

// The history is a ring: m_iNext is the entry written next, and so the oldest one once the ring is
// full. An index out of range restarts at 0 instead of writing outside the array.
void RecordNodeUse(SNodeUseHistory& history, uint32_t name, float now)
{
    const int32_t next = history.m_iNext >= 0 && history.m_iNext < SNodeUseHistory::kEntries ? history.m_iNext : 0;
    history.m_aEntries[next] = {now, name};
    history.m_iNext = next + 1 == SNodeUseHistory::kEntries ? 0 : next + 1;
}

// Walks the ring from the oldest entry (i = 0) to the newest and adds i for each use of the same
// node less than 15 seconds old. Recent repeats therefore weigh more: matches at i = 4, 5 and 6
// give 15, which passes a threshold of 14.52 but not one of 22.
bool IsRepeatedNode(const SNodeUseHistory& history, uint32_t name, float threshold, float now)
{
    // Cheat 3, or the combat system's debug switch (A, off unless a game handler sets it).
    if (GetCheats().IsCheatOn(3, true) || GetCombatSystem().GetSwitchA() != 0) return false;
    float sum = 0.0f;
    for (int32_t i = 0; i < SNodeUseHistory::kEntries; ++i)
    {
        const SNodeUseHistory::SEntry& entry = history.m_aEntries[(history.m_iNext + i) % SNodeUseHistory::kEntries];
        if (entry.m_uName == name && now - entry.m_fTime < 15.0f) sum += float(i);
    }
    return sum >= threshold;
}

// On success side is -1 for the 95 degree direction and 1 for the 265 degree one. On failure side
// is left as it was, so it may be read only after true.
bool CActorAIDecision::FindDodgeSide(CActor* attacker, int32_t& side)
{
    if (!attacker || !mActor || !(mFlagsE & 1u) || HasNoStrafeFlag(mActor) || (mFlagsH & (1u << 5))) return false;
    const SVec3& at = mActor->GetOrigin();
    const SVec3& from = attacker->GetOrigin();
    if (std::fabs(from.x - at.x) + std::fabs(from.y - at.y) <= 0.0f) return false;
    IPathGrid& grid = GetPathGrid();
    const float cell = grid.GetCellSize();
    bool free[2] = {};
    static const float kAngles[2] = {95.0f, 265.0f};
    for (int32_t k = 0; k < 2; ++k)
    {
        // The angles are relative to the attacker's facing, not to the line between the two
        // actors. At yaw 0 they give about (-0.09, 1) and (-0.09, -1), so both sides lean 5
        // degrees back against that facing.
        const float yaw = attacker->GetAngles().z + kAngles[k] * 0.017453292f;
        const SVec3 dir = {std::cos(yaw), std::sin(yaw), 0.0f};
        free[k] = true;
        // Probes one, two and three cells out from the brain's actor. The first point that is not
        // walkable, or not reachable in a straight line (a nonzero result), rules the side out and
        // ends the loop.
        for (int32_t j = 1; j <= 3 && free[k]; ++j)
        {
            const SVec3 point = {at.x + dir.x * float(j) * cell, at.y + dir.y * float(j) * cell, at.z};
            free[k] = grid.IsWalkable(point) && grid.CanWalkStraight(at, point, nullptr) == 0;
        }
    }
    if (free[0] && free[1])
        side = RandomFloat(true) >= 0.5f ? -1 : 1;
    else if (free[0] || free[1])
        side = free[0] ? -1 : 1;
    else
        return false;
    return true;
}

void CActorAIDecision::AddReactionThought(uint32_t action, uint32_t source)
{
    const uint32_t payload[9] = {action, kActNone, 0, 0, 0, 0, 0, 0, 0};
    AddThought(0.0f, kThoughtPress, source, payload, 1, aihandler::Now() + 0.45f);
}

void CAi::OnBrainNodeStarted(AIBrainHandle brain, const CCombatNode* node)
{
    CActorAIDecision* b = FindBrain(brain);
    if (!b || !node) return;
    SAINodeStart start;
    start.m_uName = node->GetName()->value();
    start.m_iAIType = node->GetAIType();
    start.m_bIsPower = node->IsPower();
    float seconds = 0.0f;
    // The event time is copied only when an event of kind 9 is found, so m_fFirstEvent has to be
    // read together with m_bHasEvent.
    if (node->FindEventOfKind(b->mActor, &seconds, 9))
    {
        start.m_bHasEvent = true;
        start.m_fFirstEvent = seconds;
    }
    b->OnNodeStarted(&start);
}

// Reactions need a node started by an actor that is not AI controlled and a target that has a
// brain. The history at the end is kept even when there is no such target.
void CActorAIDecision::OnNodeStarted(const SAINodeStart* node)
{
    if (!node || !mActor) return;
    CAi& ai = GetAiSystem();
    const int32_t slot = mActor->GetPlayerIndex();
    const bool noticeA = ai.GetNodeNoticeA(), noticeB = ai.GetNodeNoticeB();
    const bool prompt = ai.GetPromptState() == 1;
    CActor* victim = !mActor->IsAiControlled() ? GetActor(mActor->GetTarget()) : nullptr;
    CActorAIDecision* vb = victim ? GetActorAIDecision(victim->GetBrain()) : nullptr;
    const float now = aihandler::Now();
    if (vb)
    {
        const SVec3& a = mActor->GetOrigin();
        const SVec3& v = victim->GetOrigin();
        const float d = std::sqrt((a.x - v.x) * (a.x - v.x) + (a.y - v.y) * (a.y - v.y) + (a.z - v.z) * (a.z - v.z));
        int32_t side = 0;
        if (d > 90.0f)
        {
            // Far: a roll now and then, never a block.
            float r = RandomFloat(true);
            // For a draw spread evenly over 0 to 1, the roll comes about one time in ten. The
            // added 0.5 raises that to about six in ten.
            if (noticeB || prompt) r += 0.5f;
            if (r > 0.9f && vb->FindDodgeSide(mActor, side))
            {
                vb->AddReactionThought(side < 0 ? kActRollLeft : kActRollRight, mActor->GetHandle());
                if (noticeA || noticeB || prompt) BreakToIdle(victim);
            }
            if (node->m_iAIType >= 1 && node->m_iAIType <= 6) vb->mPatternInterrupt = 2;
        }
        else if (!node->m_bIsPower && slot >= 0 && slot < 4)
        {
            // The lower threshold lets fewer or older repeats trigger the counter while a notice
            // or the prompt is active.
            const float threshold = (noticeA || noticeB || prompt) ? 14.52f : 22.0f;
            if (IsRepeatedNode(ai.GetNodeHistory(slot), node->m_uName, threshold, now) && !HasNoStrafeFlag(victim) &&
                (node->m_iAIType == 0 || node->m_iAIType == 1))
            {
                const bool found = vb->FindDodgeSide(mActor, side);
                bool roll = false;
                // Notice B alone rolls whenever a side is free, and notice A alone never rolls,
                // which leaves the block. In the other cases a free side is used for draws under
                // 0.6.
                if (noticeB && !noticeA)
                    roll = found;
                else
                    roll = RandomFloat(true) < 0.6f && found && !(noticeA && !noticeB);
                uint32_t action = kActBlock;
                float t = 0.01f;
                if (roll)
                    action = side < 0 ? kActRollLeft : kActRollRight;
                else
                    t = node->m_bHasEvent ? std::fmax(node->m_fFirstEvent - 0.14f, 0.05f) : 0.05f;
                vb->AddReactionThought(action, mActor->GetHandle());
                // t serves the threat's duration, not the press. A block with its first event at
                // 0.5 seconds gives t = 0.36 and a threat of 0.46; an event at 0.1 is held at the
                // 0.05 minimum.
                vb->RegisterThreat(v, uint32_t(victim->GetTeam()), 20.0f, t + 0.1f, mActor->GetHandle(), 2);
                if (noticeA || noticeB) BreakToIdle(victim);
            }
        }
    }
    // Recording comes after the repeat test, so a node is judged by its earlier uses and does not
    // count itself. Power nodes stay out of the history.
    if (slot >= 0 && slot < 4 && !node->m_bIsPower) RecordNodeUse(ai.GetNodeHistory(slot), node->m_uName, now);
}
