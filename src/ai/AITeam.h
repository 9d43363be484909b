// An AI team: up to eight brains that fight side by side (the heroes, or a pack of enemies
// standing close together). Its members share help requests, the turn-taking of melee
// attacks and, for the heroes, the follow point around the player's hero. The pool and its
// handles are the AI system's; the team routines live in AITeam.cpp and TeamTactics.cpp.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/MathUtils.h"

class CActor;

// One help request: who asks (0 = free entry), about whom, which kinds of help, when it
// runs and how urgent it is.
struct SAITeamHelpRequest
{
    uint32_t m_uRequester = 0;
    uint32_t m_uSubject = 0;
    uint32_t m_uKindMask = 0;
    float m_fStart = 0.0f;
    float m_fEnd = 0.0f;
    int32_t m_iPriority = 0;
};

class CAITeam
{
  public:
    static constexpr int32_t kMembers = 8;
    static constexpr int32_t kHelpRequests = 20;

    virtual ~CAITeam() = default;

    // The request entries: a new one takes the first free slot; a full list drops it.
    // A negative priority is never posted.
    void AddHelpRequest(uint32_t kinds, uint32_t requester, int32_t priority, uint32_t subject, float duration,
                        float now);
    // The first active entry (live requester, start <= now < end) sharing a bit with the
    // mask, and its index; null when none.
    const SAITeamHelpRequest* FindHelpRequest(uint32_t kinds, float now, int32_t& index) const;
    // Frees the entry unless an attack order still runs.
    void CloseHelpRequest(int32_t index, float now);
    // The member's index, or -1.
    int32_t FindMember(uint32_t brain) const;
    // Removes the member: the last one takes its place.
    void RemoveMember(uint32_t brain);

    uint32_t mMembers[kMembers] = {};
    int32_t mMemberCount = 0;
    SAITeamHelpRequest mHelpRequests[kHelpRequests] = {};
    uint8_t bAlarm = 0;
    uint8_t mOrderKind = 0;
    SVec3 mFollowPoint[3] = {};
    SVec3 mRearPoint = {0.0f, 0.0f, 0.0f};
    float mCreatedTime = 0.0f;
    // While the game time is before this, an attack order of the team runs.
    float mOrderUntil = 0.0f;
    float mRegroupUntil = 0.0f;
    float mTacticsTime = 0.0f;
    float mSwing = 1.0f;
    float mSwingProgress = -0.3f;
    float mFormationTime = 0.0f;
};

constexpr size_t kAITeamRecordSize = 616;

// The entity team that the team code compares: 29 heroes, 30 and 31 the enemies, 28 none;
// a switched actor counts 30 and 31 as 29 and 29 as 31.
int32_t EffectiveTeam(const CActor* actor);
// Whether two path points three steps ahead lie too close (|dx| + |dy| < 20).
bool PathPointsConflict(const SVec3& a, const SVec3& b);
// The orbit direction for an attacker at yaw `other` (degrees) against the reference at
// yaw `reference`, with the step (180 for the second of two); `keep` when equal.
int32_t OrbitDirection(float reference, float other, float step, int32_t keep);
