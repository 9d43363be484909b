// User-info nodes, their string keys and their values, with their scene-file fields.
#include "gap/UserInfo.h"

#include <cstring>

#include "gap/SceneInfo.h"

namespace Gap::Sg
{
// Builds igUserInfo nodes, which pair string keys with typed values in a fixed array, and
// describes them to the scene-file loader. The s_meta objects carry the type information, and
// igRegisterUserInfoFields hangs setters on them, so loaded data goes through the same setText,
// setKeyAt and setValueAt that code calls. Keys and values arrive as two separate arrays and meet
// again by index in m_entries. Lookup compares key text, not key objects.
Core::igMetaObject igStringKey::s_meta("igStringKey", nullptr, sizeof(igStringKey),
                                       Core::igCreateMetaInstance<igStringKey>);
// Values are made only as one of the kinds below.
Core::igMetaObject igUserInfoValue::s_meta("igUserInfoValue", nullptr, sizeof(igUserInfoValue), nullptr);
Core::igMetaObject igStringValue::s_meta("igStringValue", &igUserInfoValue::s_meta, sizeof(igStringValue),
                                         Core::igCreateMetaInstance<igStringValue>);
Core::igMetaObject igIntValue::s_meta("igIntValue", &igUserInfoValue::s_meta, sizeof(igIntValue),
                                      Core::igCreateMetaInstance<igIntValue>);
Core::igMetaObject igUserInfo::s_meta("igUserInfo", &igGroup::s_meta, sizeof(igUserInfo),
                                      Core::igCreateMetaInstance<igUserInfo>);

namespace
{
// Copies a text of at most N - 1 characters without a terminator inside; false otherwise.
template <size_t N> bool CopyText(char (&out)[N], const char* text, size_t size)
{
    // The limit leaves room for the terminator: with N = 8, seven characters fit and eight are
    // refused. A refused text leaves out untouched.
    if (!text || size > N - 1 || std::memchr(text, 0, size)) return false;
    std::memcpy(out, text, size);
    out[size] = 0;
    return true;
}

// A text field's bytes handed to the object's setter (T: a key or a string value).
template <class T> bool SetTextField(Core::igObject* o, const uint8_t* bytes, uint32_t size)
{
    // The bytes come with a length and no promise of a terminator, so they are checked and
    // terminated here before setText, which measures with strlen.
    char text[T::kMaxText + 1];
    return CopyText(text, reinterpret_cast<const char*>(bytes), size) && static_cast<T*>(o)->setText(text);
}
} // namespace

igStringKey* igStringKey::instantiateFromPool(Core::igMemoryPool* pool)
{
    return Core::instantiateFromPool<igStringKey>(pool);
}

// A null or too long text returns false and the key keeps the text it had.
bool igStringKey::setText(const char* text)
{
    return text && CopyText(m_text, text, std::strlen(text));
}

bool igStringKey::equals(const igStringKey* other) const
{
    return other && std::strcmp(m_text, other->m_text) == 0;
}

igStringValue* igStringValue::instantiateFromPool(Core::igMemoryPool* pool)
{
    return Core::instantiateFromPool<igStringValue>(pool);
}

bool igStringValue::setText(const char* text)
{
    return text && CopyText(m_text, text, std::strlen(text));
}

igIntValue* igIntValue::instantiateFromPool(Core::igMemoryPool* pool)
{
    return Core::instantiateFromPool<igIntValue>(pool);
}

igUserInfo* igUserInfo::instantiateFromPool(Core::igMemoryPool* pool)
{
    return Core::instantiateFromPool<igUserInfo>(pool);
}

// Keys and values are set independently, so an entry may hold one without the other. The count
// grows to cover the highest index set: index 3 on an empty node makes it 4. A null key is stored
// as it is, and getEntry passes over it.
bool igUserInfo::setKeyAt(int index, igStringKey* key)
{
    if (index < 0 || index >= kMaxEntries) return false;
    m_entries[index].key = key;
    if (index >= m_count) m_count = index + 1;
    return true;
}

bool igUserInfo::setValueAt(int index, igUserInfoValue* value)
{
    if (index < 0 || index >= kMaxEntries) return false;
    m_entries[index].value = value;
    if (index >= m_count) m_count = index + 1;
    return true;
}

// Unlike setKeyAt this demands a key, while the value may be null. A key already present is added
// again, and getEntry then keeps finding the earlier entry.
bool igUserInfo::appendEntry(igStringKey* key, igUserInfoValue* value)
{
    if (!key || m_count >= kMaxEntries) return false;
    m_entries[m_count].key = key;
    m_entries[m_count].value = value;
    ++m_count;
    return true;
}

// A linear search in which the first equal key wins. A null key finds nothing. The result points
// into this node's own array, so it must not outlive the node.
const igUserInfo::Entry* igUserInfo::getEntry(const igStringKey* key) const
{
    for (int i = 0; key && i < m_count; ++i)
        if (m_entries[i].key && m_entries[i].key->equals(key)) return &m_entries[i];
    return nullptr;
}

void igRegisterUserInfoFields()
{
    // The flag lets repeated calls pass without adding the same fields to the shared meta objects
    // twice.
    static bool s_done = false;
    if (s_done) return;
    s_done = true;
    Core::igMetaField text = {};
    text.m_kind = Core::kFieldBytes;
    text.m_name = "_text";
    text.m_setBytes = SetTextField<igStringKey>;
    igStringKey::s_meta.addField(text);
    text.m_setBytes = SetTextField<igStringValue>;
    igStringValue::s_meta.addField(text);
    Core::igMetaField number = {};
    number.m_kind = Core::kFieldInt32;
    number.m_name = "_value";
    number.m_setInt = [](Core::igObject* o, int32_t value) { static_cast<igIntValue*>(o)->_value = value; };
    igIntValue::s_meta.addField(number);

    igAddSceneNodeFields(igUserInfo::s_meta, false);
    Core::igMetaField keys = {};
    keys.m_kind = Core::kFieldObjectRefArray;
    keys.m_name = "_keys";
    keys.m_refMeta = &igStringKey::s_meta;
    keys.m_arraySize = igUserInfo::kMaxEntries;
    // The cast is unchecked and relies on targets being of the type named in m_refMeta.
    keys.m_setRefAt = [](Core::igObject* o, int32_t index, Core::igObject* target)
    { static_cast<igUserInfo*>(o)->setKeyAt(index, static_cast<igStringKey*>(target)); };
    igUserInfo::s_meta.addField(keys);
    // Starts from the keys field to keep the same kind and array size, so index i of both arrays
    // lands in the same entry.
    Core::igMetaField values = keys;
    values.m_name = "_values";
    values.m_refMeta = &igUserInfoValue::s_meta;
    values.m_setRefAt = [](Core::igObject* o, int32_t index, Core::igObject* target)
    { static_cast<igUserInfo*>(o)->setValueAt(index, static_cast<igUserInfoValue*>(target)); };
    igUserInfo::s_meta.addField(values);
}
} // namespace Gap::Sg
