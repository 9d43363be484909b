// Boss 8's tactic: a giant that stuns fliers with its eye beams, blasts the props its
// pattern names, grabs, leaps and pounds while its fight is off, and spins on the hero
// while it is on.
#include <cstdio>

#include "actors/Actor.h"
#include "actors/ActorBrainQueries.h"
#include "actors/ActorControl.h"
#include "ai/Ai.h"
#include "ai/states/BossRecord.h"
#include "ai/states/BossTactics.h"
#include "ai/states/BossTacticSupport.h"
#include "combat/nodes/CombatNode.h"
#include "core/Random.h"
#include "entities/ActionEntity.h"
#include "powerups/PowerupSystem.h"

using namespace bosstactic;

namespace
{
// The effect the boss's grab plays at its hand (roster data).
const char kGrabEffect[] = "char/umbrath/grab";

// W0 grab step, W1 stage (2 end, 3 after a pound, 4 ally, 5 pound), W2 bytes (1 grab
// allowed, 2 hold, 3 leap allowed), W3 byte 0 fight, W4 eye-beam effect, W5 next grab,
// W6 next leap, W7 next spin power, W9 shot 1..5.
enum : int32_t
{
    kGrab = 0,
    kStage = 1,
    kBytes = 2,
    kFight = 3,
    kBeamFx = 4,
    kNextGrab = 5,
    kNextLeap = 6,
    kNextSpin = 7,
    kShot = 9,
};

void Stun(CActor* hero)
{
    if (IPowerupSystem* powerups = GetPowerupSystem()) powerups->AddPowerupByName(hero, "shared_stunned");
}

bool ListsChains(const CActorAIDecision* brain)
{
    // True when the current node can chain into at least one of actions 1 to 8; Shoot uses it to
    // hold its press until the boss can act.
    for (int32_t action = 1; action <= 8; ++action)
        if (brain->HasChainedNode(action)) return true;
    return false;
}

void EyeBeams(CActorAIDecision* brain)
{
    CActor* boss = brain->mActor;
    for (int32_t slot = 0; slot < 4; ++slot)
    {
        CActor* hero = GetPlayerHero(slot);
        // Only heroes off the ground are hit, with no test of distance or cooldown.
        if (!hero || !(hero->IsFlying() || GetActorBrainQueries().IsAirborne(hero))) continue;
        // The beams start at the boss's eye bones 26 and 27 (its origin without them).
        for (int32_t eye = 0; eye < 2; ++eye)
        {
            SVec3 from = boss->GetOrigin();
            boss->GetBonePosition(26 + eye, from, false, false);
            brain->PlayBeamPoints(from, hero->GetOrigin(), gBossWords[kBeamFx]);
        }
        Stun(hero);
        EnterNamedNode(hero, "idle");
        // One hero per think, in slot order: while slot 0 stays in the air, the later slots aren't
        // reached.
        return;
    }
}

void Shoot(CActorAIDecision* brain, SActorControl* control, uint32_t shot)
{
    CActor* boss = brain->mActor;
    char name[32];
    // Shot 3 looks for "blastme03" and later plays "warn3".
    std::snprintf(name, sizeof(name), "blastme0%u", shot);
    CEntity* prop = FindProp(name);
    if (!prop)
    {
        // A missing prop is what ends a shot here. The press below leaves kShot set, so the same
        // shot repeats while its prop can still be found.
        gBossWords[kShot] = 0;
        return;
    }
    // kShot is kept, so the shot waits for a later think.
    if (!ListsChains(brain)) return;
    PressPower(control, shot == 4 ? kActMove : kActAttack);
    TargetHero(brain, prop);
    brain->WaitFor(2.0f);
    // Lasts 4 seconds against the brain's wait of 2, so the hold outlives the wait.
    GetActorBrainQueries().SetAttackHoldUntil(boss, brain->mTimeNow + 4.0f);
    std::snprintf(name, sizeof(name), "warn%u", shot);
    if (CActionEntity* warning = FindEnabledAction(name)) warning->Act(boss, false, boss);
}

void FightOff(CActorAIDecision* brain, SActorControl* control, float now)
{
    CActor* boss = brain->mActor;
    const uint32_t stage = gBossWords[kStage];
    // The order of these tests is the priority: stage 4 stops everything, a shot comes next, and
    // the hold byte blocks the pound, grab and leap but not the shots.
    if (stage == 4) return;
    if (gBossWords[kShot] >= 1 && gBossWords[kShot] <= 5)
    {
        Shoot(brain, control, gBossWords[kShot]);
        return;
    }
    if (GetBossByte(kBytes, 2) != 0) return;
    if (stage == 5)
    {
        // The stage stays 5 until the chain is there, so the pound is delayed and not lost. Stage
        // 3 then keeps new grabs and leaps from starting, as both need stage 0.
        if (!brain->HasChainedNode(7)) return;
        gBossWords[kStage] = 3;
        PressPower(control, kActGuard);
        brain->WaitFor(1.0f);
        return;
    }
    CActor* hero = brain->FindNearestHero(nullptr, kAnyDistance);
    if (!hero) return;
    brain->FaceEntity(hero->GetHandle());
    const float anim = GetActorBrainQueries().GetAnimTime(boss);
    // Step 1 comes one think after the range test that set it. The nearest hero is looked up again
    // and the distance isn't, so the stun lands even if the hero has since left the ring.
    if (gBossWords[kGrab] == 1)
    {
        // The grab effect at the boss's bone 6 (the origin without a skeleton).
        SVec3 at = boss->GetOrigin();
        boss->GetBonePosition(6, at, false, false);
        if (const uint32_t effect = EffectIdOf(kGrabEffect))
            boss->PlayEffect(effect, 0, nullptr, &at, nullptr, 0, nullptr, nullptr, -1, nullptr, 0.0f, 1.0f);
        Stun(hero);
        gBossWords[kGrab] = 3;
        return;
    }
    if (gBossWords[kGrab] == 3)
    {
        // Waits for the animation to be nearly over, unless the boss is already idle: 0.5 in
        // another node waits, 0.5 in "idle" goes on.
        if (anim < 0.99f && !IsInNamedNode(boss, "idle")) return;
        if (!brain->HasChainedNode(6)) return;
        PressPower(control, kActSmash);
        brain->WaitFor(1.0f);
        // Reset only after the smash is pressed; until then each think comes back to step 3. The
        // 15 seconds to the next grab also count from here.
        gBossWords[kGrab] = 0;
        SetBossFloat(kNextGrab, now + 15.0f);
        return;
    }
    if (stage == 0)
    {
        // A grab starts only in a narrow ring, with the hero 400 to 450 away and the boss already
        // facing it. At 390 or 460 the leap is considered instead.
        const float d = FlatDistance(boss->GetOrigin(), hero->GetOrigin());
        if (GetBossByte(kBytes, 1) != 0 && now > GetBossFloat(kNextGrab) &&
            brain->TurnCheck(boss, hero, false, kTurnCosine) == 0 && d >= 400.0f && d <= 450.0f)
        {
            gBossWords[kGrab] = 1;
            return;
        }
        if (GetBossByte(kBytes, 3) != 0 && now > GetBossFloat(kNextLeap))
        {
            CActor* nearest = nullptr;
            // Starts at the leap's reach and shrinks to the nearest hero so far. With heroes at 5,
            // 300 and 200, the first is too close, the second sets 300 and the third wins with
            // 200. On a tie the later slot wins.
            float best = 380.0f;
            for (int32_t slot = 0; slot < 4; ++slot)
            {
                CActor* h = GetPlayerHero(slot);
                if (!h || h->IsDead()) continue;
                const float dh = FlatDistance(boss->GetOrigin(), h->GetOrigin());
                if (dh >= 10.0f && dh <= best)
                {
                    best = dh;
                    nearest = h;
                }
            }
            // The leap time moves on only when the leap is pressed, so a missing target or chain
            // costs no cooldown.
            if (nearest && brain->HasChainedNode(7))
            {
                PressPower(control, kActMove);
                TargetHero(brain, nearest);
                brain->WaitFor(1.0f);
                SetBossFloat(kNextLeap, now + 5.0f);
            }
        }
    }
    else if (stage == 2)
        gBossWords[kStage] = 3;
    else if (stage == 3)
        brain->WaitFor(1.0f);
}

void FightOn(CActorAIDecision* brain, SActorControl* control, float now)
{
    CActor* boss = brain->mActor;
    // In this stage the boss does nothing of its own; the ally is put back on the "motion" prop in
    // every think.
    if (gBossWords[kStage] == 2)
    {
        CActor* ally = FindActorNamed("tavrin1");
        CEntity* motion = FindProp("motion");
        if (ally && motion) ally->TeleportTo(motion->GetOrigin(), motion->GetAngles());
        return;
    }
    CActor* hero = brain->FindNearestHero(nullptr, kAnyDistance);
    if (!hero) return;
    const int32_t turn = brain->TurnCheck(boss, hero, false, kTurnCosine);
    // The boss turns first and attacks only once it faces the hero. The spin nodes need a turn of
    // -1 or 1, a node that accepts chain 6 and no locked move; otherwise it just faces the hero.
    if (turn != 0)
    {
        const CCombatNode* current = boss->GetCurrentNode();
        if ((turn == -1 || turn == 1) && current && current->AcceptsChain(6, boss) &&
            !GetActorBrainQueries().IsInLockedMove(boss))
            EnterNamedNode(boss, turn == -1 ? "spinleft" : "spinright");
        brain->FaceEntity(hero->GetHandle());
        return;
    }
    if (now > GetBossFloat(kNextSpin) && brain->HasChainedNode(5))
    {
        SetBossFloat(kNextSpin, now + 8.0f);
        // The product is cut to a whole number and only 1 means smash: a draw of 0.5 gives 1.5, so
        // 1 and the smash, while 0.2 gives 0.6, so 0 and the guard.
        const int32_t pick = int32_t(RandomFloat(true) * 3.0f);
        PressPower(control, pick == 1 ? kActSmash : kActGuard);
    }
}
} // namespace

void EnterUmbrathTactic(CActorAIDecision* brain)
{
    gBossWords[kGrab] = 0;
    // Also clears the hold byte, and must come before the bytes set below, which share the word.
    gBossWords[kBytes] = 0;
    SetBossByte(kBytes, 0, 1);
    SetBossByte(kBytes, 1, 1);
    SetBossByte(kBytes, 3, 1);
    SetBossByte(kFight, 0, 0);
    gBossWords[kBeamFx] = EffectIdOf("char/umbrath/eye_beam");
    // Zero bits read as the time 0.0, so grab, leap and spin are off cooldown as soon as the clock
    // is above 0.
    gBossWords[kNextGrab] = gBossWords[kNextLeap] = gBossWords[kShot] = gBossWords[kNextSpin] = 0;
    SetBossFloat(8, brain->mTimeNow);
}

bool RunUmbrathTactic(CActorAIDecision* brain, SActorControl* control)
{
    CActor* boss = brain ? brain->mActor : nullptr;
    if (!boss || !control) return false;
    const float now = brain->mTimeNow;
    if (CActionEntity* snap = FindEnabledAction("umbrath_snap")) snap->SetOrigin(boss->GetOrigin());
    // Runs before the fight byte is read, so fliers are stunned in both modes, even while stage 4
    // or the hold byte keeps the boss from acting.
    EyeBeams(brain);
    // Read anew in each think, so a change of the byte switches the routine at the next think
    // while stage, grab step and timers carry over.
    if (GetBossByte(kFight, 0) == 0)
        FightOff(brain, control, now);
    else
        FightOn(brain, control, now);
    return true;
}
