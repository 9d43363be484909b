// A game shipped in the bundle archive, run as a process: every data file inside
// "z/assetsfb" with the data files made resident by the permanent package, and the second
// demo zone's package only as a bundle (no package list). That zone loads, its scene read
// from the archive through the engine read, and so does the first zone, which ships its
// list.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FilesTestSupport.h"
#include "support/ScratchFolder.h"

namespace
{
Bytes ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string RunGame(const std::string& line)
{
    std::string out;
    if (FILE* pipe = popen(line.c_str(), "r"))
    {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
            out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

// With the bundle archive the data cache reads nothing on demand: the permanent package
// makes the start-up data files resident.
const char* const kPermanent = R"(<?xml version="1.0" encoding="UTF-8"?>
<packagedef>
  <xml_resident filename="data/zoneinfo.xmlb"/>
  <xml_resident filename="data/common_ents.xmlb"/>
  <xml_resident filename="data/item_ents.xmlb"/>
  <xml_resident filename="data/values.xmlb"/>
  <xml_resident filename="data/tips.xmlb"/>
  <xml_resident filename="data/review_paths.xmlb"/>
  <xml_resident filename="data/missions/missions.xmlb"/>
  <xml filename="data/shared_event_templates.xmlb"/>
</packagedef>
)";
} // namespace

TEST(BundledZone, AZoneShippedOnlyAsABundleLoadsFromTheBundleArchive)
{
    CScratchFolder scratch("qzt-bundled");
    ASSERT_TRUE(scratch.IsValid());
    const std::filesystem::path stage = std::filesystem::path(QZT_DATA_DIR) / ".." / "data-stage";
    ASSERT_TRUE(std::filesystem::is_directory(stage));

    ASSERT_TRUE(scratch.Write("permanent.xml", kPermanent));
    const std::string permanent = scratch.Path("permanent.pkgb");
    const std::string compile = std::string("'") + QZT_XMLBC + "' compile '" + scratch.Path("permanent.xml") +
                                "' '" + permanent + "'";
    ASSERT_EQ(system(compile.c_str()), 0) << compile;
    // The second zone's bundle: the entries its package list names.
    const std::string bundle = scratch.Path("demo_zone2.fb");
    const std::string make = std::string("'") + QZT_QZTBUNDLE + "' '" + bundle +
                             "' 'xml_resident=" + (stage / "maps/demo_zone2.xmlb").string() +
                             "@maps/demo_zone2.xmlb' 'model=" + (stage / "maps/demo_zone2.igb").string() +
                             "@maps/demo_zone2.igb' combat_is=@on";
    ASSERT_EQ(system(make.c_str()), 0) << make;

    std::vector<SZipEntrySpec> entries;
    for (const auto& file : std::filesystem::recursive_directory_iterator(stage))
    {
        if (!file.is_regular_file()) continue;
        const std::string name = std::filesystem::relative(file.path(), stage).generic_string();
        // The permanent package is this test's own (below).
        if (name == "packages/generated/maps/demo_zone2.pkgb" ||
            name == "packages/generated/maps/package/permanent.pkgb")
            continue;
        entries.push_back({name, ReadAll(file.path()), true, {}, false});
    }
    entries.push_back(
        {"packages/generated/maps/package/permanent.pkgb", ReadAll(permanent), false, {}, false});
    entries.push_back({"packages/generated/maps/demo_zone2.fb", ReadAll(bundle), false, {}, false});
    const Bytes zip = BuildZip(entries);
    ASSERT_TRUE(scratch.Write("data/z/assetsfb.zip", std::string(zip.begin(), zip.end())));
    std::filesystem::copy_file(std::filesystem::path(QZT_DATA_DIR) / "build.ini",
                               scratch.Path("data/build.ini"));

    for (const char* zone : {"demo_zone2", "demo_zone"})
    {
        SCOPED_TRACE(zone);
        const std::string user = scratch.Path(std::string("user_") + zone);
        const std::string out =
            RunGame("env QZT_USER_DATA='" + user + "' '" QZT_EXE "' --data '" + scratch.Path("data") +
                    "' --headless --fixed-step --seconds 1 --exec 'loadmap " + zone + "' 2>&1");
        EXPECT_NE(out.find(std::string(" zone=") + zone + " "), std::string::npos) << out;
        EXPECT_EQ(out.find("scene"), std::string::npos) << out;
    }
}
