// The zone hero-state record (where the party stood in a zone, which characters played,
// the objective states, an optional return point) and the side-mission stack of two such
// records. Both travel raw in saved games, so their layouts are fixed.
#pragma once
#include <cstddef>
#include <cstdint>

struct SZoneHeroState
{
    static constexpr int kPlayers = 4;
    static constexpr int kObjectiveStates = 255;
    static constexpr uint8_t kGuard = 0x7F;

    char acZoneName[64];
    uint8_t uZoneGuard;
    uint8_t auPad0[3];
    float afPose[kPlayers][6]; // origin x, y, z then angles x, y, z
    struct SName
    {
        char acText[32];
        uint8_t uGuard;
    } aNames[kPlayers];
    uint8_t auObjectiveStates[kObjectiveStates];
    uint8_t uPad1;
    float afReturnPoint[3];
    float afReturnAngles[3];

    // Empty names with their guards, zero states, no return point, zero padding.
    void Reset();
    // Ends every text at its field and puts the guard bytes back (for records from saves);
    // false when a position or angle is not a finite number.
    bool Sanitise();
};
static_assert(sizeof(SZoneHeroState) == 576);
static_assert(offsetof(SZoneHeroState, afPose) == 68);
static_assert(offsetof(SZoneHeroState, aNames) == 164);
static_assert(offsetof(SZoneHeroState, auObjectiveStates) == 296);
static_assert(offsetof(SZoneHeroState, afReturnPoint) == 552);
static_assert(offsetof(SZoneHeroState, afReturnAngles) == 564);

struct SSideMissionStack
{
    static constexpr int32_t kEntries = 2;

    SZoneHeroState aEntries[kEntries]; // entry 0 the bottom
    int32_t iCount;

    // False when the stack already holds two records (the push is dropped).
    bool Push(const SZoneHeroState& record);
    // Drops the top record; false when there is none.
    bool Pop();
    SZoneHeroState* Top() { return iCount > 0 && iCount <= kEntries ? &aEntries[iCount - 1] : nullptr; }
    // A block from a save checks when its count is 0..2; its texts are then ended.
    bool CheckAndSanitise();
};
static_assert(sizeof(SSideMissionStack) == 1156);
static_assert(offsetof(SSideMissionStack, iCount) == 1152);

// Fills the record from the running game: objective states, the heroes' poses and the
// players' characters, the return point of the entity (0: none) and the zone name. A
// game with no zone loaded leaves the record as it was.
void CaptureZoneHeroState(SZoneHeroState& record, uint32_t returnEntity);
// Moves the party's heroes to the places the record holds.
void PlacePartyFromZoneRecord(const SZoneHeroState& record);
// The team formation at a point: hero i of the hero list 40 units out on its side of the
// point (and 10 up), facing the point's angles turned by a quarter turn per hero, then
// snapped onto the path grid.
void PlaceTeamInFormation(const float (&point)[3], const float (&angles)[3]);
