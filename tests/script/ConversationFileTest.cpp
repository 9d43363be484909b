// Conversation files: the text store, loading by name, the start-condition attributes,
// the load-time tokens of responses and lines, and files beyond the format's limits.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/data/XmlbDocument.h"
#include "script/ConversationSystem.h"
#include "xmlbc/XmlbCompiler.h"

namespace
{
// Compiles XML text to its binary form in memory and hands it to a conversation system under a
// chosen name, so tests can check what was loaded without files on disk. The text stores are
// shared beyond the fixture, so they are freed before and after each test. Teardown resets the
// system first, so that no loaded file outlives the texts its lines refer to.
class ConversationFileTest : public ::testing::Test
{
  protected:
    void SetUp() override { FreeConvTextStores(); }
    void TearDown() override
    {
        m_system.Reset();
        FreeConvTextStores();
    }
    // Loads the XML text as the named file.
    void Load(const char* name, const std::string& xml)
    {
        std::vector<char> bytes;
        std::string error;
        // A failed assertion here leaves only this helper, not the calling test, which is why
        // tests check the result of FindFile before using it.
        ASSERT_TRUE(xmlbc::CompileXml(xml.data(), xml.size(), bytes, error)) << error;
        XmlbDocument document;
        ASSERT_TRUE(document.LoadFromMemory(name, bytes.data(), int32_t(bytes.size())));
        m_system.LoadFileFrom(name, document);
    }
    CConversationSystem m_system;
};

std::string Repeat(const std::string& part, int32_t n)
{
    std::string out;
    for (int32_t i = 0; i < n; ++i)
        out += part;
    return out;
}
} // namespace

TEST_F(ConversationFileTest, TheStoreRefusesWhatDoesNotFitAndTakesATemporaryKeyBack)
{
    SelectConvTextStore(false);
    ConversationTextStore& store = GetSmallTextStore();
    // With its terminator this text needs one byte more than the whole store, so it is refused
    // even when the store is empty.
    const std::string big(ConversationTextStore::kSmallSize, 'x');
    const ConvText refused = StoreConvText(big.c_str());
    EXPECT_TRUE(refused.empty());
    // The length counts the terminator: 1 for an empty text, 5 for "kept".
    EXPECT_EQ(refused.m_uLength, 1u);
    const ConvText kept = StoreConvText("kept");
    EXPECT_STREQ(kept.c_str(), "kept");
    EXPECT_EQ(kept.m_uLength, 5u);
    const uint32_t before = store.GetNextFree();
    ConvText key = StoreConvText("temporary");
    // Nine characters and the terminator move the free position by 10.
    EXPECT_EQ(store.GetNextFree(), before + 10);
    // The key is the newest text in the store, so moving the free position back by its length
    // gives up no other text. The key itself is emptied too.
    ReleaseLastConvText(key);
    EXPECT_EQ(store.GetNextFree(), before);
    EXPECT_TRUE(key.empty());
    EXPECT_TRUE(StoreConvText("").empty()) << "an empty text stores nothing";
    EXPECT_EQ(store.GetNextFree(), before);
}

TEST_F(ConversationFileTest, NamesLoadOnceAndAThirtyThirdIsIgnored)
{
    const std::string xml = R"(<c><startCondition><participant name="default"><line text="Hi"/></participant>
        </startCondition></c>)";
    Load("once", xml);
    // Names match in any case, so this finds the file already loaded and takes no second slot.
    Load("ONCE", xml);
    EXPECT_EQ(m_system.GetFileCount(), 1);
    // Counting starts at 1 because "once" already holds the first of the 32 slots.
    for (int32_t i = 1; i < CConversationSystem::kMaxFiles; ++i)
        Load(("file" + std::to_string(i)).c_str(), xml);
    EXPECT_EQ(m_system.GetFileCount(), 32);
    Load("thirty_third", xml);
    EXPECT_EQ(m_system.GetFileCount(), 32);
    EXPECT_EQ(m_system.FindFile("thirty_third"), nullptr);
    // A missing file stays registered without start conditions.
    m_system.Reset();
    m_system.LoadFile("no_such_conversation");
    CConversationFile* missing = m_system.FindFile("no_such_conversation");
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->m_iStartConditionCount, 0);
    // A name too long for the path is refused.
    m_system.LoadFile(std::string(120, 'n').c_str());
    // The one file counted is the missing one from above; the refused name takes no slot.
    EXPECT_EQ(m_system.GetFileCount(), 1);
}

TEST_F(ConversationFileTest, TheLastStartConditionSetsTheFilesPresentation)
{
    // Run-once and AI flags belong to each start condition, but facing, animation reset and warp
    // belong to the file, so the second element overwrites what the first one set there.
    Load("attrs", R"(<c>
        <startCondition runOnce="untrue" noAutoFaceActivator="true" noAnimResetUsed="false">
          <participant name="default"><line text="One"/></participant></startCondition>
        <startCondition enableAI="TRUE" noAutoFaceActivator="no" warpCharacter="1 2">
          <participant name="default"><line text="Two"/></participant></startCondition></c>)");
    CConversationFile* file = m_system.FindFile("attrs");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->m_iStartConditionCount, 2);
    EXPECT_TRUE(file->m_apStartConditions[0]->m_uFlags & CStartCondition::kRunOnce)
        << "\"untrue\" holds \"true\"";
    EXPECT_FALSE(file->m_apStartConditions[1]->m_uFlags & CStartCondition::kEnableAI)
        << "the test is case-sensitive";
    EXPECT_EQ(file->m_bNoAutoFace, 0) << "the last start condition decides";
    // The first element's noAnimResetUsed would give 0, but the second lacks the attribute and
    // puts the value back to 1.
    EXPECT_EQ(file->m_bResetUsedAnim, 1) << "only the last element's attributes count";
    EXPECT_EQ(file->m_bWarpValid, 0) << "two numbers are no warp";
    Load("used", R"(<c><startCondition noAnimResetUsed="false"><participant name="default"><line text="x"/>
        </participant></startCondition></c>)");
    // Here the attribute is on the last element, and even "false" clears the value, unlike
    // runOnce, whose text is examined.
    EXPECT_EQ(m_system.FindFile("used")->m_bResetUsedAnim, 0) << "present whatever its value";
}

TEST_F(ConversationFileTest, LoadTimeTokensOfResponsesAndLines)
{
    // A response loses its player tokens, and a leading one takes its colon and space along; one
    // in mid-text leaves two spaces behind. A line keeps its text unchanged and only reports a
    // speaker, wherever the token stands. An unknown name is reported as written, while %MORE%
    // names nobody.
    const struct
    {
        const char* m_pText;
        bool m_bResponse;
        const char* m_pExpected;
        const char* m_pSpeaker;
    } cases[] = {
        {"%PLAYER%: Yes, %PLAYER% ok", true, "Yes,  ok", ""},
        {"%PLAYER%: Yes, %PLAYER% ok", false, "%PLAYER%: Yes, %PLAYER% ok", "Corvan"},
        {"Then %PLAYER% goes", true, "Then  goes", ""},
        {"Then %PLAYER% goes", false, "Then %PLAYER% goes", "Corvan"},
        {"%CORVAN%Hello", false, "%CORVAN%Hello", "Corvan"},
        {"Wait %MORE%", false, "Wait %MORE%", ""},
        {"%nobody_known%: Hello", false, "%nobody_known%: Hello", "nobody_known"},
        {"Abc %nobody_known%: Hello", false, "Abc %nobody_known%: Hello", "nobody_known"},
        {"Plain text", false, "Plain text", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_pText);
        // The text is edited in place, so each case needs a writable copy of its literal.
        char text[1024], speaker[64];
        snprintf(text, sizeof(text), "%s", c.m_pText);
        ProcessConversationTokens(text, speaker, c.m_bResponse);
        EXPECT_STREQ(text, c.m_pExpected);
        EXPECT_STREQ(speaker, c.m_pSpeaker);
    }
}

TEST_F(ConversationFileTest, AFileBeyondEveryLimitLoadsWithinItsBounds)
{
    // 11 start conditions, 11 participants, 8 responses under a line, 45 lines and a
    // 2,000-character text.
    const std::string longText(2000, 'w');
    // Only the first participant gets the long text and the eight responses, so both limits are
    // checked on one root line.
    std::string responses;
    for (int32_t i = 0; i < 8; ++i)
        responses += "<response text=\"r" + std::to_string(i) + "\"/>";
    std::string participants;
    for (int32_t i = 0; i < 11; ++i)
        participants += "<participant name=\"p" + std::to_string(i) + "\"><line text=\"" +
                        (i == 0 ? longText : "l") + "\">" + (i == 0 ? responses : "") +
                        "</line></participant>";
    std::string chain = "<line text=\"deep\"/>";
    // Built from the inside out: 44 wraps around "deep" give 45 nested lines, with "d43"
    // outermost.
    for (int32_t i = 0; i < 44; ++i)
        chain =
            "<line text=\"d" + std::to_string(i) + "\"><response text=\"go\">" + chain + "</response></line>";
    std::string xml = "<c><startCondition>" + participants + "</startCondition>";
    xml += "<startCondition><participant name=\"default\">" + chain + "</participant></startCondition>";
    // Nine more after the two above make 11 start conditions, one beyond the ten that are kept.
    xml += Repeat(
        "<startCondition><participant name=\"default\"><line text=\"x\"/></participant></startCondition>", 9);
    xml += "</c>";
    Load("huge", xml);
    CConversationFile* file = m_system.FindFile("huge");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->m_iStartConditionCount, 10);
    EXPECT_EQ(file->m_apStartConditions[0]->m_participants.m_iCount, 10);
    // These counters must not pass the array sizes; how many lines and responses are kept is left
    // open.
    EXPECT_LE(file->m_iNextLine, CConversationFile::kMaxLines);
    EXPECT_LE(file->m_iNextResponse, CConversationFile::kMaxResponses);
    CConversation* first = file->m_apStartConditions[0]->m_participants.Find("p0");
    ASSERT_NE(first, nullptr);
    // A conversation stores its root as a line number, which the file turns into a block.
    CLineBlock* root = file->GetLine(first->m_uRootLine);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->m_iChildCount, CBlock::kMaxChildren);
    EXPECT_EQ(strlen(root->m_text.c_str()), 1023u) << "cut to the working buffer";
    // "p9" is the tenth participant and the last that fits; "p10" is dropped.
    EXPECT_NE(file->m_apStartConditions[0]->m_participants.Find("p9"), nullptr);
}
