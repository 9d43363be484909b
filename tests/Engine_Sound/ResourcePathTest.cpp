// Resource paths against the rule written out character by character: the prefix unless
// the name holds it, the suffix unless the name holds it, backslashes as slashes, 255
// characters at most.
#include <gtest/gtest.h>
#include <cstring>
#include <string>

#include "Engine/Sound/ResourcePath.h"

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
    const char* names[] = {"hero",         "actors/hero.igb", "x/actors/hero",  "ACTORS/hero.IGB",
                           "sub\\hero",    "actors\\hero",    "hero.igb.bak",   "",
                           nullptr,        longName.c_str(),  nearFull.c_str(), slashes.c_str(),
                           "effects/fire", "fire.xmlb"};
    const char* prefixes[] = {"actors/", "effects/", "", nullptr, "a\\b/"};
    const char* suffixes[] = {".igb", ".xmlb", "", nullptr, "\\end"};
    for (const char* name : names)
        for (const char* prefix : prefixes)
            for (const char* suffix : suffixes)
                EXPECT_EQ(MakeResourcePath(name, prefix, suffix), Reference(prefix, name, suffix))
                    << (prefix ? prefix : "(null)") << " | "
                    << (name ? std::string(name).substr(0, 20) : "(null)") << " | "
                    << (suffix ? suffix : "(null)");
    // A name already made into its path is its own path.
    std::string made = MakeResourcePath(longName.c_str(), "actors/", ".igb");
    EXPECT_EQ(made.size(), 255u);
    EXPECT_EQ(MakeResourcePath(made.c_str(), "actors/", ".igb"), made);
}

// The cases a reader of the rule would try first, each also with its own result passed
// back in as the name: a made path is its own path.
TEST(ResourcePath, MakesTheFolderAndExtensionPathOnce)
{
    struct SCase
    {
        const char *m_pName, *m_pPrefix, *m_pSuffix, *m_pPath;
    };
    const SCase cases[] = {
        {"foo", "scripts/", ".py", "scripts/foo.py"},
        {"scripts/foo.py", "scripts/", ".py", "scripts/foo.py"},
        {"fx\\fire", "effects/", ".xmlb", "effects/fx/fire.xmlb"},
        {"sub/effects/x", "effects/", ".xmlb", "sub/effects/x.xmlb"},
        {"a\\b\\c", nullptr, nullptr, "a/b/c"},
        // The prefix written with backslashes in the name is still found: one prefix.
        {"effects\\fire", "effects/", nullptr, "effects/fire"},
    };
    for (const SCase& c : cases)
    {
        EXPECT_STREQ(MakeResourcePath(c.m_pName, c.m_pPrefix, c.m_pSuffix), c.m_pPath) << c.m_pName;
        EXPECT_STREQ(
            MakeResourcePath(MakeResourcePath(c.m_pName, c.m_pPrefix, c.m_pSuffix), c.m_pPrefix, c.m_pSuffix),
            c.m_pPath)
            << c.m_pName;
    }
    const char* first = MakeResourcePath("one", "a/", nullptr);
    MakeResourcePath("two", "b/", nullptr);
    EXPECT_STREQ(first, "b/two") << "the next call overwrites the buffer";
    EXPECT_STREQ(ToForwardSlashes("a\\b/c\\"), "a/b/c/");
    const std::string longPath(300, '\\');
    EXPECT_EQ(std::strlen(ToForwardSlashes(longPath.c_str())), 255u);
    EXPECT_STREQ(ToForwardSlashes(ToForwardSlashes("x\\y")), "x/y");
}
