// The precache tests' archive: package lists, bundles and data files.
#include "PrecacheFixture.h"

#include <cstring>

#include <gtest/gtest.h>

#include "core_files/FilesTestSupport.h"
#include "core/files/FileBundleMgr.h"
#include "core/files/FileMgr.h"
#include "gap/Sg.h"
#include "qztbundle/BundleWriter.h"
#include "support/TextureFiles.h"
#include "xmlbc/XmlbCompiler.h"

namespace
{
// Builds in memory the files that the precache tests load and puts them into one archive. Small
// helpers turn XML text, bundle entries and scene descriptions into bytes, FixtureFiles gathers
// these under their archive names, and UsePrecacheFixture zips the result, writes it to a scratch
// folder and mounts it. The mounting steps have a fixed order: the archive is written, then the
// base folder is set, then the file manager is told to use archives. A static flag makes later
// calls return at once.
struct SBundleEntry
{
    std::string m_name;
    std::string m_keyword;
    // May be empty, and may contain zero bytes, since Bundle passes the size along with the
    // pointer.
    std::string m_data;
};

Bytes Bundle(const std::vector<SBundleEntry>& entries)
{
    std::vector<char> bundle;
    for (const SBundleEntry& entry : entries)
    {
        std::string error;
        // A refused entry is recorded as a test failure but does not stop the loop, so the bundle
        // then holds whatever was appended before and after it.
        EXPECT_TRUE(qztbundle::AppendEntry(bundle, entry.m_name, entry.m_keyword, entry.m_data.data(),
                                           entry.m_data.size(), error))
            << error;
    }
    return Bytes(bundle.begin(), bundle.end());
}

// The "shaders" entry's file: one shader of a vertex and a pixel program.
Bytes WaterShaderFile()
{
    const char* const programs[] = {"water.vs", "water.ps"};
    // The last argument is the length of the programs array and has to change with it.
    return Gap::Sg::buildShaderSceneFile("water", programs, 2);
}

Bytes Xmlb(const std::string& xml)
{
    // Text that does not compile gives an empty file here, with the failure already recorded by
    // CompileXmlText.
    std::vector<char> bytes = CompileXmlText(xml);
    return Bytes(bytes.begin(), bytes.end());
}

// An automap file with no vertices and no strips: version 10, origin (1, 2), every tile -1.
Bytes EmptyAutomap()
{
    Bytes bytes = {10, 0, 1, 0, 2, 0, 0, 0};
    // The grid adds 41 * 41 * 4 = 6724 bytes to the 8 of the header, 6732 in all. Bytes of 0xFF
    // read as -1 in a signed integer of any width.
    bytes.resize(bytes.size() + 41 * 41 * 4, uint8_t(0xFF));
    return bytes;
}

SZipEntrySpec File(const std::string& name, const Bytes& data)
{
    SZipEntrySpec spec;
    spec.m_name = name;
    spec.m_data = data;
    return spec;
}

std::string Text(const Bytes& bytes)
{
    // Built from the byte range and not from a C string, so compiled XML and textures with zero
    // bytes inside keep their full length.
    return std::string(bytes.begin(), bytes.end());
}

// A chain of lists, each including the next.
void AddDeepChain(std::vector<SZipEntrySpec>& files, int count)
{
    for (int i = 0; i < count; ++i)
    {
        std::string body = "<model filename=\"deep" + std::to_string(i) + "\"/>";
        // The last list gets no pkg entry, which ends the chain: a count of 10 makes deep0 to
        // deep9, and deep9 holds only its model.
        if (i + 1 < count) body += "<pkg filename=\"t/deep" + std::to_string(i + 1) + "\"/>";
        files.push_back(File("packages/t/deep" + std::to_string(i) + ".pkgb",
                             Xmlb("<packagedef>" + body + "</packagedef>")));
    }
}

std::vector<SZipEntrySpec> FixtureFiles()
{
    // Names are archive paths, so a list called t/outer in a test is stored as
    // packages/t/outer.pkgb. t/outer carries the entries that the keyword cases check one by one,
    // and most of the files those entries name have to be in this table too. The unknown keyword
    // stands right after the nested pkg, so the entries behind it also show that loading goes on
    // past both.
    std::vector<SZipEntrySpec> files = {
        File("packages/t/outer.pkgb", Xmlb(R"(<packagedef>
            <model filename="outer_model"/>
            <pkg filename="t/inner"/>
            <after_inner filename="unknown_keyword"/>
            <texture filename="tex_off" filter="false"/>
            <texture filename="tex_capital" filter="False"/>
            <texture filename="tex_plain"/>
            <Texture filename="tex_case"/>
            <shadow filename="hall"/>
            <shadow filename="room.shd"/>
            <xml filename="data/shared.xmlb"/>
            <xml_resident filename="data/resident.xmlb"/>
            <xml filename="notes.txt"/>
            <xml filename="conversations/intro.xmlb"/>
            <xml_talents filename="data/talents/brute.xmlb"/>
            <xml_talents filename="data/shared_talents.xmlb"/>
            <combat_is filename="off"/>
            <actorskin filename="hero_a"/>
            <shaders filename="water"/>
            <zam filename="maps/demo"/>
            <characters filename="npc/guards"/>
            <script filename="scripts/demo"/>
            <motionpath filename="paths/door/open"/>
            </packagedef>)")),
        File("packages/t/inner.pkgb", Xmlb(R"(<packagedef><model filename="inner_model"/></packagedef>)")),
        File("npc/guards.chrb", Xmlb(R"(<characters><character name="Brute"/></characters>)")),
        File("data/npcstat.xmlb", Xmlb(R"(<characters><stats name="brute" team="enemy"/></characters>)")),
        File("packages/t/self.pkgb",
             Xmlb(R"(<packagedef><model filename="self_model"/><pkg filename="t/self"/>
            <model filename="after_self"/></packagedef>)")),
        File("packages/t/ring_a.pkgb",
             Xmlb(R"(<packagedef><model filename="ring_a"/><pkg filename="t/ring_b"/></packagedef>)")),
        File("packages/t/ring_b.pkgb",
             Xmlb(R"(<packagedef><model filename="ring_b"/><pkg filename="T/Ring_A"/></packagedef>)")),
        File("packages/t/rootcase.pkgb",
             Xmlb(R"(<PackageDef><model filename="rootcase_model"/></PackageDef>)")),
        File("packages/t/wrongroot.pkgb",
             Xmlb(R"(<packagelist><model filename="wrongroot_model"/></packagelist>)")),
        File("packages/t/empty.pkgb", Xmlb("<packagedef/>")),
        File("packages/t/prefixed.pkgb",
             Xmlb(R"(<packagedef><model filename="prefixed_model"/></packagedef>)")),
        File("packages/t/menu.pkgb", Xmlb(R"(<packagedef><model filename="menu_model"/>
            <xml_resident filename="data/menu.xmlb"/></packagedef>)")),
        File("actors/hero_a.igb", MotionSceneFile({"hero_a_idle"})),
        File("shaders/water.igb", WaterShaderFile()),
        File("maps/demo.zam", EmptyAutomap()),
        File("tex_off.igb", TextureFileBytes(4, 4)),
        File("tex_capital.igb", TextureFileBytes(4, 4)),
        File("tex_plain.igb", TextureFileBytes(4, 4)),
        File("tex_case.igb", TextureFileBytes(4, 4)),
        File("data/shared.xmlb", Xmlb("<shared/>")),
        File("data/resident.xmlb", Xmlb("<resident/>")),
        File("data/menu.xmlb", Xmlb("<menu/>")),
        File("notes.txt", ToBytes("plain text")),
        File("conversations/intro.xmlb", Xmlb("<conversation/>")),
        File("data/talents/brute.xmlb", Xmlb("<talents><talent name='brute_bash'/></talents>")),
        File("data/shared_talents.xmlb", Xmlb("<talents><talent name='shared_guard'/></talents>")),
        // The bundle form of a package, and one that is only a bundle.
        File("packages/t/bundled.fb", Bundle({{"data/from_bundle.xmlb", "xml", Text(Xmlb("<bundled/>"))},
                                              {"bundle_model", "model", ""},
                                              {"on", "combat_is", ""},
                                              {"junk.bin", "no_such_keyword", "12345"},
                                              {"bundle_tex.igb", "texture", Text(TextureFileBytes(8, 2))}})),
        File("packages/e/ten_zero.fb", Bundle({{"a.bin", "xml", "0123456789"}, {"b.bin", "xml", ""}})),
        File("packages/e/partial.fb",
             Bundle({{"first.bin", "model", "0123456789"}, {"second.bin", "model", "xyz"}})),
        File("packages/e/short.fb", Bytes(195, 0)),
    };
    // Name and keyword fields filled to their last byte, and an entry that claims more data
    // than the bundle holds.
    Bytes unterminated = Bundle({{"n", "k", "ok"}});
    // In a bundle entry the name takes bytes 0 to 127 and the keyword bytes 128 to 191. Filling
    // both removes their closing zeros, so a reader has to stop at the field's width.
    std::fill(unterminated.begin(), unterminated.begin() + 128, 'n');
    std::fill(unterminated.begin() + 128, unterminated.begin() + 192, 'k');
    files.push_back(File("packages/e/unterminated.fb", unterminated));
    Bytes overlong = Bundle({{"big.bin", "model", "12345"}});
    // The size starts at byte 192 with the low byte first: 0xE8 is 232, and 0x03 * 256 is 768,
    // together 1000, while only the five bytes of 12345 follow.
    overlong[192] = 0xE8; // 1000 bytes claimed
    overlong[193] = 0x03;
    files.push_back(File("packages/e/overlong.fb", overlong));
    // Ten lists go beyond the eight that may nest, so the chain covers both the last accepted list
    // and the first refused one.
    AddDeepChain(files, 10);
    // The scenes that the lists' model and shadow entries name.
    for (const char* scene : {"outer_model", "inner_model", "self_model", "after_self", "ring_a", "ring_b",
                              "rootcase_model", "prefixed_model", "menu_model", "hall.shd", "room.shd"})
        files.push_back(File(std::string(scene) + (std::strchr(scene, '.') ? "" : ".igb"), SceneInfoFile()));
    // deep8 and deep9 get their scenes as well, so when deep8 is absent from the zone the nesting
    // limit is the cause and not a missing file.
    for (int i = 0; i < 10; ++i)
        files.push_back(File("deep" + std::to_string(i) + ".igb", SceneInfoFile()));
    return files;
}
} // namespace

std::vector<char> CompileXmlText(const std::string& xml)
{
    std::vector<char> bytes;
    std::string error;
    if (!xmlbc::CompileXml(xml.data(), xml.size(), bytes, error))
    {
        // ADD_FAILURE only records the failure and execution goes on, so the bytes are cleared by
        // hand to keep partial output from being taken for a compiled file.
        ADD_FAILURE() << error;
        bytes.clear();
    }
    return bytes;
}

void UsePrecacheFixture()
{
    // Static, so the scratch folder object lives until the process ends and not just for this
    // call; the file manager goes on reading from it in later tests.
    static CScratchFolder s_folder("qzt-precache");
    static bool s_bBuilt = false;
    if (s_bBuilt) return;
    // Set before the steps that can fail, so a failed build is reported once and not tried again
    // by the next test.
    s_bBuilt = true;
    ASSERT_TRUE(s_folder.IsValid());
    Bytes zip = BuildZip(FixtureFiles());
    // The ASSERT macros return from this function on failure, so the base folder is not changed
    // unless the archive has been written.
    ASSERT_TRUE(s_folder.Write("z/assetsfb.zip", std::string(zip.begin(), zip.end())));
    ASSERT_TRUE(SetFileBaseFolder(s_folder.Path().c_str()));
    // The archive is looked for below the base folder, so this has to follow SetFileBaseFolder.
    ASSERT_TRUE(GetFileMgr(true).UseZips());
    GetFileBundleMgr();
}
