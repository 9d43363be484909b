// The bosses' tactics, one file each: what each sets on entering its state and what it
// does in a think (true when it drove the actor).
#pragma once

class CActorAIDecision;
struct SActorControl;

void EnterVeskTactic(CActorAIDecision* brain);
bool RunVeskTactic(CActorAIDecision* brain, SActorControl* control);
void EnterJevvetBotTactic(CActorAIDecision* brain);
bool RunJevvetBotTactic(CActorAIDecision* brain, SActorControl* control);
