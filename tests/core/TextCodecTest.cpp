// The text codec: bytes in, text, bytes out, the format a text is written in,
// and user-perceived characters.
#include "common/TextCodec.h"
#include "common/AppError.h"
#include "tests/core/CoreSupport.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

using tg::TextEncoding;
using tg::TextFormat;

// The three formats the cases expect: the code page without a mark, and UTF-8 without and with a
// byte-order mark.
constexpr TextFormat Cp{TextEncoding::Windows1252, false};
constexpr TextFormat Utf8{TextEncoding::Utf8, false};
constexpr TextFormat Utf8Bom{TextEncoding::Utf8, true};

// Stops at the first NUL, so the case with a NUL inside builds its bytes with an explicit length
// instead.
QByteArray Bytes(const char* text) {
    return QByteArray(text);
}

// Every file reads as its format and writes back, kept, byte for byte.
TEST(TextCodec, ReadsAndWritesBackByteForByte) {
    struct Case {
        const char* Name;
        QByteArray In;
        QString Text;
        TextFormat Format;
    };
    const Case cases[] = {
        {"empty", QByteArray(), QString(), Cp},
        {"ascii", Bytes("plain\r\ntext"), QStringLiteral("plain\r\ntext"), Cp},
        {"utf-8 accents and boxes", Bytes("caf\xC3\xA9 \xE2\x94\x8C\xE2\x94\x80\xE2\x94\x90"),
         QStringLiteral(u"café ┌─┐"), Utf8},
        {"utf-8 emoji", Bytes("\xF0\x9F\x98\x80!"), QStringLiteral(u"\U0001F600!"), Utf8},
        {"utf-8 with mark",
         Bytes("\xEF\xBB\xBF"
               "caf\xC3\xA9"),
         QStringLiteral(u"café"), Utf8Bom},
        {"mark and ascii",
         Bytes("\xEF\xBB\xBF"
               "abc"),
         QStringLiteral("abc"), Utf8Bom},
        {"mark alone", Bytes("\xEF\xBB\xBF"), QString(), Utf8Bom},
        {"two marks keep the second", Bytes("\xEF\xBB\xBF\xEF\xBB\xBFx"),
         QStringLiteral(u"\uFEFFx"), Utf8Bom},
        {"noncharacters", Bytes("\xEF\xBF\xBE\xEF\xBF\xBF\xF4\x8F\xBF\xBF"),
         QStringLiteral(u"\uFFFE\uFFFF\U0010FFFF"), Utf8},
        {"utf-8 controls", Bytes("\xC2\x81\xC2\x9D"), QStringLiteral(u"\u0081\u009D"), Utf8},
        {"cp1252 letters", Bytes("caf\xE9 \x80 \x93x\x94"), QStringLiteral(u"café € “x”"), Cp},
        {"cp1252 undefined bytes", Bytes("\x81\x8D\x8F\x90\x9D"),
         QStringLiteral(u"\u0081\u008D\u008F\u0090\u009D"), Cp},
        {"cut sequence", Bytes("ab\xE2\x94"), QStringLiteral(u"abâ\u201D"), Cp},
        {"overlong slash", Bytes("\xC0\xAF"), QStringLiteral(u"À¯"), Cp},
        {"overlong three bytes", Bytes("\xE0\x80\xAF"), QStringLiteral(u"à€¯"), Cp},
        {"encoded surrogate", Bytes("\xED\xA0\x80"), QStringLiteral(u"í\u00A0€"), Cp},
        {"beyond U+10FFFF", Bytes("\xF4\x90\x80\x80"), QStringLiteral(u"ô\u0090€€"), Cp},
        {"lone continuation", Bytes("a\x80z"), QStringLiteral(u"a€z"), Cp},
        {"mark then invalid", Bytes("\xEF\xBB\xBF\xFF"), QStringLiteral(u"ï»¿ÿ"), Cp},
        {"nul inside utf-8", QByteArray("\xC3\xA9\0x", 4),
         QString(QStringLiteral(u"é")) + QChar(0) + QLatin1Char('x'), Utf8},
    };
    // Every case goes through detection, decoding, choosing the format to keep and encoding, and
    // must end at the input bytes. Any input that is not valid UTF-8 (cut, overlong, surrogate,
    // past U+10FFFF, stray continuation, or a mark before a bad byte) is read whole as the code
    // page, mark bytes included, rather than with replacement characters.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const tg::DecodedText read = tg::DecodeText(c.In);
        EXPECT_EQ(read.Text, c.Text);
        EXPECT_EQ(read.Format, c.Format);
        EXPECT_EQ(tg::DetectTextFormat(c.In), c.Format);
        // For a text read unchanged, the kept format must be the one it was read in; a second mark
        // stays in the text as U+FEFF.
        const TextFormat kept = tg::FormatToKeep(read.Format, read.Text);
        EXPECT_EQ(kept, c.Format);
        EXPECT_EQ(tg::EncodeText(read.Text, kept), c.In);
    }
}

TEST(TextCodec, EveryByteOfTheCodePageRoundTrips) {
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const tg::DecodedText read = tg::DecodeText(all);
    ASSERT_EQ(read.Format, Cp);
    // Each of the 256 bytes decodes to exactly one character, including the bytes the code page
    // leaves undefined.
    ASSERT_EQ(read.Text.size(), 256);
    for (int b = 0; b < 256; ++b) {
        EXPECT_EQ(read.Text[b], tg::CodePageChar(static_cast<unsigned char>(b))) << b;
        unsigned char back = 0;
        // CodePageByte reverses CodePageChar for every byte, so the table has no two bytes on one
        // character.
        EXPECT_TRUE(tg::CodePageByte(read.Text[b].unicode(), back)) << b;
        EXPECT_EQ(back, b);
    }
    EXPECT_EQ(tg::EncodeText(read.Text, Cp), all);
    // A few characters the table must hold, and neighbours it must not.
    EXPECT_EQ(tg::CodePageChar(0x80), QChar(0x20AC));
    EXPECT_EQ(tg::CodePageChar(0x9F), QChar(0x0178));
    unsigned char byte = 0;
    EXPECT_FALSE(tg::CodePageByte(0x2500, byte));
    // U+0080 has no byte, because byte 0x80 already stands for the euro sign, and neither have box
    // drawing or characters beyond the first plane.
    EXPECT_FALSE(tg::CodePageByte(0x0080, byte));
    EXPECT_FALSE(tg::CodePageByte(0x1F600, byte));
}

TEST(TextCodec, RandomBytesRoundTrip) {
    QRandomGenerator random(1252);
    for (int run = 0; run < 300; ++run) {
        // Each run draws 1 to 199 random bytes.
        QByteArray bytes(int(random.bounded(1, 200)), Qt::Uninitialized);
        for (char& b : bytes)
            b = char(random.bounded(256));
        // Every third run stitches valid UTF-8 in between, so both ways are met.
        if (run % 3 == 0)
            bytes = QStringLiteral(u"é┌😀").toUtf8() + (run % 2 ? bytes : QByteArray("x"));
        const tg::DecodedText read = tg::DecodeText(bytes);
        // Whatever format the random bytes were read in, writing the decoded text in the kept
        // format must rebuild them exactly.
        EXPECT_EQ(tg::EncodeText(read.Text, tg::FormatToKeep(read.Format, read.Text)), bytes)
            << bytes.toHex().toStdString();
    }
}

TEST(TextCodec, NewAndChangedTextsChooseTheirFormat) {
    struct Case {
        const char* Name;
        TextFormat Read;
        QString Text;
        TextFormat ForNew;
        TextFormat Kept;
        QByteArray Bytes; // as kept
    };
    // FormatForNewText gives UTF-8 only when the text leaves the code page. FormatToKeep follows
    // the file instead: a UTF-8 file stays UTF-8 even when the code page would do. A text whose
    // code page bytes would be detected as UTF-8 on reading is written as UTF-8. A code page
    // format never carries a mark.
    const Case cases[] = {
        {"ascii", Cp, QStringLiteral("abc"), Cp, Cp, "abc"},
        {"code page letters", Cp, QStringLiteral(u"é€"), Cp, Cp, "\xE9\x80"},
        {"box drawing leaves the code page", Cp, QStringLiteral(u"é┌"), Utf8, Utf8,
         "\xC3\xA9\xE2\x94\x8C"},
        {"utf-8 file stays utf-8 when it fits the code page", Utf8, QStringLiteral(u"é"), Cp, Utf8,
         "\xC3\xA9"},
        {"utf-8 file keeps its mark", Utf8Bom, QStringLiteral(u"a█"), Utf8, Utf8Bom,
         "\xEF\xBB\xBF"
         "a\xE2\x96\x88"},
        {"code page bytes that would read as utf-8", Cp, QStringLiteral(u"Ã©"), Utf8, Utf8,
         "\xC3\x83\xC2\xA9"},
        {"a code page file asked for a mark gets none", TextFormat{TextEncoding::Windows1252, true},
         QStringLiteral("a"), Cp, Cp, "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(tg::FormatForNewText(c.Text), c.ForNew);
        const TextFormat kept = tg::FormatToKeep(c.Read, c.Text);
        EXPECT_EQ(kept, c.Kept);
        EXPECT_EQ(tg::EncodeText(c.Text, kept), c.Bytes);
    }
    // EncodeLines ends every line with CRLF, the last and empty ones included.
    EXPECT_EQ(tg::EncodeLines({QStringLiteral(u"█▓"), QString()}, Utf8),
              QByteArray("\xE2\x96\x88\xE2\x96\x93\r\n\r\n"));
    EXPECT_EQ(tg::EncodeLines({QStringLiteral(u"é")}, Cp), QByteArray("\xE9\r\n"));
}

TEST(TextCodec, EveryTextWrittenReadsBackAsItself) {
    // Texts from characters whose code page bytes are UTF-8 lead and
    // continuation bytes, so that some of them would be mistaken for UTF-8,
    // and U+FEFF, which a reader would take for a byte-order mark.
    const QString alphabet = QStringLiteral(u"\uFEFFaÃÂâð©€¢¿\u0081é ┌");
    QRandomGenerator random(7);
    for (int run = 0; run < 500; ++run) {
        QString text;
        const int length = int(random.bounded(1, 6));
        for (int i = 0; i < length; ++i)
            text += alphabet[int(random.bounded(alphabet.size() - (run % 2)))];
        // Whichever format the text was notionally read in, the bytes chosen for it must decode
        // back to the same text, mark-like U+FEFF and UTF-8-looking letters included.
        for (const TextFormat read : {Cp, Utf8, Utf8Bom}) {
            const QByteArray bytes = tg::EncodeText(text, tg::FormatToKeep(read, text));
            EXPECT_EQ(tg::DecodeText(bytes).Text, text) << bytes.toHex().toStdString();
        }
        const QStringList lines{text, QStringLiteral("x"), text};
        // LinesToBytes joins the lines with CRLF and ends with one, and the decoded text must keep
        // those line ends.
        EXPECT_EQ(tg::DecodeText(tg::LinesToBytes(lines)).Text,
                  lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    }
}

TEST(TextCodec, NothingIsReplacedSilently) {
    struct Case {
        const char* Name;
        QString Text;
        TextFormat Format;
        const char* Message;
    };
    const Case cases[] = {
        {"box drawing in the code page", QStringLiteral(u"ab┌"), Cp,
         "The character ┌ (U+250C) cannot be written in windows-1252"},
        {"emoji in the code page", QStringLiteral(u"\U0001F600"), Cp,
         "The character 😀 (U+1F600) cannot be written in windows-1252"},
        {"lone high surrogate in utf-8", QString(QChar(0xD83D)) + QLatin1Char('a'), Utf8,
         "The character (U+D83D) cannot be written in utf-8"},
        {"lone low surrogate in utf-8", QString(QChar(0xDE00)), Utf8Bom,
         "The character (U+DE00) cannot be written in utf-8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // EncodeText must throw an AppError naming the character, its code point and the encoding;
        // returning at all counts as a failure.
        try {
            tg::EncodeText(c.Text, c.Format);
            ADD_FAILURE() << "no error";
        } catch (const tg::AppError& error) {
            EXPECT_EQ(error.Message(), QString::fromUtf8(c.Message));
        }
    }
}

// Names match without regard to case, and "utf8" and "cp1252" are accepted too. Any other name, or
// an empty one, gives no encoding.
TEST(TextCodec, EncodingNames) {
    EXPECT_EQ(tg::EncodingName(TextEncoding::Utf8), QStringLiteral("utf-8"));
    EXPECT_EQ(tg::EncodingName(TextEncoding::Windows1252), QStringLiteral("windows-1252"));
    EXPECT_EQ(tg::EncodingByName(u"UTF-8"), TextEncoding::Utf8);
    EXPECT_EQ(tg::EncodingByName(u"utf8"), TextEncoding::Utf8);
    EXPECT_EQ(tg::EncodingByName(u"Windows-1252"), TextEncoding::Windows1252);
    EXPECT_EQ(tg::EncodingByName(u"cp1252"), TextEncoding::Windows1252);
    EXPECT_EQ(tg::EncodingByName(u"latin1"), std::nullopt);
    EXPECT_EQ(tg::EncodingByName(u""), std::nullopt);
    EXPECT_EQ(tg::CodePageNumber(), 1252);
}

TEST(TextCodec, UserPerceivedCharacters) {
    struct Case {
        const char* Name;
        QString Text;
        QStringList Characters;
    };
    const Case cases[] = {
        {"empty", QString(), {}},
        {"ascii", QStringLiteral("ab"), {QStringLiteral("a"), QStringLiteral("b")}},
        {"combining mark stays with its base",
         QStringLiteral(u"e\u0301x"),
         {QStringLiteral(u"e\u0301"), QStringLiteral("x")}},
        {"surrogate pair",
         QStringLiteral(u"\U0001F600█"),
         {QStringLiteral(u"\U0001F600"), QStringLiteral(u"█")}},
        {"braille and cjk", QStringLiteral(u"⣿字"), {QStringLiteral(u"⣿"), QStringLiteral(u"字")}},
    };
    // Characters are user-perceived: a combining mark stays with its base, and a surrogate pair
    // counts as one. FirstUserCharacter is the first of these, or empty for empty text.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(tg::UserCharacters(c.Text), c.Characters);
        EXPECT_EQ(tg::FirstUserCharacter(c.Text),
                  c.Characters.isEmpty() ? QString() : c.Characters.front());
    }
}

} // namespace
