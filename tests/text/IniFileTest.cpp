/*
 * Checks TIniFile, which reads its file when constructed and throws EFileError there if the file
 * is oversized or cannot be read, while a missing file reads as empty. Section and key names match
 * without regard to case, and the first of duplicate keys wins. Each write goes to disk at once,
 * changing only the written line or adding a key to its section or a section at the end, and
 * leaves comments, blanks, padding and CRLF endings as they were. Files are decoded as UTF-8 only
 * when they are valid UTF-8, and are written in Windows-1254 unless a value needs UTF-8.
 */
#include "TestSupport.h"
#include "platform/text/CodePage.h"
#include "platform/text/Exception.h"
#include "platform/text/FormatSettings.h"
#include "platform/text/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace {

// A comment, a padded key and value, a number and a non-number, two keys differing only in case, a
// blank line and a commented key, each line ending in CRLF; one value holds a byte above 127 so
// decoding by code page is exercised.
const QByteArray Sample = "; kept comment\r\n"
                          "[Program]\r\n"
                          "  DateFormat = dd.mm.yyyy  \r\n"
                          "NewDate=0\r\n"
                          "Flag=abc\r\n"
                          "UseDate=15.09.2023\r\n"
                          "Dup=first\r\n"
                          "dup=second\r\n"
                          "\r\n"
                          "[Other]\r\n"
                          "Name=\xDE" "ube\r\n"
                          "; Name=commented out\r\n";

}  // namespace

TEST(IniFile, ReadsWithoutRegardToCase)
{
    TestFolder folder;
    folder.Write("a.ini", Sample);
    const TIniFile ini(folder.Path("a.ini"));

    // Blanks around key and value are dropped on reading, and of "Dup" and "dup" only the first
    // counts.
    EXPECT_EQ(ini.ReadString("PROGRAM", "dateformat", "x"), "dd.mm.yyyy");
    EXPECT_EQ(ini.ReadString("program", "DUP", "x"), "first");
    EXPECT_EQ(ini.ReadString("other", "name", "x"), QStringLiteral("Şube"));
    EXPECT_EQ(ini.ReadString("Other", "missing", "x"), "x");
    EXPECT_EQ(ini.ReadString("Missing", "Name", "x"), "x");
    EXPECT_EQ(ini.ReadInteger("Program", "NewDate", 1), 0);
    // "abc" is no integer, so the default comes back; ReadBool gives true for it here and false
    // for "0".
    EXPECT_EQ(ini.ReadInteger("Program", "Flag", 7), 7);
    EXPECT_TRUE(ini.ReadBool("Program", "Flag", true));
    EXPECT_FALSE(ini.ReadBool("Program", "NewDate", true));
    EXPECT_EQ(DateOf(ini.ReadDate("Program", "UseDate", 0)), QDate(2023, 9, 15));
    // An unreadable date gives back the default.
    EXPECT_EQ(ini.ReadDate("Program", "Flag", 5.0), 5.0);

    EXPECT_TRUE(ini.SectionExists("OTHER"));
    EXPECT_FALSE(ini.SectionExists("Name"));
    EXPECT_TRUE(ini.ValueExists("program", "usedate"));
    // A commented line is not a key, so "; Name" is not found.
    EXPECT_FALSE(ini.ValueExists("Other", "; Name"));
    // Keys are listed in file order with their first spelling, so "Dup" appears once although
    // "dup" follows.
    EXPECT_EQ(ini.ReadSection("Program"), QStringList({"DateFormat", "NewDate", "Flag", "UseDate", "Dup"}));
    EXPECT_EQ(ini.ReadSections(), QStringList({"Program", "Other"}));
}

TEST(IniFile, WritesKeepEverythingElse)
{
    TestFolder folder;
    folder.Write("a.ini", Sample);
    TIniFile ini(folder.Path("a.ini"));
    // The key is found whatever its case; the line keeps the file's spelling and only the value
    // changes.
    ini.WriteString("program", "newdate", "1");
    ini.WriteInteger("Program", "Count", -3);
    ini.WriteBool("Other", "On", true);
    ini.WriteBool("New", "Off", false);

    // New keys go after the section's last non-blank line: Count before the blank line in Program,
    // On after the trailing comment in Other; a new section goes at the end, bools are written as
    // 1 and 0, and every untouched line, padding included, comes out byte for byte.
    EXPECT_EQ(folder.Read("a.ini"), "; kept comment\r\n"
                                    "[Program]\r\n"
                                    "  DateFormat = dd.mm.yyyy  \r\n"
                                    "NewDate=1\r\n"
                                    "Flag=abc\r\n"
                                    "UseDate=15.09.2023\r\n"
                                    "Dup=first\r\n"
                                    "dup=second\r\n"
                                    "Count=-3\r\n"
                                    "\r\n"
                                    "[Other]\r\n"
                                    "Name=\xDE" "ube\r\n"
                                    "; Name=commented out\r\n"
                                    "On=1\r\n"
                                    "[New]\r\n"
                                    "Off=0\r\n");

    // Deleting matches case as reading does; the file is opened again to check the result on disk.
    ini.DeleteKey("PROGRAM", "flag");
    ini.EraseSection("other");
    const TIniFile reread(folder.Path("a.ini"));
    EXPECT_FALSE(reread.ValueExists("Program", "Flag"));
    EXPECT_FALSE(reread.SectionExists("Other"));
    EXPECT_EQ(reread.ReadInteger("Program", "Count", 0), -3);
    EXPECT_EQ(reread.ReadSections(), QStringList({"Program", "New"}));
}

TEST(IniFile, MissingFileReadsEmptyAndIsCreatedByTheFirstWrite)
{
    TestFolder folder;
    TIniFile ini(folder.Path("new.ini"));
    // Reading, erasing or deleting on a missing file must not create it; only a write does.
    EXPECT_TRUE(ini.ReadSections().isEmpty());
    EXPECT_FALSE(QFile::exists(folder.Path("new.ini")));
    ini.EraseSection("Nothing");
    ini.DeleteKey("Nothing", "Key");
    EXPECT_FALSE(QFile::exists(folder.Path("new.ini")));

    ini.WriteString("Program", "DataDir", QStringLiteral("Ağaç İşleri"));
    ini.WriteDate("Program", "UseDate", EncodeDate(2023, 9, 15));
    // The new file gets CRLF endings and code-page bytes for the Turkish letters, and the date is
    // written in the default dd.mm.yyyy format.
    EXPECT_EQ(folder.Read("new.ini"), "[Program]\r\nDataDir=A\xF0" "a\xE7 \xDD\xFEleri\r\nUseDate=15.09.2023\r\n");
}

TEST(IniFile, Utf8FilesReadTheSameAndValuesOutsideTheCodePageSurvive)
{
    TestFolder folder;
    const QString text = QStringLiteral("[Program]\nDataDir=Ağaç İşleri\n");
    // The same text stored as code-page bytes and as UTF-8 must read alike, which rests on the
    // UTF-8 check during decoding.
    folder.Write("ansi.ini", CodePage::ToAnsi(text));
    folder.Write("utf8.ini", text.toUtf8());
    EXPECT_EQ(TIniFile(folder.Path("ansi.ini")).ReadString("Program", "DataDir", ""), QStringLiteral("Ağaç İşleri"));
    EXPECT_EQ(TIniFile(folder.Path("utf8.ini")).ReadString("Program", "DataDir", ""), QStringLiteral("Ağaç İşleri"));

    // Windows-1254 cannot hold these: the file is written in UTF-8 instead of losing them.
    TIniFile ini(folder.Path("wide.ini"));
    ini.WriteString("Program", "DataDir", QStringLiteral("Şube 中文"));
    EXPECT_EQ(TIniFile(folder.Path("wide.ini")).ReadString("Program", "DataDir", ""), QStringLiteral("Şube 中文"));
}

TEST(IniFile, LineBreaksInValuesCannotSplitTheFile)
{
    TestFolder folder;
    TIniFile ini(folder.Path("a.ini"));
    // Each line break character in a value becomes one blank, so CR LF becomes two blanks and the
    // value cannot open a new section or key.
    ini.WriteString("S", "Key", "one\r\n[Injected]\nx=1");
    const TIniFile reread(folder.Path("a.ini"));
    EXPECT_EQ(reread.ReadSections(), QStringList({"S"}));
    EXPECT_EQ(reread.ReadString("S", "Key", ""), "one  [Injected] x=1");
}

TEST(IniFile, UnwritableFileRaisesAFileError)
{
    TestFolder folder;
    TIniFile ini(folder.Path("missing-folder/a.ini"));
    // The write fails because the folder does not exist, and the failure must arrive as
    // EFileError.
    EXPECT_THROW(ini.WriteString("S", "Key", "v"), EFileError);
}

// A file past the limit (sparse: it costs no disk) is refused with a message
// before it is read, and nothing replaces it.
TEST(IniFile, AFileOverTheLimitIsRefusedAndKept)
{
    TestFolder folder;
    const QString path = folder.Path("big.ini");
    folder.Write("big.ini", Sample);
    // One byte over MaxFileBytes; QFile::resize pads with zeros after the sample, so the file
    // still starts with the sample.
    ASSERT_TRUE(QFile::resize(path, TIniFile::MaxFileBytes + 1));
    try {
        TIniFile ini(path);
        ADD_FAILURE() << "read as " << ini.ReadSections().size() << " sections";
        ini.WriteString("Program", "NewDate", "1");
    } catch (const EFileError& error) {
        EXPECT_TRUE(error.Message().contains(QStringLiteral("okunamadı"))) << error.Message().toStdString();
    }
    // Size and first bytes are unchanged, so the refusal did not rewrite the file.
    EXPECT_EQ(QFileInfo(path).size(), TIniFile::MaxFileBytes + 1);
    EXPECT_TRUE(TestFolder::ReadFile(path).startsWith(Sample));

    // At the limit it still reads.
    ASSERT_TRUE(QFile::resize(path, TIniFile::MaxFileBytes));
    // At exactly MaxFileBytes the file reads again, and the keys before the zero padding are
    // found.
    EXPECT_EQ(TIniFile(path).ReadString("Program", "Flag", ""), "abc");
}

// A settings file that is there but cannot be read is refused, not taken for
// an empty one that the next write would replace. (A folder stands in for a
// file of another user: the tests run as root, who reads every file.)
TEST(IniFile, AFileThatCannotBeReadIsRefused)
{
    TestFolder folder;
    // A folder under the file's name exists but cannot be read as a file.
    ASSERT_TRUE(QDir(folder.Path("")).mkdir("Database.ini"));
    try {
        const TIniFile ini(folder.Path("Database.ini"));
        ADD_FAILURE() << "read as " << ini.ReadSections().size() << " sections";
    } catch (const EFileError& error) {
        // The message starts with the quoted full path, and a reason follows the colon.
        EXPECT_TRUE(error.Message().startsWith("\"" + folder.Path("Database.ini") + "\" dosyası okunamadı: "))
            << error.Message().toStdString();
    }
    // Only an existing file that cannot be read is refused.
    EXPECT_NO_THROW(TIniFile(folder.Path("missing.ini")).ReadSections()) << "a missing file is an empty one";
}

// Random files made of INI syntax and Turkish letters: reading never fails, a
// write changes exactly the written value, and the file reads back the same.
TEST(IniFile, RandomFilesKeepTheirValuesAcrossWrites)
{
    TestFolder folder;
    std::mt19937 random(1254);
    // Brackets, '=', ';', blanks, CR, LF and code-page letters, so random files hold sections,
    // keys, comments and stray line breaks.
    const QByteArray alphabet("[]=; \r\nabAB\xC7\xF0\xFD\xDD\t");
    const QStringList names{"a", "B", "ab", "Ş", ""};
    for (int round = 0; round < 2000; ++round) {
        QByteArray bytes;
        const int length = static_cast<int>(random() % 120);
        for (int i = 0; i < length; ++i)
            bytes += alphabet.at(static_cast<qsizetype>(random() % alphabet.size()));
        SCOPED_TRACE(bytes.toStdString());
        folder.Write("r.ini", bytes);

        TIniFile ini(folder.Path("r.ini"));
        const QString section = names.at(static_cast<qsizetype>(random() % names.size()));
        // The key is drawn from all names but the last, the empty one, so a key is never empty
        // while a section may be.
        const QString key = names.at(static_cast<qsizetype>(random() % (names.size() - 1)));
        std::map<std::pair<QString, QString>, QString> before;
        for (const QString& s : ini.ReadSections()) {
            for (const QString& k : ini.ReadSection(s)) {
                // Every value except the one about to be written is recorded as the reader saw it
                // before the write, matched without regard to case as the file does.
                if (s.compare(section, Qt::CaseInsensitive) != 0 || k.compare(key, Qt::CaseInsensitive) != 0)
                    before[{s, k}] = ini.ReadString(s, k, "");
            }
        }
        ini.WriteString(section, key, QStringLiteral("değer"));
        before[{section, key}] = QStringLiteral("değer");

        const TIniFile reread(folder.Path("r.ini"));
        for (const auto& [where, value] : before)
            ASSERT_EQ(reread.ReadString(where.first, where.second, "<none>"), value)
                << where.first.toStdString() << "/" << where.second.toStdString();
    }
}

TEST(IniFile, ListsTheKeysAndSectionsOfALargeFileOnceEachInFileOrder)
{
    // 100,000 users as a large password file holds them, with names that come
    // again in another case (listed once, where first seen), comments and
    // lines without a key; then as many sections.
    constexpr int Count = 100'000;
    QByteArray bytes = "[Kullan\xFD" "c\xFDlar]\r\n";
    QStringList keys;
    for (int i = 0; i < Count; ++i) {
        const QByteArray name = "\xDE" "ube" + QByteArray::number(i);
        bytes += name + "=$argon2id$v=19$m=65536,t=2,p=1$c2FsdA$ZGlnZXN0\r\n";
        keys.append(QStringLiteral("Şube%1").arg(i));
        if (i % 10 == 0)
            bytes += "\xFE" "UBE" + QByteArray::number(i / 2) + " = again\r\n; \xDE" "ube=comment\r\nno key\r\n\r\n";
    }
    QByteArray sections = "[Di\xF0" "er]\r\nA=1\r\n";
    QStringList sectionNames{QStringLiteral("Kullanıcılar"), QStringLiteral("Diğer")};
    for (int i = 0; i < Count; ++i) {
        sections += "[B\xF6l\xFCm" + QByteArray::number(i) + "]\r\nA=1\r\n";
        sectionNames.append(QStringLiteral("Bölüm%1").arg(i));
        if (i % 10 == 0)
            sections += "[b\xD6L\xDCM" + QByteArray::number(i / 2) + "]\r\n[kullan\xFD" "c\xFDlar]\r\n";
    }
    TestFolder folder;
    folder.Write("big.ini", bytes + sections);
    const TIniFile ini(folder.Path("big.ini"));

    // The section is found by a lower-case name, and both lists must hold each name once, in the
    // spelling and order where it first appeared.
    EXPECT_EQ(ini.ReadSection(QStringLiteral("kullanıcılar")), keys);
    EXPECT_EQ(ini.ReadSections(), sectionNames);
}
