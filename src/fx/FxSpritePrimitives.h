// The one-quad procedural primitives: the camera-facing sprite, the oriented sprite that
// lies across a facing axis of its own, and the spark, a streak stretched back along the
// way it came. Sprites may spin and orbit about a rotation axis and may fly home to the
// effect's end point so that they arrive as their life ends.
#pragma once
#include <cstdint>

#include "fx/FxProcPrimitive.h"

class CFxSpritePrimitive : public CFxProcPrimitiveBase
{
  public:
    bool Update(float now, float dt) override;
    int32_t GetType() const override { return 3; }
    // Only the end anchor is kept: the homing target is end anchor + end offset.
    void SetEndMotion(const SVec3& anchor, const SVec3&, const SVec3&, float) override
    {
        m_vEndAnchor = anchor;
    }
    void SetEndOffset(const SVec3& offset) override { m_vEndOffset = offset; }
    void SetRotationAxis(const SVec3& axis) override { m_vRotationAxis = axis; }
    // The attachment first, then the motion: homing ("primitiveFlags" bit 4) flies the
    // offset straight to the target over the life that is left.
    bool Integrate(float dt, float now, Gap::Math::igMatrix44f& turn) override;
    void Generate(IProcGeometryBuilder& builder, float now, const Gap::Math::igMatrix44f* view,
                  bool lit) override;
    const char* GetName() const override { return "FX Sprite"; }
    const SVec3& GetRotationAxis() const { return m_vRotationAxis; }

  protected:
    // The spin and orbit shared by both sprites: the quad's half axes (right, up) become the
    // four corners about p, turned about the rotation axis; always is the oriented sprite's
    // making of the rotation even at angle 0.
    void Corners(float t, const SVec3& right, const SVec3& up, SVec3 (&corners)[4]) const;
    void EmitQuad(IProcGeometryBuilder& builder, float t, const SVec3 (&corners)[4], bool lit) const;
    SVec3 RotationAxisNow() const;
    // Turns the rotation axis with a followed attachment unless the flags keep it.
    void TurnRotationAxis(const Gap::Math::igMatrix44f& turn);

    SVec3 m_vRotationAxis = {0.0f, 0.0f, 0.0f};
    SVec3 m_vEndAnchor = {0.0f, 0.0f, 0.0f};
    SVec3 m_vEndOffset = {0.0f, 0.0f, 0.0f};
};

class CFxOrientedSpritePrimitive final : public CFxSpritePrimitive
{
  public:
    bool Update(float now, float dt) override;
    int32_t GetType() const override { return 5; }
    // The up reference, normalised when long enough.
    void SetDirection(const SVec3& direction) override;
    void SetOrientAxis(const SVec3& axis) override { m_vOrientAxis = axis; }
    void Generate(IProcGeometryBuilder& builder, float now, const Gap::Math::igMatrix44f* view,
                  bool lit) override;
    const char* GetName() const override { return "FX Oriented Sprite"; }
    const SVec3& GetOrientAxis() const { return m_vOrientAxis; }
    const SVec3& GetUpReference() const { return m_vUp; }

  private:
    SVec3 m_vOrientAxis = {0.0f, 0.0f, 0.0f};
    SVec3 m_vUp = {0.0f, 0.0f, 0.0f};
};

class CFxSparkPrimitive final : public CFxProcPrimitiveBase
{
  public:
    bool Update(float now, float dt) override;
    int32_t GetType() const override { return 6; }
    // The base's motion, then the streak's direction against the velocity.
    void SetMotion(const SVec3& anchor, const SVec3& velocity, const SVec3& acceleration,
                   float drag) override;
    void SetLength(const SFxCurve& curve) override { m_length = curve; }
    void Generate(IProcGeometryBuilder& builder, float now, const Gap::Math::igMatrix44f* view,
                  bool lit) override;
    const char* GetName() const override { return "FX Spark"; }
    const SVec3& GetDirection() const { return m_vDirection; }

  private:
    SVec3 m_vDirection = {0.0f, 0.0f, 0.0f};
    SFxCurve m_length;
};
