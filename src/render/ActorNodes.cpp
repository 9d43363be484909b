// The actor component's scene-graph nodes, and the component's segment operations on them.
#include "render/ActorNodes.h"

#include <cstring>

#include "render/ActorMotion.h"

using namespace Gap::Sg;

CActorNodes::CActorNodes()
{
    m_pTop = igGroup::instantiateFromPool(nullptr);
    m_pActor = igActor::instantiateFromPool(nullptr);
    igAppearance* appearance = igAppearance::instantiateFromPool(nullptr);
    if (m_pTop) m_pTop->addRef();
    if (m_pActor) m_pActor->addRef();
    if (m_pActor && appearance) m_pActor->setAppearance(appearance);
    if (m_pTop && m_pActor) m_pTop->appendChild(m_pActor);
}

CActorNodes::~CActorNodes()
{
    DropAttachmentNodes();
    if (m_pActor) m_pActor->release();
    if (m_pTop) m_pTop->release();
}

bool CActorNodes::SetSkin(const char* name)
{
    igAppearance* appearance = GetAppearance();
    if (!appearance || !name || !name[0] || std::strlen(name) > size_t(igSkin::kMaxName)) return false;
    igSkin* skin = igSkin::instantiateFromPool(nullptr);
    if (!skin) return false;
    skin->setName(name);
    appearance->setSkin(skin);
    return true;
}

const char* CActorNodes::GetSkinName() const
{
    const igAppearance* appearance = GetAppearance();
    return appearance && appearance->getSkin() ? appearance->getSkin()->getName() : "";
}

igModelViewMatrixBoneSelect* CActorNodes::FindAttachmentNode(int32_t bone) const
{
    return bone >= 0 && bone < kBones ? m_apAttach[bone] : nullptr;
}

void CActorNodes::DropAttachmentNodes()
{
    igAppearance* appearance = GetAppearance();
    for (igModelViewMatrixBoneSelect*& node : m_apAttach)
        if (node)
        {
            if (appearance) appearance->removeAttachedGraph(node);
            if (m_pActor) m_pActor->removeChild(node);
            node->release();
            node = nullptr;
        }
}

igModelViewMatrixBoneSelect* CActorNodes::GetAttachmentNode(int32_t bone, int32_t skeletonIndex)
{
    if (bone < 0 || bone >= kBones) return nullptr;
    if (m_apAttach[bone]) return m_apAttach[bone];
    igAppearance* appearance = GetAppearance();
    igModelViewMatrixBoneSelect* node = appearance && skeletonIndex >= 0
                                            ? igModelViewMatrixBoneSelect::instantiateFromPool(nullptr)
                                            : nullptr;
    if (!node) return nullptr;
    node->addRef();
    // The node draws its children with the skeleton's matrix of that bone.
    node->setBoneIndex(skeletonIndex);
    // Drawn through the appearance; hung under the actor node as well, so that the graph
    // knows what a bolted model hangs below (a model cannot hang below itself).
    if (!appearance->addAttachedGraph(node) || !m_pActor->appendChild(node))
    {
        appearance->removeAttachedGraph(node);
        node->release();
        return nullptr;
    }
    m_apAttach[bone] = node;
    return node;
}

bool CActorNodes::HideSegment(const char* name)
{
    igAppearance* appearance = GetAppearance();
    igGroup* empty = appearance && name && name[0] ? igGroup::instantiateFromPool(nullptr) : nullptr;
    if (!empty) return false;
    empty->addRef();
    const bool added = appearance->addSegmentOverride(name, empty);
    empty->release();
    return added;
}

bool CActorNodes::ShowSegment(const char* name)
{
    igAppearance* appearance = GetAppearance();
    return appearance && appearance->removeSegmentOverride(name);
}

void CActorNodes::ShowAllSegments()
{
    igAppearance* appearance = GetAppearance();
    while (appearance && appearance->getSegmentOverrideCount() > 0)
        appearance->removeSegmentOverride(appearance->getSegmentOverrideName(0));
}

bool CActorNodes::IsSegmentHidden(const char* name) const
{
    const igAppearance* appearance = GetAppearance();
    return appearance && appearance->findSegmentOverride(name) != nullptr;
}

// ---------------------------------------------------------------------------------------
// The actor component's segment operations.

void CModelActor::HideSegment(const char* name)
{
    ++m_iSegmentCalls;
    m_nodes.HideSegment(name);
}

void CModelActor::ShowSegment(const char* name)
{
    ++m_iSegmentCalls;
    m_nodes.ShowSegment(name);
}

void CModelActor::ShowAllSegments()
{
    m_nodes.ShowAllSegments();
}

bool CModelActor::IsSegmentHidden(const char* name) const
{
    return m_nodes.IsSegmentHidden(name);
}
