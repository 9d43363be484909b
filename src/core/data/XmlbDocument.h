// Binary-XML documents: the checked loader that expands a `.xmlb` file into a pointer
// structure in one pass (or checks it and leaves it to be read in place), its elements
// with child and attribute lookups, and the cursor with typed attribute getters that take
// a default.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace xmlb
{
// The file format: header words, then the node table, then the string area.
constexpr uint32_t kMagic = 0x000011B1;
constexpr uint32_t kVersion = 1;
constexpr uint32_t kExpandedStamp = 0x0ABB;
constexpr int32_t kHeaderSize = 8;
constexpr int32_t kRecordSize = 16;   // a record without attributes
constexpr int32_t kAttributeSize = 8; // one attribute pair
constexpr int32_t kNameSize = 256;    // file names, with the terminator

// What a read-ahead worker made of a document file's bytes, which passed every check of the
// format: the mark of the checks, and what a further preparer made of the checked records
// (the navigation grid's numbers).
struct SPrepared
{
    const char* m_pFile; // the bytes it was made from
    uint32_t m_uSize;
    void* m_pExtra;
    void (*m_pReleaseExtra)(void* extra);
};
// On a worker: the checks of a load over a whole file's bytes followed by a 0, with scratch
// of no pool. Null when the file would be refused, is a header alone, or memory is short:
// the load then makes its checks itself.
SPrepared* Prepare(const uint8_t* data, uint32_t size);
// Frees what Prepare made (a read-ahead preparer's release).
void ReleasePrepared(void* prepared);

// Attribute and element names compare with 'A'-'Z' folded to 'a'-'z': <0, 0 or >0.
int CompareNames(const char* a, const char* b);
// The path of a data file: '\' turned into '/', and ".xmlb" appended to a name without
// any '.'; false when the name is null or the path does not fit in size bytes.
bool MakeDataPath(const char* name, char* out, size_t size);
} // namespace xmlb

struct XmlbAttribute
{
    const char* m_pszName;
    const char* m_pszValue;
};

// One element of an expanded document: four slots, then its attribute pairs.
class XmlbNode
{
  public:
    const char* GetName() const { return m_pszName; }
    const XmlbNode* GetNextSibling() const { return m_pNext; }
    const XmlbNode* GetFirstChild() const { return m_pChild; }
    uint32_t GetAttributeCount() const { return uint32_t(m_uAttributeCount); }
    const XmlbAttribute* GetAttributes() const
    {
        return reinterpret_cast<const XmlbAttribute*>(reinterpret_cast<const char*>(this) + sizeof(XmlbNode));
    }

    // The first child with the name (case-insensitive), or null.
    const XmlbNode* FindChild(const char* name) const;
    // The first child when child is null, else child's next sibling.
    const XmlbNode* NextChild(const XmlbNode* child) const;
    // FindChild when after is null, else the first sibling after it with the name.
    const XmlbNode* FindNextChild(const char* name, const XmlbNode* after) const;
    // The first later sibling of this element with the name, or null.
    const XmlbNode* FindNextSibling(const char* name) const;
    // The attribute's value by binary search over the sorted pairs, or null.
    const char* FindAttribute(const char* name) const;

  private:
    template <bool kSlots>
    friend class XmlbExpander; // writes the slots when a document loads
    XmlbNode() = default;

    const char* m_pszName;
    const XmlbNode* m_pNext;
    const XmlbNode* m_pChild;
    uint64_t m_uAttributeCount;
};
static_assert(sizeof(XmlbNode) == 32 && sizeof(XmlbAttribute) == 16, "slots are 64-bit");

// One element read in place from the node table of a document loaded in the in-place
// form: the same names, links, pairs and lookups as the expanded element, without the
// expanded table. A default-made record is none.
class XmlbRecord
{
  public:
    XmlbRecord() = default;
    explicit operator bool() const { return m_pFile != nullptr; }

    const char* GetName() const { return m_pFile + Word(0); }
    XmlbRecord GetNextSibling() const { return At(Word(4)); }
    XmlbRecord GetFirstChild() const { return At(Word(8)); }
    uint32_t GetAttributeCount() const { return Word(12); }
    // Pair i's name and value (i below the count).
    const char* GetAttributeName(uint32_t i) const { return m_pFile + Word(16 + 8 * i); }
    const char* GetAttributeValue(uint32_t i) const { return m_pFile + Word(20 + 8 * i); }

    // As XmlbNode's lookups of the same names.
    XmlbRecord FindChild(const char* name) const;
    XmlbRecord FindNextSibling(const char* name) const;
    const char* FindAttribute(const char* name) const;

  private:
    friend class XmlbDocument; // hands out the root
    friend XmlbRecord PreparedRoot(const xmlb::SPrepared& prepared);
    XmlbRecord(const char* file, uint32_t at) : m_pFile(file), m_uAt(at) {}
    uint32_t Word(uint32_t offset) const
    {
        uint32_t word;
        std::memcpy(&word, m_pFile + m_uAt + offset, sizeof(word));
        return word;
    }
    // The record an element offset names (checked at load), none for 0 or below.
    XmlbRecord At(uint32_t offset) const
    {
        return int32_t(offset) > 0 ? XmlbRecord(m_pFile, offset) : XmlbRecord();
    }

    const char* m_pFile = nullptr;
    uint32_t m_uAt = 0; // the record's byte offset in the file
};

// How a loaded document holds its elements: expanded into XmlbNode slots (twice the node
// table's size, taken once and read many times), or read in place through XmlbRecord (for
// a document walked once: only the checks' bit sets are taken, and only while it loads).
enum class EXmlbForm : uint8_t
{
    kExpanded,
    kInPlace,
};

// A loaded file. Elements and strings point into the document's buffers and become
// invalid when it is released or loaded again.
class XmlbDocument
{
  public:
    static constexpr uint8_t kFlagCacheOwned = 1; // the file buffer belongs to the data-file cache
    static constexpr uint8_t kFlagEmpty = 2;      // not loaded, or without a root
    static constexpr uint8_t kFlagInPlace = 4;    // checked and read in place, not expanded

    XmlbDocument() = default;
    ~XmlbDocument() { Release(); }
    XmlbDocument(const XmlbDocument&) = delete;
    XmlbDocument& operator=(const XmlbDocument&) = delete;

    // Loads a data file. Pool id names the cache group (4 data, 12 zone, 14 menu); with
    // fromCache and/or orDisk the data-file cache is asked first, without fromCache or
    // with orDisk the disk is read (the localized variant preferred). A file that breaks
    // the format is refused and the document stays empty.
    // Either form makes the same checks and refuses the same files with the same reasons.
    bool Load(const char* name, bool fromCache, uint32_t poolId, bool orDisk,
              EXmlbForm form = EXmlbForm::kExpanded);
    // The same checks and expansion over the whole file's bytes held by the caller,
    // which are copied. For tools and tests.
    bool LoadFromMemory(const char* name, const void* bytes, int32_t size,
                        EXmlbForm form = EXmlbForm::kExpanded);
    // Frees the expanded table and, unless the cache owns it, the file buffer.
    void Release();

    // The root when its name equals the given one case-insensitively, else null.
    const XmlbNode* GetRoot(const char* name) const;
    // Null for a document loaded in place.
    const XmlbNode* GetRootNode() const;
    // The root of a document loaded in place; none otherwise.
    XmlbRecord GetRootRecord() const;
    bool IsEmpty() const { return (m_uFlags & kFlagEmpty) != 0; }
    const char* GetName() const { return m_szName; }
    // Why the last load failed ("" after a success).
    const char* GetLoadError() const { return m_pszError; }
    // What a further read-ahead preparer made of the loaded bytes (see xmlb::SPrepared),
    // when it is the one whose extras release frees; null when the bytes were not read
    // ahead, the document is empty or another made it.
    const void* GetPreparedExtra(void (*release)(void* extra)) const
    {
        return IsEmpty() || !m_pPrepared || !release || m_pPrepared->m_pReleaseExtra != release
                   ? nullptr
                   : m_pPrepared->m_pExtra;
    }

  private:
    // With prepared (made for the bytes at m_pFile), what the worker did is not done again.
    bool Expand(int32_t size, EXmlbForm form, xmlb::SPrepared* prepared = nullptr);
    // Releases, keeps the reason and, for a file that was there but refused, reports it.
    bool Fail(const char* reason, bool report);

    char* m_pFile = nullptr;      // the whole file and a terminating 0
    uint64_t* m_pTable = nullptr; // the header slot, then one slot per node-table word
    char m_szName[xmlb::kNameSize] = {};
    uint8_t m_uFlags = kFlagEmpty;
    const char* m_pszError = "";
    xmlb::SPrepared* m_pPrepared = nullptr; // what the loaded bytes came with, if anything
    void* m_pOwnedPrepared = nullptr;       // the same when the document owns it (its own file buffer)
};

// The root record of bytes that xmlb::Prepare accepted.
XmlbRecord PreparedRoot(const xmlb::SPrepared& prepared);

// A cursor over elements, filtered by name.
class XmlbIterator
{
  public:
    // On the root when the name is non-empty and the root has it; no parent.
    void InitRoot(const XmlbDocument& document, const char* name);
    // On the first child named name of *element (an iterator's current element may be
    // passed); nothing for an empty name or a null element.
    void InitFirstChild(const XmlbNode* const* element, const char* name);
    void InitFirstChild(const XmlbIterator& parent, const char* name)
    {
        InitFirstChild(&parent.m_pCurrent, name);
    }
    // On the element's first child with that name, or, for an empty name, the element.
    void InitChild(const XmlbNode* element, const char* name);
    // To the next element with the filter's name; nothing with an empty filter.
    void Next();
    bool IsValid() const { return m_pCurrent != nullptr; }
    const XmlbNode* GetCurrent() const { return m_pCurrent; }
    // The value found by the latest getter, null when absent.
    const char* GetLastValue() const { return m_pszLastValue; }

    // Each getter gives its default without a current element and for an absent or
    // empty value.
    const char* GetString(const char* name, const char* def);
    int32_t GetInt(const char* name, int32_t def);
    float GetFloat(const char* name, float def);
    // True only for a value that begins with the lower-case letters "tr".
    bool GetBool(const char* name, bool def);
    // Components the value does not supply are 0.
    void GetVec2(const char* name, float out[2], const float def[2]);
    void GetVec3(const char* name, float out[3], const float def[3]);
    void GetVec4(const char* name, float out[4], const float def[4]);

  private:
    const char* Lookup(const char* name);
    void GetVec(const char* name, float* out, const float* def, int count);

    const XmlbNode* m_pCurrent = nullptr;
    const XmlbNode* m_pParent = nullptr;
    const char* m_pszLastValue = nullptr;
    const char* m_pszFilter = nullptr;
};
