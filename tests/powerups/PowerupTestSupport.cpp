// Support of the powerup tests.
#include "PowerupTestSupport.h"

#include "core/data/Strings.h"
#include "core/data/XmlCache.h"
#include "support/DataFolder.h"
#include "xmlbc/XmlbCompiler.h"

namespace poweruptest
{
namespace
{
// Keeps one scratch data folder for the test program and fills it with the string texts before the
// first test runs. Fixtures take one path: Compile turns XML text into bytes, LoadXml loads them
// into a document, and the powerup code parses that. WriteCompiled reaches the folder through
// g_pEnvironment, so it needs that pointer set first.
class CPowerupEnvironment : public CDataFolderEnvironment
{
  public:
    CPowerupEnvironment() : CDataFolderEnvironment("qzt-powerups") {}
    void SetUp() override
    {
        CDataFolderEnvironment::SetUp();
        // 200 holds a conversion the resistance line does not pass: shown as it stands.
        WriteCompiled("data/strings.xmlb", R"(<strings>
            <string id="200" text="Strong %d"/>
            <string id="202" text="Resists %s"/>
            <string id="210" text="blows"/>
          </strings>)");
        GetStrings().Load();
    }
};
// Googletest owns and deletes a registered environment, so this pointer is borrowed and must not
// be deleted here.
CPowerupEnvironment* g_pEnvironment =
    static_cast<CPowerupEnvironment*>(::testing::AddGlobalTestEnvironment(new CPowerupEnvironment));

std::vector<char> Compile(const std::string& xml)
{
    std::vector<char> bytes;
    std::string error;
    // ASSERT_TRUE would not build here, because its bare return needs a void function; after a
    // failure the caller still gets the bytes.
    EXPECT_TRUE(xmlbc::CompileXml(xml.data(), xml.size(), bytes, error)) << error;
    return bytes;
}
} // namespace

void LoadXml(XmlbDocument& document, const std::string& xml)
{
    const std::vector<char> bytes = Compile(xml);
    // A failed assertion leaves LoadXml alone, so its callers carry on with the document as it is.
    ASSERT_TRUE(document.LoadFromMemory("fixture", bytes.data(), static_cast<int32_t>(bytes.size())));
}

void WriteCompiled(const std::string& path, const std::string& xml)
{
    const std::vector<char> bytes = Compile(xml);
    // The iterator pair sets the length, so zero bytes inside the binary data do not cut it short.
    ASSERT_TRUE(g_pEnvironment->m_scratch.Write(path, std::string(bytes.begin(), bytes.end()))) << path;
    GetXmlCache().ReleaseGroup(4);
}

void ReadPowerups(const std::string& xml)
{
    CPowerupAllocation& manager = GetPowerupAllocation();
    // The class count marks whether registration has happened, so repeated calls in one process do
    // not register twice.
    if (manager.GetPowerupClassCount() == 0) manager.RegisterPowerupClasses();
    XmlbDocument document;
    LoadXml(document, xml);
    manager.LoadPowerupDocument(document);
}

TPowerupRef MakeDefinition(const std::string& attributes, const std::string& children, const char* keyword)
{
    CPowerupAllocation& manager = GetPowerupAllocation();
    if (manager.GetPowerupClassCount() == 0) manager.RegisterPowerupClasses();
    XmlbDocument document;
    // The attributes are pasted in as raw text, so the caller supplies the quotes and any
    // escaping.
    LoadXml(document, "<powerup " + attributes + ">" + children + "</powerup>");
    TPowerupRef definition = manager.CreatePowerupDef(handle_str<0>(keyword));
    // When no definition could be made, the invalid reference is returned unparsed for the caller
    // to test.
    if (definition.IsValid()) definition.Get()->ParseBlock(document.GetRootNode(), "sharedPowerups", 0);
    return definition;
}

TAffecterRef MakeAffecter(const std::string& attributes, const std::string& children)
{
    XmlbDocument document;
    LoadXml(document, "<affecter " + attributes + ">" + children + "</affecter>");
    TAffecterRef affecter = GetPowerupAllocation().NewAffecter();
    if (affecter.IsValid()) affecter.Get()->Parse(document.GetRootNode());
    return affecter;
}

TScopeRef MakeScope(const std::vector<std::pair<std::string, std::string>>& keys)
{
    TScopeRef scope = GetPowerupAllocation().NewScope();
    if (scope.IsValid())
        for (const auto& [key, value] : keys)
            scope.Get()->ParseKey(key.c_str(), value.c_str());
    return scope;
}
} // namespace poweruptest
