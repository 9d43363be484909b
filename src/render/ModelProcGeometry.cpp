// The procedural geometry and movie components of models.
#include "render/ModelProcGeometry.h"

#include "render/Model.h"
#include "render/NodeCaches.h"
#include "render/ProcGeometry.h"

// Joins a pooled procedural geometry node to a pooled box that serves as its bound, and wraps a
// movie node that carries a movie handle. The free functions reach a model's component through
// ProcComponent and do nothing to it when there is none. Setting a generator has an order: the
// list is filled first and the texture set after, because the texture step notes the node's owner
// only while a generator is listed. Clearing through the model and destruction both drop that
// note.
CModelProceduralGeometry::CModelProceduralGeometry()
{
    GetAABoxPool().Acquire(m_box);
    // SetBox returns early on a null box, so the box has to be acquired before this or the
    // 256-unit cube would be lost.
    SetBox({-128.0f, -128.0f, -128.0f}, {128.0f, 128.0f, 128.0f});
    GetProcGeometryPool().Acquire(m_node);
    if (m_node)
    {
        m_node->setBound(m_box.get());
        // Matches the initial 0 of m_uLit, so the node and IsLit agree from the start.
        m_node->m_bIsLit = false;
    }
}

CModelProceduralGeometry::~CModelProceduralGeometry()
{
    // The pool's reset empties the generator list.
    ForgetProcNodeOwner(m_node.get());
    // The node goes back before the box that it was given as its bound.
    GiveBack(GetProcGeometryPool(), m_node);
    GiveBack(GetAABoxPool(), m_box);
}

void CModelProceduralGeometry::GetNodes(Gap::Sg::igNode*& top, Gap::Sg::igGroup*& lower) const
{
    top = m_node.get();
    lower = nullptr;
}

bool CModelProceduralGeometry::HasNoGenerators() const
{
    // A missing node or list counts as 0, so this is also true for a component without a node.
    return GetGeneratorCount() == 0;
}

void CModelProceduralGeometry::ClearGenerators()
{
    if (m_node && m_node->m_generators) m_node->m_generators->clear();
}

void CModelProceduralGeometry::AddGenerator(IProcGeometryGenerator* generator)
{
    if (generator && m_node && m_node->m_generators) m_node->m_generators->append(generator);
}

void CModelProceduralGeometry::RemoveGenerator(IProcGeometryGenerator* generator)
{
    if (generator && m_node && m_node->m_generators) m_node->m_generators->remove(generator);
}

int32_t CModelProceduralGeometry::GetGeneratorCount() const
{
    return m_node && m_node->m_generators ? m_node->m_generators->getCount() : 0;
}

IProcGeometryGenerator* CModelProceduralGeometry::GetGenerator(int32_t index) const
{
    // Only the node and list are tested here, so callers keep the index within 0 to
    // GetGeneratorCount() - 1.
    return m_node && m_node->m_generators
               ? static_cast<IProcGeometryGenerator*>(m_node->m_generators->get(index))
               : nullptr;
}

void CModelProceduralGeometry::SetAutoStitch(bool on)
{
    if (m_node) m_node->m_bAutoStitch = on;
}

void CModelProceduralGeometry::SetLit()
{
    // The flag is kept twice, on the node and in m_uLit for IsLit; m_uLit changes even without a
    // node.
    if (m_node) m_node->m_bIsLit = true;
    m_uLit = 1;
}

void CModelProceduralGeometry::ClearLit()
{
    if (m_node) m_node->m_bIsLit = false;
    m_uLit = 0;
}

void CModelProceduralGeometry::SetBox(const SVec3& minimum, const SVec3& maximum)
{
    if (!m_box) return;
    m_box->_min = {minimum.x, minimum.y, minimum.z};
    m_box->_max = {maximum.x, maximum.y, maximum.z};
}

void CModelProceduralGeometry::GetBox(SVec3& minimum, SVec3& maximum) const
{
    // Without a box both outputs keep what the caller put in them.
    if (!m_box) return;
    minimum = {m_box->_min.x, m_box->_min.y, m_box->_min.z};
    maximum = {m_box->_max.x, m_box->_max.y, m_box->_max.z};
}

namespace
{
CModelProceduralGeometry* ProcComponent(IModel* model)
{
    return model ? static_cast<CModelProceduralGeometry*>(model->GetProceduralGeometry()) : nullptr;
}
} // namespace

bool SetProcModelGenerator(IModel* model, IProcGeometryGenerator* generator, uint32_t texture)
{
    CModelProceduralGeometry* component = ProcComponent(model);
    if (!component || !generator) return false;
    component->ClearGenerators();
    component->AddGenerator(generator);
    SetProcModelTexture(model, texture);
    // The list was emptied above, so a count of 1 shows that the append landed; without a node the
    // count is 0, though the texture is already set.
    return component->GetGeneratorCount() == 1;
}

void ClearProcModelGenerators(IModel* model)
{
    if (CModelProceduralGeometry* component = ProcComponent(model))
    {
        component->ClearGenerators();
        ForgetProcNodeOwner(component->GetNode());
    }
}

void SetProcModelTexture(IModel* model, uint32_t texture)
{
    if (IModelAttributes* attributes = model ? model->GetAttributes() : nullptr)
        attributes->SetTexture(texture, 0);
    // The recording of the playfields' draws names the model and its texture.
    if (CModelProceduralGeometry* component = ProcComponent(model); component && !component->HasNoGenerators())
        NoteProcNodeOwner(component->GetNode(), model, texture);
}

void SetProcModelLit(IModel* model, bool lit)
{
    CModelProceduralGeometry* component = ProcComponent(model);
    if (!component) return;
    if (lit)
        component->SetLit();
    else
        component->ClearLit();
}

CModelMovie::CModelMovie() : m_node(Tolan::SceneLib::CreateMovieNode(nullptr)) {}

void CModelMovie::GetNodes(Gap::Sg::igNode*& top, Gap::Sg::igGroup*& lower) const
{
    top = m_node.get();
    lower = nullptr;
}

void CModelMovie::SetMovieHandle(int32_t handle)
{
    if (m_node) m_node->m_iMovieHandle = handle;
}

int32_t CModelMovie::GetMovieHandle() const
{
    // A missing node also answers -1, since SetMovieHandle had nowhere to store a handle.
    return m_node ? m_node->m_iMovieHandle : -1;
}
