// Models: the drawable unit the game places, moves, tints and animates. `IModel` is what
// other subsystems hold, through CSafePtr<IModel>; the model manager builds each model
// from fixed pools of components chosen by its policy and links their scene-graph nodes
// into one chain (transform, shader effects or attributes, then the scene, actor,
// procedural, particle or movie node).
#pragma once
#include <cstdint>
#include <cstring>

#include "core/MathUtils.h"
#include "gap/Math.h"
// The shader-effect ids (EShaderFxID).
#include "render/scenelib/ShaderFx.h"

class IModelIGB;
class CModelActor;
namespace Gap::Sg
{
class igGroup;
class igTransform;
} // namespace Gap::Sg

// Model component kinds; the kind is also the index of the component's pool.
enum EModelComponentKind : int32_t
{
    kCompTransform = 0,
    kCompAttributes = 1,
    kCompShaderFx = 2,
    kCompIGB = 3,
    kCompActor = 4,
    kCompProcGeometry = 5,
    kCompParticleCloud = 6,
    kCompMovie = 7,
    kCompKinds = 8,
};

class IModelComponent;

// Which components a model gets, in which positions, where its bounds live and whether it
// may hang under a lit group. The five policies are static objects.
struct SModelPolicyBase
{
    enum EKind : int32_t
    {
        kRigid,
        kActor,
        kProcedural,
        kParticleCloud,
        kMovie,
    };
    static constexpr int32_t kMaxComponents = 3;
    explicit constexpr SModelPolicyBase(EKind kind) : m_eKind(kind) {}
    virtual ~SModelPolicyBase() = default;
    virtual int32_t GetComponentCount() const = 0;
    // The position of the kind in the model, -1 when the policy has none.
    virtual int32_t GetComponentIndex(int32_t kind) const = 0;
    virtual void SetBounds(IModelComponent* const*, const SVec3&, const SVec3&) const {}
    virtual void GetBounds(IModelComponent* const*, SVec3&, SVec3&) const {}
    virtual void OnComponentsBuilt(IModelComponent* const*) const {}
    virtual bool IsLightable() const { return true; }
    bool Uses(int32_t kind) const { return GetComponentIndex(kind) >= 0; }
    EKind m_eKind;
};
const SModelPolicyBase& GetRigidModelPolicy();
const SModelPolicyBase& GetActorModelPolicy();
const SModelPolicyBase& GetProceduralModelPolicy();
const SModelPolicyBase& GetParticleCloudPolicy();
const SModelPolicyBase& GetMoviePolicy();

class IModelTransform;
class IModelAttributes;

class IModel
{
  public:
    virtual ~IModel() = default;
    // True while the model is placed in the scene (a playfield or another model's bone).
    virtual bool IsPlaced() const = 0;
    virtual const SModelPolicyBase& GetPolicy() const = 0;

    // The components; null for a kind the policy lacks.
    virtual IModelTransform* GetTransform() { return nullptr; }
    virtual IModelAttributes* GetAttributes() { return nullptr; }
    virtual IModelIGB* GetIGB() { return nullptr; }
    virtual IModelComponent* GetProceduralGeometry() { return nullptr; }
    virtual IModelComponent* GetParticleCloud() { return nullptr; }
    virtual IModelComponent* GetMovie() { return nullptr; }

    // Whether the model has a scene file component (GetIGB: loads, animation, hull).
    virtual bool HasSceneComponent() const = 0;
    // The name of the scene (the skin) last loaded, "" for none.
    virtual const char* GetSceneName() const { return ""; }
    // The skin operation of the model's component: a skinned actor takes the skin of the
    // key ("pool:name"); another model loads that scene. False for an empty name.
    virtual bool ApplySkinKey(const char*) { return false; }

    virtual void SetBounds(const SVec3& minimum, const SVec3& maximum) = 0;
    // The collision hull's bounds when the scene has one, else GetBounds.
    virtual void GetHullBounds(SVec3& minimum, SVec3& maximum) const = 0;
    virtual void GetBounds(SVec3& minimum, SVec3& maximum) const = 0;

    // The attachment bone's (0 to 28) posed matrix in model space; false when the model has
    // no such bone (a model without a skeleton has none) or it is not posed yet.
    virtual bool GetBoneTransform(int32_t, Gap::Math::igMatrix44f&) const { return false; }
    // The skinned-actor component of an actor-policy model; null for other models.
    virtual CModelActor* GetActor() { return nullptr; }
    // Whether the skeleton has the attachment bone (0 to 28); false for a model without a
    // skeleton and for other indices.
    virtual bool HasBone(int32_t) const { return false; }
    // Hangs the child on a bone of this model; false without an actor component.
    virtual bool AttachToBone(int32_t bone, IModel* child, const char* nodeName) = 0;
    // As AttachToBone with the bone's index; false for a name that is no bone.
    virtual bool AttachToBoneByName(const char*, IModel*, const char*) { return false; }
    // 1 while the model hangs on another model's bone.
    virtual uint8_t IsOnBone() const = 0;
    virtual bool Detach() = 0;

    virtual void SetShaderFx(int32_t id) = 0;
    virtual void ClearShaderFx(int32_t id) = 0;
    virtual void ClearAllShaderFx() = 0;
    virtual bool HasShaderFx(int32_t id) const = 0;
    virtual void SetColor(float red, float green, float blue) = 0;
    virtual void SetAlpha(float alpha) = 0;
    // The specular colour (four floats) and exponent of the shader-effects node.
    virtual void SetSpecular(float, float, float, float, float) {}
    // The hidden-segment mask: HideSegment sets bit i (segments 0 to 6; any other index
    // bit 7), ShowSegment clears it and ShowAllSegments clears every bit. A hidden bit
    // counts as clear while the same bit is set in the shader-effect disable mask.
    virtual void HideSegment(int32_t) {}
    virtual void ShowSegment(int32_t) {}
    virtual void ShowAllSegments() {}
    virtual bool IsSegmentHidden(int32_t) const { return false; }
    virtual uint8_t GetSegmentMask() const { return 0; }
};

// The renderer's suppressed shader effects (bits 1 << id): HasShaderFx answers false for
// them. Zero except while a pass that suppresses effects is drawn.
void SetSuppressedShaderFx(uint32_t mask);
uint32_t GetSuppressedShaderFx();

// The model handle other subsystems keep: the model's address with its slot's handle, so
// that a handle kept past the model's release or a clear of the manager resolves to null
// instead of to a destroyed or reused model. An address that is no slot of the model pool
// (a test's own model) is held as given.
template <class T> class CSafePtr;
template <> class CSafePtr<IModel>
{
  public:
    CSafePtr() = default;
    CSafePtr(IModel* model) { Assign(model); }
    CSafePtr& operator=(IModel* model)
    {
        Assign(model);
        return *this;
    }
    // The live model, or null.
    IModel* Get() const;
    operator IModel*() const { return Get(); }
    IModel* operator->() const { return Get(); }
    uint32_t GetHandle() const { return m_uHandle; }

  private:
    void Assign(IModel* model);
    IModel* Address() const
    {
        IModel* model;
        std::memcpy(&model, m_auAddress, sizeof(model));
        return model;
    }
    // The address is kept in two words, so that the handle packs to 12 bytes at 4-byte
    // alignment and fits where a holder kept a pointer after a 32-bit field.
    uint32_t m_auAddress[2] = {};
    uint32_t m_uHandle = 0;
};
static_assert(sizeof(CSafePtr<IModel>) == 12 && sizeof(IModel*) == 8, "the model handle packs to 12 bytes");

// The main playfield's group: placing a model there and taking it out. False when the
// model is already placed (adding) or not placed (removing).
bool AddModelToMainPlayfield(IModel* model);
bool RemoveModelFromMainPlayfield(IModel* model);
// Hangs the model's top node under the group; false for no group, no live model or a
// model already placed. Taking it out of the group that holds it (a playfield's or a
// bone's) also ends its hanging on a bone; false when it is in none.
bool AttachModelToGroup(IModel* model, Gap::Sg::igGroup* group);
bool DetachModelFromGroup(IModel* model);
// The model's top node (its transform), null for an address that is no live model.
Gap::Sg::igTransform* GetModelNode(const IModel* model);

// A scene made in memory for tests: its render bounds, a box hull with its surface flags
// (one whose flags stop nothing is no collision), and an animation of that length (looping
// or not); a missing one is filed nowhere, so the name loads from its file if any.
struct SNullSceneDesc
{
    SVec3 m_vMin;
    SVec3 m_vMax;
    bool m_bHull;
    uint32_t m_uHullFlags;
    SVec3 m_vHullMin;
    SVec3 m_vHullMax;
    float m_fAnimDuration;
    bool m_bAnimLoops;
    // The scene fails to load.
    bool m_bMissing;
};
// Files the scene of a name (the text after a pool key's ':') in the information cache's
// permanent group, in place of one described before; false when 64 are described or there
// is no room. ClearNullScenes empties them.
bool DescribeNullScene(const char* name, const SNullSceneDesc& desc);
void ClearNullScenes();
// Adds a named transform with its model-space matrix under the root of the scene of a
// name (described empty when it is not yet); a node of the same name takes the matrix.
// False for a name too long or no room.
bool DescribeNullSceneMarker(const char* scene, const char* marker, const Gap::Math::igMatrix44f& transform);

class CFileSetReadAhead;
// Queues for reading ahead the scene file that a rigid model's scene load of the pool key
// reads: nothing for a described scene, a name that is no safe game path, or a file queued
// already (a second model of the same scene reads it on its own: the engine's open of the
// first would take a second queued read). False when nothing was queued.
bool QueueSceneFileReadAhead(CFileSetReadAhead& set, const char* key);

// The model manager: a pool of kModelCapacity models and one pool per component kind.
constexpr int32_t kModelCapacity = 3472;
// Skinned actor models. An actor gives up with 8 or fewer left and a zone's actor spawn is
// refused with 9 or fewer, so at most 23 actor models come from spawns: a zone's actors, its
// heroes and their skinned bolt-ons together stay within that.
constexpr int32_t kActorModelCapacity = 32;
// Whether the model pool and every component pool the policy uses have a free slot.
bool CanCreateModel(const SModelPolicyBase& policy);
// How many more models of the policy fit: the smaller of the free model slots and the
// tightest pool the policy uses. Draws keep-alive frames meanwhile.
int32_t GetModelRoom(const SModelPolicyBase& policy);
// out = a new model of the policy; null when it does not fit.
CSafePtr<IModel>& CreateModel(CSafePtr<IModel>& out, const SModelPolicyBase& policy);
// Destroys the model (taking it out of the scene first), if any, and clears the handle.
void ReleaseModel(CSafePtr<IModel>& model);

class CModelMgr
{
  public:
    // Destroys every model and every component (a zone change, shut-down); no handle made
    // before resolves afterwards.
    void ClearAll();
    // The model pool's used count.
    uint32_t GetCount() const;
    int32_t GetComponentUsed(int32_t kind) const;
    static int32_t GetComponentCapacity(int32_t kind);
    // The slot index and the handle of a live model; -1 and 0 for any other address.
    int32_t GetModelSlot(const IModel* model) const;
    uint32_t GetModelHandle(const IModel* model) const;
    // Frees a model by address: an address that is no live model's slot start is ignored.
    void ReleaseByAddress(const void* model);
};
CModelMgr& GetModelMgr();

// What a null model was last told, for tests: the transform box, the shader-effect flag
// bits and the colour with alpha (read from its shader-effects node), and where it hangs.
// False for an address that is no live model.
struct SNullModelState
{
    SVec3 m_vBoxMin;
    SVec3 m_vBoxMax;
    uint32_t m_uFxBits;
    float m_afRGBA[4];
    // The skeleton bone of the attachment node the model's top node hangs under (-1: none)
    // and the attach node name it was given ("" none).
    int32_t m_iBone;
    char m_szAttachNode[32];
};
bool GetNullModelState(const IModel* model, SNullModelState& out);
