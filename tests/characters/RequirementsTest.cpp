// Requirement sets read from "require" elements: categories, the limit of four, "reset",
// a repeated requirement taking the new level, copies, and the evaluation for a record.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "characters/CharacterRecord.h"
#include "characters/Requirements.h"
#include "characters/TalentValues.h"
#include "core/data/Strings.h"
#include "core/data/XmlbDocument.h"
#include "xmlbc/XmlbCompiler.h"

namespace
{
// The "require" children of a block of XML text, loaded into the set.
bool LoadInto(CRequirements& set, const std::string& children)
{
    // Load reads the children of the root node, so the elements are wrapped in one root. That also
    // lets a caller pass none or several.
    const std::string xml = "<FightMove>" + children + "</FightMove>";
    std::vector<char> bytes;
    std::string error;
    // EXPECT is used because gtest's ASSERT macros return without a value, which a function
    // returning bool cannot do.
    EXPECT_TRUE(xmlbc::CompileXml(xml.data(), xml.size(), bytes, error)) << error;
    XmlbDocument document;
    EXPECT_TRUE(document.LoadFromMemory("test", bytes.data(), int32_t(bytes.size())));
    // What is read is added to what the set already holds, so calls on the same set build up
    // unless "reset" or Clear comes between.
    return set.Load(document.GetRootNode());
}
} // namespace

TEST(Requirements, LoadLimitsAndReset)
{
    // The sets live in the inner block, so the count after it shows what their destruction gave
    // back.
    const int32_t before = GetRequirePoolUsed();
    {
        CRequirements set;
        EXPECT_FALSE(LoadInto(set, "<require item='x'/>")) << "a child without \"cat\" adds nothing";
        EXPECT_TRUE(LoadInto(set, "<require cat='level' level='3'/><require cat='character' item='ayla'/>"));
        ASSERT_EQ(set.GetCount(), 2);
        EXPECT_EQ(set.Get(0)->m_uKind, uint32_t(CRequire::kLevel));
        EXPECT_EQ(set.Get(0)->m_uLevelRef, 3);
        // The same requirement again only takes the new level.
        EXPECT_TRUE(LoadInto(set, "<require cat='LEVEL' level='5'/>"));
        EXPECT_EQ(set.GetCount(), 2);
        EXPECT_EQ(set.Get(0)->m_uLevelRef, 5);
        // The reset drops the two requirements held, then its own element is added: 2 becomes 1,
        // not 0.
        EXPECT_TRUE(LoadInto(set, "<require reset='1' cat='trait' item='body'/>"));
        EXPECT_EQ(set.GetCount(), 1);
        // The set already holds the trait, so races a, b and c fill it to four and d is refused.
        // The result is false, yet the three that fitted stay.
        EXPECT_FALSE(LoadInto(set, "<require cat='race' item='a'/><require cat='race' item='b'/>"
                                   "<require cat='race' item='c'/><require cat='race' item='d'/>"))
            << "a fifth requirement stops the reading";
        EXPECT_EQ(set.GetCount(), 4);
        // The set is full here; without this the next load would have no room.
        set.Clear();
        ASSERT_TRUE(LoadInto(set, "<require cat='trait' item='mind'/>"));

        CRequirements copy;
        copy.Assign(set);
        EXPECT_EQ(copy.GetCount(), 1);
        // A copy owns requirements of its own, so one in each set makes two taken from the pool.
        EXPECT_NE(copy.Get(0), set.Get(0));
        EXPECT_EQ(GetRequirePoolUsed(), before + 2);
    }
    EXPECT_EQ(GetRequirePoolUsed(), before) << "sets give their requirements back";
}

TEST(Requirements, EvaluateForARecord)
{
    SCharacterRecord record;
    // Character requirements are compared with this name, without regard to case: 'AYLA' is met,
    // 'brannoc' is not.
    record.m_name.assign("ayla");
    struct SCase
    {
        const char* m_children;
        bool m_bMet;
    };
    const SCase cases[] = {{"", true},
                           {"<require cat='character' item='AYLA'/>", true},
                           {"<require cat='character' item='brannoc'/>", false},
                           {"<require cat='level' level='0'/>", true},
                           {"<require cat='level' level='99'/>", false},
                           {"<require cat='vorkan' item='x'/>", true}};
    for (const SCase& c : cases)
    {
        // A new set for each case, as requirements from an earlier case would otherwise still have
        // to be met.
        CRequirements set;
        LoadInto(set, c.m_children);
        EXPECT_EQ(set.Evaluate(&record, 0), c.m_bMet) << c.m_children;
    }
    // Points not yet committed count only when asked for.
    record.m_attributes.SetAttribute(1, 2);
    // Two points are committed and one is pending. Level 3 is asked: 2 falls short, while 2 + 1 =
    // 3 is just enough.
    record.m_attributes.SetAttributePending(1, 1);
    CRequirements body;
    LoadInto(body, "<require cat='trait' item='body' level='3'/>");
    EXPECT_FALSE(body.Evaluate(&record, 0));
    EXPECT_TRUE(body.Evaluate(&record, 0, true));

    CRequirements other;
    LoadInto(other, "<require cat='character' item='brannoc'/>");
    EXPECT_TRUE(other.Evaluate(nullptr, 0)) << "without a record a character requirement is neutral";
    EXPECT_FALSE(other.EvaluateForActor(nullptr, 0, false)) << "without an actor it fails";
}

TEST(Requirements, TheLinesOfAMenuAreColouredByWhetherTheRecordMeetsThem)
{
    SCharacterRecord record;
    record.m_name.assign("ayla");
    // The words are taken from the string table, so the expected lines follow whatever strings are
    // loaded.
    const std::string level = GetStrings().Get(146), body = GetStrings().Get(1204), mind = GetStrings().Get(1206);
    const std::string race = GetStrings().Get(1219);
    struct SCase
    {
        const char* m_children;
        // The kind of requirement to leave out. 99 leaves out none of the lines expected here.
        uint32_t m_skip;
        std::string m_text;
    };
    // An unmet requirement is wrapped in "~06" and "~~", and a met trait in "~03" and "~~"; a met
    // level gives no line at all. A fresh record is level 1, so level 1 gives nothing and level 5
    // gives the coloured text. Character requirements, race 'none' and degree 'see' give no line
    // even when unmet.
    const SCase cases[] = {
        {"", 99, ""},
        {"<require cat='level' level='1'/>", 99, ""},
        {"<require cat='level' level='5'/>", 99, "~06" + level + " 5~~"},
        {"<require cat='trait' item='body' level='3'/>", 99, "~06" "3 " + body + "~~"},
        {"<require cat='trait' item='body' level='0'/>", 99, "~03" "0 " + body + "~~"},
        {"<require cat='race' item='robot'/>", 99, "~06" + race + " robot~~"},
        {"<require cat='race' item='none'/>", 99, ""},
        {"<require cat='character' item='nobody'/>", 99, ""},
        {"<require cat='level' level='5' degree='see'/>", 99, ""},
        // Level lines come first; a skipped kind is left out.
        {"<require cat='trait' item='mind' level='2'/><require cat='level' level='3'/>", 99,
         "~06" + level + " 3~~, ~06" "2 " + mind + "~~"},
        {"<require cat='trait' item='mind' level='2'/><require cat='level' level='3'/>", CRequire::kLevel,
         "~06" "2 " + mind + "~~"},
        {"<require cat='level' level='0'/><require cat='vorkan' item='x'/>", 99, ""},
    };
    for (const SCase& c : cases)
    {
        CRequirements set;
        LoadInto(set, c.m_children);
        char out[256];
        // The result is the length of the text without its closing zero.
        EXPECT_EQ(set.FormatText(out, int32_t(sizeof(out)), &record, c.m_skip), int32_t(c.m_text.size())) << c.m_children;
        EXPECT_EQ(std::string(out), c.m_text) << c.m_children;
    }
    CRequirements set;
    LoadInto(set, "<require cat='level' level='5'/><require cat='trait' item='body' level='3'/>");
    // The call is told of five bytes although there are six. Four characters fit beside the
    // closing zero, and the 'x' shows that nothing is written past the room given.
    char tiny[6] = {0, 0, 0, 0, 0, 'x'};
    EXPECT_EQ(set.FormatText(tiny, 5, &record, 99), 4) << "cut to the room left";
    EXPECT_EQ(tiny[5], 'x');
}

TEST(Requirements, CharacterConditionsAndRaisingTheRequiredLevel)
{
    const struct
    {
        const char* m_children;
        bool m_character;
    } kinds[] = {
        {"", false},
        {"<require cat='counter' item='c'/><require cat='weapon' item='w'/>", false},
        {"<require cat='affecter' item='a'/>", false},
        {"<require cat='vorkan' item='v'/><require cat='stacked_top'/><require cat='non_stacked'/>", false},
        {"<require cat='talent' item='jab'/>", true},
        {"<require cat='counter' item='c'/><require cat='trait' item='body'/>", true},
        {"<require cat='level' level='2'/>", true},
        {"<require cat='race' item='robot'/>", true},
        {"<require cat='character' item='ayla'/>", true},
    };
    for (const auto& c : kinds)
    {
        CRequirements set;
        LoadInto(set, c.m_children);
        // One character requirement is enough, whatever stands beside it: a counter with a trait
        // gives true, a counter with a weapon gives false.
        EXPECT_EQ(set.HasCharacterRequirement(), c.m_character) << c.m_children;
    }

    const struct
    {
        const char* m_children;
        int32_t m_raise;
        uint16_t m_expect;
    } raises[] = {
        {"<require cat='level' level='3'/>", 5, 5},
        {"<require cat='level' level='7'/>", 5, 7},
        {"<require cat='trait' item='body'/>", 4, 4},
        {"", 300, 255},
    };
    const int32_t before = GetRequirePoolUsed();
    for (const auto& c : raises)
    {
        CRequirements set;
        LoadInto(set, c.m_children);
        // Raising never lowers: 3 asked up to 5 gives 5, while 7 stays 7. A set without a level
        // requirement gains one, and 300 is held at 255.
        EXPECT_TRUE(set.RaiseRequiredLevel(c.m_raise)) << c.m_children;
        SCharacterRecord record;
        EXPECT_EQ(set.GetRequiredLevel(&record), float(c.m_expect)) << c.m_children;
    }
    EXPECT_EQ(GetRequirePoolUsed(), before);

    // A level taken from a talent value becomes plain when a level above 0 is asked.
    CRequirements set;
    LoadInto(set, "<require cat='level' level='2'/>");
    // Get hands out a const pointer. The test writes through it to plant a talent reference, as
    // the XML above gives only a plain level.
    CRequire* level = const_cast<CRequire*>(set.Get(0));
    level->m_uLevelRef = uint16_t(CTalentValues::kReferenceBit | 3);
    // Asking for 0 succeeds and changes nothing, so the reference survives. The 4 asked next
    // replaces the whole field, reference bit included.
    EXPECT_TRUE(set.RaiseRequiredLevel(0));
    EXPECT_EQ(level->m_uLevelRef, uint16_t(CTalentValues::kReferenceBit | 3));
    EXPECT_TRUE(set.RaiseRequiredLevel(4));
    EXPECT_EQ(level->m_uLevelRef, 4);

    // A full set takes no new level requirement.
    CRequirements full;
    LoadInto(full, "<require cat='race' item='a'/><require cat='race' item='b'/>"
                   "<require cat='race' item='c'/><require cat='race' item='d'/>");
    // Four races fill the set and none of them is a level that could be raised. The call fails and
    // leaves the four as they were.
    EXPECT_FALSE(full.RaiseRequiredLevel(3));
    EXPECT_EQ(full.GetCount(), 4);
}

TEST(Requirements, AnAffecterRequirementResolvesItsAffectName)
{
    const struct
    {
        const char* m_item;
        uint16_t m_value;
    } cases[] = {{"resist_fire", 22}, {"DEFENSE_RATING", 25}, {"no_such_affect", 0}, {"", 0}};
    for (const auto& c : cases)
    {
        CRequirements set;
        // An affect name that is not known does not fail the load: the requirement is kept, with
        // the value 0.
        ASSERT_TRUE(LoadInto(set, std::string("<require cat='affecter' item='") + c.m_item + "'/>"));
        EXPECT_EQ(set.Get(0)->m_uItemValue, c.m_value) << c.m_item;
    }
}
