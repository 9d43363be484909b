// The shader cache: shader files read through the scene file information cache, their
// attribute sets filed as shaders by lower-cased key, the lit variants registered, and the
// look-ups by key and by file.
#include "render/ShaderCache.h"

#include <cstring>
#include <strings.h>

#include "Engine/Sound/ResourcePath.h"
#include "app/Client.h"
#include "core/Text.h"
#include "render/IGBInfoCache.h"
#include "render/LitShaders.h"

namespace
{
constexpr uint32_t kPermanentGroup = 3;
constexpr uint32_t kOnDemandGroup = 2;
constexpr int32_t kKeySize = CShaderCache::kKeySize;

void KeepAlive()
{
    // Draws a client frame in the middle of a load. The client must exist by then, and since a
    // frame runs at each call, the cache has to be in a consistent state wherever this is called.
    GetClient()->RenderFrame(0);
}

// Appends the text while the whole stays below kKeySize characters.
void AppendPiece(char (&key)[kKeySize], const char* piece)
{
    // A piece that does not fit is left out whole, not cut: 250 characters plus 5 are joined, 250
    // plus 6 leave the key as it was. The buffer must already hold a terminated text, which is why
    // callers start from a zeroed or copied one.
    const size_t length = std::strlen(key), add = std::strlen(piece);
    if (length + add < size_t(kKeySize)) std::memcpy(key + length, piece, add + 1);
}

void CopyText(char (&out)[kKeySize], const char* text)
{
    SafeStrNCopy(out, text ? text : "", kKeySize);
}

bool BeginsWith(const char* text, const char* filter)
{
    // A null or empty filter matches everything. A null text counts as empty, so it fails against
    // any other filter.
    return !filter || !filter[0] || strncasecmp(text ? text : "", filter, std::strlen(filter)) == 0;
}

// "<group>:<path without extension>/": what every key of a file's shaders begins with.
void FileKeyPrefix(const char* file, uint32_t group, char (&out)[kPoolKeyBufferSize])
{
    char base[kKeySize];
    CopyText(base, StripExtension(MakeResourcePath(file, "shaders/", nullptr)));
    // The closing slash ends the file name, so a search for "shaders/lit/" does not also match the
    // keys of "shaders/lit2/".
    AppendPiece(base, "/");
    FormatPoolKey(group, base, out);
}
} // namespace

CShader* CShaderCache::Filed(const char* key)
{
    SCacheHandle* entry = FindCacheHandle(GetCacheHandles(), key);
    // The name index is shared with other caches, and a handle has a meaning only in the pool of
    // its owner, so entries of other owners count as not found.
    return entry && entry->m_pOwner == this ? m_pool.Get(entry->m_uHandle) : nullptr;
}

void CShaderCache::ReleaseHandle(uint32_t id, uint32_t)
{
    m_pool.Release(id);
}

void CShaderCache::ReleaseGroup(uint32_t group)
{
    // The index is asked to drop the entries of this owner alone; it calls ReleaseHandle for them,
    // which frees the pool slots.
    ReleaseCacheHandles(GetCacheHandles(), group, this);
}

uint32_t CShaderCache::AddShader(Gap::Sg::igAttrSet* set, const char* key, uint32_t group)
{
    CCacheHandleMap* index = GetCacheHandles();
    // Tested before a slot is taken, so a full index costs no pool slot.
    if (!set || IsCacheHandleMapFull(index)) return 0;
    char lower[kKeySize];
    CopyText(lower, key);
    StrLower(lower);
    char filed[kPoolKeyBufferSize];
    FormatPoolKey(group, lower, filed);
    // A key that is filed already keeps its first shader and the new set is ignored, so loading a
    // file twice gives the same ids. A key held by another cache gives 0.
    if (const SCacheHandle* entry = FindCacheHandle(index, filed))
        return entry->m_pOwner == this ? entry->m_uHandle : 0;
    CShader* shader = nullptr;
    const uint32_t id = m_pool.Acquire(shader);
    if (!id) return 0;
    *shader = CShader(set);
    // If the index refuses the key, the slot is given back; otherwise the shader would occupy it
    // with no key through which a group release could find it.
    if (!AddCacheHandle(index, lower, group, this, id))
    {
        m_pool.Release(id);
        return 0;
    }
    // The lit variants are registered only once the shader is filed, and not again for a key that
    // was filed before. "lit_" may stand anywhere in the program name.
    for (int32_t i = 0; i < set->getAttrCount(); ++i)
    {
        Gap::Sg::igAttr* attr = set->getAttr(i);
        if (attr->isOfType(&Gap::Sg::igVertexShaderBindAttr::s_meta))
        {
            auto* bind = static_cast<Gap::Sg::igVertexShaderBindAttr*>(attr);
            if (std::strstr(bind->getProgram(), "lit_"))
                GetLitShaderTable().RegisterVertexVariant(bind, bind->getProgram());
        }
        else if (attr->isOfType(&Gap::Sg::igPixelShaderBindAttr::s_meta))
        {
            auto* bind = static_cast<Gap::Sg::igPixelShaderBindAttr*>(attr);
            if (std::strstr(bind->getProgram(), "lit_"))
                GetLitShaderTable().RegisterPixelVariant(bind, bind->getProgram());
        }
        KeepAlive();
    }
    return id;
}

uint32_t CShaderCache::RegisterNode(Gap::Sg::igNode* node, const char* base, const char* filter, uint32_t group,
                                    int32_t depth)
{
    if (!node || depth > 64) return 0;
    // A matching set is filed and not searched further, so sets below it get no shader of their
    // own. A set whose name does not match is still searched when it is also a group.
    if (node->isOfType(&Gap::Sg::igAttrSet::s_meta) && BeginsWith(node->getName(), filter))
    {
        // The base "shaders/lit" and a set named "lit_a" give the key "shaders/lit/lit_a", which
        // AddShader then turns into lower case.
        char key[kKeySize] = {};
        AppendPiece(key, base);
        AppendPiece(key, "/");
        AppendPiece(key, node->getName());
        return AddShader(static_cast<Gap::Sg::igAttrSet*>(node), key, group);
    }
    if (!node->isOfType(&Gap::Sg::igGroup::s_meta)) return 0;
    uint32_t first = 0;
    for (Gap::Sg::igNode* child = static_cast<Gap::Sg::igGroup*>(node)->getFirstChild(); child;
         child = child->getNextSibling())
    {
        KeepAlive();
        const uint32_t id = RegisterNode(child, base, filter, group, depth + 1);
        // The walk goes on after the first id, since every matching set of the file is to be
        // filed. A child that yields 0, for example because the pool is full, does not undo those
        // filed before it.
        if (!first) first = id;
    }
    return first;
}

CShader* CShaderCache::Load(const char* name, const char* prefix, uint32_t group)
{
    if (!name || !name[0]) return nullptr;
    char path[kKeySize];
    CopyText(path, MakeResourcePath(name, prefix, nullptr));
    // The prefix is applied first and the "shaders/" folder second, so the prefix ends up inside
    // that folder.
    CopyText(path, MakeResourcePath(path, "shaders/", nullptr));
    SIGBInfo* info = GetIGBInfoCache().Load(path, group);
    if (!info || !info->pRoot) return nullptr;
    // Holds the graph by a reference of its own while RegisterNode runs, because frames are drawn
    // between its steps.
    Gap::igSmartPointer<Gap::Sg::igNode> root = info->pRoot;
    char base[kKeySize];
    CopyText(base, StripExtension(path));
    // Set names hold no folder: a folder prefix filters nothing.
    const char* filter = prefix ? GetFileNamePart(prefix) : nullptr;
    // RegisterNode gives 0 when nothing was filed, which is no live id, so the result is null.
    return m_pool.Get(RegisterNode(root.get(), base, filter, group, 0));
}

CShader* CShaderCache::Find(const char* key)
{
    if (!key) return nullptr;
    char name[kKeySize] = {};
    StripPoolPrefix(key, name, kKeySize);
    char path[kKeySize];
    CopyText(path, MakeResourcePath(name, "shaders/", nullptr));
    char groupText[kKeySize] = {};
    CopyPoolPrefix(key, groupText, kKeySize);
    char filed[kKeySize] = {};
    // Puts the key together again from its own group text and the completed path, so that it has
    // the form under which AddShader filed it: group, colon, path.
    AppendPiece(filed, groupText);
    AppendPiece(filed, ":");
    AppendPiece(filed, path);
    if (CShader* shader = Filed(filed)) return shader;
    KeepAlive();
    char permanent[kPoolKeyBufferSize];
    // The second try covers shaders that were loaded for good under group 3 while the caller asked
    // with another group.
    FormatPoolKey(kPermanentGroup, path, permanent);
    if (CShader* shader = Filed(permanent)) return shader;
    // The whole path is taken as a file name, and the result is the first shader of that file. It
    // is filed under group 2 whatever group the key named, so it goes when group 2 is released.
    return Load(path, nullptr, kOnDemandGroup);
}

const CShader* CShaderCache::Find(const char* file, uint32_t group) const
{
    const CCacheHandleMap* index = GetCacheHandles();
    if (!file || !file[0] || !index) return nullptr;
    // The caller's group is searched completely before group 3, so a shader of that group wins.
    // Each pass walks the entire shared index, and with several sets in the file the order of the
    // index decides which one is returned.
    for (uint32_t g : {group, kPermanentGroup})
    {
        char prefix[kPoolKeyBufferSize];
        FileKeyPrefix(file, g, prefix);
        const size_t length = std::strlen(prefix);
        for (uint32_t at = index->begin(); at != quib::null_index; at = index->next(at))
        {
            const SCacheHandle& entry = index->value(at);
            // Owner and group are compared first as they are cheap. The comparison ignores case
            // because filed keys are in lower case while the prefix keeps the case of the file
            // name given.
            if (entry.m_pOwner == this && entry.m_uPoolId == g && strncasecmp(entry.m_pszKey, prefix, length) == 0)
                if (const CShader* shader = m_pool.Get(entry.m_uHandle)) return shader;
        }
    }
    return nullptr;
}

uint32_t CShaderCache::GetId(const CShader* shader) const
{
    // Compares addresses with the slots in use. A freed slot keeps its address, so without IsUsed
    // a pointer to a released shader would still yield an id.
    for (int32_t slot = 0; shader && slot < kSlots; ++slot)
        if (m_pool.IsUsed(slot) && &m_pool.At(slot) == shader) return m_pool.GetHandle(slot);
    return 0;
}

int32_t CShaderCache::GetCount(int64_t group) const
{
    const CCacheHandleMap* index = GetCacheHandles();
    int32_t count = 0;
    // Without an index the loop starts at its end value and the count is 0.
    for (uint32_t at = index ? index->begin() : quib::null_index; at != quib::null_index; at = index->next(at))
    {
        const SCacheHandle& entry = index->value(at);
        // The 64-bit parameter keeps every 32-bit group number apart from the negative value that
        // means all groups.
        if (entry.m_pOwner == this && (group < 0 || entry.m_uPoolId == uint64_t(group))) ++count;
    }
    return count;
}

namespace
{
// The first attributes of each bind kind in the set whose programs begin with the filter.
void PickPair(const Gap::Sg::igAttrSet& set, Gap::igSmartPointer<Gap::Sg::igVertexShaderBindAttr>& vertex,
              Gap::igSmartPointer<Gap::Sg::igPixelShaderBindAttr>& pixel, const char* filter, bool keepAlive)
{
    bool vertexFound = false, pixelFound = false;
    // Stops as soon as both kinds are found, so later attributes never replace the first match. An
    // output is written only on a match, which leaves the caller's value in place otherwise.
    for (int32_t i = 0; i < set.getAttrCount() && !(vertexFound && pixelFound); ++i)
    {
        Gap::Sg::igAttr* attr = set.getAttr(i);
        if (!vertexFound && attr->isOfType(&Gap::Sg::igVertexShaderBindAttr::s_meta) &&
            BeginsWith(static_cast<Gap::Sg::igShaderBindAttr*>(attr)->getProgram(), filter))
        {
            vertex = static_cast<Gap::Sg::igVertexShaderBindAttr*>(attr);
            vertexFound = true;
        }
        else if (!pixelFound && attr->isOfType(&Gap::Sg::igPixelShaderBindAttr::s_meta) &&
                 BeginsWith(static_cast<Gap::Sg::igShaderBindAttr*>(attr)->getProgram(), filter))
        {
            pixel = static_cast<Gap::Sg::igPixelShaderBindAttr*>(attr);
            pixelFound = true;
        }
        if (keepAlive) KeepAlive();
    }
}
} // namespace

bool CShaderCache::GetFilePair(const char* file, Gap::igSmartPointer<Gap::Sg::igVertexShaderBindAttr>& vertex,
                               Gap::igSmartPointer<Gap::Sg::igPixelShaderBindAttr>& pixel) const
{
    const CShader* shader = Find(file, kPermanentGroup);
    if (!shader || !shader->GetAttributes()) return false;
    // True only says that the file has a shader with attributes. Either output may still be
    // unchanged, so callers have to look at the pointers too. As a mere look-up this draws no
    // keep-alive frames.
    PickPair(*shader->GetAttributes(), vertex, pixel, nullptr, false);
    return true;
}

CShaderCache& GetShaderCache()
{
    // Kept until the process ends: its shaders hold engine objects whose pools may be gone
    // before static objects are destroyed.
    static CShaderCache* s_cache = new CShaderCache();
    return *s_cache;
}

CShader* LoadShaderFile(uint32_t group, const char* name)
{
    char key[kPoolKeyBufferSize];
    FormatPoolKey(group, name ? name : "", key);
    // Goes through the keyed Find, so a name that is not filed yet causes a load under group 2,
    // even when group 3 was asked for.
    return GetShaderCache().Find(key);
}

CShader* LoadShaderPair(const char* name, Gap::igSmartPointer<Gap::Sg::igVertexShaderBindAttr>& vertex,
                        Gap::igSmartPointer<Gap::Sg::igPixelShaderBindAttr>& pixel, const char* filter)
{
    // The null prefix lets every attribute set of the file be filed. The filter applies to program
    // names instead, and only within the first shader of the file: a match in a later set is not
    // found.
    CShader* shader = GetShaderCache().Load(name, nullptr, kPermanentGroup);
    if (shader && shader->GetAttributes()) PickPair(*shader->GetAttributes(), vertex, pixel, filter, true);
    return shader;
}
