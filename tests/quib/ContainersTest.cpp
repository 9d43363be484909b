// Tests of the fixed-capacity containers: the ordered maps and sets against the standard
// ones under a long random sequence with red-black checks, refusals when full or on a
// duplicate key, free-index reuse order, value lifetimes, text keys and inline strings.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <string>
#include <strings.h>
#include <vector>

#include "quib/map.h"
#include "quib/set.h"
#include "quib/string.h"
#include "quib/vector.h"

namespace
{

// Black height of the subtree at `at`, or -1 when a rule is broken below it.
template <class Tree>
int BlackHeight(const Tree& t, uint32_t at, uint32_t parent, int& nodes, std::string& why)
{
    // An absent child counts as one black level, so a black leaf has height 2 and a red leaf
    // height 1.
    if (at == quib::null_index) return 1;
    // The range test comes first, so in_use is not asked about an index beyond the slots. The
    // comma expression stores the reason and returns -1.
    if (at >= static_cast<uint32_t>(Tree::capacity) || !t.in_use(at))
        return why = "link to a free node " + std::to_string(at), -1;
    const quib::tree_node& n = t.node(at);
    if (n.parent & 0x80000000u) return why = "bit 31 set at " + std::to_string(at), -1;
    if (n.parent_index() != parent) return why = "wrong parent link at " + std::to_string(at), -1;
    // The parent was checked as a node in use one level up, so reading its colour here is valid.
    if (n.red() && parent != quib::null_index && t.node(parent).red())
        return why = "red node under a red parent at " + std::to_string(at), -1;
    // More visits than slots means that some node was reached twice; the shared count also bounds
    // the recursion.
    if (++nodes > Tree::capacity) return why = "cycle", -1;
    // Both sides are walked before either result is tested. If both are broken, why keeps the
    // reason from the right side.
    const int left = BlackHeight(t, n.left, at, nodes, why);
    const int right = BlackHeight(t, n.right, at, nodes, why);
    if (left < 0 || right < 0) return -1;
    if (left != right) return why = "unequal black heights below " + std::to_string(at), -1;
    // Only black nodes add a level: a black 5 over red leaves 3 and 8 gets 1 from each side and
    // returns 2.
    return left + (n.red() ? 0 : 1);
}

// Root black without parent, no red-red pair, equal black heights, consistent parent
// links, node count equal to size, and a walk in strictly increasing key order.
template <class K> bool KeyLess(const K& a, const K& b)
{
    // Uses the container's own ordering rather than operator<, so the walk is judged by the rule
    // for that key type.
    return quib::key_order<K>::less(a, b);
}

// The links are proved before the walk, since begin and next rely on them. The result carries a
// message, so a failing caller shows which rule broke.
template <class Tree>::testing::AssertionResult IsValidTree(const Tree& t)
{
    const uint32_t root = t.root();
    if (root == quib::null_index)
        return t.size() == 0 && t.begin() == quib::null_index
                   ? ::testing::AssertionSuccess()
                   : ::testing::AssertionFailure() << "empty root, size " << t.size();
    // The raw parent word also carries the colour, so this one comparison rejects both a red root
    // and a root with a parent.
    if (t.node(root).parent != quib::null_index)
        return ::testing::AssertionFailure() << "root not black or has a parent";
    int nodes = 0;
    std::string why;
    if (BlackHeight(t, root, quib::null_index, nodes, why) < 0) return ::testing::AssertionFailure() << why;
    // The recursion counts nodes reachable from the root, so a difference means that size and
    // links have drifted apart.
    if (nodes != t.size())
        return ::testing::AssertionFailure() << nodes << " linked nodes, size " << t.size();
    int walked = 0;
    // Each key must be strictly above the one before it, so two equal keys fail as well.
    for (uint32_t i = t.begin(), prev = quib::null_index; i != quib::null_index;
         prev = i, i = t.next(i), ++walked)
        if (prev != quib::null_index && !KeyLess(t.key(prev), t.key(i)))
            return ::testing::AssertionFailure() << "walk out of order at " << i;
    if (walked != nodes) return ::testing::AssertionFailure() << "walk visits " << walked << " of " << nodes;
    return ::testing::AssertionSuccess();
}

// Counts live objects, to see that maps construct and destroy values.
struct SCounted
{
    // s_live goes up and down with the objects, while s_made only counts constructions. The
    // deleted copy constructor forces a map to build the value in its slot.
    static inline int s_live = 0;
    static inline int s_made = 0;
    explicit SCounted(int v) : m_value(v) { ++s_live, ++s_made; }
    SCounted(const SCounted&) = delete;
    ~SCounted() { --s_live; }
    int m_value;
};

// Resets both counters on construction and does nothing at the end, so it has to be declared
// before the map being counted.
struct CountedScope
{
    CountedScope() { SCounted::s_live = SCounted::s_made = 0; }
};

// Lets one comparison serve both int values and SCounted values, by reading m_value where the
// stored type has it.
template <class C> int ValueOf(const C& c, uint32_t i)
{
    if constexpr (requires { c.value(i).m_value; })
        return c.value(i).m_value;
    else
        return c.value(i);
}

// Drives a map (or set) and std::map with the same seeded random operations on keys below
// keyRange and compares them. Phases alternate between mostly inserting and mostly erasing,
// so that the container runs full (and must refuse) and drains again.
template <class C> void RunAgainstStd(C& c, uint32_t seed, int keyRange, int operations)
{
    // True when c.value(0u) compiles. The expression is not evaluated, so no slot is read, and for
    // sets the value checks drop out.
    constexpr bool isMap = requires
    {
        c.value(0u);
    };
    std::mt19937 rng(seed);
    std::map<int, int> ref;
    int refusedFull = 0;
    int refusedDuplicate = 0;
    int drained = 0;
    for (int op = 0; op < operations; ++op)
    {
        // Operations 0 to 2999 insert with a share of 85 percent, 3000 to 5999 with 10 percent,
        // and so on in turn.
        const uint32_t insertShare = (op / 3000) % 2 == 0 ? 85 : 10;
        // keyRange must exceed the capacity, or the container could not fill up and refusedFull
        // would stay 0.
        const int key = static_cast<int>(rng() % keyRange);
        const int value = static_cast<int>(rng());
        const uint32_t kind = rng() % 100;
        // Both lookups are taken before the operation, so the branches below can tell what the
        // state was when it began.
        const auto it = ref.find(key);
        const uint32_t at = c.find(key);
        ASSERT_EQ(at != quib::null_index, it != ref.end()) << "op " << op << " key " << key;
        if constexpr (isMap)
        {
            if (at != quib::null_index)
            {
                ASSERT_EQ(ValueOf(c, at), it->second);
            }
        }
        if (kind < insertShare)
        {
            uint32_t got;
            if constexpr (isMap)
                got = c.insert(key, value);
            else
                got = c.insert(key);
            // Worked out from the reference before it changes: the key must be new and a slot must
            // be free.
            const bool fits = it == ref.end() && static_cast<int>(ref.size()) < C::capacity;
            ASSERT_EQ(got != quib::null_index, fits) << "op " << op << " key " << key;
            if (fits)
            {
                ref.emplace(key, value);
                ASSERT_EQ(c.find(key), got);
            }
            else
                ++(it != ref.end() ? refusedDuplicate : refusedFull);
        }
        else if (kind % 2 == 0)
            ASSERT_EQ(c.erase(key), ref.erase(key) == 1) << "op " << op;
        else if (rng() % 2000 != 0)
        {
            // The unsigned argument selects erasing by index, where the int key above selects
            // erasing by key. For an absent key, at is null_index and the call must return false.
            ASSERT_EQ(c.erase(at), at != quib::null_index) << "op " << op; // by index
            ref.erase(key);
        }
        else
        {
            c.clear();
            ref.clear();
        }
        drained += ref.empty();
        ASSERT_EQ(c.size(), static_cast<int>(ref.size()));
        ASSERT_EQ(c.full(), c.size() == C::capacity);
        ASSERT_EQ(c.empty(), ref.empty());
        // The full comparison visits every node, so it runs on each seventh operation and once
        // more on the last.
        if (op % 7 == 0 || op == operations - 1)
        {
            ASSERT_TRUE(IsValidTree(c)) << "after op " << op;
            auto r = ref.begin();
            // Both walks advance together. The check inside stops before reading past the
            // reference, and the one after the loop catches a container that ends too early.
            for (uint32_t i = c.begin(); i != quib::null_index; i = c.next(i), ++r)
            {
                ASSERT_NE(r, ref.end());
                ASSERT_EQ(c.key(i), r->first);
                if constexpr (isMap)
                {
                    ASSERT_EQ(ValueOf(c, i), r->second);
                }
            }
            ASSERT_EQ(r, ref.end());
        }
    }
    // The sequence reached the states it is meant to cover.
    EXPECT_GT(refusedFull, 0);
    EXPECT_GT(refusedDuplicate, 0);
    EXPECT_GT(drained, 0);
}

TEST(QuibTree, MapMatchesStdMapUnderRandomOperations)
{
    // 400 possible keys against 300 slots let the map fill up and refuse new keys.
    quib::map_vs<int, int, 300> map;
    RunAgainstStd(map, 20240611, 400, 100000);
}

// Maps are built in blocks that are not cleared first: node and value slots are not
// written until used, so nothing may read a slot before it is.
TEST(QuibTree, MapBuiltOnUnclearedMemoryMatchesStdMap)
{
    using Map = quib::map_vs<int, int, 300>;
    alignas(Map) unsigned char block[sizeof(Map)];
    memset(block, 0xA5, sizeof block);
    // Without parentheses after Map there is no value-initialisation, which could zero the members
    // and hide a read of an unwritten slot.
    Map* map = new (block) Map;
    RunAgainstStd(*map, 99, 400, 20000);
    // Placement new leaves nobody to destroy the map, so the destructor is called by hand.
    map->~Map();
}

TEST(QuibTree, SetMatchesStdSetUnderRandomOperations)
{
    quib::set_vs<int, 64> set;
    RunAgainstStd(set, 7, 90, 30000);
}

TEST(QuibTree, ObjectMapMatchesAndKeepsOneLiveValuePerEntry)
{
    // The counters are reset before the map exists, and the inner block ends the map's life before
    // the last check.
    CountedScope scope;
    {
        quib::map_os<int, SCounted, 100> map;
        RunAgainstStd(map, 99, 130, 30000);
        EXPECT_EQ(SCounted::s_live, map.size());
        map.clear();
        EXPECT_EQ(SCounted::s_live, 0);
        map.insert(1, 10);
        map.insert(2, 20);
        EXPECT_EQ(SCounted::s_live, 2);
    }
    EXPECT_EQ(SCounted::s_live, 0); // the map's destruction destroys what it holds
}

TEST(QuibTree, EmptyMap)
{
    quib::map_vs<int, int, 8> map;
    EXPECT_EQ(map.begin(), quib::null_index);
    EXPECT_EQ(map.find(0), quib::null_index);
    EXPECT_EQ(map.next(quib::null_index), quib::null_index);
    EXPECT_FALSE(map.erase(3));
    // Erasing by the null index, which a failed find returns, must be refused like any absent
    // entry.
    EXPECT_FALSE(map.erase(quib::null_index));
    EXPECT_FALSE(map.erase(7u)); // a free index
    EXPECT_TRUE(map.empty());
    EXPECT_TRUE(IsValidTree(map));
}

TEST(QuibTree, EraseOfNodeWithTwoChildren)
{
    quib::map_vs<int, int, 8> map;
    for (int k : {5, 3, 8})
        map.insert(k, k * 10);
    std::vector<int> walk;
    for (uint32_t i = map.begin(); i != quib::null_index; i = map.next(i))
        walk.push_back(map.key(i));
    EXPECT_EQ(walk, (std::vector<int>{3, 5, 8}));
    // 5 went in first with 3 and 8 below it, so this removes a node that has both children.
    EXPECT_TRUE(map.erase(5));
    walk.clear();
    for (uint32_t i = map.begin(); i != quib::null_index; i = map.next(i))
        walk.push_back(map.value(i));
    EXPECT_EQ(walk, (std::vector<int>{30, 80})); // values stay with their keys
    EXPECT_TRUE(IsValidTree(map));
}

// With N = 4: indices 0..3 in order, refusal when full or duplicate without change, and
// released indices reused first-in first-out.
template <class C> void CheckSmallCapacity(C& c, auto insert)
{
    // The insert callable hides the difference between maps and sets. A fresh container hands out
    // index 0 for 'a' up to 3 for 'd'.
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(insert(c, static_cast<int>('a' + i)), i);
    EXPECT_TRUE(c.full());
    EXPECT_EQ(insert(c, 'e'), quib::null_index);
    EXPECT_EQ(insert(c, 'b'), quib::null_index);
    EXPECT_EQ(c.size(), 4);
    EXPECT_EQ(c.find('e'), quib::null_index);
    EXPECT_TRUE(IsValidTree(c));

    // The int type selects erasing by key; an unsigned argument would be taken as an index.
    EXPECT_TRUE(c.erase(int{'b'}));
    EXPECT_TRUE(c.erase(int{'a'}));
    EXPECT_EQ(insert(c, 'c'), quib::null_index); // duplicate, with room left
    EXPECT_EQ(c.size(), 2);
    // 'b' freed index 1 before 'a' freed index 0, so 'x' gets 1 and 'y' gets 0. Reuse of the
    // latest release first would swap them.
    EXPECT_EQ(insert(c, 'x'), 1u);
    EXPECT_EQ(insert(c, 'y'), 0u);
    EXPECT_EQ(c.key(c.begin()), 'c');
    EXPECT_TRUE(IsValidTree(c));
}

TEST(QuibTree, SmallCapacityRefusesAndReusesIndicesInOrder)
{
    {
        quib::map_vs<int, int, 4> map;
        CheckSmallCapacity(map, [](auto& m, int k) { return m.insert(k, k); });
        EXPECT_EQ(map.value(map.find('d')), 'd'); // refusals kept the values
    }
    {
        quib::set_vs<int, 4> set;
        CheckSmallCapacity(set, [](auto& s, int k) { return s.insert(k); });
    }
    {
        CountedScope scope;
        quib::map_os<int, SCounted, 4> map;
        CheckSmallCapacity(map, [](auto& m, int k) { return m.insert(k, k); });
        // The six are a, b, c, d, x and y; c, d, x and y are still held, which gives the four live
        // ones.
        EXPECT_EQ(SCounted::s_made, 6); // refused inserts construct nothing
        EXPECT_EQ(SCounted::s_live, 4);
    }
}

TEST(QuibTree, UnsignedKeysEraseThroughIndex)
{
    quib::set_vs<uint32_t, 4> set;
    set.insert(7u);
    // With unsigned keys, a key and an index have the same type, so erase_at states that an index
    // is meant.
    EXPECT_TRUE(set.erase_at(set.find(7u)));
    EXPECT_TRUE(set.empty());
}

struct SBase
{
    // Each SSmall adds 1 when destroyed. An SLarge adds 100 and then 1 from its base, so the total
    // shows which destructors ran.
    static inline int s_destroyed = 0;
    virtual ~SBase() = default;
    virtual int Id() const = 0;
};

struct SSmall : SBase
{
    explicit SSmall(int id) : m_id(id) {}
    ~SSmall() override { ++s_destroyed; }
    int Id() const override { return m_id; }
    int m_id;
};

struct SLarge : SSmall
{
    explicit SLarge(int id) : SSmall(id * 100) {}
    ~SLarge() override { s_destroyed += 100; }
    // Makes this type larger than SSmall, so one map holds objects of different sizes.
    char m_pad[20] = {};
};

TEST(QuibTree, PolymorphicMapDestroysThroughVirtualDestructor)
{
    SBase::s_destroyed = 0;
    {
        quib::map_is<int, SBase, 3, 32> map;
        // This map's insert returns storage instead of an index. The object must be built there at
        // once, because the map later destroys the entry through SBase.
        new (map.insert(1)) SSmall(1);
        EXPECT_NE(map.emplace<SLarge>(2, 2), nullptr);
        EXPECT_EQ(map.insert(1), nullptr);
        map.emplace<SSmall>(3, 3);
        EXPECT_EQ(map.emplace<SSmall>(4, 4), nullptr); // full
        EXPECT_EQ(map.value(map.find(2))->Id(), 200);
        EXPECT_EQ(SBase::s_destroyed, 0);

        EXPECT_TRUE(map.erase(2));
        EXPECT_EQ(SBase::s_destroyed, 101); // both destructors of SLarge ran
        map.clear();
        // The two SSmall objects with keys 1 and 3 add 1 each to the 101.
        EXPECT_EQ(SBase::s_destroyed, 103);
        map.emplace<SSmall>(5, 5);
    }
    EXPECT_EQ(SBase::s_destroyed, 104); // the map's own destruction
}

// A record key ordered field by field.
struct SPairKey
{
    int m_a;
    int m_b;
    // m_b decides only when m_a is equal, so {1, 9} comes before {2, 0}.
    bool operator<(const SPairKey& o) const { return m_a != o.m_a ? m_a < o.m_a : m_b < o.m_b; }
};

TEST(QuibTree, RecordKeysOrderByTheirFields)
{
    quib::set_vs<SPairKey, 8> set;
    for (SPairKey k : {SPairKey{2, 1}, {1, 9}, {2, 0}, {1, 3}})
        set.insert(k);
    // Neither {1, 3} is less than the other, which is what makes the second one a duplicate.
    EXPECT_EQ(set.insert({1, 3}), quib::null_index);
    std::vector<std::pair<int, int>> walk;
    for (uint32_t i = set.begin(); i != quib::null_index; i = set.next(i))
        walk.emplace_back(set.key(i).m_a, set.key(i).m_b);
    EXPECT_EQ(walk, (std::vector<std::pair<int, int>>{{1, 3}, {1, 9}, {2, 0}, {2, 1}}));
}

template <class Key> void CheckCaseInsensitiveKeys()
{
    quib::map_vs<Key, int, 8> map;
    const uint32_t fire = map.insert("fire", 1);
    ASSERT_NE(fire, quib::null_index);
    for (const char* probe : {"fire", "Fire", "FIRE", "fIrE"})
        EXPECT_EQ(map.find(probe), fire) << probe;
    // A shorter or longer text must not match, so the comparison has to take in the whole key.
    EXPECT_EQ(map.find("fir"), quib::null_index);
    EXPECT_EQ(map.find("fire2"), quib::null_index);
    EXPECT_EQ(map.insert("FIRE", 2), quib::null_index);
    map.insert("Banana", 3);
    map.insert("apple", 4);
    map.insert("cherry", 5);
    std::string walk;
    for (uint32_t i = map.begin(); i != quib::null_index; i = map.next(i))
        walk += std::string(map.key(i).c_str()) + " ";
    // Plain byte order would put the capital B first. The walk also shows that the spelling given
    // at insertion is kept.
    EXPECT_EQ(walk, "apple Banana cherry fire ");
    EXPECT_TRUE(map.erase("CHERRY"));
    EXPECT_TRUE(IsValidTree(map));
}

TEST(QuibText, StringKeysCompareCaseInsensitively)
{
    CheckCaseInsensitiveKeys<quib::string_vs<16>>();
    CheckCaseInsensitiveKeys<quib::pstring_vs>();
}

TEST(QuibText, StringAssignmentTruncatesAndKeepsGuard)
{
    const std::string hundred(100, 'x');
    struct SCase
    {
        const char* m_text;
        size_t m_kept;
    };
    // 63 characters and the terminator fill the 64 places. Skipping 37 of the hundred leaves
    // exactly 63, skipping 38 leaves 62, and a null pointer gives an empty string.
    const SCase cases[] = {{hundred.c_str(), 63},
                           {hundred.c_str() + 37, 63},
                           {hundred.c_str() + 37 + 1, 62},
                           {"", 0},
                           {nullptr, 0}};
    for (const SCase& c : cases)
    {
        quib::string_vs<64> s;
        // The earlier text makes the empty and null cases prove that the assignment removes old
        // content.
        s = "previous text";
        s = c.m_text;
        EXPECT_EQ(s.length(), static_cast<int>(c.m_kept));
        EXPECT_EQ(std::string(s.c_str()), std::string(c.m_kept, 'x'));
        EXPECT_EQ(s.empty(), c.m_kept == 0);
        // The byte at offset 64 lies just behind the characters, so a terminator or character
        // written one place too far would change it.
        EXPECT_EQ(reinterpret_cast<const unsigned char*>(&s)[64], 0x7F);
    }
    static_assert(sizeof(quib::string_vs<64>) == 65);
    // The single place is taken by the terminator, so nothing of the text is kept.
    quib::string_vs<1> tiny("abc");
    EXPECT_TRUE(tiny.empty());
    EXPECT_EQ(reinterpret_cast<const unsigned char*>(&tiny)[1], 0x7F);
    quib::string_vs<8> fresh;
    EXPECT_TRUE(fresh.empty());
    EXPECT_EQ(reinterpret_cast<const unsigned char*>(&fresh)[8], 0x7F);
}

TEST(QuibVector, PushRefusesWhenFullAndEraseKeepsOrder)
{
    quib::vector_vs<int, 4> v;
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(v.push_back(i * 10));
    EXPECT_TRUE(v.full());
    EXPECT_FALSE(v.push_back(99));
    EXPECT_EQ(v.size(), 4);
    // Removing 10 moves 20 and 30 down one place, which leaves three elements and makes index 3
    // out of range for the next call.
    EXPECT_TRUE(v.erase_at(1));
    EXPECT_FALSE(v.erase_at(3));
    EXPECT_EQ(std::vector<int>(v.begin(), v.end()), (std::vector<int>{0, 20, 30}));
    v.clear();
    EXPECT_TRUE(v.empty());
}

} // namespace
