// Meta-object registration and look-up by name, and the meta objects of the base types.
#include <cstring>

#include "gap/Meta.h"

namespace Gap::Core
{
namespace
{
// Constant-initialised, so registrations from static constructors in any order are safe.
const igMetaObject* g_apMetaObjects[igMetaObject::kMaxMetaObjects];
int g_iMetaObjectCount = 0;
} // namespace

igMetaObject::igMetaObject(const char* name, const igMetaObject* parent, uint32_t instanceSize,
                           Creator creator)
    : m_name(name ? name : ""), m_parent(parent), m_instanceSize(instanceSize), m_creator(creator)
{
    const size_t length = std::strlen(m_name);
    if (length == 0 || length > kMaxNameLength || find(m_name) || g_iMetaObjectCount >= kMaxMetaObjects)
        return;
    g_apMetaObjects[g_iMetaObjectCount++] = this;
    m_registered = true;
}

bool igMetaObject::addField(const igMetaField& field)
{
    if (m_fieldCount >= kMaxFields || !field.m_name || !field.m_name[0]) return false;
    const bool complete = (field.m_kind == kFieldInt32 && field.m_setInt) ||
                          (field.m_kind == kFieldFloat && field.m_setFloat) ||
                          (field.m_kind == kFieldObjectRef && field.m_setRef && field.m_refMeta) ||
                          (field.m_kind == kFieldBytes && field.m_setBytes);
    if (!complete) return false;
    m_fields[m_fieldCount++] = field;
    return true;
}

const igMetaField* igMetaObject::getField(int index) const
{
    return index >= 0 && index < m_fieldCount ? &m_fields[index] : nullptr;
}

bool igMetaObject::isOfType(const igMetaObject* other) const
{
    for (const igMetaObject* meta = this; meta; meta = meta->m_parent)
        if (meta == other) return true;
    return false;
}

const igMetaObject* igMetaObject::find(const char* name)
{
    if (!name) return nullptr;
    for (int i = 0; i < g_iMetaObjectCount; ++i)
        if (std::strcmp(g_apMetaObjects[i]->m_name, name) == 0) return g_apMetaObjects[i];
    return nullptr;
}

// The base types cannot be created on their own.
igMetaObject igNamedObject::s_meta("igNamedObject", nullptr, sizeof(igNamedObject), nullptr);
igMetaObject igInfo::s_meta("igInfo", &igNamedObject::s_meta, sizeof(igInfo), nullptr);

void igNamedObject::setName(const char* name)
{
    size_t i = 0;
    for (; name && name[i] && i < kMaxName; ++i)
        m_name[i] = name[i];
    m_name[i] = 0;
}
} // namespace Gap::Core
