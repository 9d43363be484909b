// Images, texture attributes, texture bind attributes and scene information objects, with
// their scene-file fields.
#include "gap/Texture.h"
#include "gap/SceneFile.h"

#include <cstdlib>
#include <cstring>

namespace Gap
{
namespace Gfx
{
// Holds RGBA images and the attributes that refer to them, finds the first texture in a scene
// graph, and writes a small scene file around one image. STextureFields ties field names to
// setters, which is how values read from a file reach the objects. An image's width and height are
// first kept as pending values, and setPendingPixels checks them against the byte count before
// setPixels copies the data.
Core::igMetaObject igImage::s_meta("igImage", nullptr, sizeof(igImage), Core::igCreateMetaInstance<igImage>);

igImage* igImage::instantiateFromPool(Core::igMemoryPool* pool)
{
    return Core::instantiateFromPool<igImage>(pool);
}

igImage::~igImage()
{
    clear();
}

// The pixels live in the image's own pool, so that a pool released whole takes them too.
void igImage::clear()
{
    if (m_pixels)
    {
        // This must mirror the choice in setPixels: memory from the pool goes back to the pool,
        // and memory from malloc goes to free.
        if (Core::igMemoryPool* pool = getPool())
            pool->free(m_pixels);
        else
            std::free(m_pixels);
    }
    // With the pointer and sides reset, clear can be called again, as the destructor does after an
    // earlier clear.
    m_pixels = nullptr;
    m_width = m_height = 0;
}

bool igImage::setPixels(uint32_t width, uint32_t height, const uint8_t* rgba)
{
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide || !rgba) return false;
    // Four bytes per pixel, so 2 by 2 takes 16. Widening width first makes the whole product use
    // size_t.
    const size_t bytes = size_t(width) * height * 4;
    Core::igMemoryPool* pool = getPool();
    // The copy is complete before clear drops the old pixels. A failed allocation therefore leaves
    // the image intact, and rgba may even point into its present pixels.
    uint8_t* copy = static_cast<uint8_t*>(pool ? pool->allocateAligned(bytes, 16) : std::malloc(bytes));
    if (!copy) return false;
    std::memcpy(copy, rgba, bytes);
    clear();
    m_pixels = copy;
    m_width = width;
    m_height = height;
    return true;
}

bool igImage::setPendingPixels(const uint8_t* bytes, uint32_t size)
{
    // An image with neither sides nor data is accepted, and nothing is stored.
    if (m_pendingWidth == 0 && m_pendingHeight == 0 && size == 0) return true;
    // The pending sides are signed, so zero and negative values are turned away before the casts
    // could make them large positive ones.
    if (m_pendingWidth <= 0 || m_pendingHeight <= 0 || uint32_t(m_pendingWidth) > kMaxSide ||
        uint32_t(m_pendingHeight) > kMaxSide)
        return false;
    // The data must fit exactly: 4 by 2 needs 32 bytes, and 31 or 33 are refused. The product is
    // formed in 64 bits so that it cannot wrap round to a smaller size.
    if (size != uint64_t(m_pendingWidth) * uint64_t(m_pendingHeight) * 4u) return false;
    return setPixels(uint32_t(m_pendingWidth), uint32_t(m_pendingHeight), bytes);
}
} // namespace Gfx

namespace Sg
{
Core::igMetaObject igTextureAttr::s_meta("igTextureAttr", &igAttr::s_meta, sizeof(igTextureAttr),
                                         Core::igCreateMetaInstance<igTextureAttr>);
Core::igMetaObject igSceneInfo::s_meta("igSceneInfo", &Core::igInfo::s_meta, sizeof(igSceneInfo),
                                       Core::igCreateMetaInstance<igSceneInfo>);

igTextureAttr* igTextureAttr::instantiateFromPool(Core::igMemoryPool* pool)
{
    return Core::instantiateFromPool<igTextureAttr>(pool);
}

void igTextureAttr::clearImage()
{
    // The image stays attached and loses only its pixels, which affects every other holder of the
    // same image.
    if (m_images[0]) m_images[0]->clear();
}

igSceneInfo* igSceneInfo::instantiateFromPool(Core::igMemoryPool* pool)
{
    return Core::instantiateFromPool<igSceneInfo>(pool);
}

namespace
{
igTextureAttr* TextureOf(igAttr* attr)
{
    if (!attr) return nullptr;
    // A bind attribute only points at a texture, so it is resolved to the texture itself.
    if (attr->isOfType(&igTextureBindAttr::s_meta))
        return getBoundTexture(*static_cast<igTextureBindAttr*>(attr));
    if (attr->isOfType(&igTextureAttr::s_meta)) return static_cast<igTextureAttr*>(attr);
    return nullptr;
}

// Scene graphs of files are shallow; the depth bound keeps a damaged one from recursing far.
igTextureAttr* FindIn(igNode* node, int depth)
{
    // The root has depth 0, so nodes down to depth 64 are searched and anything deeper counts as
    // having no texture.
    if (!node || depth > 64) return nullptr;
    if (node->isOfType(&igAttrSet::s_meta))
    {
        const igAttrSet* set = static_cast<igAttrSet*>(node);
        for (int i = 0; i < set->getAttrCount(); ++i)
            if (igTextureAttr* texture = TextureOf(set->getAttr(i))) return texture;
    }
    // This is no alternative to the test above: a node that passes both has its own attributes
    // searched first, then its children from first to last, each to its full depth.
    if (node->isOfType(&igGroup::s_meta))
        for (igNode* child : static_cast<igGroup*>(node)->getChildren())
            if (igTextureAttr* texture = FindIn(child, depth + 1)) return texture;
    return nullptr;
}
} // namespace

igTextureAttr* findFirstTexture(igNode* root)
{
    return FindIn(root, 0);
}

std::vector<uint8_t> buildTextureSceneFile(uint32_t width, uint32_t height, const uint8_t* rgba,
                                           const char* source)
{
    // Objects are written from the leaves up, because addRef needs the number that endObject
    // returned for its target: image, texture, bind attribute, attribute set, scene info.
    Core::igSceneWriter writer;
    writer.beginObject("igImage");
    // Both sides go before the pixels, since setPendingPixels compares the byte count with them.
    writer.addInt("_width", int32_t(width));
    writer.addInt("_height", int32_t(height));
    writer.addBytes("_pixels", rgba, width * height * 4);
    // The length leaves out the terminator, and a null source gives a name of no bytes. This field
    // and the rest of the image's fields have no setter in STextureFields.
    writer.addBytes("_name", source ? source : "", source ? uint32_t(std::strlen(source)) : 0u);
    writer.addInt("_imageSize", int32_t(width * height * 4));
    writer.addInt("_format", 0);
    const uint8_t bits[7] = {8, 8, 8, 8, 0, 0, 0};
    writer.addBytes("_bits", bits, sizeof(bits));
    const uint32_t image = writer.endObject();
    writer.beginObject("igTextureAttr");
    writer.addRef("_image", image);
    writer.addInt("_magFilter", IG_GFX_TEXTURE_FILTER_LINEAR);
    writer.addInt("_minFilter", IG_GFX_TEXTURE_FILTER_LINEAR);
    writer.addInt("_wrapS", IG_GFX_TEXTURE_WRAP_REPEAT);
    writer.addInt("_wrapT", IG_GFX_TEXTURE_WRAP_REPEAT);
    const uint32_t texture = writer.endObject();
    writer.beginObject("igTextureBindAttr");
    writer.addRef("_textureAttr", texture);
    writer.addInt("_unit", 0);
    const uint32_t bind = writer.endObject();
    writer.beginObject("igAttrSet");
    // 7 is the length of the word without its terminator.
    writer.addBytes("_name", "texture", 7);
    writer.addRef("_attr0", bind);
    writer.addRef("_attr1", 0);
    writer.addRef("_attr2", 0);
    writer.addRef("_attr3", 0);
    const uint32_t set = writer.endObject();
    writer.beginObject("igSceneInfo");
    writer.addRef("_sceneGraph", set);
    writer.endObject();
    return writer.finish();
}
} // namespace Sg

namespace
{
// Registered after the meta objects of this file, so that it runs later.
struct STextureFields
{
    STextureFields()
    {
        Core::igMetaField f = {};
        f.m_kind = Core::kFieldInt32;
        f.m_name = "_width";
        // The setters cast without a check, so each may be added only to the meta object of the
        // type it casts to.
        f.m_setInt = [](Core::igObject* o, int32_t v) { static_cast<Gfx::igImage*>(o)->setPendingWidth(v); };
        Gfx::igImage::s_meta.addField(f);
        f.m_name = "_height";
        f.m_setInt = [](Core::igObject* o, int32_t v) { static_cast<Gfx::igImage*>(o)->setPendingHeight(v); };
        Gfx::igImage::s_meta.addField(f);
        // The record is cleared when the kind changes, so that no setter of the previous kind
        // stays in it.
        f = {};
        f.m_kind = Core::kFieldBytes;
        f.m_name = "_pixels";
        // The result is passed back, so a size that does not match the sides is reported to the
        // caller.
        f.m_setBytes = [](Core::igObject* o, const uint8_t* bytes, uint32_t size)
        { return static_cast<Gfx::igImage*>(o)->setPendingPixels(bytes, size); };
        Gfx::igImage::s_meta.addField(f);

        f = {};
        f.m_kind = Core::kFieldObjectRef;
        f.m_name = "_image";
        // The cast in the setter below relies on the target being of this type.
        f.m_refMeta = &Gfx::igImage::s_meta;
        f.m_setRef = [](Core::igObject* o, Core::igObject* t)
        { static_cast<Sg::igTextureAttr*>(o)->setImage(static_cast<Gfx::igImage*>(t)); };
        Sg::igTextureAttr::s_meta.addField(f);
        struct SIntField
        {
            const char* m_name;
            void (*m_set)(Core::igObject*, int32_t);
        };
        // These four differ only in name and setter, so the loop below fills in the rest.
        static const SIntField kInts[] = {
            {"_magFilter",
             [](Core::igObject* o, int32_t v) { static_cast<Sg::igTextureAttr*>(o)->setMagFilter(v); }},
            {"_minFilter",
             [](Core::igObject* o, int32_t v) { static_cast<Sg::igTextureAttr*>(o)->setMinFilter(v); }},
            {"_wrapS", [](Core::igObject* o, int32_t v) { static_cast<Sg::igTextureAttr*>(o)->setWrapS(v); }},
            {"_wrapT", [](Core::igObject* o, int32_t v) { static_cast<Sg::igTextureAttr*>(o)->setWrapT(v); }},
        };
        for (const SIntField& field : kInts)
        {
            f = {};
            f.m_kind = Core::kFieldInt32;
            f.m_name = field.m_name;
            f.m_setInt = field.m_set;
            Sg::igTextureAttr::s_meta.addField(f);
        }

        f = {};
        f.m_kind = Core::kFieldObjectRef;
        f.m_name = "_textureAttr";
        f.m_refMeta = &Sg::igTextureAttr::s_meta;
        f.m_setRef = [](Core::igObject* o, Core::igObject* t)
        { static_cast<Sg::igTextureBindAttr*>(o)->setTextureAttr(t); };
        Sg::igTextureBindAttr::s_meta.addField(f);
        f = {};
        f.m_kind = Core::kFieldInt32;
        f.m_name = "_unit";
        f.m_setInt = [](Core::igObject* o, int32_t v)
        {
            auto* bind = static_cast<Sg::igTextureBindAttr*>(o);
            // setTexture takes unit and texture together; handing back the present texture changes
            // the unit alone.
            bind->setTexture(v, bind->getTexture());
        };
        Sg::igTextureBindAttr::s_meta.addField(f);

        f = {};
        f.m_kind = Core::kFieldObjectRef;
        f.m_name = "_sceneGraph";
        // The root is taken as a plain igNode, which is also what findFirstTexture starts from.
        f.m_refMeta = &Sg::igNode::s_meta;
        f.m_setRef = [](Core::igObject* o, Core::igObject* t)
        { static_cast<Sg::igSceneInfo*>(o)->setSceneGraph(static_cast<Sg::igNode*>(t)); };
        Sg::igSceneInfo::s_meta.addField(f);
    }
} g_textureFields;
} // namespace
} // namespace Gap
