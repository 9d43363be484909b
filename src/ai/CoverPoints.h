// The shared cover table built from the zone's cover waypoints, and the line-test budget
// that every brain shares within one game time value.
#pragma once
#include <cstdint>

struct SAICoverPoints
{
    static constexpr int32_t kMaxPoints = 30;
    struct SPoint
    {
        uint32_t m_uWaypoint = 0;
        float m_fReservedUntil = 0.0f;
    };
    int32_t m_iCount = 0;
    SPoint m_aPoints[kMaxPoints];
};
extern SAICoverPoints AICoverPoints;

// At most two line tests run per game time value; a refused brain keeps its priority and
// is served first once its total is the highest.
struct SAITraceBudget
{
    float m_fTime = -1.0f;
    int32_t m_iTraces = 0;
    uint32_t m_uWaiting = 0;
    int32_t m_iWaitingPriority = 0;
    uint32_t m_uLastTraced = 0;
    bool m_bCached = false;
};
extern SAITraceBudget AITraceBudget;

// The name of cover waypoint n: "wp_cover" and n in at least two decimal digits.
void CoverWaypointName(uint32_t n, char (&out)[24]);
