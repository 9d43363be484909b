// Fight-style files: roots, templates (shared, style and node-local), triggers on
// inherited events, the skin filter, and the refusal of a second node of one name.
#include "NodeTestSupport.h"

#include <vector>

#include "characters/CharacterRecord.h"
#include "characters/CharacterStyles.h"
#include "characters/Characters.h"
#include "combat/events/CombatEventPool.h"
#include "core/data/XmlCache.h"
#include "game/session/GameObject.h"
#include "render/Model.h"
#include "render/ModelProcGeometry.h"
#include "render/ProcGeometry.h"
#include "render/ResourceCaches.h"
#include "render/TextureCache.h"
#include "support/TextureFiles.h"

namespace
{
const char* const kSharedTemplates = "<Events>"
                                     "<event name='hit' type='ce_atk_punch' time='0.25'/>"
                                     "<event name='spark' type='ce_effect' tag='5'/>"
                                     "</Events>";
} // namespace

class FightStyleTest : public StyleTest
{
  protected:
    void SetUp() override
    {
        StyleTest::SetUp();
        datatest::WriteCompiled("data/shared_event_templates.xmlb", kSharedTemplates);
        uint32_t size = 0;
        ASSERT_NE(GetXmlCache().Load("data/shared_event_templates.xmlb", 4, size), nullptr);
    }
    void TearDown() override
    {
        StyleTest::TearDown();
        GetXmlCache().ReleaseGroup(4);
    }
};

TEST_F(FightStyleTest, TemplatesAndTriggers)
{
    CFightStyle* style = Load("data/fightstyles/t_templates",
                              "<PowerStyle damageClass='heavy'>"
                              "<event name='hit' type='ce_atk_kick'/>"
                              "<event name='swing' type='ce_sound' time='0.5'/>"
                              "<event name='typed' type='ce_heal' inherit='swing'/>"
                              "<FightMove Name='base'>"
                              "<trigger name='hit'/><trigger name='swing' tag='2'/><trigger name='spark'/>"
                              "</FightMove>"
                              "<FightMove Name='copy' inherit='base'><trigger tag='2' time='1'/></FightMove>"
                              "<FightMove Name='fresh' inherit='base'>"
                              "<event name='swing' type='ce_effect' time='0'/>"
                              "<trigger reset='x' name='swing'/><trigger name='typed'/>"
                              "</FightMove>"
                              "</PowerStyle>");
    ASSERT_NE(style, nullptr) << "a PowerStyle root loads like a FightingStyle";
    int32_t damageClass = 0;
    EXPECT_TRUE(style->IsHeavy(damageClass));
    EXPECT_EQ(damageClass, 2);

    CCombatNode* base = Find(style, "base");
    ASSERT_NE(base, nullptr);
    ASSERT_EQ(base->GetEventCount(), 3);
    // The shared "hit" comes first: a style template of the same name is never reached.
    EXPECT_EQ(base->GetEvent(0)->GetKind(), EEventKind::CCEAtkMeleePunch);
    EXPECT_EQ(base->GetEvent(0)->GetTimeMark(), 63);
    EXPECT_EQ(base->GetEvent(1)->GetTimeMark(), 127);
    EXPECT_EQ(base->GetEvent(2)->GetTag(), 5);
    EXPECT_EQ(base->GetEvent(0)->GetOwner(), base);

    // A trigger by tag changes the inherited copy only.
    CCombatNode* copy = Find(style, "copy");
    ASSERT_EQ(copy->GetEventCount(), 3);
    EXPECT_NE(copy->GetEventHandle(1), base->GetEventHandle(1));
    EXPECT_EQ(copy->GetEvent(1)->GetTimeMark(), 254);
    EXPECT_EQ(base->GetEvent(1)->GetTimeMark(), 127);
    EXPECT_EQ(copy->GetEvent(1)->GetOwner(), copy);

    // "reset" empties the inherited list; the node-local template wins over the style's;
    // a template with "type" ignores "inherit".
    CCombatNode* fresh = Find(style, "fresh");
    ASSERT_EQ(fresh->GetEventCount(), 2);
    EXPECT_EQ(fresh->GetEvent(0)->GetKind(), EEventKind::CCEEffectFile);
    EXPECT_EQ(fresh->GetEvent(0)->GetTimeMark(), 0);
    EXPECT_EQ(fresh->GetEvent(1)->GetKind(), EEventKind::CCEHeal);
    EXPECT_EQ(fresh->GetEvent(1)->GetTimeMark(), 0) << "typed events inherit nothing";
}

// The style's templates and moves are its children of those names in any case, among
// others: every template is read before the first move, wherever it stands.
TEST_F(FightStyleTest, TemplatesAndMovesByNameInAnyCaseAmongOtherChildren)
{
    CFightStyle* style = Load("data/fightstyles/t_cases",
                              "<FightingStyle>"
                              "<fightmove Name='a'><trigger name='late'/></fightmove>"
                              "<Note/>"
                              "<EVENT name='late' type='ce_sound' time='0.5'/>"
                              "<FIGHTMOVE Name='b'><trigger name='late'/></FIGHTMOVE>"
                              "<FightMoves Name='x'/>"
                              "<FightMove Name='c'/>"
                              "<event name='other' type='ce_effect'/>"
                              "</FightingStyle>");
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->GetNodeCount(), 3);
    EXPECT_EQ(Find(style, "x"), nullptr);
    for (const char* name : {"a", "b"})
    {
        CCombatNode* node = Find(style, name);
        ASSERT_NE(node, nullptr) << name;
        ASSERT_EQ(node->GetEventCount(), 1) << name;
        EXPECT_EQ(node->GetEvent(0)->GetKind(), EEventKind::CCESound) << name;
        EXPECT_EQ(node->GetEvent(0)->GetTimeMark(), 127) << name;
    }
    ASSERT_NE(Find(style, "c"), nullptr);
}

// A second FightMove of one name (an inheriting block without "Name" among them) takes
// no slot: the first stays the one found and the style's release frees every node.
TEST_F(FightStyleTest, SecondNodeOfOneNameIsRefused)
{
    const int32_t nodesBefore = GetCombatNodesUsed();
    const int32_t eventsBefore = GetCombatStyles().GetEventPool().GetUsedCount();
    CFightStyle* style =
        Load("data/fightstyles/t_twice", "<FightingStyle>"
                                         "<FightMove Name='jab' icon='1'><trigger name='hit'/></FightMove>"
                                         "<FightMove Name='jab' icon='2'/>"
                                         "<FightMove inherit='jab' icon='3'/>"
                                         "</FightingStyle>");
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->GetNodeCount(), 1);
    EXPECT_EQ(Find(style, "jab")->GetIcon(), 1);
    EXPECT_EQ(GetCombatNodesUsed(), nodesBefore + 1);
    EXPECT_FALSE(style->RemoveNode(handle_str<3>("absent")));
    EXPECT_TRUE(GetCombatStyles().UnloadStyle("data/fightstyles/t_twice"));
    EXPECT_EQ(GetCombatNodesUsed(), nodesBefore);
    EXPECT_EQ(GetCombatStyles().GetEventPool().GetUsedCount(), eventsBefore);
}

// In a hero's pool a template or trigger for another skin defines nothing.
TEST_F(FightStyleTest, SkinFilterOfAHero)
{
    GetGameObject().ChangeActivatingHero(0, handle_str<0>("skinner"));
    SCharacterRecord* record = FindOrAddCharacterRecord("skinner");
    ASSERT_NE(record, nullptr);
    record->m_uCharacterNumber = 7;
    record->m_uSkinIndex = 1;
    record->m_auSkins[1] = 2;
    const char* xml = "<FightingStyle>"
                      "<event name='other' type='ce_sound' skin_filter='0703'/>"
                      "<FightMove Name='n'>"
                      "<trigger name='other'/><trigger name='mine' type='ce_effect' skin_filter='0702'/>"
                      "<trigger name='theirs' type='ce_effect' skin_filter='0701'/>"
                      "</FightMove></FightingStyle>";
    CFightStyle* hero = Load("data/fightstyles/t_skin", xml, 8);
    ASSERT_NE(hero, nullptr);
    ASSERT_NE(hero->GetCharacter(), nullptr);
    EXPECT_EQ(Find(hero, "n")->GetEventCount(), 1);
    CFightStyle* zone = Load("data/fightstyles/t_skin_zone", xml, 12);
    EXPECT_EQ(Find(zone, "n")->GetEventCount(), 3) << "outside a hero's pool nothing is filtered";
    GetGameObject().ChangeActivatingHero(0, handle_str<0>());
}

// A full node pool refuses the next node; the style keeps the nodes it has.
TEST_F(FightStyleTest, FullNodePoolRefusesTheNode)
{
    std::vector<int32_t> fillers;
    for (int32_t slot; GetCombatNodesUsed() < kCombatNodePoolSize - 1 && (slot = TakeCombatNode()) >= 0;)
        fillers.push_back(slot);
    CFightStyle* style = Load("data/fightstyles/t_full",
                              "<FightingStyle><FightMove Name='a'/><FightMove Name='b'/></FightingStyle>");
    ASSERT_NE(style, nullptr);
    EXPECT_NE(Find(style, "a"), nullptr);
    EXPECT_EQ(Find(style, "b"), nullptr);
    EXPECT_EQ(GetCombatNodesUsed(), kCombatNodePoolSize);
    for (int32_t slot : fillers)
        ReleaseCombatNode(slot);
    GetCombatStyles().UnloadAllStyles();
    EXPECT_EQ(GetCombatNodesUsed(), 0);
}

TEST_F(FightStyleTest, FilesThatDoNotLoad)
{
    datatest::WriteCompiled("data/fightstyles/t_root.xmlb", "<Moves><FightMove Name='a'/></Moves>");
    EXPECT_EQ(GetCombatStyles().LoadStyle(12, "data/fightstyles/t_root", 0), nullptr);
    EXPECT_EQ(GetCombatStyles().LoadStyle(12, "data/fightstyles/t_missing", 0), nullptr);
    EXPECT_EQ(GetCombatStyles().LoadStyle(12, "data/../t_escape", 0), nullptr);
    EXPECT_EQ(GetCombatStyles().GetStyleCount(), 0);
}

// Precache makes the icon model over the style's sheet and reads its grid of 64-pixel
// cells; release gives the model back. A style without a sheet keeps no model and makes
// no icon list.
TEST_F(FightStyleTest, IconSheetOfThePrecache)
{
    const std::vector<uint8_t> sheet = TextureFileBytes(256, 128);
    datatest::WriteFile("textures/ui/t_sheet.igb", sheet.data(), sheet.size());
    ITexture* texture = nullptr;
    ASSERT_NE(GetTextureCache().Load(texture, "textures/ui/t_sheet", 12, false, false), nullptr);
    CFightStyle* style = Load("data/fightstyles/t_icons", "<FightingStyle iconfile='textures/ui/t_sheet'/>");
    CFightStyle* bare = Load("data/fightstyles/t_bare", "<FightingStyle/>");
    ASSERT_NE(style, nullptr);
    const uint32_t models = GetModelMgr().GetCount();
    GetCombatStyles().PrecacheAll();
    EXPECT_TRUE(style->IsPrecached());
    EXPECT_TRUE(bare->IsPrecached());
    EXPECT_EQ(style->GetIconGrid(), 0x31);
    ASSERT_NE(*style->GetIconModel(), nullptr);
    EXPECT_NE(style->GetIcons(), nullptr);
    const auto* component =
        static_cast<CModelProceduralGeometry*>((*style->GetIconModel())->GetProceduralGeometry());
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(component->GetGenerator(0), style->GetIcons()) << "the icons draw the model";
    EXPECT_EQ(*bare->GetIconModel(), nullptr);
    EXPECT_EQ(bare->GetIcons(), nullptr);
    EXPECT_EQ(GetModelMgr().GetCount(), models + 1);
    GetCombatStyles().PrecacheAll();
    EXPECT_EQ(GetModelMgr().GetCount(), models + 1) << "a precached style is left alone";
    GetCombatStyles().ReleaseAll();
    EXPECT_FALSE(style->IsPrecached());
    EXPECT_EQ(*style->GetIconModel(), nullptr);
    EXPECT_EQ(GetModelMgr().GetCount(), models);
    GetTextureCache().ReleaseGroup(12);
}

// Collections reuse storage kept between them: one made after another was destroyed holds
// nothing of it, and more collections at once than the kept storage serves each stand alone.
TEST_F(FightStyleTest, TemplateCollectionsStartEmptyWhateverStorageTheyReuse)
{
    const auto fill = [](CEventTemplates* templates, const char* name) {
        CEventTemplate record;
        record.m_name.assign(name);
        record.m_keyword.assign("ce_sound");
        record.m_uEvent = CreateCombatEvent(templates->GetPool(), "ce_sound");
        ASSERT_NE(record.m_uEvent, 0u);
        ASSERT_TRUE(templates->Insert(record));
    };
    for (int32_t round = 0; round < 3; ++round)
    {
        CEventTemplates* open[4] = {};
        for (int32_t i = 0; i < 4; ++i)
        {
            open[i] = CEventTemplates::Create();
            ASSERT_NE(open[i], nullptr);
            EXPECT_EQ(open[i]->GetCount(), 0) << "round " << round << " collection " << i;
            EXPECT_EQ(open[i]->GetPool().GetUsedCount(), 0);
            EXPECT_EQ(open[i]->Find("swing", nullptr), nullptr);
            fill(open[i], i % 2 ? "swing" : "other");
        }
        const char* keyword = nullptr;
        ASSERT_NE(open[1]->Find("SWING", &keyword), nullptr);
        EXPECT_STREQ(keyword, "ce_sound");
        EXPECT_EQ(open[0]->Find("swing", nullptr), nullptr) << "each collection holds its own templates";
        // Destroyed out of the order made, so that later rounds reuse storage in a new order.
        for (int32_t i : {round % 4, (round + 2) % 4, (round + 1) % 4, (round + 3) % 4})
            CEventTemplates::Destroy(open[i]);
    }
}

// A collection finds and refuses names as an ordered map of the names cut to 31 characters
// and compared ignoring case finds and refuses them, up to its 100 templates.
TEST_F(FightStyleTest, TemplateNamesAnswerAsAnOrderedMapOfTheirCutNames)
{
    using Model = quib::map_vs<quib::string_vs<32>, int32_t, kEventTemplateLimit>;
    const std::string longA = std::string(31, 'a') + "first", longB = std::string(31, 'A') + "second";
    std::vector<std::string> names = {"swing", "SWING", "Swing2", "", "x", "X", longA, longB,
                                      std::string(31, 'b'), std::string(30, 'b'), "caf\xc3\xa9", "CAF\xc3\x89",
                                      "caf\xc3\xa9", "with space", "tab\tname", "@at", "`at", "[br", "{br"};
    for (int32_t i = 0; names.size() < 260; ++i)
        names.push_back((i % 3 ? "move_" : "MOVE_") + std::to_string(i / 2));
    CEventTemplates* templates = CEventTemplates::Create();
    ASSERT_NE(templates, nullptr);
    Model model;
    int32_t made = 0;
    for (const std::string& name : names)
    {
        CEventTemplate record;
        record.m_name.assign(name.c_str());
        const std::string keyword = "kw" + std::to_string(made);
        record.m_keyword.assign(keyword.c_str());
        record.m_uEvent = CreateCombatEvent(templates->GetPool(), "ce_sound");
        // As a style's parse does, an event whose template is refused is freed at once: the
        // pool holds the templates and the one being made, however many are made.
        ASSERT_NE(record.m_uEvent, 0u) << '"' << name << '"';
        const bool stored = model.insert(record.m_name, made) != quib::null_index;
        const bool inserted = templates->Insert(record);
        EXPECT_EQ(inserted, stored) << '"' << name << '"';
        if (!inserted)
        {
            EXPECT_TRUE(FreeCombatEvent(templates->GetPool(), record.m_uEvent));
        }
        EXPECT_EQ(templates->GetCount(), int32_t(model.size()));
        ++made;
    }
    EXPECT_EQ(templates->GetCount(), kEventTemplateLimit) << "the collection fills and then refuses";
    std::vector<std::string> queries = names;
    for (const char* unknown : {"swin", "swings", "moves_1", "MOVE_999", "y", " ", "caf", "b"})
        queries.push_back(unknown);
    queries.push_back(std::string(31, 'A') + "anything after the cut");
    queries.push_back(std::string(32, 'b'));
    for (const std::string& query : queries)
    {
        const uint32_t at = model.find(quib::string_vs<32>(query.c_str()));
        const char* keyword = nullptr;
        CCombatNodeEvent* event = templates->Find(query.c_str(), &keyword);
        ASSERT_EQ(event != nullptr, at != quib::null_index) << '"' << query << '"';
        if (event)
        {
            EXPECT_EQ(std::string(keyword), "kw" + std::to_string(model.value(at))) << '"' << query << '"';
        }
    }
    CEventTemplates::Destroy(templates);
}

// An event block's keys are read whatever their case and wherever they sort among the
// block's other attributes; "inherit" counts only in a block without "type".
TEST_F(FightStyleTest, EventBlockKeysAmongOtherAttributes)
{
    CFightStyle* style = Load("data/fightstyles/t_keys",
                              "<FightingStyle>"
                              "<event Alpha='1' NAME='swing' Type='ce_sound' Time='0.5' Zeta='2'/>"
                              "<FightMove Name='n'>"
                              "<trigger Alpha='1' NAME='swing' TAG='3' Zeta='2'/>"
                              "<trigger Name='own' Type='ce_effect' INHERIT='swing' Tag='4'/>"
                              "<trigger name='copy' Inherit='swing' tag='6'/>"
                              "<trigger Tag='3' Time='1'/>"
                              "</FightMove>"
                              "<FightMove Name='r' inherit='n'>"
                              "<trigger Reset='x' Name='fresh' Type='ce_sound'/></FightMove>"
                              "</FightingStyle>");
    ASSERT_NE(style, nullptr);
    const CCombatNode* node = Find(style, "n");
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(node->GetEventCount(), 3);
    const CCombatNodeEvent* swing = node->FindEventByTag(3);
    ASSERT_NE(swing, nullptr);
    EXPECT_STREQ(swing->GetTypeKeyword().c_str(), "ce_sound");
    EXPECT_EQ(swing->GetTimeMark(), 254) << "the trigger of tag 3 parses into the event it names";
    const CCombatNodeEvent* own = node->FindEventByTag(4);
    ASSERT_NE(own, nullptr);
    EXPECT_STREQ(own->GetTypeKeyword().c_str(), "ce_effect") << "a typed block inherits nothing";
    EXPECT_EQ(own->GetTimeMark(), 0);
    const CCombatNodeEvent* copy = node->FindEventByTag(6);
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->GetTypeKeyword().c_str(), "ce_sound");
    EXPECT_EQ(copy->GetTimeMark(), 127);
    const CCombatNode* reset = Find(style, "r");
    ASSERT_NE(reset, nullptr);
    EXPECT_EQ(reset->GetEventCount(), 1) << "a reset key drops the inherited events";
}

// Each style counts and precaches its own nodes, wherever the index keeps the others'.
TEST_F(FightStyleTest, NodesOfEachOfSeveralStyles)
{
    const char* costly = "<FightingStyle>"
                         "<FightMove Name='x'><trigger name='pay' type='ce_action' powerusage='5'/></FightMove>"
                         "<FightMove Name='y'><trigger name='pay' type='ce_action' powerusage='5'/></FightMove>"
                         "</FightingStyle>";
    CFightStyle* styles[] = {Load("data/fightstyles/t_many_a", costly),
                             Load("data/fightstyles/t_many_b", "<FightingStyle/>"),
                             Load("data/fightstyles/t_many_c", costly), Load("data/fightstyles/t_many_d", costly)};
    for (CFightStyle* style : styles)
        ASSERT_NE(style, nullptr);
    EXPECT_EQ(styles[0]->GetNodeCount(), 2);
    EXPECT_EQ(styles[1]->GetNodeCount(), 0);
    EXPECT_EQ(styles[2]->GetNodeCount(), 2);
    styles[2]->Precache(false);
    for (int32_t i : {0, 2, 3})
        for (const char* name : {"x", "y"})
            EXPECT_EQ((Find(styles[i], name)->GetFlagsD() & CCombatNode::kDCostsEnergy) != 0, i == 2)
                << "style " << i << " node " << name;
    EXPECT_TRUE(GetCombatStyles().UnloadStyle("data/fightstyles/t_many_a"));
    EXPECT_EQ(styles[2]->GetNodeCount(), 2);
    EXPECT_EQ(styles[3]->GetNodeCount(), 2);
}

// A style's key is its path lowered and cut to 63 bytes: paths that differ only in case
// or past the cut name the style already loaded.
TEST_F(FightStyleTest, StyleKeyIsTheLoweredCutPath)
{
    const std::string path = "data/fightstyles/t_case_" + std::string(40, 'k');
    ASSERT_GT(path.size(), 63u);
    CFightStyle* style = Load(path, "<FightingStyle><FightMove Name='a'/></FightingStyle>");
    ASSERT_NE(style, nullptr);
    std::string upper = path;
    for (char& c : upper)
        c = char(toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(GetCombatStyles().LoadStyle(12, upper.c_str(), 0), style);
    EXPECT_EQ(GetCombatStyles().LoadStyle(12, (path + "_longer").c_str(), 0), style);
    EXPECT_EQ(GetCombatStyles().FindStyle(path.substr(0, 63).c_str()), style);
    EXPECT_STREQ(style->GetPathName()->c_str(), path.substr(0, 63).c_str());
}
