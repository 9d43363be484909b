// Resource paths against the rule written out character by character: the prefix unless
// the name holds it, the suffix unless the name holds it, backslashes as slashes, 255
// characters at most.
#include <gtest/gtest.h>
#include <cstring>
#include <string>

#include "render/ResourceCaches.h"

namespace
{
std::string Reference(const char* prefix, const char* name, const char* suffix)
{
    prefix = prefix ? prefix : "";
    name = name ? name : "";
    suffix = suffix ? suffix : "";
    std::string slashed;
    for (size_t n = 0; name[n] && n < 255; ++n)
        slashed += name[n] == '\\' ? '/' : name[n];
    std::string path;
    const auto append = [&](const std::string& piece)
    {
        for (char c : piece)
            if (path.size() < 255) path += c == '\\' ? '/' : c;
    };
    if (slashed.find(prefix) == std::string::npos) append(prefix);
    append(slashed);
    if (slashed.find(suffix) == std::string::npos) append(suffix);
    return path;
}
} // namespace

TEST(ResourcePath, MatchesTheRuleOverOddNames)
{
    const std::string longName(300, 'n');
    const std::string nearFull = std::string(246, 'm') + ".ig";
    const std::string slashes(260, '\\');
    const char* names[] = {"hero", "actors/hero.igb", "x/actors/hero", "ACTORS/hero.IGB", "sub\\hero",
                           "actors\\hero", "hero.igb.bak", "", nullptr, longName.c_str(), nearFull.c_str(),
                           slashes.c_str(), "effects/fire", "fire.xmlb"};
    const char* prefixes[] = {"actors/", "effects/", "", nullptr, "a\\b/"};
    const char* suffixes[] = {".igb", ".xmlb", "", nullptr, "\\end"};
    for (const char* name : names)
        for (const char* prefix : prefixes)
            for (const char* suffix : suffixes)
                EXPECT_EQ(MakeResourcePath(prefix, name, suffix), Reference(prefix, name, suffix))
                    << (prefix ? prefix : "(null)") << " | " << (name ? std::string(name).substr(0, 20) : "(null)")
                    << " | " << (suffix ? suffix : "(null)");
    // A name already made into its path is its own path.
    std::string made = MakeResourcePath("actors/", longName.c_str(), ".igb");
    EXPECT_EQ(made.size(), 255u);
    EXPECT_EQ(MakeResourcePath("actors/", made.c_str(), ".igb"), made);
}
