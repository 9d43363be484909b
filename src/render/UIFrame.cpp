// Interface frames: the frame pool, building a frame's graph and items from its scene
// file's record, the one-time snapping of the scene's transforms, and model swaps.
#include "render/UIFrame.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <strings.h>

#include "core/Memory.h"
#include "core/data/CacheHandles.h"
#include "gap/SceneInfo.h"
#include "render/IGBInfoCache.h"
#include "render/ModelIGB.h"
#include "render/NodeCaches.h"
#include "render/SceneUtilities.h"

using namespace Gap;

namespace
{
constexpr uint32_t kRootPool = 4;
constexpr uint32_t kVolumePool = 16;
constexpr int kMaxDepth = 64;

// Whole units, then half a unit back: 10.2 -> 9.5, -3.2 -> -3.5.
float Snap(float v)
{
    return std::floor(v + 0.5f) - 0.5f;
}

// Snaps the translation of every transform reached from the node; the walk does not go
// below a transform.
void SnapTransforms(Sg::igNode* node, int depth)
{
    if (!node || depth > kMaxDepth) return;
    if (node->isOfType(&Sg::igTransform::s_meta))
    {
        auto* transform = static_cast<Sg::igTransform*>(node);
        Math::igMatrix44f matrix = transform->getMatrix();
        for (int c = 0; c < 3; ++c)
            matrix.m[3][c] = Snap(matrix.m[3][c]);
        transform->setMatrix(matrix);
        return;
    }
    if (!node->isOfType(&Sg::igGroup::s_meta)) return;
    for (Sg::igNode* child = static_cast<Sg::igGroup*>(node)->getFirstChild(); child; child = child->getNextSibling())
        SnapTransforms(child, depth + 1);
}

struct SFoundSlot
{
    Sg::igTransform* node;
    Sg::igUserInfo* info;
};

// The slots below the node in walk order (a node before its children, a group's children
// from the last to the first): user-info nodes with a text "ItemName" whose first child
// is a transform; the slot is the deepest transform reached through first children.
void FindSlots(Sg::igNode* node, SFoundSlot* found, int32_t& count, int depth)
{
    if (!node || depth > kMaxDepth) return;
    if (node->isOfType(&Sg::igUserInfo::s_meta))
    {
        auto* info = static_cast<Sg::igUserInfo*>(node);
        if (const Sg::igStringValue* name = GetStringEntryValue(FindUserInfoEntry(info, "ItemName")))
        {
            Sg::igNode* first = info->getFirstChild();
            // Without a transform below, the node and all it holds are passed over.
            if (!first || !first->isOfType(&Sg::igTransform::s_meta)) return;
            auto* slot = static_cast<Sg::igTransform*>(first);
            for (Sg::igNode* below = slot->getFirstChild(); below && below->isOfType(&Sg::igTransform::s_meta);
                 below = slot->getFirstChild())
                slot = static_cast<Sg::igTransform*>(below);
            if (count < CUIFrame::kMaxItems)
            {
                slot->setName(name->getText());
                found[count++] = {slot, info};
            }
        }
    }
    if (!node->isOfType(&Sg::igGroup::s_meta)) return;
    auto* group = static_cast<Sg::igGroup*>(node);
    for (int i = group->getChildCount() - 1; i >= 0; --i)
        FindSlots(group->getChild(i), found, count, depth + 1);
}

// The box a placeholder of the slot takes: the info node's own bound, else the volume the
// engine's volume factory makes for it in memory pool 16; false for none.
bool SlotBox(const Sg::igUserInfo& info, SVec3& minimum, SVec3& maximum)
{
    if (const Math::igAABox* bound = info.getBound())
    {
        minimum = {bound->_min.x, bound->_min.y, bound->_min.z};
        maximum = {bound->_max.x, bound->_max.y, bound->_max.z};
        return true;
    }
    const igSmartPointer<Math::igAABox> volume =
        Sg::igVolumeFactory::makeBoundingVolume(&info, GetEnginePoolOrDefault(kVolumePool));
    if (!volume) return false;
    minimum = {volume->_min.x, volume->_min.y, volume->_min.z};
    maximum = {volume->_max.x, volume->_max.y, volume->_max.z};
    return true;
}

// The model a slot gets: a rigid model of "ui/models/<Model>", a placeholder of the slot's
// size without a "Model" entry; none for a "Model" that is empty, "NULL" or no text, or
// when no model can be made.
void MakeSlotModel(const Sg::igUserInfo& info, uint32_t poolId, CSafePtr<IModel>& out)
{
    const Sg::igUserInfo::Entry* entry = FindUserInfoEntry(&info, "Model");
    if (entry)
    {
        const Sg::igStringValue* value = GetStringEntryValue(entry);
        if (!value || !value->getText()[0] || strcasecmp(value->getText(), "NULL") == 0) return;
        // A name too long for the path gives no item rather than another file's model.
        char path[128];
        const int length = std::snprintf(path, sizeof(path), "ui/models/%s", value->getText());
        if (length < 0 || length >= int(sizeof(path))) return;
        CreateModel(out, GetRigidModelPolicy());
        if (!out) return;
        char key[kPoolKeyBufferSize];
        if (FormatPoolKey(poolId, path, key) > 0)
            if (IModelIGB* scene = out->GetIGB()) scene->Load(key, 0, true);
        return;
    }
    CreateModel(out, GetProceduralModelPolicy());
    SVec3 minimum, maximum;
    if (out && SlotBox(info, minimum, maximum)) out->SetBounds(minimum, maximum);
}

// The frame pool in storage that is never destroyed: frames hold engine objects whose
// pools may be gone before the pool's destructor would run at exit.
alignas(UIFramePool) unsigned char g_poolStorage[sizeof(UIFramePool)];
bool g_bPoolBuilt = false;
} // namespace

CUIFrame::CUIFrame(SIGBInfo& record)
{
    m_objectList = record.pCameras;
    CreateInGamePool(m_root, kRootPool);
    m_scene = record.pRoot;
    int64_t start = 0, end = 0;
    bool flag = false;
    GetSubtreeAnimationRange(m_scene.get(), start, end, flag);
    Sg::igTimeTransform1_5* time = m_anim.Setup(start, end, flag);
    if (m_root && time) m_root->appendChild(time);
    Sg::igGroup* above = time;
    if (record.pDataPumps)
    {
        GetDataPumpDriverPool().Acquire(m_dataPump);
        if (m_dataPump)
        {
            m_dataPump->m_targetDataPumps = record.pDataPumps;
            if (time) time->appendChild(m_dataPump.get());
            above = m_dataPump.get();
        }
    }
    // A scene shown by another frame of the same file stays there: this frame has none.
    if (above && m_scene && !m_scene->getParent()) above->appendChild(m_scene.get());
}

CUIFrame::~CUIFrame()
{
    // The slots' own transforms go back into the shared scene in place of the models.
    for (int32_t i = 0; i < m_iItems; ++i)
    {
        Sg::igTransform* now = m_slotNodes[i].get();
        Sg::igTransform* own = m_slotTransforms[i].get();
        Sg::igGroup* parent = now ? now->getParent() : nullptr;
        if (!parent || now == own) continue;
        if (m_items[i].model && GetModelNode(m_items[i].model) == now)
            DetachModelFromGroup(m_items[i].model);
        else
            parent->removeChild(now);
        if (own && !own->getParent()) parent->appendChild(own);
    }
    for (int32_t i = 0; i < m_iItems; ++i)
    {
        m_slotNodes[i] = nullptr;
        m_slotTransforms[i] = nullptr;
    }
    DetachFrameRoot(this);
    for (int32_t i = 0; i < m_iItems; ++i)
        ReleaseModel(m_items[i].model);
    m_iItems = 0;
    m_objectList = nullptr;
    // The driver and the time transform let go of what they hold as they go back.
    GiveBack(GetDataPumpDriverPool(), m_dataPump);
    m_anim.Clear();
    m_scene = nullptr;
    m_root = nullptr;
}

void CUIFrame::BuildItems(uint32_t poolId)
{
    static SFoundSlot s_found[kMaxItems];
    int32_t found = 0;
    FindSlots(m_root.get(), s_found, found, 0);
    for (int32_t k = 0; k < found; ++k)
    {
        CSafePtr<IModel> model;
        MakeSlotModel(*s_found[k].info, poolId, model);
        // A slot without a model gets no item; its node stays in the scene untouched.
        if (!model) continue;
        const int32_t index = m_iItems++;
        m_slotNodes[index] = s_found[k].node;
        m_slotTransforms[index] = s_found[k].node;
        m_items[index].name = handle_str<2>(s_found[k].node->getName());
        CSafePtr<IModel> previous;
        if (!SetItemModel(index, model, previous)) ReleaseModel(model);
    }
}

Sg::igTransform* CUIFrame::GetSlotNode(int32_t index) const
{
    return index >= 0 && index < m_iItems ? m_slotNodes[index].get() : nullptr;
}

bool CUIFrame::GetItemModel(int32_t index, IModel*& out) const
{
    if (index < 0 || index >= m_iItems) return false;
    out = m_items[index].model;
    return true;
}

int32_t CUIFrame::FindItem(const char* name) const
{
    for (int32_t i = 0; name && i < m_iItems; ++i)
        if (std::strcmp(m_items[i].name.c_str(), name) == 0) return i;
    return -1;
}

bool CUIFrame::FindItemModel(const char* name, IModel*& out) const
{
    return GetItemModel(FindItem(name), out);
}

const char* CUIFrame::GetItemName(int32_t index) const
{
    return index >= 0 && index < m_iItems ? m_items[index].name.c_str() : nullptr;
}

bool CUIFrame::SetItemModel(int32_t index, IModel* model, CSafePtr<IModel>& previous)
{
    if (!model || index < 0 || index >= m_iItems) return false;
    Sg::igTransform* node = GetModelNode(model);
    if (!node || node->getParent() || model->IsPlaced()) return false;
    Sg::igTransform* place = m_slotNodes[index].get();
    // The model follows the slot: its matrix and the input that drives it.
    if (place)
    {
        if (IModelTransform* transform = model->GetTransform()) transform->SetMatrix(place->getMatrix());
        node->setTransformInput(place->getTransformInput());
    }
    Sg::igGroup* parent = place ? place->getParent() : nullptr;
    if (parent)
    {
        IModel* former = m_items[index].model;
        if (former && GetModelNode(former) == place)
            DetachModelFromGroup(former);
        else
            parent->removeChild(place);
        AttachModelToGroup(model, parent);
    }
    m_slotNodes[index] = node;
    previous = m_items[index].model;
    m_items[index].model = model;
    return true;
}

bool CUIFrame::SetItemModelByName(const char* name, IModel* model, CSafePtr<IModel>& previous)
{
    const int32_t index = FindItem(name);
    return index >= 0 && SetItemModel(index, model, previous);
}

void ConstructUIFrameMgr()
{
    if (g_bPoolBuilt) return;
    new (g_poolStorage) UIFramePool();
    g_bPoolBuilt = true;
}

UIFramePool& GetUIFrameMgr()
{
    ConstructUIFrameMgr();
    return *std::launder(reinterpret_cast<UIFramePool*>(g_poolStorage));
}

IUIFrame* CreateUIFrame(const char* key)
{
    if (!key || !key[0]) return nullptr;
    uint32_t poolId = 0;
    ParsePoolPrefix(key, poolId);
    CIGBInfoCache2& cache = GetIGBInfoCache();
    SIGBInfo* record = nullptr;
    if (!cache.IsLoaded(key))
    {
        char path[256];
        if (StripPoolPrefix(key, path, int32_t(sizeof(path)))) record = cache.Load(path, poolId);
    }
    if (!record) record = cache.Find(key);
    if (!record) return nullptr;
    UIFramePool& pool = GetUIFrameMgr();
    void* slot = pool.Take();
    if (!slot) return nullptr;
    auto* frame = new (slot) CUIFrame(*record);
    // Snapping changes the shared scene: once per scene file.
    if (!record->uUserFlag)
    {
        record->uUserFlag = 1;
        SnapTransforms(record->pRoot.get(), 0);
    }
    frame->BuildItems(poolId);
    return frame;
}

void ReleaseUIFrame(IUIFrame*& frame)
{
    GetUIFrameMgr().Release(frame);
}

void DetachFrameRoot(IUIFrame* frame)
{
    Sg::igAttrSet* root = frame ? frame->GetRoot() : nullptr;
    if (root && root->getParent()) root->getParent()->removeChild(root);
}
