// Effect files in a scratch data folder: one file by every form of its name, per group
// with the permanent group found from all, element records with their keys and defaults,
// "plat", effect references (also circular ones), refused files, the store's limit, and
// the effect manager's plays of loaded templates only.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <new>
#include <string>
#include <strings.h>
#include <vector>

#include "Engine/Sound/ResourcePath.h"
#include "fx/FxManager.h"
#include "fx/FxManagerImpl.h"
#include "fx/FxPrimitiveBase.h"
#include "fx/FxTemplates.h"
#include "render/ResourceCaches.h"
#include "support/DataFolder.h"
#include "xmlbc/XmlbCompiler.h"

namespace
{
// Declared ahead of its body because SetUp below calls it, while the body needs g_pFolder, which
// can be defined only after the class.
void WriteEffect(const std::string& name, const std::string& xml);

// The scratch data folder with the two defaults files, each with one shared value.
class CEffectFolder : public CDataFolderEnvironment
{
  public:
    CEffectFolder() : CDataFolderEnvironment("qzt-fx") {}
    void SetUp() override
    {
        // The base class runs first; the two writes after it go through m_scratch, which belongs
        // to that base.
        CDataFolderEnvironment::SetUp();
        // Order matters here. The entry without a value takes no slot, so "0 0 5 0 0 5" lands in
        // slot 1 and "0 0 1 0 0 1" in slot 2. Tests below compare against these literal slot
        // numbers, so adding or moving an entry breaks them.
        WriteEffect("defaultQuads", R"(<quads><q/><q v="0 0 5 0 0 5"/><q v="0 0 1 0 0 1"/></quads>)");
        // This one vector lands in slot 1 of the vector table, which the shared-slot test expects
        // for an origin of "0 0 1 0 0 2".
        WriteEffect("defaultVectors", R"(<vectors><v v="0 0 1 0 0 2"/></vectors>)");
    }
};
// Registered during static initialisation, so the pointer is set before googletest calls SetUp,
// which writes through it. Googletest takes ownership of the environment and deletes it after the
// run; nothing here may delete it.
CEffectFolder* const g_pFolder =
    static_cast<CEffectFolder*>(::testing::AddGlobalTestEnvironment(new CEffectFolder));

// Compiles the XML text in memory and writes the result as effects/<name>.xmlb, replacing a file
// an earlier test left under that name. The asserts return from this helper only: the calling test
// is marked failed but carries on, so a later load may fail too as a consequence.
void WriteEffect(const std::string& name, const std::string& xml)
{
    std::vector<char> bytes;
    std::string error;
    ASSERT_TRUE(xmlbc::CompileXml(xml.data(), xml.size(), bytes, error)) << error;
    // The string is built from a begin and end pair because compiled bytes may contain zeros,
    // where a plain C string would stop.
    ASSERT_TRUE(
        g_pFolder->m_scratch.Write("effects/" + name + ".xmlb", std::string(bytes.begin(), bytes.end())));
}

// Fixture for tests that use the process-wide template store. Files stay in the scratch folder
// from test to test, but templates must not, since many tests compare CountTemplates with exact
// numbers.
class FxTemplatesTest : public ::testing::Test
{
  protected:
    void TearDown() override { m_store.Clear(); }
    // Returns null both for an unknown id and for a template that has no elements. A test that has
    // to tell the two apart checks the id against 0 first.
    const SFxElement* First(uint32_t id) const
    {
        const SFxTemplate* effect = m_store.GetTemplate(id);
        return effect ? effect->elements : nullptr;
    }
    CFxTemplateManager& m_store = GetFxTemplateManager();
};
} // namespace

TEST_F(FxTemplatesTest, OneFileByEveryFormOfItsNamePerGroup)
{
    WriteEffect("fire", R"(<Effect LoopTime="0.5" PersistLoop="1"><Sprite life="1 2"/></Effect>)");
    const uint32_t id = m_store.FindOrLoad("fire", 12);
    ASSERT_NE(id, 0u);
    // Each spelling has to reach the record made by the plain name: with the folder, with the
    // extension, with both, with a backslash, and in capitals. The count after the loop confirms
    // that no spelling added a second template.
    for (const char* name : {"effects/fire", "fire.xmlb", "effects/fire.xmlb", "effects\\fire.xmlb", "FIRE"})
        EXPECT_EQ(m_store.FindOrLoad(name, 12), id) << name;
    EXPECT_EQ(m_store.CountTemplates(), 1);
    const uint32_t menu = m_store.FindOrLoad("fire", 14);
    EXPECT_NE(menu, id) << "another group, another template";
    EXPECT_TRUE(m_store.IsLoaded("fire", 14));
    // Group 7 loaded nothing and no permanent template exists yet, so the copies held by groups 12
    // and 14 must not answer for it.
    EXPECT_FALSE(m_store.IsLoaded("fire", 7));
    EXPECT_FLOAT_EQ(m_store.GetLoopTime(id, false), 0.5f);
    EXPECT_TRUE(m_store.IsPersistLoop(id));

    m_store.UnloadGroup(12);
    EXPECT_EQ(m_store.GetTemplate(id), nullptr);
    // 0.3 is what the store answers for an id it no longer holds; while the template was loaded
    // the same call gave the file's 0.5.
    EXPECT_FLOAT_EQ(m_store.GetLoopTime(id, false), 0.3f) << "a stale id";
    EXPECT_FALSE(m_store.IsPersistLoop(id));
    EXPECT_NE(m_store.GetTemplate(menu), nullptr) << "other groups stay";

    // Group 14 still holds its own "fire" here. Without this Clear it would be found before the
    // permanent template, and the lookup from group 14 below would return a different id.
    m_store.Clear();
    // Group 3 is the permanent group. Once it holds the file, requests from groups 12 and 14 get
    // this id instead of loading copies, so the count stays at 1.
    const uint32_t permanent = m_store.FindOrLoad("fire", 3);
    EXPECT_EQ(m_store.FindOrLoad("fire", 12), permanent);
    EXPECT_EQ(m_store.FindOrLoad("fire", 14), permanent);
    EXPECT_EQ(m_store.CountTemplates(), 1);
    EXPECT_NE(permanent, id) << "a freed slot comes back under a new id";
}

// A group's own template of a file comes before the permanent group's, wherever their
// records lie; a group without one of its own gets the permanent one.
TEST_F(FxTemplatesTest, AGroupsOwnTemplateBeforeThePermanentOneInAnyRecordOrder)
{
    WriteEffect("fire", R"(<Effect><Sprite life="1 2"/></Effect>)");
    WriteEffect("junk", R"(<Effect><Sprite life="1 2"/></Effect>)");
    // The first pass leaves the records as own, permanent. The second starts with junk, own,
    // permanent and ends as permanent, own once junk is unloaded. A search that stopped at the
    // first record with a matching path would pass the first round and give group 12 the wrong
    // template in the second.
    for (const bool permanentFirst : {false, true})
    {
        if (permanentFirst)
        {
            ASSERT_NE(m_store.FindOrLoad("junk", 14), 0u);
        }
        const uint32_t own = m_store.FindOrLoad("fire", 12);
        const uint32_t permanent = m_store.FindOrLoad("fire", 3);
        ASSERT_NE(own, 0u);
        ASSERT_NE(permanent, 0u);
        ASSERT_NE(own, permanent);
        // Unloading the first record's group moves the last record, the permanent one, to
        // the front.
        if (permanentFirst) m_store.UnloadGroup(14);
        EXPECT_EQ(m_store.FindOrLoad("FIRE", 12), own) << permanentFirst;
        EXPECT_EQ(m_store.FindOrLoad("fire", 14), permanent) << permanentFirst;
        EXPECT_EQ(m_store.FindOrLoad("effects/fire.xmlb", 3), permanent) << permanentFirst;
        // Two in both passes: the own and the permanent template. In the second pass junk has
        // already gone with group 14.
        EXPECT_EQ(m_store.CountTemplates(), 2) << permanentFirst;
        // With its own template unloaded, group 12 falls back to the permanent one rather than
        // reading the file again.
        m_store.UnloadGroup(12);
        EXPECT_EQ(m_store.FindOrLoad("fire", 12), permanent) << permanentFirst;
        m_store.Clear();
    }
}

// A record key is "%i:%s" of the group and the path, at most 63 characters: a name whose
// key fits is its own file (a difference in its last character too), and a name whose key
// does not fit is refused whole instead of sharing a record with another long name.
TEST_F(FxTemplatesTest, ANameWhoseRecordKeyDoesNotFitIsRefused)
{
    // Computes the length of the full key without any cut. The group is printed as a signed
    // number, so 4294967295 becomes "-1" and takes two characters, just as "12" does.
    const auto keyLength = [](uint32_t group, const std::string& name)
    {
        char text[512];
        return std::snprintf(text, sizeof(text), "%i:effects/%s.xmlb", int32_t(group), name.c_str());
    };
    const std::string stem(46, 'k'); // "12:effects/", these, one more letter and ".xmlb" make 63
    // Pairs on both sides of the limit. For group 12, 11 characters of "12:effects/", 47 of name
    // and 5 of ".xmlb" give 63, and one more letter gives 64. Group 5 has a shorter prefix and so
    // room for 48 letters, while 1000000 uses 16 characters before the name and leaves room for
    // 42.
    struct SCase
    {
        uint32_t group;
        std::string name;
    } cases[] = {
        {12, stem + "a"},           {12, stem + "ab"},          {5, stem + "ab"},
        {5, stem + "abc"},          {4294967295u, stem + "a"},  {4294967295u, stem + "ab"},
        {1000000u, stem.substr(4)}, {1000000u, stem.substr(3)}, {12, "short"},
    };
    for (const SCase& c : cases)
    {
        // The expected outcome comes from the computed length rather than from a flag in the
        // table, so new cases can be added without working it out by hand.
        const bool fits = keyLength(c.group, c.name) <= 63;
        WriteEffect(c.name, R"(<Effect><Sprite life="1 2"/></Effect>)");
        EXPECT_EQ(m_store.FindOrLoad(c.name.c_str(), c.group) != 0, fits) << c.group << " " << c.name;
        EXPECT_EQ(m_store.IsLoaded(c.name.c_str(), c.group), fits) << c.group << " " << c.name;
        EXPECT_EQ(m_store.CountTemplates(), fits ? 1 : 0) << "a refused name leaves nothing";
        // Emptied in each round so that the count above is 1 or 0 for this name alone.
        m_store.Clear();
    }
    // Two long names alike in their first 63 characters: neither takes the other's record.
    WriteEffect(stem + "abX", R"(<Effect LoopTime="1"><Sprite life="1 2"/></Effect>)");
    WriteEffect(stem + "abY", R"(<Effect LoopTime="2"><Sprite life="1 2"/></Effect>)");
    EXPECT_EQ(m_store.FindOrLoad((stem + "abX").c_str(), 12), 0u);
    EXPECT_EQ(m_store.FindOrLoad((stem + "abY").c_str(), 12), 0u);
    // Names that fit and differ only in their last character, or only in case.
    WriteEffect(stem + "b", R"(<Effect LoopTime="2"><Sprite life="1 2"/></Effect>)");
    const uint32_t a = m_store.FindOrLoad((stem + "a").c_str(), 12);
    const uint32_t b = m_store.FindOrLoad((stem + "b").c_str(), 12);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    EXPECT_NE(a, b);
    EXPECT_EQ(m_store.FindOrLoad((stem + "B").c_str(), 12), b);
    // The loop time of 2 shows that the template found really came from the file ending in "b",
    // since the file ending in "a" sets none.
    EXPECT_FLOAT_EQ(m_store.GetLoopTime(b, false), 2.0f);
}

TEST_F(FxTemplatesTest, ElementKeysAndTheirDefaults)
{
    // Mixes valid values with ones the loader has to ignore: a range of one number, a curve of
    // five, an empty texture, an unknown blend word, a curve with a lone seventh number, an
    // unknown element and an element without attributes.
    WriteEffect("keys", R"(<Effect>
        <Spark count="3 7" life="9" size="0 0 1 0 0 3 2 0.5" alpha="1 2 3 4 5" startColor1="255"
               blend="Additive" texture="" numsegments="70000" velocity="1 2 3 4 6 8"/>
        <Model modelName="" blend="screen" length="0 0 2 0 0 2 9"/>
        <Unheard count="1 1"/>
        <Trail/>
        </Effect>)");
    const uint32_t id = m_store.FindOrLoad("keys", 12);
    const SFxElement* spark = First(id);
    ASSERT_NE(spark, nullptr);
    EXPECT_EQ(spark->type, uint32_t(kFxSpark));
    // A range is stored as its first number and the distance to the second: "3 7" becomes base 3
    // and spread 4.
    EXPECT_FLOAT_EQ(spark->count.base, 3.0f);
    EXPECT_FLOAT_EQ(spark->count.spread, 4.0f);
    EXPECT_FLOAT_EQ(spark->life.base, 1.0f) << "a range of one number is ignored";
    // The curve "0 0 1 0 0 3 2 0.5" holds three coefficients, the same three at the other end of
    // the spread, then the maximum and the minimum. So c is 1, dc is 3 - 1 = 2, max is 2 and min
    // is 0.5.
    const SFxQuad& size = GetFxQuadTable().Get(spark->size);
    EXPECT_FLOAT_EQ(size.c, 1.0f);
    EXPECT_FLOAT_EQ(size.dc, 2.0f);
    EXPECT_FLOAT_EQ(size.max, 2.0f);
    EXPECT_FLOAT_EQ(size.min, 0.5f);
    const SFxQuad& alpha = GetFxQuadTable().Get(spark->alpha);
    EXPECT_FLOAT_EQ(alpha.c, 1.0f) << "five numbers keep the constant 1";
    EXPECT_EQ(spark->colors[0], 255u);
    // This colour has no key in the file and keeps the default white.
    EXPECT_EQ(spark->colors[1], 0xFFFFFFu);
    EXPECT_EQ(spark->blend, 1u);
    // An empty texture falls back to the default picture. An empty modelName, which goes into the
    // same field, is kept as it is; the model check below depends on that difference.
    EXPECT_STREQ(spark->texture, "textures/default.png");
    const SFxVectorRange& velocity = GetFxVectorTable().Get(spark->velocity);
    EXPECT_FLOAT_EQ(velocity.z, 3.0f);
    // From "1 2 3 4 6 8": z is the third number and dz the sixth minus the third, 8 - 3 = 5.
    EXPECT_FLOAT_EQ(velocity.dz, 5.0f);

    // Unheard and Trail produce no element, so the list goes from the spark to the model and ends
    // there.
    const SFxElement* model = spark->next;
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->type, uint32_t(kFxModel));
    EXPECT_STREQ(model->texture, "") << "an empty model name is stored";
    EXPECT_EQ(model->blend, 1u) << "an unknown blend word keeps additive";
    const SFxQuad& length = GetFxQuadTable().Get(model->length);
    EXPECT_FLOAT_EQ(length.c, 2.0f);
    EXPECT_FLOAT_EQ(length.max, 10000.0f) << "a seventh number alone is not a clamp";
    EXPECT_EQ(model->next, nullptr) << "unknown and attribute-less elements are left out";
}

// Keys match whole and in any case; a prefix, a longer name or an unknown one is ignored.
TEST_F(FxTemplatesTest, KeysMatchWholeInAnyCase)
{
    // Interval2 and interva surround the real key Interval from both sides, so a comparison by
    // prefix in either direction would set the interval to 7 or 8. The other keys are real ones in
    // odd case, apart from bogus. DeathFxFile names this very file, which is why deathFx is
    // expected to equal id.
    WriteEffect("key_case", R"(<Effect><Sprite COUNT="2 5" Interval2="7" interva="8" SHADERTEXTURE3="t3"
        shaderflags="9" ModelNAME="m" NumSegments="12" dEaThFxFiLe="effects/key_case" Name="x" bogus="1"/>
        </Effect>)");
    const uint32_t id = m_store.FindOrLoad("key_case", 12);
    const SFxElement* e = First(id);
    ASSERT_NE(e, nullptr);
    EXPECT_FLOAT_EQ(e->count.base, 2.0f);
    EXPECT_FLOAT_EQ(e->count.spread, 3.0f);
    EXPECT_FLOAT_EQ(e->interval, 0.0f) << "neither a longer nor a shorter name is Interval";
    EXPECT_STREQ(m_store.GetShaderTexture(*e, 3), "t3");
    EXPECT_EQ(e->shaderFlags, 9u);
    EXPECT_STREQ(e->texture, "m");
    EXPECT_EQ(e->numsegments, 12);
    EXPECT_EQ(e->deathFx, id);
}

// An element's shader and shader textures read back as set, empty when unset or out of
// range, and a freed element's slot taken again holds none of them.
TEST_F(FxTemplatesTest, ShaderTextsBelongToTheirElementOnly)
{
    WriteEffect("shaded", R"(<Effect><Sprite shadertexture0="a0" shadertexture1="a1" shadertexture2="a2"
        shadertexture3="a3" shadertexture4="a4" shadertexture5="a5" shader="sa"/><Spark shader="sb"
        shadertexture2=""/><Line life="1 1"/></Effect>)");
    const SFxElement* e = First(m_store.FindOrLoad("shaded", 12));
    ASSERT_NE(e, nullptr);
    // The copy has the same field values as the stored element, so an empty answer for it shows
    // that the texts are looked up by where the element lies in the store and not by anything
    // inside it. Code that copies an element loses access to its shader texts.
    const SFxElement copy = *e;
    EXPECT_STREQ(m_store.GetShader(copy), "") << "a record outside the store has no texts";
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(std::string(m_store.GetShaderTexture(*e, i)), "a" + std::to_string(i));
    EXPECT_STREQ(m_store.GetShader(*e), "sa");
    // Indices just outside the valid range 0 to 5 must give an empty string rather than a
    // neighbouring text.
    EXPECT_STREQ(m_store.GetShaderTexture(*e, -1), "");
    EXPECT_STREQ(m_store.GetShaderTexture(*e, 6), "");
    // The assignment inside the assert moves on to the next element and stops the test if there is
    // none.
    ASSERT_NE(e = e->next, nullptr);
    EXPECT_STREQ(m_store.GetShader(*e), "sb");
    EXPECT_STREQ(m_store.GetShaderTexture(*e, 0), "");
    // Set to an empty string in the file, which reads back the same as a texture that was not set.
    EXPECT_STREQ(m_store.GetShaderTexture(*e, 2), "");
    ASSERT_NE(e = e->next, nullptr);
    EXPECT_STREQ(m_store.GetShader(*e), "");

    // After Clear, the elements of "plain" take the lowest free slots again, the ones that held
    // "a0" to "a5", "sa" and "sb". Texts left behind in those slots would show up in this loop.
    m_store.Clear();
    WriteEffect("plain", R"(<Effect><Sprite life="1 1"/><Spark life="1 1"/></Effect>)");
    for (e = First(m_store.FindOrLoad("plain", 12)); e; e = e->next)
    {
        EXPECT_STREQ(m_store.GetShader(*e), "");
        for (int32_t i = 0; i < 6; ++i)
            EXPECT_STREQ(m_store.GetShaderTexture(*e, i), "") << i;
    }
}

// An element's default curve that a default slot holds (here "0 0 1", slot 2) is that
// slot in every element, also in files loaded later; the others take slots of their own,
// one per element, and a curve the file sets replaces the default.
TEST_F(FxTemplatesTest, DefaultCurvesHeldByDefaultSlotsAreThoseSlots)
{
    // The Sprite sets no curve, the Spark sets only alpha, and the Line has no keys and is
    // dropped, leaving two elements to compare.
    WriteEffect("curves", R"(<Effect><Sprite life="1 1"/><Spark alpha="0 0 7 0 0 7"/><Line/></Effect>)");
    // The second round repeats the load after a Clear: it must find the default slots unchanged
    // and the freed slots available again.
    for (int32_t round = 0; round < 2; ++round)
    {
        const int32_t before = GetFxQuadTable().CountUsed();
        const SFxElement* e = First(m_store.FindOrLoad("curves", 12));
        ASSERT_NE(e, nullptr);
        ASSERT_NE(e->next, nullptr);
        ASSERT_EQ(e->next->next, nullptr) << "an element without keys is left out";
        for (const SFxElement* x = e; x; x = x->next)
        {
            // The default for length and uvscale equals the second curve of the defaults file, so
            // both fields point at slot 2 instead of taking a slot.
            EXPECT_EQ(x->length, 2);
            EXPECT_EQ(x->uvscale, 2);
            EXPECT_GE(x->size, CFxQuadTable::kDefaults);
            EXPECT_GE(x->endarc, CFxQuadTable::kDefaults);
            EXPECT_EQ(GetFxQuadTable().Get(x->size).b, -1.0f);
            EXPECT_EQ(GetFxQuadTable().Get(x->endarc).c, 6.2831855f);
        }
        EXPECT_EQ(e->alpha, 2);
        EXPECT_GE(e->next->alpha, CFxQuadTable::kDefaults);
        EXPECT_EQ(GetFxQuadTable().Get(e->next->alpha).c, 7.0f);
        // The two default size curves are equal in value but not held by a default slot, so each
        // element has a slot of its own. Sharing by value applies to the default slots only;
        // otherwise releasing one element would free the other's curve.
        EXPECT_NE(e->size, e->next->size);
        // Three curves of their own for each of two elements make 6, and the Spark's alpha makes
        // 7. The Sprite's alpha uses slot 2 and adds nothing.
        EXPECT_EQ(GetFxQuadTable().CountUsed(), before + 7) << "size, size2 and endarc twice, one alpha";
        m_store.Clear();
        EXPECT_EQ(GetFxQuadTable().CountUsed(), before);
    }
}

// Single numbers read as the library reads them, over odd texts: each element of the file
// carries one text as an unsigned and as a float field.
TEST_F(FxTemplatesTest, SingleNumbersReadAsTheLibraryReadsThem)
{
    // Covers leading zeros, the edges of 32 bits, signs, leading spaces, trailing letters,
    // exponents, hexadecimal, infinity and not-a-number. The same text can differ by field: "0x10"
    // gives 0 through %u, which stops at the x, but 16 through atof.
    const char* texts[] = {"0", "7", "007", "123456789", "999999999", "1000000000", "4294967295",
                           "4294967296", "99999999999999999999", "-1", "+7", " 7", "12abc", "abc", "",
                           "0.25", "-0.5", ".5", "3.", "1e3", "1.5e-2", "0x10", "1234567.891", "-0",
                           "0.1234567890123456789", "inf", "nan", "1.5e", "."};
    std::string xml = "<Effect>";
    for (const char* text : texts)
        xml += std::string("<Sprite primitiveFlags=\"") + text + "\" Interval=\"" + text + "\"/>";
    WriteEffect("numbers", xml + "</Effect>");
    const SFxElement* e = First(m_store.FindOrLoad("numbers", 12));
    for (const char* text : texts)
    {
        ASSERT_NE(e, nullptr) << text;
        // Starts at 0 because sscanf leaves the variable alone when it finds no number, as with
        // "abc" or an empty text; the field is then expected to be 0.
        uint32_t expected = 0;
        std::sscanf(text, "%u", &expected);
        EXPECT_EQ(e->primitiveFlags, expected) << text;
        const float number = float(std::atof(text));
        // A NaN is unequal to itself and may differ in its bits, so it is checked by kind.
        // Everything else is compared by bits, which also tells -0 from 0.
        if (std::isnan(number))
            EXPECT_TRUE(std::isnan(e->interval)) << text;
        else
            EXPECT_EQ(std::memcmp(&e->interval, &number, sizeof(number)), 0) << text << ": " << e->interval;
        // The list keeps the order of the file, so elements and texts advance together. Were one
        // element dropped, the later comparisons would be off by one.
        e = e->next;
    }
}

// Number lists read as a copy cut to 127 characters, split at spaces and read by atof
// reads them: each element carries one list as a range and as a curve.
TEST_F(FxTemplatesTest, NumberListsReadAsTheCutCopyReadsThem)
{
    // The reference reader: it cuts the text to 127 characters, lets strtok treat a run of spaces
    // as one separator, and stops after eight numbers. It works on a copy because strtok writes
    // into its input.
    const auto oracle = [](const std::string& text, float* out)
    {
        char copy[128];
        std::snprintf(copy, sizeof(copy), "%s", text.c_str());
        int32_t n = 0;
        for (char* token = std::strtok(copy, " "); token && n < 8; token = std::strtok(nullptr, " "))
            out[n++] = float(std::atof(token));
        return n;
    };
    // The loop stops at 31 repeats of "1.5 ", which is 124 characters, so three of the four
    // characters of "2.25" come before the cut.
    std::string crossing; // the cut at 127 characters splits "2.25" to "2.2"
    while (crossing.size() < 122)
        crossing += "1.5 ";
    crossing += "2.25 9 4";
    // After 120 spaces there is room for seven characters, which are "3 4 5 6". That makes four
    // numbers: enough for the range (3 with spread 1) but too few for a curve, which therefore
    // keeps its default.
    const std::string tail = std::string(120, ' ') + "3 4 5 6 7"; // the cut leaves "3 4 5 6"
    const std::string texts[] = {"1 2 3 4 5 6 7 8",
                                 "  9   8  7 6 5 4  ",
                                 "0 0 1 0 0 2",
                                 "-0 +1 -2 3. .4 5 6 7",
                                 "1e2 2.5e-1 0x10 inf 1.5abc .5 -. +",
                                 "10 11 12 13 14 15 16 17",
                                 "1.234567890123456789 2 3 4 5 6 7 8",
                                 "1 2 3 4 5 6 7 8 9 10",
                                 "",
                                 "   ",
                                 "7",
                                 "-1.5 1e",
                                 crossing,
                                 tail,
                                 "nan 1 2 3 4 5 6 7",
                                 "1a 2 3 4 5 6"};
    std::string xml = "<Effect>";
    for (const std::string& text : texts)
        xml += "<Sprite count=\"" + text + "\" size=\"" + text + "\"/>";
    WriteEffect("number_lists", xml + "</Effect>");
    // Equality by bits, with two NaN values counted as equal whatever their bits are.
    const auto same = [](float a, float b)
    { return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof(a)) == 0; };
    const SFxElement* e = First(m_store.FindOrLoad("number_lists", 12));
    for (const std::string& text : texts)
    {
        ASSERT_NE(e, nullptr) << text;
        float v[8] = {};
        const int32_t n = oracle(text, v);
        // Fewer than two numbers leave the default range 1 with spread 0. The text "7", for
        // instance, must not become a base of 7.
        const SFxRange count = n >= 2 ? SFxRange{v[0], v[1] - v[0]} : SFxRange{1.0f, 0.0f};
        EXPECT_TRUE(same(e->count.base, count.base) && same(e->count.spread, count.spread))
            << "[" << text << "] " << e->count.base << " " << e->count.spread;
        // Six numbers are needed for a curve and all eight for its clamps. "0 0 1 0 0 2" gives c
        // 1, dc 1 and clamps of 10000 and -10000. "10 11 12 13 14 15 16 17" gives a, b, c of 10,
        // 11, 12, a max of 16, a min of 17 and differences of 3 each. Anything shorter keeps the
        // default size curve 0, -1, 2.
        const SFxQuad want = n >= 6 ? SFxQuad{v[0],
                                              v[1],
                                              v[2],
                                              n >= 8 ? v[6] : 10000.0f,
                                              n >= 8 ? v[7] : -10000.0f,
                                              v[3] - v[0],
                                              v[4] - v[1],
                                              v[5] - v[2]}
                                    : SFxQuad{0.0f, -1.0f, 2.0f, 10000.0f, -10000.0f, 0.0f, 0.0f, 0.0f};
        const SFxQuad& got = GetFxQuadTable().Get(e->size);
        // Walks the curve as eight floats in a row, relying on the member order a, b, c, max, min,
        // da, db, dc. A member added or moved in SFxQuad has to be matched here.
        const float* g = &got.a;
        const float* w = &want.a;
        for (int32_t i = 0; i < 8; ++i)
            EXPECT_TRUE(same(g[i], w[i])) << "[" << text << "] field " << i << ": " << g[i];
        e = e->next;
    }
}

// A table built on memory that is not zero reads and takes its slots as a cleared one.
TEST(FxValueTable, BuiltOnUnclearedMemoryActsAsCleared)
{
    // Static storage starts out zeroed, which would hide a member the constructor forgot to set.
    // Filling it with 0xA5 first makes such a member show up as a wrong count or a wrong value.
    alignas(CFxQuadTable) static unsigned char storage[sizeof(CFxQuadTable)];
    std::memset(storage, 0xA5, sizeof(storage));
    CFxQuadTable& table = *new (storage) CFxQuadTable();
    EXPECT_EQ(table.CountUsed(), CFxQuadTable::kDefaults);
    for (uint16_t index : {uint16_t(0), uint16_t(150), uint16_t(151), uint16_t(1899), uint16_t(1900)})
    {
        // No slot has been taken yet, so each of these indices must read as the zero curve with
        // its wide clamps, not as the bytes lying in the storage.
        const SFxQuad& q = table.Get(index);
        EXPECT_EQ(q.a, 0.0f) << index;
        EXPECT_EQ(q.c, 0.0f) << index;
        EXPECT_EQ(q.max, 10000.0f) << index;
        EXPECT_EQ(q.min, -10000.0f) << index;
        EXPECT_EQ(q.dc, 0.0f) << index;
    }
    // The zero curve matches a default slot, so Intern returns that slot and takes none of its
    // own.
    EXPECT_EQ(table.Intern({0, 0, 0, 10000, -10000, 0, 0, 0}), 0) << "the zero curve is slot 0";
    const uint16_t own = table.Intern({1, 2, 3, 4, 5, 6, 7, 8});
    EXPECT_EQ(own, CFxQuadTable::kDefaults) << "the first slot past the defaults";
    EXPECT_EQ(table.Get(own).c, 3.0f);
    // Released, the slot must no longer show the max of 4 stored in it but the 10000 of slot 0.
    table.Release(own);
    EXPECT_EQ(table.Get(own).max, 10000.0f) << "a released slot reads slot 0";
    EXPECT_EQ(table.CountUsed(), CFxQuadTable::kDefaults);
    // An object built with placement new is not destroyed by the compiler, so the destructor is
    // called by hand.
    table.~CFxQuadTable();

    alignas(CFxVectorTable) static unsigned char vectors[sizeof(CFxVectorTable)];
    std::memset(vectors, 0xA5, sizeof(vectors));
    CFxVectorTable& v = *new (vectors) CFxVectorTable();
    for (uint16_t index : {uint16_t(0), uint16_t(85), uint16_t(86), uint16_t(1499)})
        EXPECT_EQ(v.Get(index).x + v.Get(index).dz, 0.0f) << index;
    EXPECT_EQ(v.Intern({0, 0, 0, 0, 0, 0}), 0);
    EXPECT_EQ(v.Intern({1, 0, 0, 0, 0, 0}), CFxVectorTable::kDefaults);
    v.~CFxVectorTable();
}

// Slots of their own are the lowest free ones past the defaults, through random takes and
// releases to a full table, against a plain list of flags; a released slot reads slot 0.
TEST(FxValueTable, OwnSlotsAreTheLowestFreeThroughTakesAndReleases)
{
    alignas(CFxVectorTable) static unsigned char storage[sizeof(CFxVectorTable)];
    std::memset(storage, 0x5A, sizeof(storage));
    CFxVectorTable& table = *new (storage) CFxVectorTable();
    // Fills slot 1, the first after the zero value. The checks at the end compare it with slot 2,
    // which stays unfilled.
    EXPECT_TRUE(table.AddDefault({0, 0, 1, 0, 0, 1}));
    constexpr int32_t kN = CFxVectorTable::kCapacity, kD = CFxVectorTable::kDefaults;
    // The model of the table: one flag for each slot, set only for slots past the defaults. The
    // default slots are added to the count separately.
    std::vector<bool> used(kN, false);
    // A fixed seed and a plain linear congruential generator give the same sequence in each run,
    // so a failing step number can be reproduced. The high 16 bits are used because the low bits
    // of such a generator repeat quickly.
    uint32_t seed = 7;
    const auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    for (int32_t step = 0; step < 6000; ++step)
    {
        // About nine steps in ten take a slot during the first 3000, which fills the table; after
        // that takes and releases are about even, so holes open and close at changing places.
        const bool take = step < 3000 ? next() % 10 != 0 : next() % 2 == 0; // full, then churning
        if (take)
        {
            // Finds the lowest free slot by plain search. If there is none, expected ends at kN
            // and Intern has to answer 0, the slot that reads as zero.
            int32_t expected = kD;
            while (expected < kN && used[expected])
                ++expected;
            // Different in each step, so reading the slot back shows that this take wrote it.
            // Starting at 10 keeps the value away from the zero vector and the default added
            // above, which would otherwise be shared.
            const float x = float(step + 10);
            const uint16_t got = table.Intern({x, 0, 0, 0, 0, 0});
            ASSERT_EQ(got, expected < kN ? expected : 0) << step;
            if (expected < kN)
            {
                used[expected] = true;
                ASSERT_EQ(table.Get(got).x, x) << step;
            }
        }
        else
        {
            // Ranges from kD to kN + 3, so it also hits slots that are already free and indices
            // beyond the table. Neither may change the count, and both must read as zero
            // afterwards.
            const uint16_t index = uint16_t(kD + next() % (kN - kD + 4)); // also past the end
            table.Release(index);
            if (index < kN) used[index] = false;
            ASSERT_EQ(table.Get(index).x, 0.0f) << step;
        }
        // The default slots count as used whether filled or not, so the base is kD although only
        // one default was added.
        ASSERT_EQ(table.CountUsed(), kD + int32_t(std::count(used.begin(), used.end(), true))) << step;
    }
    EXPECT_EQ(table.Get(1).z, 1.0f) << "the filled default";
    EXPECT_EQ(table.Get(2).z, 0.0f) << "a default slot not filled reads slot 0";
    table.Release(1);
    EXPECT_EQ(table.Get(1).z, 1.0f) << "default slots stay";
    table.~CFxVectorTable();
}

TEST_F(FxTemplatesTest, ValuesOfTheDefaultsFilesShareTheirSlots)
{
    // The first Sprite differs from the default curve by 0.0004 in one number and shares its slot.
    // The second differs by 1 and must not, in its curve or in its vector.
    WriteEffect("shared", R"(<Effect><Sprite size="0 0 5 0 0 5.0004" origin="0 0 1 0 0 2"/>
        <Sprite size="0 0 5 0 0 6" origin="0 0 1 0 0 3"/></Effect>)");
    const SFxElement* first = First(m_store.FindOrLoad("shared", 12));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->next, nullptr);
    EXPECT_EQ(first->size, 1) << "within 0.001 of the first default curve";
    EXPECT_EQ(first->origin, 1);
    EXPECT_GE(first->next->size, CFxQuadTable::kDefaults) << "a slot of its own";
    EXPECT_GE(first->next->origin, CFxVectorTable::kDefaults);
    EXPECT_FLOAT_EQ(GetFxQuadTable().Get(first->next->size).dc, 1.0f);
}

TEST_F(FxTemplatesTest, PlatKeepsOnlyElementsWithBit8)
{
    std::string xml = "<Effect>";
    // Only 8, 9 and 15 contain bit 8; 7 has the three lower bits and still goes. Each Interval
    // repeats its plat value, so the list of intervals shows which elements remain and in what
    // order.
    const int plats[] = {8, 9, 15, 0, 1, 2, 4, 7};
    for (int plat : plats)
        xml += "<Sprite plat=\"" + std::to_string(plat) + "\" Interval=\"" + std::to_string(plat) + "\"/>";
    // Its reference sorts before "plat": the referred file loads though the element goes.
    xml += "<Sprite DeathFxFile=\"plat_death\" plat=\"2\"/>";
    // An element without a plat key is kept, which is why 99 is expected at the end.
    xml += "<Sprite Interval=\"99\"/></Effect>";
    WriteEffect("plat", xml);
    WriteEffect("plat_death", R"(<Effect><Spark life="1 1"/></Effect>)");
    std::vector<float> kept;
    for (const SFxElement* e = First(m_store.FindOrLoad("plat", 12)); e; e = e->next)
        kept.push_back(e->interval);
    EXPECT_EQ(kept, (std::vector<float>{8, 9, 15, 99}));
    // The element holding this reference was dropped, yet the file it names is loaded and counts
    // as one of the group's templates.
    EXPECT_TRUE(m_store.IsLoaded("plat_death", 12));
}

// A reference to a file still loading, in any spelling of its name, is that file's own
// template: the file is not read again, a cycle of files loads each once, and a chain
// deeper than eight files ends at the eighth without taking more templates.
TEST_F(FxTemplatesTest, EffectReferencesLoadOnceAndCyclesEnd)
{
    // The file is rewritten for each pair of spellings: one used by the file for itself, one used
    // by the caller. Both references must resolve to the id being loaded, which requires its
    // record to be findable before its elements are read.
    const char* spellings[] = {"fire", "effects/fire", "fire.xmlb", "effects/fire.xmlb", "effects\\fire.xmlb",
                               "FIRE"};
    for (const char* own : spellings)
        for (const char* asked : {"fire", "effects/fire.xmlb"})
        {
            WriteEffect("fire", std::string("<Effect><Sprite DeathFxFile=\"") + own + "\" IntervalFxFile=\"" +
                                    own + "\"/></Effect>");
            const uint32_t id = m_store.FindOrLoad(asked, 12);
            const SFxElement* element = First(id);
            ASSERT_NE(element, nullptr) << own;
            EXPECT_EQ(element->deathFx, id) << own << " asked as " << asked;
            EXPECT_EQ(element->intervalFx, id) << own;
            EXPECT_EQ(m_store.CountTemplates(), 1) << own;
            m_store.Clear();
        }

    // The Spark has no keys, so this child becomes a template without elements. It still has an id
    // of its own and is one of the two templates counted below.
    WriteEffect("spark_child", R"(<Effect><Spark/></Effect>)");
    // The self-reference comes after a reference that loads another file. If the nested load left
    // the store pointing at the child, the Spark would receive the wrong id.
    WriteEffect("late_self",
                R"(<Effect><Sprite IntervalFxFile="spark_child"/><Spark DeathFxFile="effects/late_self"/></Effect>)");
    const uint32_t late = m_store.FindOrLoad("late_self", 12);
    ASSERT_NE(First(late), nullptr);
    ASSERT_NE(First(late)->next, nullptr);
    // The child is already loaded, so this call looks up its id and loads nothing; the count of 2
    // afterwards confirms it.
    EXPECT_EQ(First(late)->intervalFx, m_store.FindOrLoad("spark_child", 12));
    EXPECT_EQ(First(late)->next->deathFx, late) << "its own id after a nested load";
    EXPECT_EQ(m_store.CountTemplates(), 2);
    m_store.Clear();

    WriteEffect("ping", R"(<Effect><Sprite DeathFxFile="pong"/></Effect>)");
    // Spelled with a backslash and an extension, so the way back to ping also depends on names
    // being brought to one form before the search.
    WriteEffect("pong", R"(<Effect><Sprite DeathFxFile="effects\ping.xmlb"/></Effect>)");
    const uint32_t ping = m_store.FindOrLoad("ping", 12);
    ASSERT_NE(First(ping), nullptr);
    const uint32_t pong = First(ping)->deathFx;
    ASSERT_NE(First(pong), nullptr);
    EXPECT_EQ(First(pong)->deathFx, ping);
    EXPECT_EQ(m_store.FindOrLoad("pong", 12), pong);
    EXPECT_EQ(m_store.CountTemplates(), 2) << "each file of the cycle loaded once";
    m_store.Clear();

    // Nine files exist, but chain1 to chain8 already use up the allowed depth. The reference in
    // chain8 is left at 0, although chain9 is there to be read.
    for (int32_t i = 1; i <= 9; ++i)
        WriteEffect("chain" + std::to_string(i),
                    "<Effect><Sprite DeathFxFile=\"chain" + std::to_string(i + 1) + "\"/></Effect>");
    std::vector<uint32_t> links;
    // Follows the chain by deathFx until an id of 0. A template without elements would also end
    // it, since First gives null.
    for (uint32_t id = m_store.FindOrLoad("chain1", 12); id; id = First(id) ? First(id)->deathFx : 0u)
        links.push_back(id);
    EXPECT_EQ(links.size(), 8u) << "the eighth file's reference is cut";
    EXPECT_EQ(m_store.CountTemplates(), 8);
    EXPECT_FALSE(m_store.IsLoaded("chain9", 12));
}

// Colour curves pass through the start, mid and end colours of their channel; the pair's
// spread reaches set 2.
TEST_F(FxTemplatesTest, ColourCurvesPassThroughTheirThreeColours)
{
    // Red is the low byte: 255 is 0x0000FF, 65280 is 0x00FF00 and 16711680 is 0xFF0000. In set 2,
    // 8323072 is 0x7F0000, a blue of 127 with no red or green, and 16777215 is white.
    WriteEffect("colours", R"(<Effect><Sprite startColor1="255" midColor1="65280" endColor1="16711680"
        startColor2="0" midColor2="8323072" endColor2="16777215"/><Spark life="1 1"/></Effect>)");
    const SFxElement* e = First(m_store.FindOrLoad("colours", 12));
    ASSERT_NE(e, nullptr);
    ASSERT_NE(e->next, nullptr);
    // Evaluates a curve at time t, with r between 0 and 1 choosing a place inside its spread.
    const auto at = [](const SFxQuad& q, float t, float r)
    { return (q.a + r * q.da) * t * t + (q.b + r * q.db) * t + (q.c + r * q.dc); };
    // Set 1 is red, then green, then blue: each channel is 1 at one of the three points.
    const float red[3] = {1, 0, 0}, green[3] = {0, 1, 0}, blue[3] = {0, 0, 1};
    const float* set1[3] = {red, green, blue};
    for (int32_t channel = 0; channel < 3; ++channel)
    {
        // A mix of 0 gives pure set 1 without spread. For red, the values 1, 0, 0 at times 0, 0.5
        // and 1 lead to a = 2, b = -3, c = 1: at 0.5 that is 0.5 - 1.5 + 1 = 0, and at 1 it is 2 -
        // 3 + 1 = 0.
        const SFxQuad q = BuildColourCurve(*e, channel, 0.0f);
        EXPECT_FLOAT_EQ(q.max, 10000.0f);
        EXPECT_FLOAT_EQ(q.min, -10000.0f);
        EXPECT_EQ(q.da, 0.0f);
        for (int32_t k = 0; k < 3; ++k)
            EXPECT_NEAR(at(q, 0.5f * float(k), 0.0f), set1[channel][k], 1e-5f) << channel << " " << k;
    }
    // Halfway to set 2: blue's end is 1 in both, its mid halfway to 127/255.
    const SFxQuad half = BuildColourCurve(*e, 2, 0.5f);
    EXPECT_NEAR(at(half, 1.0f, 0.0f), 1.0f, 1e-5f);
    EXPECT_NEAR(at(half, 0.5f, 0.0f), 0.5f * 127.0f / 255.0f, 1e-5f);
    // The pair holds set 1 as its base and the way to set 2 as its spread. So r = 0.5 must agree
    // with the curve mixed by 0.5, and r = 1 must give set 2, with blue going from 0 to 1.
    const SFxQuad pair = BuildColourCurvePair(*e, 2);
    EXPECT_NEAR(at(pair, 0.5f, 0.5f), at(half, 0.5f, 0.0f), 1e-5f);
    EXPECT_NEAR(at(pair, 0.0f, 1.0f), 0.0f, 1e-5f);
    EXPECT_NEAR(at(pair, 1.0f, 1.0f), 1.0f, 1e-5f);
    // Without colour keys every channel is white, constant 1, in both sets.
    for (int32_t channel = 0; channel < 3; ++channel)
    {
        const SFxQuad q = BuildColourCurvePair(*e->next, channel);
        // White at all three points makes the curve a constant with no spread, so neither the time
        // nor the 0.7 may change the result.
        for (float t : {0.0f, 0.3f, 1.0f})
            EXPECT_NEAR(at(q, t, 0.7f), 1.0f, 1e-5f) << channel;
    }
}

TEST_F(FxTemplatesTest, RefusedFilesLeaveNothingBehind)
{
    // The root is called Effects here, not Effect; the next file has the right root but nothing
    // inside it.
    WriteEffect("no_root", R"(<Effects><Sprite life="1 1"/></Effects>)");
    WriteEffect("no_elements", R"(<Effect LoopTime="1"/>)");
    WriteEffect("unlisted", R"(<Effect><Glitter life="1 1"/></Effect>)");
    // The length of 15 is given because the text contains zero bytes; without it the string would
    // end after the second byte.
    ASSERT_TRUE(
        g_pFolder->m_scratch.Write("effects/damaged.xmlb", std::string("\xB1\x11\0\0\1\0\0\0garbage", 15)));
    for (const char* name : {"no_root", "no_elements", "damaged", "missing", ""})
        EXPECT_EQ(m_store.FindOrLoad(name, 12), 0u) << name;
    EXPECT_EQ(m_store.FindOrLoad(nullptr, 12), 0u);
    EXPECT_EQ(m_store.CountTemplates(), 0);
    const uint32_t unlisted = m_store.FindOrLoad("unlisted", 12);
    ASSERT_NE(unlisted, 0u) << "an unlisted element name still makes a template";
    // Unlike an Effect with no children at all, one whose children are all unknown is accepted, so
    // callers can hold a valid id whose element list is empty.
    EXPECT_EQ(First(unlisted), nullptr);
}

TEST_F(FxTemplatesTest, TheStoreHoldsAtMost220Files)
{
    // Both counts are taken before loading, so the check after the unload shows that elements and
    // curves went back to where they were.
    const int32_t elements = m_store.CountElements();
    const int32_t curves = GetFxQuadTable().CountUsed();
    // The loop runs up to and including kTemplates, which writes one file more than the store can
    // hold. The literal "many220" below names that last file, so it has to change together with
    // the limit.
    for (int32_t i = 0; i <= CFxTemplateManager::kTemplates; ++i)
        WriteEffect("many" + std::to_string(i),
                    "<Effect><Sprite size=\"0 0 " + std::to_string(i + 10) + " 0 0 1\"/></Effect>");
    for (int32_t i = 0; i < CFxTemplateManager::kTemplates; ++i)
        ASSERT_NE(m_store.FindOrLoad(("many" + std::to_string(i)).c_str(), 12), 0u) << i;
    EXPECT_EQ(m_store.FindOrLoad("many220", 12), 0u);
    EXPECT_GT(GetFxQuadTable().CountUsed(), curves + CFxTemplateManager::kTemplates);
    m_store.UnloadGroup(12);
    EXPECT_EQ(m_store.CountElements(), elements);
    EXPECT_EQ(GetFxQuadTable().CountUsed(), curves) << "curves given back";
    // The file refused above loads now that there is room, so the refusal was not remembered
    // against its name.
    EXPECT_NE(m_store.FindOrLoad("many220", 12), 0u);
}

// The effect path is the resource path of the name under "effects/" and ".xmlb", over
// names that hold either piece anywhere, backslashes and names cut at 255 characters.
TEST(FxEffectPath, IsTheResourcePathOfTheName)
{
    const std::string longName(300, 'n');
    // This name is 250 characters long and ends in a part of the extension. In heldLate the
    // extension ends exactly at character 255; in cutPiece it is one character too long and loses
    // its last letter; in cutPrefix only "effec" of the folder name is left before the cut.
    const std::string nearFull = std::string(247, 'm') + ".xm";
    const std::string heldLate = std::string(250, 'k') + ".xmlb" + std::string(9, 'z');
    const std::string cutPiece = std::string(251, 'k') + ".xmlb";
    const std::string cutPrefix = std::string(250, 'k') + "effects/x";
    const char* names[] = {"fire", "effects/fire", "fire.xmlb", "effects/fire.xmlb", "effects\\fire.xmlb",
                           "weapons\\gun\\muzzle", "x/effects/fire", "xeffects/fire", "a/b/effects\\c",
                           "EFFECTS/fire.XMLB", "fire.xmlb.bak", "fire.xmlbx", "a.b.c.xml", "fire.", "effect/s",
                           "effects", "effects/", "/effects", ".xmlb", ".", "/", "e", "", nullptr,
                           longName.c_str(), nearFull.c_str(), heldLate.c_str(), cutPiece.c_str(),
                           cutPrefix.c_str()};
    for (const char* name : names)
    {
        char path[256];
        // Filled with a visible character so that no zero byte is there by chance: the function
        // has to write the terminator itself.
        std::memset(path, '#', sizeof(path));
        MakeEffectFilePath(name, path);
        // MakeResourcePath is the reference, so a change to its rules must be made in
        // MakeEffectFilePath as well. The null name is part of the list, and the message tests for
        // it because a std::string cannot be built from null.
        EXPECT_STREQ(path, MakeResourcePath(name, "effects/", ".xmlb"))
            << (name ? std::string(name).substr(0, 24) : "(null)");
    }
}

// A freed element is the next one taken: the pool is used from its lowest free element.
TEST_F(FxTemplatesTest, FreedElementsAreTakenAgainLowestFirst)
{
    WriteEffect("pair", R"(<Effect><Sprite life="1 1"/><Spark life="1 1"/></Effect>)");
    WriteEffect("single", R"(<Effect><Light life="1 1"/></Effect>)");
    WriteEffect("triple", R"(<Effect><Sprite life="1 1"/><Spark life="1 1"/><Line life="1 1"/></Effect>)");
    const uint32_t pair = m_store.FindOrLoad("pair", 12);
    // Loaded after pair and under another group, so its element lies behind the two of pair and
    // stays in use when group 12 goes.
    const uint32_t single = m_store.FindOrLoad("single", 13);
    ASSERT_NE(pair, 0u);
    ASSERT_NE(single, 0u);
    // These pointers outlive the templates they came from. After the unload they serve as
    // addresses to compare with, not as elements to read.
    const SFxElement* first = First(pair);
    const SFxElement* second = first->next;
    const SFxElement* after = First(single);
    m_store.UnloadGroup(12);
    const uint32_t triple = m_store.FindOrLoad("triple", 12);
    ASSERT_NE(triple, 0u);
    const SFxElement* e = First(triple);
    EXPECT_EQ(e, first);
    EXPECT_EQ(e->next, second);
    // The first two elements fill the gap left by pair and the third must step over the one still
    // used by single, so one list can run through separate parts of the pool.
    EXPECT_GT(e->next->next, after) << "past the element still in use";
    EXPECT_EQ(m_store.CountElements(), 4);
}

TEST_F(FxTemplatesTest, TheManagerPlaysLoadedTemplatesOnly)
{
    WriteEffect("flash", R"(<Effect><Light life="1 1"/></Effect>)");
    // Its one element has an unknown name, so the template has a valid id and nothing to play.
    WriteEffect("hollow", R"(<Effect><Glitter life="1 1"/></Effect>)");
    IFxManager* fx = GetDefaultFxManager();
    const uint32_t flash = fx->GetEffectId("flash", 12);
    ASSERT_NE(flash, 0u);
    EXPECT_EQ(fx->LoadEffectFile("effects/flash.xmlb", 12), flash) << "the loaded file's id";
    EXPECT_EQ(fx->LoadEffectFile("missing", 12), 0u);
    CFxManager& world = GetWorldFxManager();
    // The world manager is shared by the whole process, so effects from elsewhere are stopped and
    // one update is run before the exact counts below.
    world.StopAllEffects(-1);
    world.UpdateEffects(1.0f, 0.1f);
    SFxPlayParams request = {};
    request.m_vPosition = {1, 2, 3};
    request.m_uFirstEntity = 42;
    request.m_uFirstBone = 7;
    request.m_iSecondBone = -1;
    request.m_fTimeScale = 1.0f;
    // Id 0 is no template, flash + 256 shares the low byte of a real id but is not that id, and
    // hollow has no elements. Only the last id may start an effect, hence the one live effect
    // afterwards. The order also leaves flash in the request for the final check.
    for (uint32_t id : {0u, flash + 256u, fx->GetEffectId("hollow", 12), flash})
    {
        request.m_uTemplateId = id;
        fx->PlayEffect(request);
    }
    // Requests go in through the interface and are counted on the world manager, so this also
    // shows that the default manager plays into that one.
    ASSERT_EQ(world.CountLive(), 1);
    IFxPrimitive* light = world.GetLive(0);
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->GetType(), int32_t(kFxLight));
    SVec3 at;
    EXPECT_FLOAT_EQ(light->GetPosition(at).z, 3.0f);
    fx->UnloadEffectGroup(12);
    EXPECT_EQ(world.CountLive(), 0) << "the group's effects stop with its templates";
    // The request still carries the id of flash, now stale, and must be ignored like an unknown
    // id.
    fx->PlayEffect(request);
    EXPECT_EQ(world.CountLive(), 0) << "an unloaded template plays no more";
}
