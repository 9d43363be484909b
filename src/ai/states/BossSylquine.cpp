// Boss 4's tactic: the boss fights beside its partner and, each time the partner's health
// falls another tenth, heals it through a beam (at most ten times); a finishing hit on the
// boss ends a heal at once.
#include <cmath>

#include "actors/Actor.h"
#include "actors/ActorControl.h"
#include "ai/Ai.h"
#include "ai/states/BossRecord.h"
#include "ai/states/BossTactics.h"
#include "ai/states/BossTacticSupport.h"
#include "entities/ActionEntity.h"
#include "powerups/PowerupSystem.h"

using namespace bosstactic;

namespace
{
// W2 heal charges, W3 bytes (0 healing, 1 finisher hit, 2 heal cut pending, 3 kiss cut
// pending), W5 last heal tick, W6 heal beam effect, W7 next attack time.
enum : int32_t
{
    // Doubles as the heal threshold: a heal is due while the partner's health step `k` is below
    // the charges left, so spending a charge also lowers the health at which the next heal starts.
    kCharges = 2,
    kBytes = 3,
    kHealTick = 5,
    kBeamFx = 6,
    kNextAttack = 7,
};
enum : int32_t
{
    kHealing = 0,
    kFinisherHit = 1,
    kHealCut = 2,
    kKissCut = 3,
};
constexpr const char* kPartner = "Marrock";

CActor* LivingPartner(CActor* partner)
{
    // A dead partner counts as a missing one, so neither the joint attack nor the heal ticks run
    // on it.
    return partner && partner->IsAlive() ? partner : nullptr;
}

void SetBrainOn(CActor* actor, bool on)
{
    if (actor) GetAiSystem().SetBrainActive(actor->GetBrain(), on);
}

void AddNamedPowerup(CActor* actor, const char* name)
{
    if (IPowerupSystem* powerups = GetPowerupSystem()) powerups->AddPowerupByName(actor, name);
}

void RemoveNamedPowerups(CActor* actor, const char* name)
{
    if (IPowerupSystem* powerups = GetPowerupSystem()) powerups->RemovePowerupsByDef(actor, name);
}

void SetFirstPower(CActor* actor, const char* name)
{
    SetPowerNameOf(actor, 0, name);
}

// Ends the heal: the partner vulnerable and free again, both back to idle.
void EndHeal(CActorAIDecision* brain, CActor* partner)
{
    CActor* boss = brain->mActor;
    if (boss) boss->SetAiBit(CActor::kAiFinisherGuard, false);
    // Once this is clear the next think skips the heal branch, and the boss may attack again when
    // kNextAttack has passed.
    SetBossByte(kBytes, kHealing, 0);
    if (partner)
    {
        partner->SetInvulnerable(0.0f);
        EnterNamedNode(partner, "idle");
        SetBrainOn(partner, true);
    }
    // Together with the "shared_nofinisher" added below, this reverses the powerup swap made when
    // the heal began.
    RemoveNamedPowerups(boss, "ldr_need_popup");
    EnterNamedNode(boss, "idle");
    AddNamedPowerup(boss, "shared_nofinisher");
}
} // namespace

void EnterSylquineTactic(CActorAIDecision* brain)
{
    gBossWords[0] = gBossWords[1] = gBossWords[4] = gBossWords[kHealTick] = 0;
    // Drops a leftover heal or finisher hit. The cut flags share this word, so they must be set
    // after it is zeroed or neither cut would play.
    gBossWords[kBytes] = 0;
    SetBossByte(kBytes, kHealCut, 1);
    SetBossByte(kBytes, kKissCut, 1);
    gBossWords[kCharges] = 10;
    SetBossFloat(kNextAttack, brain->mTimeNow + 5.0f);
    gBossWords[kBeamFx] = EffectIdOf("char/sylquine/heal_beam");
    if (CActor* partner = FindActorNamed(kPartner)) SetFirstPower(partner, "");
}

bool RunSylquineTactic(CActorAIDecision* brain, SActorControl* control)
{
    CActor* boss = brain ? brain->mActor : nullptr;
    if (!boss || !control) return false;
    const float now = brain->mTimeNow;
    CActor* partner = FindActorNamed(kPartner);
    // Tested before mFlagsD and every other branch, so a finisher hit ends the heal even in a
    // think that would otherwise return early. The byte is cleared here so that one hit is handled
    // once.
    if (GetBossByte(kBytes, kFinisherHit) != 0)
    {
        SetBossByte(kBytes, kHealing, 0);
        SetBossByte(kBytes, kFinisherHit, 0);
        boss->SetAiBit(CActor::kAiFinisherGuard, false);
        AddNamedPowerup(boss, "shared_nofinisher");
        SetBrainOn(partner, true);
        EnterNamedNode(boss, "idle");
        if (partner) EnterNamedNode(partner, "idle");
        brain->WaitFor(1.0f);
        return true;
    }
    brain->mSpeedScale = 1.0f;
    // With this bit set the think ends here: no power names change, no attack starts and a running
    // heal gets no tick.
    if (brain->mFlagsD & 1u) return true;
    CActor* living = LivingPartner(partner);
    int32_t k = 0;
    if (partner)
    {
        const float maximum = partner->GetMaxHealth();
        // Health step from 1 to 11: full health gives 11, 95% gives 1 + 9 = 10 and 89% gives 1 + 8
        // = 9. With 10 charges left only the last is below them, so the first heal comes under 90%
        // and the next, with 9 left, under 80%.
        k = 1 + int32_t(maximum > 0.0f ? 10.0f * partner->GetHealth() / maximum : 0.0f);
        const bool early = !(now > GetBossFloat(kNextAttack));
        // Until the attack time the partner has every power but the first; after it, only the
        // first. Its brain is refreshed below because the names were just rewritten.
        const char* const before[4] = {"", "power2", "power3", "power4"};
        const char* const after[4] = {"power1", "", "", ""};
        SetPowerNames(partner, early ? before : after);
        if (CActorAIDecision* partnerBrain = GetActorAIDecision(partner->GetBrain()))
            partnerBrain->RefreshPowerInfo();
    }
    const bool healing = GetBossByte(kBytes, kHealing) != 0;
    CActor* hero = brain->FindNearestHero(nullptr, kAnyDistance);
    // The attack window: it needs a living partner and no running heal, and it returns in every
    // case, so a heal can't start in the same think.
    if (now > GetBossFloat(kNextAttack) && living && !healing)
    {
        SetFirstPower(boss, "");
        if (!hero) return true;
        // A heal is due, so the attack is put off by 10 seconds. That closes this window, and the
        // next think can reach the heal start at the bottom.
        if (uint32_t(k) < gBossWords[kCharges])
        {
            SetBossFloat(kNextAttack, now + 10.0f);
            StopActor(brain);
            return true;
        }
        TargetHero(brain, hero);
        // The partner's actor and its brain both get the hero, as TargetHero does for the boss, so
        // the pair attack the same one.
        living->SetTarget(hero->GetHandle());
        if (CActorAIDecision* partnerBrain = GetActorAIDecision(living->GetBrain()))
            partnerBrain->mTarget = hero->GetHandle();
        brain->MoveActorToEntity(hero->GetHandle());
        if (FlatDistance(boss->GetOrigin(), hero->GetOrigin()) < 70.0f)
        {
            brain->FaceEntity(hero->GetHandle());
            // Without this chain nothing is pressed and kNextAttack stays in the past, so the
            // smash is tried again after the wait.
            if (brain->HasChainedNode(6))
            {
                PressPower(control, kActSmash);
                SetBossFloat(kNextAttack, now + 10.0f);
                if (GetBossByte(kBytes, kKissCut) != 0)
                {
                    if (CActionEntity* cut = AsActionEntity(FindProp("KissCut"))) cut->Act(hero, false, hero);
                    SetBossByte(kBytes, kKissCut, 0);
                }
            }
            brain->WaitFor(1.0f);
        }
        return true;
    }
    SetFirstPower(boss, "power_attack");
    if (healing && living)
    {
        brain->PlayBeam(boss->GetHandle(), living->GetHandle(), gBossWords[kBeamFx]);
        if (hero) FireNodeTag(boss, "power_smash", 71, hero);
        // Compared with "not below", so the heal also ends when health is exactly at the maximum,
        // which is where the capped tick leaves it.
        if (!(living->GetHealth() < living->GetMaxHealth()))
            EndHeal(brain, living);
        else if (now - GetBossFloat(kHealTick) >= 0.2f)
        {
            // At most 5 health per 0.2 seconds, about 25 a second. A late think still adds only 5,
            // and the cap turns 998 of 1000 into 1000, not 1003.
            living->SetHealth(std::fmin(living->GetHealth() + 5.0f, living->GetMaxHealth()));
            SetBossFloat(kHealTick, now);
            living->SetInvulnerable(1.0f);
        }
        return true;
    }
    // The charge test also protects the unsigned counter, which would wrap if it were lowered from
    // 0. Without chain 7 nothing is spent and the next think tries again.
    if (uint32_t(k) < gBossWords[kCharges] && gBossWords[kCharges] > 0 && brain->HasChainedNode(7))
    {
        brain->WaitFor(0.1f);
        PressPower(control, kActGuard);
        if (GetBossByte(kBytes, kHealCut) != 0)
        {
            if (CActionEntity* cut = AsActionEntity(FindProp("HealCut"))) cut->Act(boss, false, boss);
            // Cleared even when the prop isn't found, so the cut is tried once per entry into the
            // state.
            SetBossByte(kBytes, kHealCut, 0);
        }
        gBossWords[kCharges] -= 1;
        SetBossByte(kBytes, kHealing, 1);
        if (partner) EnterNamedNode(partner, "power_healing");
        // Counted from the start of the heal, so a heal shorter than 10 seconds is followed by the
        // rest of that time before the next attack.
        SetBossFloat(kNextAttack, now + 10.0f);
        SetBossFloat(kHealTick, now);
        RemoveNamedPowerups(boss, "shared_nofinisher");
        AddNamedPowerup(boss, "ldr_need_popup");
        if (partner)
        {
            partner->SetInvulnerable(1.0f);
            // The partner's own brain would otherwise go on acting during "power_healing"; EndHeal
            // and the finisher branch switch it back on.
            SetBrainOn(partner, false);
        }
        boss->SetAiBit(CActor::kAiFinisherGuard, true);
    }
    return true;
}
