// The texture cache: texture scene files read through the engine into pooled textures,
// filed by "group:name" keys in the named handle cache.
#include "render/TextureCache.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "core/files/FileMgr.h"
#include "gap/Geometry.h"
#include "gap/GlVisualContext.h"
#include "gap/SceneFile.h"
#include "render/IGBSharingCache.h"
#include "render/scenelib/AssetLoadThread.h"

namespace
{
constexpr uint32_t kPermanentGroup = 3;
constexpr uint32_t kLookupGroup = 2; // what GetTexture loads on its own goes here

// The longest key the name index keeps whole.
constexpr int32_t kMaxKey = kCacheKeySize - 1;

// The key of the name under the group; false when it does not fit the index whole.
bool MakeKey(uint32_t group, const char* name, char (&key)[kPoolKeyBufferSize])
{
    const int32_t length = FormatPoolKey(group, name, key);
    return length >= 0 && length <= kMaxKey;
}

bool HasPixels(const Gap::Sg::igTextureAttr* texture)
{
    return texture && texture->getImage() && texture->getImage()->getPixels();
}

// The texture attribute of a loaded texture scene file: its scene information's root, or
// any texture attribute of the file when it has none. With sharing, the root goes through
// the scene sharing cache, so that a texture of the image an earlier load of the group
// kept is that one; a kept one that an unloaded texture emptied serves no more, and the
// file's own is taken.
Gap::Sg::igTextureAttr* FindTexture(const Gap::Core::igSceneFile& scene, uint32_t group, bool share)
{
    const auto* info =
        static_cast<const Gap::Sg::igSceneInfo*>(scene.findFirst(&Gap::Sg::igSceneInfo::s_meta));
    Gap::Sg::igNode* root = info ? info->getSceneGraph() : nullptr;
    Gap::Sg::igTextureAttr* own = root ? Gap::Sg::findFirstTexture(root) : nullptr;
    if (!own) return static_cast<Gap::Sg::igTextureAttr*>(scene.findFirst(&Gap::Sg::igTextureAttr::s_meta));
    if (!share) return own;
    Gap::Sg::igTextureAttr* shared = GetIGBSharingCache().ShareSceneGraph(root, group, nullptr, true);
    return HasPixels(shared) ? shared : own;
}
} // namespace

CTexture::CTexture(Gap::Sg::igTextureAttr* attr, bool mipmap, bool owned) : m_attr(attr), m_bOwned(owned)
{
    const int32_t filter =
        mipmap ? IG_GFX_TEXTURE_FILTER_LINEAR_MIPMAP_LINEAR : IG_GFX_TEXTURE_FILTER_NEAREST;
    if (m_attr)
    {
        m_attr->setMagFilter(filter);
        m_attr->setMinFilter(filter);
    }
}

CTexture::~CTexture()
{
    if (m_attr && m_bOwned)
    {
        m_attr->clearImage();
        m_attr->releaseDeviceCopy();
    }
}

uint32_t CTexture::GetWidth() const
{
    return m_attr ? m_attr->getWidth() : 0;
}

uint32_t CTexture::GetHeight() const
{
    return m_attr ? m_attr->getHeight() : 0;
}

void CTexture::SetClamp(bool clamp)
{
    if (!m_attr) return;
    const int32_t wrap = clamp ? IG_GFX_TEXTURE_WRAP_CLAMP : IG_GFX_TEXTURE_WRAP_REPEAT;
    m_attr->setWrapS(wrap);
    m_attr->setWrapT(wrap);
}

void CTextureCache::NormaliseName(const char* name, char (&out)[kPoolKeyBufferSize])
{
    const size_t length = strnlen(name ? name : "", kPoolKeyBufferSize - 1);
    std::memcpy(out, name ? name : "", length);
    out[length] = 0;
    if (length >= 4 && out[length - 4] == '.') out[length - 4] = 0;
}

CTextureCache::CTextureCache()
{
    ITexture* texture = nullptr;
    m_pDefault = Load(texture, kDefaultTexture, kPermanentGroup, true, true);
}

CTextureCache::~CTextureCache()
{
    // Every group's entries go, so that the name index keeps none of this cache.
    for (uint32_t group = 0; group < kPoolPrefixLimit; ++group)
        ReleaseGroup(group);
    m_pDefault = nullptr;
}

ITexture* CTextureCache::Registered(const char* key) const
{
    const SCacheHandle* entry = FindCacheHandle(GetCacheHandles(), key);
    if (!entry || entry->m_pOwner != this) return nullptr;
    return FindByHandle(entry->m_uHandle);
}

ITexture* CTextureCache::FindByHandle(uint32_t handle) const
{
    const SEntry* entry = m_handles.Find(handle);
    return entry ? entry->m_pTexture : nullptr;
}

uint32_t CTextureCache::GetHandle(const ITexture* texture) const
{
    if (!texture) return 0;
    for (int32_t i = 0; i < int32_t(kCapacity); ++i)
    {
        const uint32_t handle = m_handles.HandleAt(i);
        const SEntry* entry = m_handles.Find(handle);
        if (entry && entry->m_pTexture == texture) return handle;
    }
    return 0;
}

bool CTextureCache::IsLoaded(const char* key)
{
    char name[kPoolKeyBufferSize];
    NormaliseName(key, name);
    if (Registered(name)) return true;
    char bare[kPoolKeyBufferSize];
    StripPoolPrefix(name, bare, int32_t(sizeof(bare)));
    char permanent[kPoolKeyBufferSize];
    return MakeKey(kPermanentGroup, bare, permanent) && Registered(permanent);
}

ITexture* CTextureCache::GetTexture(ITexture*& out, const char* key)
{
    char name[kPoolKeyBufferSize];
    NormaliseName(key, name);
    out = Registered(name);
    if (out) return out;
    char bare[kPoolKeyBufferSize];
    StripPoolPrefix(name, bare, int32_t(sizeof(bare)));
    char permanent[kPoolKeyBufferSize];
    if (MakeKey(kPermanentGroup, bare, permanent) && (out = Registered(permanent))) return out;
    if (!Load(out, bare, kLookupGroup, true, true)) out = m_pDefault;
    return out;
}

// Files a new texture under its handle and its name; a texture the cache cannot file is
// released, since nothing else would release it.
ITexture* CTextureCache::File(CTexture* texture, const char* normal, uint32_t group)
{
    const int32_t entry = m_handles.Take();
    if (entry < 0)
    {
        ITexture* held = texture;
        Release(held);
        return nullptr;
    }
    new (m_handles.Slot(entry)) SEntry{texture};
    if (!AddCacheHandle(GetCacheHandles(), normal, group, this, m_handles.HandleAt(entry)))
    {
        m_handles.Release(entry);
        ITexture* held = texture;
        Release(held);
        return nullptr;
    }
    return texture;
}

ITexture* CTextureCache::Load(ITexture*& out, const char* name, uint32_t group, bool mipmap, bool share)
{
    out = nullptr;
    char normal[kPoolKeyBufferSize];
    NormaliseName(name, normal);
    if (!normal[0]) return nullptr;
    char key[kPoolKeyBufferSize];
    // A key cut by the index would name another texture too: such a name has none.
    if (!MakeKey(group, normal, key)) return nullptr;
    if ((out = Registered(key))) return out;
    char permanent[kPoolKeyBufferSize];
    if (MakeKey(kPermanentGroup, normal, permanent) && (out = Registered(permanent))) return out;
    if (GetUsedCount() >= kCapacity || IsCacheHandleMapFull(GetCacheHandles())) return nullptr;

    // The file: the name with ".igb", or the name alone when the suffix does not fit.
    char path[kPoolKeyBufferSize];
    const int32_t length = std::snprintf(path, sizeof(path), "%s.igb", normal);
    if (length < 0 || length >= int32_t(sizeof(path))) std::snprintf(path, sizeof(path), "%s", normal);
    // An open bundle serves its entry's data to the engine read; any other file must be there.
    IFileMgr& files = GetFileMgr(false);
    if (!files.IsBundleOpen() && !files.FileExists(path)) return nullptr;
    Gap::igSmartPointer<Gap::Core::igIGBFile> loaded;
    Gap::igSmartPointer<Gap::Sg::igTextureAttr> attr;
    if (LoadAssetWithRenderThread(loaded, path, group).get())
        attr = FindTexture(loaded->getDirectory(), group, share);
    ReleaseLoadedAsset(loaded);
    if (!HasPixels(attr.get())) return nullptr;

    void* slot = Take();
    if (!slot) return nullptr;
    CTexture* texture = new (slot) CTexture(attr.get(), mipmap, true);
    out = File(texture, normal, group);
    return out;
}

ITexture* CTextureCache::Adopt(ITexture*& out, const char* name, uint32_t group, Gap::Sg::igTextureAttr* attr)
{
    out = nullptr;
    char normal[kPoolKeyBufferSize];
    NormaliseName(name, normal);
    char key[kPoolKeyBufferSize];
    if (!attr || !normal[0] || !MakeKey(group, normal, key) || Registered(key)) return nullptr;
    if (GetUsedCount() >= kCapacity || IsCacheHandleMapFull(GetCacheHandles())) return nullptr;
    void* slot = Take();
    if (!slot) return nullptr;
    CTexture* texture = new (slot) CTexture(attr, false, false);
    out = File(texture, normal, group);
    return out;
}

void CTextureCache::Unload(const char* name, uint32_t group)
{
    char normal[kPoolKeyBufferSize];
    NormaliseName(name, normal);
    char key[kPoolKeyBufferSize];
    if (!MakeKey(group, normal, key)) return;
    RemoveCacheHandle(GetCacheHandles(), normal, group, this);
}

void CTextureCache::ReleaseHandle(uint32_t handle, uint32_t)
{
    const int32_t entry = m_handles.IndexOfHandle(handle);
    if (entry < 0) return;
    ITexture* texture = m_handles.Object(entry)->m_pTexture;
    m_handles.Release(entry);
    if (texture == m_pDefault) m_pDefault = nullptr;
    // A texture whose attribute another one shares leaves the image to that one.
    for (int32_t i = 0; i < int32_t(kCapacity); ++i)
    {
        const SEntry* other = m_handles.Find(m_handles.HandleAt(i));
        if (other && other->m_pTexture != texture &&
            static_cast<CTexture*>(other->m_pTexture)->GetAttr() ==
                static_cast<CTexture*>(texture)->GetAttr())
        {
            static_cast<CTexture*>(texture)->KeepImage();
            break;
        }
    }
    Release(texture);
}

void CTextureCache::ReleaseGroup(uint32_t group)
{
    ReleaseCacheHandles(GetCacheHandles(), group, this);
}

// Kept to the end of the process: the engine's pools that hold the textures' attributes
// may be gone before static destruction would reach the cache.
namespace
{
// The engine texture behind a texture handle the game binds, for the drawing device.
Gap::Sg::igTextureAttr* TextureOfHandle(int32_t handle)
{
    ITexture* texture = handle > 0 ? GetTextureCache().FindByHandle(uint32_t(handle)) : nullptr;
    return texture ? static_cast<CTexture*>(texture)->GetAttr() : nullptr;
}
} // namespace

CTextureCache& GetTextureCache()
{
    static CTextureCache* const s_pCache = []
    {
        Gap::Display::igGlVisualContext::setTextureLookup(TextureOfHandle);
        return new CTextureCache();
    }();
    return *s_pCache;
}

namespace
{
void BindTexturesBelow(Gap::Sg::igNode* node, uint32_t group, Gap::Core::igMemoryPool* pool,
                       bool untexturedOff, int depth)
{
    namespace Sg = Gap::Sg;
    if (!node || depth > 64) return;
    if (node->isOfType(&Sg::igGeometry::s_meta))
    {
        auto* geometry = static_cast<Sg::igGeometry*>(node);
        const Sg::igTextureAttr* texture = nullptr;
        bool state = false, blend = false;
        for (int i = 0; i < geometry->getAttrCount(); ++i)
        {
            const Sg::igAttr* attr = geometry->getAttr(i);
            if (attr->isOfType(&Sg::igTextureBindAttr::s_meta)) return;
            state = state || attr->isOfType(&Sg::igTextureStateAttr::s_meta);
            blend = blend || attr->isOfType(&Sg::igBlendStateAttr::s_meta) ||
                    attr->isOfType(&Sg::igBlendFunctionAttr::s_meta);
            if (attr->isOfType(&Sg::igTextureAttr::s_meta))
                texture = static_cast<const Sg::igTextureAttr*>(attr);
        }
        // A model's geometry that names no blending draws over what is behind it by its
        // alpha, not with the blending of whatever was drawn before it (the HUD's glyphs
        // are additive, which left a head model's faces invisible over the frame).
        if (untexturedOff && !blend && geometry->getAttrCount() + 4 <= Sg::igAttrSet::kMaxAttrs)
        {
            Gap::igSmartPointer<Sg::igBlendStateAttr> on = Sg::igBlendStateAttr::instantiateFromPool(pool);
            Gap::igSmartPointer<Sg::igBlendFunctionAttr> function =
                Sg::igBlendFunctionAttr::instantiateFromPool(pool);
            if (on && function)
            {
                on->setEnabled(true);
                function->setFunctions(Gap::Display::IG_GFX_BLENDING_FUNCTION_SRC_ALPHA,
                                       Gap::Display::IG_GFX_BLENDING_FUNCTION_ONE_MINUS_SRC_ALPHA);
                geometry->appendAttr(on.get());
                geometry->appendAttr(function.get());
            }
        }
        const Gap::Gfx::igImage* image = texture ? texture->getImage() : nullptr;
        if (!image || !image->_pNameString[0])
        {
            if (!untexturedOff || texture || state || geometry->getAttrCount() + 1 > Sg::igAttrSet::kMaxAttrs) return;
            if (Sg::igTextureStateAttr* off = Sg::igTextureStateAttr::instantiateFromPool(pool))
            {
                off->setUnit(0);
                off->setEnabled(false);
                geometry->appendAttr(off);
            }
            return;
        }
        if (geometry->getAttrCount() + 2 > Sg::igAttrSet::kMaxAttrs) return;
        char key[kPoolKeyBufferSize];
        if (FormatPoolKey(group, image->_pNameString, key) <= 0) return;
        ITexture* found = nullptr;
        const uint32_t handle = GetTextureCache().GetHandle(GetTextureCache().GetTexture(found, key));
        Sg::igTextureStateAttr* on = Sg::igTextureStateAttr::instantiateFromPool(pool);
        Sg::igTextureBindAttr* bind = handle ? Sg::igTextureBindAttr::instantiateFromPool(pool) : nullptr;
        if (!on || !bind) return;
        on->setUnit(0);
        on->setEnabled(true);
        bind->setTexture(0, int32_t(handle));
        geometry->appendAttr(on);
        geometry->appendAttr(bind);
        return;
    }
    if (node->isOfType(&Sg::igGroup::s_meta))
        for (Sg::igNode* child : static_cast<Sg::igGroup*>(node)->getChildren())
            BindTexturesBelow(child, group, pool, untexturedOff, depth + 1);
}
} // namespace

void BindSceneTextures(Gap::Sg::igNode* node, uint32_t group, Gap::Core::igMemoryPool* pool,
                       bool untexturedOff)
{
    BindTexturesBelow(node, group, pool, untexturedOff, 0);
}
