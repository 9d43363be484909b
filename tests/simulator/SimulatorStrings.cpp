// The simulator tests' string table: the progress, results and reward texts they read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/data/Strings.h"
#include "support/DataFolder.h"
#include "xmlbc/XmlbCompiler.h"

namespace
{
class CSimulatorStrings : public CDataFolderEnvironment
{
  public:
    CSimulatorStrings() : CDataFolderEnvironment("qzt-simulator") {}
    void SetUp() override
    {
        CDataFolderEnvironment::SetUp();
        const std::string xml = R"(<strings>
  <string id="607" text="%d to go"/><string id="713" text="Done!"/><string id="714" text="Too few left"/>
  <string id="612" text="Course won"/><string id="613" text="Course lost"/><string id="693" text="All down"/>
  <string id="696" text="Too many lost"/><string id="731" text="Bronze"/><string id="732" text="Silver"/>
  <string id="733" text="Gold"/><string id="748" text="earned"/><string id="740" text="Reward:"/>
  <string id="741" text="%d XP"/><string id="775" text="No tiers after a take-over"/>
  <string id="767" text="Defeats"/><string id="771" text="Time"/><string id="772" text="Total"/>
  <string id="773" text="Results"/><string id="774" text="Score"/>
  <string id="725" text="Locked"/><string id="737" text="Not online"/><string id="902" text="Unavailable"/>
</strings>)";
        std::vector<char> bytes;
        std::string error;
        ASSERT_TRUE(xmlbc::CompileXml(xml.data(), xml.size(), bytes, error)) << error;
        ASSERT_TRUE(m_scratch.Write("data/strings.xmlb", std::string(bytes.begin(), bytes.end())));
        GetStrings().Load();
    }
};
[[maybe_unused]] ::testing::Environment* const g_pStrings =
    ::testing::AddGlobalTestEnvironment(new CSimulatorStrings);
} // namespace
