/*
 * Checks UTF-8 to UTF-16 conversion and back, with U+FFFD standing in for malformed UTF-8
 * sequences and unpaired surrogates, and lower-casing that changes ASCII letters only.
 */
#include <gtest/gtest.h>

#include "platform/crt/WideString.h"

namespace {

// One text in both encodings, with `name` printed when an expectation fails.
struct ValidCase {
    const char* name;
    std::string utf8;
    kxi_string utf16;
};

// Well-formed text converts both ways without loss, one to four bytes.
TEST(WideString, WellFormedTextRoundTrips)
{
    // The embedded-nul case passes explicit lengths, so neither literal is cut at the zero.
    const ValidCase cases[] = {
        {"empty", "", u""},
        {"ascii", "Slide 1", u"Slide 1"},
        {"two bytes", "caf\xC3\xA9", u"caf\u00E9"},
        {"three bytes", "\xE2\x82\xAC 5", u"\u20AC 5"},
        {"surrogate pair", "\xF0\x9F\x98\x80!", u"\U0001F600!"},
        {"highest", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
        {"embedded nul", std::string("a\0b", 3), kxi_string(u"a\0b", 3)},
    };
    // Every case is checked in both directions, so the conversions must be exact inverses on
    // well-formed text.
    for (const ValidCase& c : cases) {
        EXPECT_EQ(crt::FromUtf8(c.utf8), c.utf16) << c.name;
        EXPECT_EQ(crt::ToUtf8(c.utf16), c.utf8) << c.name;
    }
}

// Each malformed sequence becomes one U+FFFD; the text around it survives.
TEST(WideString, MalformedUtf8IsReplaced)
{
    const struct {
        const char* name;
        std::string utf8;
        kxi_string utf16;
    } cases[] = {
        {"stray continuation", "a\x80z", u"a\uFFFDz"},
        {"truncated at end", "a\xE2\x82", u"a\uFFFD"},
        {"truncated before ascii", "\xE2\x82z", u"\uFFFDz"},
        {"overlong slash", "\xC0\xAF", u"\uFFFD"},
        {"overlong three bytes", "\xE0\x80\x80", u"\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD"},
        {"invalid lead", "\xFF\xFEx", u"\uFFFD\uFFFDx"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(crt::FromUtf8(c.utf8), c.utf16) << c.name;
}

TEST(WideString, UnpairedSurrogatesBecomeReplacementInUtf8)
{
    // Lone high, lone low, low before high, and high at the very end; each unpaired unit must turn
    // into its own three-byte replacement.
    const kxi_string lone_high{u'a', char16_t(0xD83D), u'b'};
    const kxi_string lone_low{char16_t(0xDE00), u'b'};
    const kxi_string reversed{char16_t(0xDE00), char16_t(0xD83D)};
    const kxi_string high_at_end{u'a', char16_t(0xD83D)};
    // The literal is split because `b` is a hex digit and would otherwise extend the `\xBD`
    // escape.
    EXPECT_EQ(crt::ToUtf8(lone_high), "a\xEF\xBF\xBD" "b");
    EXPECT_EQ(crt::ToUtf8(lone_low), "\xEF\xBF\xBD" "b");
    EXPECT_EQ(crt::ToUtf8(reversed), "\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(crt::ToUtf8(high_at_end), "a\xEF\xBF\xBD");
}

TEST(WideString, LowerCasingTouchesAsciiLettersOnly)
{
    EXPECT_EQ(crt::ToLowerAscii(u"Common_RES.DLL @[Z]"), u"common_res.dll @[z]");
    // The accented, dotted and Greek capitals stay as they are, and only the ASCII `T` becomes
    // lower case.
    EXPECT_EQ(crt::ToLowerAscii(u"\u00C9T\u00C9 \u0130 \u0391"), u"\u00C9t\u00C9 \u0130 \u0391");
}

} // namespace
