// The null models and the model manager: a fixed pool of models that keep what they are
// told, scenes described by name for tests, and placement in the main playfield.
#include "render/Model.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <new>

#include "render/ActorMotion.h"
#include "render/RigidAnim.h"
#include "render/scenelib/ZipFile.h"

#include <cstdio>

#include "collision/CollideHull.h"
#include "core/BuiltOnFirstUse.h"
#include "core/Report.h"
#include "core/TouchForWrite.h"
#include "core/files/FileMgr.h"
#include "core/files/FileSetReadAhead.h"
#include "gap/SceneFile.h"
#include "gap/Sg.h"
#include "render/Scene.h"
#include "render/scenelib/ShaderFx.h"

namespace
{
constexpr int kMaxSceneDescs = 64;
constexpr int kMaxSceneName = 128;

struct SSceneEntry
{
    char m_szName[kMaxSceneName];
    SNullSceneDesc m_desc;
};
SSceneEntry g_aScenes[kMaxSceneDescs];
int g_iSceneCount = 0;

constexpr int kMaxMarkers = 64;
constexpr int kMaxMarkerName = 32;
struct SMarkerEntry
{
    char m_szScene[kMaxSceneName];
    char m_szName[kMaxMarkerName];
    Gap::Math::igMatrix44f m_transform;
};
// The count shares its page with the first entries: the flag is stored to before either is
// read, so that the page is backed by its first touch instead of first read as the zero page.
struct SMarkerTable
{
    bool m_bTouched = false;
    int m_iCount = 0;
    SMarkerEntry m_aEntries[kMaxMarkers];
};
SMarkerTable g_markers;

constexpr int kMaxSkeletons = 16;
struct SSkeletonEntry
{
    char m_szSkin[kMaxSceneName];
    uint32_t m_uMissing;
};
SSkeletonEntry g_aSkeletons[kMaxSkeletons];
int g_iSkeletonCount = 0;

uint32_t MissingBonesOf(const char* skin)
{
    for (int i = 0; i < g_iSkeletonCount; ++i)
        if (std::strcmp(g_aSkeletons[i].m_szSkin, skin) == 0) return g_aSkeletons[i].m_uMissing;
    return 0;
}

const SMarkerEntry* FindMarkerEntry(const char* scene, const char* name)
{
    TouchForWrite(g_markers.m_bTouched);
    for (int i = 0; i < g_markers.m_iCount; ++i)
        if (std::strcmp(g_markers.m_aEntries[i].m_szScene, scene) == 0 &&
            std::strcmp(g_markers.m_aEntries[i].m_szName, name) == 0)
            return &g_markers.m_aEntries[i];
    return nullptr;
}

const SNullSceneDesc* FindScene(const char* name)
{
    for (int i = 0; i < g_iSceneCount; ++i)
        if (std::strcmp(g_aScenes[i].m_szName, name) == 0) return &g_aScenes[i].m_desc;
    return nullptr;
}

// The scene file read by ReadSceneFile, kept for the next read.
constinit CBuiltOnFirstUse<Gap::Core::igSceneFile> g_sceneFile;

// The path ReadSceneFile reads for the name; false when it reads none.
bool MakeSceneFilePath(const char* name, char (&path)[256])
{
    const size_t length = std::strlen(name);
    if (length + 4 >= sizeof(path)) return false;
    std::memcpy(path, name, length);
    std::memcpy(path + length, ".igb", 5);
    return IsSafeGamePath(path);
}

// A scene file "<name>.igb": its marker nodes go into the marker table under the name;
// with a collision hull, the hull's bounds are the model's bounds, and the hull is the
// model's collision geometry unless none of its triangles stops anything (a model without
// collision). False when there is no such file or it holds no hull; a damaged file is
// reported.
bool ReadSceneFile(const char* name, SNullSceneDesc& out)
{
    char path[256];
    if (!MakeSceneFilePath(name, path) || !GetFileMgr().FileExists(path)) return false;
    Gap::Core::igSceneFile& scene = g_sceneFile.Get([] { g_sceneFile.Destroy(); });
    scene.clear();
    if (!Tolan::SceneLib::LoadEngineScene(scene, path))
    {
        ReportError("LoadScene(): \"%s\": %s\n", path, scene.getError());
        scene.clear();
        return false;
    }
    for (int i = 0; i < scene.getObjectCount(); ++i)
        if (scene.getMeta(i) == &Gap::Sg::igMarkerNode::s_meta)
        {
            const auto* marker = static_cast<const Gap::Sg::igMarkerNode*>(scene.getObject(i));
            DescribeNullSceneMarker(name, marker->m_name, marker->m_transform);
        }
    using Tolan::VyrnSharedODL::igCollideHull;
    auto* stored = static_cast<igCollideHull*>(scene.findFirst(&igCollideHull::s_meta));
    CCollideHull hull;
    SVec3 lo, hi;
    uint32_t mask = 0;
    bool ok = false;
    if (stored)
    {
        hull.SetHull(stored);
        ok = hull.GetBounds(lo, hi) && hull.GetMask(mask);
    }
    scene.clear();
    if (!ok) return false;
    out = {};
    out.m_vMin = out.m_vHullMin = lo;
    out.m_vMax = out.m_vHullMax = hi;
    out.m_bHull = mask != 0;
    out.m_uHullFlags = mask;
    return true;
}

// The pool slot of a live model, -1 for any other address.
int32_t SlotOf(const IModel* model);

int32_t FxBit(int32_t id)
{
    return id >= 0 && id <= kFxSpecular ? id : kFxInvalid;
}

class CNullModel final : public IModel
{
  public:
    explicit CNullModel(const SModelPolicyBase& policy) : m_pPolicy(&policy)
    {
        // The chain: transform, shader effects, then the actor component's top node.
        m_pTop = Gap::Sg::igTransform::instantiateFromPool(nullptr);
        m_pFx = Tolan::SceneLib::CreateShaderFxNode(nullptr);
        if (m_pTop) m_pTop->addRef();
        if (m_pFx) m_pFx->addRef();
        if (m_pTop && m_pFx) m_pTop->appendChild(m_pFx);
        if (policy.m_eKind == SModelPolicyBase::kActor)
        {
            m_pActor.reset(new CModelActor());
            if (m_pFx) m_pFx->appendChild(m_pActor->GetNodes().GetTop());
        }
    }
    ~CNullModel() override
    {
        DetachFromGroup();
        m_pActor.reset();
        if (m_pSceneRoot) m_pSceneRoot->release();
        if (m_pFx) m_pFx->release();
        if (m_pTop) m_pTop->release();
    }

    bool IsPlaced() const override { return m_pTop && m_pTop->getParent(); }
    const SModelPolicyBase& GetPolicy() const override { return *m_pPolicy; }
    bool HasTransform() const override { return true; }
    void SetMatrix(const Gap::Math::igMatrix44f& matrix) override
    {
        if (m_pTop) m_pTop->setMatrix(matrix);
    }
    const Gap::Math::igMatrix44f& GetMatrix() const override
    {
        static const Gap::Math::igMatrix44f s_identity = {
            {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
        return m_pTop ? m_pTop->getMatrix() : s_identity;
    }
    void SetTransformBox(const SVec3& minimum, const SVec3& maximum) override
    {
        m_vBoxMin = minimum;
        m_vBoxMax = maximum;
    }
    bool HasSceneComponent() const override { return m_pPolicy->m_eKind == SModelPolicyBase::kRigid; }
    bool LoadScene(const char* key) override
    {
        if (!HasSceneComponent() || !key) return false;
        const char* colon = std::strchr(key, ':');
        const char* name = colon ? colon + 1 : key;
        if (!*name) return false;
        const SNullSceneDesc* desc = FindScene(name);
        if (desc && desc->m_bMissing) return false;
        SNullSceneDesc fromFile;
        m_scene = desc ? *desc : ReadSceneFile(name, fromFile) ? fromFile : SNullSceneDesc{};
        std::strncpy(m_szSceneName, name, sizeof(m_szSceneName) - 1);
        m_szSceneName[sizeof(m_szSceneName) - 1] = 0;
        m_anim.Setup(m_scene.m_fAnimDuration, m_scene.m_bAnimLoops);
        m_bScene = true;
        // The scene's root takes the place of the one loaded before.
        if (m_pSceneRoot)
        {
            if (m_pFx) m_pFx->removeChild(m_pSceneRoot);
            m_pSceneRoot->release();
        }
        m_pSceneRoot = Gap::Sg::igGroup::instantiateFromPool(nullptr);
        if (m_pSceneRoot)
        {
            m_pSceneRoot->addRef();
            m_pSceneRoot->setName(name);
            if (m_pFx) m_pFx->appendChild(m_pSceneRoot);
        }
        return true;
    }
    bool HasScene() const override { return m_bScene; }
    const char* GetSceneName() const override
    {
        if (m_pActor) return m_pActor->GetNodes().GetSkinName();
        return m_bScene ? m_szSceneName : "";
    }
    bool ApplySkinKey(const char* key) override
    {
        if (!m_pActor) return LoadScene(key);
        const char* colon = key ? std::strchr(key, ':') : nullptr;
        const char* name = colon ? colon + 1 : key;
        return m_pActor->GetNodes().SetSkin(name);
    }
    CModelActor* GetActor() override { return m_pActor.get(); }
    bool HasBone(int32_t bone) const override
    {
        return m_pActor && bone >= 0 && bone <= 28 && !(MissingBonesOf(GetSceneName()) & (1u << bone));
    }
    // Null scenes do not animate their markers: the time does not matter.
    bool FindMarker(const char* name, float, Gap::Math::igMatrix44f& out) const override
    {
        const SMarkerEntry* marker = m_bScene && name ? FindMarkerEntry(m_szSceneName, name) : nullptr;
        if (!marker) return false;
        out = marker->m_transform;
        return true;
    }
    IRigidAnimCtrl* GetAnimCtrl() override { return m_bScene ? &m_anim : nullptr; }
    bool HasCollisionHull() const override { return m_bScene && m_scene.m_bHull; }
    uint32_t GetHullSurfaceFlags() const override { return HasCollisionHull() ? m_scene.m_uHullFlags : 0u; }
    // Bounds set on the model (a growing actor) replace the scene's.
    void SetBounds(const SVec3& minimum, const SVec3& maximum) override
    {
        m_vSetMin = minimum;
        m_vSetMax = maximum;
        m_bBoundsSet = true;
    }
    void GetHullBounds(SVec3& minimum, SVec3& maximum) const override
    {
        if (HasCollisionHull())
        {
            minimum = m_scene.m_vHullMin;
            maximum = m_scene.m_vHullMax;
            return;
        }
        GetBounds(minimum, maximum);
    }
    void GetBounds(SVec3& minimum, SVec3& maximum) const override
    {
        if (m_bBoundsSet)
        {
            minimum = m_vSetMin;
            maximum = m_vSetMax;
            return;
        }
        minimum = m_bScene ? m_scene.m_vMin : SVec3{0.0f, 0.0f, 0.0f};
        maximum = m_bScene ? m_scene.m_vMax : SVec3{0.0f, 0.0f, 0.0f};
    }
    // The child leaves wherever it was and hangs under this model's attachment node of the
    // bone; refused without an actor component or when the skeleton lacks the bone (the
    // child then stays out of the scene).
    bool AttachToBone(int32_t bone, IModel* child, const char* nodeName) override
    {
        if (!m_pActor || SlotOf(child) < 0) return false;
        CNullModel* other = static_cast<CNullModel*>(child);
        // A model cannot hang below itself: this one may not hang (even through others) on
        // the child. Refused before the child leaves its place.
        for (const Gap::Sg::igNode* above = m_pTop; above; above = above->getParent())
            if (above == other->m_pTop) return false;
        other->DetachFromGroup();
        Gap::Sg::igModelViewMatrixBoneSelect* node =
            HasBone(bone) ? m_pActor->GetNodes().GetAttachmentNode(bone) : nullptr;
        if (!node || !other->m_pTop) return false;
        // A named node of the child's scene (a grip) is put on the bone: the child is
        // placed by that node's inverse.
        Gap::Math::igMatrix44f matrix, named;
        matrix.makeIdentity();
        if (nodeName && nodeName[0] && other->FindMarker(nodeName, 0.0f, named)) named.invert(matrix);
        other->m_pTop->setMatrix(matrix);
        if (!node->appendChild(other->m_pTop)) return false;
        other->m_uOnBone = 1;
        std::snprintf(other->m_szAttachNode, sizeof(other->m_szAttachNode), "%s", nodeName ? nodeName : "");
        return true;
    }
    uint8_t IsOnBone() const override { return m_uOnBone; }
    bool Detach() override
    {
        if (!m_uOnBone) return false;
        DetachFromGroup();
        return true;
    }
    void SetShaderFx(int32_t id) override
    {
        if (m_pFx) m_pFx->m_uShaderFxBits |= 1u << FxBit(id);
    }
    void ClearShaderFx(int32_t id) override
    {
        if (m_pFx) m_pFx->m_uShaderFxBits &= ~(1u << FxBit(id));
    }
    void ClearAllShaderFx() override
    {
        if (m_pFx) m_pFx->m_uShaderFxBits = 0;
    }
    bool HasShaderFx(int32_t id) const override
    {
        return m_pFx && ((m_pFx->m_uShaderFxBits >> FxBit(id)) & 1u);
    }
    void SetColor(float red, float green, float blue) override
    {
        if (!m_pFx) return;
        m_pFx->m_afRGBA[0] = red;
        m_pFx->m_afRGBA[1] = green;
        m_pFx->m_afRGBA[2] = blue;
    }
    void SetAlpha(float alpha) override
    {
        if (m_pFx) m_pFx->m_afRGBA[3] = alpha;
    }

    // Hangs the top node under the group; false when it hangs somewhere already.
    bool AttachToGroup(Gap::Sg::igGroup* group)
    {
        return group && m_pTop && !m_pTop->getParent() && group->appendChild(m_pTop);
    }
    // Takes the top node out of its group and ends the hanging on a bone.
    bool DetachFromGroup()
    {
        Gap::Sg::igGroup* parent = m_pTop ? m_pTop->getParent() : nullptr;
        m_uOnBone = 0;
        m_szAttachNode[0] = 0;
        return parent && parent->removeChild(m_pTop);
    }
    Gap::Sg::igTransform* GetTop() const { return m_pTop; }

    void GetState(SNullModelState& out) const
    {
        out.m_vBoxMin = m_vBoxMin;
        out.m_vBoxMax = m_vBoxMax;
        out.m_uFxBits = m_pFx ? m_pFx->m_uShaderFxBits : 0u;
        for (int i = 0; i < 4; ++i)
            out.m_afRGBA[i] = m_pFx ? m_pFx->m_afRGBA[i] : 1.0f;
        const Gap::Sg::igGroup* parent = m_pTop ? m_pTop->getParent() : nullptr;
        out.m_iBone = parent && parent->isOfType(&Gap::Sg::igModelViewMatrixBoneSelect::s_meta)
                          ? static_cast<const Gap::Sg::igModelViewMatrixBoneSelect*>(parent)->getBoneIndex()
                          : -1;
        std::memcpy(out.m_szAttachNode, m_szAttachNode, sizeof(out.m_szAttachNode));
    }

  private:
    const SModelPolicyBase* m_pPolicy;
    Gap::Sg::igTransform* m_pTop = nullptr;
    Tolan::SceneLib::tolanShaderFx* m_pFx = nullptr;
    Gap::Sg::igGroup* m_pSceneRoot = nullptr;
    SVec3 m_vBoxMin = {0.0f, 0.0f, 0.0f};
    SVec3 m_vBoxMax = {0.0f, 0.0f, 0.0f};
    SNullSceneDesc m_scene = {};
    char m_szSceneName[kMaxSceneName] = {};
    CNullRigidAnimCtrl m_anim;
    bool m_bScene = false;
    SVec3 m_vSetMin = {0.0f, 0.0f, 0.0f};
    SVec3 m_vSetMax = {0.0f, 0.0f, 0.0f};
    bool m_bBoundsSet = false;
    std::unique_ptr<CModelActor> m_pActor;
    uint8_t m_uOnBone = 0;
    char m_szAttachNode[32] = {};
};

// The bookkeeping comes first, on one page (the alignment keeps it from crossing one), and
// only the slots below m_iMade are ever searched, so that no page of it is read before it
// is written (see TouchForWrite).
struct alignas(2048) SModelPool
{
    bool m_bStored;
    int32_t m_iUsed;
    int32_t m_iMade; // slots below it have been used; the others are free
    int32_t m_iActorModels; // of the slots in use, those of actor models
    bool m_abUsed[kModelCapacity];
    alignas(CNullModel) unsigned char m_aStorage[kModelCapacity][sizeof(CNullModel)];
};
static_assert(offsetof(SModelPool, m_aStorage) <= 2048, "the bookkeeping fits in the aligned block");

// Static storage starts zero, so the pool is ready without clearing its storage. Every
// use stores to the bookkeeping's page before reading it.
SModelPool& GetPool()
{
    static SModelPool s_pool;
    TouchForWrite(s_pool.m_bStored);
    return s_pool;
}

int32_t SlotOf(const IModel* model)
{
    SModelPool& pool = GetPool();
    const auto* bytes = reinterpret_cast<const unsigned char*>(static_cast<const CNullModel*>(model));
    const auto* base = &pool.m_aStorage[0][0];
    if (!model || bytes < base || bytes >= base + sizeof(pool.m_aStorage)) return -1;
    const auto offset = static_cast<size_t>(bytes - base);
    if (offset % sizeof(CNullModel) != 0) return -1;
    const int32_t slot = static_cast<int32_t>(offset / sizeof(CNullModel));
    return pool.m_abUsed[slot] ? slot : -1;
}
} // namespace

const SModelPolicyBase& GetRigidModelPolicy()
{
    static const SModelPolicyBase policy = {SModelPolicyBase::kRigid};
    return policy;
}

const SModelPolicyBase& GetActorModelPolicy()
{
    static const SModelPolicyBase policy = {SModelPolicyBase::kActor};
    return policy;
}

bool AddModelToMainPlayfield(IModel* model)
{
    CPlayfield* zone = GetScene().GetZonePlayfield();
    return zone && zone->AttachModel(model);
}

bool RemoveModelFromMainPlayfield(IModel* model)
{
    CPlayfield* zone = GetScene().GetZonePlayfield();
    return zone && zone->DetachModel(model);
}

bool AttachModelToGroup(IModel* model, Gap::Sg::igGroup* group)
{
    return SlotOf(model) >= 0 && static_cast<CNullModel*>(model)->AttachToGroup(group);
}

bool DetachModelFromGroup(IModel* model)
{
    return SlotOf(model) >= 0 && static_cast<CNullModel*>(model)->DetachFromGroup();
}

Gap::Sg::igTransform* GetModelNode(const IModel* model)
{
    return SlotOf(model) >= 0 ? static_cast<const CNullModel*>(model)->GetTop() : nullptr;
}

bool QueueSceneFileReadAhead(CFileSetReadAhead& set, const char* key)
{
    const char* colon = key ? std::strchr(key, ':') : nullptr;
    const char* name = colon ? colon + 1 : key;
    char path[256];
    return name && name[0] && !FindScene(name) && MakeSceneFilePath(name, path) && set.Queue(path);
}

bool DescribeNullScene(const char* name, const SNullSceneDesc& desc)
{
    if (!name || std::strlen(name) >= static_cast<size_t>(kMaxSceneName)) return false;
    for (int i = 0; i < g_iSceneCount; ++i)
        if (std::strcmp(g_aScenes[i].m_szName, name) == 0)
        {
            g_aScenes[i].m_desc = desc;
            return true;
        }
    if (g_iSceneCount >= kMaxSceneDescs) return false;
    std::strcpy(g_aScenes[g_iSceneCount].m_szName, name);
    g_aScenes[g_iSceneCount++].m_desc = desc;
    return true;
}

void ClearNullScenes()
{
    g_iSceneCount = 0;
    g_markers.m_iCount = 0;
    g_iSkeletonCount = 0;
}

bool DescribeNullSkeleton(const char* skin, uint32_t missingBones)
{
    if (!skin || std::strlen(skin) >= size_t(kMaxSceneName)) return false;
    for (int i = 0; i < g_iSkeletonCount; ++i)
        if (std::strcmp(g_aSkeletons[i].m_szSkin, skin) == 0)
        {
            g_aSkeletons[i].m_uMissing = missingBones;
            return true;
        }
    if (g_iSkeletonCount >= kMaxSkeletons) return false;
    SSkeletonEntry& entry = g_aSkeletons[g_iSkeletonCount++];
    std::strcpy(entry.m_szSkin, skin);
    entry.m_uMissing = missingBones;
    return true;
}

bool DescribeNullSceneMarker(const char* scene, const char* marker, const Gap::Math::igMatrix44f& transform)
{
    if (!scene || !marker || std::strlen(scene) >= size_t(kMaxSceneName) || std::strlen(marker) >= size_t(kMaxMarkerName))
        return false;
    if (const SMarkerEntry* found = FindMarkerEntry(scene, marker))
    {
        const_cast<SMarkerEntry*>(found)->m_transform = transform;
        return true;
    }
    if (g_markers.m_iCount >= kMaxMarkers) return false;
    SMarkerEntry& entry = g_markers.m_aEntries[g_markers.m_iCount++];
    std::strcpy(entry.m_szScene, scene);
    std::strcpy(entry.m_szName, marker);
    entry.m_transform = transform;
    return true;
}

namespace
{
int32_t g_iActorCapacity = kActorModelCapacity;
} // namespace

void SetActorModelCapacity(int32_t capacity)
{
    g_iActorCapacity = capacity < 0 ? 0 : capacity;
}

int32_t GetModelRoom(const SModelPolicyBase& policy)
{
    const SModelPool& pool = GetPool();
    const int32_t shared = kModelCapacity - pool.m_iUsed;
    if (policy.m_eKind != SModelPolicyBase::kActor) return shared;
    const int32_t actors = g_iActorCapacity - pool.m_iActorModels;
    const int32_t room = actors < shared ? actors : shared;
    return room > 0 ? room : 0;
}

bool CanCreateModel(const SModelPolicyBase& policy)
{
    return GetModelRoom(policy) > 0;
}

IModel* CreateModel(const SModelPolicyBase& policy)
{
    if (!CanCreateModel(policy)) return nullptr;
    SModelPool& pool = GetPool();
    if (policy.m_eKind == SModelPolicyBase::kActor) ++pool.m_iActorModels;
    for (int32_t i = 0; i < kModelCapacity; ++i)
        if (i == pool.m_iMade || !pool.m_abUsed[i])
        {
            if (i == pool.m_iMade) ++pool.m_iMade;
            pool.m_abUsed[i] = true;
            ++pool.m_iUsed;
            return new (pool.m_aStorage[i]) CNullModel(policy);
        }
    return nullptr;
}

void ReleaseModel(IModel*& model)
{
    const int32_t slot = SlotOf(model);
    if (slot >= 0)
    {
        SModelPool& pool = GetPool();
        if (model->GetPolicy().m_eKind == SModelPolicyBase::kActor) --pool.m_iActorModels;
        static_cast<CNullModel*>(model)->~CNullModel();
        pool.m_abUsed[slot] = false;
        --pool.m_iUsed;
    }
    model = nullptr;
}

void ClearModelPools()
{
    SModelPool& pool = GetPool();
    for (int32_t i = 0; i < pool.m_iMade && pool.m_iUsed > 0; ++i)
    {
        if (!pool.m_abUsed[i]) continue;
        IModel* model = std::launder(reinterpret_cast<CNullModel*>(pool.m_aStorage[i]));
        ReleaseModel(model);
    }
}

int32_t GetModelsInUse()
{
    return GetPool().m_iUsed;
}

bool GetNullModelState(const IModel* model, SNullModelState& out)
{
    if (SlotOf(model) < 0) return false;
    static_cast<const CNullModel*>(model)->GetState(out);
    return true;
}
