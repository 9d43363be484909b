// The actor's combat-node control: finding nodes through its style set, starting a node
// (EnterNode) with its motion and timeline, changing and leaving nodes, the timeline step
// that fires the node's events at their time marks, and the energy cost of its actions.
#include <algorithm>
#include <cmath>
#include <new>
#include <strings.h>

#include "actors/Actor.h"
#include "actors/ActorControl.h"
#include "actors/ActorStatFactors.h"
#include "ai/IAI.h"
#include "app/Cheats.h"
#include "characters/CharacterRecord.h"
#include "characters/StatsData.h"
#include "characters/TalentValues.h"
#include "combat/CombatSystem.h"
#include "combat/events/CombatNodeEvent.h"
#include "combat/nodes/CombatNode.h"
#include "combat/nodes/CombatStyles.h"
#include "core/Random.h"
#include "entities/EntityAllocator.h"
#include "entities/World.h"
#include "game/session/Game.h"
#include "powerups/PowerupSystem.h"
#include "powerups/StatCache.h"
#include "render/ActorMotion.h"
#include "simulator/Simulator.h"

// Runs an actor's combat nodes from lookup through start and playback to exit. Lookups use the
// style set held in the combat state's storage, so an actor without that state finds no node.
// TryEnterNode tests whether the current node may be interrupted, exits it and calls EnterNode,
// which gathers start values, runs the node's Enter, plays the motion, makes the node current and
// arms its timeline. StepNodeTimeline then compares animation time with the marks, firing events
// and moving the chain and input windows. The fired-event bits and m_bNodeExited are shared by
// these steps, so TryEnterNode exits the old node first.
static_assert(sizeof(SStyleSet) <= sizeof(SCombatState::m_styleSet), "the combat state holds a style set");
static_assert(alignof(SStyleSet) <= 8, "the combat state's style set storage is aligned to 8");
static_assert(CActor::kEntityBlockSize == CEntityAllocator::kLargeSize, "an actor takes an actor block");

namespace
{

// Node times as one-byte fractions: 253 is 1.0, 0 is 0.0, anything else t x 254.
uint8_t EncodeMark(float t)
{
    // The two exact ends get codes of their own so that they decode exactly; 0.5 becomes 127 and
    // decodes to 0.5 again.
    if (t == 1.0f) return 253;
    if (t == 0.0f) return 0;
    const float clamped = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
    return uint8_t(clamped * 254.0f);
}

float DecodeMark(uint8_t b)
{
    // 255 means "no mark" and gives -1; EncodeMark does not produce it, since its largest result
    // is 254.
    return b == 255 ? -1.0f : b == 253 ? 1.0f : b == 0 ? 0.0f : float(b) * 0.003937008f;
}

// The stored BlendTime of 0.2 s: "large" characters blend such starts over 0.6 s.
constexpr uint16_t kBlendWordOfPointTwo = 131;
} // namespace

SCombatState& ScratchCombatState()
{
    // One record shared by all callers and kept between calls, so whatever one caller leaves in it
    // the next one finds.
    static SCombatState s_scratch;
    return s_scratch;
}

SStyleSet* CActor::GetStyleSet() const
{
    // The set was built by placement new inside a plain storage member, so the cast pointer goes
    // through std::launder before use.
    return m_pCombatState ? std::launder(reinterpret_cast<SStyleSet*>(m_pCombatState->m_styleSet)) : nullptr;
}

bool CActor::SetOverrideStyle(CFightStyle* style, bool)
{
    SStyleSet* set = GetStyleSet();
    if (!set) return false;
    // Writes the top layer only: the saved styles, the temporary flag and the animation tables
    // stay as they are, unlike in SetNodeSetName.
    SetStyleLayer(*set, SCombatState::kLayers - 1, style);
    return true;
}

const CFightStyle* CActor::GetOverrideStyle() const
{
    SStyleSet* set = GetStyleSet();
    return set ? GetStyleLayer(*set, SCombatState::kLayers - 1) : nullptr;
}

void CActor::InitStyleSet()
{
    SStyleSet* set = GetStyleSet();
    if (!set) return;
    // Builds the set in place, which starts it with fresh layers; layers set earlier do not
    // survive, so this comes before any override is pushed.
    new (set) SStyleSet();
    if (m_pRecord) InitStyleSetForCharacter(*set, m_pRecord);
}

const StatCache& CActor::GetFreshStatCache()
{
    return *GetStatCache();
}

CCombatNode* CActor::FindNode(handle_str<3> name)
{
    SStyleSet* set = GetStyleSet();
    if (!set || name.empty()) return nullptr;
    return FindNodeByName(*set, name, this, nullptr);
}

CCombatNode* CActor::FindNode(const char* name)
{
    return name && name[0] ? FindNode(handle_str<3>::Find(name)) : nullptr;
}

CCombatNode* CActor::GetChainedNode(int32_t action)
{
    SStyleSet* set = GetStyleSet();
    // The chain is looked up from the current node, so the same action can give another node, or
    // none, once the node changes.
    if (!set || !m_pNode) return nullptr;
    return FindChainedNode(*set, m_pNode, action, this);
}

void CActor::SetCurrentNode(CCombatNode* node)
{
    // Null asks for the standard idle node, which makes SetCurrentNode(nullptr) a return to idle.
    if (!node) node = FindNode(GetStandardNodeName(kNodeIdle));
    // Without an "idle" node the current node stays as it is.
    if (!node) return;
    m_pNode = node;
    Extras().m_fNodeStartTime = GetGameTime();
    // The old play's events are not the new node's: the timeline waits for its start.
    if (m_pCombatState) m_pCombatState->m_iTimelineEvents = 0;
    // A running course hears only of starts by actors that are not under AI control.
    if (GetSimulator().IsCourseActive() && !IsAiControlled()) GetSimulator().OnCombatNodeStarted(node);
}

void CActor::ChangeNode(CCombatNode* node, bool leaveCurrent, int32_t animOverride)
{
    if (!node) return;
    // The lock holds only while the locked node is the one playing, and a request for that same
    // node still passes.
    if (m_pLockedNode && m_pLockedNode == m_pNode && m_pLockedNode != node) return;
    if (leaveCurrent) ExitCurrentNode();
    SetCurrentNode(node);
    // No motion starts here. The pending flag makes the next EnterNode skip the wait for a running
    // hold, and the requested flag keeps that start from counting as a re-entry although the node
    // is already current.
    m_bChangePending = true;
    m_bChangeRequested = true;
    m_iNodeArg = animOverride;
}

bool CActor::TryEnterNode(CCombatNode* node, int32_t animOverride, float speedOverride, uint32_t extraFlags,
                          bool keepSpeed, bool force, int32_t priorityBonus)
{
    if (!node || !m_pNode) return false;
    bool bypass = false;
    // A dying actor goes into its death or sequenced node without the interruption test, unless it
    // is already in such a node or the current one has priority 7 or more.
    if (!IsUndying() && m_fHealth <= 0.0f && (node->IsSequenced() || node->IsDeath()) &&
        !(m_pNode->IsSequenced() || m_pNode->IsDeath()) && m_pNode->GetPriority() < 7)
        bypass = true;
    // An energy-costing power that has been re-entered and has run for more than 2 seconds can be
    // interrupted whatever its priority.
    if (!bypass && m_pNode->IsPower() && (m_pNode->GetFlagsD() & CCombatNode::kDCostsEnergy) &&
        Extras().m_fPowerStartTime > 0.0f && m_bReEntered && GetGameTime() - Extras().m_fPowerStartTime > 2.0f)
        bypass = true;
    if (!bypass && !m_pNode->AllowsInterruption(node->GetPriorityOverride() + priorityBonus, this))
        return false;
    // The old node's exit has to run while it is still m_pNode. True means that the start was
    // attempted: EnterNode can still turn it down, for example for a power that is cooling down.
    ExitCurrentNode();
    EnterNode(nullptr, node, animOverride, speedOverride, extraFlags, keepSpeed, force, -1.0f);
    return true;
}

void CActor::EnterNode(const SActorControl* control, CCombatNode* node, int32_t animOverride,
                       float speedOverride, uint32_t extraFlags, bool keepSpeed, bool force,
                       float blendOverride)
{
    // One clock reading serves the whole start, so cooldown, entry time and idle times agree. The
    // order below matters: checks that may refuse come first, then the start values, Enter, the
    // motion, and only then the change of current node.
    const float now = GetGameTime();
    // 1. A dead character whose stats name a death override forces every start.
    if (!force && m_pRecord && m_pRecord->m_pStats && m_pRecord->m_pStats->GetDeathNode()[0] &&
        !IsUndying() && m_fHealth <= 0.0f)
        force = true;
    if (!node) return;
    // 3. Power cooldown.
    if (GetPlayerRecordFloat(0) > 0.0f && m_pRecord)
    {
        // A slot of 4 or above means the node is none of the four powers, and the cooldown is
        // skipped.
        const uint32_t slot = m_pRecord->FindPowerSlot(node->GetName()->c_str());
        if (slot < 4)
        {
            // The stored value is the game time at which the power is ready again. For an enemy at
            // time 100 with a reuse time of 8 and a scale of 0.5, the next start is possible at
            // 104.
            if (GetPlayerRecordFloat(int32_t(slot)) > now) return;
            // The reuse time is scaled by the course's reuse scale.
            if (GetTeam() == kFlagTeamEnemy)
                SetPlayerRecordFloat(int32_t(slot), now + std::fabs(node->GetAIReuseTime()) *
                                                              GetSimulator().GetReuseScale());
        }
    }
    // 4. A pending weapon style leaves layer 5; the node is found again in the new set.
    if (TestState(kSWeaponStyle) && !m_bChangePending)
    {
        RemoveOverrideStyle(m_weaponStyle);
        m_weaponStyle = handle_str<3>();
        SetState(kSWeaponStyle, false);
        // If the remaining layers hold no node of that name, the start ends here with the weapon
        // style already removed.
        node = FindNode(*node->GetName());
        if (!node) return;
    }
    // A start that waits for a running hold leaves the current node as it was: these are
    // put back when its motion is refused.
    const float entryBefore = m_fNodeEntryTime;
    const SVec3 anglesBefore = GetAngles();
    bool turned = false;
    if (node != m_pNode)
    {
        // Re-entering the current node keeps its first entry time; only a real change of node
        // restarts it.
        m_fNodeEntryTime = now;
        // A duration of 0 or 255 means the charge follows the animation, so its marks restart with
        // the node. A charge with a timed duration carries on across the change.
        if (Extras().m_uChargeDuration == 0 || Extras().m_uChargeDuration == 255)
        {
            Extras().m_uChargeStart = Extras().m_uChargeBase = 0;
            Extras().m_uChargeActive = 0;
        }
        if (m_pNode && m_pNode->IsSwitchDirOnEnd())
        {
            SVec3 angles = GetAngles();
            // The outgoing node asks for a half turn when it ends: a yaw of 1.0 becomes 1.0 + pi
            // before wrapping.
            angles.z = WrapAngle(angles.z + kPi);
            SetAngles(angles);
            turned = true;
        }
    }
    // ApplyEnergyCost reads this later to decide whether the brain must approve the charge.
    m_bEnteredUnderAi = IsAiControlled();
    bool keepMotion = false;
    if (m_pLockedNode && m_pLockedNode == m_pNode)
    {
        // A locked node that is playing replaces whatever was asked for. In lock states 2 and 3
        // its current motion is kept too, instead of the one its animation id maps to.
        node = m_pLockedNode;
        if (m_uLockState == 2 || m_uLockState == 3)
        {
            keepMotion = true;
            if (node->IsLockChaining()) m_bChangePending = true;
        }
    }
    // With no health left, an unforced start must be a death node unless the current node is
    // sequenced.
    if (!force && !IsUndying() && m_fHealth <= 0.0f && m_pNode && !m_pNode->IsSequenced() && !node->IsDeath())
        return;
    // ChangeNode has already made its node current, so comparing the nodes alone would take that
    // start for a repeat.
    m_bReEntered = !m_bChangeRequested && node == m_pNode;
    m_bChangeRequested = false;

    SNodeStartParams params;
    params.m_iAnim = node->GetAnimId();
    params.m_pNode = node;
    params.m_fPlaySpeed = node->GetPlaySpeed(this) * m_fPlaySpeedFactor;
    params.m_fBlend = node->GetBlendTime();
    // The stored word is compared, not the decoded float, so the match is exact.
    if (m_pRecord && (m_pRecord->m_uFlagsA & kFlagA_Large) && node->GetBlendWord() == kBlendWordOfPointTwo)
        params.m_fBlend = 0.6f;
    params.m_fChainStart = node->GetStartChainTime();
    params.m_fChainEnd = node->GetEndChainTime();
    params.m_fEndAction = node->GetEndActionTime();
    params.m_fStartInput = node->GetStartInputTime();
    params.m_uFlags = 0;
    {
        int32_t link = 0;
        int32_t i = 0;
        // The link is the walk's cursor and 0 marks the last event. An event's position here is
        // also its bit and its slot in StartNodeTimeline, so both walks must keep the same order
        // and limit.
        for (CCombatNodeEvent* event = node->GetFirstEvent(link); event && i < SNodeStartParams::kEventTimes;
             event = node->GetNextEvent(link, link), ++i)
        {
            params.m_afEventTimes[i] = event->GetTime();
            if (!link) break;
        }
    }
    if (animOverride != -1) params.m_iAnim = animOverride;
    // This speed lasts only with keepSpeed set; otherwise the computed speed below replaces it.
    if (speedOverride >= 0.0f) params.m_fPlaySpeed = speedOverride;
    if (!keepSpeed)
    {
        params.m_fPlaySpeed = ComputeAnimSpeed(node);
        // Blend time shrinks as the play speed grows: 0.2 s at speed 2 becomes 0.1 s. A stunned
        // actor plays at 0.001, which would stretch the same blend to 200 s, so it is left alone.
        if (!IsStunned()) params.m_fBlend /= params.m_fPlaySpeed;
    }
    if (node->IsNonCombat() && GetCheats().IsCheatOn(4, true) && m_iPlayerSlot >= 0 &&
        GetTeam() == kFlagTeamHero)
        params.m_fPlaySpeed *= 3.0f;
    m_pEnteringNode = node;
    if (params.m_iAnim == -1) params.m_iAnim = 0;
    // Combat starts carry bit 4, which lets them through the hold test below; a non-combat start
    // has it only if the control or the caller adds it.
    uint32_t flags = node->IsNonCombat() ? 1u : 6u;
    if (control) flags |= control->m_uPlayFlags;
    flags |= extraFlags;

    // 15. Enter now, unless a non-combat start waits for a running hold.
    bool entered = false;
    if (m_bChangePending || !node->IsNonCombat() || !(m_fAnimHold > 0.0f) || (flags & 4u))
    {
        // The outgoing node's unfired critical events get their last chance here. After
        // ExitCurrentNode all bits are marked, so nothing fires twice.
        if (m_pNode && m_pNode != node) m_pNode->FireCriticalEvents(this, this, false);
        CCombatNode* before = m_pNode;
        node->Enter(this, control, &params);
        entered = true;
        // Enter may itself start another node or abandon this one. Going on would play this motion
        // over the newer node's.
        if (m_pNode != before || (params.m_uFlags & SNodeStartParams::kAbandon)) return;
    }
    // 17. Motion.
    const float inverseRate = params.m_fPlaySpeed != 0.0f ? 1.0f / params.m_fPlaySpeed : 0.0f;
    uint16_t motion = 0;
    // An animation found in no table falls back to motion 0.
    if (FindAnimInTables(params.m_iAnim, &motion) == kNoAnimLayer) motion = 0;
    int32_t motionIndex = keepMotion && m_iCurrentMotion >= 0 ? m_iCurrentMotion : int32_t(motion);
    if (m_bChangePending)
    {
        // These bits are added after the hold test above, so they shape how the motion plays but
        // not when Enter runs.
        flags |= 12u;
        m_bChangePending = false;
        m_iNodeArg = -1;
    }
    if (params.m_iAnim == m_iLastAnimEnum && node != m_pNode) flags |= 8u;
    // After the half turn the old pose faces the wrong way, so there is no blend from it.
    if (node->IsNoBlendAnim() || turned) params.m_fBlend = 0.0f;
    // Applied last, so a caller's blend time wins even over the zero above.
    if (blendOverride >= 0.0f) params.m_fBlend = blendOverride;
    if (!(params.m_uFlags & SNodeStartParams::kNoMotion))
    {
        if (!PlayMotion(motionIndex, flags, params.m_fPlaySpeed, params.m_fBlend, false))
        {
            // A refused motion must leave no half-started node: an Enter that ran is paired with
            // Exit, and one still waiting has its entry time and facing put back.
            if (entered)
                node->Exit(this);
            else
            {
                m_fNodeEntryTime = entryBefore;
                if (turned) SetAngles(anglesBefore);
            }
            return;
        }
        m_iLastAnimEnum = int16_t(params.m_iAnim);
    }
    // A start that had to wait for the hold enters only now, once its motion has been accepted.
    if (!entered) node->Enter(this, control, &params);
    // Real seconds of the motion: 1.2 s at speed 2 lasts 0.6 s, and speed 0 gives 0.
    const float length = GetMotionDuration(motionIndex) * inverseRate;
    // Read before SetCurrentNode overwrites it.
    CCombatNode* previous = m_pNode;
    SetCurrentNode(node);
    m_pPreviousNode = previous;
    m_bChainLocked = node->IsLockChaining() && !(params.m_uFlags & SNodeStartParams::kNoChainLock);
    // A "makemetaller" node raises the box top by 30 when there is room; any other node
    // lowers a raised top again.
    if (!node->IsMakeMeTaller())
        LowerBoxTop();
    else if (!(GetState2() & kS2BoxRaised))
        RaiseBoxTop();
    m_uGroundPose = node->IsOnGroundBack() ? 1 : node->IsOnGroundFront() ? 3 : 0;
    // Must follow SetCurrentNode, because it walks the events of m_pNode and SetCurrentNode
    // empties the timeline.
    StartNodeTimeline(params);
    if (!node->IsNonCombat())
    {
        // The player's direction is applied before auto-aim, which may then turn the actor on to
        // its target.
        if (control && m_iPlayerSlot >= 0 && !node->IsLockTransitionAngles()) FaceControlDirection(*control);
        // Auto-aim: a player's actor takes the target in a cone ahead and turns to it.
        if (node->GetAIType() != 6)
        {
            const bool aim = m_iPlayerSlot >= 0 && !node->IsNoAutoAim();
            CEntity* facing = GetEntityChecked(m_uTarget);
            // Only nodes of AI type 0 or 1 look for a new target; the others turn to the one
            // already held.
            if (aim && node->GetAIType() <= 1)
            {
                AcquireTarget(0.6087614f, 60.0f, node->IsTargetOnlyActors(), false, {0.0f, 0.0f, 0.0f},
                              {0.0f, 0.0f, 0.0f}, false);
                const uint32_t acquired = GetAcquiredTarget();
                SetTarget(IsEntityHandleValid(acquired) ? acquired : 0);
                facing = GetEntityChecked(m_uTarget);
            }
            if (facing && aim && (AsActor(facing) || node->IsTargetOnlyActors()))
            {
                const SVec3& at = facing->GetOrigin();
                // At the same horizontal spot atan2(0, 0) gives 0 and would snap the actor to yaw
                // 0.
                if (at.x != m_vOrigin.x || at.y != m_vOrigin.y)
                {
                    SVec3 angles = GetAngles();
                    angles.z = std::atan2(at.y - m_vOrigin.y, at.x - m_vOrigin.x);
                    SetAngles(angles);
                }
            }
        }
        // Both idle times include the motion's length, so the wait counts from the end of the move
        // and not from its start.
        m_fNextIdleTime = now + 30.0f + RandomFloat(true) * 10.0f + length;
        Extras().m_fIdleReference = now + length;
        if (IsGrivak()) ScheduleExtendClaws(3, 0.0f);
    }
    m_uBufferedPresses = 0;
    Extras().m_uNodeAttackId = GetCombatSystem().NextAttackId();
    Extras().m_bWorldHitEffect = false;
    if (m_iPlayerSlot >= 0 && !node->IsNonCombat()) GetAi().OnBrainNodeStarted(m_uBrain, node);
    // Comes last because an event fired by this first step may start another node, whose state
    // must not be overwritten here.
    UpdateNodeMotion();
}

void CActor::ExitCurrentNode()
{
    // The flag guards both calls, so leaving a node twice runs its exit work once. m_pNode itself
    // stays set until another node replaces it.
    if (m_pNode && !m_bNodeExited) OnActorLeavesEventNode(this, m_pNode);
    if (m_pNode && !m_bNodeExited) m_pNode->Exit(this);
    m_bNodeExited = true;
    // Every bit marked: a later critical pass of this play fires nothing again, and a
    // second exit does not run the handler's exit again.
    m_uFiredEvents = 0xFFFFFFFFu;
    m_bChainLocked = m_bInputOpen = false;
    m_bHeld = false;
    // -1 switches a mark off: StepNodeTimeline passes over negative ones.
    m_fChainStart = m_fChainEnd = m_fEndAction = m_fStartInput = -1.0f;
    m_uBufferedPresses = 0;
}

void CActor::StartNodeTimeline(const SNodeStartParams& params)
{
    m_fChainStart = params.m_fChainStart;
    m_fChainEnd = params.m_fChainEnd;
    m_fEndAction = params.m_fEndAction;
    m_fStartInput = params.m_fStartInput;
    // All 30 event bits start as fired, and the walk below clears the bit of each event that is
    // due. A node with no events therefore costs the timeline step no loop.
    m_uFiredEvents = 0x3FFFFFFFu;
    m_bNodeExited = false;
    SCombatState* state = m_pCombatState;
    if (state) state->m_iTimelineEvents = 0;
    if (m_pNode)
    {
        int32_t link = 0;
        int32_t i = 0;
        for (CCombatNodeEvent* event = m_pNode->GetFirstEvent(link);
             event && i < SNodeStartParams::kEventTimes; event = m_pNode->GetNextEvent(link, link), ++i)
        {
            // An event with a negative time stays marked as fired unless it has a critical mode,
            // which keeps it open for FireCriticalEvents.
            if (params.m_afEventTimes[i] >= 0.0f || event->GetCriticalMode() != 0)
                m_uFiredEvents &= ~(1u << i);
            if (state)
            {
                // Events and marks are copied so that each step reads a flat array instead of
                // walking the node's list.
                state->m_apTimelineEvents[i] = event;
                state->m_afTimelineMarks[i] = event->GetTime();
                state->m_iTimelineEvents = i + 1;
            }
            if (!link) break;
        }
    }
    // Without a positive chain start there is no window at all, and the end mark goes with it. A
    // start of 0.4 with an end of 0 opens at 0.4 and no mark closes it.
    if (!(m_fChainStart > 0.0f))
    {
        m_bInputOpen = false;
        m_fChainStart = m_fChainEnd = -1.0f;
    }
    if (!(m_fChainEnd > 0.0f)) m_fChainEnd = -1.0f;
}

float CActor::ComputeAnimSpeed(CCombatNode* node)
{
    // Close to a standstill but not zero, as callers divide by the play speed.
    if (IsStunned()) return 0.001f;
    // A held actor keeps time with its holder, unless it holds a live body itself (most
    // are held by none and hold none: no lookup for those).
    const uint32_t holderHandle = GetOwner(), mineHandle = GetVictim();
    CActor* holder = holderHandle ? GetActor(holderHandle) : nullptr;
    CActor* mine = mineHandle ? GetActor(mineHandle) : nullptr;
    // Holding counts only if both sides agree: the victim names this actor as its owner and is
    // alive.
    const bool holding = mine && mine->GetOwner() == m_uHandle && mine->IsAlive();
    if (holder && holder != this && holder->GetVictim() == m_uHandle && !holding)
        if (CModelActor* model = holder->GetModelActor()) return std::max(model->GetSpeed(), 0.001f);
    const StatCache& cache = GetFreshStatCache();
    float speed = GetGame()->IsVorkanActive() ? 1.0f : StatSpeedFactor(cache);
    if (node)
    {
        // The factors multiply: a stat factor of 1.2, a node speed of 1.5 and a move factor of 1.1
        // give 1.98 for a non-combat node.
        speed *= node->GetPlaySpeed(this);
        // A speed-locked node takes none of the move or attack factors, but the stat speed and its
        // own play speed still apply.
        if (!node->IsLockSpeed())
        {
            speed *= StatMoveFactor(cache);
            if (!node->IsNonCombat())
            {
                speed *= StatMoveAttackFactor(cache);
                // Powers get the general attack factor but not the melee one.
                if (!node->IsPower()) speed *= StatMeleeAttackFactor(cache);
            }
        }
    }
    return speed < 0.001f ? 0.001f : speed;
}

void CActor::UpdateNodeMotion()
{
    StepNodeTimeline(GetAnimTime(nullptr, false));
}

void CActor::StepNodeTimeline(float t)
{
    const float last = m_fLastAnimTime;
    // Animation time running backwards, say from 0.9 to 0.1, means that the motion looped. No
    // event fires on such a step, while the chain and end marks count as passed.
    const bool wrapped = t < last;
    if (m_fStartInput >= 0.0f && m_fStartInput <= t)
    {
        m_bInputOpen = true;
        m_fStartInput = -1.0f;
    }
    // A hold ends in full when the motion finishes or loops; otherwise it is released by the time
    // reached.
    if (m_fAnimHold > 0.0f) ReleaseAnimHold(t >= 1.0f || wrapped ? 1.0f : t);
    // Returns before m_fLastAnimTime moves, so the next step that is not stunned still measures
    // from the old time.
    if (IsStunned()) return;
    CCombatNode* node = m_pNode;
    // (An actor without a combat state has no style set, so no node to play.)
    if (node && !wrapped && m_pCombatState && (m_uFiredEvents & 0x3FFFFFFFu) != 0x3FFFFFFFu)
    {
        const SCombatState& state = *m_pCombatState;
        for (int32_t i = 0; i < state.m_iTimelineEvents; ++i)
        {
            const uint32_t bit = 1u << i;
            const float time = state.m_afTimelineMarks[i];
            // Both ends of the interval are included, so a mark exactly on a step boundary is met
            // by two steps; the bit keeps it to one firing.
            if ((m_uFiredEvents & bit) || !(last <= time && time <= t)) continue;
            // Marked before firing, so that an event which steps the timeline again does not fire
            // itself a second time.
            m_uFiredEvents |= bit;
            node->FireEvent(state.m_apTimelineEvents[i], this, this);
            // An event may have started another node: its timeline stands.
            if (m_pNode != node) return;
        }
    }
    if (Extras().m_uChargeActive)
    {
        const float base = DecodeMark(Extras().m_uChargeBase);
        bool complete = base >= 1.0f;
        if (!complete)
        {
            float progress;
            if (Extras().m_uChargeDuration == 0 || Extras().m_uChargeDuration == 255)
            {
                const float s = DecodeMark(Extras().m_uChargeStart);
                // Maps the time from the start mark to 1 onto the range from the base to 1. With
                // start 0.2, base 0.5 and t 0.6, progress is (0.4 / 0.8) * 0.5 + 0.5 = 0.75.
                progress = s < 1.0f ? ((t - s) / (1.0f - s)) * (1.0f - base) + base : 1.0f;
            }
            else
            {
                // The byte 254 stands for 5 seconds and 127 for 2.5. With the latter, 0.1 s at
                // speed factor 1 adds 0.04 to the progress.
                const float duration = float(Extras().m_uChargeDuration) * 0.01968504f;
                progress = Extras().m_fChargeProgress + (GetGameTime() - m_fLastControlTime) / duration *
                                                   StatSpeedFactor(GetFreshStatCache());
                if (progress >= 1.0f) Extras().m_uChargeActive = 0;
            }
            complete = progress >= 1.0f;
            Extras().m_fChargeProgress = progress < 0.0f ? 0.0f : progress > 1.0f ? 1.0f : progress;
        }
        if (complete)
        {
            // Cleared before the notice goes out, so one finished charge fires its event once.
            Extras().m_uChargeActive = 0;
            Extras().m_fChargeProgress = 1.0f;
            NotifyOwnerObject();
        }
    }
    // The wrap test catches a mark the loop jumped over, and -1 then stops it from acting again.
    // m_pNode is read afresh, since the charge notice above may have changed it.
    if (m_fChainStart > 0.0f && (m_fChainStart <= t || wrapped))
    {
        m_bChainLocked = m_bInputOpen = false;
        m_fChainStart = -1.0f;
        if (m_pNode) m_pNode->OnMotionMark(this);
    }
    if (m_fChainEnd > 0.0f && (m_fChainEnd <= t || wrapped))
    {
        m_fChainEnd = -1.0f;
        // The end of the window locks the chain again only for nodes that lock chaining.
        if (!m_pNode || m_pNode->IsLockChaining()) m_bChainLocked = true;
    }
    if (m_fEndAction > 0.0f && (m_fEndAction <= t || wrapped))
    {
        m_bChainLocked = false;
        m_fEndAction = -1.0f;
        if (m_pNode) m_pNode->OnEndAction(this);
    }
    m_fLastAnimTime = t;
}

void CActor::ApplyEnergyCost(float cost)
{
    // For a start made under AI control the brain must give up an event, or the actor pays
    // nothing.
    if (cost > 0.0f && IsAiControlled() && m_bEnteredUnderAi && !GetAi().ConsumeBrainEvent(m_uBrain)) return;
    // A negative cost goes on and adds energy, limited below to the maximum: -30 at 90 of 100 ends
    // at 100 with a scale of 1.
    if (cost == 0.0f) return;
    float c = cost * GetFreshStatCache().powerCostScale;
    if (m_bFlying && m_pRecord) c *= GetTalentValues().GetNamedValue(m_pRecord, 2, nullptr);
    // A course that makes power free charges a hero nothing.
    if (GetSimulator().IsFreePowerCourse() && IsHeroSideTeam()) c = 0.0f;
    float energy = GetEnergy() - c;
    energy = energy > m_fMaxEnergy ? m_fMaxEnergy : energy;
    SetEnergy(energy < 0.0f ? 0.0f : energy);
    // The reserve shrinks only while it is above the energy left. A cost of 16 that leaves 34
    // energy takes a reserve of 40 down to 24.
    if (c > 0.0f && Extras().m_fEnergyReserve > 0.0f && Extras().m_fEnergyReserve > m_fEnergy)
        Extras().m_fEnergyReserve = Extras().m_fEnergyReserve - c > 0.0f ? Extras().m_fEnergyReserve - c : 0.0f;
    if (c > 0.0f) m_fLastEnergyUse = GetGameTime();
}

void CActor::SetChargeStartMark(float fraction)
{
    // Kept as one byte, so the mark comes back in steps of about 1/254.
    Extras().m_uChargeStart = EncodeMark(fraction);
}

void CActor::SetChargeBaseMark(float fraction)
{
    Extras().m_uChargeBase = EncodeMark(fraction);
}

void CActor::NotifyOwnerObject()
{
    // The event fires on the node that owns it, which need not be the node playing now.
    if (Extras().m_pChargeEvent && Extras().m_pChargeEvent->GetOwner())
        Extras().m_pChargeEvent->GetOwner()->FireEvent(Extras().m_pChargeEvent, this, this);
}

void CActor::RenewAttackId()
{
    // A new id in the middle of a node, drawn from the same counter as a node start but without
    // restarting anything.
    Extras().m_uNodeAttackId = GetCombatSystem().NextAttackId();
}

bool CActor::IsInPopupNode() const
{
    if (!m_pNode) return false;
    const handle_str<3> name = *m_pNode->GetName();
    return name == GetStandardNodeName(kNodePopupStart) || name == GetStandardNodeName(kNodeAirSpin) ||
           strcasecmp(name.c_str(), "popuploop") == 0;
}

float CActor::NextRandomTime() const
{
    // A random value of 0.5 gives a time 7 seconds from now.
    return GetGameTime() + 4.0f + RandomFloat(true) * 6.0f;
}

void CActor::TryBlockNode()
{
    if (TestState(kSGunMode)) return;
    // Measured from the bottom of the box: an origin 40 above ground with a box minimum of -24
    // counts as 16, low enough to block.
    if (GetHeightAboveGround() + GetLocalBounds().m_vMin.z < 36.0f)
        TryEnterNode(FindNode(GetStandardNodeName(kNodeBlock)), -1, -1.0f, 0, false, false, 0);
    // Read after the attempt, so a block that started adds its own motion's length. The idle times
    // move even if no block started.
    m_fNextIdleTime = NextIdleTime() + GetMotionDuration(m_iCurrentMotion);
    Extras().m_fIdleReference = GetGameTime();
}

void CActor::SetStunned(bool on)
{
    // The exit runs once, at the onset and before the state is set; repeating the call while
    // stunned leaves the node alone.
    if (on && !IsStunned()) ExitCurrentNode();
    SetState(kSStunned, on);
}

void CActor::ForgetNodesOfStyle(const CFightStyle* style)
{
    auto forget = [style](CCombatNode*& node)
    {
        if (node && node->GetStyle() == style) node = nullptr;
    };
    // Has to come before the pointers are dropped, as it needs m_pNode. The node's Exit is not
    // run; the stored event pointers are discarded with the timeline.
    if (m_pNode && m_pNode->GetStyle() == style)
    {
        m_uFiredEvents = 0xFFFFFFFFu;
        m_bNodeExited = true;
        if (m_pCombatState) m_pCombatState->m_iTimelineEvents = 0;
    }
    forget(m_pNode);
    forget(m_pPreviousNode);
    forget(m_pNextNode);
    forget(m_pEnteringNode);
    forget(m_pLockedNode);
    if (Extras().m_pChargeEvent && (!Extras().m_pChargeEvent->GetOwner() || Extras().m_pChargeEvent->GetOwner()->GetStyle() == style))
        Extras().m_pChargeEvent = nullptr;
}

void CActor::ForgetNodesOfAllActors(const CFightStyle* style)
{
    IWorld* world = GetWorld();
    // Needs the style's nodes to exist still, because each actor asks its nodes which style they
    // belong to.
    for (int32_t i = 0; world && i < CWorld::kSlots; ++i)
        if (CActor* actor = AsActor(world->GetEntityByIndex(i))) actor->ForgetNodesOfStyle(style);
}
