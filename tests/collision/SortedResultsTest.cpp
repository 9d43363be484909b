// Sorted query results: the heap sort's order of keys and ties, the sort orders, hits of
// entries and the result pool.
#include <map>
#include <vector>

#include "CollideTestSupport.h"
#include "collision/SortedResults.h"

namespace
{
// Keys given per entity.
class CKeyTable final : public CSortOrder
{
  public:
    float GetKey(CEntity* entity) const override
    {
        const auto found = m_keys.find(entity);
        return found == m_keys.end() ? 0.0f : found->second;
    }
    std::map<const CEntity*, float> m_keys;
};
} // namespace

class SortedResults : public CollideFixture
{
};

TEST_F(SortedResults, OrdersAndTies)
{
    struct SCase
    {
        std::vector<float> m_keys;   // of the entities in slot order
        std::vector<int> m_expected; // entity numbers (1-based, slot order) as sorted
    };
    const SCase cases[] = {
        {{0.5f, 0.5f, 0.25f}, {3, 2, 1}},  {{0.0f, 0.0f, 0.0f}, {1, 2, 3}},
        {{0.3f, 0.1f, 0.2f}, {2, 3, 1}},   {{1.0f, 1.0f, 1.0f, 1.0f}, {2, 3, 4, 1}},
        {{-1.0f, 2.0f, -1.0f}, {1, 3, 2}},
    };
    for (const SCase& c : cases)
    {
        GetWorld()->Clear();
        std::vector<CBodyEntity*> bodies;
        for (size_t i = 0; i < c.m_keys.size(); ++i)
            bodies.push_back(MakeBody("e", {static_cast<float>(i), 0, 0}, 2, {1, 1, 1}));
        std::sort(bodies.begin(), bodies.end(), [](CEntity* a, CEntity* b) { return Slot(a) < Slot(b); });
        CKeyTable keys;
        for (size_t i = 0; i < bodies.size(); ++i)
            keys.m_keys[bodies[i]] = c.m_keys[i];
        CStaticQuery* query = CreateQueryAll(0);
        CStaticOrder* order = CreateOrder(*query, keys);
        ASSERT_NE(order, nullptr);
        ASSERT_EQ(order->GetCount(), static_cast<int32_t>(c.m_expected.size()));
        for (size_t i = 0; i < c.m_expected.size(); ++i)
            EXPECT_EQ(order->GetEntity(static_cast<int32_t>(i)), bodies[c.m_expected[i] - 1])
                << "case " << c.m_keys[0] << " entry " << i;
        ReleaseOrder(order);
        ReleaseQuery(query);
    }
}

TEST_F(SortedResults, SortOrdersAndHits)
{
    CBodyEntity* a = MakeBody("a", {10, 0, 0}, 2, {1, 1, 1});
    CBodyEntity* b = MakeBody("b", {4, 0, 50}, 2, {1, 1, 1});
    CStaticQuery* query = CreateQueryAll(0);

    // By trace fraction without hits: all keys 0, slot order, no hit records.
    CStaticOrder* order = CreateOrder(*query, CSortByTraceFraction(*query));
    EXPECT_EQ(order->GetEntity(0), Slot(a) < Slot(b) ? a : b);
    EXPECT_EQ(order->GetHit(0), nullptr);
    ReleaseOrder(order);

    // Distance on x and y only: b is nearer; on all axes a is.
    order = CreateOrder(*query, CSortByOriginDistance({0, 0, 0}, 3));
    EXPECT_EQ(order->GetEntity(0), b);
    EXPECT_FLOAT_EQ(order->GetKey(0), 16.0f);
    ReleaseOrder(order);
    order = CreateOrder(*query, CSortByCenterDistance({0, 0, 0}, 7));
    EXPECT_EQ(order->GetEntity(0), a);
    ReleaseOrder(order);
    // Least in the direction first.
    order = CreateOrder(*query, CSortByDotProduct({0, 0, 0}, {0, 0, 1}, 7));
    EXPECT_EQ(order->GetEntity(0), a);
    EXPECT_EQ(order->GetEntity(5), nullptr);
    ReleaseOrder(order);

    // After a trace the hit entity comes first by fraction, with its record.
    query->SetTraceOption3(0);
    query->TraceSegment({0, 0, 0}, {20, 0, 0}, {0, 0, 0});
    order = CreateOrder(*query, CSortByTraceFraction(*query));
    ASSERT_EQ(order->GetCount(), 1);
    EXPECT_EQ(order->GetEntity(0), a);
    EXPECT_EQ(order->GetHit(0), query->GetHitOf(a));
    ReleaseOrder(order);
    ReleaseQuery(query);

    // The pool of eight.
    query = CreateQueryEmptyOrAll(false);
    CStaticOrder* taken[8];
    for (CStaticOrder*& o : taken)
    {
        o = CreateOrder(*query, CSortOrder());
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->GetCount(), 0);
    }
    EXPECT_EQ(CreateOrder(*query, CSortOrder()), nullptr);
    ReleaseOrder(nullptr);
    for (CStaticOrder* o : taken)
        ReleaseOrder(o);
    ReleaseQuery(query);
}
