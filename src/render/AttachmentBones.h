// The fixed table of the 29 attachment bones that models, bolt-ons and characters name.
#pragma once
#include <cstdint>

// The index of a bone name (case-insensitive); "none" gives all bits set and found true,
// an unknown name 2 ("Bip01 Pelvis") and found false.
uint32_t GetBoneIndex(const char* name, bool* found);
// The name of an index; a negative index gives the first name, one above 28 the last.
const char* GetBoneName(int32_t index);
