// The buttons of a player's controller that act on the team as a whole: reviving a
// downed hero, regrouping a stranded one, switching heroes, ordering the team's AI and
// cycling the powers of the hero's four power slots. The game frame runs the four
// handlers for every player slot, in this order.
#pragma once
#include <cstdint>

class CActor;

// Hero switch and team orders.
void UpdatePlayerButtons1(int32_t player);
// Power slot cycling.
void UpdatePlayerButtons2(int32_t player);
// Regroup of a stranded hero.
void UpdatePlayerButtons3(int32_t player);
// Revival of the player's downed hero.
void UpdatePlayerButtons4(int32_t player);
// Hands the player from the actor to team slot i of the list; true when it switched.
bool HandPlayerToTeammate(CActor* actor, int32_t player, const uint32_t* team, int32_t count, int32_t i);
// The game frame's player step: the four handlers for each player slot below the
// controller count, skipping a slot while the clock is paused or its player is busy.
void RunPlayerButtons();

// The actor a player slot controls, or null.
CActor* GetPlayerSlotActor(int32_t player);
// The game time before which a player's next team order does nothing; -1 at zone start.
float GetTeamOrderCooldown(int32_t player);
void ResetPlayerButtonCooldowns();
// Test access: how often the handlers had the AI think for a player's hero.
int32_t GetPlayerButtonThinks(int32_t player);
