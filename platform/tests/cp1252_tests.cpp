// Tests of the Windows-1252 code page conversions.
#include <gtest/gtest.h>

#include <string>

#include "platform/text/Cp1252.h"

using namespace kyd::platform::text;

TEST(Cp1252, EveryByteComesBackFromUtf8AndUtf16) {
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        const std::string byte(1, static_cast<char>(b));
        const char16_t unit = cp1252ToUtf16(static_cast<unsigned char>(b));
        const std::string utf8 = cp1252ToUtf8(byte);
        EXPECT_TRUE(isValidUtf8(utf8));
        EXPECT_EQ(utf8ToCp1252(utf8), byte);
        EXPECT_EQ(utf16ToCp1252(unit), b);
        EXPECT_EQ(utf8ToUtf16(utf8), std::u16string(1, unit));
    }
}

TEST(Cp1252, ReadsTheBytesOfThePage) {
    struct Case {
        std::string bytes;
        std::string utf8;
    };
    const Case cases[] = {
        {"\xB5g/l \x80", "\xC2\xB5g/l \xE2\x82\xAC"},  // µg/l €
        {"\x8A\x9F\x99", "\xC5\xA0\xC5\xB8\xE2\x84\xA2"},  // Š Ÿ ™
        // The unassigned bytes stand for the control characters of their number.
        {"\x81\x8D\x8F\x90\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},
        {std::string("a\0b", 3), std::string("a\0b", 3)},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(cp1252ToUtf8(c.bytes), c.utf8);
    }
}

TEST(Cp1252, WritesUtf8KeepingStrayBytesAndMarkingMissingCharacters) {
    struct Case {
        std::string utf8;
        std::string bytes;
    };
    const Case cases[] = {
        {"\xC2\xB5g/l \xE2\x82\xAC", "\xB5g/l \x80"},
        {"\xCE\xA9", "?"},                  // Omega: not in the page
        {"\xF0\x9F\x98\x80x", "?x"},        // beyond the 16-bit range: one '?'
        {"\xC2\x80", "?"},                  // U+0080: its byte means the euro sign here
        {"\xC2\x81", "\x81"},               // an unassigned byte's control comes back
        {"caf\xE9", "caf\xE9"},             // text that is code page already
        {"\xE2\x82", "\xE2\x82"},           // a cut sequence
        {"\xC0\x80", "\xC0\x80"},           // an overlong NUL is no NUL
        {"\xED\xA0\x80", "\xED\xA0\x80"},   // an encoded surrogate half
        {"\xF4\x90\x80\x80", "\xF4\x90\x80\x80"},  // beyond U+10FFFF
        {"\xE2\x82\xACx\xFF", "\x80x\xFF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(utf8ToCp1252(c.utf8), c.bytes);
    }
    EXPECT_EQ(utf16ToCp1252(u'\u20AC'), 0x80);
    EXPECT_EQ(utf16ToCp1252(u'\u0080'), '?');
    EXPECT_EQ(utf16ToCp1252(u'\u03A9'), '?');
    EXPECT_EQ(utf16ToCp1252(char16_t(0xD800)), '?');
}

TEST(Cp1252, TextOfUnknownOriginIsUtf8OnlyWhenValid) {
    struct Case {
        std::string text;
        bool valid;
        std::string utf8;
    };
    const Case cases[] = {
        {"caf\xC3\xA9", true, "caf\xC3\xA9"},
        {"caf\xE9", false, "caf\xC3\xA9"},
        // One bad byte makes the whole text code page.
        {"\xC3\xA9 \xE9", false, "\xC3\x83\xC2\xA9 \xC3\xA9"},
        {"\xC0\xAF", false, "\xC3\x80\xC2\xAF"},
        {"\xF0\x9F\x98\x80", true, "\xF0\x9F\x98\x80"},
        {"", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(isValidUtf8(c.text), c.valid);
        EXPECT_EQ(textToUtf8(c.text), c.utf8);
    }
}

TEST(Cp1252, Utf16TakesMalformedBytesAsCodePage) {
    struct Case {
        std::string utf8;
        std::u16string utf16;
    };
    const Case cases[] = {
        {"a\xE2\x82\xAC\xF0\x9F\x98\x80", u"a\u20AC\U0001F600"},
        {"\x80z\xE9", u"\u20ACz\u00E9"},
        {"\xC0\x80", u"\u00C0\u20AC"},
        {"\xE2\x82", u"\u00E2\u201A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(utf8ToUtf16(c.utf8), c.utf16);
    }
    EXPECT_EQ(utf16ToUtf8(u"a\u20AC\U0001F600"), "a\xE2\x82\xAC\xF0\x9F\x98\x80");
    EXPECT_EQ(utf16ToUtf8(std::u16string{u'x', char16_t(0xD800), u'y', char16_t(0xDC00)}),
              "x\xEF\xBF\xBDy\xEF\xBF\xBD");
}
