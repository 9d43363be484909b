// The registry's keys and limit, and style sets: layer order, requirements and
// fallbacks, power slots, the combat lock, and layers of unloaded styles.
#include "NodeTestSupport.h"

#include "characters/CharacterRecord.h"
#include "characters/CharacterStyles.h"
#include "characters/Characters.h"
#include "combat/CombatSystem.h"
#include "game/map/Map.h"

// Loads small styles into the shared registry behind GetCombatStyles() and checks which node
// pointer comes back when that registry, an SStyleSet and a character record work together. A
// style is loaded first and then put in a numbered layer; lookups go from the highest layer down,
// and the record decides whether requirements hold and which power names apply. The registry and
// the map are shared state, so the counts below rely on a registry that starts empty, and the
// combat lock is put back after use.
TEST_F(StyleTest, PathsAreKeyedLowerCase)
{
    datatest::WriteCompiled("data/fightstyles/mixedcase.xmlb",
                            "<FightingStyle><FightMove Name='a'/></FightingStyle>");
    CFightStyle* mixed = GetCombatStyles().LoadStyle(12, "data/fightstyles/MixedCase", 0);
    ASSERT_NE(mixed, nullptr);
    // With 0 as the last argument, a path that is already loaded gives back the existing style.
    // LayersOfDestroyedStylesEmpty passes 1 to have the file read again.
    EXPECT_EQ(GetCombatStyles().LoadStyle(12, "data/fightstyles/mixedcase", 0), mixed);
    // LoadStyle lowers the path but FindStyle compares it as given, so a caller of FindStyle has
    // to pass lower case.
    EXPECT_EQ(GetCombatStyles().FindStyle("data/fightstyles/MixedCase"), nullptr);
    EXPECT_EQ(GetCombatStyles().FindStyle("data/fightstyles/mixedcase"), mixed);
    // Without an animations attribute the set takes the last part of the lowered path:
    // data/fightstyles/mixedcase gives "mixedcase".
    EXPECT_STREQ(mixed->GetAnimationSet()->c_str(), "mixedcase");
    EXPECT_EQ(GetCombatStyles().GetStyleCount(), 1);

    // fs_default has no attribute either, yet its set name stays empty instead of becoming
    // "fs_default".
    CFightStyle* plain = Load("data/fightstyles/fs_default", "<FightingStyle/>");
    EXPECT_TRUE(plain->GetAnimationSet()->empty());
    // An explicit attribute wins over the file name: "heavyset", not "t_anims".
    CFightStyle* named = Load("data/fightstyles/t_anims", "<FightingStyle animations='heavyset'/>");
    EXPECT_STREQ(named->GetAnimationSet()->c_str(), "heavyset");
}

TEST_F(StyleTest, TheThirtyThirdStyleIsRefused)
{
    // The file for the refused style is written up front, so the null at the end comes from the
    // limit and not from a missing file.
    datatest::WriteCompiled("data/fightstyles/many.xmlb",
                            "<FightingStyle><FightMove Name='a'/></FightingStyle>");
    for (int i = 0; i < kCombatStyleLimit; ++i)
    {
        const std::string path = "data/fightstyles/many" + std::to_string(i);
        datatest::WriteCompiled(path + ".xmlb", "<FightingStyle/>");
        // This has to be an ASSERT: one failed load would leave a slot free, and the load after
        // the loop would then succeed.
        ASSERT_NE(GetCombatStyles().LoadStyle(12, path.c_str(), 0), nullptr) << i;
    }
    EXPECT_EQ(GetCombatStyles().LoadStyle(12, "data/fightstyles/many", 0), nullptr);
    EXPECT_EQ(GetCombatStyles().GetStyleCount(), kCombatStyleLimit);
    // The refusal pushes nothing out; the first style loaded is still found.
    EXPECT_NE(GetCombatStyles().FindStyle("data/fightstyles/many0"), nullptr);
    int32_t walked = 0;
    // NextStyle takes no argument, so the loop does not hold the position of the walk itself; a
    // second walk started in the body could disturb this one.
    for (CFightStyle* style = GetCombatStyles().FirstStyle(); style; style = GetCombatStyles().NextStyle())
        ++walked;
    EXPECT_EQ(walked, kCombatStyleLimit);
}

TEST_F(StyleTest, LayersRequirementsAndFallbacks)
{
    // The icon numbers are markers that tell which layer answered: strike is 3 here and 5 in
    // t_high.
    CFightStyle* low = Load("data/fightstyles/t_low", "<FightingStyle><FightMove Name='strike' icon='3'/>"
                                                      "<FightMove Name='safe' icon='30'/></FightingStyle>");
    // Each requirement asks for a character named someone, which hero_a is not. The nodes c1 to c8
    // all fail and c8 points back to c1, so following fallbacks without a bound would never
    // return.
    CFightStyle* high =
        Load("data/fightstyles/t_high",
             "<FightingStyle>"
             "<FightMove Name='strike' icon='5'/>"
             "<FightMove Name='guarded' icon='50'><require cat='character' item='someone'/></FightMove>"
             "<FightMove Name='self' Fallback='self'><require cat='character' item='someone'/></FightMove>"
             "<FightMove Name='c1' Fallback='c2'><require cat='character' item='someone'/></FightMove>"
             "<FightMove Name='c2' Fallback='c3'><require cat='character' item='someone'/></FightMove>"
             "<FightMove Name='c3' Fallback='c4'><require cat='character' item='someone'/></FightMove>"
             "<FightMove Name='c4' Fallback='c5'><require cat='character' item='someone'/></FightMove>"
             "<FightMove Name='c5' Fallback='c6'><require cat='character' item='someone'/></FightMove>"
             "<FightMove Name='c6' Fallback='c7'><require cat='character' item='someone'/></FightMove>"
             "<FightMove Name='c7' Fallback='c8'><require cat='character' item='someone'/></FightMove>"
             "<FightMove Name='c8' Fallback='c1'><require cat='character' item='someone'/></FightMove>"
             "</FightingStyle>");
    Load("data/fightstyles/t_mid",
         "<FightingStyle><FightMove Name='guarded' icon='30'/>"
         "<FightMove Name='self' icon='31'/><FightMove Name='c1' icon='32'/></FightingStyle>");
    SStyleSet set;
    SetStyleLayer(set, 5, high);
    // The name is given without its folder: "t_mid" reaches data/fightstyles/t_mid. Layers are
    // filled in the order 5, 3, 0 to show that the layer number, not the order of setting, decides
    // the search.
    SetStyleLayerByName(set, 3, "t_mid", 0);
    SetStyleLayer(set, 0, low);
    ASSERT_NE(GetStyleLayer(set, 3), nullptr);

    SCharacterRecord* record = FindOrAddCharacterRecord("hero_a");
    // The captures are references, so the same lambda sees the later change of the record's name
    // and of the stop layer. It gives -1 for no node, which no icon here uses.
    auto icon = [&](const char* name)
    {
        CCombatNode* node = FindNodeForRecord(set, handle_str<3>(name), record);
        return node ? int(node->GetIcon()) : -1;
    };
    EXPECT_EQ(icon("strike"), 5) << "layer 5 hides layer 0";
    EXPECT_EQ(icon("guarded"), 30) << "failing without a fallback gives way to layer 3";
    EXPECT_EQ(icon("self"), 31) << "a fallback to itself ends";
    EXPECT_EQ(icon("c1"), 32) << "an eight-node fallback cycle ends and goes on below";
    // Only layer 0 has this node, so the search steps over the empty layers 4, 2 and 1 on its way
    // down.
    EXPECT_EQ(icon("safe"), 30);
    EXPECT_EQ(icon(""), -1);

    // Requirements are checked against the record at each lookup, so the new name counts at once
    // and the set need not be built again.
    record->m_name.assign("someone");
    EXPECT_EQ(icon("guarded"), 50) << "requirements met";
    record->m_name.assign("hero_a");

    SetStopLayer(set, 5);
    EXPECT_EQ(icon("safe"), -1) << "stop layer 5 searches only layer 5";
    EXPECT_EQ(StyleSetLayerOf(set, low), 0);
    // A style that is in no layer gives 6, one past the last layer index. Null does not match the
    // empty layers 1, 2 and 4.
    EXPECT_EQ(StyleSetLayerOf(set, nullptr), 6);
}

TEST_F(StyleTest, PowerChainsFollowThePowerSlots)
{
    // Both ember_wave and power_smash exist as nodes, so the result shows whether the name came
    // from the record's slot or from the default.
    CFightStyle* style =
        Load("data/fightstyles/t_powers",
             "<FightingStyle>"
             "<FightMove Name='idle'><chain action='powers' result='powers'/>"
             "<chain action='attack' result='jab'/></FightMove>"
             "<FightMove Name='jab'/><FightMove Name='ember_wave'/><FightMove Name='power_smash'/>"
             "</FightingStyle>");
    SStyleSet set;
    SetStyleLayer(set, 3, style);
    SCharacterRecord* record = FindOrAddCharacterRecord("hero_p");
    CCombatNode* idle = Find(style, "idle");
    // Action 6 reads the slot at index 1, and the name found there is looked up as a node in the
    // set.
    record->m_aPowers[1].m_name.assign("ember_wave");
    EXPECT_EQ(FindChainedNode(set, idle, 6, nullptr, record), Find(style, "ember_wave"));
    record->m_aPowers[1].m_name.assign("");
    EXPECT_EQ(FindChainedNode(set, idle, 6, nullptr, record), nullptr) << "an empty slot chains to nothing";
    // No record is not the same as an empty slot: without a record the default name is used, which
    // for action 6 is power_smash.
    EXPECT_EQ(FindChainedNode(set, idle, 6, nullptr, nullptr), Find(style, "power_smash"));
    EXPECT_EQ(FindChainedNode(set, idle, 1, nullptr, record), Find(style, "jab"));
    // A null start node gives null, so a failed lookup can be passed straight on.
    EXPECT_EQ(FindChainedNode(set, nullptr, 1, nullptr, record), nullptr);
    // Indices 4 and 9 have no default name and answer with an empty string.
    EXPECT_TRUE(GetCombatStyles().GetDefaultPowerNodeName(4).empty());
    EXPECT_TRUE(GetCombatStyles().GetDefaultPowerNodeName(9).empty());
}

TEST_F(StyleTest, CharacterLayersAndTheCombatLock)
{
    Load("data/shared_nodes", "<NodeList><FightMove Name='idle'/></NodeList>");
    Load("data/shared_nodes_combat", "<NodeList><FightMove Name='attack1'/></NodeList>");
    Load("data/fightstyles/t_own", "<FightingStyle><FightMove Name='attack1'/></FightingStyle>");
    Load("data/powerstyles/t_pow", "<PowerStyle/>");
    SCharacterRecord* record = FindOrAddCharacterRecord("hero_l");
    record->m_moveSet.assign("t_own");
    record->m_powerStyle.assign("t_pow");

    // The map outlives this test, so its lock state is kept here and put back at the end.
    const bool locked = GetMap().IsZoneCombatLocked();
    GetMap().SetZoneCombatLocked(false);
    // The constructor fills the layers from the record under the lock state of that moment, so the
    // lock has to be set before this line.
    SStyleSet set(record);
    // No talent gives a style yet, so layer 2 stays empty.
    const bool open[] = {true, true, false, true, true, false};
    for (int32_t layer = 0; layer < kStyleLayers; ++layer)
        EXPECT_EQ(GetStyleLayer(set, layer) != nullptr, open[layer]) << layer;
    // Both t_own and shared_nodes_combat define attack1; the node in layer 3 wins over the shared
    // one below it.
    EXPECT_EQ(GetStyleLayer(set, 3)->FindNode(handle_str<3>("attack1")),
              FindNodeForRecord(set, handle_str<3>("attack1"), record));

    GetMap().SetZoneCombatLocked(true);
    // Setting the lock does not by itself refill the set. Initialising it again must also empty
    // layers 1 and 3, which were filled while the zone was open.
    InitStyleSetForCharacter(set, record);
    const bool expected[] = {true, false, false, false, true, false};
    for (int32_t layer = 0; layer < kStyleLayers; ++layer)
        EXPECT_EQ(GetStyleLayer(set, layer) != nullptr, expected[layer]) << layer;
    GetMap().SetZoneCombatLocked(locked);
}

// A layer whose style was unloaded, cleared or read again reads as empty, never as a
// pointer to a destroyed style.
TEST_F(StyleTest, LayersOfDestroyedStylesEmpty)
{
    // Both styles define a node of the same name, so the lookup at the end would find one if any
    // layer still answered.
    CFightStyle* a =
        Load("data/fightstyles/t_gone_a", "<FightingStyle><FightMove Name='n'/></FightingStyle>");
    CFightStyle* b =
        Load("data/fightstyles/t_gone_b", "<FightingStyle><FightMove Name='n'/></FightingStyle>");
    SStyleSet set;
    SetStyleLayer(set, 2, a);
    SetStyleLayer(set, 3, b);
    EXPECT_TRUE(GetCombatStyles().UnloadStyle("data/fightstyles/t_gone_a"));
    EXPECT_EQ(GetStyleLayer(set, 2), nullptr);
    EXPECT_EQ(GetStyleLayer(set, 3), b);
    // Reading again keeps the style's address, so comparing pointers cannot show that a layer is
    // out of date. The layer empties all the same and has to be set again.
    ASSERT_EQ(GetCombatStyles().LoadStyle(12, "data/fightstyles/t_gone_b", 1), b) << "read again in place";
    EXPECT_EQ(GetStyleLayer(set, 3), nullptr);
    EXPECT_NE(Find(b, "n"), nullptr);
    SetStyleLayer(set, 3, b);
    // Layer 3 was set just before this, so the null below comes from Clear. From here on b points
    // to a destroyed style and must not be used.
    GetCombatStyles().Clear();
    EXPECT_EQ(FindNodeByName(set, handle_str<3>("n"), nullptr, nullptr), nullptr);
}

// A {node, style} reference of the combat system resolves through the registry; without a
// style name it means the default style.
TEST_F(StyleTest, NodeReferencesResolveThroughTheRegistry)
{
    // Both styles have a grab_v node, so the returned pointer tells which style was searched.
    CFightStyle* named =
        Load("data/fightstyles/t_ref", "<FightingStyle><FightMove Name='grab_v'/></FightingStyle>");
    CFightStyle* fallback =
        Load(kDefaultFightStylePath, "<FightingStyle><FightMove Name='grab_v'/></FightingStyle>");
    SCombatNodeRef ref{handle_str<3>("grab_v"), handle_str<3>("data/fightstyles/t_ref")};
    EXPECT_EQ(CCombatSystem::FindNodeByRef(ref), Find(named, "grab_v"));
    ref.style = handle_str<3>();
    EXPECT_EQ(CCombatSystem::FindNodeByRef(ref), Find(fallback, "grab_v"));
    // A style name that is not loaded gives null; it does not fall back to the default style,
    // though that one has grab_v.
    ref.style = handle_str<3>("data/fightstyles/t_absent");
    EXPECT_EQ(CCombatSystem::FindNodeByRef(ref), nullptr);
}
