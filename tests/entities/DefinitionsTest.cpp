// Entity definitions: loading from a compiled zone file, the key reader, instances,
// character definitions and spawning by name.
#include "EntityTestSupport.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/data/XmlbDocument.h"
#include "xmlbc/XmlbCompiler.h"

class Definitions : public EntityFixture
{
  protected:
    void SetUp() override
    {
        EntityFixture::SetUp();
        std::ifstream file(ENTITY_FIXTURE, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(bytes.empty()) << ENTITY_FIXTURE;
        ASSERT_TRUE(
            m_document.LoadFromMemory("zone_ents.xmlb", bytes.data(), static_cast<int32_t>(bytes.size())))
            << m_document.GetLoadError();
        m_defs = GetEntityDefinitions();
        ASSERT_NE(m_defs, nullptr);
    }
    void Load(const char* skinFilter = nullptr)
    {
        m_defs->LoadDocument(m_document, m_document.GetRootNode(), 12, false, 0, skinFilter);
    }
    const char* Value(const char* def, const char* key)
    {
        CEntityDef* found = m_defs->FindDef(def);
        return found ? found->GetString(key, "(absent)") : "(no definition)";
    }

    XmlbDocument m_document;
    IEntityDefinitions* m_defs = nullptr;
};

TEST_F(Definitions, NestedDefinitionsTakeTheirMissingKeysFromTheEnclosingOne)
{
    Load();
    EXPECT_STREQ(Value("barrel_small", "health"), "5");
    EXPECT_STREQ(Value("barrel_small", "classname"), "test_probe");
    EXPECT_STREQ(Value("barrel_small", "team"), "enemy");
    EXPECT_STREQ(Value("barrel_base", "health"), "10");
    EXPECT_EQ(m_defs->FindDef("barrel_small")->GetPoolId(), 12u);
}

TEST_F(Definitions, TheFirstDefinitionOfANameWins)
{
    Load();
    EXPECT_STREQ(Value("dup", "color"), "red");
    EXPECT_STREQ(Value("dup", "classname"), "test_probe");
    EXPECT_STREQ(Value("skinned", "look"), "snow");
    EXPECT_EQ(static_cast<CEntityDefinitions*>(m_defs)->GetDefCount(), 8);
}

TEST_F(Definitions, DeeperNestingTakesDefaultsFromTheInnermostEnclosingFirst)
{
    Load();
    EXPECT_STREQ(Value("inner", "leaf"), "yes");
    EXPECT_STREQ(Value("inner", "tier"), "mid");
    EXPECT_STREQ(Value("inner", "depth"), "1");
    EXPECT_STREQ(Value("inner", "classname"), "test_probe");
    EXPECT_STREQ(Value("mid", "tier"), "mid");
    EXPECT_STREQ(Value("mid", "leaf"), "(absent)");
    EXPECT_STREQ(Value("outer", "tier"), "outer");
}

TEST_F(Definitions, EveryStoredKeyIsReadAndAbsentOnesAreNot)
{
    // Values stored for a name before its definition exists are read through it.
    m_defs->SetValue("outer", "early", "kept");
    Load();
    EXPECT_STREQ(Value("outer", "early"), "kept");
    // Many keys on one definition; present-but-empty and absent stay apart.
    m_defs->AddCharacterDef("wide", "ent", "", 12, "none", false, nullptr);
    CEntityDef* wide = m_defs->FindDef("wide");
    ASSERT_NE(wide, nullptr);
    for (int k = 0; k < 300; ++k)
        ASSERT_TRUE(wide->SetValue(("wk" + std::to_string(k)).c_str(), std::to_string(k).c_str()));
    for (int k = 0; k < 300; ++k)
        EXPECT_STREQ(Value("wide", ("wk" + std::to_string(k)).c_str()), std::to_string(k).c_str());
    EXPECT_STREQ(Value("wide", "wk300"), "(absent)");
    EXPECT_STREQ(Value("barrel_small", "wk1"), "(absent)");
    CEntityDef* mixed = m_defs->FindDef("mixed");
    ASSERT_NE(mixed, nullptr);
    EXPECT_STREQ(mixed->GetRawValue("empty"), "");
    EXPECT_EQ(mixed->GetRawValue("missing"), nullptr);
}

// Definition names are lower-cased byte by byte: only 'A' to 'Z' change, whatever byte sits
// beside them, and a name is cut to 255 characters.
TEST_F(Definitions, NamesAreLowerCasedByteForByteAndCut)
{
    std::string name, lowered;
    for (int b = 1; b < 256; ++b)
    {
        const char c = static_cast<char>(b);
        name += c;
        lowered += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    // All 255 bytes, rotated so that each one sits at every offset in a word.
    for (size_t start = 0; start < 8; ++start)
    {
        const std::string text = name.substr(start) + name.substr(0, start);
        m_defs->AddCharacterDef(text.c_str(), "ent", "", 12, "none", false, nullptr);
        CEntityDef* def = m_defs->FindDef(text.c_str());
        ASSERT_NE(def, nullptr) << start;
        EXPECT_EQ(std::string(def->GetName()), lowered.substr(start) + lowered.substr(0, start)) << start;
    }
    const std::string longName = std::string(250, 'Q') + "ABCDEFGH";
    m_defs->AddCharacterDef(longName.c_str(), "ent", "", 12, "none", false, nullptr);
    CEntityDef* cut = m_defs->FindDef(longName.c_str());
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(std::string(cut->GetName()), std::string(250, 'q') + "abcde");
}

// A constant key asked for before any definition stores it, and again once the names' pool
// has started a new generation with the definitions loaded anew, reads what is stored now.
TEST_F(Definitions, ConstantKeysReadWhatIsStoredNow)
{
    // A value without a definition fills the key filters of later definitions, so that
    // every read below looks its key up.
    ASSERT_TRUE(m_defs->SetValue("no_definition", "k", "v"));
    Load();
    CEntityDef* def = m_defs->FindDef("mixed");
    ASSERT_NE(def, nullptr);
    EXPECT_STREQ(def->GetString("latecomer", "-"), "-");
    ASSERT_TRUE(def->SetValue("latecomer", "here"));
    EXPECT_STREQ(def->GetString("latecomer", "-"), "here");
    EXPECT_STREQ(def->GetString("KeyCase", "-"), "yes");

    m_defs->Clear();
    ClearStringPool(GetStringPool3());
    ASSERT_TRUE(m_defs->SetValue("mixed", "decoy", "first")); // takes another slot first
    Load();
    def = m_defs->FindDef("mixed");
    ASSERT_NE(def, nullptr);
    EXPECT_STREQ(def->GetString("KeyCase", "-"), "yes");
    EXPECT_STREQ(def->GetString("latecomer", "-"), "-");
    EXPECT_STREQ(def->GetString("decoy", "-"), "first");
}

// Definitions to the map's capacity are each found by name, in any case, with their own
// values; one more is refused, and after a clear none is found until made again.
TEST_F(Definitions, EveryDefinitionToCapacityIsFoundByNameAndNoneAfterAClear)
{
    constexpr int kMax = CEntityDefinitions::kMaxDefs;
    auto name = [](int i) { return "Def_" + std::to_string(i * 7919); };
    for (int round = 0; round < 2; ++round)
    {
        for (int i = 0; i < kMax; ++i)
            m_defs->AddCharacterDef(name(i).c_str(), "ent", std::to_string(i).c_str(), uint32_t(i), "none", false,
                                    nullptr);
        m_defs->AddCharacterDef("one_too_many", "ent", "", 0, "none", false, nullptr);
        EXPECT_EQ(m_defs->FindDef("one_too_many"), nullptr);
        for (int i = 0; i < kMax; ++i)
        {
            CEntityDef* def = m_defs->FindDef(name(i).c_str());
            ASSERT_NE(def, nullptr) << i;
            EXPECT_EQ(def->GetPoolId(), uint32_t(i));
            EXPECT_STREQ(def->GetString("character", "-"), std::to_string(i).c_str());
            std::string lower = name(i);
            lower[0] = 'd';
            EXPECT_EQ(m_defs->FindDef(MakeHandleStr3(lower.c_str())), def) << i;
        }
        m_defs->Clear();
        for (int i = 0; i < kMax; ++i)
            ASSERT_EQ(m_defs->FindDef(name(i).c_str()), nullptr) << i;
    }
}

TEST_F(Definitions, SkinFilterSkipsElementsOfOtherSkins)
{
    Load("summer");
    EXPECT_STREQ(Value("skinned", "look"), "sun");
    EXPECT_STREQ(Value("dup", "color"), "red"); // no skin_filter: read
}

TEST_F(Definitions, KeyReaderNamesAndTypedGetters)
{
    Load();
    CEntityDef* def = m_defs->FindDef("MIXED");
    ASSERT_NE(def, nullptr);
    EXPECT_STREQ(def->GetName(), "mixed");
    EXPECT_STREQ(def->GetString("KeyCase", "-"), "yes");
    EXPECT_STREQ(def->GetString("keycase", "-"), "-"); // keys are case-sensitive
    EXPECT_STREQ(def->GetString("empty", "-"), "-");
    EXPECT_STREQ(m_defs->GetValue(def->GetNameHandle(), handle_str<3>("empty")), "");
    EXPECT_EQ(m_defs->GetValue(def->GetNameHandle(), handle_str<3>("absentkey")), nullptr);

    float x = 7, y = 7, z = 7;
    EXPECT_TRUE(def->GetVec3("pair", x, y, z));
    EXPECT_EQ(x, 1.5f);
    EXPECT_EQ(y, 2.5f);
    EXPECT_EQ(z, 7.0f);
    EXPECT_FALSE(def->GetVec3("empty", x, y, z));

    int32_t i = 0;
    EXPECT_TRUE(def->GetInt("int", i));
    EXPECT_EQ(i, -12);
    int16_t s = 0;
    EXPECT_TRUE(def->GetShort("short", s));
    EXPECT_EQ(s, 32767);
    int32_t untouched = 42;
    EXPECT_FALSE(def->GetInt("empty", untouched));
    EXPECT_EQ(untouched, 42);
}

// A key measured when compiling carries the length, filter bit and pool hash that the same
// text measured at the call gets, and reads the same value.
TEST_F(Definitions, KeysMeasuredWhenCompilingReadAsKeysMeasuredAtTheCall)
{
    Load();
    CEntityDef* def = m_defs->FindDef("mixed");
    ASSERT_NE(def, nullptr);
    static constexpr SDefKey kKeys[] = {
        "",
        "i",
        "int",
        "KeyCase",
        "keycase",
        "empty",
        "pair",
        "missing",
        "sixteen_letters_",
        "seventeen_letters",
        "\xC3\xA9t\xC3\xA9",
        "ab\0cd",
        "a_key_name_well_past_one_hundred_and_twenty_eight_bytes_so_that_the_hash_takes_its_wide_lanes_and_"
        "then_its_narrow_ones_for_the_rest"};
    for (const SDefKey& constant : kKeys)
    {
        const std::string text = constant.c_str();
        char buffer[256] = {};
        text.copy(buffer, sizeof(buffer) - 1);
        for (const SDefKey& measured : {SDefKey(text.c_str()), SDefKey(buffer)})
        {
            SCOPED_TRACE(text);
            EXPECT_EQ(measured.length(), text.size());
            EXPECT_EQ(constant.length(), text.size());
            EXPECT_EQ(measured.FilterBit(), constant.FilterBit());
            EXPECT_EQ(measured.PoolHash(), constant.PoolHash());
            EXPECT_EQ(constant.PoolHash(),
                      HashString(text.c_str(), int32_t(text.size() + 1), StringPool3::kSlots));
            EXPECT_EQ(def->GetRawValue(measured), def->GetRawValue(constant));
        }
    }
    EXPECT_STREQ(def->GetRawValue(SDefKey("KeyCase")), "yes");
    EXPECT_STREQ(def->GetRawValue(SDefKey("empty")), "");
    // Null, and a key longer than the key pool holds, read as absent.
    EXPECT_EQ(def->GetRawValue(SDefKey(static_cast<const char*>(nullptr))), nullptr);
    const std::string overlong(StringPool3::kTextBytes + 10, 'k');
    EXPECT_EQ(def->GetRawValue(overlong.c_str()), nullptr);
}

TEST_F(Definitions, EntitiesAreSpawnedByDefinitionName)
{
    Load();
    CEntity* barrel = SpawnEntity("Barrel_Small", "", {1, 2, 3}, {0, 0, 0}, 4);
    ASSERT_NE(barrel, nullptr);
    EXPECT_EQ(barrel->GetFactory(), &CProbeEntity::Factory());
    EXPECT_STREQ(barrel->GetName().c_str(), "test_probe"); // named after its classname
    EXPECT_EQ(barrel->GetTeam(), kFlagTeamEnemy);
    EXPECT_TRUE(barrel->TestFlag(kFlagStackPhysics)); // "barrel" in its definition name
    EXPECT_EQ(barrel->GetStateSlot(), 4);
    EXPECT_EQ(GetWorld()->FindEntityByName("TEST_PROBE"), barrel);

    CEntity* named = SpawnEntity("dup", "Door7", {0, 0, 0}, {0, 0, 0}, 0);
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(GetWorld()->FindEntityByName("door7"), named);
    EXPECT_EQ(SpawnEntity("nosuchdef", "x", {0, 0, 0}, {0, 0, 0}, 0), nullptr);
}

TEST_F(Definitions, AChangedClassNameSpawnsItsOwnClass)
{
    Load();
    // A zone's instance types come lower-cased and interned.
    const handle_str<3> type = MakeHandleStr3("barrel_small");
    CEntity* probe = SpawnEntity(type, "p1", {0, 0, 0}, {0, 0, 0}, 0);
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->GetFactory(), &CProbeEntity::Factory());
    ASSERT_TRUE(m_defs->SetValue("barrel_small", "classname", "ent"));
    CEntity* plain = SpawnEntity(type, "p2", {0, 0, 0}, {0, 0, 0}, 0);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetFactory(), FindEntityFactory("ent"));
    ASSERT_TRUE(m_defs->SetValue("barrel_small", "classname", "test_probe"));
    CEntity* again = SpawnEntity("Barrel_Small", "p3", {0, 0, 0}, {0, 0, 0}, 0);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetFactory(), &CProbeEntity::Factory());
}

TEST_F(Definitions, InstancesAreReadWithTheirPlacement)
{
    auto instances = std::make_unique<SEntityInstances>();
    m_defs->ReadInstances(m_document, m_document.GetRootNode(), *instances);
    ASSERT_EQ(instances->m_iCount, 2);
    EXPECT_STREQ(instances->m_aItems[0].m_type.c_str(), "barrel_small");
    EXPECT_STREQ(instances->m_aItems[0].m_name.c_str(), "b1");
    EXPECT_STREQ(instances->m_aItems[0].m_parent.c_str(), "crate_stack");
    EXPECT_EQ(instances->m_aItems[0].m_vPosition.z, 3.0f);
    EXPECT_EQ(instances->m_aItems[0].m_vAngles.z, 1.0f);
    // Without a name it takes the type as written; without "pos" the first extents corner.
    EXPECT_STREQ(instances->m_aItems[1].m_name.c_str(), "Barrel_Small");
    EXPECT_EQ(instances->m_aItems[1].m_vPosition.x, 4.0f);
    EXPECT_EQ(instances->m_aItems[1].m_vExtentsMax.z, 9.0f);
    EXPECT_TRUE(instances->m_aItems[1].m_parent.empty());
}

// An instance's keys are read as a lookup of each would find them: in any case, not from
// names that only begin like a key, and from attributes out of their sorted order.
TEST_F(Definitions, InstanceKeysAreFoundAsTheirLookupsFindThem)
{
    const std::string xml = R"(<zone><entinst type="T">
      <inst NAME="n1" Pos="1 2 3" ORIENT="0 0 1" Parent="up" Extents="1 1 1 2 2 2"/>
      <inst p="9 9 9" pa="x" posx="9" parents="x" extent="9" names="x" orientation="9" e="9" pos="4 5 6"/>
      <inst zeta="1" alpha="2" name="n4" parent="p4" orient="0 1 0"/>
      <inst/>
    </entinst></zone>)";
    std::vector<char> bytes;
    std::string error;
    ASSERT_TRUE(xmlbc::CompileXml(xml.data(), xml.size(), bytes, error)) << error;
    XmlbDocument document;
    ASSERT_TRUE(document.LoadFromMemory("keys.xmlb", bytes.data(), static_cast<int32_t>(bytes.size())));
    const XmlbNode* group = document.GetRootNode()->GetFirstChild();
    ASSERT_NE(group, nullptr);
    // The third's attributes (alpha name orient parent zeta) put out of order, as a file
    // not written by the compiler may have them: the searches find neither name nor parent.
    const XmlbNode* third = group->GetFirstChild()->GetNextSibling()->GetNextSibling();
    ASSERT_EQ(third->GetAttributeCount(), 5u);
    auto* pairs = const_cast<XmlbAttribute*>(third->GetAttributes());
    std::swap(pairs[1], pairs[3]);
    ASSERT_EQ(third->FindAttribute("name"), nullptr);
    auto instances = std::make_unique<SEntityInstances>();
    instances->m_iCount = 0;
    m_defs->ReadInstances(document, document.GetRootNode(), *instances);
    auto vec = [](const char* text, SVec3 v)
    {
        if (text) std::sscanf(text, "%f %f %f", &v.x, &v.y, &v.z);
        return v;
    };
    int32_t n = 0;
    for (const XmlbNode* item = group->GetFirstChild(); item; item = item->GetNextSibling(), ++n)
    {
        ASSERT_LT(n, instances->m_iCount);
        const SEntityInstance& placed = instances->m_aItems[n];
        const char* name = item->FindAttribute("name");
        const char* parent = item->FindAttribute("parent");
        EXPECT_STREQ(placed.m_name.c_str(), name ? name : "T") << n;
        EXPECT_STREQ(placed.m_parent.c_str(), parent ? parent : "") << n;
        const SVec3 low = vec(item->FindAttribute("extents"), {0, 0, 0});
        const SVec3 at = vec(item->FindAttribute("pos"), low);
        const SVec3 angles = vec(item->FindAttribute("orient"), {0, 0, 0});
        EXPECT_EQ(placed.m_vExtentsMin.z, low.z) << n;
        EXPECT_EQ(placed.m_vPosition.x, at.x) << n;
        EXPECT_EQ(placed.m_vPosition.z, at.z) << n;
        EXPECT_EQ(placed.m_vAngles.y, angles.y) << n;
        EXPECT_EQ(placed.m_vAngles.z, angles.z) << n;
    }
    EXPECT_EQ(n, instances->m_iCount);
    // The first two as written.
    EXPECT_STREQ(instances->m_aItems[0].m_parent.c_str(), "up");
    EXPECT_EQ(instances->m_aItems[0].m_vPosition.y, 2.0f);
    EXPECT_EQ(instances->m_aItems[1].m_vPosition.z, 6.0f);
    EXPECT_STREQ(instances->m_aItems[1].m_name.c_str(), "T");
    EXPECT_STREQ(instances->m_aItems[2].m_name.c_str(), "T");
    EXPECT_EQ(instances->m_aItems[2].m_vAngles.y, 1.0f);
}

// Element names are matched in any case, and a name that only begins like a tag is not it,
// however the names of one document follow each other.
TEST_F(Definitions, TagsMatchInAnyCaseWhereverTheyRecur)
{
    const std::string xml = R"(<zone>
      <ENTINST type="A"><inst name="a1"/><note/><note/><INST name="a2"/><insts name="x1"/><Inst name="a3"/></ENTINST>
      <entinsts type="B"><inst name="x2"/></entinsts><entinsts type="B"><inst name="x2"/></entinsts>
      <entinst type="C"><note/><inst name="c1"/><inst name="c2"/></entinst>
      <Entity name="E1"/><entityx name="x3"/><entityx name="x4"/><ENTITY name="E2"/><group/><entity name="E3"/>
    </zone>)";
    std::vector<char> bytes;
    std::string error;
    ASSERT_TRUE(xmlbc::CompileXml(xml.data(), xml.size(), bytes, error)) << error;
    XmlbDocument document;
    ASSERT_TRUE(document.LoadFromMemory("tags.xmlb", bytes.data(), static_cast<int32_t>(bytes.size())));
    auto instances = std::make_unique<SEntityInstances>();
    instances->m_iCount = 0;
    m_defs->ReadInstances(document, document.GetRootNode(), *instances);
    std::string read;
    for (int32_t i = 0; i < instances->m_iCount; ++i)
        read += std::string(instances->m_aItems[i].m_type.c_str()) + ":" + instances->m_aItems[i].m_name.c_str() + " ";
    EXPECT_EQ(read, "a:a1 a:a2 a:a3 c:c1 c:c2 ");
    m_defs->LoadDocument(document, document.GetRootNode(), 12, false, 0, nullptr);
    for (const char* name : {"e1", "e2", "e3"})
        EXPECT_NE(m_defs->FindDef(name), nullptr) << name;
    for (const char* name : {"x3", "x4"})
        EXPECT_EQ(m_defs->FindDef(name), nullptr) << name;
}

TEST_F(Definitions, CharacterDefinitionsCopyTheSourcesMonsterKeys)
{
    m_defs->AddCharacterDef("source", "ent", "", 12, "none", false, nullptr);
    m_defs->SetValue("source", "monster_weapon", "club");
    m_defs->SetValue("source", "monster_team", "altenemy");
    m_defs->SetValue("source", "monster_deathsound", "boom");
    m_defs->SetValue("source", "monster_smartoutreplacementscript", "swap()");
    m_defs->SetValue("source", "monster_xdeathsoundvolume", "0.5");
    m_defs->AddCharacterDef("Brute", "actor", "brute_char", 12, "enemy", false, m_defs->FindDef("source"));
    EXPECT_STREQ(Value("brute", "classname"), "actor");
    EXPECT_STREQ(Value("brute", "character"), "brute_char");
    EXPECT_STREQ(Value("brute", "weapon"), "club");
    EXPECT_STREQ(Value("brute", "team"), "altenemy");
    EXPECT_STREQ(Value("brute", "deathsound"), "boom");
    EXPECT_STREQ(Value("brute", "smartoutreplacementscript"), "swap()");
    EXPECT_STREQ(Value("brute", "xdeathsoundvolume"), "0.5");
    EXPECT_STREQ(Value("brute", "name"), "Brute");
}

TEST_F(Definitions, AFullValueMapRefusesNewValues)
{
    CEntityDefinitions* defs = static_cast<CEntityDefinitions*>(m_defs);
    // Setting a pair again replaces its text and adds no value.
    ASSERT_TRUE(defs->SetValue("vd0", "vk0", "first"));
    const int32_t once = defs->GetValueCount();
    ASSERT_TRUE(defs->SetValue("vd0", "vk0", "1"));
    EXPECT_EQ(defs->GetValueCount(), once);
    EXPECT_STREQ(defs->GetValue(handle_str<3>::Find("vd0"), handle_str<3>::Find("vk0")), "1");
    for (int d = 0; d < 70; ++d)
        for (int k = 0; k < 50; ++k)
            ASSERT_TRUE(
                defs->SetValue(("vd" + std::to_string(d)).c_str(), ("vk" + std::to_string(k)).c_str(), "1"));
    EXPECT_EQ(defs->GetValueCount(), CEntityDefinitions::kMaxValues);
    EXPECT_FALSE(defs->SetValue("vd0", "another", "1"));
    EXPECT_TRUE(defs->SetValue("vd0", "vk0", "2")); // replacing still works
    EXPECT_EQ(defs->GetValueCount(), CEntityDefinitions::kMaxValues);
}
