// Game-wide state of the actor module around teams and the party: the taunt queue, the
// team-order cooldowns, the party's record refresh and the reward texts.
#pragma once
#include <cstdint>

// The most recent taunting attackers (at most three): a new taunter drops the oldest one,
// the same one again only extends its time.
constexpr int32_t kTauntQueueSize = 3;
void QueueAttacker(uint32_t entity, float duration);
// The newest living taunter whose time has not run out; spent entries are removed. 0 for
// none.
uint32_t GetCurrentTaunter();
int32_t GetTauntCount();
// Empties the queue (a zone is torn down).
void ResetAttackQueue();
// The four per-player team-order cooldowns go to -1 (a zone finished loading).
void ResetTeamOrderCooldowns();
float& TeamOrderCooldown(int32_t slot);
// The game time at which the current zone started for the actors (a zone finished loading).
void SetActorZoneStartTime(float time);
float GetActorZoneStartTime();

// The party's actors handed to their records' party rules.
void CollectPartyActors();
// Refreshes the party's records from their actors, or the actors from their records when
// restoring (then the heroes are given to their players again).
void UpdatePartyRecords(bool restore, bool force);

// "+12 reputation" over the party while damage numbers are shown.
void ShowReputationGain(int32_t amount);
// A reward in the HUD's hero frames for an actor (0: for no particular one).
void ShowHudReward(int32_t amount, int32_t unused, uint32_t entity);

class CActor;
struct SCharacterRecord;
// The hero-team actors that see stealthed entities (the record's "canSeeStealthed" or the
// summed "reveal_hidden" effect): true when a player-controlled one does; the last
// AI-controlled one found goes to aiSeer, which otherwise keeps what the caller set.
bool FindStealthSeers(CActor*& aiSeer);
// The roster's playable flag of the record's character.
bool IsPlayableRecord(const SCharacterRecord* record);
// Copies at most 19 characters and the terminator into the 20-character buffer.
void CopyText20(char (&destination)[20], const char* source);
