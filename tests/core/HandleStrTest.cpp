// Interning in small pools of our own (so the global pools stay untouched), the hash
// against a plain reference loop, and the global handle_str pools.
#include "core/HandleStr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
using SmallPool = HandleStrPool<16, 64>;

uint32_t Intern(SmallPool& pool, const char* text)
{
    return InternString(&pool, text, static_cast<int32_t>(StrLen(text) + 1));
}

// One step of a case: intern a text (null: clear the pool) and check the result.
struct SStep
{
    const char* m_pText;
    int32_t m_iSameAs = -1;     // index of an earlier step with the same handle; -1: a new handle
    int32_t m_iSlot = -1;       // expected slot; -1 unchecked; kRefused: handle 0
    int32_t m_iOffset = -1;     // expected text offset; -1 unchecked
    int32_t m_iGeneration = -1; // expected top byte of the handle; -1 unchecked
};
constexpr int32_t kRefused = -2;

struct SInternCase
{
    const char* m_pLabel;
    uint32_t m_uGeneration; // generation the pool starts in
    std::vector<SStep> m_steps;
};

const std::string kLong61(61, 'q'); // 2 + 62 = 64 = T: exactly the room left
const std::string kLong60(60, 'q'); // one byte shorter

const std::vector<SInternCase> kInternCases = {
    {"equal texts give one handle", 0, {{"abc"}, {"abc", 0}}},
    {"case matters", 0, {{"a", -1, 12}, {"A", -1, 1}}}, // "A" hashes to slot 0, which is reserved
    {"a prefix gets its own slot", 0, {{"fireball"}, {"fire"}}},
    {"first text at offset 2", 0, {{"x", -1, -1, 2}, {"yz", -1, -1, 4}, {"w", -1, -1, 7}}},
    {"exact fit refused, one byte shorter stored",
     0,
     {{kLong61.c_str(), -1, kRefused}, {kLong60.c_str(), -1, -1, 2}, {"z", -1, kRefused}}},
    {"same start slot probes to the next", 0, {{"ab", -1, 7}, {"ad", -1, 8}, {"ad", 1, 8}}},
    {"probe wraps past reserved slot 0", 0, {{"aa", -1, 15}, {"ac", -1, 1}, {"ah", -1, 2}}},
    {"generation 127 wraps to 0", 127, {{"abc", -1, 7, -1, 127}, {nullptr}, {"abc", -1, 7, 2, 0}}},
    {"generation 5 becomes 6", 5, {{"abc", -1, -1, -1, 5}, {nullptr}, {"abc", -1, -1, 2, 6}}},
};

TEST(HandleStrPoolTest, InternCases)
{
    for (const SInternCase& c : kInternCases)
    {
        SCOPED_TRACE(c.m_pLabel);
        SmallPool pool;
        ResetStringPool(&pool, c.m_uGeneration);
        std::vector<uint32_t> handles;
        size_t sinceClear = 0;
        for (size_t i = 0; i < c.m_steps.size(); ++i)
        {
            const SStep& step = c.m_steps[i];
            SCOPED_TRACE(i);
            if (!step.m_pText)
            {
                ClearStringPool(&pool);
                EXPECT_EQ(pool.m_uNextFree, 2u);
                handles.push_back(0);
                sinceClear = handles.size();
                continue;
            }
            const uint32_t next = pool.m_uNextFree;
            const uint32_t h = Intern(pool, step.m_pText);
            handles.push_back(h);
            if (step.m_iSlot == kRefused)
            {
                EXPECT_EQ(h, 0u);
                EXPECT_EQ(pool.m_uNextFree, next);
                continue;
            }
            ASSERT_NE(h, 0u);
            EXPECT_STREQ(GetPoolText(&pool, h), step.m_pText);
            if (step.m_iSameAs >= 0)
            {
                EXPECT_EQ(h, handles[step.m_iSameAs]);
            }
            else
            {
                for (size_t j = sinceClear; j < i; ++j)
                    EXPECT_NE(h, handles[j]) << "step " << j;
            }
            if (step.m_iSlot >= 0)
            {
                EXPECT_EQ(h & 0xFFFFFFu, static_cast<uint32_t>(step.m_iSlot));
            }
            if (step.m_iOffset >= 0)
            {
                EXPECT_EQ(pool.m_auSlots[h & 0xFFFFFF], static_cast<uint32_t>(step.m_iOffset));
            }
            if (step.m_iGeneration >= 0)
            {
                EXPECT_EQ(h >> 24, static_cast<uint32_t>(step.m_iGeneration));
            }
        }
    }
}

TEST(HandleStrPoolTest, FullSlotTableRefusesAfterOneTurn)
{
    HandleStrPool<16, 256> pool;
    ResetStringPool(&pool, 0);
    std::vector<std::string> texts;
    for (int i = 0; i < 15; ++i)
    {
        texts.push_back("t" + std::to_string(i));
        ASSERT_NE(InternString(&pool, texts.back().c_str(), static_cast<int32_t>(texts.back().size() + 1)),
                  0u);
    }
    const uint32_t next = pool.m_uNextFree;
    EXPECT_EQ(InternString(&pool, "new", 4), 0u);
    EXPECT_EQ(pool.m_uNextFree, next);
    for (const std::string& t : texts)
        EXPECT_STREQ(GetPoolText(&pool, InternString(&pool, t.c_str(), static_cast<int32_t>(t.size() + 1))),
                     t.c_str());
    uint32_t slot = 99;
    EXPECT_FALSE(FindString(pool, HashString("new", 4, 16), "new", 4, slot));
}

TEST(HandleStrPoolTest, FindOnlyProbeStoresNothing)
{
    SmallPool pool;
    ResetStringPool(&pool, 0);
    uint32_t slot = 0;
    EXPECT_FALSE(FindString(pool, HashString("ab", 3, 16), "ab", 3, slot));
    EXPECT_EQ(slot, 7u); // the empty slot reached
    EXPECT_EQ(pool.m_uNextFree, 2u);
    Intern(pool, "ab");
    EXPECT_FALSE(FindString(pool, HashString("ad", 3, 16), "ad", 3, slot));
    EXPECT_EQ(slot, 8u);
    EXPECT_TRUE(FindString(pool, HashString("ab", 3, 16), "ab", 3, slot));
    EXPECT_EQ(slot, 7u);
}

TEST(HandleStrPoolTest, BadInputGivesZeroOrEmpty)
{
    SmallPool pool;
    ResetStringPool(&pool, 0);
    EXPECT_EQ(InternString(&pool, nullptr, 4), 0u);
    EXPECT_EQ(InternString(&pool, "abc", 0), 0u);
    EXPECT_EQ(InternString(&pool, "abc", -3), 0u);
    EXPECT_EQ((InternString<16, 64>(nullptr, "abc", 4)), 0u);
    EXPECT_EQ(pool.m_uNextFree, 2u);
    // A longer text probing a slot whose text sits at the end of the text area is compared
    // without reading past the area, and then does not fit.
    pool.m_uNextFree = 58;
    ASSERT_EQ(Intern(pool, "ab"), 7u);                  // stored at 58..60
    EXPECT_EQ(Intern(pool, "long_name_000000007"), 0u); // also starts at slot 7
    // A handle checked against a text longer than the whole text area names nothing.
    const std::string tooLong(100, 'a');
    EXPECT_TRUE(HandleNamesString(&pool, 7u, "ab", 3u));
    EXPECT_FALSE(HandleNamesString(&pool, 7u, tooLong.c_str(), uint32_t(tooLong.size() + 1)));
    // A damaged generation never reaches bit 31 of a handle.
    ResetStringPool(&pool, 200);
    EXPECT_EQ(Intern(pool, "abc") >> 31, 0u);
    // Slot indices beyond the pool (a handle of another pool) read as the empty string.
    EXPECT_STREQ(GetPoolText(&pool, 0x00FFFFFFu), "");
    EXPECT_STREQ(GetPoolText(&pool, 5u), ""); // empty slot: offset 0
}

// Texts compared in blocks: for every length across the block sizes, texts that differ
// from a first one in a single byte, at each place, are told apart from it and from each
// other, and each is found again under its own handle.
TEST(HandleStrPoolTest, TextsDifferingInOneByteAreToldApart)
{
    using ComparePool = HandleStrPool<256, 8192>;
    auto pool = std::make_unique<ComparePool>();
    for (int32_t length = 1; length <= 70; ++length)
    {
        ResetStringPool(pool.get(), 0);
        std::vector<std::string> texts(1, std::string(size_t(length), 'a'));
        for (int32_t at = 0; at < length; ++at)
        {
            texts.push_back(texts[0]);
            texts.back()[size_t(at)] = 'b';
        }
        std::vector<uint32_t> handles;
        for (const std::string& text : texts)
        {
            handles.push_back(InternString(pool.get(), text.c_str(), length + 1));
            ASSERT_NE(handles.back(), 0u) << length;
        }
        for (size_t i = 0; i < texts.size(); ++i)
        {
            // Found again from a copy in a buffer of exactly its size.
            std::unique_ptr<char[]> copy(new char[size_t(length) + 1]);
            std::memcpy(copy.get(), texts[i].c_str(), size_t(length) + 1);
            EXPECT_EQ(InternString(pool.get(), copy.get(), length + 1), handles[i]) << length << " " << i;
            EXPECT_EQ(FindStringHandle(pool.get(), copy.get(), length + 1), handles[i]) << length << " " << i;
            EXPECT_STREQ(GetPoolText(pool.get(), handles[i]), texts[i].c_str());
            for (size_t j = 0; j < i; ++j)
                ASSERT_NE(handles[i], handles[j]) << length << " " << i << " " << j;
        }
    }
}

// The pool's hash must stay bit-identical to the plain formula.
uint32_t ReferenceHash(const char* text, int32_t length, uint32_t slots)
{
    uint32_t h = 0;
    for (int32_t i = 0; i < length; ++i)
        h ^= static_cast<uint32_t>(i + 119) * static_cast<unsigned char>(text[i]);
    return ((h >> 10) ^ h) & (slots - 1);
}

TEST(HandleStrPoolTest, HashMatchesReferenceFormula)
{
    std::mt19937 rng(7);
    char text[300];
    for (int round = 0; round < 2000; ++round)
    {
        const int32_t length = static_cast<int32_t>(rng() % 300);
        for (int32_t i = 0; i < length; ++i)
            text[i] = static_cast<char>(rng() & 0xFF); // high bytes must count as unsigned
        for (uint32_t slots : {16u, 1024u, 8192u})
            ASSERT_EQ(HashString(text, length, slots), ReferenceHash(text, length, slots)) << length;
    }
    EXPECT_EQ(HashString("x", 0, 8192), 0u);
    EXPECT_EQ(HashString("x", -1, 8192), 0u);
}

// The run-time hash reads the text in blocks: every length through the block sizes and
// past the 128 bytes it widens, each text in a buffer of exactly its length (so that the
// sanitizer build catches a read past the end), and the hash worked out when compiling.
TEST(HandleStrPoolTest, RunTimeHashReadsOnlyTheTextAndMatchesTheCompiledOne)
{
    std::mt19937 rng(11);
    for (int32_t length = 0; length <= 300; ++length)
        for (int round = 0; round < 4; ++round)
        {
            std::unique_ptr<char[]> text(new char[size_t(length > 0 ? length : 1)]);
            for (int32_t i = 0; i < length; ++i)
                text[size_t(i)] = round == 0 ? char(0xFF) : static_cast<char>(rng() & 0xFF);
            if (round == 3 && length > 0) text[size_t(length - 1)] = 0; // as a caller passes a name
            for (uint32_t slots : {16u, 4096u, 8192u})
                ASSERT_EQ(HashString(text.get(), length, slots), ReferenceHash(text.get(), length, slots))
                    << length << " " << round;
        }
    constexpr const char* kName = "effects/base/powerup/aura/aura_momentum";
    constexpr uint32_t kCompiled = HashString(kName, 40, 4096);
    const std::string copy(kName);
    EXPECT_EQ(HashString(copy.c_str(), 40, 4096), kCompiled);
}

TEST(HandleStrTest, GlobalPoolsRoundTrip)
{
    const handle_str<0> a("anim_walk");
    const handle_str<0> b("anim_walk");
    const handle_str<0> c("anim_run");
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_STREQ(a.c_str(), "anim_walk");
    EXPECT_STREQ(GetHandleStr0Text(a.value()), "anim_walk");
    EXPECT_EQ(GetHandleStr0Length(a.value()), 9u);
    EXPECT_EQ(handle_str<0>::FromValue(a.value()), a);
    EXPECT_EQ(a < c, a.value() < c.value());

    handle_str<0> d;
    EXPECT_TRUE(d.empty());
    EXPECT_STREQ(d.c_str(), "");
    d.Assign("anim_run");
    EXPECT_EQ(d, c);
    d.Assign("");
    EXPECT_EQ(d.value(), 0u);
    d.Assign(nullptr);
    EXPECT_EQ(d.value(), 0u);
    EXPECT_EQ(GetHandleStr0Length(0), 0u);

    const handle_str<3> e = MakeHandleStr3("weapon_sword");
    EXPECT_STREQ(GetHandleStr3Text(e.value()), "weapon_sword");
    EXPECT_STREQ(handle_str<1>("spawner").c_str(), "spawner");
}

TEST(HandleStrTest, MenuPoolLivesInGameMemory)
{
    StringPool2* pool = GetStringPool2();
    ASSERT_NE(pool, nullptr) << "pool id 15 gave no block";
    EXPECT_EQ(GetStringPool2(), pool);
    const handle_str<2> menu("main_menu");
    EXPECT_STREQ(menu.c_str(), "main_menu");
    EXPECT_EQ(handle_str<2>("main_menu"), menu);
}
} // namespace
