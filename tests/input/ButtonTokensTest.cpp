// Button prompts for a keyboard player and action names through the input system.
#include "input/InputFixture.h"

#include <string>

namespace
{
TEST_F(InputTest, ActionNamesThroughTheInputSystem)
{
    CInput& input = GetInput();
    EXPECT_EQ(input.GetActionId("attack"), 4);
    EXPECT_EQ(input.GetActionId("MENU_ACCEPT"), 4);
    EXPECT_EQ(input.GetActionId("NOT_AN_ACTION"), 0);
    // A 120-character name is cut at 99 before the lookup.
    EXPECT_EQ(input.GetActionId((std::string(99, 'Q') + std::string(21, 'A')).c_str()), 0);
    EXPECT_EQ(input.GetActionId(nullptr), 0);
}

TEST_F(InputTest, DpadPromptExpandsOnlyForAKeyboardPrimaryPlayer)
{
    CInput& input = GetInput();
    GetMultiplayer().SetPrimaryController(0);
    const char* prompt = "Press $DPAD_UP to pick, $DPAD_UP again";
    const std::string expanded = "Press $DPAD_UP $DPAD_DN $DPAD_LF $DPAD_RT to pick, $DPAD_UP again";
    char text[128];

    strcpy(text, prompt);
    input.ReplaceButtonTokens(text, sizeof(text));
    EXPECT_STREQ(text, prompt); // a pad player

    ASSERT_TRUE(input.SetKeyboardPlayer(0));
    strcpy(text, prompt);
    input.ReplaceButtonTokens(text, sizeof(text));
    EXPECT_EQ(std::string(text), expanded); // only the first token
    EXPECT_TRUE(input.IsPrimaryOnKeyboard());

    // The result is cut to the buffer's size.
    char small[20];
    strcpy(small, "Go $DPAD_UP now");
    input.ReplaceButtonTokens(small, sizeof(small));
    EXPECT_STREQ(small, std::string("Go $DPAD_UP $DPAD_DN $DPAD_LF").substr(0, 19).c_str());
    strcpy(text, "no token here");
    input.ReplaceButtonTokens(text, sizeof(text));
    EXPECT_STREQ(text, "no token here");
    GetMultiplayer().SetPrimaryController(-1);
}
} // namespace
