// The engine layer's user-info nodes: a group that carries named entries (a string key
// and a value object, a text or a whole number) for the program that loads the scene, as
// an interface scene names its item slots and their models.
#pragma once
#include <cstdint>

#include "gap/Meta.h"
#include "gap/Sg.h"

namespace Gap::Sg
{
// The key of an entry: a text of at most 63 characters. Scene-file field: "_text".
class igStringKey : public Core::igObject
{
  public:
    static constexpr int kMaxText = 63;
    static Core::igMetaObject s_meta;
    static igStringKey* instantiateFromPool(Core::igMemoryPool* pool);
    // False (nothing changes) for null or a text longer than kMaxText.
    bool setText(const char* text);
    const char* getText() const { return m_text; }
    // Exact, letter case included.
    bool equals(const igStringKey* other) const;

  private:
    char m_text[kMaxText + 1] = {};
};

// The value of an entry: a text or a number (the kinds below).
class igUserInfoValue : public Core::igObject
{
  public:
    static Core::igMetaObject s_meta;
    virtual const Core::igMetaObject* getMeta() const { return &s_meta; }
    bool isOfType(const Core::igMetaObject* meta) const { return getMeta()->isOfType(meta); }
};

// A text value of at most 127 characters. Scene-file field: "_text" (bytes, may be empty).
class igStringValue : public igUserInfoValue
{
  public:
    static constexpr int kMaxText = 127;
    static Core::igMetaObject s_meta;
    static igStringValue* instantiateFromPool(Core::igMemoryPool* pool);
    const Core::igMetaObject* getMeta() const override { return &s_meta; }
    bool setText(const char* text);
    const char* getText() const { return m_text; }

  private:
    char m_text[kMaxText + 1] = {};
};

// A whole-number value. Scene-file field: "_value".
class igIntValue : public igUserInfoValue
{
  public:
    static Core::igMetaObject s_meta;
    static igIntValue* instantiateFromPool(Core::igMemoryPool* pool);
    const Core::igMetaObject* getMeta() const override { return &s_meta; }
    int32_t _value = 0;
};

// A group with up to kMaxEntries entries. Scene-file fields: "_name", "_parent",
// "_bound" (as a node's), "_keys" and "_values" (reference arrays in step: entry i is key
// i with value i; a key without a value holds none).
class igUserInfo : public igGroup
{
  public:
    static constexpr int kMaxEntries = 16;
    static Core::igMetaObject s_meta;
    static igUserInfo* instantiateFromPool(Core::igMemoryPool* pool);
    const Core::igMetaObject* getMeta() const override { return &s_meta; }
    struct Entry
    {
        igSmartPointer<igStringKey> key;
        igSmartPointer<igUserInfoValue> value;
    };
    // Sets entry index's key or value (false outside 0 .. kMaxEntries - 1); the count
    // grows to cover the index.
    bool setKeyAt(int index, igStringKey* key);
    bool setValueAt(int index, igUserInfoValue* value);
    // Appends an entry; false when full or for a null key.
    bool appendEntry(igStringKey* key, igUserInfoValue* value);
    int getEntryCount() const { return m_count; }
    const Entry* getEntryAt(int index) const { return index >= 0 && index < m_count ? &m_entries[index] : nullptr; }
    // The first entry whose key equals the key, or null.
    const Entry* getEntry(const igStringKey* key) const;

  private:
    Entry m_entries[kMaxEntries];
    int m_count = 0;
};

// Registers the scene-file fields of the user-info types (once; the scene-graph field
// registration calls it).
void igRegisterUserInfoFields();
} // namespace Gap::Sg
