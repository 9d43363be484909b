// The playfield's scene-graph groups and the placing of models under them.
#include "render/Playfield.h"

#include "gap/Sg.h"
#include "render/Model.h"

Gap::Sg::igGroup* CPlayfield::GetDrawGroup()
{
    if (m_pDrawGroup) return m_pDrawGroup;
    if (!m_pRoot)
    {
        m_pRoot = Gap::Sg::igGroup::instantiateFromPool(nullptr);
        if (!m_pRoot) return nullptr;
        m_pRoot->addRef();
    }
    Gap::Sg::igGroup* group = Gap::Sg::igGroup::instantiateFromPool(nullptr);
    if (!group || !m_pRoot->appendChild(group)) return nullptr;
    m_pDrawGroup = group;
    return m_pDrawGroup;
}

bool CPlayfield::AttachModel(IModel* model)
{
    return model && AttachModelToGroup(model, GetDrawGroup());
}

bool CPlayfield::DetachModel(IModel* model)
{
    return model && DetachModelFromGroup(model);
}
