// The null backend's shared state: the running flags, the ids and the event queues.
#pragma once
#include <cstddef>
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

// The settings: the environment variable of that name, else the value the settings file
// ($QZT_STEAM_SETTINGS) gives it in the section of $QZT_STEAM_IDENTITY; null when unset.
const char* Setting(const char* name);
// Takes the settings of the identity's section (or of the whole file without an identity)
// from a settings file's text; false when the named section is not there.
bool ParseSettings(const char* text, size_t size, const char* identity);
// True while the LAN backend runs (QZT_STEAM_BACKEND=lan).
bool IsLan();
// Passes a platform warning to the installed warning hook.
void Warn(const char* text);
// A packet for the user (side 0) or the game server (side 1) arrived from a peer.
// The fewest free slots of the four incoming packet queues.
int QueueRoom();
void DeliverIncoming(int side, uint64_t sender, int32_t channel, const void* data, uint32_t size);

// The LAN backend: started and stopped with the layer, pumped by SteamAPI_RunCallbacks.
bool LanStart();
void LanStop();
void LanPump();
ISteamMatchmaking* LanMatchmaking();
// Sends a packet to another copy's user or game server (fromServer: as this copy's server).
bool LanSend(bool fromServer, uint64_t target, const void* data, uint32_t size, int32_t sendType,
             int32_t channel);
bool LanSessionState(uint64_t remote, P2PSessionState_t* state);
// True when a checked link to that user is up.
bool LanHasLink(uint64_t user);
const char* LanMemberName(uint64_t id);
bool LanIsMember(uint64_t lobby, uint64_t user);
// The game server a known lobby names at that address.
bool LanServerAt(uint32_t ip, uint16_t port, uint64_t* server);
} // namespace steamnull
