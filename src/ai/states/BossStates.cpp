// The boss states: entering one puts the brain into boss mode and names the running boss
// in the boss record; every later think of a boss-mode brain offers its control record
// to the boss's tactic first, and a crowded boss may use its surrounded power.
#include <cmath>

#include "actors/Actor.h"
#include "actors/ActorControl.h"
#include "ai/Ai.h"
#include "ai/states/BossRecord.h"
#include "ai/states/BossTactics.h"
#include "ai/states/States.h"
#include "core/Random.h"
#include "Engine/Sound/SoundSystem.h"
#include "game/session/Game.h"

namespace
{
float Now()
{
    return GetGame()->GetGameTime();
}

// Enters boss mode and names the boss (0 names none).
void EnterBoss(CActorAIDecision* brain, int32_t id)
{
    brain->mFlagsH = uint8_t(brain->mFlagsH | (1u << 5));
    if (id != 0) gBossId = id;
    // TODO(ai/states): each boss's tactic sets its words on entering.
}
} // namespace

// The tactic of the running boss for this think; true when it drove the actor.
bool RunBossTactic(CActorAIDecision* brain, int32_t id, SActorControl* control)
{
    switch (id)
    {
    case 5:
        return RunVeskTactic(brain, control);
    case 15:
        return RunJevvetBotTactic(brain, control);
    default:
        // TODO(ai/states): the tactics of bosses 1 to 4, 6 to 9, 11, 12, 14 and 16 (the
        // circling fliers, the healer, the giants, the deck gun, the power sets, the shield
        // beams and the sword); until they exist they drive nothing.
        return false;
    }
}

void CStateBrasko::Enter() { EnterBoss(GetOwner(), 1); }
void CStateKrogath::Enter() { EnterBoss(GetOwner(), 2); }
void CStateSkellow::Enter() { EnterBoss(GetOwner(), 3); }
void CStateSylquine::Enter() { EnterBoss(GetOwner(), 4); }
void CStateVesk::Enter()
{
    EnterBoss(GetOwner(), 5);
    EnterVeskTactic(GetOwner());
}
void CStateHaldrun::Enter() { EnterBoss(GetOwner(), 6); }
void CStateNhollow::Enter() { EnterBoss(GetOwner(), 7); }
void CStateUmbrath::Enter() { EnterBoss(GetOwner(), 8); }
void CStateGhorrat::Enter() { EnterBoss(GetOwner(), 9); }
void CStateThessiq::Enter() { EnterBoss(GetOwner(), 11); }
void CStateVantrok::Enter() { EnterBoss(GetOwner(), 14); }
void CStateJevvetBot::Enter()
{
    EnterBoss(GetOwner(), 15);
    EnterJevvetBotTactic(GetOwner());
}
void CStateZarquil::Enter() { EnterBoss(GetOwner(), 16); }
void CStateOrrisa::Enter() { EnterBoss(GetOwner(), 0); }

void CStateDurmak::Enter()
{
    EnterBoss(GetOwner(), 0);
    gBossWords[0] = 0;
    gBossWords[1] = 0;
}

void CStateQuellan::Enter()
{
    CActorAIDecision* brain = GetOwner();
    EnterBoss(brain, 0);
    gBossWords[0] = 0;
    gBossWords[1] = 0;
    gBossWords[3] = 0;
    gBossWords[2] = brain->mActor ? brain->mActor->GetHandle() : 0u;
}

namespace
{
// Runs the tactic once and leaves for Idle; `id` (when not 0) is named again after.
bool TacticThenIdle(CActorAIDecision* brain, int32_t tactic, SActorControl* control, int32_t id)
{
    RunBossTactic(brain, tactic, control);
    brain->SetState(1);
    if (id != 0) gBossId = id;
    return false;
}
} // namespace

bool CStateThessiq::Update(SActorControl* c) { return TacticThenIdle(GetOwner(), 11, c, 0); }
bool CStateSylquine::Update(SActorControl* c) { return TacticThenIdle(GetOwner(), 4, c, 0); }
bool CStateGhorrat::Update(SActorControl* c) { return TacticThenIdle(GetOwner(), 9, c, 0); }
bool CStateNhollow::Update(SActorControl* c) { return TacticThenIdle(GetOwner(), 7, c, 0); }
bool CStateVesk::Update(SActorControl* c) { return TacticThenIdle(GetOwner(), 5, c, 0); }
bool CStateHaldrun::Update(SActorControl* c) { return TacticThenIdle(GetOwner(), 6, c, 0); }
bool CStateOrrisa::Update(SActorControl* c) { return TacticThenIdle(GetOwner(), 12, c, 0); }
bool CStateQuellan::Update(SActorControl* c) { return TacticThenIdle(GetOwner(), 12, c, 12); }
bool CStateVantrok::Update(SActorControl* c) { return TacticThenIdle(GetOwner(), 14, c, 14); }
bool CStateJevvetBot::Update(SActorControl* c) { return TacticThenIdle(GetOwner(), 15, c, 15); }
bool CStateZarquil::Update(SActorControl* c) { return TacticThenIdle(GetOwner(), 16, c, 16); }

bool CStateDurmak::Update(SActorControl*)
{
    GetOwner()->SetState(1);
    return false;
}

bool CStateUmbrath::Update(SActorControl*)
{
    GetOwner()->SetState(1);
    return true;
}

bool CStateKrogath::Update(SActorControl*)
{
    GetOwner()->SetState(1);
    return true;
}

bool CStateBrasko::Update(SActorControl* c) { return RunBossTactic(GetOwner(), 1, c); }
bool CStateSkellow::Update(SActorControl* c) { return RunBossTactic(GetOwner(), 3, c); }

// ----- the per-think dispatch -----

bool CActorAIDecision::CountCrowd(float radius) const
{
    if (!mActor) return false;
    const SVec3& at = mActor->GetOrigin();
    int32_t points = 0;
    for (int32_t player = 0; player < 4; ++player)
    {
        CActor* hero = GetPlayerHero(player);
        if (!hero || !(hero->IsUndying() || hero->GetHealth() > 0.0f)) continue;
        const SVec3& p = hero->GetOrigin();
        const float dx = p.x - at.x, dy = p.y - at.y, dz = p.z - at.z;
        if (std::sqrt(dx * dx + dy * dy + dz * dz) >= radius || std::fabs(dz) >= 36.0f) continue;
        points += hero->IsAiControlled() ? 1 : 2;
    }
    return points >= 3;
}

CActor* CActorAIDecision::FindNearestHero(CActor* from, float maxDistance) const
{
    CActor* origin = from ? from : mActor;
    if (!origin) return nullptr;
    const SVec3& at = origin->GetOrigin();
    CActor* nearest = nullptr;
    CActor* lastAi = nullptr;
    float best = maxDistance * maxDistance;
    for (int32_t player = 0; player < 4; ++player)
    {
        CActor* hero = GetPlayerHero(player);
        if (!hero || !(hero->IsUndying() || hero->GetHealth() > 0.0f)) continue;
        const SVec3& p = hero->GetOrigin();
        const float dsq = (p.x - at.x) * (p.x - at.x) + (p.y - at.y) * (p.y - at.y) + (p.z - at.z) * (p.z - at.z);
        if (dsq > maxDistance * maxDistance) continue;
        if (hero->IsAiControlled())
            lastAi = hero;
        else if (dsq <= best)
        {
            best = dsq;
            nearest = hero;
        }
    }
    return nearest ? nearest : lastAi;
}

bool CActorAIDecision::BossStep(SActorControl* control)
{
    switch (gBossId)
    {
    case 1: case 3: case 4: case 5: case 6: case 7: case 8: case 9: case 11: case 12: case 14: case 15: case 16:
        return RunBossTactic(this, gBossId, control);
    case 2:
        if (RunBossTactic(this, 2, control)) return true;
        break;
    default:
        break;
    }
    // The surrounded power.
    if (!(mFlagsF & (1u << 4)) || !control || !mActor) return false;
    const float now = Now();
    if (!(now > gBossNextPower) || !HasChainedNode(5) || mState == 20 || !CountCrowd(100.0f)) return false;
    gBossNextPower = now + 4.0f;
    WaitFor(1.0f);
    // TODO(actors): the actor says a boss taunt.
    control->m_uHeld |= (1u << 7) | (1u << 5);
    control->m_uPressed |= (1u << 7) | (1u << 5);
    return true;
}

void CActorAIDecision::MaybeTaunt(float chance)
{
    if (RandomFloat(true) < chance)
    {
        // TODO(actors): the actor says a boss taunt.
    }
}

bool PlayBossSound(const char* name, float volume, uint32_t& listener, float gap)
{
    const float now = Now();
    if (!(now > gBossNextSound)) return false;
    gBossNextSound = now + gap;
    ISoundSystem* sounds = GetSoundSystem();
    const int32_t id = sounds && name ? sounds->GetSoundId(name, 0, 0) : -1;
    if (id < 0) return false;
    CEntity* who = GetEntityChecked(listener);
    if (!who) who = GetEntityChecked(gBossListener);
    if (!who) who = GetPlayerHero(0);
    if (!who) return false;
    listener = who->GetHandle();
    gBossListener = listener;
    // TODO(sound): CGameSound::PlayEntitySound on the listener; until it exists the sound
    // plays at the listener's position.
    sounds->Play3D(id, who->GetOrigin(), volume, 0.0f, 0.0f, 0.0f);
    return true;
}
