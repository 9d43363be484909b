// An AI team: brains that share help requests and take turns at a target. The record's
// members and routines come with the team code; the pool and its handles are the AI
// system's.
#pragma once
#include <cstddef>
#include <cstdint>

class CAITeam
{
  public:
    virtual ~CAITeam() = default;

    // While the game time is before this, an attack order of the team runs.
    float mOrderUntil = 0.0f;
    uint32_t mMembers[8] = {};
    int32_t mMemberCount = 0;
};

constexpr size_t kAITeamRecordSize = 616;
