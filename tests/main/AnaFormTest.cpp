#include "MainWindowFixture.h"
#include "TestServer.h"
#include "TestSupport.h"
#include "components/DateDir.h"
#include "components/PassChecker.h"
#include "db/fEdbModule.h"
#include "db/fGeneller.h"
#include "main/fAnaForm.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/DBComboBox.h"
#include "platform/controls/DBEdit.h"
#include "platform/controls/DBNavigator.h"
#include "components/DBImages.h"
#include "components/RecLister.h"
#include "platform/controls/MessageDlg.h"
#include "platform/data/DataSource.h"
#include "platform/data/EDBQuery.h"
#include "platform/text/FormatSettings.h"
#include "platform/text/IniFile.h"

#include <QAccessible>
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QCoreApplication>
#include <QDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QToolBar>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUuid>

#include <gtest/gtest.h>

#include <deque>

namespace {

INSTANTIATE_TEST_SUITE_P(Backends, MainWindow, ::testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace

TEST_P(MainWindow, StartsClosedAndOpensFolders)
{
    EXPECT_EQ(form->windowTitle(), fGeneller::PrgCaption);
    EXPECT_FALSE(form->BtnCloseDB->isEnabled());
    EXPECT_FALSE(form->BtnArama->isEnabled());
    EXPECT_FALSE(form->BtnDeleteDB->isEnabled());
    form->ToolBar1DblClick();
    EXPECT_TRUE(form->BtnDeleteDB->isEnabled());
    form->ToolBar1DblClick();
    EXPECT_FALSE(form->BtnDeleteDB->isEnabled());
    EXPECT_EQ(form->CheckLocalDbList->isChecked(), !Remote());
    EXPECT_EQ(form->CheckLocalDbList->isEnabled(), Remote());
    EXPECT_TRUE(module->DatabaseExists(TEdbModule::CatalogName("Ortak")));

    Open("2024");
    EXPECT_EQ(form->windowTitle(), fGeneller::PrgCaption + " - Data: 2024");
    EXPECT_TRUE(form->QueryOgrenciler->Active());
    EXPECT_TRUE(form->QueryParametre->Active());
    EXPECT_TRUE(form->BtnCloseDB->isEnabled());
    QStringList tables;
    module->DbTablesList(*module->DBDataDir, tables);
    EXPECT_EQ(tables.size(), 3);

    // A new database gets its parameters record, with the schema's defaults and the default lists.
    TEDBQuery& parameters = *form->QueryParametre;
    ASSERT_EQ(parameters.RecordCount(), 1);
    EXPECT_EQ(parameters.FieldByName("IlkKayitNo").AsInteger(), 1);
    EXPECT_EQ(parameters.FieldByName("SonKayitNo").AsInteger(), 999);
    EXPECT_FALSE(parameters.FieldByName("BelgeFormlu").AsBoolean());
    EXPECT_EQ(parameters.FieldByName("BelgeTipi").AsInteger(), 2);
    EXPECT_TRUE(parameters.FieldByName("BelgeResimli").AsBoolean());
    EXPECT_EQ(parameters.FieldByName("Okullar").AsString(),
              QStringLiteral("Anadolu Meslek Lisesi\r\nAnadolu Teknik Lisesi\r\nEndüstri Meslek Lisesi\r\nTeknik Lisesi\r\n"));
    parameters.Edit();
    parameters.FieldByName("Dallar").SetAsString(QStringLiteral("Bilişim\r\nMuhasebe\r\n"));
    parameters.Post();
    Open("2024");
    EXPECT_EQ(form->QueryParametre->RecordCount(), 1) << "an opened database keeps its record";
    EXPECT_EQ(form->DBComboDallar->Items(), QStringList({QStringLiteral("Bilişim"), "Muhasebe"}));

    // A second folder replaces the first.
    form->QueryOgrenciler->Append();
    form->QueryOgrenciler->FieldByName("Adi").SetAsString("Ali");
    form->QueryOgrenciler->Post();
    Open("2025");
    EXPECT_EQ(module->DBDataDir->Database, TEdbModule::CatalogName("2025"));
    EXPECT_TRUE(form->QueryOgrenciler->IsEmpty());

    form->BtnCloseDBClick();
    EXPECT_FALSE(form->QueryOgrenciler->Active());
    EXPECT_FALSE(form->BtnCloseDB->isEnabled());
    EXPECT_EQ(form->windowTitle(), fGeneller::PrgCaption + " - Data: 2025") << "closing keeps the name";

    form->close();
    const TIniFile settings(folder.Path("Parvolenkista.ini"));
    EXPECT_EQ(settings.ReadString("Program", "DataDir", ""), "2025");
}

TEST_P(MainWindow, PasswordGateKeepsTheOpenData)
{
    Open("2024");
    TPassChecker& checker = *form->PassChecker1;
    // A first user, added with the super password.
    WhenShown(checker.Form(), [&] {
        checker.EditUsername()->setEditText("Ayla");
        checker.EditNewPass()->setText("gizli");
        checker.ButtonOk()->click();
    });
    EXPECT_TRUE(checker.AddOrDelUserPass());
    EXPECT_FALSE(folder.Read("Parvolenkista.pwd").contains("gizli"));

    WhenShown(checker.Form(), [&] { checker.ButtonCancel()->click(); });
    Open("2030");
    EXPECT_EQ(module->DBDataDir->Database, TEdbModule::CatalogName("2024")) << "the open data stays";
    EXPECT_TRUE(form->QueryOgrenciler->Active());
    EXPECT_EQ(form->windowTitle(), fGeneller::PrgCaption + " - Data: 2030") << "the caption names the chosen folder";

    WhenShown(checker.Form(), [&] {
        checker.EditUsername()->setEditText("Ayla");
        checker.EditCurPass()->setText("gizli");
        checker.ButtonOk()->click();
    });
    Open("2030");
    EXPECT_EQ(module->DBDataDir->Database, TEdbModule::CatalogName("2030"));
}

TEST(MainWindowLook, PagesForAPersonToLookAt)
{
    TestFolder folder;
    fGeneller::ProgDir = folder.Path("");
    TAnaForm form;
    TEdbModule module(fGeneller::ProgDir);
    form.show();
    const QString build = QCoreApplication::applicationDirPath() + "/../";
    for (int page = 0; page < 3; ++page) {
        form.PageControl1->setCurrentIndex(page);
        EXPECT_TRUE(form.grab().save(build + QStringLiteral("main-page%1.png").arg(page + 1)));
    }
    form.DateDir1->Form()->show();
    EXPECT_TRUE(form.DateDir1->Form()->grab().save(build + "main-open-dialog.png"));
    form.DateDir1->Form()->hide();

    // The about box as it shows.
    bool grabbed = false;
    QTimer::singleShot(50, [&] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            grabbed = box->grab().save(build + "main-about.png");
            box->close();
        }
    });
    form.BtnHakkindaClick();
    EXPECT_TRUE(grabbed);
    form.close();
    fGeneller::ProgDir.clear();
}

namespace {

// The width of the text area of an edit, as it paints its text.
int TextRoom(const QLineEdit* edit)
{
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    const QRect contents = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
    const QMargins margins = edit->textMargins();
    return contents.width() - margins.left() - margins.right() - 2 * 2;  // QLineEdit's own margin
}

}  // namespace

TEST_P(MainWindow, StudentValuesAreReadableAndGrowWithTheWindow)
{
    Open("2024");
    TEDBQuery& students = *form->QueryOgrenciler;
    students.Append();
    students.FieldByName("KimlikNo").SetValue(98765432109LL);
    students.FieldByName("Adi").SetAsString(QStringLiteral("Ayşegül"));
    students.FieldByName("OkulunAdi").SetAsString(QStringLiteral("Atatürk Mesleki ve Teknik Anadolu Lisesi"));
    students.FieldByName("MeslekAlani").SetAsString(QStringLiteral("Elektrik-Elektronik Teknolojileri"));
    students.FieldByName("DogumTarihi").SetValue(QDate(2008, 12, 28));
    students.FieldByName("BelgeTarihi").SetValue(QDate(2026, 6, 19));
    students.FieldByName("DuzenTarihi").SetValue(QDate(2026, 6, 20));
    students.Post();
    QApplication::processEvents();
    const QString build = QCoreApplication::applicationDirPath() + "/../";
    EXPECT_TRUE(form->grab().save(build + "main-student.png"));
    EXPECT_EQ(form->size(), QSize(588, 420)) << "the page fits the default size";
    const QString identity = "99999999999";
    const QString date = DateToStr(EncodeDate(2088, 12, 28));
    const struct {
        const char* name;
        QLineEdit* edit;
        QString sample;
    } values[] = {
        {"identity number", form->DBEdit1, identity},
        {"birth date", form->DBEditDogumTarihi, date},
        {"certificate date", form->DBEditBelgeTarihi, date},
        {"date of issue", form->DBEditDuzenTarihi, date},
        {"record number", form->DBEdit20, "99999"},
    };
    std::vector<int> widths;
    for (const auto& v : values) {
        SCOPED_TRACE(v.name);
        EXPECT_GE(TextRoom(v.edit), v.edit->fontMetrics().horizontalAdvance(v.sample));
        widths.push_back(v.edit->width());
    }
    const int schoolWidth = form->DBComboOkullar->width();
    form->resize(900, 500);
    QApplication::processEvents();
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_GT(values[i].edit->width(), widths[i] + 40) << values[i].name << " grows with the window";
    EXPECT_GT(form->DBComboOkullar->width(), schoolWidth + 80);
    EXPECT_TRUE(form->grab().save(build + "main-student-wide.png"));
}

TEST_P(MainWindow, CancelRepairDeleteAndSettings)
{
    std::vector<TMessageDlgRequest> asked;
    std::deque<TModalResult> answers;
    const TMessageDlgHookScope messages([&](const TMessageDlgRequest& request) {
        asked.push_back(request);
        const TModalResult answer = answers.empty() ? TModalResult::mrNone : answers.front();
        if (!answers.empty())
            answers.pop_front();
        return answer;
    });

    // "Vazgeç" in the selector changes nothing.
    const QString caption = form->windowTitle();
    WhenShown(form->DateDir1->Form(), [&] { form->DateDir1->ButtonCancel()->click(); });
    form->BtnOpenDBClick();
    EXPECT_EQ(form->windowTitle(), caption);
    EXPECT_FALSE(form->QueryOgrenciler->Active());

    // Repair with no working database does nothing; with one it asks, works and reports.
    form->BtnRepairDBClick();
    EXPECT_TRUE(asked.empty());
    Open("2024");
    answers = {TModalResult::mrYes, TModalResult::mrOk};
    form->BtnRepairDBClick();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_TRUE(asked[0].Text.startsWith(QStringLiteral("Programa ait dosyaların bakımı yapılacak\nve indeksleri")));
    EXPECT_EQ(asked[1].Text, QStringLiteral("İşlem tamamlandı!"));
    EXPECT_TRUE(form->QueryOgrenciler->Active()) << "reopened after the repair";

    // The settings dialog confirmed while data is open: closed, applied, the same folder opened again.
    auto* settingsOpened = new QTimer(form.get());
    QObject::connect(settingsOpened, &QTimer::timeout, form.get(), [&, settingsOpened] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QDialog*>(window); dialog && dialog->isVisible()
                && dialog->windowTitle().startsWith(QStringLiteral("Veritabanı Ayarı"))) {
                settingsOpened->stop();
                for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
                    if (button->text() == QStringLiteral("Kaydet"))
                        button->click();
                }
            }
        }
    });
    settingsOpened->start(5);
    form->BtnDbSettingsClick();
    EXPECT_TRUE(form->QueryOgrenciler->Active());
    EXPECT_EQ(module->DBDataDir->Database, TEdbModule::CatalogName("2024"));

    // Delete: confirmed, then Cancel in the question keeps it; "Hayır" drops it with its files.
    Open("2025");
    form->DateDir1->SetDataDir("2024");
    answers = {TModalResult::mrCancel};
    WhenShown(form->DateDir2->Form(), [&] { form->DateDir2->ButtonOk()->click(); });
    form->BtnDeleteDBClick();
    EXPECT_TRUE(module->DatabaseExists(TEdbModule::CatalogName("2024")));
    answers = {TModalResult::mrNo};
    WhenShown(form->DateDir2->Form(), [&] { form->DateDir2->ButtonOk()->click(); });
    form->BtnDeleteDBClick();
    EXPECT_FALSE(module->DatabaseExists(TEdbModule::CatalogName("2024")));
    EXPECT_EQ(asked.back().Text, QStringLiteral("Veritabanı siliniyor...\nVerileri korunsun mu?"));

    // The about box, for a person to look at.
    answers = {TModalResult::mrOk};
    form->BtnHakkindaClick();
    EXPECT_EQ(asked.back().Caption, QStringLiteral("Program Hakkında"));
    EXPECT_TRUE(asked.back().Text.startsWith("\t\"" + fGeneller::PrgCaption + "\" "));
    EXPECT_TRUE(asked.back().Text.contains("\n\t"));
}

TEST(MainWindowStart, ServerDownAtStartLeavesTheProgramUsable)
{
    TestFolder folder;
    folder.Write("Database.ini", "[ElevateDB]\r\nIsServerDB=1\r\nServerIP=127.0.0.1\r\nServerPort=1\r\n");
    fGeneller::ProgDir = folder.Path("");
    const QString previous = QDir::currentPath();
    QDir::setCurrent(fGeneller::ProgDir);
    {
        TAnaForm form;
        TEdbModule module(fGeneller::ProgDir);
        // The error leaves the show handler for the application's handler, which shows it.
        try {
            form.show();
            ADD_FAILURE() << "a closed port was reached";
        } catch (const EEDBError& error) {
            EXPECT_TRUE(error.Message().contains("127.0.0.1:1")) << error.Message().toStdString();
        }
        EXPECT_FALSE(form.BtnCloseDB->isEnabled());

        // The user switches to local folders and opens one.
        fEdbModule::IsServerDB = false;
        module.SaveDatabaseSettings();
        module.UpdateDatabaseSettings();
        form.DateDir1->SetDataDir("2024");
        form.DateDir1->Execute(false);
        EXPECT_TRUE(form.QueryOgrenciler->Active());
        form.close();
    }
    fGeneller::ProgDir.clear();
    QDir::setCurrent(previous);
}

TEST_P(MainWindow, StudentRecordsNumberCopyShowAndList)
{
    Open("2024");
    TEDBQuery& students = *form->QueryOgrenciler;
    const auto add = [&](const QString& name, const QVariant& belgeNo, const QString& school, const QString& field) {
        students.Append();
        students.FieldByName("Adi").SetAsString(name);
        students.FieldByName("BelgeNo").SetValue(belgeNo);
        students.FieldByName("OkulunAdi").SetAsString(school);
        students.FieldByName("MeslekAlani").SetAsString(field);
        students.FieldByName("KimlikNo").SetValue(10000000000LL + students.RecordCount());
        students.Post();
    };
    students.Append();
    EXPECT_EQ(students.FieldByName("BelgeNo").AsInteger(), 1) << "the first student of a database";
    students.Cancel();
    add("Ali", 7, QStringLiteral("Atatürk'ün Okulu"), QStringLiteral("Bilişim"));
    add("Veli", 5, QStringLiteral("Atatürk'ün Okulu"), QStringLiteral("Muhasebe"));
    add(QStringLiteral("Ayşe"), 9, "", QStringLiteral("Tekstil"));
    students.First();
    students.Append();
    EXPECT_EQ(students.FieldByName("BelgeNo").AsInteger(), 10) << "the last record's number plus one";
    EXPECT_EQ(students.RecNo(), 4) << "at the end";
    students.Cancel();

    // Copy on one record, paste on another: the seven columns, not BelgeNo.
    students.First();
    form->BtnKopyalaClick();
    students.Last();
    form->BtnYapistirClick();
    EXPECT_EQ(students.State(), TDataSetState::dsEdit);
    EXPECT_EQ(students.FieldByName("OkulunAdi").AsString(), QStringLiteral("Atatürk'ün Okulu"));
    EXPECT_EQ(students.FieldByName("BelgeNo").AsInteger(), 9);
    students.Cancel();

    students.First();
    students.Next();  // Veli, of the first school

    // Distinct lists, narrowed to the current school; an apostrophe is matched literally.
    EXPECT_EQ(form->FillDistinctList("OgrenciBilgileri", "OkulunAdi", {}), QStringList({"", QStringLiteral("Atatürk'ün Okulu")}));
    form->DBComboAlanlar->OnDropDown();
    EXPECT_EQ(form->DBComboAlanlar->Items(), QStringList({"", QStringLiteral("Bilişim"), "Muhasebe"}));
    students.Last();
    form->DBComboAlanlar->OnDropDown();
    EXPECT_EQ(form->DBComboAlanlar->Items(), QStringList({"", "Tekstil"})) << "the empty school";

    // The record search lists by the filters.
    form->RecListerKisi->SetFilter1Value("a");
    form->QueryKisiLister->Open();
    EXPECT_EQ(form->QueryKisiLister->RecordCount(), 2);
    form->QueryKisiLister->Close();

    // Delete: "Hayır" keeps the record, "Evet" removes it.
    std::deque<TModalResult> answers{TModalResult::mrNo, TModalResult::mrYes};
    const TMessageDlgHookScope messages([&](const TMessageDlgRequest&) {
        const TModalResult answer = answers.front();
        answers.pop_front();
        return answer;
    });
    EXPECT_THROW(students.Delete(), EAbort);
    EXPECT_EQ(students.RecordCount(), 3);
    students.Delete();
    EXPECT_EQ(students.RecordCount(), 2);
}

TEST(Photos, FileExtensionsByLeadingBytes)
{
    const struct {
        QByteArray photo;
        const char* extension;
    } cases[] = {
        {"\xFF\xD8\xFF", ".jpg"}, {"BM..", ".bmp"}, {QByteArray("\x01\x00\x00\x01", 4), ".bmp"},
        {"\xD7\xCD\xC6\x9A", ".wmf"}, {QByteArray("\x00\x00\x01\x00", 4), ".ico"}, {"/1.2", ".gif"},
        {QByteArray("\x00\x00\x02\x00", 4), ".cur"}, {"GIF89a", ".pic"}, {"", ".pic"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TAnaForm::PhotoFileExt(c.photo), c.extension) << c.photo.toHex().toStdString();
}

TEST_P(MainWindow, PhotosGoOutAndComeBackByIdentityNumber)
{
    form->ResimDblClick();  // no database open: nothing happens (no dialog waits)
    Open("2024");
    const QString dataFolder = form->DateDir1->DataPath();
    QDir().mkpath(dataFolder);
    const QByteArray jpeg("\xFF\xD8\xFF\xE0 a jpeg", 11);
    const QByteArray bitmap("BM a bitmap");
    TEDBQuery& students = *form->QueryOgrenciler;
    TEDBQuery& photos = *form->QueryResimler;
    for (const auto& [number, photo] : {std::pair{12345678LL, jpeg}, std::pair{22222222LL, QByteArray()},
                                        std::pair{33333333LL, bitmap}}) {
        students.Append();
        students.FieldByName("KimlikNo").SetValue(number);
        students.Post();
        if (photo.isEmpty())
            continue;
        photos.Edit();  // inserts the photo row of the student
        photos.FieldByName("Resim").SetAsBytes(photo);
        photos.Post();
    }
    students.First();
    EXPECT_EQ(photos.FieldByName("Resim").AsBytes(), jpeg);
    EXPECT_EQ(photos.FieldByName("KayitNo").AsInteger(), students.FieldByName("KayitNo").AsInteger());

    std::deque<TModalResult> answers{TModalResult::mrYes};
    const TMessageDlgHookScope messages([&](const TMessageDlgRequest&) {
        const TModalResult answer = answers.empty() ? TModalResult::mrNo : answers.front();
        if (!answers.empty())
            answers.pop_front();
        return answer;
    });
    form->ExportPhotos();
    EXPECT_EQ(TestFolder::ReadFile(dataFolder + "12345678.jpg"), jpeg);
    EXPECT_EQ(TestFolder::ReadFile(dataFolder + "33333333.bmp"), bitmap);
    EXPECT_FALSE(QFileInfo::exists(dataFolder + "22222222.pic"));

    // Back in, under names with spaces and other cases; a name that is no number is skipped.
    QFile::copy(dataFolder + "12345678.jpg", dataFolder + " 22222222 .JPG");
    QFile::copy(dataFolder + "12345678.jpg", dataFolder + "foto.jpg");
    module->DBDataDir->Connection().Execute("DELETE FROM OgrenciResimleri");
    form->ImportPhotoFiles({dataFolder + "33333333.bmp", dataFolder + " 22222222 .JPG", dataFolder + "foto.jpg"});
    const EngineResult stored = module->DBDataDir->Connection().Execute(
        "SELECT S.KimlikNo, R.Resim, R.KayitNo, S.KayitNo FROM OgrenciResimleri R, OgrenciBilgileri S "
        "WHERE R.KayitNo = S.KayitNo ORDER BY S.KimlikNo");
    ASSERT_EQ(stored.Rows.size(), 2u);
    EXPECT_EQ(stored.Rows[0][0].toLongLong(), 22222222);
    EXPECT_EQ(stored.Rows[0][1].toByteArray(), jpeg);
    EXPECT_EQ(stored.Rows[1][1].toByteArray(), bitmap);

    // Ctrl+S writes the shown photo under the identity number.
    students.Locate("KimlikNo", 22222222LL);
    QKeyEvent save(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier, "\x13");
    QCoreApplication::sendEvent(form->Resim, &save);
    EXPECT_TRUE(QFileInfo::exists(dataFolder + "22222222.jpg"));
}

TEST_P(MainWindow, DeletingAStudentTakesItsPhotoAndApostrophesAreLiteral)
{
    Open("2024");
    TEDBQuery& students = *form->QueryOgrenciler;
    for (const char* name : {"D'Ali", "Dali"}) {
        students.Append();
        students.FieldByName("Adi").SetAsString(QString::fromUtf8(name));
        students.FieldByName("OkulunAdi").SetAsString(QStringLiteral("Atatürk'ün Okulu"));
        students.Post();
    }
    form->QueryResimler->Edit();
    form->QueryResimler->FieldByName("Resim").SetAsBytes("not a picture");
    form->QueryResimler->Post();
    EXPECT_TRUE(form->Resim->Picture().Image.isNull()) << "stored, shown as the placeholder";
    EXPECT_EQ(form->LabelPicInfo->text(), "0 x 0 Piksel");

    // The lister's filter and the lists page match the apostrophe literally.
    form->RecListerKisi->SetFilter1Value("D'");
    form->QueryKisiLister->Open();
    EXPECT_EQ(form->QueryKisiLister->RecordCount(), 1);
    form->QueryKisiLister->Close();
    form->ComboOkullar->setEditText(QStringLiteral("Atatürk'ün Okulu"));
    EXPECT_EQ(form->FillDistinctList("OgrenciBilgileri", "Adi", QStringLiteral("OkulunAdi = 'Atatürk''ün Okulu'")).size(), 3);

    // A photo changed with its student is stored when the student is.
    form->QueryResimler->Edit();
    EXPECT_EQ(students.State(), TDataSetState::dsEdit);
    form->QueryResimler->FieldByName("Resim").SetAsBytes("\xFF\xD8 new");
    students.FieldByName("Soyadi").SetAsString("Kaya");
    students.Post();
    EXPECT_EQ(form->QueryResimler->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(module->DBDataDir->Connection().Execute("SELECT Resim FROM OgrenciResimleri").Rows[0][0].toByteArray(),
              QByteArray("\xFF\xD8 new"));

    const TMessageDlgHookScope yes([](const TMessageDlgRequest&) { return TModalResult::mrYes; });
    students.Delete();  // the last one, with the photo
    const EngineResult left = module->DBDataDir->Connection().Execute("SELECT COUNT(*) FROM OgrenciResimleri");
    EXPECT_EQ(left.Rows[0][0].toInt(), 0) << "the photo row went with the student";
    EXPECT_EQ(students.RecordCount(), 1);
}

TEST_P(MainWindow, ExportIntoAnUnwritableFolderReportsAndKeepsWhatWasWritten)
{
    Open("2024");
    TEDBQuery& students = *form->QueryOgrenciler;
    for (const qlonglong number : {11111111LL, 22222222LL}) {
        students.Append();
        students.FieldByName("KimlikNo").SetValue(number);
        students.Post();
        form->QueryResimler->Edit();
        form->QueryResimler->FieldByName("Resim").SetAsBytes(QByteArray("\xFF\xD8 photo", 8));
        form->QueryResimler->Post();
    }
    // The second photo's file name is taken by a folder: it cannot be written.
    const QString dataFolder = form->DateDir1->DataPath();
    QDir().mkpath(dataFolder + "22222222.jpg");
    const TMessageDlgHookScope yes([](const TMessageDlgRequest&) { return TModalResult::mrYes; });
    EXPECT_THROW(form->ExportPhotos(), EFileError);
    EXPECT_TRUE(QFileInfo(dataFolder + "11111111.jpg").isFile());
}

TEST_P(MainWindow, ShowRecordLooksUpTheTypedNumberAndNeverStoresIt)
{
    Open("2024");
    TEDBQuery& students = *form->QueryOgrenciler;
    const std::vector<std::pair<QString, qlonglong>> stored{
        {"Ali", 10000000001LL}, {"Veli", 10000000002LL}, {QStringLiteral("Ayşe"), 10000000003LL}};
    for (const auto& [name, number] : stored) {
        students.Append();
        students.FieldByName("Adi").SetAsString(name);
        students.FieldByName("KimlikNo").SetValue(number);
        students.Post();
    }
    const auto storedNow = [&] {
        std::vector<std::pair<QString, qlonglong>> rows;
        for (const QVariantList& row :
             module->DBDataDir->Connection().Execute("SELECT Adi, KimlikNo FROM OgrenciBilgileri ORDER BY KayitNo").Rows)
            rows.emplace_back(row[0].toString(), row[1].toLongLong());
        return rows;
    };
    std::vector<QString> asked;
    const TMessageDlgHookScope messages([&](const TMessageDlgRequest& request) {
        asked.push_back(request.Text);
        return TModalResult::mrOk;
    });
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));

    const auto clickButton = [&] { QTest::mouseClick(form->BtnKayitGoster, Qt::LeftButton); };
    const auto pressEnter = [&] { QTest::keyClick(form->DBEdit1, Qt::Key_Return); };
    const auto tabToButtonAndPress = [&] {
        QTest::keyClick(form->DBEdit1, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), form->BtnKayitGoster);
        QTest::keyClick(form->BtnKayitGoster, Qt::Key_Space);
    };
    const struct {
        const char* path;
        QString typed;
        std::function<void()> search;
        QString shown;
        bool leavesTheEdit;  // Tab writes what was typed into the record, as leaving any edit does
    } cases[] = {
        {"mouse click", "10000000002", clickButton, "Veli", false},
        {"Enter in the edit", "10000000003", pressEnter, QStringLiteral("Ayşe"), false},
        {"Tab to the button, Space", "10000000002", tabToButtonAndPress, "Veli", true},
        {"a number no student has", "99999999999", clickButton, "Ali", false},
        {"letters search for 0", "abc", clickButton, "Ali", false},
    };
    int numbersWritten = 0;
    QObject::connect(form->DataOgrenciler, &TDataSource::DataChange, form.get(), [&](const TField* field) {
        numbersWritten += field && field->FieldName() == u"KimlikNo";
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        students.First();
        QTest::mouseClick(form->DBEdit1, Qt::LeftButton);
        ASSERT_TRUE(form->DBEdit1->hasFocus());
        QTest::keyClick(form->DBEdit1, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(form->DBEdit1, c.typed);
        ASSERT_EQ(form->DBEdit1->text(), c.typed);
        numbersWritten = 0;
        c.search();
        if (!c.leavesTheEdit)
            EXPECT_EQ(numbersWritten, 0) << "the search wrote the typed number into the record";
        EXPECT_EQ(students.FieldByName("Adi").AsString(), c.shown);
        EXPECT_EQ(students.State(), TDataSetState::dsBrowse) << "the typed number is not pending in any record";
        EXPECT_EQ(form->DBEdit1->text(), QString::number(students.FieldByName("KimlikNo").AsLargeInt()));
        EXPECT_TRUE(asked.empty()) << (asked.empty() ? "" : asked.front().toStdString());
        // Moving on stores nothing either.
        QTest::mouseClick(form->DBNavigator1->Button(TNavigateBtn::nbLast), Qt::LeftButton);
        QTest::mouseClick(form->DBNavigator1->Button(TNavigateBtn::nbFirst), Qt::LeftButton);
        EXPECT_EQ(storedNow(), stored);
    }
}

TEST_P(MainWindow, TextFromAssistiveTechnologyIsStored)
{
    Open("2024");
    TEDBQuery& students = *form->QueryOgrenciler;
    students.Append();
    students.FieldByName("Adi").SetAsString("Ali");
    students.Post();
    const auto editOf = [&](const char* field) {
        for (TDBEdit* edit : form->TabOgrenciBilgileri->findChildren<TDBEdit*>()) {
            if (edit->DataField() == QLatin1StringView(field))
                return edit;
        }
        return static_cast<TDBEdit*>(nullptr);
    };
    // As a screen reader or an on-screen keyboard sets them, with no key pressed.
    QAccessible::queryAccessibleInterface(editOf("Adi"))->setText(QAccessible::Value, "Veli");
    QAccessible::queryAccessibleInterface(form->DBComboOkullar->lineEdit())->setText(QAccessible::Value, "Fen Lisesi");
    ASSERT_EQ(students.State(), TDataSetState::dsEdit);
    QTest::mouseClick(form->DBNavigator1->Button(TNavigateBtn::nbPost), Qt::LeftButton);
    const EngineResult row = module->DBDataDir->Connection().Execute("SELECT Adi, OkulunAdi FROM OgrenciBilgileri");
    ASSERT_EQ(row.Rows.size(), 1u);
    EXPECT_EQ(row.Rows[0][0].toString(), "Veli");
    EXPECT_EQ(row.Rows[0][1].toString(), "Fen Lisesi");
}

TEST_P(MainWindow, EveryControlIsNamedByTheLabelTheUserSees)
{
    Open("2024");
    QStringList internal;
    for (const TEDBQuery* query : {form->QueryOgrenciler, form->QueryParametre, form->QueryResimler}) {
        for (const auto& field : query->Fields())
            internal.append(field->FieldName());
    }
    ASSERT_TRUE(internal.contains("OkulunIlcesi"));
    const QWidget* photo = form->Resim;
    const auto isControl = [photo](const QWidget* widget) {
        if (qobject_cast<const QComboBox*>(widget->parentWidget()) || qobject_cast<const QTabBar*>(widget->parentWidget())
            || widget->objectName().startsWith(u"qt_"))
            return false;  // parts of a combo box, the tab bar's scroll buttons, the toolbar's overflow button
        return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QComboBox*>(widget)
               || qobject_cast<const QAbstractButton*>(widget) || widget == photo;
    };
    std::map<QString, QString> names;  // by the field
    int controls = 0;
    for (QWidget* area : {static_cast<QWidget*>(form->ToolBar1), form->TabOgrenciBilgileri, form->TabParametreler,
                          form->TabListeler}) {
        QStringList labels;  // a label may be a field's name too ("Cinsiyeti")
        for (const QLabel* label : area->findChildren<QLabel*>())
            labels.append(QString(label->text()).remove(QRegularExpression(QStringLiteral("[. ]+$"))));
        QStringList onThisArea;
        for (QWidget* widget : area->findChildren<QWidget*>()) {
            if (!isControl(widget) || !widget->isVisibleTo(area))
                continue;
            ++controls;
            const QString name = QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
            const std::string what = (widget->metaObject()->className() + QStringLiteral(" ") + name).toStdString();
            EXPECT_FALSE(name.trimmed().isEmpty()) << what;
            EXPECT_FALSE(internal.contains(name, Qt::CaseInsensitive) && !labels.contains(name)) << what;
            EXPECT_FALSE(name.endsWith(u'.')) << what << ": a label's filler dots are no part of its name";
            EXPECT_FALSE(onThisArea.contains(name)) << what << " twice on one page";
            onThisArea.append(name);
            if (const auto* edit = qobject_cast<const TDBEdit*>(widget))
                names[edit->DataField()] = name;
        }
    }
    EXPECT_GT(controls, 60);
    const std::pair<const char*, QString> expected[] = {
        {"KimlikNo", "T.C.Kimlik No"}, {"Adi", QStringLiteral("Adı")}, {"DuzenTarihi", "Düzenle.Tarihi"},
        {"OkulunIli", QStringLiteral("Okulun İli")}, {"OkulunIlcesi", QStringLiteral("Okulun İlçesi")},
        {"ValiUnvani1", QStringLiteral("Vali Ünvanı")}, {"EgtMdYrd", QStringLiteral("M.Eğt.Md.Yrd")},
    };
    for (const auto& [field, name] : expected)
        EXPECT_EQ(names[QString::fromLatin1(field)], name) << field;
}

TEST_P(MainWindow, MessagesNameTheLabelNotTheField)
{
    Open("2024");
    TEDBQuery& students = *form->QueryOgrenciler;
    students.Append();
    students.FieldByName("Adi").SetAsString("Ali");
    students.Post();
    std::vector<QString> asked;
    const TMessageDlgHookScope messages([&](const TMessageDlgRequest& request) {
        asked.push_back(request.Text);
        return TModalResult::mrOk;
    });
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    const struct {
        QLineEdit* edit;
        const char* typed;
        QString label;
        const char* field;
    } cases[] = {
        {form->DBEdit1, "abc", "T.C.Kimlik No", "KimlikNo"},
        {form->DBEditDogumTarihi, "31.02.2008", QStringLiteral("Doğum Tarihi"), "DogumTarihi"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        asked.clear();
        QTest::mouseClick(c.edit, Qt::LeftButton);
        QTest::keyClick(c.edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(c.edit, QString::fromLatin1(c.typed));
        try {
            QTest::keyClick(c.edit, Qt::Key_Tab);
        } catch (const Exception& error) {
            asked.push_back(error.Message());  // what the program's error handler shows
        }
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_TRUE(asked[0].contains(c.label)) << asked[0].toStdString();
        EXPECT_FALSE(asked[0].contains(QLatin1StringView(c.field))) << asked[0].toStdString();
        QTest::keyClick(c.edit, Qt::Key_Escape);
        students.Cancel();
    }
}
