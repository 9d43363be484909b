// Data texts used as formats only with exactly the expected conversions.
#include "core/SafeFormat.h"

#include <gtest/gtest.h>

// Checks that a text from data is used as a format only when its conversions match the expected
// letters in number, kind and order. Here %% counts as no conversion, and width, precision and the
// l modifier do not affect the match.
TEST(SafeFormat, ConversionsMustMatchTheCallersArguments)
{
    struct
    {
        const char* format;
        const char* expected;
        bool ok;
    } const cases[] = {
        {"Installing %d%s", "ds", true},   {"%d%% done", "d", true},     {"%5.2f s", "f", true},
        {"%ld items", "d", true},          {"Installing %s%d", "ds", false}, {"%d %d", "d", false},
        {"no placeholder", "d", false},    {"%n", "d", false},           {"%s", "", false},
        {"plain text", "", true},          {"100%%", "", true},          {"%", "", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(FormatHasPlaceholders(c.format, c.expected), c.ok);
    }
}

TEST(SafeFormat, AMismatchedTextIsShownAsItStands)
{
    char out[32];
    FormatDataText(out, "Loading %d%%", "d", 42);
    EXPECT_STREQ(out, "Loading 42%");
    FormatDataText(out, "Bad %s here", "d", 42);
    EXPECT_STREQ(out, "Bad %s here");
    char small[6];
    // Five characters and the terminator fill the array; the result counts what was kept, not the
    // full "12345 apples".
    EXPECT_EQ(FormatDataText(small, "%d apples", "d", 12345), 5);
    EXPECT_STREQ(small, "12345");
}
