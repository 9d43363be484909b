// The engine layer's scene graph: the base traversal type (the common and frustum-culling
// traversals are in gap/SgTraversal.h) and the collected attribute list; the node types
// (groups, transforms, the bone-select nodes that carry what hangs on a bone, skinned-actor
// nodes with their appearance: skin and segment overrides);
// and the named marker nodes of scene files. They are reflected types, created in a
// memory pool through their meta objects.
#pragma once
#include <memory>
#include <vector>

#include "gap/Core.h"
#include "gap/Math.h"
#include "gap/Meta.h"

namespace Gap::Display
{
class igVisualContext;
class igVertexArray;
} // namespace Gap::Display

namespace Gap::Sg
{
class igTraversal : public Core::igObject
{
  public:
    static Core::igMetaObject s_meta;
};

// The common traversal is in gap/SgTraversal.h.

class igAttr;
class igNode;

// What a culling traversal collected, in draw order: attributes (a drawable is an
// attribute too). Fixed room; the count goes on past it.
class igAttrList : public Core::igObject
{
  public:
    static constexpr int kCapacity = 256;
    static igAttrList* instantiateFromPool(Core::igMemoryPool* pool);
    ~igAttrList() override { clear(); }
    // False when the list is full (the attribute is not kept).
    bool append(igAttr* attr);
    void clear();
    int getCount() const { return m_count < kCapacity ? m_count : kCapacity; }
    igAttr* get(int index) const { return index >= 0 && index < getCount() ? m_items[index] : nullptr; }

  private:
    igAttr* m_items[kCapacity] = {};
    int m_count = 0;
};

// The frustum-culling traversal is in gap/SgTraversal.h.

// A named marker node of a model's scene: a transform in model space that game code looks
// up by name (where a user stands, where a hand grabs). Fields: "_mName" (bytes, at most
// 31, no terminator needed) and "_mMatrix" (16 little-endian floats, row-major).
class igMarkerNode : public Core::igObject
{
  public:
    static constexpr uint32_t kMaxName = 31;
    static Core::igMetaObject s_meta;
    char m_name[kMaxName + 1] = {};
    Math::igMatrix44f m_transform = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
};

class igGroup;
} // namespace Gap::Sg

namespace Gap::Math
{
// An axis-aligned box as an engine object (a node's bounding volume, a model's box).
class igAABox : public Core::igObject
{
  public:
    static Core::igMetaObject s_meta;
    static igAABox* instantiateFromPool(Core::igMemoryPool* pool);
    // The box that encloses the eight corners of this box transformed by the matrix.
    void transform(const igMatrix44f& matrix);
    igVec3f _min = {0.0f, 0.0f, 0.0f};
    igVec3f _max = {0.0f, 0.0f, 0.0f};
};
} // namespace Gap::Math

namespace Gap::Sg
{
// A node of the graph. A node can hang under several groups (a scene shared by several
// models): each group holds a reference to it while it is there, and the node lists its
// parents in the order they took it.
class igNode : public Core::igNamedObject
{
  public:
    static constexpr int kMaxParents = 4096;
    static Core::igMetaObject s_meta;
    ~igNode() override;
    virtual const Core::igMetaObject* getMeta() const { return &s_meta; }
    bool isOfType(const Core::igMetaObject* meta) const { return getMeta()->isOfType(meta); }
    // The first parent (null for none), the number of parents and parent index (null
    // outside 0 .. count - 1).
    igGroup* getParent() const { return m_parentCount > 0 ? m_parents[0] : nullptr; }
    int getParentCount() const { return m_parentCount; }
    igGroup* getParent(int index) const
    {
        return index >= 0 && index < m_parentCount ? m_parents[index] : nullptr;
    }
    bool hasParent(const igGroup* group) const;
    // The child after this one in its first parent; null for the last one or no parent.
    // A walk over a group that may share its children goes by the group's index instead.
    igNode* getNextSibling() const;
    // The bounding volume the node culls with; null for none.
    Math::igAABox* getBound() const { return m_bound.get(); }
    void setBound(Math::igAABox* box) { m_bound = box; }

  private:
    friend class igGroup;
    bool addParent(igGroup* group);
    void removeParent(igGroup* group);
    igSmartPointer<Math::igAABox> m_bound;
    // The parents: the first in place, the array grown on a second one.
    igGroup* m_firstParent = nullptr;
    igGroup** m_parents = &m_firstParent;
    int m_parentCount = 0;
    int m_parentRoom = 1;
    // Where this node last was in its first parent's children (a hint for the sibling walk).
    mutable int m_indexHint = 0;
};

// A node with children in order.
class igGroup : public igNode
{
  public:
    static constexpr int kMaxChildren = 65536;
    static Core::igMetaObject s_meta;
    static igGroup* instantiateFromPool(Core::igMemoryPool* pool);
    const Core::igMetaObject* getMeta() const override { return &s_meta; }

    // Appends the child as the last one and takes a reference to it. False for null, for
    // a child of this group already, for this group or one above it (a cycle), and when
    // the group's children or the child's parents are full.
    bool appendChild(igNode* child);
    // Takes the child out and drops the group's reference; false when it is not a child.
    bool removeChild(igNode* child);
    // Takes child index out and hands the group's reference to the caller (null outside
    // 0 .. count - 1).
    igSmartPointer<igNode> removeChildAt(int index);
    void removeAllChildren();
    int getChildCount() const { return m_count; }
    igNode* getFirstChild() const { return m_count > 0 ? m_children[0] : nullptr; }
    // Null outside 0 .. count - 1.
    igNode* getChild(int index) const { return index >= 0 && index < m_count ? m_children[index] : nullptr; }
    // The index of the child, or -1.
    int indexOfChild(const igNode* child) const;
    // The children in order, for a range-for that does not change the group.
    struct ChildRange
    {
        igNode* const* m_begin;
        igNode* const* m_end;
        igNode* const* begin() const { return m_begin; }
        igNode* const* end() const { return m_end; }
    };
    ChildRange getChildren() const { return {m_children, m_children + m_count}; }
    // Sets room aside for this many children (more may still be appended); false when the
    // room cannot be had.
    bool reserveChildren(int count);
    // The children the group holds room for without growing.
    int getReservedChildCount() const { return m_room; }

  protected:
    ~igGroup() override;

  private:
    // Takes index out and gives the caller the group's reference.
    igNode* takeAt(int index);
    bool isAbove(const igNode* node) const;
    // Grows the child array to room entries (at most kMaxChildren).
    bool growTo(int room);
    igNode** m_children = nullptr;
    int m_count = 0;
    int m_room = 0;
};

// What drives a transform's matrix over time (an animation source): the matrix at a time
// in nanoseconds.
class igTransformSource : public Core::igObject
{
  public:
    virtual void getMatrix(Math::igMatrix44f& out, int64_t time) const = 0;
};

// A group that places its children by a matrix, or by its transform input when it has one.
class igTransform : public igGroup
{
  public:
    static Core::igMetaObject s_meta;
    static igTransform* instantiateFromPool(Core::igMemoryPool* pool);
    const Core::igMetaObject* getMeta() const override { return &s_meta; }
    void setMatrix(const Math::igMatrix44f& matrix) { m_matrix = matrix; }
    const Math::igMatrix44f& getMatrix() const { return m_matrix; }
    // The transform input ("_transformInput"), held by reference; null for none.
    void setTransformInput(igTransformSource* input) { m_input = input; }
    igTransformSource* getTransformInput() const { return m_input.get(); }

  private:
    Math::igMatrix44f m_matrix = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    igSmartPointer<igTransformSource> m_input;
};

// A transform whose subtree runs on its own clock: the time below it is the time above
// scaled ("_scaleFloat", 1 by default) and offset ("_biasLong", nanoseconds).
class igTimeTransform1_5 : public igTransform
{
  public:
    static Core::igMetaObject s_meta;
    static igTimeTransform1_5* instantiateFromPool(Core::igMemoryPool* pool);
    const Core::igMetaObject* getMeta() const override { return &s_meta; }
    void setScaleFloat(float scale) { m_scale = scale; }
    float getScaleFloat() const { return m_scale; }
    void setBiasLong(int64_t bias) { m_bias = bias; }
    int64_t getBiasLong() const { return m_bias; }
    // The animation calls on the subtree's clock, which the null backend records under the
    // node's name: a play runs it at the rate from the bias at clock 0; a hold stops it at
    // the time (a phase set; a time at either end of the range is a stop).
    void play(float rate, int64_t bias);
    void hold(int64_t time);

  private:
    float m_scale = 1.0f;
    int64_t m_bias = 0;
};

// A group whose children are drawn with the matrix of one bone of the skeleton it is
// attached to (the models hanging on that bone).
class igModelViewMatrixBoneSelect : public igGroup
{
  public:
    static Core::igMetaObject s_meta;
    static igModelViewMatrixBoneSelect* instantiateFromPool(Core::igMemoryPool* pool);
    const Core::igMetaObject* getMeta() const override { return &s_meta; }
    void setBoneIndex(int32_t index) { m_boneIndex = index; }
    int32_t getBoneIndex() const { return m_boneIndex; }

  private:
    int32_t m_boneIndex = -1;
};

// The skin an actor is drawn with, known by its name, and the graph of its body (held;
// none for a skin that draws nothing): geometry below bone-select nodes, each drawn with
// its bone's turn about the place the transforms above it give.
class igSkin : public Core::igNamedObject
{
  public:
    static Core::igMetaObject s_meta;
    static igSkin* instantiateFromPool(Core::igMemoryPool* pool);
    void setSkinnedGraph(igNode* graph) { m_graph = graph; }
    igNode* getSkinnedGraph() const { return m_graph.get(); }

  private:
    igSmartPointer<igNode> m_graph;
};

// How a skinned actor looks: its skin, the segment overrides (a segment of the skin drawn
// as another graph; an empty group hides it) and the attached graphs (the bone-select
// nodes). Override names are kept lower-cased and sorted; lists have fixed room.
class igAppearance : public Core::igObject
{
  public:
    static constexpr int kMaxSegmentOverrides = 32;
    static constexpr int kMaxSegmentName = 127;
    static constexpr int kMaxAttachedGraphs = 29;
    static Core::igMetaObject s_meta;
    static igAppearance* instantiateFromPool(Core::igMemoryPool* pool);

    void setSkin(igSkin* skin) { m_skin = skin; }
    igSkin* getSkin() const { return m_skin.get(); }

    // Replaces any override of the name. False (nothing changed) for an empty or null
    // name or graph, a name longer than kMaxSegmentName, or a full list.
    bool addSegmentOverride(const char* name, igNode* graph);
    // False when the name has no override.
    bool removeSegmentOverride(const char* name);
    igNode* findSegmentOverride(const char* name) const;
    int getSegmentOverrideCount() const { return m_overrideCount; }
    // Null outside 0 .. count - 1.
    const char* getSegmentOverrideName(int index) const;

    // Skins of other actor files drawn with this one (held); false for null or a full list.
    static constexpr int kMaxAttachedSkins = 8;
    bool addAttachedSkin(igSkin* skin)
    {
        if (!skin || m_attachedSkinCount >= kMaxAttachedSkins) return false;
        m_attachedSkins[m_attachedSkinCount++] = skin;
        return true;
    }
    bool removeAttachedSkin(int index)
    {
        if (index < 0 || index >= m_attachedSkinCount) return false;
        for (int i = index + 1; i < m_attachedSkinCount; ++i)
            m_attachedSkins[i - 1] = m_attachedSkins[i];
        m_attachedSkins[--m_attachedSkinCount] = nullptr;
        return true;
    }
    int getAttachedSkinCount() const { return m_attachedSkinCount; }
    igSkin* getAttachedSkin(int index) const
    {
        return index >= 0 && index < m_attachedSkinCount ? m_attachedSkins[index].get() : nullptr;
    }

    // False for null, a graph already attached, or a full list.
    bool addAttachedGraph(igNode* graph);
    bool removeAttachedGraph(igNode* graph);
    int getAttachedGraphCount() const { return m_graphCount; }
    igNode* getAttachedGraph(int index) const;

  protected:
    ~igAppearance() override;

  private:
    // The null backend's record of a segment override made (graph) or taken away (null).
    void recordSegment(const char* name, const igNode* graph) const;
    struct Override
    {
        char m_name[kMaxSegmentName + 1];
        igNode* m_graph;
    };
    int findOverride(const char* lowered) const;

    igSmartPointer<igSkin> m_skin;
    igSmartPointer<igSkin> m_attachedSkins[kMaxAttachedSkins];
    int m_attachedSkinCount = 0;
    int m_overrideCount = 0;
    int m_graphCount = 0;
    igNode* m_graphs[kMaxAttachedGraphs] = {};
    // The override list (4 KB) is made by the first override, left uninitialised (only
    // entries below the count are read): most appearances never take one, and a list held
    // inline spreads the appearances made one after another over a fresh page each.
    std::unique_ptr<Override[]> m_overrides;
};

// A skinned, animated actor: drawn through its appearance.
class igActor : public igGroup
{
  public:
    static Core::igMetaObject s_meta;
    static igActor* instantiateFromPool(Core::igMemoryPool* pool);
    const Core::igMetaObject* getMeta() const override { return &s_meta; }
    void setAppearance(igAppearance* appearance) { m_appearance = appearance; }
    igAppearance* getAppearance() const { return m_appearance.get(); }
    // The animation system whose bone matrices pose the skin (an igAnimationCombiner,
    // held; null for none).
    void setAnimationSystem(Core::igObject* combiner) { m_animation = combiner; }
    Core::igObject* getAnimationSystem() const { return m_animation.get(); }

  private:
    igSmartPointer<igAppearance> m_appearance;
    igSmartPointer<Core::igObject> m_animation;
};

// ---------------------------------------------------------------------------------
// Attributes, attribute sets, cameras and graph paths

// Drawing state carried by a node; applying it sets that state on a visual context.
class igAttr : public Core::igObject
{
  public:
    static Core::igMetaObject s_meta;
    virtual const Core::igMetaObject* getMeta() const { return &s_meta; }
    bool isOfType(const Core::igMetaObject* meta) const { return getMeta()->isOfType(meta); }
    virtual void apply(Display::igVisualContext* context) const;
    // Whether applying the other attribute (of the same class) sets the same state; an
    // attribute without a comparison of its own equals only itself.
    virtual bool isEqual(const igAttr& other) const { return this == &other; }
};

// A shader program bound by name ("downsample.vs").
class igShaderBindAttr : public igAttr
{
  public:
    static constexpr int kMaxProgram = 39;
    static Core::igMetaObject s_meta;
    const Core::igMetaObject* getMeta() const override { return &s_meta; }
    // False for an empty or too long name (nothing changes).
    bool setProgram(const char* name);
    void clearProgram() { m_program[0] = 0; }
    const char* getProgram() const { return m_program; }

  private:
    char m_program[kMaxProgram + 1] = {};
};

class igVertexShaderBindAttr : public igShaderBindAttr
{
  public:
    static Core::igMetaObject s_meta;
    static igVertexShaderBindAttr* instantiateFromPool(Core::igMemoryPool* pool);
    const Core::igMetaObject* getMeta() const override { return &s_meta; }
    void apply(Display::igVisualContext* context) const override;
};

class igPixelShaderBindAttr : public igShaderBindAttr
{
  public:
    static Core::igMetaObject s_meta;
    static igPixelShaderBindAttr* instantiateFromPool(Core::igMemoryPool* pool);
    const Core::igMetaObject* getMeta() const override { return &s_meta; }
    void apply(Display::igVisualContext* context) const override;
};

// Drawing state switches: lighting on or off, texturing of one unit on or off.
class igLightingStateAttr : public igAttr
{
  public:
    static Core::igMetaObject s_meta;
    static igLightingStateAttr* instantiateFromPool(Core::igMemoryPool* pool);
    const Core::igMetaObject* getMeta() const override { return &s_meta; }
    void setEnabled(bool on) { m_enabled = on; }
    bool getEnabled() const { return m_enabled; }
    bool isEqual(const igAttr& other) const override
    {
        return m_enabled == static_cast<const igLightingStateAttr&>(other).m_enabled;
    }

  private:
    bool m_enabled = false;
};

class igTextureStateAttr : public igAttr
{
  public:
    static Core::igMetaObject s_meta;
    static igTextureStateAttr* instantiateFromPool(Core::igMemoryPool* pool);
    const Core::igMetaObject* getMeta() const override { return &s_meta; }
    void setUnit(int32_t unit) { m_unit = unit; }
    void setEnabled(bool on) { m_enabled = on; }
    bool getEnabled() const { return m_enabled; }
    int32_t getUnit() const { return m_unit; }
    void apply(Display::igVisualContext* context) const override;
    bool isEqual(const igAttr& other) const override
    {
        const auto& o = static_cast<const igTextureStateAttr&>(other);
        return m_unit == o.m_unit && m_enabled == o.m_enabled;
    }

  private:
    int32_t m_unit = 0;
    bool m_enabled = false;
};

// A switch attribute: turns one on/off state of the context (alpha test, blending) on
// or off when applied.
class igSwitchStateAttr : public igAttr
{
  public:
    static Core::igMetaObject s_meta;
    const Core::igMetaObject* getMeta() const override { return &s_meta; }
    void setEnabled(bool on) { m_enabled = on; }
    bool getEnabled() const { return m_enabled; }
    bool isEqual(const igAttr& other) const override
    {
        return m_enabled == static_cast<const igSwitchStateAttr&>(other).m_enabled;
    }

  private:
    bool m_enabled = false;
};

class igAlphaStateAttr : public igSwitchStateAttr
{
  public:
    static Core::igMetaObject s_meta;
    static igAlphaStateAttr* instantiateFromPool(Core::igMemoryPool* pool);
    const Core::igMetaObject* getMeta() const override { return &s_meta; }
    void apply(Display::igVisualContext* context) const override;
};

class igBlendStateAttr : public igSwitchStateAttr
{
  public:
    static Core::igMetaObject s_meta;
    static igBlendStateAttr* instantiateFromPool(Core::igMemoryPool* pool);
    const Core::igMetaObject* getMeta() const override { return &s_meta; }
    void apply(Display::igVisualContext* context) const override;
};

// Whether the global colour is used (a material flag of lit drawing).
class igGlobalColorStateAttr : public igSwitchStateAttr
{
  public:
    static Core::igMetaObject s_meta;
    static igGlobalColorStateAttr* instantiateFromPool(Core::igMemoryPool* pool);
    const Core::igMetaObject* getMeta() const override { return &s_meta; }
};

// Whether vertices are blended by bones (lit drawing then gives the fringe light).
class igVertexBlendStateAttr : public igSwitchStateAttr
{
  public:
    static Core::igMetaObject s_meta;
    static igVertexBlendStateAttr* instantiateFromPool(Core::igMemoryPool* pool);
    const Core::igMetaObject* getMeta() const override { return &s_meta; }
};

// The blend factors of source and destination (IG_GFX_BLENDING_FUNCTION values).
class igBlendFunctionAttr : public igAttr
{
  public:
    static Core::igMetaObject s_meta;
    static igBlendFunctionAttr* instantiateFromPool(Core::igMemoryPool* pool);
    const Core::igMetaObject* getMeta() const override { return &s_meta; }
    void setFunctions(int32_t source, int32_t dest)
    {
        m_source = source;
        m_dest = dest;
    }
    int32_t getSource() const { return m_source; }
    int32_t getDest() const { return m_dest; }
    void apply(Display::igVisualContext* context) const override;
    bool isEqual(const igAttr& other) const override
    {
        const auto& o = static_cast<const igBlendFunctionAttr&>(other);
        return m_source == o.m_source && m_dest == o.m_dest;
    }

  private:
    int32_t m_source = 1, m_dest = 0;
};

// The material mode of lit drawing: 1, 2 or 3 select material flags A, B or both.
class igMaterialModeAttr : public igAttr
{
  public:
    static Core::igMetaObject s_meta;
    static igMaterialModeAttr* instantiateFromPool(Core::igMemoryPool* pool);
    const Core::igMetaObject* getMeta() const override { return &s_meta; }
    void setMode(int32_t mode) { m_mode = mode; }
    int32_t getMode() const { return m_mode; }

  private:
    int32_t m_mode = 0;
};

// The alpha test's comparison and reference value.
class igAlphaFunctionAttr : public igAttr
{
  public:
    static constexpr int32_t kGreaterOrEqual = 6;
    static Core::igMetaObject s_meta;
    static igAlphaFunctionAttr* instantiateFromPool(Core::igMemoryPool* pool);
    const Core::igMetaObject* getMeta() const override { return &s_meta; }
    void setRefValue(float value) { m_ref = value; }
    void setFunction(int32_t function) { m_function = function; }
    float getRefValue() const { return m_ref; }
    int32_t getFunction() const { return m_function; }

  private:
    float m_ref = 0.0f;
    int32_t m_function = 7;
};

// Surface colours (red, green, blue, alpha each) and the specular exponent.
class igMaterialAttr : public igAttr
{
  public:
    static Core::igMetaObject s_meta;
    static igMaterialAttr* instantiateFromPool(Core::igMemoryPool* pool);
    const Core::igMetaObject* getMeta() const override { return &s_meta; }
    void setDiffuse(const float (&c)[4]) { Copy(m_diffuse, c); }
    void setAmbient(const float (&c)[4]) { Copy(m_ambient, c); }
    void setEmission(const float (&c)[4]) { Copy(m_emission, c); }
    void setSpecular(const float (&c)[4]) { Copy(m_specular, c); }
    void setShininess(float value) { m_shininess = value; }
    const float* getDiffuse() const { return m_diffuse; }
    const float* getAmbient() const { return m_ambient; }
    const float* getEmission() const { return m_emission; }
    const float* getSpecular() const { return m_specular; }
    float getShininess() const { return m_shininess; }

  private:
    static void Copy(float (&to)[4], const float (&from)[4])
    {
        for (int i = 0; i < 4; ++i)
            to[i] = from[i];
    }
    float m_diffuse[4] = {1, 1, 1, 1};
    float m_ambient[4] = {1, 1, 1, 1};
    float m_emission[4] = {0, 0, 0, 1};
    float m_specular[4] = {0, 0, 0, 1};
    float m_shininess = 0.0f;
};

// How a texture combines with the incoming colour (1: modulate).
class igTextureFunctionAttr : public igAttr
{
  public:
    static constexpr int32_t kModulate = 1;
    static Core::igMetaObject s_meta;
    static igTextureFunctionAttr* instantiateFromPool(Core::igMemoryPool* pool);
    const Core::igMetaObject* getMeta() const override { return &s_meta; }
    void setFunction(int32_t function) { m_function = function; }
    int32_t getFunction() const { return m_function; }

  private:
    int32_t m_function = 0;
};

class igAttrList;
// A list of attributes drawn as one (drawn by the list drawer, in place).
class igDisplayListAttr : public igAttr
{
  public:
    static Core::igMetaObject s_meta;
    static igDisplayListAttr* instantiateFromPool(Core::igMemoryPool* pool);
    const Core::igMetaObject* getMeta() const override { return &s_meta; }
    void setList(igAttrList* list);
    igAttrList* getList() const;

  private:
    igSmartPointer<Core::igObject> m_list;
};

// A texture bound to a unit when applied.
class igTextureBindAttr : public igAttr
{
  public:
    static Core::igMetaObject s_meta;
    static igTextureBindAttr* instantiateFromPool(Core::igMemoryPool* pool);
    const Core::igMetaObject* getMeta() const override { return &s_meta; }
    void setTexture(int32_t unit, int32_t texture)
    {
        m_unit = unit;
        m_texture = texture;
    }
    int32_t getUnit() const { return m_unit; }
    int32_t getTexture() const { return m_texture; }
    void apply(Display::igVisualContext* context) const override;
    // The texture attribute a scene file binds (an igTextureAttr, gap/Texture.h), or null.
    void setTextureAttr(Core::igObject* texture) { m_textureAttr = texture; }
    Core::igObject* getTextureAttrObject() const { return m_textureAttr.get(); }

  private:
    int32_t m_unit = 0, m_texture = -1;
    igSmartPointer<Core::igObject> m_textureAttr;
};

// Something drawn: a primitive over a range of a vertex array.
class igDrawableAttr : public igAttr
{
  public:
    static Core::igMetaObject s_meta;
    static igDrawableAttr* instantiateFromPool(Core::igMemoryPool* pool);
    const Core::igMetaObject* getMeta() const override { return &s_meta; }
    void setGeometry(Display::igVertexArray* array, int32_t primitive, int32_t first, int32_t count);
    // Draws the range (nothing without a vertex array).
    void draw(Display::igVisualContext* context) const;

  private:
    igSmartPointer<Display::igVertexArray> m_array;
    int32_t m_primitive = 0, m_first = 0, m_count = 0;
};

// A group that carries attributes, under which its children are drawn; it has a name.
// Scene-file fields: "_name" (bytes) and "_attr0" .. "_attr3" (attributes, 0 for none).
class igAttrSet : public igGroup
{
  public:
    static constexpr int kMaxAttrs = 16;
    static Core::igMetaObject s_meta;
    static igAttrSet* instantiateFromPool(Core::igMemoryPool* pool);
    const Core::igMetaObject* getMeta() const override { return &s_meta; }
    // False for null or a full list.
    bool appendAttr(igAttr* attr);
    bool removeAttr(igAttr* attr);
    // Empties the list; every attribute in it loses the set's reference.
    void removeAllAttrs();
    int getAttrCount() const { return m_attrCount; }
    igAttr* getAttr(int index) const { return index >= 0 && index < m_attrCount ? m_attrs[index] : nullptr; }

  protected:
    ~igAttrSet() override;

  private:
    igAttr* m_attrs[kMaxAttrs] = {};
    int m_attrCount = 0;
};

// The image of a shader scene file (for tools and tests): an attribute set named setName
// (unnamed for null or "") at the root of the scene, holding a vertex shader bind attribute
// for each program ending in ".vs" and a pixel one for every other, in order; at most the
// four the file's set carries are written.
std::vector<uint8_t> buildShaderSceneFile(const char* setName, const char* const* programs, int count);

// A group whose children are drawn only while they are switched on (all are at first);
// children beyond the first 32 are always on.
class igSwitch : public igGroup
{
  public:
    static Core::igMetaObject s_meta;
    static igSwitch* instantiateFromPool(Core::igMemoryPool* pool);
    const Core::igMetaObject* getMeta() const override { return &s_meta; }
    void setChildOn(int index, bool on)
    {
        if (index >= 0 && index < 32) m_off = on ? (m_off & ~(1u << index)) : (m_off | (1u << index));
    }
    bool isChildOn(int index) const { return index < 0 || index >= 32 || !(m_off >> index & 1u); }

  private:
    uint32_t m_off = 0;
};

// A level-of-detail group: child i is drawn while the view distance lies in range i
// (ranges ascending); the child last chosen is remembered until the group is reset.
class igLod : public igGroup
{
  public:
    static constexpr int kMaxRanges = 8;
    static Core::igMetaObject s_meta;
    static igLod* instantiateFromPool(Core::igMemoryPool* pool);
    const Core::igMetaObject* getMeta() const override { return &s_meta; }
    // The far end of range index; false outside 0 .. kMaxRanges - 1.
    bool setRange(int index, float farDistance);
    float getRange(int index) const { return index >= 0 && index < m_rangeCount ? m_ranges[index] : 0.0f; }
    int getRangeCount() const { return m_rangeCount; }
    // The child for a view distance: the first range that reaches it, -1 beyond the last.
    int select(float distance);
    int getCurrent() const { return m_current; }
    void reset() { m_current = -1; }

  private:
    float m_ranges[kMaxRanges] = {};
    int m_rangeCount = 0;
    int m_current = -1;
};

// Resets every level-of-detail group below the node (the node included).
void ResetLodNodes(igNode* root);

// A camera: field of view in degrees, near and far distances; activated while it is the
// view a playfield draws from.
class igCamera : public igNode
{
  public:
    static Core::igMetaObject s_meta;
    static igCamera* instantiateFromPool(Core::igMemoryPool* pool);
    const Core::igMetaObject* getMeta() const override { return &s_meta; }
    void setFieldOfView(float degrees) { m_fov = degrees; }
    float getFieldOfView() const { return m_fov; }
    void setNearPlane(float z) { m_near = z; }
    void setFarPlane(float z) { m_far = z; }
    float getNearPlane() const { return m_near; }
    float getFarPlane() const { return m_far; }
    void activate() { m_active = true; }
    void deactivate() { m_active = false; }
    bool isActive() const { return m_active; }

  private:
    float m_fov = 60.0f;
    float m_near = 1.0f;
    float m_far = 4096.0f;
    bool m_active = false;
};

// A path of nodes from a root down to one node (references held).
class igGraphPath : public Core::igObject
{
  public:
    static constexpr int kMaxDepth = 16;
    static igGraphPath* instantiateFromPool(Core::igMemoryPool* pool);
    ~igGraphPath() override;
    // False for null or a full path.
    bool append(igNode* node);
    int getCount() const { return m_count; }
    igNode* getNode(int index) const { return index >= 0 && index < m_count ? m_nodes[index] : nullptr; }
    igNode* getTail() const { return m_count ? m_nodes[m_count - 1] : nullptr; }
    // The product of the transforms on the path, nearest the tail first (row vectors):
    // the tail's placement in the root's space. The null layer's transforms do not animate,
    // so the time does not change it.
    void getWorldMatrix(Math::igMatrix44f& out, int64_t time) const;

  private:
    igNode* m_nodes[kMaxDepth] = {};
    int m_count = 0;
};

// A fixed list of graph paths.
class igGraphPathList : public Core::igObject
{
  public:
    static constexpr int kCapacity = 8;
    static igGraphPathList* instantiateFromPool(Core::igMemoryPool* pool);
    bool append(igGraphPath* path);
    int getCount() const { return m_count; }
    igGraphPath* get(int index) const
    {
        return index >= 0 && index < m_count ? m_paths[index].get() : nullptr;
    }
    void clear();
    // Takes the first entry that is the path out, the later ones moving up; false when
    // the path is not in the list.
    bool remove(const igGraphPath* path)
    {
        for (int i = 0; path && i < m_count; ++i)
        {
            if (m_paths[i].get() != path) continue;
            for (int k = i + 1; k < m_count; ++k)
                m_paths[k - 1] = m_paths[k];
            m_paths[--m_count] = nullptr;
            return true;
        }
        return false;
    }
    // Keeps the first count paths (nothing for a count at or above the count held).
    void truncate(int count);

  private:
    igSmartPointer<igGraphPath> m_paths[kCapacity];
    int m_count = 0;
};
} // namespace Gap::Sg
