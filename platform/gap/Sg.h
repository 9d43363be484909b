// The engine layer's scene graph: the traversal types (the base traversal, the common
// traversal through which node types register their callbacks, the frustum-culling
// traversal); the node types (groups, transforms, the bone-select nodes that carry what
// hangs on a bone, skinned-actor nodes with their appearance: skin and segment overrides);
// and the named marker nodes of scene files. They are reflected types, created in a
// memory pool through their meta objects.
#pragma once
#include <memory>

#include "gap/Core.h"
#include "gap/Math.h"
#include "gap/Meta.h"

namespace Gap::Sg
{
class igTraversal : public Core::igObject
{
  public:
    static Core::igMetaObject s_meta;
};

class igCommonTraversal : public igTraversal
{
  public:
    static Core::igMetaObject s_meta;
    static igCommonTraversal* instantiateFromPool(Core::igMemoryPool* pool);
};

class igFrustCullTraversal : public igTraversal
{
  public:
    static Core::igMetaObject s_meta;
    static igFrustCullTraversal* instantiateFromPool(Core::igMemoryPool* pool);
};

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

// A node of the graph. A node hangs under at most one group, which holds a reference to
// it while it is there.
class igNode : public Core::igNamedObject
{
  public:
    static Core::igMetaObject s_meta;
    virtual const Core::igMetaObject* getMeta() const { return &s_meta; }
    bool isOfType(const Core::igMetaObject* meta) const { return getMeta()->isOfType(meta); }
    igGroup* getParent() const { return m_parent; }
    igNode* getNextSibling() const { return m_next; }

  private:
    friend class igGroup;
    igGroup* m_parent = nullptr;
    igNode* m_prev = nullptr;
    igNode* m_next = nullptr;
};

// A node with children in order.
class igGroup : public igNode
{
  public:
    static Core::igMetaObject s_meta;
    static igGroup* instantiateFromPool(Core::igMemoryPool* pool);
    const Core::igMetaObject* getMeta() const override { return &s_meta; }

    // Appends the child as the last one and takes a reference to it. False for null, for
    // a node that already has a parent, and for this group or one above it (a cycle).
    bool appendChild(igNode* child);
    // Takes the child out and drops the group's reference; false when it is not a child.
    bool removeChild(igNode* child);
    void removeAllChildren();
    int getChildCount() const { return m_count; }
    igNode* getFirstChild() const { return m_first; }
    // Null outside 0 .. count - 1.
    igNode* getChild(int index) const;

  protected:
    ~igGroup() override;

  private:
    igNode* m_first = nullptr;
    igNode* m_last = nullptr;
    int m_count = 0;
};

// A group that places its children by a matrix.
class igTransform : public igGroup
{
  public:
    static Core::igMetaObject s_meta;
    static igTransform* instantiateFromPool(Core::igMemoryPool* pool);
    const Core::igMetaObject* getMeta() const override { return &s_meta; }
    void setMatrix(const Math::igMatrix44f& matrix) { m_matrix = matrix; }
    const Math::igMatrix44f& getMatrix() const { return m_matrix; }

  private:
    Math::igMatrix44f m_matrix = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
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

// The skin an actor is drawn with, known by its name.
class igSkin : public Core::igNamedObject
{
  public:
    static Core::igMetaObject s_meta;
    static igSkin* instantiateFromPool(Core::igMemoryPool* pool);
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

    // False for null, a graph already attached, or a full list.
    bool addAttachedGraph(igNode* graph);
    bool removeAttachedGraph(igNode* graph);
    int getAttachedGraphCount() const { return m_graphCount; }
    igNode* getAttachedGraph(int index) const;

  protected:
    ~igAppearance() override;

  private:
    struct Override
    {
        char m_name[kMaxSegmentName + 1];
        igNode* m_graph;
    };
    int findOverride(const char* lowered) const;

    igSmartPointer<igSkin> m_skin;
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

  private:
    igSmartPointer<igAppearance> m_appearance;
};
} // namespace Gap::Sg
