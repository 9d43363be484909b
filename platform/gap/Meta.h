// The engine layer's reflection and data lists: meta objects registered by name with
// their fields in order, so that readers can create typed objects by meta name and fill
// their fields; named and info object bases; and the data list, a counted block of raw records.
#pragma once
#include <cstdint>

#include "gap/Core.h"

namespace Gap
{
namespace Core
{
class igMetaObject;

enum igMetaFieldKind : uint8_t
{
    kFieldInt32 = 1,
    kFieldFloat = 2,
    kFieldObjectRef = 3,
    kFieldBytes = 4,
    // Stored as one 32-bit word, set through the int setter.
    kFieldBool = 5,
    kFieldUnsignedInt = 6,
    // Four floats, set through the vector setter.
    kFieldVec4f = 7,
    // A pointer the engine does not own: always null in a scene file.
    kFieldRawRef = 8,
    // A block of memory the object owns, stored and set as bytes.
    kFieldMemoryRef = 9,
    // Up to m_arraySize object references: a count, then the references.
    kFieldObjectRefArray = 10,
    // A signed 64-bit value, stored low word first.
    kFieldLong = 11,
};

// Marks of a field: the referenced object is made when the owner is constructed (a scene
// file may still replace it); the field is left out of scene files.
enum igMetaFieldMark : uint8_t
{
    kFieldCreatedWithObject = 1,
    kFieldNotStored = 2,
};

// One field of a meta object. Exactly the setter of the field's kind is set; an object
// reference names the meta object its target must be (or derive from).
struct igMetaField
{
    const char* m_name;
    igMetaFieldKind m_kind;
    const igMetaObject* m_refMeta;
    void (*m_setInt)(igObject* object, int32_t value);
    void (*m_setFloat)(igObject* object, float value);
    void (*m_setRef)(igObject* object, igObject* target);
    // False when the bytes cannot be stored (no memory).
    bool (*m_setBytes)(igObject* object, const uint8_t* bytes, uint32_t size);
    void (*m_setVec4)(igObject* object, const float (&value)[4]) = nullptr;
    void (*m_setLong)(igObject* object, int64_t value) = nullptr;
    // Sets entry index (below m_arraySize) of an object-reference array.
    void (*m_setRefAt)(igObject* object, int32_t index, igObject* target) = nullptr;
    int32_t m_arraySize = 0;
    uint8_t m_marks = 0;
    // The value a new object holds: int, bool and unsigned kinds in m_iDefault (long too),
    // float in m_afDefault[0], vectors in all four.
    int64_t m_iDefault = 0;
    float m_afDefault[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    bool isStored() const { return !(m_marks & kFieldNotStored); }
};

// Tag of a meta object that registers only when registerModule() is called (its accessor).
struct igDeferRegistration
{
};

// A registered object type: its name, parent type, instance size, creator and fields.
// Meta objects are static records that register themselves at construction.
class igMetaObject
{
  public:
    static constexpr int kMaxFields = 16;
    static constexpr int kMaxMetaObjects = 128;
    static constexpr int kMaxNameLength = 63;

    using Creator = igObject* (*)(igMemoryPool* pool);

    // Registers the type; a duplicate name, an overlong name or a full table leaves it
    // unregistered (find does not return it).
    igMetaObject(const char* name, const igMetaObject* parent, uint32_t instanceSize, Creator creator);
    // Not registered until registerModule() runs.
    igMetaObject(const char* name, const igMetaObject* parent, uint32_t instanceSize, Creator creator,
                 igDeferRegistration);
    igMetaObject(const igMetaObject&) = delete;
    igMetaObject& operator=(const igMetaObject&) = delete;

    // Appends a field; false when the table is full or the field record is incomplete.
    bool addField(const igMetaField& field);

    const char* getName() const { return m_name; }
    const igMetaObject* getParent() const { return m_parent; }
    uint32_t getInstanceSize() const { return m_instanceSize; }
    int getFieldCount() const { return m_fieldCount; }
    const igMetaField* getField(int index) const;
    // The fields written to scene files (those not marked not stored).
    int getStoredFieldCount() const;
    bool isRegistered() const { return m_registered; }
    // Registers a deferred type (once; true when it is registered afterwards).
    bool registerModule();
    // True when this type is the other one or derives from it.
    bool isOfType(const igMetaObject* other) const;
    // A new object of this type (no reference held), or null for an abstract type or a full pool.
    // The fields marked created with the object are made with it (in the same pool), then
    // the object's two construction hooks run.
    igObject* create(igMemoryPool* pool) const;

    // The registered type of a name (exact, case-sensitive), or null.
    static const igMetaObject* find(const char* name);
    // The registered types in the order in which they became registered.
    static int getRegisteredCount();
    static const igMetaObject* getRegistered(int index);

  private:
    bool registerNow();
    const char* m_name;
    const igMetaObject* m_parent;
    uint32_t m_instanceSize;
    Creator m_creator;
    igMetaField m_fields[kMaxFields];
    int m_fieldCount = 0;
    bool m_registered = false;
};

// A registered enumeration: its name and its named values, in order.
class igMetaEnum
{
  public:
    static constexpr int kMaxEntries = 32;
    static constexpr int kMaxMetaEnums = 32;
    struct SEntry
    {
        const char* m_name;
        int32_t m_value;
    };
    // Registers on construction; a duplicate name or a full table leaves it unregistered.
    igMetaEnum(const char* name, const SEntry* entries, int count);
    igMetaEnum(const igMetaEnum&) = delete;
    igMetaEnum& operator=(const igMetaEnum&) = delete;
    const char* getName() const { return m_name; }
    int getCount() const { return m_count; }
    const char* getEntryName(int index) const;
    int32_t getEntryValue(int index) const;
    // False when no entry has the name.
    bool findValue(const char* name, int32_t& out) const;
    bool isRegistered() const { return m_registered; }
    static const igMetaEnum* find(const char* name);

  private:
    const char* m_name;
    const SEntry* m_entries;
    int m_count;
    bool m_registered = false;
};

// The creator of meta objects of T.
template <class T> igObject* igCreateMetaInstance(igMemoryPool* pool)
{
    return instantiateFromPool<T>(pool);
}

// Base of engine objects that carry a name.
class igNamedObject : public igObject
{
  public:
    static igMetaObject s_meta;
    static constexpr int kMaxName = 63;
    void setName(const char* name);
    const char* getName() const { return m_name; }

  private:
    char m_name[kMaxName + 1] = {};
};

// Base of the info objects that scene files hold.
class igInfo : public igNamedObject
{
  public:
    static igMetaObject s_meta;
};

// A counted block of raw little-endian records, kept in the memory pool of the list.
class igDataList : public igObject
{
  public:
    static igMetaObject s_meta;

    // Replaces the contents with a copy of the bytes; false (list left empty) when the
    // memory cannot be had.
    bool setData(const void* bytes, uint32_t size);
    void setElementSize(uint32_t size) { m_elementSize = size; }
    const uint8_t* getData() const { return m_data; }
    uint32_t getByteCount() const { return m_size; }
    uint32_t getElementSize() const { return m_elementSize; }
    // Whole records held: bytes / element size (0 for an element size of 0).
    uint32_t getCount() const { return m_elementSize ? m_size / m_elementSize : 0; }

  protected:
    ~igDataList() override;

  private:
    void freeData();
    uint8_t* m_data = nullptr;
    uint32_t m_size = 0;
    uint32_t m_elementSize = 1;
};

} // namespace Core
} // namespace Gap
