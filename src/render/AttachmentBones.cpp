// The attachment bone table and its lookups.
#include "render/AttachmentBones.h"

#include <strings.h>

namespace
{
// The position in this table is the bone's index, so the order must not change. "Gun1" is 15, and
// the fx names follow, "fx01" at 16 to "fx13" at 28. The length matches CActorNodes::kBones.
constexpr const char* kBones[29] = {"Motion",
                                    "Bip01",
                                    "Bip01 Pelvis",
                                    "Bip01 Spine1",
                                    "Bip01 Spine2",
                                    "Bip01 Neck",
                                    "Bip01 Head",
                                    "Bip01 L Hand",
                                    "Bip01 R Hand",
                                    "Bip01 L Toe0",
                                    "Bip01 R Toe0",
                                    "Bip01 L UpperArm",
                                    "Bip01 R UpperArm",
                                    "Bip01 L Forearm",
                                    "Bip01 R Forearm",
                                    "Gun1",
                                    "fx01",
                                    "fx02",
                                    "fx03",
                                    "fx04",
                                    "fx05",
                                    "fx06",
                                    "fx07",
                                    "fx08",
                                    "fx09",
                                    "fx10",
                                    "fx11",
                                    "fx12",
                                    "fx13"};
} // namespace

// A null name counts as unknown, and found may be null. A caller that must tell a real "Bip01
// Pelvis" from an unknown name needs found, as both return 2.
uint32_t GetBoneIndex(const char* name, bool* found)
{
    if (found) *found = true;
    // As a signed index this value is -1, which GetBoneName answers with "Motion", so "none" does
    // not survive the round trip.
    if (name && strcasecmp(name, "none") == 0) return 0xFFFFFFFFu;
    for (uint32_t i = 0; name && i < 29; ++i)
        if (strcasecmp(kBones[i], name) == 0) return i;
    if (found) *found = false;
    return 2;
}

const char* GetBoneName(int32_t index)
{
    if (index < 0) return kBones[0];
    // Index 40, for example, gives "fx13".
    return kBones[index > 28 ? 28 : index];
}
