// The effect primitives that draw no geometry of their own: a rigid model thrown, homing,
// spinning or orbiting; a light that adds into the frame's effect light; a camera shake;
// and the empty primitive, a position with a life.
#pragma once
#include <cstdint>

#include "fx/FxPrimitiveBase.h"
#include "render/Model.h"

class CFxModelPrimitive final : public CFxPrimitiveBase
{
  public:
    static constexpr int32_t kMaxLiveModels = 400;
    enum : uint8_t
    {
        kCollide = 1u << 0,
        kPhysics = 1u << 1,
        kProbeDue = 1u << 2,
        kContact = 1u << 3,
        kAlphaFromColour = 1u << 4,
        kTintFromColour = 1u << 5,
    };
    bool Update(float now, float dt) override;
    int32_t GetType() const override { return 10; }
    void Init(const char* modelName) override;
    void Release() override;
    void SetEndMotion(const SVec3& anchor, const SVec3&, const SVec3&, float) override
    {
        m_vEndAnchor = anchor;
    }
    void SetEndOffset(const SVec3& offset) override { m_vEndOffset = offset; }
    void SetRotationAxis(const SVec3& axis) override { m_vRotationAxis = axis; }
    void SetOrientAxis(const SVec3& axis) override { m_vOrientAxis = axis; }
    void SetModelName(const char* name) override;
    void Activate(IFxManager* manager, IPlayfield** holder, ITexture** texture, uint32_t blend,
                  uint32_t entity, const char* node) override;
    void ActivateWithShader(IFxManager* manager, IPlayfield** holder, ITexture**, uint32_t, uint32_t blend,
                            uint32_t entity, const char* node) override
    {
        Activate(manager, holder, nullptr, blend, entity, node);
    }
    void Deactivate(IPlayfield** holder) override;
    void UpdateModel(float now, float dt);

    // The effect models alive in the process.
    static int32_t CountLiveModels();
    // Whether one more model primitive may be made.
    static bool CanCreate();
    IModel* GetModel() const { return m_model.Get(); }
    uint8_t GetModelFlags() const { return m_uModelFlags; }
    int32_t GetBounces() const { return m_iBounces; }
    const SVec3& GetAnchor() const { return m_vAnchor; }
    // Whether the model lies still: its physics ended.
    bool IsAtRest() const { return !(m_uModelFlags & kPhysics); }
    // The collision probe's contact, set by the probe (tests set it to stand for one).
    void SetContact(const SVec3& point, const SVec3& normal, bool known);

  private:
    void Probe(float dt);
    CSafePtr<IModel> m_model;
    uint8_t m_uModelFlags = kPhysics;
    SVec3 m_vSpin = {0.0f, 0.0f, 0.0f};
    SVec3 m_vContactPoint = {0.0f, 0.0f, 0.0f};
    SVec3 m_vContactNormal = {0.0f, 0.0f, 0.0f};
    int32_t m_iBounces = 0;
    int32_t m_iFramesSinceProbe = 0;
    SVec3 m_vOrientAxis = {0.0f, 0.0f, 0.0f};
    SVec3 m_vRotationAxis = {0.0f, 0.0f, 0.0f};
    SVec3 m_vEndAnchor = {0.0f, 0.0f, 0.0f};
    SVec3 m_vEndOffset = {0.0f, 0.0f, 0.0f};
    bool m_bCounted = false;
};

class CFxDLightPrimitive final : public CFxPrimitiveBase
{
  public:
    bool Update(float now, float dt) override;
    int32_t GetType() const override { return 11; }
    void SetAttenuation(const SFxCurve& curve) override { m_attenuation = curve; }
    void AddLight(float now, float dt);

  private:
    SFxCurve m_attenuation = {0.0f, 0.0f, 0.0f, 10000.0f, -10000.0f};
};

class CFxCameraShakePrimitive final : public CFxPrimitiveBase
{
  public:
    bool Update(float now, float) override { return m_fStartTime + m_fLife >= now; }
    int32_t GetType() const override { return 13; }
};

class CFxEmptyPrimitive final : public CFxPrimitiveBase
{
  public:
    bool Update(float now, float) override { return m_fStartTime + m_fLife >= now; }
    int32_t GetType() const override { return 1; }
};
