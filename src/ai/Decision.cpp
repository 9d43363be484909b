// The brain's decisions: whom to fight (the target search with its hunter branch and its
// crowd test), the team-combo approach, the reaction to a failed path and the hold check.
#include <cmath>

#include "actors/Actor.h"
#include "actors/ActorBrainQueries.h"
#include "actors/ActorCombatQueries.h"
#include "actors/ActorTeam.h"
#include "ai/Ai.h"
#include "ai/HeroTrail.h"
#include "ai/states/BossRecord.h"
#include "characters/CharacterRecord.h"
#include "collision/Query.h"
#include "collision/SortedResults.h"
#include "core/Random.h"
#include "entities/ActionEntity.h"
#include "entities/PhysicalEntity.h"
#include "entities/World.h"
#include "entities/kinds/WaypointEnt.h"
#include "game/camera/Camera.h"
#include "game/map/Map.h"
#include "game/session/GameObject.h"

namespace
{
// Distance bands (both bounds exclusive) of the combo ranges "null", "melee", "med", "far".
constexpr float kAIComboRanges[4][2] = {{0.0f, 0.0f}, {0.0f, 90.0f}, {90.0f, 400.0f}, {200.0f, 600.0f}};

// Spares the root, so a limit compared with the result has to be squared too: 40 units become
// 1600.
float DistanceSq(const SVec3& a, const SVec3& b)
{
    return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z);
}

// Null gives false, so the result of GetActor can be passed directly, and a true answer also
// proves that the pointer is set.
bool IsPlayerControlled(const CActor* actor)
{
    return actor && actor->GetPlayerIndex() >= 0 && !actor->IsAiControlled();
}

// The game's hero list in its order, then any hero of a player's slot it lacks.
int32_t SlotHeroes(CActor* (&out)[4])
{
    // Each entry below the returned count is distinct and not null, which lets callers use the
    // heroes without testing them.
    int32_t count = 0;
    auto add = [&](CActor* hero)
    {
        bool seen = false;
        for (int32_t i = 0; i < count; ++i)
            seen = seen || out[i] == hero;
        if (hero && !seen && count < 4) out[count++] = hero;
    };
    const CGame& game = GetGameObject();
    for (int32_t i = 0; i < game.GetHeroCount(); ++i)
        add(GetActor(game.GetHero(i)));
    for (int32_t slot = 0; slot < 4; ++slot)
        add(GetPlayerHero(slot));
    return count;
}
// The camera shows the entity's centre, with the margin.
bool IsShown(const CEntity* entity, float margin)
{
    if (!entity) return false;
    SVec3 centre;
    entity->GetCenter(centre);
    return GetCamera().ProjectPoint(centre, margin, nullptr);
}

// A live actor that is no hero may be the focus target.
CActor* FocusCandidate(uint32_t handle)
{
    CActor* actor = GetActor(handle);
    return actor && actor->IsAlive() && actor->GetTeam() != 29 && !actor->IsHeldByCarrier() ? actor : nullptr;
}
} // namespace

// One handle for all brains: what one brain leaves here in UpdateFocusTarget, the next one finds.
// 0 means that there is no focus.
uint32_t AIFocusTarget = 0;

// Refreshes AIFocusTarget and returns how many attacker slots of the AI-driven heroes hold a
// living claim by someone other than this actor. An entity that sits in the slots of two heroes
// counts twice. The heroes array must hold no null in its first heroCount places, as SlotHeroes
// ensures.
int32_t CActorAIDecision::UpdateFocusTarget(uint32_t team, int32_t aiCandidates, CActor* const* heroes,
                                            int32_t heroCount)
{
    if (GetAiSystem().GetPromptState() != 2)
    {
        AIFocusTarget = 0;
        return 0;
    }
    // A focus that has died or is being carried is dropped first, so that the loop can fill the
    // place again.
    if (!FocusCandidate(AIFocusTarget)) AIFocusTarget = 0;
    const bool heroBrain = mActor->GetTeam() == 29;
    int32_t counted = 0;
    bool firstTaken = false;
    for (int32_t i = 0; i < heroCount; ++i)
    {
        if (!heroes[i]->IsAiControlled()) continue;
        const CActorAIDecision* brain = GetActorAIDecision(heroes[i]->GetBrain());
        if (!brain) continue;
        for (int32_t slot = 5; slot >= 0; --slot)
        {
            const uint32_t attacker = brain->mAttackers[slot].m_uEntity;
            if (!attacker || !GetEntityChecked(attacker)) continue;
            if (attacker != mActor->GetHandle())
            {
                ++counted;
                const bool shown = IsShown(GetEntityChecked(attacker), 200.0f);
                if (!heroBrain && !firstTaken)
                {
                    // Set even when the attacker is not shown, so for a brain that is no hero only
                    // the first attacker met can replace an existing focus.
                    firstTaken = true;
                    if (shown) AIFocusTarget = attacker;
                }
                else if (heroBrain && !shown)
                {
                    // For a hero's brain an attacker outside the view does not count and cannot
                    // stay the focus.
                    --counted;
                    if (AIFocusTarget == attacker) AIFocusTarget = 0;
                }
            }
            // With the focus still empty, the hero's own target takes the place if it qualifies
            // and is shown.
            if (!GetEntityChecked(AIFocusTarget))
                if (CActor* target = FocusCandidate(brain->mTarget); target && IsShown(target, 200.0f))
                    AIFocusTarget = target->GetHandle();
        }
    }
    // As the handle is shared, clearing it here clears it for all brains. The count is returned
    // all the same.
    if ((team != 29 && aiCandidates == 0) || gBossId != 0) AIFocusTarget = 0;
    return counted;
}

// Tries the hunter's hero first, then the taunter or the focus, then the least-engaged candidate.
// A true result sets out, and the call can change more than that: the alert scale, the pick-up
// goals, mTarget and even the target of the candidate's brain. Registering as an attacker and
// changing the state are left to AcquireTarget.
bool CActorAIDecision::FindAttackTarget(uint32_t team, uint32_t& out)
{
    CAi& ai = GetAiSystem();
    // 1. Refusals.
    if (!mActor || mTimeNow < mFleeUntil || mTimeNow < mRetreatUntil || (mFlagsF & 3u) || !(mModeFlags & 1u) ||
        !(mAllowFlags & 2u) || mActor->GetTeam() == 28 || mFleeMode == 1 || GetMap().IsAIPaused() ||
        !MayHeroAttack() || (team == 29 && ai.GetPromptState() == 1))
        return false;
    CActor* heroes[4] = {};
    const int32_t heroCount = SlotHeroes(heroes);
    // 2. The hunter goes for the farthest player-controlled hero of its guard area.
    if (team != 29 && mDangerRating == 50.0f && !ai.GetEnemiesNoTarget())
    {
        CActor* kept = nullptr;
        float farthest = 0.0f;
        for (int32_t i = 0; i < heroCount; ++i)
        {
            CActor* hero = heroes[i];
            if (!hero->IsAlive() || !IsInGuardArea(hero)) continue;
            const float d = DistanceSq(hero->GetOrigin(), mActor->GetOrigin());
            if (IsPlayerControlled(hero) && d > farthest)
            {
                farthest = d;
                kept = hero;
            }
            // farthest is a squared distance, so this limit is about 17 units. A hunter whose
            // farthest hero is that close goes on to the ordinary search.
            if (farthest < 300.0f) kept = nullptr;
        }
        if (kept)
        {
            out = kept->GetHandle();
            if (mActor->GetTeam() == 30 || mActor->GetTeam() == 31)
                GetAiSystem().TeamForEach(mTeam, out, mActor->GetHandle());
            ResetNodeRequest();
            // The sighting line is for the first sighting only, not for every re-pick.
            if (!(mFlagsE & (1u << 7)))
            {
                mFlagsE |= 1u << 7;
                if (mActor->GetTeam() == 30 || mActor->GetTeam() == 31) mActor->SayISeeYou();
            }
            return true;
        }
    }
    // 3. The candidates.
    CStaticQuery* query = CreateQueryOfType(&CActor::s_factory, mActor->GetHandle());
    if (!query) return false;
    // Team numbers serve as type bit indices, so this removes the brain's own side from the
    // candidates.
    query->CombineTypeBits(kQueryRemove, int32_t(team));
    query->CombineTypeBits(kQueryRemove, 1);
    query->CombineTypeBits(kQueryRemove, 28);
    if (team == 29 && ai.GetHeroNoTarget())
    {
        query->CombineTypeBits(kQueryRemove, 30);
        query->CombineTypeBits(kQueryRemove, 31);
    }
    if ((team == 30 || team == 31) && ai.GetEnemiesNoTarget()) query->CombineTypeBits(kQueryRemove, 29);
    float scale = mBehaviourKind == 1 ? 0.5f : mBehaviourKind == 3 ? 1.25f : mBehaviourKind == 4 ? 1.5f : 1.0f;
    // An mAlertRange of 400 with behaviour kind 3 and an mAlertScale of 1.4 gives 400 * 1.25 * 1.4
    // = 700. Mode bit 2, which step 8 sets for teams 30 and 31, replaces all this with 2000 in
    // later searches.
    const float radius = (mModeFlags & 4u) ? 2000.0f : mAlertRange * scale * mAlertScale;
    query->FilterSphere(mActor->GetOrigin(), radius, 0, false);
    CStaticOrder* order = CreateOrder(*query, CSortByOriginDistance(mActor->GetOrigin(), 7));
    if (!order)
    {
        ReleaseQuery(query);
        return false;
    }
    // From here on both objects are open, so each way out has to pass through release.
    auto release = [&]()
    {
        ReleaseOrder(order);
        ReleaseQuery(query);
    };
    // The AI-driven living candidates.
    int32_t aiCandidates = 0;
    // Heroes driven by the AI count here as well. The focus update and the focus rules in 6c need
    // this number before any candidate is weighed.
    for (int32_t i = 0; i < order->GetCount(); ++i)
        if (CActor* candidate = AsActor(order->GetEntity(i)); candidate && candidate->IsAlive() &&
                                                               !IsPlayerControlled(candidate))
            ++aiCandidates;
    // 4. The crowd test: more living heroes about than candidates makes the brain look wider.
    if (team != 29 && order->GetCount() > 0)
    {
        // The order is sorted by distance, so entry 0 is the nearest candidate.
        const float d = std::sqrt(DistanceSq(order->GetEntity(0)->GetOrigin(), mActor->GetOrigin()));
        int32_t living = 0;
        for (int32_t i = 0; i < heroCount; ++i)
            living += heroes[i]->IsAlive() ? 1 : 0;
        int32_t actors = 0;
        for (int32_t i = 0; i < order->GetCount(); ++i)
            actors += AsActor(order->GetEntity(i)) ? 1 : 0;
        if (d > 150.0f && living > order->GetCount())
        {
            // With a radius of 400 and the nearest candidate at 300, the reach is 550. If three
            // heroes live within it but the search holds only two candidates, the brain picks
            // nobody this time and looks wider on the next.
            const float reach = std::fmax(radius + 150.0f, d + 150.0f);
            int32_t near = 0;
            for (int32_t i = 0; i < heroCount; ++i)
                if (heroes[i]->IsAlive() && DistanceSq(heroes[i]->GetOrigin(), mActor->GetOrigin()) < reach * reach)
                    ++near;
            if (near > actors)
            {
                // The growth ends once the scale is past 1.5: 1.0 becomes 1.4, then 1.8, and stays
                // there until a target is found.
                if (mAlertScale < 1.5f) mAlertScale += 0.4f;
                release();
                return false;
            }
        }
    }
    // 5. The focus target shared by the brains while the prompt state is 2.
    const int32_t heroAttackers = UpdateFocusTarget(team, aiCandidates, heroes, heroCount);
    // 6a. An actor that is no hero first takes the attacker due to strike it (the newest
    // living taunter).
    CActor* choice = mActor->GetTeam() != 29 ? GetActor(GetCurrentTaunter()) : nullptr;
    // 6b. A hero takes the focus target.
    if (mActor->GetTeam() == 29)
        if (CActor* focus = GetActor(AIFocusTarget); focus && !IsTargetGivenUp(AIFocusTarget)) choice = focus;
    // 6c. The least-engaged candidate, nearest first.
    CActor* bestCandidate = nullptr;
    // Since k must be below best, a candidate with a count of 7 or more is never taken.
    int32_t best = 7;
    // A taunter or focus target found above ends the search at once, as the loop runs only while
    // choice is null.
    for (int32_t i = 0; i < order->GetCount() && !choice; ++i)
    {
        CActor* candidate = AsActor(order->GetEntity(i));
        if (!candidate || !candidate->TestFlag(kFlagInView) || IsTargetGivenUp(candidate->GetHandle())) continue;
        CActorAIDecision* brain = GetActorAIDecision(candidate->GetBrain());
        // An invisible candidate is passed over only after mTargetGiveUpTime; until then the brain
        // may still go for it.
        if ((GetActorCombatQueries().IsInvisible(candidate) || candidate->HasInvisibleAffect()) &&
            mTimeNow > mTargetGiveUpTime)
            continue;
        if (brain && ((!brain->IsOnScreen(false) && candidate->GetTeam() != 29) || (brain->mFlagsF & (1u << 3))))
            continue;
        if (candidate->IsHeldByCarrier()) continue;
        // A guard of type 8 is no candidate as long as the actor it protects is alive.
        if (CActor* protege = brain && brain->mAIType == 8 ? GetActor(brain->mProtectedEntity) : nullptr;
            protege && protege->IsAlive())
            continue;
        // The focus rules.
        if (AIFocusTarget == mActor->GetHandle())
        {
            // A brain that is itself the focus leaves player-controlled heroes alone while an
            // AI-driven candidate lives. The branch below does the reverse for the other foes:
            // once an attacker is counted, they skip the AI-driven candidates.
            if (IsPlayerControlled(candidate) && aiCandidates >= 1) continue;
        }
        else if (mActor->GetTeam() != 29 && !IsPlayerControlled(candidate) && heroAttackers >= 1)
            continue;
        // A candidate a player's hero has as target, or one fighting the AI, is decided at once.
        if (IsTargetOfPlayerHero(candidate->GetHandle()) || (brain && brain->IsTargetFightingAI()))
        {
            // Such a candidate is either taken here or skipped, never weighed against others. It
            // is taken only when no hero attackers were counted and fewer than two live attackers
            // are on it; its brain is then aimed at this actor, so that the two fight each other.
            if (heroAttackers == 0 && brain && brain->CountLiveAttackers() < 2)
            {
                brain->mTarget = mActor->GetHandle();
                choice = candidate;
            }
            continue;
        }
        if (!candidate->IsAlive() || candidate->GetTeam() == mActor->GetTeam()) continue;
        if (!brain || candidate->TestAiBit(CActor::kAiUntargetable) || (brain->mFlagsC & (1u << 6))) continue;
        if (!brain->IsOnScreen(false) && candidate->GetTeam() != 29) continue;
        int32_t k = brain->CountOtherAttackers(mActor->GetHandle());
        if (ai.GetDebugModeB() == 2 && IsPlayerControlled(candidate) && k >= 1) continue;
        // Standing outside the guard area weighs as much as one more attacker. A candidate outside
        // with one attacker ties with one inside that has two, and the nearer wins because only a
        // smaller k replaces the best.
        if (!IsInGuardArea(candidate)) ++k;
        // A hit-and-run or teleporting brain also needs a clear line to the candidate, unless
        // mode bit 2 waives it (a refused line test counts as blocked).
        const bool needsLine = !(mModeFlags & (1u << 2)) && (mFlagsE & (1u << 1));
        // k is compared first, so that a line test from the shared budget is spent only on a
        // candidate that would win.
        if (k < best && (!needsLine || CanSeeEntity(candidate->GetHandle())))
        {
            best = k;
            // The walk goes on past the best so far: it is taken at the end.
            bestCandidate = candidate;
        }
    }
    if (!choice) choice = bestCandidate;
    release();
    if (!choice) return false;
    // 7. Hold-off from a player's hero that others already attack.
    if (ai.GetDebugModeB() == 1 && IsPlayerControlled(choice))
    {
        const CActorAIDecision* brain = GetActorAIDecision(choice->GetBrain());
        if (brain && brain->CountOtherAttackers(mActor->GetHandle()) >= 1)
        {
            if (mPlayerTargetDelay < 0.0f) mPlayerTargetDelay = mTimeNow + 2.0f;
            if (mTimeNow < mPlayerTargetDelay) return false;
        }
    }
    // 8.
    mPlayerTargetDelay = 1.0f;
    // Ends the widening that the crowd test has built up.
    mAlertScale = 1.0f;
    out = choice->GetHandle();
    // From now on the brain searches with the fixed radius and needs no clear line to a candidate.
    if (mActor->GetTeam() == 30 || mActor->GetTeam() == 31) mModeFlags |= 1u << 2;
    ResetNodeRequest();
    if (!(mFlagsE & (1u << 7)))
    {
        mFlagsE |= 1u << 7;
        if (mActor->GetTeam() == 30 || mActor->GetTeam() == 31) mActor->SayISeeYou();
        mTarget = out;
        if (MayPickUpOnTheWay(team))
        {
            IActorBrainQueries& queries = GetActorBrainQueries();
            SVec3 point = {0.0f, 0.0f, 0.0f};
            uint32_t handle = 0;
            const bool free = !queries.HasKnownWeapon(mActor) && !mActor->GetBoltOnModel(CActor::kWeaponSlot) &&
                              mCommands.m_uInUse == 0;
            // The throwing pick-up is drawn first and returns at once, so a first sighting starts
            // at most one of the two detours.
            if (RandomFloat(true) < GetThrowChance() && free && FindPickup(point, handle, 400.0f, -1.0f))
            {
                HeadForPickup(point);
                mPickupTarget = handle;
                return true;
            }
            if (!(mFlagsI & (1u << 3)) && mWeaponPickup == 0 && RandomFloat(true) < mPickupWeaponChance &&
                free && FindPickup(point, handle, 400.0f, -1.0f))
            {
                HeadForPickup(point);
                mWeaponPickup = handle;
            }
        }
    }
    return true;
}

// Gives the first slot of the wanted type whose distance band fits and whose way is clear. slot is
// untouched on false.
bool CActorAIDecision::FindComboApproach(CActor* target, uint32_t type, int32_t& slot) const
{
    if (!mActor || !target) return false;
    const float d = std::sqrt(DistanceSq(mActor->GetOrigin(), target->GetOrigin()));
    for (int32_t i = 0; i < 4; ++i)
    {
        if (mPowerComboType[i] != type) continue;
        // The range is 4 bits of node data: one beyond the table counts as "null".
        const uint32_t range = mPowerComboRange[i] < 4 ? mPowerComboRange[i] : 0;
        // The null band never matches, because no distance is both above and below 0. At 250 both
        // med and far match; at exactly 90 no band does, since the bounds are exclusive.
        if (!(d > kAIComboRanges[range][0] && d < kAIComboRanges[range][1])) continue;
        if (!IsComboWayClear(target)) continue;
        slot = i;
        return true;
    }
    return false;
}

// Needs a valid actor and target, which FindComboApproach has tested. It runs a query of its own
// instead of TraceLine, so it is never refused by, nor counted in, the shared budget.
bool CActorAIDecision::IsComboWayClear(CActor* target) const
{
    // A 24 x 24 box, 1 high, swept from the actor to the target, both 36 up, past bodies
    // other than the two.
    CStaticQuery* query = CreateQueryOfType(&CPhysicalEntity::s_factory, mActor->GetHandle());
    // Without a query the way counts as not clear.
    if (!query) return false;
    query->CombineEntity(kQueryRemove, target->GetHandle());
    const SVec3& a = mActor->GetOrigin();
    const SVec3& b = target->GetOrigin();
    query->TraceSegment({a.x, a.y, a.z + 36.0f}, {b.x, b.y, b.z + 36.0f}, {12.0f, 12.0f, 0.5f});
    const bool clear = query->GetFirstHit() == nullptr;
    ReleaseQuery(query);
    return clear;
}

namespace
{
// Failed paths in a row toward one target, each from within this distance of the last, that
// give the target up, and for how long.
constexpr int32_t kChaseFailuresToGiveUp = 3;
constexpr float kChaseFailureSpot = 40.0f;
constexpr float kGiveUpSeconds = 10.0f;
} // namespace

// noted is the state in which the path failed. Only state 4 adds to the run of failures; any other
// state, a lost target or a pattern sets it back to 0.
void CActorAIDecision::NoteChaseFailure(uint32_t noted)
{
    auto& failures = mChaseFailures;
    const CActor* target = GetActor(mTarget);
    // A boss, and a foe that an attack pattern drives (a pen's guard, an arena's fighter),
    // fights the heroes its pattern names for as long as they stand in its reach, whatever
    // its path does: it gives no chase up.
    const bool patterned = (mFlagsH & (1u << 5)) != 0 || mPatternState != 0;
    if (!mActor || !target || noted != 4 || patterned)
    {
        failures.m_iCount = 0;
        return;
    }
    const SVec3 at = mActor->GetOrigin();
    // Each failure is measured from the one before, not from the first. Failures at x = 0, 30 and
    // 60 count 1, 2, 3 and give the target up; after 0, one at x = 50 starts again at 1.
    const bool again = failures.m_uTarget == mTarget && failures.m_iCount > 0 &&
                       DistanceSq(at, failures.m_vPosition) < kChaseFailureSpot * kChaseFailureSpot;
    failures.m_uTarget = mTarget;
    failures.m_vPosition = at;
    failures.m_iCount = again ? failures.m_iCount + 1 : 1;
    if (failures.m_iCount < kChaseFailuresToGiveUp) return;
    // The path cannot get nearer: another foe is sought, and this one again after a while
    // (a door may open meanwhile).
    failures.m_iCount = 0;
    failures.m_uGivenUp = mTarget;
    failures.m_fGivenUpUntil = mTimeNow + kGiveUpSeconds;
    // A forced target would otherwise outlast the decision to give it up.
    if (mForcedTarget == mTarget) mForcedTarget = 0;
    // Comes last, as the lines above still need mTarget.
    DropTarget();
}

// Only one foe is remembered at a time, so giving up a second one opens the first again. An
// expired entry stays in place but no longer matches.
bool CActorAIDecision::IsTargetGivenUp(uint32_t entity) const
{
    return entity && entity == mChaseFailures.m_uGivenUp && mTimeNow < mChaseFailures.m_fGivenUpUntil;
}

// Deals with a failed path in stages: another try for cover, a ranged attack from the spot, then
// state 1 with a short wait, and for trail followers the way back to the lead. It returns 1 if bit
// 7 of mFlagsC was set on entry or a trail point was found, and 0 otherwise.
int32_t CActorAIDecision::OnPathFailed()
{
    if (!mActor) return 0;
    if (mFlagsC & (1u << 7)) return 1;
    if (mCoverPoint != -1)
    {
        // A point without its waypoint (an object cover) is not headed for.
        CEntity* cover = GetCoverWaypoint(mCoverPoint);
        // Within 40 of the waypoint the cover counts as reached and no new try is made.
        if (cover && DistanceSq(cover->GetOrigin(), mActor->GetOrigin()) > 40.0f * 40.0f)
        {
            // Counted from 0, the first three failures ask for the same move again and the fourth
            // forgets the cover.
            if (++mBrainParam >= 4)
            {
                mBrainParam = 0;
                SetState(1);
                mWaitUntil = mActor->GetAiThinkTime();
                mCoverPoint = -1;
                mCoverState = 0;
                mFlagsC = uint8_t(mFlagsC & ~(1u << 7));
            }
            else
            {
                WaitFor(0.3f);
                MoveToPoint(cover->GetOrigin());
            }
        }
    }
    mFlagsC = uint8_t(mFlagsC & ~(1u << 7));
    mCoverState = 0;
    CActor* target = GetActor(mTarget);
    const SCharacterRecord* record = GetRecord();
    const bool teleports = record && (record->m_uFlagsA & kFlagA_TeleportPathFail);
    // A ranged brain within 250 of its target can do without the path: it drops the move and goes
    // to state 5 where it stands. Brains that teleport on a failed path are left out.
    if (target && (mState == 4 || mState == 1) && mAttackHandler && mAttackHandler->IsRanged() == 1 && !teleports &&
        DistanceSq(target->GetOrigin(), mActor->GetOrigin()) < 250.0f * 250.0f)
    {
        mActor->ClearMoveRequest();
        // Records the target's present place as a sighting that holds for 3 seconds.
        mLastTargetSeen.m_uFlag = 1;
        mLastTargetSeen.m_fExpiry = mTimeNow + 3.0f;
        mLastTargetSeen.m_vPosition = target->GetOrigin();
        SetState(5);
        mCurrentThought.m_uTarget = 0;
        return 0;
    }
    // Saved before SetState(1) overwrites it; the failure count and the trail branch both ask in
    // which state the path failed.
    const uint32_t noted = mState;
    NoteChaseFailure(noted);
    SetState(1);
    if (IsPlayerControlled(mActor) && mActor->GetAiThinkTime() > mTimeNow) mActor->SetAiThinkTime(0.0f);
    if (mActor->GetPlayerIndex() >= 0)
    {
        // An actor of a player's slot thinks again almost at once, while the others wait for their
        // planned think time.
        mWaitUntil = mTimeNow + 0.01f;
        mActor->SetAiThinkTime(mWaitUntil);
    }
    else
        mWaitUntil = mActor->GetAiThinkTime();
    // target was read before NoteChaseFailure, so this still judges the foe of the failed path
    // even if that call has just dropped it.
    const bool playerTarget = (teleports || (mFlagsH & 1u)) && target && target->GetPlayerIndex() >= 0;
    // A trail follower may re-join its leader along the hero trail.
    if (mActor->TestAiBit(CActor::kAiTrailFollow))
    {
        // Without a player's slot an actor re-joins the trail in two cases only: on team 28 with
        // mode bit 1 set, or with a player's actor as target while it teleports or has bit 0 of
        // mFlagsH.
        if (mActor->GetPlayerIndex() < 0 &&
            !((mActor->GetTeam() == 28 && (mModeFlags & (1u << 1))) || playerTarget))
            return 0;
        if (mBrainParam < 3) ++mBrainParam;
        CActor* lead = GetPlayerHero(mActor->GetPlayerIndex() >= 0 ? mActor->GetPlayerIndex() : 0);
        SVec3 point;
        STrailQuery query;
        query.m_bMoveThere = true;
        // Keeps the index within the trails 0 to 3: -1 becomes 0 and 7 becomes 3.
        const int32_t index = mTrailIndex < 0 ? 0 : (mTrailIndex > 3 ? 3 : mTrailIndex);
        // The trail is taken only while the actor is off the screen and there is a lead to head
        // for.
        if (!IsOnScreen(true) && lead)
        {
            mTrailTime = mTimeNow + 8.0f;
            if (FindTrailPoint(GetAiSystem().GetTrail(index), point, mActor, lead->GetOrigin(), query))
            {
                mWaitUntil = mTimeNow + 0.1f;
                return 1;
            }
        }
        if (noted == 8) mFlagsE |= 1u << 2;
        return 0;
    }
    if (mActor->GetPlayerIndex() < 0 || !IsOnScreen(false)) return 0;
    if (noted == 8) mFlagsE |= 1u << 2;
    return 0;
}

// First ends a hold that has lost its ground, then answers. True needs entity following switched
// on and no hold on this brain; if the other actor has a brain, that brain must also have bit 4 of
// mFlagsI set.
bool CActorAIDecision::CheckHold(uint32_t entity)
{
    if (mFlagsI & (1u << 1))
    {
        bool release = GetThreatLevel() > 2.0f;
        CActor* heroes[4] = {};
        const int32_t count = SlotHeroes(heroes);
        // One living player-controlled hero beyond mHoldDistance is enough to end the hold, even
        // if others are near.
        for (int32_t i = 0; i < count && !release && mActor; ++i)
            if (heroes[i] != mActor && heroes[i]->IsAlive() && IsPlayerControlled(heroes[i]) &&
                DistanceSq(heroes[i]->GetOrigin(), mActor->GetOrigin()) > mHoldDistance * mHoldDistance)
                release = true;
        if (release) SetHold(false, 0.0f);
    }
    CActor* other = GetActor(entity);
    const CActorAIDecision* brain = other ? GetActorAIDecision(other->GetBrain()) : nullptr;
    if (!GetAiSystem().GetEntityFollow() || (brain && !(brain->mFlagsI & (1u << 4)))) return false;
    // The bit is read anew here, so a hold released above no longer counts.
    return !(mFlagsI & (1u << 1));
}

// Turns a found target into an engagement: movement stops, the brain registers with its target,
// and the first thought is timed. The delay depends on the team, with heroDelay for team 29 and
// otherDelay for the rest.
bool CActorAIDecision::AcquireTarget(uint32_t team, float heroDelay, float otherDelay)
{
    uint32_t found = 0;
    if (!FindAttackTarget(team, found)) return false;
    CActor* lead = GetPlayerHero(mActor->GetPlayerIndex() >= 0 ? mActor->GetPlayerIndex() : 0);
    // Asked before the path is stopped, so a target the idle handler ignores leaves the current
    // movement alone.
    if (mIdleHandler && mIdleHandler->ShouldIgnoreTarget(team, found, lead)) return false;
    mActor->ClearMoveRequest();
    GetActorBrainQueries().StopPath(mActor);
    CActor* other = GetActor(found);
    CActorAIDecision* brain = other ? GetActorAIDecision(other->GetBrain()) : nullptr;
    if (!brain || !brain->IsOnScreen(false)) return false;
    brain->RegisterAttacker(mActor->GetHandle());
    mCurrentThought.m_uTarget = found;
    mTarget = found;
    // The wait ends 0.1 after the thought falls due. At time 10 with a delay of 0.5, the thought
    // is due at 10.5 and the wait lasts until 10.6.
    mCurrentThought.m_fDueTime = mTimeNow + (team == 29 ? heroDelay : otherDelay);
    mWaitUntil = mCurrentThought.m_fDueTime + 0.1f;
    SetState(1);
    return true;
}

// The starter takes place 0 with a type 1 approach, and up to three mates take places 1 to 3 with
// type 2. If no mate can join, the result is false and the starter keeps its state.
bool CActorAIDecision::TryStartTeamCombo()
{
    CActor* target = GetActor(mTarget);
    // IsPlayerControlled also turns away a null target, so it has to stand before the call on
    // target.
    if (!mActor || !(mFlagsI & 1u) || mTimeNow < mComboReadyTime || !IsPlayerControlled(target) ||
        target->TestAiBit(CActor::kAiNoTeamCombo))
        return false;
    int32_t own = -1;
    if (!FindComboApproach(target, 1, own)) return false;
    CAi::STeamCombo& combo = GetAiSystem().GetTeamCombo();
    // All brains share this record, so its former content is gone from here on, even if no combo
    // comes about below.
    combo = {};
    CStaticQuery* query = CreateQueryOfType(&CActor::s_factory, mActor->GetHandle());
    if (!query) return false;
    // Only the starter's own team survives these removals: for team 30 the bits 28, 29 and 31 go.
    for (int32_t bit = 28; bit <= 31; ++bit)
        if (bit != mActor->GetTeam()) query->CombineTypeBits(kQueryRemove, bit);
    query->CombineTypeBits(kQueryRemove, 1);
    query->FilterSphere(target->GetOrigin(), 350.0f, 0, false);
    int32_t joined = 0;
    if (CStaticOrder* order = CreateOrder(*query, CSortByOriginDistance(mActor->GetOrigin(), 7)))
    {
        for (int32_t i = 0; i < order->GetCount() && joined < 3; ++i)
        {
            CActor* member = AsActor(order->GetEntity(i));
            CActorAIDecision* brain = member ? GetActorAIDecision(member->GetBrain()) : nullptr;
            int32_t slot = -1;
            if (!brain || brain->mTimeNow < brain->mComboReadyTime || !brain->FindComboApproach(target, 2, slot))
                continue;
            brain->SetState(30);
            // Counted before the places are written, which keeps index 0 free for the starter.
            ++joined;
            combo.m_auMember[joined] = member->GetHandle();
            combo.m_aiSlot[joined] = slot;
            combo.m_auState[joined] = 2;
        }
        ReleaseOrder(order);
    }
    ReleaseQuery(query);
    if (joined == 0) return false;
    combo.m_auMember[0] = mActor->GetHandle();
    combo.m_aiSlot[0] = own;
    combo.m_auState[0] = 1;
    combo.m_uCount = uint32_t(joined + 1);
    SetState(30);
    combo.m_uTarget = mTarget;
    // The pause of 8 seconds falls on the starter alone; the mates keep their own ready times.
    mComboReadyTime = mTimeNow + 8.0f;
    return true;
}

// Only the brain in place 0 can restart the combo. Members whose state has reached 4 are left as
// they are. The limit of 4 keeps the loop inside the arrays whatever m_uCount holds.
void CActorAIDecision::RestartTeamCombo()
{
    CAi::STeamCombo& combo = GetAiSystem().GetTeamCombo();
    if (!mActor || combo.m_auMember[0] != mActor->GetHandle()) return;
    for (uint32_t i = 0; i < combo.m_uCount && i < 4; ++i)
        if (combo.m_auState[i] < 4) combo.m_auState[i] = 1;
}

// Follows two links, from this brain to its target and on to the target's own target. True needs a
// player-controlled target of another team that is after an AI-driven actor, which may be this
// very one.
bool CActorAIDecision::IsTargetFightingAI() const
{
    CActor* target = GetActor(mTarget);
    if (!mActor || !IsPlayerControlled(target) || target->GetTeam() == mActor->GetTeam()) return false;
    const CActorAIDecision* brain = GetActorAIDecision(target->GetBrain());
    CActor* theirs = brain ? GetActor(brain->mTarget) : nullptr;
    return theirs && !IsPlayerControlled(theirs);
}

// 0 means either that nobody attacks the lead or that the question does not apply to this actor.
uint32_t CActorAIDecision::CountLeaderAttackers() const
{
    if (!mActor || mActor->GetPlayerIndex() < 0 || IdleTeam() != 29) return 0;
    CActor* lead = GetPlayerHero(mActor->GetPlayerIndex());
    const CActorAIDecision* brain = lead ? GetActorAIDecision(lead->GetBrain()) : nullptr;
    // A player has one actor in the player actor table, so the lead's brain holds them all.
    return brain ? uint32_t(brain->CountLiveAttackers()) : 0u;
}

// Looks within 500 of the lead or of the actor itself. Near the lead, a foe already attacking the
// lead wins at once; otherwise the one with the fewest other attackers does. Without nearLead the
// first acceptable foe, which is the nearest, is taken whatever its count.
uint32_t CActorAIDecision::PickLeastEngagedEnemy(bool nearLead)
{
    if (!mActor) return 0;
    CActor* lead = GetPlayerHero(GetPlayerIndex());
    const CActor* centreActor = nearLead && lead ? lead : mActor;
    CStaticQuery* query = CreateQueryOfType(&CActor::s_factory, mActor->GetHandle());
    if (!query) return 0;
    const uint32_t own = IdleTeam();
    query->CombineTypeBits(kQueryRemove, int32_t(own));
    query->CombineTypeBits(kQueryRemove, 1);
    query->CombineTypeBits(kQueryRemove, 28);
    query->FilterSphere(centreActor->GetOrigin(), 500.0f, 0, false);
    CActor* choice = nullptr;
    if (CStaticOrder* order = CreateOrder(*query, CSortByOriginDistance(centreActor->GetOrigin(), 7)))
    {
        const CActorAIDecision* leadBrain = nearLead && lead ? GetActorAIDecision(lead->GetBrain()) : nullptr;
        int32_t best = 0;
        for (int32_t i = 0; i < order->GetCount(); ++i)
        {
            CActor* candidate = AsActor(order->GetEntity(i));
            if (!candidate || candidate->IsDead()) continue;
            if (leadBrain)
            {
                // The lead's own target is left to the lead.
                if (candidate->GetHandle() == leadBrain->mTarget) continue;
                // Overrides a choice made earlier in the walk, even a nearer one.
                if (leadBrain->IsAttacker(candidate->GetHandle()))
                {
                    choice = candidate;
                    break;
                }
            }
            const CActorAIDecision* brain = GetActorAIDecision(candidate->GetBrain());
            if (!brain || candidate->GetTeam() == mActor->GetTeam() || (brain->mFlagsC & (1u << 6))) continue;
            const int32_t k = brain->CountOtherAttackers(mActor->GetHandle());
            // best means nothing until there is a choice, hence the first half of the test. On a
            // tie the nearer foe stays.
            if (!choice || k < best)
            {
                choice = candidate;
                best = k;
            }
            if (!nearLead) break;
        }
        ReleaseOrder(order);
    }
    ReleaseQuery(query);
    if (!choice) return 0;
    if (EffectiveTeam(mActor) == 30 || EffectiveTeam(mActor) == 31)
        GetAiSystem().TeamForEach(mTeam, choice->GetHandle(), mActor->GetHandle());
    ResetNodeRequest();
    // Unlike FindAttackTarget, this sets the target itself and marks it as forced for 30 seconds.
    // NoteChaseFailure can lift the mark earlier when the path keeps failing.
    mForcedTarget = mTarget = choice->GetHandle();
    mForcedTargetUntil = mTimeNow + 30.0f;
    return choice->GetHandle();
}
