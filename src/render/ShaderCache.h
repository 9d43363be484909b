// Shaders and the shader cache: every attribute set of a shader file (a scene file under
// "shaders/") is one shader, filed in the shared name index under "path/setname" in lower
// case and held in a pool of 16 slots; its "lit_" shader programs join the lit table.
#pragma once
#include <cstdint>

#include "core/data/CacheHandles.h"
#include "gap/Sg.h"
#include "render/RecordPool.h"

class IShader
{
  public:
    virtual ~IShader() = default;
    // The attribute set whose attribute list the shader is: its vertex and pixel shader
    // bind attributes and any other render state.
    virtual Gap::Sg::igAttrSet* GetAttributes() const = 0;
};

class CShader final : public IShader
{
  public:
    CShader() = default;
    explicit CShader(Gap::Sg::igAttrSet* attributes) : m_attributes(attributes) {}
    Gap::Sg::igAttrSet* GetAttributes() const override { return m_attributes.get(); }

  private:
    Gap::igSmartPointer<Gap::Sg::igAttrSet> m_attributes;
};

class IShaderCache : public ICacheBase
{
  public:
    // (key: group, colon, name) the shader filed under it, loading on demand; null.
    virtual CShader* Find(const char* key) = 0;
    // (name, prefix, group) the first shader of the file, or null.
    virtual CShader* Load(const char* name, const char* prefix, uint32_t group) = 0;
};

class CShaderCache final : public IShaderCache
{
  public:
    static constexpr int32_t kSlots = 16;
    static constexpr int32_t kKeySize = 256;

    // Destroys the shader of a live id, frees its slot and advances its generation; any
    // other id changes nothing. The name index calls it while it releases a group.
    void ReleaseHandle(uint32_t id, uint32_t group) override;
    // Drops every key of the group this cache filed, freeing their shaders.
    void ReleaseGroup(uint32_t group) override;
    // The key's name is taken under "shaders/"; its key under its own group, then under
    // group 3; otherwise the name is loaded under group 2.
    CShader* Find(const char* key) override;
    // The file "shaders/" + prefix + name read through the scene file information cache
    // under the group; each attribute set of its graph whose name begins with the prefix's
    // file-name part (any set for a folder prefix such as "shaders/") becomes a shader
    // keyed by the path without extension, "/" and the set's name. Null for a missing
    // file or root, a full pool or name index, or a file without a shader.
    CShader* Load(const char* name, const char* prefix, uint32_t group) override;

    // A shader filed from the file (a name under "shaders/", with or without extension)
    // under the group or group 3, without a load; null when none.
    const CShader* Find(const char* file, uint32_t group) const;
    // The id of a shader of this cache's pool; 0 for null or a freed one.
    uint32_t GetId(const CShader* shader) const;
    // The shader of a live id, or null.
    CShader* Get(uint32_t id) { return m_pool.Get(id); }
    // How many keys this cache filed under the group (every group for a negative one).
    int32_t GetCount(int64_t group = -1) const;
    // The first vertex and pixel shader bind attributes of the file's shader (see Find
    // above); an output is left as it is when the shader has none. False without one.
    bool GetFilePair(const char* file, Gap::igSmartPointer<Gap::Sg::igVertexShaderBindAttr>& vertex,
                     Gap::igSmartPointer<Gap::Sg::igPixelShaderBindAttr>& pixel) const;

  private:
    // Files the attribute sets of the node's graph; the first id found, 0 for none.
    uint32_t RegisterNode(Gap::Sg::igNode* node, const char* base, const char* filter, uint32_t group,
                          int32_t depth);
    // Files one shader under the lower-cased key; its id (an existing one when the key is
    // filed already), 0 when the index or the pool is full.
    uint32_t AddShader(Gap::Sg::igAttrSet* set, const char* key, uint32_t group);
    // The shader of a key filed by this cache, or null.
    CShader* Filed(const char* key);

    TRecordPool<CShader, kSlots, kSlots> m_pool;
};

// The single cache, made on first use and kept until the process ends.
CShaderCache& GetShaderCache();

// The shader filed under FormatPoolKey (group, name), e.g. (3, "shaders/lit/").
CShader* LoadShaderFile(uint32_t group, const char* name);

// Loads the file under group 3 and stores its shader's first vertex and first pixel shader
// bind attributes whose programs begin with the filter (case ignored; a null or empty
// filter takes the first of each kind), leaving an output unchanged when none matches.
// Null, with the outputs unchanged, when the file gives no shader.
CShader* LoadShaderPair(const char* name, Gap::igSmartPointer<Gap::Sg::igVertexShaderBindAttr>& vertex,
                        Gap::igSmartPointer<Gap::Sg::igPixelShaderBindAttr>& pixel, const char* filter);
