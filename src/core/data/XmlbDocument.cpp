// Loading a binary-XML document: finding the bytes (data-file cache, localized file, plain
// file), checking every offset, count and terminator of the format, and expanding the
// node table into 64-bit slots of pointers.
#include "core/data/XmlbDocument.h"

#include <cstring>
#include <new>

#include "core/Memory.h"
#include "core/Report.h"
#include "core/Text.h"
#include "core/data/CacheHandles.h"
#include "core/data/XmlCache.h"
#include "core/files/FileMgr.h"

namespace
{
uint32_t ReadWord(const char* bytes, int64_t offset)
{
    uint32_t word;
    memcpy(&word, bytes + offset, sizeof(word));
    return word;
}

bool TestBit(const uint64_t* bits, uint64_t index)
{
    return (bits[index >> 6] >> (index & 63)) & 1;
}
void SetBit(uint64_t* bits, uint64_t index)
{
    bits[index >> 6] |= uint64_t(1) << (index & 63);
}
} // namespace

bool xmlb::MakeDataPath(const char* name, char* out, size_t size)
{
    if (!name || !out || size < 1) return false;
    size_t length = 0;
    for (; name[length]; ++length)
    {
        if (length + 1 >= size)
        {
            out[length] = 0;
            return false;
        }
        out[length] = name[length] == '\\' ? '/' : name[length];
    }
    out[length] = 0;
    if (strchr(out, '.')) return true;
    if (length + 5 >= size) return false;
    memcpy(out + length, ".xmlb", 6);
    return true;
}

// The checks and the expansion of one node table. The words of the file's node table
// are counted from byte 8; word w lands in slot 1 + w of the expanded table.
class XmlbExpander
{
  public:
    XmlbExpander(const char* file, int64_t tableEnd, int64_t lastZero, uint64_t* table, uint64_t* starts,
                 uint64_t* referenced)
        : m_pFile(file), m_iTableEnd(tableEnd), m_iLastZero(lastZero), m_pTable(table), m_pStarts(starts),
          m_pReferenced(referenced)
    {
    }

    // Marks where every record starts; a record or an attribute count that runs past the
    // end of the node table refuses the file.
    const char* MarkRecords()
    {
        for (int64_t pos = xmlb::kHeaderSize; pos < m_iTableEnd;)
        {
            if (m_iTableEnd - pos < xmlb::kRecordSize) return "a record runs past the end of the node table";
            const uint64_t count = ReadWord(m_pFile, pos + 12);
            if (count > uint64_t(m_iTableEnd - pos - xmlb::kRecordSize) / xmlb::kAttributeSize)
                return "an attribute count runs past the end of the node table";
            SetBit(m_pStarts, Word(pos));
            pos += xmlb::kRecordSize + int64_t(count) * xmlb::kAttributeSize;
        }
        return nullptr;
    }

    // Writes every record as an element followed by its attribute pairs.
    const char* ExpandRecords()
    {
        for (int64_t pos = xmlb::kHeaderSize; pos < m_iTableEnd;)
        {
            XmlbNode* node = new (Slot(pos)) XmlbNode;
            node->m_pszName = String(pos);
            if (!node->m_pszName) return "an element name lies outside the string area";
            if (!Element(pos + 4, node->m_pNext) || !Element(pos + 8, node->m_pChild)) return m_pszError;
            const uint32_t count = ReadWord(m_pFile, pos + 12);
            node->m_uAttributeCount = count;
            pos += xmlb::kRecordSize;
            for (uint32_t i = 0; i < count; ++i, pos += xmlb::kAttributeSize)
            {
                auto* attribute = new (Slot(pos)) XmlbAttribute{String(pos), String(pos + 4)};
                if (!attribute->m_pszName || !attribute->m_pszValue)
                    return "an attribute string lies outside the string area";
            }
        }
        return nullptr;
    }

  private:
    static uint64_t Word(int64_t pos) { return uint64_t(pos - xmlb::kHeaderSize) / 4; }
    void* Slot(int64_t pos) const { return m_pTable + 1 + Word(pos); }

    // A string offset must lie in the string area and not after its last terminator, so
    // that every string it starts ends inside the file.
    const char* String(int64_t pos) const
    {
        const int32_t offset = int32_t(ReadWord(m_pFile, pos));
        return offset >= m_iTableEnd && offset <= m_iLastZero ? m_pFile + offset : nullptr;
    }

    // An element offset of 0 or below is none. Any other must be the start of a record
    // other than the root's, referenced from nowhere else, so that the elements form a
    // tree and no walk over them can loop.
    bool Element(int64_t pos, const XmlbNode*& out)
    {
        const int32_t offset = int32_t(ReadWord(m_pFile, pos));
        out = nullptr;
        if (offset <= 0) return true;
        if (offset < xmlb::kHeaderSize || offset >= m_iTableEnd || (offset - xmlb::kHeaderSize) % 4 != 0 ||
            !TestBit(m_pStarts, Word(offset)))
        {
            m_pszError = "an element offset does not point at the start of a record";
            return false;
        }
        if (Word(offset) == 0 || TestBit(m_pReferenced, Word(offset)))
        {
            m_pszError = "an element is referenced twice (a loop or a shared branch)";
            return false;
        }
        SetBit(m_pReferenced, Word(offset));
        out = static_cast<const XmlbNode*>(Slot(offset));
        return true;
    }

    const char* m_pFile;
    int64_t m_iTableEnd;
    int64_t m_iLastZero;
    uint64_t* m_pTable;
    uint64_t* m_pStarts;
    uint64_t* m_pReferenced;
    const char* m_pszError = "";
};

bool XmlbDocument::Load(const char* name, bool fromCache, uint32_t poolId, bool orDisk)
{
    Release();
    m_pszError = "";
    if (!name || !name[0]) return Fail("no file name", false);
    strcpy_Safe(m_szName, name, sizeof(m_szName));

    // The plain path gets ".xmlb" when the name has no extension at all; the localized
    // name replaces a last extension ".xmlb" by the text language and "b".
    CXmlCache& cache = GetXmlCache();
    char plain[xmlb::kNameSize];
    const bool fits = xmlb::MakeDataPath(name, plain, sizeof(plain));
    char localized[xmlb::kNameSize] = "";
    const char* extension = strrchr(plain, '.');
    if (fits && extension && !strchr(extension, '/') && StrNCmpNoCase(extension, ".xmlb", 6) == 0)
        FormatString(localized, "%s.%s", StripExtension(plain), cache.GetTextLanguage());

    if (fromCache || orDisk)
    {
        char key[kPoolKeyBufferSize];
        FormatPoolKey(poolId, name, key);
        uint32_t size = 0;
        char* cached = cache.Find(key, size);
        if (cached && size > 0 && size < uint32_t(INT32_MAX))
        {
            m_pFile = cached;
            m_uFlags |= kFlagCacheOwned;
            return Expand(int32_t(size));
        }
        if (!orDisk) return Fail("not in the data-file cache", false);
    }
    if (!fits) return Fail("file name too long", true);

    IFileMgr& files = GetFileMgr(false);
    const char* chosen = localized[0] && files.FileSize(localized) > 0 ? localized : plain;
    const int32_t size = files.FileSize(chosen);
    if (size <= 0) return Fail("file missing or empty", false);
    m_pFile = static_cast<char*>(MemAllocZeroed(uint32_t(size) + 1));
    if (!m_pFile) return Fail("no memory for the file", true);
    if (files.FileLoad(chosen, m_pFile, size) != size) return Fail("file could not be read", true);
    return Expand(size);
}

bool XmlbDocument::LoadFromMemory(const char* name, const void* bytes, int32_t size)
{
    Release();
    m_pszError = "";
    strcpy_Safe(m_szName, name ? name : "", sizeof(m_szName));
    if (!bytes || size < 0) return Fail("no bytes", false);
    m_pFile = static_cast<char*>(MemAllocZeroed(uint32_t(size) + 1));
    if (!m_pFile) return Fail("no memory for the file", true);
    memcpy(m_pFile, bytes, size_t(size));
    return Expand(size);
}

bool XmlbDocument::Expand(int32_t size)
{
    if (size < xmlb::kHeaderSize) return Fail("shorter than the 8-byte header", true);
    if (ReadWord(m_pFile, 0) != xmlb::kMagic) return Fail("not a binary-XML file (wrong magic)", true);
    const uint32_t version = ReadWord(m_pFile, 4);
    if (version != xmlb::kVersion) return Fail("unknown binary-XML version", true);
    if (size == xmlb::kHeaderSize)
    {
        m_uFlags |= kFlagEmpty; // a header alone: loaded, without a root
        return true;
    }
    if (size < xmlb::kHeaderSize + 4) return Fail("the node table is cut short", true);

    // The node table ends where the string area starts, at the root's name.
    const int64_t tableEnd = ReadWord(m_pFile, 8);
    if (tableEnd < xmlb::kHeaderSize + xmlb::kRecordSize || tableEnd >= size)
        return Fail("the end of the node table lies outside the file", true);
    int64_t lastZero = size - 1;
    while (lastZero >= tableEnd && m_pFile[lastZero] != 0)
        --lastZero;
    if (lastZero < tableEnd) return Fail("the string area has no terminator", true);

    // One allocation: the header slot, a slot per word, then two bit sets over the words
    // (record starts, and records already referenced).
    const uint64_t words = uint64_t(tableEnd - xmlb::kHeaderSize) / 4;
    const uint64_t bitWords = (words + 63) / 64;
    const uint64_t bytes = (1 + words + 2 * bitWords) * sizeof(uint64_t);
    if (bytes > UINT32_MAX) return Fail("no memory for the expanded table", true);
    // Every slot is written below, so only the bit sets need clearing.
    Gap::Core::igMemoryPool* pool = GetMemory().GetEnginePool(kPoolGameAlias);
    m_pTable =
        pool ? static_cast<uint64_t*>(pool->allocateAligned(uint32_t(bytes), alignof(uint64_t))) : nullptr;
    if (!m_pTable) return Fail("no memory for the expanded table", true);
    uint64_t* starts = m_pTable + 1 + words;
    memset(starts, 0, 2 * bitWords * sizeof(uint64_t));
    XmlbExpander expander(m_pFile, tableEnd, lastZero, m_pTable, starts, starts + bitWords);
    const char* error = expander.MarkRecords();
    if (!error) error = expander.ExpandRecords();
    if (error) return Fail(error, true);
    m_pTable[0] = xmlb::kExpandedStamp | uint64_t(version) << 32;
    m_uFlags &= uint8_t(~kFlagEmpty);
    return true;
}

bool XmlbDocument::Fail(const char* reason, bool report)
{
    Release();
    m_pszError = reason;
    if (report) ReportError("XmlbDocument::Load(): \"%s\" refused: %s\n", m_szName, reason);
    return false;
}

void XmlbDocument::Release()
{
    MemFree(m_pTable);
    if (!(m_uFlags & kFlagCacheOwned)) MemFree(m_pFile);
    m_pTable = nullptr;
    m_pFile = nullptr;
    m_uFlags = kFlagEmpty;
}

const XmlbNode* XmlbDocument::GetRootNode() const
{
    return IsEmpty() || !m_pTable ? nullptr : reinterpret_cast<const XmlbNode*>(m_pTable + 1);
}

const XmlbNode* XmlbDocument::GetRoot(const char* name) const
{
    const XmlbNode* root = GetRootNode();
    return root && name && xmlb::CompareNames(root->GetName(), name) == 0 ? root : nullptr;
}
