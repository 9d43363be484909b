// The model components: each lives in its pool of the model manager, takes its engine
// objects from the scene-graph object pools and gives them back when destroyed. A
// component hands the model two nodes: its top node (hung below the previous component)
// and its lower node (under which the next component hangs).
#pragma once
#include <cstdint>

#include "core/MathUtils.h"
#include "gap/Geometry.h"
#include "gap/Sg.h"
#include "render/Model.h"
#include "render/ParticleCloud.h"
#include "render/scenelib/MovieNode.h"
#include "render/scenelib/ShaderFx.h"

class IModelComponent
{
  public:
    virtual ~IModelComponent() = default;
    // The component's pool of the model manager destroys it and frees its slot.
    virtual void Release();
    virtual void GetNodes(Gap::Sg::igNode*& top, Gap::Sg::igGroup*& lower) const
    {
        top = nullptr;
        lower = nullptr;
    }
    virtual int32_t GetKind() const = 0;
};

class IModelTransform : public IModelComponent
{
  public:
    virtual void SetMatrix(const Gap::Math::igMatrix44f& matrix) = 0;
    // The matrix of the node's animation source at the time when it has one, else the
    // node's own matrix.
    virtual void GetMatrix(Gap::Math::igMatrix44f& out, float seconds) const = 0;
    // Scale, then the Euler rotation (roll, pitch, yaw in radians), then the position.
    virtual void SetPositionAnglesScale(const SVec3& position, const SVec3& angles, float scale) = 0;
    virtual void ClearBound() = 0;
    // The box (min, max) transformed by the node's current matrix becomes its bound.
    virtual void SetBound(const SVec3& minimum, const SVec3& maximum) = 0;
    // The named transform below this one, in this transform's space (world) or its own
    // (local); false, outputs untouched for positions, when there is none.
    virtual bool GetNodeWorldPosition(const char* name, SVec3& position, SVec3& angles) const = 0;
    virtual bool GetNodeWorldMatrix(const char* name, Gap::Math::igMatrix44f& out) const = 0;
    virtual bool GetNodeLocalPosition(const char* name, SVec3& position, SVec3& angles) const = 0;
    virtual bool GetNodeLocalMatrix(const char* name, Gap::Math::igMatrix44f& out) const = 0;
};

// The matrix of the model's transform at time 0; identity for no model or a model without
// a transform.
Gap::Math::igMatrix44f ModelMatrixOf(IModel* model);

class IModelAttributes : public IModelComponent
{
  public:
    static constexpr int32_t kTextureUnits = 6;
    virtual void SetAlphaTest(float reference) = 0;
    // 0 alpha, 1 additive, 2 subtractive, 3 alpha-additive, 4 source, 5 blending off (the
    // factors stay); any other mode acts as 0.
    virtual void SetBlendMode(int32_t mode) = 0;
    virtual void SetLighting(bool on) = 0;
    // Diffuse, ambient, emission and specular colours, and the shininess.
    virtual void SetMaterial(const float (&diffuse)[4], const float (&ambient)[4], const float (&emission)[4],
                             const float (&specular)[4], float shininess) = 0;
    // Binds the texture cache's texture to the unit (0 to 5; another unit is ignored).
    virtual void SetTexture(uint32_t texture, int16_t unit) = 0;
    // Copies the programs of the shader's vertex and pixel shader bindings.
    virtual void SetShader(const Gap::Sg::igAttrSet& shaderAttrs) = 0;
    // The material's flag and its multi-texture switch: with it off only unit 0 draws
    // (the states of the other bound units are switched off), with it on every bound unit.
    virtual void SetMaterialFlag(uint32_t flag, bool multiTexture) = 0;
    virtual uint32_t GetMaterialFlag() const = 0;
    virtual bool IsMultiTexture() const = 0;
    // The texture bound to the unit (0 none, or another unit).
    virtual uint32_t GetTexture(int16_t unit) const = 0;
};

class CModelTransform final : public IModelTransform
{
  public:
    CModelTransform();
    ~CModelTransform() override;
    void GetNodes(Gap::Sg::igNode*& top, Gap::Sg::igGroup*& lower) const override;
    int32_t GetKind() const override { return kCompTransform; }
    void SetMatrix(const Gap::Math::igMatrix44f& matrix) override;
    void GetMatrix(Gap::Math::igMatrix44f& out, float seconds) const override;
    void SetPositionAnglesScale(const SVec3& position, const SVec3& angles, float scale) override;
    void ClearBound() override;
    void SetBound(const SVec3& minimum, const SVec3& maximum) override;
    bool GetNodeWorldPosition(const char* name, SVec3& position, SVec3& angles) const override;
    bool GetNodeWorldMatrix(const char* name, Gap::Math::igMatrix44f& out) const override;
    bool GetNodeLocalPosition(const char* name, SVec3& position, SVec3& angles) const override;
    bool GetNodeLocalMatrix(const char* name, Gap::Math::igMatrix44f& out) const override;

    Gap::Sg::igTransform* GetNode() const { return m_node.get(); }
    const Gap::Math::igAABox* GetBox() const { return m_box.get(); }
    // The node name the model was hung on a bone by ("" none).
    char m_szAttachNode[32] = {};

  private:
    Gap::igSmartPointer<Gap::Sg::igTransform> m_node;
    Gap::igSmartPointer<Gap::Math::igAABox> m_box;
};

class CModelAttributes final : public IModelAttributes
{
  public:
    CModelAttributes();
    ~CModelAttributes() override;
    void GetNodes(Gap::Sg::igNode*& top, Gap::Sg::igGroup*& lower) const override;
    int32_t GetKind() const override { return kCompAttributes; }
    void SetAlphaTest(float reference) override;
    void SetBlendMode(int32_t mode) override;
    void SetLighting(bool on) override;
    void SetMaterial(const float (&diffuse)[4], const float (&ambient)[4], const float (&emission)[4],
                     const float (&specular)[4], float shininess) override;
    void SetTexture(uint32_t texture, int16_t unit) override;
    void SetShader(const Gap::Sg::igAttrSet& shaderAttrs) override;
    void SetMaterialFlag(uint32_t flag, bool multiTexture) override;
    uint32_t GetMaterialFlag() const override { return m_uMaterialFlag; }
    bool IsMultiTexture() const override { return m_bMultiTexture; }
    uint32_t GetTexture(int16_t unit) const override;

    Gap::Sg::igAttrSet* GetAttrSet() const { return m_set.get(); }

  private:
    template <class R, class P> void Need(R& holder, P& pool);

    Gap::igSmartPointer<Gap::Sg::igAlphaFunctionAttr> m_alphaFunction;
    Gap::igSmartPointer<Gap::Sg::igAlphaStateAttr> m_alphaState;
    Gap::igSmartPointer<Gap::Sg::igBlendFunctionAttr> m_blendFunction;
    Gap::igSmartPointer<Gap::Sg::igBlendStateAttr> m_blendState;
    Gap::igSmartPointer<Gap::Sg::igLightingStateAttr> m_lighting;
    Gap::igSmartPointer<Gap::Sg::igMaterialAttr> m_material;
    Gap::igSmartPointer<Gap::Sg::igTextureFunctionAttr> m_textureFunction;
    Gap::igSmartPointer<Gap::Sg::igTextureBindAttr> m_aTextureBinds[kTextureUnits];
    Gap::igSmartPointer<Gap::Sg::igTextureStateAttr> m_aTextureStates[kTextureUnits];
    Gap::igSmartPointer<Gap::Sg::igVertexShaderBindAttr> m_vertexShader;
    Gap::igSmartPointer<Gap::Sg::igPixelShaderBindAttr> m_pixelShader;
    Gap::igSmartPointer<Gap::Sg::igAttrSet> m_set;
    uint32_t m_uMaterialFlag = 0;
    bool m_bMultiTexture = false;
};

class CModelShaderFx final : public IModelComponent
{
  public:
    CModelShaderFx();
    ~CModelShaderFx() override;
    void GetNodes(Gap::Sg::igNode*& top, Gap::Sg::igGroup*& lower) const override;
    int32_t GetKind() const override { return kCompShaderFx; }
    Tolan::SceneLib::tolanShaderFx* GetNode() const { return m_node.get(); }

  private:
    Gap::igSmartPointer<Tolan::SceneLib::tolanShaderFx> m_node;
};

// The particle-cloud component: a cloud of the particle-system pool (ParticleCloud.h) under
// the component's top transform, which shows the cloud's matrix; the transform's geometry
// child holds the drawable of the cloud's live particles. The effects set a cloud up
// from its count to its start in one go (the build area is shared), then move its emitter
// and run its clock every frame.
class CModelParticleCloud final : public IModelComponent
{
  public:
    CModelParticleCloud();
    ~CModelParticleCloud() override;
    void GetNodes(Gap::Sg::igNode*& top, Gap::Sg::igGroup*& lower) const override;
    int32_t GetKind() const override { return kCompParticleCloud; }
    SVec3 m_vMin = {0.0f, 0.0f, 0.0f};
    SVec3 m_vMax = {0.0f, 0.0f, 0.0f};

    // Below 1: 40; with the flag times the factor (at least 1); never above the capacity.
    void SetCount(int32_t count, bool scaled, float factor);
    // Start positions spread over the box in the basis (three axes).
    void SetOriginBox(const SParticleBox& box, const SVec3 (&basis)[3]);
    void SetMotionBoxes(const SParticleBox& velocity, const SParticleBox& acceleration,
                        const SVec3 (&velocityBasis)[3], const SVec3 (&accelerationBasis)[3]);
    // Ranges are {base, spread}.
    void SetSphere(const float (&radius)[2], const float (&height)[2], bool radiusAsHeight, bool outward,
                   float speedBase, float speedSpread, float accelerationBase, float accelerationSpread);
    void SetRing(const float (&radius)[2], const float (&radius2)[2], const float (&height)[2], bool outward,
                 float speedBase, float speedSpread, float accelerationBase, float accelerationSpread);
    void SetColors(const SParticleRange& red, const SParticleRange& green, const SParticleRange& blue,
                   const SParticleRange& alpha);
    void SetSizes(const SParticleRange& size, float factor);
    void SetRotations(const SParticleRange& rotation);
    // The cloud lives the emitter life (0 or less: 1); the particles live their life, born
    // at once or, with the flag, at random moments within the cloud's time.
    void SetTiming(float emitterLife, float particleLife, bool randomBirths);
    // The emitter life (0 or less: 0.1), a travel time and births spread over the spawn time.
    void SetTravelTiming(float emitterLife, float travelTime, float spawnTime, bool randomBirths);
    // Hands the staged particles to the cloud, at the position; the turn flag spins the cloud
    // by the angles at every clock update, a carried cloud stays where its holder puts it and
    // a keep-born cloud moves only its particles not yet born.
    void Start(float time, const SVec3& position, const SVec3& angles, bool turn, bool carried,
               bool keepBorn);
    void MoveEmitter(const SVec3& offsetStep, const SVec3& movement, float cloudTime,
                     const Gap::Math::igMatrix44f* turn, bool turnVelocities, bool turnAccelerations);
    float GetCloudTime(float now) const { return m_cloud.GetElapsed(now); }
    // False once the cloud's time has passed its duration.
    bool UpdateClock(float now);
    const CParticleCloud& GetCloud() const { return m_cloud; }
    // The particles alive at the cloud's current time.
    int32_t CountLiveParticles() const;
    // What draws them: the geometry under the top transform and its drawable.
    Gap::Sg::igGeometry* GetGeometry() const { return m_geometry.get(); }
    const Gap::Gfx::igParticleSpritesAttr* GetSprites() const { return m_sprites.get(); }

  private:
    void ShowMatrix();
    Gap::igSmartPointer<Gap::Sg::igTransform> m_node;
    Gap::igSmartPointer<Gap::Sg::igGeometry> m_geometry;
    Gap::igSmartPointer<Gap::Gfx::igParticleSpritesAttr> m_sprites;
    CParticleCloud m_cloud;
};
