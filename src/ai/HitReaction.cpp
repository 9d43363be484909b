// The hit reaction: a player's hero raises the alert and calls its team when low; an AI
// brain decides whether to turn on its attacker, keep walking to cover or ignore the hit;
// two boss fights count the hits they are fed. Also the obstruction notice and the
// attack-target order.
#include <cmath>
#include <cstring>
#include <strings.h>

#include "actors/Actor.h"
#include "actors/ActorBrainQueries.h"
#include "actors/ActorTeam.h"
#include "ai/AITeam.h"
#include "ai/Ai.h"
#include "ai/handlers/AttackHandlerSupport.h"
#include "ai/states/BossRecord.h"
#include "characters/weapons/Weapons.h"
#include "combat/AttackInfo.h"
#include "core/Random.h"
#include "entities/World.h"
#include "game/session/Game.h"

void CAi::OnBrainHit(AIBrainHandle brain, const void* attack)
{
    CActorAIDecision* b = FindBrain(brain);
    if (b && attack) b->OnHit(*static_cast<const SAttackInfo*>(attack));
}

void CAi::FeedBossHit(const SAttackInfo& hit)
{
    // Boss 5 counts its hits in word 3 (a float) while word 1 is 1, up to 20.
    if (gBossId == 5 && gBossWords[1] == 1)
    {
        float w3 = 0.0f;
        std::memcpy(&w3, &gBossWords[3], sizeof(w3));
        w3 = std::fmin(w3 + 0.5f, 20.0f);
        std::memcpy(&gBossWords[3], &w3, sizeof(w3));
    }
    // Boss 4 while it heals (byte 0 of word 3): its finisher node sets the finisher byte,
    // and the partner becomes vulnerable and active again.
    const char* node = handle_str<3>::FromValue(hit.hNodeName).c_str();
    if (gBossId == 4 && GetBossByte(3, 0) != 0 && node && strcasecmp(node, "popupattack2") == 0)
    {
        SetBossByte(3, 1, 1);
        IWorld* world = GetWorld();
        if (CActor* partner = AsActor(world ? world->FindEntityByName("Marrock") : nullptr))
        {
            partner->SetInvulnerable(0.0f);
            SetBrainActive(partner->GetBrain(), true);
        }
    }
}

void CActorAIDecision::TurnOnAttacker(uint32_t attacker)
{
    mFlagsC &= uint8_t(~1u);
    SetState(5);
    if (mAttackHandler) mAttackHandler->Reset();
    mTarget = attacker;
    ClearCurrentThought();
}

void CActorAIDecision::OnHit(const SAttackInfo& hit)
{
    if (!mActor || mTimeNow < mFleeUntil) return;
    CAi& ai = GetAiSystem();
    const uint32_t h = hit.hAttacker;
    CActor* x = GetActor(h);
    // 2. A player's hero.
    if (!mActor->IsAiControlled())
    {
        ai.RaiseAlertFlags(1u << 3);
        if (CActorAIDecision* xb = x ? GetActorAIDecision(x->GetBrain()) : nullptr)
            if (xb->mAttackHandler) xb->mAttackHandler->OnHitLanded(mActor);
        const float max = mActor->GetMaxHealth();
        if (max > 0.0f && mActor->GetHealth() / max < 0.25f)
            if (CAITeam* team = ai.GetTeam(mTeam)) ai.TeamCall(*team, mActor, true, false);
        return;
    }
    // 3.
    if (mFlagsH & (1u << 5)) ai.FeedBossHit(hit);
    // 4., 5.
    const int32_t own = mActor->GetTeam();
    if (own == 28) return;
    const float now = aihandler::Now();
    if (const CAITeam* team = ai.GetTeam(mTeam))
        if (now < team->mOrderUntil || now < team->mRegroupUntil) return;
    // 6. An invisible attacker is not turned on: the brain gives up its target in 5 s.
    if (x && x->TestState(CActor::kSInvisible))
    {
        mTargetGiveUpTime = mTimeNow + 5.0f;
        return;
    }
    // 7. A frightened brain runs from its attacker.
    if (mAIType == 4 && x)
    {
        SVec3 place;
        if (FleeFrom(x->GetOrigin(), place, 8, false))
        {
            mFleeUntil = now + mRunTime;
            return;
        }
    }
    // 8.
    if (x)
    {
        if (ai.GetHeroNoTarget() && own == 29 && (x->GetTeam() == 30 || x->GetTeam() == 31)) return;
        if (ai.GetEnemiesNoTarget() && (own == 30 || own == 31) && x->GetTeam() == 29) return;
    }
    const bool otherTeam = x && x->GetTeam() != own;
    // 9. Walking to a free cover position.
    if (mCoverPoint >= 0 && mCoverPoint == ai.GetCoverPointCount() && mState == 8)
    {
        const SVec3& at = mActor->GetOrigin();
        const float d = std::sqrt((at.x - mMoveGoal.x) * (at.x - mMoveGoal.x) + (at.y - mMoveGoal.y) * (at.y - mMoveGoal.y) +
                                  (at.z - mMoveGoal.z) * (at.z - mMoveGoal.z));
        const float r = RandomFloat(true);
        if (d < 110.0f || (d < 200.0f && r < 0.5f)) return;
        if (!otherTeam) return;
        TurnOnAttacker(h);
        if (mAttackHandler) mAttackHandler->LeaveCover();
        WaitFor(0.55f);
        mCoverRetryTime = now + 2.3f;
        return;
    }
    // 10. At once, or after the due attacker test.
    const bool idle = mState == 1 || mState == 6 || mState == 7 || mState == 8;
    const bool playerAttacker = x && !x->IsAiControlled();
    if ((mAllowFlags & 2u) && (playerAttacker || (idle && !GetEntityChecked(mTarget))))
    {
        if (otherTeam && h != mTarget) TurnOnAttacker(h);
        return;
    }
    // A player's hero, or an actor without a weapon, turns only on a player who hits a
    // brain of danger rating 50.
    if ((mActor->GetPlayerIndex() >= 0 || mActor->GetCurrentWeapon() < 0) &&
        !(mDangerRating == 50.0f && playerAttacker))
        return;
    // The attacker due to strike an enemy (the taunt queue) keeps it on that one.
    if (mActor->GetTeam() != 29 && GetCurrentTaunter() != 0) return;
    // A hit from the brain's own side (a team mate's splash) never turns it.
    if (otherTeam) TurnOnAttacker(h);
}

void CAi::NotifyBrain(uint32_t attacker, uint32_t victim, float)
{
    // Each of the two that is an actor with a brain hears of the other.
    const uint32_t pair[2][2] = {{attacker, victim}, {victim, attacker}};
    for (const auto& p : pair)
        if (CActor* actor = GetActor(p[0]))
            if (CActorAIDecision* b = FindBrain(actor->GetBrain())) b->OnAttackObstructed(p[1]);
}

void CActorAIDecision::OnAttackObstructed(uint32_t entity)
{
    if (!mActor || entity == mTarget || GetActor(entity)) return;
    // A gunner shoots past what is in the way.
    if (IsBulletWeapon(mActor->GetCurrentWeapon())) return;
    // An actor in gun mode goes Idle as a cover holder does.
    if (mCoverPoint == -1 && !mActor->IsGunMode())
    {
        const bool bossFight8 = (mFlagsH & (1u << 5)) && GetAiSystem().GetBossId() == 8;
        if (bossFight8 || mState == 4) return;
        mAggressionFlags &= uint8_t(~(1u << 1));
        mFlagsC &= uint8_t(~(1u << 7));
        ClearCurrentThought();
        SetState(2);
        mWaitUntil = mTimeNow + 0.3f * RandomFloat(true);
        return;
    }
    SetState(1);
}

bool CAi::SetBrainAttackTarget(AIBrainHandle brain, uint32_t entity, bool lock)
{
    CActorAIDecision* b = FindBrain(brain);
    return b ? b->SetAttackTarget(entity, lock) : false;
}

void CActorAIDecision::MoveActorToEntity(uint32_t entity)
{
    CEntity* target = entity ? GetEntityChecked(entity) : nullptr;
    if (!mActor || !target || !(mAllowFlags & 1u)) return;
    mActor->SetFollowEntity(entity);
    const float arrival = target->GetTeam() == mActor->GetTeam() ? 84.0f : 70.0f;
    GetActorBrainQueries().MoveTo(mActor, target->GetOrigin(), arrival);
}

bool CActorAIDecision::SetAttackTarget(uint32_t entity, bool lock)
{
    ClearCurrentThought();
    mFlagsC &= uint8_t(~1u);
    mTarget = entity;
    MoveActorToEntity(entity);
    CActor* target = GetActor(entity);
    if (!target || !mActor)
    {
        SetState(1);
        return false;
    }
    GetActorBrainQueries().SetGunMode(mActor, false);
    mAggressionFlags &= uint8_t(~(1u << 1));
    mCoverPoint = -1;
    SetState(2);
    if (lock) mAttackLockUntil = aihandler::Now() + 6.0f;
    MoveToPoint(target->GetOrigin());
    return true;
}
