/*
 * Drives the students form's import and export commands against a real database on each backend,
 * and checks the files they write and the rows they store. The fixture opens database 2024 and
 * answers the next file dialog through Choose. Stored reads the students back sorted by identity
 * number, so results compare in a fixed order. Tests call the form's handlers or click its
 * buttons, then compare written bytes, stored rows, status bar texts and which commands are
 * enabled. Several tests act as a user during a long command, through a zero-interval QTimer, and
 * some measure peak memory growth to show that files are streamed.
 */
#include "MainWindowFixture.h"
#include "OpenedFiles.h"
#include "Peers.h"
#include "ServerQuery.h"

#include "platform/controls/Application.h"
#include "platform/controls/FileDialogFilter.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataPacket.h"
#include "platform/data/EDBQuery.h"
#include "platform/text/CodePage.h"
#include "platform/controls/MessageDlg.h"
#include "platform/workbook/XLSWorkbook.h"
#include "platform/controls/DBNavigator.h"
#include "platform/controls/DBEdit.h"
#include "components/DBImages.h"
#include "platform/controls/ProgressWindow.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QDesktopServices>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QUrl>
#include <QtEndian>

#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QTreeView>
#include <QLineEdit>
#include <QSettings>

#include <map>

namespace {

// The main window with a working database "2024" and a scripted file dialog.
class Exchange : public MainWindow {
protected:
    // When the base setup skips the test, it returns before Open, so a skipped test opens no
    // database.
    void SetUp() override
    {
        MainWindow::SetUp();
        if (IsSkipped())
            return;
        Open("2024");
    }

    // Answers the next file dialog with `file` (cancels when empty) and
    // remembers the file name the dialog offered.
    TFileDialogHookScope Choose(const QString& file)
    {
        // The lambda copies `file`, so the answer outlives the caller's string. It records the
        // name and title the dialog proposed before answering. selectedFiles().value(0) is an
        // empty string when nothing is proposed, so `offered` then ends empty. Each test keeps the
        // returned scope in a named local for as long as this answer is wanted.
        return TFileDialogHookScope([this, file](QFileDialog& dialog) {
            offered = QFileInfo(dialog.selectedFiles().value(0)).fileName();
            offeredTitle = dialog.windowTitle();
            return file.isEmpty() ? QStringList() : QStringList{file};
        });
    }

    // The students and their photos as stored, by identity number; with
    // `local` false without KayitNo and BelgeNo, which stay each database's own.
    std::vector<QVariantList> Stored(bool local = true) const
    {
        // S.* comes first, so a row's indexes follow the table's columns as the tests read them
        // (KimlikNo at 1, Adi at 2, BelgeNo at 12), with the photo appended at 18. The LEFT JOIN
        // gives a student without a photo a null there instead of dropping the row.
        const EngineResult rows = module->DBDataDir->Connection().Execute(
            "SELECT S.*, R.Resim FROM OgrenciBilgileri S LEFT JOIN OgrenciResimleri R ON R.KayitNo = S.KayitNo "
            "ORDER BY S.KimlikNo");
        std::vector<QVariantList> result;
        // `row` is taken by value, so columns can be removed without touching the engine's result.
        for (QVariantList row : rows.Rows) {
            if (!local) {
                // BelgeNo goes before KayitNo: removing index 0 first would shift BelgeNo to 11,
                // and index 12 would then drop MeslekAlani instead.
                row.removeAt(12);  // BelgeNo
                row.removeAt(0);   // KayitNo
            }
            result.push_back(row);
        }
        return result;
    }

    // Switches the program between the server and local folders, as the
    // settings dialog does, and opens the folder there.
    void SwitchBackend(bool server, const QString& folderName)
    {
        // The open queries are closed before the backend flag changes, so no query stays open on
        // the folder being left.
        form->CloseQueries();
        fEdbModule::IsServerDB = server;
        // The flag is saved and then applied, in that order, before Open opens `folderName` on the
        // chosen backend.
        module->SaveDatabaseSettings();
        module->UpdateDatabaseSettings();
        Open(folderName);
    }

    // Name and title from the last dialog answered through Choose. They keep their values until
    // the next dialog, so a test that expects no dialog checks that `offered` is still empty.
    QString offered;
    QString offeredTitle;
};

// Each test runs once per backend; the lambda turns the parameter into the test name's suffix,
// such as sqlite or postgres.
INSTANTIATE_TEST_SUITE_P(Backends, Exchange, ::testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return std::string(info.param); });

// The table's columns in stored order, which the CSV heading repeats. Tests index stored rows by
// it, from KayitNo at 0 to HakedisTipi at 17, with Resim as a nineteenth column after it.
const QByteArray StudentColumns =
    "KayitNo;KimlikNo;Adi;Soyadi;BabaAdi;AnneAdi;Cinsiyeti;DogumYeri;DogumTarihi;OkulunAdi;BelgeSeriNo;"
    "BelgeTarihi;BelgeNo;MeslekAlani;MeslekDali;VermeNedeni;DuzenTarihi;HakedisTipi";

}  // namespace

TEST_P(Exchange, CsvOfNoStudentsIsTheHeadingAndACancelWritesNothing)
{
    const QString file = folder.Path("out.csv");
    {
        // The inner block ends the cancelling answer before the next Choose, so the second click
        // gets the file.
        const auto cancel = Choose({});
        form->BtnSaveToFileClick();
    }
    // The name offered is the open database's folder name with the .csv suffix.
    EXPECT_EQ(offered, "2024.csv");
    EXPECT_EQ(offeredTitle, "\"csv\" Dosyası Seç");
    EXPECT_FALSE(QFileInfo::exists(file));

    const auto choose = Choose(file);
    form->BtnSaveToFileClick();
    // With no students the file holds only the heading: the table's columns, then Resim, ended by
    // CR LF.
    EXPECT_EQ(TestFolder::ReadFile(file), StudentColumns + ";Resim\r\n");
}

TEST_P(Exchange, CsvQuotesWhatNeedsItAndWritesPhotosAsBase64)
{
    // The values need CSV treatment: spaces, embedded quotes, and a semicolon that is also the
    // separator. The photo's length is given as 8, so the embedded zero byte is kept; a plain C
    // string would end at it.
    AddStudent({{"KimlikNo", 12345678901LL}, {"Adi", "Ali Veli"}, {"Soyadi", "Demir"},
                {"DogumTarihi", QDate(1990, 8, 8)}, {"OkulunAdi", "Atatürk \"Ticaret\" Lisesi"},
                {"MeslekAlani", "Elektrik;Elektronik"}},
               QByteArray("\xFF\xD8\x00photo", 8));
    AddStudent({{"KimlikNo", 22222222LL}, {"Adi", "Şükrü"}, {"Soyadi", "Işık"}});
    const QString file = folder.Path("out.csv");
    const auto choose = Choose(file);
    form->BtnSaveToFileClick();

    // Split on LF alone, each line keeps its CR, and the final CR LF leaves an empty last piece,
    // so three lines give four pieces.
    const QList<QByteArray> lines = TestFolder::ReadFile(file).split('\n');
    ASSERT_EQ(lines.size(), 4) << "three lines, each ended by CR LF";
    EXPECT_TRUE(lines.last().isEmpty());
    // Lines are read back through the ANSI code page, the one the export writes, so the text
    // compares as Unicode.
    const QString first = CodePage::FromAnsi(lines[1]);
    const QString second = CodePage::FromAnsi(lines[2]);
    // KayitNo is assigned by the database, so the expected line takes it from the query instead of
    // a constant.
    const QString firstKey = form->QueryOgrenciler->RecordValue(0, 0).toString();
    // Values with a space, quote or semicolon are quoted and inner quotes are doubled. The date
    // reads dd.MM.yyyy, BelgeNo is 1, HakedisTipi 0, and the photo becomes b64: followed by its
    // Base64.
    EXPECT_EQ(first, firstKey + ";12345678901;\"Ali Veli\";Demir;;;;;08.08.1990;\"Atatürk \"\"Ticaret\"\" Lisesi\";;;1;"
                                "\"Elektrik;Elektronik\";;;;0;b64:/9gAcGhvdG8=\r");
    // The second student has no photo, so the line ends with an empty field after HakedisTipi 0;
    // its BelgeNo is 2.
    EXPECT_TRUE(second.endsWith(";22222222;Şükrü;Işık;;;;;;;;;2;;;;;0;\r")) << second.toStdString();
    EXPECT_TRUE(lines[2].contains("\xDE\xFC\x6B\x72\xFC")) << "Turkish letters in Windows-1254";
    // RecNo counts from 1, so 2 is the second and last student.
    EXPECT_EQ(form->QueryOgrenciler->RecNo(), 2) << "the students query stays on its last record";
}

// The file is written as the students are read: memory stays near one
// student's line, whatever the size of the file.
TEST_P(Exchange, CsvExportStreamsTheFile)
{
    // There are 24 photos of 1 MiB each. Base64 turns each into about 1,365 kB, so the file passes
    // 24 × 1,300 = 31,200 kB.
    const int Students = 24;
    const QByteArray photo(1024 * 1024, 'x');
    for (int index = 1; index <= Students; ++index)
        AddStudent({{"KimlikNo", 10000000000LL + index}, {"Adi", QStringLiteral("Öğrenci %1").arg(index)}}, photo);
    const QString file = folder.Path("buyuk.csv");
    const auto choose = Choose(file);
    // PeakGrowthKb gives how far peak resident memory rose while the lambda ran, and gives nothing
    // where that cannot be read.
    const std::optional<qint64> peak = PeakGrowthKb([&] { form->BtnSaveToFileClick(); });
    if (!peak)
        GTEST_SKIP() << "the peak resident memory cannot be read here";
    const qint64 grown = *peak;

    const qint64 fileKb = QFileInfo(file).size() / 1024;
    EXPECT_GT(fileKb, Students * 1300) << "Base64 makes each photo a third larger";
    // Holding the file's lines took more than three times its size.
    EXPECT_LT(grown, fileKb) << "peak grew by " << grown << " kB for a file of " << fileKb << " kB";
    // One heading line plus one line per student, each ending in LF.
    EXPECT_EQ(TestFolder::ReadFile(file).count('\n'), Students + 1);
}

TEST_P(Exchange, CsvOpensInCalcWithTheRightColumns)
{
    if (Remote())
        GTEST_SKIP() << "the file does not depend on the backend; read once";
    // When RequireSoffice yields nothing, the test returns without any checks.
    const auto soffice = RequireSoffice();
    if (!soffice)
        return;
    AddStudent({{"KimlikNo", 12345678901LL}, {"Adi", "Ali Veli"}, {"Soyadi", "Çağrı"},
                {"DogumTarihi", QDate(1990, 8, 8)}, {"OkulunAdi", "Atatürk \"Ticaret\" Lisesi"}},
               QByteArray("photo"));
    const QString file = folder.Path("liste.csv");
    const auto choose = Choose(file);
    form->BtnSaveToFileClick();

    // Calc reads it as semicolon-separated Windows-1254 (36) and writes UTF-8 (76) with commas.
    QDir().mkpath(folder.Path("calc"));
    ASSERT_TRUE(ConvertWithSoffice(*soffice, {file}, "csv:Text - txt - csv (StarCalc):44,34,76", folder.Path("calc"),
                                   "CSV:59,34,36"));
    const QString converted = folder.Path("calc/liste.csv");
    const QStringList rows = QString::fromUtf8(TestFolder::ReadFile(converted)).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(rows.size(), 2);
    // Calc writes the heading with commas in place of the semicolons.
    EXPECT_EQ(rows[0].trimmed(), QString(StudentColumns).replace(';', ',') + ",Resim");
    const QStringList cells = rows[1].trimmed().split(',');
    // Nineteen cells: the 18 table columns plus the photo. The quoted school name holds no comma,
    // so splitting on commas still gives 19.
    ASSERT_EQ(cells.size(), 19) << rows[1].toStdString();
    EXPECT_EQ(cells[1], "12345678901");
    EXPECT_EQ(cells[2], "Ali Veli");
    EXPECT_EQ(cells[3], "Çağrı");
    EXPECT_EQ(cells[9], "\"Atatürk \"\"Ticaret\"\" Lisesi\"");
    // The photo cell is plain text to Calc, so it passes through unchanged.
    EXPECT_EQ(cells[18], "b64:cGhvdG8=");
}

namespace {

// The explicit length 17 keeps every byte of the literal as written.
const QByteArray Photo1("\xFF\xD8\xFF\xE0 first photo", 17);
const QByteArray Photo3("BM third photo");

}  // namespace

TEST_P(Exchange, TransferFileMovesStudentsWithTheirPhotos)
{
    // BelgeNo 7, 8 and 9 are this database's own numbers; the receiving database gives its own.
    AddStudent({{"KimlikNo", 12345678901LL}, {"Adi", "Ali Veli"}, {"Soyadi", "Çağlayan"}, {"BabaAdi", "Şükrü"},
                {"DogumTarihi", QDate(1990, 8, 8)}, {"OkulunAdi", "Atatürk'ün Lisesi"}, {"BelgeNo", 7},
                {"BelgeTarihi", QDate(2024, 6, 14)}, {"HakedisTipi", 2}},
               Photo1);
    AddStudent({{"KimlikNo", 22222222222LL}, {"Adi", "Işıl"}, {"Soyadi", "Öğüt"}, {"BelgeNo", 8}});
    AddStudent({{"KimlikNo", 33333333333LL}, {"Adi", "İpek"}, {"MeslekAlani", "Elektrik"}, {"BelgeNo", 9}}, Photo3);
    // A snapshot without KayitNo and BelgeNo, the columns each database numbers itself; every
    // later merge must reproduce exactly this.
    const auto sent = Stored(false);
    const QString file = folder.Path("transfer.cds");
    {
        const auto cancel = Choose({});
        form->BtnDataGonderClick();
        // A transfer file is offered as the database name with .cds.
        EXPECT_EQ(offered, "2024.cds");
        EXPECT_FALSE(QFileInfo::exists(file));
    }
    {
        const auto choose = Choose(file);
        form->BtnDataGonderClick();
    }
    TClientDataSet packet;
    packet.LoadFromFile(file);
    // The packet carries the 18 table columns plus Resim.
    ASSERT_EQ(packet.Fields().size(), 19u);
    EXPECT_EQ(packet.Fields().back()->FieldName(), "Resim");
    EXPECT_EQ(packet.RecordCount(), 3);
    // Records keep the order sent; the second student was added without a photo.
    EXPECT_TRUE(packet.RecordValue(1, 18).isNull()) << "the student without a photo";
    EXPECT_EQ(packet.RecordValue(0, 18).toByteArray(), Photo1);

    // Into an empty database: appended, numbered on from the local numbers, photos as sent.
    Open("2025");
    {
        const auto choose = Choose(file);
        form->BtnDataAktarClick();
        EXPECT_EQ(offered, "2025.cds");
        EXPECT_EQ(offeredTitle, "Öğrenci Transfer Dosyası");
    }
    // After each merge the students query is back in browse state.
    EXPECT_EQ(form->QueryOgrenciler->State(), TDataSetState::dsBrowse) << "no merged student is left in edit";
    const auto merged = Stored();
    ASSERT_EQ(merged.size(), 3u);
    // In the new database the three students get BelgeNo 1, 2 and 3 in file order, which here
    // matches KimlikNo order, and not 7, 8 and 9 from the file.
    for (int index = 0; index < 3; ++index)
        EXPECT_EQ(merged[index][12].toInt(), index + 1) << "BelgeNo numbered locally";
    EXPECT_EQ(Stored(false), sent);

    // Merging again changes nothing: every student is found.
    {
        const auto choose = Choose(file);
        form->BtnDataAktarClick();
    }
    // Every student is matched by identity number, so a second merge leaves all columns as they
    // were, BelgeNo included.
    EXPECT_EQ(Stored(), merged);

    // A local change is overwritten except the local numbers; a photo the file lacks is cleared.
    TEDBQuery& students = *form->QueryOgrenciler;
    // The student at index 1 of Stored is moved to and edited. QueryResimler is then edited as
    // that student's photo.
    ASSERT_TRUE(students.Locate("KimlikNo", 22222222222LL));
    students.Edit();
    students.FieldByName("Adi").SetAsString("Değişti");
    students.FieldByName("BelgeNo").SetValue(40);
    students.Post();
    form->QueryResimler->Edit();
    form->QueryResimler->FieldByName("Resim").SetAsBytes("local photo");
    form->QueryResimler->Post();
    {
        const auto choose = Choose(file);
        form->BtnDataAktarClick();
    }
    EXPECT_EQ(form->QueryOgrenciler->State(), TDataSetState::dsBrowse);
    const auto overwritten = Stored();
    // Adi goes back to the file's value and BelgeNo keeps the local 40. The local photo is cleared
    // because the file has none for this student.
    EXPECT_EQ(overwritten[1][2].toString(), "Işıl");
    EXPECT_EQ(overwritten[1][12].toInt(), 40);
    EXPECT_TRUE(overwritten[1][18].isNull());
    EXPECT_EQ(Stored(false), sent);
}

TEST_P(Exchange, TransferFileTravelsBetweenLocalFoldersAndTheServer)
{
    if (!Remote())
        GTEST_SKIP() << "needs both backends; runs in the server variant";
    // One student with a photo and one without, so both cases cross each backend.
    AddStudent({{"KimlikNo", 12345678901LL}, {"Adi", "Ğökçe"}, {"Soyadi", "Şahin"}, {"DogumTarihi", QDate(2001, 2, 3)}},
               Photo1);
    AddStudent({{"KimlikNo", 22222222222LL}, {"Adi", "İsmail"}});
    const auto sent = Stored(false);
    const QString toLocal = folder.Path("to-local.cds");
    const QString toServer = folder.Path("to-server.cds");
    {
        const auto choose = Choose(toLocal);
        form->BtnDataGonderClick();
    }
    // The server's file is merged into local folder 2024. The local data is then sent and merged
    // into a new server database, 2030, so a file travels each way.
    SwitchBackend(false, "2024");
    {
        const auto choose = Choose(toLocal);
        form->BtnDataAktarClick();
    }
    EXPECT_EQ(Stored(false), sent);
    {
        const auto choose = Choose(toServer);
        form->BtnDataGonderClick();
    }
    SwitchBackend(true, "2030");
    {
        const auto choose = Choose(toServer);
        form->BtnDataAktarClick();
    }
    EXPECT_EQ(Stored(false), sent);
}

TEST_P(Exchange, BadTransferFilesMergeNothingAndAFailedStudentKeepsThoseBefore)
{
    // This local student's number reappears in the other-field packet. It must stay unchanged
    // after each refused file.
    AddStudent({{"KimlikNo", 11111111111LL}, {"Adi", "Yerel"}});
    const auto before = Stored();

    // Not a packet; a packet of other fields.
    folder.Write("text.cds", "KimlikNo;Adi\r\n1;Ali\r\n");
    // The packet format, but with only two fields, so the file reads but does not have the
    // transfer layout.
    TClientDataSet other;
    other.FieldDefs().Add("KimlikNo", TFieldType::ftLargeint);
    other.FieldDefs().Add("Adi", TFieldType::ftString, 20);
    other.CreateDataSet();
    other.Append();
    other.FieldByName("KimlikNo").SetValue(11111111111LL);
    other.FieldByName("Adi").SetAsString("Başka");
    other.Post();
    other.SaveToFile(folder.Path("other.cds"));
    // Each file raises an Exception and leaves the stored students equal to `before`.
    for (const char* name : {"text.cds", "other.cds"}) {
        const auto choose = Choose(folder.Path(name));
        EXPECT_THROW(form->BtnDataAktarClick(), Exception) << name;
        EXPECT_EQ(Stored(), before) << name;
    }

    // Our layout, but the second student's name is longer than the column.
    TClientDataSet packet;
    // Field definitions are copied from the students query, so the packet has the expected layout
    // except for Adi's size.
    packet.FieldDefs().Assign(*form->QueryOgrenciler);
    packet.FieldDefs().Add("Resim", TFieldType::ftBlob);
    auto defs = packet.FieldDefs().Items();
    // Adi is widened to 40, so the packet can hold a 32-character name that the table's
    // 20-character column cannot.
    defs[2].Size = 40;  // Adi
    packet.FieldDefs().SetItems(defs);
    packet.CreateDataSet();
    // The second name is 32 characters long. The third student follows it, to show that the merge
    // stops there instead of skipping the bad record.
    for (const auto& [number, name] : {std::pair{22222222222LL, "Kısa"}, std::pair{33333333333LL, "Çok uzun bir ad ki sütuna sığmaz"},
                                       std::pair{44444444444LL, "Sonraki"}}) {
        packet.Append();
        packet.FieldByName("KimlikNo").SetValue(number);
        packet.FieldByName("Adi").SetAsString(QString::fromUtf8(name));
        packet.Post();
    }
    packet.SaveToFile(folder.Path("long.cds"));
    const auto choose = Choose(folder.Path("long.cds"));
    QString refused;
    try {
        form->BtnDataAktarClick();
    } catch (const Exception& error) {
        refused = error.Message();
    }
    // The message names the record by its place in the file and the field by its label, then
    // reports what was merged before it. Only 22222222222 was merged, counted as new and as
    // failing the identity check.
    EXPECT_EQ(refused, QStringLiteral("Dosyanın 2. kaydı aktarılamadı: 'Adı' alanına en çok 20 karakter yazılabilir (yazılan: 32).\r"
                                      "Öncekiler: 1 öğrenci aktarıldı, 1 yeni, 0 güncellendi; 1 öğrencinin T.C.Kimlik No'su "
                                      "geçerli bir kimlik numarası değil."));
    EXPECT_EQ(form->QueryOgrenciler->State(), TDataSetState::dsBrowse) << "the student that did not fit is dropped";
    // Stored sorts by KimlikNo, so the local 11111111111 is at 0 and the merged student at 1.
    const auto merged = Stored();
    ASSERT_EQ(merged.size(), 2u) << "the student before the failing one stays";
    EXPECT_EQ(merged[1][1].toLongLong(), 22222222222LL);
    EXPECT_EQ(merged[1][2].toString(), "Kısa");
}

namespace {

// A transfer file of our layout holding `count` copies of one student, the
// last cut short by a byte: each record is the status byte, the null bits
// and the identity number (14 bytes).
QByteArray TransferFileDamagedAtTheEnd(const TDataSet& students, quint32 count)
{
    // The one-record file is saved in its own temporary folder and read back as bytes, to serve as
    // a template.
    const TestFolder temporary;
    TClientDataSet packet;
    packet.FieldDefs().Assign(students);
    packet.FieldDefs().Add("Resim", TFieldType::ftBlob);
    packet.CreateDataSet();
    packet.Append();
    packet.FieldByName("KimlikNo").SetValue(55555555555LL);
    packet.Post();
    packet.SaveToFile(temporary.Path("one.cds"));
    const QByteArray one = temporary.Read("one.cds");
    // The 16-bit little-endian value at byte 22 of the saved file is used as the offset where
    // records begin. Everything before it is kept as the header.
    const qsizetype recordsStart = qFromLittleEndian<quint16>(one.constData() + 22);
    const QByteArray record = one.mid(recordsStart);
    QByteArray bytes = one.left(recordsStart);
    // Reserving header plus all records avoids repeated growth: 500,000 records of 14 bytes need
    // about 7 MB.
    bytes.reserve(recordsStart + record.size() * count);
    for (quint32 index = 0; index < count; ++index)
        bytes += record;
    // Dropping the last byte leaves only the final record one byte short.
    bytes.chop(1);
    // A 32-bit little-endian `count` is written at byte 14, so the header announces every record
    // and only the last is damaged.
    qToLittleEndian<quint32>(count, bytes.data() + 14);
    return bytes;
}

}  // namespace

// The file is checked through before any student is stored, and read one
// record at a time: memory stays near one record however many it holds.
TEST_P(Exchange, TransferFileDamagedInItsLastRecordMergesNothingInLittleMemory)
{
    AddStudent({{"KimlikNo", 11111111111LL}, {"Adi", "Yerel"}});
    const auto stored = Stored();
    // 500,000 records of 14 bytes make 7,000,000 bytes, about 6,836 kB, which clears the 6,000 kB
    // floor below.
    const quint32 Records = 500'000;
    const QString file = folder.Path("hasarli.cds");
    folder.Write("hasarli.cds", TransferFileDamagedAtTheEnd(*form->QueryOgrenciler, Records));
    const qint64 fileKb = QFileInfo(file).size() / 1024;
    ASSERT_GT(fileKb, 6000);
    const auto choose = Choose(file);
    // Only EDataPacketError is caught; any other exception leaves the lambda and fails the test.
    const std::optional<qint64> peak = PeakGrowthKb([&] {
        try {
            form->BtnDataAktarClick();
            ADD_FAILURE() << "the damaged file was merged";
        } catch (const EDataPacketError& error) {
            // The message names the last record, number 500000, and KimlikNo, the field cut short.
            EXPECT_TRUE(error.Message().contains(QStringLiteral("%1. kayıt, 'KimlikNo' alanı").arg(Records))) << error.what();
        }
    });
    if (!peak)
        GTEST_SKIP() << "the peak resident memory cannot be read here";
    const qint64 grown = *peak;

    // Holding the records took about 50 times the file's size.
    EXPECT_LT(grown, fileKb) << "peak grew by " << grown << " kB for a file of " << fileKb << " kB";
    // The damaged file merges nothing, and the student stored before it is left unchanged.
    EXPECT_EQ(Stored(), stored) << "no student of the damaged file is stored";
    EXPECT_EQ(form->QueryOgrenciler->State(), TDataSetState::dsBrowse);
}

namespace {

// Answers every question with `answer` and keeps the texts asked.
struct TAnswers {
    // The hook appends every question's text to Asked and answers `answer`. Asked is declared
    // before scope, so it exists before the hook can write to it and is destroyed after the hook
    // is gone.
    explicit TAnswers(TModalResult answer)
        : scope([this, answer](const TMessageDlgRequest& request) {
              Asked.append(request.Text);
              return answer;
          })
    {
    }
    QStringList Asked;
    TMessageDlgHookScope scope;
};

// Cells are addressed from 1: row 1 holds the headings, so the first student is row 2.
QVariant CellOf(const TXLSWorkbook& workbook, int row, int column)
{
    return workbook.Worksheets()[1].Cells(row, column).Value();
}

}  // namespace

TEST_P(Exchange, StudentListExportsInTheFixedLayout)
{
    // TOpenedFiles collects the files the program asks to open, which the test then compares.
    TOpenedFiles opened;
    const QString file = folder.Path("liste.xls");
    {
        const TAnswers no(TModalResult::mrNo);
        const auto choose = Choose(file);
        // The right button exports the list; the left button imports one, as the later tests use
        // it.
        form->BtnOgrenciAktarMouseDown(Qt::RightButton);
        // After No the command ends before any dialog, so `offered` keeps its empty start.
        EXPECT_TRUE(offered.isEmpty()) << "no dialog after No";
    }
    {
        const TAnswers yes(TModalResult::mrYes);
        const auto cancel = Choose({});
        form->BtnOgrenciAktarMouseDown(Qt::RightButton);
        // The list's name is the database name followed by _Liste.xls.
        EXPECT_EQ(offered, "2024_Liste.xls");
        EXPECT_EQ(yes.Asked.value(0), "Öğrenci listesi bir Excel dosyasına aktarılacak.\n\nDevam etmek istiyor musunuz?");
        EXPECT_FALSE(QFileInfo::exists(file));
    }
    const TAnswers yes(TModalResult::mrYes);
    const auto choose = Choose(file);
    form->BtnOgrenciAktarMouseDown(Qt::RightButton);
    // Once saved, the list is opened exactly once.
    EXPECT_EQ(opened.Files, QStringList{file});
    TXLSWorkbook empty;
    ASSERT_EQ(empty.Open(file), 1);
    EXPECT_EQ(empty.Worksheets()[1].Name(), "Öğrenci Listesi");
    // With no students only the heading row is used.
    EXPECT_EQ(empty.Worksheets()[1].UsedRows(), 1) << "the heading row only";
    // The heading row as another reader sees it: text, bold, centred, light blue fill, red borders, widths.
    const auto python = RequirePython({"xlrd"});
    if (!python)
        return;
    // For each of the six heading cells xlrd prints its text, bold flag, horizontal alignment
    // code, fill colour, left and bottom border colours, and width in whole characters. xlrd gives
    // widths in 1/256 of a character, hence the // 256.
    const QByteArray headings = RunPython(*python, R"(
import sys, xlrd
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
sheet = book.sheet_by_index(0)
rgb = lambda index: '%02x%02x%02x' % tuple(book.colour_map[index])
for c in range(6):
    xf = book.xf_list[sheet.cell_xf_index(0, c)]
    print(sheet.cell_value(0, c), book.font_list[xf.font_index].bold, xf.alignment.hor_align,
          rgb(xf.background.pattern_colour_index), rgb(xf.border.left_colour_index), rgb(xf.border.bottom_colour_index),
          sheet.colinfo_map[c].width // 256, sep='|')
)", {file});
    // Every heading shares one format; only the widths differ, from 12 for the number to 50 for
    // field and branch.
    EXPECT_EQ(QString::fromUtf8(headings).split('\n', Qt::SkipEmptyParts),
              QStringList({"Adı Soyadı|1|2|a6caf0|ff0000|ff0000|30", "KimlikNo|1|2|a6caf0|ff0000|ff0000|12",
                           "BabaAdı|1|2|a6caf0|ff0000|ff0000|15", "AnneAdı|1|2|a6caf0|ff0000|ff0000|15",
                           "DoğumYeri Tarihi|1|2|a6caf0|ff0000|ff0000|25",
                           "EğitimAlanı/EğitimDalı|1|2|a6caf0|ff0000|ff0000|50"}));

    // The second student has only a first name, to show how empty columns come out.
    AddStudent({{"KimlikNo", 12345678901LL}, {"Adi", "Ali Veli"}, {"Soyadi", "Demir"}, {"BabaAdi", "Şükrü"},
                {"DogumYeri", "ORDU"}, {"DogumTarihi", QDate(1990, 8, 8)}, {"MeslekAlani", "Elektrik"},
                {"MeslekDali", "Pano"}});
    AddStudent({{"Adi", "İpek"}});
    // The export runs again over the same file; the Yes answer and the file choice above are still
    // in scope.
    form->BtnOgrenciAktarMouseDown(Qt::RightButton);
    TXLSWorkbook list;
    ASSERT_EQ(list.Open(file), 1);
    // Name and surname join with a space, place and date with a space, and field and branch with a
    // slash.
    EXPECT_EQ(CellOf(list, 2, 1).toString(), "Ali Veli Demir");
    // The identity number is written as a number cell, so it reads back as a double.
    EXPECT_EQ(CellOf(list, 2, 2).toDouble(), 12345678901.0);
    EXPECT_EQ(CellOf(list, 2, 3).toString(), "Şükrü");
    EXPECT_TRUE(CellOf(list, 2, 4).isNull());
    EXPECT_EQ(CellOf(list, 2, 5).toString(), "ORDU 08.08.1990");
    EXPECT_EQ(CellOf(list, 2, 6).toString(), "Elektrik/Pano");
    EXPECT_EQ(CellOf(list, 3, 1).toString(), "İpek");
    EXPECT_TRUE(CellOf(list, 3, 2).isNull());
    // With neither field nor branch, the slash stands alone.
    EXPECT_EQ(CellOf(list, 3, 6).toString(), "/");
    // The export walks through the students and then returns to the first one.
    EXPECT_EQ(form->QueryOgrenciler->RecNo(), 1) << "back on the first student";
    EXPECT_TRUE(form->BtnOgrenciAktar->isEnabled());

    // Kept for a person to look at (converted to PDF by LibreOffice).
    QFile::remove(QCoreApplication::applicationDirPath() + "/../student-list.xls");
    QFile::copy(file, QCoreApplication::applicationDirPath() + "/../student-list.xls");
}

namespace {

// A workbook whose first sheet holds the rows given (row 1 the headings).
QString WriteList(const TestFolder& folder, const QString& name, const std::map<int, QVariantList>& rows)
{
    // Rows missing from the map stay empty, so callers can leave gaps; cells are addressed from 1.
    TXLSWorkbook workbook;
    TXLSWorksheet& sheet = workbook.Worksheets().Add();
    for (const auto& [row, values] : rows) {
        for (int column = 1; column <= values.size(); ++column)
            sheet.Cells(row, column).SetValue(values[column - 1]);
    }
    const QString file = folder.Path(name);
    workbook.SaveAs(file);
    return file;
}

}  // namespace

TEST_P(Exchange, StudentListImportSplitsColumnsAndSkipsUpToTwoEmptyRows)
{
    // This student is also in the list, in row 4, to show that an update keeps the columns the
    // list does not carry.
    AddStudent({{"KimlikNo", 33333333333LL}, {"Adi", "Eski"}, {"OkulunAdi", "Atatürk Lisesi"}, {"BelgeNo", 5}});
    // Rows 6 and 7 are empty, a gap of two that the import passes over. Rows 9 to 11 are three
    // empty rows, which end the list, so row 12 is never read.
    const QString file = WriteList(folder, "liste.xlsx.xls", {
        {1, {"Adı Soyadı", "KimlikNo", "BabaAdı", "AnneAdı", "DoğumYeri Tarihi", "EğitimAlanı/EğitimDalı"}},
        {2, {"Ali Veli Demir", 11111111111.0, "Şükrü", "Ayşe", "İZMİR 08/08/1990", "Elektrik/Pano"}},
        {3, {"Tek", "22222222222", {}, {}, "ORDU", "Elektrik"}},
        {4, {"Yeni Ad Soyad", 33333333333.0, {}, {}, "RİZE 01-02-2003", "Bilişim/Web/Ağ"}},
        {5, {"Beşinci Kişi", 55555555555.0}},
        {8, {"Sekizinci Kişi", 88888888888.0}},
        {12, {"Sonraki Liste", 12121212121.0}},
    });
    const TAnswers yes(TModalResult::mrYes);
    const auto choose = Choose(file);
    form->BtnOgrenciAktarMouseDown(Qt::LeftButton);
    EXPECT_EQ(offered, "2024_Liste.xls") << "the name the export writes";
    // The confirming question shows a sample row in the expected column layout.
    EXPECT_TRUE(yes.Asked.value(0).contains("Örnek KİŞİ |12345678 |BABA |ANNE |ORDU 08.08.1990 |Elektrik/Pano"));

    // Stored sorts by KimlikNo, so indexes 0 to 4 follow the numbers 111…, 222…, 333…, 555… and
    // 888….
    const auto stored = Stored();
    std::vector<qlonglong> numbers;
    for (const auto& row : stored)
        numbers.push_back(row[1].toLongLong());
    EXPECT_EQ(numbers, (std::vector<qlonglong>{11111111111LL, 22222222222LL, 33333333333LL, 55555555555LL, 88888888888LL}))
        << "rows 6 and 7 skipped; three empty rows end the list before row 12";
    const auto& ali = stored[0];
    // The last word of the name cell is the surname and the rest the given name: Ali Veli Demir
    // gives Ali Veli and Demir.
    EXPECT_EQ(ali[2].toString(), "Ali Veli");
    EXPECT_EQ(ali[3].toString(), "Demir");
    EXPECT_EQ(ali[4].toString(), "Şükrü");
    EXPECT_EQ(ali[5].toString(), "Ayşe");
    // The place and date cell splits at its last space; 08/08/1990 is read day first.
    EXPECT_EQ(ali[7].toString(), "İZMİR");
    EXPECT_EQ(ali[8].toDate(), QDate(1990, 8, 8));
    EXPECT_EQ(ali[13].toString(), "Elektrik");
    EXPECT_EQ(ali[14].toString(), "Pano");
    const auto& tek = stored[1];
    // A one-word name fills Adi only. ORDU without a date leaves DogumTarihi null, and a field
    // with no slash leaves MeslekDali null. The number given as text is still read.
    EXPECT_EQ(tek[2].toString(), "Tek");
    EXPECT_TRUE(tek[3].isNull());
    EXPECT_EQ(tek[7].toString(), "ORDU");
    EXPECT_TRUE(tek[8].isNull());
    EXPECT_EQ(tek[13].toString(), "Elektrik");
    EXPECT_TRUE(tek[14].isNull());
    const auto& updated = stored[2];
    EXPECT_EQ(updated[2].toString(), "Yeni Ad") << "the existing student is updated";
    // 01-02-2003 is read as day, month, year.
    EXPECT_EQ(updated[8].toDate(), QDate(2003, 2, 1));
    EXPECT_EQ(updated[9].toString(), "Atatürk Lisesi") << "columns the list lacks keep their values";
    EXPECT_EQ(updated[12].toInt(), 5);
    // Field and branch split at the last slash: Bilişim/Web/Ağ gives Bilişim/Web and Ağ.
    EXPECT_EQ(updated[13].toString(), "Bilişim/Web");
    EXPECT_EQ(updated[14].toString(), "Ağ");
}

TEST_P(Exchange, StudentListImportStopsAtABadDateAndReadsNothingFromOtherFiles)
{
    // Row 1 is left empty and the import still begins at row 2. Row 3 holds a day that does not
    // exist in its month, so conversion fails there.
    const QString file = WriteList(folder, "liste.xls", {
        {2, {"Birinci", 11111111111.0, {}, {}, "ORDU 08.08.1990"}},
        {3, {"İkinci", 22222222222.0, {}, {}, "ORDU 31.02.1990"}},
        {4, {"Üçüncü", 33333333333.0}},
    });
    const TAnswers yes(TModalResult::mrYes);
    {
        const auto choose = Choose(file);
        // The bad date raises EConvertError out of the command.
        EXPECT_THROW(form->BtnOgrenciAktarMouseDown(Qt::LeftButton), EConvertError);
    }
    EXPECT_EQ(form->QueryOgrenciler->State(), TDataSetState::dsBrowse) << "the half-read row is dropped";
    ASSERT_EQ(Stored().size(), 1u) << "the row before the bad date stays";
    EXPECT_EQ(Stored()[0][1].toLongLong(), 11111111111LL);

    // A text file with an .xlsx name, so it cannot be read as a workbook.
    folder.Write("not-a-workbook.xlsx", "Adı Soyadı;KimlikNo\r\nAli;1\r\n");
    const auto choose = Choose(folder.Path("not-a-workbook.xlsx"));
    // This run does not throw; the command reports the problem through a message.
    form->BtnOgrenciAktarMouseDown(Qt::LeftButton);
    EXPECT_EQ(Stored().size(), 1u);
    // Asked holds the first run's question, this run's question, then the failure message, so the
    // message is at index 2.
    ASSERT_EQ(yes.Asked.size(), 3) << "the question, then what became of it";
    EXPECT_EQ(yes.Asked[2], QStringLiteral("\"%1\" bir Excel çalışma kitabı olarak okunamadı.\nHiçbir öğrenci aktarılmadı.")
                                .arg(folder.Path("not-a-workbook.xlsx")));
}

// Numbers that fail the identity check are stored as the list holds them
// (foreigners' numbers need not follow it) and counted in what the import says.
TEST_P(Exchange, StudentListImportStoresFailingNumbersAndCountsThem)
{
    // Going by the status text below, 10000000078 and 12345678950 pass the identity check and
    // 10000000001 does not.
    const QString file = WriteList(folder, "liste.xls", {
        {2, {"Geçerli Bir", 10000000078.0}},
        {3, {"Denetimi Tutmayan", 10000000001.0}},
        {4, {"Geçerli İki", 12345678950.0}},
    });
    const TAnswers yes(TModalResult::mrYes);
    const auto choose = Choose(file);
    // Clicked through QTest, so the button's own handler runs as it does for a user.
    QTest::mouseClick(form->BtnOgrenciAktar, Qt::LeftButton);
    EXPECT_EQ(form->statusBar()->currentMessage(),
              QStringLiteral("3 öğrenci aktarıldı, 3 yeni, 0 güncellendi; 1 öğrencinin T.C.Kimlik No'su geçerli bir kimlik "
                             "numarası değil"));
    std::vector<qlonglong> numbers;
    for (const QVariantList& row : Stored())
        numbers.push_back(row[1].toLongLong());
    // All three numbers are stored as given; sorting puts the failing one first.
    EXPECT_EQ(numbers, (std::vector<qlonglong>{10000000001LL, 10000000078LL, 12345678950LL}));
    EXPECT_EQ(yes.Asked.size(), 1) << "no question per student";
}

// A value the students table cannot take is never cut or rounded to fit:
// the import ends naming the row and the field, the rows before it stored.
TEST_P(Exchange, StudentListImportRefusesValuesThatDoNotFitNamingRowAndField)
{
    // `refused` holds the text after the row prefix. The message goes on after a CR, which the
    // check requires. Abdurrahmanşahmehmetoğlu has 24 letters, over Adi's 20.
    const struct {
        const char* what;
        QVariantList row;
        QString refused;  // after "Listenin 3. satırı aktarılamadı: "
    } cases[] = {
        {"a name longer than its column", {QStringLiteral("Abdurrahmanşahmehmetoğlu Kaya"), 12345678950.0},
         QStringLiteral("'Adı' alanına en çok 20 karakter yazılabilir (yazılan: 24).")},
        {"a number with a fraction", {"Kesirli Sayı", 12345678950.5},
         QStringLiteral("'12345678950.5' T.C.Kimlik No alanı için geçerli bir tam sayı değil.")},
        {"letters in the number", {"Harfli Sayı", "1234567895O"},
         QStringLiteral("'1234567895O' T.C.Kimlik No alanı için geçerli bir tam sayı değil.")},
    };
    const TAnswers yes(TModalResult::mrYes);
    // Each case rewrites the same file, so a case reads only its own two rows; row 2 is always a
    // valid student.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = WriteList(folder, "liste.xls", {{2, {"Birinci Kişi", 10000000078.0}}, {3, c.row}});
        const auto choose = Choose(file);
        QString refused;
        try {
            QTest::mouseClick(form->BtnOgrenciAktar, Qt::LeftButton);
        } catch (const Exception& error) {
            refused = error.Message();
        }
        // The prefix names row 3, the sheet's row, and the CR ends the part that names the value.
        EXPECT_TRUE(refused.startsWith(QStringLiteral("Listenin 3. satırı aktarılamadı: ") + c.refused + u'\r'))
            << refused.toStdString();
        EXPECT_EQ(form->QueryOgrenciler->State(), TDataSetState::dsBrowse);
        const auto stored = Stored();
        // Only row 2 is stored, its name split into Birinci and Kişi.
        ASSERT_EQ(stored.size(), 1u) << "only the row before";
        EXPECT_EQ(stored[0][1].toLongLong(), 10000000078LL);
        EXPECT_EQ(stored[0][2].toString(), "Birinci");
        EXPECT_TRUE(form->BtnOgrenciAktar->isEnabled()) << "the command can be used again";
    }
}

namespace {

// A transfer file of `count` students, numbered from 10000000001 on.
QString WriteTransferFile(const TestFolder& folder, const TDataSet& students, int count)
{
    // Numbers run from 10000000001 to 10000000000 + count in file order. Tests rely on this order
    // to know which students a stopped merge stored.
    TClientDataSet packet;
    packet.FieldDefs().Assign(students);
    packet.FieldDefs().Add("Resim", TFieldType::ftBlob);
    packet.CreateDataSet();
    for (int index = 1; index <= count; ++index) {
        packet.Append();
        packet.FieldByName("KimlikNo").SetValue(10000000000LL + index);
        packet.FieldByName("Adi").SetAsString(QStringLiteral("Öğrenci %1").arg(index));
        packet.Post();
    }
    // Always many.cds in the given folder, so each call replaces the previous file.
    const QString file = folder.Path("many.cds");
    packet.SaveToFile(file);
    return file;
}

QString WriteStudentList(const TestFolder& folder, int count)
{
    std::map<int, QVariantList> rows;
    // Students go in rows 2 to count + 1, leaving heading row 1 empty and no gaps that could end
    // the list early.
    for (int index = 1; index <= count; ++index)
        rows[index + 1] = {QStringLiteral("Öğrenci %1").arg(index), 10000000000.0 + index};
    return WriteList(folder, "many.xls", rows);
}

}  // namespace

// While a merge or an import runs, the window lets events through: what the
// user clicks then must not pull the data away under the loop.
TEST_P(Exchange, LongCommandsKeepTheirDataWhileTheWindowIsUsed)
{
    // Enough students for the loop to let events run a few times (every 50 ms).
    const int Count = Remote() ? 400 : 4000;
    // Each command pairs its file maker with its start, so one loop checks both commands.
    const struct {
        const char* name;
        QString folder;
        std::function<QString()> file;
        std::function<void()> start;
    } commands[] = {
        {"transfer merge", "merge", [&] { return WriteTransferFile(folder, *form->QueryOgrenciler, Count); },
         [&] { form->BtnDataAktarClick(); }},
        {"list import", "import", [&] { return WriteStudentList(folder, Count); },
         [&] { form->BtnOgrenciAktarMouseDown(Qt::LeftButton); }},
    };
    for (const auto& command : commands) {
        // "Hayır" to stopping: the command goes on; "Evet": it stops and the window closes after it.
        for (const TModalResult stop : {TModalResult::mrNo, TModalResult::mrYes}) {
            SCOPED_TRACE(std::string(command.name) + (stop == TModalResult::mrYes ? ", stopped" : ", not stopped"));
            // A previous round answered Yes and closed the window, so it is shown again.
            if (!form->isVisible())
                form->show();
            // Each round uses its own folder (merge1, merge2, import1, import2), so it starts with
            // no students and the stored count is this round's alone.
            Open(command.folder + (stop == TModalResult::mrYes ? "2" : "1"));
            const auto choose = Choose(command.file());
            QStringList asked;
            // The list import first asks whether to go on, and that question gets Yes. Every other
            // question, the stop question, gets `stop`.
            const TMessageDlgHookScope answers([&](const TMessageDlgRequest& request) {
                asked.append(request.Text);
                return request.Text.contains("Devam etmek istiyor musunuz?") ? TModalResult::mrYes : stop;
            });

            TEDBQuery& students = *form->QueryOgrenciler;
            int storedAtClick = -1;
            // The timer fires whenever the command lets events run. It waits for at least 10
            // stored students, so the click lands well inside the loop.
            QTimer user;
            QObject::connect(&user, &QTimer::timeout, [&] {
                if (students.RecordCount() < 10)
                    return;  // once the loop is well under way
                user.stop();
                storedAtClick = students.RecordCount();
                // Every one of these must be disabled while the loop runs.
                const QWidget* commandsToStay[] = {form->BtnOpenDB, form->BtnCloseDB, form->BtnDbSettings,
                                                   form->BtnRepairDB, form->BtnPassword, form->BtnSaveToFile,
                                                   form->BtnDataGonder, form->BtnDataAktar, form->BtnOgrenciAktar,
                                                   form->BtnResimAktar, form->BtnKayitGoster, form->DBNavigator1,
                                                   form->DBNavigator2, form->DBEdit1, form->BtnBelgeBasimi};
                for (const QWidget* widget : commandsToStay)
                    EXPECT_FALSE(widget->isEnabled()) << widget->accessibleName().toStdString();
                // Closing the database mid-loop must not close the data the loop uses.
                QTest::mouseClick(form->BtnCloseDB, Qt::LeftButton);
                EXPECT_TRUE(students.Active()) << "the data stays open under the loop";
                // Closing the window asks the stop question; the window stays until the command
                // ends.
                form->close();
                EXPECT_TRUE(form->isVisible()) << "the window waits for the command";
                // The list import has already asked its opening question, hence 2 questions for it
                // and 1 for the merge.
                ASSERT_EQ(asked.size(), command.name == std::string("list import") ? 2 : 1);
                EXPECT_EQ(asked.last(), "Bir işlem sürüyor.\nİşlem durdurulup program kapatılsın mı?\n\n"
                                        "İşlenen kayıtlar saklanır.");
            });
            // Started before the command, the timer fires only once the command's loop processes
            // events.
            user.start(0);
            command.start();
            ASSERT_GT(storedAtClick, 0) << "the window was used while the command ran";
            EXPECT_EQ(form->statusBar()->currentMessage().startsWith("İşlem durduruldu: "), stop == TModalResult::mrYes);

            // What the loop stored stays; stopped, it ends at the record of the click.
            EXPECT_EQ(Stored().size(), stop == TModalResult::mrYes ? std::size_t(storedAtClick) : std::size_t(Count));
            EXPECT_EQ(students.State(), TDataSetState::dsBrowse);
            EXPECT_TRUE(form->BtnCloseDB->isEnabled()) << "the commands are back";
            EXPECT_TRUE(form->DBNavigator1->isEnabled());
            // Lets a pending close run, so after Yes the window is gone before the check.
            QCoreApplication::processEvents();
            EXPECT_EQ(form->isVisible(), stop != TModalResult::mrYes) << "closed once the command stopped";
        }
    }
}

// A merge or an import that loses the server connection half way has
// stored nothing (the server rolled its transaction back): it says so, and
// the students page shows what the database holds, not the lost students.
TEST_P(Exchange, ABatchThatLosesTheServerShowsNoStudentItDidNotStore)
{
    if (!Remote())
        GTEST_SKIP() << "local data has no server connection to lose";
    const auto server = RequireTestServer();
    ASSERT_TRUE(server);
    const int Count = 400;
    const struct {
        const char* name;
        std::function<QString()> file;
        QWidget* button;
    } commands[] = {
        {"transfer merge", [&] { return WriteTransferFile(folder, *form->QueryOgrenciler, Count); }, form->BtnDataAktar},
        {"list import", [&] { return WriteStudentList(folder, Count); }, form->BtnOgrenciAktar},
    };
    // A second connection to the same server database, used to end the program's own server
    // process in the middle of the batch.
    const ServerQuery admin(*server, module->DBEngine1->ServerDatabase);
    for (const auto& command : commands) {
        SCOPED_TRACE(command.name);
        const auto choose = Choose(command.file());
        // Every question is answered Yes, including the list import's opening one.
        const TMessageDlgHookScope yes([](const TMessageDlgRequest&) { return TModalResult::mrYes; });
        TEDBQuery& students = *form->QueryOgrenciler;
        // Each round starts with no students: the first round's were rolled back, so the second
        // starts empty too.
        ASSERT_EQ(students.RecordCount(), 0);
        int shownAtLoss = -1;
        QTimer user;
        QObject::connect(&user, &QTimer::timeout, [&] {
            if (students.RecordCount() < 10)
                return;
            user.stop();
            shownAtLoss = students.RecordCount();
            // Ending the server process drops the connection while the batch is inside its
            // transaction.
            EndServerProcess(module->DBDataDir->Connection(), admin);
        });
        user.start(0);
        QString shown;
        try {
            QTest::mouseClick(command.button, Qt::LeftButton);
        } catch (const Exception& error) {
            shown = error.Message();  // what the program's error handler shows
        }
        ASSERT_GT(shownAtLoss, 0) << "the connection was ended while the command ran";
        EXPECT_TRUE(shown.contains(QStringLiteral("bu işlemdeki değişiklikler saklanmadı"))) << shown.toStdString();
        // The query showed shownAtLoss students a moment before, but it must now show none,
        // because it is read anew from the database.
        EXPECT_EQ(students.RecordCount(), 0) << "the students the server dropped are not shown";
        EXPECT_EQ(students.State(), TDataSetState::dsBrowse);
        EXPECT_TRUE(Stored().empty());
        EXPECT_TRUE(students.Active()) << "read again on a connection made anew";
        EXPECT_TRUE(command.button->isEnabled()) << "the commands are back";
    }
}

// Counts the progress windows that show.
class TProgressShows : public QObject {
public:
    // Installed on the application, the filter sees every object's events while this object lives.
    // The destructor removes it, so no event reaches a destroyed filter.
    TProgressShows() { qApp->installEventFilter(this); }
    ~TProgressShows() override { qApp->removeEventFilter(this); }
    int Count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<TProgressWindow*>(watched))
            ++Count;
        // Returning false passes every event on to its target; the filter only counts.
        return false;
    }
};

// A long merge shows how far it got once it has run for half a second; its
// "İptal" stops it after the student at hand, and the students merged before
// stay, committed. The status bar says how far it got.
TEST_P(Exchange, AMergeCancelledHalfWayKeepsTheFirstHalfCommitted)
{
    // Large enough that the merge outlasts ShowAfterMs and can be cancelled half way.
    const int Count = Remote() ? 3000 : 20000;
    const QString file = WriteTransferFile(folder, *form->QueryOgrenciler, Count);
    const auto choose = Choose(file);
    TEDBQuery& students = *form->QueryOgrenciler;
    QElapsedTimer clock;
    qint64 shownAfter = -1;
    int storedAtCancel = -1;
    QString shownText;
    QTimer user;
    // Runs on each event pass. It waits for the progress window, records when the window first
    // showed, then waits for half the students before cancelling.
    QObject::connect(&user, &QTimer::timeout, [&] {
        auto* progress = form->findChild<TProgressWindow*>();
        if (!progress || !progress->isVisible())
            return;
        if (shownAfter < 0)
            shownAfter = clock.elapsed();
        if (students.RecordCount() < Count / 2)
            return;
        user.stop();
        storedAtCancel = students.RecordCount();
        // The label's text is read before the click, while the window still exists.
        shownText = progress->findChild<QLabel*>()->text();
        EXPECT_FALSE(form->BtnDataAktar->isEnabled());
        // The window's button is İptal; the click ends the merge after the current student.
        QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
    });
    user.start(0);
    clock.start();
    QTest::mouseClick(form->BtnDataAktar, Qt::LeftButton);

    ASSERT_GT(storedAtCancel, 0) << "the progress window showed and was used";
    EXPECT_GE(shownAfter, TProgressWindow::ShowAfterMs);
    EXPECT_TRUE(shownText.startsWith("Öğrenciler aktarılıyor\n")) << shownText.toStdString();
    // The total is in Turkish number format: with Count 20000 the text ends in / 20.000.
    EXPECT_TRUE(shownText.endsWith(QStringLiteral(" / %1").arg(QLocale(QLocale::Turkish).toString(Count))))
        << shownText.toStdString();
    EXPECT_LT(storedAtCancel, Count);
    const auto stored = Stored();
    ASSERT_EQ(stored.size(), std::size_t(storedAtCancel)) << "the merge ends at the student of the click";
    EXPECT_EQ(stored.front()[1].toLongLong(), 10000000001LL);
    // The file's numbers are consecutive and stored in order, so the last stored is 10000000000 +
    // storedAtCancel.
    EXPECT_EQ(stored.back()[1].toLongLong(), 10000000000LL + storedAtCancel) << "the first ones of the file";
    EXPECT_FALSE(module->DBDataDir->Connection().InTransaction()) << "what it stored is committed";
    // Most of the file's numbers fail the identity check: they are counted after this.
    EXPECT_TRUE(form->statusBar()->currentMessage().startsWith(
        QStringLiteral("İşlem durduruldu: %1 öğrenci aktarıldı, %1 yeni, 0 güncellendi; ").arg(storedAtCancel)))
        << form->statusBar()->currentMessage().toStdString();
    // The progress window is gone once the merge has ended.
    EXPECT_EQ(form->findChild<TProgressWindow*>(), nullptr);
    EXPECT_TRUE(form->BtnDataAktar->isEnabled()) << "the commands are back";
    EXPECT_EQ(students.State(), TDataSetState::dsBrowse);
}

// Short commands show no progress window; each says what it did.
TEST_P(Exchange, EveryLongCommandSaysWhatItDid)
{
    AddStudent({{"KimlikNo", 10000000001LL}}, FilledPicture({20, 10}, Qt::darkCyan, "JPG"));
    const TProgressShows progress;
    TOpenedFiles opened;
    const TAnswers yes(TModalResult::mrYes);
    const QString data = form->DateDir1->DataPath();
    QDir().mkpath(data);
    // 99999.jpg matches no student's number, so the photo import counts it as a file whose student
    // was not found.
    folder.Write("99999.jpg", TestFolder::ReadFile(data + "10000000001.jpg"));
    const struct {
        const char* command;
        QString chosen;
        std::function<void()> run;
        QString said;
    } commands[] = {
        {"photo export", {}, [&] { QTest::mouseClick(form->BtnResimAktar, Qt::RightButton); },
         "1 resim dosyası kaydedildi: " + data},
        {"photo import", {}, [&] { form->ImportPhotoFiles({data + "10000000001.jpg", folder.Path("99999.jpg")}); },
         "1 resim aktarıldı, 1 dosyanın öğrencisi bulunamadı"},
        {"transfer merge", WriteTransferFile(folder, *form->QueryOgrenciler, 3),
         [&] { QTest::mouseClick(form->BtnDataAktar, Qt::LeftButton); },
         "3 öğrenci aktarıldı, 2 yeni, 1 güncellendi; 3 öğrencinin T.C.Kimlik No'su geçerli bir kimlik numarası değil"},
        {"list import", WriteStudentList(folder, 4), [&] { QTest::mouseClick(form->BtnOgrenciAktar, Qt::LeftButton); },
         "4 öğrenci aktarıldı, 1 yeni, 3 güncellendi; 4 öğrencinin T.C.Kimlik No'su geçerli bir kimlik numarası değil"},
        {"transfer file", folder.Path("out.cds"), [&] { QTest::mouseClick(form->BtnDataGonder, Qt::LeftButton); },
         "Dosya kaydedildi: " + folder.Path("out.cds") + " (4 öğrenci)"},
        {"csv", folder.Path("out.csv"), [&] { form->BtnSaveToFileClick(); },
         "Dosya kaydedildi: " + folder.Path("out.csv") + " (4 öğrenci)"},
        {"Excel list", folder.Path("out.xls"), [&] { QTest::mouseClick(form->BtnOgrenciAktar, Qt::RightButton); },
         "Dosya kaydedildi: " + folder.Path("out.xls") + " (4 öğrenci)"},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.command);
        const auto choose = Choose(c.chosen);
        c.run();
        EXPECT_EQ(form->statusBar()->currentMessage(), c.said);
    }
    // None of these short runs lasted long enough for a progress window to show.
    EXPECT_EQ(progress.Count, 0);
}

TEST_P(Exchange, ThePhotoSizeFollowsThePictureShownAfterTheLongCommands)
{
    const auto jpeg = [](QSize size) { return FilledPicture(size, Qt::darkCyan, "JPG"); };
    // The second student added is the current one, so its 20 × 10 picture is shown.
    AddStudent({{"KimlikNo", 11111111111LL}}, jpeg({30, 40}));
    AddStudent({{"KimlikNo", 22222222222LL}}, jpeg({20, 10}));
    ASSERT_EQ(form->LabelPicInfo->text(), "20 x 10 Piksel");

    TOpenedFiles opened;
    const TAnswers yes(TModalResult::mrYes);
    QDir().mkpath(form->DateDir1->DataPath());
    const struct {
        const char* command;
        std::function<void()> run;
    } commands[] = {
        {"Excel list", [&] { QTest::mouseClick(form->BtnOgrenciAktar, Qt::RightButton); }},
        {"photo export", [&] { QTest::mouseClick(form->BtnResimAktar, Qt::RightButton); }},
        {"transfer file", [&] { QTest::mouseClick(form->BtnDataGonder, Qt::LeftButton); }},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.command);
        // Each command starts on the last student. Afterwards the picture must be the current
        // student's photo, and the size label must match it.
        form->QueryOgrenciler->Last();
        // Every command gets the same path, out; what is written there is not checked.
        const auto choose = Choose(folder.Path("out"));
        c.run();
        ASSERT_FALSE(form->Resim->Picture().Image.isNull()) << "a photo is shown";
        EXPECT_EQ(form->Resim->Picture().Data, form->QueryResimler->FieldByName("Resim").AsBytes());
        const QSize shown = form->Resim->Picture().Image.size();
        EXPECT_EQ(form->LabelPicInfo->text(), QStringLiteral("%1 x %2 Piksel").arg(shown.width()).arg(shown.height()));
    }
}


namespace {

// The program's real file dialog, used as a person does: the path typed
// into its name field and Enter. What the dialog showed first is kept.
class TTypedFileDialog {
public:
    struct TShown {
        QString Folder;    // where it started
        QString Offered;   // the file name it offered
        QString Title;
        QStringList Buttons;
        QString DateShown; // of the file `dated`, in the file list
    };

    // `dated`: a file whose date the list is to show; `shot`: where to save
    // a picture of the dialog, when given.
    TTypedFileDialog(const QString& file, QString dated = {}, QString shot = {})
        : scope_([this, file, dated, shot](QFileDialog& dialog) { return Use(dialog, file, dated, shot); })
    {
    }

    TShown Shown;

private:
    // Records what the dialog shows before any typing. open() shows the dialog without blocking,
    // so keys can be sent to it, and the wait ensures it is on screen first.
    QStringList Use(QFileDialog& dialog, const QString& file, const QString& dated, const QString& shot)
    {
        Shown = {QDir(dialog.directory()).absolutePath(), QFileInfo(dialog.selectedFiles().value(0)).fileName(),
                 dialog.windowTitle(), {}, {}};
        dialog.open();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        // Button texts lose their & mnemonics, so they compare as plain words.
        for (const QAbstractButton* button : dialog.findChildren<QDialogButtonBox*>().value(0)->buttons())
            Shown.Buttons.append(QString(button->text()).remove(u'&'));
        if (!dated.isEmpty()) {
            // The row of the file in the list the user sees (details view).
            const QTreeView* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
            const auto shown = [&] {
                const QAbstractItemModel* rows = list->model();
                for (int row = 0; row < rows->rowCount(list->rootIndex()); ++row)
                    if (rows->index(row, 0, list->rootIndex()).data().toString() == QFileInfo(dated).fileName())
                        return rows->index(row, 3, list->rootIndex()).data().toString();
                return QString();
            };
            // The model lists a folder in the background, so the file's row is waited for before
            // its date is read.
            EXPECT_TRUE(QTest::qWaitFor([&] { return !shown().isEmpty(); }));
            Shown.DateShown = shown();
        }
        if (!shot.isEmpty()) {
            EXPECT_TRUE(dialog.grab().save(shot));
        }
        // fileNameEdit is the name field of Qt's own dialog. Without it the dialog is rejected and
        // an empty list is returned.
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!name) {
            ADD_FAILURE() << "the dialog has no file name field";
            dialog.reject();
            return {};
        }
        name->setFocus();
        // Ctrl+A first selects the offered name, so the typed path replaces it.
        QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(name, file);
        // The first Enter may only close the name completion's list.
        for (int tries = 0; tries < 2 && dialog.isVisible(); ++tries)
            QTest::keyClick(name, Qt::Key_Return);
        EXPECT_FALSE(dialog.isVisible());
        // An accepted dialog returns the typed path through selectedFiles. A rejected one returns
        // an empty list, which the command takes as Cancel.
        return dialog.result() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
    }

    // Declared after Shown, so the hook that writes Shown is set up last and removed first.
    TFileDialogHookScope scope_;
};

}  // namespace

// Each kind of file is looked for where the user last chose one of its kind
// (remembered for the user, also for the next run), else in the working
// database's folder; the name offered is the command's; the dialog speaks
// Turkish, its dates too.
TEST_P(Exchange, FileDialogsStartWhereTheirKindWasLastChosen)
{
    // Qt's own texts in Turkish, as the program has them from its start.
    static const bool turkish = InstallTurkishTranslations();
    // Because of the static, InstallTurkishTranslations runs once per process and later tests
    // reuse its result.
    ASSERT_TRUE(turkish);
    AddStudent({{"KimlikNo", 10000000001LL}, {"Adi", "Ali"}}, FilledPicture({20, 10}, Qt::darkCyan, "JPG"));
    // The data folder as a clean absolute path, to match the folder the dialog reports.
    const QString data = QDir::cleanPath(QFileInfo(form->DateDir1->DataPath()).absoluteFilePath());
    QDir().mkpath(data);
    // A file of the data folder with a known date, for the date the list shows.
    const QString dated = data + "/eski.csv";
    {
        // An empty file given a fixed modification time, so the list's date text can be compared
        // exactly.
        QFile file(dated);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2023, 9, 15), QTime(10, 30)), QFileDevice::FileModificationTime));
    }
    // Each kind of file gets its own folder, so a dialog's start folder shows which kind it
    // followed.
    for (const char* sub : {"csv", "transfer", "lists", "photos"})
        QDir().mkpath(folder.Path(sub));
    folder.Write("photos/10000000001.jpg", FilledPicture({20, 10}, Qt::darkRed, "JPG"));
    TOpenedFiles opened;  // the saved Excel list opens in its program
    const TAnswers yes(TModalResult::mrYes);
    const QString build = QCoreApplication::applicationDirPath() + "/../";

    // The order matters, because each entry's start folder comes from the entries before it. The
    // first CSV and the transfer save start in the data folder. The merge then starts in transfer,
    // where the save went, and the Excel import starts in lists. The photo import starts in the
    // data folder, as no photo was chosen yet; the photo double-click starts in photos, and the
    // second CSV in csv.
    const struct {
        const char* command;
        std::function<void()> run;
        QString chosen;    // in the test folder
        QString start;     // empty: the data folder; else a folder of the test folder
        QString offered;
    } uses[] = {
        {"CSV", [&] { QTest::mouseClick(form->BtnSaveToFile, Qt::LeftButton); }, "csv/a.csv", {}, "2024.csv"},
        {"transfer file", [&] { QTest::mouseClick(form->BtnDataGonder, Qt::LeftButton); }, "transfer/a.cds", {},
         "2024.cds"},
        {"transfer merge", [&] { QTest::mouseClick(form->BtnDataAktar, Qt::LeftButton); }, "transfer/a.cds",
         "transfer", "2024.cds"},
        {"Excel list", [&] { QTest::mouseClick(form->BtnOgrenciAktar, Qt::RightButton); }, "lists/a.xls", {},
         "2024_Liste.xls"},
        {"Excel import", [&] { QTest::mouseClick(form->BtnOgrenciAktar, Qt::LeftButton); }, "lists/a.xls", "lists",
         "2024_Liste.xls"},
        {"photo import", [&] { QTest::mouseClick(form->BtnResimAktar, Qt::LeftButton); }, "photos/10000000001.jpg", {},
         {}},
        {"photo", [&] { QTest::mouseDClick(form->Resim, Qt::LeftButton); }, "photos/10000000001.jpg", "photos", {}},
        {"CSV again", [&] { QTest::mouseClick(form->BtnSaveToFile, Qt::LeftButton); }, "csv/b.csv", "csv", "2024.csv"},
    };
    for (const auto& use : uses) {
        SCOPED_TRACE(use.command);
        // Only the first dialog checks the file date and the Save button, and saves a picture of
        // itself.
        const bool first = &use == &uses[0];
        const TTypedFileDialog dialog(folder.Path(use.chosen), first ? dated : QString(),
                                      first ? build + "file-dialog.png" : QString());
        use.run();
        EXPECT_EQ(dialog.Shown.Folder, use.start.isEmpty() ? data : folder.Path(use.start));
        if (!use.offered.isEmpty()) {
            EXPECT_EQ(dialog.Shown.Offered, use.offered);
        }
        EXPECT_TRUE(dialog.Shown.Buttons.contains("İptal")) << dialog.Shown.Buttons.join(u'|').toStdString();
        if (first) {
            EXPECT_TRUE(dialog.Shown.Buttons.contains("Kaydet")) << dialog.Shown.Buttons.join(u'|').toStdString();
            EXPECT_EQ(dialog.Shown.DateShown, "15.09.2023 10:30");
        }
        // Every chosen file exists afterwards: written by the saving commands, or placed there
        // beforehand for the reading ones.
        EXPECT_TRUE(QFileInfo::exists(folder.Path(use.chosen)));
    }
    // b.csv begins with the heading, so the CSV went to the path typed.
    EXPECT_EQ(TestFolder::ReadFile(folder.Path("csv/b.csv")).left(8), "KayitNo;") << "written where typed";

    // Remembered for the user, for the next run.
    const QSettings user(QSettings::IniFormat, QSettings::UserScope, QCoreApplication::applicationName(),
                         QStringLiteral("FileDialogs"));
    // The FileDialogs ini in the user scope keeps each kind's folder under LastFolders.
    EXPECT_EQ(user.value("LastFolders/Csv").toString(), folder.Path("csv"));
    EXPECT_EQ(user.value("LastFolders/Transfer").toString(), folder.Path("transfer"));
}
