// AI teams: the record's help requests and members, joining and leaving, freeing, the
// per-team update, the team step, the team command and the shared engagement.
#include "ai/AITeam.h"

#include <new>

#include "actors/Actor.h"
#include "ai/Ai.h"
#include "ai/handlers/AttackHandlerSupport.h"
#include "entities/PhysicalEntity.h"
#include "game/session/Game.h"

// Groups brains into teams, finds or opens a team for a brain that asks, and updates and frees
// teams as their members come and go. JoinTeam offers the brain to each live team through
// TryAddToTeam before it takes a new pool slot; UpdateTeams runs UpdateTeam on each live team and
// frees the one that reports false. Members are held as brain handles and looked up again at each
// use, so a brain that no longer resolves is passed over. Sides are compared through
// EffectiveTeam, and the first member acts as leader, so member order matters.
int32_t EffectiveTeam(const CActor* actor)
{
    // A null actor counts as team 28, which JoinTeam refuses, so callers may pass an actor pointer
    // they have not tested.
    if (!actor) return 28;
    const int32_t team = actor->GetTeam();
    if (!actor->TestFlag(kFlagTeamSwitched)) return team;
    // The swap is not symmetric: a switched 30 or 31 becomes 29, but a switched 29 becomes 31,
    // never 30.
    if (team == 30 || team == 31) return 29;
    return team == 29 ? 31 : team;
}

void CAITeam::AddHelpRequest(uint32_t kinds, uint32_t requester, int32_t priority, uint32_t subject, float duration,
                             float now)
{
    if (priority < 0) return;
    for (SAITeamHelpRequest& entry : mHelpRequests)
    {
        // An entry is reused when it is free or its requester no longer exists, even if its time
        // has not run out. An expired entry with a live requester stays taken until UpdateTeam
        // clears it.
        if (entry.m_uRequester != 0 && GetEntityChecked(entry.m_uRequester)) continue;
        // With now at 10 and a duration of 3, the request is found from 10 up to but not including
        // 13.
        entry = {requester, subject, kinds, now, now + duration, priority};
        return;
    }
}

const SAITeamHelpRequest* CAITeam::FindHelpRequest(uint32_t kinds, float now, int32_t& index) const
{
    // The lowest matching slot wins; the stored priority is not compared here.
    for (int32_t i = 0; i < kHelpRequests; ++i)
    {
        const SAITeamHelpRequest& entry = mHelpRequests[i];
        if (!entry.m_uRequester || !GetEntityChecked(entry.m_uRequester)) continue;
        if (entry.m_fStart > now || now >= entry.m_fEnd || !(entry.m_uKindMask & kinds)) continue;
        index = i;
        return &entry;
    }
    index = -1;
    return nullptr;
}

void CAITeam::CloseHelpRequest(int32_t index, float now)
{
    // A close refused during an attack order is not retried here; the entry then lasts until a
    // later close or its end time.
    if (index >= 0 && index < kHelpRequests && now >= mOrderUntil) mHelpRequests[index].m_uRequester = 0;
}

int32_t CAITeam::FindMember(uint32_t brain) const
{
    for (int32_t i = 0; i < mMemberCount; ++i)
        if (mMembers[i] == brain) return i;
    return -1;
}

void CAITeam::RemoveMember(uint32_t brain)
{
    const int32_t i = FindMember(brain);
    if (i < 0) return;
    // Order is not kept: removing A from {A, B, C} leaves {C, B}, which also makes C the leader
    // UpdateTeam reads from index 0. Removing the last member copies it onto itself before it is
    // cleared.
    mMembers[i] = mMembers[mMemberCount - 1];
    mMembers[--mMemberCount] = 0;
}

bool CAi::TryAddToTeam(CAITeam& team, AIBrainHandle brain)
{
    // Already being a member counts as success, so joining twice cannot list a brain twice.
    if (team.FindMember(brain) >= 0) return true;
    if (team.mMemberCount >= CAITeam::kMembers) return false;
    CActorAIDecision* joining = FindBrain(brain);
    if (!joining || !joining->mActor) return false;
    const int32_t n = EffectiveTeam(joining->mActor);
    for (int32_t i = 0; i < team.mMemberCount; ++i)
    {
        CActorAIDecision* member = FindBrain(team.mMembers[i]);
        // Acceptance needs an existing member to compare with, so a team whose members no longer
        // resolve takes nobody.
        if (!member || !member->mActor) continue;
        const int32_t m = EffectiveTeam(member->mActor);
        bool accept = false;
        // One close member is enough, so packs can chain: with A to B and B to C at 500 each, C
        // joins through B although A is 1000 away. Teams 30 and 31 do not mix, and heroes join at
        // any distance.
        if (m == n && (m == 30 || m == 31))
            accept = aihandler::Distance3(member->mActor->GetOrigin(), joining->mActor->GetOrigin()) < 550.0f;
        else if (m == 29 && n == 29)
            accept = true;
        if (!accept) continue;
        team.mMembers[team.mMemberCount++] = brain;
        return true;
    }
    return false;
}

// Returns the handle without writing it into the brain, so the caller has to store it in mTeam.
// The second argument is unused.
AITeamHandle CAi::JoinTeam(AIBrainHandle brain, uint32_t)
{
    CActorAIDecision* b = FindBrain(brain);
    // Actors of no team never join.
    if (!b || !b->mActor || EffectiveTeam(b->mActor) == 28) return 0;
    for (int32_t slot = 0; slot < kTeams; ++slot)
    {
        const AITeamHandle handle = m_teams.HandleAt(slot);
        CAITeam* team = m_teams.Find(handle);
        if (team && TryAddToTeam(*team, brain)) return handle;
    }
    const int32_t slot = m_teams.Take();
    if (slot < 0) return 0;
    // Built in place in the pool's slot, so the team is ended through FreeTeam and never with
    // delete.
    CAITeam* team = new (m_teams.Slot(slot)) CAITeam();
    team->mMembers[0] = brain;
    team->mMemberCount = 1;
    team->mCreatedTime = aihandler::Now();
    return m_teams.HandleAt(slot);
}

void CAi::LeaveTeam(AITeamHandle handle, AIBrainHandle brain)
{
    CAITeam* team = GetTeam(handle);
    if (!team) return;
    team->RemoveMember(brain);
    // The last member to leave frees the team, so a team pointer fetched before this call may be
    // dead after it.
    if (team->mMemberCount == 0) FreeTeam(handle);
}

void CAi::FreeTeam(AITeamHandle team)
{
    // Only a handle that still names a live team frees it: a stale or repeated free would
    // otherwise destroy whichever team took the slot since.
    const int32_t index = m_teams.IndexOfHandle(team);
    if (index >= 0) m_teams.Release(index);
}

// Returns false when the team should be freed; the freeing is left to UpdateTeams, which holds the
// handle.
bool CAi::UpdateTeam(CAITeam& team)
{
    const float now = aihandler::Now();
    // 1. A team that never grew past one member dissolves after its first five seconds.
    if (team.mMemberCount < 2 && team.mCreatedTime + 5.0f < now)
    {
        for (int32_t i = 0; i < team.mMemberCount; ++i)
        {
            CActorAIDecision* member = FindBrain(team.mMembers[i]);
            // A lone hero keeps the stale handle and joins again on its next think.
            if (member && EffectiveTeam(member->mActor) != 29) member->mTeam = 0;
        }
        return false;
    }
    // 2.
    for (SAITeamHelpRequest& entry : team.mHelpRequests)
        if (entry.m_uRequester && entry.m_fEnd < now) entry.m_uRequester = 0;
    // 3.
    CActorAIDecision* leader = team.mMemberCount > 0 ? FindBrain(team.mMembers[0]) : nullptr;
    // A leader that cannot be looked up skips the tactics for this pass but keeps the team.
    if (!leader || !leader->mActor) return true;
    // 4. A team of AI actors.
    if (leader->mActor->GetPlayerIndex() < 0)
    {
        // An AI team led by an actor of effective team 31 is kept, yet runs no tactics here.
        if (EffectiveTeam(leader->mActor) == 30) EnemyTactics(team);
        return true;
    }
    // 5. The heroes' team.
    PathDeconflict(team);
    OnScreenRotation(team);
    for (int32_t i = 0; i < team.mMemberCount; ++i)
    {
        CActorAIDecision* member = FindBrain(team.mMembers[i]);
        CActor* actor = member ? member->mActor : nullptr;
        // Only the first member steered by a player gets the formation; with several such players,
        // the others are not followed.
        if (actor && actor->GetPlayerIndex() >= 0 && !actor->IsAiControlled())
        {
            FollowFormation(team, actor);
            break;
        }
    }
    return true;
}

void CAi::UpdateTeams()
{
    for (int32_t slot = 0; slot < kTeams; ++slot)
    {
        const AITeamHandle handle = m_teams.HandleAt(slot);
        CAITeam* team = m_teams.Find(handle);
        // Ends the pass after the first team freed, so teams in later slots wait for the next call
        // to be updated.
        if (!team || UpdateTeam(*team)) continue;
        FreeTeam(handle);
        return;
    }
}

bool CAi::StepTeamBrain(CActor* actor, SActorControl* control)
{
    CActorAIDecision* b = FindBrain(actor->GetBrain());
    if (b && b->mState == 5)
    {
        // Cleared before OrbitSpread so that the spread is worked out afresh on each step in state
        // 5; the brain itself steps afterwards.
        b->bOrbitSet = 0;
        if (CAITeam* team = GetTeam(b->mTeam)) OrbitSpread(*team, b->mTarget);
    }
    return StepBrain(actor->GetBrain(), actor, control);
}

void CAi::TeamCommand(AITeamHandle handle, int32_t row, int32_t excluded, uint32_t entity)
{
    static const SVec3 kOffsets[3] = {{20.0f, 20.0f, 0.0f}, {-20.0f, 20.0f, 0.0f}, {-20.0f, -20.0f, 0.0f}};
    CAITeam* team = GetTeam(handle);
    CPhysicalEntity* target = AsPhysicalEntity(GetEntityChecked(entity));
    if (!team || !target) return;
    int32_t k = 0;
    for (int32_t i = 0; i < team->mMemberCount; ++i)
    {
        if (team->mMembers[i] == uint32_t(excluded)) continue;
        CActorAIDecision* member = FindBrain(team->mMembers[i]);
        if (!member || member->mBehaviourKind == 0) continue;
        // The place is used up before the flag test below, so a skipped member leaves a gap: in
        // row 0, if the second member is flagged, the third still goes to (-20, -20).
        const int32_t place = row * 3 + k++;
        // The table has three places; members beyond them are not sent.
        if (place < 0 || place >= 3) continue;
        if (member->mFlagsC & (1u << 4)) continue;
        // The point is taken from the target's position now; members do not follow the target if
        // it moves later.
        const SVec3& at = target->GetOrigin();
        const SVec3 point = {at.x + kOffsets[place].x, at.y + kOffsets[place].y, at.z + kOffsets[place].z};
        MoveBrainToPoint(team->mMembers[i], point);
        // The team-move mode is the brain's behaviour kind.
        member->mBehaviourKind = 4;
    }
}

void CAi::TeamForEach(AITeamHandle handle, uint32_t target, uint32_t caller)
{
    CAITeam* team = GetTeam(handle);
    if (!team) return;
    for (int32_t i = 0; i < team->mMemberCount; ++i)
    {
        CActorAIDecision* member = FindBrain(team->mMembers[i]);
        // Only members in state 1 are engaged, so one that is busy in another state keeps what it
        // is doing.
        if (!member || !member->mActor || member->mActor->GetHandle() == caller || member->mState != 1) continue;
        member->EngageTarget(target);
    }
}

void CAi::AddTeamHelpRequest(AITeamHandle handle, uint32_t kinds, const uint32_t& requester, int32_t priority,
                             const uint32_t& subject, float duration)
{
    if (CAITeam* team = GetTeam(handle)) team->AddHelpRequest(kinds, requester, priority, subject, duration, aihandler::Now());
}

bool CAi::GetTeamOrderFlag(CActor* actor, uint8_t& out)
{
    CAITeam* team = actor ? GetBrainTeam(actor->GetBrain()) : nullptr;
    if (!team) return false;
    // Written even when the order has run out, and left untouched when there is no team, so
    // callers should go by the return value.
    out = team->mOrderKind;
    return aihandler::Now() < team->mOrderUntil;
}
