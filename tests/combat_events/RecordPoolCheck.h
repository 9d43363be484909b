// The reuse order shared by the events' fixed record pools: first in, first out.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <random>
#include <vector>

// Takes every record of a pool, then gives records back and takes them in a random mix
// for `steps` steps: records never taken must come in ascending order from a pool none
// of whose records are taken, and given-back ones in the order given back, through many
// laps of its ring. take() gives a record or null, give(record) gives one back and
// inUse() counts the records taken.
template <class Record, class Take, class Give, class InUse>
void CheckFirstInFirstOut(int32_t capacity, Take take, Give give, InUse inUse, uint32_t seed, int32_t steps)
{
    const int32_t before = inUse();
    std::vector<Record*> held;
    while (Record* record = take())
    {
        if (before == 0 && !held.empty())
        {
            ASSERT_EQ(record, held.back() + 1) << "a fresh pool gives its records in order";
        }
        held.push_back(record);
    }
    ASSERT_EQ(inUse(), capacity);
    std::mt19937 random(seed);
    std::shuffle(held.begin(), held.end(), random);
    std::deque<Record*> model;
    for (int32_t step = 0; step < steps; ++step)
    {
        if (!held.empty() && (model.empty() || random() % 2))
        {
            const size_t at = random() % held.size();
            give(held[at]);
            model.push_back(held[at]);
            held.erase(held.begin() + long(at));
        }
        else
        {
            Record* record = take();
            ASSERT_EQ(record, model.empty() ? nullptr : model.front()) << "step " << step;
            if (!record) continue;
            model.pop_front();
            held.push_back(record);
        }
        ASSERT_EQ(inUse(), before + int32_t(held.size()));
    }
    for (Record* record : held)
        give(record);
}
