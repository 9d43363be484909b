// The texture cache: textures by name, read from texture scene files ("NAME.igb" for the
// name without a three-letter extension) through the engine, at most 192 of them, each
// filed under a precache group in the named handle cache so that a group goes at once.
// Group 3 is permanent and found from every group; "textures/default.png" lives there and
// stands in for textures that cannot be had.
#pragma once
#include <cstdint>

#include "core/HandlePool.h"
#include "core/data/CacheHandles.h"
#include "gap/Texture.h"

class ITexture
{
  public:
    virtual ~ITexture() = default;
    virtual uint32_t GetWidth() const = 0;
    virtual uint32_t GetHeight() const = 0;
    virtual ITexture* GetSelf() = 0;
    // Both address modes clamp (true) or repeat (false).
    virtual void SetClamp(bool clamp) = 0;
    virtual int32_t GetReserved() const { return 0; }
};

class CTexture final : public ITexture
{
  public:
    // Filters linearly over mipmaps with the mipmap flag, else takes the nearest texel. An
    // owned texture clears the attribute's image and drops its device copy when it goes.
    CTexture(Gap::Sg::igTextureAttr* attr, bool mipmap, bool owned);
    ~CTexture() override;
    uint32_t GetWidth() const override;
    uint32_t GetHeight() const override;
    ITexture* GetSelf() override { return this; }
    void SetClamp(bool clamp) override;
    Gap::Sg::igTextureAttr* GetAttr() const { return m_attr.get(); }
    // Another texture shares the attribute: this one goes without clearing its image.
    void KeepImage() { m_bOwned = false; }

  private:
    Gap::igSmartPointer<Gap::Sg::igTextureAttr> m_attr;
    bool m_bOwned;
};

class ITextureCache : public ICacheBase
{
  public:
    // True when the key ("group:name" or a bare name) is registered, or its name is under
    // group 3; never loads.
    virtual bool IsLoaded(const char* key) = 0;
    // The texture of the key, else of its name under group 3, else the name loaded under
    // group 2; the default texture when it cannot be loaded.
    virtual ITexture* GetTexture(ITexture*& out, const char* key) = 0;
    // The texture of the name under the group (or group 3), loaded when neither holds it;
    // null when the file is missing or holds no texture, the cache or the name index is
    // full, or the name's key does not fit the index.
    virtual ITexture* Load(ITexture*& out, const char* name, uint32_t group, bool mipmap, bool share) = 0;
    virtual void Unload(const char* name, uint32_t group) = 0;
};

class CTextureCache final : public ITextureCache, private CSafeResMgr<ITexture, CTexture, 192>
{
  public:
    static constexpr uint32_t kCapacity = 192;
    static constexpr const char* kDefaultTexture = "textures/default.png";
    CTextureCache();
    ~CTextureCache() override;

    void ReleaseHandle(uint32_t handle, uint32_t group) override;
    void ReleaseGroup(uint32_t group) override;
    bool IsLoaded(const char* key) override;
    ITexture* GetTexture(ITexture*& out, const char* key) override;
    ITexture* Load(ITexture*& out, const char* name, uint32_t group, bool mipmap, bool share) override;
    void Unload(const char* name, uint32_t group) override;
    // Files a texture made at run time (a movie's screen, whose image changes each frame)
    // under the name and group, so that draws bind it by handle; the cache keeps a reference
    // and clears nothing of it when it goes. Null when the name is taken, or the cache or the
    // name index is full.
    ITexture* Adopt(ITexture*& out, const char* name, uint32_t group, Gap::Sg::igTextureAttr* attr);

    ITexture* GetDefaultTexture() const { return m_pDefault; }
    // The handle the name index files the texture under (what procedural geometry and
    // other engine-side users keep), 0 for null or a texture not held; and back.
    uint32_t GetHandle(const ITexture* texture) const;
    ITexture* FindByHandle(uint32_t handle) const;
    // How many textures the cache holds.
    uint32_t CountTextures() { return GetUsedCount(); }

    // The name as the cache keeps it: cut to 255 characters, a three-letter extension cut.
    static void NormaliseName(const char* name, char (&out)[kPoolKeyBufferSize]);

  private:
    // Files a new texture under its handle and its name (released when it cannot be).
    ITexture* File(CTexture* texture, const char* normal, uint32_t group);
    struct SEntry
    {
        ITexture* m_pTexture;
    };
    // The texture registered under the key, or null.
    ITexture* Registered(const char* key) const;
    ITexture* m_pDefault = nullptr;
    CHandlePool<SEntry, kCapacity, sizeof(SEntry)> m_handles;
};

CTextureCache& GetTextureCache();

// Binds the textured geometry below the node to the textures it names: a geometry whose
// texture's image names a source ("textures/NAME") draws with texture unit 0 on and the
// cache's texture of that name (the group first) bound, once per geometry. With
// untexturedOff a geometry that names no texture turns unit 0 off, so that it does not draw
// with whatever texture was bound before it.
void BindSceneTextures(Gap::Sg::igNode* node, uint32_t group, Gap::Core::igMemoryPool* pool,
                       bool untexturedOff = false);
