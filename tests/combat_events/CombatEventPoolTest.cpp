// The event pool's handles and first-in first-out reuse, and the keyword table.
#include <gtest/gtest.h>
#include <cstring>
#include <new>
#include <string>

#include "combat/events/CombatEventPool.h"
#include "combat/events/EventKeyTable.h"

TEST(CombatEventPool, HandlesAndReuse)
{
    static CombatEventPool pool;
    InitEventPool(pool);
    EXPECT_EQ(CreateCombatEvent(pool, "ce_sound"), 2048u);
    EXPECT_EQ(CreateCombatEvent(pool, "ce_sound"), 2049u);
    EXPECT_EQ(CreateCombatEvent(pool, "ce_sound"), 2050u);

    InitEventPool(pool);
    const uint32_t first = CreateCombatEvent(pool, "ce_atk");
    ASSERT_EQ(first, 2048u);
    EXPECT_TRUE(FreeCombatEvent(pool, first));
    EXPECT_FALSE(FreeCombatEvent(pool, first));
    EXPECT_EQ(GetCombatEvent(pool, first), nullptr);
    uint32_t last = 0;
    for (int i = 0; i < 2000; ++i)
    {
        last = CreateCombatEvent(pool, "ce_effect");
        ASSERT_NE(last, 0u) << i;
    }
    EXPECT_EQ(last, 4096u) << "the released slot is the last to be reused";
    EXPECT_EQ(CreateCombatEvent(pool, "ce_effect"), 0u);
    EXPECT_EQ(GetCombatEvent(pool, 0), nullptr);
    EXPECT_EQ(GetCombatEvent(pool, 2047), nullptr) << "index 2047 lies outside 2000 slots";
    EXPECT_EQ(GetCombatEvent(pool, 2048), nullptr) << "a stale generation";
    EXPECT_NE(GetCombatEvent(pool, 4096), nullptr);
}

// An event's type keyword is the text it was made of, in its own spelling, whatever the
// string pool held before: once the pool is emptied the keyword is interned afresh.
TEST(CombatEventPool, TypeKeywordsAfterTheStringPoolIsEmptied)
{
    static CombatEventPool pool;
    InitEventPool(pool);
    const auto keywordOf = [](uint32_t handle) {
        CCombatNodeEvent* event = GetCombatEvent(pool, handle);
        return event ? event->GetTypeKeyword() : handle_str<3>();
    };
    const handle_str<3> first = keywordOf(CreateCombatEvent(pool, "ce_sound"));
    EXPECT_STREQ(first.c_str(), "ce_sound");
    EXPECT_EQ(keywordOf(CreateCombatEvent(pool, "ce_sound")), first);
    EXPECT_STREQ(keywordOf(CreateCombatEvent(pool, "CE_Sound")).c_str(), "CE_Sound");
    ClearStringPool(GetStringPool3());
    // Other names take slots first, so that the keyword may land in another.
    for (int i = 0; i < 200; ++i)
        handle_str<3>(("filler" + std::to_string(i)).c_str());
    const handle_str<3> again = keywordOf(CreateCombatEvent(pool, "ce_sound"));
    EXPECT_STREQ(again.c_str(), "ce_sound");
    EXPECT_EQ(again, handle_str<3>("ce_sound"));
    EXPECT_NE(again, first) << "a handle of the pool's new generation";
    InitEventPool(pool);
}

// Only the slots taken so far have their entries written: a pool built on memory full of
// stale bytes finds nothing it did not hand out, slots passed over by a reuse read free,
// and the all-ones handle (an unset link's) names no event.
TEST(CombatEventPool, LookupsFindOnlyTheHandlesHandedOut)
{
    alignas(CombatEventPool) static unsigned char s_memory[sizeof(CombatEventPool)];
    memset(s_memory, 0xFF, sizeof(s_memory));
    CombatEventPool* pool = new (s_memory) CombatEventPool;
    InitEventPool(*pool);
    for (const uint32_t handle : {0u, 2048u, 2049u, 4095u, 0xFFFFFFFFu, 0xFFFFF800u | 5u})
        EXPECT_EQ(GetCombatEvent(*pool, handle), nullptr) << handle;
    const uint32_t a = CreateCombatEvent(*pool, "ce_sound"), b = CreateCombatEvent(*pool, "ce_atk");
    ASSERT_EQ(a, 2048u);
    ASSERT_EQ(b, 2049u);
    EXPECT_NE(GetCombatEvent(*pool, a), nullptr);
    EXPECT_NE(GetCombatEvent(*pool, b), nullptr);
    EXPECT_EQ(GetCombatEvent(*pool, 2050u), nullptr);
    EXPECT_EQ(GetCombatEvent(*pool, 0xFFFFFFFFu), nullptr);
    EXPECT_TRUE(FreeCombatEvent(*pool, a));
    EXPECT_FALSE(FreeCombatEvent(*pool, 2050u));
    // Emptied, the pool forgets every handle at once.
    InitEventPool(*pool);
    EXPECT_EQ(GetCombatEvent(*pool, b), nullptr);
    EXPECT_FALSE(FreeCombatEvent(*pool, b));
    EXPECT_EQ(pool->GetUsedCount(), 0);
    pool->~CombatEventPool();
}

// An unknown keyword gives its slot back to the end of the ring, generation advanced.
TEST(CombatEventPool, UnknownKeywordGivesItsSlotBack)
{
    static CombatEventPool pool;
    InitEventPool(pool);
    EXPECT_EQ(CreateCombatEvent(pool, "ce_atk "), 0u);
    EXPECT_EQ(CreateCombatEvent(pool, "ce_nothing"), 0u);
    EXPECT_EQ(CreateCombatEvent(pool, nullptr), 0u);
    EXPECT_EQ(pool.GetUsedCount(), 0);
    EXPECT_EQ(CreateCombatEvent(pool, "ce_sound"), 2048u + 3);
    const uint32_t capitals = CreateCombatEvent(pool, "CE_ATK");
    CCombatNodeEvent* event = GetCombatEvent(pool, capitals);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->GetKind(), EEventKind::CCEAtk);
    EXPECT_STREQ(event->GetTypeKeyword().c_str(), "CE_ATK");
}

// Every keyword makes its own class, which fits a slot and is told by its kind.
TEST(CombatEventPool, KeywordTable)
{
    static CombatEventPool pool;
    InitEventPool(pool);
    ASSERT_EQ(GetEventKeyword(kEventKeywordCount), nullptr);
    for (int32_t row = 0; row < kEventKeywordCount; ++row)
    {
        const char* keyword = GetEventKeyword(row);
        ASSERT_NE(keyword, nullptr);
        EEventKind kind;
        ASSERT_TRUE(LookupEventKeyword(keyword, kind)) << keyword;
        CCombatNodeEvent* event = GetCombatEvent(pool, CreateCombatEvent(pool, keyword));
        ASSERT_NE(event, nullptr) << keyword;
        EXPECT_EQ(event->GetKind(), kind) << keyword;
        // Attack events carry the default attack type "punch"; the others have none.
        EXPECT_EQ(event->GetAttackType(), event->IsA(EEventKind::CCEAtk) ? 1 : 9) << keyword;
    }
    struct SCase
    {
        const char* m_keyword;
        EEventKind m_base;
        bool m_bIs;
    };
    const SCase cases[] = {{"ce_atk_kick", EEventKind::CCEAtkMelee, true},
                           {"ce_atk_kick", EEventKind::CCEAction, true},
                           {"ce_atk_throw", EEventKind::CCEAtkGrapple, true},
                           {"ce_atk_throw", EEventKind::CCEAtkMelee, false},
                           {"ce_trail", EEventKind::CCEEffectBase, true},
                           {"ce_camera_shake", EEventKind::CCECamera, true},
                           {"ce_resurrect", EEventKind::CCESound, true},
                           {"ce_bolt_demon_leaper", EEventKind::CCEBoltVictimModel, true},
                           {"ce_brannoc_lightning_init", EEventKind::CCELightningData, true},
                           {"ce_effect", EEventKind::CCEAction, false},
                           {"ce_use", EEventKind::CCombatNodeEvent, true}};
    for (const SCase& c : cases)
    {
        EEventKind kind;
        ASSERT_TRUE(LookupEventKeyword(c.m_keyword, kind));
        EXPECT_EQ(EventKindIsA(kind, c.m_base), c.m_bIs)
            << c.m_keyword << " is " << GetEventClassName(c.m_base);
    }
    EXPECT_EQ(kEventKindCount, 100);
}

// The compiled key table finds whole keys in any ASCII case, the first row of a key listed
// twice, and nothing for a prefix, a longer key, a null key or bytes that differ only in
// bit 5 without being letters.
TEST(EventKeyTable, WholeKeysIgnoringLetterCaseOnly)
{
    static constexpr const char* kKeys[] = {"Speed", "speed_max", "SPEED", "a[b", nullptr, "x", "locktransitionangles"};
    static constexpr TEventKeyTable<std::size(kKeys), 16> kTable(kKeys);
    struct SCase
    {
        const char* m_key;
        int32_t m_iRow;
    };
    const SCase cases[] = {{"speed", 0},    {"sPeEd", 0},      {"SPEED_MAX", 1}, {"a[b", 3},   {"A[B", 3},
                           {"a{b", -1},     {"spee", -1},      {"speedy", -1},   {"", -1},     {nullptr, -1},
                           {"X", 5},        {"speed_max ", -1},  {"LockTransitionAngles", 6},
                           {"locktransitionanglez", -1}, {"lockttansitionangles", -1}, {"locktransition_ngles", -1}};
    for (const SCase& c : cases)
        EXPECT_EQ(kTable.Find(kKeys, c.m_key), c.m_iRow) << (c.m_key ? c.m_key : "(null)");
}

// The hash read a word at a time gives what the compiler's byte-wise form gave the table,
// for every length about the four-byte ends, in any case.
TEST(EventKeyTable, RunTimeHashMatchesTheCompiledOne)
{
    static constexpr const char* kTexts[] = {"",      "a",      "Ab",      "aBc",      "abcD",
                                             "ABCDe", "aBcDeF", "abcdefG", "ABCDEFGH", "node_Key_longer"};
    static constexpr auto kCompiled = [] {
        struct SHashes
        {
            uint32_t m_au[std::size(kTexts)];
        } hashes{};
        for (size_t i = 0; i < std::size(kTexts); ++i)
            hashes.m_au[i] = FoldedKeyHash(kTexts[i], std::char_traits<char>::length(kTexts[i]));
        return hashes;
    }();
    for (size_t i = 0; i < std::size(kTexts); ++i)
    {
        std::string text = kTexts[i];
        EXPECT_EQ(FoldedKeyHash(text.c_str(), text.size()), kCompiled.m_au[i]) << text;
    }
}
