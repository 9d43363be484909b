// The boss record and its reset.
#include "ai/states/BossRecord.h"

int32_t gBossId = 0;
uint32_t gBossWords[kBossWords] = {};
float gBossNextPower = 0.0f;
float gBossNextSound = 0.0f;
uint32_t gBossListener = 0;

void ResetBossRecord()
{
    gBossId = 0;
    // Words read through GetBossFloat become 0.0f as well, since a float with all bits zero is
    // zero.
    std::memset(gBossWords, 0, sizeof(gBossWords));
    gBossNextPower = 0.0f;
    gBossNextSound = 0.0f;
    gBossListener = 0;
}
