/*
 * Checks the byte-substitution coder through its tables and functions. Each row is a 256-byte
 * table that must undo itself, must turn typed text into bytes an INI line can hold, and must
 * differ from every other row. CodeText picks a row for each byte position between first and last,
 * so coding twice with the same arguments restores the input. A pinned hex result keeps stored
 * texts readable, and a last test checks Base64Encode against known encodings.
 */
#include "TestSupport.h"
#include "components/LibCoder.h"
#include "platform/text/CodePage.h"

#include <gtest/gtest.h>

#include <random>

using namespace LibCoder;

namespace {

// Returns false for seven fixed upper-half bytes, which Typed and SafeInIni both exclude.
bool DefinedInWindows1254(unsigned char byte)
{
    return byte != 0x81 && byte != 0x8D && byte != 0x8E && byte != 0x8F && byte != 0x90 && byte != 0x9D
           && byte != 0x9E;
}

// Printable characters people type: ASCII and the defined upper half but for
// the non-breaking space, the soft hyphen and the rare marks the coder swaps
// with the characters an INI line cannot hold.
bool Typed(unsigned char byte)
{
    const QByteArray rare("\x86\x87\x88\x89\x98");
    return (byte >= 0x20 && byte <= 0x7E)
           || (byte >= 0x80 && DefinedInWindows1254(byte) && byte != 0xA0 && byte != 0xAD
               && !rare.contains(static_cast<char>(byte)));
}

// Rejects control bytes, the space, DEL, the non-breaking space, the seven bytes above and the INI
// markers =, [, ] and ;, so a coded byte can sit inside a key or value.
bool SafeInIni(unsigned char byte)
{
    return byte > 0x20 && byte != 0x7F && byte != 0xA0 && DefinedInWindows1254(byte)
           && !QByteArray("=[];").contains(static_cast<char>(byte));
}

}  // namespace

TEST(LibCoder, RowsAreSelfInverseAndKeepTypedTextSafe)
{
    for (int row = 1; row <= CoderRows; ++row) {
        SCOPED_TRACE(row);
        const QByteArray& table = CoderRow(row);
        ASSERT_EQ(table.size(), 256);
        int moved = 0;
        for (int b = 0; b < 256; ++b) {
            const auto coded = static_cast<unsigned char>(table.at(b));
            // table[table[b]] == b makes each row its own inverse, which is what lets CodeText
            // decode with the same call that encoded.
            ASSERT_EQ(static_cast<unsigned char>(table.at(coded)), b) << "byte " << b;
            if (Typed(static_cast<unsigned char>(b))) {
                EXPECT_TRUE(SafeInIni(coded)) << "byte " << b << " codes to " << int(coded);
                moved += coded != b;
            }
        }
        // Typed accepts 95 ASCII bytes and 114 upper-half bytes, so a count of 209 means no typed
        // byte maps to itself.
        EXPECT_EQ(moved, 209) << "every typed character changes";
        for (int other = 1; other < row; ++other)
            EXPECT_NE(table, CoderRow(other));
    }
}

TEST(LibCoder, CodingTwiceGivesTheTextBack)
{
    // The fixed seed keeps failures reproducible. first ranges over -1..6, and last and start over
    // 0..8, so arguments outside the rows are reached too.
    std::mt19937 random(6);
    for (int round = 0; round < 500; ++round) {
        QByteArray text(static_cast<qsizetype>(random() % 40), '\0');
        for (char& c : text)
            c = static_cast<char>(random() % 256);
        const int first = static_cast<int>(random() % 8) - 1;
        const int last = static_cast<int>(random() % 9);
        const int start = static_cast<int>(random() % 9);
        const QByteArray coded = CodeText(text, first, last, start);
        ASSERT_EQ(coded.size(), text.size());
        ASSERT_EQ(CodeText(coded, first, last, start), text);
    }
    EXPECT_TRUE(CodeText("", 1, 6, 1).isEmpty());
}

TEST(LibCoder, RowsFollowThePosition)
{
    const QByteArray text(14, 'a');
    const QByteArray coded = CodeText(text, 1, 6, 1);
    for (int i = 0; i < text.size(); ++i)
        EXPECT_EQ(coded.at(i), CoderRow(i % 6 + 1).at('a')) << "position " << i;

    // First above last: every byte uses row first. Start below first starts at first.
    EXPECT_EQ(CodeText("aaa", 4, 2, 1), QByteArray(3, CoderRow(4).at('a')));
    // start 0 lies below first 3, so coding begins at row 3, exactly as with start 3.
    EXPECT_EQ(CodeText("aa", 3, 4, 0), CodeText("aa", 3, 4, 3));
    // A last of 9, past the rows, gives the same result here as 6.
    EXPECT_EQ(CodeText("aa", 5, 9, 5), CodeText("aa", 5, 6, 5));
}

TEST(LibCoder, StoredNamesStayReadable)
{
    // Password files hold texts coded with these rows: the rows may never change.
    const QByteArray coded = CodeText(CodePage::ToAnsi(QStringLiteral("Zelpak Şişli=;[ ]")), 1, 6, 1);
    // A pinned value: any change to a row or to the position rule would break decoding of texts
    // already stored.
    EXPECT_EQ(coded.toHex(), QByteArray("b96e513653c487f724e265408989879898"));
    EXPECT_EQ(CodePage::FromAnsi(CodeText(coded, 1, 6, 1)), QStringLiteral("Zelpak Şişli=;[ ]"));
}

TEST(LibCoder, Base64)
{
    const struct {
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"},
        {QByteArray("\xFB\xFF\xBF", 3), "+/+/"},
    };
    // The last case's three bytes encode to the alphabet's '+' and '/' characters, and the shorter
    // inputs show the padding with '='.
    for (const auto& c : cases)
        EXPECT_EQ(Base64Encode(c.bytes), c.text);
}
