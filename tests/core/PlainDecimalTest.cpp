// The plain-decimal float reader against strtof: the same bits and the same end over odd texts
// and many generated decimal numbers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "core/PlainDecimal.h"

namespace
{
// Compares the plain-decimal readers with the C library, which serves as the reference for both
// the value and the place where reading stops. The float reader must agree on every text given to
// it, whereas the double reader may refuse a text and is compared only where it accepts.
// GenerateDecimal builds the random texts and also returns their parts, from which the double test
// works out whether acceptance is due.
void ExpectAsStrtof(const char* text)
{
    char* expectedEnd = nullptr;
    char* end = nullptr;
    const float expected = std::strtof(text, &expectedEnd);
    const float got = PlainDecimalOrStrtof(text, &end);
    // Comparing bytes tells -0.0 from 0.0 and lets a NaN match itself, neither of which == would
    // do.
    EXPECT_EQ(std::memcmp(&got, &expected, sizeof(float)), 0)
        << '"' << text << "\" " << got << " " << expected;
    EXPECT_EQ(end - text, expectedEnd - text) << '"' << text << '"';
}
// A generated decimal: an optional sign, up to maxWhole - 1 whole digits, a point with up
// to maxFraction - 2 digits after it (or none), then one of the tails.
struct SGenerated
{
    std::string m_text;
    int32_t m_iWhole = 0;
    int32_t m_iFraction = 0; // the point and its digits: 0 without a point
    const char* m_pszTail = "";
};
// One draw, shape, decides the form: bit 0 adds a sign, bit 1 picks which, bit 2 allows a point
// without digits, and bits 3 to 5 choose the tail. Changing the number or order of draws changes
// every later text made from the same generator.
SGenerated GenerateDecimal(std::mt19937& random, int32_t maxWhole, int32_t maxFraction,
                           const char* const (&tails)[8])
{
    SGenerated made;
    std::string& text = made.m_text;
    const uint32_t shape = random();
    if (shape & 1) text += (shape & 2) ? '-' : '+';
    made.m_iWhole = int32_t(random() % uint32_t(maxWhole));
    made.m_iFraction = int32_t(random() % uint32_t(maxFraction));
    for (int32_t d = 0; d < made.m_iWhole; ++d)
        text += char('0' + random() % 10);
    // With m_iFraction at 4 the text gets a point and three digits, at 1 a bare point. At 0 a bare
    // point appears only if bit 2 of shape is set.
    if (made.m_iFraction || (shape & 4))
    {
        text += '.';
        // Starts at 1 because the point itself counts as one of m_iFraction.
        for (int32_t d = 1; d < made.m_iFraction; ++d)
            text += char('0' + random() % 10);
    }
    made.m_pszTail = tails[(shape >> 3) % 8];
    text += made.m_pszTail;
    return made;
}
} // namespace

TEST(PlainDecimal, OddTextsReadAsStrtofReadsThem)
{
    // Covers texts without a number, where the end stays at the start, and exponents without
    // digits, where reading stops before the e. Also here are hexadecimal, infinity and NaN forms,
    // leading blanks, and values around 16777216 (2^24), above which a float no longer holds every
    // integer.
    const char* const cases[] = {"",
                                 "0",
                                 "-0",
                                 "+0",
                                 "-0.0",
                                 "1.",
                                 ".5",
                                 "-.5",
                                 ".",
                                 "-.",
                                 "-",
                                 "+",
                                 "1e3",
                                 "1e",
                                 "1e+",
                                 "1.5e-3",
                                 "1E5x",
                                 "5.e3",
                                 "0x10",
                                 "0x",
                                 "-0x1p3",
                                 "inf",
                                 "-inf",
                                 "nan",
                                 "1inf",
                                 " 5",
                                 "\t-2.5",
                                 "5 ",
                                 "1.5.5",
                                 "1,5",
                                 "3 4",
                                 "00012",
                                 "000000000000000000001.5",
                                 "16777215",
                                 "16777216",
                                 "16777217",
                                 "99999999",
                                 "123456789",
                                 "0.1",
                                 "0.2",
                                 "0.3",
                                 "3.14159265",
                                 "2.7182818",
                                 "0.0000000001",
                                 "0.00000000001",
                                 "1.0000000000",
                                 "1.00000000000",
                                 "-1234.5678",
                                 "9999999.9",
                                 "8388607.5",
                                 "0.99999999",
                                 "12345.678x",
                                 "7-",
                                 "4.2f",
                                 "--1",
                                 "-+1"};
    for (const char* text : cases)
        ExpectAsStrtof(text);
    // The end pointer is optional, as with strtof.
    EXPECT_EQ(PlainDecimalOrStrtof("2.5", nullptr), 2.5f);
}

TEST(PlainDecimal, GeneratedDecimalsReadAsStrtofReadsThem)
{
    // A fixed seed gives the same texts on each run, so a failure can be repeated.
    std::mt19937 random(25);
    const char* const tails[] = {"", " ", "x", ".", "e", "e7", "-", "5"};
    for (int32_t i = 0; i < 200000; ++i)
    {
        // Up to 9 whole digits and up to 11 after the point, before a tail such as "5" or "e7"
        // lengthens the number or scales it.
        const std::string text = GenerateDecimal(random, 10, 13, tails).m_text;
        ExpectAsStrtof(text.c_str());
        // Stops at the first mismatch, since ExpectAsStrtof does not end the test by itself and
        // could report thousands.
        if (HasFailure()) break;
    }
}

// The double reader gives strtod's bits and end wherever it takes the text, and takes
// every plain decimal of up to 15 digits with at most 15 of them after the point.
TEST(PlainDecimal, DoublesReadAsStrtodReadsThem)
{
    std::mt19937 random(26);
    const char* const tails[] = {"", " ", "x", ".", "e", "E1", "X", "-"};
    for (int32_t i = 0; i < 100000; ++i)
    {
        const SGenerated made = GenerateDecimal(random, 12, 18, tails);
        const std::string& text = made.m_text;
        const int32_t whole = made.m_iWhole, fraction = made.m_iFraction;
        const char* tail = made.m_pszTail;
        double got = 0.0;
        const char* end = nullptr;
        const bool taken = ParsePlainDecimal(text.c_str(), got, &end);
        // The point is taken off the fraction count: 11 whole digits and m_iFraction 5 make 15
        // digits, which is accepted, while m_iFraction 6 makes 16, which is refused.
        const int32_t digits = whole + (fraction > 1 ? fraction - 1 : 0);
        // OR with 0x20 folds E and X to lower case; an empty tail becomes a blank and passes.
        // Texts with no digits, or with an e or x after the number, must be refused.
        const bool plain = digits > 0 && digits <= 15 && (fraction > 1 ? fraction - 1 : 0) <= 15 &&
                           (tail[0] | 0x20) != 'e' && (tail[0] | 0x20) != 'x';
        // Checked both ways: refusing a plain decimal fails the test just as accepting another
        // text does.
        ASSERT_EQ(taken, plain) << '"' << text << '"';
        if (!taken) continue;
        char* expectedEnd = nullptr;
        const double expected = std::strtod(text.c_str(), &expectedEnd);
        ASSERT_EQ(std::memcmp(&got, &expected, sizeof(double)), 0) << '"' << text << "\" " << got;
        // Both pointers point into the same text, so they can be compared directly.
        ASSERT_EQ(end, expectedEnd) << '"' << text << '"';
    }
}
