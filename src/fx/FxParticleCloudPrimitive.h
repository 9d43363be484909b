// The particle-cloud primitives: a cloud of particles that moves with its effect and may
// ride on an entity's bone, and the weather cloud started at the camera's focus. Each owns
// one model of the particle-cloud policy, whose component runs the particles; the spawner
// sets the cloud up (fx/FxSpawn.cpp) and the primitives attach the model, move the emitter
// and run the cloud's clock.
#pragma once
#include <cstdint>

#include "fx/FxPrimitiveBase.h"
#include "render/Model.h"

class CModelParticleCloud;

class CFxParticleCloudPrimitive : public CFxPrimitiveBase
{
  public:
    bool Update(float now, float dt) override;
    int32_t GetType() const override { return 2; }
    // Makes the cloud's model (left null when the model manager has no room).
    void Init(const char* name) override;
    void Release() override;
    void Activate(IFxManager* manager, IPlayfield** holder, ITexture** textures, uint32_t blend,
                  uint32_t entity, const char* node) override;
    void Deactivate(IPlayfield** holder) override;
    // Integrates the emitter and follows the attachment; the cloud's component moves the
    // particles not yet born by the emitter's step and the cloud by the attachment's.
    virtual bool UpdateEmitter(float dt, float now);

    IModel* GetModel() const { return m_model.Get(); }
    // The model's particle-cloud component, null without a model.
    CModelParticleCloud* GetCloud() const;

  protected:
    void SetUpAttributes(IFxManager* manager, ITexture** textures, uint32_t blend);
    CSafePtr<IModel> m_model;
};

class CFxWeatherFXPrimitive final : public CFxParticleCloudPrimitive
{
  public:
    // The clock only: the cloud stays where it was started.
    bool Update(float now, float dt) override;
    int32_t GetType() const override { return 4; }
    // Only while one more particle-cloud model fits.
    void Init(const char* name) override;
    void Activate(IFxManager* manager, IPlayfield** holder, ITexture** textures, uint32_t blend,
                  uint32_t entity, const char* node) override;
    void Deactivate(IPlayfield** holder) override;
};
