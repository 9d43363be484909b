// Reading a binary-XML document: child and sibling lookups by name and the binary search
// over an element's sorted attributes (of expanded elements and of records read in place),
// and the iterator's typed getters.
#include "core/data/XmlbDocument.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "core/Text.h"

namespace
{
// Bytes compared as unsigned, 'A'-'Z' folded to 'a'-'z'; equal bytes, the usual case, go
// on without folding. Inlined into the lookups below: every attribute and child lookup
// of the binary documents comes here.
inline int FoldedCompare(const unsigned char* p, const unsigned char* q)
{
    for (;; ++p, ++q)
    {
        unsigned ca = *p, cb = *q;
        if (ca == cb)
        {
            if (ca == 0) return 0;
            continue;
        }
        if (ca - 'A' < 26u) ca += 'a' - 'A';
        if (cb - 'A' < 26u) cb += 'a' - 'A';
        if (ca != cb) return ca < cb ? -1 : 1;
    }
}

inline const unsigned char* Bytes(const char* name)
{
    return reinterpret_cast<const unsigned char*>(name ? name : ""); // a null name reads as empty
}

// Names and attribute strings of a loaded document point into its file, never null.
const unsigned char* FileBytes(const char* name)
{
    return reinterpret_cast<const unsigned char*>(name);
}

bool SameName(const XmlbNode* node, const unsigned char* name)
{
    return FoldedCompare(FileBytes(node->GetName()), name) == 0;
}

// The binary search over an element's count sorted pairs, for either form of element: the
// index of the pair whose name (nameAt) equals the key, or -1.
template <class NameAt>
inline int64_t FindSortedPair(int64_t count, const unsigned char* key, NameAt nameAt)
{
    if (count < 1) return -1;
    // lo < mid < hi with lo >= -1 and hi >= lo + 2: the sum is never negative.
    int64_t lo = -1;
    int64_t hi = count;
    for (;;)
    {
        const int64_t mid = int64_t(uint64_t(lo + hi) >> 1);
        const int order = FoldedCompare(key, FileBytes(nameAt(mid)));
        if (order == 0) return mid;
        if (order < 0)
            hi = mid;
        else
            lo = mid;
        if (hi - lo < 2) return -1;
    }
}
} // namespace

int xmlb::CompareNames(const char* a, const char* b)
{
    return FoldedCompare(Bytes(a), Bytes(b));
}

const XmlbNode* XmlbNode::FindChild(const char* name) const
{
    const unsigned char* key = Bytes(name);
    for (const XmlbNode* child = m_pChild; child; child = child->m_pNext)
        if (SameName(child, key)) return child;
    return nullptr;
}

const XmlbNode* XmlbNode::NextChild(const XmlbNode* child) const
{
    return child ? child->m_pNext : m_pChild;
}

const XmlbNode* XmlbNode::FindNextChild(const char* name, const XmlbNode* after) const
{
    return after ? after->FindNextSibling(name) : FindChild(name);
}

const XmlbNode* XmlbNode::FindNextSibling(const char* name) const
{
    const unsigned char* key = Bytes(name);
    for (const XmlbNode* sibling = m_pNext; sibling; sibling = sibling->m_pNext)
        if (SameName(sibling, key)) return sibling;
    return nullptr;
}

const char* XmlbNode::FindAttribute(const char* name) const
{
    const XmlbAttribute* attributes = GetAttributes();
    const int64_t at = FindSortedPair(int64_t(m_uAttributeCount), Bytes(name),
                                      [attributes](int64_t i) { return attributes[i].m_pszName; });
    return at < 0 ? nullptr : attributes[at].m_pszValue;
}

XmlbRecord XmlbRecord::FindChild(const char* name) const
{
    const unsigned char* key = Bytes(name);
    for (XmlbRecord child = GetFirstChild(); child; child = child.GetNextSibling())
        if (FoldedCompare(FileBytes(child.GetName()), key) == 0) return child;
    return {};
}

XmlbRecord XmlbRecord::FindNextSibling(const char* name) const
{
    const unsigned char* key = Bytes(name);
    for (XmlbRecord sibling = GetNextSibling(); sibling; sibling = sibling.GetNextSibling())
        if (FoldedCompare(FileBytes(sibling.GetName()), key) == 0) return sibling;
    return {};
}

const char* XmlbRecord::FindAttribute(const char* name) const
{
    const int64_t at = FindSortedPair(int64_t(GetAttributeCount()), Bytes(name),
                                      [this](int64_t i) { return GetAttributeName(uint32_t(i)); });
    return at < 0 ? nullptr : GetAttributeValue(uint32_t(at));
}

void XmlbIterator::InitRoot(const XmlbDocument& document, const char* name)
{
    m_pParent = nullptr;
    m_pszLastValue = nullptr;
    m_pszFilter = name;
    m_pCurrent = name && name[0] ? document.GetRoot(name) : nullptr;
}

void XmlbIterator::InitFirstChild(const XmlbNode* const* element, const char* name)
{
    // The element may be this iterator's own current one: read it before resetting.
    const XmlbNode* parent = element ? *element : nullptr;
    m_pszLastValue = nullptr;
    m_pszFilter = name;
    m_pParent = nullptr;
    m_pCurrent = nullptr;
    if (name && name[0] && parent)
    {
        m_pParent = parent;
        m_pCurrent = parent->FindChild(name);
    }
}

void XmlbIterator::InitChild(const XmlbNode* element, const char* name)
{
    m_pszLastValue = nullptr;
    m_pszFilter = name;
    m_pParent = element;
    if (name && name[0])
        m_pCurrent = element ? element->FindChild(name) : nullptr;
    else
        m_pCurrent = element;
}

void XmlbIterator::Next()
{
    if (!m_pszFilter || !m_pszFilter[0] || !m_pCurrent) return;
    m_pCurrent = m_pParent ? m_pParent->FindNextChild(m_pszFilter, m_pCurrent)
                           : m_pCurrent->FindNextSibling(m_pszFilter);
}

const char* XmlbIterator::Lookup(const char* name)
{
    if (!m_pCurrent) return nullptr;
    m_pszLastValue = m_pCurrent->FindAttribute(name);
    return m_pszLastValue && m_pszLastValue[0] ? m_pszLastValue : nullptr;
}

const char* XmlbIterator::GetString(const char* name, const char* def)
{
    const char* value = Lookup(name);
    return value ? value : def;
}

int32_t XmlbIterator::GetInt(const char* name, int32_t def)
{
    const char* value = Lookup(name);
    if (!value) return def;
    // As atoi, with a number beyond 32 bits held at the nearest limit.
    const long long number = strtoll(value, nullptr, 10);
    return number > INT32_MAX ? INT32_MAX : number < INT32_MIN ? INT32_MIN : int32_t(number);
}

float XmlbIterator::GetFloat(const char* name, float def)
{
    const char* value = Lookup(name);
    return value ? float(strtod(value, nullptr)) : def;
}

bool XmlbIterator::GetBool(const char* name, bool def)
{
    const char* value = Lookup(name);
    return value ? value[0] == 't' && value[1] == 'r' : def;
}

void XmlbIterator::GetVec(const char* name, float* out, const float* def, int count)
{
    const char* value = Lookup(name);
    if (!value)
    {
        for (int i = 0; i < count; ++i)
            out[i] = def ? def[i] : 0.0f;
        return;
    }
    float read[4] = {};
    static const char* const kFormats[] = {"", " %f ", " %f %f ", " %f %f %f ", " %f %f %f %f "};
    const int scanned = sscanf(value, kFormats[count], &read[0], &read[1], &read[2], &read[3]);
    for (int i = 0; i < count; ++i)
        out[i] = i < scanned ? read[i] : 0.0f;
}

void XmlbIterator::GetVec2(const char* name, float out[2], const float def[2])
{
    GetVec(name, out, def, 2);
}
void XmlbIterator::GetVec3(const char* name, float out[3], const float def[3])
{
    GetVec(name, out, def, 3);
}
void XmlbIterator::GetVec4(const char* name, float out[4], const float def[4])
{
    GetVec(name, out, def, 4);
}
