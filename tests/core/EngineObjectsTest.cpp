// Engine objects made in game pools: the pool behind the id and its aliases, the one
// reference the caller's pointer takes over, and the default pool for an unknown id.
#include <gtest/gtest.h>

#include "core/Memory.h"

namespace
{
class CProbe : public Gap::Core::igObject
{
  public:
    static int s_destroyed;
    ~CProbe() override { ++s_destroyed; }
};
int CProbe::s_destroyed = 0;

CProbe* CreateProbe(Gap::Core::igMemoryPool* pool)
{
    return Gap::Core::instantiateFromPool<CProbe>(pool);
}
} // namespace

TEST(EngineObjects, MadeInThePoolBehindTheIdWithOneReference)
{
    Gap::igSmartPointer<CProbe> a, b;
    EXPECT_EQ(&CreateInGamePool(a, 4), &a);
    CreateInGamePool(b, 16);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->getPool(), GetMemory().GetEnginePool(4));
    EXPECT_EQ(b->getPool(), a->getPool()); // 16 is the game pool's alias
    EXPECT_EQ(a->getRefCount(), 1);

    const int destroyed = CProbe::s_destroyed;
    a = nullptr;
    EXPECT_EQ(CProbe::s_destroyed, destroyed + 1);

    Gap::igSmartPointer<CProbe> c;
    CreateInGamePool(c, 7, &CreateProbe);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->getPool(), GetMemory().GetEnginePool(7));
    EXPECT_EQ(c->getRefCount(), 1);
}

TEST(EngineObjects, AnUnknownPoolIdFallsBackToTheDefaultPool)
{
    Gap::Core::igMemoryPool* fallback = Gap::Core::igMemoryPoolContext::getCurrent()->getPool(
        Gap::Core::igMemoryPoolContext::kDefaultObjectEntry);
    ASSERT_NE(fallback, nullptr);
    for (uint32_t id : {13u, 1000u})
    {
        Gap::igSmartPointer<CProbe> object, made;
        CreateInGamePool(object, id);
        CreateInGamePool(made, id, &CreateProbe);
        ASSERT_TRUE(object && made);
        EXPECT_EQ(object->getPool(), fallback);
        EXPECT_EQ(made->getPool(), fallback);
        EXPECT_EQ(GetEnginePoolOrDefault(id), fallback);
    }
}
