// The scene file component: loading a record into the model's chain and the matrices of
// named nodes.
#include "render/ModelIGB.h"

#include <cstdio>
#include <cstring>

#include "app/Client.h"
#include "core/data/CacheHandles.h"
#include "gap/Geometry.h"
#include "gap/SceneInfo.h"
#include "render/IGBInfoCache.h"
#include "render/NodeCaches.h"
#include "render/TextureCache.h"

namespace
{
void KeepAlive()
{
    if (IClient* client = GetClient()) client->RenderFrame(0);
}

int64_t LocalTime(const CRigidAnimCtrl& anim, float seconds)
{
    if (!anim.HasAnimation()) return 0;
    const Gap::Sg::igTimeTransform1_5* time = anim.GetTimeTransform();
    const float ns = seconds * 1.0e9f;
    const float ticks = ns > -9.2e18f && ns < 9.2e18f ? float(int64_t(ns)) : 0.0f;
    const float local = float(time->getBiasLong()) + ticks * time->getScaleFloat();
    // A stopped animation's bias sits at an end of the range: the time is held there.
    if (!(local > -9.2e18f)) return INT64_MIN;
    if (!(local < 9.2e18f)) return INT64_MAX;
    return int64_t(local);
}
} // namespace

CModelIGB::CModelIGB()
{
    GetGroupPool().Acquire(m_empty);
    m_root = m_empty.get();
}

CModelIGB::~CModelIGB()
{
    // The record's scene root leaves the model's chain: other models may show it.
    if (m_root && m_root.get() != m_empty.get())
        if (Gap::Sg::igGroup* parent = RootParent()) parent->removeChild(m_root.get());
    m_root = nullptr;
    m_anim.Clear();
    // The driver leaves the chain and lets go of the scene as it goes back to its pool.
    GiveBack(GetDataPumpDriverPool(), m_driver);
    GiveBack(GetGroupPool(), m_empty);
}

Gap::Sg::igGroup* CModelIGB::RootParent() const
{
    if (!m_root) return nullptr;
    if (m_bSharedRoot) return m_pAbove && m_root->hasParent(m_pAbove) ? m_pAbove : nullptr;
    // A root of the model's own (the empty group, the driver, the time transform) hangs
    // under this model only.
    return m_root->getParent();
}

void CModelIGB::GetNodes(Gap::Sg::igNode*& top, Gap::Sg::igGroup*& lower) const
{
    top = m_root.get();
    lower = nullptr;
}

bool CModelIGB::Load(const char* name, uint64_t, bool loadWhenMissing)
{
    KeepAlive();
    if (!name || !name[0]) return false;
    // A name without a folder is a model's: "models/" goes in front when both fit.
    char path[256];
    std::snprintf(path, sizeof(path), "%s", name);
    if (!std::strchr(name, '/') && std::strlen(name) + 7 < sizeof(path))
        std::snprintf(path, sizeof(path), "models/%s", name);
    CIGBInfoCache2& cache = GetIGBInfoCache();
    SIGBInfo* record = nullptr;
    if (loadWhenMissing && !cache.IsLoaded(path))
    {
        KeepAlive();
        uint32_t group = 0;
        ParsePoolPrefix(path, group);
        char key[256];
        StripPoolPrefix(path, key, int32_t(sizeof(key)));
        record = cache.Load(key, group);
    }
    if (!record) record = cache.Find(path);
    if (!record) return false;

    KeepAlive();
    Gap::Sg::igGroup* parent = RootParent();
    // The old root leaves its parent first, so that a second load does not leave the
    // scene shown before beside the new one.
    if (parent) parent->removeChild(m_root.get());
    m_pRecord = record;
    m_root = nullptr;
    GiveBack(GetGroupPool(), m_empty);
    m_anim.Clear();
    // The driver leaves the chain and lets go of the scene as it goes back to its pool.
    GiveBack(GetDataPumpDriverPool(), m_driver);
    // With data pumps a driver runs them above the scene.
    if (record->pDataPumps)
    {
        GetDataPumpDriverPool().Acquire(m_driver);
        if (m_driver) m_driver->m_targetDataPumps = record->pDataPumps;
    }
    KeepAlive();
    Gap::Sg::igNode* scene = record->pRoot.get();
    // The scene's geometry draws as triangles with the textures it names (its own group's
    // first), and geometry that names none without the texture drawn before it. Both are
    // made once per scene, however many models show it, in the scene's own pool.
    {
        uint32_t textureGroup = 0;
        ParsePoolPrefix(path, textureGroup);
        Gap::Core::igMemoryPool* pool = scene ? scene->getPool() : nullptr;
        BindSceneTextures(scene, textureGroup, pool, true);
        Gap::Sg::MakeGeometryDrawables(scene, pool);
    }
    Gap::Sg::igNode* below = scene;
    if (m_driver)
    {
        if (scene) m_driver->appendChild(scene);
        below = m_driver.get();
    }
    if (record->iAnimEnd != 0 || record->iAnimStart != record->iAnimEnd)
    {
        Gap::Sg::igTimeTransform1_5* time =
            m_anim.Setup(record->iAnimStart, record->iAnimEnd, record->bAnimated != 0);
        // The node carries the scene's name (without its pool prefix) into the records of
        // its plays.
        const char* colon = std::strchr(path, ':');
        if (time) time->setName(colon ? colon + 1 : path);
        if (time && below) time->appendChild(below);
        m_root = time ? static_cast<Gap::Sg::igNode*>(time) : below;
    }
    else
        m_root = below;
    m_bSharedRoot = m_root && m_root.get() == scene;
    // The record's scene can hang under several models at once: each shows it.
    m_pAbove = parent && m_root && parent->appendChild(m_root.get()) ? parent : nullptr;
    // The name without its pool prefix.
    const char* colon = std::strchr(path, ':');
    std::snprintf(m_szName, sizeof(m_szName), "%s", colon ? colon + 1 : path);
    return true;
}

CCollideHull* CModelIGB::GetCollideHull()
{
    SVec3 lo, hi;
    return m_pRecord && m_pRecord->hull.GetBounds(lo, hi) ? &m_pRecord->hull : nullptr;
}

void CModelIGB::GetBounds(SVec3& minimum, SVec3& maximum) const
{
    minimum = m_pRecord ? m_pRecord->vBoundsMin : SVec3{0.0f, 0.0f, 0.0f};
    maximum = m_pRecord ? m_pRecord->vBoundsMax : SVec3{0.0f, 0.0f, 0.0f};
}

uint32_t CModelIGB::GetHullMask() const
{
    uint32_t mask = 0;
    return m_pRecord && m_pRecord->hull.GetMask(mask) ? mask : 0u;
}

bool CModelIGB::GetNodeMatrix(const char* name, float time, Gap::Math::igMatrix44f& out) const
{
    out.makeIdentity();
    if (!m_pRecord) return false;
    Gap::Sg::igTransform* node = FindNamedTransform(*m_pRecord, name);
    if (!node) return false;
    const int64_t t = LocalTime(m_anim, time);
    const Gap::Sg::igNode* root = m_pRecord->pRoot.get();
    for (Gap::Sg::igNode* at = node; at; at = at->getParent())
    {
        if (at->isOfType(&Gap::Sg::igTransform::s_meta))
        {
            auto* transform = static_cast<Gap::Sg::igTransform*>(at);
            if (at->isOfType(&Gap::Sg::igAnimatedTransform::s_meta))
                static_cast<Gap::Sg::igAnimatedTransform*>(at)->updateMatrix(t);
            Gap::Math::igMatrix44f product;
            Gap::Math::igMatrix44f::multiply(product, out, transform->getMatrix());
            out = product;
        }
        if (at == root) break;
    }
    return true;
}

bool GetModelHullMask(IModel* model, uint32_t& mask)
{
    mask = 0;
    IModelIGB* igb = model ? model->GetIGB() : nullptr;
    if (!igb || !igb->GetCollideHull()) return false;
    return igb->GetCollideHull()->GetMask(mask) && mask != 0;
}

// ---------------------------------------------------------------------------------------
// Scenes described in memory: each is an information record of the permanent group,
// filed under the name as a load of the file would file it.

#include "collision/HullBuilder.h"
#include "render/Model.h"

namespace
{
constexpr int kMaxDescribed = 64;
constexpr uint32_t kDescribedGroup = 3;
struct SDescribed
{
    char m_szName[128];
};
SDescribed g_aDescribed[kMaxDescribed];
int g_iDescribed = 0;

int FindDescribed(const char* name)
{
    for (int i = 0; i < g_iDescribed; ++i)
        if (std::strcmp(g_aDescribed[i].m_szName, name) == 0) return i;
    return -1;
}

// A box hull of twelve triangles, every one with the flags.
Gap::igSmartPointer<Tolan::VyrnSharedODL::igCollideHull> MakeBoxHull(const SVec3& lo, const SVec3& hi,
                                                                     uint32_t flags)
{
    using Pelox::STriangleRecord;
    const SVec3 p[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
                        {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
    const int quads[6][4] = {{4, 5, 6, 7}, {0, 3, 2, 1}, {0, 1, 5, 4},
                             {2, 3, 7, 6}, {1, 2, 6, 5}, {3, 0, 4, 7}};
    STriangleRecord triangles[12];
    int count = 0;
    auto put = [&](int a, int b, int c)
    {
        triangles[count++] = {{p[a].x, p[a].y, p[a].z}, 0, {p[c].x, p[c].y, p[c].z}, flags,
                              {p[b].x, p[b].y, p[b].z}, 0};
    };
    for (const auto& q : quads)
    {
        put(q[0], q[1], q[2]);
        put(q[0], q[2], q[3]);
    }
    Pelox::SNodeRecord nodes[8];
    const int32_t nodeCount = Pelox::HullNodeCountFor(count);
    Gap::igSmartPointer<Tolan::VyrnSharedODL::igCollideHull> hull;
    if (nodeCount <= 0 || nodeCount > 8 || !Pelox::BuildHullTree(triangles, count, nodes, nodeCount))
        return hull;
    hull = Gap::Core::instantiateFromPool<Tolan::VyrnSharedODL::igCollideHull>(nullptr);
    Gap::igSmartPointer<Gap::Core::igDataList> triangleList =
        Gap::Core::instantiateFromPool<Gap::Core::igDataList>(nullptr);
    Gap::igSmartPointer<Gap::Core::igDataList> nodeList =
        Gap::Core::instantiateFromPool<Gap::Core::igDataList>(nullptr);
    if (!hull || !triangleList || !nodeList) return nullptr;
    triangleList->setElementSize(sizeof(STriangleRecord));
    triangleList->setData(triangles, sizeof(STriangleRecord) * uint32_t(count));
    nodeList->setElementSize(sizeof(Pelox::SNodeRecord));
    nodeList->setData(nodes, sizeof(Pelox::SNodeRecord) * uint32_t(nodeCount));
    hull->_mTriangles = triangleList;
    hull->_mNodes = nodeList;
    hull->_mNumTriangles = count;
    hull->_mNumNodes = nodeCount;
    return hull;
}

// A sequence of keys at the times (no motion).
Gap::Sg::igAnimatedTransform* AnimatedNode(Gap::Sg::igGroup& root, const char* name, const float* times,
                                           int count)
{
    Gap::igSmartPointer<Gap::Sg::igTransformSequence1_5> sequence =
        Gap::Sg::igTransformSequence1_5::instantiateFromPool(nullptr);
    Gap::Sg::igAnimatedTransform* node = Gap::Sg::igAnimatedTransform::instantiateFromPool(nullptr);
    if (!sequence || !node) return nullptr;
    for (int i = 0; i < count; ++i)
        sequence->appendKey(int64_t(double(times[i]) * 1e9), {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    node->setName(name);
    node->setSource(sequence.get());
    root.appendChild(node);
    return node;
}
} // namespace

bool DescribeNullScene(const char* name, const SNullSceneDesc& desc)
{
    if (!name || !name[0] || std::strlen(name) >= sizeof(g_aDescribed[0].m_szName)) return false;
    int at = FindDescribed(name);
    if (at < 0 && g_iDescribed >= kMaxDescribed) return false;
    CIGBInfoCache2& cache = GetIGBInfoCache();
    cache.RemoveScene(name, kDescribedGroup);
    if (desc.m_bMissing)
    {
        if (at >= 0) g_aDescribed[at] = g_aDescribed[--g_iDescribed];
        return true;
    }
    Gap::igSmartPointer<Gap::Sg::igGroup> root = Gap::Sg::igGroup::instantiateFromPool(nullptr);
    Gap::igSmartPointer<Gap::Sg::igSceneInfo> scene = Gap::Sg::igSceneInfo::instantiateFromPool(nullptr);
    Gap::igSmartPointer<Gap::Math::igAABox> box = Gap::Math::igAABox::instantiateFromPool(nullptr);
    if (!root || !scene || !box) return false;
    root->setName(name);
    box->_min = {desc.m_vMin.x, desc.m_vMin.y, desc.m_vMin.z};
    box->_max = {desc.m_vMax.x, desc.m_vMax.y, desc.m_vMax.z};
    root->setBound(box.get());
    if (desc.m_fAnimDuration > 0.0f)
    {
        // A looping scene's sequence has two keys (the animation flag); another's range is
        // made of two sequences of one key each.
        const float both[2] = {0.0f, desc.m_fAnimDuration};
        if (desc.m_bAnimLoops)
            AnimatedNode(*root, "anim", both, 2);
        else
        {
            AnimatedNode(*root, "anim_start", both, 1);
            AnimatedNode(*root, "anim_end", both + 1, 1);
        }
    }
    scene->setSceneGraph(root.get());
    Gap::igSmartPointer<Tolan::VyrnSharedODL::igCollideHull> hull;
    if (desc.m_bHull) hull = MakeBoxHull(desc.m_vHullMin, desc.m_vHullMax, desc.m_uHullFlags);
    if (!cache.AddScene(name, kDescribedGroup, scene.get(), hull.get())) return false;
    if (at < 0)
        std::snprintf(g_aDescribed[g_iDescribed++].m_szName, sizeof(g_aDescribed[0].m_szName), "%s", name);
    return true;
}

bool DescribeNullSceneMarker(const char* sceneName, const char* marker,
                             const Gap::Math::igMatrix44f& transform)
{
    if (!sceneName || !marker || !marker[0] || std::strlen(marker) > 31) return false;
    if (FindDescribed(sceneName) < 0 && !DescribeNullScene(sceneName, SNullSceneDesc{})) return false;
    SIGBInfo* record = GetIGBInfoCache().FindFiled(sceneName, kDescribedGroup);
    Gap::Sg::igGroup* root = record && record->pRoot && record->pRoot->isOfType(&Gap::Sg::igGroup::s_meta)
                                 ? static_cast<Gap::Sg::igGroup*>(record->pRoot.get())
                                 : nullptr;
    if (!root) return false;
    Gap::Sg::igTransform* node = Gap::Sg::FindNamedTransform(root, marker);
    if (!node)
    {
        node = Gap::Sg::igTransform::instantiateFromPool(nullptr);
        if (!node) return false;
        node->setName(marker);
        root->appendChild(node);
    }
    node->setMatrix(transform);
    return true;
}

void ClearDescribedScenes()
{
    for (int i = 0; i < g_iDescribed; ++i)
        GetIGBInfoCache().RemoveScene(g_aDescribed[i].m_szName, kDescribedGroup);
    g_iDescribed = 0;
}
