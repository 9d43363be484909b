// The particle-cloud and weather primitives: their model, its place in the scene and the
// emitter's motion.
#include "fx/FxParticleCloudPrimitive.h"

#include "entities/GameEntity.h"
#include "fx/FxManager.h"
#include "fx/FxProcPrimitive.h"
#include "fx/FxVec.h"
#include "render/ModelComponents.h"
#include "render/Playfield.h"
#include "render/ShaderCache.h"
#include "render/TextureCache.h"

using namespace fxv;

namespace
{
// Puts a cloud's model in the scene, on an entity's bone or in the playfield, gives it texture,
// blend, pose and shader, then moves the emitter and runs the cloud's clock. Init makes the model,
// Activate attaches it and dresses it through SetUpAttributes, and Update reports whether the
// clock still runs. Deactivate finds the model through m_model, so it belongs before Release. When
// no model could be made, Activate and Deactivate return early and Update answers false. The
// weather variant shares the set-up but uses neither bones nor emitter motion.
constexpr uint32_t kParticleShaderGroup = 3;
constexpr const char* kParticleShader = "shaders/particle/";
} // namespace

CModelParticleCloud* CFxParticleCloudPrimitive::GetCloud() const
{
    IModel* model = m_model.Get();
    IModelComponent* component = model ? model->GetParticleCloud() : nullptr;
    // The kind is tested first because static_cast checks nothing; a component of another kind
    // gives null.
    return component && component->GetKind() == kCompParticleCloud
               ? static_cast<CModelParticleCloud*>(component)
               : nullptr;
}

void CFxParticleCloudPrimitive::Init(const char*)
{
    CreateModel(m_model, GetParticleCloudPolicy());
    // The node is a raw copy of the model pointer, so it has to change whenever m_model does.
    m_pNode = m_model.Get();
}

void CFxWeatherFXPrimitive::Init(const char* name)
{
    // Without room the model and node stay as they were, null on a fresh primitive.
    if (CanCreateModel(GetParticleCloudPolicy())) CFxParticleCloudPrimitive::Init(name);
}

void CFxParticleCloudPrimitive::Release()
{
    ReleaseModel(m_model);
    // Cleared along with the model, or the node slot would still hand out the released one.
    m_pNode = nullptr;
}

void CFxParticleCloudPrimitive::SetUpAttributes(IFxManager* manager, ITexture** textures, uint32_t blend)
{
    IModel* model = m_model.Get();
    IModelAttributes* attributes = model ? model->GetAttributes() : nullptr;
    if (!attributes) return;
    // Just the first texture is used; without one the attributes keep the texture they had.
    if (textures && textures[0]) attributes->SetTexture(GetTextureCache().GetHandle(textures[0]), 0);
    attributes->SetBlendMode(int32_t(blend));
    if (IModelTransform* transform = model->GetTransform())
    {
        const SVec3* init = manager ? manager->GetInitVector() : nullptr;
        transform->SetPositionAnglesScale(init ? *init : SVec3{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 1.0f);
    }
    // The clouds draw with the particle shader, filed with the permanent shaders.
    if (CShader* shader = LoadShaderFile(kParticleShaderGroup, kParticleShader))
        if (Gap::Sg::igAttrSet* programs = shader->GetAttributes()) attributes->SetShader(*programs);
}

void CFxParticleCloudPrimitive::Activate(IFxManager* manager, IPlayfield** holder, ITexture** textures,
                                         uint32_t blend, uint32_t entity, const char* node)
{
    IModel* model = m_model.Get();
    if (!model) return;
    // Entity 0 means no owner, which leads to the playfield.
    CSafePtr<IModel>* slot = entity ? GetEntityModelRef(entity) : nullptr;
    IModel* owner = slot ? slot->Get() : nullptr;
    // A carried cloud hangs on its emitter's bone, in the bone's space; without the bone it
    // stands in the playfield.
    bool attached = false;
    if (owner)
    {
        // A model still on a bone from an earlier activation is taken off before it is hung again.
        if (model->IsOnBone()) model->Detach();
        attached = owner->AttachToBoneByName(node ? node : "", model, nullptr);
    }
    if (!attached && holder && *holder) (*holder)->AttachModel(model);
    SetUpAttributes(manager, textures, blend);
}

void CFxWeatherFXPrimitive::Activate(IFxManager* manager, IPlayfield** holder, ITexture** textures,
                                     uint32_t blend, uint32_t, const char*)
{
    IModel* model = m_model.Get();
    if (!model) return;
    if (holder && *holder) (*holder)->AttachModel(model);
    SetUpAttributes(manager, textures, blend);
}

void CFxParticleCloudPrimitive::Deactivate(IPlayfield** holder)
{
    IModel* model = m_model.Get();
    if (!model) return;
    // The model hangs in one place, so the bone is tested first and the playfield is the other
    // case.
    if (model->IsOnBone())
        model->Detach();
    else if (holder && *holder)
        (*holder)->DetachModel(model);
}

void CFxWeatherFXPrimitive::Deactivate(IPlayfield** holder)
{
    IModel* model = m_model.Get();
    if (model && holder && *holder) (*holder)->DetachModel(model);
}

bool CFxParticleCloudPrimitive::UpdateEmitter(float dt, float now)
{
    const SVec3 before = Add(m_vAnchor, m_vOffset);
    // The offset advances with the velocity from before this step's acceleration. With velocity
    // 10, acceleration -20, drag 0.5 and dt 0.1, the offset gains 1 and the velocity becomes (10 -
    // 2) × 0.95 = 7.6.
    m_vOffset = Add(m_vOffset, Scale(m_vVelocity, dt));
    m_vVelocity = Scale(Add(m_vVelocity, Scale(m_vAcceleration, dt)), 1.0f - dt * m_fDrag);
    // Taken before the attachment is followed, so it holds the emitter's own motion and none of
    // the owner's.
    const SVec3 step = Sub(Add(m_vAnchor, m_vOffset), before);
    CModelParticleCloud* cloud = GetCloud();
    const float cloudTime = cloud ? cloud->GetCloudTime(now) : 0.0f;
    Gap::Math::igMatrix44f turn;
    turn.makeIdentity();
    SVec3 movement = {0.0f, 0.0f, 0.0f};
    const bool moved = FollowAttachment(cloudTime, movement, turn, now);
    if (moved)
    {
        // Bit 20 keeps the offset unturned. Otherwise it swings with the owner and the swing joins
        // the movement: an offset of (1, 0, 0) turned to (0, 1, 0) adds (-1, 1, 0).
        if (!(m_uFlags2 & (1u << 20)))
        {
            const SVec3 offset = m_vOffset;
            TurnFxVector(m_vOffset, turn);
            movement = Add(movement, Sub(m_vOffset, offset));
        }
        // Bits 18 and 19 keep velocity and acceleration in their old directions; the same two
        // choices go to the cloud below, so emitter and particles agree.
        if (!(m_uFlags2 & (1u << 18))) TurnFxVector(m_vVelocity, turn);
        if (!(m_uFlags2 & (1u << 19))) TurnFxVector(m_vAcceleration, turn);
    }
    if (cloud)
        cloud->MoveEmitter(step, movement, cloudTime, moved ? &turn : nullptr, !(m_uFlags2 & (1u << 18)),
                           !(m_uFlags2 & (1u << 19)));
    return moved;
}

bool CFxParticleCloudPrimitive::Update(float now, float dt)
{
    // Runs first, so the emitter is integrated with the scaled step.
    ScaleTimeStep(dt);
    UpdateEmitter(dt, now);
    CModelParticleCloud* cloud = GetCloud();
    return cloud && cloud->UpdateClock(now);
}

bool CFxWeatherFXPrimitive::Update(float now, float dt)
{
    // Called for its effect on life and time scale when the owner's scale changes; the clock below
    // takes now, not dt.
    ScaleTimeStep(dt);
    CModelParticleCloud* cloud = GetCloud();
    return cloud && cloud->UpdateClock(now);
}
