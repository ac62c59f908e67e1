// The message text sent after DATA and the framing of the server's replies.
#include <gtest/gtest.h>

#include "smtp/ReplyReader.h"
#include "smtp/SmtpMessage.h"

using namespace kyd::smtp;

TEST(MessageText, DateIsDayEnglishMonthYearAndTime) {
    EXPECT_EQ(formatMailDate(2024, 3, 5, 14, 3, 9), "05 Mar 2024 14:03:09");
    EXPECT_EQ(formatMailDate(1999, 12, 31, 0, 0, 0), "31 Dec 1999 00:00:00");
}

TEST(MessageText, LineEndsBecomeCrLfAndLeadingPeriodsAreDoubled) {
    const struct {
        const char* text;
        const char* sent;
    } cases[] = {
        {"plain", "plain"},
        {".", ".."},
        {"a\r\n.\r\nb", "a\r\n..\r\nb"},
        {"a\n.b\r..c", "a\r\n..b\r\n...c"},
        {"mid.dle .x", "mid.dle .x"},
        {"end\r\n", "end\r\n"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(normaliseText(c.text), c.sent) << c.text;
}

TEST(MessageText, HeaderLinesBlankLineTextAndClosingDot) {
    EXPECT_EQ(buildMessage({"me@a", "you@b", "", "Hi", "line 1\n.line 2"}, "DATE"),
              "DATE: DATE\r\nFROM: me@a\r\nTO: you@b\r\nSUBJECT: Hi\r\n\r\n"
              "line 1\r\n..line 2\r\n.\r\n");
    EXPECT_EQ(buildMessage({"me@a", "you@b", "cc@c", "", ""}, "D"),
              "DATE: D\r\nFROM: me@a\r\nTO: you@b\r\nCC: cc@c\r\nSUBJECT: \r\n\r\n\r\n.\r\n");
}

TEST(ReplyFraming, SplitCoalescedAndMultiLineReplies) {
    ReplyReader reader;
    reader.feed("25");
    EXPECT_FALSE(reader.next());
    reader.feed("0 OK\r\n354 go\r\n220-first\r\n");
    auto r = reader.next();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->code, 250);
    EXPECT_EQ(r->text, "OK");
    r = reader.next();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->code, 354);
    EXPECT_FALSE(reader.next());  // the multi-line reply is not complete yet
    reader.feed("220 second\n");
    r = reader.next();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->code, 220);
    EXPECT_EQ(r->text, "first\nsecond");
    EXPECT_FALSE(reader.next());
}

TEST(ReplyFraming, CodeIsTheLeadingNumberOfTheFirstThreeCharacters) {
    EXPECT_EQ(ReplyReader::codeOf("550 no"), 550);
    EXPECT_EQ(ReplyReader::codeOf("55"), 55);
    EXPECT_EQ(ReplyReader::codeOf("abc"), 0);
    EXPECT_EQ(ReplyReader::codeOf("2x0"), 2);
    EXPECT_EQ(ReplyReader::codeOf(""), 0);
}

TEST(ReplyFraming, EndlessLineOrReplyStaysBounded) {
    ReplyReader reader;
    const std::string chunk(4096, 'x');
    std::optional<Reply> reply;
    for (int i = 0; i < 64 && !reply; ++i) {
        reader.feed(chunk);
        reply = reader.next();
    }
    ASSERT_TRUE(reply) << "an endless line must be cut";
    EXPECT_EQ(reply->code, 0);
    EXPECT_LE(reply->text.size(), ReplyReader::MaxText);

    for (int i = 0; i < 100000; ++i) reader.feed("250-some capability text\r\n");
    EXPECT_FALSE(reader.next());
    reader.feed("250 end\r\n");
    reply = reader.next();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->code, 250);
    EXPECT_LE(reply->text.size(), ReplyReader::MaxText + 1);
}
