/*
 * Drives the program's main window through a fixture run once per backend ("sqlite" and
 * "postgres"). It covers opening, closing, repairing and deleting data folders, editing student
 * and parameter records, photos, record search, and the question asked before typed work is lost.
 * Most tests act as a user would, with mouse clicks and key presses, and answer the modal dialogs
 * through hook scopes or WhenShown callbacks; these are set up before the command that opens the
 * dialog runs. Results are checked through the form's queries and also by SQL run directly on the
 * open connection, so a test sees what was stored and not only what the window shows. Tests that
 * build their own window set fGeneller::ProgDir and clear it at the end.
 */
#include "MainWindowFixture.h"
#include "OpenedFiles.h"
#include "QueuedAnswers.h"
#include "ServerQuery.h"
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
#include "platform/controls/DBNavigator.h"
#include "platform/controls/FileDialogFilter.h"
#include "platform/controls/MessageDlg.h"
#include "platform/data/DataSource.h"
#include "platform/data/EDBQuery.h"
#include "platform/text/FormatSettings.h"
#include "platform/text/IniFile.h"

#include <QAccessible>
#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QFileDialog>
#include <QImage>
#include <QTest>
#include <QtEndian>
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
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUuid>

#include <gtest/gtest.h>

#include <deque>
#include <map>

namespace {

// Presses "Kaydet" in the connection settings dialog once it shows.
void SaveSettingsWhenShown(QObject* owner)
{
    // The timer is parented to owner, so it lives as long as owner and needs no delete. It must
    // start before the command that opens the dialog: the dialog's modal loop keeps processing
    // timer events, and that is the only time the click can happen.
    auto* settingsOpened = new QTimer(owner);
    // Every 5 ms the handler scans the top-level widgets for a visible dialog whose title starts
    // with the settings dialog's caption.
    QObject::connect(settingsOpened, &QTimer::timeout, owner, [settingsOpened] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QDialog*>(window); dialog && dialog->isVisible()
                && dialog->windowTitle().startsWith(QStringLiteral("Veritabanı Ayarı"))) {
                // Stopping before the click keeps the next tick from clicking again while the
                // dialog closes or while the settings are applied.
                settingsOpened->stop();
                for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
                    // Every button with exactly that text is clicked. The match compares the whole
                    // text, so a shortcut ampersand in the caption would stop it from matching.
                    if (button->text() == QStringLiteral("Kaydet"))
                        button->click();
                }
            }
        }
    });
    // A 5 ms poll is fast enough for the test and costs little while nothing matches.
    settingsOpened->start(5);
}

// Each MainWindow test runs twice, once per backend name. The name generator turns the parameter
// into the test-name suffix, for example "StartsClosedAndOpensFolders/sqlite".
INSTANTIATE_TEST_SUITE_P(Backends, MainWindow, ::testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace

TEST_P(MainWindow, StartsClosedAndOpensFolders)
{
    // Before any folder is opened, the caption is the bare program caption and the commands that
    // need open data are disabled.
    EXPECT_EQ(form->windowTitle(), fGeneller::PrgCaption);
    EXPECT_FALSE(form->BtnCloseDB->isEnabled());
    EXPECT_FALSE(form->BtnArama->isEnabled());
    EXPECT_FALSE(form->BtnDeleteDB->isEnabled());
    // Double-clicking the toolbar toggles the delete command on and off, so two calls bring it
    // back to disabled.
    form->ToolBar1DblClick();
    EXPECT_TRUE(form->BtnDeleteDB->isEnabled());
    form->ToolBar1DblClick();
    EXPECT_FALSE(form->BtnDeleteDB->isEnabled());
    // The local-list check box is checked and locked for local data. Only with a server backend
    // can the user change it.
    EXPECT_EQ(form->CheckLocalDbList->isChecked(), !Remote());
    EXPECT_EQ(form->CheckLocalDbList->isEnabled(), Remote());
    // A shared catalog named "Ortak" already exists once the window is up, before any data folder
    // is opened.
    EXPECT_TRUE(module->DatabaseExists(TEdbModule::CatalogName("Ortak")));

    Open("2024");
    EXPECT_EQ(form->windowTitle(), fGeneller::PrgCaption + " - Data: 2024");
    EXPECT_TRUE(form->QueryOgrenciler->Active());
    EXPECT_TRUE(form->QueryParametre->Active());
    EXPECT_TRUE(form->BtnCloseDB->isEnabled());
    QStringList tables;
    // DbTablesList fills the list with the tables of the catalog behind DBDataDir. A freshly
    // created database is expected to hold exactly three.
    module->DbTablesList(*module->DBDataDir, tables);
    EXPECT_EQ(tables.size(), 3);

    // A new database gets its parameters record, with the schema's defaults and the default lists.
    TEDBQuery& parameters = *form->QueryParametre;
    // Exactly one parameters row is created for a new database. The values checked here are its
    // defaults: record number range 1 to 999, document type 2, and the default school list stored
    // as CRLF-separated lines.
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
    // Reopening the same folder must not add a second parameters row. The edited Dallar text is
    // split at its CRLFs into the combo's items, and the trailing separator yields no empty item.
    Open("2024");
    EXPECT_EQ(form->QueryParametre->RecordCount(), 1) << "an opened database keeps its record";
    EXPECT_EQ(form->DBComboDallar->Items(), QStringList({QStringLiteral("Bilişim"), "Muhasebe"}));

    // A second folder replaces the first.
    form->QueryOgrenciler->Append();
    form->QueryOgrenciler->FieldByName("Adi").SetAsString("Ali");
    form->QueryOgrenciler->Post();
    // Opening a different folder switches DBDataDir to that folder's catalog. The new catalog
    // shows none of the first folder's students.
    Open("2025");
    EXPECT_EQ(module->DBDataDir->Database, TEdbModule::CatalogName("2025"));
    EXPECT_TRUE(form->QueryOgrenciler->IsEmpty());

    // Closing deactivates the queries but leaves the last folder's name in the caption.
    form->BtnCloseDBClick();
    EXPECT_FALSE(form->QueryOgrenciler->Active());
    EXPECT_FALSE(form->BtnCloseDB->isEnabled());
    EXPECT_EQ(form->windowTitle(), fGeneller::PrgCaption + " - Data: 2025") << "closing keeps the name";

    form->close();
    // Closing the window writes the last opened folder name under Program/DataDir in the program's
    // INI file in the test folder.
    const TIniFile settings(folder.Path("Parvolenkista.ini"));
    EXPECT_EQ(settings.ReadString("Program", "DataDir", ""), "2025");
}

TEST_P(MainWindow, PasswordGateKeepsTheOpenData)
{
    // The checker's dialog is answered by a callback set up before the command that shows it. With
    // no users yet, the first user is added with a new password only.
    Open("2024");
    TPassChecker& checker = *form->PassChecker1;
    // A first user, added with the super password.
    WhenShown(checker.Form(), [&] {
        checker.EditUsername()->setEditText("Ayla");
        checker.EditNewPass()->setText("gizli");
        checker.ButtonOk()->click();
    });
    // AddOrDelUserPass reports whether the user list changed. The stored password file must not
    // contain the password as plain text.
    EXPECT_TRUE(checker.AddOrDelUserPass());
    EXPECT_FALSE(folder.Read("Parvolenkista.pwd").contains("gizli"));

    // Cancelling the password dialog refuses the switch: the open data stays on 2024 and the
    // queries stay active. The caption still names the folder that was asked for.
    WhenShown(checker.Form(), [&] { checker.ButtonCancel()->click(); });
    Open("2030");
    EXPECT_EQ(module->DBDataDir->Database, TEdbModule::CatalogName("2024")) << "the open data stays";
    EXPECT_TRUE(form->QueryOgrenciler->Active());
    EXPECT_EQ(form->windowTitle(), fGeneller::PrgCaption + " - Data: 2030") << "the caption names the chosen folder";

    // With the right current password for the stored user, the same request now switches the
    // catalog.
    WhenShown(checker.Form(), [&] {
        checker.EditUsername()->setEditText("Ayla");
        checker.EditCurPass()->setText("gizli");
        checker.ButtonOk()->click();
    });
    Open("2030");
    EXPECT_EQ(module->DBDataDir->Database, TEdbModule::CatalogName("2030"));
}

TEST_P(MainWindow, RecordsComeInRecordNumberOrder)
{
    Open("2024");
    TEDBQuery& students = *form->QueryOgrenciler;
    // Rows are inserted with certificate numbers 7, 5, 9 in that order. After a reopen they must
    // come back in insertion order (record number), not sorted by BelgeNo.
    for (const int number : {7, 5, 9}) {
        students.Append();
        students.FieldByName("BelgeNo").SetAsInteger(number);
        students.Post();
    }
    // A changed row goes to the end of a server's table.
    students.First();
    students.Edit();
    students.FieldByName("Adi").SetAsString("Ali");
    students.Post();
    TEDBQuery& parameters = *form->QueryParametre;
    // A second parameters row is added, then the first one is edited. This checks that the form's
    // parameters record stays the first inserted one after the edit.
    parameters.Append();
    parameters.FieldByName("OkulunAdi").SetAsString("İkinci");
    parameters.Post();
    parameters.First();
    parameters.Edit();
    parameters.FieldByName("OkulunAdi").SetAsString("Birinci");
    parameters.Post();

    Open("2024");
    // Walks the dataset from First to Eof and collects one field as text. This leaves the cursor
    // at the end, so callers reposition before reading further.
    const auto column = [](TDataSet& data, const char* field) {
        QStringList values;
        for (data.First(); !data.Eof(); data.Next())
            values.append(data.FieldByName(QString::fromLatin1(field)).AsString());
        return values;
    };
    EXPECT_EQ(column(students, "BelgeNo"), QStringList({"7", "5", "9"}));
    parameters.First();
    EXPECT_EQ(parameters.FieldByName("OkulunAdi").AsString(), "Birinci") << "the first parameters record stays first";
    // PrepareReportQuery sets up QueryOgrenci for printing. Its row order must match the record
    // order seen on screen.
    form->PrepareReportQuery();
    form->QueryOgrenci->Open();
    EXPECT_EQ(column(*form->QueryOgrenci, "BelgeNo"), QStringList({"7", "5", "9"})) << "certificates print in record order";
    form->QueryOgrenci->Close();

    // The next certificate number follows the record with the highest KayitNo.
    students.First();
    // The navigator's insert button proposes a certificate number one above the row with the
    // highest record number: the last inserted row has 9, so 10. This holds even though the cursor
    // was moved to the first row.
    QTest::mouseClick(form->DBNavigator1->Button(TNavigateBtn::nbInsert), Qt::LeftButton);
    EXPECT_EQ(students.State(), TDataSetState::dsInsert);
    EXPECT_EQ(students.FieldByName("BelgeNo").AsInteger(), 10);
    students.Cancel();
}

TEST_P(MainWindow, DataFoldersStayInsideTheRootFolder)
{
    Open("2024");
    TestFolder outside;
    // A path in a second temporary folder stands for a location outside the data root. The check
    // at the end confirms nothing was created there.
    const QString away = outside.Path("x");  // anywhere else on the disk
    for (TDateDir* selector : {form->DateDir1, form->DateDir2})
        selector->SetMaxDataDirLength(0);  // room for the test folder's long path
    QStringList shown;
    // Every message box is recorded and answered "no", so any deletion question would be refused
    // and any refusal notice would be recorded.
    const TMessageDlgHookScope messages([&](const TMessageDlgRequest& request) {
        shown.append(request.Text);
        return TModalResult::mrNo;
    });
    // The name typed into the selector that `command` shows, confirmed with
    // the mouse: refused with the reason, the dialog stays open for another.
    const auto refused = [&](QToolButton* command, TDateDir* selector, const QString& name) {
        shown.clear();
        bool stayedOpen = false;
        // Ctrl+A selects the selector's current text so the typed name replaces it rather than
        // being appended.
        WhenShown(selector->Form(), [&, selector] {
            QLineEdit* edit = selector->EditDataDir()->lineEdit();
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(edit, name);
            QTest::mouseClick(selector->ButtonOk(), Qt::LeftButton);
            // When the selector refuses the name it stays visible. Cancel then closes it so the
            // mouse click on the command can return.
            stayedOpen = selector->Form()->isVisible();
            if (stayedOpen)
                QTest::mouseClick(selector->ButtonCancel(), Qt::LeftButton);
        });
        QTest::mouseClick(command, Qt::LeftButton);
        return stayedOpen && shown.size() == 1 && shown[0].contains(name)
               && shown[0].contains(QStringLiteral("veri kök dizininin içinde"));
    };
    // The delete command is hidden until the toolbar is double-clicked once.
    form->ToolBar1DblClick();  // shows the delete command
    // Three ways out of the root are tried: an absolute path elsewhere, a parent reference, and a
    // backslash path that climbs two levels from a subfolder.
    for (const QString& name : {away, QStringLiteral("../x"), QStringLiteral("a\\..\\..\\x")}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(refused(form->BtnOpenDB, form->DateDir1, name)) << shown.join(u'|').toStdString();
        EXPECT_TRUE(refused(form->BtnDeleteDB, form->DateDir2, name)) << "no question about deleting: "
                                                                       << shown.join(u'|').toStdString();
    }
    // After all refusals the open selector still holds 2024, and nothing was created outside.
    EXPECT_EQ(form->DateDir1->DataDir(), "2024");
    EXPECT_TRUE(QDir(outside.Path("")).isEmpty());

    // A name that reaches the commands some other way is refused there too;
    // the open data stays and nothing is asked.
    shown.clear();
    // Open and Execute called directly, without the dialog, throw instead of showing a message. No
    // message box appears, and the open catalog and queries are left as they were.
    EXPECT_THROW(Open(away), Exception);
    EXPECT_TRUE(QDir(outside.Path("")).isEmpty());
    EXPECT_EQ(module->DBDataDir->Database, TEdbModule::CatalogName("2024"));
    EXPECT_TRUE(form->QueryOgrenciler->Active());
    form->DateDir2->SetDataDir(away);
    EXPECT_THROW(form->DateDir2->Execute(false), Exception);
    EXPECT_TRUE(shown.isEmpty());

    // Nested names are data folders.
    Open("2024/A");
    Open("2024\\B");
    EXPECT_EQ(module->DBDataDir->Database, TEdbModule::CatalogName("2024/B"));
}

// Not parameterized: it builds its own window and module on a temporary program folder. It writes
// screenshots of each page, the open dialog and the about box next to the build output for a
// person to inspect.
TEST(MainWindowLook, PagesForAPersonToLookAt)
{
    TestFolder folder;
    fGeneller::ProgDir = folder.Path("");
    TAnaForm form;
    TEdbModule module(fGeneller::ProgDir);
    form.show();
    // The images go one folder above the test executable's folder.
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
    // The about box is modal, so BtnHakkindaClick does not return until it closes. The single-shot
    // timer runs inside that modal loop, grabs the active modal widget and closes it. If no modal
    // widget is up after 50 ms, grabbed stays false and the check fails.
    QTimer::singleShot(50, [&] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            grabbed = box->grab().save(build + "main-about.png");
            box->close();
        }
    });
    form.BtnHakkindaClick();
    EXPECT_TRUE(grabbed);
    form.close();
    // ProgDir is a static shared by all tests. Clearing it keeps this test's temporary folder from
    // leaking into later ones.
    fGeneller::ProgDir.clear();
}

namespace {

// The width of the text area of an edit, as it paints its text.
int TextRoom(const QLineEdit* edit)
{
    // Builds the same style option the line edit paints with, so the contents rectangle comes from
    // the current style and frame.
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    const QRect contents = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
    const QMargins margins = edit->textMargins();
    // Subtracts the text margins and two pixels on each side. For example, a 100-pixel contents
    // rectangle with zero text margins leaves 96 pixels for text.
    return contents.width() - margins.left() - margins.right() - 2 * 2;  // QLineEdit's own margin
}

}  // namespace

TEST_P(MainWindow, StudentValuesAreReadableAndGrowWithTheWindow)
{
    Open("2024");
    TEDBQuery& students = *form->QueryOgrenciler;
    students.Append();
    // The sample record uses long school and field names and dates so the screenshot shows how the
    // page copes with wide values.
    students.FieldByName("KimlikNo").SetValue(98765432109LL);
    students.FieldByName("Adi").SetAsString(QStringLiteral("Ayşegül"));
    students.FieldByName("OkulunAdi").SetAsString(QStringLiteral("Atatürk Mesleki ve Teknik Anadolu Lisesi"));
    students.FieldByName("MeslekAlani").SetAsString(QStringLiteral("Elektrik-Elektronik Teknolojileri"));
    students.FieldByName("DogumTarihi").SetValue(QDate(2008, 12, 28));
    students.FieldByName("BelgeTarihi").SetValue(QDate(2026, 6, 19));
    students.FieldByName("DuzenTarihi").SetValue(QDate(2026, 6, 20));
    students.Post();
    // Processing events lets the data-aware edits and layouts update before the grab and the size
    // checks.
    QApplication::processEvents();
    const QString build = QCoreApplication::applicationDirPath() + "/../";
    EXPECT_TRUE(form->grab().save(build + "main-student.png"));
    EXPECT_EQ(form->size(), QSize(588, 420)) << "the page fits the default size";
    // The widest values each edit must fit: eleven nines for the identity number, and the date
    // formatted by the program's own DateToStr, so the width follows the current date format
    // settings.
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
        // Each edit's painted text area must be at least as wide as its sample drawn in the edit's
        // own font.
        EXPECT_GE(TextRoom(v.edit), v.edit->fontMetrics().horizontalAdvance(v.sample));
        widths.push_back(v.edit->width());
    }
    // Texts wider than their combo box show from their start.
    for (const TDBComboBox* combo : {form->DBComboOkullar, form->DBComboAlanlar})
        EXPECT_EQ(combo->lineEdit()->cursorPosition(), 0) << combo->accessibleName().toStdString();
    const int schoolWidth = form->DBComboOkullar->width();
    form->resize(900, 500);
    QApplication::processEvents();
    // Only the first four entries, the identity number and the three dates, must widen by more
    // than 40 pixels. The record-number edit may keep its width.
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_GT(values[i].edit->width(), widths[i] + 40) << values[i].name << " grows with the window";
    EXPECT_GT(form->DBComboOkullar->width(), schoolWidth + 80);
    EXPECT_TRUE(form->grab().save(build + "main-student-wide.png"));
}

TEST_P(MainWindow, CancelRepairDeleteAndSettings)
{
    // Queued answers reply to message boxes in order and record each request in Asked, so later
    // checks read the text and caption of what was asked.
    TQueuedAnswers dialogs;
    auto& asked = dialogs.Asked;
    auto& answers = dialogs.Answers;

    // "Vazgeç" in the selector changes nothing.
    const QString caption = form->windowTitle();
    // Cancelling the open selector with no data open changes neither the caption nor the queries.
    WhenShown(form->DateDir1->Form(), [&] { form->DateDir1->ButtonCancel()->click(); });
    form->BtnOpenDBClick();
    EXPECT_EQ(form->windowTitle(), caption);
    EXPECT_FALSE(form->QueryOgrenciler->Active());

    // Repair with no working database does nothing; with one it asks, works and reports.
    form->BtnRepairDBClick();
    EXPECT_TRUE(asked.empty());
    Open("2024");
    // Two answers are queued: yes to the maintenance confirmation, then OK to the completion
    // notice. After the repair the student query must be active again.
    answers = {TModalResult::mrYes, TModalResult::mrOk};
    form->BtnRepairDBClick();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_TRUE(asked[0].Text.startsWith(QStringLiteral("Programa ait dosyaların bakımı yapılacak\nve indeksleri")));
    EXPECT_EQ(asked[1].Text, QStringLiteral("İşlem tamamlandı!"));
    EXPECT_TRUE(form->QueryOgrenciler->Active()) << "reopened after the repair";

    // The settings dialog confirmed while data is open: closed, applied, the same folder opened again.
    SaveSettingsWhenShown(form.get());
    form->BtnDbSettingsClick();
    EXPECT_TRUE(form->QueryOgrenciler->Active());
    EXPECT_EQ(module->DBDataDir->Database, TEdbModule::CatalogName("2024"));

    // Delete: confirmed, then Cancel in the question keeps it; "Hayır" drops it with its files.
    Open("2025");
    form->DateDir1->SetDataDir("2024");
    // Cancel in the keep-data question stops the delete, so the 2024 catalog still exists.
    answers = {TModalResult::mrCancel};
    WhenShown(form->DateDir2->Form(), [&] { form->DateDir2->ButtonOk()->click(); });
    form->BtnDeleteDBClick();
    EXPECT_TRUE(module->DatabaseExists(TEdbModule::CatalogName("2024")));
    // "Hayır" to keeping the data deletes the catalog along with its files, and the last question
    // asked is the keep-data question.
    answers = {TModalResult::mrNo};
    WhenShown(form->DateDir2->Form(), [&] { form->DateDir2->ButtonOk()->click(); });
    form->BtnDeleteDBClick();
    EXPECT_FALSE(module->DatabaseExists(TEdbModule::CatalogName("2024")));
    EXPECT_EQ(asked.back().Text, QStringLiteral("Veritabanı siliniyor...\nVerileri korunsun mu?"));

    // The about box, for a person to look at.
    answers = {TModalResult::mrOk};
    form->BtnHakkindaClick();
    EXPECT_EQ(asked.back().Caption, QStringLiteral("Program Hakkında"));
    // The about text starts with a tab and the quoted program caption and spans more than one
    // tab-indented line.
    EXPECT_TRUE(asked.back().Text.startsWith("\t\"" + fGeneller::PrgCaption + "\" "));
    EXPECT_TRUE(asked.back().Text.contains("\n\t"));
}

// "Kullanma Kılavuzu" opens the manual the program ships, or a school's own
// manual put beside the program instead.
TEST_P(MainWindow, TheManualCommandOpensTheShippedManualOrTheSchoolsOwn)
{
    // By default the manual is the index page in a Kilavuz folder next to the executable. The test
    // points it into its own folder.
    EXPECT_EQ(fGeneller::HtmlManualFile, QCoreApplication::applicationDirPath() + "/Kilavuz/index.html");
    fGeneller::HtmlManualFile = folder.Path("Kilavuz/index.html");
    // TOpenedFiles records what the program asks to open, so nothing is launched for real.
    const TOpenedFiles opened;
    QTest::mouseClick(form->BtnShowManual, Qt::LeftButton);
    // With no manual file present, the command opens nothing.
    EXPECT_TRUE(opened.Files.isEmpty()) << "no manual, nothing opened";

    QDir(folder.Path("")).mkpath("Kilavuz");
    folder.Write("Kilavuz/index.html", "<html></html>");
    QTest::mouseClick(form->BtnShowManual, Qt::LeftButton);
    ASSERT_EQ(opened.Files.size(), 1);
    EXPECT_EQ(opened.Files[0], folder.Path("Kilavuz/index.html"));

    // Once a file named after the program with the .chm extension is in the program folder, it is
    // opened instead of the HTML index.
    folder.Write("Parvolenkista.chm", "ITSF");
    QTest::mouseClick(form->BtnShowManual, Qt::LeftButton);
    ASSERT_EQ(opened.Files.size(), 2);
    EXPECT_EQ(opened.Files[1], folder.Path("Parvolenkista.chm"));
}

TEST(MainWindowStart, ServerDownAtStartLeavesTheProgramUsable)
{
    TestFolder folder;
    // The settings point the server at port 1 on the loopback address, where no server is expected
    // to listen, so the connection attempt fails while the window shows.
    folder.Write("Database.ini", "[ElevateDB]\r\nIsServerDB=1\r\nServerIP=127.0.0.1\r\nServerPort=1\r\n");
    fGeneller::ProgDir = folder.Path("");
    const QString previous = QDir::currentPath();
    // The current directory is switched to the program folder for the test and restored
    // afterwards, because the settings file is written into the program folder.
    QDir::setCurrent(fGeneller::ProgDir);
    {
        TAnaForm form;
        TEdbModule module(fGeneller::ProgDir);
        // The error leaves the show handler for the application's handler, which shows it.
        try {
            // The failure escapes show(). It must be an EEDBError whose message names the address
            // and port that were tried.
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

// Another program stores students while this one shows the list: a new
// student is numbered on from the last stored one, not from the list shown.
TEST_P(MainWindow, NewStudentsNumberOnFromWhatOtherProgramsStored)
{
    Open("2024");
    AddStudent({{"Adi", "Ali"}});
    // A second database object on the same session and catalog plays the other program. Its
    // inserts go around the form's query, so the list on screen does not show them.
    auto* other = new TEDBDatabase(module.get());
    other->SessionName = module->DBSession1->SessionName;
    other->DatabaseName = QStringLiteral("OtherProgram");
    other->Database = module->DBDataDir->Database;
    other->Connection().Execute(QStringLiteral("INSERT INTO OgrenciBilgileri (Adi, BelgeNo) VALUES ('Veli', 2)"));
    other->Connection().Execute(QStringLiteral("INSERT INTO OgrenciBilgileri (Adi, BelgeNo) VALUES ('Can', 3)"));

    TEDBQuery& students = *form->QueryOgrenciler;
    students.Append();
    // The proposal on Append comes from the rows the query holds: one row numbered 1 gives 2.
    EXPECT_EQ(students.FieldByName("BelgeNo").AsInteger(), 2) << "proposed from the list shown";
    students.FieldByName("Adi").SetAsString(QStringLiteral("Ayşe"));
    students.Post();
    // Posting renumbers from what is stored: the other program's rows go up to 3, so the new row
    // gets 4.
    EXPECT_EQ(students.FieldByName("BelgeNo").AsInteger(), 4);

    // A number typed by hand is kept, also one another student has.
    students.Append();
    // A number typed by hand is stored as typed, even though it duplicates one stored by the other
    // program.
    students.FieldByName("BelgeNo").SetAsInteger(2);
    students.Post();
    EXPECT_EQ(students.FieldByName("BelgeNo").AsInteger(), 2);
    students.Refresh();
    QStringList numbers;
    for (students.First(); !students.Eof(); students.Next())
        numbers.append(students.FieldByName("BelgeNo").AsString());
    // After a refresh the rows come back in record order: the form's 1, the other program's 2 and
    // 3, then 4 and the hand-typed 2.
    EXPECT_EQ(numbers, QStringList({"1", "2", "3", "4", "2"}));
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
        // Each added row gets a distinct identity number derived from the current record count.
        students.FieldByName("KimlikNo").SetValue(10000000000LL + students.RecordCount());
        students.Post();
    };
    // In an empty database the first proposal is 1.
    students.Append();
    EXPECT_EQ(students.FieldByName("BelgeNo").AsInteger(), 1) << "the first student of a database";
    students.Cancel();
    add("Ali", 7, QStringLiteral("Atatürk'ün Okulu"), QStringLiteral("Bilişim"));
    add("Veli", 5, QStringLiteral("Atatürk'ün Okulu"), QStringLiteral("Muhasebe"));
    add(QStringLiteral("Ayşe"), 9, "", QStringLiteral("Tekstil"));
    students.First();
    // The proposal comes from the last record (9 plus one gives 10), and the new row goes at the
    // end even though the cursor was on the first.
    students.Append();
    EXPECT_EQ(students.FieldByName("BelgeNo").AsInteger(), 10) << "the last record's number plus one";
    EXPECT_EQ(students.RecNo(), 4) << "at the end";
    students.Cancel();

    // Copy on one record, paste on another: the seven columns, not BelgeNo.
    students.First();
    // Copy takes the first record's values. Paste onto the last record puts it in edit with the
    // copied school, while its own BelgeNo 9 is kept.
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
    // The field list on drop-down is narrowed to the current record's school. For Veli's school
    // that gives its two fields plus the empty entry.
    form->DBComboAlanlar->OnDropDown();
    EXPECT_EQ(form->DBComboAlanlar->Items(), QStringList({"", QStringLiteral("Bilişim"), "Muhasebe"}));
    students.Last();
    form->DBComboAlanlar->OnDropDown();
    // For a student with an empty school only that student's field is listed, so an empty school
    // is matched as its own value.
    EXPECT_EQ(form->DBComboAlanlar->Items(), QStringList({"", "Tekstil"})) << "the empty school";

    // The record search lists by the filters.
    form->RecListerKisi->SetFilter1Value("a");
    form->QueryKisiLister->Open();
    EXPECT_EQ(form->QueryKisiLister->RecordCount(), 2);
    form->QueryKisiLister->Close();

    // Delete: "Hayır" keeps the record, "Evet" removes it.
    const TQueuedAnswers dialogs({TModalResult::mrNo, TModalResult::mrYes});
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
    // PhotoFileExt picks the extension from the leading bytes alone. The last two cases, one of
    // them empty, expect ".pic".
    for (const auto& c : cases)
        EXPECT_EQ(TAnaForm::PhotoFileExt(c.photo), c.extension) << c.photo.toHex().toStdString();
}

TEST_P(MainWindow, PhotosGoOutAndComeBackByIdentityNumber)
{
    // With no database open, the double click must return at once. A file dialog would block the
    // test.
    form->ResimDblClick();  // no database open: nothing happens (no dialog waits)
    Open("2024");
    const QString dataFolder = form->DateDir1->DataPath();
    QDir().mkpath(dataFolder);
    const QByteArray jpeg = FilledPicture({30, 40}, Qt::darkCyan, "JPG");
    const QByteArray bitmap = FilledPicture({12, 8}, Qt::darkCyan, "BMP");
    TEDBQuery& students = *form->QueryOgrenciler;
    TEDBQuery& photos = *form->QueryResimler;
    // The middle student gets no photo, so export must write no file for it.
    for (const auto& [number, photo] : {std::pair{12345678LL, jpeg}, std::pair{22222222LL, QByteArray()},
                                        std::pair{33333333LL, bitmap}}) {
        students.Append();
        students.FieldByName("KimlikNo").SetValue(number);
        students.Post();
        if (photo.isEmpty())
            continue;
        // Editing the photo query creates the photo row for the current student if it has none.
        photos.Edit();  // inserts the photo row of the student
        photos.FieldByName("Resim").SetAsBytes(photo);
        photos.Post();
    }
    students.First();
    EXPECT_EQ(photos.FieldByName("Resim").AsBytes(), jpeg);
    // The photo row is keyed by the student's KayitNo.
    EXPECT_EQ(photos.FieldByName("KayitNo").AsInteger(), students.FieldByName("KayitNo").AsInteger());

    // The export's question is answered yes. Any further question gets the default "no".
    const TQueuedAnswers dialogs({TModalResult::mrYes}, TModalResult::mrNo);
    form->ExportPhotos();
    // Exported files are named by identity number, with the extension PhotoFileExt picks for the
    // stored bytes.
    EXPECT_EQ(TestFolder::ReadFile(dataFolder + "12345678.jpg"), jpeg);
    EXPECT_EQ(TestFolder::ReadFile(dataFolder + "33333333.bmp"), bitmap);
    EXPECT_FALSE(QFileInfo::exists(dataFolder + "22222222.pic"));

    // Back in, under names with spaces and other cases; a name that is no number is skipped.
    QFile::copy(dataFolder + "12345678.jpg", dataFolder + " 22222222 .JPG");
    QFile::copy(dataFolder + "12345678.jpg", dataFolder + "foto.jpg");
    // All photo rows are removed so only the import can create them.
    module->DBDataDir->Connection().Execute("DELETE FROM OgrenciResimleri");
    // The padded upper-case name is read as 22222222. The non-numeric name is skipped. Since no
    // file for 12345678 is listed, two rows result.
    form->ImportPhotoFiles({dataFolder + "33333333.bmp", dataFolder + "foto.jpg", dataFolder + " 22222222 .JPG"});
    // Import must leave the student query in browse, with no student left half-edited.
    EXPECT_EQ(students.State(), TDataSetState::dsBrowse) << "no student is left in edit";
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
    // Bytes that are no picture are stored as they are. The picture shows as an empty image and
    // the size label reads zero by zero.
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
    // The SQL filter writes the apostrophe doubled inside the literal, as SQL requires.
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
    // Delete removes the current student, the second one added, which owns the photo row. The row
    // count confirms the photo went with it.
    students.Delete();  // the last one, with the photo
    const EngineResult left = module->DBDataDir->Connection().Execute("SELECT COUNT(*) FROM OgrenciResimleri");
    EXPECT_EQ(left.Rows[0][0].toInt(), 0) << "the photo row went with the student";
    EXPECT_EQ(students.RecordCount(), 1);
}

TEST_P(MainWindow, RecordSearchMatchesTypedWildcardsAsLetters)
{
    Open("2024");
    TEDBQuery& students = *form->QueryOgrenciler;
    // The names hold each character a LIKE pattern or its escape could treat specially:
    // underscore, percent, backslash, exclamation mark and apostrophe.
    for (const char* name : {"Ali_Veli", "AliXVeli", "Ali%", "Alim", "Ali\\Can", "Ali!Can", "D'Ali"}) {
        students.Append();
        students.FieldByName("Adi").SetAsString(QString::fromUtf8(name));
        students.Post();
    }
    // The search button shows the lister. Each keystroke in its edit reopens the lister query, so
    // the query is active right after typing.
    QTest::mouseClick(form->BtnArama, Qt::LeftButton);
    TRecLister& lister = *form->RecListerKisi;
    ASSERT_TRUE(lister.Showing());

    const struct {
        const char* typed;
        QStringList listed;
    } cases[] = {
        {"Ali_", {"Ali_Veli"}},
        {"Ali%", {"Ali%"}},
        {"Ali\\", {"Ali\\Can"}},
        {"Ali!", {"Ali!Can"}},
        {"D'", {"D'Ali"}},
        {"ali", {"Ali%", "Ali\\Can", "Ali!Can", "Ali_Veli", "Alim", "AliXVeli"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        QLineEdit* edit = lister.Edit1();
        QTest::mouseClick(edit, Qt::LeftButton);
        // Ctrl+A and Delete clear the edit so each case types from empty.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, QString::fromUtf8(c.typed));
        TEDBQuery& listed = *form->QueryKisiLister;
        ASSERT_TRUE(listed.Active());
        QStringList names;
        for (listed.First(); !listed.Eof(); listed.Next())
            names.append(listed.FieldByName("Adi").AsString());
        names.sort();
        QStringList expected = c.listed;
        expected.sort();
        EXPECT_EQ(names, expected);
    }
    lister.Close();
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
    // A folder named like the second photo's file makes that write fail. The first file is written
    // before the error is thrown, and it stays on disk.
    QDir().mkpath(dataFolder + "22222222.jpg");
    const TMessageDlgHookScope yes([](const TMessageDlgRequest&) { return TModalResult::mrYes; });
    EXPECT_THROW(form->ExportPhotos(), EFileError);
    EXPECT_TRUE(QFileInfo(dataFolder + "11111111.jpg").isFile());
}

namespace {

// Returns the first data-aware edit under page bound to field, or nullptr when none is. The order
// of findChildren decides which edit wins if two share a field.
TDBEdit* EditOf(QWidget* page, const QString& field)
{
    for (TDBEdit* edit : page->findChildren<TDBEdit*>()) {
        if (edit->DataField() == field)
            return edit;
    }
    return nullptr;
}

}  // namespace

// Closing the window while a record is typed: "Evet" stores it, "Hayır"
// drops it, "İptal" keeps the window open with what was typed.
TEST_P(MainWindow, ClosingWhileARecordIsTypedAsksToSaveDropOrStay)
{
    Open("2024");
    AddStudent({{"Adi", "Ali"}});
    TEDBQuery& students = *form->QueryOgrenciler;

    const struct {
        const char* name;
        QWidget* page;
        const char* field;
        const char* typed;  // after what the edit holds, or in its place
        bool replace;
        TModalResult answer;
        const char* stored;
    } cases[] = {
        {"İptal", form->TabOgrenciBilgileri, "Adi", " Can", false, TModalResult::mrCancel, "Ali"},
        {"Hayır after İptal: the typing was kept and is dropped now", form->TabOgrenciBilgileri, "Adi", "", false,
         TModalResult::mrNo, "Ali"},
        {"Evet", form->TabOgrenciBilgileri, "Adi", " Can", false, TModalResult::mrYes, "Ali Can"},
        {"Evet on the parameters page", form->TabParametreler, "OgrtYili", "2024-2025", true, TModalResult::mrYes,
         "2024-2025"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The window is reopened only after a case that closed it. After "İptal" it is still
        // showing.
        if (!form->isVisible()) {
            form->show();
            Open("2024");
        }
        form->PageControl1->setCurrentWidget(c.page);
        TDBEdit* edit = EditOf(c.page, c.field);
        ASSERT_NE(edit, nullptr);
        QTest::mouseClick(edit, Qt::LeftButton);
        // Replace cases select all with Ctrl+A. Append cases jump to the end with End.
        QTest::keyClick(edit, c.replace ? Qt::Key_A : Qt::Key_End, c.replace ? Qt::ControlModifier : Qt::NoModifier);
        QTest::keyClicks(edit, QString::fromUtf8(c.typed));
        const QString shown = edit->text();

        std::vector<TMessageDlgRequest> asked;
        // Every message box is recorded and given the case's answer. There must be exactly one,
        // with Yes, No and Cancel buttons.
        const TMessageDlgHookScope answer([&](const TMessageDlgRequest& request) {
            asked.push_back(request);
            return c.answer;
        });
        form->close();
        ASSERT_EQ(asked.size(), 1u) << "one question";
        EXPECT_EQ(asked[0].Caption, QStringLiteral("Dikkat"));
        EXPECT_EQ(asked[0].Text, QStringLiteral("Kaydedilmemiş bilgiler var.\nKaydedilsin mi?"));
        EXPECT_EQ(asked[0].Buttons, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo | TMsgDlgBtn::mbCancel);
        if (c.answer == TModalResult::mrCancel) {
            EXPECT_TRUE(form->isVisible());
            EXPECT_EQ(edit->text(), shown) << "the typing stays";
            continue;
        }
        EXPECT_FALSE(form->isVisible());
        form->show();
        Open("2024");
        // After a close with "Evet" or "Hayır", the data is reopened and the first record of the
        // page's own query is read to see what was stored.
        TEDBQuery& query = c.page == form->TabParametreler ? *form->QueryParametre : *form->QueryOgrenciler;
        query.First();
        EXPECT_EQ(query.FieldByName(c.field).AsString(), QString::fromUtf8(c.stored));
    }

    // Nothing typed: the window closes without a question.
    const TMessageDlgHookScope none([](const TMessageDlgRequest& request) {
        ADD_FAILURE() << request.Text.toStdString();
        return TModalResult::mrCancel;
    });
    students.Edit();
    form->close();
    EXPECT_FALSE(form->isVisible());
}

// The commands that close or replace the open data ask the same question
// before a typed record would be lost: "Dosya Kapat" with each answer, the
// repair, which reopens the data afterwards, and deleting the open database.
TEST_P(MainWindow, ClosingTheDataWhileARecordIsTypedAsksToSaveDropOrStay)
{
    Open("2024");
    AddStudent({{"Adi", "Ali"}});
    TEDBQuery& students = *form->QueryOgrenciler;
    const QString question = QStringLiteral("Kaydedilmemiş bilgiler var.\nKaydedilsin mi?");

    const struct {
        const char* name;
        QToolButton* command;
        TModalResult answer;
        bool dataStays;
        const char* stored;
    } cases[] = {
        {"Dosya Kapat, İptal", form->BtnCloseDB, TModalResult::mrCancel, true, "Ali"},
        {"Dosya Kapat, Hayır", form->BtnCloseDB, TModalResult::mrNo, false, "Ali"},
        {"Dosya Kapat, Evet", form->BtnCloseDB, TModalResult::mrYes, false, "Ali Can"},
        {"Dosya Bakımı, Evet", form->BtnRepairDB, TModalResult::mrYes, true, "Ali Can Can"},
        {"Veritabanı Sil of the open database, its files kept", form->BtnDeleteDB, TModalResult::mrYes, false,
         "Ali Can Can Can"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // After a case that closed the data, the test reopens 2024 before typing again.
        if (!students.Active())
            Open("2024");
        form->PageControl1->setCurrentWidget(form->TabOgrenciBilgileri);
        TDBEdit* edit = EditOf(form->TabOgrenciBilgileri, "Adi");
        ASSERT_NE(edit, nullptr);
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_End);
        QTest::keyClicks(edit, QStringLiteral(" Can"));
        const QString shown = edit->text();

        int questions = 0;
        // Only the save question is counted and answered with the case's answer. Any other box,
        // such as the repair's confirmation and notice or the keep-data question, gets "yes".
        const TMessageDlgHookScope answer([&](const TMessageDlgRequest& request) {
            if (request.Text != question)
                return TModalResult::mrYes;  // the repair's own confirmation and notice
            ++questions;
            return c.answer;
        });
        // The delete command is normally hidden, so it is enabled directly. The selector's OK is
        // clicked through WhenShown.
        if (c.command == form->BtnDeleteDB) {
            form->BtnDeleteDB->setEnabled(true);
            WhenShown(form->DateDir2->Form(), [&] { QTest::mouseClick(form->DateDir2->ButtonOk(), Qt::LeftButton); });
        }
        QTest::mouseClick(c.command, Qt::LeftButton);
        EXPECT_EQ(questions, 1);
        // Cancel keeps the data open. The repair also leaves it open, because it reopens the data
        // after its work.
        EXPECT_EQ(students.Active(), c.dataStays);
        if (c.answer == TModalResult::mrCancel) {
            EXPECT_EQ(edit->text(), shown) << "the typing stays";
            // Cancel on the dataset ends the kept edit so the next case starts in browse.
            students.Cancel();
            continue;
        }
        if (!students.Active())
            Open("2024");
        students.First();
        EXPECT_EQ(students.FieldByName("Adi").AsString(), QString::fromUtf8(c.stored));
    }
}

namespace {

// The photo tests as a user works: the student page's navigator and edits,
// a double click on the picture answered by a scripted file dialog.
class PhotoPage : public MainWindow {
protected:
    // Every PhotoPage test starts with the window active and 2024 open. IsSkipped covers a base
    // SetUp that skips.
    void SetUp() override
    {
        MainWindow::SetUp();
        if (IsSkipped())
            return;
        form->activateWindow();
        Open("2024");
    }

    // A JPEG file of a size of its own, so that the photos tell apart.
    QByteArray PhotoFile(const QString& name, QSize size)
    {
        // The bytes are recorded by content so StoredPhotos can map a stored photo back to its
        // file name. Distinct sizes make each file's bytes differ.
        folder.Write(name, FilledPicture(size, Qt::darkCyan, "JPG"));
        names[folder.Read(name)] = name;
        return folder.Read(name);
    }

    void ClickNavigator(TNavigateBtn button)
    {
        // Asserting that the button is enabled gives a clear failure. An ASSERT in a void helper
        // returns only from the helper, so the test goes on.
        QToolButton* tool = form->DBNavigator1->Button(button);
        ASSERT_TRUE(tool->isEnabled()) << tool->toolTip().toStdString();
        QTest::mouseClick(tool, Qt::LeftButton);
    }

    void TypeIdentity(const QString& number)
    {
        // selectAll after the click makes the typed number replace whatever the edit holds.
        QTest::mouseClick(form->DBEdit1, Qt::LeftButton);
        form->DBEdit1->selectAll();
        QTest::keyClicks(form->DBEdit1, number);
    }

    // Double-clicks the picture and chooses `file` in the dialog.
    void ChoosePhoto(const QString& file)
    {
        // The hook answers the file dialog with file. The scope ends when this returns, so later
        // dialogs are not answered by it.
        const TFileDialogHookScope choose([file](QFileDialog&) { return QStringList{file}; });
        QTest::mouseDClick(form->Resim, Qt::LeftButton);
    }

    // The stored photo rows: the identity number of their student (0 for
    // none) and the name of the file they came from.
    std::map<qlonglong, QString> StoredPhotos() const
    {
        // LEFT JOIN keeps photo rows whose student is missing. Their null identity number reads as
        // 0 through toLongLong.
        const EngineResult rows = module->DBDataDir->Connection().Execute(
            "SELECT S.KimlikNo, R.Resim FROM OgrenciResimleri R LEFT JOIN OgrenciBilgileri S ON S.KayitNo = R.KayitNo");
        std::map<qlonglong, QString> photos;
        for (const QVariantList& row : rows.Rows) {
            const auto name = names.find(row[1].toByteArray());
            // Bytes that match no written file appear as "?". Rows with the same identity number
            // overwrite one another in the map.
            photos[row[0].toLongLong()] = name != names.end() ? name->second : QStringLiteral("?");
        }
        return photos;
    }
    int StoredStudents() const
    {
        return module->DBDataDir->Connection().Execute("SELECT COUNT(*) FROM OgrenciBilgileri").Rows[0][0].toInt();
    }

    std::map<QByteArray, QString> names;  // of the photo files written
};

using TStoredPhotos = std::map<qlonglong, QString>;

INSTANTIATE_TEST_SUITE_P(Backends, PhotoPage, ::testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace

TEST_P(PhotoPage, ANewStudentShowsNoPhotoAndKeepsTheOneChosenForIt)
{
    const QByteArray a = PhotoFile("a.jpg", {30, 40});
    const QByteArray b = PhotoFile("b.jpg", {32, 44});
    const QByteArray c = PhotoFile("c.jpg", {36, 48});

    // Insert, type a number, choose a photo and post with the navigator: the photo is stored under
    // that student.
    ClickNavigator(TNavigateBtn::nbInsert);
    TypeIdentity("11111111110");
    ChoosePhoto(folder.Path("a.jpg"));
    ClickNavigator(TNavigateBtn::nbPost);
    ASSERT_EQ(StoredPhotos(), (TStoredPhotos{{11111111110LL, "a.jpg"}}));

    ClickNavigator(TNavigateBtn::nbInsert);
    // A new row must not show the previous student's photo, and the size label resets to zero by
    // zero.
    EXPECT_TRUE(form->Resim->Picture().Empty()) << "the new student shows no photo";
    EXPECT_EQ(form->LabelPicInfo->text(), "0 x 0 Piksel");
    TypeIdentity("22222222220");
    ChoosePhoto(folder.Path("b.jpg"));
    // Choosing a photo must not post the new student. The label shows the chosen picture's 32 by
    // 44 size.
    EXPECT_EQ(form->QueryOgrenciler->State(), TDataSetState::dsInsert) << "the student is stored only by the user";
    EXPECT_EQ(form->LabelPicInfo->text(), "32 x 44 Piksel");
    ClickNavigator(TNavigateBtn::nbPost);
    EXPECT_EQ(StoredPhotos(), (TStoredPhotos{{11111111110LL, "a.jpg"}, {22222222220LL, "b.jpg"}}));

    // A new student given up takes its photo along; the others keep theirs.
    ClickNavigator(TNavigateBtn::nbInsert);
    TypeIdentity("33333333330");
    ChoosePhoto(folder.Path("c.jpg"));
    // Cancelling the new student drops its chosen photo. The student count stays 2, and the window
    // returns to the last stored student showing its own photo.
    ClickNavigator(TNavigateBtn::nbCancel);
    EXPECT_EQ(StoredStudents(), 2);
    EXPECT_EQ(StoredPhotos(), (TStoredPhotos{{11111111110LL, "a.jpg"}, {22222222220LL, "b.jpg"}}));
    EXPECT_EQ(form->Resim->Picture().Data, b) << "back on the last student, with its photo";

    // On a stored student a photo goes with the student's own save or cancel.
    ChoosePhoto(folder.Path("c.jpg"));
    EXPECT_EQ(form->QueryOgrenciler->State(), TDataSetState::dsEdit);
    ClickNavigator(TNavigateBtn::nbCancel);
    EXPECT_EQ(form->Resim->Picture().Data, b);
    ClickNavigator(TNavigateBtn::nbFirst);
    ChoosePhoto(folder.Path("c.jpg"));
    ClickNavigator(TNavigateBtn::nbPost);
    EXPECT_EQ(StoredPhotos(), (TStoredPhotos{{11111111110LL, "c.jpg"}, {22222222220LL, "b.jpg"}}));
    // Moving on stores the student, and so its new photo, as a save does.
    ChoosePhoto(folder.Path("a.jpg"));
    // Moving to the next record posts the pending edit, and with it the newly chosen photo,
    // without adding a student.
    ClickNavigator(TNavigateBtn::nbNext);
    EXPECT_EQ(StoredPhotos(), (TStoredPhotos{{11111111110LL, "a.jpg"}, {22222222220LL, "b.jpg"}}));
    EXPECT_EQ(StoredStudents(), 2);
}

TEST_P(PhotoPage, AFileThatIsNoPictureKeepsTheEarlierPhoto)
{
    const QByteArray a = PhotoFile("a.jpg", {30, 40});
    // One file is plain text and the other is the first third of a real JPEG, overwritten from
    // byte 20 with 400 'x' bytes. Neither can be shown.
    folder.Write("notlar.jpg", "Bu bir resim değil.");
    folder.Write("bozuk.jpg", a.left(a.size() / 3).replace(20, 400, QByteArray(400, 'x')));
    ClickNavigator(TNavigateBtn::nbInsert);
    TypeIdentity("11111111110");
    ChoosePhoto(folder.Path("a.jpg"));
    ClickNavigator(TNavigateBtn::nbPost);

    for (const char* name : {"notlar.jpg", "bozuk.jpg"}) {
        SCOPED_TRACE(name);
        // A refused file throws. The test catches it, where the application's handler would show
        // it, and checks the message names the file.
        try {
            ChoosePhoto(folder.Path(name));
            ADD_FAILURE() << "no message";
        } catch (const Exception& error) {
            // The application's error handler shows it in a message box.
            EXPECT_EQ(error.Message(), QStringLiteral("\"%1\" programın gösterebileceği bir resim dosyası değil; resim "
                                                      "değiştirilmedi.").arg(QString::fromUtf8(name)));
        }
        // After the refusal both queries are back in browse, and the shown and stored photo is
        // still the first one.
        EXPECT_EQ(form->QueryOgrenciler->State(), TDataSetState::dsBrowse);
        EXPECT_EQ(form->QueryResimler->State(), TDataSetState::dsBrowse);
        EXPECT_EQ(form->Resim->Picture().Data, a);
        EXPECT_EQ(form->LabelPicInfo->text(), "30 x 40 Piksel");
        EXPECT_EQ(StoredPhotos(), (TStoredPhotos{{11111111110LL, "a.jpg"}}));
    }
}

TEST_P(PhotoPage, SavedBitmapsOfAGraphicFieldAreBitmapFiles)
{
    const QByteArray bitmap = FilledPicture({24, 16}, Qt::darkCyan, "BMP");
    // An eight-byte prefix whose last four bytes carry the bitmap's length, little-endian, is put
    // before the bitmap in the stored field.
    QByteArray header("\x01\x00\x00\x01\x00\x00\x00\x00", 8);
    qToLittleEndian<quint32>(static_cast<quint32>(bitmap.size()), header.data() + 4);

    ClickNavigator(TNavigateBtn::nbInsert);
    TypeIdentity("11111111110");
    ClickNavigator(TNavigateBtn::nbPost);
    form->QueryResimler->Edit();
    // The picture must still decode as the 24 by 16 bitmap behind the prefix.
    form->QueryResimler->FieldByName("Resim").SetAsBytes(header + bitmap);
    form->QueryResimler->Post();
    ASSERT_EQ(form->Resim->Picture().Image.size(), QSize(24, 16));

    const QString dataFolder = form->DateDir1->DataPath();
    QDir().mkpath(dataFolder);
    QTest::keyClick(form->Resim, Qt::Key_S, Qt::ControlModifier);
    // Ctrl+S writes only the bitmap, without the prefix, and reports the native path in the status
    // bar.
    EXPECT_EQ(TestFolder::ReadFile(dataFolder + "11111111110.bmp"), bitmap) << "Ctrl+S";
    EXPECT_EQ(form->statusBar()->currentMessage(), "Resim kaydedildi: " + QDir::toNativeSeparators(dataFolder + "11111111110.bmp"));
    QFile::remove(dataFolder + "11111111110.bmp");

    const TMessageDlgHookScope yes([](const TMessageDlgRequest&) { return TModalResult::mrYes; });
    // A right click on the export button runs the export, which asks and gets "yes". It writes the
    // same prefix-free bytes, and QImage reads them back at 24 by 16.
    QTest::mouseClick(form->BtnResimAktar, Qt::RightButton);
    EXPECT_EQ(TestFolder::ReadFile(dataFolder + "11111111110.bmp"), bitmap) << "the export";
    EXPECT_EQ(QImage(dataFolder + "11111111110.bmp").size(), QSize(24, 16));
}

TEST_P(MainWindow, CtrlSOnThePictureBeforeAnyDataDoesNothing)
{
    // With no data open, Ctrl+S on the picture must neither throw nor create anything in the
    // program folder.
    const QStringList before = QDir(fGeneller::ProgDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    EXPECT_NO_THROW(QTest::keyClick(form->Resim, Qt::Key_S, Qt::ControlModifier));
    EXPECT_EQ(QDir(fGeneller::ProgDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
}

TEST_P(PhotoPage, CtrlSOnAStudentWithoutIdentityNumberWritesNothing)
{
    // The student is stored without an identity number, so its photo has no file name to be saved
    // under.
    ClickNavigator(TNavigateBtn::nbInsert);
    PhotoFile("a.jpg", {30, 40});
    ChoosePhoto(folder.Path("a.jpg"));
    ClickNavigator(TNavigateBtn::nbPost);
    const QString dataFolder = form->DateDir1->DataPath();
    QDir().mkpath(dataFolder);
    // Hidden entries are compared too, so a dot-named file would also count as written.
    const QStringList before = QDir(dataFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    QTest::keyClick(form->Resim, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(QDir(dataFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before)
        << "a student without an identity number has no file name";
    EXPECT_EQ(form->statusBar()->currentMessage(), QStringLiteral("Resim kaydedilmedi: dosya adı olacak T.C.Kimlik No yok."));
}

TEST_P(MainWindow, ShowRecordLooksUpTheTypedNumberAndNeverStoresIt)
{
    Open("2024");
    TEDBQuery& students = *form->QueryOgrenciler;
    // Rows are stored in order, so the ORDER BY KayitNo read in storedNow must return this vector
    // exactly.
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
    // Every message box is recorded and answered OK. No case may show one; a failed search is
    // reported in the status bar instead.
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
        // Only the Tab case moves focus out of the edit, which writes the typed text into the
        // field. The other paths must search without writing it.
        bool leavesTheEdit;  // Tab writes what was typed into the record, as leaving any edit does
    } cases[] = {
        {"mouse click", "10000000002", clickButton, "Veli", false},
        {"Enter in the edit", "10000000003", pressEnter, QStringLiteral("Ayşe"), false},
        {"Tab to the button, Space", "10000000002", tabToButtonAndPress, "Veli", true},
        {"a number no student has", "99999999999", clickButton, "Ali", false},
        {"letters search for 0", "abc", clickButton, "Ali", false},
    };
    int numbersWritten = 0;
    // Counts field-change notifications for KimlikNo on the student data source, to catch a search
    // that writes the typed number into the record.
    QObject::connect(form->DataOgrenciler, &TDataSource::DataChange, form.get(), [&](const TField* field) {
        numbersWritten += field && field->FieldName() == u"KimlikNo";
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        students.First();
        QTest::mouseClick(form->DBEdit1, Qt::LeftButton);
        ASSERT_TRUE(form->DBEdit1->hasFocus());
        QTest::keyClick(form->DBEdit1, Qt::Key_A, Qt::ControlModifier);
        // Ctrl+A then typing replaces the shown number, and the check confirms the edit holds
        // exactly the typed text before the search.
        QTest::keyClicks(form->DBEdit1, c.typed);
        ASSERT_EQ(form->DBEdit1->text(), c.typed);
        numbersWritten = 0;
        // A number no student has, and letters, which are looked up as 0, leave the cursor on the
        // first student. The edit then shows that student's own number again.
        c.search();
        if (!c.leavesTheEdit) {
            EXPECT_EQ(numbersWritten, 0) << "the search wrote the typed number into the record";
        }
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
    AddStudent({{"Adi", "Ali"}});
    TEDBQuery& students = *form->QueryOgrenciler;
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
    // The field names of the three queries are what a control must not be named after, unless a
    // visible label shows the same text.
    for (const TEDBQuery* query : {form->QueryOgrenciler, form->QueryParametre, form->QueryResimler}) {
        for (const auto& field : query->Fields())
            internal.append(field->FieldName());
    }
    ASSERT_TRUE(internal.contains("OkulunIlcesi"));
    const QWidget* photo = form->Resim;
    const auto isControl = [photo](const QWidget* widget) {
        // Children of combo boxes and of the tab bar, and widgets whose object name starts with
        // "qt_", are skipped. Only line edits, combo boxes, buttons and the picture count.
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
            // A name that matches a field name, ignoring case, is accepted only when a label on
            // the same area shows that text.
            EXPECT_FALSE(internal.contains(name, Qt::CaseInsensitive) && !labels.contains(name)) << what;
            EXPECT_FALSE(name.endsWith(u'.')) << what << ": a label's filler dots are no part of its name";
            EXPECT_FALSE(onThisArea.contains(name)) << what << " twice on one page";
            onThisArea.append(name);
            if (const auto* edit = qobject_cast<const TDBEdit*>(widget))
                names[edit->DataField()] = name;
        }
    }
    // More than 60 controls are expected, so a filter that skips too much is caught.
    EXPECT_GT(controls, 60);
    const std::pair<const char*, QString> expected[] = {
        {"KimlikNo", "T.C.Kimlik No"}, {"Adi", QStringLiteral("Adı")}, {"DuzenTarihi", "Düzenle.Tarihi"},
        {"OkulunIli", QStringLiteral("Okulun İli")}, {"OkulunIlcesi", QStringLiteral("Okulun İlçesi")},
        {"ValiUnvani1", QStringLiteral("Vali Ünvanı")}, {"EgtMdYrd", QStringLiteral("M.Eğt.Md.Yrd")},
    };
    // A field with no edit gets an empty string from operator[], which fails the comparison and
    // names the field.
    for (const auto& [field, name] : expected)
        EXPECT_EQ(names[QString::fromLatin1(field)], name) << field;
}

TEST_P(MainWindow, MessagesNameTheLabelNotTheField)
{
    Open("2024");
    AddStudent({{"Adi", "Ali"}});
    TEDBQuery& students = *form->QueryOgrenciler;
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
        // A bad value is reported either through a message box, which the hook records, or as an
        // exception when leaving the edit. Both paths go into asked.
        try {
            QTest::keyClick(c.edit, Qt::Key_Tab);
        } catch (const Exception& error) {
            asked.push_back(error.Message());  // what the program's error handler shows
        }
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_TRUE(asked[0].contains(c.label)) << asked[0].toStdString();
        EXPECT_FALSE(asked[0].contains(QLatin1StringView(c.field))) << asked[0].toStdString();
        // Escape and Cancel undo the bad entry so the next case starts in browse.
        QTest::keyClick(c.edit, Qt::Key_Escape);
        students.Cancel();
    }
}

// The server ends the program's connection (it was restarted): the save
// that finds out says so in Turkish and keeps what was typed; saving again
// stores it, with the window still open on the same data.
TEST_P(MainWindow, ALostServerConnectionIsReportedAndSavingAgainWorks)
{
    // Local data has no server connection to lose, so the test skips.
    if (!Remote())
        GTEST_SKIP() << "local data has no server connection to lose";
    const auto server = RequireTestServer();
    ASSERT_TRUE(server);
    Open("2024");
    AddStudent({{"Adi", "Ali"}});
    const ServerQuery admin(*server, module->DBEngine1->ServerDatabase);
    // EndServerProcess ends the server-side process of the program's connection, so the next save
    // finds the connection gone.
    EndServerProcess(module->DBDataDir->Connection(), admin);

    TDBEdit* name = EditOf(form->TabOgrenciBilgileri, "Adi");
    ASSERT_NE(name, nullptr);
    QTest::mouseClick(name, Qt::LeftButton);
    QTest::keyClick(name, Qt::Key_End);
    QTest::keyClicks(name, " Can");
    QToolButton* save = form->DBNavigator1->Button(TNavigateBtn::nbPost);
    QString shown;
    // The first save fails with a message about the lost server connection. The edit keeps "Ali
    // Can".
    try {
        QTest::mouseClick(save, Qt::LeftButton);
    } catch (const Exception& error) {
        shown = error.Message();  // what the program's error handler shows
    }
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Veritabanı sunucusuyla bağlantı kesildi"))) << shown.toStdString();
    EXPECT_EQ(name->text(), QStringLiteral("Ali Can")) << "the typing stays";

    // The second save must reconnect and store the row, leaving the query in browse on the same
    // data.
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_EQ(form->QueryOgrenciler->State(), TDataSetState::dsBrowse);
    const EngineResult rows = module->DBDataDir->Connection().Execute("SELECT Adi FROM OgrenciBilgileri");
    ASSERT_EQ(rows.Rows.size(), 1u);
    EXPECT_EQ(rows.Rows[0][0].toString(), QStringLiteral("Ali Can"));
}

// The clerk types an identity number and stores the student with the
// navigator: a number that fails the national identity number's check is
// asked about ("Evet" stores it as typed, for foreigners' numbers; "Hayır"
// keeps the record in edit with the focus on the number), a valid one is
// not, and no typed number is ever cut or changed without a word.
TEST_P(MainWindow, ATypedIdentityNumberThatFailsItsCheckIsStoredOnlyWhenTheClerkSaysSo)
{
    Open("2024");
    TEDBQuery& students = *form->QueryOgrenciler;
    TQueuedAnswers dialogs;
    auto& asked = dialogs.Asked;
    auto& answers = dialogs.Answers;
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    const auto storedNumbers = [&] {
        std::vector<qlonglong> numbers;
        for (const QVariantList& row :
             module->DBDataDir->Connection().Execute("SELECT KimlikNo FROM OgrenciBilgileri ORDER BY KayitNo").Rows)
            numbers.push_back(row[0].toLongLong());
        return numbers;
    };
    // Answering "Hayır" stops the post with EAbort. It is caught here because the program's
    // handler would drop it.
    const auto post = [&] {
        try {
            QTest::mouseClick(form->DBNavigator1->Button(TNavigateBtn::nbPost), Qt::LeftButton);
        } catch (const EAbort&) {
            // "Hayır": the silent stop, which the program's error handler drops
        }
    };
    const struct {
        const char* typed;
        QString problem;  // empty: a valid number, nothing asked
        qlonglong stored;
    } cases[] = {
        {"12345678950", {}, 12345678950LL},
        {"12345678951", QStringLiteral("son iki hanesi (denetim haneleri) tutmuyor"), 12345678951LL},
        {"10000000079", QStringLiteral("son iki hanesi (denetim haneleri) tutmuyor"), 10000000079LL},
        {"1234567895", QStringLiteral("11 haneli olmalı; yazılan 10 haneli"), 1234567895LL},
        {"123456789501", QStringLiteral("11 haneli olmalı; yazılan 12 haneli"), 123456789501LL},
        {"01234567895", QStringLiteral("ilk hanesi 0 olamaz"), 1234567895LL},
        {"+12345678950", QStringLiteral("yalnız rakamlardan oluşmalı"), 12345678950LL},
    };
    std::vector<qlonglong> expected;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        asked.clear();
        QTest::mouseClick(form->DBNavigator1->Button(TNavigateBtn::nbInsert), Qt::LeftButton);
        QTest::mouseClick(form->DBEdit1, Qt::LeftButton);
        QTest::keyClicks(form->DBEdit1, QString::fromLatin1(c.typed));
        if (!c.problem.isEmpty()) {
            answers = {TModalResult::mrNo};
            post();
            ASSERT_EQ(asked.size(), 1u);
            EXPECT_EQ(asked[0].Caption, QStringLiteral("Dikkat"));
            EXPECT_EQ(asked[0].Text, QStringLiteral("T.C.Kimlik No %1 geçerli bir T.C. kimlik numarası değil: %2.\n"
                                                    "Yabancı uyruklu öğrencilerin numarası böyle olabilir.\n\n"
                                                    "Kayıt bu numarayla kaydedilsin mi?")
                                         .arg(QString::fromLatin1(c.typed), c.problem));
            EXPECT_EQ(asked[0].Buttons, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo);
            // After "Hayır" the record stays in insert and focus returns to the number edit.
            // processEvents lets a queued focus change take effect before the check.
            EXPECT_EQ(students.State(), TDataSetState::dsInsert) << "Hayır keeps the record in edit";
            QApplication::processEvents();
            EXPECT_TRUE(form->DBEdit1->hasFocus()) << "on the number, to correct it";
            EXPECT_EQ(storedNumbers(), expected) << "nothing stored";
            answers = {TModalResult::mrYes};
        }
        post();
        EXPECT_EQ(asked.size(), c.problem.isEmpty() ? 0u : 2u);
        EXPECT_EQ(students.State(), TDataSetState::dsBrowse);
        expected.push_back(c.stored);
        EXPECT_EQ(storedNumbers(), expected) << "stored as typed, whole";
    }

    // Letters are no number: the field refuses them, naming itself, and the text stays.
    asked.clear();
    QTest::mouseClick(form->DBNavigator1->Button(TNavigateBtn::nbInsert), Qt::LeftButton);
    QTest::mouseClick(form->DBEdit1, Qt::LeftButton);
    // The last character is a letter, so the field's integer conversion refuses the text with a
    // message that uses the label. The edit keeps the text.
    QTest::keyClicks(form->DBEdit1, "1234567895O");
    QString refused;
    try {
        QTest::mouseClick(form->DBNavigator1->Button(TNavigateBtn::nbPost), Qt::LeftButton);
    } catch (const Exception& error) {
        refused = error.Message();
    }
    EXPECT_EQ(refused, QStringLiteral("'1234567895O' T.C.Kimlik No alanı için geçerli bir tam sayı değil."));
    EXPECT_EQ(form->DBEdit1->text(), "1234567895O");
    EXPECT_EQ(storedNumbers(), expected);
    students.Cancel();

    // Another change of a student whose number was answered for asks nothing again.
    asked.clear();
    // This student's invalid number was confirmed with "Evet" earlier. Editing another field and
    // posting must not ask again.
    students.Locate("KimlikNo", 12345678951LL);
    QTest::mouseClick(form->DBComboOkullar->lineEdit(), Qt::LeftButton);
    QTest::keyClicks(form->DBComboOkullar->lineEdit(), "Fen Lisesi");
    post();
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(students.State(), TDataSetState::dsBrowse);
}

// Commands whose outcome the window does not show say it in the status bar.
TEST_P(MainWindow, CommandsSayWhatTheyDidWhereTheWindowDoesNotShowIt)
{
    Open("2024");
    // A student with a valid identity number is added so the copy and lookup commands have data.
    AddStudent({{"KimlikNo", 12345678950LL}, {"Adi", "Ali"}});
    TQueuedAnswers dialogs;
    auto& answers = dialogs.Answers;
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    const auto said = [&] { return form->statusBar()->currentMessage(); };

    QTest::mouseClick(form->BtnKopyala, Qt::LeftButton);
    EXPECT_EQ(said(), QStringLiteral("Okul, belge ve meslek bilgileri kopyalandı."));

    QTest::mouseClick(form->DBEdit1, Qt::LeftButton);
    QTest::keyClick(form->DBEdit1, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(form->DBEdit1, "99999999999");
    QTest::mouseClick(form->BtnKayitGoster, Qt::LeftButton);
    // A failed lookup reports in the status bar and leaves the record as it was.
    EXPECT_EQ(said(), QStringLiteral("T.C.Kimlik No \"99999999999\" olan öğrenci bulunamadı."));
    EXPECT_EQ(form->QueryOgrenciler->FieldByName("Adi").AsString(), "Ali");

    TPassChecker& checker = *form->PassChecker1;
    WhenShown(checker.Form(), [&] {
        checker.EditUsername()->setEditText("Ayla");
        checker.EditNewPass()->setText("gizli");
        checker.ButtonOk()->click();
    });
    QTest::mouseClick(form->BtnPassword, Qt::LeftButton);
    EXPECT_EQ(said(), QStringLiteral("\"Ayla\" kullanıcısının şifresi kaydedildi."));
    // The same dialog callback logs in and then deletes the user, so one command run reports the
    // deletion.
    WhenShown(checker.Form(), [&] {
        checker.EditUsername()->setEditText("Ayla");
        checker.EditCurPass()->setText("gizli");
        checker.ButtonOk()->click();
        checker.ButtonDelete()->click();
    });
    QTest::mouseClick(form->BtnPassword, Qt::LeftButton);
    EXPECT_EQ(said(), QStringLiteral("\"Ayla\" kullanıcısı silindi."));
    WhenShown(checker.Form(), [&] { checker.ButtonCancel()->click(); });
    // The message is cleared first, so an empty status bar shows the cancelled dialog said
    // nothing.
    form->statusBar()->clearMessage();
    QTest::mouseClick(form->BtnPassword, Qt::LeftButton);
    EXPECT_EQ(said(), QString()) << "a cancelled dialog did nothing";

    SaveSettingsWhenShown(form.get());
    QTest::mouseClick(form->BtnDbSettings, Qt::LeftButton);
    EXPECT_EQ(said(), QStringLiteral("Veritabanı ayarları kaydedildi."));

    // "Verileri korunsun mu?": Evet keeps the files, Hayır deletes them too.
    Open("2025");
    Open("2026");
    const struct {
        const char* name;
        TModalResult answer;
        QString said;
    } deletes[] = {
        {"2024", TModalResult::mrYes, QStringLiteral("\"2024\" veritabanı silindi; verilerinin dosyaları klasöründe duruyor.")},
        {"2025", TModalResult::mrNo, QStringLiteral("\"2025\" veritabanı verileriyle birlikte silindi.")},
        {"Yok", TModalResult::mrNo, QStringLiteral("\"Yok\" adında bir veritabanı yok; hiçbir şey silinmedi.")},
    };
    for (const auto& d : deletes) {
        SCOPED_TRACE(d.name);
        answers = {d.answer};
        WhenShown(form->DateDir2->Form(), [&] {
            // The callback types the name into the delete selector before clicking OK. WhenShown
            // is set up again for each case, because each command run shows the selector once.
            form->DateDir2->EditDataDir()->setEditText(QString::fromLatin1(d.name));
            form->DateDir2->ButtonOk()->click();
        });
        form->BtnDeleteDBClick();
        EXPECT_EQ(said(), d.said);
        EXPECT_FALSE(module->DatabaseExists(TEdbModule::CatalogName(QString::fromLatin1(d.name))));
    }
}
