// Binary-XML documents: loading and the refusal of damaged files, element and attribute
// lookups, the iterator and its typed getters.
#include "DataTest.h"

#include <cmath>
#include <functional>

#include "core/data/XmlbDocument.h"

using datatest::SetWord;
using datatest::Word;

namespace
{
// <root a="1"><child b="2"/></root>: root record at 8 (24 bytes), child at 32, strings at 56.
std::vector<char> TwoRecords()
{
    // Each record is written as its name, the index of its next sibling, the index of its first
    // child and its attributes, with -1 for no link. Here record 0 has record 1 as first child and
    // neither has a sibling. Each record takes 16 bytes plus 8 for its one attribute, hence 8 + 24
    // = 32 and 32 + 24 = 56.
    return datatest::LayOut({{"root", -1, 1, {{"a", "1"}}}, {"child", -1, -1, {{"b", "2"}}}});
}

// Loads in the default, expanded form. The returned node belongs to the document and lives no
// longer than its content, whereas the bytes may be a temporary, as in several calls below. Null
// means either a refused file or one without a root, so a test that must tell them apart calls
// LoadFromMemory itself.
const XmlbNode* Load(XmlbDocument& document, const std::vector<char>& bytes)
{
    if (!document.LoadFromMemory("test", bytes.data(), int32_t(bytes.size()))) return nullptr;
    return document.GetRootNode();
}
} // namespace

// One document goes through every step here, so the test also shows that a refused load does not
// spoil the object for the next one.
TEST(XmlbDocument, HeaderChecksAndEmptyFiles)
{
    XmlbDocument document;
    std::vector<char> header(8, 0);
    SetWord(header, 0, xmlb::kMagic);
    SetWord(header, 4, xmlb::kVersion);
    // A header alone loads, without a root.
    ASSERT_TRUE(document.LoadFromMemory("empty", header.data(), 8));
    EXPECT_TRUE(document.IsEmpty());
    EXPECT_EQ(document.GetRootNode(), nullptr);
    EXPECT_EQ(document.GetRoot("root"), nullptr);

    std::vector<char> bytes = TwoRecords();
    // Word 0 holds the magic and word 4 the version. Each is changed in a fresh copy of an
    // otherwise sound file, so only that header check can be the cause of the refusal.
    SetWord(bytes, 0, 0x11B2);
    EXPECT_FALSE(document.LoadFromMemory("magic", bytes.data(), int32_t(bytes.size())));
    bytes = TwoRecords();
    SetWord(bytes, 4, 2);
    EXPECT_FALSE(document.LoadFromMemory("version", bytes.data(), int32_t(bytes.size())));
    EXPECT_TRUE(document.IsEmpty());
    EXPECT_STREQ(document.GetLoadError(), "unknown binary-XML version");

    // The bytes are a temporary that is gone after this statement, yet the name and the root must
    // stay usable until Release.
    ASSERT_NE(Load(document, TwoRecords()), nullptr);
    EXPECT_STREQ(document.GetName(), "test");
    document.Release();
    EXPECT_TRUE(document.IsEmpty());
    EXPECT_EQ(document.GetRootNode(), nullptr);
}

// The caller's name buffer is overwritten after the load. A document that kept only the pointer
// would now report "overwritten"; the shorter text fits the array, which was sized by the first
// name.
TEST(XmlbDocument, NameIsCopied)
{
    std::vector<char> bytes = TwoRecords();
    char name[] = "data/first.xmlb";
    XmlbDocument document;
    ASSERT_TRUE(document.LoadFromMemory(name, bytes.data(), int32_t(bytes.size())));
    strcpy(name, "overwritten");
    EXPECT_STREQ(document.GetName(), "data/first.xmlb");
}

// Every damaged file is refused without a crash and leaves the document empty.
TEST(XmlbDocument, DataPathsTurnSeparatorsAndAddTheExtension)
{
    // m_size is the room in the output including the terminator: "abc" plus ".xmlb" is 8
    // characters and needs 9 bytes, while "abcd" needs 10 and fails with 9. A failed call still
    // leaves a terminated string, holding as much of the name as fits: 6 bytes keep 5 characters
    // of "a/b.xy", and 1 byte keeps none.
    struct
    {
        const char* m_name;
        size_t m_size;
        bool m_bMade;
        const char* m_out;
    } cases[] = {
        {"data\\menus\\main", 64, true, "data/menus/main.xmlb"},
        {"data/values.xmlb", 64, true, "data/values.xmlb"},
        {"maps.old\\zone", 64, true, "maps.old/zone"}, // a '.' anywhere counts as an extension
        {"", 64, true, ".xmlb"},
        {"abc", 9, true, "abc.xmlb"},   // just fits with the extension
        {"abcd", 9, false, "abcd"},     // the extension does not fit
        {"a\\b.x", 6, true, "a/b.x"},   // the name just fits
        {"a\\b.xy", 6, false, "a/b.x"}, // cut to the buffer
        {"a", 1, false, ""},
    };
    for (const auto& c : cases)
    {
        char out[64];
        // Filled with a character other than zero, so that a terminator the function forgot to
        // write cannot be supplied by the buffer. The case with size 1 depends on this most: its
        // single byte has to become the terminator.
        memset(out, 'z', sizeof(out));
        EXPECT_EQ(xmlb::MakeDataPath(c.m_name, out, c.m_size), c.m_bMade) << c.m_name;
        EXPECT_STREQ(out, c.m_out) << c.m_name;
    }
}

TEST(XmlbDocument, DamagedFilesAreRefused)
{
    // m_patch damages a fresh copy of the two-record file, and m_pszReason is a piece of the
    // expected error text, so each case must fail at its own check and not merely fail somewhere.
    struct SCase
    {
        const char* m_pszWhat;
        std::function<void(std::vector<char>&)> m_patch;
        const char* m_pszReason;
    };
    // The patched words follow the record layout: name, next sibling, first child, attribute
    // count, then name and value per attribute. For the root these are 8, 12, 16, 20, 24 and 28,
    // for the child 32 to 52. The root's name, at 56, also marks the end of the node table, so
    // patching word 8 moves that end. The count 0xFFFFFFFF guards against wrapping: times 8 in 32
    // bits it becomes -8, and a record of 16 - 8 = 8 bytes would seem to fit.
    const SCase cases[] = {
        {"shorter than the header", [](auto& b) { b.resize(6); }, "header"},
        {"node table cut short", [](auto& b) { b.resize(10); }, "cut short"},
        {"table end past the file", [](auto& b) { SetWord(b, 8, uint32_t(b.size() + 40)); },
         "outside the file"},
        {"table end inside the header", [](auto& b) { SetWord(b, 8, 4); }, "outside the file"},
        {"table end in the middle of a record", [](auto& b) { SetWord(b, 8, 44); }, "runs past"},
        {"attribute count past the table", [](auto& b) { SetWord(b, 20, 1000); }, "attribute count"},
        {"huge attribute count", [](auto& b) { SetWord(b, 20, 0xFFFFFFFF); }, "attribute count"},
        {"child inside a record", [](auto& b) { SetWord(b, 16, 36); }, "record"},
        {"child in the string area", [](auto& b) { SetWord(b, 16, 60); }, "record"},
        {"child inside the header", [](auto& b) { SetWord(b, 16, 4); }, "record"},
        {"child is the root", [](auto& b) { SetWord(b, 16, 8); }, "twice"},
        {"sibling loops back", [](auto& b) { SetWord(b, 36, 32); }, "twice"},
        {"value inside the node table", [](auto& b) { SetWord(b, 28, 12); }, "string area"},
        {"value past the end", [](auto& b) { SetWord(b, 28, uint32_t(b.size() + 3)); }, "string area"},
        {"value offset negative", [](auto& b) { SetWord(b, 28, 0xFFFFFFF0); }, "string area"},
        {"element name outside the strings", [](auto& b) { SetWord(b, 32, 0); }, "name"},
        {"last string without a terminator", [](auto& b) { b.back() = 'x'; }, "string area"},
        {"no terminator at all",
         [](auto& b)
         {
             // Overwrites everything from the start of the strings, terminators included, while
             // all offsets in the records stay valid. In the case before, only the last byte
             // changes and earlier strings still end, which is why the two expect different
             // reasons.
             for (size_t i = 56; i < b.size(); ++i)
                 b[i] = 'x';
         },
         "terminator"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_pszWhat);
        // Built anew for each case, since the patches change the bytes and some also shorten them;
        // damage must not add up from one case to the next.
        std::vector<char> bytes = TwoRecords();
        c.m_patch(bytes);
        XmlbDocument document;
        EXPECT_FALSE(document.LoadFromMemory("damaged", bytes.data(), int32_t(bytes.size())));
        EXPECT_TRUE(document.IsEmpty());
        EXPECT_EQ(document.GetRootNode(), nullptr);
        // Searches for the reason inside the message, so the wording around it may change without
        // breaking the table.
        EXPECT_NE(strstr(document.GetLoadError(), c.m_pszReason), nullptr) << document.GetLoadError();
        // Read in place, the same file is refused for the same reason.
        XmlbDocument inPlace;
        // The in-place form hands out records that refer to the file's own layout, so it has to
        // pass the same checks before anything is read through it. Comparing the whole error text
        // shows that both forms stop at the same check.
        EXPECT_FALSE(
            inPlace.LoadFromMemory("damaged", bytes.data(), int32_t(bytes.size()), EXmlbForm::kInPlace));
        EXPECT_FALSE(inPlace.GetRootRecord());
        EXPECT_STREQ(inPlace.GetLoadError(), document.GetLoadError());
        // A read-ahead worker's checks refuse it too, leaving the load to refuse and report it.
        EXPECT_EQ(xmlb::Prepare(reinterpret_cast<const uint8_t*>(bytes.data()), uint32_t(bytes.size())),
                  nullptr);
    }
    {
        const std::vector<char> bytes = TwoRecords();
        // The counterpart to the null results above: without a sound file that passes, a Prepare
        // that refused everything would satisfy the whole table. What it returns belongs to the
        // caller and is given back through ReleasePrepared.
        void* prepared =
            xmlb::Prepare(reinterpret_cast<const uint8_t*>(bytes.data()), uint32_t(bytes.size()));
        EXPECT_NE(prepared, nullptr) << "a sound file passes";
        xmlb::ReleasePrepared(prepared);
    }

    // An element offset of 0 or below means none: the child is simply absent.
    std::vector<char> bytes = TwoRecords();
    // Word 16 is the root's first child. As a signed number 0xFFFFFFFF is -1, which is accepted
    // for a link, whereas a negative offset for a string is refused above. The child's record at
    // 32 is then referenced by nothing, and the file still loads.
    SetWord(bytes, 16, 0xFFFFFFFF);
    XmlbDocument document;
    const XmlbNode* root = Load(document, bytes);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetFirstChild(), nullptr);
}

TEST(XmlbDocument, ElementLookups)
{
    XmlbDocument document;
    // The children are a, b, a, c in that order, so a search by name has to skip b to reach the
    // second a, and has an element left after it that must not match.
    ASSERT_NE(Load(document, datatest::Compile("<strings><a n='1'/><b/><a n='2'/><c/></strings>")), nullptr);
    // Root names match in any case but only as a whole: "string" is a prefix of "strings" and
    // finds nothing, and so does a null name.
    EXPECT_NE(document.GetRoot("STRINGS"), nullptr);
    EXPECT_EQ(document.GetRoot("string"), nullptr);
    EXPECT_EQ(document.GetRoot(nullptr), nullptr);

    const XmlbNode* root = document.GetRoot("strings");
    const XmlbNode* first = root->FindChild("A");
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->FindAttribute("n"), "1");
    // A null previous child means start at the beginning, for NextChild as for FindNextChild
    // below. This lets a loop begin with null and pass back each result until it gets null.
    EXPECT_EQ(root->NextChild(nullptr), first);
    EXPECT_STREQ(root->NextChild(first)->GetName(), "b");
    const XmlbNode* second = root->FindNextChild("a", first);
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(second->FindAttribute("n"), "2");
    EXPECT_EQ(root->FindNextChild("a", nullptr), first);
    // The search starts after the element itself, so the first a finds the second and not itself,
    // and the second finds nothing.
    EXPECT_EQ(first->FindNextSibling("a"), second);
    EXPECT_EQ(second->FindNextSibling("a"), nullptr);
    EXPECT_EQ(root->FindChild("d"), nullptr);
}

TEST(XmlbDocument, IteratorVisitsOnlyTheFilteredChildren)
{
    XmlbDocument document;
    // The b element also has an n and c has none, so a walk that ignored the filter would collect
    // "1x2?" where the filtered one collects "12".
    ASSERT_NE(Load(document, datatest::Compile("<r><a n='1'/><b n='x'/><a n='2'/><c/></r>")), nullptr);
    XmlbIterator root;
    root.InitRoot(document, "r");
    ASSERT_TRUE(root.IsValid());

    std::string seen;
    XmlbIterator child;
    for (child.InitFirstChild(root, "a"); child.IsValid(); child.Next())
        seen += child.GetString("n", "?");
    EXPECT_EQ(seen, "12");

    // Over siblings without a parent, and from an element with InitChild.
    XmlbIterator sibling;
    // With the filter "a" this lands on the root's first a, and the single Next then passes over b
    // to the second one, whose n is 2.
    sibling.InitChild(root.GetCurrent(), "a");
    sibling.Next();
    EXPECT_STREQ(sibling.GetString("n", "?"), "2");
    XmlbIterator self;
    self.InitChild(root.GetCurrent(), "");
    EXPECT_EQ(self.GetCurrent(), root.GetCurrent());

    // An empty filter never moves; a wrong root name or no element stands on nothing.
    const XmlbNode* before = self.GetCurrent();
    self.Next();
    EXPECT_EQ(self.GetCurrent(), before);
    XmlbIterator none;
    none.InitRoot(document, "other");
    EXPECT_FALSE(none.IsValid());
    // The same iterator is set up again from a null parent; it must again stand on nothing.
    none.InitFirstChild(nullptr, "a");
    EXPECT_FALSE(none.IsValid());
    // Getters may be called on an iterator that stands on nothing: they give the caller's default,
    // so reading code need not test IsValid before every value.
    EXPECT_EQ(none.GetInt("n", 7), 7);
}

// The attribute rules in one table, over a file whose attributes the compiler sorted.
TEST(XmlbDocument, NamesCompareWithLettersFoldedAndBytesUnsigned)
{
    // The table fixes the order that sorted attributes rely on. Letters fold to lower case: "Z"
    // comes after "_" because z is 0x7A and _ is 0x5F, though Z itself is 0x5A. Folding to upper
    // case would put "[" (0x5B) after "A" (0x41). Bytes count as unsigned, so 0xE9 follows "e",
    // and letters beyond ASCII do not fold: 0xC9 and 0xE9 differ. Null equals the empty name.
    const struct
    {
        const char* m_a;
        const char* m_b;
        int m_iSign;
    } cases[] = {
        {"name", "name", 0},     {"NAME", "name", 0},    {"NaMe", "nAmE", 0},    {"", "", 0},
        {nullptr, "", 0},        {"", nullptr, 0},       {nullptr, nullptr, 0},  {"a", "b", -1},
        {"B", "a", 1},           {"abc", "ABCD", -1},    {"abcd", "ABC", 1},     {"", "a", -1},
        {"Z", "_", 1},           {"z", "_", 1},          {"[", "a", -1},         {"[", "A", -1},
        {"\xE9", "e", 1},       {"\xC9", "\xE9", -1}, {"a\x80", "A\x7F", 1}, {nullptr, "x", -1},
    };
    for (const auto& c : cases)
    {
        const int order = xmlb::CompareNames(c.m_a, c.m_b);
        // Only the sign of the result is compared, so CompareNames is free to return any positive
        // or negative number.
        EXPECT_EQ((order > 0) - (order < 0), c.m_iSign) << (c.m_a ? c.m_a : "(null)") << " : "
                                                        << (c.m_b ? c.m_b : "(null)");
        // Swapping the names has to flip the sign. An order without this property would make a
        // binary search depend on which side the searched name is passed.
        const int reverse = xmlb::CompareNames(c.m_b, c.m_a);
        EXPECT_EQ((reverse > 0) - (reverse < 0), -c.m_iSign);
    }
}

TEST(XmlbDocument, AttributeRules)
{
    XmlbDocument document;
    // The attributes are written unsorted and in mixed case; the lookups below find them because
    // compiling puts them in the order of CompareNames.
    ASSERT_NE(Load(document, datatest::Compile(R"(<e Max="9" min="1" Name="n" b1="true" b2="tr" b3="True"
        b4="1" b5="false" b6="yes" empty="" i1="12abc" i2="abc" i3="-7" i4="99999999999" f1="2.5x" f2="x"
        v2="1 2" v3=" 1 2 " v4=" 1 2 3 4 " vbad="abc"/>)")),
              nullptr);
    XmlbIterator it;
    it.InitRoot(document, "e");
    ASSERT_TRUE(it.IsValid());

    EXPECT_STREQ(it.GetCurrent()->FindAttribute("name"), "n");
    EXPECT_STREQ(it.GetCurrent()->FindAttribute("MAX"), "9");
    EXPECT_STREQ(it.GetCurrent()->FindAttribute("Min"), "1");
    EXPECT_EQ(it.GetCurrent()->FindAttribute("absent"), nullptr);

    struct SBool
    {
        const char* m_pszName;
        bool m_bDefault;
        bool m_bExpected;
    };
    // Where a value is present and not empty, the default is the opposite of the expected result,
    // so a getter that just returned the default would fail. The text is case-sensitive: "true"
    // and even "tr" give true, while "True", "1" and "yes" give false. Only an empty or absent
    // attribute yields the default.
    for (const SBool& c : std::initializer_list<SBool>{{"b1", false, true},
                                                       {"b2", false, true},
                                                       {"b3", true, false},
                                                       {"b4", true, false},
                                                       {"b5", true, false},
                                                       {"b6", true, false},
                                                       {"empty", true, true},
                                                       {"absent", true, true}})
        EXPECT_EQ(it.GetBool(c.m_pszName, c.m_bDefault), c.m_bExpected) << c.m_pszName;

    struct SNumber
    {
        const char* m_pszName;
        double m_dExpected;
    };
    // A number is read as far as it goes: "12abc" gives 12, and "abc" gives 0 and not the default
    // 55. "99999999999" does not fit in 32 bits and stops at INT32_MAX. The expected values are
    // doubles so that one struct serves both this loop and the next, and a double holds every
    // int32_t exactly.
    for (const SNumber& c : std::initializer_list<SNumber>{
             {"i1", 12}, {"i2", 0}, {"i3", -7}, {"i4", INT32_MAX}, {"empty", 55}, {"absent", 55}})
        EXPECT_EQ(it.GetInt(c.m_pszName, 55), int32_t(c.m_dExpected)) << c.m_pszName;
    for (const SNumber& c :
         std::initializer_list<SNumber>{{"f1", 2.5}, {"f2", 0}, {"empty", 4.5}, {"absent", 4.5}})
        EXPECT_FLOAT_EQ(it.GetFloat(c.m_pszName, 4.5f), float(c.m_dExpected)) << c.m_pszName;

    // GetString replaces an empty value by the default, so its result cannot tell empty from
    // absent. GetLastValue can: it gives the stored text of the latest lookup, "" for an empty
    // attribute and null for an absent one, and has to be read before the next getter call.
    EXPECT_STREQ(it.GetString("empty", "def"), "def");
    EXPECT_STREQ(it.GetLastValue(), "");
    EXPECT_STREQ(it.GetString("absent", "def"), "def");
    EXPECT_EQ(it.GetLastValue(), nullptr);

    struct SVector
    {
        const char* m_pszName;
        int m_iCount;
        float m_afExpected[4];
    };
    const float def[4] = {7, 7, 7, 7};
    // Components the text lacks become 0 and are not taken from the default: " 1 2 " read as three
    // gives 1, 2, 0, and "abc" gives three zeros. The default 7s appear only when the attribute is
    // absent or empty, and then for all components.
    for (const SVector& c : std::initializer_list<SVector>{{"v2", 2, {1, 2}},
                                                           {"v3", 3, {1, 2, 0}},
                                                           {"v4", 4, {1, 2, 3, 4}},
                                                           {"vbad", 3, {0, 0, 0}},
                                                           {"absent", 4, {7, 7, 7, 7}},
                                                           {"empty", 2, {7, 7}}})
    {
        // Starts at -1, a value no case expects, so a component the getter leaves unwritten shows
        // up in the comparison.
        float out[4] = {-1, -1, -1, -1};
        if (c.m_iCount == 2)
            it.GetVec2(c.m_pszName, out, def);
        else if (c.m_iCount == 3)
            it.GetVec3(c.m_pszName, out, def);
        else
            it.GetVec4(c.m_pszName, out, def);
        // Only the components the chosen getter is meant to write are compared; the rest of the
        // array keeps its -1.
        for (int i = 0; i < c.m_iCount; ++i)
            EXPECT_FLOAT_EQ(out[i], c.m_afExpected[i]) << c.m_pszName << " component " << i;
    }
}

// The binary search over sorted attributes finds exactly what a compare of every
// attribute would find, for names in any case, absent, empty, null, cut short or longer.
TEST(XmlbDocument, AttributeSearchMatchesACompareOfEvery)
{
    std::string xml = "<e";
    // Gives k0, k7, ... k252. Sorted as text these differ from the order written here, k105 coming
    // before k14 for instance, so the search cannot succeed by relying on the numbers.
    for (int i = 0; i < 37; ++i)
        xml += " k" + std::to_string(i * 7) + "=\"" + std::to_string(i) + "\"";
    xml += R"( Name="n" _u="u" Z9="z" a="1" ab="2" abc="3"/>)";
    XmlbDocument document;
    const XmlbNode* root = Load(document, datatest::Compile(xml.c_str()));
    ASSERT_NE(root, nullptr);
    // 37 numbered attributes and 6 others. An exact count shows that none was lost or merged,
    // which would leave the comparison below weaker than it looks.
    ASSERT_EQ(root->GetAttributeCount(), 43u);
    // The reference answer: a plain walk that needs no sorted order, using the same CompareNames
    // as the order itself. A null name compares as the empty one, which no attribute here has.
    auto everyCompared = [root](const char* name) -> const char*
    {
        for (uint32_t i = 0; i < root->GetAttributeCount(); ++i)
            if (xmlb::CompareNames(root->GetAttributes()[i].m_pszName, name) == 0)
                return root->GetAttributes()[i].m_pszValue;
        return nullptr;
    };
    const std::string overlong(300, 'k');
    std::vector<const char*> names = {"k0",  "K252", "k126", "k7",  "k70", "NAME", "name", "_U",  "z9",
                                      "a",   "AB",   "abc",  "abcd", "ab\x80", "",  nullptr, "k",   "k2520",
                                      "k25", "zz",   "\x7F", "\xFF", "A",   " a",  "a ",  overlong.c_str()};
    // Filled completely before any c_str() is taken. Growing the vector moves its strings, and a
    // short string may keep its characters inside the object, so pointers taken earlier could
    // dangle. The names run from k0 to k258, and one in seven of them exists.
    std::vector<std::string> spelled;
    for (int i = 0; i < 37 * 7; ++i)
        spelled.push_back("k" + std::to_string(i));
    for (const std::string& name : spelled)
        names.push_back(name.c_str());
    for (const char* name : names)
    {
        const char* expected = everyCompared(name);
        // Both sides are const char pointers and EXPECT_EQ compares the addresses, so the search
        // must return the very string the record stores, not just equal text.
        const char* found = root->FindAttribute(name);
        EXPECT_EQ(found, expected) << (name ? name : "(null)");
        // The root has no children, so a child search finds nothing for any name, including those
        // that match an attribute.
        EXPECT_EQ(root->FindChild(name), nullptr);
    }
}

// Lookups rely on the stored order: an unsorted record may miss an attribute it holds.
TEST(XmlbDocument, UnsortedRecordCanMissAnAttribute)
{
    XmlbDocument document;
    // LayOut keeps the attributes in the given order, and loading does not refuse them. A binary
    // search over the three starts at the middle one and finds "mid" at once. "alpha" sorts before
    // "mid", so the search goes on to the left, where only "zeta" stands, and never sees "alpha"
    // on the right.
    const XmlbNode* root =
        Load(document, datatest::LayOut({{"e", -1, -1, {{"zeta", "1"}, {"mid", "2"}, {"alpha", "3"}}}}));
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->FindAttribute("mid"), "2");
    EXPECT_EQ(root->FindAttribute("alpha"), nullptr);
}

// A larger file, so that the checks run over whole groups of words (and the words left
// after them): a root with 40 attributes (its strings span more than one 64-word group)
// and a chain of 34 children, 424 words in all.
TEST(XmlbDocument, LargeFilesAreCheckedThroughout)
{
    std::vector<datatest::SRawRecord> records;
    datatest::SRawRecord root{"root", -1, 1, {}};
    // Numbers below 10 get a leading zero so that a00 to a39 are already in text order; with "a2"
    // after "a10" missing from that order, the lookup of a37 below could fail for the reason shown
    // in the previous test.
    for (int i = 0; i < 40; ++i)
        root.m_attributes.push_back({(i < 10 ? "a0" : "a") + std::to_string(i), "v" + std::to_string(i)});
    records.push_back(root);
    // Child i is record i + 1, so its next sibling is record i + 2, and the last one, i = 33, ends
    // the chain with -1. Three attributes make each child 16 + 3 x 8 = 40 bytes.
    for (int i = 0; i < 34; ++i)
        records.push_back(
            {"child", i + 1 < 34 ? i + 2 : -1, -1, {{"x", "1"}, {"y", "c" + std::to_string(i)}, {"z", "3"}}});
    // Root at 8 (16 + 40 x 8 bytes), then children of 40 bytes each.
    auto childAt = [](int i) { return uint32_t(8 + 336 + 40 * i); };

    const std::vector<char> good = datatest::LayOut(records);
    {
        XmlbDocument document;
        const XmlbNode* loaded = Load(document, good);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->GetAttributeCount(), 40u);
        EXPECT_STREQ(loaded->FindAttribute("a37"), "v37");
        const XmlbNode* child = loaded->GetFirstChild();
        // Takes 33 steps from child 0 to child 33. The test for null ends the loop early if the
        // chain is too short, and the assertion after it reports that.
        for (int i = 0; i < 33 && child; ++i)
            child = child->GetNextSibling();
        ASSERT_NE(child, nullptr);
        EXPECT_STREQ(child->FindAttribute("y"), "c33");
        EXPECT_EQ(child->GetNextSibling(), nullptr);
    }

    struct SCase
    {
        const char* m_pszWhat;
        // m_uAt is the byte offset of the word to replace and m_uWord its new content, so each
        // case differs from the good file in exactly one word.
        uint32_t m_uAt, m_uWord;
        const char* m_pszReason;
    };
    // Attribute k of a record has its name at 16 + 8k and its value 4 bytes later. Counted from
    // the first record, the value of child 31 is word (1612 - 8) / 4 = 401, past the six whole
    // groups of 64 that end at word 384, so it falls to the check of the remaining words. The
    // other cases place damage within the groups, at the very last record, and in sibling links.
    const SCase cases[] = {
        {"root value 35 in the node table", 8 + 16 + 35 * 8 + 4, 12, "attribute string"},
        {"root name 38 past the end", 8 + 16 + 38 * 8, uint32_t(good.size() + 8), "attribute string"},
        {"a far child's value in the node table", childAt(25) + 16 + 8 + 4, childAt(3), "attribute string"},
        {"a value after the last group of 64 words", childAt(31) + 16 + 8 + 4, 12, "attribute string"},
        {"the last child's name in the header", childAt(33), 4, "name"},
        {"the last child's value in the node table", childAt(33) + 16 + 8 + 4, 12, "attribute string"},
        {"a sibling inside the next record", childAt(20) + 4, childAt(21) + 4, "start of a record"},
        {"a sibling pointing back", childAt(27) + 4, childAt(5), "twice"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_pszWhat);
        std::vector<char> bytes = good;
        SetWord(bytes, c.m_uAt, c.m_uWord);
        XmlbDocument document;
        EXPECT_FALSE(document.LoadFromMemory("damaged", bytes.data(), int32_t(bytes.size())));
        EXPECT_EQ(document.GetRootNode(), nullptr);
        EXPECT_NE(strstr(document.GetLoadError(), c.m_pszReason), nullptr) << document.GetLoadError();
        XmlbDocument inPlace;
        EXPECT_FALSE(
            inPlace.LoadFromMemory("damaged", bytes.data(), int32_t(bytes.size()), EXmlbForm::kInPlace));
        EXPECT_STREQ(inPlace.GetLoadError(), document.GetLoadError());
    }
}

// A tree loads whatever order its records are laid out in, not only depth first (each
// first child after its parent, each next sibling after the last descendant before it),
// and also with records nothing references or more next siblings pending than a depth-first
// walk keeps at once; both forms give the same tree.
TEST(XmlbDocument, TreesLoadInAnyLayout)
{
    // The tree as text: name, then the children in brackets, depth first.
    std::function<std::string(const XmlbNode*)> text = [&](const XmlbNode* node)
    {
        // Writes this node and all its following siblings, calling itself for each first child.
        // Only the value of the first attribute is shown, which is enough for trees whose elements
        // carry at most one.
        std::string out;
        for (; node; node = node->GetNextSibling())
        {
            out += node->GetName();
            if (node->GetAttributeCount() > 0) out += std::string("=") + node->GetAttributes()[0].m_pszValue;
            if (node->GetFirstChild()) out += "(" + text(node->GetFirstChild()) + ")";
        }
        return out;
    };
    std::function<std::string(XmlbRecord)> recordText = [&](XmlbRecord record)
    {
        std::string out;
        // The same walk over records, which are passed by value and tested as a condition where
        // the other walk tests a pointer. Both must use the same format, since their results are
        // compared with one expected text.
        for (; record; record = record.GetNextSibling())
        {
            out += record.GetName();
            if (record.GetAttributeCount() > 0) out += std::string("=") + record.GetAttributeValue(0);
            if (record.GetFirstChild()) out += "(" + recordText(record.GetFirstChild()) + ")";
        }
        return out;
    };
    struct SCase
    {
        const char* m_pszWhat;
        std::vector<datatest::SRawRecord> m_records;
        std::string m_tree;
    };
    // The first three cases describe one tree with its records in different orders, and the fourth
    // adds an unused record. In the first, a has sibling 3 and child 2, that is b and a1; in the
    // second the two records swap places, so the links become 2 and 3 while the text stays the
    // same.
    const SCase cases[] = {
        {"depth first",
         {{"root", -1, 1, {}}, {"a", 3, 2, {{"v", "1"}}}, {"a1", -1, -1, {}}, {"b", -1, -1, {}}},
         "root(a=1(a1)b)"},
        {"breadth first",
         {{"root", -1, 1, {}}, {"a", 2, 3, {{"v", "1"}}}, {"b", -1, -1, {}}, {"a1", -1, -1, {}}},
         "root(a=1(a1)b)"},
        {"a child before its parent",
         {{"root", -1, 2, {}}, {"a1", -1, -1, {}}, {"a", 3, 1, {{"v", "1"}}}, {"b", -1, -1, {}}},
         "root(a=1(a1)b)"},
        {"a record nothing references",
         {{"root", -1, 1, {}},
          {"a", 3, 2, {{"v", "1"}}},
          {"a1", -1, -1, {}},
          {"b", -1, -1, {}},
          {"x", -1, -1, {}}},
         "root(a=1(a1)b)"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_pszWhat);
        const std::vector<char> bytes = datatest::LayOut(c.m_records);
        XmlbDocument document, inPlace;
        const XmlbNode* root = Load(document, bytes);
        ASSERT_NE(root, nullptr) << document.GetLoadError();
        EXPECT_EQ(text(root), c.m_tree);
        ASSERT_TRUE(inPlace.LoadFromMemory("test", bytes.data(), int32_t(bytes.size()), EXmlbForm::kInPlace));
        EXPECT_EQ(recordText(inPlace.GetRootRecord()), c.m_tree);
    }

    // 300 nested elements, each followed by a sibling: depth first, 300 siblings are pending
    // at the deepest one.
    constexpr int kDepth = 300;
    std::vector<datatest::SRawRecord> records = {{"root", -1, 1, {}}};
    // Element i is the first child of element i - 1, or of the root for i = 0, and the last has no
    // child. Its sibling is record 600 - i: 301 for the deepest element, i = 299, and 600 for the
    // outermost.
    for (int i = 0; i < kDepth; ++i)
    {
        // Element i is record 1 + i; its sibling follows the deepest one, in reverse order.
        const int sibling = 2 * kDepth - i;
        records.push_back({"e", sibling, i + 1 < kDepth ? i + 2 : -1, {}});
    }
    // Counts down so that the sibling of element 299 lands at record 301, right after the deepest
    // element, and that of element 0 at record 600. The attribute i records which element each one
    // belongs to, so a link attached at the wrong level shows in the checks below.
    for (int i = kDepth - 1; i >= 0; --i)
        records.push_back({"s", -1, -1, {{"i", std::to_string(i)}}});
    const std::vector<char> bytes = datatest::LayOut(records);
    XmlbDocument document;
    const XmlbNode* root = Load(document, bytes);
    ASSERT_NE(root, nullptr) << document.GetLoadError();
    // Counts steps between elements, not elements: starting on the first of the 300, it takes 299
    // steps to the deepest.
    int depth = 0;
    const XmlbNode* deepest = root->GetFirstChild();
    for (; deepest->GetFirstChild(); deepest = deepest->GetFirstChild())
        ++depth;
    EXPECT_EQ(depth, kDepth - 1);
    ASSERT_NE(deepest->GetNextSibling(), nullptr);
    EXPECT_STREQ(deepest->GetNextSibling()->FindAttribute("i"), std::to_string(kDepth - 1).c_str());
    // The sibling of the outermost element is the first to become pending and the last record in
    // the file, so it is the one lost if too few pending links are kept.
    ASSERT_NE(root->GetFirstChild()->GetNextSibling(), nullptr);
    EXPECT_STREQ(root->GetFirstChild()->GetNextSibling()->FindAttribute("i"), "0");
}

// A document read in place answers every walk and lookup as its expanded form does:
// names, links, pairs in order, the attribute search and the name searches, over odd names
// (case, empty, null, unknown, overlong) and every spelled key.
TEST(XmlbDocument, RecordsReadInPlaceAnswerAsExpandedElements)
{
    // Names repeat on purpose: two c elements and two links, plus a C that differs from c only in
    // case, so name searches have several candidates and must pick the same one in both forms.
    std::string xml = "<Root cellSize='40'";
    for (int i = 0; i < 37; ++i)
        xml += " k" + std::to_string(i * 7) + "=\"" + std::to_string(i) + "\"";
    xml += R"( Name="n" _u="u" Z9="z" a="1" ab="2" abc="3">)"
           "<c p='1 2 3'/><link src='1 1 0' dst='2 2 0'/><C t='4' p='5 6 7'><b n='x'/></C><c/>"
           "<link src='3' code='9'/><e/></Root>";
    const std::vector<char> bytes = datatest::Compile(xml.c_str());
    XmlbDocument expanded, inPlace;
    ASSERT_TRUE(expanded.LoadFromMemory("f", bytes.data(), int32_t(bytes.size())));
    ASSERT_TRUE(inPlace.LoadFromMemory("f", bytes.data(), int32_t(bytes.size()), EXmlbForm::kInPlace));
    // Each form answers through its own accessor only: a document read in place has no root node,
    // and an expanded one has no root record. Code that picks the wrong accessor sees an empty
    // document.
    EXPECT_EQ(inPlace.GetRootNode(), nullptr);
    EXPECT_FALSE(expanded.GetRootRecord());
    ASSERT_TRUE(inPlace.GetRootRecord());

    const std::string overlong(300, 'k');
    std::vector<std::string> names = {"k0",       "K252", "k126", "NAME", "name", "_U",  "z9",    "a",
                                      "AB",       "abc",  "abcd", "",     "k",    "zz",  "A",     " a",
                                      "cellsize", "p",    "P",    "t",    "src",  "dst", "code",  "n",
                                      "c",        "link", "LINK", "b",    "e",    "C",   overlong};
    for (int i = 0; i < 37 * 7; ++i)
        names.push_back("k" + std::to_string(i));

    // Each form points into its own copy of the file: a string is told by its offset from
    // the root's name.
    const char* const expandedBase = expanded.GetRootNode()->GetName();
    const char* const inPlaceBase = inPlace.GetRootRecord().GetName();
    // Turns a pointer into a distance that can be compared across the two copies. The root's name
    // opens the string area, so no found string lies before it and -1 is free to stand for null.
    auto at = [](const char* p, const char* base) { return p ? p - base : -1; };
    // Both trees walked together, depth first.
    std::vector<std::pair<const XmlbNode*, XmlbRecord>> stack = {
        {expanded.GetRootNode(), inPlace.GetRootRecord()}};
    int visited = 0;
    while (!stack.empty())
    {
        auto [node, record] = stack.back();
        stack.pop_back();
        // Links are pushed without a test for null and compared here, so a child or sibling
        // present in only one form stops the test before either side is used.
        ASSERT_EQ(node != nullptr, bool(record));
        if (!node) continue;
        ++visited;
        SCOPED_TRACE(node->GetName());
        EXPECT_EQ(at(record.GetName(), inPlaceBase), at(node->GetName(), expandedBase));
        ASSERT_EQ(record.GetAttributeCount(), node->GetAttributeCount());
        for (uint32_t i = 0; i < node->GetAttributeCount(); ++i)
        {
            EXPECT_EQ(at(record.GetAttributeName(i), inPlaceBase),
                      at(node->GetAttributes()[i].m_pszName, expandedBase));
            EXPECT_EQ(at(record.GetAttributeValue(i), inPlaceBase),
                      at(node->GetAttributes()[i].m_pszValue, expandedBase));
        }
        // Elements are told by their names' offsets (the compiler stores each name once, so
        // the attribute counts and pairs are compared as the walk reaches them).
        auto same = [&](const XmlbNode* n, XmlbRecord r)
        {
            // Name, attribute count and first value together tell the candidates apart: one c has
            // an attribute and the other none, and the two links both have two but differ in the
            // first value once sorted. When the node is null, the record has to be empty as well.
            return n ? r && at(r.GetName(), inPlaceBase) == at(n->GetName(), expandedBase) &&
                           r.GetAttributeCount() == n->GetAttributeCount() &&
                           (n->GetAttributeCount() == 0 ||
                            at(r.GetAttributeValue(0), inPlaceBase) ==
                                at(n->GetAttributes()[0].m_pszValue, expandedBase))
                     : !r;
        };
        for (const std::string& name : names)
        {
            EXPECT_EQ(at(record.FindAttribute(name.c_str()), inPlaceBase),
                      at(node->FindAttribute(name.c_str()), expandedBase))
                << name;
            EXPECT_TRUE(same(node->FindChild(name.c_str()), record.FindChild(name.c_str()))) << name;
            EXPECT_TRUE(same(node->FindNextSibling(name.c_str()), record.FindNextSibling(name.c_str())))
                << name;
        }
        // The null name is checked apart from the list, whose std::string entries cannot hold
        // null.
        EXPECT_EQ(at(record.FindAttribute(nullptr), inPlaceBase),
                  at(node->FindAttribute(nullptr), expandedBase));
        EXPECT_TRUE(same(node->FindChild(nullptr), record.FindChild(nullptr)));
        // The sibling goes on the stack first, so the child is taken off first and the walk stays
        // depth first.
        stack.push_back({node->GetNextSibling(), record.GetNextSibling()});
        stack.push_back({node->GetFirstChild(), record.GetFirstChild()});
    }
    // Root, its six children and the b inside C. Without this count, a walk that both forms ended
    // too early would pass unnoticed.
    EXPECT_EQ(visited, 8);

    // A header alone loads in place, without a root; a release empties the document.
    std::vector<char> header(8, 0);
    SetWord(header, 0, xmlb::kMagic);
    SetWord(header, 4, xmlb::kVersion);
    // The document still holds the larger file at this point, so the load also has to drop the
    // earlier root.
    ASSERT_TRUE(inPlace.LoadFromMemory("empty", header.data(), 8, EXmlbForm::kInPlace));
    EXPECT_TRUE(inPlace.IsEmpty());
    EXPECT_FALSE(inPlace.GetRootRecord());
    // Loaded once more so that Release has content to drop; straight after the rootless file the
    // last check would prove nothing.
    ASSERT_TRUE(inPlace.LoadFromMemory("f", bytes.data(), int32_t(bytes.size()), EXmlbForm::kInPlace));
    inPlace.Release();
    EXPECT_FALSE(inPlace.GetRootRecord());
}
