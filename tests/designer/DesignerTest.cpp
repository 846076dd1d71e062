/*
 * Exercises the designer window end to end through its keys, menus and dialogs. It covers saving
 * and naming files, the question about unsaved changes on close and Yeni, undo and redo, which
 * commands a selection enables, the clipboard, band commands, page setup, preview, the memo editor
 * and the restored window layout. Most tests run on the DesignerWindow fixture, which shows a
 * TfrxDesigner on a fresh copy of the sample template. Message boxes and dialogs are answered by
 * scripted messages or hook scopes set up before the step that opens them, so no user is needed.
 * Results are read from the designer's document and undo stack, the window's actions and the files
 * in the test folder.
 */
#include "DesignerFixture.h"

#include "controls/ScriptedMessages.h"

#include "platform/controls/FileDialogFilter.h"
#include "platform/report/PageSetupDialog.h"
#include "platform/report/PreviewForm.h"
#include "platform/report/designer/DesignView.h"
#include "platform/report/designer/MemoEditor.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTimer>

namespace {

TEST_F(DesignerWindow, TitleNamesTheFileAndCtrlSSavesItStamped)
{
    // The [*] marks where Qt shows the modified sign, so the title text stays the same while
    // isWindowModified changes.
    EXPECT_EQ(designer_->windowTitle(), QStringLiteral("Rapor Tasarımcısı - Ornek.fr3[*]"));
    EXPECT_FALSE(designer_->isWindowModified());
    SelectMemos({0});
    // Ctrl+D duplicates A into the master band, making four objects.
    Key(Qt::Key_D, Qt::ControlModifier);
    ASSERT_EQ(ObjectCount(1), 4);
    EXPECT_TRUE(designer_->isWindowModified());

    Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(Document().IsModified());
    EXPECT_FALSE(designer_->isWindowModified());
    const QByteArray saved = folder_.Read(QStringLiteral("Ornek.fr3"));
    // Saving writes the stamp's number into the page's Tag in place of the sample's 1.
    EXPECT_TRUE(saved.contains(R"(Tag="65793")")) << saved.toStdString();
    // The duplicate is saved under a new name, 5 mm right of and below A, from (10, 5) to (15,
    // 10), keeping A's text and alignment.
    EXPECT_TRUE(saved.contains(R"(<Memo Name="Metin1" Left="15" Top="10" Width="20" Height="6" Text="a" HAlign="Center")")) << saved.toStdString();
}

TEST_F(DesignerWindow, SaveAsWritesTheChosenFileAndNamesIt)
{
    const QString other = folder_.Path(QStringLiteral("Kopya.fr3"));
    // The hook answers the save dialog with the other path instead of showing it to a user.
    const TFileDialogHookScope files([&](QFileDialog& dialog) {
        EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
        return QStringList{other};
    });
    Key(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(QFile::exists(other));
    EXPECT_EQ(Document().FileName(), other);
    EXPECT_EQ(designer_->windowTitle(), QStringLiteral("Rapor Tasarımcısı - Kopya.fr3[*]"));
}

// The answers to "save the changes?": whether the command goes on, whether the file was saved.
struct TAnswerCase {
    TModalResult answer;
    bool goesOn;
    bool saved;
};
// Yes saves and goes on, No goes on without saving, and both Cancel and a closed box stop the
// command.
const TAnswerCase Answers[] = {
    {TModalResult::mrYes, true, true},
    {TModalResult::mrNo, true, false},
    {TModalResult::mrCancel, false, false},
    {TModalResult::mrNone, false, false},  // the box closed
};

// Closing with unsaved changes asks; each answer does what it says.
TEST_F(DesignerWindow, ClosingWithChangesAsksAndKeepsToTheAnswer)
{
    for (const TAnswerCase& c : Answers) {
        SCOPED_TRACE(int(c.answer));
        // The file is rewritten and the designer replaced on every pass, so each answer meets the
        // untouched sample with one unsaved deletion.
        OpenChanged();
        ScriptedMessages messages({c.answer});
        // close() returns whether the window closed, which must match the answer.
        EXPECT_EQ(designer_->close(), c.goesOn);
        ASSERT_EQ(messages.asked.size(), 1u);
        EXPECT_EQ(messages.asked[0].Text, QStringLiteral("\"Ornek.fr3\" değişti. Değişiklikler kaydedilsin mi?"));
        EXPECT_EQ(messages.asked[0].ButtonCaptions, (TMsgDlgCaptions{{TMsgDlgBtn::mbYes, QStringLiteral("Kaydet")},
                                                                     {TMsgDlgBtn::mbNo, QStringLiteral("Kaydetme")},
                                                                     {TMsgDlgBtn::mbCancel, QStringLiteral("Vazgeç")}}));
        EXPECT_EQ(designer_->isVisible(), !c.goesOn);
        // The file differs from the sample only when Yes saved it.
        EXPECT_EQ(folder_.Read(QStringLiteral("Ornek.fr3")) != DesignerSample, c.saved);
    }
}

// Yeni asks as closing does.
TEST_F(DesignerWindow, NewAsksToSaveChangesFirst)
{
    for (const TAnswerCase& c : Answers) {
        SCOPED_TRACE(int(c.answer));
        OpenChanged();
        ScriptedMessages messages({c.answer});
        // Ctrl+N is Yeni; when it goes on, the new report has no bands and is titled Adsız.
        Key(Qt::Key_N, Qt::ControlModifier);
        EXPECT_EQ(messages.asked.size(), 1u);
        EXPECT_EQ(Document().Page().Bands.empty(), c.goesOn);
        EXPECT_EQ(designer_->windowTitle().endsWith(QStringLiteral(" - Adsız[*]")), c.goesOn);
        EXPECT_EQ(folder_.Read(QStringLiteral("Ornek.fr3")) != DesignerSample, c.saved);
    }
}

// Without a hook the window is modal and DesignReport returns once it closes.
TEST(DesignReport, ReturnsWhenTheWindowCloses)
{
    TestFolder folder;
    folder.Write(QStringLiteral("Ornek.fr3"), DesignerSample);
    TfrxReport report;
    report.SetFileName(folder.Path(QStringLiteral("Ornek.fr3")));
    bool seen = false;
    // A zero-delay timer runs only once DesignReport's event loop runs, which is while the window
    // is open.
    QTimer::singleShot(0, [&] {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* designer = qobject_cast<TfrxDesigner*>(window)) {
                seen = designer->isVisible();
                EXPECT_EQ(designer->windowModality(), Qt::ApplicationModal);
                EXPECT_EQ(designer->Document().FileName(), report.FileName());
                // The document is unchanged, so close asks nothing and DesignReport can return.
                designer->close();
            }
    });
    DesignReport(report, Stamp);
    // Shows the timer found the designer visible before the call returned.
    EXPECT_TRUE(seen);
}

TEST_F(DesignerWindow, ClosingWithoutChangesAsksNothing)
{
    ScriptedMessages messages;
    // An unchanged document closes without any question.
    EXPECT_TRUE(designer_->close());
    EXPECT_TRUE(messages.asked.empty());
}

TEST_F(DesignerWindow, AFailedSaveIsNamedAndTheWindowStays)
{
    // A folder that is not there: the file cannot be written, whoever runs the test.
    report_.SetFileName(folder_.Path(QStringLiteral("yok/Yeni.fr3")));
    Open();
    // Inserting a band is what makes the document modified.
    Choose(QStringLiteral("Ekle"), QStringLiteral("Rapor başlığı"));
    ASSERT_TRUE(Document().IsModified());
    // Yes to the save question, then Ok to the error box that follows.
    ScriptedMessages messages({TModalResult::mrYes, TModalResult::mrOk});
    EXPECT_FALSE(designer_->close());
    EXPECT_TRUE(designer_->isVisible());
    ASSERT_EQ(messages.asked.size(), 2u);
    EXPECT_EQ(messages.asked[1].Type, TMsgDlgType::mtError);
    EXPECT_TRUE(messages.asked[1].Text.contains(QStringLiteral("Yeni.fr3"))) << messages.asked[1].Text.toStdString();
    // The failed save leaves the changes unsaved and the window open.
    EXPECT_TRUE(Document().IsModified());
}

TEST_F(DesignerWindow, UndoAndRedoThroughTheWindow)
{
    // Snapshots of the whole template before and after the deletion, compared after each undo and
    // redo.
    const TfrxTemplate before = Document().Template();
    SelectMemos({1});
    Key(Qt::Key_Delete);
    const TfrxTemplate after = Document().Template();
    ASSERT_EQ(ObjectCount(1), 2);
    // Both redo shortcuts are tried, each after an undo, so either one must bring back the
    // deletion.
    const std::pair<int, Qt::KeyboardModifiers> redoKeys[] = {{Qt::Key_Y, Qt::ControlModifier},
                                                              {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier}};
    for (const auto& [key, modifiers] : redoKeys) {
        Key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(Document().Template(), before);
        // With the only step undone, Geri al is disabled.
        EXPECT_EQ(Action(QStringLiteral("Geri al"))->isEnabled(), false);
        Key(key, modifiers);
        EXPECT_EQ(Document().Template(), after);
    }
}

// Commands that work on what is selected are unavailable without enough of it.
TEST_F(DesignerWindow, SelectionCommandsNeedASelection)
{
    const struct {
        const char* action;
        int needs;  // objects selected
    } commands[] = {
        {"Kes", 1},           {"Kopyala", 1},      {"Çoğalt", 1},           {"Sil", 1},
        {"Öne getir", 1},     {"Arkaya gönder", 1}, {"Solları hizala", 2},   {"Aynı genişlik", 2},
        {"Dikey ortala", 2},  {"Yatay eşit aralık", 3}, {"Dikey eşit aralık", 3},
    };
    // Zero to three memos selected, checked against each command's needed count.
    const std::vector<std::vector<int>> selections{{}, {0}, {0, 1}, {0, 1, 2}};
    for (const auto& selected : selections) {
        SelectMemos(selected);
        for (const auto& c : commands) {
            SCOPED_TRACE(c.action);
            QAction* action = Action(QString::fromUtf8(c.action));
            ASSERT_NE(action, nullptr);
            EXPECT_EQ(action->isEnabled(), int(selected.size()) >= c.needs) << selected.size();
        }
    }
    // A disabled command's key does nothing.
    SelectMemos({});
    const TfrxTemplate before = Document().Template();
    // Ctrl+D is the shortcut of a disabled command, so the template stays as it was.
    Key(Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(Document().Template(), before);
}

TEST_F(DesignerWindow, AlignCommandsFromTheMenu)
{
    SelectMemos({0, 1, 2});
    // The tops were A 5, B 8 and C 2; all end at 5, A's top, not the topmost C's 2.
    Choose(QStringLiteral("Hizala"), QStringLiteral("Üstleri hizala"));
    for (int index = 0; index < 3; ++index)
        EXPECT_EQ(Document().Object({1, index}).Top, 5) << index;
    // Aligning three objects is one undo step.
    EXPECT_EQ(Document().UndoStack().count(), 1);
}

TEST_F(DesignerWindow, CopyCutAndPasteThroughTheClipboard)
{
    SelectMemos({0});
    Key(Qt::Key_C, Qt::ControlModifier);
    const QMimeData* data = QApplication::clipboard()->mimeData();
    // Copying puts the objects in the designer's own format and also as text holding their markup.
    ASSERT_TRUE(data->hasFormat(QStringLiteral("application/x-parvolenkista-objects")));
    EXPECT_TRUE(data->text().contains(QStringLiteral("Name=\"A\"")));

    // On the selected band.
    Document().Select({{}, {0}});
    // A selected band is enough to enable Yapıştır.
    EXPECT_TRUE(Action(QStringLiteral("Yapıştır"))->isEnabled());
    Key(Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(ObjectCount(0), 1);
    // The pasted copy does not keep A's name, which is in use; it becomes Metin1.
    EXPECT_EQ(Document().Object({0, 0}).Name, QStringLiteral("Metin1"));

    // Cut from the master data band, pasted back on the first selected object's band.
    SelectMemos({2});
    // Cutting C leaves two memos in the master band.
    Key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(ObjectCount(1), 2);
    SelectMemos({0});
    Key(Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(ObjectCount(1), 3);
    // Pasted back on A's band as its third object, C keeps its name, which is free again.
    EXPECT_EQ(Document().Object({1, 2}).Name, QStringLiteral("C"));

    // Nothing selected: nowhere to paste.
    SelectMemos({});
    // With neither objects nor a band selected, Yapıştır is disabled.
    EXPECT_FALSE(Action(QStringLiteral("Yapıştır"))->isEnabled());
}

TEST_F(DesignerWindow, SelectAllAndDeleteABand)
{
    // Ctrl+A selects the three memos.
    Key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(Document().Selection().Objects.size(), 3u);
    Document().Select({{}, {0}});
    Key(Qt::Key_Delete);
    ASSERT_EQ(Document().Page().Bands.size(), 1u);
    // Delete on the selected title band leaves Veri as the only band.
    EXPECT_EQ(Document().Page().Bands[0].Name, QStringLiteral("Veri"));
}

// A selected band moves up and down among the others, one undo step each;
// the commands are unavailable where the band cannot go.
TEST_F(DesignerWindow, ABandMovesUpAndDownByItsKeys)
{
    const auto names = [&] {
        QStringList shown;
        for (const TfrxBand& band : Document().Page().Bands)
            shown << band.Name;
        return shown;
    };
    EXPECT_FALSE(Action(QStringLiteral("Bandı yukarı taşı"))->isEnabled()) << "no band selected";
    // Band 1, Veri, is the last of the two bands, so it cannot move down.
    Document().Select({{}, {1}});
    EXPECT_FALSE(Action(QStringLiteral("Bandı aşağı taşı"))->isEnabled()) << "the last band";
    // Ctrl+PageUp moves Veri above Ust.
    Key(Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(names(), (QStringList{"Veri", "Ust"}));
    // The selection follows the band to its new index 0.
    EXPECT_EQ(Document().Selection().Bands, std::vector<int>{0});
    EXPECT_FALSE(Action(QStringLiteral("Bandı yukarı taşı"))->isEnabled()) << "the first band";
    Key(Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(names(), (QStringList{"Ust", "Veri"}));
    // Each move is its own undo step.
    EXPECT_EQ(Document().UndoStack().count(), 2);
    // One undo takes back only the move down.
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(names(), (QStringList{"Veri", "Ust"}));
}

TEST_F(DesignerWindow, BandsAreAddedFromTheInsertMenu)
{
    const struct {
        const char* action;
        TfrxBandKind kind;
    } cases[] = {
        {"Sayfa başlığı", TfrxBandKind::bkPageHeader}, {"Rapor özeti", TfrxBandKind::bkReportSummary},
        {"Grup başlığı", TfrxBandKind::bkGroupHeader},  {"Sayfa altlığı", TfrxBandKind::bkPageFooter},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        Choose(QStringLiteral("Ekle"), QString::fromUtf8(c.action));
        // Each menu command adds a band of its kind.
        EXPECT_NE(Document().Page().FindBand(c.kind), nullptr);
    }
    // Four bands added, four undo steps.
    EXPECT_EQ(Document().UndoStack().count(), 4);
}

// The page setup dialog's papers: those the designer names by their names,
// the others (A3, Legal) as custom paper of their sides. One undo step.
TEST_F(DesignerWindow, PageSetupIsOneUndoStep)
{
    const struct {
        int steps;  // down the paper list from A4 (up when negative)
        const char* paperSize;
        QSizeF paper;
    } cases[] = {
        {0, "A4", {210, 297}},
        {1, "A5", {148, 210}},
        {2, "Letter", {215.9, 279.4}},
        {-1, "Custom", {297, 420}},
        {3, "Custom", {215.9, 355.6}},
        {4, "Custom", {100, 150}},  // Özel: the sides typed
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.paperSize);
        // A new designer for each case, so the paper starts at A4 and the undo stack starts empty.
        Open();
        const TfrxPageSetupHookScope dialogs([&](TfrxPageSetupDialog& dialog) {
            auto* paper = dialog.findChild<QComboBox*>();
            // Moves the paper list with arrow keys, up from A4 when steps is negative.
            for (int i = 0; i < std::abs(c.steps); ++i)
                QTest::keyClick(paper, c.steps > 0 ? Qt::Key_Down : Qt::Key_Up);
            const auto type = [&](QDoubleSpinBox* box, const QString& text) {
                box->selectAll();
                QTest::keyClicks(box, text);
            };
            // Every spin box is typed in: 25 into the margins, 100 into the paper width and 150
            // into the other box.
            for (QDoubleSpinBox* box : dialog.findChildren<QDoubleSpinBox*>()) {
                if (box->accessibleName().endsWith(QStringLiteral("kenar boşluğu")))
                    type(box, QStringLiteral("25"));
                else if (box->accessibleName() == QStringLiteral("Kağıt genişliği"))
                    type(box, QStringLiteral("100"));
                else
                    type(box, QStringLiteral("150"));
            }
            // Accepting applies everything typed in one step.
            dialog.accept();
        });
        Choose(QStringLiteral("Rapor"), QStringLiteral("Sayfa ayarı"));
        const TfrxPageSetup setup = Document().PageSetup();
        EXPECT_EQ(setup.Margins, QMarginsF(25, 25, 25, 25));
        EXPECT_EQ(setup.PaperSize, QString::fromUtf8(c.paperSize));
        // Only Özel takes the typed 100 × 150; each other paper keeps its own sides.
        EXPECT_EQ(setup.Paper, c.paper);
        EXPECT_EQ(Document().UndoStack().count(), 1);
    }
}

// The preview prints what is designed, with the program's variables, and
// leaves the report and the document as they were.
TEST_F(DesignerWindow, PreviewPrintsTheDesignedTemplate)
{
    // Program variables added to the report, which the preview must see alongside the template's
    // Baslik.
    report_.Variables().AddItem(QStringLiteral(" Program değişkenleri"));
    report_.Variables().SetValue(QStringLiteral("IslemYili"), QStringLiteral("2026"));
    // The report's template before any preview, which each preview must leave as it was.
    const TfrxTemplate reportBefore = report_.Template();
    SelectMemos({0});
    // An unsaved duplicate, so the preview shows the design and not the file.
    Key(Qt::Key_D, Qt::ControlModifier);
    const TfrxTemplate designed = Document().Template();
    int previews = 0;
    // Düzenle in the program's preview opens the designer; here it is open already.
    report_.OnDesign = [](QWidget*) { ADD_FAILURE() << "a designer over the designer"; };
    // Runs while each preview is open, when the report holds the designed pages.
    const TfrxPreviewHookScope previewHook([&](TfrxPreviewForm& preview) {
        ++previews;
        for (const QAction* action : preview.findChildren<QAction*>()) {
            if (action->text() == QStringLiteral("Düzenle")) {
                // Düzenle must be disabled, since the designer is already open.
                EXPECT_FALSE(action->isEnabled());
            }
        }
        EXPECT_EQ(report_.Pages(), designed.Pages);
        const TfrxVariable* year = report_.Variables().Find(QStringLiteral("IslemYili"));
        ASSERT_NE(year, nullptr);
        EXPECT_EQ(year->Value, QStringLiteral("2026"));
        EXPECT_NE(report_.Variables().Find(QStringLiteral("Baslik")), nullptr);
    });
    // F5 and Ctrl+P both open the preview.
    for (const int key : {Qt::Key_F5, Qt::Key_P}) {
        Key(key, key == Qt::Key_P ? Qt::ControlModifier : Qt::NoModifier);
        EXPECT_EQ(report_.Template(), reportBefore);
        EXPECT_EQ(Document().Template(), designed);
    }
    EXPECT_EQ(previews, 2);
    // The report's OnDesign handler is still set after the previews.
    EXPECT_TRUE(report_.OnDesign);
    // Only the duplicate is an undo step; previewing adds none.
    EXPECT_EQ(Document().UndoStack().count(), 1);
}

TEST_F(DesignerWindow, TheMemoEditorSetsTheTextAsOneStep)
{
    // The hook finds B's text in the editor, types after it and accepts.
    const TfrxMemoEditorHookScope editors([](TfrxMemoEditor& editor) {
        auto* text = editor.findChild<QPlainTextEdit*>();
        EXPECT_EQ(text->toPlainText(), QStringLiteral("b"));
        QTest::keyClicks(text, QStringLiteral(" ve [Baslik]"));
        editor.accept();
    });
    // What the surface asks when a memo is double-clicked.
    emit designer_->View().MemoEditRequested({1, 1});
    // The typed text is appended to B's "b".
    EXPECT_EQ(static_cast<const TfrxMemoView&>(Document().Object({1, 1})).Text, QStringLiteral("b ve [Baslik]"));
    // The whole edit is one undo step.
    EXPECT_EQ(Document().UndoStack().count(), 1);
}

TEST_F(DesignerWindow, WindowAndPanelsComeBackInANewWindow)
{
    // The size must survive closing and reopening the designer.
    designer_->resize(900, 640);
    // Chosen from the Görünüm menu, Özellikler hides its panel.
    Choose(QStringLiteral("Görünüm"), QStringLiteral("Özellikler"));
    ASSERT_TRUE(designer_->findChild<QDockWidget*>(QStringLiteral("Özellikler"))->isHidden());
    ASSERT_TRUE(designer_->close());
    // A new designer reads back the layout the closed one left.
    Open();
    EXPECT_EQ(designer_->size(), QSize(900, 640));
    EXPECT_TRUE(designer_->findChild<QDockWidget*>(QStringLiteral("Özellikler"))->isHidden());
    // The Veriler panel, never hidden, is still shown.
    EXPECT_FALSE(designer_->findChild<QDockWidget*>(QStringLiteral("Veriler"))->isHidden());
}

// DesignReport opens nothing on a file that cannot be read, and names it.
TEST(DesignReport, AFileThatCannotBeReadOpensNothing)
{
    const struct {
        const char* name;
        QByteArray bytes;
        bool opens;
    } cases[] = {
        {"Ornek.fr3", DesignerSample, true},
        {"Yeni.fr3", {}, true},  // not there: a new report of that name
        {"Bozuk.fr3", "<TfrxReport", false},
        {"Baska.fr3", "<Rapor/>", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder folder;
        // No bytes means no file is written, so the name points at nothing.
        if (!c.bytes.isEmpty())
            folder.Write(QString::fromUtf8(c.name), c.bytes);
        TfrxReport report;
        report.SetFileName(folder.Path(QString::fromUtf8(c.name)));
        QString opened;
        // Records the file name of any designer that opens; it stays empty when none does.
        const TfrxDesignerHookScope hook([&](TfrxDesigner& designer) { opened = designer.Document().FileName(); });
        // The Ok answers the one error box expected for an unreadable file.
        ScriptedMessages messages({TModalResult::mrOk});
        DesignReport(report, Stamp);
        EXPECT_EQ(opened, c.opens ? report.FileName() : QString());
        ASSERT_EQ(messages.asked.size(), c.opens ? 0u : 1u);
        if (!c.opens) {
            // The error names the file that could not be read.
            EXPECT_TRUE(messages.asked[0].Text.contains(QString::fromUtf8(c.name))) << messages.asked[0].Text.toStdString();
        }
    }
}

}  // namespace
