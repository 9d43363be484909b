// The event base: the common keys as a table, the critical mark on the owner node, the
// power cost of CCEAction, and the copy between classes.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "combat/events/CombatEventPool.h"
#include "combat/events/QueuedReadsScope.h"
#include "combat/nodes/CombatNode.h"
#include "combat/nodes/CombatStyles.h"
#include "core/data/XmlbDocument.h"
#include "core/files/FileSetReadAhead.h"
#include "xmlbc/XmlbCompiler.h"

namespace
{
CombatEventPool& Pool()
{
    return GetCombatStyles().GetEventPool();
}

// One event of the keyword with the keys of one element.
CCombatNodeEvent* MakeEvent(const char* keyword, const std::string& attributes, CCombatNode* owner = nullptr)
{
    const std::string xml = "<event " + attributes + "/>";
    std::vector<char> bytes;
    std::string error;
    EXPECT_TRUE(xmlbc::CompileXml(xml.data(), xml.size(), bytes, error)) << error;
    XmlbDocument document;
    EXPECT_TRUE(document.LoadFromMemory("event", bytes.data(), int32_t(bytes.size())));
    CCombatNodeEvent* event = GetCombatEvent(Pool(), CreateCombatEvent(Pool(), keyword));
    if (!event) return nullptr;
    event->SetOwner(owner);
    event->ParseBlock(document.GetRootNode());
    return event;
}

void Free(CCombatNodeEvent* event)
{
    const int32_t index = Pool().GetSlots().IndexOf(event);
    FreeCombatEvent(Pool(), Pool().GetSlots().HandleAt(index));
}
} // namespace

TEST(CombatNodeEvent, CommonKeys)
{
    struct SCase
    {
        const char* m_attributes;
        int m_iTimeMark, m_iTag, m_iNextTag, m_iCritical;
    };
    const SCase cases[] = {
        {"time='0'", 0, 0, 0, 0},
        {"time='0.5'", 127, 0, 0, 0},
        {"time='0.999'", 253, 0, 0, 0},
        {"time='1'", 254, 0, 0, 0},
        {"time='1.0001'", 255, 0, 0, 0},
        {"time='-0.01'", 255, 0, 0, 0},
        {"time='soon'", 0, 0, 0, 0},
        {"tag='300'", 0, 44, 0, 0},
        {"next_eventtag='7' tag='x'", 0, 0, 7, 0},
        {"critical='true'", 0, 0, 0, 1},
        {"critical='ON_INTERRUPT'", 0, 0, 0, 1},
        {"critical='on_exit'", 0, 0, 0, 2},
        {"critical='sometimes'", 0, 0, 0, 0},
        // Key names in any case.
        {"TIME='0.5' Tag='3' NEXT_EVENTTAG='4' Critical='on_exit'", 127, 3, 4, 2},
    };
    for (const SCase& c : cases)
    {
        CCombatNodeEvent* event = MakeEvent("ce_sound", c.m_attributes);
        ASSERT_NE(event, nullptr) << c.m_attributes;
        EXPECT_EQ(event->GetTimeMark(), c.m_iTimeMark) << c.m_attributes;
        EXPECT_EQ(event->GetTag(), c.m_iTag) << c.m_attributes;
        EXPECT_EQ(event->GetNextEventTag(), c.m_iNextTag) << c.m_attributes;
        EXPECT_EQ(event->GetCriticalMode(), c.m_iCritical) << c.m_attributes;
        Free(event);
    }
    // The flags start with "animbased" only; the loop conditions are words "true".
    CCombatNodeEvent* event = MakeEvent("ce_sound", "animbased='no' only_looped='TRUE' only_non_looped='1'");
    EXPECT_EQ(event->GetFlags(), CCombatNodeEvent::kFlagOnlyLooped);
    EXPECT_NEAR(event->GetTime(), 0.0f, 1e-6f);
    EXPECT_TRUE(event->ParseCommonKey("AnimBased", "true"));
    EXPECT_TRUE(event->ParseCommonKey("ONLY_LOOPED", "false"));
    EXPECT_EQ(event->GetFlags(), CCombatNodeEvent::kFlagAnimBased);
    EXPECT_TRUE(event->ParseCommonKey("Type", "anything"));
    for (const char* known : {"TAG", "Next_EventTag", "ONLY_NON_LOOPED", "NAME"})
        EXPECT_EQ(event->ParseCommonKey(known, "0"), strcmp(known, "NAME") != 0) << known;
    // Only letters are read in either case: bytes that differ from the key's in bit 5 alone
    // ('_' and DEL, '@' and '`') make another key.
    for (const char* unknown : {"times", "tim", "tags", "critica", "only_loop", "", "animbased_", "only\x7flooped",
                                "next\x7f\x65venttag", "t@g", "`ag"})
        EXPECT_FALSE(event->ParseCommonKey(unknown, "1")) << unknown;
    EXPECT_FALSE(event->ParseCommonKey(nullptr, "1"));
    Free(event);
}

// A critical mode marks its owner node; a later "false" clears the mode but not the mark,
// and a mode that comes only from a template marks the node when the event is attached.
TEST(CombatNodeEvent, CriticalModeMarksTheNode)
{
    const int32_t slot = TakeCombatNode();
    ASSERT_GE(slot, 0);
    CCombatNode* node = GetCombatNodeAt(slot);
    // Attributes are applied in stored order, which is by name: "critical" comes first.
    CCombatNodeEvent* event = MakeEvent("ce_effect", "critical='on_interrupt'", node);
    EXPECT_EQ(event->GetCriticalMode(), 1);
    EXPECT_TRUE(node->HasCriticalEvents());
    CCombatNodeEvent* cleared = MakeEvent("ce_effect", "critical='false'", node);
    EXPECT_EQ(cleared->GetCriticalMode(), 0);
    EXPECT_TRUE(node->HasCriticalEvents());
    Free(event);
    Free(cleared);

    node->SetHasCriticalEvents(false);
    CCombatNodeEvent* templateEvent = MakeEvent("ce_effect", "critical='on_exit'");
    const uint32_t handle = CreateCombatEvent(Pool(), "ce_effect");
    GetCombatEvent(Pool(), handle)->CopyFrom(templateEvent);
    EXPECT_FALSE(node->HasCriticalEvents());
    ASSERT_TRUE(node->AppendEvent(handle));
    EXPECT_TRUE(node->HasCriticalEvents());
    EXPECT_EQ(node->GetEvent(0)->GetOwner(), node);
    Free(templateEvent);
    ReleaseCombatNode(slot);
    EXPECT_EQ(GetCombatEvent(Pool(), handle), nullptr) << "the node frees its events";
}

// A literal keeps to 0..32767: -5 kept as its low 16 bits would set bit 15 and name talent
// value 32763 in place of a cost.
TEST(CombatNodeEvent, PowerUsage)
{
    struct SCase
    {
        const char* m_attributes;
        int m_iUsage;
        bool m_bCost;
    };
    const SCase cases[] = {{"powerusage='0'", 0, false},        {"powerusage='12.9'", 12, true},
                           {"powerusage='0.5'", 0, true},       {"powerusage='-5'", 0, false},
                           {"powerusage='99999'", 32767, true}, {"powerusage='%unknown'", 0, false}};
    for (const SCase& c : cases)
    {
        auto* action = static_cast<CCEAction*>(MakeEvent("ce_atk", c.m_attributes));
        ASSERT_TRUE(action->IsA(CCEAction::kKind));
        EXPECT_EQ(action->GetPowerUsage(), c.m_iUsage) << c.m_attributes;
        EXPECT_EQ(action->HasPowerCost(), c.m_bCost) << c.m_attributes;
        EXPECT_FALSE(action->GetPowerUsage() & CCEAction::kTalentValueBit) << c.m_attributes;
        Free(action);
    }
    CCombatNodeEvent* free = MakeEvent("ce_heal", "poweraifree='True'");
    EXPECT_TRUE(free->IsPowerAIFree());
    EXPECT_EQ(free->GetPowerCost(nullptr), 0.0f);
    Free(free);
}

// A copy takes the common fields from any class and an action's own fields only from an
// action; the owner stays.
TEST(CombatNodeEvent, CopyFromKeepsToSharedFields)
{
    CCombatNodeEvent* sound = MakeEvent("ce_sound", "powerusage='7' tag='3' time='0.5' critical='on_exit'");
    CCombatNodeEvent* effect = MakeEvent("ce_effect", "tag='9'");
    CCombatNodeEvent* heal = MakeEvent("ce_heal", "powerusage='2'");

    heal->CopyFrom(sound);
    EXPECT_EQ(static_cast<CCEAction*>(heal)->GetPowerUsage(), 7);
    EXPECT_EQ(heal->GetTag(), 3);
    EXPECT_EQ(heal->GetTypeKeyword(), sound->GetTypeKeyword());

    effect->CopyFrom(sound);
    EXPECT_EQ(effect->GetTimeMark(), 127);
    EXPECT_EQ(effect->GetCriticalMode(), 2);
    EXPECT_EQ(effect->GetKind(), EEventKind::CCEEffectFile);

    CCombatNodeEvent* other = MakeEvent("ce_heal", "powerusage='4'");
    other->CopyFrom(effect);
    EXPECT_EQ(static_cast<CCEAction*>(other)->GetPowerUsage(), 4) << "an effect has no power usage to give";
    other->CopyFrom(nullptr);
    EXPECT_EQ(other->GetTag(), 3);
    auto* lightning = static_cast<CCEBrannocLightningInit*>(
        MakeEvent("ce_brannoc_lightning_init", "targetactorsonly='TRUE'"));
    auto* copy = static_cast<CCEBrannocLightningInit*>(MakeEvent("ce_brannoc_lightning_init", ""));
    EXPECT_TRUE(lightning->IsTargetActorsOnly());
    copy->CopyFrom(sound);
    EXPECT_FALSE(copy->IsTargetActorsOnly());
    copy->CopyFrom(lightning);
    EXPECT_TRUE(copy->IsTargetActorsOnly());
    for (CCombatNodeEvent* event : {sound, effect, heal, other, static_cast<CCombatNodeEvent*>(lightning),
                                    static_cast<CCombatNodeEvent*>(copy)})
        Free(event);
}

// Decimal values read the same as strtod reads them, bit for bit, whether the short path
// for plain decimals takes them or not.
TEST(CombatNodeEvent, DecimalNumbersReadAsStrtodReadsThem)
{
    const auto reference = [](const char* text)
    {
        char* end = nullptr;
        const double value = strtod(text, &end);
        return end == text || !std::isfinite(value) ? 0.0 : value;
    };
    std::vector<std::string> cases = {"0",
                                      "-0",
                                      "+0",
                                      "1",
                                      "-1",
                                      "0.5",
                                      ".5",
                                      "-.5",
                                      "5.",
                                      "0.1",
                                      "0.3",
                                      "0.7",
                                      "1.25",
                                      "2.675",
                                      "100",
                                      "0.033333",
                                      "123456789012345",
                                      "1234567890123456",
                                      "0.000000000000001",
                                      "0.0000000000000001",
                                      "9007199254740993",
                                      "1e3",
                                      "1.5e-2",
                                      "1E3",
                                      "0x1A",
                                      "0X10",
                                      "1x",
                                      "inf",
                                      "-inf",
                                      "nan",
                                      "infinity",
                                      "",
                                      ".",
                                      "-",
                                      "+",
                                      "-.",
                                      " 1.5",
                                      "\t2",
                                      "1.5 2.5",
                                      "3.25abc",
                                      "4,5",
                                      "1..2",
                                      "12.5.3",
                                      "00012",
                                      "-00.0100",
                                      "1e",
                                      "1e+",
                                      "%speed",
                                      "1e400",
                                      "99999999999999999999",
                                      "0.30000000000000004",
                                      "7.0f"};
    // Many plain decimals of every length the short path takes, and a few beyond it.
    uint64_t seed = 12345;
    for (int32_t i = 0; i < 4000; ++i)
    {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        const int32_t length = 1 + int32_t((seed >> 33) % 18);
        const int32_t point = int32_t((seed >> 40) % uint64_t(length + 2)) - 1;
        std::string text = (seed >> 60) & 1 ? "-" : "";
        for (int32_t d = 0; d < length; ++d)
        {
            if (d == point) text += '.';
            text += char('0' + (seed >> (d * 3 % 50)) % 10);
        }
        cases.push_back(text);
    }
    for (const std::string& text : cases)
    {
        const double got = ParseDecimalNumber(text.c_str()), want = reference(text.c_str());
        EXPECT_EQ(memcmp(&got, &want, sizeof(got)), 0) << '"' << text << "\": " << got << " against " << want;
    }
    EXPECT_EQ(ParseDecimalNumber(nullptr), 0.0);
}

// Integers read the same as the library's strtol reads them (held within 32 bits), whether
// the short path for plain digits takes them or not.
TEST(CombatNodeEvent, IntegersReadAsStrtolReadsThem)
{
    const auto reference = [](const char* text)
    {
        char* end = nullptr;
        const long value = strtol(text, &end, 10);
        if (end == text) return 0;
        return value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : int32_t(value);
    };
    for (const char* text : {"0", "7", "42", "300", "00012", "0009", "123456789", "999999999", "1234567890",
                             "2147483647", "2147483648", "99999999999", "-5", "+5", " 5", "\t12", "5x", "12.5",
                             "3 4", "x", "", "-", "+", "-2147483649", "4294967296", "\xd9\xa3", "7\xd9"})
        EXPECT_EQ(ParseLeadingInteger(text), reference(text)) << '"' << text << '"';
    EXPECT_EQ(ParseLeadingInteger(nullptr), 0);
}

// Three floats are read as sscanf's "%f %f %f" reads them: the same count (EOF for white
// space only) and the same values stored, the ones not converted left as they were.
TEST(CombatNodeEvent, ThreeFloatsReadAsScanfReadsThem)
{
    for (const char* text :
         {"1 2 3", "  -1.5\t.25\n7.", "10 20", "4", "", "   ", "1.5.2 3", "1.5-2+3", "0 -0 +0", "1e3 2 3",
          "1 2e-1 3", "0x10 1 2", "inf 1 2", "1 nan 2", "1,5 2 3", "5 abc 6", "12345678 1 2", "1.00000000001 2 3",
          ".", "-", "+.5 -.5 5.", "1 2 3 4", "3.4028236e38 1 2", "\xd9\xa3 1", "1 \x7f 2", "1\v2\f3"})
    {
        float expected[3] = {-7.0f, -7.0f, -7.0f}, got[3] = {-7.0f, -7.0f, -7.0f};
        const int32_t count = std::sscanf(text, "%f %f %f", &expected[0], &expected[1], &expected[2]);
        EXPECT_EQ(ScanThreeFloats(text, got[0], got[1], got[2]), count) << '"' << text << '"';
        EXPECT_EQ(memcmp(expected, got, sizeof(got)), 0) << '"' << text << '"';
    }
}

// A common key, "name" or a near miss read from a block changes an event of every class
// exactly as the class's own key parse changes it: the common keys go straight to the
// common parse only because no class reads them on its own. Attack and spawn events whose
// records ran out drop or refuse every key, through either path.
TEST(CombatNodeEvent, BlockKeysReadAsEveryClassReadsThem)
{
    struct SCase
    {
        const char* m_key;
        const char* m_value;
    };
    const SCase cases[] = {{"time", "0.5"},         {"TIME", "2"},           {"Time", ""},
                           {"tag", "7"},            {"Tag", "300"},          {"tag", "x"},
                           {"type", "ce_sound"},    {"Type", ""},            {"animbased", "false"},
                           {"AnimBased", "TRUE"},   {"only_looped", "true"}, {"ONLY_NON_LOOPED", "true"},
                           {"next_eventtag", "12"}, {"critical", "on_exit"}, {"Critical", "true"},
                           {"critical", "junk"},    {"name", "bite"},        {"NAME", ""},
                           {"times", "0.5"},        {"tag1", "4"},           {"names", "x"},
                           {"critica", "true"},     {"only_loop", "true"},   {"nextevent", "3"}};
    // Bytes alike in both fresh events must end alike; bytes that differ (pointers to
    // records and owners) must stay as they were in both.
    const auto compare = [](const unsigned char* a0, const unsigned char* a1, const unsigned char* b0,
                            const unsigned char* b1, size_t size, const std::string& what)
    {
        for (size_t i = 0; i < size; ++i)
        {
            if (a0[i] == b0[i])
                ASSERT_EQ(a1[i], b1[i]) << what << " byte " << i;
            else
                ASSERT_TRUE(a1[i] == a0[i] && b1[i] == b0[i]) << what << " byte " << i;
        }
    };
    const auto check = [&](const char* keyword, const std::string& note)
    {
        for (const SCase& c : cases)
        {
            const std::string what = keyword + note + " " + c.m_key + "='" + c.m_value + "'";
            const std::string xml = std::string("<event ") + c.m_key + "='" + c.m_value + "'/>";
            std::vector<char> bytes;
            std::string error;
            ASSERT_TRUE(xmlbc::CompileXml(xml.data(), xml.size(), bytes, error)) << error;
            XmlbDocument document;
            ASSERT_TRUE(document.LoadFromMemory("event", bytes.data(), int32_t(bytes.size())));
            const XmlbNode* element = document.GetRootNode();
            ASSERT_EQ(element->GetAttributeCount(), 1u);
            CCombatNodeEvent* own = GetCombatEvent(Pool(), CreateCombatEvent(Pool(), keyword));
            CCombatNodeEvent* block = GetCombatEvent(Pool(), CreateCombatEvent(Pool(), keyword));
            ASSERT_TRUE(own && block) << what;
            unsigned char a0[kCombatEventSlotSize], a1[kCombatEventSlotSize], b0[kCombatEventSlotSize],
                b1[kCombatEventSlotSize];
            memcpy(a0, static_cast<void*>(own), sizeof(a0));
            memcpy(b0, static_cast<void*>(block), sizeof(b0));
            unsigned char d0[2][sizeof(SAttackEventData)] = {}, d1[2][sizeof(SAttackEventData)] = {};
            CCEAtk* attacks[2] = {own->IsA(CCEAtk::kKind) ? static_cast<CCEAtk*>(own) : nullptr,
                                  block->IsA(CCEAtk::kKind) ? static_cast<CCEAtk*>(block) : nullptr};
            for (int32_t i = 0; i < 2; ++i)
                if (attacks[i] && attacks[i]->GetData()) memcpy(d0[i], attacks[i]->GetData(), sizeof(d0[i]));
            own->ParseKey(element->GetAttributes()[0].m_pszName, element->GetAttributes()[0].m_pszValue);
            // The attribute loop itself: what a class's own block parse adds runs alike after it.
            EXPECT_TRUE(block->CCombatNodeEvent::ParseBlock(element));
            memcpy(a1, static_cast<void*>(own), sizeof(a1));
            memcpy(b1, static_cast<void*>(block), sizeof(b1));
            for (int32_t i = 0; i < 2; ++i)
                if (attacks[i] && attacks[i]->GetData()) memcpy(d1[i], attacks[i]->GetData(), sizeof(d1[i]));
            compare(a0, a1, b0, b1, sizeof(a0), what);
            compare(d0[0], d1[0], d0[1], d1[1], sizeof(SAttackEventData), what + " (record)");
            Free(own);
            Free(block);
        }
    };
    for (int32_t row = 0; row < kEventKeywordCount; ++row)
        check(GetEventKeyword(row), "");
    // Spawn records run out first, then attack records.
    std::vector<CCombatNodeEvent*> held;
    for (const char* keyword : {"ce_atk_spawn_proj", "ce_atk_punch"})
    {
        const auto exhausted = [](CCombatNodeEvent* event)
        {
            CCEAtk* attack = static_cast<CCEAtk*>(event);
            return !attack->GetData() ||
                   (attack->IsA(CCEAtkSpawn::kKind) && !static_cast<CCEAtkSpawn*>(attack)->GetSpawnRecord());
        };
        while (held.size() < 1500)
        {
            CCombatNodeEvent* event = GetCombatEvent(Pool(), CreateCombatEvent(Pool(), keyword));
            ASSERT_NE(event, nullptr);
            held.push_back(event);
            if (exhausted(event)) break;
        }
        ASSERT_TRUE(exhausted(held.back())) << keyword;
        check(keyword, " without its record");
    }
    for (CCombatNodeEvent* event : held)
        Free(event);
}

// The pass over the styles' precache reads skips an event's file only when that set queued
// the same name for the same kind and pool while the pass lives; anything else is asked for.
TEST(QueuedReadsScope, HoldsOnlyWhatItsSetQueuedWhileItLives)
{
    using K = CQueuedReadsScope;
    CFileSetReadAhead set;
    CFileSetReadAhead other;
    EXPECT_EQ(K::Current(), nullptr);
    {
        CQueuedReadsScope scope(set);
        ASSERT_EQ(K::Current(), &scope);
        const std::string tooLong(64, 'x');
        scope.Note(set, K::kEffectFile, "effects/spark", 12);
        scope.Note(other, K::kEffectFile, "effects/trail", 12);
        scope.Note(set, K::kSpawnFile, tooLong.c_str(), 12);
        struct SCase
        {
            const CFileSetReadAhead* m_pSet;
            K::EKind m_eKind;
            const char* m_pszName;
            uint32_t m_uPool;
            bool m_bHeld;
        };
        const SCase cases[] = {
            {&set, K::kEffectFile, "effects/spark", 12, true},
            {&set, K::kSpawnFile, "effects/spark", 12, false},
            {&set, K::kEffectFile, "effects/spark", 13, false},
            {&set, K::kEffectFile, "effects/Spark", 12, false},
            {&set, K::kEffectFile, "effects/spar", 12, false},
            {&other, K::kEffectFile, "effects/spark", 12, false},
            {&set, K::kEffectFile, "effects/trail", 12, false},
            {&set, K::kSpawnFile, tooLong.c_str(), 12, false},
            {&set, K::kEffectFile, nullptr, 12, false},
        };
        for (const SCase& c : cases)
            EXPECT_EQ(scope.Holds(*c.m_pSet, c.m_eKind, c.m_pszName, c.m_uPool), c.m_bHeld)
                << (c.m_pszName ? c.m_pszName : "null") << " " << c.m_uPool;
        {
            const CQueuedReadsScope inner(other);
            EXPECT_EQ(K::Current(), &inner);
            EXPECT_FALSE(inner.Holds(other, K::kEffectFile, "effects/spark", 12));
        }
        EXPECT_EQ(K::Current(), &scope);
        // A full scope notes nothing more: those names are queued again.
        std::vector<std::string> names;
        for (int i = 0; i < 10; ++i)
            names.push_back("data/entities/e" + std::to_string(i));
        for (const std::string& name : names)
            scope.Note(set, K::kSpawnFile, name.c_str(), 12);
        EXPECT_TRUE(scope.Holds(set, K::kSpawnFile, names[6].c_str(), 12));
        EXPECT_FALSE(scope.Holds(set, K::kSpawnFile, names[7].c_str(), 12));
    }
    EXPECT_EQ(K::Current(), nullptr);
}
