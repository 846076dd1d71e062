/*
 * Drives the report preview window through its actions, keys and mouse, and checks paging, zoom,
 * search, the outline, the page strip, printing, export, saving and opening pages, page setup,
 * editing and a template's dialog page. The fixture's Show builds a report of the given number of
 * students, installs a preview hook that runs the test's drive function once the preview is up,
 * and calls ShowReport. The report and its data live only inside that call. Hook scopes for the
 * print, file, page setup and dialog forms are set before Show and give the answers a user would.
 */
#include "SampleReports.h"
#include "TestSupport.h"

#include "platform/controls/FileDialogFilter.h"
#include "platform/controls/LastFolders.h"
#include "platform/report/ExportFormats.h"
#include "platform/report/DialogForm.h"
#include "platform/report/PageSetupDialog.h"
#include "platform/report/PreparedPagesFile.h"
#include "platform/report/PreviewForm.h"
#include "platform/report/PrintDialog.h"
#include "platform/report/Report.h"

#include <gtest/gtest.h>

#include <optional>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <QCoreApplication>
#include <QIcon>
#include <QToolBar>
#include <QToolButton>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>

namespace {

// A report of one small page per student, shown in the preview that the
// test drives through `drive`.
class Preview : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test starts from the zoom of a first preview.
        QSettings(QSettings::IniFormat, QSettings::UserScope, QCoreApplication::applicationName(),
                  QStringLiteral("Preview"))
            .clear();
    }

    // `page`: the template page; one small page per student when not given.
    void Show(int students, const std::function<void(TfrxPreviewForm&)>& drive, const QString& exportFolder = {},
              const std::optional<TfrxReportPage>& page = {})
    {
        const auto data = Students(students);
        TfrxDBDataset table1(QStringLiteral("Table1"), data.get());
        TfrxReport report;
        report.ReportOptions().Name = QStringLiteral("Öğrenci Listesi");
        report.Pages().push_back(page ? *page : SmallPage(10, true));
        report.AddDataSet(&table1);
        report.ExportFolder = exportFolder;
        // OnDesign is set only when a test sets design_; without it the "Düzenle" action stays
        // disabled, as a later test checks.
        if (design_)
            report.OnDesign = [&](QWidget* parent) { design_(report, parent); };
        bool shown = false;
        // shown proves that ShowReport really opened the preview that the hook drives.
        const TfrxPreviewHookScope hook([&](TfrxPreviewForm& preview) {
            shown = true;
            drive(preview);
        });
        report.ShowReport();
        EXPECT_TRUE(shown);
    }

    // Finds the action by its visible text, fails if it is disabled, and triggers the first match.
    // ASSERT and FAIL end only this helper, not the calling test.
    static void Trigger(TfrxPreviewForm& preview, const QString& text)
    {
        for (QAction* action : preview.findChildren<QAction*>()) {
            if (action->text() == text) {
                ASSERT_TRUE(action->isEnabled()) << text.toStdString();
                action->trigger();
                return;
            }
        }
        FAIL() << "no action " << text.toStdString();
    }

    // Looks up a child by accessible name; a miss records a failure and returns nullptr, so
    // callers ASSERT on the result before using it.
    template <typename T>
    static T* Named(const QWidget& parent, const QString& name)
    {
        for (T* child : parent.findChildren<T*>())
            if (child->accessibleName() == name)
                return child;
        ADD_FAILURE() << "no control " << name.toStdString();
        return nullptr;
    }

    // Types the text into the control as keys (QTest::keyClicks takes ASCII only).
    static void Type(QWidget* control, const QString& text)
    {
        // Each character goes as its own key event carrying the letter as text, so Turkish letters
        // arrive as typed.
        for (const QChar letter : text)
            QTest::sendKeyEvent(QTest::Click, control, Qt::Key_unknown, QString(letter), Qt::NoModifier);
    }

    // Shown and active, so that its shortcuts work.
    static void Activate(QWidget& window)
    {
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // Five records of 10 mm fit between the 5 mm margins of a 60 mm page.
    static TfrxReportPage ListPage()
    {
        TfrxReportPage page = SmallPage(10, false);
        // The outline text is an expression: each record adds an entry with the student's name.
        page.Bands.front().OutlineText = QStringLiteral("Table1.\"Adi\"");
        return page;
    }

    // What the report's designer does when the preview's "Düzenle" opens it.
    std::function<void(TfrxReport&, QWidget*)> design_;
    TestFolder folder_;
};

TEST_F(Preview, ActionsMoveThroughThePagesWithinTheirEnds)
{
    Show(3, [](TfrxPreviewForm& preview) {
        ASSERT_EQ(preview.PageCount(), 3);
        // "Önceki sayfa" on the first page and "Sonraki sayfa" on the last leave the page where it
        // is.
        const struct {
            const char* action;
            int page;
        } steps[] = {{"Önceki sayfa", 0}, {"Sonraki sayfa", 1}, {"Son sayfa", 2},
                     {"Sonraki sayfa", 2}, {"İlk sayfa", 0}, {"Son sayfa", 2}, {"Önceki sayfa", 1}};
        for (const auto& step : steps) {
            Trigger(preview, QString::fromUtf8(step.action));
            EXPECT_EQ(preview.PageNo(), step.page) << step.action;
        }
    });
}

TEST_F(Preview, ZoomStaysWithinItsLimitsAndFitsThePageIntoTheWindow)
{
    Show(1, [](TfrxPreviewForm& preview) {
        // Zoom 1, because SetUp cleared the saved settings.
        EXPECT_DOUBLE_EQ(preview.Zoom(), 1);
        Trigger(preview, QStringLiteral("Yakınlaştır"));
        EXPECT_DOUBLE_EQ(preview.Zoom(), 1.25);
        // Twenty steps either way reach the limits 4 and 0.25 and stay there.
        for (int i = 0; i < 20; ++i)
            preview.ZoomIn();
        EXPECT_DOUBLE_EQ(preview.Zoom(), 4);
        for (int i = 0; i < 20; ++i)
            Trigger(preview, QStringLiteral("Uzaklaştır"));
        EXPECT_DOUBLE_EQ(preview.Zoom(), 0.25);

        // Sized and shown, so the viewport has a real size for FitPage to fit into.
        preview.resize(500, 400);
        preview.show();
        preview.FitPage();
        QWidget* page = nullptr;
        for (QWidget* child : preview.findChildren<QWidget*>())
            if (child->accessibleName() == QStringLiteral("Rapor sayfası"))
                page = child;
        ASSERT_TRUE(page);
        // The page widget's parent is taken as the scroll area's viewport.
        const QWidget* viewport = page->parentWidget();
        EXPECT_LE(page->width(), viewport->width());
        EXPECT_LE(page->height(), viewport->height());
        // The 100 x 60 mm page is wider than high: the height leaves room.
        EXPECT_GT(page->width(), viewport->width() * 0.8);
        preview.close();
    });
}

TEST_F(Preview, FindGoesFromHitToHitByTurkishRulesAndWraps)
{
    Show(3, [](TfrxPreviewForm& preview) {
        // "ÖĞRENCİ" folds to "öğrenci" by Turkish rules (İ → i).
        for (const int page : {0, 1, 2, 0}) {
            EXPECT_TRUE(preview.Find(QStringLiteral("ÖĞRENCİ")));
            EXPECT_EQ(preview.PageNo(), page);
            EXPECT_FALSE(preview.FoundArea().isEmpty());
        }
        // Only the third student's page contains "öğrenci 3".
        EXPECT_TRUE(preview.Find(QStringLiteral("öğrenci 3")));
        EXPECT_EQ(preview.PageNo(), 2);
        // A miss keeps the page, says so in the status, and clears the marked area.
        EXPECT_FALSE(preview.Find(QStringLiteral("Öğretmen")));
        EXPECT_EQ(preview.StatusText(), QStringLiteral("\"Öğretmen\" bulunamadı."));
        EXPECT_TRUE(preview.FoundArea().isEmpty());
        EXPECT_EQ(preview.PageNo(), 2);
    });
}

TEST_F(Preview, PrintsTheChosenPagesOnThePrinterOfThePrintDialog)
{
    const QString pdf = folder_.Path("printed.pdf");
    const struct {
        QPrintDialog::PrintRange range;
        QStringList pages;
    } cases[] = {
        {QPrintDialog::AllPages, {"Öğrenci 1", "Öğrenci 2", "Öğrenci 3"}},
        {QPrintDialog::PageRange, {"Öğrenci 2", "Öğrenci 3"}},
        {QPrintDialog::CurrentPage, {"Öğrenci 2"}},
    };
    for (const auto& c : cases) {
        QFile::remove(pdf);
        const TPrintDialogHookScope print([&](QPrintDialog& dialog) {
            dialog.printer()->setOutputFormat(QPrinter::PdfFormat);
            dialog.printer()->setOutputFileName(pdf);
            dialog.setPrintRange(c.range);
            // From 2 to 5 on three pages prints pages 2 and 3; AllPages prints all three, and
            // CurrentPage prints only the page shown.
            dialog.printer()->setFromTo(2, 5);
            return true;
        });
        Show(3, [](TfrxPreviewForm& preview) {
            // The page shown becomes the second, which is what CurrentPage prints.
            preview.Next();
            Trigger(preview, QStringLiteral("Yazdır"));
        });
        EXPECT_EQ(PdfPageTexts(pdf), c.pages) << c.range;
    }

    // Cancelled: nothing printed.
    QFile::remove(pdf);
    // A hook that returns false stands for Cancel.
    const TPrintDialogHookScope cancel([](QPrintDialog&) { return false; });
    Show(3, [](TfrxPreviewForm& preview) { preview.Print(); });
    EXPECT_FALSE(QFile::exists(pdf));
}

// The first export starts in the report's export folder (the program's
// working data folder), the next ones where the user saved the last one.
TEST_F(Preview, EveryExportAsksForItsFileAndWritesThePages)
{
    QDir().mkpath(folder_.Path("veri"));
    QDir().mkpath(folder_.Path("out"));
    QString startedIn = folder_.Path("veri");
    // One pass per export format that the preview offers; the file dialog hook records what it
    // offers and answers with target.
    for (const TfrxExportFormat& format : ExportFormats()) {
        SCOPED_TRACE(format.Caption.toStdString());
        const QString target = folder_.Path(QStringLiteral("out/çıktı") + format.Dialog.DefExt);
        QString offered;
        QString folder;
        const TFileDialogHookScope choose([&](QFileDialog& dialog) {
            offered = QFileInfo(dialog.selectedFiles().value(0)).fileName();
            folder = dialog.directory().absolutePath();
            return QStringList{target};
        });
        Show(2, [&](TfrxPreviewForm& preview) {
            for (QAction* action : preview.findChildren<QAction*>())
                if (action->text() == format.Caption)
                    action->trigger();
            EXPECT_EQ(preview.StatusText(), QStringLiteral("Dışa aktarıldı: ") + target);
        }, folder_.Path("veri"));
        // The offered name is the report's name plus the format's default extension.
        EXPECT_EQ(offered, QStringLiteral("Öğrenci Listesi") + format.Dialog.DefExt);
        EXPECT_EQ(folder, startedIn);
        // From the second format on, the dialog must open in "out", where the previous export was
        // saved.
        startedIn = folder_.Path("out");
        // JPEG writes one file per page, numbered; the others one file.
        const QStringList written = QDir(folder_.Path("out")).entryList({QStringLiteral("çıktı*")}, QDir::Files);
        if (format.Filter == TfrxExportFilter::efJPEG)
            EXPECT_EQ(written, (QStringList{"çıktı_1.jpg", "çıktı_2.jpg"}));
        else
            EXPECT_EQ(written, QStringList{QFileInfo(target).fileName()});
        for (const QString& file : written) {
            EXPECT_GT(QFileInfo(folder_.Path("out/" + file)).size(), 0) << file.toStdString();
            // Removed, so the next format's listing finds only its own files.
            QFile::remove(folder_.Path("out/" + file));
        }
    }
}

TEST_F(Preview, FindFromTheBoxAndTheKeysShowsTheFoundPageAndMarksTheText)
{
    Show(5, [](TfrxPreviewForm& preview) {
        preview.resize(1600, 400);  // the whole tool bar shows
        Activate(preview);
        auto* box = Named<QLineEdit>(preview, QStringLiteral("Aranacak metin"));
        ASSERT_TRUE(box);
        // Ctrl+F puts the focus in the search box.
        QTest::keyClick(&preview, Qt::Key_F, Qt::ControlModifier);
        EXPECT_TRUE(box->hasFocus());
        Type(box, QStringLiteral("ÖĞRENCİ 4"));
        QTest::keyClick(box, Qt::Key_Return);
        // "Öğrenci 4" is on page index 3 of five one-student pages.
        EXPECT_EQ(preview.PageNo(), 3);
        // The memo: 5 mm margins, 40 x 5 mm.
        EXPECT_EQ(preview.FoundArea(), QRectF(5, 5, 40, 5));

        box->selectAll();
        Type(box, QStringLiteral("öğrenci"));
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_EQ(preview.PageNo(), 3) << "a new text starts on the page shown";
        // F3 goes forward and Shift+F3 goes back, wrapping between the last of five pages and the
        // first: 4, 0, 4, 3, 2; the status shows the page number from 1.
        const struct {
            Qt::KeyboardModifiers modifiers;
            int page;
        } steps[] = {{Qt::NoModifier, 4}, {Qt::NoModifier, 0}, {Qt::ShiftModifier, 4},
                     {Qt::ShiftModifier, 3}, {Qt::ShiftModifier, 2}};
        for (const auto& step : steps) {
            QTest::keyClick(&preview, Qt::Key_F3, step.modifiers);
            EXPECT_EQ(preview.PageNo(), step.page);
            EXPECT_EQ(preview.StatusText(), QStringLiteral("\"öğrenci\" bulundu: sayfa %1").arg(step.page + 1));
        }
    });
}

TEST_F(Preview, TheOutlineListsTheRecordsAndAClickShowsTheirPlace)
{
    Show(12, [](TfrxPreviewForm& preview) {
        // Twelve students at five per page make three pages.
        ASSERT_EQ(preview.PageCount(), 3);
        // On the second page records 6 to 10, 10 mm apart below the 5 mm margin.
        const std::vector<TfrxOutlineEntry> second{{"Öğrenci 6", 0, 5}, {"Öğrenci 7", 0, 15}, {"Öğrenci 8", 0, 25},
                                                   {"Öğrenci 9", 0, 35}, {"Öğrenci 10", 0, 45}};
        EXPECT_EQ(preview.Page(1).Outline, second);

        preview.resize(800, 300);
        Activate(preview);
        preview.SetZoom(4);
        auto* outline = Named<QTreeWidget>(preview, QStringLiteral("İçindekiler"));
        ASSERT_TRUE(outline);
        ASSERT_EQ(outline->topLevelItemCount(), 12);
        // The ninth entry is the fourth record on page index 1, at 5 + 3 × 10 = 35 mm, so the
        // scroll bar must stand at 35/60 of the page widget's height, within 2 pixels.
        QTreeWidgetItem* ninth = outline->topLevelItem(8);
        EXPECT_EQ(ninth->text(0), QStringLiteral("Öğrenci 9"));
        outline->scrollToItem(ninth);
        QTest::mouseClick(outline->viewport(), Qt::LeftButton, {}, outline->visualItemRect(ninth).center());
        EXPECT_EQ(preview.PageNo(), 1);
        const auto* scrollArea = Named<QScrollArea>(preview, QStringLiteral("Sayfa görünümü"));
        const auto* page = Named<QWidget>(preview, QStringLiteral("Rapor sayfası"));
        // The record's band (35 mm down) is at the top of the view.
        EXPECT_NEAR(scrollArea->verticalScrollBar()->value(), 35.0 / 60 * page->height(), 2);

        // Enter on the current entry does the same.
        outline->setCurrentItem(outline->topLevelItem(11));
        // The twelfth record is on page index 2.
        QTest::keyClick(outline, Qt::Key_Return);
        EXPECT_EQ(preview.PageNo(), 2);
    }, {}, ListPage());
}

TEST_F(Preview, TheOutlineNestsTheRecordsUnderTheirGroups)
{
    TfrxReportPage page = ListPage();
    TfrxBand header(TfrxBandKind::bkGroupHeader);
    header.Height = 10;
    // Copy(name, 9, 1) is the ninth character of "Öğrenci N", the digit: students 1 and 2 give
    // "A", students 3 and 4 give "B".
    header.Condition = QStringLiteral("IIF(Copy(<Table1.\"Adi\">, 9, 1) > '2', 'B', 'A')");
    header.OutlineText = header.Condition;
    page.Bands.insert(page.Bands.begin(), std::move(header));
    Show(4, [](TfrxPreviewForm& preview) {
        const auto* outline = Named<QTreeWidget>(preview, QStringLiteral("İçindekiler"));
        ASSERT_TRUE(outline);
        ASSERT_EQ(outline->topLevelItemCount(), 2);
        for (int group = 0; group < 2; ++group) {
            const QTreeWidgetItem* item = outline->topLevelItem(group);
            ASSERT_EQ(item->childCount(), 2);
            // Group 0 holds students 1 and 2, group 1 students 3 and 4; student 4 falls on the
            // second page yet still nests under B.
            EXPECT_EQ(item->child(0)->text(0), QStringLiteral("Öğrenci %1").arg(2 * group + 1));
            EXPECT_EQ(item->child(1)->text(0), QStringLiteral("Öğrenci %1").arg(2 * group + 2));
        }
        EXPECT_EQ(outline->topLevelItem(0)->text(0), QStringLiteral("A"));
        EXPECT_EQ(outline->topLevelItem(1)->text(0), QStringLiteral("B"));
        // Header A, two records, header B, a record: 10 mm each below the margin.
        const std::vector<TfrxOutlineEntry> first{
            {"A", 0, 5}, {"Öğrenci 1", 1, 15}, {"Öğrenci 2", 1, 25}, {"B", 0, 35}, {"Öğrenci 3", 1, 45}};
        EXPECT_EQ(preview.Page(0).Outline, first);
    }, {}, page);
}

TEST_F(Preview, TheStripShowsEveryPageInSmallAndAClickShowsIt)
{
    Show(4, [](TfrxPreviewForm& preview) {
        Activate(preview);
        auto* strip = Named<QListWidget>(preview, QStringLiteral("Sayfalar"));
        ASSERT_TRUE(strip);
        auto* tabs = preview.findChild<QTabWidget*>();
        // The strip sits in a tab widget and is made the current tab before its items are checked.
        tabs->setCurrentWidget(strip);
        ASSERT_EQ(strip->count(), 4);
        // The items are labelled with page numbers from 1.
        EXPECT_EQ(strip->item(2)->text(), QStringLiteral("3"));
        // Drawn: the student's name (3 pixels high) marks the white page.
        const QImage small = strip->item(2)->icon().pixmap(strip->iconSize()).toImage();
        // Pixels darker than gray 230 count as marks; a blank white page would have none.
        int marked = 0;
        for (int y = 0; y < small.height(); ++y)
            for (int x = 0; x < small.width(); ++x)
                marked += qGray(small.pixel(x, y)) < 230;
        EXPECT_GT(marked, 5);
        QTest::mouseClick(strip->viewport(), Qt::LeftButton, {}, strip->visualItemRect(strip->item(2)).center());
        EXPECT_EQ(preview.PageNo(), 2);
        preview.Last();
        EXPECT_EQ(strip->currentRow(), 3) << "the strip follows the page shown";
    });
}

// A long report opens without drawing every page small: only those the
// strip shows, and those it comes to.
TEST_F(Preview, TheStripDrawsThePagesItShows)
{
    Show(60, [](TfrxPreviewForm& preview) {
        Activate(preview);
        auto* strip = Named<QListWidget>(preview, QStringLiteral("Sayfalar"));
        ASSERT_TRUE(strip);
        const auto drawn = [&] {
            int count = 0;
            for (int row = 0; row < strip->count(); ++row)
                count += strip->item(row)->data(Qt::UserRole).toBool();
            return count;
        };
        // Some, but fewer than 20, of the 60 pages are drawn at first.
        EXPECT_GT(drawn(), 0);
        EXPECT_LT(drawn(), 20);
        EXPECT_FALSE(strip->item(59)->data(Qt::UserRole).toBool());
        // End moves the strip to the last page, draws it, and shows that page.
        QTest::keyClick(strip, Qt::Key_End);
        EXPECT_TRUE(strip->item(59)->data(Qt::UserRole).toBool());
        EXPECT_EQ(preview.PageNo(), 59);
    });
}

TEST_F(Preview, SavedPagesOpenAgainAsTheyWere)
{
    const QString file = folder_.Path("liste") + TfrxPreparedPagesFile::Extension;
    std::vector<TfrxPreparedPage> shown;
    {
        const TFileDialogHookScope choose([&](QFileDialog&) { return QStringList{file}; });
        Show(12, [&](TfrxPreviewForm& preview) {
            Activate(preview);
            // Ctrl+S saves the pages to the file the hook gives.
            QTest::keyClick(&preview, Qt::Key_S, Qt::ControlModifier);
            EXPECT_EQ(preview.StatusText(), QStringLiteral("Kaydedildi: ") + file);
            // Copies of every page, for comparing after reopening.
            for (int page = 0; page < preview.PageCount(); ++page)
                shown.push_back(preview.Page(page));
        }, {}, ListPage());
    }
    ASSERT_EQ(shown.size(), 3u);

    // Opened in the preview of another report: its pages, outline and strip.
    const TFileDialogHookScope choose([&](QFileDialog& dialog) {
        EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFile);
        return QStringList{file};
    });
    // A one-student report, so three pages can only come from the file.
    Show(1, [&](TfrxPreviewForm& preview) {
        Activate(preview);
        // Ctrl+O opens the file the hook gives, in ExistingFile mode.
        QTest::keyClick(&preview, Qt::Key_O, Qt::ControlModifier);
        ASSERT_EQ(preview.PageCount(), 3);
        for (int page = 0; page < 3; ++page)
            EXPECT_EQ(preview.Page(page), shown[page]) << page;
        // The outline is rebuilt from the saved entries: all 12 records.
        EXPECT_EQ(Named<QTreeWidget>(preview, QStringLiteral("İçindekiler"))->topLevelItemCount(), 12);
        EXPECT_EQ(Named<QListWidget>(preview, QStringLiteral("Sayfalar"))->count(), 3);
        EXPECT_EQ(Named<QLabel>(preview, QStringLiteral("Sayfa sayısı"))->text(), QStringLiteral(" / 3 "));
        EXPECT_TRUE(preview.Find(QStringLiteral("Öğrenci 12")));
        EXPECT_EQ(preview.PageNo(), 2);
    });

    // A damaged file leaves the pages shown.
    QFile damaged(file);
    ASSERT_TRUE(damaged.open(QIODevice::ReadWrite));
    // Half the file cut off; Read refuses any shortened file, as the file tests show.
    damaged.resize(damaged.size() / 2);
    damaged.close();
    Show(2, [&](TfrxPreviewForm& preview) {
        Trigger(preview, QStringLiteral("Aç"));
        EXPECT_EQ(preview.PageCount(), 2);
        EXPECT_TRUE(preview.StatusText().contains(QStringLiteral("yarıda kesilmiş"))) << preview.StatusText().toStdString();
    });
}

TEST_F(Preview, PageSetupPreparesThePagesAgainOnTheChosenPaper)
{
    int asked = 0;
    const TfrxPageSetupHookScope setup([&](TfrxPageSetupDialog& dialog) {
        ++asked;
        auto* paper = Named<QComboBox>(dialog, QStringLiteral("Kağıt"));
        ASSERT_TRUE(paper);
        // The template's own 100 x 60 mm paper is shown first.
        EXPECT_TRUE(paper->currentText().startsWith(QStringLiteral("Özel (100 x 60 mm)")));
        paper->setFocus();
        // Home selects the list's first entry, A3; two Downs reach A5.
        QTest::keyClick(paper, Qt::Key_Home);  // A3
        QTest::keyClick(paper, Qt::Key_Down);
        QTest::keyClick(paper, Qt::Key_Down);  // A5
        QTest::mouseClick(Named<QRadioButton>(dialog, QStringLiteral("Yatay")), Qt::LeftButton);
        auto* left = Named<QDoubleSpinBox>(dialog, QStringLiteral("Sol kenar boşluğu"));
        left->selectAll();
        // The left margin becomes 20 mm; the other margins stay at 5 mm.
        QTest::keyClicks(left, QStringLiteral("20"));
        QTest::mouseClick(Named<QPushButton>(dialog, QStringLiteral("Tamam")), Qt::LeftButton);
    });
    Show(12, [&](TfrxPreviewForm& preview) {
        ASSERT_EQ(preview.PageCount(), 3);
        Trigger(preview, QStringLiteral("Sayfa ayarları"));
        EXPECT_EQ(asked, 1);
        // A5 across: 210 x 148 mm, room for 13 records of 10 mm; the text 20 mm from the left.
        ASSERT_EQ(preview.PageCount(), 1);
        EXPECT_EQ(preview.Page(0).Size, QSizeF(210, 148));
        // The first text starts at the new 20 mm left margin, still 5 mm from the top.
        EXPECT_EQ(std::get<TfrxTextItem>(preview.Page(0).Items.front()).Rect, QRectF(20, 5, 40, 5));
        EXPECT_EQ(Named<QTreeWidget>(preview, QStringLiteral("İçindekiler"))->topLevelItemCount(), 12);
        EXPECT_EQ(Named<QLabel>(preview, QStringLiteral("Sayfa sayısı"))->text(), QStringLiteral(" / 1 "));
    }, {}, ListPage());

    // Cancelled: the pages stay.
    const TfrxPageSetupHookScope cancel([](TfrxPageSetupDialog& dialog) {
        QTest::mouseClick(Named<QPushButton>(dialog, QStringLiteral("Vazgeç")), Qt::LeftButton);
    });
    Show(12, [&](TfrxPreviewForm& preview) {
        Trigger(preview, QStringLiteral("Sayfa ayarları"));
        EXPECT_EQ(preview.PageCount(), 3);
        EXPECT_EQ(preview.Page(0).Size, QSizeF(100, 60));
    }, {}, ListPage());
}

TEST_F(Preview, QuickExportWritesAPdfWhereTheLastExportWentWithoutAsking)
{
    QDir().mkpath(folder_.Path("son"));
    // Records "son" as the folder of the last report export, which is where the quick export
    // writes.
    LastFolders::Remember(ReportExportKind, folder_.Path("son"));
    // A hook that fails the test if called proves that no file dialog opens.
    const TFileDialogHookScope noDialog([](QFileDialog&) {
        ADD_FAILURE() << "the quick export asks nothing";
        return QStringList{};
    });
    Show(2, [&](TfrxPreviewForm& preview) {
        Activate(preview);
        // The second export finds the first one's file and takes the name with " (2)".
        for (const QString& name : {QStringLiteral("Öğrenci Listesi.pdf"), QStringLiteral("Öğrenci Listesi (2).pdf")}) {
            QTest::keyClick(&preview, Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
            EXPECT_EQ(preview.StatusText(), QStringLiteral("Dışa aktarıldı: ") + folder_.Path("son/" + name));
        }
    });
    // Forgets the folder again, so that later tests do not start with it.
    LastFolders::Remember(ReportExportKind, {});
    for (const QString& name : {QStringLiteral("Öğrenci Listesi.pdf"), QStringLiteral("Öğrenci Listesi (2).pdf")})
        EXPECT_EQ(PdfPageTexts(folder_.Path("son/" + name)), (QStringList{"Öğrenci 1", "Öğrenci 2"}));
}

TEST_F(Preview, TheZoomIsKeptForTheNextPreview)
{
    Show(1, [](TfrxPreviewForm& preview) {
        EXPECT_DOUBLE_EQ(preview.Zoom(), 1);
        Activate(preview);
        // Ctrl++ zooms in one step, from 1 to 1.25.
        QTest::keyClick(&preview, Qt::Key_Plus, Qt::ControlModifier);
        EXPECT_DOUBLE_EQ(preview.Zoom(), 1.25);
    });
    Show(1, [](TfrxPreviewForm& preview) {
        // The next preview starts at the zoom the previous one ended with.
        EXPECT_DOUBLE_EQ(preview.Zoom(), 1.25);
        auto* zoom = Named<QComboBox>(preview, QStringLiteral("Yakınlaştırma oranı"));
        ASSERT_TRUE(zoom);
        zoom->lineEdit()->selectAll();
        // A zoom mode typed by name into the editable combo; the next preview must show the same
        // mode.
        Type(zoom->lineEdit(), QStringLiteral("Sayfa genişliği"));
        QTest::keyClick(zoom->lineEdit(), Qt::Key_Return);
    });
    Show(1, [](TfrxPreviewForm& preview) {
        EXPECT_EQ(Named<QComboBox>(preview, QStringLiteral("Yakınlaştırma oranı"))->currentText(),
                  QStringLiteral("Sayfa genişliği"));
    });
}

TEST_F(Preview, EveryCommandIsNamedAndShowsItsKeysEditNeedsADesigner)
{
    Show(2, [](TfrxPreviewForm& preview) {
        const QToolBar* toolBar = preview.findChild<QToolBar*>();
        ASSERT_TRUE(toolBar);
        for (QAction* action : toolBar->actions()) {
            if (action->isSeparator() || action->text().isEmpty())
                continue;
            SCOPED_TRACE(action->text().toStdString());
            // Only actions that have a shortcut are checked: the tooltip must show it in the
            // platform's native text.
            if (!action->shortcut().isEmpty()) {
                EXPECT_TRUE(action->toolTip().contains(action->shortcut().toString(QKeySequence::NativeText)));
            }
        }
        // Boxes and labels name themselves for screen readers; buttons by their text.
        for (QAction* action : toolBar->actions())
            if (const QWidget* widget = toolBar->widgetForAction(action); widget && !qobject_cast<const QToolButton*>(widget)
                && !action->isSeparator()) {
                EXPECT_FALSE(widget->accessibleName().isEmpty()) << widget->metaObject()->className();
            }
        // No design_ was set, so "Düzenle" must be disabled.
        for (QAction* action : preview.findChildren<QAction*>())
            if (action->text() == QStringLiteral("Düzenle")) {
                EXPECT_FALSE(action->isEnabled());
            }
    });
}

// Ctrl+E opens the designer over the preview; what it changed shows at once.
TEST_F(Preview, EditOpensTheDesignerAndPreparesThePagesAgain)
{
    QWidget* designerParent = nullptr;
    design_ = [&](TfrxReport& report, QWidget* parent) {
        designerParent = parent;
        // Turning off StartNewPage on the student band puts all three students on one page.
        report.Pages().front().Bands.front().StartNewPage = false;
    };
    Show(3, [&](TfrxPreviewForm& preview) {
        ASSERT_EQ(preview.PageCount(), 3);
        Activate(preview);
        QTest::keyClick(&preview, Qt::Key_E, Qt::ControlModifier);
        // The designer opens with the preview as its parent.
        EXPECT_EQ(designerParent, &preview);
        EXPECT_EQ(preview.PageCount(), 1);
    });
}

// A template's dialog page: filled in through its controls, its values are
// what the report prints; Cancel prepares nothing and shows no preview.
TEST_F(Preview, TheDialogPageAsksFirstAndItsValuesPrint)
{
    TStudentReport students(2);
    TfrxReport& report = students.Report;
    TfrxReportPage page = SmallPage(10, false);
    // The memo prints the three dialog values; its Visible is the checkbox's name, so it prints
    // only when the box is ticked.
    page.Bands[0].Objects.push_back(
        Memo(QStringLiteral("[Okul] / [Donem] / [FormatDateTime('dd.mm.yyyy', BelgeTarihi)]"), 5));
    page.Bands[0].Objects.back()->Width = 90;
    page.Bands[0].Objects.back()->Visible = QStringLiteral("YalnizResimliler");
    report.Pages().push_back(std::move(page));
    using K = TfrxDialogControlKind;
    // One dialog page holding a label, a date, an edit, a combo with three items and a checkbox;
    // each control gives its kind, a name, its caption, a start value and, for the combo, its
    // items.
    report.Template().DialogPages.push_back(
        {QStringLiteral("Sorular"), QStringLiteral("Belge bilgileri"),
         {{K::dcLabel, {}, QStringLiteral("Belge tarihi?"), {}, {}, {}},
          {K::dcDateEdit, QStringLiteral("BelgeTarihi"), QStringLiteral("Belge tarihi"), QStringLiteral("2026-01-02"), {},
           {}},
          {K::dcEdit, QStringLiteral("Okul"), QStringLiteral("Okul adı"), QStringLiteral("Okul"), {}, {}},
          {K::dcComboBox, QStringLiteral("Donem"), QStringLiteral("Dönem"), QStringLiteral("Güz"),
           QStringLiteral("Güz\nBahar\nYaz"), {}},
          {K::dcCheckBox, QStringLiteral("YalnizResimliler"), QStringLiteral("Yalnız resimliler"), {}, {}, {}}},
         {}});

    QStringList printed;
    int previews = 0;
    const TfrxPreviewHookScope preview([&](TfrxPreviewForm& form) {
        ++previews;
        // Every item on page 0 is a text item, so std::get cannot fail here.
        for (const TfrxDrawItem& item : form.Page(0).Items)
            printed << std::get<TfrxTextItem>(item).Text;
    });
    {
        const TfrxDialogFormHookScope fill([](TfrxDialogForm& form) {
            EXPECT_EQ(form.windowTitle(), QStringLiteral("Belge bilgileri"));
            Activate(form);
            ASSERT_TRUE(Named<QLabel>(form, QStringLiteral("Belge tarihi?")));
            auto* date = Named<QDateEdit>(form, QStringLiteral("Belge tarihi"));
            EXPECT_EQ(date->date(), QDate(2026, 1, 2));
            date->setFocus();
            // The day and month sections are typed over to 05 and 06; the year is kept.
            for (const auto& [section, digits] : {std::pair{QDateTimeEdit::DaySection, "05"},
                                                  std::pair{QDateTimeEdit::MonthSection, "06"}}) {
                date->setSelectedSection(section);
                QTest::keyClicks(date, QString::fromLatin1(digits));
            }
            auto* school = Named<QLineEdit>(form, QStringLiteral("Okul adı"));
            school->setFocus();
            school->selectAll();
            Type(school, QStringLiteral("Çınar Lisesi"));
            auto* term = Named<QComboBox>(form, QStringLiteral("Dönem"));
            term->setFocus();
            // One step down from Güz selects Bahar.
            QTest::keyClick(term, Qt::Key_Down);
            QTest::mouseClick(Named<QCheckBox>(form, QStringLiteral("Yalnız resimliler")), Qt::LeftButton);
            QTest::mouseClick(Named<QPushButton>(form, QStringLiteral("Tamam")), Qt::LeftButton);
        });
        report.ShowReport();
    }
    EXPECT_EQ(previews, 1);
    // Each student's name is followed by the memo with the entered values.
    EXPECT_EQ(printed, (QStringList{"Öğrenci 1", "Çınar Lisesi / Bahar / 05.06.2026", "Öğrenci 2",
                                    "Çınar Lisesi / Bahar / 05.06.2026"}));

    // Cancelled: nothing prepared, no preview; what was entered before stays offered.
    report.PrepareReport();
    report.Pages().clear();
    // With no template pages, preparing gives 0 pages; a cancelled show must leave that count as
    // it is.
    report.PrepareReport();
    ASSERT_EQ(report.PagesCount(), 0);
    report.Pages().push_back(SmallPage(10, false));
    const TfrxDialogFormHookScope cancel([](TfrxDialogForm& form) {
        // What was entered before is offered again.
        EXPECT_EQ(Named<QLineEdit>(form, QStringLiteral("Okul adı"))->text(), QStringLiteral("Çınar Lisesi"));
        QTest::mouseClick(Named<QPushButton>(form, QStringLiteral("Vazgeç")), Qt::LeftButton);
    });
    report.ShowReport();
    // Still one preview: Cancel opened none.
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(report.PagesCount(), 0);
}

TEST_F(Preview, AnEmptyReportShowsNoPageAndOffersNothingToPrint)
{
    // A report without any pages.
    TfrxReport report;
    const TfrxPreviewHookScope hook([](TfrxPreviewForm& preview) {
        EXPECT_EQ(preview.PageCount(), 0);
        EXPECT_EQ(preview.StatusText(), QStringLiteral("Raporda gösterilecek sayfa yok."));
        for (QAction* action : preview.findChildren<QAction*>()) {
            if (action->text() == QStringLiteral("Yazdır") || action->text() == QStringLiteral("Sonraki sayfa")) {
                EXPECT_FALSE(action->isEnabled());
            }
        }
        // Next, Print and Find do nothing and leave page 0.
        preview.Next();
        preview.Print();
        EXPECT_FALSE(preview.Find(QStringLiteral("a")));
        EXPECT_EQ(preview.PageNo(), 0);
    });
    report.ShowReport();
}

}  // namespace

// The preview's commands show the controls' own pictures, also on a desktop
// without an icon theme.
TEST_F(Preview, ToolbarPicturesNeedNoIconTheme)
{
    const QString previousTheme = QIcon::themeName();
    // A theme name that does not exist, so no icon can come from a theme.
    QIcon::setThemeName(QStringLiteral("no-such-theme"));
    Show(2, [](TfrxPreviewForm& preview) {
        const QToolBar* toolBar = preview.findChild<QToolBar*>();
        ASSERT_TRUE(toolBar);
        int pictures = 0;
        for (const QToolButton* button : toolBar->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
            // QToolBar's own extension button is not a command and is skipped.
            if (button->objectName() == QStringLiteral("qt_toolbar_ext_button"))
                continue;
            SCOPED_TRACE(button->text().toStdString());
            EXPECT_FALSE(button->icon().isNull());
            EXPECT_TRUE(button->icon().name().isEmpty()) << "no theme icon";
            // A 16 pixel picture at device pixel ratio 2 must be available.
            EXPECT_FALSE(button->icon().pixmap(QSize(16, 16), 2.0).isNull());
            ++pictures;
        }
        EXPECT_EQ(pictures, 16) << "print, export, quick export, save, open, page setup, edit, four page moves, "
                                   "two zooms, two finds and close";
        // Saves a picture of the preview one folder above the program's folder.
        EXPECT_TRUE(preview.grab().save(QCoreApplication::applicationDirPath() + "/../preview.png"));
    });
    // Restores the theme for the tests that follow.
    QIcon::setThemeName(previousTheme);
}
