// Geometry nodes of the graph and the raw reference list. A geometry node is an attribute
// set whose attributes a scene file gives it (its geometry and textures), and draws the
// attributes of its list ("_attributes", the geometry attributes a traversal collects, each
// held by reference); a raw reference list keeps pointers in order without holding a reference on
// what they point at (a procedural geometry node's generators).
#pragma once
#include "gap/Sg.h"

namespace Gap::Sg
{
class igGeometry : public igAttrSet
{
  public:
    static Core::igMetaObject s_meta;
    static igGeometry* instantiateFromPool(Core::igMemoryPool* pool);
    const Core::igMetaObject* getMeta() const override { return &s_meta; }
    igAttrList& getAttributes() { return m_attributes; }
    const igAttrList& getAttributes() const { return m_attributes; }

  private:
    igAttrList m_attributes;
};

// Gives every geometry node below the root (the root included) that has none yet the
// drawables of its geometry attributes: one vertex array of each attribute's triangles
// (indexed or not, at most 21) and one triangle drawable per triangle, as far as the
// node's attribute room goes. Answers the drawables made.
int MakeGeometryDrawables(igNode* root, Core::igMemoryPool* pool);


} // namespace Gap::Sg

namespace Gap::Core
{
class igRawRefList : public igObject
{
  public:
    static constexpr int kCapacity = 32;
    static igMetaObject s_meta;
    static igRawRefList* instantiateFromPool(igMemoryPool* pool);
    // False for null or a full list (nothing kept).
    bool append(void* item);
    // Takes the first entry of the pointer out; false when it is not there.
    bool remove(const void* item);
    // The first index of the pointer, or -1.
    int find(const void* item) const;
    void* get(int index) const { return index >= 0 && index < m_count ? m_items[index] : nullptr; }
    int getCount() const { return m_count; }
    void clear() { m_count = 0; }

  private:
    void* m_items[kCapacity] = {};
    int m_count = 0;
};
} // namespace Gap::Core
