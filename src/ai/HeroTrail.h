// The hero position trails: for each player slot the last 30 places where its hero stood
// on walkable ground, and the search for a safe point to fall back to.
#pragma once
#include <cstdint>

#include "core/MathUtils.h"

class CActor;

struct SHeroTrail
{
    static constexpr int32_t kSamples = 30;
    struct SSample
    {
        SVec3 m_vPosition;
        uint8_t m_uValid;
    };
    float m_fNextSampleTime = 0.0f;
    SSample m_aSamples[kSamples] = {};
    int32_t m_iWrite = 0;
    uint8_t m_uWrapped = 0;

    SSample* GetSample(int32_t index)
    {
        return index >= 0 && index < kSamples ? &m_aSamples[index] : nullptr;
    }
    // The index before `index`: wraps to 29 only once the ring has wrapped; -1 otherwise.
    int32_t PreviousIndex(int32_t index) const;
    // Clears the valid byte of the sample after `index`, wrapping from 29 to 0.
    void InvalidateNext(int32_t index);
    int32_t CountValid() const;
};

// What FindTrailPoint asks of its search and probe.
struct STrailQuery
{
    bool m_bCameraVisible = false; // the point must pass the camera's projection too
    bool m_bAcceptHits = false;    // the reachability probe may hit something and pass
    bool m_bMoveThere = false;     // a passing probe puts the hero at the point
};

void ResetTrail(SHeroTrail& trail);
// Adds the actor's grid position when the sample time has come and the place is new.
void SampleTrail(SHeroTrail& trail, CActor* actor);
// The newest valid sample not farther from `from` than the hero, walkable and reachable.
bool FindTrailPoint(SHeroTrail& trail, SVec3& out, CActor* actor, const SVec3& from,
                    const STrailQuery& query);
