// Every script of the demo data, the script files and the inline calls of the data XML,
// names its game and zone variables within the length the interpreter keeps: a longer
// name would store nothing.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "script/ScriptFixture.h"

using DemoScriptNamesTest = GameRowsTest;

namespace
{
std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool IsNameStart(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

// XML attribute values that are inline calls: a name directly followed by "(", a ")"
// later in the value.
std::vector<std::string> InlineCalls(const std::string& xml)
{
    std::vector<std::string> calls;
    for (size_t at = 0; (at = xml.find("=\"", at)) != std::string::npos;)
    {
        const size_t start = at + 2;
        const size_t close = xml.find('"', start);
        if (close == std::string::npos) break;
        std::string value = xml.substr(start, close - start);
        at = close + 1;
        size_t name = 0;
        while (name < value.size() &&
               (IsNameStart(value[name]) || (name > 0 && value[name] >= '0' && value[name] <= '9')))
            ++name;
        if (name == 0 || name >= value.size() || value[name] != '(' ||
            value.find(')', name) == std::string::npos)
            continue;
        // The XML's own escapes of quotes.
        for (size_t q; (q = value.find("&apos;")) != std::string::npos;)
            value.replace(q, 6, "'");
        for (size_t q; (q = value.find("&quot;")) != std::string::npos;)
            value.replace(q, 6, "\"");
        calls.push_back(value);
    }
    return calls;
}
} // namespace

TEST_F(DemoScriptNamesTest, EveryDemoScriptNamesItsVariablesWithinTheLimit)
{
    namespace fs = std::filesystem;
    // The functions whose first argument names a game or zone variable.
    const char* const kVariableFunctions[] = {"getGameVar", "setGameVar",     "getZoneVar",
                                              "setZoneVar", "dataDiscReward", "actionFigureReward"};
    std::set<ScriptHandler> handlers;
    for (const char* name : kVariableFunctions)
    {
        const TFunctionLookup* row = System().FindNative(name);
        ASSERT_NE(row, nullptr) << name;
        handlers.insert(row->m_pHandler);
    }

    struct SScript
    {
        std::string m_source;
        std::string m_text;
    };
    std::vector<SScript> scripts;
    const fs::path data = fs::path(QZT_SOURCE_DIR) / "data";
    for (const auto& entry : fs::recursive_directory_iterator(data))
    {
        if (!entry.is_regular_file()) continue;
        const std::string extension = entry.path().extension().string();
        if (extension == ".py")
            scripts.push_back({entry.path().string(), ReadText(entry.path())});
        else if (extension == ".xml")
            for (const std::string& call : InlineCalls(ReadText(entry.path())))
                scripts.push_back({entry.path().string() + ": " + call, call});
    }
    ASSERT_GT(scripts.size(), 4u);

    int32_t named = 0;
    for (const SScript& s : scripts)
    {
        CScript* script = Compile("names", s.m_text.c_str());
        ASSERT_NE(script, nullptr) << s.m_source;
        // Every node, through next and else links.
        std::vector<const SCommandNode*> pending{script->m_pFirst};
        std::set<const SCommandNode*> seen;
        while (!pending.empty())
        {
            const SCommandNode* node = pending.back();
            pending.pop_back();
            if (!node || !seen.insert(node).second) continue;
            pending.push_back(node->m_pNext);
            pending.push_back(node->m_pElse);
            if (!handlers.count(node->m_pHandler) || node->m_iArgCount < 1) continue;
            const CVariable* name = node->m_apArgs[0];
            // A variable argument is only known when the script runs.
            if (!name || IsPlaceholder(name) || name->GetType() != kScriptString) continue;
            ++named;
            EXPECT_LE(int32_t(strlen(name->AsString())), CScriptSystem::kVarNameMax)
                << "\"" << name->AsString() << "\" in " << s.m_source;
        }
        System().RemoveScript("scripts/names.py");
    }
    EXPECT_GT(named, 10);
}
