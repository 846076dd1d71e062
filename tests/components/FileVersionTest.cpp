/*
 * Tests a version-information record and the component that owns it. The record holds the usual
 * version texts, a publish date cut to whole seconds, and version numbers whose parts may be
 * derived from that date. It saves itself as an info file plus a resource script and loads the
 * info file back. The component adds the info file's name and folder, the date modes, and
 * command-like properties that read, save or renew at once. While loading, the component keeps
 * properties as written, and Loaded then applies them.
 */
#include "VersionTestSupport.h"

#include "TestSupport.h"
#include "components/FileVersion.h"
#include "platform/text/Exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// The program's formats: dates dd.mm.yyyy, times hh:mm.
class FileVersionTest : public ::testing::Test {
protected:
    FileVersionTest()
    {
        // The tests start from default format settings and only shorten the long time format, so
        // times print without seconds.
        FormatSettings = TFormatSettings{};
        FormatSettings.LongTimeFormat = QStringLiteral("hh:mm");
    }

    FormatSettingsScope formats_;
    TestFolder folder_;
};

TEST_F(FileVersionTest, NewRecordReadsOneZeroZeroZeroPublishedNow)
{
    // The stored date is cut to whole seconds, so it can lie up to a second before the moment the
    // record was made; one second of slack keeps the lower bound valid.
    const TDateTime before = Now() - 1.0 / 86400;  // cut to seconds
    const TFileVerInfo info;
    EXPECT_EQ(info.FileVersion(), "1.0.0.0");
    EXPECT_EQ(info.ProductVersion(), "1.0.0.0");
    EXPECT_FALSE(info.VersionNo().HasDateMode());
    EXPECT_EQ(info.IniSectionName(), "VersionInfo");
    EXPECT_GE(info.PublishDate(), before);
    EXPECT_LE(info.PublishDate(), Now());
    EXPECT_EQ(SplitDateTime(info.PublishDate()).MSecOfDay % 1000, 0);
}

TEST_F(FileVersionTest, PublishDateRules)
{
    struct Case {
        const char* name;
        std::function<void(TFileVerInfo&)> write;
        TDateTime stored;
    };
    // Each case starts from 2023-07-01 08:30 with the build number taken from the date. A value of
    // 0 reads as 1 January 2000. Milliseconds are dropped rather than rounded, so 23:59:59.999
    // stays on the same day. Each setter goes through the same cut, and a text that is not a valid
    // date leaves the earlier date.
    const std::vector<Case> cases = {
        {"0 is 1 January 2000", [](TFileVerInfo& i) { i.SetPublishDate(0); }, At(2000, 1, 1)},
        {"milliseconds are cut", [](TFileVerInfo& i) { i.SetPublishDate(At(2024, 3, 20, 11, 0, 0, 400)); },
         At(2024, 3, 20, 11)},
        {"cut, not rounded", [](TFileVerInfo& i) { i.SetPublishDate(At(2024, 3, 20, 23, 59, 59, 999)); },
         At(2024, 3, 20, 23, 59, 59)},
        {"through VerDateTime", [](TFileVerInfo& i) { i.SetVerDateTime(At(2024, 3, 20, 11, 0, 0, 400)); },
         At(2024, 3, 20, 11)},
        {"through PublishDateStr", [](TFileVerInfo& i) { i.SetPublishDateStr("20.03.2024 11:00"); },
         At(2024, 3, 20, 11)},
        {"unreadable text keeps the date", [](TFileVerInfo& i) { i.SetPublishDateStr("31.02.2024"); },
         At(2023, 7, 1, 8, 30)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFileVerInfo info;
        info.SetFileVersion("1.1.1.0");
        info.VersionNo().SetBuildNoFromDate(true);
        info.SetPublishDate(At(2023, 7, 1, 8, 30));
        c.write(info);
        EXPECT_EQ(info.PublishDate(), c.stored);
        // The build number follows the publish date's day, whatever the time.
        EXPECT_EQ(info.VersionNo().BuildVer(), SplitDateTime(c.stored).Day - 36526);
    }
}

TEST_F(FileVersionTest, PublishDateStrReadsDateAndTime)
{
    TFileVerInfo info;
    info.SetPublishDate(At(2024, 3, 20, 11));
    // ProgDateStr shows only the date, while PublishDateStr adds the time unless it is midnight.
    EXPECT_EQ(info.PublishDateStr(), "20.03.2024 11:00");
    EXPECT_EQ(info.ProgDateStr(), "20.03.2024");
    info.SetPublishDate(At(2024, 3, 20));
    EXPECT_EQ(info.PublishDateStr(), "20.03.2024");
}

TEST_F(FileVersionTest, WritingFileVersionMovesThePublishDate)
{
    struct Case {
        const char* name;
        std::function<void(TFileVerInt64&)> mode;
        QString version;
        TDateTime publishDate;
        QString readBack;
    };
    // Writing a file version in a date mode sets the publish date from it. With the build number
    // from the date, build 8845 gives 2024-03-20 and the old 11:00 is kept. With BuildFromMinute
    // on, the last part counts minutes of the day: 661 is 11 * 60 + 1, so 8845.661 gives
    // 2024-03-20 11:01. AllFromDate reads the year, month and day from the first three parts and
    // writes them back with two-digit months and days.
    const std::vector<Case> cases = {
        {"BuildNoFromDate keeps the time of day", [](TFileVerInt64& n) { n.SetBuildNoFromDate(true); },
         "1.1.1.8845", At(2024, 3, 20, 11), "1.1.1.8845"},
        {"BuildFromDate takes date and time", [](TFileVerInt64& n) { n.SetBuildFromDate(true); },
         "1.1.8845.661", At(2024, 3, 20, 11, 1), "1.1.8845.661"},
        {"AllFromDate takes date and time", [](TFileVerInt64& n) { n.SetAllFromDate(true); },
         "2024.3.5.660", At(2024, 3, 5, 11), "2024.03.05.660"},
        {"no mode leaves it", [](TFileVerInt64&) {}, "1.1.1.8845", At(2023, 1, 1, 11), "1.1.1.8845"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFileVerInfo info;
        info.VersionNo().SetBuildFromMinute(true);
        c.mode(info.VersionNo());
        info.SetPublishDate(At(2023, 1, 1, 11));
        info.SetFileVersion(c.version);
        EXPECT_EQ(info.PublishDate(), c.publishDate);
        EXPECT_EQ(info.FileVersion(), c.readBack);
    }
}

TEST_F(FileVersionTest, FileVersionThatIsNoDateThrowsInAllFromDate)
{
    TFileVerInfo info;
    info.VersionNo().SetAllFromDate(true);
    // February 30 is not a date, so the write throws instead of moving the publish date.
    EXPECT_THROW(info.SetFileVersion("2024.2.30.0"), EConvertError);
}

TEST_F(FileVersionTest, VerDateTimeReadsTheNumberWhenItFollowsADate)
{
    TFileVerInfo info;
    info.SetPublishDate(At(2024, 3, 20, 11));
    EXPECT_EQ(info.VerDateTime(), At(2024, 3, 20, 11));
    info.VersionNo().SetBuildNoFromDate(true);
    // Turning the mode on does not recompute the number, so the build is still 0, which reads as 1
    // January 2000.
    EXPECT_EQ(info.VerDateTime(), At(2000, 1, 1));  // the number has not followed yet
    info.SetPublishDate(info.PublishDate());
    // Writing the publish date again recomputes the build, and the date read back from it has no
    // time of day.
    EXPECT_EQ(info.VerDateTime(), At(2024, 3, 20));
}

TEST_F(FileVersionTest, AssignCopiesValuesModesAndDate)
{
    TFileVerInfo source;
    FillProgramInfo(source);
    source.SetComments("Açıklama");
    source.SetLegalTradeMarks("TM");
    source.SetIniSectionName("Other");

    TFileVerInfo target;
    target.Assign(source);
    // The copy covers the texts, the publish date, the version modes and the product version
    // number.
    EXPECT_EQ(ValuesOf(target), ValuesOf(source));
    EXPECT_EQ(target.PublishDate(), source.PublishDate());
    EXPECT_TRUE(target.VersionNo().BuildNoFromDate());
    EXPECT_EQ(target.ProdVerNo().VersionInt(), source.ProdVerNo().VersionInt());
}

TEST_F(FileVersionTest, SaveInfoFileWritesBothFilesInTheProgramCodePage)
{
    TFileVerInfo info;
    FillProgramInfo(info);
    info.SaveInfoFile(folder_.Path("Parvolenkista.vif"));

    // The info file uses CRLF line ends, a VersionInfo section, one key per value and an extra
    // ProgVerInt key. The expected non-ASCII text is one byte per character in the program's code
    // page, not UTF-8.
    EXPECT_EQ(folder_.Read("Parvolenkista.vif"),
              QByteArray("[VersionInfo]\r\n"
                         "CompanyName=Parvolenkista Geli\xFEtiricileri\r\n"
                         "FileDescription=Parvolenkista\r\n"
                         "FileVersion=1.1.1.8845\r\n"
                         "InternalName=Parvolenkista\r\n"
                         "LegalCopyright=\xA9 2024 Parvolenkista Geli\xFEtiricileri\r\n"
                         "OriginalFilename=Parvolenkista\r\n"
                         "ProductName=Parvolenkista\r\n"
                         "ProductVersion=1.1.0.0\r\n"
                         "PublishDate=20.03.2024 11:00\r\n"
                         "ProgVerInt=65793\r\n"));
    // The script's name replaces the .vif extension with .ver.rc. Its version statements list the
    // parts with commas, and the same texts appear as quoted VALUE lines, without ProgVerInt.
    EXPECT_EQ(folder_.Read("Parvolenkista.ver.rc"),
              QByteArray("\r\n"
                         "1 VERSIONINFO\r\n"
                         "FILEVERSION 1,1,1,8845\r\n"
                         "PRODUCTVERSION 1,1,0,0\r\n"
                         "FILEOS 0x4\r\n"
                         "FILETYPE 0x1\r\n"
                         "{\r\n"
                         "\tBLOCK \"StringFileInfo\"\r\n"
                         "\t{\r\n"
                         "\t\tBLOCK \"040904E4\"\r\n"
                         "\t\t{\r\n"
                         "\t\t\tVALUE \"CompanyName\", \"Parvolenkista Geli\xFEtiricileri\"\r\n"
                         "\t\t\tVALUE \"FileDescription\", \"Parvolenkista\"\r\n"
                         "\t\t\tVALUE \"FileVersion\", \"1.1.1.8845\"\r\n"
                         "\t\t\tVALUE \"InternalName\", \"Parvolenkista\"\r\n"
                         "\t\t\tVALUE \"LegalCopyright\", \"\xA9 2024 Parvolenkista Geli\xFEtiricileri\"\r\n"
                         "\t\t\tVALUE \"OriginalFilename\", \"Parvolenkista\"\r\n"
                         "\t\t\tVALUE \"ProductName\", \"Parvolenkista\"\r\n"
                         "\t\t\tVALUE \"ProductVersion\", \"1.1.0.0\"\r\n"
                         "\t\t\tVALUE \"PublishDate\", \"20.03.2024 11:00\"\r\n"
                         "\t\t}\r\n"
                         "\t}\r\n"
                         "\tBLOCK \"VarFileInfo\"\r\n"
                         "\t{\r\n"
                         "\t\tVALUE \"Translation\", 0x0409, 0x04E4\r\n"
                         "\t}\r\n"
                         "}\r\n"));
}

TEST_F(FileVersionTest, LoadInfoFileReadsWhatSaveInfoFileWrote)
{
    TFileVerInfo saved;
    FillProgramInfo(saved);
    saved.SetComments("Mezun kaydı; \"tırnaklı\" açıklama");
    saved.SetLegalTradeMarks("Parvolenka®");
    // A semicolon and quotes in a value survive the round trip.
    saved.SaveInfoFile(folder_.Path("info.vif"));

    TFileVerInfo loaded;
    // With the date mode on, the build is recomputed from the loaded date, which was itself
    // written from that same build, so the version still matches.
    loaded.VersionNo().SetBuildNoFromDate(true);
    loaded.LoadInfoFile(folder_.Path("info.vif"));
    EXPECT_EQ(ValuesOf(loaded), ValuesOf(saved));
    EXPECT_EQ(loaded.PublishDate(), saved.PublishDate());
    EXPECT_EQ(loaded.ProgVerInt(), 65793u);
}

TEST_F(FileVersionTest, LoadInfoFileTakesEachKeyThatIsThere)
{
    // The section name differs in case, a comment line comes before it and one key has spaces
    // around '='. A second section repeats a key that must be ignored, and keys that are absent
    // keep the values FillProgramInfo set.
    folder_.Write("partial.vif", "; edited by hand\r\n"
                                 "[versioninfo]\r\n"
                                 "CompanyName = Yeni \xDE" "irket\r\n"
                                 "FileVersion=2.0.0.1\r\n"
                                 "PublishDate=21.03.2024 10:00\r\n"
                                 "ProgVerInt=1\r\n"
                                 "[Other]\r\n"
                                 "ProductName=Not this one\r\n");
    struct Case {
        const char* name;
        bool buildNoFromDate;
        QString fileVersion;
    };
    // 2024-03-21 is one day after 2024-03-20, which gives build 8845. So in the date mode the
    // file's build 1 is replaced by 8846.
    const std::vector<Case> cases = {
        {"the publish date, read last, sets the build", true, "2.0.0.8846"},
        {"without a mode the number is taken as written", false, "2.0.0.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFileVerInfo info;
        FillProgramInfo(info);
        info.VersionNo().SetBuildNoFromDate(c.buildNoFromDate);
        info.LoadInfoFile(folder_.Path("partial.vif"));
        EXPECT_EQ(info.CompanyName(), "Yeni Şirket");
        EXPECT_EQ(info.FileVersion(), c.fileVersion);
        EXPECT_EQ(info.PublishDate(), At(2024, 3, 21, 10));
        EXPECT_EQ(info.ProductName(), "Parvolenkista");
        EXPECT_EQ(info.ProductVersion(), "1.1.0.0");
        EXPECT_EQ(info.LegalCopyright(), "© 2024 Parvolenkista Geliştiricileri");
    }
}

TEST_F(FileVersionTest, MissingInfoFileReadsNothing)
{
    TFileVerInfo info;
    FillProgramInfo(info);
    const QStringList before = ValuesOf(info);
    // A missing file is read as having no keys and raises no error.
    info.LoadInfoFile(folder_.Path("missing.vif"));
    EXPECT_EQ(ValuesOf(info), before);
}

TEST_F(FileVersionTest, FilesThatCannotBeWrittenAreSkipped)
{
    folder_.Write("plain-file", "x");
    ASSERT_TRUE(QDir(folder_.Path(".")).mkdir("folder.vif"));
    struct Case {
        const char* name;
        QString infoFile;
        bool scriptWritten;
    };
    // In each case saving does not throw and no info file appears. The script beside it is written
    // only where its folder exists, which holds in the third case: there only the info file's own
    // name is taken by a folder.
    const std::vector<Case> cases = {
        {"missing folder", folder_.Path("missing/info.vif"), false},
        {"a file in place of the folder", folder_.Path("plain-file/info.vif"), false},
        {"a folder in place of the info file", folder_.Path("folder.vif"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFileVerInfo info;
        FillProgramInfo(info);
        const QStringList before = ValuesOf(info);
        EXPECT_NO_THROW(info.SaveInfoFile(c.infoFile));
        EXPECT_FALSE(QFileInfo(c.infoFile).isFile());
        // chopped(4) removes ".vif" to give the script's name.
        const QString script = c.infoFile.chopped(4) + ".ver.rc";
        EXPECT_EQ(QFileInfo(script).isFile(), c.scriptWritten);
        EXPECT_EQ(ValuesOf(info), before);
    }
}

// ---------------------------------------------------------------------------
// TFileVersion

TEST_F(FileVersionTest, NewComponentHasItsDefaults)
{
    TFileVersion component(nullptr, "/opt/parvo/Parvolenkista");
    EXPECT_EQ(component.IniFileName(), "FileInfo.vif");
    EXPECT_EQ(component.Filename(), "");
    EXPECT_TRUE(component.BuildFromMinute());
    EXPECT_FALSE(component.AllFromDate() || component.BuildFromDate() || component.BuildNoFromDate());
    EXPECT_TRUE(component.InfoFromExeFile());
    EXPECT_FALSE(component.InfoFromIniFile());
    EXPECT_TRUE(component.SaveInfoFile());
    EXPECT_FALSE(component.RenewDate());
    EXPECT_EQ(TFileVersion::Version(), "4.2.4");
    EXPECT_EQ(component.FileVersion(), "1.0.0.0");
}

TEST_F(FileVersionTest, IniFileNameAlwaysEndsInVif)
{
    struct Case {
        QString written;
        QString stored;
    };
    // Any extension is replaced by .vif, and a name without one gets .vif. Only the last suffix
    // counts, so info.tar.gz becomes info.tar.vif, and a dot in a folder name is not a suffix. An
    // empty name falls back to FileInfo.vif.
    const std::vector<Case> cases = {
        {"", "FileInfo.vif"},
        {"abc", "abc.vif"},
        {"abc.ini", "abc.vif"},
        {"Parvolenkista.vif", "Parvolenkista.vif"},
        {"/srv/v1.2/info", "/srv/v1.2/info.vif"},
        {"sub/info.tar.gz", "sub/info.tar.vif"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written.toStdString());
        TFileVersion component(nullptr, "/opt/parvo/Parvolenkista");
        component.SetIniFileName(c.written);
        EXPECT_EQ(component.IniFileName(), c.stored);
    }
}

TEST_F(FileVersionTest, InfoFileLiesInTheFolderOfTheProgram)
{
    struct Case {
        const char* name;
        QString filename;  // written while loading
        QString iniFileName;
        QString path;
    };
    // A bare info file name lies in the folder of Filename when Filename has one, and otherwise in
    // the module's folder. A name with a folder, absolute or relative, is used as it is.
    const std::vector<Case> cases = {
        {"beside Filename", "/home/dev/Parvolenkista.exe", "Parvolenkista.vif", "/home/dev/Parvolenkista.vif"},
        {"beside the module without Filename", "", "Parvolenkista.vif", "/opt/parvo/Parvolenkista.vif"},
        {"beside the module when Filename has no folder", "Parvolenkista.exe", "x.vif", "/opt/parvo/x.vif"},
        {"a name with a folder is used as it is", "/home/dev/P.exe", "/etc/parvo/info.vif", "/etc/parvo/info.vif"},
        {"a relative folder counts as a folder", "/home/dev/P.exe", "conf/info.vif", "conf/info.vif"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFileVersion component(nullptr, "/opt/parvo/Parvolenkista");
        // While loading, Filename is stored as written instead of being taken from the running
        // program.
        component.BeginLoading();
        component.SetFilename(c.filename);
        component.SetIniFileName(c.iniFileName);
        EXPECT_EQ(component.Filename(), c.filename);
        EXPECT_EQ(component.InfoFilePath(), c.path);
    }
}

TEST_F(FileVersionTest, ChangingTheDateModeRecomputesTheNumber)
{
    TFileVersion component(nullptr, "/opt/parvo/Parvolenkista");
    component.FileVerInfo().SetFileVersion("1.1.1.0");
    component.FileVerInfo().SetPublishDate(At(2024, 3, 5, 11));

    component.SetBuildNoFromDate(true);
    // 2024-03-05 gives build 8830, fifteen below the 8845 of 2024-03-20.
    EXPECT_EQ(component.FileVersion(), "1.1.1.8830");

    component.SetAllFromDate(true);
    // The modes exclude each other: turning AllFromDate on turns BuildNoFromDate off.
    EXPECT_FALSE(component.BuildNoFromDate());
    EXPECT_EQ(component.FileVersion(), "2024.03.05.660");

    component.SetBuildFromMinute(false);
    // Without BuildFromMinute, 11:00 gives 19800 instead of 660.
    EXPECT_EQ(component.FileVersion(), "2024.03.05.19800");
}

// A program folder with its executable's path and a version info file.
class FileVersionComponentTest : public FileVersionTest {
protected:
    // Each component test starts with an info file beside the module path. Its Comments value
    // marks it, so a test can tell whether the file was read.
    FileVersionComponentTest()
    {
        TFileVerInfo info;
        FillProgramInfo(info);
        info.SetComments("from the info file");
        info.SaveInfoFile(folder_.Path("Parvolenkista.vif"));
    }

    QString ModulePath() const { return folder_.Path("Parvolenkista"); }
};

TEST_F(FileVersionComponentTest, LoadedReadsTheInfoFileBesideTheProgram)
{
    TFileVersion component(nullptr, ModulePath());
    component.BeginLoading();
    component.SetFilename("C:/Projeler/Parvolenkista.exe");
    component.SetIniFileName("Parvolenkista.vif");
    component.SetBuildNoFromDate(true);
    component.SetInfoFromIniFile(true);
    // SetSaveInfoFile while loading only records the flag and does not write the file.
    component.SetSaveInfoFile(true);  // only stored while loading
    EXPECT_EQ(component.FileVerInfo().Comments(), "");
    // Loaded replaces Filename with the module path, finds the info file beside it, and reads it
    // because InfoFromIniFile is on.
    component.Loaded();

    EXPECT_EQ(component.Filename(), ModulePath());
    EXPECT_EQ(component.FileVerInfo().Comments(), "from the info file");
    QString caption, version, dateStr;
    quint32 verInt = 0;
    component.ProgInfo(caption, version, dateStr, verInt);
    // The caption is the product name, then " v", then the file version.
    EXPECT_EQ(caption, "Parvolenkista v1.1.1.8845");
    EXPECT_EQ(version, "1.1.1.8845");
    EXPECT_EQ(dateStr, "20.03.2024 11:00");
    EXPECT_EQ(verInt, 65793u);
    EXPECT_EQ(component.ProgDateStr(), "20.03.2024");
    // ProgVerStr has only the first three parts.
    EXPECT_EQ(component.ProgVerStr(), "1.1.1");

    // At run time Filename is always the running program.
    component.SetFilename("/elsewhere/Other");
    EXPECT_EQ(component.Filename(), ModulePath());
}

TEST_F(FileVersionComponentTest, CommandPropertiesActAtOnce)
{
    TFileVersion component(nullptr, ModulePath());
    component.BeginLoading();
    component.SetIniFileName("Parvolenkista.vif");
    component.Loaded();
    ASSERT_EQ(component.FileVerInfo().Comments(), "");

    // ReadInfoFile acts as a command: setting it reads the file at once, and it then reads back
    // false.
    component.SetReadInfoFile(true);
    EXPECT_EQ(component.FileVerInfo().Comments(), "from the info file");
    EXPECT_FALSE(component.ReadInfoFile());

    component.FileVerInfo().SetComments("saved again");
    // Setting SaveInfoFile writes the info file and its script at once.
    component.SetSaveInfoFile(true);
    TFileVerInfo reread;
    reread.LoadInfoFile(folder_.Path("Parvolenkista.vif"));
    EXPECT_EQ(reread.Comments(), "saved again");
    EXPECT_TRUE(QFileInfo::exists(folder_.Path("Parvolenkista.ver.rc")));

    const TDateTime before = Now() - 2.0 / 86400;
    // RenewDate sets the publish date to now, but unlike ReadInfoFile it keeps reading true.
    component.SetRenewDate(true);
    EXPECT_TRUE(component.RenewDate());
    EXPECT_GE(component.FileVerInfo().PublishDate(), before);
    EXPECT_LE(component.FileVerInfo().PublishDate(), Now());
}

TEST_F(FileVersionComponentTest, SetFileVerInfoCopiesTheRecord)
{
    TFileVerInfo info;
    FillProgramInfo(info);
    TFileVersion component(nullptr, ModulePath());
    // The copy also brings the record's version modes into the component, so BuildNoFromDate reads
    // true.
    component.SetFileVerInfo(info);
    EXPECT_EQ(ValuesOf(component.FileVerInfo()), ValuesOf(info));
    EXPECT_TRUE(component.BuildNoFromDate());
    EXPECT_EQ(component.ProgVerInt(), 65793u);
}

}  // namespace
