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

// The name is kept as a pointer, so the text must outlive the meta object. The result of the
// registration is dropped: a refused meta object still works through its address, but find() does
// not return it.
igMetaObject::igMetaObject(const char* name, const igMetaObject* parent, uint32_t instanceSize,
                           Creator creator)
    : m_name(name ? name : ""), m_parent(parent), m_instanceSize(instanceSize), m_creator(creator)
{
    registerNow();
}

// Leaves the object out of the table, so find() misses it until registerModule() or registerNow()
// adds it.
igMetaObject::igMetaObject(const char* name, const igMetaObject* parent, uint32_t instanceSize,
                           Creator creator, igDeferRegistration)
    : m_name(name ? name : ""), m_parent(parent), m_instanceSize(instanceSize), m_creator(creator)
{
}

// The first meta object with a name keeps it and later ones are refused. A second call on a
// registered object finds the object itself and returns false, which is why registerModule() tests
// m_registered first.
bool igMetaObject::registerNow()
{
    const size_t length = std::strlen(m_name);
    if (length == 0 || length > kMaxNameLength || find(m_name) || g_iMetaObjectCount >= kMaxMetaObjects)
        return false;
    g_apMetaObjects[g_iMetaObjectCount++] = this;
    m_registered = true;
    return true;
}

bool igMetaObject::registerModule()
{
    return m_registered || registerNow();
}

int igMetaObject::getRegisteredCount()
{
    return g_iMetaObjectCount;
}

const igMetaObject* igMetaObject::getRegistered(int index)
{
    return index >= 0 && index < g_iMetaObjectCount ? g_apMetaObjects[index] : nullptr;
}

// Counts this type's own fields, not its parents'. The scene reader refuses an object whose field
// count differs from this.
int igMetaObject::getStoredFieldCount() const
{
    int stored = 0;
    for (int i = 0; i < m_fieldCount; ++i)
        stored += m_fields[i].isStored();
    return stored;
}

// Fields are copied in call order, and scene files must hold the stored ones in that same order.
bool igMetaObject::addField(const igMetaField& field)
{
    if (m_fieldCount >= kMaxFields || !field.m_name || !field.m_name[0]) return false;
    // Each kind must bring the setter its reader calls, since the scene reader calls setters
    // without testing them. A raw reference needs none because only a null value is accepted for
    // it.
    const bool complete =
        (field.m_kind == kFieldInt32 && field.m_setInt) ||
        (field.m_kind == kFieldFloat && field.m_setFloat) ||
        (field.m_kind == kFieldObjectRef && field.m_setRef && field.m_refMeta) ||
        (field.m_kind == kFieldBytes && field.m_setBytes) ||
        ((field.m_kind == kFieldBool || field.m_kind == kFieldUnsignedInt) && field.m_setInt) ||
        (field.m_kind == kFieldVec4f && field.m_setVec4) || (field.m_kind == kFieldRawRef) ||
        (field.m_kind == kFieldMemoryRef && field.m_setBytes) ||
        (field.m_kind == kFieldObjectRefArray && field.m_setRefAt && field.m_refMeta &&
         field.m_arraySize > 0) ||
        (field.m_kind == kFieldLong && field.m_setLong);
    if (!complete) return false;
    m_fields[m_fieldCount++] = field;
    return true;
}

igObject* igMetaObject::create(igMemoryPool* pool) const
{
    igObject* object = m_creator ? m_creator(pool) : nullptr;
    if (!object) return nullptr;
    // Walks from this type up through its parents, so inherited fields marked for creation get
    // their targets too.
    for (const igMetaObject* meta = this; meta; meta = meta->m_parent)
        for (int i = 0; i < meta->m_fieldCount; ++i)
        {
            const igMetaField& field = meta->m_fields[i];
            if (!(field.m_marks & kFieldCreatedWithObject) || field.m_kind != kFieldObjectRef) continue;
            // The target comes from the object's own pool. If it cannot be created the field is
            // left as it was and the object is still returned.
            if (igObject* target = field.m_refMeta->create(object->getPool())) field.m_setRef(object, target);
        }
    // The hooks run last, so they can already use the targets set above.
    object->constructHook();
    object->postConstructHook();
    return object;
}

const igMetaField* igMetaObject::getField(int index) const
{
    return index >= 0 && index < m_fieldCount ? &m_fields[index] : nullptr;
}

// A type counts as its own kind, and types are compared by address, not by name. A null argument
// gives false.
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

namespace
{
const igMetaEnum* g_apMetaEnums[igMetaEnum::kMaxMetaEnums];
int g_iMetaEnumCount = 0;
} // namespace

// The entries are not copied, so the array and its names must outlive the enum. A count above
// kMaxEntries is cut to it, and a null array or negative count gives an empty enum.
igMetaEnum::igMetaEnum(const char* name, const SEntry* entries, int count)
    : m_name(name ? name : ""), m_entries(entries),
      m_count(entries && count > 0 ? (count < kMaxEntries ? count : kMaxEntries) : 0)
{
    if (!m_name[0] || find(m_name) || g_iMetaEnumCount >= kMaxMetaEnums) return;
    g_apMetaEnums[g_iMetaEnumCount++] = this;
    m_registered = true;
}

const char* igMetaEnum::getEntryName(int index) const
{
    return index >= 0 && index < m_count ? m_entries[index].m_name : nullptr;
}

// An entry may itself hold -1, so only getEntryName() returning null tells a bad index for
// certain.
int32_t igMetaEnum::getEntryValue(int index) const
{
    return index >= 0 && index < m_count ? m_entries[index].m_value : -1;
}

// On failure out keeps its old value. If two entries share a name, the first one is found.
bool igMetaEnum::findValue(const char* name, int32_t& out) const
{
    for (int i = 0; name && i < m_count; ++i)
        if (std::strcmp(m_entries[i].m_name, name) == 0)
        {
            out = m_entries[i].m_value;
            return true;
        }
    return false;
}

const igMetaEnum* igMetaEnum::find(const char* name)
{
    if (!name) return nullptr;
    for (int i = 0; i < g_iMetaEnumCount; ++i)
        if (std::strcmp(g_apMetaEnums[i]->m_name, name) == 0) return g_apMetaEnums[i];
    return nullptr;
}

// The base types cannot be created on their own.
igMetaObject igNamedObject::s_meta("igNamedObject", nullptr, sizeof(igNamedObject), nullptr);
// Only the parent's address is stored here, so it does not matter whether the parent has been
// constructed yet.
igMetaObject igInfo::s_meta("igInfo", &igNamedObject::s_meta, sizeof(igInfo), nullptr);

// Longer names are cut to kMaxName characters and the zero follows them, so the buffer needs one
// more. Null gives an empty name.
void igNamedObject::setName(const char* name)
{
    size_t i = 0;
    for (; name && name[i] && i < kMaxName; ++i)
        m_name[i] = name[i];
    m_name[i] = 0;
}
} // namespace Gap::Core
