// Handle pools: handle layout, take order, stale handles, refusals, invalid handles and
// the {handle, pool} pair.
#include "core/HandlePool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <new>

namespace
{
// Checks handles from the bottom up: CHandlePool gives out slot indices, the pool interfaces build
// and destroy objects in those slots, and pairs, managers and singletons stand on top. A handle is
// a generation times kGenerationStep, joined with the slot's index in the low bits. Release moves
// a slot to its next generation, so handles given out earlier stop resolving. This counter holds
// the number of living CThing objects, derived ones included; tests that read it set it to 0
// first.
int g_alive = 0;

struct IThing
{
    // Pools that know only IThing destroy through this virtual destructor, which is what runs the
    // right one for a derived object.
    virtual ~IThing() = default;
    virtual int Kind() const = 0;
};
struct CThing : IThing
{
    CThing() { ++g_alive; }
    ~CThing() override { --g_alive; }
    int Kind() const override { return 1; }
    int m_iValue = 0;
};
// Larger than CThing, so it fits only in pools whose slot size is given as sizeof(CBigThing).
struct CBigThing : CThing
{
    int Kind() const override { return 2; }
    char m_padding[100] = {};
};

using CThingPool = CPoolInterface<IThing, CThing, 10>;
} // namespace

// The mask is the capacity rounded up to a power of two, less one: 10 gives 16 and so 15 with
// shift 4, 300 gives 512 and so 511 with shift 9. A capacity of 1 needs no index bits at all.
TEST(HandlePool, MaskAndShiftFollowTheCapacity)
{
    EXPECT_EQ((CHandlePool<int, 10>::kMask), 15u);
    EXPECT_EQ((CHandlePool<int, 10>::kShift), 4u);
    EXPECT_EQ((CHandlePool<int, 300>::kMask), 511u);
    EXPECT_EQ((CHandlePool<int, 300>::kShift), 9u);
    EXPECT_EQ((CHandlePool<int, 1>::kMask), 0u);
    EXPECT_EQ((CHandlePool<int, 1>::kShift), 0u);
    EXPECT_EQ((CHandlePool<int, 3472>::kMask), 4095u);
}

TEST(HandlePool, TakeOrderHandlesAndStaleHandles)
{
    CHandlePool<int, 10> pool;
    // Slots start in generation 1, which is 16 at shift 4, so slot 3 has handle 16 + 3 = 19.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(pool.HandleAt(i), uint32_t(16 + i));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(pool.Take(), i);
    EXPECT_NE(pool.Find(19), nullptr);
    pool.Release(3);
    // Release moved slot 3 to generation 2: 2 * 16 + 3 = 35.
    EXPECT_EQ(pool.HandleAt(3), 35u);
    EXPECT_EQ(pool.Find(19), nullptr);
    // The released index comes back only after the ones never taken.
    for (int i = 4; i < 10; ++i)
        EXPECT_EQ(pool.Take(), i);
    EXPECT_EQ(pool.Take(), 3);
    EXPECT_EQ(pool.Find(19), nullptr) << "a stale handle resolves to nothing after its slot is reused";
    EXPECT_NE(pool.Find(35), nullptr);
    EXPECT_TRUE(pool.IsFull());
    EXPECT_EQ(pool.Take(), -1) << "a full pool refuses";
    EXPECT_EQ(pool.GetUsedCount(), 10);
}

TEST(HandlePool, InvalidHandlesNameNothing)
{
    // The mask for 300 slots is 511, so a handle can carry an index from 300 to 511 that has no
    // slot. Those must be refused by range before any slot is looked at.
    CHandlePool<int, 300> pool;
    ASSERT_EQ(pool.Take(), 0);
    uint32_t live = pool.HandleAt(0);
    uint32_t step = CHandlePool<int, 300>::kGenerationStep;
    // In order: generation 0, the next generation of a taken slot, a slot never taken, two indices
    // past the capacity, and all bits set.
    for (uint32_t handle : {0u, live + step, step | 1u, step | 300u, step | 511u, 0xFFFFFFFFu})
    {
        EXPECT_EQ(pool.Find(handle), nullptr) << handle;
        EXPECT_EQ(pool.IndexOfHandle(handle), -1) << handle;
    }
    EXPECT_EQ(pool.Find(live), pool.Object(0));
}

TEST(HandlePool, SingleSlotHandleIsTheGeneration)
{
    // With shift 0 the handle has no index part, so it counts 1, 2, 3 as the slot is reused.
    CHandlePool<int, 1> pool;
    for (uint32_t generation = 1; generation <= 3; ++generation)
    {
        ASSERT_EQ(pool.Take(), 0);
        EXPECT_EQ(pool.HandleAt(0), generation);
        pool.Release(0);
    }
}

// Past bit 30 a slot's generation starts again at 1, never at 0: handle 0 names no
// object even while slot 0 is taken, through every generation.
TEST(HandlePool, GenerationRestartsAtOneAndZeroNamesNothing)
{
    using Pool = CHandlePool<char, 1u << 16>;
    // On the heap, since 65536 slots are a lot for a test's stack.
    auto pool = std::make_unique<Pool>();
    // With all slots taken, the one released in each round is the only free one, so Take has to
    // give slot 0 again.
    for (uint32_t i = 0; i < Pool::kCapacity; ++i)
        ASSERT_EQ(pool->Take(), int32_t(i));
    bool restarted = false;
    // The shift is 16, which leaves 15 bits below bit 31 and so generations 1 to 32767. The loop
    // makes 32769 releases, enough to pass the restart.
    for (uint32_t round = 0; round <= (1u << (31 - Pool::kShift)); ++round)
    {
        pool->Release(0);
        ASSERT_EQ(pool->Take(), 0);
        const uint32_t handle = pool->HandleAt(0);
        ASSERT_NE(handle, 0u) << round;
        ASSERT_EQ(pool->Find(handle), pool->Object(0)) << round;
        ASSERT_EQ(pool->Find(0u), nullptr) << round;
        ASSERT_EQ(pool->IndexOfHandle(0u), -1) << round;
        // Generation 1 of slot 0 was left by the first release, so seeing it again means that the
        // count has restarted.
        restarted |= handle == Pool::kGenerationStep;
    }
    EXPECT_TRUE(restarted);
}

// The handle a free slot gets next names nothing until the slot is taken, whether the
// slot was released, refilled by FreeAll or emptied by DestroyAll.
TEST(HandlePool, FreeSlotsNameNothingUntilTaken)
{
    CHandlePool<int, 4> pool;
    ASSERT_EQ(pool.Take(), 0);
    ASSERT_EQ(pool.Take(), 1);
    const uint32_t old = pool.HandleAt(1);
    pool.Release(1);
    EXPECT_EQ(pool.Find(old), nullptr);
    // After the release HandleAt already shows the slot's next handle, which must not resolve
    // before a Take.
    EXPECT_EQ(pool.Find(pool.HandleAt(1)), nullptr);
    pool.FreeAll();
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(pool.IndexOfHandle(pool.HandleAt(i)), -1) << i;
    ASSERT_EQ(pool.Take(), 0);
    EXPECT_EQ(pool.Find(pool.HandleAt(0)), pool.Object(0));
    const uint32_t live = pool.HandleAt(0);
    pool.DestroyAll();
    // DestroyAll leaves the generation as it is, so the handle still equals the slot's own. Find
    // therefore has to check that the slot is taken as well as compare handles.
    EXPECT_EQ(pool.HandleAt(0), live);
    EXPECT_EQ(pool.Find(live), nullptr);
}

TEST(HandlePool, DoubleReleaseChangesNothing)
{
    CHandlePool<int, 4> pool;
    for (int i = 0; i < 3; ++i)
        pool.Take();
    // The free ring now holds 3, then 1. If the second release were accepted, slot 1 would be in
    // it twice and two owners could get the same slot.
    pool.Release(1);
    uint32_t handle = pool.HandleAt(1);
    pool.Release(1);
    // Neither -1 nor 7 is an index of this pool of four; both are ignored.
    pool.Release(-1);
    pool.Release(7);
    EXPECT_EQ(pool.GetUsedCount(), 2);
    EXPECT_EQ(pool.HandleAt(1), handle);
    // The ring holds each free index once: 3, then 1, then full.
    EXPECT_EQ(pool.Take(), 3);
    EXPECT_EQ(pool.Take(), 1);
    EXPECT_EQ(pool.Take(), -1);
}

TEST(HandlePool, ClearAndFreeAllMakeEveryHandleStale)
{
    for (bool freeAll : {false, true})
    {
        CHandlePool<int, 4> pool;
        // Two slots are taken and two are not, as both kinds must get a new handle below.
        pool.Take();
        pool.Take();
        uint32_t before[4];
        for (int i = 0; i < 4; ++i)
            before[i] = pool.HandleAt(i);
        freeAll ? pool.FreeAll() : pool.Clear();
        EXPECT_EQ(pool.GetUsedCount(), 0);
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_NE(pool.HandleAt(i), before[i]) << "slot " << i;
            // Only the generation changes; the low bits still name the same slot.
            EXPECT_EQ(pool.HandleAt(i) & (CHandlePool<int, 4>::kMask), uint32_t(i));
        }
        EXPECT_EQ(pool.Take(), 0);
        EXPECT_EQ(pool.Find(before[0]), nullptr);
    }
}

// Pools are built in blocks that are not cleared: the ring and the handles of slots never
// taken are not written, yet they read as generation 1 and keep their order; FreeAll
// advances them too, and Reset brings generation 1 back.
TEST(HandlePool, UntakenSlotsOnUnclearedMemoryKeepTheirGenerationAndOrder)
{
    using Pool = CHandlePool<int, 8>;
    constexpr uint32_t kStep = Pool::kGenerationStep;
    alignas(Pool) unsigned char block[sizeof(Pool)];
    // With a nonzero fill, reading a field that was never written gives a wrong handle and does
    // not pass by luck as zero.
    memset(block, 0xA5, sizeof block);
    // No parentheses after Pool: with them the object could be zeroed first, and the fill would be
    // lost.
    Pool& pool = *new (block) Pool;
    EXPECT_EQ(pool.HandleAt(6), kStep | 6u);
    EXPECT_EQ(pool.Find(kStep | 6u), nullptr);
    EXPECT_EQ(pool.Take(), 0);
    pool.FreeAll();
    EXPECT_EQ(pool.HandleAt(6), 2 * kStep | 6u);
    // Slots 0 to 6 are taken and 7 is left, so the released 6 queues behind it and comes back
    // second, in generation 3.
    for (int i = 0; i < 7; ++i)
        ASSERT_EQ(pool.Take(), i);
    EXPECT_EQ(pool.HandleAt(6), 2 * kStep | 6u);
    EXPECT_NE(pool.Find(2 * kStep | 6u), nullptr);
    pool.Release(6);
    EXPECT_EQ(pool.Take(), 7);
    EXPECT_EQ(pool.Take(), 6);
    EXPECT_EQ(pool.HandleAt(6), 3 * kStep | 6u);
    pool.Reset();
    // Unlike FreeAll, Reset goes back to generation 1, so a handle kept from before it can match
    // again.
    EXPECT_EQ(pool.HandleAt(6), kStep | 6u);
    EXPECT_EQ(pool.Take(), 0);
    pool.~Pool();
}

TEST(HandlePool, PoolInterfaceAllocatesValidatesAndReleases)
{
    g_alive = 0;
    {
        // The inner block ends the pool's life before the last check, which looks at what its
        // destructor did.
        CThingPool pool;
        uint32_t handles[10];
        for (uint32_t& handle : handles)
            handle = pool.Allocate();
        EXPECT_EQ(g_alive, 10);
        // Refusal is reported as 0, a handle that names no object in any pool.
        EXPECT_EQ(pool.Allocate(), 0u) << "a full pool refuses and constructs nothing";
        EXPECT_EQ(g_alive, 10);
        EXPECT_TRUE(pool.IsIndexInUse(4));
        EXPECT_EQ(pool.GetIndex(handles[4]), 4);
        pool.Release(handles[4]);
        EXPECT_EQ(g_alive, 9);
        EXPECT_FALSE(pool.IsValid(handles[4]));
        EXPECT_EQ(pool.Get(handles[4]), nullptr);
        EXPECT_EQ(pool.GetIndex(handles[4]), -1);
        pool.Release(handles[4]);
        EXPECT_EQ(g_alive, 9) << "a double release changes nothing";
        EXPECT_EQ(pool.GetPool().GetUsedCount(), 9);
        uint32_t again = pool.Allocate();
        // Slot 4 was the only free one, so it is used again under a new handle while the old
        // handle stays invalid.
        EXPECT_EQ(pool.GetIndex(again), 4);
        EXPECT_FALSE(pool.IsValid(handles[4]));
        EXPECT_EQ(pool.Get(again)->Kind(), 1);
    }
    EXPECT_EQ(g_alive, 0) << "the pool destroys what is still in use";
}

TEST(HandlePool, DerivedObjectsInRawSlotsAreDestroyedAsThemselves)
{
    g_alive = 0;
    CIPoolInterface<IThing, CThing, sizeof(CBigThing), 4> pool;
    // Take on the inner pool only reserves the slot. The caller has to construct an object there
    // before Release, which runs its destructor.
    int32_t index = pool.GetPool().Take();
    ASSERT_GE(index, 0);
    new (pool.GetPool().Slot(index)) CBigThing();
    uint32_t handle = pool.HandleAt(index);
    EXPECT_EQ(pool.Get(handle)->Kind(), 2);
    pool.Release(handle);
    EXPECT_EQ(g_alive, 0);
}

TEST(HandlePool, SafeResMgrAddressesSlotsByPointer)
{
    g_alive = 0;
    CSafeResMgrI<IThing, 3, sizeof(CBigThing)> manager;
    EXPECT_FALSE(manager.IsValid(nullptr));
    IThing* thing = new (manager.Take()) CBigThing();
    // An address inside an object counts too, because it is matched to the slot that contains it.
    auto* inside = reinterpret_cast<const char*>(thing) + sizeof(CBigThing) / 2;
    EXPECT_TRUE(manager.IsValid(inside));
    EXPECT_FALSE(manager.IsValid(reinterpret_cast<const char*>(thing) - 1));
    IThing* other = new (manager.Take()) CThing();
    new (manager.Take()) CThing();
    EXPECT_EQ(manager.Take(), nullptr);
    EXPECT_TRUE(manager.IsFull());
    EXPECT_EQ(manager.GetCount(), manager.GetUsedCount());
    // Release takes the pointer by reference and sets it to null, so the test below copies the
    // other pointer first to have a stale one.
    manager.Release(thing);
    EXPECT_EQ(thing, nullptr);
    EXPECT_EQ(g_alive, 2);
    IThing* stale = other;
    manager.Release(other);
    EXPECT_FALSE(manager.IsValid(stale)) << "a pointer to a free slot";
    // The slot is already free, so this changes nothing: 3 taken less 2 released leaves 1.
    manager.Release(stale);
    EXPECT_EQ(manager.GetUsedCount(), 1u);
    manager.FreeAll();
    EXPECT_EQ(g_alive, 0);
}

TEST(HandlePool, PairReleasesOnlyLiveObjects)
{
    CThingPool pool;
    pool_handle_template<IThing> empty;
    EXPECT_FALSE(empty.IsValid());
    EXPECT_EQ(empty.Get(), nullptr);

    pool_handle_template<IThing> pair{pool.Allocate(), &pool};
    // A copy holds the same handle and pool without a share in the object, so releasing one leaves
    // the other stale.
    pool_handle_template<IThing> copy = pair;
    ASSERT_TRUE(pair.IsValid());
    pair.Release();
    EXPECT_EQ(pair.m_uHandle, 0u);
    EXPECT_EQ(pair.m_pPool, nullptr);
    pair.Release();
    // The copy is stale now: releasing it leaves the pair and the pool as they are.
    uint32_t fresh = pool.Allocate();
    copy.Release();
    // A pair is set to zero only when its release took effect; the stale copy keeps its handle.
    EXPECT_NE(copy.m_uHandle, 0u);
    EXPECT_TRUE(pool.IsValid(fresh));
}

TEST(HandlePool, SingletonLivesUntilShutdown)
{
    using CSingleton = CPoolSingleton<CThingPool>;
    g_alive = 0;
    CThingPool* pool = CSingleton::Get();
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(CSingleton::Get(), pool);
    pool->Allocate();
    // One object is still in use here, and destroying the singleton destroys it too.
    CSingleton::Destroy();
    EXPECT_EQ(g_alive, 0);
}

TEST(HandlePool, UnclearedSingletonStartsEmptyAndHandsOutSlotsInOrder)
{
    using CSingleton = CPoolSingleton<CThingPool, false>;
    g_alive = 0;
    CThingPool* pool = CSingleton::Get();
    ASSERT_NE(pool, nullptr);
    constexpr uint32_t kStep = CHandlePool<CThing, 10>::kGenerationStep;
    // Whatever the uncleared memory holds must not pass for a taken slot, so three generations of
    // every index are tried before the first Allocate.
    for (uint32_t generation = 1; generation < 4; ++generation)
        for (uint32_t index = 0; index < CThingPool::kCapacity; ++index)
            ASSERT_FALSE(pool->IsValid(generation * kStep | index)) << generation << " " << index;
    EXPECT_EQ(pool->Allocate(), kStep | 0u);
    EXPECT_EQ(pool->Allocate(), kStep | 1u);
    CSingleton::Destroy();
    EXPECT_EQ(g_alive, 0);
}
