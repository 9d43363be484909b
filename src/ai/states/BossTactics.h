// The bosses' tactics, one file each: what each sets on entering its state and what it
// does in a think (true when it drove the actor).
#pragma once
#include "core/MathUtils.h"

class CActorAIDecision;
struct SActorControl;

void EnterBraskoTactic(CActorAIDecision* brain);
bool RunBraskoTactic(CActorAIDecision* brain, SActorControl* control);
// The laser of a weak boss 1, also run while its brain waits.
void RunBraskoLaserHook(CActorAIDecision* brain);
void EnterKrogathTactic(CActorAIDecision* brain);
bool RunKrogathTactic(CActorAIDecision* brain, SActorControl* control);
void EnterSkellowTactic(CActorAIDecision* brain);
bool RunSkellowTactic(CActorAIDecision* brain, SActorControl* control);
void EnterSylquineTactic(CActorAIDecision* brain);
bool RunSylquineTactic(CActorAIDecision* brain, SActorControl* control);
void EnterVeskTactic(CActorAIDecision* brain);
bool RunVeskTactic(CActorAIDecision* brain, SActorControl* control);
void EnterHaldrunTactic(CActorAIDecision* brain);
bool RunHaldrunTactic(CActorAIDecision* brain, SActorControl* control);
void EnterNhollowTactic(CActorAIDecision* brain);
bool RunNhollowTactic(CActorAIDecision* brain, SActorControl* control);
void EnterUmbrathTactic(CActorAIDecision* brain);
bool RunUmbrathTactic(CActorAIDecision* brain, SActorControl* control);
void EnterGhorratTactic(CActorAIDecision* brain);
bool RunGhorratTactic(CActorAIDecision* brain, SActorControl* control);
// The deck gun of boss 9, run first in every think and while its brain waits.
void RunGhorratDeckGunHook(CActorAIDecision* brain);
void EnterThessiqTactic(CActorAIDecision* brain);
bool RunThessiqTactic(CActorAIDecision* brain, SActorControl* control);
bool RunQuellanTactic(CActorAIDecision* brain, SActorControl* control);
// The copies' routine of boss 12, which the Orrisa state runs for its own actor.
bool RunQuellanCopy(CActorAIDecision* brain, SActorControl* control);
void EnterVantrokTactic(CActorAIDecision* brain);
bool RunVantrokTactic(CActorAIDecision* brain, SActorControl* control);
// Boss 14's bolt point chasing the hero by one frame of `dt`; its velocity is kept apart
// and capped at VantrokBoltSpeedCap.
extern SVec3 gVantrokBoltVelocity;
void StepVantrokBolt(SVec3& point, const SVec3& hero, bool heroAirborne, float dt);
float VantrokBoltSpeedCap(float dt, bool heroAirborne);
void EnterJevvetBotTactic(CActorAIDecision* brain);
bool RunJevvetBotTactic(CActorAIDecision* brain, SActorControl* control);
void EnterZarquilTactic(CActorAIDecision* brain);
bool RunZarquilTactic(CActorAIDecision* brain, SActorControl* control);
// Lifts the invulnerability boss 16's tactic set when another boss takes over the record.
void LeaveZarquilTactic();
