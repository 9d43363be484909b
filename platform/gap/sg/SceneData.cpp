// Cube texture attributes and geometry attributes, with the scene-file fields of these and
// of images, texture attributes and geometry nodes.
#include "gap/SceneData.h"

#include <cmath>
#include <cstring>

#include "gap/Window.h"

namespace Gap::Sg
{
using Gfx::igImage;

// These types all build on bases defined elsewhere; the last argument is the function that makes
// an instance from the type's meta object.
Core::igMetaObject igTextureCubeAttr::s_meta("igTextureCubeAttr", &igTextureAttr::s_meta,
                                             sizeof(igTextureCubeAttr),
                                             Core::igCreateMetaInstance<igTextureCubeAttr>);
Core::igMetaObject igGeometryAttr::s_meta("igGeometryAttr", &igAttr::s_meta, sizeof(igGeometryAttr),
                                          Core::igCreateMetaInstance<igGeometryAttr>);
Core::igMetaObject igGeometryAttr2::s_meta("igGeometryAttr2", &igAttr::s_meta, sizeof(igGeometryAttr2),
                                           Core::igCreateMetaInstance<igGeometryAttr2>);

Core::igMetaObject igTextureList::s_meta("igTextureList", &Core::igObjectList::s_meta, sizeof(igTextureList),
                                         Core::igCreateMetaInstance<igTextureList>);
Core::igMetaObject igGeometryAttrList::s_meta("igGeometryAttrList", &Core::igObjectList::s_meta,
                                              sizeof(igGeometryAttrList),
                                              Core::igCreateMetaInstance<igGeometryAttrList>);
Core::igMetaObject igGeometryAttr2List::s_meta("igGeometryAttr2List", &Core::igObjectList::s_meta,
                                               sizeof(igGeometryAttr2List),
                                               Core::igCreateMetaInstance<igGeometryAttr2List>);

// The three list types are made through their own meta object, so they get the create function
// given in its definition above.
igTextureList* igTextureList::instantiateFromPool(Core::igMemoryPool* pool)
{
    return static_cast<igTextureList*>(s_meta.create(pool));
}
igGeometryAttrList* igGeometryAttrList::instantiateFromPool(Core::igMemoryPool* pool)
{
    return static_cast<igGeometryAttrList*>(s_meta.create(pool));
}
igGeometryAttr2List* igGeometryAttr2List::instantiateFromPool(Core::igMemoryPool* pool)
{
    return static_cast<igGeometryAttr2List*>(s_meta.create(pool));
}

igTextureCubeAttr* igTextureCubeAttr::instantiateFromPool(Core::igMemoryPool* pool)
{
    return Core::instantiateFromPool<igTextureCubeAttr>(pool);
}
igGeometryAttr* igGeometryAttr::instantiateFromPool(Core::igMemoryPool* pool)
{
    return Core::instantiateFromPool<igGeometryAttr>(pool);
}
igGeometryAttr2* igGeometryAttr2::instantiateFromPool(Core::igMemoryPool* pool)
{
    return Core::instantiateFromPool<igGeometryAttr2>(pool);
}

// Draws nothing unless the context, the vertex store and the primitive are all present; the first
// and count values go through unchanged.
void igGeometryAttr2::draw(Display::igVisualContext* context) const
{
    if (context && m_store && m_primitive) context->drawUserPrimitive(m_primitive, m_store, m_first, m_count);
}

// Copies the vertices into the attribute's own fixed array, so the caller keeps its buffer. A
// count of zero empties the list and allows a null pointer; a refused call leaves the earlier
// vertices in place.
bool igGeometryAttr::setVertices(const Vertex* vertices, int count)
{
    if (count < 0 || count > kMaxVertices || (count && !vertices)) return false;
    if (count) std::memcpy(m_vertices, vertices, sizeof(Vertex) * size_t(count));
    m_vertexCount = count;
    return true;
}

// Follows the same rules as setVertices. It doesn't compare indices with the vertex count, so a
// caller with unchecked data must do so first, as SetIndicesField does.
bool igGeometryAttr::setIndices(const uint16_t* indices, int count)
{
    if (count < 0 || count > kMaxIndices || (count && !indices)) return false;
    if (count) std::memcpy(m_indices, indices, sizeof(uint16_t) * size_t(count));
    m_indexCount = count;
    return true;
}

namespace
{
// Builds the word from little-endian bytes one at a time, so neither the alignment of the data nor
// the byte order of the machine matters.
uint32_t ReadWord(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

// The bits are copied instead of cast through a pointer, which would break the aliasing rules.
// Bytes 00 00 80 3F give the word 0x3F800000, which is 1.0.
float ReadFloat(const uint8_t* bytes)
{
    const uint32_t word = ReadWord(bytes);
    float value;
    std::memcpy(&value, &word, sizeof(value));
    return value;
}

// Reads into a local array and hands it over only when every float is finite, so a bad vertex
// leaves the geometry as it was.
bool SetVerticesField(Core::igObject* o, const uint8_t* bytes, uint32_t size)
{
    // A vertex in the file is twelve floats and one colour word, 52 bytes. This size is counted
    // from the file's layout and not taken from sizeof(Vertex), so a change to the struct doesn't
    // alter what is read. A field of 156 bytes holds 3 vertices.
    constexpr uint32_t kVertexSize = 13 * 4;
    if (size % kVertexSize != 0 || size / kVertexSize > uint32_t(igGeometryAttr::kMaxVertices)) return false;
    igGeometryAttr::Vertex vertices[igGeometryAttr::kMaxVertices];
    const int count = int(size / kVertexSize);
    for (int i = 0; i < count; ++i)
    {
        const uint8_t* at = bytes + uint32_t(i) * kVertexSize;
        float v[12];
        for (int k = 0; k < 12; ++k)
        {
            v[k] = ReadFloat(at + 4 * k);
            if (!std::isfinite(v[k])) return false;
        }
        igGeometryAttr::Vertex& out = vertices[i];
        // The floats are split as position 0 to 2, normal 3 to 5, texture coordinates 6 and 7, and
        // weights 8 to 11. Each copy takes its length from the member it fills, so the member
        // sizes must keep to this split.
        std::memcpy(out.position, v, sizeof(out.position));
        std::memcpy(out.normal, v + 3, sizeof(out.normal));
        std::memcpy(out.texCoord, v + 6, sizeof(out.texCoord));
        std::memcpy(out.weights, v + 8, sizeof(out.weights));
        // The colour follows the twelve floats at byte 48 and is kept as a whole word, so it skips
        // the check for finite values.
        out.color = ReadWord(at + 48);
    }
    return static_cast<igGeometryAttr*>(o)->setVertices(vertices, count);
}

// Reads little-endian 16-bit indices: bytes 34 12 give 0x1234. An odd size or more than
// kMaxIndices entries is refused.
bool SetIndicesField(Core::igObject* o, const uint8_t* bytes, uint32_t size)
{
    if (size % 2 != 0 || size / 2 > uint32_t(igGeometryAttr::kMaxIndices)) return false;
    uint16_t indices[igGeometryAttr::kMaxIndices];
    const int count = int(size / 2);
    for (int i = 0; i < count; ++i)
        indices[i] = uint16_t(bytes[2 * i] | bytes[2 * i + 1] << 8);
    // Needs the vertices to be set already. With none set the count is 0, so any index at all is
    // refused and only an empty list passes.
    auto* geometry = static_cast<igGeometryAttr*>(o);
    // Every index names a vertex; the vertices come first in the object's fields.
    for (int i = 0; i < count; ++i)
        if (indices[i] >= geometry->getVertexCount()) return false;
    return geometry->setIndices(indices, count);
}

// Unlike a node's name, an image's name may be empty. A zero byte inside is refused, as it would
// cut the name short.
bool SetImageNameField(Core::igObject* o, const uint8_t* bytes, uint32_t size)
{
    if (size > uint32_t(igImage::kMaxName) || std::memchr(bytes, 0, size)) return false;
    auto* image = static_cast<igImage*>(o);
    std::memcpy(image->_pNameString, bytes, size);
    image->_pNameString[size] = 0;
    return true;
}

bool SetBitsField(Core::igObject* o, const uint8_t* bytes, uint32_t size)
{
    // One byte per channel, in the order of the table below; the order of that table is the file's
    // layout and must not change.
    if (size != 7) return false;
    auto* image = static_cast<igImage*>(o);
    uint8_t* const fields[] = {&image->_bitsRed, &image->_bitsGrn, &image->_bitsBlu,  &image->_bitsAlpha,
                               &image->_bitsInt, &image->_bitsIdx, &image->_bitsDepth};
    for (int i = 0; i < 7; ++i)
    {
        // A palette of more than 2^24 entries is no image.
        if (bytes[i] > 24) return false;
        *fields[i] = bytes[i];
    }
    return true;
}

// Refuses an empty or overlong name, or one with a zero byte inside. The bytes carry no
// terminator, so one is added in a local copy for setName.
bool SetNodeNameField(Core::igObject* o, const uint8_t* bytes, uint32_t size)
{
    if (size == 0 || size > uint32_t(Core::igNamedObject::kMaxName) || std::memchr(bytes, 0, size))
        return false;
    char name[Core::igNamedObject::kMaxName + 1];
    std::memcpy(name, bytes, size);
    name[size] = 0;
    static_cast<Core::igNamedObject*>(o)->setName(name);
    return true;
}

// The descriptor starts zeroed, so the setters for other kinds stay null. A lambda can be passed
// for set only if it captures nothing, as it becomes a plain function pointer.
Core::igMetaField IntField(const char* name, void (*set)(Core::igObject*, int32_t))
{
    Core::igMetaField f = {};
    f.m_kind = Core::kFieldInt32;
    f.m_name = name;
    f.m_setInt = set;
    return f;
}

Core::igMetaField BytesField(const char* name, bool (*set)(Core::igObject*, const uint8_t*, uint32_t))
{
    Core::igMetaField f = {};
    f.m_kind = Core::kFieldBytes;
    f.m_name = name;
    f.m_setBytes = set;
    return f;
}

// A reference setter receives only the object and its target, with no place for a slot number, so
// the image slot is fixed at compile time by one instance per slot.
template <int I> void SetImageRef(Core::igObject* o, Core::igObject* target)
{
    static_cast<igTextureAttr*>(o)->setImage(I, static_cast<igImage*>(target));
}
} // namespace

// Adds the fields to the shared meta objects. The flag makes later calls return at once, so that
// no field is added twice.
void igRegisterSceneDataFields()
{
    static bool s_done = false;
    if (s_done) return;
    s_done = true;
    igImage::s_meta.addField(BytesField("_name", SetImageNameField));
    // A negative size is stored as 0.
    igImage::s_meta.addField(IntField("_imageSize", [](Core::igObject* o, int32_t v)
                                      { static_cast<igImage*>(o)->_imageSize = v < 0 ? 0 : v; }));
    igImage::s_meta.addField(
        IntField("_format", [](Core::igObject* o, int32_t v) { static_cast<igImage*>(o)->_format = v; }));
    igImage::s_meta.addField(BytesField("_bits", SetBitsField));

    // This one descriptor is reused for several fields below. The kind stays an object reference
    // throughout, while the name, the expected target type and the setter are changed before each
    // use.
    Core::igMetaField ref = {};
    ref.m_kind = Core::kFieldObjectRef;
    ref.m_refMeta = &igImage::s_meta;
    void (*const setters[])(Core::igObject*, Core::igObject*) = {
        SetImageRef<0>, SetImageRef<1>, SetImageRef<2>, SetImageRef<3>, SetImageRef<4>, SetImageRef<5>};
    static const char* const kImageFields[] = {"_image0", "_image1", "_image2",
                                               "_image3", "_image4", "_image5"};
    for (int i = 0; i < 6; ++i)
    {
        ref.m_name = kImageFields[i];
        ref.m_setRef = setters[i];
        igTextureCubeAttr::s_meta.addField(ref);
    }

    igGeometryAttr::s_meta.addField(
        IntField("_format", [](Core::igObject* o, int32_t v)
                 { static_cast<igGeometryAttr*>(o)->_vertexFormat = uint32_t(v); }));
    // Vertices are registered ahead of the indices, whose setter checks them against the vertex
    // count.
    igGeometryAttr::s_meta.addField(BytesField("_vertices", SetVerticesField));
    igGeometryAttr::s_meta.addField(IntField("_primType", [](Core::igObject* o, int32_t v)
                                             { static_cast<igGeometryAttr*>(o)->_primType = v; }));
    igGeometryAttr::s_meta.addField(IntField("_numPrims", [](Core::igObject* o, int32_t v)
                                             { static_cast<igGeometryAttr*>(o)->_numPrims = v; }));
    igGeometryAttr::s_meta.addField(BytesField("_indices", SetIndicesField));
    igGeometryAttr2::s_meta.addField(IntField("_numPrims", [](Core::igObject* o, int32_t v)
                                              { static_cast<igGeometryAttr2*>(o)->_numPrims = v; }));

    igGeometry::s_meta.addField(BytesField("_name", SetNodeNameField));
    ref.m_name = "_parent";
    ref.m_refMeta = &igGroup::s_meta;
    // Hangs the geometry under the group it names. The result of appendChild is ignored, so a
    // refused or null parent leaves the node unattached without refusing the field.
    ref.m_setRef = [](Core::igObject* o, Core::igObject* target)
    {
        if (target) static_cast<igGroup*>(target)->appendChild(static_cast<igNode*>(o));
    };
    igGeometry::s_meta.addField(ref);
    static const char* const kAttrFields[] = {"_attr0", "_attr1", "_attr2", "_attr3"};
    ref.m_refMeta = &igAttr::s_meta;
    // The four fields share one setter that appends, so attributes take their order from the order
    // in which the fields are set and not from the digit in the name.
    ref.m_setRef = [](Core::igObject* o, Core::igObject* target)
    { static_cast<igAttrSet*>(o)->appendAttr(static_cast<igAttr*>(target)); };
    for (const char* name : kAttrFields)
    {
        ref.m_name = name;
        igGeometry::s_meta.addField(ref);
    }
}
} // namespace Gap::Sg
