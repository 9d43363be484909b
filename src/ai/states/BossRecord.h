// The boss record: the running boss's id and the 33 words whose meaning belongs to it,
// with the words and bytes that pattern "setstate" names write, and the shared boss
// timers. One boss runs at a time; the zone reset clears it all.
#pragma once
#include <cstdint>
#include <cstring>

constexpr int32_t kBossWords = 33;
extern int32_t gBossId;
extern uint32_t gBossWords[kBossWords];
// The next time a boss may use its surrounded power and the next time a boss sound may
// play (game times), and the remembered listener of boss sounds.
extern float gBossNextPower;
extern float gBossNextSound;
extern uint32_t gBossListener;

// Clears the record (the zone reset).
void ResetBossRecord();
// Plays a boss sound on the listener (the given one, else the remembered one, else the
// lead hero) once the gap since the last has passed; false for an unknown name or when
// no listener is found.
bool PlayBossSound(const char* name, float volume, uint32_t& listener, float gap);

// Byte b (0 lowest) of word w.
inline uint8_t GetBossByte(int32_t w, int32_t b)
{
    return uint8_t(gBossWords[w] >> (8 * b));
}
inline void SetBossByte(int32_t w, int32_t b, uint8_t v)
{
    gBossWords[w] = (gBossWords[w] & ~(0xffu << (8 * b))) | (uint32_t(v) << (8 * b));
}
inline float GetBossFloat(int32_t w)
{
    float f;
    std::memcpy(&f, &gBossWords[w], sizeof(f));
    return f;
}
inline void SetBossFloat(int32_t w, float f)
{
    std::memcpy(&gBossWords[w], &f, sizeof(f));
}

// The words that pattern names write.
enum : int32_t
{
    kBossPhase = 0,       // byte 1 the phase latch, byte 2 the knockback
    kBossStage = 1,
    kBossMode = 2,        // byte 2 the action toggle
    kBossValue = 3,       // u32, f32 or bytes; byte 1 the finisher hit
    kBossHealRequest = 4,
    kBossHealHeroRequest = 5,
    kBossHealHeroLatchWord = 7, // byte 1
    kBossShot = 9,
    kBossInflowWord = 12,       // byte 2 the inflow, byte 3 the other inflow
    kBossStageChangedWord = 13, // byte 0
};
