// Building the reflected field records of the scene library's classes: one helper per
// field kind, with the default and the marks, over a member pointer of the class.
#pragma once
#include <type_traits>

#include "gap/Meta.h"

namespace Tolan::SceneLib::fields
{
using Gap::Core::igMetaField;
using Gap::Core::igObject;

// Converts the value to the member's own type, so one setter serves integer widths, bool and
// enums; 300 stored in an unsigned 8-bit member becomes 44. As in the other setters the cast to T
// is unchecked, so the object must be a T.
template <class T, auto Member> void SetNumber(igObject* object, int32_t value)
{
    auto& field = static_cast<T*>(object)->*Member;
    field = static_cast<std::remove_reference_t<decltype(field)>>(value);
}
template <class T, auto Member> void SetFloat(igObject* object, float value)
{
    static_cast<T*>(object)->*Member = value;
}
// Copies element by element, since the member may be an array, which can't be assigned whole.
template <class T, auto Member> void SetVec4(igObject* object, const float (&value)[4])
{
    auto& field = static_cast<T*>(object)->*Member;
    for (int i = 0; i < 4; ++i)
        field[i] = value[i];
}
template <class T, auto Member> void SetLong(igObject* object, int64_t value)
{
    static_cast<T*>(object)->*Member = value;
}
// An object reference held by a smart pointer of the target's class.
template <class T, auto Member> void SetRef(igObject* object, igObject* target)
{
    auto& field = static_cast<T*>(object)->*Member;
    field = static_cast<typename std::remove_reference_t<decltype(field)>::element_type*>(target);
}
// The index is used as given, so the caller must keep it within the size recorded by RefArray.
// Assigning to the element lets its smart pointer handle the references.
template <class T, auto Member> void SetRefAt(igObject* object, int32_t index, igObject* target)
{
    auto& field = static_cast<T*>(object)->*Member;
    field[index] = static_cast<typename std::remove_reference_t<decltype(field[0])>::element_type*>(target);
}

// Starts from an all-zero record, so the setters a field kind does not use stay null; the helpers
// below add the one setter and the default that belong to their kind.
inline igMetaField Field(const char* name, Gap::Core::igMetaFieldKind kind, uint8_t marks = 0)
{
    igMetaField f = {};
    f.m_name = name;
    f.m_kind = kind;
    f.m_marks = marks;
    return f;
}
// Member is a template argument, so the setter is an ordinary function with the member built in
// and its address fits the record's function pointer.
template <class T, auto Member>
igMetaField Number(const char* name, Gap::Core::igMetaFieldKind kind, int64_t defaultValue = 0,
                   uint8_t marks = 0)
{
    igMetaField f = Field(name, kind, marks);
    f.m_setInt = &SetNumber<T, Member>;
    f.m_iDefault = defaultValue;
    return f;
}
template <class T, auto Member>
igMetaField Float(const char* name, float defaultValue = 0.0f, uint8_t marks = 0)
{
    igMetaField f = Field(name, Gap::Core::kFieldFloat, marks);
    f.m_setFloat = &SetFloat<T, Member>;
    f.m_afDefault[0] = defaultValue;
    return f;
}
template <class T, auto Member> igMetaField Vec4(const char* name, float x, float y, float z, float w)
{
    igMetaField f = Field(name, Gap::Core::kFieldVec4f);
    f.m_setVec4 = &SetVec4<T, Member>;
    f.m_afDefault[0] = x;
    f.m_afDefault[1] = y;
    f.m_afDefault[2] = z;
    f.m_afDefault[3] = w;
    return f;
}
template <class T, auto Member> igMetaField Long(const char* name, int64_t defaultValue, uint8_t marks = 0)
{
    igMetaField f = Field(name, Gap::Core::kFieldLong, marks);
    f.m_setLong = &SetLong<T, Member>;
    f.m_iDefault = defaultValue;
    return f;
}
// The target's meta object is stored by address, so it may be named here before that class is
// registered.
template <class T, auto Member>
igMetaField Ref(const char* name, const Gap::Core::igMetaObject* target, uint8_t marks = 0)
{
    igMetaField f = Field(name, Gap::Core::kFieldObjectRef, marks);
    f.m_setRef = &SetRef<T, Member>;
    f.m_refMeta = target;
    return f;
}
// Like Ref, but the setter takes an index and the record carries the element count.
template <class T, auto Member>
igMetaField RefArray(const char* name, const Gap::Core::igMetaObject* target, int32_t size, uint8_t marks = 0)
{
    igMetaField f = Field(name, Gap::Core::kFieldObjectRefArray, marks);
    f.m_setRefAt = &SetRefAt<T, Member>;
    f.m_refMeta = target;
    f.m_arraySize = size;
    return f;
}

// Adds the fields and registers the meta object, once.
template <int N>
const Gap::Core::igMetaObject* RegisterOnce(Gap::Core::igMetaObject& meta, const igMetaField (&list)[N])
{
    if (!meta.isRegistered())
    {
        // The fields go in before registration. The count is checked separately so that a meta
        // object which has its fields but is not yet registered does not get them twice.
        if (meta.getFieldCount() == 0)
            for (const igMetaField& f : list)
                meta.addField(f);
        meta.registerModule();
    }
    return &meta;
}
// For classes that add no fields of their own; repeated calls are left to registerModule.
inline const Gap::Core::igMetaObject* RegisterOnce(Gap::Core::igMetaObject& meta)
{
    meta.registerModule();
    return &meta;
}
} // namespace Tolan::SceneLib::fields
