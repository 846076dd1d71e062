/*
 * Tests of the main window's reports page, run once per backend through the MainWindow fixture.
 * Each test opens a data folder, stores students through the form's queries, puts templates into
 * fGeneller::PrgDataDir and then drives the form's commands: refresh, print, design and export.
 * Hook scopes catch the designer, the preview, file dialogs and message boxes, so that the test
 * can act on them. The Reports fixture fails the test on any message that reaches its own hook. It
 * puts back fGeneller::PrgVerInt, which tests change so that the shipped templates' stamp is
 * accepted. Most tests end by checking that the form's report queries are closed again.
 */
#include "MainWindowFixture.h"

#include "platform/controls/ComboBox.h"
#include "platform/controls/FileDialogFilter.h"
#include "platform/controls/MessageDlg.h"
#include "platform/data/EDBQuery.h"
#include "platform/report/PreviewForm.h"
#include "platform/report/Report.h"
#include "platform/report/designer/Designer.h"

#include <QMainWindow>
#include <QStatusBar>
#include <QToolBar>
#include <QFileDialog>
#include <QImage>

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// A message box nobody expects fails the test instead of waiting for a click.
class Reports : public MainWindow {
protected:
    // PrgVerInt is a global, so a version a test sets would otherwise carry into every later test
    // of the run.
    ~Reports() override { fGeneller::PrgVerInt = runningVersion_; }

    // Three students in the open database and the shipped certificate
    // chosen on the lists page; the students' record numbers.
    QStringList ChooseCertificate()
    {
        // The record numbers are read after each Post, so each one is the number of the stored
        // record.
        Open("2024");
        QStringList numbers;
        for (const char* name : {"Ayşe", "Işıl", "Ömer"}) {
            form->QueryOgrenciler->Append();
            form->QueryOgrenciler->FieldByName("Adi").SetAsString(QString::fromUtf8(name));
            form->QueryOgrenciler->Post();
            numbers << form->QueryOgrenciler->FieldByName("KayitNo").AsString();
        }
        // The version is set so that the template's stamp passes the loader's check; with only
        // this one template in the folder, the refresh chooses it.
        QDir().mkpath(fGeneller::PrgDataDir);
        QFile::copy(QString(PARVO_TEMPLATES) + "/Sertifika.fr3", fGeneller::PrgDataDir + "Sertifika.fr3");
        fGeneller::PrgVerInt = 65793;  // the version that stamped the shipped templates
        form->BtnReportsRefreshClick();
        EXPECT_EQ(form->ComboFormList->currentText(), "Sertifika.fr3");
        return numbers;
    }

    // Clicks the tool bar's button of the window's command `name`.
    static void ClickToolButton(const QMainWindow& window, const QString& name)
    {
        // Only the first action with that text is clicked. The failure is non-fatal, so the caller
        // goes on and later expectations still report.
        for (const QToolBar* toolBar : window.findChildren<QToolBar*>())
            for (QAction* action : toolBar->actions())
                if (action->text() == name) {
                    QTest::mouseClick(toolBar->widgetForAction(action), Qt::LeftButton);
                    return;
                }
        ADD_FAILURE() << "no tool button " << name.toStdString();
    }

    // Tests that expect messages open their own hook scope, which answers in place of this one.
    // mrOk lets the program go on instead of waiting for a click.
    TMessageDlgHookScope unexpected{[](const TMessageDlgRequest& request) {
        ADD_FAILURE() << "unexpected message: " << request.Text.toStdString();
        return TModalResult::mrOk;
    }};

private:
    // Taken when the fixture is constructed, before any test code changes the global.
    const quint32 runningVersion_ = fGeneller::PrgVerInt;
};

// The name generator makes the test names end in /sqlite and /postgres.
INSTANTIATE_TEST_SUITE_P(Backends, Reports, ::testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace

TEST_P(Reports, TemplateListHoldsTheReportFolderTemplates)
{
    // The .txt file is left out of the list, which leaves two templates.
    QDir().mkpath(fGeneller::PrgDataDir);
    for (const char* name : {"Sertifika.fr3", "Liste.fr3", "notlar.txt"})
        folder.Write(QStringLiteral("PrgData/") + name, "<report/>");
    form->ComboFormList->clear();
    form->BtnReportsRefreshClick();
    ASSERT_EQ(form->ComboFormList->count(), 2);
    // Sorted by name, so Liste.fr3 comes before Sertifika.fr3, and an empty choice takes it.
    EXPECT_EQ(form->ComboFormList->itemText(0), "Liste.fr3");
    EXPECT_EQ(form->ComboFormList->currentText(), "Liste.fr3") << "an empty choice takes the first template";

    // Index 1 is Sertifika.fr3. Ara.fr3 sorts first, so the list becomes Ara, Liste, Sertifika.
    // Keeping the index would have chosen Liste.fr3, so this checks that the choice is kept by
    // name.
    form->ComboFormList->setCurrentIndex(1);
    folder.Write("PrgData/Ara.fr3", "<report/>");
    form->BtnReportsRefreshClick();
    EXPECT_EQ(form->ComboFormList->count(), 3);
    EXPECT_EQ(form->ComboFormList->currentText(), "Sertifika.fr3") << "the chosen template stays";
}

TEST_P(Reports, TemplateListKeepsTheChosenNameAndExplainsAMissingOne)
{
    Open("2024");
    QDir().mkpath(fGeneller::PrgDataDir);
    TComboBox* list = form->ComboFormList;
    // F4 opens the drop-down, which refreshes the list from the folder, as the checks below rely
    // on. hidePopup closes it again so the test does not wait.
    const auto dropDown = [&] {
        list->setFocus();
        QTest::keyClick(list, Qt::Key_F4);
        list->hidePopup();
    };
    // Returns the message of the exception the print command throws, or an empty string when it
    // throws none.
    const auto printError = [&] {
        try {
            form->BtnBelgeBasimiClick();
        } catch (const Exception& error) {
            return error.Message();
        }
        return QString();
    };

    // An empty report folder: nothing to choose, and the print command says why.
    form->BtnReportsRefreshClick();
    EXPECT_EQ(list->count(), 0);
    const QString empty = printError();
    EXPECT_TRUE(empty.startsWith(QStringLiteral("Liste çıktı formu seçilmemiş."))) << empty.toStdString();
    // The message names the folder in the platform's own separators, so the clerk knows where
    // templates belong.
    EXPECT_TRUE(empty.contains(QDir::toNativeSeparators(fGeneller::PrgDataDir))) << empty.toStdString();

    // A chosen template whose file has gone keeps its name on drop-down.
    folder.Write("PrgData/Liste.fr3", "<report/>");
    folder.Write("PrgData/Sertifika.fr3", "<report/>");
    // This first drop-down picks up the two files just written.
    dropDown();
    list->setCurrentIndex(list->findText("Sertifika.fr3"));
    QFile::remove(fGeneller::PrgDataDir + "Sertifika.fr3");
    // After the removal only Liste.fr3 is listed, yet the edit text still holds the chosen name
    // rather than jumping to the first entry.
    dropDown();
    EXPECT_EQ(list->count(), 1);
    EXPECT_EQ(list->currentText(), "Sertifika.fr3");

    // A name that is no file of the report folder is refused by name.
    for (const char* name : {"../Sertifika.fr3", ".."}) {
        list->setEditText(QString::fromUtf8(name));
        const QString refused = printError();
        EXPECT_TRUE(refused.startsWith(QStringLiteral("\"%1\" bir çıktı formu adı değil.").arg(name))) << refused.toStdString();
    }
}

// The clerk types a new name and designs it: the designer opens an empty
// report of that name (the list's extension added), Ctrl+S creates the
// stamped template, which joins the list chosen; the queries end closed.
TEST_P(Reports, DesigningANewNameCreatesTheStampedTemplate)
{
    ChooseCertificate();
    TComboBox* list = form->ComboFormList;
    // Selecting all first makes the typed text replace the chosen name instead of adding to it.
    list->lineEdit()->selectAll();
    QTest::keyClicks(list->lineEdit(), "Diploma");
    const QString file = fGeneller::PrgDataDir + "Diploma.fr3";
    int opened = 0;
    // The hook runs while the designer is open. It checks that the document is a new, empty page
    // under the full path, saves through the tool bar's button and closes the window.
    const TfrxDesignerHookScope designer([&](TfrxDesigner& window) {
        ++opened;
        EXPECT_EQ(window.Document().FileName(), file);
        EXPECT_TRUE(window.Document().Page().Bands.empty());
        window.show();
        ClickToolButton(window, "Kaydet");
        window.close();
    });
    QTest::mouseClick(form->BtnBelgeDuzenle, Qt::LeftButton);
    EXPECT_EQ(opened, 1);
    // The saved file carries the program's author stamp and the running version as its page tag,
    // the same two values the loader checks.
    TfrxReport saved;
    saved.LoadFromFile(file);
    ASSERT_EQ(saved.Pages().size(), 1u);
    EXPECT_EQ(saved.ReportOptions().Author, "Parvolenkista");
    EXPECT_EQ(saved.Pages().front().Tag, static_cast<int>(fGeneller::PrgVerInt));
    EXPECT_EQ(list->currentText(), "Diploma.fr3");
    EXPECT_NE(list->findText("Diploma.fr3"), -1);
    EXPECT_FALSE(form->QueryOgrenci->Active());
    EXPECT_FALSE(form->QueryResim->Active());
}

// A template another program stamped opens no designer; the preview's
// "Düzenle" opens it on the template being printed.
TEST_P(Reports, TheDesignerOpensOnlyOnAnAcceptedTemplate)
{
    ChooseCertificate();
    QStringList designed;
    // Only the file names the designer is opened on are recorded, so the count below shows whether
    // a second designer opened.
    const TfrxDesignerHookScope designer([&](TfrxDesigner& window) { designed << window.Document().FileName(); });
    const TfrxPreviewHookScope preview([&](TfrxPreviewForm& shown) {
        for (QAction* action : shown.findChildren<QAction*>())
            if (action->text() == "Düzenle") {
                // ASSERT inside the hook leaves only the lambda, not the test.
                ASSERT_TRUE(action->isEnabled());
                action->trigger();
            }
    });
    QTest::mouseClick(form->BtnBelgeBasimi, Qt::LeftButton);
    EXPECT_EQ(designed, QStringList{fGeneller::PrgDataDir + "Sertifika.fr3"});
    EXPECT_FALSE(form->QueryOgrenci->Active());

    // Another author with a nonzero tag, as in the refused case of
    // TemplatesStampedElsewhereOrLaterAreRefused.
    TfrxReport other;
    other.Pages().emplace_back().Tag = 5;
    other.ReportOptions().Author = "Başka Program";
    other.SaveToFile(fGeneller::PrgDataDir + "Baska.fr3");
    form->ComboFormList->setEditText("Baska.fr3");
    QStringList shown;
    const TMessageDlgHookScope messages([&](const TMessageDlgRequest& request) {
        shown << request.Text;
        return TModalResult::mrOk;
    });
    // The refusal ends the command silently (the program's error handler keeps quiet on EAbort).
    EXPECT_THROW(form->BtnBelgeDuzenleClick(), EAbort);
    // The refusal is shown once, and the queries the command opened are closed again even on this
    // path.
    EXPECT_EQ(shown, QStringList{"Uygun olmayan rapor dosyası\n"});
    EXPECT_EQ(designed.size(), 1);
    EXPECT_FALSE(form->QueryOgrenci->Active());
    EXPECT_FALSE(form->QueryResim->Active());
}

TEST_P(Reports, SelectionFollowsTheListsPageFilters)
{
    Open("2024");
    TEDBQuery& students = *form->QueryOgrenciler;
    const struct {
        const char* school;
        const char* field;
    } rows[] = {{"Atatürk'ün Lisesi", "Elektrik"}, {"Atatürk'ün Lisesi", "Bilişim"}, {"Cumhuriyet Lisesi", "Elektrik"},
                {"Atatürk'ün Lisesi", "Elektrik"}, {"Cumhuriyet Lisesi", "Bilişim"}};
    for (const auto& row : rows) {
        students.Append();
        students.FieldByName("OkulunAdi").SetAsString(QString::fromUtf8(row.school));
        students.FieldByName("MeslekAlani").SetAsString(QString::fromUtf8(row.field));
        students.Post();
    }
    // The edit is left open with a changed name; PrepareReportQuery must post it first, as the
    // dsBrowse check and the direct SQL count show.
    students.Edit();
    students.FieldByName("Adi").SetAsString("Beklemede");  // a pending edit is stored first

    const struct {
        const char* school;
        const char* field;
        const char* numbers;
        std::vector<int> selected;  // positions of the rows above, from 1
    } cases[] = {
        {"", "", "", {1, 2, 3, 4, 5}},
        {"Atatürk'ün Lisesi", "", "", {1, 2, 4}},
        {"Atatürk'ün Lisesi", "Elektrik", "", {1, 4}},
        {"Cumhuriyet Lisesi", "", "3, 5", {3, 5}},
        {"Atatürk'ün Lisesi", "", " 3 ,4", {4}},
        {"", "Bilişim", "2,5,9", {2, 5}},
    };
    // Record numbers differ between backends and runs. The first row's first column serves as the
    // base, and the positions 1 to 5 of the table below are mapped on it.
    const int first = students.RecordValue(0, 0).toInt();
    for (const auto& c : cases) {
        form->ComboOkullar->setEditText(QString::fromUtf8(c.school));
        form->ComboAlanlar->setEditText(QString::fromUtf8(c.field));
        QStringList numbers;
        // For example " 3 ,4" becomes first+2 and first+3. With the school filter keeping rows 1,
        // 2 and 4, only row 4 is selected. In "2,5,9" the 9 matches no row and adds nothing.
        for (const QString& n : QString::fromUtf8(c.numbers).split(',', Qt::SkipEmptyParts))
            numbers.append(QString::number(first - 1 + n.trimmed().toInt()));
        form->EditKayitNo->setText(numbers.join(u','));
        form->PrepareReportQuery();
        EXPECT_EQ(students.State(), TDataSetState::dsBrowse);
        form->QueryOgrenci->Open();
        std::vector<int> selected;
        for (form->QueryOgrenci->First(); !form->QueryOgrenci->Eof(); form->QueryOgrenci->Next())
            selected.push_back(form->QueryOgrenci->FieldByName("KayitNo").AsInteger() - first + 1);
        // The query's order is not checked, so the positions are sorted before comparing.
        std::sort(selected.begin(), selected.end());
        EXPECT_EQ(selected, c.selected) << c.school << " / " << c.field << " / " << c.numbers;
        form->QueryOgrenci->Close();
    }
    EXPECT_EQ(module->DBDataDir->Connection().Execute("SELECT COUNT(*) FROM OgrenciBilgileri WHERE Adi = 'Beklemede'").Rows[0][0].toInt(), 1);

    // A list that is not whole numbers stops the command.
    form->ComboOkullar->setEditText({});
    form->ComboAlanlar->setEditText({});
    // The form refuses empty parts such as in "3," or "3,,5", although the mapping above skips
    // them.
    for (const char* bad : {"3,", "3,,5", "3;5", "x", "2.5"}) {
        form->EditKayitNo->setText(bad);
        EXPECT_THROW(form->PrepareReportQuery(), EConvertError) << bad;
    }
}

TEST_P(Reports, TemplatesStampedElsewhereOrLaterAreRefused)
{
    // Cases read as author, tag, AllReports, loads. The program's stamp loads up to the running
    // version. Another author's tag 0 loads, its tag 5 does not. An empty author loads even with a
    // later tag, and AllReports lets any template load.
    const int version = static_cast<int>(fGeneller::PrgVerInt);
    const struct {
        const char* author;
        int tag;
        bool allReports;
        bool loads;
    } cases[] = {
        {"Parvolenkista", version, false, true},   {"Parvolenkista", version + 1, false, false},
        {"Parvolenkista", version - 1, false, true}, {"Başka Program", 0, false, true},
        {"Başka Program", 5, false, false},         {"", version + 9, false, true},
        {"Başka Program", version + 9, true, true},
    };
    QDir().mkpath(fGeneller::PrgDataDir);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.author) + " " + std::to_string(c.tag));
        TfrxReport stamped;
        stamped.Pages().emplace_back();
        stamped.Pages().front().Tag = c.tag;
        stamped.ReportOptions().Author = QString::fromUtf8(c.author);
        // The same file name is used in each case, so the report name derived from it is always
        // Deneme.
        const QString file = fGeneller::PrgDataDir + "Deneme.fr3";
        stamped.SaveToFile(file);
        fGeneller::AllReports = c.allReports;
        QStringList shown;
        const TMessageDlgHookScope messages([&](const TMessageDlgRequest& request) {
            shown.append(request.Caption + "|" + request.Text);
            return TModalResult::mrOk;
        });
        if (c.loads) {
            // A loaded template is stamped again with the program's author and the running
            // version, whatever it held.
            form->LoadReport(file, {});
            EXPECT_EQ(form->frxReport1->ReportOptions().Author, "Parvolenkista");
            EXPECT_EQ(form->frxReport1->Pages().front().Tag, version);
            EXPECT_EQ(form->frxReport1->ReportOptions().Name, "Deneme");
            EXPECT_TRUE(shown.isEmpty());
        } else {
            EXPECT_THROW(form->LoadReport(file, {}), EAbort);
            EXPECT_EQ(shown, QStringList{"Tamam|Uygun olmayan rapor dosyası\n"});
        }
    }
    // AllReports is a global; reset so that later tests see the default.
    fGeneller::AllReports = false;

    // A name that names no file: an empty report that remembers the path.
    form->LoadReport(fGeneller::PrgDataDir + "Yok.fr3", "Adı");
    EXPECT_TRUE(form->frxReport1->Pages().empty());
    EXPECT_EQ(form->frxReport1->FileName(), fGeneller::PrgDataDir + "Yok.fr3");
    EXPECT_EQ(form->frxReport1->ReportOptions().Name, "Adı");
}

TEST_P(Reports, ProgramVariablesReachTheTemplateUnchanged)
{
    Open("Ali'nin 2024");
    form->LoadReport(fGeneller::PrgDataDir + "Yok.fr3", {});
    const TfrxVariables& variables = form->frxReport1->Variables();
    ASSERT_FALSE(variables.Items().empty());
    EXPECT_EQ(variables.Items().front().Name, " Program değişkenleri");
    // The data folder's name reaches the template as a quoted string, its apostrophe doubled, so
    // the expression reads the name back unchanged.
    EXPECT_EQ(variables.Find("DataName")->Value, "'Ali''nin 2024'");
    EXPECT_EQ(variables.Find("ParamNo")->Value, form->QueryParametre->FieldByName("KayitNo").AsString());
    EXPECT_EQ(variables.Find("IslemYili")->Value, QString::number(form->DateDir1->Year()));
}

TEST_P(Reports, TheProgramCategoryStaysOneHeadingHoweverOftenATemplateLoads)
{
    Open("2024");
    QDir().mkpath(fGeneller::PrgDataDir);
    // As a template saved from the designer holds it: the heading among its own variables.
    folder.Write("PrgData/Kategori.fr3",
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TfrxReport Version=\"1\">\n"
                 "  <ReportOptions Author=\"Parvolenkista\"/>\n  <Variables>\n"
                 "    <Variable Name=\" Program değişkenleri\"/>\n    <Variable Name=\"Baslik\" Value=\"1\"/>\n"
                 "  </Variables>\n  <Page Name=\"Sayfa1\"/>\n</TfrxReport>\n");
    // Loading twice must not add a second category heading, and it keeps the template's own
    // variable with its value.
    for (int load = 1; load <= 2; ++load) {
        SCOPED_TRACE(load);
        form->LoadReport(fGeneller::PrgDataDir + "Kategori.fr3", {});
        const auto& items = form->frxReport1->Variables().Items();
        EXPECT_EQ(std::ranges::count_if(items, [](const TfrxVariable& v) { return v.IsCategory(); }), 1);
        EXPECT_EQ(form->frxReport1->Variables().Find("Baslik")->Value, "1");
        EXPECT_NE(form->frxReport1->Variables().Find("DataName"), nullptr);
    }
}

TEST_P(Reports, WorkingDateReachesTheTemplateAsADate)
{
    Open("2024");
    QDir().mkpath(fGeneller::PrgDataDir);
    const QString file = fGeneller::PrgDataDir + "Tarih.fr3";
    // One memo prints the working date three ways, separated by bars, so the prepared page holds a
    // single text item.
    folder.Write("PrgData/Tarih.fr3",
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TfrxReport Version=\"1\">\n  <Page Name=\"Sayfa1\">\n"
                 "    <Band Kind=\"ReportTitle\" Name=\"Baslik\" Height=\"10\">\n"
                 "      <Memo Name=\"Tarih\" Left=\"0\" Top=\"0\" Width=\"180\" Height=\"8\" "
                 "Text=\"[IslemTarihi]|[DateToStr(IslemTarihi)]|[FormatDateTime('yyyy hh:nn', IslemTarihi)]\"/>\n"
                 "    </Band>\n  </Page>\n</TfrxReport>\n");
    const struct {
        TDateTime date;
        const char* printed;
    } cases[] = {
        {EncodeDate(2026, 12, 14), "14.12.2026|14.12.2026|2026 00:00"},
        {EncodeDate(2024, 2, 29) + 0.75, "29.02.2024 18:00|29.02.2024|2024 18:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.printed);
        form->DateDir1->SetDate(c.date);
        form->LoadReport(file, {});
        ASSERT_TRUE(form->frxReport1->PrepareReport());
        QStringList texts;
        for (const TfrxDrawItem& item : form->frxReport1->PreparedPages().front().Items)
            if (const auto* text = std::get_if<TfrxTextItem>(&item))
                texts << text->Text;
        EXPECT_EQ(texts, QStringList{QString::fromUtf8(c.printed)});
    }
}

TEST_P(Reports, CertificatesGoOutAsOneJpegPerStudent)
{
    ChooseCertificate();
    const QString file = folder.Path("belge.jpg");
    // The dialog hook answers with belge.jpg; the export numbers the pages from it, one page for
    // each of the three students.
    const TFileDialogHookScope choose([&](QFileDialog&) { return QStringList{file}; });
    form->BtnBelgeOutJPGClick();
    for (int page = 1; page <= 3; ++page) {
        const QImage image(folder.Path(QStringLiteral("belge_%1.jpg").arg(page)));
        EXPECT_FALSE(image.isNull()) << page;
        EXPECT_GT(image.height(), image.width()) << "A4 portrait";
    }
    // A fourth file would mean an extra, empty page.
    EXPECT_FALSE(QFileInfo::exists(folder.Path("belge_4.jpg")));
    EXPECT_EQ(form->statusBar()->currentMessage(), "3 sayfa kaydedildi: " + file);
    EXPECT_FALSE(form->QueryOgrenci->Active()) << "the report closes what it opened";
}

TEST_P(Reports, PrintCommandPreviewsTheSelectedStudents)
{
    const QStringList numbers = ChooseCertificate();
    // The numbers of the first and third student, with a space after the comma as a clerk might
    // type it.
    form->EditKayitNo->setText(numbers[0] + ", " + numbers[2]);
    QStringList pages;  // the students' names found on each page
    // Runs while the preview is shown. It collects, page by page, which of the three names each
    // prepared page prints.
    const TfrxPreviewHookScope preview([&](TfrxPreviewForm& shown) {
        // The title is built from the template's name without its extension.
        EXPECT_EQ(shown.windowTitle(), "Önizleme - Sertifika");
        for (const TfrxPreparedPage& page : form->frxReport1->PreparedPages()) {
            QStringList names;
            for (const TfrxDrawItem& item : page.Items)
                if (const auto* text = std::get_if<TfrxTextItem>(&item); text && QStringList{"Ayşe", "Işıl", "Ömer"}.contains(text->Text.trimmed()))
                    names << text->Text.trimmed();
            pages << names.join(u',');
        }
    });
    form->BtnBelgeBasimi->click();
    EXPECT_EQ(pages, (QStringList{"Ayşe", "Ömer"}));
    EXPECT_FALSE(form->QueryOgrenci->Active()) << "the report closes what it opened";
}

// A certificate printed from the preview to PDF carries a QR code, signed
// with the installation's key (made on the first print), which the support
// tool finds in the page drawn at 300 dpi and verifies with the public key
// the tool gives; a changed name, number or date, or another installation's
// key, fails.
TEST_P(Reports, PrintedCertificatesCarryACodeTheToolVerifies)
{
    const QString school = QStringLiteral("Şehit Ömer Halisdemir Mesleki Eğitim Merkezi");
    Open("2024");
    AddStudent({{"Adi", QStringLiteral("Ayşe Çağla")},
                {"Soyadi", QStringLiteral("Öztürk")},
                {"KimlikNo", 12345678901LL},
                {"BelgeNo", 101},
                {"BelgeSeriNo", QStringLiteral("A-1")},
                {"BelgeTarihi", QDate(2024, 6, 14)},
                {"OkulunAdi", school}});
    QDir().mkpath(fGeneller::PrgDataDir);
    // Same set-up as ChooseCertificate, with one student whose fields the code carries.
    QFile::copy(QString(PARVO_TEMPLATES) + "/Sertifika.fr3", fGeneller::PrgDataDir + "Sertifika.fr3");
    fGeneller::PrgVerInt = 65793;
    form->BtnReportsRefreshClick();
    const QString keyFile = fGeneller::ProgDir + "Parvolenkista.key";
    // The key is made on the first print, so it must not exist yet.
    EXPECT_FALSE(QFile::exists(keyFile));

    const QString pdf = folder.Path("belge.pdf");
    const TFileDialogHookScope choose([&](QFileDialog&) { return QStringList{pdf}; });
    const TfrxPreviewHookScope preview([&](TfrxPreviewForm& shown) {
        for (QAction* action : shown.findChildren<QAction*>())
            if (action->text() == "PDF dosyası...")
                action->trigger();
    });
    form->BtnBelgeBasimi->click();
    EXPECT_TRUE(form->frxReport1->Warnings().isEmpty()) << form->frxReport1->Warnings().join(u'\n').toStdString();
    // Only the owner may read or write the key.
    EXPECT_EQ(PermissionBits(keyFile), 0600);
    const QString png = folder.Path("belge.png");
    // The page is drawn at 300 dpi so that the barcode reader can find the code.
    PdfPageToPng(pdf, 1, 300, png);
    const QStringList codes = BarcodesInPicture(png);
    ASSERT_EQ(codes.size(), 1);
    const QString code = codes.front();

    // The tool derives the public key from the installation's folder.
    const QString publicKey = RunProgram(PARVO_TOOL, {"public-key", fGeneller::ProgDir}).trimmed();
    const TProgramOutcome genuine = RunProgramOutcome(PARVO_TOOL, {"verify", png, "--key", publicKey});
    EXPECT_EQ(genuine.ExitCode, 0) << genuine.Output.toStdString() << genuine.Errors.toStdString();
    // The identity number is masked down to its last four digits (7 stars and 8901), and the
    // surname is printed in capitals.
    EXPECT_EQ(genuine.Output, QStringLiteral("GEÇERLİ: belge gerçek; imza bu açık anahtarın sahibi kurumun.\n"
                                             "Belge No       : 101\n"
                                             "Belge Seri No  : A-1\n"
                                             "Belge Tarihi   : 14.06.2024\n"
                                             "Adı Soyadı     : Ayşe Çağla ÖZTÜRK\n"
                                             "T.C. Kimlik No : *******8901\n"
                                             "Okul           : ")
                                  + school + u'\n');

    // Each pair swaps one field between the bars of the decoded text. Any single change must break
    // the signature.
    const std::pair<const char*, const char*> changes[] = {
        {"|Ayşe Çağla ÖZTÜRK|", "|Ayşe Çağlar ÖZTÜRK|"}, {"|101|", "|102|"}, {"|14.06.2024|", "|14.06.2025|"}};
    for (const auto& [from, to] : changes) {
        SCOPED_TRACE(to);
        ASSERT_TRUE(code.contains(QString::fromUtf8(from)));
        const QString changed = QString(code).replace(QString::fromUtf8(from), QString::fromUtf8(to));
        // Here verify is given the changed text itself instead of a picture.
        const TProgramOutcome forged = RunProgramOutcome(PARVO_TOOL, {"verify", changed, "--key", publicKey});
        EXPECT_EQ(forged.ExitCode, 1);
        EXPECT_TRUE(forged.Output.startsWith("GEÇERSİZ: İmza tutmuyor")) << forged.Output.toStdString();
    }
    TestFolder otherInstallation;
    // A fresh folder gives another installation with a different key. The genuine page must fail
    // against it.
    const QString otherKey = RunProgram(PARVO_TOOL, {"public-key", otherInstallation.Path("")}).trimmed();
    ASSERT_NE(otherKey, publicKey);
    const TProgramOutcome elsewhere = RunProgramOutcome(PARVO_TOOL, {"verify", png, "--key", otherKey});
    EXPECT_EQ(elsewhere.ExitCode, 1);
    EXPECT_TRUE(elsewhere.Output.startsWith("GEÇERSİZ: ")) << elsewhere.Output.toStdString();
}
