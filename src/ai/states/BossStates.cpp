// The boss states: entering one puts the brain into boss mode and names the running boss
// in the boss record; every later think of a boss-mode brain offers its control record
// to the boss's tactic first, and a crowded boss may use its surrounded power.
#include <cmath>

#include "Engine/Sound/GameSound.h"
#include "actors/Actor.h"
#include "actors/ActorControl.h"
#include "ai/Ai.h"
#include "ai/states/BossRecord.h"
#include "ai/states/BossTactics.h"
#include "ai/states/BossTacticSupport.h"
#include "ai/states/States.h"
#include "core/Random.h"
#include "Engine/Sound/SoundSystem.h"
#include "fx/FxManager.h"
#include "game/session/Game.h"

namespace
{
float Now()
{
    return GetGame()->GetGameTime();
}

// Each boss's tactic: what it sets on entering its state, what it does in a think and
// what it undoes when another boss takes over the record.
struct SBossTactic
{
    int32_t m_iId;
    void (*m_pEnter)(CActorAIDecision*);
    // RunBossTactic calls this without a null test, so every row must supply it. The enter and
    // leave pointers are tested and may be null.
    bool (*m_pRun)(CActorAIDecision*, SActorControl*);
    void (*m_pLeave)() = nullptr;
};
const SBossTactic kTactics[] = {
    {1, EnterBraskoTactic, RunBraskoTactic},      {2, EnterKrogathTactic, RunKrogathTactic},
    {3, EnterSkellowTactic, RunSkellowTactic},    {4, EnterSylquineTactic, RunSylquineTactic},
    {5, EnterVeskTactic, RunVeskTactic},          {6, EnterHaldrunTactic, RunHaldrunTactic},
    {7, EnterNhollowTactic, RunNhollowTactic},    {8, EnterUmbrathTactic, RunUmbrathTactic},
    {9, EnterGhorratTactic, RunGhorratTactic},    {11, EnterThessiqTactic, RunThessiqTactic},
    {12, nullptr, RunQuellanTactic},              {14, EnterVantrokTactic, RunVantrokTactic},
    {15, EnterJevvetBotTactic, RunJevvetBotTactic}, {16, EnterZarquilTactic, RunZarquilTactic, LeaveZarquilTactic},
};

// Returns null for an id without a row, such as 0 or 10, and the callers treat that as having no
// tactic.
const SBossTactic* FindTactic(int32_t id)
{
    for (const SBossTactic& t : kTactics)
        if (t.m_iId == id) return &t;
    return nullptr;
}

// Enters boss mode, names the boss (0 names none) and sets the words of its tactic.
void EnterBoss(CActorAIDecision* brain, int32_t id)
{
    // Set before the id is looked at, so states that name no boss also enter boss mode. With id 0
    // the record keeps the id and words it had.
    brain->mFlagsH = uint8_t(brain->mFlagsH | (1u << 5));
    if (id == 0) return;
    // The previous boss's undo step runs while its id and words are still in place, before the new
    // tactic overwrites them. Entering the same boss again skips the undo but does repeat the
    // tactic's enter step.
    if (id != gBossId)
        if (const SBossTactic* previous = FindTactic(gBossId))
            if (previous->m_pLeave) previous->m_pLeave();
    gBossId = id;
    const SBossTactic* tactic = FindTactic(id);
    if (tactic && tactic->m_pEnter) tactic->m_pEnter(brain);
}
} // namespace

// The tactic of the running boss for this think; true when it drove the actor.
bool RunBossTactic(CActorAIDecision* brain, int32_t id, SActorControl* control)
{
    if (!brain || !brain->mActor || !control) return false;
    const SBossTactic* tactic = FindTactic(id);
    return tactic && tactic->m_pRun(brain, control);
}

void CStateBrasko::Enter() { EnterBoss(GetOwner(), 1); }
void CStateKrogath::Enter() { EnterBoss(GetOwner(), 2); }
void CStateSkellow::Enter() { EnterBoss(GetOwner(), 3); }
void CStateSylquine::Enter() { EnterBoss(GetOwner(), 4); }
void CStateVesk::Enter() { EnterBoss(GetOwner(), 5); }
void CStateHaldrun::Enter() { EnterBoss(GetOwner(), 6); }
void CStateNhollow::Enter() { EnterBoss(GetOwner(), 7); }
void CStateUmbrath::Enter() { EnterBoss(GetOwner(), 8); }
void CStateGhorrat::Enter() { EnterBoss(GetOwner(), 9); }
void CStateThessiq::Enter() { EnterBoss(GetOwner(), 11); }
void CStateVantrok::Enter() { EnterBoss(GetOwner(), 14); }
void CStateJevvetBot::Enter() { EnterBoss(GetOwner(), 15); }
void CStateZarquil::Enter() { EnterBoss(GetOwner(), 16); }
void CStateOrrisa::Enter() { EnterBoss(GetOwner(), 0); }

// Names no boss, so no tactic's enter step clears these two words and the state does it itself.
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
    // RunQuellanTactic compares each actor's handle with this word: a match takes the boss's power
    // set routine, any other actor the copies' routine. The record's id becomes 12 only in the
    // state's Update.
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
bool CStateOrrisa::Update(SActorControl* c)
{
    // Orrisa's routine is boss 12's copies' routine on its own actor, without a boss id.
    CActorAIDecision* brain = GetOwner();
    if (brain->mActor && c) RunQuellanCopy(brain, c);
    brain->SetState(1);
    return false;
}
bool CStateQuellan::Update(SActorControl* c) { return TacticThenIdle(GetOwner(), 12, c, 12); }
bool CStateVantrok::Update(SActorControl* c) { return TacticThenIdle(GetOwner(), 14, c, 14); }
bool CStateJevvetBot::Update(SActorControl* c) { return TacticThenIdle(GetOwner(), 15, c, 15); }
bool CStateZarquil::Update(SActorControl* c) { return TacticThenIdle(GetOwner(), 16, c, 16); }

bool CStateDurmak::Update(SActorControl*)
{
    GetOwner()->SetState(1);
    return false;
}

// Unlike the states above, this one and Krogath's run no tactic here and report true; their
// tactics run from BossStep.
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

// Brasko and Skellow don't switch to Idle here; they stay in their state and pass on the tactic's
// own result.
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
        // Excludes a hero exactly at the radius, and any hero 36 or more units higher or lower
        // than the boss, however near.
        if (std::sqrt(dx * dx + dy * dy + dz * dz) >= radius || std::fabs(dz) >= 36.0f) continue;
        points += hero->IsAiControlled() ? 1 : 2;
    }
    // A hero steered by a player counts 2 and an AI hero 1. One of each makes 3 and is a crowd, as
    // are two players or three AI heroes; a lone player or two AI heroes are not.
    return points >= 3;
}

// Prefers heroes steered by players. With an AI hero at 50 units and a player at 300, a limit of
// 400 returns the player.
CActor* CActorAIDecision::FindNearestHero(CActor* from, float maxDistance) const
{
    CActor* origin = from ? from : mActor;
    if (!origin) return nullptr;
    const SVec3& at = origin->GetOrigin();
    CActor* nearest = nullptr;
    CActor* lastAi = nullptr;
    // Distances are compared squared, which saves the square root. A tie goes to the later slot
    // because the test is "not greater".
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

// For the ids listed together the tactic's answer is final. The surrounded power is reached only
// by boss 2 when its tactic returns false, and by ids without a case.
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
    // The cheap tests come first, so the loop over the heroes runs only when the power could
    // really be used.
    if (!(now > gBossNextPower) || !HasChainedNode(5) || mState == 20 || !CountCrowd(100.0f)) return false;
    gBossNextPower = now + 4.0f;
    WaitFor(1.0f);
    mActor->SayBossTaunt();
    // The same two bits go into both words, so the buttons count as newly pressed and as held in
    // this think.
    control->m_uHeld |= (1u << 7) | (1u << 5);
    control->m_uPressed |= (1u << 7) | (1u << 5);
    return true;
}

void CActorAIDecision::BossHook(SActorControl*)
{
    if (gBossId == 9)
        RunGhorratDeckGunHook(this);
    else if (gBossId == 1)
        RunBraskoLaserHook(this);
}

namespace
{
void PlayEffectAt(uint32_t effect, uint32_t owner, const SVec3& at, const SVec3& direction)
{
    IFxManager* fx = GetFxManager();
    // Effect 0 means no effect, so callers may pass it without a test of their own.
    if (!fx || effect == 0) return;
    SFxPlayParams request = {};
    request.m_uTemplateId = effect;
    request.m_vPosition = at;
    request.m_vDirection = direction;
    request.m_uFirstEntity = owner;
    request.m_iSecondBone = -1;
    request.m_fLifeOverride = -1.0f;
    request.m_fTimeScale = 1.0f;
    request.m_afColourOverride[0] = request.m_afColourOverride[1] = request.m_afColourOverride[2] = -1.0f;
    fx->PlayEffect(request);
}

void PlayBeamBetween(uint32_t owner, const SVec3& from, const SVec3& to, uint32_t effect)
{
    const SVec3 full = {to.x - from.x, to.y - from.y, to.z - from.z};
    const float length = std::sqrt(full.x * full.x + full.y * full.y + full.z * full.z);
    // Equal end points give a zero direction instead of a division by zero.
    const SVec3 unit = length > 0.0f ? SVec3{full.x / length, full.y / length, full.z / length} : SVec3{0, 0, 0};
    // Plays the effect three times: at the start with the full vector, at the start with the unit
    // vector and at the end with the unit vector. From (0, 0, 0) to (0, 0, 200) those are (0, 0,
    // 200) and (0, 0, 1).
    PlayEffectAt(effect, owner, from, full);
    PlayEffectAt(effect, owner, from, unit);
    PlayEffectAt(effect, owner, to, unit);
}
} // namespace

void CActorAIDecision::PlayBeam(uint32_t from, uint32_t to, uint32_t effect)
{
    CEntity* source = GetEntityChecked(from);
    CEntity* target = GetEntityChecked(to);
    // A beam needs both entities; if either handle no longer resolves, nothing is played.
    if (!source || !target) return;
    PlayBeamBetween(from, source->GetOrigin(), target->GetOrigin(), effect);
}

void CActorAIDecision::PlayBeamPoints(const SVec3& from, const SVec3& to, uint32_t effect)
{
    // Without an actor the beam is still played, with owner 0.
    PlayBeamBetween(mActor ? mActor->GetHandle() : 0u, from, to, effect);
}

void CActorAIDecision::MaybeTaunt(float chance)
{
    if (RandomFloat(true) < chance)
    {
        if (mActor) mActor->SayBossTaunt();
    }
}

bool PlayBossSound(const char* name, float volume, uint32_t& listener, float gap)
{
    const float now = Now();
    if (!(now > gBossNextSound)) return false;
    // The gap starts before the name and listener are checked, so a failed call uses it up too.
    // With a gap of 5 at time 60, further calls return false until after 65.
    gBossNextSound = now + gap;
    ISoundSystem* sounds = GetSoundSystem();
    const int32_t id = sounds && name ? sounds->GetSoundId(name, 0, 0) : -1;
    if (id < 0) return false;
    CEntity* who = GetEntityChecked(listener);
    if (!who) who = GetEntityChecked(gBossListener);
    if (!who) who = GetPlayerHero(0);
    if (!who) return false;
    // The chosen listener is written back to the caller and to the record, so a later call whose
    // own handle is stale stays with the same one.
    listener = who->GetHandle();
    gBossListener = listener;
    // The sound plays on the listener; the volume is the entity sound's whole-number level
    // (1 for the bosses' own lines).
    GetGameSound().PlayEntitySound(listener, id, int32_t(volume));
    return true;
}
