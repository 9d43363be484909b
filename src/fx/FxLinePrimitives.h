// The two-point procedural primitives: the line (a ribbon between its start point and an
// end point that moves and may follow an attachment of its own), the lightning bolt that
// jitters along it, the tube or cone segment around it and the ribbon that follows a
// cubic Bezier curve between the points.
#pragma once
#include <cstdint>

#include "fx/FxProcPrimitive.h"

class CFxLinePrimitive : public CFxProcPrimitiveBase
{
  public:
    bool Update(float now, float dt) override;
    int32_t GetType() const override { return 7; }
    void SetEndMotion(const SVec3& anchor, const SVec3& velocity, const SVec3& acceleration,
                      float drag) override;
    void SetEndOffset(const SVec3& offset) override { m_vEndOffset = offset; }
    // With "primitiveFlags2" bits 7 and 30 the curve is scaled by the spawn scale.
    void SetEndWidth(const SFxCurve& curve, float scale) override;
    float GetEndWidth(float t, float factor) const override;
    void SetUVAnimation(const SFxCurve& scroll, const SFxCurve& scale) override
    {
        m_uvScroll = scroll;
        m_uvScale = scale;
    }
    // The end point's attachment, resolved and followed as the start point's is, from the
    // end's own entity, bone and node and the end bits of "primitiveFlags2".
    void SetEndAttachment(uint32_t entity, int32_t bone, float now, handle_str<3> node) override;
    void GetEndAttachment(uint32_t& entity, int32_t& bone, handle_str<3>& node) const override;
    void GetEndAttachState(SVec3& position, SVec3& direction) const override;
    bool GetEndAttachMatrix(Gap::Math::igMatrix44f& out, float now, bool setDefaultName) override;
    void ClearEndAttachment() override
    {
        m_uEndEntity = 0;
        m_iEndBone = -1;
        m_endNode = handle_str<3>();
    }
    bool FollowEndAttachment(float t, SVec3& movement, Gap::Math::igMatrix44f& turn, float now) override;
    // Integrates both points and follows their attachments: mode 1 the start (carrying the
    // end along), 2 the end, 3 both.
    void UpdateEndPoints(float dt, float now, int32_t mode, Gap::Math::igMatrix44f& startTurn,
                         Gap::Math::igMatrix44f& endTurn, bool& startMoved, bool& endMoved);
    // The mode from the attachments, the points' update and the life test; false at once
    // when both points are attached and either entity is gone.
    bool UpdateLine(float now, float dt, Gap::Math::igMatrix44f& startTurn, Gap::Math::igMatrix44f& endTurn,
                    bool& moved);
    void Generate(IProcGeometryBuilder& builder, float now, const Gap::Math::igMatrix44f* view,
                  bool lit) override;

    SVec3 GetStartPoint() const;
    SVec3 GetEndPoint() const;

  protected:
    // What every two-point generator starts from.
    struct SFrame
    {
        float t, w1, w2, scroll, scale;
        uint32_t colour;
        SVec3 p1, p2, direction, side;
        float length;
        bool coincident;
    };
    void StartFrame(float now, const Gap::Math::igMatrix44f* view, float factor, double minimumLength,
                    SFrame& f) const;

    SVec3 m_vEndAnchor = {0.0f, 0.0f, 0.0f};
    SVec3 m_vEndOffset = {0.0f, 0.0f, 0.0f};
    SVec3 m_vEndVelocity = {0.0f, 0.0f, 0.0f};
    SVec3 m_vEndAcceleration = {0.0f, 0.0f, 0.0f};
    float m_fEndDrag = 0.0f;
    uint32_t m_uEndEntity = 0;
    int32_t m_iEndBone = -1;
    SVec3 m_vEndLastPosition = {0.0f, 0.0f, 0.0f};
    Gap::Math::igQuaternionf m_endLastOrientation;
    handle_str<3> m_endNode;
    SFxCurve m_uvScroll, m_uvScale, m_endWidth;

  private:
    // Exchanges the start and end attachments (fields and flag bits) around a call of the
    // start attachment's operations.
    void SwapAttachments();
    void BeginEndAttachment();
    void EndEndAttachment();
    uint32_t m_uSavedFlags = 0;
};

// The jitter generator of the bolt and the curve: s := s × 69069 + 1, drawing a value in
// [-1, 1) in steps of 1/32768.
inline float FxJitterDraw(uint32_t& state)
{
    state = state * 69069u + 1u;
    return float(state & 0xFFFFu) / 65536.0f * 2.0f - 1.0f;
}

// Whether a drawn bolt or curve takes a new shape from the next frame (a chance of 16 %):
// drawn from the primitive's own generator state, so that drawing, whose frame count
// follows the real clock, never draws from the game's random streams.
inline bool FxRegenerates(uint32_t& state)
{
    state = state * 69069u + 1u;
    return float((state >> 8) & 0xFFFFu) / 65536.0f > 0.84f;
}

class CFxLightningPrimitive final : public CFxLinePrimitive
{
  public:
    int32_t GetType() const override { return 8; }
    void SetChaos(const SFxCurve& curve, uint32_t seed) override
    {
        m_chaos = curve;
        m_uSeed = seed;
        m_uRegen = seed ^ 0x5bd1e995u;
    }
    void Generate(IProcGeometryBuilder& builder, float now, const Gap::Math::igMatrix44f* view,
                  bool lit) override;
    const char* GetName() const override { return "FX Lightning"; }
    uint32_t GetSeed() const { return m_uSeed; }
    // The bolt's point count at the length.
    int32_t CountPoints(float length) const;

  private:
    SFxCurve m_chaos;
    uint32_t m_uSeed = 0;
    uint32_t m_uRegen = 0x5bd1e995u;
};

class CFxCylinderPrimitive final : public CFxLinePrimitive
{
  public:
    bool Update(float now, float dt) override;
    int32_t GetType() const override { return 9; }
    void SetDirection(const SVec3& direction) override;
    void SetArc(const SFxCurve& startArc, const SFxCurve& endArc, int32_t segments) override;
    void Generate(IProcGeometryBuilder& builder, float now, const Gap::Math::igMatrix44f* view,
                  bool lit) override;
    const char* GetName() const override { return "FX Cylinder"; }
    const SVec3& GetReference() const { return m_vReference; }

  private:
    int16_t m_iSegments = 23;
    SFxCurve m_startArc, m_endArc;
    SVec3 m_vReference = {0.0f, 0.0f, 0.0f};
};

class CFxBezierPrimitive final : public CFxLinePrimitive
{
  public:
    bool Update(float now, float dt) override;
    int32_t GetType() const override { return 15; }
    void SetStartVec(const SVec3& handle) override { m_vStartHandle = handle; }
    void SetEndVec(const SVec3& handle) override { m_vEndHandle = handle; }
    // Only the segment count is kept (below 1: 24).
    void SetArc(const SFxCurve&, const SFxCurve&, int32_t segments) override;
    void SetLength(const SFxCurve& curve) override { m_length = curve; }
    void SetChaos(const SFxCurve& curve, uint32_t seed) override
    {
        m_chaos = curve;
        m_uSeed = seed;
        m_uRegen = seed ^ 0x5bd1e995u;
    }
    void Generate(IProcGeometryBuilder& builder, float now, const Gap::Math::igMatrix44f* view,
                  bool lit) override;
    const char* GetName() const override { return "FX Bezier"; }
    const SVec3& GetStartHandle() const { return m_vStartHandle; }

  private:
    SFxCurve m_length, m_chaos;
    SVec3 m_vStartHandle = {0.0f, 0.0f, 0.0f};
    SVec3 m_vEndHandle = {0.0f, 0.0f, 0.0f};
    uint32_t m_uSeed = 0;
    uint32_t m_uRegen = 0x5bd1e995u;
    int16_t m_iSegments = 24;
};
