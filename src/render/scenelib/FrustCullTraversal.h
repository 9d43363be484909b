// The scene library's six-plane frustum-culling traversal: subtrees whose box lies wholly
// outside an active plane are left out, planes a subtree lies wholly inside of are not
// tested below it, and a subtree inside every plane runs with the default functions.
#pragma once
#include <cstdint>

#include "gap/SgTraversal.h"

namespace Tolan::SceneLib
{
class tolanFrustCullTraversal : public Gap::Sg::igCommonTraversal
{
  public:
    static constexpr int kPlaneCount = 6;
    static constexpr int kStackDepth = 64;
    static Gap::Core::igMetaObject s_meta;
    static const Gap::Core::igMetaObject* getClassMeta();
    const Gap::Core::igMetaObject* getMeta() const override { return &s_meta; }
    // The second construction hook: the class's culling list becomes the traversal's.
    void postConstructHook() override;

    // Plane i (inside where a·x + b·y + c·z + d >= 0) and bit i of the base mask; false
    // outside 0 .. 5.
    bool setPlane(int index, const float plane[4]);
    // Depth 0 (the base mask stays).
    void resetDepth() { m_cullDepth = 0; }
    uint32_t getBaseMask() const { return m_masks[0]; }
    // The mask the node being visited is tested with: from depth 64 on, the deepest kept.
    uint32_t getCurrentMask() const
    {
        return m_masks[m_cullDepth < uint32_t(kStackDepth) ? m_cullDepth : kStackDepth - 1];
    }

    static int CullFunction(Gap::Sg::igCommonTraversal* traversal, Gap::Sg::igNode* node);

  private:
    int runCulled(Gap::Sg::igNode* node);
    float m_planes[kPlaneCount][4] = {};
    uint32_t m_masks[kStackDepth] = {};
    uint32_t m_cullDepth = 0;
};

tolanFrustCullTraversal* CreateFrustCullTraversal(Gap::Core::igMemoryPool* pool);
void SetFrustumPlane(tolanFrustCullTraversal* traversal, int index, const float plane[4]);
} // namespace Tolan::SceneLib
