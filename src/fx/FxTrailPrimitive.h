// The trail: a ribbon behind a moving point. Each frame the point's place is recorded when
// it has moved far enough; the last 24 places are drawn as a camera-facing strip smoothed
// by a cubic B-spline, textured along the distance travelled and thinning toward its old
// end and with age. Trails come from the primitive pool's own trail slots.
#pragma once
#include <cstdint>

#include "fx/FxProcPrimitive.h"

class CFxTrailPrimitive final : public CFxProcPrimitiveBase
{
  public:
    static constexpr int32_t kPoints = 24;
    CFxTrailPrimitive() { m_uIntervalEffect = 0; }
    bool Update(float now, float dt) override;
    int32_t GetType() const override { return 14; }
    void SetLength(const SFxCurve& curve) override { m_minimumSegment = curve; }
    // Only the scale is kept.
    void SetUVAnimation(const SFxCurve&, const SFxCurve& scale) override { m_uvScale = scale; }
    void SetOffsetCurve(const SFxCurve& curve) override { m_pushOut = curve; }
    // The base's timing; the history starts empty.
    void SetTiming(float start, float life) override;
    void Generate(IProcGeometryBuilder& builder, float now, const Gap::Math::igMatrix44f* view,
                  bool lit) override;
    const char* GetName() const override { return "FX Trail"; }

    // Records a point with its distance to the newest one; a full ring drops its oldest.
    void PushTrailPoint(const SVec3& point, float length);
    int32_t GetCount() const { return m_iCount; }
    float GetTotalLength() const { return m_fTotalLength; }
    // Point k counted from the oldest (0) to the newest (count − 1), and its segment length.
    const SVec3& GetPoint(int32_t k) const { return m_avPoints[Ring(k)]; }
    float GetSegmentLength(int32_t k) const { return m_afSegments[Ring(k)]; }

  private:
    int32_t Ring(int32_t k) const { return ((m_iHead - m_iCount + 1 + k) % kPoints + kPoints) % kPoints; }

    SFxCurve m_pushOut, m_uvScale, m_minimumSegment;
    int16_t m_iCount = 0;
    int16_t m_iHead = -1;
    float m_fTotalLength = 0.0f;
    SVec3 m_avPoints[kPoints] = {};
    float m_afSegments[kPoints] = {};
};
