// The input system's keyboard side: key bindings through the options menu's rows,
// binding conflicts, glyph tokens, the binding set, the keyboard's raw keys, and the
// button prompts adapted for a keyboard player.
#include "input/Input.h"

#include "app/engine/InputContext.h"
#include "core/Text.h"
#include "game/options/Options.h"
#include "game/players/Multiplayer.h"

#include <cstring>

namespace
{
// These are the action ids that SetMenuKeyBinding ties in pairs: a key given to 5 is also given to
// 21, and a key given to 19 is also given to 20.
constexpr int32_t kActionSmash = 5, kActionMenuBack = 21, kActionPause = 19, kActionMenuOk = 20;

// The range runs from 1 up to and including kEmptyKey. Zero lies outside it and passes, so a
// caller that needs more than this check adds its own bounds.
bool IsReservedKey(int32_t key)
{
    return key >= 1 && key <= CKeyboardController::kEmptyKey;
}
} // namespace

// The player is ignored because one m_keyboard holds the bindings of everyone. Only the keyboard
// changes here: the options record is not written and no key is moved from another action, unlike
// in SetMenuKeyBinding.
void CInput::SetKeyBinding(int32_t, int32_t action, int32_t slot, int32_t key)
{
    // Codes come from the saved options record: one the keyboard cannot have is refused.
    if (action < 0 || action >= IController::kActions || IsReservedKey(key)) return;
    if (key > CKeyboardController::kMaxKeyCode) return;
    m_keyboard.SetKey(action, slot, key);
}

int32_t CInput::GetKeyBinding(int32_t, int32_t action, int32_t slot) const
{
    return m_keyboard.GetKey(action, slot);
}

// A menu row is not an action: the controller's row tables turn the row and its column into an
// action and a slot. A row out of range gives 0.
int32_t CInput::GetMenuKeyBinding(int32_t player, int32_t row, int32_t slot) const
{
    if (row < 0 || row >= CKeyboardController::kBindableRows) return 0;
    return GetKeyBinding(player, CKeyboardController::GetRowAction(row),
                         CKeyboardController::GetRowSlot(row, slot));
}

// Rebinds a menu row by swapping keys. If the row's slot holds Q and the new key is E, the slot
// that held E gets Q and this one gets E, so Q is not lost.
void CInput::SetMenuKeyBinding(int32_t player, int32_t row, int32_t slot, int32_t key)
{
    if (row < 0 || row >= CKeyboardController::kBindableRows || IsReservedKey(key)) return;
    if (key < 0 || key > CKeyboardController::kMaxKeyCode) return;
    const int32_t a = CKeyboardController::GetRowAction(row);
    const int32_t s = CKeyboardController::GetRowSlot(row, slot);
    if (s < 0 || s >= CKeyboardController::kSlots) return;
    COptions& options = GetOptions();
    // Read before any write, because this is the key handed to the slots that lose theirs. If it
    // equals the new key, the loop just writes the same value back.
    const int32_t old = GetKeyBinding(player, a, s);
    // Each change goes to the live keyboard and to the options record together, so the two stay in
    // step.
    auto write = [&](int32_t action, int32_t at, int32_t value)
    {
        m_keyboard.SetKey(action, at, value);
        options.SetKeyBinding(player, action, at, value);
    };
    // A key moves: every slot that held it takes the old key of the slot it goes to.
    for (int32_t i = 0; i < IController::kActions; ++i)
        for (int32_t j = 0; j < CKeyboardController::kSlots; ++j)
            if (GetKeyBinding(player, i, j) == key) write(i, j, old);
    // This must follow the loop. Written earlier, the loop would find the new key in this very
    // slot and put the old one back.
    write(a, s, key);
    if (a == kActionSmash) write(kActionMenuBack, s, key);
    if (a == kActionPause) write(kActionMenuOk, s, key);
}

// Answers which other menu row would be left without a key if this key moved to the given slot, or
// -1 when none would. It changes nothing.
int32_t CInput::FindBindingConflict(int32_t player, int32_t row, int32_t slot, int32_t key) const
{
    if (row < 0 || row >= CKeyboardController::kBindableRows || IsReservedKey(key)) return -1;
    const int32_t a = CKeyboardController::GetRowAction(row);
    const int32_t s = CKeyboardController::GetRowSlot(row, slot);
    // When the target slot holds a real key, SetMenuKeyBinding hands that key over in exchange, so
    // nobody ends up empty. Only an empty target can take an action's last key.
    if (GetKeyBinding(player, a, s) != CKeyboardController::kEmptyKey) return -1;
    int32_t answer = -1;
    for (int32_t i = 0; i < IController::kActions; ++i)
        for (int32_t j = 0; j < CKeyboardController::kSlots; ++j)
        {
            if (GetKeyBinding(player, i, j) != key) continue;
            // The expression j ^ 1 turns slot 0 into 1 and 1 into 0, which relies on two slots per
            // action. A real key in the other slot means the action still has one.
            if (GetKeyBinding(player, i, j ^ 1) != CKeyboardController::kEmptyKey) continue;
            for (int32_t r = 0; r < CKeyboardController::kBindableRows; ++r)
                if (r != row && CKeyboardController::GetRowAction(r) == i) answer = r;
        }
    return answer;
}

// The text lives in one static buffer that the next call overwrites, so use or copy it before
// asking for another key.
const char* CInput::GetKeyGlyphToken(int32_t key) const
{
    static char s_token[16];
    if (key == CKeyboardController::kEmptyKey) return "-";
    // The fonts draw no key glyphs: the key's label.
    const uint32_t glyph = CKeyboardController::GetKeyGlyph(key);
    // When no label can be formatted the glyph number itself is written, for example $[65] for
    // glyph 65.
    if (!CKeyboardController::FormatGlyphLabel(glyph, s_token, int32_t(sizeof(s_token))))
        FormatToStringBuffer(s_token, int32_t(sizeof(s_token)), "$[%d]", int(glyph));
    return s_token;
}

void CInput::SetKeyBindingSet(int32_t set)
{
    COptions& options = GetOptions();
    // The options are marked as changed only when the layout really differs. The keyboard is given
    // the set in either case.
    if (options.GetKeyboardLayout() != uint32_t(set))
    {
        options.SetKeyboardLayout(uint32_t(set));
        options.SetChanged(true);
    }
    m_keyboard.SetBindingSet(set);
}

bool CInput::IsKeyDown(int32_t key) const
{
    const Gap::Display::igKeyboardInputDevice* keyboard =
        m_inputContext ? m_inputContext->getKeyboard() : nullptr;
    return keyboard && keyboard->getSignal(key) > 0.0f;
}

// The lowest pressed code wins when several keys are down. Code 0 is a possible answer, so compare
// with -1 to see that nothing is pressed.
int32_t CInput::GetFirstPressedKey() const
{
    const Gap::Display::igKeyboardInputDevice* keyboard =
        m_inputContext ? m_inputContext->getKeyboard() : nullptr;
    for (int32_t key = 0; keyboard && key < Gap::Display::igKeyboardInputDevice::kKeyCount; ++key)
        if (keyboard->getSignal(key) > 0.0f) return key;
    return -1;
}

void CInput::ReplaceButtonTokens(char* text, int32_t size) const
{
    static constexpr char kToken[] = "$DPAD_UP";
    static constexpr char kArrows[] = "$DPAD_UP $DPAD_DN $DPAD_LF $DPAD_RT";
    if (!text || size <= 0) return;
    const int32_t player = GetPlayerForController(GetMultiplayer().GetPrimaryController());
    // The test for -1 is needed because GetKeyboardPlayer also gives -1 when nobody has the
    // keyboard, and the two would compare equal.
    if (player == -1 || player != GetKeyboardPlayer()) return;
    char copy[1024];
    // The text is rewritten in place with a longer string, so the tail after the token has to be
    // read from a copy.
    strcpy_Safe(copy, text, int32_t(sizeof(copy)));
    const char* found = strstr(copy, kToken);
    if (!found) return;
    const int32_t at = int32_t(found - copy);
    if (at >= size) return;
    const char* rest = found + (sizeof(kToken) - 1);
    // Written within size bytes, terminator included.
    int32_t n = at;
    // The first token grows from 8 to 35 characters. With "Press $DPAD_UP" and a size of 20,
    // writing starts at 6, 13 characters fit, and the terminator goes to index 19.
    for (const char* c = kArrows; *c && n < size - 1; ++c)
        text[n++] = *c;
    for (const char* c = rest; *c && n < size - 1; ++c)
        text[n++] = *c;
    text[n] = 0;
}
