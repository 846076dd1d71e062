/*
 * Exercises string and file helpers: quoting with doubled quote characters, adding a trailing
 * separator, mapping characters, splitting at the last separator, and parsing delimited lines with
 * quoted fields. It also covers listing folders and files under a wildcard path, opening a file
 * through the shell and reading the local IP address. Table cases run under SCOPED_TRACE so a
 * failure names its input. The listing tests first build a temporary folder holding folders, a
 * hidden one among them, and files with several extensions.
 */
#include "TestSupport.h"
#include "components/LibTarvik.h"

#include <QDir>
#include <QHostAddress>

#include <gtest/gtest.h>

using namespace LibTarvik;

TEST(LibTarvik, QuotesAndTrailingCharacters)
{
    // An empty text still gets both quotes, and each embedded quote is doubled.
    EXPECT_EQ(QuoteText("", u'\''), "''");
    EXPECT_EQ(QuoteText("Ali'nin 'okulu'", u'\''), "'Ali''nin ''okulu'''");
    EXPECT_EQ(QuoteText("a\"b", u'"'), "\"a\"\"b\"");
    // An empty path gets no separator, and a path already ending in it is left as it is.
    EXPECT_EQ(AddTrailingChar("", u'/'), "");
    EXPECT_EQ(AddTrailingChar("/data", u'/'), "/data/");
    EXPECT_EQ(AddTrailingChar("/data/", u'/'), "/data/");
    EXPECT_EQ(AddTrailingChar("/", u'/'), "/");
}

TEST(LibTarvik, MapCharsUsesTheShorterSet)
{
    const struct {
        QString text, from, to, mapped;
    } cases[] = {
        {"a\\b/c", "\\/", QStringLiteral("ææ"), QStringLiteral("aæbæc")},
        {"abc", "abc", "x", "xbc"},        // surplus of the source set ignored
        {"abc", "a", "xyz", "xbc"},        // surplus of the target set ignored
        {"abc", "abc", "", "abc"},
        {"aaa", "aa", "xy", "xxx"},        // the first position decides
        {"", "a", "b", ""},
    };
    // Pairs run only to the length of the shorter set, and for a repeated source character the
    // first pair wins, so "aa" mapped to "xy" turns "aaa" into "xxx".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString() + " " + c.from.toStdString());
        EXPECT_EQ(MapChars(c.text, c.from, c.to), c.mapped);
    }
}

TEST(LibTarvik, SplitAtLastChar)
{
    const struct {
        QString text;
        QChar separator;
        bool trim;
        QString left, right;
    } cases[] = {
        {"Ali Veli Yılmaz", u' ', true, "Ali Veli", QStringLiteral("Yılmaz")},
        {"Ali", u' ', true, "Ali", ""},
        {"Bilişim/Web Programcılığı", u'/', false, QStringLiteral("Bilişim"), QStringLiteral("Web Programcılığı")},
        {"a b  ", u' ', false, "a", "b  "},  // trailing run stays on the right
        {"ab//", u'/', false, "ab//", ""},
        {" Ankara  01.02.2005\t", u' ', true, "Ankara", "01.02.2005"},
        {"", u' ', true, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // The preset values prove both outputs are overwritten, even for an empty text or one
        // without the separator.
        QString left = "x";
        QString right = "y";
        SplitAtLastChar(c.text, left, right, c.separator, c.trim);
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(right, c.right);
    }
}

TEST(LibTarvik, SplitDelimitedReadsQuotedFields)
{
    const struct {
        QString line;
        QStringList fields;
    } cases[] = {
        {"a;b;c", {"a", "b", "c"}},
        {"a;b;", {"a", "b"}},
        {"a;;c", {"a", "", "c"}},
        {"\"x;y\";\"say \"\"hi\"\"\";z", {"x;y", "say \"hi\"", "z"}},
        {"ab\"c;d", {"abc", "d"}},         // a lone quote in a plain field is dropped
        {"\"q\"tail;d", {"q", "d"}},       // text after the closing quote is dropped
        {"\"a\"b\"c\";d", {"a", "d"}},
        {"\"\";b", {"", "b"}},
        {"\"open;end", {""}},              // an unterminated quoted field loses its tail
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        QStringList grown;
        // true lets the list grow to the field count. A trailing separator adds no empty field,
        // and an empty line gives no fields at all.
        SplitDelimited(c.line, grown, u';', true);
        EXPECT_EQ(grown, c.fields);
    }

    QStringList fixed{"old", "old", "old", "old"};
    // With false the list keeps its four entries: missing fields become empty and surplus fields
    // are dropped.
    SplitDelimited("1;2", fixed, u';', false);
    EXPECT_EQ(fixed, QStringList({"1", "2", "", ""}));
    SplitDelimited("1;2;3;4;5;6", fixed, u';', false);
    EXPECT_EQ(fixed, QStringList({"1", "2", "3", "4"}));

    qsizetype pos = 0;
    // pos starts at 0, stands at 4 after the first field and at 7, past the five-character line,
    // after the last.
    EXPECT_EQ(NextDelimitedField("ab;cd", pos, u';'), "ab");
    EXPECT_EQ(pos, 4);
    EXPECT_EQ(NextDelimitedField("ab;cd", pos, u';'), "cd");
    EXPECT_EQ(pos, 7);
}

TEST(LibTarvik, ListsFoldersAndFiles)
{
    TestFolder folder;
    QDir root(folder.Path(""));
    for (const char* name : {"beta", "Alfa", ".gizli", "çam"})
        ASSERT_TRUE(root.mkdir(name));
    for (const char* name : {"b.fr3", "A.fr3", "c.txt", "nokta.ek.fr3"})
        folder.Write(name, "x");

    QStringList list{"kept"};
    // true replaces "kept". The expected names include dotless folders and one starting with a
    // dot, so "*.*" matches them, while the files are left out.
    ListSubFolders(list, folder.Path("*.*"), "", true);
    EXPECT_EQ(list, QStringList({".gizli", "Alfa", "beta", QStringLiteral("çam")}));

    list = {"kept"};
    // false appends after "kept" and puts the prefix before each folder name.
    ListSubFolders(list, folder.Path("*"), ">", false);
    EXPECT_EQ(list, QStringList({"kept", ">.gizli", ">Alfa", ">beta", QStringLiteral(">çam")}));

    // Only the .fr3 files are listed; c.txt is not.
    ListFiles(list, folder.Path("*.fr3"), "", true, false);
    EXPECT_EQ(list, QStringList({"A.fr3", "b.fr3", "nokta.ek.fr3"}));
    // The last argument drops only the final extension, so nokta.ek.fr3 becomes nokta.ek.
    ListFiles(list, folder.Path("*.fr3"), "", true, true);
    EXPECT_EQ(list, QStringList({"A", "b", "nokta.ek"}));

    // A missing folder yields an empty list when clearing, and leaves the list untouched when
    // appending.
    ListSubFolders(list, folder.Path("yok/*.*"), "", true);
    EXPECT_TRUE(list.isEmpty());
    list = {"kept"};
    ListFiles(list, folder.Path("yok/*.*"), "", false, false);
    EXPECT_EQ(list, QStringList({"kept"}));
}

TEST(LibTarvik, ShellAndNetwork)
{
    TestFolder folder;
    // The file does not exist, since the new folder is empty.
    EXPECT_EQ(ShellOpen(folder.Path("Parvolenkista.chm")), ShellFileNotFound);

    QHostAddress address;
    // The returned text must parse as an IPv4 address.
    ASSERT_TRUE(address.setAddress(LocalIpAddress()));
    EXPECT_EQ(address.protocol(), QAbstractSocket::IPv4Protocol);
}
