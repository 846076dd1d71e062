#include "SampleReports.h"
#include "TestSupport.h"

#include "platform/controls/FileDialogFilter.h"
#include "platform/report/ExportFormats.h"
#include "platform/report/PreviewForm.h"
#include "platform/report/PrintDialog.h"
#include "platform/report/Report.h"

#include <gtest/gtest.h>

#include <QAction>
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
    void Show(int students, const std::function<void(TfrxPreviewForm&)>& drive, const QString& exportFolder = {})
    {
        const auto data = Students(students);
        TfrxDBDataset table1(QStringLiteral("Table1"), data.get());
        TfrxReport report;
        report.ReportOptions().Name = QStringLiteral("Öğrenci Listesi");
        report.Pages().push_back(SmallPage(10, true));
        report.AddDataSet(&table1);
        report.ExportFolder = exportFolder;
        bool shown = false;
        const TfrxPreviewHookScope hook([&](TfrxPreviewForm& preview) {
            shown = true;
            drive(preview);
        });
        report.ShowReport();
        EXPECT_TRUE(shown);
    }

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

    TestFolder folder_;
};

TEST_F(Preview, ActionsMoveThroughThePagesWithinTheirEnds)
{
    Show(3, [](TfrxPreviewForm& preview) {
        ASSERT_EQ(preview.PageCount(), 3);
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
        EXPECT_DOUBLE_EQ(preview.Zoom(), 1);
        Trigger(preview, QStringLiteral("Yakınlaştır"));
        EXPECT_DOUBLE_EQ(preview.Zoom(), 1.25);
        for (int i = 0; i < 20; ++i)
            preview.ZoomIn();
        EXPECT_DOUBLE_EQ(preview.Zoom(), 4);
        for (int i = 0; i < 20; ++i)
            Trigger(preview, QStringLiteral("Uzaklaştır"));
        EXPECT_DOUBLE_EQ(preview.Zoom(), 0.25);

        preview.resize(500, 400);
        preview.show();
        preview.FitPage();
        QWidget* page = nullptr;
        for (QWidget* child : preview.findChildren<QWidget*>())
            if (child->accessibleName() == QStringLiteral("Rapor sayfası"))
                page = child;
        ASSERT_TRUE(page);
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
        EXPECT_TRUE(preview.Find(QStringLiteral("öğrenci 3")));
        EXPECT_EQ(preview.PageNo(), 2);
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
            dialog.printer()->setFromTo(2, 5);
            return true;
        });
        Show(3, [](TfrxPreviewForm& preview) {
            preview.Next();
            Trigger(preview, QStringLiteral("Yazdır"));
        });
        EXPECT_EQ(PdfPageTexts(pdf), c.pages) << c.range;
    }

    // Cancelled: nothing printed.
    QFile::remove(pdf);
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
        EXPECT_EQ(offered, QStringLiteral("Öğrenci Listesi") + format.Dialog.DefExt);
        EXPECT_EQ(folder, startedIn);
        startedIn = folder_.Path("out");
        // JPEG writes one file per page, numbered; the others one file.
        const QStringList written = QDir(folder_.Path("out")).entryList({QStringLiteral("çıktı*")}, QDir::Files);
        if (format.Filter == TfrxExportFilter::efJPEG)
            EXPECT_EQ(written, (QStringList{"çıktı_1.jpg", "çıktı_2.jpg"}));
        else
            EXPECT_EQ(written, QStringList{QFileInfo(target).fileName()});
        for (const QString& file : written) {
            EXPECT_GT(QFileInfo(folder_.Path("out/" + file)).size(), 0) << file.toStdString();
            QFile::remove(folder_.Path("out/" + file));
        }
    }
}

TEST_F(Preview, AnEmptyReportShowsNoPageAndOffersNothingToPrint)
{
    TfrxReport report;
    const TfrxPreviewHookScope hook([](TfrxPreviewForm& preview) {
        EXPECT_EQ(preview.PageCount(), 0);
        EXPECT_EQ(preview.StatusText(), QStringLiteral("Raporda gösterilecek sayfa yok."));
        for (QAction* action : preview.findChildren<QAction*>())
            if (action->text() == QStringLiteral("Yazdır") || action->text() == QStringLiteral("Sonraki sayfa"))
                EXPECT_FALSE(action->isEnabled());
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
    QIcon::setThemeName(QStringLiteral("no-such-theme"));
    Show(2, [](TfrxPreviewForm& preview) {
        const QToolBar* toolBar = preview.findChild<QToolBar*>();
        ASSERT_TRUE(toolBar);
        int pictures = 0;
        for (const QToolButton* button : toolBar->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
            if (button->objectName() == QStringLiteral("qt_toolbar_ext_button"))
                continue;
            SCOPED_TRACE(button->text().toStdString());
            EXPECT_FALSE(button->icon().isNull());
            EXPECT_TRUE(button->icon().name().isEmpty()) << "no theme icon";
            EXPECT_FALSE(button->icon().pixmap(QSize(16, 16), 2.0).isNull());
            ++pictures;
        }
        EXPECT_EQ(pictures, 10) << "print, export, four page moves, two zooms, find and close";
        EXPECT_TRUE(preview.grab().save(QCoreApplication::applicationDirPath() + "/../preview.png"));
    });
    QIcon::setThemeName(previousTheme);
}
