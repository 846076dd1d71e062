/*
 * Tests loading and saving the program settings file: the date, time and number formats it sets,
 * the working date, the switches, folder names in both encodings, the password hash line and
 * failure to write. Before each test, the fixture resets the shared globals to their values before
 * any settings are read and points ProgramSettingsFile at a fresh folder. WriteSettings adds the
 * [Program] header and writes the lines in the single-byte code page, just as the program's own
 * files are written.
 */
#include "TestSupport.h"
#include "db/fGeneller.h"
#include "platform/text/CodePage.h"
#include "platform/text/Exception.h"
#include "platform/text/FormatSettings.h"

#include <gtest/gtest.h>

using namespace fGeneller;

namespace {

// Each test starts from the values the program has before reading its settings.
class ProgramSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        FormatSettings = TFormatSettings{};
        FormatSettings.LongTimeFormat = QStringLiteral("hh:mm");
        ProgramSettingsFile = folder.Path("Parvolenkista.ini");
        NewDate = 1;
        AllReports = false;
        AllExport = 0;
        WorkDate = Today();
        LastDataDir.clear();
        SuperPassword = QStringLiteral("Zelpak");
    }
    // Restores the default format settings so later suites do not inherit this suite's time
    // format.
    void TearDown() override { FormatSettings = TFormatSettings{}; }

    void WriteSettings(const QString& lines) const
    {
        folder.Write("Parvolenkista.ini", CodePage::ToAnsi(QStringLiteral("[Program]\r\n") + lines));
    }

    TestFolder folder;
};

}  // namespace

TEST_F(ProgramSettings, FirstStartUsesTheDefaultsAndWritesAllKeys)
{
    LoadProgramSettings();
    EXPECT_EQ(DateToStr(EncodeDate(2023, 9, 15)), "15.09.2023");
    // Half a day is noon, and 5/1440 of a day is five minutes, which gives "12:05" in the hh:mm
    // format.
    EXPECT_EQ(TimeToStr(0.5 + 5.0 / 1440), "12:05");
    EXPECT_EQ(FormatNumber(1234.5, 1), "1.234,5");
    EXPECT_EQ(WorkDate, Today());

    SaveProgramSettings();
    // A save writes every key in a fixed order, leaving out SuperPassword, even when nothing was
    // read from a file.
    EXPECT_EQ(folder.Read("Parvolenkista.ini"),
              CodePage::ToAnsi(QStringLiteral("[Program]\r\nDateFormat=dd.mm.yyyy\r\nTimeFormat=hh:mm\r\n"
                                              "DateChar=.\r\nDecimal=,\r\nNewDate=1\r\nUseDate=%1\r\n"
                                              "DataDir=\r\nAllReports=0\r\nAllExport=0\r\n")
                                   .arg(DateToStr(Today()))));
}

TEST_F(ProgramSettings, WorkingDateFollowsNewDate)
{
    WriteSettings("NewDate=0\r\nUseDate=15.09.2023\r\n");
    LoadProgramSettings();
    EXPECT_EQ(DateOf(WorkDate), QDate(2023, 9, 15));

    // Reset first, so the check below proves that the load set today's date.
    WorkDate = Today();
    WriteSettings("NewDate=1\r\nUseDate=15.09.2023\r\n");
    LoadProgramSettings();
    EXPECT_EQ(WorkDate, Today());

    // February 31 is not a valid date, so the working date falls back to today.
    WriteSettings("NewDate=0\r\nUseDate=31.02.2023\r\n");
    LoadProgramSettings();
    EXPECT_EQ(WorkDate, Today());
}

TEST_F(ProgramSettings, SeparatorsAndFormatsFromTheFile)
{
    const struct {
        const char* lines;
        QChar dateSeparator, decimal, thousands;
        const char* date;  // 15 September 2023 as shown
    } cases[] = {
        {"Decimal=.\r\n", u'.', u'.', u',', "15.09.2023"},
        {"Decimal=;x\r\n", u'.', u';', u',', "15.09.2023"},
        {"DateChar=/\r\nDateFormat=dd/mm/yyyy\r\n", u'/', u',', u'.', "15/09/2023"},
        {"DateChar=\r\nDateFormat=\r\nDecimal=\r\n", u'.', u',', u'.', "15.09.2023"},
        {"DateFormat=yyyy-mm-dd\r\nDateChar=-\r\n", u'-', u',', u'.', "2023-09-15"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        // Called by hand on each pass so every case starts from reset globals.
        SetUp();
        WriteSettings(QString::fromUtf8(c.lines));
        LoadProgramSettings();
        EXPECT_EQ(FormatSettings.DateSeparator, c.dateSeparator);
        EXPECT_EQ(FormatSettings.DecimalSeparator, c.decimal);
        EXPECT_EQ(FormatSettings.ThousandSeparator, c.thousands);
        EXPECT_EQ(DateToStr(EncodeDate(2023, 9, 15)), c.date);
    }
}

TEST_F(ProgramSettings, SlashedDatesAreReadAndWrittenWithSlashes)
{
    WriteSettings("DateChar=/\r\nDateFormat=dd/mm/yyyy\r\nNewDate=0\r\nUseDate=15/09/2023\r\n");
    LoadProgramSettings();
    EXPECT_EQ(DateOf(WorkDate), QDate(2023, 9, 15));
    SaveProgramSettings();
    EXPECT_TRUE(folder.Read("Parvolenkista.ini").contains("\r\nUseDate=15/09/2023\r\n"));
}

TEST_F(ProgramSettings, UnreadableSwitchesKeepTheirDefaults)
{
    // "x", "evet" and "2.5" do not read as whole numbers, so the defaults stay in place.
    WriteSettings("NewDate=x\r\nAllReports=evet\r\nAllExport=2.5\r\n");
    LoadProgramSettings();
    EXPECT_EQ(NewDate, 1);
    EXPECT_FALSE(AllReports);
    EXPECT_EQ(AllExport, 0);

    WriteSettings("AllReports=1\r\nAllExport=3\r\n");
    LoadProgramSettings();
    EXPECT_TRUE(AllReports);
    EXPECT_EQ(AllExport, 3);
}

TEST_F(ProgramSettings, TurkishFolderNamesSurviveBothEncodings)
{
    LastDataDir = QStringLiteral("Ağaç İşleri Şubesi");
    SaveProgramSettings();
    const QByteArray ansi = folder.Read("Parvolenkista.ini");
    // Checked as raw single-byte code-page bytes, not UTF-8.
    EXPECT_TRUE(ansi.contains("DataDir=A\xF0" "a\xE7 \xDD\xFEleri \xDEubesi\r\n"));

    // The same file saved as UTF-8 by an editor on Linux.
    folder.Write("Parvolenkista.ini", CodePage::FromAnsi(ansi).toUtf8());
    LastDataDir.clear();
    LoadProgramSettings();
    EXPECT_EQ(LastDataDir, QStringLiteral("Ağaç İşleri Şubesi"));
}

TEST_F(ProgramSettings, SuperPasswordIsReadAsAHashAndNeverWritten)
{
    const QString hash = QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$c2FsdHNhbHRzYWx0$aGFzaGhhc2hoYXNoaGFzaA");
    WriteSettings("SuperPassword=" + hash + "\r\n");
    LoadProgramSettings();
    EXPECT_EQ(SuperPassword, hash);
    SaveProgramSettings();
    // The hash is kept as read, and a save neither writes a second SuperPassword line nor changes
    // the existing one.
    EXPECT_TRUE(folder.Read("Parvolenkista.ini").contains(hash.toLatin1())) << "the line stays as it was";
    EXPECT_EQ(folder.Read("Parvolenkista.ini").count("SuperPassword"), 1);
}

TEST_F(ProgramSettings, UnwritableFileRaisesAnError)
{
    // The "yok" folder does not exist: the load still returns normally, but the save throws
    // EFileError.
    ProgramSettingsFile = folder.Path("yok/Parvolenkista.ini");
    LoadProgramSettings();
    EXPECT_THROW(SaveProgramSettings(), EFileError);
}
