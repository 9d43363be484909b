// Game pools by id: aliases, budgets, zeroed blocks, refusals and the load context.
#include "core/Memory.h"

#include <gtest/gtest.h>

// Checks the game pools through allocation calls that take a pool id and through the queries of
// the shared CMemory object. Several ids are aliases: a block asked of 16 is counted, budgeted and
// freed in pool 4. The object outlives a single test, so usage and context depth are measured
// against values read at the start, and blocks go back to the pool they came from.
TEST(Memory, AliasesReachTheirPoolsAndBudgets)
{
    struct
    {
        uint32_t id;
        uint32_t mapped;
        uint32_t budget;
    } const cases[] = {
        {0, 0, 5120000},    {1, 1, 3435520},   {3, 3, 21606400},   {4, 4, 2457600},
        {12, 12, 51200000}, {14, 14, 2539520}, {15, 3, 21606400},  {16, 4, 2457600},
        {17, 8, 6656000},   {20, 11, 6656000}, {21, 12, 51200000}, {22, 14, 2539520},
    };
    CMemory& memory = GetMemory();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(memory.MapPoolAlias(c.id), c.mapped);
        uint32_t budget = 0;
        EXPECT_TRUE(memory.GetBudget(c.id, budget));
        EXPECT_EQ(budget, c.budget);
    }
}

TEST(Memory, IdsWithoutPoolsRefuseEverything)
{
    CMemory& memory = GetMemory();
    // 13 lies between ids that do have pools, while 23 and 1000 lie above the aliases, so both a
    // gap and the upper end are covered.
    for (uint32_t id : {13u, 23u, 1000u})
    {
        SCOPED_TRACE(id);
        EXPECT_EQ(PoolAllocZeroed(64, id, "test"), nullptr);
        uint32_t value = 0;
        bool over = false;
        EXPECT_FALSE(memory.GetBudget(id, value));
        EXPECT_FALSE(memory.GetBytesInUse(id, value));
        EXPECT_FALSE(memory.IsOverBudget(id, over));
        EXPECT_FALSE(memory.ResetPool(id));
        EXPECT_FALSE(CreateInGamePool<Gap::Core::igTimer>(id));
        // Freeing null must be harmless even for an id without a pool.
        PoolFree(nullptr, id);
    }
}

TEST(Memory, ZeroedBlocksComeFromTheGamePool)
{
    CMemory& memory = GetMemory();
    uint32_t before = 0, during = 0, after = 0;
    ASSERT_TRUE(memory.GetBytesInUse(4, before));
    auto* a = static_cast<unsigned char*>(PoolAllocZeroed(64, 16, "test"));
    auto* b = static_cast<unsigned char*>(MemAllocZeroed(64));
    auto* c = static_cast<unsigned char*>(PoolAllocAlignedZeroed(40, 32, 4, "test"));
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(c) % 32, 0u);
    // The OR of the two bytes is zero only if both blocks are zero at that index.
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(a[i] | b[i], 0);
    ASSERT_TRUE(memory.GetBytesInUse(4, during));
    // 64 + 64 + 40 = 168: alias 16, the default pool of MemAllocZeroed and pool 4 share one count,
    // which leaves out headers and alignment padding.
    EXPECT_EQ(during - before, 168u);
    PoolFree(a, 16);
    MemFree(b);
    PoolFree(c, 4);
    ASSERT_TRUE(memory.GetBytesInUse(4, after));
    EXPECT_EQ(after, before);
}

TEST(Memory, PoolRefusesPastItsBudgetAndReportsOverBudgetOnlyAbove)
{
    CMemory& memory = GetMemory();
    // The general-purpose pools are sized by their budget, so they refuse beyond it.
    EXPECT_EQ(PoolAllocZeroed(2457601, 4, "test"), nullptr);

    // Pool 1 records its budget only; the over-budget query reports it.
    uint32_t inUse = 0;
    ASSERT_TRUE(memory.GetBytesInUse(1, inUse));
    // Starts as true so that the false expected below must have been written by the query.
    bool over = true;
    // Fills the pool to exactly its budget, whatever is already in use; being at the budget is not
    // over it.
    void* fill = PoolAllocZeroed(3435520 - inUse, 1, "test");
    ASSERT_NE(fill, nullptr);
    ASSERT_TRUE(memory.IsOverBudget(1, over));
    EXPECT_FALSE(over);
    void* extra = PoolAllocZeroed(1, 1, "test");
    ASSERT_TRUE(memory.IsOverBudget(1, over));
    EXPECT_TRUE(over);
    PoolFree(extra, 1);
    PoolFree(fill, 1);
}

TEST(Memory, LoadPoolSteersEngineObjectCreation)
{
    CMemory& memory = GetMemory();
    memory.InitLoadContext();
    using Gap::Core::igMemoryPoolContext;
    int depth = igMemoryPoolContext::getDepth();
    memory.SetLoadPool(21);
    igMemoryPoolContext* context = igMemoryPoolContext::getCurrent();
    // The load pool is set by pushing one context, which RestoreLoadPool must pop again.
    EXPECT_EQ(igMemoryPoolContext::getDepth(), depth + 1);
    // Alias 21 leads to pool 12. Engine pools 7 and 74 follow the load pool, while 17, 32 and 33
    // keep fixed targets.
    EXPECT_EQ(context->getPool(7), memory.GetEnginePool(12));
    EXPECT_EQ(context->getPool(74), memory.GetEnginePool(12));
    EXPECT_EQ(context->getPool(17), memory.GetEnginePool(3));
    EXPECT_EQ(context->getPool(32), memory.GetEnginePool(4));
    EXPECT_EQ(context->getPool(33), memory.GetEnginePool(4));

    // An object made without a pool lands in the load pool.
    Gap::igSmartPointer<Gap::Core::igTimer> timer(Gap::Core::igTimer::instantiateFromPool(nullptr));
    EXPECT_EQ(timer->getPool(), memory.GetEnginePool(12));
    memory.RestoreLoadPool();
    EXPECT_EQ(igMemoryPoolContext::getDepth(), depth);
}

TEST(Memory, ResetPoolClearsThePeakWithOverhead)
{
    CMemory& memory = GetMemory();
    void* block = PoolAllocZeroed(1000, 14, "test");
    PoolFree(block, 14);
    uint32_t peak = 0;
    // The block is already freed, so only a recorded peak can still show its 1000 bytes. Alias 22
    // and pool 14 share that record.
    ASSERT_TRUE(memory.GetPeakBytesWithOverhead(22, peak));
    EXPECT_GE(peak, 1000u);
    EXPECT_TRUE(memory.ResetPool(22));
    ASSERT_TRUE(memory.GetPeakBytesWithOverhead(14, peak));
    EXPECT_EQ(peak, 0u);
}
