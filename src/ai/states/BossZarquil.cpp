// Boss 16's tactic: a sword fighter whose power set follows its sword, which a hero can
// take from it; it shields itself on request and heals a fallen ally through a beam.
#include <cmath>
#include <cstring>

#include "actors/Actor.h"
#include "actors/ActorControl.h"
#include "ai/Ai.h"
#include "ai/states/BossRecord.h"
#include "ai/states/BossTactics.h"
#include "ai/states/BossTacticSupport.h"
#include "entities/ActionEntity.h"
#include "entities/EntityDefinitions.h"
#include "entities/PhysicalEntity.h"
#include "entities/kinds/PickupWeaponEnt.h"

using namespace bosstactic;

namespace
{
// W2 sword step (1 spawn, 2 hand over), W3 heal beam effect, W4 invulnerability step,
// W5 hero heal request, W6 next heal tick, byte 1 of W7 the heal latch.
enum : int32_t
{
    kSword = 2,
    kBeamFx = 3,
    kShield = 4,
    kHeal = 5,
    kHealTick = 6,
};
constexpr const char* kSwordName = "zarquil_sword_code";

// The actor this tactic made invulnerable for good (sword in hand or shield step), so that
// leaving the tactic lifts exactly that guard and no other.
uint32_t gGuarded = 0;

void Guard(CActor* boss)
{
    boss->SetInvulnerable(-1.0f);
    gGuarded = boss->GetHandle();
}

bool HeroCarriesSword()
{
    for (int32_t slot = 0; slot < 4; ++slot)
    {
        CActor* hero = GetPlayerHero(slot);
        if (hero && hero->IsAlive() && !hero->IsAiControlled() &&
            std::strstr(hero->GetPickupClass().c_str(), "zarquil"))
            return true;
    }
    return false;
}
} // namespace

void EnterZarquilTactic(CActorAIDecision* brain)
{
    gBossWords[0] = gBossWords[1] = gBossWords[kSword] = 0;
    FireNodeTag(brain->mActor, "powerup_nopickup", 73, brain->mActor);
    gBossWords[kBeamFx] = EffectIdOf("char/zarquil/heal_beam");
    gBossWords[kShield] = gBossWords[kHeal] = gBossWords[kHealTick] = 0;
    SetBossByte(kBossHealHeroLatchWord, 0, 0);
    SetBossByte(kBossHealHeroLatchWord, 1, 0);
}

bool RunZarquilTactic(CActorAIDecision* brain, SActorControl* control)
{
    CActor* boss = brain ? brain->mActor : nullptr;
    if (!boss || !control) return false;
    brain->mSpeedScale = 0.6f;
    CActor* fallen = FindActorNamed("dead_hero");
    CActor* hero = brain->FindNearestHero(nullptr, kAnyDistance);
    if (!hero) return false;
    const float now = brain->mTimeNow;
    if (CActionEntity* hint = FindEnabledAction("hint_trigger"))
    {
        hint->SetOrigin(boss->GetOrigin());
        if (HeroCarriesSword()) hint->Disable();
    }
    if (gBossWords[kHeal] == 0 && IsInNodeContaining(boss, "power5_loop")) EnterNamedNode(boss, "idle");
    if (boss->GetCurrentWeapon() < 0)
    {
        boss->SetHintType(0);
        boss->SetInvulnerable(0.0f);
        gGuarded = 0;
        const char* const names[4] = {"power1", gBossWords[kHeal] ? "power5" : "power2", "power3", "power4"};
        SetPowerNames(boss, names);
        FireNodeTag(boss, "powerup_nopickup", 73, boss);
    }
    else
    {
        boss->SetHintType(6);
        Guard(boss);
        const char* const names[4] = {"", "", "", ""};
        SetPowerNames(boss, names);
        FireNodeTag(boss, "powerup_nopickup", 70, boss);
    }
    brain->RefreshPowerInfo();
    if (gBossWords[kSword] == 1)
    {
        SpawnEntity("the_weapon", kSwordName, boss->GetOrigin(), boss->GetAngles(), -1);
        gBossWords[kSword] = 2;
    }
    else if (gBossWords[kSword] == 2)
    {
        if (CEntity* sword = AsPickupWeaponEntity(FindProp(kSwordName)))
            static_cast<CPickupWeaponEntity*>(sword)->BeginInteraction(boss->GetHandle(), 230, true);
        boss->SetHintType(6);
        gBossWords[kSword] = 0;
    }
    if (gBossWords[kShield] == 1)
    {
        gBossWords[kShield] = 2;
        Guard(boss);
        gBossWords[kHeal] = 0;
    }
    else if (gBossWords[kShield] == 2)
        Guard(boss);
    else if (gBossWords[kHeal] != 0 && fallen)
    {
        if (GetBossByte(kBossHealHeroLatchWord, 1) != 0 && brain->HasChainedNode(6))
        {
            SetBossByte(kBossHealHeroLatchWord, 1, 0);
            PressPower(control, kActSmash);
        }
        if (fallen->GetHealth() <= 0.659f * fallen->GetMaxHealth())
        {
            if (now > GetBossFloat(kHealTick))
            {
                SetBossFloat(kHealTick, now + 0.1f);
                fallen->SetHealth(std::fmin(fallen->GetHealth() + 15.0f, fallen->GetMaxHealth()));
                brain->PlayBeam(boss->GetHandle(), fallen->GetHandle(), gBossWords[kBeamFx]);
            }
            return true;
        }
        gBossWords[kHeal] = 0;
    }
    return false;
}

void LeaveZarquilTactic()
{
    // The guard holds only while this tactic runs: a pattern that moves its boss on to
    // another boss state leaves it open to harm again.
    if (CPhysicalEntity* guarded = AsPhysicalEntity(GetEntityChecked(gGuarded))) guarded->SetInvulnerable(0.0f);
    gGuarded = 0;
}
