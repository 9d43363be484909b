// Placeholder filling of localized texts: only the values a call gives fill placeholders,
// every other "%" (a stray one, a placeholder past the values, "%n", "%x") is shown as it
// stands, and the result is cut to its buffer.
#include <gtest/gtest.h>

#include "ui/menus/ScreenHelpers.h"

TEST(ScreenHelpersTest, OnlyTheGivenValuesFillPlaceholders)
{
    struct
    {
        const char* text;
        const char* expected;
    } const cases[] = {
        {"%s is already used by %s. %s keeps it.", "K is already used by Jump. Punch keeps it."},
        {"%d of %d", "K of Jump"},
        {"100%% sure: %s", "100% sure: K"},
        {"%s %s %s %s", "K Jump Punch %s"},
        {"%n%x%p %", "%n%x%p %"},
        {"no values", "no values"},
        {"", ""},
    };
    for (const auto& c : cases)
    {
        char out[128];
        FormatLocalized(out, c.text, "K", "Jump", "Punch");
        EXPECT_STREQ(out, c.expected) << c.text;
    }
    char out[128];
    FormatLocalized(out, nullptr, "K");
    EXPECT_STREQ(out, "");
}

TEST(ScreenHelpersTest, TheResultIsCutToItsBuffer)
{
    char small[8];
    FormatLocalized(small, "%s and more", "a long value");
    EXPECT_STREQ(small, "a long ");
    char number[32];
    FormatLocalized(number, "Act %d", SNumberText(-42).c_str());
    EXPECT_STREQ(number, "Act -42");
}
