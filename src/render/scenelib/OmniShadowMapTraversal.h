// The scene library's traversal for omni-light shadow maps: in one walk over the scene it
// finds, for up to eight views (the faces of the lights' shadow maps), which views can see
// each subtree, leaves out what no view sees, and records before what it draws the
// view-flag attribute of the set of views, so that the shadow drawer draws each drawable
// only into the views that see it.
#pragma once
#include <cstdint>

#include "gap/SgTraversal.h"
#include "render/scenelib/ViewFlags.h"

namespace Tolan::SceneLib
{
class igOmniShadowMapTraversal : public Gap::Sg::igCommonTraversal
{
  public:
    static constexpr int kMaxPlanes = 64;
    static constexpr int kMaxViews = 8;
    static constexpr int kStackDepth = 64;
    static constexpr int kFlagAttrCount = 512;
    static Gap::Core::igMetaObject s_meta;

    // A cull state: the planes still to test, the planes not failed, and the views that
    // may still see the subtree (the view mask and the view flag mask move together).
    struct SCullRecord
    {
        uint64_t planeMask;
        uint64_t planePassMask;
        uint32_t viewMask;
        uint32_t viewFlagMask;
    };
    // What a cull answers.
    enum ECull
    {
        kCulled = 0,
        kPartlyInside = 1,
        kWhollyInside = 2
    };

    igOmniShadowMapTraversal();
    ~igOmniShadowMapTraversal() override;
    // Registers the class with its fields (once) and answers its meta object.
    static const Gap::Core::igMetaObject* getClassMeta();
    const Gap::Core::igMetaObject* getMeta() const override { return &s_meta; }
    // The second construction hook: the non-culling list filled from the default list and
    // the 512 view-flag attributes made in the traversal's pool.
    void postConstructHook() override;

    // Depth 0 and an all-zero base record.
    void resetViews();
    // Plane i (a point is inside when a·x + b·y + c·z + d >= 0, in the space of the
    // traversal's model-view matrices); sets bit i of the base record's plane masks.
    // False outside 0 .. 63.
    bool setPlane(int index, const float plane[4]);
    // View j is made of the planes of the mask; sets bit j of the base record's view
    // masks. False outside 0 .. 7. The view table is shared by every traversal of this
    // class.
    bool setView(int index, uint64_t planeMask);
    const SCullRecord& getBaseRecord() const { return m_records[0]; }

    // Culls a node against the record (which it narrows): a sorter group is culled; a node
    // with an axis-aligned box is tested against the planes still in the mask.
    int cullNode(Gap::Sg::igNode* node, SCullRecord& record) const;
    // The plane and view steps for a box in the space of the model-view matrix.
    int cullBox(const float boxMin[3], const float boxMax[3], const Gap::Math::igMatrix44f& modelView,
                SCullRecord& record) const;
    // Only the view step: the views whose planes the record has failed are dropped.
    int cullViews(SCullRecord& record) const;

    // The record the node being visited is tested with (the further record from depth 64
    // on), and the depth below the root.
    const SCullRecord& getCurrentRecord() const;
    uint32_t getCullDepth() const { return m_cullDepth; }
    // Entry i of the view-flag attributes ("_flags" = i), made in the traversal's pool on
    // first use; null outside 0 .. 511 or when they could not be made.
    igViewFlagAttr* getFlagAttr(int index);
    // The list that wholly visible subtrees run with: the default list, attribute sets
    // pushed without culling.
    Gap::Sg::igTraversalFunctionList* getNonCullingList() const { return m_nonCulling.get(); }
    static Gap::Sg::igTraversalFunctionList* getClassFunctionList();

    // The culling functions of the class list (public for the list and the children loop).
    static int CullNodeFunction(Gap::Sg::igCommonTraversal* traversal, Gap::Sg::igNode* node);
    static int CullAttrSetFunction(Gap::Sg::igCommonTraversal* traversal, Gap::Sg::igNode* node);

    // Sets entry i of "_flagAttrs" (a reference held); ignored outside 0 .. 511.
    void setFlagAttr(int index, igViewFlagAttr* attr);
    void setNonCullingList(Gap::Sg::igTraversalFunctionList* list) { m_nonCulling = list; }

  private:
    bool makeFlagAttrs();
    int runCulled(Gap::Sg::igNode* node, bool attrSet);

    SCullRecord m_records[kStackDepth] = {};
    uint32_t m_cullDepth = 0;
    float m_planes[kMaxPlanes][4] = {};
    Gap::igSmartPointer<Gap::Sg::igTraversalFunctionList> m_nonCulling;
    igViewFlagAttr* m_flagAttrs[kFlagAttrCount] = {};
    bool m_flagAttrsMade = false;
};

// A new traversal made in the pool through its meta object (no reference held yet), or
// null.
igOmniShadowMapTraversal* CreateOmniShadowMapTraversal(Gap::Core::igMemoryPool* pool);

// The render view's set-up of a run: the base record reset, planes, views.
void ResetOmniShadowViews(igOmniShadowMapTraversal* traversal);
void SetOmniShadowPlane(igOmniShadowMapTraversal* traversal, int index, const float plane[4]);
void SetOmniShadowView(igOmniShadowMapTraversal* traversal, int index, uint64_t planeMask);
} // namespace Tolan::SceneLib
