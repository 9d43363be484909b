// The drawing-state attributes, light lists and the object pool.
#include "gap/StateAttrs.h"

#include "gap/Window.h"

namespace Gap::Sg
{
// Supplies the meta objects and pool factories of the drawing-state types, and two ways of
// creating objects on demand. The sorter makes its list of collected attributes at the first
// request and then returns the same one. The object pool hands out objects it has already made
// before it makes another, and holds a reference to each until it is destroyed.
#define QZT_STATE_ATTR(Type, Parent)                                                                         \
    Core::igMetaObject Type::s_meta(#Type, &Parent::s_meta, sizeof(Type), Core::igCreateMetaInstance<Type>); \
    Type* Type::instantiateFromPool(Core::igMemoryPool* pool)                                                \
    {                                                                                                        \
        return static_cast<Type*>(s_meta.create(pool));                                                      \
    }
QZT_STATE_ATTR(igColorAttr, igAttr)
QZT_STATE_ATTR(igCullFaceAttr, igSwitchStateAttr)
QZT_STATE_ATTR(igClippingStateAttr, igSwitchStateAttr)
QZT_STATE_ATTR(igDepthFunctionAttr, igAttr)
QZT_STATE_ATTR(igLightAttr, igAttr)
QZT_STATE_ATTR(igLightStateAttr, igAttr)
QZT_STATE_ATTR(igModelViewMatrixAttr, igAttr)
QZT_STATE_ATTR(igModelMatrixAttr, igAttr)
QZT_STATE_ATTR(igLightList, Core::igObjectList)
QZT_STATE_ATTR(igLightStateAttrList, Core::igObjectList)
Core::igMetaObject igSorter::s_meta("igSorter", nullptr, sizeof(igSorter),
                                    Core::igCreateMetaInstance<igSorter>);
igSorter* igSorter::instantiateFromPool(Core::igMemoryPool* pool)
{
    return static_cast<igSorter*>(s_meta.create(pool));
}

igAttrList* igSorter::getCollected()
{
    // The list comes from the sorter's own memory pool.
    if (!m_collected) m_collected = igAttrList::instantiateFromPool(getPool());
    return m_collected.get();
}
#undef QZT_STATE_ATTR

void igModelMatrixAttr::apply(Display::igVisualContext* context) const
{
    if (context) context->setModelMatrix(&m_matrix.m[0][0]);
}
} // namespace Gap::Sg

namespace Gap::Core
{
igObjectPool::~igObjectPool()
{
    for (int i = 0; i < m_made; ++i)
        m_objects[i]->release();
}

igObject* igObjectPool::allocate()
{
    // With 3 made and 1 handed out, this returns m_objects[1] and makes nothing; with 3 and 3, a
    // fourth is made if kCapacity allows.
    if (m_handedOut < m_made) return m_objects[m_handedOut++];
    if (m_made >= kCapacity) return nullptr;
    igObject* object = makeObject(getPool());
    // The counters have not moved yet, so a failed creation leaves the pool as it was.
    if (!object) return nullptr;
    // This reference is the pool's own, given back in the destructor; the caller receives a plain
    // pointer.
    object->addRef();
    m_objects[m_made++] = object;
    ++m_handedOut;
    return object;
}
} // namespace Gap::Core
