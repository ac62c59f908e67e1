// The message text sent after DATA and the framing of the server's replies.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "smtp/MimeText.h"
#include "smtp/ReplyReader.h"
#include "smtp/SmtpMessage.h"

using namespace kyd::smtp;

TEST(MessageText, DateIsDayEnglishMonthYearAndTime) {
    // The day and time fields are zero-padded, the month is an English three-letter name and the
    // hour runs from 00 to 23.
    EXPECT_EQ(formatMailDate(2024, 3, 5, 14, 3, 9), "05 Mar 2024 14:03:09");
    EXPECT_EQ(formatMailDate(1999, 12, 31, 0, 0, 0), "31 Dec 1999 00:00:00");
}

TEST(MessageText, ZoneOffsetIsSignHoursMinutes) {
    const struct {
        int seconds;
        const char* text;
    } cases[] = {{0, "+0000"}, {3600, "+0100"}, {-19800, "-0530"}, {20700, "+0545"}, {-43200, "-1200"}};
    for (const auto& c : cases) EXPECT_EQ(formatZoneOffset(c.seconds), c.text) << c.seconds;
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
    // An empty CC leaves out the CC line, while an empty subject still gives "SUBJECT: ". Text
    // without a final line end gets a CRLF before the closing dot, so even empty text adds one
    // line.
    EXPECT_EQ(buildMessage({"me@a", "you@b", "", "Hi", "line 1\n.line 2"}, "DATE"),
              "DATE: DATE\r\nFROM: me@a\r\nTO: you@b\r\nSUBJECT: Hi\r\n\r\n"
              "line 1\r\n..line 2\r\n.\r\n");
    EXPECT_EQ(buildMessage({"me@a", "you@b", "cc@c", "", ""}, "D"),
              "DATE: D\r\nFROM: me@a\r\nTO: you@b\r\nCC: cc@c\r\nSUBJECT: \r\n\r\n\r\n.\r\n");
}

TEST(MessageText, TextOrSubjectBeyondPlainAsciiGoesAsMime) {
    // A subject or text that is not plain seven-bit adds the MIME headers. The subject goes as an
    // encoded word and the text as quoted-printable, with a trailing blank escaped and
    // dot-stuffing applied after encoding.
    EXPECT_EQ(buildMessage({"me@a", "you@b", "", "Grüße", "Zeile ü \n.x"}, "D"),
              "DATE: D\r\nFROM: me@a\r\nTO: you@b\r\nSUBJECT: =?utf-8?B?R3LDvMOfZQ==?=\r\n"
              "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n"
              "Content-Transfer-Encoding: quoted-printable\r\n\r\n"
              "Zeile =C3=BC=20\r\n..x\r\n.\r\n");
    // an ASCII text stays as it is when only the subject needs encoding
    EXPECT_EQ(buildMessage({"me@a", "you@b", "", "Grüße", "ok"}, "D"),
              "DATE: D\r\nFROM: me@a\r\nTO: you@b\r\nSUBJECT: =?utf-8?B?R3LDvMOfZQ==?=\r\n"
              "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n"
              "Content-Transfer-Encoding: 7bit\r\n\r\nok\r\n.\r\n");
}

TEST(MimeText, PlainSevenBitMeansPrintableAsciiInLinesTheTransportTakes) {
    const std::string longest(MaxMailLine, 'x');
    const struct {
        std::string text;
        bool plain;
    } cases[] = {
        {"abc\r\ndef\nghi\rjkl", true},
        {"tab\there and blanks ", true},
        {"", true},
        {"Gr\xC3\xBC\xC3\x9F" "e", false},
        {std::string("nul \0 inside", 12), false},
        {"bell \x07", false},
        {"del \x7F", false},
        {longest, true},
        {longest + "x", false},
        {"." + longest.substr(1), false},  // the doubled period makes it one too long
        {longest + "\r\n" + longest, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isPlainSevenBit(c.text), c.plain) << c.text.substr(0, 40) << " (" << c.text.size() << ")";
}

TEST(MimeText, QuotedPrintableEscapesAndBreaksLines) {
    // Soft breaks keep each encoded line at 75 characters plus "=". A 75-character line stays
    // whole, but a 3-character escape after 74 characters moves to the next line.
    const std::string x74(74, 'x'), x75(75, 'x');
    const struct {
        std::string text;
        std::string encoded;
    } cases[] = {
        {"a=b", "a=3Db"},
        {"trailing \nnext\t", "trailing=20\r\nnext=09"},
        {"in the middle", "in the middle"},
        {"\xC3\x9C", "=C3=9C"},
        {"a\r\n\r\nb\rc", "a\r\n\r\nb\r\nc"},
        {x75 + "xxxxx", x75 + "=\r\nxxxxx"},
        {x75, x75},
        // an escape is never split by a soft break
        {x74 + "\xC3\x9C", x74 + "=\r\n=C3=9C"},
    };
    for (const auto& c : cases) EXPECT_EQ(quotedPrintable(c.text), c.encoded) << c.text;
}

TEST(MimeText, EncodedWordsAreShortAndHoldWholeCharacters) {
    // Every encoded word must be at most 75 characters, and the words are folded with "\r\n ".
    // Each word must decode to whole UTF-8 characters, and together the words must rebuild the
    // subject.
    EXPECT_EQ(encodedWords("\xC3\x9C"), "=?utf-8?B?w5w=?=");
    QString subject;
    for (int i = 0; i < 50; ++i) subject += QChar(0x00E9);  // two bytes each
    subject += QStringLiteral(" Messwerte \u20AC");
    const QByteArray utf8 = subject.toUtf8();
    const std::string encoded = encodedWords(std::string_view(utf8.constData(), utf8.size()));

    QString decoded;
    const QStringList words = QString::fromStdString(encoded).split(QStringLiteral("\r\n "));
    EXPECT_GT(words.size(), 2);
    for (const QString& word : words) {
        EXPECT_LE(word.size(), 75);
        ASSERT_TRUE(word.startsWith(QStringLiteral("=?utf-8?B?")) && word.endsWith(QStringLiteral("?=")));
        // Strips the 10-character prefix "=?utf-8?B?" and the 2-character suffix "?=" before
        // decoding the base64.
        const QByteArray bytes = QByteArray::fromBase64(word.mid(10, word.size() - 12).toLatin1());
        // A byte sequence cut inside a character would not survive the UTF-8 round trip unchanged.
        EXPECT_EQ(QString::fromUtf8(bytes).toUtf8(), bytes) << "a character is split";
        EXPECT_FALSE(QString::fromUtf8(bytes).contains(QChar::ReplacementCharacter));
        decoded += QString::fromUtf8(bytes);
    }
    EXPECT_EQ(decoded, subject);
}

TEST(ReplyFraming, SplitCoalescedAndMultiLineReplies) {
    ReplyReader reader;
    // A partial reply yields nothing until its line ends; a bare LF also ends a line. The lines of
    // a multi-line reply are joined with "\n", without their codes and separators.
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
    // Only the leading digits of the first three characters count, so "2x0" gives 2 and no digits
    // gives 0.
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
    // At most 64 chunks of 4096 bytes are fed. The reader must cut the endless line into a reply
    // with code 0 and text capped at MaxText before the chunks run out.
    for (int i = 0; i < 64 && !reply; ++i) {
        reader.feed(chunk);
        reply = reader.next();
    }
    ASSERT_TRUE(reply) << "an endless line must be cut";
    EXPECT_EQ(reply->code, 0);
    EXPECT_LE(reply->text.size(), ReplyReader::MaxText);

    // About 2.6 MB of continuation lines must not complete a reply. Once it ends, the reply's text
    // must stay within MaxText + 1.
    for (int i = 0; i < 100000; ++i) reader.feed("250-some capability text\r\n");
    EXPECT_FALSE(reader.next());
    reader.feed("250 end\r\n");
    reply = reader.next();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->code, 250);
    EXPECT_LE(reply->text.size(), ReplyReader::MaxText + 1);
}
