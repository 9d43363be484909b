// Fake point lights: a lighter group whose subtree's geometry is lit by directional lights
// made from its real point lights (each aimed from the point light at the object, with the
// point light's attenuated strength), taken from a pool of 110 made at construction.
#pragma once
#include <cstdint>

#include "gap/SceneInfo.h"
#include "gap/SgTraversal.h"
#include "gap/StateAttrs.h"

namespace Tolan::SceneLib
{
class igFakePointLightPool : public Gap::Sg::igLightSet
{
  public:
    static constexpr int32_t kLightCount = 110;
    static Gap::Core::igMetaObject s_meta;
    static const Gap::Core::igMetaObject* getClassMeta();
    const Gap::Core::igMetaObject* getMeta() const override { return &s_meta; }
    ~igFakePointLightPool() override;
    // Makes the 110 lights and their enabled light states.
    void constructHook() override;

    Gap::igSmartPointer<Gap::Sg::igLightList> m_lightPool;
    Gap::igSmartPointer<Gap::Sg::igLightStateAttrList> m_lightAttrPool;
    int32_t m_iFreeIdx = 0;
    // The lights handed out since the last reset.
    Gap::igSmartPointer<Gap::Sg::igLightList> m_handedOut;
};

class tolanFakePointLighter : public Gap::Sg::igGroup
{
  public:
    static Gap::Core::igMetaObject s_meta;
    static const Gap::Core::igMetaObject* getClassMeta();
    const Gap::Core::igMetaObject* getMeta() const override { return &s_meta; }

    Gap::igSmartPointer<Gap::Sg::igLightStateSet> m_realPointLights;
    Gap::igSmartPointer<igFakePointLightPool> m_fakePointLightPool;
    Gap::igSmartPointer<Gap::Sg::igLightStateAttrList> m_pushedLightStateAttrs;
};

igFakePointLightPool* CreateFakePointLightPool(Gap::Core::igMemoryPool* pool);
tolanFakePointLighter* CreateFakePointLighter(Gap::Core::igMemoryPool* pool);

// The next free fake light's state, or null once all 110 are handed out.
Gap::Sg::igLightStateAttr* AllocFakePointLight(igFakePointLightPool& pool);
void ResetFakePointLights(igFakePointLightPool& pool);
// Resets every pool that exists (once per drawn frame).
void ResetAllFakePointLightPools();

// The fake light of a real point light for an object centred at centre.
void ComputeFakePointLight(const Gap::Sg::igLight& real, const Gap::Math::igVec3f& centre,
                           Gap::Sg::igLightAttr& fake);
// Pushes a fake light for each enabled real light (while the pool has one); the removal
// pops them in reverse order.
void ApplyFakePointLights(Gap::Sg::igCommonTraversal* traversal, tolanFakePointLighter& lighter);
void RemoveFakePointLights(Gap::Sg::igCommonTraversal* traversal, tolanFakePointLighter& lighter);
// The lighter whose subtree is being drawn, or null.
tolanFakePointLighter* GetActiveFakePointLighter();

int TraverseFakePointLighter(Gap::Sg::igCommonTraversal* traversal, Gap::Sg::igNode* node);
int TraverseFakePointLightPool(Gap::Sg::igCommonTraversal* traversal, Gap::Sg::igNode* node);
int DrawFakeLitGeometry(Gap::Sg::igCommonTraversal* traversal, Gap::Sg::igNode* geometry);
} // namespace Tolan::SceneLib
