// The null backend's shared state: the running flags, the ids and the event queues.
#pragma once
#include <cstdint>

#include "steam/Steam.h"

namespace steamnull
{
constexpr uint32_t kAppId = 480100;
constexpr uint64_t kUniverse = 1ull << 56;
constexpr uint64_t kIndividual = (1ull << 52) | (1ull << 32);
constexpr uint64_t kGameServer = 3ull << 52;
constexpr uint64_t kLobby = (8ull << 52) | (0x40000ull << 32);

bool IsRunning();
bool IsGameServerRunning();
uint32_t Account();
uint64_t UserId();
uint64_t ServerId();
const char* PersonaName();
// Queues an event for the client (or the game server) with an optional call handle.
void Post(bool gameServer, int32_t number, SteamAPICall_t call, const void* data, uint32_t size);
SteamAPICall_t NewCall();
// Answers pending server pings (from SteamAPI_RunCallbacks).
void RunServerPings();
// Forgets the networking and matchmaking state at start-up and shut-down.
void ResetNet();
// A member's persona name held by the matchmaking tables; null when unknown.
const char* MemberName(uint64_t id);
bool IsMember(uint64_t lobby, uint64_t user);
// 0 when the ticket names the id and was never used before; non-zero otherwise.
int32_t CheckTicket(const void* ticket, int32_t length, uint64_t steamId);
} // namespace steamnull
