// Package lists: every keyword reaching its cache or system, nesting and self-inclusion,
// the list path rule, root names, the bundle form, and category release.
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "PrecacheFixture.h"
#include "characters/Characters.h"
#include "characters/TalentSystem.h"
#include "core/Report.h"
#include "core/data/XmlCache.h"
#include "core/files/FileMgr.h"
#include "core/precache/PrecacheMgr.h"
#include "game/map/Map.h"
#include "render/MotionPathCache.h"
#include "render/ResourceCaches.h"
#include "render/TextureCache.h"
#include "render/scenelib/ZipFile.h"
#include "script/ConversationSystem.h"
#include "script/Interpreter.h"
#include "script/ScriptSystem.h"
#include "ui/hud/Hud.h"

namespace
{
// Drives the package loader through lists held in the fixture's archive, then asks the caches and
// game systems what arrived and under which pool. SetUp mounts the archive, which happens once per
// process, and most tests then call LoadPackage with a name and a category. The caches are reached
// through global accessors and SetUp empties none of them, so several tests take a count or unload
// a category before they load. The read-ahead tests leave LoadPackage aside and question the
// precachers directly on lists compiled from text.
class PackageListTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        UsePrecacheFixture();
        // Scene files in the fixture's archive are read as the game reads them.
        Tolan::SceneLib::RegisterZipFile();
    }
};

bool HasModel(const char* name, uint32_t pool)
{
    // The pool is compared again on the record found, so the answer is true only for a record
    // whose own group is the asked pool; no record gives false.
    const SIGBInfo* record = GetIGBInfoCache().FindFiled(name, pool);
    return record && record->uGroup == pool;
}
std::vector<std::string> g_reports;
void CollectReport(const char* message)
{
    // The text is copied, so the message pointer only has to stay valid during the call.
    g_reports.push_back(message);
}
// How many collected reports contain the text.
int CountReports(const char* text)
{
    // The comparison adds 0 or 1 per report, so a report that contains the text twice still counts
    // once.
    int count = 0;
    for (const std::string& report : g_reports)
        count += report.find(text) != std::string::npos;
    return count;
}

// The texture the zone's group holds under the name (nothing is loaded), or null.
const CTexture* Texture(const char* name)
{
    const char* key = FormatPoolKeyStatic(kPoolZone, name);
    ITexture* texture = nullptr;
    return GetTextureCache().IsLoaded(key)
               ? static_cast<CTexture*>(GetTextureCache().GetTexture(texture, key))
               : nullptr;
}
// Only the trilinear minification filter counts as filtering. The texture is dereferenced without
// a check, so callers test Texture() for null first.
bool Filters(const CTexture* texture)
{
    return texture->GetAttr()->getMinFilter() == IG_GFX_TEXTURE_FILTER_LINEAR_MIPMAP_LINEAR;
}
} // namespace

TEST_F(PackageListTest, EveryEntryReachesItsCacheOrSystem)
{
    // The list's talent and characters entries both refer to brute, so the character has to exist
    // before the package loads.
    GetCharacters().AddCharacter("brute", nullptr, nullptr, -1, 0);
    const int32_t conversations = GetConversationSystem().GetFileCount();
    // A case below expects shared_guard to be talent 0, so talents left in the zone and permanent
    // categories are dropped before the load.
    GetTalentSystem().UnloadCategory(kPoolZone);
    GetTalentSystem().UnloadCategory(CTalentSystem::kCategoryPermanent);
    // Fatal on failure, since the cases below all judge this one load of t/outer and the t/inner
    // it includes.
    ASSERT_TRUE(GetPrecacheMgr().LoadPackage("t/outer", kPoolZone));

    struct SCase
    {
        const char* m_what;
        std::function<bool()> m_holds;
    };
    const SCase cases[] = {
        {"model", [] { return HasModel("outer_model", kPoolZone); }},
        {"nested pkg in the same category", [] { return HasModel("inner_model", kPoolZone); }},
        {"category still the outer one after pkg", [] { return GetPrecacheCategory() == kPoolZone; }},
        {"filter=\"false\" turns filtering off",
         [] { return Texture("tex_off") && !Filters(Texture("tex_off")); }},
        {"filter=\"False\" keeps filtering",
         [] { return Texture("tex_capital") && Filters(Texture("tex_capital")); }},
        {"no filter attribute filters", [] { return Texture("tex_plain") && Filters(Texture("tex_plain")); }},
        {"keyword case matters: <Texture> skipped", [] { return !Texture("tex_case"); }},
        {"unknown keyword skipped",
         [] { return GetIGBInfoCache().FindFiled("unknown_keyword", kPoolZone) == nullptr; }},
        {"shadow gets .shd", [] { return HasModel("hall.shd", kPoolZone); }},
        {"shadow with .shd unchanged",
         [] { return HasModel("room.shd", kPoolZone) && !HasModel("room.shd.shd", kPoolZone); }},
        {"xml lands in pool 4", [] { return GetXmlCache().IsLoaded("data/shared.xmlb", kPoolGame); }},
        {"xml_resident lands in the package category",
         [] { return GetXmlCache().IsLoaded("data/resident.xmlb", kPoolZone); }},
        {".txt is no data file", [] { return !GetXmlCache().IsLoaded("notes.txt", kPoolGame); }},
        {"conversation goes to the conversation system",
         [conversations]
         {
             // The entry has the plain xml keyword, yet its file must go elsewhere: the count
             // rises by exactly one, the conversation is found as intro without folder or
             // extension, and the XML cache holds no second copy.
             return GetConversationSystem().GetFileCount() == conversations + 1 &&
                    GetConversationSystem().FindFile("intro") != nullptr &&
                    !GetXmlCache().IsLoaded("conversations/intro.xmlb", kPoolGame);
         }},
        {"talents of a known character",
         []
         {
             const ITalent* talent =
                 GetTalentSystem().GetTalentById(GetTalentSystem().FindTalentByName("brute_bash"));
             // The entry names data/talents/brute.xmlb, but the XML is looked up here without the
             // extension and under the zone category.
             return talent && talent->GetCategory() == kPoolZone &&
                    GetXmlCache().IsLoaded("data/talents/brute", kPoolZone);
         }},
        {"shared talents loaded", [] { return GetTalentSystem().FindTalentByName("shared_guard") == 0; }},
        {"combat_is off locks zone combat", [] { return GetMap().IsZoneCombatLocked(); }},
        {"actorskin", [] { return GetAnimMotionCache().HasMotionSet("hero_a", kPoolZone); }},
        {"shaders", [] { return GetShaderCache().Find("water", kPoolZone) != nullptr; }},
        {"zam loads the automap data", [] { return GetHud().HasAutoMapData(); }},
        {"characters: the listed character gets its record",
         [] { return GetCharacters().HasRecord(GetCharacters().FindCharacter("brute", -1)); }},
        {"script is filed under its key",
         [] { return GetScriptSystem()->FindScript("scripts/demo.py") != nullptr; }},
        {"motionpath asks for the folder",
         []
         {
             const CMotionPathCache& paths = GetMotionPathCache();
             // A match is accepted at any index. For the entry paths/door/open the load name must
             // contain paths/door and not open, which shows that the last part was dropped.
             for (int32_t i = 0; i < paths.GetLoadCount(); ++i)
                 if (strstr(paths.GetLoadName(i), "paths/door") && !strstr(paths.GetLoadName(i), "open"))
                     return true;
             return false;
         }},
    };
    for (const SCase& c : cases)
        EXPECT_TRUE(c.m_holds()) << c.m_what;
}

TEST_F(PackageListTest, SelfInclusionAndDepthAreBounded)
{
    g_reports.clear();
    // The sink is put back to null at the end. The checks in between are EXPECT rather than
    // ASSERT, so a failed one cannot return early and leave the collector installed.
    core::SetErrorSink(&CollectReport);
    // Directly: the inner reference is refused and the rest of the list still loads.
    EXPECT_TRUE(GetPrecacheMgr().LoadPackage("t/self", kPoolZone));
    EXPECT_TRUE(HasModel("self_model", kPoolZone));
    // after_self stands behind the refused pkg entry in the list, so its presence shows that a
    // refusal skips one entry and not the remainder.
    EXPECT_TRUE(HasModel("after_self", kPoolZone));
    EXPECT_EQ(CountReports("includes itself"), 1) << "refused at once, not after nesting to the cap";
    // Through another list, named in other letter case.
    EXPECT_TRUE(GetPrecacheMgr().LoadPackage("t/ring_a", kPoolZone));
    // ring_a includes ring_b, which names T/Ring_A. Both models load, and the running report count
    // goes from 1 to 2, so the check for self-inclusion ignores letter case.
    EXPECT_TRUE(HasModel("ring_a", kPoolZone));
    EXPECT_TRUE(HasModel("ring_b", kPoolZone));
    EXPECT_EQ(CountReports("includes itself"), 2);
    // Ten lists deep: the ninth is refused.
    EXPECT_TRUE(GetPrecacheMgr().LoadPackage("t/deep0", kPoolZone));
    // deep0 is the first list and deep7 the eighth, so deep7 still loads; its reference to deep8
    // would open a ninth and is refused with one report.
    EXPECT_TRUE(HasModel("deep7", kPoolZone));
    EXPECT_FALSE(HasModel("deep8", kPoolZone));
    EXPECT_EQ(CountReports("nested more than"), 1);
    // A later load of a package starts from an empty nesting again.
    EXPECT_TRUE(GetPrecacheMgr().LoadPackage("t/deep8", kPoolMenu));
    EXPECT_TRUE(HasModel("deep9", kPoolMenu));
    core::SetErrorSink(nullptr);
}

TEST_F(PackageListTest, RootsAndMissingPackages)
{
    // This list's root is written PackageDef and is still accepted: letter case matters for
    // keywords but not for the root name.
    EXPECT_TRUE(GetPrecacheMgr().LoadPackage("t/rootcase", kPoolZone));
    EXPECT_TRUE(HasModel("rootcase_model", kPoolZone));

    // Counted without a pool argument, so a record left in either the zone or the menu pool by a
    // failed load would show.
    const int32_t held = GetIGBInfoCache().GetCount();
    // A list with no entries is a success, while one whose root is packagelist fails and its model
    // entry is not applied.
    EXPECT_TRUE(GetPrecacheMgr().LoadPackage("t/empty", kPoolZone));
    EXPECT_FALSE(GetPrecacheMgr().LoadPackage("t/wrongroot", kPoolZone));
    EXPECT_FALSE(GetPrecacheMgr().LoadPackage("t/none", kPoolMenu));
    // The category follows the call and not its success: the loads before used the zone, and the
    // missing package still leaves the menu pool selected.
    EXPECT_EQ(GetPrecacheCategory(), kPoolMenu);
    EXPECT_FALSE(GetPrecacheMgr().LoadPackage("", kPoolZone));
    // The name would lead back to the existing t/inner list, so it is the form of the name that is
    // refused and not a missing file.
    EXPECT_FALSE(GetPrecacheMgr().LoadPackage("../packages/t/inner", kPoolZone));
    EXPECT_EQ(GetIGBInfoCache().GetCount(), held);
}

TEST_F(PackageListTest, ListAndBundlePaths)
{
    struct SCase
    {
        std::string m_name;
        // Null marks the overlong name, whose expected paths are built from longName below.
        const char* m_list;
        const char* m_bundle;
    };
    // With the 9 characters of "packages/" the path is 124 long. Adding .pkgb would give 129, so
    // it is left off; adding .fb gives 127 and still fits.
    const std::string longName(115, 'x');
    // The list path skips the prefix when the name already starts with the letters packages, even
    // with no slash after them, as packagesplain shows. The bundle path adds the prefix
    // regardless.
    const SCase cases[] = {
        {"t/zone", "packages/t/zone.pkgb", "packages/t/zone.fb"},
        {"packages/t/zone", "packages/t/zone.pkgb", "packages/packages/t/zone.fb"},
        {"packagesplain", "packagesplain.pkgb", "packages/packagesplain.fb"},
        // A piece that would reach 128 characters is left off.
        {longName, nullptr, nullptr},
    };
    for (const SCase& c : cases)
    {
        char list[CPrecacheMgr::kPathSize];
        char bundle[CPrecacheMgr::kPathSize];
        CPrecacheMgr::MakeListPath(c.m_name.c_str(), list);
        CPrecacheMgr::MakeBundlePath(c.m_name.c_str(), bundle);
        if (c.m_list)
        {
            EXPECT_STREQ(list, c.m_list);
            EXPECT_STREQ(bundle, c.m_bundle);
            continue;
        }
        EXPECT_EQ(std::string(list), "packages/" + longName) << "extension left off";
        EXPECT_EQ(std::string(bundle), "packages/" + longName + ".fb");
    }
    EXPECT_TRUE(GetPrecacheMgr().LoadPackage("packages/t/prefixed", kPoolZone));
    EXPECT_TRUE(HasModel("prefixed_model", kPoolZone));
}

TEST_F(PackageListTest, APackageExistsInEitherFormWithoutBeingRead)
{
    const int32_t held = GetIGBInfoCache().GetCount();
    struct SCase
    {
        const char* m_name;
        bool m_exists;
    };
    // t/bundled and e/ten_zero are stored only as .fb files and t/empty only as a .pkgb list, so
    // either form alone is enough.
    const SCase cases[] = {{"t/bundled", true}, {"t/empty", true}, {"packages/t/prefixed", true},
                           {"t/none", false},   {"", false},       {"e/ten_zero", true}};
    for (const SCase& c : cases)
        EXPECT_EQ(GetPrecacheMgr().PackageExists(c.m_name), c.m_exists) << c.m_name;
    EXPECT_FALSE(GetPrecacheMgr().PackageExists(nullptr));
    EXPECT_EQ(GetIGBInfoCache().GetCount(), held);
    EXPECT_FALSE(GetFileMgr(true).IsBundleOpen());
}

TEST_F(PackageListTest, BundleFormAppliesEntriesWithData)
{
    // Locked first, so that the bundle's combat_is entry named on has something to change.
    GetMap().SetZoneCombatLocked(true);
    ASSERT_TRUE(GetPrecacheMgr().LoadPackage("t/bundled", kPoolZone));
    EXPECT_TRUE(GetXmlCache().IsLoaded("data/from_bundle.xmlb", kPoolGame));
    EXPECT_FALSE(HasModel("bundle_model", kPoolZone)) << "a model entry of no data is passed over";
    EXPECT_FALSE(GetMap().IsZoneCombatLocked()) << "a toggle of no data is applied";
    // Fatal, because the next two checks dereference the texture. The entry is named
    // bundle_tex.igb and is looked up without its extension.
    ASSERT_NE(Texture("bundle_tex"), nullptr);
    EXPECT_TRUE(Filters(Texture("bundle_tex")));
    // The archive holds no separate bundle_tex.igb, so the width comes from the 8 by 2 texture
    // stored inside the bundle.
    EXPECT_EQ(Texture("bundle_tex")->GetWidth(), 8u);
    EXPECT_FALSE(GetFileMgr(true).IsBundleOpen());
    EXPECT_EQ(&GetFileMgr(false), &GetFileMgr(true));
}

TEST_F(PackageListTest, UnloadReleasesTheCategoryOnly)
{
    ASSERT_TRUE(GetPrecacheMgr().LoadPackage("t/menu", kPoolMenu));
    ASSERT_TRUE(GetPrecacheMgr().LoadPackage("t/outer", kPoolZone));
    // These preconditions give the zero counts after unloading their meaning; without them a zone
    // that never held anything would pass too.
    ASSERT_GT(GetIGBInfoCache().GetCount(kPoolZone), 0);
    ASSERT_TRUE(GetIGBSharingCache().HasLine(kPoolZone));
    const int32_t freeAll = GetAnimMotionCache().GetFreeAllCount();

    // The second pass unloads a category that is already empty: the counts stay at zero, and the
    // free-all count still rises, to freeAll + 1 and then freeAll + 2.
    for (int pass = 0; pass < 2; ++pass)
    {
        GetPrecacheMgr().UnloadCategory(kPoolZone, false);
        EXPECT_EQ(GetIGBInfoCache().GetCount(kPoolZone), 0);
        EXPECT_EQ(Texture("tex_plain"), nullptr);
        EXPECT_EQ(GetShaderCache().GetCount(kPoolZone), 0);
        EXPECT_EQ(GetAnimMotionCache().GetCount(kPoolZone), 0);
        EXPECT_FALSE(GetIGBSharingCache().HasLine(kPoolZone));
        EXPECT_FALSE(GetXmlCache().IsLoaded("data/resident.xmlb", kPoolZone));
        EXPECT_EQ(GetAnimMotionCache().GetFreeAllCount(), freeAll + pass + 1);
    }
    EXPECT_TRUE(GetXmlCache().IsLoaded("data/shared.xmlb", kPoolGame)) << "pool 4 is not the zone's";
    EXPECT_TRUE(HasModel("menu_model", kPoolMenu));
    EXPECT_TRUE(GetXmlCache().IsLoaded("data/menu.xmlb", kPoolMenu));

    // The zone's alias releases the zone pool as well.
    ASSERT_TRUE(GetPrecacheMgr().LoadPackage("t/inner", kPoolZone));
    // The passes above left the zone empty, so t/inner was loaded again to give the alias a record
    // to release.
    GetPrecacheMgr().UnloadCategory(21, false);
    EXPECT_FALSE(HasModel("inner_model", kPoolZone));
}

TEST(PrecacheNamesTest, MotionPathRequestName)
{
    // The last part is dropped only from a name that has a folder and no extension. The bare name
    // open has no folder to fall back on, so it is passed through whole.
    const std::pair<const char*, const char*> cases[] = {
        {"paths/door/open", "paths/door"},
        {"paths/door/open.igb", "paths/door/open.igb"},
        {"open", "open"},
    };
    for (const auto& [name, expected] : cases)
    {
        char request[IResourcePrecacher::kNameSize];
        CMotionPathPrecacher::MakeRequestName(name, request);
        EXPECT_STREQ(request, expected) << name;
    }
}

namespace
{
// The answer for each entry of the list, "-" where no precacher takes the entry.
std::vector<std::string> AnswerEachEntry(
    const XmlbNode* root, const std::function<std::string(const IResourcePrecacher&, const XmlbNode&)>& answer)
{
    std::vector<std::string> answers;
    // Answers keep the list's order with one per entry, so the tests can pick an entry by index,
    // such as 5 for the sixth.
    for (const XmlbNode* entry = root->GetFirstChild(); entry; entry = entry->GetNextSibling())
    {
        const IResourcePrecacher* precacher = GetPrecacheMgr().FindPrecacher(entry->GetName());
        answers.push_back(precacher ? answer(*precacher, *entry) : "-");
    }
    return answers;
}

using EntryAnswer = std::function<std::string(const IResourcePrecacher&, const XmlbNode&)>;

// A package list compiled from its text, whose entries are answered in the zone category
// (where a zone's lists load): Answers() asks again each time.
class CAnsweredList
{
  public:
    CAnsweredList(const char* text, EntryAnswer answer) : m_bytes(CompileXmlText(text)), m_answer(std::move(answer))
    {
        // The root is set only after the document has loaded, so a failed load leaves it null and
        // IsLoaded answers false.
        if (m_document.LoadFromMemory("ahead.pkgb", m_bytes.data(), int32_t(m_bytes.size())))
            m_pRoot = m_document.GetRoot("packagedef");
        // The pool of some entries follows the current category, so it is set before an answer is
        // asked for. It is global state, which a later package load changes.
        SetPrecacheCategory(kPoolZone);
    }
    bool IsLoaded() const { return m_pRoot != nullptr; }
    // The root is walked without a check, so callers assert IsLoaded first.
    std::vector<std::string> Answers() const { return AnswerEachEntry(m_pRoot, m_answer); }

  private:
    // Declared before m_document and therefore destroyed after it: the bytes outlive the document
    // that was loaded from them.
    std::vector<char> m_bytes;
    EntryAnswer m_answer;
    XmlbDocument m_document;
    const XmlbNode* m_pRoot = nullptr;
};
} // namespace

// What each entry would read now, for reading it ahead: the data-file kinds name their
// file until their cache holds it; entries that read nothing, a conversation, a file of
// another kind and the kinds read elsewhere name none.
TEST_F(PackageListTest, PrecachersNameTheOneFileTheyWouldReadNow)
{
    // Files such as data/ahead.xmlb are not in the fixture's archive, so naming a file does not
    // depend on its being there.
    const CAnsweredList list(R"(<packagedef>
        <xml filename="data/shared.xmlb"/>
        <xml filename="data/ahead"/>
        <xml filename="notes.txt"/>
        <xml filename="conversations/intro.xmlb"/>
        <nav filename="maps/ahead.navb"/>
        <xml_resident filename="data/resident.xmlb"/>
        <characters filename="maps/ahead"/>
        <fightstyle filename="data/fightstyles/Ahead.xmlb"/>
        <fightstyle filename="notes.txt"/>
        <effect filename="base/ahead_fx"/>
        <effect filename=""/>
        <shared_powerups filename="data/powerups/ahead.xmlb"/>
        <model filename="ahead_model"/>
        <texture filename="ahead_tex"/>
        <combat_is filename="on"/>
        <xml_talents filename="data/talents/brute"/>
        <xml_shared_anims filename="data/shared_anims.xmlb"/>
    </packagedef>)",
                             [](const IResourcePrecacher& precacher, const XmlbNode& entry)
                             {
                                 char path[IResourcePrecacher::kNameSize] = "";
                                 return std::string(precacher.ReadAheadFile(entry, path) ? path : "-");
                             });
    ASSERT_TRUE(list.IsLoaded());
    auto answers = [&list] { return list.Answers(); };
    // Missing parts are filled in by kind: data/ahead gains .xmlb, maps/ahead gains .chrb, and
    // base/ahead_fx gains both the effects folder and .xmlb.
    EXPECT_EQ(answers(), (std::vector<std::string>{
                             "data/shared.xmlb", "data/ahead.xmlb", "-", "-", "maps/ahead.navb",
                             "data/resident.xmlb", "maps/ahead.chrb", "data/fightstyles/Ahead.xmlb", "-",
                             "effects/base/ahead_fx.xmlb", "-", "data/powerups/ahead.xmlb", "-", "-", "-",
                             "-", "-"}));

    // Held by the cache under the pool the entry loads into, a file is not named again; a
    // copy under another pool does not count.
    uint32_t size = 0;
    ASSERT_NE(GetXmlCache().Load("data/shared.xmlb", kPoolGame, size), nullptr);
    // The menu pool is chosen on purpose: xml_resident loads into the current category, here the
    // zone, so this copy must not silence entry 5.
    ASSERT_NE(GetXmlCache().Load("data/resident.xmlb", kPoolMenu, size), nullptr);
    const std::vector<std::string> after = answers();
    EXPECT_EQ(after[0], "-");
    EXPECT_EQ(after[5], "data/resident.xmlb");
    ASSERT_NE(GetXmlCache().Load("data/resident.xmlb", kPoolZone, size), nullptr);
    EXPECT_EQ(answers()[5], "-");
}

// The further reads of an entry: a motion set's file, which the engine reads twice, until
// the motion cache holds the set; after the entry's own file, the zone's characters read
// the non-player stats and a fight style read from its file the shared event templates,
// each named until the data group 4 (the game pool) holds it.
TEST_F(PackageListTest, PrecachersNameTheFurtherReadsTheyWouldDoNow)
{
    const CAnsweredList list(R"(<packagedef>
        <characters filename="maps/ahead"/>
        <fightstyle filename="data/fightstyles/Ahead.xmlb"/>
        <fightstyle filename="notes.txt"/>
        <xml filename="data/shared.xmlb"/>
        <shared_powerups filename="data/powerups/ahead.xmlb"/>
        <actoranimdb filename="ahead_motion"/>
    </packagedef>)",
                             [](const IResourcePrecacher& precacher, const XmlbNode& entry)
                             {
                                 char path[IResourcePrecacher::kNameSize] = "";
                                 // The path is copied into the answer before ReadAheadNextFile
                                 // reuses the same buffer.
                                 std::string answer = precacher.ReadAheadFile(entry, path) ? path : "-";
                                 // The number of reads is asked of the precacher and not of the
                                 // entry, so it is printed even where no file is named, as in "-
                                 // x1".
                                 answer += " x" + std::to_string(precacher.ReadAheadReads());
                                 if (precacher.ReadAheadNextFile(entry, path)) answer += std::string(" + ") + path;
                                 return answer;
                             });
    ASSERT_TRUE(list.IsLoaded());
    auto answers = [&list] { return list.Answers(); };
    EXPECT_EQ(answers(), (std::vector<std::string>{"maps/ahead.chrb x1 + data/npcstat.xmlb",
                                                   "data/fightstyles/Ahead.xmlb x1 + data/shared_event_templates.xmlb",
                                                   "- x1", "data/shared.xmlb x1", "data/powerups/ahead.xmlb x1",
                                                   "actors/ahead_motion.igb x2"}));
    uint32_t size = 0;
    // The list is answered in the zone category, yet a zone copy of the stats changes nothing,
    // because this further read is looked for in the game pool.
    ASSERT_NE(GetXmlCache().Load("data/npcstat.xmlb", kPoolZone, size), nullptr);
    EXPECT_EQ(answers()[0], "maps/ahead.chrb x1 + data/npcstat.xmlb") << "a copy under another pool does not count";
    ASSERT_NE(GetXmlCache().Load("data/npcstat.xmlb", kPoolGame, size), nullptr);
    EXPECT_EQ(answers()[0], "maps/ahead.chrb x1");
    ASSERT_NE(GetAnimMotionCache().AddMotion("ahead_motion", kPoolZone), nullptr);
    EXPECT_EQ(answers()[5], "- x2");
}
