// The input name tables: action names in any case, the pad, key and mouse tables'
// contents and lookups, and the platform selection by "win".
#include "input/InputTables.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
class InputTables : public ::testing::Test
{
  protected:
    // GetActionId looks names up in the map this call fills, so it runs once before the first test
    // of the suite.
    static void SetUpTestSuite() { BuildActionNameMap(); }
};

TEST_F(InputTables, ActionNamesInAnyCaseGiveTheirIds)
{
    // Different names may share an id, as ATTACK and MENU_ACCEPT share 4. An unknown or empty name
    // gives 0, which is also MOVE_X's id, so a caller cannot tell the two apart from the result.
    const struct
    {
        const char* m_pszName;
        int32_t m_iAction;
    } kCases[] = {
        {"ATTACK", 4}, {"attack", 4},         {"AtTaCk", 4}, {"MENU_ACCEPT", 4},
        {"MOVE_Y", 1}, {"MAP_TOGGLE", 10},    {"P4", 15},    {"SCREENGRAB", 9},
        {"MOVE_X", 0}, {"NO_SUCH_ACTION", 0}, {"", 0},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(GetActionId(c.m_pszName), c.m_iAction) << c.m_pszName;
    // A null name is accepted and gives the same 0 as an unknown one.
    EXPECT_EQ(GetActionId(nullptr), 0);
    EXPECT_EQ(GetActionNameMap().size(), 49);
    // Rebuilding empties the map first.
    BuildActionNameMap();
    EXPECT_EQ(GetActionNameMap().size(), 49);
}

TEST_F(InputTables, ALongNameIsCutAndFindsNothing)
{
    // "ATTACK" past the 99th character is cut away before the lookup.
    EXPECT_EQ(GetActionId((std::string(99, 'x') + "ATTACK").c_str()), 0);
    // An input far longer than the 99 characters kept also ends as an ordinary failed lookup.
    EXPECT_EQ(GetActionId(std::string(5000, 'A').c_str()), 0);
}

TEST(InputTablePlatform, OnlyWinInAnyCaseSelectsTheTables)
{
    for (const char* name : {"win", "WIN", "Win"})
    {
        EXPECT_NE(SelectGamepadTables(name).m_pActionToName, nullptr) << name;
        EXPECT_NE(SelectGamepadTables(name).m_pNameToButton, nullptr) << name;
        EXPECT_NE(SelectKeyboardTables(name).m_pActionToKey, nullptr) << name;
        EXPECT_NE(SelectKeyboardTables(name).m_pKeyToEngine, nullptr) << name;
        EXPECT_NE(SelectMouseTables(name).m_pActionToInput, nullptr) << name;
        EXPECT_NE(SelectMouseTables(name).m_pInputToSignal, nullptr) << name;
    }
    // The whole name must match: neither the shorter "wi" nor the longer "winx" selects anything,
    // and null is a valid argument that yields null tables. The cast gives the list one element
    // type, without which it would not compile.
    for (const char* name : {"xbox", "wi", "winx", "", static_cast<const char*>(nullptr)})
    {
        EXPECT_EQ(SelectGamepadTables(name).m_pActionToName, nullptr);
        EXPECT_EQ(SelectKeyboardTables(name).m_pActionToKey, nullptr);
        EXPECT_EQ(SelectMouseTables(name).m_pInputToSignal, nullptr);
    }
}

// A button is found in two steps: action and slot give a button name, and the name gives the
// engine signal and ordinal. Action 4, for example, gives "A", then signal 5 and ordinal 0.
TEST(InputTablePad, ActionsFindTheirButtonsAndButtonsTheirSignals)
{
    const SGamepadTables pad = SelectGamepadTables("win");
    ASSERT_NE(pad.m_pActionToName, nullptr);
    EXPECT_EQ(pad.m_pActionToName->GetCount(), 25);
    EXPECT_EQ(pad.m_pNameToButton->GetMap().size(), 20);
    // Signal and ordinal are separate numberings: DPAD_UP is signal 0 but ordinal 12. Two actions
    // may share a button, as 19 and 20 share START.
    const struct
    {
        uint32_t m_uAction;
        const char* m_pszButton;
        uint32_t m_uSignal;
        uint8_t m_uOrdinal;
    } kCases[] = {
        {0, "LEFT STICK X", 12, 16},
        {4, "A", 5, 0},
        {5, "B", 7, 1},
        {6, "Y", 4, 3},
        {8, "X", 6, 2},
        {12, "LEFT BUTTON", 8, 7},
        {19, "START", 18, 11},
        {20, "START", 18, 11},
        {18, "BACK", 19, 10},
        {14, "DPAD_UP", 0, 12},
        {3, "RIGHT STICK Y", 16, 19},
    };
    for (const auto& c : kCases)
    {
        handle_str<0> name;
        ASSERT_TRUE(pad.m_pActionToName->GetButtonName(c.m_uAction, 0, name)) << c.m_uAction;
        EXPECT_STREQ(name.c_str(), c.m_pszButton);
        CControllerButtonNameToEngineButtonInfo::SEngineButton button{};
        ASSERT_TRUE(pad.m_pNameToButton->Find(name, button)) << c.m_pszButton;
        EXPECT_EQ(button.m_uSignal, c.m_uSignal) << c.m_pszButton;
        EXPECT_EQ(button.m_uOrdinal, c.m_uOrdinal) << c.m_pszButton;
        EXPECT_FLOAT_EQ(button.m_fThreshold, 0.15f);
        EXPECT_EQ(button.m_uFlags, 0);
    }
    handle_str<0> name;
    // The second argument is the slot: action 4 has a button in slot 0 and none in slot 1.
    EXPECT_FALSE(pad.m_pActionToName->GetButtonName(4, 1, name));
    // The ids just past the bound actions are refused, not given a default button.
    for (uint32_t unbound : {25u, 26u, 27u, 28u, 29u})
        EXPECT_FALSE(pad.m_pActionToName->GetButtonName(unbound, 0, name)) << unbound;
    CControllerButtonNameToEngineButtonInfo::SEngineButton button{};
    EXPECT_FALSE(pad.m_pNameToButton->Find(handle_str<0>("NO BUTTON"), button));
}

TEST(InputTableKeyboard, HoldsTheBindingsInOrderAndTheirKeyCodes)
{
    const SKeyboardTables keys = SelectKeyboardTables("win");
    ASSERT_NE(keys.m_pActionToKey, nullptr);
    EXPECT_EQ(keys.m_pActionToKey->GetCount(), 51);
    EXPECT_EQ(keys.m_pKeyToEngine->GetMap().size(), 86);
    // Entries are read by position, so their order is part of what is checked. The value carries
    // the direction of an axis: 'A' drives action 0 to -1.
    const CXButtonMaskToKeyID::SEntry& first = keys.m_pActionToKey->GetEntry(0);
    EXPECT_EQ(first.m_uAction, 0u);
    EXPECT_EQ(first.m_uKeyId, uint32_t('A'));
    EXPECT_FLOAT_EQ(first.m_fValue, -1.0f);
    const CXButtonMaskToKeyID::SEntry& smash = keys.m_pActionToKey->GetEntry(20);
    EXPECT_EQ(smash.m_uAction, 5u);
    // The bit is derived from the action as 1 << action, here 1 << 5 = 32.
    EXPECT_EQ(smash.m_uActionBit, 1u << 5);
    EXPECT_EQ(smash.m_uKeyId, uint32_t('2'));
    const CXButtonMaskToKeyID::SEntry& last = keys.m_pActionToKey->GetEntry(50);
    EXPECT_EQ(last.m_uAction, 23u);
    EXPECT_EQ(last.m_uKeyId, 299u);

    // Letters, digits and the space use their character as both key id and code, while ids from
    // 256 up are translated, such as 296 to 13. The row is the position in the table, which does
    // not follow the ids: 256 is in row 0 and 'A' in row 41.
    const struct
    {
        uint32_t m_uKeyId;
        uint32_t m_uCode;
        uint8_t m_uRow;
    } kCases[] = {{256, 144, 0},  {296, 13, 40},  {'A', 'A', 41}, {'Z', 'Z', 66}, {' ', ' ', 67},
                  {'0', '0', 68}, {297, 202, 78}, {303, 8, 84},   {305, 7, 85}};
    for (const auto& c : kCases)
    {
        CKeyIDToEngineKeyInfo::SEngineKey key{};
        ASSERT_TRUE(keys.m_pKeyToEngine->Find(c.m_uKeyId, key)) << c.m_uKeyId;
        EXPECT_EQ(key.m_uKeyCode, c.m_uCode) << c.m_uKeyId;
        EXPECT_EQ(key.m_uRow, c.m_uRow) << c.m_uKeyId;
        EXPECT_EQ(key.m_uSecond, 0u);
    }
    CKeyIDToEngineKeyInfo::SEngineKey key{};
    // Ids may have gaps: 303 and 305 are in the table, 304 is not.
    EXPECT_FALSE(keys.m_pKeyToEngine->Find(304, key));
}

TEST(InputTableMouse, MapsActionsToSignals)
{
    const SMouseTables mouse = SelectMouseTables("win");
    ASSERT_NE(mouse.m_pActionToInput, nullptr);
    EXPECT_EQ(mouse.m_pActionToInput->GetCount(), 5);
    uint32_t input = 0;
    // Action 3 has two inputs, in slots 0 and 1, so slot 2 fails.
    ASSERT_TRUE(mouse.m_pActionToInput->GetInputId(3, 1, input));
    EXPECT_EQ(input, 8u);
    EXPECT_FALSE(mouse.m_pActionToInput->GetInputId(3, 2, input));
    // Slot 0 is read last because the signal lookup below needs its id in input, not the 8 from
    // slot 1.
    ASSERT_TRUE(mouse.m_pActionToInput->GetInputId(3, 0, input));
    CEngineSignal signal{};
    ASSERT_TRUE(mouse.m_pInputToSignal->Find(input, signal));
    EXPECT_EQ(signal.m_uSignal, 6u);
    // The scale holds the direction: this input counts its signal negatively, while input 1 below
    // keeps the sign.
    EXPECT_EQ(signal.m_iScale, -1);
    EXPECT_EQ(signal.m_uOrdinal, 6);
    ASSERT_TRUE(mouse.m_pInputToSignal->Find(1, signal));
    EXPECT_EQ(signal.m_uSignal, 0u);
    EXPECT_EQ(signal.m_iScale, 1);
    // Input ids 11 and 0 have no signal, so zero cannot serve as a valid input id.
    EXPECT_FALSE(mouse.m_pInputToSignal->Find(11, signal));
    EXPECT_FALSE(mouse.m_pInputToSignal->Find(0, signal));
}
} // namespace
