// The stages of the actor's hit pipeline before and after the entity layer lowers the
// victim's health: the AI and powerup notices with reflected damage, the bookkeeping of
// combos, deflections, finishers, the special meter and health orbs, the hit times, the
// lethal-hit rescue, weapon wear, hit feedback and the hurt voice.
#include <cmath>

#include "actors/Actor.h"
#include "actors/ActorHit.h"
#include "actors/ActorCombatQueries.h"
#include "ai/IAI.h"
#include "characters/CharacterRecord.h"
#include "characters/Characters.h"
#include "characters/DamageTypes.h"
#include "characters/weapons/Weapons.h"
#include "combat/CombatSystem.h"
#include "combat/events/CombatNodeEvent.h"
#include "combat/nodes/CombatNode.h"
#include "core/Random.h"
#include "entities/World.h"
#include "game/session/GameObject.h"
#include "game/SharedConstants.h"
#include "powerups/AttachedPowerup.h"
#include "powerups/EntityPowerups.h"
#include "powerups/PowerupAllocation.h"
#include "powerups/PowerupSystem.h"
#include "simulator/Simulator.h"

namespace
{
constexpr int32_t kAffectReflectDamage = 71;
constexpr int32_t kAffectDeflectDamage = 75;
constexpr int32_t kAffectCountOnly = 1;
constexpr uint32_t kSharedSlow = 4;
constexpr uint32_t kModReflected = 0x80000u;
constexpr uint32_t kModNoDamageToAiHero = 0x1000000u;
constexpr int32_t kSoundPain = 0, kSoundDeath = 7, kSoundSuperDropYell = 9;

// The hit's record goes with the trigger, so that the powerups can read and change it.
void Trigger(CActor* actor, int32_t trigger, uint32_t victim, SAttackInfo* attack = nullptr)
{
    // The args only point at the caller's record, so whatever a powerup changes in it is already
    // in the caller's SAttackInfo when this returns. A null actor makes the call a no-op.
    SPowerupTriggerArgs args;
    args.m_pAttack = attack;
    if (actor) actor->DispatchPowerupTrigger(trigger, SPowerupHandle{}, victim, 0, 0, &args);
}

// The record's flag byte: bit 0 marks an attack rolled on the attacker's side, bit 2 a
// silent one.
bool IsRolling(const SAttackInfo& attack)
{
    return attack.bSilent != 0;
}
bool IsSilent(const SAttackInfo& attack)
{
    return attack.bBaseFlagA != 0;
}
} // namespace

// Runs the notices first and the reflection last, so the copy that is sent back carries whatever
// the victim's powerups changed in the record during trigger 6.
void CActor::HitNotifyAndReflect(SHitContext& c)
{
    CActor* victim = c.pVictim;
    if (!victim) return;
    // A hit marked as harmless stays hidden from both brains, yet the trigger below still fires
    // for a living victim.
    if (!c.attack.bNoDamage)
    {
        GetAi().OnBrainHit(victim->GetBrain(), &c.attack);
        if (c.pAttackerActor) GetAi().OnAttackerHit(c.pAttackerActor->GetBrain(), victim->GetHandle());
    }
    if (victim->IsAlive()) Trigger(victim, 6, victim->GetHandle(), &c.attack);
    CActor* attacker = c.pAttackerActor;
    // The bCounter test ends the recursion: without it, two actors that both reflect would send
    // the same hit back and forth without end.
    if (!attacker || c.attack.bCounter || c.attack.bNoDamage) return;
    if (!HasMatchingPowerup(victim, kAffectReflectDamage, c.attack) || victim->TestState(kSBlocking)) return;
    const float add = GetActorAffect(victim, kAffectReflectDamage, &c.attack, AFFECT_ADD);
    const float mul = GetActorAffect(victim, kAffectReflectDamage, &c.attack, AFFECT_SCALE);
    SAttackInfo copy;
    copy.Assign(c.attack);
    // The copy is marked so that it is never reflected again.
    copy.bCounter = 1;
    // The scale comes before the bonus: with damage 40, scale 0.5 and add 10, the attacker gets 40
    // * 0.5 + 10 = 30. The base is the record's damage, not c.fDamage.
    copy.fDamage = copy.fDamage * mul + add;
    // The roles swap here, and they must agree with the swapped actors passed to HitVictim below.
    copy.hAttacker = victim->GetHandle();
    copy.hVictim = attacker->GetHandle();
    // The stun bit is dropped, so a reflected hit does not carry the original's stun back to the
    // attacker.
    copy.uDamageMods = (c.attack.uDamageMods & ~uint32_t(kModStun)) | kModReflected;
    copy.sTalentId = -1;
    GetCombatSystem().HitVictim(victim, attacker, copy, true);
}

// The order matters. The triggers may rewrite the record, so they run before anything reads the
// damage, and the team combo test needs the last attacker of the earlier hit, which RecordHitTimes
// overwrites.
void CActor::HitBookkeeping(SHitContext& c)
{
    CActor* victim = c.pVictim;
    CActor* attacker = c.pAttackerActor;
    const float now = GetGameTime();
    if (victim)
    {
        victim->Extras().m_uLastDamageCategory = uint32_t(GetDamageCategory(c.attack.uDamageType));
        // A player's hit with the course's marked move may become its finisher.
        if (attacker && GetSimulator().IsCourseActive())
            GetSimulator().OnCombatNodeHit(attacker->GetCurrentNode(), &c.attack, victim);
    }
    if (attacker && victim) Trigger(attacker, 4, victim->GetHandle(), &c.attack);
    if (victim && victim->IsAlive())
    {
        Trigger(victim, 5, victim->GetHandle(), &c.attack);
        // A hurt-stage powerup may hold the hit (a health threshold): its record is what lands.
        c.fDamage = c.attack.fDamage;
    }

    if (victim && attacker)
    {
        CActor* previous = GetActor(victim->Extras().m_uLastAttacker);
        const float a = attacker->GetPowerStartTime();
        const float b = previous ? previous->GetPowerStartTime() : 0.0f;
        // A team combo needs two different attackers within 0.25 seconds, the second one not AI
        // controlled and hitting with a power. Each power must have started less than a second
        // ago, and a start time of 0 passes: with a start at 10.0, a hit at 10.8 counts and one at
        // 11.2 does not.
        if (!attacker->IsAiControlled() && previous && now - victim->Extras().m_fTeamComboTime < 0.25f &&
            victim->IsAlive() && victim->Extras().m_uLastAttacker != attacker->GetHandle() &&
            victim->Extras().m_uComboState != 2 && c.attack.bFromPower && (a == 0.0f || now < a + 1.0f) &&
            (b == 0.0f || now < b + 1.0f))
            CCombatSystem::TeamCombo(&c.attack, previous->GetHandle(), attacker->GetHandle(),
                                     victim->GetHandle(), GetGameObject().IsVorkanActive() ? 1 : 0, nullptr);
    }
    if (attacker && attacker->GetCurrentNode())
    {
        // A powerup good for a number of hits counts this one; the last use removes it.
        TAttachedRef counted;
        if (FindPowerupMatching(attacker, kAffectCountOnly, counted, &c.attack) && counted.IsValid())
            counted.Get()->ConsumeCount(counted);
    }
    RecordTeleportHit(victim, attacker, c.attack);

    // Copies sent back by a reflection or a deflection carry bCounter, so they cannot be deflected
    // in turn.
    if (attacker && victim && !c.attack.bCounter && HasMatchingPowerup(victim, kAffectDeflectDamage, c.attack))
    {
        const float chance = GetActorAffect(victim, kAffectDeflectDamage, &c.attack, AFFECT_ADD);
        // The affect's sum is used directly as a probability: 0.25 deflects about one hit in four,
        // and 1 or more deflects each one.
        if (RandomFloatRange(0.0f, 1.0f, true) <= chance)
        {
            SAttackInfo copy;
            copy.Assign(c.attack);
            copy.bCounter = 1;
            copy.hAttacker = victim->GetHandle();
            copy.hVictim = attacker->GetHandle();
            copy.uDamageMods |= kModUnblockable;
            GetCombatSystem().HitVictim(victim, attacker, copy, true);
            // The original hit now does nothing to the victim, and the return skips the slow,
            // finisher, meter and orb steps below. Only c.fDamage is cleared; the record keeps its
            // own damage.
            c.fDamage = 0.0f;
            return;
        }
    }
    // The slow lands when the attack's level is equal to the victim's structure or above it: level
    // 5 works against structure 5 but not against 6.
    if (victim && (c.attack.uDamageMods & kModImmobilize) && c.attack.uDamageLevel >= victim->m_uStructure)
    {
        const TPowerupRef slow = GetPowerupAllocation().GetSharedPowerup(kSharedSlow);
        uint32_t source = 0;
        if (slow.IsValid()) AddPowerup(victim, slow, nullptr, source, 0, false, false, 0.0f);
    }
    if (!GetSimulator().IsCourseActive())
    {
        if (attacker && c.attack.bFinisher)
        {
            SCombatNodeRef ref;
            ref.node = handle_str<3>::FromValue(c.attack.hNodeName);
            ref.style = handle_str<3>::FromValue(c.attack.hStyleName);
            const SCharacterRecord* record = attacker->GetStatRecord();
            // The chain advances only if the node can be found and the attacker's record name
            // belongs to a player in the game.
            if (CCombatNode* node = CCombatSystem::FindNodeByRef(ref))
                if (record && GetGameObject().FindPlayerByName(record->m_name.c_str()) != -1)
                    attacker->AdvanceFinisherChain(*node->GetName());
        }
        // Taking real damage breaks the victim's own chain; a hit already brought down to zero
        // leaves it alone.
        if (victim && c.fDamage > 0.0f) victim->ResetFinisherChain();
    }
    const uint32_t type = c.attack.iAttackType;
    // The gain grows with the highest hero level and not with the damage: at level 20 it is (20 +
    // 10) * 0.00033333333, or about 0.01 a hit. Hits from powers give nothing, and type 4 counts
    // only when its damage is physical.
    if (victim && attacker && c.fDamage > 0.0f && victim->IsAlive() && !c.attack.bFromPower &&
        (type == 1 || type == 2 || (type == 4 && c.attack.uDamageType == kDmgPhysical)))
        attacker->AddSpecialMeter((float(GetCharacters().GetHighestHeroLevel()) + 10.0f) * 0.00033333333f);

    const SCharacterRecord* record = victim ? victim->GetStatRecord() : nullptr;
    const int32_t orbs = record && record->m_pStats ? record->m_pStats->GetSpawnOrbs() : 0;
    // A count above zero also proves that victim is not null, since orbs stays 0 without one.
    if (orbs > 0 && victim->IsAlive() && victim->GetMaxHealth() > 0.0f)
    {
        const int32_t p = int32_t(victim->GetHealth() / victim->GetMaxHealth() * 100.0f);
        const int32_t k = victim->Extras().m_uOrbDrops;
        // Drops are spaced evenly over the health bar. With orbs = 3 the step is 100 / 4 = 25, so
        // they come below 75, 50 and 25 percent as k goes 0, 1, 2; at k = 3 the limit is 0 and no
        // more fall. One call gives one drop at most, even if a hit passes two limits.
        if (p < 100 - (100 / (orbs + 1)) * (k + 1))
        {
            ++victim->Extras().m_uOrbDrops;
            GetGameObject().SpawnOrbs(RandomInt(3, 7, true), victim->GetOrigin());
        }
    }
}

// Stores what the next hit's team combo test compares against, so it has to run after
// HitBookkeeping has read the previous values.
void CActor::RecordHitTimes(SHitContext& c)
{
    CActor* attacker = c.pAttackerActor;
    CActor* victim = c.pVictim;
    if (!attacker || !victim) return;
    const float now = GetGameTime();
    attacker->Extras().m_uBestScoreVictim = victim->GetHandle();
    attacker->Extras().m_fBestScore = now;
    victim->Extras().m_fTimeHitByActor = now;
    victim->Extras().m_uLastAttacker = attacker->GetHandle();
    // Only a player's power hit with a hero on at least one side opens the combo window. Other
    // hits still replace the last attacker above but leave the window's time alone.
    if (c.attack.bFromPower && attacker->GetPlayerIndex() >= 0 &&
        (attacker->GetTeam() == kFlagTeamHero || victim->GetTeam() == kFlagTeamHero))
    {
        // State 2 blocks a team combo in HitBookkeeping, so going back to 0 makes the victim
        // eligible again.
        victim->Extras().m_uComboState = 0;
        victim->Extras().m_fTeamComboTime = now;
        attacker->UpdateCharacterNodeSet(handle_str<3>::FromValue(c.attack.hNodeName));
    }
}

// Works by zeroing c.fDamage, so it has to run before the health is lowered.
void CActor::RescueLethalHit(SHitContext& c)
{
    CActor* victim = c.pVictim;
    if (!victim) return;
    const float left = victim->GetHealth() - c.fDamage;
    // GrantLastChance is asked last, so only a hit that would kill reaches it. Health 50 with
    // damage 80 leaves -30 and may be rescued; damage 40000 leaves -39950, beyond the limit, and
    // kills regardless.
    if (left <= 0.0f && left > -30000.0f && victim->GrantLastChance()) c.fDamage = 0.0f;
    if (victim->TestFlag(kFlagTeamHero) && victim->IsAiControlled() &&
        (c.attack.uDamageMods & kModNoDamageToAiHero))
        c.fDamage = 0.0f;
}

// Measures the loss as current health minus healthBefore, so the caller must take healthBefore
// ahead of the damage. A loss gives a negative change.
void CActor::AfterDamage(SHitContext& c, float healthBefore)
{
    CActor* victim = c.pVictim;
    if (!victim) return;
    const float change = victim->GetHealth() - healthBefore;
    float& target = victim->Extras().m_fHealthBonusTarget;
    // The bonus target falls by the same amount as the health and stops at 0: when health goes
    // from 100 to 70, a target of 120 becomes 90.
    if (change < 0.0f && target > 0.0f && target > victim->GetHealth())
        target = std::fmax(target + change, 0.0f);
    if (c.fDamage > 0.0f) victim->Rumble(1, 0.35f, 0.2f);
    if (victim->IsDead() && c.attack.sKnockback >= 50) c.attack.uDamageMods |= kModAutoKnockback;

    // Weapon wear: the health the hit took wears the attacker's weapon, which keeps its
    // maximum; a weapon that keeps its uses (the broken bit) does not wear.
    CActor* attacker = c.pAttackerActor;
    // Overkill does not count as wear: if 30 health drops to -50, the change is -80 but lost is
    // 30. When the victim gained health, lost is not positive and the block below is skipped.
    const float lost = std::fmin(healthBefore, -change);
    if (attacker && attacker->GetCurrentWeapon() >= 0 && lost > 0.0f && (c.attack.uDamageMods & 0x40000u) &&
        attacker->GetStatRecord() && attacker->GetWeaponDurability() > 0.0f && !attacker->IsWeaponBroken())
    {
        const float left = attacker->GetWeaponDurability() - lost;
        attacker->SetWeaponCurrentDurability(left);
        if (left <= 0.0f)
        {
            attacker->SetWeaponDurability(0.0f);
            // The broken effect is looked up through the current weapon, so it has to play before
            // the weapon is dropped.
            if (CWeaponInfo* weapon = GetWeapons().GetWeapon(attacker->GetCurrentWeapon()))
                weapon->PlayBrokenEffect(attacker);
            // The weapon leaves the hand as an entity and is then killed, so a broken weapon is
            // not left lying as a pickup.
            CEntity* dropped = attacker->DropWeapon({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, false, false);
            if (CPhysicalEntity* physical = AsPhysicalEntity(dropped)) physical->Kill(false, false);
        }
    }
}

void CActor::PlayHitFeedback(SHitContext& c)
{
    CActor* victim = c.pVictim;
    if (!victim || !(c.uFlagsA & SHitContext::kFeedback)) return;
    GetCombatSystem().PlayHitReaction(c.attack, victim->GetHandle(), false, true, false);
    victim->StartHitFlash(0.05f);
}

// True only for the hit that takes a living hero across the line. With 1000 maximum health the
// line is 350: going from 400 to 300 is a crossing, while the next hit from 300 to 200 is not, so
// the warning does not repeat on each hit.
bool CrossesLowHealth(const SHitContext& c)
{
    const CActor* victim = c.pVictim;
    if (!victim || victim->IsDead() || victim->GetTeam() != kFlagTeamHero) return false;
    const float line = 0.35f * victim->GetMaxHealth();
    return victim->GetHealth() < line && c.fHealthAtStart > line;
}

void CActor::PlayHurtVoice(SHitContext& c)
{
    CActor* victim = c.pVictim;
    if (!victim || IsSilent(c.attack)) return;
    const SCharacterRecord* record = victim->GetStatRecord();
    // Without a record or stats the range is 0 and the sounds play at their normal pitch.
    const float range = record && record->m_pStats ? record->m_pStats->GetPainPitchRange() : 0.0f;
    const float pitch = RandomFloatRange(-range, range, false);
    auto play = [victim, pitch](int32_t category)
    {
        const int32_t id = victim->GetCategorySound(category);
        if (id >= 0) victim->PlaySound(id, pitch);
    };
    const float now = GetGameTime();
    if (victim->IsDead() && victim->GetDeathTime() < 1.0f)
    {
        if ((c.attack.uDamageMods & 0x80000000u) && victim->HasCategorySound(kSoundSuperDropYell))
            victim->SaySuperDropYell(true);
        else
            play(kSoundDeath);
        // Both rolls are drawn before the branch, so the number of random draws does not depend on
        // who died.
        const float r1 = RandomFloatRange(0.0f, 1.0f, true);
        const int32_t coin = RandomInt(0, 1, true);
        // Heroes and default targets always get the epitaph. For others about one death in ten
        // does; in the remaining nine the attacker speaks about half the time and otherwise nobody
        // does.
        if (victim->GetTeam() != kFlagTeamHero && !GetActorCombatQueries().IsDefaultTarget(victim) && r1 >= 0.1f)
        {
            if (c.pAttackerActor && coin == 1) c.pAttackerActor->SayVictory(false);
        }
        else
            victim->SayEpitaph();
    }
    else if (c.fDamage > 0.0f && !victim->IsStunned())
    {
        const float last = victim->Extras().m_fLastPainSoundTime;
        // Each test below can only take the permission away, so when several apply the longest
        // wait wins: a default target hit by an energy-per-second move waits 2 seconds, not 0.5.
        bool allowed = true;
        const CActor* attacker = c.pAttackerActor;
        if (attacker && attacker->GetCurrentNode() && attacker->GetCurrentNode()->HasEnergyPerSecond())
            allowed = now - last >= 0.5f;
        if (GetActorCombatQueries().IsDefaultTarget(victim)) allowed = allowed && now - last >= 2.0f;
        if (IsRolling(c.attack)) allowed = allowed && !victim->IsAiControlled() && now - last >= 1.0f;
        if (victim->GetDeathTime() > 0.0f) allowed = false;
        if (allowed)
        {
            if (GetGameObject().GetSpecialModeName() == s_hPitfall.value())
                victim->PlaySoundByName("zone_shared/vallomire/pitfall_damage", 0, pitch);
            else
                play(kSoundPain);
            // The time is stored only when the voice was allowed. Storing it on each hit would let
            // steady damage keep pushing the wait forward and mute the victim.
            victim->Extras().m_fLastPainSoundTime = now;
        }
    }
    // Stands outside the chain above, so the low-health line can follow a pain sound, or come when
    // the pain sound was held back.
    if (CrossesLowHealth(c))
    {
        victim->SayLowHealth();
    }
}
