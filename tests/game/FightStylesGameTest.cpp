// Fight styles in the headless game: "loadmap" on the demo zone loads the zone's styles
// and the shared nodes, a hero's style set resolves through them, and a second load tears
// the first down (styles released and unloaded, name pool cleared, standard names again).
#include <set>
#include <string>

#include "characters/CharacterRecord.h"
#include "characters/CharacterStyles.h"
#include "characters/Characters.h"
#include "combat/events/CombatNodeEvent.h"
#include "combat/nodes/CombatNode.h"
#include "combat/nodes/CombatStyles.h"
#include "core/HandleStr.h"
#include "game/GameFixture.h"
#include "game/map/Map.h"

namespace
{
const char* const kDemoStyles[] = {"data/shared_nodes",
                                   "data/shared_nodes_combat",
                                   "data/fightstyles/ashblade",
                                   "data/fightstyles/grubling",
                                   "data/fightstyles/companion",
                                   "data/fightstyles/rifleman",
                                   "data/fightstyles/wisp",
                                   "data/powerstyles/ashblade_powers"};

// The demo hero's record as its stat file will give it.
SCharacterRecord* DemoHero()
{
    SCharacterRecord* record = FindOrAddCharacterRecord("ashblade");
    record->m_moveSet.assign("ashblade");
    record->m_powerStyle.assign("ashblade_powers");
    record->m_aPowers[0].m_name.assign("ember_wave");
    return record;
}

void ExpectDemoStylesResolve()
{
    CCombatStyles& styles = GetCombatStyles();
    for (const char* path : kDemoStyles)
        EXPECT_NE(styles.FindStyle(path), nullptr) << path;
    EXPECT_EQ(styles.GetStyleCount(), 8);

    SCharacterRecord* hero = DemoHero();
    SStyleSet set(hero);
    CFightStyle* shared = styles.FindStyle("data/shared_nodes");
    CFightStyle* own = styles.FindStyle("data/fightstyles/ashblade");
    EXPECT_EQ(GetStyleLayer(set, 0), shared);
    EXPECT_EQ(GetStyleLayer(set, 1), styles.FindStyle("data/shared_nodes_combat"));
    EXPECT_EQ(GetStyleLayer(set, 3), own);
    EXPECT_EQ(GetStyleLayer(set, 4), styles.FindStyle("data/powerstyles/ashblade_powers"));

    CCombatNode* idle = FindNodeForRecord(set, GetStandardNodeName(kNodeIdle), hero);
    ASSERT_NE(idle, nullptr);
    EXPECT_NE(shared->FindNode(GetStandardNodeName(kNodeIdle)), nullptr);
    EXPECT_EQ(idle->GetStyle(), own) << "the hero's own standing over the shared one";
    CCombatNode* attack = FindChainedNode(set, idle, 1, nullptr, hero);
    ASSERT_NE(attack, nullptr);
    EXPECT_EQ(attack->GetStyle(), own) << "the hero's own attack over the shared one";
    EXPECT_EQ(attack->GetAnimId(), 167);
    EXPECT_EQ(idle->GetAnimId(), 0);
    // Its first event is the style's "blade_slash", which inherits the shared "punch_hit":
    // the shared template's keyword (not the style's template of that name) and its own time.
    ASSERT_GE(attack->GetEventCount(), 2);
    CCombatNodeEvent* slash = attack->GetEvent(0);
    EXPECT_EQ(slash->GetKind(), EEventKind::CCEAtkMeleePunch);
    EXPECT_STREQ(slash->GetTypeKeyword().c_str(), "ce_atk_punch");
    EXPECT_EQ(slash->GetTimeMark(), 76);
    EXPECT_EQ(slash->GetTag(), 1);

    // The finisher fails its requirements and falls back to the first blow; the power
    // chain follows the hero's slot 0.
    CCombatNode* finisher = own->FindNode(handle_str<3>("ashblade_finisher"));
    ASSERT_NE(finisher, nullptr);
    EXPECT_TRUE(finisher->HasCriticalEvents());
    EXPECT_EQ(FindNodeForRecord(set, handle_str<3>("ashblade_finisher"), hero), attack);
    CCombatNode* power = FindChainedNode(set, attack, 5, nullptr, hero);
    ASSERT_NE(power, nullptr);
    EXPECT_STREQ(power->GetName()->c_str(), "ember_wave");
    EXPECT_TRUE(power->IsPower());
}
} // namespace

TEST_F(GameTest, ZoneLoadsAndReleasesFightStyles)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    ASSERT_TRUE(GetMap().IsZoneActive());
    ExpectDemoStylesResolve();
    for (CFightStyle* style = GetCombatStyles().FirstStyle(); style; style = GetCombatStyles().NextStyle())
        EXPECT_TRUE(style->IsPrecached()) << style->GetPathName()->c_str();
    const int32_t nodes = GetCombatNodesUsed();
    const int32_t events = GetCombatStyles().GetEventPool().GetUsedCount();
    const uint32_t nameGeneration = GetStringPool3()->m_uGeneration;
    const uint32_t firstSerial = GetCombatStyles().FindStyle("data/fightstyles/ashblade")->GetSerial();
    ASSERT_TRUE(RunUntil(1.0f));

    ASSERT_TRUE(Exec("loadmap demo_zone"));
    ASSERT_TRUE(GetMap().IsZoneActive());
    EXPECT_NE(GetStringPool3()->m_uGeneration, nameGeneration) << "the name pool was cleared";
    std::set<std::string> names;
    for (int32_t i = 0; i < kStandardNodeNameCount; ++i)
    {
        ASSERT_FALSE(GetStandardNodeName(i).empty()) << i;
        EXPECT_STREQ(GetStandardNodeName(i).c_str(), GetStandardNodeNameText(i));
        names.insert(GetStandardNodeName(i).c_str());
    }
    EXPECT_EQ(names.size(), 77u);
    EXPECT_NE(GetCombatStyles().FindStyle("data/fightstyles/ashblade")->GetSerial(), firstSerial)
        << "the styles were unloaded and loaded again";
    EXPECT_EQ(GetCombatNodesUsed(), nodes) << "nothing of the first zone's styles is left";
    EXPECT_EQ(GetCombatStyles().GetEventPool().GetUsedCount(), events);
    ExpectDemoStylesResolve();
    ASSERT_TRUE(RunUntil(2.0f));
}
