// Two Park-Miller random streams (x * 16807 mod 2^31 - 1): a local one seeded from the
// engine's tick counter, and a synchronised one that every machine of an online session
// seeds alike and draws from in the same order. `synced` picks the stream.
#pragma once
#include <cstdint>

// The next draw as a float in [0, 1): state * 2^-31, kept below 1.
float RandomFloat(bool synced);
// 2 * RandomFloat - 1.
float RandomSigned(bool synced);
// lo + (hi - lo) * RandomFloat.
float RandomFloatRange(float lo, float hi, bool synced);
// An integer from the smaller to the larger bound, both included; bounds in either order.
int32_t RandomInt(int32_t a, int32_t b, bool synced);
// Sets the stream's state; for the synchronised stream also zeroes its draw counter.
void SeedRandom(uint32_t seed, bool synced);
uint32_t GetRandomSeed(bool synced);
// Draws taken from the synchronised stream since it was last seeded.
uint32_t GetSyncedRandomDraws();
