// The zone hero-state record: building, checking, capturing from the running game and
// placing the party back; the side-mission stack's push and pop.
#include "game/session/ZoneHeroState.h"

#include <cmath>
#include <cstring>

#include "actors/Actor.h"
#include "core/Text.h"
#include "entities/World.h"
#include "game/map/Map.h"
#include "game/missions/MissionMgr.h"
#include "game/session/GameObject.h"

namespace
{
// Records where the party stood in a zone and puts it back there later. CaptureZoneHeroState fills
// a record from the running game, the side-mission stack keeps copies of such records, and
// PlacePartyFromZoneRecord moves the heroes from one. An all-zero position stands for "nothing
// stored", both for a hero's pose and for the return point, and capture and placement both depend
// on that. Sanitise repairs texts and guard bytes in place, but it only reports bad floats.
void EndText(char* field, size_t size)
{
    if (!std::memchr(field, 0, size)) field[size - 1] = 0;
}

struct SPlacement
{
    float x, y, z, turn;
};
// One place per hero index, 40 units out along the world axes and 10 up, each turned about a
// quarter turn (1.57 radians) further than the one before.
const SPlacement kReturnPlacements[SZoneHeroState::kPlayers] = {
    {40.0f, 0.0f, 10.0f, 0.0f},
    {0.0f, 40.0f, 10.0f, 1.57f},
    {-40.0f, 0.0f, 10.0f, 3.14f},
    {0.0f, -40.0f, 10.0f, 4.71f},
};
} // namespace

void SZoneHeroState::Reset()
{
    std::memset(this, 0, sizeof(*this));
    // The guards are set after the memset, which would otherwise clear them.
    uZoneGuard = kGuard;
    for (SName& name : aNames)
        name.uGuard = kGuard;
}

// False means some pose or return value is infinite or not a number; that value stays in the
// record, so the caller must act on the result.
bool SZoneHeroState::Sanitise()
{
    EndText(acZoneName, sizeof(acZoneName));
    uZoneGuard = kGuard;
    for (SName& name : aNames)
    {
        EndText(name.acText, sizeof(name.acText));
        name.uGuard = kGuard;
    }
    bool finite = true;
    for (const float* pose : afPose)
        for (int32_t k = 0; k < 6; ++k)
            finite = finite && std::isfinite(pose[k]);
    for (int32_t k = 0; k < 3; ++k)
        finite = finite && std::isfinite(afReturnPoint[k]) && std::isfinite(afReturnAngles[k]);
    return finite;
}

bool SSideMissionStack::Push(const SZoneHeroState& record)
{
    if (iCount < 0 || iCount >= kEntries) return false;
    aEntries[iCount++] = record;
    return true;
}

// Only the count drops; the popped entry keeps its contents until a later Push overwrites it.
bool SSideMissionStack::Pop()
{
    if (iCount <= 0 || iCount > kEntries) return false;
    --iCount;
    return true;
}

bool SSideMissionStack::CheckAndSanitise()
{
    if (iCount < 0 || iCount > kEntries) return false;
    bool sound = true;
    // Sanitise stands first in the condition so that every entry is repaired even after one has
    // failed. Entries above iCount are included, so a bad float in an unused one also gives false.
    for (SZoneHeroState& entry : aEntries)
        sound = entry.Sanitise() && sound;
    return sound;
}

void CaptureZoneHeroState(SZoneHeroState& record, uint32_t returnEntity)
{
    const char* zone = GetMap().GetZoneName();
    // Without a zone name the record is left exactly as it was.
    if (!zone || !zone[0]) return;
    GetMissionMgr().SaveObjectiveStates(record);
    CGame& game = GetGameObject();
    uint32_t heroes[CGame::kPlayers];
    const int32_t count = game.GetHeroes(heroes, -1);
    for (int32_t i = 0; i < SZoneHeroState::kPlayers; ++i)
    {
        float* pose = record.afPose[i];
        std::memset(pose, 0, sizeof(record.afPose[i]));
        // Only the first count handles are read, as the rest of the array is not initialised here.
        // Missing or dead heroes keep the zeroed pose, which placement takes as "nothing stored".
        CActor* actor = i < count ? GetActor(heroes[i]) : nullptr;
        if (!actor || !actor->IsAlive()) continue;
        const SVec3& origin = actor->GetOrigin();
        const SVec3& angles = actor->GetAngles();
        pose[0] = origin.x, pose[1] = origin.y, pose[2] = origin.z;
        pose[3] = angles.x, pose[4] = angles.y, pose[5] = angles.z;
    }
    // Names go by player number, while the poses above follow the order of the GetHeroes list.
    for (int32_t i = 0; i < SZoneHeroState::kPlayers; ++i)
    {
        record.aNames[i].acText[0] = 0;
        record.aNames[i].uGuard = SZoneHeroState::kGuard;
        const handle_str<0> character = game.GetPlayerCharacter(i);
        if (!character.empty()) strcpy_Safe(record.aNames[i].acText, character.c_str(), 32);
    }
    // With no return entity the point stays zero, which makes placement use the stored poses
    // instead of the formation.
    CEntity* anchor = returnEntity ? GetEntity(returnEntity) : nullptr;
    const SVec3 zero = {0.0f, 0.0f, 0.0f};
    const SVec3 point = anchor ? anchor->GetOrigin() : zero;
    const SVec3 angles = anchor ? anchor->GetAngles() : zero;
    record.afReturnPoint[0] = point.x, record.afReturnPoint[1] = point.y, record.afReturnPoint[2] = point.z;
    record.afReturnAngles[0] = angles.x, record.afReturnAngles[1] = angles.y,
    record.afReturnAngles[2] = angles.z;
    strcpy_Safe(record.acZoneName, zone, 64);
    record.uZoneGuard = SZoneHeroState::kGuard;
}

void PlacePartyFromZoneRecord(const SZoneHeroState& record)
{
    CGame& game = GetGameObject();
    uint32_t heroes[CGame::kPlayers];
    const int32_t count = game.GetHeroes(heroes, -1);
    const float* rp = record.afReturnPoint;
    // Compares the squared length, so a point within 0.1 of the origin counts as unset: 0.05 on
    // one axis gives 0.0025 and uses the poses, 0.2 gives 0.04 and uses the formation.
    if (rp[0] * rp[0] + rp[1] * rp[1] + rp[2] * rp[2] <= 0.01f)
    {
        int32_t last = -1;
        for (int32_t i = 0; i < count && i < SZoneHeroState::kPlayers; ++i)
        {
            const float* pose = record.afPose[i];
            if (pose[0] == 0.0f && pose[1] == 0.0f && pose[2] == 0.0f) continue;
            CEntity* hero = GetEntity(heroes[i]);
            if (!hero) continue;
            hero->SetOriginAndAngles({pose[0], pose[1], pose[2]}, {pose[3], pose[4], pose[5]});
            last = i;
        }
        CActor* leader = last >= 0 ? GetActor(heroes[last]) : nullptr;
        if (!leader) return;
        // Runs after the first pass so that the leader already stands at its restored place. If
        // heroes 0 and 2 have poses and hero 1 has none, last is 2 and hero 1 joins hero 2.
        for (int32_t i = 0; i < count && i < SZoneHeroState::kPlayers; ++i)
        {
            const float* pose = record.afPose[i];
            if (pose[0] != 0.0f || pose[1] != 0.0f || pose[2] != 0.0f) continue;
            CActor* actor = GetActor(heroes[i]);
            if (!actor) continue;
            actor->SetOriginAndAngles(leader->GetOrigin(), {0.0f, 0.0f, 0.0f});
            actor->SnapToPathGrid();
        }
        return;
    }
    PlaceTeamInFormation(record.afReturnPoint, record.afReturnAngles);
}

void PlaceTeamInFormation(const float (&point)[3], const float (&angles)[3])
{
    uint32_t heroes[CGame::kPlayers];
    const int32_t count = GetGameObject().GetHeroes(heroes, -1);
    for (int32_t i = 0; i < count && i < SZoneHeroState::kPlayers; ++i)
    {
        CActor* actor = GetActor(heroes[i]);
        if (!actor) continue;
        const SPlacement& p = kReturnPlacements[i];
        // The offsets are not rotated by the angles. For point (100, 200, 0), hero 1 is set at
        // (100, 240, 10) before the snap.
        actor->SetOriginAndAngles({point[0] + p.x, point[1] + p.y, point[2] + p.z},
                                  {angles[0], angles[1], angles[2] + p.turn});
        actor->SnapToPathGrid();
    }
}
