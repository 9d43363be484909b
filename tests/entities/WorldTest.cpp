// World registry: the handle table, entity memory, names, hierarchy names, support
// links and flag sets.
#include "EntityTestSupport.h"

#include "entities/EntityAllocator.h"

#include <cstring>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

class World : public EntityFixture
{
};

namespace
{
// A fresh table of its own, holding plain entities built in the memory it hands out.
struct SFreshWorld
{
    std::unique_ptr<CWorld> m_world = std::make_unique<CWorld>();
    ~SFreshWorld() { m_world->Clear(); }
    // The entity memory holds 224 small and 32 actor-sized blocks: small ones first.
    uint32_t Place()
    {
        const uint32_t size = GetEntityAllocator()->GetFreeCount(false) > 0 ? 120 : 2176;
        uint32_t handle = 0;
        void* memory = m_world->AllocateEntity(handle, size);
        if (!memory) return 0;
        new (memory) CEntity(handle, "", nullptr, {0, 0, 0}, {0, 0, 0});
        return handle;
    }
};
} // namespace

TEST_F(World, HandlesGrowByAGenerationOnReuseAndStaleOnesFindNothing)
{
    SFreshWorld fresh;
    CWorld* world = fresh.m_world.get();
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(fresh.Place(), static_cast<uint32_t>(256 + i));

    world->RemoveEntity(256 + 5);
    EXPECT_EQ(world->GetEntity(256 + 5), nullptr);
    EXPECT_EQ(world->GetEntityByIndex(5), nullptr);
    EXPECT_FALSE(world->IsValid(256 + 5));
    world->RemoveEntity(256 + 5); // stale: nothing happens
    EXPECT_EQ(world->GetLiveCount(), 7);

    // Index 5 comes back only after every never-used index.
    for (int i = 8; i < 256; ++i)
        ASSERT_EQ(fresh.Place(), static_cast<uint32_t>(256 + i));
    EXPECT_EQ(fresh.Place(), 512u + 5);
    EXPECT_NE(world->GetEntity(512 + 5), nullptr);
    EXPECT_EQ(world->GetEntity(256 + 5), nullptr);
    EXPECT_EQ(world->GetEntity(0), nullptr);
    EXPECT_EQ(world->GetEntityByIndex(5), world->GetEntity(512 + 5));
    EXPECT_EQ(world->GetEntityByIndex(-1), nullptr);
    EXPECT_EQ(world->GetEntityByIndex(CWorld::kSlots), nullptr);
    uint32_t out = 0;
    EXPECT_EQ(world->HandleOfIndex(out, 5), 512u + 5);

    // The 257th live entity is refused.
    EXPECT_EQ(fresh.Place(), 0u);
    EXPECT_EQ(world->GetLiveCount(), 256);
}

// The walk over slots in use meets exactly the slots that hold an entity, in ascending
// order, through places and removals across every word of the table.
TEST_F(World, TheInUseWalkMeetsEverySlotHoldingAnEntity)
{
    SFreshWorld fresh;
    CWorld* world = fresh.m_world.get();
    EXPECT_EQ(world->NextInUse(0), CWorld::kSlots);
    std::vector<uint32_t> live;
    uint32_t seed = 5;
    for (int step = 0; step < 600; ++step)
    {
        seed = seed * 1103515245u + 12345u;
        if ((seed >> 16) % 4 != 0 || live.empty())
        {
            if (const uint32_t handle = fresh.Place()) live.push_back(handle);
        }
        else
        {
            const size_t at = (seed >> 8) % live.size();
            world->RemoveEntity(live[at]);
            live.erase(live.begin() + long(at));
        }
        std::vector<int32_t> full, walked;
        for (int32_t slot = 0; slot < CWorld::kSlots; ++slot)
            if (CEntity* entity = world->GetEntityByIndex(slot))
            {
                // The slot's entity is the one its current handle finds.
                uint32_t handle = 0;
                ASSERT_EQ(entity, world->GetEntity(world->HandleOfIndex(handle, slot))) << "slot " << slot;
                full.push_back(slot);
            }
        for (int32_t slot = world->NextInUse(0); slot < CWorld::kSlots; slot = world->NextInUse(slot + 1))
            walked.push_back(slot);
        ASSERT_EQ(walked, full) << "step " << step;
    }
}

TEST_F(World, GenerationWrapsAroundToTheFirstHandle)
{
    SFreshWorld fresh;
    const uint32_t last = (0x7FFFFFu << 8) | 0u;
    fresh.m_world->SetIndexHandle(0, last);
    ASSERT_EQ(fresh.Place(), last);
    fresh.m_world->RemoveEntity(last);
    // Use up the ring so that index 0 is handed out again.
    for (int i = 1; i < 256; ++i)
        fresh.Place();
    EXPECT_EQ(fresh.Place(), 256u);
}

TEST_F(World, EntityMemoryRefusesThe33rdActor)
{
    CWorld* world = TestWorld();
    // Raw allocations get a plain entity built in them so that clearing the world can
    // destroy them.
    auto allocate = [world](uint32_t size)
    {
        uint32_t handle = 0;
        void* memory = world->AllocateEntity(handle, size);
        if (memory) new (memory) CEntity(handle, "", nullptr, {0, 0, 0}, {0, 0, 0});
        return memory != nullptr;
    };
    for (int i = 0; i < 32; ++i)
        ASSERT_TRUE(allocate(2176)) << i;
    const int live = world->GetLiveCount();
    EXPECT_FALSE(allocate(2176));
    EXPECT_EQ(world->GetLiveCount(), live); // no index taken
    EXPECT_TRUE(allocate(1600));
    EXPECT_FALSE(allocate(1601));
    EXPECT_FALSE(allocate(2177));
}

TEST(EntityAllocator, BlocksAreReusedFirstFreedFirstAndDoubleFreesAreIgnored)
{
    CEntityAllocator allocator;
    void* a = allocator.Alloc(2176);
    void* b = allocator.Alloc(2176);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    allocator.Free(b);
    allocator.Free(b); // a second free of the same block is ignored
    EXPECT_EQ(allocator.GetFreeCount(true), 31);
    allocator.Free(a);
    // The pool emptied: it starts again from block 0.
    EXPECT_EQ(allocator.Alloc(2176), a);
    void* c = allocator.Alloc(2176);
    EXPECT_EQ(c, b);
    EXPECT_NE(allocator.Alloc(2176), c); // one block is never handed to two owners

    // Only the requested bytes are zeroed; foreign or misaligned memory is ignored.
    unsigned char* s = static_cast<unsigned char*>(allocator.Alloc(200));
    std::memset(s, 0xAB, 200);
    allocator.Free(s);
    s = static_cast<unsigned char*>(allocator.Alloc(120));
    EXPECT_EQ(s[119], 0);
    EXPECT_EQ(s[120], 0xAB);
    int local = 0;
    allocator.Free(&local);
    allocator.Free(s + 8);
    EXPECT_EQ(allocator.GetFreeCount(false), 223);
    // The start of a block never handed out (its header never written) is ignored too.
    const int32_t largeFree = allocator.GetFreeCount(true);
    const uint32_t stride = CEntityAllocator::kLargeSize + CEntityAllocator::kHeader;
    allocator.Free(static_cast<unsigned char*>(a) + 20 * stride);
    EXPECT_EQ(allocator.GetFreeCount(true), largeFree);
}

// Random takes and frees of every size against a model: a take succeeds exactly while the
// pool holds fewer than its entities, its bytes are zeroed, no two live entities overlap
// (each keeps its own pattern until freed), frees of foreign, inner or freed memory are
// ignored, and entities share blocks (so they span fewer of them).
TEST(EntityAllocator, SharedBlocksKeepTheCountsAndNeverOverlap)
{
    struct SLive
    {
        unsigned char* m_p;
        uint32_t m_uSize;
        unsigned char m_uMark;
    };
    auto allocator = std::make_unique<CEntityAllocator>();
    std::mt19937 random(7);
    std::vector<SLive> live;
    int small = 0, large = 0;
    const uint32_t sizes[] = {120, 232, 272, 700, 784, 785, 960, 1072,
                              1568, CEntityAllocator::kSmallSize, CEntityAllocator::kLargeSize};
    auto intact = [](const SLive& e)
    {
        for (uint32_t i = 0; i < e.m_uSize; ++i)
            if (e.m_p[i] != e.m_uMark) return false;
        return true;
    };
    for (int step = 0; step < 20000; ++step)
    {
        const bool take = live.empty() || random() % 100 < (step % 4000 < 2500 ? 70u : 30u);
        if (take)
        {
            const uint32_t size = sizes[random() % std::size(sizes)];
            const bool isLarge = size == CEntityAllocator::kLargeSize;
            unsigned char* p = static_cast<unsigned char*>(allocator->Alloc(size));
            ASSERT_EQ(p != nullptr, isLarge ? large < CEntityAllocator::kLargeBlocks
                                            : small < CEntityAllocator::kSmallBlocks)
                << step;
            if (!p) continue;
            ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
            for (uint32_t i = 0; i < size; ++i)
                ASSERT_EQ(p[i], 0) << step;
            const unsigned char mark = static_cast<unsigned char>(1 + step % 250);
            std::memset(p, mark, size);
            live.push_back({p, size, mark});
            (isLarge ? large : small)++;
        }
        else
        {
            const size_t at = random() % live.size();
            const SLive e = live[at];
            ASSERT_TRUE(intact(e)) << step;
            allocator->Free(e.m_p + 16); // inside an entity: ignored
            allocator->Free(e.m_p);
            allocator->Free(e.m_p); // again: ignored
            live[at] = live.back();
            live.pop_back();
            (e.m_uSize == CEntityAllocator::kLargeSize ? large : small)--;
        }
        ASSERT_EQ(allocator->GetFreeCount(false), CEntityAllocator::kSmallBlocks - small);
        ASSERT_EQ(allocator->GetFreeCount(true), CEntityAllocator::kLargeBlocks - large);
    }
    for (const SLive& e : live)
        ASSERT_TRUE(intact(e));

    // 200 small entities fill 100 blocks; every take past 224 is refused.
    auto packed = std::make_unique<CEntityAllocator>();
    unsigned char* low = nullptr;
    unsigned char* high = nullptr;
    for (int i = 0; i < 200; ++i)
    {
        unsigned char* p = static_cast<unsigned char*>(packed->Alloc(232));
        ASSERT_NE(p, nullptr);
        low = !low || p < low ? p : low;
        high = !high || p > high ? p : high;
    }
    const uint32_t stride = CEntityAllocator::kSmallSize + CEntityAllocator::kHeader;
    EXPECT_LT(static_cast<size_t>(high - low), 100u * stride);
    for (int i = 200; i < CEntityAllocator::kSmallBlocks; ++i)
        ASSERT_NE(packed->Alloc(i % 2 ? 1600 : 232), nullptr);
    EXPECT_EQ(packed->Alloc(120), nullptr);
    EXPECT_EQ(packed->Alloc(1600), nullptr);
    EXPECT_EQ(packed->GetFreeCount(false), 0);
}

// An entity takes the end of the open block whose room fits it most closely; a block with
// one entity gone offers its room again and goes back to the ring only when both are gone.
TEST(EntityAllocator, EntitiesShareTheBlockWhoseRoomFitsThemClosest)
{
    auto allocator = std::make_unique<CEntityAllocator>();
    const uint32_t stride = CEntityAllocator::kSmallSize + CEntityAllocator::kHeader;
    const uint32_t header = CEntityAllocator::kHeader;
    auto take = [&](uint32_t size) { return static_cast<unsigned char*>(allocator->Alloc(size)); };
    unsigned char* big = take(960);    // block 0, 640 bytes of room after it
    unsigned char* actor = take(1568); // block 1, too little room for any entity
    unsigned char* mid = take(700);    // fits no room: block 2, 896 bytes of room
    unsigned char* small = take(272);  // the closest room: block 0's, at its end
    ASSERT_TRUE(big && actor && mid && small);
    EXPECT_EQ(actor, big + stride);
    EXPECT_EQ(mid, big + 2 * stride);
    EXPECT_EQ(small + 272, big - header + stride);
    EXPECT_EQ(take(784) + 784, mid - header + stride); // block 2's end
    EXPECT_EQ(allocator->GetFreeCount(false), CEntityAllocator::kSmallBlocks - 5);

    // Block 0 without its first entity: its start holds what fits before the second.
    std::memset(small, 0x5A, 272);
    allocator->Free(big);
    EXPECT_EQ(take(1400), big + 3 * stride); // does not fit before the 272 bytes: a fresh block
    unsigned char* again = take(1300);
    EXPECT_EQ(again, big);
    EXPECT_EQ(small[0], 0x5A);
    EXPECT_EQ(small[271], 0x5A);

    // Both gone: block 0 goes back to the ring, behind every block never used.
    allocator->Free(again);
    allocator->Free(small);
    allocator->Free(again); // already free: ignored
    EXPECT_EQ(allocator->GetFreeCount(false), CEntityAllocator::kSmallBlocks - 4);
    EXPECT_EQ(take(1600), big + 4 * stride);
}

// Packed entities lie end to end and count against the small pool; frees of inner, freed or
// foreign memory are ignored; the region starts again once all of it is free, and a full
// region hands entities to the blocks.
TEST(EntityAllocator, PackedEntitiesLieEndToEndAndShareTheSmallCount)
{
    auto allocator = std::make_unique<CEntityAllocator>();
    const uint32_t header = CEntityAllocator::kHeader;
    auto packed = [&](uint32_t size) { return static_cast<unsigned char*>(allocator->AllocPacked(size)); };
    unsigned char* a = packed(960);
    unsigned char* b = packed(232);
    unsigned char* c = packed(1600);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(b, a + 960 + header);
    EXPECT_EQ(c, b + 240 + header); // sizes round up to 16 bytes
    EXPECT_EQ(allocator->GetFreeCount(false), CEntityAllocator::kSmallBlocks - 3);
    unsigned char* actor = packed(CEntityAllocator::kLargeSize); // never packed
    ASSERT_NE(actor, nullptr);
    EXPECT_EQ(allocator->GetFreeCount(true), CEntityAllocator::kLargeBlocks - 1);
    EXPECT_EQ(packed(CEntityAllocator::kSmallSize + 1), nullptr);

    std::memset(b, 0x5A, 232);
    allocator->Free(b + 16); // inside an entity: ignored
    allocator->Free(b);
    allocator->Free(b); // already free: ignored
    EXPECT_EQ(allocator->GetFreeCount(false), CEntityAllocator::kSmallBlocks - 2);
    // Freed room is not used again while packed entities remain.
    unsigned char* d = packed(100);
    EXPECT_EQ(d, c + 1600 + header);
    allocator->Free(a);
    allocator->Free(c);
    allocator->Free(d);
    EXPECT_EQ(allocator->GetFreeCount(false), CEntityAllocator::kSmallBlocks);
    // All free: the region starts again, zeroed as handed out.
    unsigned char* again = packed(232);
    EXPECT_EQ(again, a);
    for (int i = 0; i < 232; ++i)
        ASSERT_EQ(again[i], 0);

    // Packed and block entities together hold the small pool's 224; a full region goes on
    // in the blocks.
    std::vector<unsigned char*> parts = {again};
    auto inRegion = [a](const unsigned char* p) { return p >= a && p < a + CEntityAllocator::kPackedBytes; };
    unsigned char* p = nullptr;
    while ((p = packed(1600)) && inRegion(p))
        parts.push_back(p);
    ASSERT_NE(p, nullptr); // the first that does not fit: a block's
    for (int i = static_cast<int>(parts.size()) + 1; i < CEntityAllocator::kSmallBlocks; ++i)
        ASSERT_NE(i % 2 ? packed(120) : allocator->Alloc(120), nullptr) << i;
    EXPECT_EQ(allocator->GetFreeCount(false), 0);
    EXPECT_EQ(packed(120), nullptr);
    EXPECT_EQ(allocator->Alloc(120), nullptr);
    allocator->Free(parts[3]);
    EXPECT_NE(allocator->Alloc(120), nullptr); // the count has room again
}

TEST_F(World, NamesAreCaseInsensitiveAndTheLastNamedIsFound)
{
    IWorld* world = GetWorld();
    CProbeEntity* a = MakeProbe("Door");
    CProbeEntity* b = MakeProbe("door");
    EXPECT_EQ(world->FindEntityByName("DOOR"), b);
    SEntitySet set = {};
    ASSERT_TRUE(world->FindAllByName("dOoR", set));
    EXPECT_EQ(set.Count(), 2);
    EXPECT_TRUE(set.Test(a->GetHandle() & 255));

    const int records = TestWorld()->GetNameRecordsInUse();
    world->SetName("door", b->GetHandle());
    EXPECT_EQ(TestWorld()->GetNameRecordsInUse(), records);

    CProbeEntity* c = MakeProbe("");
    CProbeEntity* d = MakeProbe(nullptr);
    (void)c;
    EXPECT_EQ(world->FindEntityByName(""), d);

    world->RemoveEntity(b->GetHandle());
    EXPECT_EQ(world->FindEntityByName("door"), a);
    b = nullptr;
    a->Rename("window");
    EXPECT_EQ(world->FindEntityByName("door"), nullptr);
    EXPECT_EQ(world->FindEntityByName("WINDOW"), a);
    SEntitySet untouched = {};
    untouched.Set(3);
    EXPECT_FALSE(world->FindAllByName("door", untouched));
    EXPECT_TRUE(untouched.Test(3));
}

// A stored name is lowered when any of its characters is upper-case, wherever it stands
// (in an eight-byte word or in the tail) and whatever the other bytes hold; other bytes
// are kept as they are.
TEST_F(World, StoredNamesAreLoweredForEveryUpperCaseCharacterAndOnlyThose)
{
    IWorld* world = GetWorld();
    CProbeEntity* probe = MakeProbe("probe");
    const uint32_t handle = probe->GetHandle();
    for (int c = 1; c < 256; ++c)
        for (const size_t length : {size_t(16), size_t(19)})
        {
            std::string name(length, 'x');
            const size_t at = length == 16 ? size_t(c) % 16 : 16 + size_t(c) % 3;
            name[at] = static_cast<char>(c);
            name[(at + 5) % length] = static_cast<char>(0xC0 | (c & 0x3F));
            std::string lowered = name;
            for (char& ch : lowered)
                if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
            world->SetName(handle_str<3>(name.c_str()), handle);
            ASSERT_EQ(world->FindEntityByName(lowered.c_str()), probe) << "byte " << c << " at " << at;
            world->RemoveName(name.c_str(), handle);
            ASSERT_EQ(world->FindEntityByName(lowered.c_str()), nullptr) << "byte " << c << " at " << at;
        }
}

TEST_F(World, LongNamesAreCutAt111Characters)
{
    const std::string longName(150, 'q');
    CProbeEntity* probe = MakeProbe(longName.c_str());
    EXPECT_EQ(GetWorld()->FindEntityByName(std::string(111, 'Q').c_str()), probe);
    EXPECT_EQ(GetWorld()->FindEntityByName(longName.c_str()), probe);
    EXPECT_EQ(GetWorld()->FindEntityByName(std::string(110, 'q').c_str()), nullptr);
}

TEST_F(World, NameRecordOfANameThatFindsNoRoomInTheMapIsGivenBack)
{
    CWorld* world = TestWorld();
    CProbeEntity* probe = MakeProbe("first");
    for (int i = 1; i < 256; ++i)
        world->SetName(("name" + std::to_string(i)).c_str(), probe->GetHandle());
    EXPECT_EQ(world->GetNameCount(), 256);
    EXPECT_EQ(world->GetNameRecordsInUse(), 256);
    world->RemoveName("name5", probe->GetHandle());
    world->SetName("fits", probe->GetHandle());
    world->SetName("no room", probe->GetHandle());
    EXPECT_EQ(world->GetNameRecordsInUse(), 256);
    EXPECT_EQ(world->FindEntityByName("no room"), nullptr);
    EXPECT_EQ(world->FindEntityByName("fits"), probe);
}

// Every name record taken by one shared name: a new name finds no record and stays out of
// the map, while the shared name still takes no record for a handle it already holds.
TEST_F(World, NewNameWithoutAFreeNameRecordIsLeftOut)
{
    CWorld* world = TestWorld();
    CProbeEntity* probe = MakeProbe("door");
    for (uint32_t handle = 1; world->GetNameRecordsInUse() < 256; ++handle)
        world->SetName("door", handle);
    const int names = world->GetNameCount();
    world->SetName("window", probe->GetHandle());
    EXPECT_EQ(world->FindEntityByName("window"), nullptr);
    EXPECT_EQ(world->GetNameCount(), names);
    world->SetName("DOOR", probe->GetHandle());
    EXPECT_EQ(world->GetNameRecordsInUse(), 256);
    world->RemoveName("door", probe->GetHandle());
    world->SetName("window", probe->GetHandle());
    EXPECT_EQ(world->FindEntityByName("window"), probe);
    EXPECT_EQ(world->GetNameCount(), names + 1);
}

TEST_F(World, HierarchyNamesApplyWhenEitherEntityIsNamed)
{
    IWorld* world = GetWorld();
    world->SetParent("Parent", "Child");
    CProbeEntity* child = MakeProbe("child");
    ASSERT_EQ(child->m_parentCalls.size(), 1u);
    EXPECT_EQ(child->m_parentCalls[0], "parent");
    EXPECT_EQ(child->m_iAttachNullCalls, 1);
    MakeProbe("PARENT");
    ASSERT_EQ(child->m_parentCalls.size(), 2u);
    EXPECT_EQ(child->m_parentCalls[1], "PARENT");
    EXPECT_EQ(child->m_iAttachNullCalls, 2);
}

TEST_F(World, RemovingASupporterLeavesItsRestingEntitiesOnNothing)
{
    IWorld* world = GetWorld();
    CProbeEntity* floor = MakeProbe("floor");
    std::vector<CProbeEntity*> crates;
    for (int i = 0; i < 3; ++i)
    {
        crates.push_back(MakeProbe("crate"));
        world->SetSupportLink(0, crates.back()->GetHandle(), floor->GetHandle());
    }
    SEntitySet set = {};
    ASSERT_TRUE(world->GetRestingSet(0, floor->GetHandle(), set));
    EXPECT_EQ(set.Count(), 3);
    floor->SetOrigin({5.0f, 0.0f, 0.0f});
    for (CProbeEntity* crate : crates)
        EXPECT_EQ(crate->m_iSupportMoves, 1);

    world->RemoveEntity(floor->GetHandle());
    uint32_t out = 1;
    for (CProbeEntity* crate : crates)
        EXPECT_EQ(world->GetSupport(out, 0, crate->GetHandle()), 0u);
}

TEST_F(World, PublishingTouchesOnlyTheChangedBitsSets)
{
    CProbeEntity* probe = MakeProbe("p");
    IWorld* world = GetWorld();
    const int index = static_cast<int>(probe->GetHandle() & 255);
    SEntityFlags flags = probe->GetFlags();
    SEntitySet before[SEntityFlags::kBits];
    for (int b = 0; b < SEntityFlags::kBits; ++b)
        before[b] = world->GetFlagSet(b);
    flags.Assign(17, !flags.Test(17));
    probe->SetFlagWords(flags);
    for (int b = 0; b < SEntityFlags::kBits; ++b)
    {
        const bool same = std::memcmp(&before[b], &world->GetFlagSet(b), sizeof(SEntitySet)) == 0;
        EXPECT_EQ(same, b != 17) << b;
    }
    EXPECT_TRUE(world->GetFlagSet(17).Test(index));
    world->RemoveEntity(probe->GetHandle());
    EXPECT_FALSE(world->GetFlagSet(17).Test(index));
}
