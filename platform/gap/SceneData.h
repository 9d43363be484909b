// The engine layer's scene data objects: cube texture attributes, geometry attributes
// (vertex format word, vertices, primitives and an optional index array) and the second
// kind of geometry attribute, with the scene-file fields these and the images, texture
// attributes and geometry nodes (Texture.h, Geometry.h) read from scene files, every size
// checked. Scene-file fields: igImage and igTextureAttr as Texture.h gives them; igGeometry
// "_name", "_parent", "_attr0" to "_attr3".
#pragma once
#include <cstdint>

#include "gap/Meta.h"
#include "gap/ObjectList.h"
#include "gap/Geometry.h"
#include "gap/Sg.h"
#include "gap/Texture.h"

namespace Gap::Sg
{
// Registers the scene-file fields of these types; the scene file reader calls it.
void igRegisterSceneDataFields();

// A cube texture: six face images. Scene-file fields: "_image0" to "_image5".
class igTextureCubeAttr : public igTextureAttr
{
  public:
    static Core::igMetaObject s_meta;
    static igTextureCubeAttr* instantiateFromPool(Core::igMemoryPool* pool);
    const Core::igMetaObject* getMeta() const override { return &s_meta; }
};

// Geometry: vertices in the layout of the format word (presence bits position 0, normal 1,
// colour 2; blend weight count in bits 4-7, blend index count in bits 8-11, texture
// coordinate sets in bits 16-19), primitives over them and an optional index array.
// Scene-file fields: "_format", "_vertices" (bytes: per vertex 13 little-endian words:
// position 3 floats, normal 3, texture coordinates 2, blend weights 4, colour as a 32-bit
// word), "_primType", "_numPrims", "_indices" (bytes: 16-bit indices; none when empty).
class igGeometryAttr : public igAttr
{
  public:
    static constexpr int kMaxVertices = 256;
    static constexpr int kMaxIndices = 768;
    static constexpr uint32_t kPosition = 1u << 0, kNormal = 1u << 1, kColor = 1u << 2;
    static Core::igMetaObject s_meta;
    static igGeometryAttr* instantiateFromPool(Core::igMemoryPool* pool);
    const Core::igMetaObject* getMeta() const override { return &s_meta; }
    struct Vertex
    {
        float position[3];
        float normal[3];
        float texCoord[2];
        float weights[4];
        uint32_t color;
    };
    // False (nothing changed) beyond kMaxVertices.
    bool setVertices(const Vertex* vertices, int count);
    // False beyond kMaxIndices; a count of 0 leaves no index array.
    bool setIndices(const uint16_t* indices, int count);
    int getVertexCount() const { return m_vertexCount; }
    const Vertex& getVertex(int index) const { return m_vertices[index]; }
    // The distance in bytes between the data of two adjacent vertices.
    uint32_t getStride() const { return sizeof(Vertex); }
    bool hasIndexArray() const { return m_indexCount > 0; }
    int getIndexCount() const { return m_indexCount; }
    uint16_t getIndex(int index) const { return m_indices[index]; }
    uint32_t _vertexFormat = kPosition;
    int32_t _primType = 0;
    int32_t _numPrims = 0;

  private:
    Vertex m_vertices[kMaxVertices] = {};
    int m_vertexCount = 0;
    uint16_t m_indices[kMaxIndices] = {};
    int m_indexCount = 0;
};

// The second kind of geometry attribute, kept with its group without comparison.
// Scene-file field: "_numPrims".
class igGeometryAttr2 : public igAttr
{
  public:
    static Core::igMetaObject s_meta;
    static igGeometryAttr2* instantiateFromPool(Core::igMemoryPool* pool);
    const Core::igMetaObject* getMeta() const override { return &s_meta; }
    int32_t _numPrims = 0;

    // A procedural builder's range: a primitive (IG_GFX_DRAW_TRIANGLE_STRIP or _FAN, 0 for
    // none) over count vertices from first of the builder's vertex store (not held).
    void setPrimitive(int32_t primitive, int32_t first, int32_t count)
    {
        m_primitive = primitive;
        m_first = first;
        m_count = count;
        _numPrims = primitive ? 1 : 0;
    }
    void setVertexStore(const void* store) { m_store = store; }
    const void* getVertexStore() const { return m_store; }
    int32_t getPrimitive() const { return m_primitive; }
    int32_t getFirst() const { return m_first; }
    int32_t getCount() const { return m_count; }
    // Draws the range from the vertex store; nothing for no primitive or no store.
    void draw(Display::igVisualContext* context) const;

  private:
    const void* m_store = nullptr;
    int32_t m_primitive = 0, m_first = 0, m_count = 0;
};

// Lists of textures and of the two kinds of geometry attribute. The second kind's list has
// room for the 512 attributes a procedural geometry store hands out in a frame.
class igTextureList : public Core::igTObjectList<igTextureAttr>
{
  public:
    static Core::igMetaObject s_meta;
    static igTextureList* instantiateFromPool(Core::igMemoryPool* pool);
};

class igGeometryAttrList : public Core::igTObjectList<igGeometryAttr>
{
  public:
    static Core::igMetaObject s_meta;
    static igGeometryAttrList* instantiateFromPool(Core::igMemoryPool* pool);
};

class igGeometryAttr2List : public Core::igTSizedObjectList<igGeometryAttr2, 512>
{
  public:
    static Core::igMetaObject s_meta;
    static igGeometryAttr2List* instantiateFromPool(Core::igMemoryPool* pool);
};
} // namespace Gap::Sg
