/*
 * Checks CodePage conversions between QString and single-byte Windows code pages, with
 * Windows-1254 used when none is passed. ToAnsi reports through its flag whether every character
 * had a byte, FromAnsi maps bytes back, and DecodeTextFile chooses between UTF-8 and the code
 * page.
 */
#include "platform/text/CodePage.h"

#include <gtest/gtest.h>

TEST(CodePage, TurkishLettersUseTheirWindows1254Bytes)
{
    const QString letters = QStringLiteral("ğüşıöçĞÜŞİÖÇ€");
    const QByteArray bytes("\xF0\xFC\xFE\xFD\xF6\xE7\xD0\xDC\xDE\xDD\xD6\xC7\x80");
    bool exact = false;
    // exact starts false so the case sees ToAnsi set it rather than leave it alone.
    EXPECT_EQ(CodePage::ToAnsi(letters, &exact), bytes);
    EXPECT_TRUE(exact);
    EXPECT_EQ(CodePage::FromAnsi(bytes), letters);
}

TEST(CodePage, EveryByteSurvivesTheRoundTrip)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    bool exact = false;
    // Decoding all 256 byte values and encoding the text again gives the same bytes, so in the
    // default code page no byte is lost or merged with another.
    EXPECT_EQ(CodePage::ToAnsi(CodePage::FromAnsi(all), &exact), all);
    EXPECT_TRUE(exact);
}

TEST(CodePage, TheSameBytesReadByTheirCodePage)
{
    const QByteArray bytes("\xD0\xDD\xDE\xFD\x80\x8A");
    const struct {
        CodePage::TAnsiCodePage codePage;
        QString text;
    } cases[] = {
        {CodePage::TAnsiCodePage::Windows1254, QStringLiteral("ĞİŞı€Š")},
        {CodePage::TAnsiCodePage::Windows1252, QStringLiteral("ÐÝÞý€Š")},
    };
    for (const auto& c : cases) {
        // The same six bytes give different letters in the two code pages, and each text encodes
        // back to those bytes exactly.
        EXPECT_EQ(CodePage::FromAnsi(bytes, c.codePage), c.text);
        bool exact = false;
        EXPECT_EQ(CodePage::ToAnsi(c.text, c.codePage, &exact), bytes);
        EXPECT_TRUE(exact);
    }
}

TEST(CodePage, CharactersOutsideTheCodePageBecomeQuestionMarks)
{
    // exact starts true here so the case sees it cleared.
    bool exact = true;
    // The middle character has no byte and becomes '?', while the last one keeps a byte of its
    // own.
    EXPECT_EQ(CodePage::ToAnsi(QStringLiteral("a中ß"), &exact), QByteArray("a?\xDF"));
    EXPECT_FALSE(exact);
}

TEST(CodePage, TextFilesReadAsUtf8OnlyWhenTheyAreUtf8)
{
    const struct {
        const char* name;
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"ascii", "DataDir=abc", QStringLiteral("DataDir=abc")},
        {"windows-1254", "\xDE" "ube \xDD\xFE", QStringLiteral("Şube İş")},
        {"utf-8", QStringLiteral("Şube İş").toUtf8(), QStringLiteral("Şube İş")},
        {"utf-8 with BOM", "\xEF\xBB\xBF" + QStringLiteral("ağaç").toUtf8(), QStringLiteral("ağaç")},
        {"invalid utf-8", "\xC7\x41", QStringLiteral("ÇA")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Bytes are read as UTF-8 only when they are valid UTF-8, with a leading BOM dropped; an
        // invalid two-byte sequence is read byte by byte in the code page, and plain ASCII reads
        // the same either way.
        EXPECT_EQ(CodePage::DecodeTextFile(c.bytes), c.text);
    }
}
