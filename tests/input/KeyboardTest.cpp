// Key bindings: the default and custom tables, the rebind lock, the menu rows' moves
// and conflicts, glyph tokens, refused codes and the keyboard's axes.
#include "input/InputFixture.h"

#include "game/options/Options.h"

namespace
{
constexpr int32_t kAttack = 4, kSmash = 5, kGuard = 8, kMenuBack = 21, kMoveX = 0;
constexpr int32_t kAttackRow = 8, kSmashRow = 9, kPanicRow = 14;

class KeyboardTest : public InputTest
{
  protected:
    void SetUp() override
    {
        InputTest::SetUp();
        GetInput().GetKeyboardController().LoadMapping("win");
        ASSERT_TRUE(GetInput().SetKeyboardPlayer(0));
        Frame(); // clears the lock of the load
    }
    void TearDown() override
    {
        GetInput().GetKeyboardController().LoadMapping("win");
        InputTest::TearDown();
    }
};

TEST_F(KeyboardTest, DefaultTableOfThePlatform)
{
    CInput& input = GetInput();
    EXPECT_EQ(input.GetKeyBinding(0, kAttack, 0), '1');
    EXPECT_EQ(input.GetKeyBinding(0, kAttack, 1), 13); // key id 296
    EXPECT_EQ(input.GetKeyBinding(0, kAttack, 2), -1);
    EXPECT_EQ(input.GetKeyBinding(0, kMoveX, 1), 7); // the empty placeholder
    EXPECT_EQ(input.GetKeyBinding(0, kAttack, 4), -1);
    EXPECT_EQ(input.GetKeyBinding(0, 30, 0), 0);
    EXPECT_EQ(input.GetMenuKeyBinding(0, 1, 0), 'D'); // the second MOVE_X row edits slots 2 and 3
    EXPECT_EQ(input.GetMenuKeyBinding(0, 23, 0), 0);
    EXPECT_EQ(input.GetBindableAction(23), 30);
    EXPECT_EQ(input.GetBindableLabel(kAttackRow), 1300u);
}

TEST_F(KeyboardTest, ANewBindingWaitsForEveryBoundKeyToBeUp)
{
    CInput& input = GetInput();
    Keyboard()->setKey('1', true);
    Frame();
    ASSERT_TRUE(input.GetController(0)->IsActionDown(kAttack));
    input.SetKeyBindingSet(1);
    input.SetKeyBinding(0, kAttack, 2, 'F');
    Keyboard()->setKey('F', true);
    Frame();
    EXPECT_FALSE(input.GetController(0)->IsActionDown(kAttack)); // locked while keys are down
    Keyboard()->setKey('1', false);
    Keyboard()->setKey('F', false);
    Frame(); // none down: the lock lifts
    Keyboard()->setKey('F', true);
    Frame();
    EXPECT_TRUE(input.GetController(0)->IsActionDown(kAttack));
    Keyboard()->setKey('F', false);
}

// A key down through a reset reads held, never pressed again, on the pad it feeds and on
// the keyboard itself, until it is up.
TEST_F(KeyboardTest, AKeyHeldThroughAResetIsNotPressedAgain)
{
    CInput& input = GetInput();
    IController* pad = input.GetController(0);
    Keyboard()->setKey('1', true);
    Frame();
    ASSERT_TRUE(pad->WasActionPressed(kAttack));
    ASSERT_TRUE(input.GetKeyboardController().WasActionPressed(kAttack));
    input.ResetControllers();
    Frame();
    EXPECT_TRUE(pad->IsActionDown(kAttack));
    EXPECT_FALSE(pad->WasActionPressed(kAttack));
    EXPECT_FALSE(input.GetKeyboardController().WasActionPressed(kAttack));
    Keyboard()->setKey('1', false);
    Frame();
    Keyboard()->setKey('1', true);
    Frame();
    EXPECT_TRUE(pad->WasActionPressed(kAttack));
    Keyboard()->setKey('1', false);
}

TEST_F(KeyboardTest, BindingSetZeroReadsTheDefaultTable)
{
    CInput& input = GetInput();
    input.SetKeyBindingSet(0);
    input.SetKeyBinding(0, kAttack, 0, 'Z');
    EXPECT_EQ(input.GetKeyBinding(0, kAttack, 0), '1');
    input.SetKeyBindingSet(1);
    EXPECT_EQ(input.GetKeyBinding(0, kAttack, 0), 'Z');
    EXPECT_EQ(GetOptions().GetKeyboardLayout(), 1u);
    input.SetKeyBindingSet(7); // neither table: kept
    EXPECT_EQ(input.GetKeyBindingSet(), 1);
}

TEST_F(KeyboardTest, OppositeKeysLeaveTheLaterSlotsValue)
{
    Keyboard()->setKey('A', true);
    Keyboard()->setKey('D', true);
    Frame();
    EXPECT_EQ(GetInput().GetController(0)->GetAxis(kMoveX), 1.0f);
    EXPECT_TRUE(GetInput().GetKeyboardActionMask() & (1u << kMoveX));
    Keyboard()->setKey('D', false);
    Frame();
    EXPECT_EQ(GetInput().GetController(0)->GetAxis(kMoveX), -1.0f);
    Keyboard()->setKey('A', false);
}

TEST_F(KeyboardTest, MenuRowsMoveKeysBetweenActions)
{
    CInput& input = GetInput();
    input.SetKeyBindingSet(1);
    // 'E' goes to ATTACK's first slot: GUARD's slot that held 'E' takes ATTACK's '1'.
    input.SetMenuKeyBinding(0, kAttackRow, 0, 'E');
    EXPECT_EQ(input.GetKeyBinding(0, kAttack, 0), 'E');
    EXPECT_EQ(input.GetKeyBinding(0, kGuard, 1), '1');
    EXPECT_EQ(GetOptions().GetKeyBinding(0, kGuard, 1), '1');
    // SMASH also binds MENU_BACK.
    input.SetMenuKeyBinding(0, kSmashRow, 1, 'Q');
    EXPECT_EQ(input.GetKeyBinding(0, kSmash, 1), 'Q');
    EXPECT_EQ(input.GetKeyBinding(0, kMenuBack, 1), 'Q');
    // Reserved codes change nothing.
    input.SetMenuKeyBinding(0, kAttackRow, 0, 3);
    EXPECT_EQ(input.GetKeyBinding(0, kAttack, 0), 'E');
}

TEST_F(KeyboardTest, FillingAnEmptySlotWithAnotherActionsOnlyKeyReportsItsRow)
{
    CInput& input = GetInput();
    input.SetKeyBindingSet(1);
    // PANIC's slot 1 holds the placeholder. MINI_MAP_TOGGLE's 'M' sits beside an unset
    // slot, not beside the placeholder, so taking it reports nothing.
    ASSERT_EQ(input.GetKeyBinding(0, 13, 1), 7);
    EXPECT_EQ(input.FindBindingConflict(0, kPanicRow, 1, 'M'), -1);
    // BLOCK holds only one key beside the placeholder: taking it leaves BLOCK keyless.
    const int32_t blockKey = input.GetKeyBinding(0, 12, 0);
    ASSERT_EQ(input.GetKeyBinding(0, 12, 1), 7);
    EXPECT_EQ(input.FindBindingConflict(0, kPanicRow, 1, blockKey), 12);  // the BLOCK row
    EXPECT_EQ(input.FindBindingConflict(0, kAttackRow, 0, blockKey), -1); // slot not empty
    EXPECT_EQ(input.FindBindingConflict(0, 23, 0, blockKey), -1);
    EXPECT_EQ(input.FindBindingConflict(0, kPanicRow, 1, 5), -1);
}

TEST_F(KeyboardTest, GlyphTokensAndRefusedCodes)
{
    CInput& input = GetInput();
    EXPECT_STREQ(input.GetKeyGlyphToken(7), "-");
    // The fonts have no key glyphs: a key is shown by its label.
    EXPECT_STREQ(input.GetKeyGlyphToken('1'), "[1]");
    EXPECT_STREQ(input.GetKeyGlyphToken(13), "[Enter]");
    EXPECT_STREQ(input.GetKeyGlyphToken(250), "$[0]");
    EXPECT_EQ(input.GetKeyboardController().GetActionIcon(kAttack), 273u);
    EXPECT_EQ(input.GetKeyboardController().GetActionIcon(13), 317u); // PANIC: 'C'
    // A code from a saved record that no keyboard has is refused, as are 1 to 7.
    input.SetKeyBindingSet(1);
    for (int32_t code : {1000, 256, 1, 7})
    {
        input.SetKeyBinding(0, kAttack, 3, code);
        EXPECT_EQ(input.GetKeyBinding(0, kAttack, 3), -1) << code;
    }
    EXPECT_EQ(Keyboard()->getSignal(1000), 0.0f);
    EXPECT_TRUE(input.IsMouseKey(207));
    EXPECT_FALSE(input.IsMouseKey(209));
}

TEST_F(KeyboardTest, NoPlayerWritesNothing)
{
    CInput& input = GetInput();
    input.GetKeyboardController().SetPlayer(9);
    Keyboard()->setKey('1', true);
    input.GetKeyboardController().Update(Keyboard(), input);
    EXPECT_EQ(input.GetKeyboardActionMask(), 0u);
    EXPECT_FALSE(input.GetController(0)->IsActionDown(kAttack));
    Keyboard()->setKey('1', false);
    input.GetKeyboardController().SetPlayer(0);
}
} // namespace
