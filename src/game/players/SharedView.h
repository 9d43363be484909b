// The co-operative camera aids: the shared focus point of the players' heroes (weighted
// by nearness to the camera), the smoothed look-ahead, and the shared-view limits that
// keep every hero inside one view. The camera supplies its point projection and edge
// clamp through ISharedViewCamera.
#pragma once
#include <cstdint>

#include "core/MathUtils.h"

class ISharedViewCamera
{
  public:
    virtual ~ISharedViewCamera() = default;
    // Normalized screen coordinates x, y and depth z of a world point; true when it lies
    // inside the rectangle of half-size 1 + margin / 512.
    virtual bool ProjectPoint(const SVec3& point, float margin, float& x, float& y, float& z) = 0;
    // The point on the move from `from` to `to` where the projection reaches the limit on
    // one axis (0 x, 1 y).
    virtual SVec3 EdgeClamp(const SVec3& from, const SVec3& to, int32_t axis, float limit) = 0;
};

namespace sharedview
{
constexpr float kViewLimit = 0.8f;
constexpr float kInsideMargin = -150.0f;
constexpr float kCoordinatesMargin = -1000.0f;
constexpr float kTurnStep = 0.08726646f; // 5 degrees
constexpr float kNearWeight = 1000.0f;
constexpr float kMaxLookAhead = 120.0f;

// The factor that slows a camera turn as a hero nears the view's edge: 1 up to 0.6,
// falling to 0.05 at 0.9, and 0.05 beyond.
float EdgeFactor(float a);
// Inside the shared view: |x| and |y| of the projection at most 0.8.
bool IsInside(ISharedViewCamera& camera, const SVec3& point);
// Limits a move that would leave the shared view; true when the move may go on.
bool ClampMove(ISharedViewCamera& camera, const SVec3& from, SVec3& to);
// Scales turn and other by the edge factor of the hero at the projected (x, y, z); false
// (nothing scaled) when turning would push the hero further out or it is behind.
bool LimitTurn(float x, float y, float z, float& turn, float& other);
// o = o k + v (1 - k), with v cut to 120 and k = 0.5^dt when |v| >= |o|, else 0.75^dt.
void SmoothLookAhead(SVec3& offset, SVec3 target, float dt);

// One hero (or extra actor) that pulls the shared focus.
struct SFocusCandidate
{
    SVec3 m_position; // raised position (or center for the extra actors)
    float m_fYaw = 0.0f;
    SVec3 m_lookAhead{0, 0, 0};
    bool m_bRaisePower = true; // false for the default-target actor
    bool m_bAddsYaw = true;    // false for the camera's focus actor
};
// The weighted focus of the candidates seen from the camera position, with n the count
// that sets the weights' power. False when nothing was added; else focus, heading
// (wrapped to [-pi, pi]) and the summed look-ahead of the heroes.
bool ComputeFocus(const SFocusCandidate* candidates, int32_t count, const SVec3& camera, int32_t n,
                  SVec3& focus, float& heading, SVec3& lookAheadSum);
} // namespace sharedview
