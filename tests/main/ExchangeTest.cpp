#include "MainWindowFixture.h"
#include "PeerTools.h"

#include "platform/controls/FileDialogFilter.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/EDBQuery.h"
#include "platform/text/CodePage.h"

#include <QFileDialog>
#include <QFileInfo>

#include <map>

namespace {

using TValues = std::map<QString, QVariant>;

// The main window with a working database "2024" and a scripted file dialog.
class Exchange : public MainWindow {
protected:
    void SetUp() override
    {
        MainWindow::SetUp();
        if (IsSkipped())
            return;
        Open("2024");
    }

    void AddStudent(const TValues& values, const QByteArray& photo = {})
    {
        TEDBQuery& students = *form->QueryOgrenciler;
        students.Append();
        for (const auto& [name, value] : values)
            students.FieldByName(name).SetValue(value);
        students.Post();
        if (photo.isEmpty())
            return;
        form->QueryResimler->Edit();
        form->QueryResimler->FieldByName("Resim").SetAsBytes(photo);
        form->QueryResimler->Post();
    }

    // Answers the next file dialog with `file` (cancels when empty) and
    // remembers the file name the dialog offered.
    TFileDialogHookScope Choose(const QString& file)
    {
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
        const EngineResult rows = module->DBDataDir->Connection().Execute(
            "SELECT S.*, R.Resim FROM OgrenciBilgileri S LEFT JOIN OgrenciResimleri R ON R.KayitNo = S.KayitNo "
            "ORDER BY S.KimlikNo");
        std::vector<QVariantList> result;
        for (QVariantList row : rows.Rows) {
            if (!local) {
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
        form->CloseQueries();
        fEdbModule::IsServerDB = server;
        module->SaveDatabaseSettings();
        module->UpdateDatabaseSettings();
        Open(folderName);
    }

    QString offered;
    QString offeredTitle;
};

INSTANTIATE_TEST_SUITE_P(Backends, Exchange, ::testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return std::string(info.param); });

const QByteArray StudentColumns =
    "KayitNo;KimlikNo;Adi;Soyadi;BabaAdi;AnneAdi;Cinsiyeti;DogumYeri;DogumTarihi;OkulunAdi;BelgeSeriNo;"
    "BelgeTarihi;BelgeNo;MeslekAlani;MeslekDali;VermeNedeni;DuzenTarihi;HakedisTipi";

}  // namespace

TEST_P(Exchange, CsvOfNoStudentsIsTheHeadingAndACancelWritesNothing)
{
    const QString file = folder.Path("out.csv");
    {
        const auto cancel = Choose({});
        form->BtnSaveToFileClick();
    }
    EXPECT_EQ(offered, "2024.csv");
    EXPECT_EQ(offeredTitle, "\"csv\" Dosyası Seç");
    EXPECT_FALSE(QFileInfo::exists(file));

    const auto choose = Choose(file);
    form->BtnSaveToFileClick();
    EXPECT_EQ(TestFolder::ReadFile(file), StudentColumns + ";Resim\r\n");
}

TEST_P(Exchange, CsvQuotesWhatNeedsItAndWritesPhotosAsBase64)
{
    AddStudent({{"KimlikNo", 12345678901LL}, {"Adi", "Ali Veli"}, {"Soyadi", "Demir"},
                {"DogumTarihi", QDate(1990, 8, 8)}, {"OkulunAdi", "Atatürk \"Ticaret\" Lisesi"},
                {"MeslekAlani", "Elektrik;Elektronik"}},
               QByteArray("\xFF\xD8\x00photo", 8));
    AddStudent({{"KimlikNo", 22222222LL}, {"Adi", "Şükrü"}, {"Soyadi", "Işık"}});
    const QString file = folder.Path("out.csv");
    const auto choose = Choose(file);
    form->BtnSaveToFileClick();

    const QList<QByteArray> lines = TestFolder::ReadFile(file).split('\n');
    ASSERT_EQ(lines.size(), 4) << "three lines, each ended by CR LF";
    EXPECT_TRUE(lines.last().isEmpty());
    const QString first = CodePage::FromAnsi(lines[1]);
    const QString second = CodePage::FromAnsi(lines[2]);
    const QString firstKey = form->QueryOgrenciler->RecordValue(0, 0).toString();
    EXPECT_EQ(first, firstKey + ";12345678901;\"Ali Veli\";Demir;;;;;08.08.1990;\"Atatürk \"\"Ticaret\"\" Lisesi\";;;1;"
                                "\"Elektrik;Elektronik\";;;;0;b64:/9gAcGhvdG8=\r");
    EXPECT_TRUE(second.endsWith(";22222222;Şükrü;Işık;;;;;;;;;2;;;;;0;\r")) << second.toStdString();
    EXPECT_TRUE(lines[2].contains("\xDE\xFC\x6B\x72\xFC")) << "Turkish letters in Windows-1254";
    EXPECT_EQ(form->QueryOgrenciler->RecNo(), 2) << "the students query stays on its last record";
}

TEST_P(Exchange, CsvOpensInCalcWithTheRightColumns)
{
    if (Remote())
        GTEST_SKIP() << "the file does not depend on the backend; read once";
    const auto soffice = RequirePeerTool("soffice");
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
    const QString converted = ConvertWithLibreOffice(*soffice, file, "csv:Text - txt - csv (StarCalc):44,34,76",
                                                     folder.Path("calc"), "CSV:59,34,36");
    const QStringList rows = QString::fromUtf8(TestFolder::ReadFile(converted)).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].trimmed(), QString(StudentColumns).replace(';', ',') + ",Resim");
    const QStringList cells = rows[1].trimmed().split(',');
    ASSERT_EQ(cells.size(), 19) << rows[1].toStdString();
    EXPECT_EQ(cells[1], "12345678901");
    EXPECT_EQ(cells[2], "Ali Veli");
    EXPECT_EQ(cells[3], "Çağrı");
    EXPECT_EQ(cells[9], "\"Atatürk \"\"Ticaret\"\" Lisesi\"");
    EXPECT_EQ(cells[18], "b64:cGhvdG8=");
}

namespace {

const QByteArray Photo1("\xFF\xD8\xFF\xE0 first photo", 17);
const QByteArray Photo3("BM third photo");

}  // namespace

TEST_P(Exchange, TransferFileMovesStudentsWithTheirPhotos)
{
    AddStudent({{"KimlikNo", 12345678901LL}, {"Adi", "Ali Veli"}, {"Soyadi", "Çağlayan"}, {"BabaAdi", "Şükrü"},
                {"DogumTarihi", QDate(1990, 8, 8)}, {"OkulunAdi", "Atatürk'ün Lisesi"}, {"BelgeNo", 7},
                {"BelgeTarihi", QDate(2024, 6, 14)}, {"HakedisTipi", 2}},
               Photo1);
    AddStudent({{"KimlikNo", 22222222222LL}, {"Adi", "Işıl"}, {"Soyadi", "Öğüt"}, {"BelgeNo", 8}});
    AddStudent({{"KimlikNo", 33333333333LL}, {"Adi", "İpek"}, {"MeslekAlani", "Elektrik"}, {"BelgeNo", 9}}, Photo3);
    const auto sent = Stored(false);
    const QString file = folder.Path("transfer.cds");
    {
        const auto cancel = Choose({});
        form->BtnDataGonderClick();
        EXPECT_EQ(offered, "2024.cds");
        EXPECT_FALSE(QFileInfo::exists(file));
    }
    {
        const auto choose = Choose(file);
        form->BtnDataGonderClick();
    }
    TClientDataSet packet;
    packet.LoadFromFile(file);
    ASSERT_EQ(packet.Fields().size(), 19u);
    EXPECT_EQ(packet.Fields().back()->FieldName(), "Resim");
    EXPECT_EQ(packet.RecordCount(), 3);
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
    const auto merged = Stored();
    ASSERT_EQ(merged.size(), 3u);
    for (int index = 0; index < 3; ++index)
        EXPECT_EQ(merged[index][12].toInt(), index + 1) << "BelgeNo numbered locally";
    EXPECT_EQ(Stored(false), sent);

    // Merging again changes nothing: every student is found.
    {
        const auto choose = Choose(file);
        form->BtnDataAktarClick();
    }
    EXPECT_EQ(Stored(), merged);

    // A local change is overwritten except the local numbers; a photo the file lacks is cleared.
    TEDBQuery& students = *form->QueryOgrenciler;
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
    const auto overwritten = Stored();
    EXPECT_EQ(overwritten[1][2].toString(), "Işıl");
    EXPECT_EQ(overwritten[1][12].toInt(), 40);
    EXPECT_TRUE(overwritten[1][18].isNull());
    EXPECT_EQ(Stored(false), sent);
}

TEST_P(Exchange, TransferFileTravelsBetweenLocalFoldersAndTheServer)
{
    if (!Remote())
        GTEST_SKIP() << "needs both backends; runs in the server variant";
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
    AddStudent({{"KimlikNo", 11111111111LL}, {"Adi", "Yerel"}});
    const auto before = Stored();

    // Not a packet; a packet of other fields.
    folder.Write("text.cds", "KimlikNo;Adi\r\n1;Ali\r\n");
    TClientDataSet other;
    other.FieldDefs().Add("KimlikNo", TFieldType::ftLargeint);
    other.FieldDefs().Add("Adi", TFieldType::ftString, 20);
    other.CreateDataSet();
    other.Append();
    other.FieldByName("KimlikNo").SetValue(11111111111LL);
    other.FieldByName("Adi").SetAsString("Başka");
    other.Post();
    other.SaveToFile(folder.Path("other.cds"));
    for (const char* name : {"text.cds", "other.cds"}) {
        const auto choose = Choose(folder.Path(name));
        EXPECT_THROW(form->BtnDataAktarClick(), Exception) << name;
        EXPECT_EQ(Stored(), before) << name;
    }

    // Our layout, but the second student's name is longer than the column.
    TClientDataSet packet;
    packet.FieldDefs().Assign(*form->QueryOgrenciler);
    packet.FieldDefs().Add("Resim", TFieldType::ftBlob);
    auto defs = packet.FieldDefs().Items();
    defs[2].Size = 40;  // Adi
    packet.FieldDefs().SetItems(defs);
    packet.CreateDataSet();
    for (const auto& [number, name] : {std::pair{22222222222LL, "Kısa"}, std::pair{33333333333LL, "Çok uzun bir ad ki sütuna sığmaz"},
                                       std::pair{44444444444LL, "Sonraki"}}) {
        packet.Append();
        packet.FieldByName("KimlikNo").SetValue(number);
        packet.FieldByName("Adi").SetAsString(QString::fromUtf8(name));
        packet.Post();
    }
    packet.SaveToFile(folder.Path("long.cds"));
    const auto choose = Choose(folder.Path("long.cds"));
    EXPECT_THROW(form->BtnDataAktarClick(), Exception);
    form->QueryOgrenciler->Cancel();
    const auto merged = Stored();
    ASSERT_EQ(merged.size(), 2u) << "the student before the failing one stays";
    EXPECT_EQ(merged[1][1].toLongLong(), 22222222222LL);
    EXPECT_EQ(merged[1][2].toString(), "Kısa");
}
