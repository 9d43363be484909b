// The confirmation dialog's text: only "%s" takes the script texts, as many as given.
#include <gtest/gtest.h>

#include "script/natives/HudDialogFunctions.h"

// Formats a table of cases into a buffer and compares the result, then repeats with a buffer too
// short for it. An empty text counts as not given, so its "%s" stays.
TEST(ConfirmText, OnlyStringPlaceholdersTakeTheGivenTexts)
{
    struct SCase
    {
        const char* format;
        const char* first;
        const char* second;
        const char* shown;
    };
    // Inserted text is not scanned again, so a "%s" inside it survives, and the brace of "a}b"
    // comes out as a space.
    const SCase cases[] = {
        {"%s has gained a level!", "", "", "%s has gained a level!"},
        {"%s has gained a level!", "Tavi", "", "Tavi has gained a level!"},
        {"%s and %s", "Tavi", "", "Tavi and %s"},
        {"%s and %s", "Tavi", "Brannoc", "Tavi and Brannoc"},
        {"%d %n %x %s", "a}b", "", "%d %n %x a b"},
        {"%s%s%s", "x", "y", "xy%s"},
        {"100%", "x", "", "100%"},
        {"%s", "%s%n", "", "%s%n"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.format);
        char out[512];
        FormatConfirmText(c.format, c.first, c.second, out, int32_t(sizeof(out)));
        EXPECT_STREQ(out, c.shown);
    }
    // Six bytes leave room for five characters and the terminator.
    char small[6];
    FormatConfirmText("%s!", "abcdefgh", "", small, int32_t(sizeof(small)));
    EXPECT_STREQ(small, "abcde") << "cut to the buffer";
}
