// The session tests' scratch data folder, with a string table holding the texts the
// tests read (the loading-tip line and the storage texts).
#include "support/SessionTestSupport.h"

#include <fstream>
#include <iterator>
#include <vector>

#include <gtest/gtest.h>

#include "core/ConfigSystem.h"
#include "support/DataFolder.h"
#include "core/data/Strings.h"
#include "core/data/XmlCache.h"
#include "core/files/FileMgr.h"
#include "xmlbc/XmlbCompiler.h"

namespace sessiontest
{
namespace
{
// Prepares the scratch data folder before the first test: the languages are chosen, then the
// string table is compiled into the folder and loaded. The helpers below reach the same folder
// through g_pScratch, so files written by one test stay there for later ones until removed.
class CSessionEnvironment : public CDataFolderEnvironment
{
  public:
    CSessionEnvironment() : CDataFolderEnvironment("qzt-session") {}
    void SetUp() override
    {
        CDataFolderEnvironment::SetUp();
        const std::string build = "[BUILD]\n";
        ASSERT_TRUE(m_scratch.Write("build.ini", build));
        CBuildConfigSystem config;
        config.Open("build", 0);
        GetXmlCache().ChooseLanguages(config);
        config.Close();
        // Must come before Load(), which reads the table from this file. g_pScratch is already set
        // here, because environments are set up only inside RUN_ALL_TESTS.
        WriteCompiled("data/strings.xmlb", R"(<strings>
            <string id="223" text="Hint: %s"/>
            <string id="3003" text="Local disk"/>
            <string id="3004" text="Plenty"/>
            <string id="3005" text="%d blocks in all"/>
            <string id="3006" text="%d blocks free"/>
            <string id="3007" text="%d blocks"/>
            <string id="3200" text="Slot %s of %s"/>
            <string id="3201" text="Slot %s is damaged"/>
            <string id="3202" text="Slot %d %n"/>
            <string id="3329" text="Saving. Do not switch off."/>
          </strings>)");
        GetStrings().Load();
    }
};
// Registered during static initialisation, ahead of RUN_ALL_TESTS. GoogleTest owns the object and
// deletes it, so this pointer must never be deleted.
CSessionEnvironment* g_pScratch =
    static_cast<CSessionEnvironment*>(::testing::AddGlobalTestEnvironment(new CSessionEnvironment));
} // namespace

const std::string& Folder()
{
    return g_pScratch->m_folder;
}

// Returns void because ASSERT_TRUE needs it; a failed assertion leaves only this function, and the
// caller carries on.
void WriteCompiled(const std::string& path, const std::string& xml)
{
    std::vector<char> bytes;
    std::string error;
    ASSERT_TRUE(xmlbc::CompileXml(xml.data(), xml.size(), bytes, error)) << error;
    ASSERT_TRUE(g_pScratch->m_scratch.Write(path, std::string(bytes.begin(), bytes.end()))) << path;
    GetXmlCache().ReleaseGroup(4);
}

void RemoveFile(const std::string& path)
{
    g_pScratch->m_scratch.Remove(path);
    // Without this, a cached copy could outlive the deleted file.
    GetXmlCache().ReleaseGroup(4);
}
void WriteDemoData(const std::string& path)
{
    std::ifstream file(std::string(QZT_SOURCE_DIR) + "/data/" + path, std::ios::binary);
    const std::string xml((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // A source file that cannot be opened also yields an empty string, so it fails here.
    ASSERT_FALSE(xml.empty()) << path;
    std::string compiled = path;
    // Swaps the last four characters, so "items.xml" (9 long, cut at 5) becomes "items.xmlb"; the
    // path must end in a four-character extension.
    compiled.replace(compiled.size() - 4, 4, ".xmlb");
    WriteCompiled(compiled, xml);
}
} // namespace sessiontest
