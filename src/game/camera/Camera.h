// The game camera: the interface the game reaches through GetCamera and its one
// implementation, which follows the party, runs the scripted and special modes, the
// magnets, the shake and the occluder fading, and projects world points to the screen.
#pragma once
#include <cstdint>

#include "core/HandleStr.h"
#include "core/MathUtils.h"
#include "game/camera/CameraBlend.h"
#include "gap/Math.h"

// The header uses these types through pointers, so a declaration is enough and files that include
// it do not pull in the entity or motion path headers. Inline code here that reached into one of
// them would need the full type.
class CEntity;
class CMotionPath;
struct SCameraMagnetData;

// A weighted pose: the blend record's fields (weight, distance, limits, eye point).
using SCameraInfluence = CameraBlend;

// The mode controller.
struct SCameraController
{
    // Each value is a separate bit of one byte, so they combine: kHold with kLongWay is 2 + 4 = 6.
    // A new flag needs an unused bit, 16 or above, and must fit in the uint8_t of m_uFlags.
    enum : uint8_t
    {
        kFocusOverride = 1,
        kHold = 2,
        kLongWay = 4,
        kSavedAngles = 8,
    };
    // Separate bits again, so a move, a pan and a field of view change can be marked together as 1
    // + 2 + 4 = 7. EndRunningScript takes one of these 16-bit values, as wide as m_uScript.
    enum : uint16_t
    {
        kScriptMove = 1,
        kScriptPan = 2,
        kScriptFov = 4,
    };
    SVec3 m_vMoveFrom{0, 0, 0};
    SVec3 m_vMoveTo{0, 0, 0};
    SVec3 m_vLookAt{0, 0, 0};
    float m_fPitch = 0.0f, m_fYaw = 0.0f, m_fDistance = 350.0f;
    SVec3 m_vPanFrom{0, 0, 0};
    SVec3 m_vPanTo{0, 0, 0};
    // Both ends start at 60, the same value as the initial m_fBaseFov and m_fFov, so a blend over
    // the untouched pair gives 60 at any fraction.
    float m_fFovFrom = 60.0f, m_fFovTo = 60.0f;
    float m_fSavedYaw = 0.0f, m_fSavedPitch = 0.0f;
    int32_t m_iMode = 0;
    float m_fEnd = 0.0f, m_fStart = 0.0f, m_fFocusEnd = 0.0f;
    uint16_t m_uScript = 0;
    uint8_t m_uFlags = 0;
    uint32_t m_uFocus = 0;
};

// Every method except the destructor is pure virtual, so adding one here also means overriding it
// in CZephraCamera. Without that the class turns abstract and GetCamera has no object to build.
class ICamera
{
  public:
    // Virtual so that deleting an implementation through an ICamera pointer runs the derived
    // destructor too.
    virtual ~ICamera() = default;
    virtual bool IsObstructed() = 0;
    virtual void Suspend() = 0;
    virtual bool IsSuspended() = 0;
    virtual uint32_t& GetLookTarget(uint32_t& out) = 0;
    virtual void SetLookTarget(uint32_t handle, float seconds) = 0;
    virtual void SetBehindYaw(float yaw) = 0;
    virtual void MarkInput() = 0;
    virtual void SetFadeOccluders(bool on) = 0;
    virtual void SetStiffness(float s) = 0;
    virtual void SetFOV(float degrees) = 0;
    virtual void ResetFOV() = 0;
    virtual void SetDistance(float d) = 0;
    // Takes degrees, and GetPitch gives degrees back, while the implementation keeps the angle in
    // radians. SetZoomPitch and GetZoomPitch follow the same rule.
    virtual void SetPitch(float degrees) = 0;
    virtual void SetZoomPitch(float degrees) = 0;
    virtual void SetDistanceLimits(float nearest, float farthest) = 0;
    virtual void SetZoomState(uint32_t n) = 0;
    virtual void UpdateVisibility() = 0;
    virtual float GetFeaturedWeight() = 0;
    virtual bool GetFadeOccluders() = 0;
    virtual float GetStiffness() = 0;
    virtual float GetFOV() = 0;
    virtual float GetViewFOV() = 0;
    // This is the distance asked for through SetDistance, which can differ from where the camera
    // is now; GetCurrentDistance reads the other value.
    virtual float GetDistance() = 0;
    virtual float GetPitch() = 0;
    virtual float GetZoomPitch() = 0;
    virtual float GetMaxDistance() = 0;
    virtual void PlaceAtOrigin() = 0;
    virtual void PlaceBehind(float yaw, const SVec3& point) = 0;
    virtual void Place(const SVec3& eye, const SVec3& lookAt) = 0;
    virtual void SyncFreeYaw() = 0;
    virtual void RestoreView() = 0;
    virtual void PlaceBehindEntity(CEntity* entity) = 0;
    virtual bool FindClearView(bool wideSearch) = 0;
    virtual void SetGoalPoint(const SVec3& point) = 0;
    // Points into the camera itself, so the values behind the pointer change as the camera moves.
    // Copy the vector if the old position is needed later. The same holds for GetEye and
    // GetReferencePoint.
    virtual const SVec3* GetLookAt() = 0;
    virtual float GetCurrentDistance() = 0;
    virtual const SVec3* GetEye() = 0;
    virtual void Shake(float amplitude, float duration, float speed) = 0;
    virtual void ShakeVertical(float amplitude, float duration, float speed) = 0;
    virtual void ShakeAlongAxis(float amplitude, float duration, float speed, const SVec3& axis) = 0;
    virtual void ShakeRandom(float amplitude, float duration) = 0;
    virtual void NoOp() = 0;
    virtual bool IsFreeFlyArmed() = 0;
    virtual void ToggleFreeFly() = 0;
    virtual bool GetFreeview() = 0;
    virtual void SetFreeview(bool on) = 0;
    virtual bool GetFreeviewPaused() = 0;
    virtual void SetFreeviewPaused(bool on) = 0;
    virtual void HandleZoomInput(float x, float y) = 0;
    virtual void Update(float lookX, float lookY, uint8_t button0, uint8_t button1, uint8_t button2,
                        float moveX, float moveY) = 0;
    virtual void RequestSnap() = 0;
    virtual void HoldAutoYaw(float seconds) = 0;
    virtual void OnHeroChanged(const SVec3& point) = 0;
    virtual void GetPosition(SVec3& forward, SVec3& right, SVec3& up) = 0;
    virtual void GetViewMatrix(Gap::Math::igMatrix44f& out) = 0;
    virtual void GetInverseViewProjection(Gap::Math::igMatrix44f& out) = 0;
    // Gives the eye position, the same vector GetEye points to, and not the point looked at; for
    // that use GetLookAt. Unlike those two it copies, so the result stays fixed when the camera
    // moves on.
    virtual void GetFocus(SVec3& out) = 0;
    // The camera's forward, right and up axes as last updated ((1, 0, 0), (0, 1, 0), (0, 0, 1)
    // before the first update): the basis effects lay camera-space vectors along.
    virtual void GetAxes(SVec3& forward, SVec3& right, SVec3& up) = 0;
    virtual void SetClose(bool on) = 0;
    virtual void DropToGround(SVec3& point) = 0;
    virtual bool HasMotionPath() = 0;
    virtual void OverrideFocusToEntity(uint32_t handle, float seconds) = 0;
    virtual void ClearFocusOverride() = 0;
    // While the stick drives the camera (developer free-fly, freeview) it moves no actor.
    virtual bool IsMovementHeld() = 0;
    // The implementation answers this from the freeview flag and IsMovementHeld from the free-fly
    // flag, so a caller that cares about both states has to ask both.
    virtual bool IsMovementOverridden() = 0;
    // The camera follows the entity for the time (a player's throw).
    virtual void TrackEntity(uint32_t handle, float seconds) = 0;
    virtual void FollowMotionPath(const char* name, const char* subName, bool timed, bool hold, bool loop,
                                  const char* signal, uint32_t entity, bool attach) = 0;
    virtual void StopMotionPath() = 0;
    virtual void StartFreeFly() = 0;
    virtual void ShowLocation(const SVec3& eye, const SVec3& lookAt, float seconds) = 0;
    virtual void ViewFromEntity(uint32_t handle, float seconds) = 0;
    virtual void RideEntity(uint32_t handle, float seconds) = 0;
    virtual void SwingAround(float seconds) = 0;
    virtual void Freeze(float seconds) = 0;
    virtual void SetAngles(float distance, float yawDegrees, float pitchDegrees, float seconds) = 0;
    virtual void Move(const SVec3& to, float seconds, bool hold) = 0;
    virtual void MoveFromTo(const SVec3& from, const SVec3& to, float seconds, bool hold) = 0;
    virtual void Pan(const SVec3& degrees, float seconds, bool hold, bool longWay) = 0;
    virtual void PanFromTo(const SVec3& fromDegrees, const SVec3& toDegrees, float seconds, bool hold,
                           bool longWay) = 0;
    virtual void ChangeFOV(float degrees, float seconds, bool hold) = 0;
    virtual void FocusToEntity(uint32_t handle, float distance, float yawOffset, float pitchOffset,
                               float seconds, bool hold, const SVec3& offset) = 0;
    // Ends the current mode without giving a new eye or look-at point, by passing null for both to
    // EndMode and asking it to reset the look-at.
    virtual void EndScriptMode() = 0;
    virtual float GetTransitionFraction() = 0;
    virtual void GetTransitionLookAt(SVec3& out) = 0;
    virtual void UpdateTransitionFOV() = 0;
    virtual int32_t GetMode() = 0;
    // This setter and the six after it each store one framing value as given. No range or order is
    // checked, so the caller must keep the minimum distance below the maximum and the inner spread
    // below the outer.
    virtual void SetFeaturedFarWeight(float v) = 0;
    virtual void SetFeaturedNearWeight(float v) = 0;
    virtual void SetFeaturedInnerSpread(float v) = 0;
    virtual void SetFeaturedOuterSpread(float v) = 0;
    virtual void SetFeaturedSpreadFactor(float v) = 0;
    virtual void SetFeaturedMinDistance(float v) = 0;
    virtual void SetFeaturedMaxDistance(float v) = 0;
    virtual bool AddMagnet(uint32_t handle) = 0;
    virtual bool RemoveMagnet(uint32_t handle) = 0;
    virtual void ClearMagnets() = 0;
    virtual void RefreshMagnets() = 0;
    virtual SVec3& WorldToScreen(SVec3& out, const SVec3& point, const Gap::Math::igMatrix44f* matrix) = 0;
    // The point on the HUD's virtual screen (x, depth, y) through the playfield's projection,
    // or the camera's fixed one while no playfield gave a projection.
    virtual SVec3& ProjectToHud(SVec3& out, const SVec3& point) = 0;
    // True when the entity projects (as ProjectToHud) inside the screen edges widened by the
    // margin, its projection to out when given, or when the handle is not an actor; a point
    // behind the eye is off screen.
    virtual bool IsEntityOnScreen(uint32_t handle, float margin, SVec3* out) = 0;
    // The point the camera looks at: the automap's centre without a hero and the origin
    // of the off-screen indicators' directions.
    virtual const SVec3* GetReferencePoint() = 0;
    // Whether any of the sphere of that radius around the point is in view (unused: 0).
    virtual bool IsSphereVisible(const SVec3& point, float radius, int32_t unused) = 0;
    virtual void GetOffscreenPoint(uint32_t handle, float margin, SVec3& out) = 0;
    virtual int32_t GetVisibleCount() = 0;
    virtual void ClampToScreen(SVec3& out, CEntity* entity, int32_t axis, float limit, const SVec3& point,
                               const SVec3& reference) = 0;
    virtual bool ProjectPoint(const SVec3& point, float margin, SVec3* out) = 0;
    virtual void RegisterOptions() = 0;
};

// The one implementation. Many setters only store a goal or flip a flag bit, and several values
// exist twice, as a goal and as a current value (m_fDistanceGoal and m_fDistance, m_fYawGoal and
// m_fYaw, m_fRollGoal and m_fRoll). When changing or reading one, check which of the pair is
// meant. On/off state is packed into three flag bytes whose constants carry the letter of their
// byte, and a constant must be used with its own byte.
class CZephraCamera final : public ICamera
{
  public:
    // Flag byte A.
    enum : uint8_t
    {
        // Read by both IsFreeFlyArmed and IsMovementHeld, so arming free-fly also reports movement
        // as held.
        kAFreeFlyArmed = 0x02,
        // Read by both GetFreeview and IsMovementOverridden. The paused state has its own bit, so
        // it can be set or cleared whether or not freeview is on.
        kAFreeview = 0x04,
        kAFreeviewPaused = 0x08,
        kASuspended = 0x10,
        kAFade = 0x20,
        kAPathHold = 0x40,
        kAPathLoop = 0x80,
    };
    // Flag byte B.
    enum : uint8_t
    {
        // These bits belong to m_uFlagsB, which GetFlagsB returns whole. Values repeat between the
        // bytes: 0x02 is kBInMagnet here, kAFreeFlyArmed in byte A and kCClose in byte C, so
        // testing the wrong byte compiles and gives a wrong answer.
        kBMagnetsFresh = 0x01,
        kBInMagnet = 0x02,
        kBSnap = 0x04,
        kBReturn = 0x08,
        kBStickZoom = 0x10,
        kBObstructed = 0x20,
        kBObstructionPitchDue = 0x40,
        kBKeepPose = 0x80,
    };
    // Flag byte C.
    enum : uint8_t
    {
        kCInOverheadMagnet = 0x01,
        kCClose = 0x02,
        kCFeatured = 0x08,
        kCReturnNoDamping = 0x10,
    };
    // Sets the length of m_auMagnets, so valid slots are 0 to 15 and any index or count taken from
    // the list has to stay within this bound.
    static constexpr int kMagnets = 16;
    static constexpr float kEyeHeight = 45.0f;

    CZephraCamera();

    bool IsObstructed() override;
    // Sets the bit without counting calls, so suspending twice leaves the same state as suspending
    // once.
    void Suspend() override { m_uFlagsA |= kASuspended; }
    bool IsSuspended() override { return (m_uFlagsA & kASuspended) != 0; }
    uint32_t& GetLookTarget(uint32_t& out) override;
    void SetLookTarget(uint32_t handle, float seconds) override;
    // Accepts the call and does nothing: the yaw passed in is dropped.
    void SetBehindYaw(float) override {}
    void MarkInput() override;
    void SetFadeOccluders(bool on) override { SetBit(m_uFlagsA, kAFade, on); }
    void SetStiffness(float s) override;
    // Writes the base and the current angle together, so GetFOV and GetViewFOV return the new
    // value at once, with no blend from the old one.
    void SetFOV(float degrees) override { m_fBaseFov = m_fFov = degrees; }
    void ResetFOV() override;
    // Stores the goal unclamped: m_fNearest and m_fFarthest are not consulted here, and
    // m_fDistance, the current distance, is left as it was.
    void SetDistance(float d) override { m_fDistanceGoal = d; }
    void SetPitch(float degrees) override;
    // The factor is pi / 180. For example 30 degrees is stored as about 0.5236, and GetZoomPitch
    // multiplies by 57.29578 to return about 30, give or take float rounding.
    void SetZoomPitch(float degrees) override { m_fZoomPitch = degrees * 0.017453292f; }
    void SetDistanceLimits(float nearest, float farthest) override;
    void SetZoomState(uint32_t n) override;
    void UpdateVisibility() override;
    float GetFeaturedWeight() override;
    bool GetFadeOccluders() override { return (m_uFlagsA & kAFade) != 0; }
    // Stiffness is the complement of the position gain: a gain of 0.25 reads as 0.75, and a gain
    // of 0 as full stiffness 1. Code that changes m_fPositionGain changes this result in the
    // opposite direction.
    float GetStiffness() override { return 1.0f - m_fPositionGain; }
    float GetFOV() override { return m_fFov; }
    float GetViewFOV() override { return m_fFov; }
    float GetDistance() override { return m_fDistanceGoal; }
    float GetPitch() override { return m_fBasePitch * 57.29578f; }
    float GetZoomPitch() override { return m_fZoomPitch * 57.29578f; }
    float GetMaxDistance() override { return m_fFarthest; }
    void PlaceAtOrigin() override;
    void PlaceBehind(float yaw, const SVec3& point) override;
    void Place(const SVec3& eye, const SVec3& lookAt) override;
    // Copies the yaw goal and not the current m_fYaw, so a turn still in progress hands over the
    // angle it is heading for.
    void SyncFreeYaw() override { m_fFreeYaw = m_fYawGoal; }
    void RestoreView() override;
    void PlaceBehindEntity(CEntity* entity) override;
    bool FindClearView(bool wideSearch) override;
    // Moves the goal only; m_vLookAt and m_vEye keep their values in this call.
    void SetGoalPoint(const SVec3& point) override { m_vGoal = point; }
    const SVec3* GetLookAt() override { return &m_vLookAt; }
    float GetCurrentDistance() override { return m_fDistance; }
    const SVec3* GetEye() override { return &m_vEye; }
    void Shake(float amplitude, float duration, float speed) override;
    void ShakeVertical(float amplitude, float duration, float speed) override;
    void ShakeAlongAxis(float amplitude, float duration, float speed, const SVec3& axis) override;
    void ShakeRandom(float amplitude, float duration) override;
    void NoOp() override {}
    bool IsFreeFlyArmed() override { return (m_uFlagsA & kAFreeFlyArmed) != 0; }
    void ToggleFreeFly() override;
    bool GetFreeview() override { return (m_uFlagsA & kAFreeview) != 0; }
    void SetFreeview(bool on) override;
    bool GetFreeviewPaused() override { return (m_uFlagsA & kAFreeviewPaused) != 0; }
    void SetFreeviewPaused(bool on) override { SetBit(m_uFlagsA, kAFreeviewPaused, on); }
    void HandleZoomInput(float x, float y) override;
    void Update(float lookX, float lookY, uint8_t button0, uint8_t button1, uint8_t button2, float moveX,
                float moveY) override;
    void RequestSnap() override;
    // Stores an end time on the m_fNow clock, not a remaining duration, and the latest call wins.
    // At time 10 a hold of 2 seconds ends at 12; a hold of 0.5 asked for at 10.5 then brings the
    // end forward to 11.
    void HoldAutoYaw(float seconds) override { m_fAutoYawHold = m_fNow + seconds; }
    void OnHeroChanged(const SVec3& point) override;
    void GetPosition(SVec3& forward, SVec3& right, SVec3& up) override;
    void GetViewMatrix(Gap::Math::igMatrix44f& out) override { out = m_camera; }
    void GetInverseViewProjection(Gap::Math::igMatrix44f& out) override { out = m_inverseViewProjection; }
    void GetFocus(SVec3& out) override { out = m_vEye; }
    // Copies the stored axes, so all three outputs must be given. They are the vectors of the last
    // update and do not reflect a setter called since.
    void GetAxes(SVec3& forward, SVec3& right, SVec3& up) override
    {
        forward = m_vForward;
        right = m_vRight;
        up = m_vUp;
    }
    // Changes just the flag and leaves m_fDistanceGoal alone, so GetDistance reports the same
    // value in close-up and no earlier distance has to be restored when it is switched off.
    void SetClose(bool on) override { SetBit(m_uFlagsC, kCClose, on); }
    void DropToGround(SVec3& point) override;
    // The pointer doubles as the state: a path is active exactly while m_pPath is not null, so
    // code that drops the path must also clear the pointer.
    bool HasMotionPath() override { return m_pPath != nullptr; }
    void OverrideFocusToEntity(uint32_t handle, float seconds) override;
    void ClearFocusOverride() override;
    bool IsMovementHeld() override { return (m_uFlagsA & kAFreeFlyArmed) != 0; }
    bool IsMovementOverridden() override { return (m_uFlagsA & kAFreeview) != 0; }
    // Shares the focus override with OverrideFocusToEntity instead of keeping a tracking state of
    // its own, so the two act on the same fields and behave alike.
    void TrackEntity(uint32_t handle, float seconds) override { OverrideFocusToEntity(handle, seconds); }
    void FollowMotionPath(const char* name, const char* subName, bool timed, bool hold, bool loop,
                          const char* signal, uint32_t entity, bool attach) override;
    void StopMotionPath() override;
    void StartFreeFly() override;
    void ShowLocation(const SVec3& eye, const SVec3& lookAt, float seconds) override;
    void ViewFromEntity(uint32_t handle, float seconds) override;
    void RideEntity(uint32_t handle, float seconds) override;
    void SwingAround(float seconds) override;
    void Freeze(float seconds) override;
    void SetAngles(float distance, float yawDegrees, float pitchDegrees, float seconds) override;
    void Move(const SVec3& to, float seconds, bool hold) override;
    void MoveFromTo(const SVec3& from, const SVec3& to, float seconds, bool hold) override;
    void Pan(const SVec3& degrees, float seconds, bool hold, bool longWay) override;
    void PanFromTo(const SVec3& fromDegrees, const SVec3& toDegrees, float seconds, bool hold,
                   bool longWay) override;
    void ChangeFOV(float degrees, float seconds, bool hold) override;
    void FocusToEntity(uint32_t handle, float distance, float yawOffset, float pitchOffset, float seconds,
                       bool hold, const SVec3& offset) override;
    // The two nulls mean that no eye and no look-at point are supplied, so EndMode has to accept
    // null for either pointer.
    void EndScriptMode() override { EndMode(nullptr, nullptr, true); }
    float GetTransitionFraction() override;
    void GetTransitionLookAt(SVec3& out) override { out = m_vTransitionLookAt; }
    void UpdateTransitionFOV() override;
    int32_t GetMode() override { return m_controller.m_iMode; }
    void SetFeaturedFarWeight(float v) override { m_fFeaturedFarWeight = v; }
    void SetFeaturedNearWeight(float v) override { m_fFeaturedNearWeight = v; }
    void SetFeaturedInnerSpread(float v) override { m_fFeaturedInner = v; }
    void SetFeaturedOuterSpread(float v) override { m_fFeaturedOuter = v; }
    void SetFeaturedSpreadFactor(float v) override { m_fFeaturedSpreadFactor = v; }
    void SetFeaturedMinDistance(float v) override { m_fFeaturedMin = v; }
    void SetFeaturedMaxDistance(float v) override { m_fFeaturedMax = v; }
    bool AddMagnet(uint32_t handle) override;
    bool RemoveMagnet(uint32_t handle) override;
    void ClearMagnets() override;
    void RefreshMagnets() override;
    SVec3& WorldToScreen(SVec3& out, const SVec3& point, const Gap::Math::igMatrix44f* matrix) override;
    SVec3& ProjectToHud(SVec3& out, const SVec3& point) override;
    bool IsEntityOnScreen(uint32_t handle, float margin, SVec3* out) override;
    // Returns the same address as GetLookAt, so the two agree at all times.
    const SVec3* GetReferencePoint() override { return &m_vLookAt; }
    bool IsSphereVisible(const SVec3& point, float radius, int32_t unused) override;
    void GetOffscreenPoint(uint32_t handle, float margin, SVec3& out) override;
    int32_t GetVisibleCount() override { return m_iVisibleCount; }
    void ClampToScreen(SVec3& out, CEntity* entity, int32_t axis, float limit, const SVec3& point,
                       const SVec3& reference) override;
    bool ProjectPoint(const SVec3& point, float margin, SVec3* out) override;
    void RegisterOptions() override;

    // Read-outs for the game frame, tools and tests.
    float GetYaw() const { return m_fYawGoal; }
    // Returns the field as stored, whereas GetPitch reads m_fBasePitch and converts it to degrees;
    // the two results must not be compared directly.
    float GetCurrentPitch() const { return m_fPitch; }
    float GetDesiredPitch() const { return m_fDesiredPitch; }
    const SVec3& GetShakeOffset() const { return m_vShakeOffset; }
    // The larger amplitude of the two shake channels as last started (tests).
    float GetShakeAmplitude() const
    {
        return m_aShakes[0].m_fAmplitude > m_aShakes[1].m_fAmplitude ? m_aShakes[0].m_fAmplitude
                                                                     : m_aShakes[1].m_fAmplitude;
    }
    const SVec3& GetEyeVelocity() const { return m_vEyeVelocity; }
    uint32_t GetZoomState() const { return m_uZoomState; }
    float GetMagnetWeight() const { return m_magnet.weight; }
    uint32_t GetCurrentMagnet() const { return m_uCurrentMagnet; }
    float GetSlideOffset() const { return m_fSlideOffset; }
    uint32_t GetFollowedHero() const { return m_uFollowedHero; }
    float GetClearanceRadius() const { return m_fClearance; }
    uint8_t GetFlagsB() const { return m_uFlagsB; }

  private:
    // The result of one sweep, returned by value. m_fFraction says how much of the way from start
    // to end was covered, so 0.5 means the sweep was stopped half way.
    struct SSweep
    {
        float m_fFraction;
        SVec3 m_vStop;
        SVec3 m_vContact;
        // Uses >= so that a fraction of exactly 1, the whole way covered, counts as clear;
        // anything below 1 means something was hit before the end.
        bool Clear() const { return m_fFraction >= 1.0f; }
    };

    // Changes the named bit and keeps the others. With 0x24 in the byte, switching off 0x20 leaves
    // 0x04. The operators widen to int, hence the casts back to uint8_t.
    static void SetBit(uint8_t& byte, uint8_t bit, bool on)
    {
        byte = on ? uint8_t(byte | bit) : uint8_t(byte & ~bit);
    }
    // centre + AnglesToDirection(0, -pitch, yaw) * distance.
    static SVec3 PlaceEye(const SVec3& centre, float pitch, float yaw, float distance);
    // Rates per step divided by the time scale, taken as 1 when not positive.
    float TimeScaleDivisor();
    // The frame's unscaled seconds; 0 when the time scale is not positive.
    float UnscaledFrame();
    bool ViewFollows();

    // Camera.cpp
    void BuildViewMatrix();
    void RecountVisible();
    void ClearShakes();

    // CameraFollow.cpp
    void LookAtDamping();
    void LookAtStep();
    void EyeSteps(float lookX);
    void DesiredPose(float lookX);
    void UpdateDesiredPitch();
    bool LookTargetWindow();
    SVec3 StepCentre();
    void ObstructionPitch(float distance);
    // p is a copy, so adjusting it inside does not reach the caller, while centre is a read-only
    // reference. The method returns nothing, so its outcome has to be left in the camera's
    // members.
    void Occlusion(SVec3 p, const SVec3& centre);
    void RecomputeFromEye(const SVec3& p, const SVec3& centre);
    SVec3 LeadPointOf(const SVec3& p) const;
    bool EyeClearanceBlocked(const SVec3& eye, const SVec3& centre);
    // Asks for the party point; with a contributing hero it becomes the goal and the yaw
    // faces the party's back. The view distance: base, close-up or co-op zoomed.
    float PartyYaw(SVec3& centre, bool groundRaised);
    float ViewDistance() const;
    void FeaturedFraming();
    float FramingDistance(CEntity* actor);
    void UpdateFeaturedWeight(CEntity* actor);

  public:
    // The collision sweep every camera test uses: from, to, sphere radius (0: a ray).
    SSweep Sweep(const SVec3& from, const SVec3& to, float radius);

  private:
    // CameraModes.cpp
    void ControllerFrame(float lookX, float lookY, float moveX, float moveY);
    void RunMode(float lookX, float lookY, float moveX, float moveY);
    // moveTo and lookAt may each be null, as EndScriptMode passes them; test before reading
    // through them.
    void EndMode(const SVec3* moveTo, const SVec3* lookAt, bool resetLookAt);
    void BeginReturnTransition();
    void Jump(const SVec3& eye, float yaw, const SVec3& lookAt, bool wideSearch);
    void SaveFollowAngles();
    void EndScriptedFov();
    void ApplyTiming(float seconds);
    void SetModeWithBlend(int32_t mode, float blend, float seconds);
    float ScriptBlend();
    void ScriptStep();
    void MoveStep();
    void PanStep();
    void FovStep();
    void FreeFlyStep(float lookX, float lookY, float moveX, float moveY);
    void SwingPose();
    void SwingStep();
    void PathStep();
    void EndRunningScript(uint16_t bit);

    // CameraMagnets.cpp
    void CompactMagnets(int32_t& freeSlot);
    CEntity* FindMagnet(const SVec3& point);
    bool MagnetPose(CEntity* magnet, bool snap);
    void EnterMagnetMode(CEntity* magnet, float seconds);
    void MagnetStep(float lookY);

    // CameraShake.cpp
    void StartShake(uint32_t kind, float amplitude, float duration, float speed, const SVec3& axis);
    void UpdateShake();
    float ShakeViewFactor() const;

  public:
    void FadeOccluders(const SVec3& eye, const SVec3& lookAt, float factor);

  private:
    // One shake channel. m_aShakes holds two, and its empty initialiser sets kind, amplitude,
    // times and axis to zero, so a new camera has no amplitude in either.
    struct SShake
    {
        uint32_t m_uKind;
        float m_fAmplitude, m_fEnd, m_fDuration, m_fSpeed;
        SVec3 m_vAxis;
    };

    SCameraController m_controller;
    uint32_t m_uZoomState = 0;
    // m_fNow is the clock that HoldAutoYaw adds its seconds to. End times stored from it are
    // absolute, so resetting or jumping the clock would shift every hold still pending.
    float m_fNow = 0, m_fStepStart = 0, m_fTakeoverStart = 0, m_fTakeoverEnd = 0, m_fNextHeroScan = 0;
    float m_fFreeYaw = 0, m_fFlyPitch = 0;
    SVec3 m_vGoal{0, 0, 0}, m_vFrameGoal{0, 0, 0}, m_vLookAt{0, 0, 0};
    uint8_t m_uScanIndex = 0;
    uint32_t m_uFollowedHero = 0;
    SVec3 m_vDesiredEye{0, 0, 0}, m_vEye{0, 0, 0}, m_vStepStartEye{0, 0, 0}, m_vStepEndEye{0, 0, 0};
    SVec3 m_vEyeVelocity{0, 0, 0}, m_vLookAtVelocity{0, 0, 0};
    SVec3 m_vTakeoverLookVelocity{0, 0, 0}, m_vTakeoverEyeVelocity{0, 0, 0}, m_vTakeoverEye{0, 0, 0},
        m_vTakeoverLook{0, 0, 0};
    float m_fInputMark = 0, m_fStepFraction = 0;
    float m_fPositionGain = 0, m_fDamping = 0, m_fDampingBase = 0, m_fTwoPlayerSettled = 0,
          m_fTwoPlayerInitial = 0, m_fTwoPlayerStart = 0, m_fZoomToggle = 0;
    // m_fDistanceGoal is what SetDistance writes and GetDistance returns; m_fDistance is what
    // GetCurrentDistance returns. m_fZoomPitch is in radians.
    float m_fDistanceGoal = 0, m_fDistance = 0, m_fBaseDistance = 0, m_fNearest = 0, m_fFarthest = 0,
          m_fInverseRange = 0, m_fZoomPitch = 0;
    // These have no initialiser here, unlike the scalars around them, so nothing in this
    // declaration makes them identity before they are filled.
    Gap::Math::igMatrix44f m_camera, m_viewProjection, m_inverseViewProjection, m_fixedViewProjection,
        m_inverseFixedViewProjection, m_fixedProjection;
    // Whether the playfield gave the view its projection (else the fixed one stands in).
    bool m_bPlayfieldProjection = false;
    // The three start as the unit axes, so GetAxes gives a usable orthogonal basis even before the
    // first update instead of zero vectors.
    SVec3 m_vForward{1, 0, 0}, m_vRight{0, 1, 0}, m_vUp{0, 0, 1};
    // m_fBasePitch is kept in radians and turned into degrees in GetPitch. m_fYaw is the current
    // angle and m_fYawGoal the one GetYaw and SyncFreeYaw read.
    float m_fYaw = 0, m_fYawGoal = 0, m_fBasePitch = 0, m_fDesiredPitch = 0, m_fPitch = 0,
          m_fObstructionPitch = 0, m_fRollGoal = 0, m_fRoll = 0, m_fAutoYawHold = 0;
    float m_fBaseFov = 60, m_fFov = 60;
    float m_fDampingAtStart = 0, m_fTransitionStart = 0, m_fTransitionEnd = 0, m_fFovAtStart = 60;
    SVec3 m_vTransitionLookAt{0, 0, 0};
    SShake m_aShakes[2] = {};
    SVec3 m_vShakeOffset{0, 0, 0};
    uint32_t m_uFocusEntity = 0;
    handle_str<3> m_hPathSignal;
    // Null means no path, which is what HasMotionPath tests. A raw pointer frees nothing when the
    // camera is destroyed or the field is overwritten.
    CMotionPath* m_pPath = nullptr;
    float m_fPathStart = 0, m_fPathEnd = 0, m_fPathLastSample = 0;
    Gap::Math::igMatrix44f m_pathMatrix;
    uint8_t m_bPathAttach = 1;
    SCameraInfluence m_magnet{};
    uint32_t m_uCurrentMagnet = 0;
    float m_fSlideOffset = 0;
    SVec3 m_vScriptOffset{0, 0, 0};
    // The count and the handle array go together and must be updated together; the count may not
    // exceed kMagnets. Entries are handles, not pointers, so each has to be resolved to an entity
    // before use.
    uint32_t m_uMagnetCount = 0;
    uint32_t m_auMagnets[kMagnets] = {};
    float m_fVisibleTime = 0;
    // Held in 16 bits and widened to int32_t by GetVisibleCount, so counts above 32767 do not fit.
    int16_t m_iVisibleCount = 0;
    SVec3 m_vLead{0, 0, 0};
    float m_fClearance = 0, m_fLastPlacement = 0, m_fObstructedSince = 0;
    SCameraInfluence m_featured{};
    // The defaults are ordered pairs: inner spread 400 below outer 800, and minimum distance 350
    // below maximum 500. The setters replace one value at a time, so raising a minimum past its
    // maximum breaks the order until the other is set too.
    float m_fFeaturedInner = 400, m_fFeaturedOuter = 800, m_fFeaturedFarWeight = 0.25f,
          m_fFeaturedNearWeight = 0.75f, m_fFeaturedMin = 350, m_fFeaturedMax = 500, m_fFeaturedSize = 1,
          m_fFeaturedSpreadFactor = 1.5f;
    uint32_t m_uLookTarget = 0;
    float m_fLookTargetEnd = 0, m_fLookSettled = 0, m_fLookInitial = 0, m_fLookHeld = 0;
    SCameraInfluence m_handOver{};
    // All three start at 0, so a new camera is not suspended, does not fade occluders and has
    // neither free-fly nor freeview on unless the constructor sets a bit.
    uint8_t m_uFlagsA = 0, m_uFlagsB = 0, m_uFlagsC = 0;
};

// The one game camera, built on first use.
CZephraCamera& GetCamera();
