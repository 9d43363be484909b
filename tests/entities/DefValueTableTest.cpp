// The definitions' value table against an ordered map of the same pairs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <new>
#include <memory>
#include <random>
#include <utility>

#include "entities/DefValueTable.h"

namespace
{
handle_str<3> H(uint32_t value)
{
    return handle_str<3>::FromValue(value);
}

// Random stores, replacements and lookups to capacity and past it, then a clear and a
// refill: every answer as the ordered map gives it. Handles are drawn from a few narrow
// ranges (and ones alike in their low bits) so that pairs meet in the index.
template <int N> void CheckAgainstOrderedMap(CDefValueTable<N>* table, uint32_t seed)
{
    std::mt19937 random(seed);
    auto handle = [&random]() -> uint32_t
    {
        switch (random() % 3)
        {
        case 0: return 1 + random() % 40;
        case 1: return (1 + random() % 8) << 20;
        default: return 0xFFFF0000u + random() % 16;
        }
    };
    for (int round = 0; round < 2; ++round)
    {
        // A clear of the empty table (new, or cleared just before) leaves it usable.
        table->clear();
        EXPECT_EQ(table->size(), 0);
        std::map<std::pair<uint32_t, uint32_t>, uint32_t> expected;
        for (int step = 0; step < 6 * N; ++step)
        {
            const uint32_t def = handle(), key = handle(), value = 1 + random() % 1000;
            const uint32_t at = table->find(H(def), H(key));
            const auto it = expected.find({def, key});
            ASSERT_EQ(at == quib::null_index, it == expected.end()) << def << " " << key;
            if (at != quib::null_index)
            {
                ASSERT_EQ(table->value(at).value(), it->second);
            }
            if (random() % 4 == 0 && at != quib::null_index)
            {
                table->set_value(at, H(value));
                it->second = value;
                continue;
            }
            const uint32_t taken = table->insert(H(def), H(key), H(value));
            const bool fits = it == expected.end() && expected.size() < static_cast<size_t>(N);
            ASSERT_EQ(taken != quib::null_index, fits) << def << " " << key;
            if (fits)
            {
                expected[{def, key}] = value;
                ASSERT_EQ(table->find(H(def), H(key)), taken);
            }
            ASSERT_EQ(table->size(), static_cast<int32_t>(expected.size()));
            ASSERT_EQ(table->full(), expected.size() == static_cast<size_t>(N));
        }
        for (const auto& [pair, value] : expected)
        {
            const uint32_t at = table->find(H(pair.first), H(pair.second));
            ASSERT_NE(at, quib::null_index);
            EXPECT_EQ(table->value(at).value(), value);
        }
        table->clear();
        EXPECT_EQ(table->size(), 0);
        for (const auto& [pair, value] : expected)
            ASSERT_EQ(table->find(H(pair.first), H(pair.second)), quib::null_index);
    }
}
} // namespace

template <int N> void CheckAgainstOrderedMap(uint32_t seed)
{
    CheckAgainstOrderedMap<N>(std::make_unique<CDefValueTable<N>>().get(), seed);
}

TEST(DefValueTable, AnswersAsAnOrderedMapThroughFillsReplacementsAndClears)
{
    CheckAgainstOrderedMap<37>(1);
    CheckAgainstOrderedMap<3500>(2);
}

// Built on zeroed storage, which it does not clear, the table answers alike.
TEST(DefValueTable, BuiltOnZeroedStorageAnswersAsAnOrderedMap)
{
    using Table = CDefValueTable<3500>;
    void* block = std::calloc(1, sizeof(Table));
    ASSERT_NE(block, nullptr);
    Table* table = new (block) Table(SZeroedStorage{});
    CheckAgainstOrderedMap<3500>(table, 3);
    table->~Table();
    std::free(block);
}
