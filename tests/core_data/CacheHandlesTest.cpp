// The named handle cache: keys compared without case and kept whole (up to 255 characters), the first
// registration kept, the capacity, releases by owner and group, and the key functions.
#include <cstdio>
#include <cctype>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/data/CacheHandles.h"

namespace
{
// A cache that records which handles the index released through it.
class CFakeCache : public ICacheBase
{
  public:
    void ReleaseHandle(uint32_t handle, uint32_t poolId) override { m_released.emplace_back(handle, poolId); }
    void ReleaseGroup(uint32_t) override {}
    std::vector<std::pair<uint32_t, uint32_t>> m_released;
};

class CacheHandles : public ::testing::Test
{
  protected:
    std::unique_ptr<CCacheHandleMap> m_index = std::make_unique<CCacheHandleMap>();
    CFakeCache m_xml;
    CFakeCache m_textures;
};
} // namespace

TEST_F(CacheHandles, FirstRegistrationStays)
{
    CCacheHandleMap* index = m_index.get();
    EXPECT_TRUE(AddCacheHandle(index, "data/a.xmlb", 4, &m_xml, 11));
    EXPECT_FALSE(AddCacheHandle(index, "data/a.xmlb", 4, &m_xml, 12));
    EXPECT_FALSE(AddCacheHandle(index, "DATA/A.XMLB", 4, &m_textures, 13));
    EXPECT_TRUE(AddCacheHandle(index, "data/a.xmlb", 12, &m_xml, 14));

    const SCacheHandle* entry = FindCacheHandle(index, "4:Data/A.xmlb");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->m_uHandle, 11u);
    EXPECT_EQ(entry->m_pOwner, &m_xml);
    EXPECT_EQ(entry->m_uPoolId, 4u);
    EXPECT_STREQ(entry->m_pszKey, "4:data/a.xmlb");
    EXPECT_EQ(FindCacheHandle(index, "12:data/a.xmlb")->m_uHandle, 14u);
    EXPECT_EQ(FindCacheHandle(index, nullptr), nullptr);
    EXPECT_EQ(index->size(), 2);
}

TEST_F(CacheHandles, LongKeysAreKeptWhole)
{
    // Two 80-character keys that differ after character 67 are two items.
    const std::string shared(65, 'n');
    const std::string first = shared + "first_of_two_long_names", second = shared + "second_of_two_long_name";
    ASSERT_EQ(first.size() + 2, 90u);
    EXPECT_TRUE(AddCacheHandle(m_index.get(), first.c_str(), 4, &m_xml, 1));
    EXPECT_TRUE(AddCacheHandle(m_index.get(), second.c_str(), 4, &m_xml, 2));
    EXPECT_EQ(FindCacheHandle(m_index.get(), ("4:" + first).c_str())->m_uHandle, 1u);
    EXPECT_EQ(FindCacheHandle(m_index.get(), ("4:" + second).c_str())->m_uHandle, 2u);
    EXPECT_EQ(FindCacheHandle(m_index.get(), ("4:" + shared).c_str()), nullptr);
    // A key of 255 characters is whole; one longer is cut there, as the key buffer cuts it.
    const std::string longest(253, 'k');
    EXPECT_TRUE(AddCacheHandle(m_index.get(), longest.c_str(), 4, &m_xml, 3));
    EXPECT_EQ(FindCacheHandle(m_index.get(), ("4:" + longest).c_str())->m_uHandle, 3u);
    EXPECT_EQ(FindCacheHandle(m_index.get(), ("4:" + longest + "tail").c_str())->m_uHandle, 3u);
    EXPECT_EQ(FindCacheHandle(m_index.get(), ("4:" + longest.substr(1)).c_str()), nullptr);
}

TEST_F(CacheHandles, RefusesWhenFull)
{
    for (int i = 0; i < kCacheHandleCapacity; ++i)
        ASSERT_TRUE(AddCacheHandle(m_index.get(), ("n" + std::to_string(i)).c_str(), 4, &m_xml, uint32_t(i)));
    EXPECT_TRUE(IsCacheHandleMapFull(m_index.get()));
    EXPECT_FALSE(AddCacheHandle(m_index.get(), "one more", 4, &m_xml, 999));
    EXPECT_EQ(m_index->size(), kCacheHandleCapacity);
}

TEST_F(CacheHandles, ReleasesByOwnerAndGroup)
{
    CCacheHandleMap* index = m_index.get();
    AddCacheHandle(index, "maps/a.xmlb", 12, &m_xml, 1);
    AddCacheHandle(index, "maps/b.xmlb", 12, &m_xml, 2);
    AddCacheHandle(index, "maps/c.xmlb", 4, &m_xml, 3);
    AddCacheHandle(index, "textures/t", 12, &m_textures, 4);

    // The texture cache's group 12 leaves the data files in place.
    ReleaseCacheHandles(index, 12, &m_textures);
    EXPECT_EQ(m_textures.m_released, (std::vector<std::pair<uint32_t, uint32_t>>{{4, 12}}));
    EXPECT_EQ(index->size(), 3);

    ReleaseCacheHandles(index, 12, &m_xml);
    EXPECT_EQ(m_xml.m_released, (std::vector<std::pair<uint32_t, uint32_t>>{{1, 12}, {2, 12}}));
    EXPECT_EQ(FindCacheHandle(index, "12:maps/a.xmlb"), nullptr);
    EXPECT_NE(FindCacheHandle(index, "4:maps/c.xmlb"), nullptr);

    // A removal for another group or owner does nothing.
    RemoveCacheHandle(index, "maps/c.xmlb", 12, &m_xml);
    RemoveCacheHandle(index, "maps/c.xmlb", 4, &m_textures);
    EXPECT_EQ(index->size(), 1);
    RemoveCacheHandle(index, "maps/c.xmlb", 4, &m_xml);
    EXPECT_EQ(index->size(), 0);
    EXPECT_EQ(m_xml.m_released.back(), (std::pair<uint32_t, uint32_t>{3, 4}));
}

// A release skips a group known to be empty: the count behind that follows refused,
// removed and released entries, and a group emptied and filled again is released again.
TEST_F(CacheHandles, AGroupEmptiedAndFilledAgainIsReleasedAgain)
{
    CCacheHandleMap* index = m_index.get();
    AddCacheHandle(index, "maps/a.xmlb", 4, &m_xml, 1);
    AddCacheHandle(index, "MAPS/A.XMLB", 4, &m_textures, 2); // refused: the key is held
    RemoveCacheHandle(index, "maps/a.xmlb", 4, &m_xml);
    ReleaseCacheHandles(index, 4, &m_textures);
    EXPECT_TRUE(m_textures.m_released.empty());

    AddCacheHandle(index, "maps/b.xmlb", 4, &m_xml, 3);
    AddCacheHandle(index, "maps/c.xmlb", 30, &m_xml, 4); // a group past the counted ones
    ReleaseCacheHandles(index, 4, &m_xml);
    ReleaseCacheHandles(index, 4, &m_xml);
    AddCacheHandle(index, "maps/b.xmlb", 4, &m_xml, 5);
    ReleaseCacheHandles(index, 4, &m_xml);
    ReleaseCacheHandles(index, 30, &m_xml);
    EXPECT_EQ(m_xml.m_released,
              (std::vector<std::pair<uint32_t, uint32_t>>{{1, 4}, {3, 4}, {5, 4}, {4, 30}}));
    EXPECT_EQ(index->size(), 0);
}

TEST(CacheKeys, FormatAndSplit)
{
    char key[kPoolKeyBufferSize];
    FormatPoolKey(4, "data/values.xmlb", key);
    EXPECT_STREQ(key, "4:data/values.xmlb");
    const char* first = FormatPoolKeyStatic(12, "maps/x");
    EXPECT_STREQ(first, "12:maps/x");
    EXPECT_EQ(FormatPoolKeyStatic(3, "y"), first); // one buffer, overwritten

    // The key is exactly what "%i:%s" prints, cut to the buffer, -1 when it does not fit.
    const std::string fits(kPoolKeyBufferSize - 3, 'n'), over(kPoolKeyBufferSize - 2, 'o');
    const std::pair<uint32_t, const char*> keys[] = {
        {0, ""},          {7, "a"},          {12, "maps/x"},   {1000000, "b"},  {0xFFFFFFFFu, "neg"},
        {0x80000000u, "min"}, {9, fits.c_str()}, {10, fits.c_str()}, {9, over.c_str()}, {3, nullptr},
        {99, "c"},        {100, "d"}};
    for (const auto& [pool, name] : keys)
    {
        char expected[kPoolKeyBufferSize];
        const int printed = snprintf(expected, sizeof expected, "%i:%s", int(pool), name ? name : "");
        char formatted[kPoolKeyBufferSize];
        memset(formatted, 'x', sizeof formatted);
        EXPECT_EQ(FormatPoolKey(pool, name, formatted), printed < kPoolKeyBufferSize ? printed : -1) << pool;
        EXPECT_STREQ(formatted, expected) << pool;
    }

    struct SCase
    {
        const char* m_pszKey;
        bool m_bParsed;
        uint32_t m_uPool;
        bool m_bStripped;
        const char* m_pszName;
        bool m_bPrefixed;
        const char* m_pszPrefix;
    };
    for (const SCase& c :
         {SCase{"12:maps/x", true, 12, true, "maps/x", true, "12"},
          SCase{"30:maps/x", false, 0, true, "maps/x", true, "30"},
          SCase{"-2:maps/x", false, 0, true, "maps/x", true, "-2"},
          SCase{"maps/x", false, 0, true, "maps/x", false, ""}, SCase{"4:", true, 4, false, "", true, "4"}})
    {
        uint32_t pool = 99;
        EXPECT_EQ(ParsePoolPrefix(c.m_pszKey, pool), c.m_bParsed) << c.m_pszKey;
        EXPECT_EQ(pool, c.m_uPool) << c.m_pszKey;
        char text[64];
        EXPECT_EQ(StripPoolPrefix(c.m_pszKey, text, sizeof(text)), c.m_bStripped) << c.m_pszKey;
        EXPECT_STREQ(text, c.m_pszName);
        EXPECT_EQ(CopyPoolPrefix(c.m_pszKey, text, sizeof(text)), c.m_bPrefixed) << c.m_pszKey;
        EXPECT_STREQ(text, c.m_pszPrefix);
    }
}

// The index answers as an ordered map of keys folded to lower case (and cut to the
// longest key) would, through many registrations and removals that fill it to capacity
// (so that probes collide and removals move entries), in any spelling of case.
TEST_F(CacheHandles, LookupsAgreeWithAnOrderedMapThroughFillsAndRemovals)
{
    CCacheHandleMap* index = m_index.get();
    std::map<std::string, uint32_t> model; // "<group>:<name>" folded and cut -> handle
    const auto folded = [](std::string key)
    {
        key = key.substr(0, kCacheKeySize - 1);
        for (char& c : key)
            c = char(c >= 'A' && c <= 'Z' ? c + 32 : c);
        return key;
    };
    const std::string longStem(260, 'L');
    const auto nameOf = [&](uint32_t n)
    {
        switch (n % 5)
        {
        case 0: return "data/Item" + std::to_string(n) + ".xmlb";
        case 1: return "DATA/item" + std::to_string(n % 40) + ".XMLB"; // repeats in other spellings
        case 2: return longStem + std::to_string(n);                   // differs after the cut only
        case 3: return std::string(n % 7, 'x');                        // short, and once empty
        default: return "maps/z" + std::to_string(n * 7919u % 1000);
        }
    };
    uint32_t state = 12345;
    bool filled = false;
    const auto random = [&]()
    {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    for (int step = 0; step < 8000; ++step)
    {
        const uint32_t n = random() % 900;
        const uint32_t group = random() % 3 + 3;
        const std::string name = nameOf(n);
        const std::string key = std::to_string(group) + ":" + name;
        switch (random() % 8)
        {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
        {
            const bool added = AddCacheHandle(index, name.c_str(), group, &m_xml, uint32_t(step));
            const bool fits = model.size() < size_t(kCacheHandleCapacity);
            const bool fresh = fits && model.emplace(folded(key), uint32_t(step)).second;
            ASSERT_EQ(added, fresh) << key;
            break;
        }
        case 5:
        case 6:
            RemoveCacheHandle(index, name.c_str(), group, &m_xml);
            model.erase(folded(key));
            break;
        default:
            if (random() % 400 == 0)
            {
                ReleaseCacheHandles(index, group, &m_xml);
                const std::string prefix = std::to_string(group) + ":";
                for (auto at = model.begin(); at != model.end();)
                    at = at->first.compare(0, prefix.size(), prefix) == 0 ? model.erase(at) : std::next(at);
            }
            break;
        }
        std::string probe = key;
        for (char& c : probe)
            c = char(random() % 2 ? toupper(c) : c);
        const SCacheHandle* entry = FindCacheHandle(index, probe.c_str());
        const auto expected = model.find(folded(key));
        ASSERT_EQ(entry != nullptr, expected != model.end()) << probe;
        if (entry)
        {
            ASSERT_EQ(entry->m_uHandle, expected->second) << probe;
        }
        ASSERT_EQ(size_t(index->size()), model.size());
        filled = filled || model.size() == size_t(kCacheHandleCapacity);
    }
    EXPECT_TRUE(filled) << "the run reaches the capacity; ends at " << model.size();
    // Every key the model holds is found, and the walk is in the model's order.
    std::vector<std::string> walked;
    for (uint32_t at = index->begin(); at != quib::null_index; at = index->next(at))
    {
        walked.push_back(folded(index->key(at).c_str()));
        EXPECT_EQ(FindCacheHandle(index, index->key(at).c_str()), &index->value(at));
    }
    std::vector<std::string> keys;
    for (const auto& [key, handle] : model)
        keys.push_back(key);
    EXPECT_EQ(walked, keys);
}
