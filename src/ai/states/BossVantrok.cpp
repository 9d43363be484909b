// Boss 14's tactic: a shield fed by beams from live machines shocks the heroes around the
// boss and grows or shrinks with their number; in its lightning phase a bolt point chases
// the hero and strikes what stands under it; the collapse brings the structure down.
#include <cmath>
#include <cstdio>

#include "actors/Actor.h"
#include "actors/ActorBrainQueries.h"
#include "actors/ActorControl.h"
#include "ai/Ai.h"
#include "ai/states/BossRecord.h"
#include "ai/states/BossTactics.h"
#include "ai/states/BossTacticSupport.h"
#include "collision/Query.h"
#include "combat/AttackInfo.h"
#include "core/Random.h"
#include "entities/ActionEntity.h"
#include "entities/GameEntity.h"
#include "entities/PhysicalEntity.h"
#include "entities/World.h"
#include "fx/FxManager.h"
#include "game/session/Game.h"

using namespace bosstactic;

// Runs the boss's side mechanics each tick on top of the shared gBossWords record, which carries
// times, counters, effect ids and the bolt point between calls. EnterVantrokTactic must fill that
// record first. RunVantrokTactic then handles shocks, beams and shield scale, uses up the
// phase-start latch, and in mode 2 moves the bolt point and lets it strike. The beam count links
// the shield parts: Beams counts the machines, Shock turns the count into a radius and ScaleShield
// into a size. The bolt's velocity lives here, outside the record, so it has to be cleared
// separately on entry.
SVec3 gVantrokBoltVelocity = {0.0f, 0.0f, 0.0f};

namespace
{
// W0 bytes (0 phase start, 1 latch, 2 knock-back), W2 mode (2 lightning, 3 collapse, 5),
// W3 live beams, W4 lightning effect, W5 beam effect, W6..W8 the bolt point, W9 next
// strike, W10 next lightning time, W11 shield scaling (-1 idle), W12 next beam time,
// W13 1.0, W14 next shock, W15 force-field effect.
enum : int32_t
{
    // Effect ids, the mode and the beam count are plain integers in their words, while times, the
    // bolt point and the scaling mark go through GetBossFloat and SetBossFloat; reading a word the
    // other way gives nonsense.
    kBytes = 0,
    kMode = 2,
    kLiveBeams = 3,
    kBoltFx = 4,
    kBeamFx = 5,
    kBolt = 6,
    kNextStrike = 9,
    kNextBolt = 10,
    kScaling = 11,
    kNextBeams = 12,
    kOne = 13,
    kNextShock = 14,
    kFieldFx = 15,
};
// Enters both the bolt's acceleration and its speed cap, so a change here shifts the two together.
constexpr float kBoltFactor = 22.0f;

bool KnockBack()
{
    return GetBossByte(kBytes, 2) != 0;
}

// The knock-back field gets both bits of 0x18 or none. Zero damage is still delivered as a hit,
// which Shock relies on for AI heroes.
void Hit(CActor* boss, CPhysicalEntity* victim, float damage, bool knock)
{
    SAttackInfo attack;
    attack.hAttacker = boss->GetHandle();
    attack.iAttackId = 750;
    attack.iAttackType = 4;
    attack.fDamage = damage;
    attack.sKnockback = knock ? 0x18 : 0;
    attack.hVictim = victim->GetHandle();
    victim->ReceiveDamage(attack, true, false, false);
}

void PlayAt(uint32_t effect, const SVec3& at)
{
    IFxManager* fx = GetFxManager();
    if (!fx || effect == 0) return;
    SFxPlayParams request = {};
    request.m_uTemplateId = effect;
    request.m_vPosition = at;
    request.m_vDirection = {0.0f, 0.0f, 1.0f};
    request.m_iSecondBone = -1;
    request.m_fTimeScale = 1.0f;
    fx->PlayEffect(request);
}

// Hits living heroes inside a flat radius that grows by 14 per live beam: one beam gives 94, five
// give 150. AI-controlled heroes take the hit with 0 damage, and only player heroes cause the
// effect and the sound.
void Shock(CActor* boss, CEntity* shield, float now)
{
    const float radius = float(gBossWords[kLiveBeams]) * 14.0f + 80.0f;
    for (int32_t slot = 0; slot < 4; ++slot)
    {
        CActor* hero = GetPlayerHero(slot);
        if (!hero || hero->IsDead() || FlatDistance(hero->GetOrigin(), boss->GetOrigin()) >= radius) continue;
        const bool player = !hero->IsAiControlled();
        Hit(boss, hero, player ? 20.0f : 0.0f, KnockBack());
        if (!player) continue;
        PlayAt(gBossWords[kFieldFx], shield->GetOrigin());
        uint32_t listener = 0;
        PlayBossSound("hero_challenges/vantrok/bam", 1.0f, listener, 5.0f);
    }
    // Set even when nobody was in range, so the half-second beat doesn't depend on hits.
    SetBossFloat(kNextShock, now + 0.5f);
}

// Draws a beam from each enabled machine, machine_beam01 to machine_beam05, and recounts them. The
// next call is due after one loop of the beam effect, so a machine that goes down changes the
// count only at the next redraw.
void Beams(CActorAIDecision* brain, CEntity* shield, float now)
{
    uint32_t live = 0;
    for (int32_t n = 1; n <= 5; ++n)
    {
        char name[32];
        std::snprintf(name, sizeof(name), "machine_beam0%d", n);
        CActionEntity* machine = FindEnabledAction(name);
        if (!machine) continue;
        ++live;
        brain->PlayBeamPoints(shield->GetOrigin(), machine->GetOrigin(), gBossWords[kBeamFx]);
    }
    IFxManager* fx = GetFxManager();
    SetBossFloat(kNextBeams, now + (fx ? fx->GetLoopTime(gBossWords[kBeamFx], true) : 0.0f));
    // Only a changed count starts a rescale. The stored time serves as a mark: ScaleShield tests
    // just that it is positive, so scaling begins at once and not a second later.
    if (live != gBossWords[kLiveBeams])
    {
        SetBossFloat(kScaling, now + 1.0f);
        gBossWords[kLiveBeams] = live;
    }
}

void ScaleShield(CEntity* shield)
{
    CGameEntity* body = static_cast<CGameEntity*>(AsGameEntity(shield));
    if (!body || !(GetBossFloat(kScaling) > 0.0f)) return;
    const float goal = float(gBossWords[kLiveBeams]) * 0.15f + 0.25f;
    const float scale = body->GetScale();
    // The tolerance equals the step, otherwise the scale could swing around the goal for good.
    if (std::fabs(goal - scale) <= 0.02f)
    {
        body->SetScale(goal);
        SetBossFloat(kScaling, -1.0f);
        return;
    }
    body->SetScale(scale + (goal > scale ? 0.02f : -0.02f));
}

void Collapse(CActor* boss)
{
    static const char* const kStructure[4] = {"pillar_30ft_bvantrok", "pillar_small_bvantrok",
                                              "u_catwalk_corner_bvantrok", "u_catwalk_straight_bvantrok"};
    for (const char* name : kStructure)
        if (FindProp(name))
        {
            SEntitySet all;
            GetWorld()->FindAllByName(name, all);
            for (int32_t slot = 0; slot < SEntitySet::kBits; ++slot)
                if (CPhysicalEntity* part =
                        all.Test(slot) ? AsPhysicalEntity(GetWorld()->GetEntityByIndex(slot)) : nullptr)
                    part->SetStructure(1);
        }
    FireNodeTag(boss, "powerup_vantrok_res", 71, boss);
    // Flags are edited in a copy, so they must be written back before PublishFlags.
    SEntityFlags flags = boss->GetFlags();
    flags.Assign(3, false);
    boss->SetFlagWords(flags);
    boss->PublishFlags();
    FireNodeTag(boss, "powerup_hero_big", 70, boss);
    for (int32_t slot = 0; slot < 4; ++slot)
        if (CActor* hero = GetPlayerHero(slot); hero && hero->IsAlive())
            FireNodeTag(boss, "powerup_hero_big", 70, hero);
}

// What stands under the bolt point, from a downward probe at height 480.
CEntity* ProbeUnder(uint32_t boss, const SVec3& point)
{
    CStaticQuery* query = CreateQueryAll(boss);
    if (!query) return nullptr;
    query->TraceSegment({point.x, point.y, 480.0f}, {point.x, point.y, -480.0f}, {2.0f, 2.0f, 2.0f});
    // The hit is read before the query is released, as it belongs to the query.
    CEntity* found = CollisionHitGetEntity(query->GetFirstHit());
    ReleaseQuery(query);
    return found;
}

void Strike(CActorAIDecision* brain, const SVec3& point, float now)
{
    CActor* boss = brain->mActor;
    SetBossFloat(kNextStrike, now + 0.15f + 0.25f * RandomFloat(true));
    PlayAt(gBossWords[kBoltFx], point);
    uint32_t listener = 0;
    PlayBossSound("hero_challenges/vantrok/lightning", 1.0f, listener, 5.0f);
    // The probe runs before the "knockme" prop is moved to the point, so the prop's new place
    // can't affect what this strike finds.
    CEntity* under = ProbeUnder(boss->GetHandle(), point);
    if (CEntity* knock = FindProp("knockme")) knock->SetOrigin(point);
    CPhysicalEntity* body = AsPhysicalEntity(under);
    if (!body) return;
    if (CActor* actor = AsActor(under))
    {
        Hit(boss, actor, 20.0f, KnockBack());
        // Pushing kNextBolt ahead halts both the chase and the strikes: 2 seconds after an AI
        // hero, 4.5 after a player.
        SetBossFloat(kNextBolt, now + (actor->IsAiControlled() ? 2.0f : 4.5f));
        return;
    }
    Hit(boss, body, 9920.0f, true);
    // A body that survives also halts the bolt; one that is destroyed lets it go on chasing
    // without a break.
    if (body->GetHealth() > 0.0f) SetBossFloat(kNextBolt, now + 2.0f);
}
} // namespace

// The constants come to 4400 times dt: about 73 at a sixtieth of a second, and 220 against an
// airborne hero.
float VantrokBoltSpeedCap(float dt, bool heroAirborne)
{
    const float cap = dt * kBoltFactor * 220.0f * 0.9090909f;
    return heroAirborne ? 3.0f * cap : cap;
}

// Speeds the point up per axis toward the hero, caps the speed and moves it on the ground plane.
// With an offset of 100, k is 1 and the acceleration 1200, or 2700 while the velocity still points
// away, which turns the bolt faster. A dt of 0 makes the cap 0, so the velocity is wiped and the
// point stays put.
void StepVantrokBolt(SVec3& point, const SVec3& hero, bool heroAirborne, float dt)
{
    float* v[2] = {&gVantrokBoltVelocity.x, &gVantrokBoltVelocity.y};
    const float d[2] = {hero.x - point.x, hero.y - point.y};
    for (int32_t axis = 0; axis < 2; ++axis)
    {
        const float ad = std::fabs(d[axis]);
        const float k = ad > 0.0f ? std::fmin(std::fmax(100.0f / ad, 0.5f), 6.0f) : 6.0f;
        const bool away = *v[axis] * d[axis] < 0.0f;
        const float accel = d[axis] * (3.0f / k) * (away ? 9.0f : 4.0f);
        *v[axis] += accel * dt * kBoltFactor;
    }
    gVantrokBoltVelocity.z = 0.0f;
    const float cap = VantrokBoltSpeedCap(dt, heroAirborne);
    const float speed = std::sqrt(*v[0] * *v[0] + *v[1] * *v[1]);
    // Both axes shrink by the same ratio, which keeps the direction.
    if (speed > cap && speed > 0.0f)
    {
        *v[0] *= cap / speed;
        *v[1] *= cap / speed;
    }
    point.x += *v[0] * 0.04f;
    point.y += *v[1] * 0.04f;
    point.z = 0.0f;
}

// Starts with five beams assumed and both timers at 0, so the first shock already uses the full
// radius of 150, before Beams has counted anything.
void EnterVantrokTactic(CActorAIDecision* brain)
{
    gBossWords[1] = gBossWords[kMode] = 0;
    gBossWords[kBoltFx] = EffectIdOf("char/vantrok/special_lightning");
    gBossWords[kBeamFx] = EffectIdOf("char/vantrok/special_forcefield_beam");
    gBossWords[kFieldFx] = EffectIdOf("effects/char/vantrok/special_forcefield");
    for (int32_t w = kBolt; w <= kNextBolt; ++w)
        gBossWords[w] = 0;
    SetBossFloat(kScaling, -1.0f);
    SetBossFloat(kOne, 1.0f);
    gBossWords[kBytes] = 0;
    // These bytes share the word cleared just above, so the clearing must come first.
    SetBossByte(kBytes, 0, 1);
    SetBossByte(kBytes, 2, 1);
    gBossWords[kLiveBeams] = 5;
    gBossWords[kNextBeams] = gBossWords[kNextShock] = 0;
    gVantrokBoltVelocity = {0.0f, 0.0f, 0.0f};
    FireNodeTag(brain->mActor, "powerup_vantrok_res", 70, brain->mActor);
    FireNodeTag(brain->mActor, "powerup_vantrok_res", 72, brain->mActor);
}

// Returns true only on the tick that uses up the phase-start latch. Without a hero it returns
// before the latch, which stays set until one is found, though the shield goes on scaling.
bool RunVantrokTactic(CActorAIDecision* brain, SActorControl* control)
{
    CActor* boss = brain ? brain->mActor : nullptr;
    if (!boss || !control) return false;
    const float now = brain->mTimeNow;
    CActor* hero = brain->FindNearestHero(nullptr, kAnyDistance);
    CActionEntity* shield = FindEnabledAction("vantrok_shield");
    if (hero && shield)
    {
        if (gBossWords[kLiveBeams] > 0 && now > GetBossFloat(kNextShock)) Shock(boss, shield, now);
        if (now > GetBossFloat(kNextBeams)) Beams(brain, shield, now);
    }
    if (shield) ScaleShield(shield);
    if (!hero) return false;
    if (GetBossByte(kBytes, 0) != 0)
    {
        if (gBossWords[kMode] == 2)
        {
            // The bolt starts on the hero itself, and the wait gives a pause before the phase goes
            // on.
            SetBossFloat(kBolt, hero->GetOrigin().x);
            SetBossFloat(kBolt + 1, hero->GetOrigin().y);
            SetBossFloat(kBolt + 2, hero->GetOrigin().z);
            brain->WaitFor(2.0f);
        }
        else if (gBossWords[kMode] == 3)
            Collapse(boss);
        SetBossByte(kBytes, 0, 0);
        return true;
    }
    if (gBossWords[kMode] == 2 && now > GetBossFloat(kNextBolt))
    {
        SVec3 point = {GetBossFloat(kBolt), GetBossFloat(kBolt + 1), GetBossFloat(kBolt + 2)};
        const bool airborne = hero->IsFlying() || GetActorBrainQueries().IsAirborne(hero);
        IGame* game = GetGame();
        StepVantrokBolt(point, hero->GetOrigin(), airborne, game ? game->GetFrameTime() : 0.0f);
        SetBossFloat(kBolt, point.x);
        SetBossFloat(kBolt + 1, point.y);
        SetBossFloat(kBolt + 2, point.z);
        if (now > GetBossFloat(kNextStrike)) Strike(brain, point, now);
    }
    return false;
}
