// The data compiler: XML to binary XML and back gives the same document, attributes are
// written sorted, strings are stored once, and what binary XML cannot hold is refused.
#include "DataTest.h"

#include <sys/wait.h>
#include <unistd.h>

#include "core/data/XmlbDocument.h"

namespace
{
const char* const kSource = R"(<?xml version="1.0" encoding="UTF-8"?>
<!-- a comment is dropped -->
<menu title="Main" id="7">
  <item zeta="last" Alpha="first" mid="middle" text="Press $A &amp; go"/>
  <item text="Tab&#9;column" colour="~03red~~ #icon"/>
  <group><item text="nested"/></group>
</menu>
)";

std::string Decompile(const std::vector<char>& bytes)
{
    std::string xml;
    std::string error;
    EXPECT_TRUE(xmlbc::DecompileXmlb(bytes.data(), bytes.size(), xml, error)) << error;
    return xml;
}

// Runs the built tool without a shell; the exit code, with its error output in `errors`.
int RunTool(std::vector<std::string> args, std::string& errors)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return -1;
    args.insert(args.begin(), QZT_XMLBC);
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0)
    {
        dup2(pipeEnds[1], 2);
        close(pipeEnds[0]);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(pipeEnds[1]);
    char chunk[256];
    ssize_t got;
    while ((got = read(pipeEnds[0], chunk, sizeof(chunk))) > 0)
        errors.append(chunk, size_t(got));
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The document as text: each element's name and attributes in stored order, nested.
std::string Describe(const XmlbNode* node)
{
    std::string text;
    for (; node; node = node->GetNextSibling())
    {
        text += "<" + std::string(node->GetName());
        for (uint32_t i = 0; i < node->GetAttributeCount(); ++i)
            text += std::string(" ") + node->GetAttributes()[i].m_pszName + "=" +
                    node->GetAttributes()[i].m_pszValue;
        text += ">" + Describe(node->GetFirstChild()) + "</>";
    }
    return text;
}
} // namespace

TEST(XmlbCompiler, RoundTripGivesTheSameDocument)
{
    const std::vector<char> bytes = datatest::Compile(kSource);
    XmlbDocument document;
    ASSERT_TRUE(document.LoadFromMemory("menu", bytes.data(), int32_t(bytes.size())));
    EXPECT_EQ(Describe(document.GetRootNode()),
              "<menu id=7 title=Main><item Alpha=first mid=middle text=Press $A & go zeta=last></>"
              "<item colour=~03red~~ #icon text=Tab\tcolumn></><group><item text=nested></></></>");

    // Back to XML and compiled again: the very same bytes, and the text reads as written
    // with the unsorted record now sorted.
    const std::string xml = Decompile(bytes);
    EXPECT_NE(xml.find(R"(<item Alpha="first" mid="middle" text="Press $A &amp; go" zeta="last"/>)"),
              std::string::npos)
        << xml;
    EXPECT_EQ(datatest::Compile(xml), bytes);
}

TEST(XmlbCompiler, LayoutFollowsTheFormat)
{
    const std::vector<char> bytes = datatest::Compile("<r b='x' a='x'><c a='x'/></r>");
    // Header, root record (2 attributes: 32 bytes) then the child's (24 bytes).
    EXPECT_EQ(datatest::Word(bytes, 0), xmlb::kMagic);
    EXPECT_EQ(datatest::Word(bytes, 4), xmlb::kVersion);
    const uint32_t tableEnd = datatest::Word(bytes, 8);
    EXPECT_EQ(tableEnd, 8u + 32 + 24);
    EXPECT_STREQ(bytes.data() + tableEnd, "r");
    EXPECT_EQ(datatest::Word(bytes, 12), 0u);  // the root has no sibling
    EXPECT_EQ(datatest::Word(bytes, 16), 40u); // its child follows it
    // Each distinct string once: r, a, x, b, c.
    EXPECT_EQ(bytes.size(), tableEnd + std::string("r\0a\0x\0b\0c\0", 10).size());
    EXPECT_EQ(datatest::Word(bytes, 24), datatest::Word(bytes, 56)); // both "a" share one string
}

TEST(XmlbCompiler, RefusesWhatBinaryXmlCannotHold)
{
    struct SCase
    {
        const char* m_pszXml;
        const char* m_pszReason;
    };
    for (const SCase& c :
         {SCase{"<r><a>text</a></r>", "holds text"}, SCase{"<r Name='1' name='2'/>", "two attributes"},
          SCase{"<r><a></r>", "line 1"}, SCase{"", "line"}})
    {
        std::vector<char> bytes;
        std::string error;
        EXPECT_FALSE(xmlbc::CompileXml(c.m_pszXml, strlen(c.m_pszXml), bytes, error)) << c.m_pszXml;
        EXPECT_NE(error.find(c.m_pszReason), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }

    std::vector<char> damaged = datatest::Compile("<r a='1'/>");
    datatest::SetWord(damaged, 16, 12);
    std::string xml;
    std::string error;
    EXPECT_FALSE(xmlbc::DecompileXmlb(damaged.data(), damaged.size(), xml, error));
    EXPECT_NE(error.find("record"), std::string::npos) << error;
}

TEST(XmlbCompiler, ToolExitsWithAReason)
{
    const std::string folder = datatest::Folder() + "/tool";
    datatest::WriteText("tool/menu.xml", kSource);
    std::string errors;
    ASSERT_EQ(RunTool({"compile", folder + "/menu.xml", folder + "/menu.xmlb"}, errors), 0) << errors;
    ASSERT_EQ(RunTool({"decompile", folder + "/menu.xmlb", folder + "/back.xml"}, errors), 0) << errors;
    EXPECT_EQ(errors, "");

    std::vector<char> damaged = datatest::Compile(kSource);
    damaged.resize(datatest::Word(damaged, 8)); // cut where the strings begin
    datatest::WriteFile("tool/damaged.xmlb", damaged.data(), damaged.size());
    EXPECT_EQ(RunTool({"decompile", folder + "/damaged.xmlb", folder + "/out.xml"}, errors), 1);
    EXPECT_EQ(errors,
              "xmlbc: " + folder + "/damaged.xmlb: the end of the node table lies outside the file\n");

    errors.clear();
    EXPECT_EQ(RunTool({"unpack", "a", "b"}, errors), 2);
    EXPECT_NE(errors.find("usage"), std::string::npos);
}
