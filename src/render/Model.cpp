// The model manager with its model and component pools, the models and their policies,
// the actor component in its least form, and placement in the scene (the scene file
// component is in ModelIGB.h).
#include "render/Model.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

#include "render/ActorMotion.h"
#include "render/AttachmentBones.h"
#include "render/ModelComponents.h"
#include "render/ModelProcGeometry.h"
#include "render/NodeCaches.h"
#include "render/ProcGeometry.h"
#include "render/IGBInfoCache.h"
#include "render/ModelIGB.h"
#include "render/RigidAnim.h"
#include "render/scenelib/ZipFile.h"

#include <cstdio>

#include "app/Client.h"
#include "collision/CollideHull.h"
#include "core/HandlePool.h"
#include "core/BuiltOnFirstUse.h"
#include "core/Report.h"
#include "core/TouchForWrite.h"
#include "core/files/FileMgr.h"
#include "core/files/FileSetReadAhead.h"
#include "gap/SceneFile.h"
#include "gap/Sg.h"
#include "gap/Window.h"
#include "render/Scene.h"
#include "render/scenelib/ShaderFx.h"

namespace
{
// The path of the scene file that a rigid model's load of the name reads; false when it
// reads none.
bool MakeSceneFilePath(const char* name, char (&path)[256])
{
    const size_t length = std::strlen(name);
    // Room is needed for four characters and the terminator, so the longest name that fits has 251
    // characters: 251 + 4 + 1 = 256.
    if (length + 4 >= sizeof(path)) return false;
    std::memcpy(path, name, length);
    // Five bytes, so that the terminator is copied along with the extension.
    std::memcpy(path + length, ".igb", 5);
    return IsSafeGamePath(path);
}

// Folds an id outside 0 to kFxSpecular into kFxInvalid, so the shader-effect methods of CModel
// treat such ids alike.
int32_t FxBit(int32_t id)
{
    return id >= 0 && id <= kFxSpecular ? id : kFxInvalid;
}

// The actor component in its least form: the skinned actor with its nodes, and the box
// the actor policy's bounds live in.
class CActorComponent final : public IModelComponent
{
  public:
    // Hands out no lower group, so no other component can be hung below this one. A policy that
    // uses it has to list it last.
    void GetNodes(Gap::Sg::igNode*& top, Gap::Sg::igGroup*& lower) const override
    {
        top = m_actor.GetNodes().GetTop();
        lower = nullptr;
    }
    int32_t GetKind() const override { return kCompActor; }
    Gap::Sg::igModelViewMatrixBoneSelect* GetAttachmentNode(int32_t bone)
    {
        return m_actor.GetAttachmentNode(bone, nullptr);
    }
    void OnAttachedToBone() { m_actor.OnAttachedToBone(); }
    void OnDetachedFromBone() { m_actor.OnDetachedFromBone(); }

    CModelActor m_actor;
    // Both corners stay at zero until the policy's SetBounds writes them; loading an actor through
    // ApplySkinKey does not set them here.
    SVec3 m_vMin = {0.0f, 0.0f, 0.0f};
    SVec3 m_vMax = {0.0f, 0.0f, 0.0f};
};

// The cast is unchecked: the caller must pair C with the class that belongs to the kind. The
// result is null when the policy does not use the kind, and also when the model's place for it is
// empty because its pool had no slot.
template <class C>
C* ComponentAt(IModelComponent* const* components, const SModelPolicyBase& policy, int32_t kind)
{
    const int32_t at = policy.GetComponentIndex(kind);
    return at >= 0 ? static_cast<C*>(components[at]) : nullptr;
}

// The five policies: component kinds by position, where the bounds live, what is done
// after building and whether the model may hang under a lit group.
struct SPolicyLayout
{
    // The kinds are listed from the top of the node chain downwards, since CModel hangs each
    // component under the one before it. Entries past m_iCount are filled with -1.
    int32_t m_iCount;
    int32_t m_aiKinds[SModelPolicyBase::kMaxComponents];
};

class CPolicyWithLayout : public SModelPolicyBase
{
  public:
    constexpr CPolicyWithLayout(EKind kind, SPolicyLayout layout) : SModelPolicyBase(kind), m_layout(layout)
    {
    }
    int32_t GetComponentCount() const override { return m_layout.m_iCount; }
    // Searches the first m_iCount entries, so the -1 filling is not reached. The answer is both
    // the place in the model's component array and the place in the node chain.
    int32_t GetComponentIndex(int32_t kind) const override
    {
        for (int32_t i = 0; i < m_layout.m_iCount; ++i)
            if (m_layout.m_aiKinds[i] == kind) return i;
        return -1;
    }

  private:
    SPolicyLayout m_layout;
};
} // namespace

// Transform over shader effects over scene file. The bounds are read from the loaded scene, so
// this policy has no SetBounds of its own.
struct SRigidModelPolicy final : CPolicyWithLayout
{
    constexpr SRigidModelPolicy() : CPolicyWithLayout(kRigid, {3, {kCompTransform, kCompShaderFx, kCompIGB}})
    {
    }
    // Without a scene component the two outputs are left as the caller set them, so callers should
    // give them a value first. The other policies' GetBounds behave the same way.
    void GetBounds(IModelComponent* const* components, SVec3& minimum, SVec3& maximum) const override
    {
        if (const CModelIGB* igb = ComponentAt<CModelIGB>(components, *this, kCompIGB))
            igb->GetBounds(minimum, maximum);
    }
};

// The same chain with the actor in the last place. The bounds are whatever SetBounds stored last
// and are not worked out from the skeleton or its pose.
struct SActorModelPolicy final : CPolicyWithLayout
{
    constexpr SActorModelPolicy()
        : CPolicyWithLayout(kActor, {3, {kCompTransform, kCompShaderFx, kCompActor}})
    {
    }
    void SetBounds(IModelComponent* const* components, const SVec3& minimum,
                   const SVec3& maximum) const override
    {
        if (CActorComponent* actor = ComponentAt<CActorComponent>(components, *this, kCompActor))
        {
            actor->m_vMin = minimum;
            actor->m_vMax = maximum;
        }
    }
    void GetBounds(IModelComponent* const* components, SVec3& minimum, SVec3& maximum) const override
    {
        if (const CActorComponent* actor = ComponentAt<CActorComponent>(components, *this, kCompActor))
        {
            minimum = actor->m_vMin;
            maximum = actor->m_vMax;
        }
    }
};

namespace
{
// Called through OnComponentsBuilt, when the components are in place. If the attributes component
// is missing this does nothing.
void LightingOff(IModelComponent* const* components, const SModelPolicyBase& policy)
{
    if (CModelAttributes* attributes = ComponentAt<CModelAttributes>(components, policy, kCompAttributes))
        attributes->SetLighting(false);
}
} // namespace

// Has attributes where the rigid and actor policies have shader effects, so the colour and effect
// setters of CModel do nothing for such a model.
struct SProceduralModelPolicy final : CPolicyWithLayout
{
    constexpr SProceduralModelPolicy()
        : CPolicyWithLayout(kProcedural, {3, {kCompTransform, kCompAttributes, kCompProcGeometry}})
    {
    }
    void SetBounds(IModelComponent* const* components, const SVec3& minimum,
                   const SVec3& maximum) const override
    {
        if (auto* geometry = ComponentAt<CModelProceduralGeometry>(components, *this, kCompProcGeometry))
            geometry->SetBox(minimum, maximum);
    }
    void GetBounds(IModelComponent* const* components, SVec3& minimum, SVec3& maximum) const override
    {
        if (const auto* geometry =
                ComponentAt<CModelProceduralGeometry>(components, *this, kCompProcGeometry))
            geometry->GetBox(minimum, maximum);
    }
    void OnComponentsBuilt(IModelComponent* const* components) const override
    {
        LightingOff(components, *this);
    }
};

// Has no transform, so the attributes node is the top of the chain and GetTransform gives null.
// The box is stored on the cloud by SetBounds, not derived from its particles.
struct SParticleCloudPolicy final : CPolicyWithLayout
{
    constexpr SParticleCloudPolicy()
        : CPolicyWithLayout(kParticleCloud, {2, {kCompAttributes, kCompParticleCloud, -1}})
    {
    }
    void SetBounds(IModelComponent* const* components, const SVec3& minimum,
                   const SVec3& maximum) const override
    {
        if (auto* cloud = ComponentAt<CModelParticleCloud>(components, *this, kCompParticleCloud))
        {
            cloud->m_vMin = minimum;
            cloud->m_vMax = maximum;
        }
    }
    void GetBounds(IModelComponent* const* components, SVec3& minimum, SVec3& maximum) const override
    {
        if (const auto* cloud = ComponentAt<CModelParticleCloud>(components, *this, kCompParticleCloud))
        {
            minimum = cloud->m_vMin;
            maximum = cloud->m_vMax;
        }
    }
    void OnComponentsBuilt(IModelComponent* const* components) const override
    {
        LightingOff(components, *this);
    }
    bool IsLightable() const override { return false; }
};

// Defines no bounds of its own and, having neither shader effects nor attributes, takes no colour
// or lighting changes through CModel.
struct SMoviePolicy final : CPolicyWithLayout
{
    constexpr SMoviePolicy() : CPolicyWithLayout(kMovie, {2, {kCompTransform, kCompMovie, -1}}) {}
    bool IsLightable() const override { return false; }
};

// A model keeps a pointer to its policy for as long as it lives, so a policy must outlive its
// models. The static objects in this and the next four functions meet that.
const SModelPolicyBase& GetRigidModelPolicy()
{
    static const SRigidModelPolicy s_policy;
    return s_policy;
}
const SModelPolicyBase& GetActorModelPolicy()
{
    static const SActorModelPolicy s_policy;
    return s_policy;
}
const SModelPolicyBase& GetProceduralModelPolicy()
{
    static const SProceduralModelPolicy s_policy;
    return s_policy;
}
const SModelPolicyBase& GetParticleCloudPolicy()
{
    static const SParticleCloudPolicy s_policy;
    return s_policy;
}
const SModelPolicyBase& GetMoviePolicy()
{
    static const SMoviePolicy s_policy;
    return s_policy;
}

// One mask serves every model. Its bits also act on segments: IsSegmentHidden reports a segment as
// shown while the bit of the same position is set here.
void SetSuppressedShaderFx(uint32_t mask)
{
    Tolan::SceneLib::SetShaderFxDisableMask(mask);
}

uint32_t GetSuppressedShaderFx()
{
    return Tolan::SceneLib::GetShaderFxDisableMask();
}

namespace
{
class CModel;

// The model pool and the eight component pools.
constexpr int32_t kComponentCapacity[kCompKinds] = {3472, 1840, 1632, 1600, kActorModelCapacity, 1760, 80, 1};
// The pool is declared before CModel is complete, so the slot size is given by hand; the assertion
// after the class stops the build if a model outgrows it.
constexpr uint32_t kModelSlotSize = 80;

// The capacities repeat kComponentCapacity, which GetModelRoom and GetComponentCapacity read while
// the pools enforce their own. Change a number in both places, or the reported room will not match
// what can be taken.
struct SModelPools
{
    CHandlePool<CModelTransform, 3472> m_transforms;
    CHandlePool<CModelAttributes, 1840> m_attributes;
    CHandlePool<CModelShaderFx, 1632> m_shaderFx;
    CHandlePool<CModelIGB, 1600> m_igb;
    CHandlePool<CActorComponent, kActorModelCapacity> m_actors;
    CHandlePool<CModelProceduralGeometry, 1760> m_procGeometry;
    CHandlePool<CModelParticleCloud, 80> m_particleClouds;
    CHandlePool<CModelMovie, 1> m_movies;
    CSafeResMgrI<IModel, kModelCapacity, kModelSlotSize> m_models;
};

// Built on first use and kept to the end of the process (which ends without running
// static destructors); the storage starts zero.
SModelPools& Pools()
{
    alignas(SModelPools) static unsigned char s_storage[sizeof(SModelPools)];
    static bool s_bBuilt = false;
    if (!s_bBuilt) [[unlikely]]
    {
        // Written without parentheses: with them, the implicit constructor would first clear the
        // whole block again, though static storage is zero already.
        new (s_storage) SModelPools;
        s_bBuilt = true;
    }
    // The byte array's address is not by itself a pointer to the object built in it, so
    // std::launder is needed.
    return *std::launder(reinterpret_cast<SModelPools*>(s_storage));
}

// Picks the pool for a kind and calls f on it. A kind not listed falls to the movie pool, so
// callers check the range first. The return type is deduced from all branches, so f must return
// the same type for each pool.
template <class F> decltype(auto) WithPool(SModelPools& pools, int32_t kind, F&& f)
{
    switch (kind)
    {
    case kCompTransform:
        return f(pools.m_transforms);
    case kCompAttributes:
        return f(pools.m_attributes);
    case kCompShaderFx:
        return f(pools.m_shaderFx);
    case kCompIGB:
        return f(pools.m_igb);
    case kCompActor:
        return f(pools.m_actors);
    case kCompProcGeometry:
        return f(pools.m_procGeometry);
    case kCompParticleCloud:
        return f(pools.m_particleClouds);
    default:
        return f(pools.m_movies);
    }
}

IModelComponent* TakeComponent(int32_t kind)
{
    // The lambda names its return type because each pool would otherwise yield a pointer to its
    // own class, and WithPool needs one common type.
    return WithPool(Pools(), kind,
                    [](auto& pool) -> IModelComponent*
                    {
                        using C = std::remove_reference_t<decltype(*pool.Object(0))>;
                        const int32_t index = pool.Take();
                        // A full pool gives null, which the model keeps as an empty place;
                        // CanCreateModel exists to rule this out beforehand.
                        if (index < 0) return nullptr;
                        return new (pool.Slot(index)) C();
                    });
}

// The index of the slot that starts at the address, -1 for any other address.
template <class P> int32_t SlotStartOf(P& pool, const void* address)
{
    const int32_t index = pool.IndexOf(address);
    // Three tests: the address lies in the pool, it is exactly a slot's start, and the slot is in
    // use. A pointer into the middle of an object or to a freed slot gives -1. The address is
    // compared without being followed, so a stale pointer may be passed in.
    return index >= 0 && pool.Slot(index) == address && pool.IsInUse(index) ? index : -1;
}

// A model is a short chain of pooled components chosen by its policy. The first component's top
// node stands for the whole model in the scene, so placing or removing a model moves that one node
// and the rest follows.
class CModel final : public IModel
{
  public:
    // Works in three steps whose order matters: take the components, link their nodes, then let
    // the policy adjust the finished set.
    explicit CModel(const SModelPolicyBase& policy) : m_pPolicy(&policy)
    {
        const int32_t count = policy.GetComponentCount();
        // Runs over the kinds rather than the places; the policy's index says where each component
        // goes. For a rigid model the transform lands at 0, shader effects at 1 and the scene at
        // 2.
        for (int32_t kind = 0; kind < kCompKinds; ++kind)
        {
            const int32_t at = policy.GetComponentIndex(kind);
            if (at >= 0 && at < count) m_apComponents[at] = TakeComponent(kind);
        }
        // Hangs each component's top node under the lower group of the one before. Three
        // components make two links, at i = 0 and i = 1. A missing component leaves the links on
        // both its sides open.
        for (int32_t i = 0; i + 1 < count; ++i)
        {
            Gap::Sg::igNode* top = nullptr;
            Gap::Sg::igGroup* lower = nullptr;
            Gap::Sg::igNode* nextTop = nullptr;
            Gap::Sg::igGroup* nextLower = nullptr;
            if (!m_apComponents[i] || !m_apComponents[i + 1]) continue;
            m_apComponents[i]->GetNodes(top, lower);
            m_apComponents[i + 1]->GetNodes(nextTop, nextLower);
            if (lower && nextTop) lower->appendChild(nextTop);
        }
        policy.OnComponentsBuilt(m_apComponents);
        // Kept apart from the array so that colour and effect changes need no search. It stays
        // null for policies without shader effects, and FxNode then turns those calls into no-ops.
        m_pShaderFx = Component<CModelShaderFx>(kCompShaderFx);
    }
    ~CModel() override
    {
        // Must come before the components are released, because leaving the scene asks the first
        // component for its top node.
        DetachFromGroup();
        for (IModelComponent*& component : m_apComponents)
            if (component)
            {
                // Gives the slot back to the pool of the component's kind. The pointer is cleared
                // so that a later search in this model finds nothing there.
                component->Release();
                component = nullptr;
            }
        m_pParent = nullptr;
    }

    template <class C> C* Component(int32_t kind) const
    {
        return ComponentAt<C>(const_cast<IModelComponent* const*>(m_apComponents), *m_pPolicy, kind);
    }
    // Null when the first component is missing or has no node. Callers treat that as a model
    // without anything to hang in the scene.
    Gap::Sg::igNode* TopNode() const
    {
        Gap::Sg::igNode* top = nullptr;
        Gap::Sg::igGroup* lower = nullptr;
        if (m_apComponents[0]) m_apComponents[0]->GetNodes(top, lower);
        return top;
    }

    bool IsPlaced() const override
    {
        if (!m_pParent) return false;
        const Gap::Sg::igNode* top = TopNode();
        // The mark alone is not enough: if the parent went away with its owner, the top node has
        // no parent and the model no longer counts as placed. A model without a top node goes by
        // the mark.
        return !top || top->getParent();
    }
    const SModelPolicyBase& GetPolicy() const override { return *m_pPolicy; }
    IModelTransform* GetTransform() override { return Component<CModelTransform>(kCompTransform); }
    IModelAttributes* GetAttributes() override { return Component<CModelAttributes>(kCompAttributes); }
    IModelIGB* GetIGB() override { return Component<CModelIGB>(kCompIGB); }
    IModelComponent* GetProceduralGeometry() override
    {
        return Component<CModelProceduralGeometry>(kCompProcGeometry);
    }
    IModelComponent* GetParticleCloud() override
    {
        return Component<CModelParticleCloud>(kCompParticleCloud);
    }
    IModelComponent* GetMovie() override { return Component<CModelMovie>(kCompMovie); }
    CModelActor* GetActor() override
    {
        CActorComponent* actor = Component<CActorComponent>(kCompActor);
        return actor ? &actor->m_actor : nullptr;
    }

    bool HasSceneComponent() const override { return Component<CModelIGB>(kCompIGB) != nullptr; }
    // An actor answers with its skin name, other models with the scene file's name once it is
    // loaded. In the remaining cases the result is an empty string rather than null, so it can be
    // passed on unchecked.
    const char* GetSceneName() const override
    {
        if (const CActorComponent* actor = Component<CActorComponent>(kCompActor))
            return actor->m_actor.GetNodes().GetSkinName();
        const CModelIGB* igb = Component<CModelIGB>(kCompIGB);
        return igb && igb->IsLoaded() ? igb->GetName() : "";
    }
    bool ApplySkinKey(const char* key) override
    {
        CActorComponent* actor = Component<CActorComponent>(kCompActor);
        // Without an actor the key is loaded as a scene file, and a null or empty key is refused.
        if (!actor)
        {
            CModelIGB* igb = Component<CModelIGB>(kCompIGB);
            return igb && key && key[0] && igb->Load(key, 0, true);
        }
        // The skin's actor file gives the skeleton; a skin without a file is its name.
        if (actor->m_actor.Load(key)) return true;
        // The skin name is what follows the first ':' or, without one, the whole key: "a:b" gives
        // "b". This is reached only after loading the key as an actor file has failed.
        const char* colon = key ? std::strchr(key, ':') : nullptr;
        const char* name = colon ? colon + 1 : key;
        return actor->m_actor.GetNodes().SetSkin(name);
    }
    // The bones are the actor component's skeleton's, posed by its combiner.
    bool HasBone(int32_t bone) const override
    {
        const CActorComponent* actor = Component<CActorComponent>(kCompActor);
        return actor && actor->m_actor.HasBone(bone);
    }
    bool GetBoneTransform(int32_t bone, Gap::Math::igMatrix44f& out) const override
    {
        const CActorComponent* actor = Component<CActorComponent>(kCompActor);
        // The bone is tested first, so the matrix is asked only for a bone the skeleton has.
        return actor && actor->m_actor.HasBone(bone) && actor->m_actor.GetBoneMatrix(bone, out);
    }
    void SetBounds(const SVec3& minimum, const SVec3& maximum) override
    {
        m_pPolicy->SetBounds(m_apComponents, minimum, maximum);
    }
    void GetHullBounds(SVec3& minimum, SVec3& maximum) const override
    {
        CModelIGB* igb = Component<CModelIGB>(kCompIGB);
        // The order of the tests matters: the hull is dereferenced only after its mask proved
        // non-zero. When there is no hull, or it yields no bounds, the ordinary bounds are given
        // instead.
        if (igb && igb->GetHullMask() != 0 && igb->GetCollideHull()->GetBounds(minimum, maximum)) return;
        GetBounds(minimum, maximum);
    }
    void GetBounds(SVec3& minimum, SVec3& maximum) const override
    {
        m_pPolicy->GetBounds(m_apComponents, minimum, maximum);
    }

    // The child leaves wherever it was and hangs under this model's attachment node of the
    // bone. Refused, with the child left where it was, for an index outside the bones, a
    // bone the skeleton lacks, no actor component, or a child this model hangs below.
    bool AttachToBone(int32_t bone, IModel* child, const char* nodeName) override
    {
        CActorComponent* actor = Component<CActorComponent>(kCompActor);
        // Turns the pointer into a live pooled model or null, so an implementation of IModel from
        // elsewhere is refused.
        CModel* other = AsModel(child);
        if (!actor || !other || other == this || bone < 0 || bone > 28 || !HasBone(bone)) return false;
        const Gap::Sg::igNode* childTop = other->TopNode();
        // Walks from this model's top node up to the root. Meeting the child's top node means this
        // model already hangs below the child, and attaching would close a loop in the scene
        // graph.
        for (const Gap::Sg::igNode* above = TopNode(); above && childTop; above = above->getParent())
            if (above == childTop) return false;
        Gap::Sg::igModelViewMatrixBoneSelect* node = actor->GetAttachmentNode(bone);
        // Tested before the child is taken from its old place, so that this refusal still changes
        // nothing.
        if (!node) return false;
        // Needed before AttachToGroup, which refuses a node that has a parent. It also clears the
        // on-bone mark and the attachment name, so both have to be written after it.
        other->DetachFromGroup();
        if (CModelTransform* transform = other->Component<CModelTransform>(kCompTransform))
        {
            // A named node of the child's scene (a grip) is put on the bone: the child is
            // placed by that node's inverse.
            Gap::Math::igMatrix44f matrix, named;
            // The identity remains in use when no node is named or the scene does not have it; the
            // child's own origin then sits on the bone.
            matrix.makeIdentity();
            CModelIGB* scene = other->Component<CModelIGB>(kCompIGB);
            if (nodeName && nodeName[0] && scene && scene->GetNodeMatrix(nodeName, 0.0f, named))
                named.invert(matrix);
            transform->SetMatrix(matrix);
            transform->ClearBound();
            // Cuts a long name to the field and terminates it; a null name is stored as empty.
            // GetState reports this text.
            std::snprintf(transform->m_szAttachNode, sizeof(transform->m_szAttachNode), "%s",
                          nodeName ? nodeName : "");
        }
        // The child has left its old place by now, so a false from here means that it hangs
        // nowhere.
        if (!other->AttachToGroup(node)) return false;
        // Set after the attachment succeeded; Detach acts only on models with this mark.
        other->m_uOnBone = 1;
        if (CActorComponent* childActor = other->Component<CActorComponent>(kCompActor))
            childActor->OnAttachedToBone();
        return true;
    }
    bool AttachToBoneByName(const char* bone, IModel* child, const char* nodeName) override
    {
        if (!Component<CActorComponent>(kCompActor) || !bone) return false;
        bool found = false;
        const int32_t index = int32_t(GetBoneIndex(bone, &found));
        // The index means something only when found was set, hence the order of the two operands.
        return found && AttachToBone(index, child, nodeName);
    }
    uint8_t IsOnBone() const override { return m_uOnBone; }
    bool Detach() override
    {
        // A model hung under an ordinary group is not touched here; DetachModelFromGroup takes
        // that one out.
        if (!m_uOnBone) return false;
        DetachFromGroup();
        // DetachFromGroup returns early when the bone's node is already gone and then leaves the
        // mark set, so it is cleared here as well.
        m_uOnBone = 0;
        if (CActorComponent* actor = Component<CActorComponent>(kCompActor)) actor->OnDetachedFromBone();
        return true;
    }

    // Effects are kept as one bit per id, so several can be on at once and setting one twice
    // changes nothing.
    void SetShaderFx(int32_t id) override
    {
        if (auto* fx = FxNode()) fx->m_uShaderFxBits |= 1u << FxBit(id);
    }
    void ClearShaderFx(int32_t id) override
    {
        if (auto* fx = FxNode()) fx->m_uShaderFxBits &= ~(1u << FxBit(id));
    }
    void ClearAllShaderFx() override
    {
        if (auto* fx = FxNode()) fx->m_uShaderFxBits = 0;
    }
    bool HasShaderFx(int32_t id) const override
    {
        const auto* fx = FxNode();
        return Tolan::SceneLib::HasShaderFx(fx, FxBit(id));
    }
    // Leaves alpha as it is; SetAlpha changes that separately. Each records all four values
    // afterwards, so the record shows the colour as a whole.
    void SetColor(float red, float green, float blue) override
    {
        auto* fx = FxNode();
        if (!fx) return;
        fx->m_afRGBA[0] = red;
        fx->m_afRGBA[1] = green;
        fx->m_afRGBA[2] = blue;
        RecordColor(fx->m_afRGBA);
    }
    void SetAlpha(float alpha) override
    {
        auto* fx = FxNode();
        if (!fx) return;
        fx->m_afRGBA[3] = alpha;
        RecordColor(fx->m_afRGBA);
    }
    // The engine's record of the colour the shader-effects node now holds.
    void RecordColor(const float (&rgba)[4]) const
    {
        Gap::Display::igSceneCall call;
        call.m_kind = Gap::Display::kSceneColor;
        Gap::Display::igCopySceneCallName(call.m_owner, GetSceneName());
        for (int32_t i = 0; i < 4; ++i)
            call.m_values[i] = rgba[i];
        Gap::Display::igRecordSceneCall(call);
    }
    // The engine's record of a numbered segment (-1: every one) shown or hidden.
    void RecordSegment(int32_t segment, bool hidden) const
    {
        Gap::Display::igSceneCall call;
        call.m_kind = Gap::Display::kSceneSegment;
        // Type 1 stands for hidden and 0 for shown. The detail "*" marks a call for every segment,
        // where the index is -1.
        call.m_type = hidden ? 1 : 0;
        call.m_index = segment;
        Gap::Display::igCopySceneCallName(call.m_owner, GetSceneName());
        Gap::Display::igCopySceneCallName(call.m_detail, segment < 0 ? "*" : "");
        Gap::Display::igRecordSceneCall(call);
    }
    // Stores the values alone: it neither switches the specular effect on nor records a call. The
    // effect bit is set through SetShaderFx.
    void SetSpecular(float red, float green, float blue, float alpha, float shininess) override
    {
        auto* fx = FxNode();
        if (!fx) return;
        fx->m_afSpecular[0] = red;
        fx->m_afSpecular[1] = green;
        fx->m_afSpecular[2] = blue;
        fx->m_afSpecular[3] = alpha;
        fx->m_fShininess = shininess;
    }
    // Segments 0 to 6 have bits of their own; any other index shares bit 7.
    static int32_t SegmentNumber(int32_t segment) { return segment >= 0 && segment <= 6 ? segment : 7; }
    // Segment 3 gives 0x08, while 9 and -1 both give 0x80.
    static uint8_t SegmentBit(int32_t segment) { return uint8_t(1u << SegmentNumber(segment)); }
    // The folded number is what gets recorded, so hiding segment 9 appears as segment 7. A set bit
    // in the mask means hidden.
    void HideSegment(int32_t segment) override
    {
        m_uSegmentMask |= SegmentBit(segment);
        RecordSegment(SegmentNumber(segment), true);
    }
    // Indices that share bit 7 are shown together: hiding 8 and then showing 9 leaves 8 shown as
    // well.
    void ShowSegment(int32_t segment) override
    {
        m_uSegmentMask &= uint8_t(~SegmentBit(segment));
        RecordSegment(SegmentNumber(segment), false);
    }
    void ShowAllSegments() override
    {
        m_uSegmentMask = 0;
        RecordSegment(-1, false);
    }
    bool IsSegmentHidden(int32_t segment) const override
    {
        const uint8_t bit = SegmentBit(segment);
        // A bit in the global shader-effect disable mask overrides the model's own at the same
        // position. The model's mask is not changed, so the segment counts as hidden again once
        // the global bit is cleared.
        return (m_uSegmentMask & bit) && !(Tolan::SceneLib::GetShaderFxDisableMask() & bit);
    }
    uint8_t GetSegmentMask() const override { return m_uSegmentMask; }

    // Hangs the top node under the group; false for no group or a top node placed already.
    bool AttachToGroup(Gap::Sg::igGroup* group)
    {
        if (!group || !m_apComponents[0]) return false;
        Gap::Sg::igNode* top = TopNode();
        if (top)
        {
            // A node has one parent at a time, so a placed model must be detached first;
            // AttachToBone does so itself.
            if (top->getParent() || !group->appendChild(top)) return false;
        }
        // Set after the node was accepted, so a refused attachment leaves the model unmarked. A
        // model without a top node is marked all the same.
        m_pParent = group;
        return true;
    }
    // Takes the top node out of its parent and ends the hanging on a bone.
    bool DetachFromGroup()
    {
        // A model that is not marked as placed gives false, which makes a second call in a row
        // harmless.
        if (!m_pParent) return false;
        if (Gap::Sg::igNode* top = TopNode())
        {
            Gap::Sg::igGroup* parent = top->getParent();
            if (!parent)
            {
                // Its parent went away (an owner's release took the bone's node).
                m_pParent = nullptr;
                // The on-bone mark and the attachment name keep their values on this path; a
                // caller that needs them reset does it itself.
                return false;
            }
            // Uses the parent the engine reports, not m_pParent, since that pointer may refer to a
            // group that no longer exists.
            parent->removeChild(top);
        }
        m_pParent = nullptr;
        m_uOnBone = 0;
        // The name belongs to the placement on a bone, so it ends with it. The transform's matrix
        // is kept.
        if (CModelTransform* transform = Component<CModelTransform>(kCompTransform))
            transform->m_szAttachNode[0] = 0;
        return true;
    }

    // Parts the model lacks are reported with fixed values: a zero box, no effect bits, the colour
    // 1, 1, 1, 1, bone -1 and an empty name.
    void GetState(SNullModelState& out) const
    {
        const CModelTransform* transform = Component<CModelTransform>(kCompTransform);
        const Gap::Math::igAABox* box = transform ? transform->GetBox() : nullptr;
        out.m_vBoxMin = box ? SVec3{box->_min.x, box->_min.y, box->_min.z} : SVec3{0.0f, 0.0f, 0.0f};
        out.m_vBoxMax = box ? SVec3{box->_max.x, box->_max.y, box->_max.z} : SVec3{0.0f, 0.0f, 0.0f};
        const auto* fx = FxNode();
        out.m_uFxBits = fx ? fx->m_uShaderFxBits : 0u;
        for (int i = 0; i < 4; ++i)
            out.m_afRGBA[i] = fx ? fx->m_afRGBA[i] : 1.0f;
        const Gap::Sg::igNode* top = TopNode();
        const Gap::Sg::igGroup* parent = top ? top->getParent() : nullptr;
        // The bone is read from the type of the engine's parent node, not from m_uOnBone, so it
        // tells where the node hangs at this moment.
        out.m_iBone = parent && parent->isOfType(&Gap::Sg::igModelViewMatrixBoneSelect::s_meta)
                          ? static_cast<const Gap::Sg::igModelViewMatrixBoneSelect*>(parent)->getBoneIndex()
                          : -1;
        std::memset(out.m_szAttachNode, 0, sizeof(out.m_szAttachNode));
        // The length comes from the output field, so the transform's field must be at least as
        // long. Zeroing first covers models without a transform.
        if (transform) std::memcpy(out.m_szAttachNode, transform->m_szAttachNode, sizeof(out.m_szAttachNode));
    }

    // The entry check for pointers from outside: null, a freed model or an object not in the pool
    // gives null. The cast holds because CreateModel builds nothing but CModel in this pool.
    static CModel* AsModel(const IModel* model)
    {
        SModelPools& pools = Pools();
        const int32_t index = SlotStartOf(pools.m_models.GetPool(), model);
        return index >= 0 ? static_cast<CModel*>(pools.m_models.ObjectAt(index)) : nullptr;
    }

  private:
    Tolan::SceneLib::tolanShaderFx* FxNode() const { return m_pShaderFx ? m_pShaderFx->GetNode() : nullptr; }

    const SModelPolicyBase* m_pPolicy;
    IModelComponent* m_apComponents[SModelPolicyBase::kMaxComponents] = {};
    // The group the model was hung under: a mark of placement only, never followed (the
    // engine's parent of the top node is what counts), so a parent that goes away with its
    // owner takes the model out of the scene instead of being kept alive by it.
    Gap::Sg::igGroup* m_pParent = nullptr;
    // Points to the same object as the entry in m_apComponents, which owns the slot; it must not
    // be released a second time.
    CModelShaderFx* m_pShaderFx = nullptr;
    uint8_t m_uOnBone = 0;
    uint8_t m_uSegmentMask = 0;
};
static_assert(sizeof(CModel) <= kModelSlotSize, "a model fits its pool slot");
} // namespace

void IModelComponent::Release()
{
    SModelPools& pools = Pools();
    WithPool(pools, GetKind(),
             [this](auto& pool)
             {
                 // Looks the component up by its own address, so a component class must have
                 // IModelComponent at its very start. With another base before it the address
                 // would miss the slot start and the slot would stay taken.
                 const int32_t index = SlotStartOf(pool, this);
                 if (index >= 0) pool.Release(index);
             });
}

IModel* CSafePtr<IModel>::Get() const
{
    IModel* model = Address();
    // Without a handle the address is returned as it is: either null or a model that lives outside
    // the pool, whose lifetime the holder must look after.
    if (!m_uHandle) return model;
    // The slot may have been freed and filled again at the same address, so the address alone
    // proves nothing; the handle must still lead to this very model.
    return Pools().m_models.Find(m_uHandle) == model ? model : nullptr;
}

void CSafePtr<IModel>::Assign(IModel* model)
{
    IModel* kept = nullptr;
    m_uHandle = 0;
    auto& pool = Pools().m_models.GetPool();
    // A model outside the pool is kept by address with handle 0. One inside is kept only if it is
    // a live slot's start and gets its handle; any other address within the pool is stored as
    // null.
    if (model && pool.IndexOf(model) < 0)
        kept = model;
    else if (model)
    {
        const int32_t index = SlotStartOf(pool, model);
        if (index >= 0)
        {
            kept = model;
            m_uHandle = pool.HandleAt(index);
        }
    }
    // The address is held as bytes, so it is copied in rather than assigned.
    std::memcpy(m_auAddress, &kept, sizeof(kept));
}

CModelMgr& GetModelMgr()
{
    static CModelMgr s_mgr;
    // Builds the pools before the manager is handed out.
    Pools();
    return s_mgr;
}

void CModelMgr::ClearAll()
{
    SModelPools& pools = Pools();
    // Models go first, since their destructors detach nodes and release components, which have to
    // be alive for that. The component pools are then emptied of whatever is left.
    pools.m_models.FreeAll();
    pools.m_movies.FreeAll();
    pools.m_particleClouds.FreeAll();
    pools.m_procGeometry.FreeAll();
    pools.m_actors.FreeAll();
    pools.m_igb.FreeAll();
    pools.m_attributes.FreeAll();
    pools.m_transforms.FreeAll();
    pools.m_shaderFx.FreeAll();
}

uint32_t CModelMgr::GetCount() const
{
    return Pools().m_models.GetCount();
}

int32_t CModelMgr::GetComponentUsed(int32_t kind) const
{
    // Needed because WithPool would send an unknown kind to the movie pool and report its count.
    if (kind < 0 || kind >= kCompKinds) return 0;
    return WithPool(Pools(), kind, [](auto& pool) { return pool.GetUsedCount(); });
}

int32_t CModelMgr::GetComponentCapacity(int32_t kind)
{
    return kind >= 0 && kind < kCompKinds ? kComponentCapacity[kind] : 0;
}

int32_t CModelMgr::GetModelSlot(const IModel* model) const
{
    return SlotStartOf(Pools().m_models.GetPool(), model);
}

// Gives 0 for anything but a live pooled model, the same value CSafePtr uses for having no handle.
uint32_t CModelMgr::GetModelHandle(const IModel* model) const
{
    auto& pool = Pools().m_models.GetPool();
    const int32_t index = SlotStartOf(pool, model);
    return index >= 0 ? pool.HandleAt(index) : 0u;
}

// Accepts an arbitrary address and ignores it unless a live model starts there, so a repeated
// release of a freed slot has no effect.
void CModelMgr::ReleaseByAddress(const void* model)
{
    SModelPools& pools = Pools();
    const int32_t index = SlotStartOf(pools.m_models.GetPool(), model);
    if (index >= 0) pools.m_models.ReleaseIndex(index);
}

// Checks every pool the policy draws on before anything is taken, so the constructor does not end
// up with empty places. With one movie slot, a second movie model is refused while the first
// lives.
bool CanCreateModel(const SModelPolicyBase& policy)
{
    SModelPools& pools = Pools();
    if (pools.m_models.IsFull()) return false;
    for (int32_t kind = 0; kind < kCompKinds; ++kind)
        if (policy.Uses(kind) && WithPool(pools, kind, [](auto& pool) { return pool.IsFull(); }))
            return false;
    return true;
}

// The room is the smallest remainder among the pools the policy uses, capped by the free model
// slots. With 40 rigid models and nothing else, 3432 transforms, 1592 shader effects and 1560
// scenes are left, so at most 1560 more fit.
int32_t GetModelRoom(const SModelPolicyBase& policy)
{
    SModelPools& pools = Pools();
    const int32_t freeModels = kModelCapacity - int32_t(pools.m_models.GetCount());
    int32_t room = -1;
    // This is no plain query: frames are rendered before, between and after the counts, so calling
    // it from within a frame would nest RenderFrame. The free model slots were counted before the
    // first of these frames.
    GetClient()->RenderFrame(0);
    for (int32_t kind = 0; kind < kCompKinds; ++kind)
    {
        if (policy.Uses(kind))
        {
            const int32_t left = kComponentCapacity[kind] - GetModelMgr().GetComponentUsed(kind);
            if (room < 0 || left < room) room = left;
        }
        GetClient()->RenderFrame(0);
    }
    // The -1 means that no used kind was met; such a policy gets no room.
    if (room < 0) room = 0;
    GetClient()->RenderFrame(0);
    return room < freeModels ? room : freeModels;
}

CSafePtr<IModel>& CreateModel(CSafePtr<IModel>& out, const SModelPolicyBase& policy)
{
    // Cleared first, so that each early return hands back null instead of the model held before.
    out = nullptr;
    if (!CanCreateModel(policy)) return out;
    void* slot = Pools().m_models.Take();
    if (!slot) return out;
    // Take has marked the slot as in use by now, which the assignment needs in order to find the
    // slot and store its handle.
    out = new (slot) CModel(policy);
    return out;
}

void ReleaseModel(CSafePtr<IModel>& model)
{
    // A pointer whose model is already gone yields null here, so nothing is released twice. For a
    // model outside the pool the release is ignored and only the pointer is cleared.
    if (IModel* live = model.Get()) GetModelMgr().ReleaseByAddress(live);
    model = nullptr;
}

bool AddModelToMainPlayfield(IModel* model)
{
    CPlayfield* zone = GetScene().GetZonePlayfield();
    // Without a zone playfield the result is false and the model stays where it is.
    return zone && zone->AttachModel(model);
}

bool RemoveModelFromMainPlayfield(IModel* model)
{
    CPlayfield* zone = GetScene().GetZonePlayfield();
    return zone && zone->DetachModel(model);
}

bool AttachModelToGroup(IModel* model, Gap::Sg::igGroup* group)
{
    CModel* live = CModel::AsModel(model);
    return live && live->AttachToGroup(group);
}

bool DetachModelFromGroup(IModel* model)
{
    CModel* live = CModel::AsModel(model);
    return live && live->DetachFromGroup();
}

Gap::Sg::igTransform* GetModelNode(const IModel* model)
{
    CModel* live = CModel::AsModel(model);
    Gap::Sg::igNode* top = live ? live->TopNode() : nullptr;
    // The node's type is checked before the cast, so a model with another kind of node on top
    // gives null.
    return top && top->isOfType(&Gap::Sg::igTransform::s_meta) ? static_cast<Gap::Sg::igTransform*>(top)
                                                               : nullptr;
}

bool GetNullModelState(const IModel* model, SNullModelState& out)
{
    const CModel* live = CModel::AsModel(model);
    // On false, out is left untouched.
    if (!live) return false;
    live->GetState(out);
    return true;
}

bool QueueSceneFileReadAhead(CFileSetReadAhead& set, const char* key)
{
    const char* colon = key ? std::strchr(key, ':') : nullptr;
    // The part after the first ':' names the file: "a:b" leads to "b.igb".
    const char* name = colon ? colon + 1 : key;
    char path[256];
    // The tests run from left to right: a name the info cache has already filed is not read again,
    // and path is filled before Queue uses it. False therefore means that nothing was queued, not
    // that the file is missing.
    return name && name[0] && !GetIGBInfoCache().FindFiled(name, 3) && MakeSceneFilePath(name, path) &&
           set.Queue(path);
}

void ClearNullScenes()
{
    ClearDescribedScenes();
}
