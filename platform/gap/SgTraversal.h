// The common traversal of the scene graph: a walk from a root in which every node class
// runs the function its traversal function list gives it (node types install their own;
// traversal classes keep lists of their own), with the attribute stack whose pushes and
// pops are recorded, in draw order, into the traversal's collected list; and the time,
// camera matrix, model-view matrix and render-flags word that traversal functions read.
#pragma once
#include <cstdint>

#include "gap/Sg.h"
#include "gap/StateAttrs.h"

namespace Gap::Sg
{
class igCommonTraversal;

// What a traversal function answers: go on with the next sibling, stop the siblings, or
// abort the whole traversal.
enum ETraversalResult
{
    kTraverseContinue = 0,
    kTraverseStopSiblings = 1,
    kTraverseAbort = 2
};

using igTraversalFunction = int (*)(igCommonTraversal* traversal, igNode* node);

// The traversal function of each node class. A class without a function of its own runs
// the one the list chooses for it: by default that of its nearest base class that has
// one, and none (the node is passed over) when no base has one.
class igTraversalFunctionList : public Core::igObject
{
  public:
    static constexpr int kCapacity = 48;
    static Core::igMetaObject s_meta;
    static igTraversalFunctionList* instantiateFromPool(Core::igMemoryPool* pool);

    // Installs the class's own function (null takes it out). False for a null class, and
    // when the list is full and the class has no entry yet.
    bool setFunction(const Core::igMetaObject* meta, igTraversalFunction function);
    // The class's own function, or null.
    igTraversalFunction getInstalled(const Core::igMetaObject* meta) const;
    // The function that runs for a node of the class.
    igTraversalFunction getFunction(const Core::igMetaObject* meta) const;
    // Takes the other list's entries in place of its own.
    void copyFrom(const igTraversalFunctionList& other);
    int getCount() const { return m_count; }

  protected:
    // The choice for a class without a function of its own.
    virtual igTraversalFunction chooseFunction(const Core::igMetaObject* meta) const;

  private:
    struct SEntry
    {
        const Core::igMetaObject* m_meta;
        igTraversalFunction m_function;
    };
    SEntry m_entries[kCapacity] = {};
    int m_count = 0;
};

// The attributes in force during a traversal, last pushed on top. The current attribute
// of a class is the topmost one of that class or a class derived from it.
class igAttrStack
{
  public:
    static constexpr int kCapacity = 256;
    // False for null or a full stack (nothing pushed).
    bool push(igAttr* attr);
    // The attribute taken off the top, or null when the stack is empty.
    igAttr* pop();
    igAttr* getCurrent(const Core::igMetaObject* meta) const;
    // The topmost attribute of exactly the class, or null.
    igAttr* getTopOfClass(const Core::igMetaObject* meta) const;
    int getDepth() const { return m_depth; }
    void clear()
    {
        m_depth = 0;
        m_lightDepth = 0;
    }

    // Light states add up rather than replace one another: every pushed one lights what
    // is drawn until it is popped. False for null or a full light stack (nothing pushed).
    static constexpr int kLightCapacity = 128;
    bool pushLightState(igLightStateAttr* light);
    // The light state taken off the top, or null when none is pushed.
    igLightStateAttr* popLightState();
    int getLightStateCount() const { return m_lightDepth; }
    igLightStateAttr* getLightState(int index) const
    {
        return index >= 0 && index < m_lightDepth ? m_lights[index] : nullptr;
    }

  private:
    igAttr* m_items[kCapacity] = {};
    int m_depth = 0;
    igLightStateAttr* m_lights[kLightCapacity] = {};
    int m_lightDepth = 0;
};

class igCommonTraversal : public igTraversal
{
  public:
    // Nodes deeper than this below the root are not visited.
    static constexpr int kMaxDepth = 128;
    static Core::igMetaObject s_meta;
    static igCommonTraversal* instantiateFromPool(Core::igMemoryPool* pool);
    // The list every common traversal starts with and that node types install their
    // functions in: groups visit their children (a switch only those switched on),
    // transforms place their children by their matrix, attribute sets push their
    // attributes around their children.
    static igTraversalFunctionList* getDefaultFunctionList();

    igCommonTraversal();
    virtual const Core::igMetaObject* getMeta() const { return &s_meta; }
    bool isOfType(const Core::igMetaObject* meta) const { return getMeta()->isOfType(meta); }

    // Walks from the root (nothing without one) with empty stacks and the model-view matrix
    // set to the view matrix; answers the root's result.
    int traverse(igNode* root);
    // Runs the current list's function for the node's class.
    int visitNode(igNode* node);
    // Visits the group's children in order (a switch only those switched on); a child's
    // result 1 stops the loop, 2 aborts, which the call then answers.
    int traverseChildren(igGroup* group);
    // Pushes the set's attributes (a drawable is recorded as drawn), visits its children
    // and pops the attributes in reverse order; answers 2 when the children aborted.
    int pushAttrSet(igAttrSet* set);
    // The two halves of pushAttrSet: the number pushed, and their pops.
    int pushAttrs(igAttrSet* set);
    void popAttrs(int count);

    // Pushes the attribute on the attribute stack and records it in the collected list,
    // so that it holds for what is recorded after it. False (nothing recorded) for null
    // or a full stack.
    bool applyRecord(igAttr* attr);
    // Pops the top of the attribute stack; the attribute of that class now on top, if
    // any, is recorded again, so that its state holds once more.
    void popRecord();
    // Records a drawable in the collected list.
    bool recordDrawable(igAttr* drawable);
    igAttrStack& getAttrStack() { return m_attrStack; }
    const igAttrStack& getAttrStack() const { return m_attrStack; }

    // The model-view matrix of the node being visited (local to view space).
    const Math::igMatrix44f& getModelViewMatrix() const { return m_modelView[m_matrixDepth]; }
    // Starts a new model-view matrix: matrix × the current one; false when too deep.
    bool pushModelViewMatrix(const Math::igMatrix44f& matrix);
    void popModelViewMatrix();
    // The model-view matrix of the node being visited as an attribute (made in the
    // traversal's pool on first use at each depth); null when it cannot be made.
    igModelViewMatrixAttr* getModelViewMatrixAttr();
    // The model matrix (local to world) of the node being visited.
    const Math::igMatrix44f& getModelMatrix() const { return m_model[m_matrixDepth]; }
    // Records the matrix as the model matrix of what is recorded after it (a drawable whose
    // vertices are already in the world records the identity, then getModelMatrix() again).
    // False when the traversal's matrix records of this walk are used up.
    bool recordModelMatrix(const Math::igMatrix44f& matrix);

    void setTime(int64_t nanoseconds) { m_time = nanoseconds; }
    int64_t getTime() const { return m_time; }
    void setViewMatrix(const Math::igMatrix44f& view) { m_view = view; }
    const Math::igMatrix44f& getViewMatrix() const { return m_view; }
    void setCameraMatrix(const Math::igMatrix44f& camera) { m_camera = camera; }
    const Math::igMatrix44f& getCameraMatrix() const { return m_camera; }
    void setRenderFlags(uint32_t flags) { m_renderFlags = flags; }
    uint32_t getRenderFlags() const { return m_renderFlags; }
    void setRenderFlag(uint32_t bit, bool on)
    {
        m_renderFlags = on ? (m_renderFlags | bit) : (m_renderFlags & ~bit);
    }
    void setModeOptions(int32_t mode, int32_t flags, bool alphaFlag);
    int32_t getMode() const { return m_mode; }
    int32_t getModeFlags() const { return m_flags; }
    bool getAlphaFlag() const { return m_alphaFlag; }
    void setTarget(Core::igObject* target) { m_target = target; }
    Core::igObject* getTarget() const { return m_target.get(); }
    void setVisualContext(Display::igVisualContext* context) { m_context = context; }
    Display::igVisualContext* getVisualContext() const { return m_context; }
    // The node a traversal's option names (kept, not visited by the traversal itself).
    void setOptionNode(igNode* node) { m_optionNode = node; }
    igNode* getOptionNode() const { return m_optionNode; }

    // The sorter what the traversal collects goes to (null: its own collected list).
    void setSorter(Core::igObject* sorter) { m_sorter = sorter; }
    Core::igObject* getSorter() const { return m_sorter.get(); }

    // The list the traversal runs with; null goes back to the default list.
    void setFunctionList(igTraversalFunctionList* list);
    igTraversalFunctionList* getFunctionList() const { return m_functions; }
    // Empties the collected list.
    void reset();
    // Made on first use; null when it cannot be made.
    igAttrList* getCollected();
    int getDepth() const { return m_depth; }

  private:
    igTraversalFunctionList* m_functions = nullptr;
    igAttrStack m_attrStack;
    Math::igMatrix44f m_modelView[kMaxDepth + 1];
    igSmartPointer<igModelViewMatrixAttr> m_modelViewAttrs[kMaxDepth + 1];
    // The model matrices, and the records handed out in this walk (each recorded matrix is
    // an attribute of its own, since the collected list is drawn after the walk).
    Math::igMatrix44f m_model[kMaxDepth + 1];
    static constexpr int kMaxMatrixRecords = 2048;
    igSmartPointer<igModelMatrixAttr> m_matrixRecords[kMaxMatrixRecords];
    int m_matrixRecordCount = 0;
    int m_matrixDepth = 0;
    int m_depth = 0;
    Math::igMatrix44f m_view;
    Math::igMatrix44f m_camera;
    int64_t m_time = 0;
    uint32_t m_renderFlags = 0;
    int32_t m_mode = 0, m_flags = 0;
    bool m_alphaFlag = false;
    igSmartPointer<Core::igObject> m_target;
    Display::igVisualContext* m_context = nullptr;
    igNode* m_optionNode = nullptr;
    igSmartPointer<igAttrList> m_collected;
    igSmartPointer<Core::igObject> m_sorter;
};

// The frustum-culling traversal: a common traversal with the projection it culls with (a
// perspective from five values, or an orthographic box), its option word and option node.
// It collects what it visits in draw order like any common traversal.
class igFrustCullTraversal : public igCommonTraversal
{
  public:
    static Core::igMetaObject s_meta;
    static igFrustCullTraversal* instantiateFromPool(Core::igMemoryPool* pool);
    const Core::igMetaObject* getMeta() const override { return &s_meta; }

    // fov (degrees, already scaled by the caller), a sign of the depth axis, the aspect,
    // near and far; the values are kept as given.
    void setPerspective(float fov, float sign, float aspect, float nearZ, float farZ);
    const float* getPerspectiveValues() const { return m_perspective; }
    void setOrthographic(float width, float height, float nearZ, float farZ);
    const Math::igMatrix44f& getProjection() const { return m_projection; }
    void setOptionBit(uint32_t bit, bool on) { m_options = on ? (m_options | bit) : (m_options & ~bit); }
    uint32_t getOptions() const { return m_options; }

  private:
    float m_perspective[5] = {60.0f, -1.0f, 1.0f, 1.0f, 4096.0f};
    Math::igMatrix44f m_projection = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    uint32_t m_options = 0;
};
} // namespace Gap::Sg
