// The game interface: script keys and the resource path rule, loading refusals, runs now
// and at the next update, named constants and the small helpers.
#include <cstring>
#include <string>

#include "Engine/Sound/ResourcePath.h"
#include "game/players/Multiplayer.h"
#include "input/Input.h"
#include "render/ResourceCaches.h"
#include "script/ScriptFixture.h"

using GameInterfaceTest = ScriptTest;

TEST_F(GameInterfaceTest, ScriptKeysAndResourcePaths)
{
    struct SCase
    {
        const char* m_pName;
        const char* m_pKey;
    };
    const SCase keys[] = {
        {"foo", "scripts/foo.py"},
        {"scripts/foo", "scripts/foo.py"},
        {"foo.py", "scripts/foo.py"},
        {"sub/scripts/foo", "sub/scripts/foo.py"},
        {"a\\b", "scripts/a/b.py"},
        {"x(1)", "x(1)"},
        // The rule looks for the texts anywhere, case kept.
        {"Scripts/foo", "scripts/Scripts/foo.py"},
        {"foo.pyc", "scripts/foo.pyc"},
    };
    char key[272];
    for (const SCase& c : keys)
        EXPECT_STREQ(MakeScriptKey(c.m_pName, key), c.m_pKey) << c.m_pName;

    const SCase paths[] = {
        {"hero_a", "actors/hero_a.igb"},
        {"actors/hero_a.igb", "actors/hero_a.igb"},
        {"x/actors/hero_a", "x/actors/hero_a.igb"},
        {"ACTORS/hero_a.IGB", "actors/ACTORS/hero_a.IGB.igb"},
        {"sub\\hero", "actors/sub/hero.igb"},
    };
    for (const SCase& c : paths)
        EXPECT_STREQ(MakeResourcePath(c.m_pName, "actors/", ".igb"), c.m_pKey) << c.m_pName;
}

TEST_F(GameInterfaceTest, RunsNowOrAtTheNextUpdate)
{
    ASSERT_NE(Compile("later", "note(\"ran\")"), nullptr);
    EXPECT_TRUE(GetPythonGameInterface().RunScript("later", false));
    EXPECT_EQ(s_calls, "");
    GetPythonGameInterface().Update(0.001f);
    EXPECT_EQ(s_calls, "ran");

    // Owner and activator reach the script as its bindings and stay set after the run.
    const uint32_t owner = 11, activator = 22;
    GetPythonGameInterface().SetOwner(&owner);
    GetPythonGameInterface().SetActivator(&activator);
    s_calls.clear();
    EXPECT_TRUE(GetPythonGameInterface().RunScript("note(_OWNER_)\\n\\rnote(\"_activator_\")", true));
    EXPECT_EQ(s_calls, "1122");
    EXPECT_EQ(GetPythonGameInterface().GetOwnerId(), 11u);
    GetPythonGameInterface().SetOwner(nullptr);
    EXPECT_EQ(GetPythonGameInterface().GetOwnerId(), 0u);
}

TEST_F(GameInterfaceTest, LoadRefusals)
{
    // Inline text past 255 characters would run cut short: it is refused whole.
    const std::string longCall = "note(\"" + std::string(260, 'x') + "\")";
    GetPythonGameInterface().LoadScript(longCall.c_str());
    EXPECT_EQ(System().GetScriptCount(), 0);
    EXPECT_FALSE(GetPythonGameInterface().RunScript(longCall.c_str(), true));
    EXPECT_EQ(s_calls, "");

    // A name climbing out of the data tree loads nothing.
    GetPythonGameInterface().LoadScript("../secret");
    const CScript* climbed = System().FindScript("scripts/../secret.py");
    ASSERT_NE(climbed, nullptr);
    EXPECT_EQ(climbed->m_pFirst, nullptr);

    // With the node pool full a text compiles to nothing and is not filed, so a later
    // load, with room again, compiles it.
    std::string filler;
    for (int32_t i = 0; i < CScriptSystem::kNodes; ++i)
        filler += "P()\n";
    ASSERT_NE(Compile("filler", filler.c_str()), nullptr);
    ASSERT_EQ(System().GetNodesInUse(), CScriptSystem::kNodes);
    GetPythonGameInterface().LoadScript("note(1)");
    EXPECT_EQ(System().FindScript("note(1)"), nullptr);
    System().RemoveScript("scripts/filler.py");
    EXPECT_TRUE(GetPythonGameInterface().RunScript("note(1)", true));
    EXPECT_EQ(s_calls, "1");
}

TEST_F(GameInterfaceTest, ConstantsAndHelpers)
{
    EXPECT_EQ(LookupScriptConstant(kBehaviourTeamConstants, "behaved_team_enemy"), 30);
    EXPECT_EQ(LookupScriptConstant(kAttackKindConstants, "PowerUse"), 6);
    EXPECT_EQ(LookupScriptConstant(kPlayModeConstants, "loop_wake"), 3);
    EXPECT_EQ(LookupScriptConstant(kObjectiveCommandConstants, "EOBJCMD_DECREMENT"), 5);
    EXPECT_EQ(LookupScriptConstant(kObjectiveCommandConstants, "nothing"), 0);
    EXPECT_EQ(LookupScriptConstant(0, kObjectiveCommandConstants, "EOBJCMD_HIDE"), 0);

    char text[600];
    std::memset(text, 'a', 300);
    text[300] = 0;
    const std::string more(300, 'b');
    AppendText512(text, more.c_str());
    EXPECT_EQ(std::strlen(text), 300u);
    AppendText512(text, "bb");
    EXPECT_EQ(std::strlen(text), 302u);

    void* holder = nullptr;
    int32_t target = 0;
    EXPECT_EQ(AssignPointer(&holder, &target), &holder);
    EXPECT_EQ(holder, &target);

    const uint32_t stale = 0x7FFFFF;
    EXPECT_EQ(EntityFromHandleIfKind(&stale), nullptr);
    EXPECT_EQ(EntityIfKind(nullptr), nullptr);

    // The names and bits the interface keeps.
    GetPythonGameInterface().SetNames(std::string(80, 'n').c_str(), "link");
    EXPECT_EQ(std::strlen(GetPythonGameInterface().GetFirstName()), 63u);
    EXPECT_STREQ(GetPythonGameInterface().GetSecondName(), "link");
}

TEST_F(GameInterfaceTest, PlayerFunctionsReachThePlayerSlots)
{
    const struct
    {
        const char* m_pName;
        const char* m_pArgs;
    } rows[] = {
        {"multiplayerCommitPlayer", "iii"}, {"multiplayerCancelPlayer", "i"}, {"controllersContinue", ""}};
    for (const auto& row : rows)
    {
        const TFunctionLookup* found = System().FindNative(row.m_pName);
        ASSERT_NE(found, nullptr) << row.m_pName;
        EXPECT_STREQ(found->m_pArgTypes, row.m_pArgs) << row.m_pName;
    }
    // A joined player cancelled from a script line leaves its slot.
    GetInput().Initialize();
    GetInput().SetControllerCount(4);
    CMultiplayer& players = GetMultiplayer();
    players.AssignControllers(1);
    ASSERT_TRUE(players.IsControllerActive(1));
    EXPECT_TRUE(GetPythonGameInterface().RunScript("multiplayerCancelPlayer(1)", true));
    EXPECT_FALSE(players.IsControllerActive(1));
    players.ReleaseControllers(false);
    GetInput().Initialize();
}
