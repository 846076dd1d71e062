/*
 * Checks the memo editor dialog on its own, built over a fixed catalogue and a new report that
 * holds one template variable. Text in the editor is checked bracket by bracket as it changes. The
 * first fault is written to the "Denetim" label and underlined as the edit's first extra
 * selection, and both clear once the text is mended. The tests also cover inserting text from the
 * editor's data tree at the cursor, and the two buttons that close the dialog.
 */
#include "TestSupport.h"

#include "platform/report/designer/DataTree.h"
#include "platform/report/designer/MemoEditor.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>

namespace {

// What a school's report offers: one data set, a program variable, the
// system values and a function the program added.
TfrxDesignCatalogue Catalogue()
{
    // Every name the passing cases below use comes from here or from the document's Baslik; the
    // failing cases use names absent from both.
    TfrxDesignCatalogue catalogue;
    catalogue.DataSets.push_back({QStringLiteral("Table1"),
                                  {{QStringLiteral("Adi"), QStringLiteral("Metin")},
                                   {QStringLiteral("DogumTarihi"), QStringLiteral("Tarih")},
                                   {QStringLiteral("Resim"), QStringLiteral("Resim"), true}}});
    catalogue.ProgramVariables.push_back({QStringLiteral("IslemYili"), QStringLiteral("2026")});
    catalogue.Functions.push_back({QStringLiteral("Imza"), QStringLiteral("(metin)"), QStringLiteral("İmza")});
    catalogue.SystemValues = {QStringLiteral("Line#"), QStringLiteral("Page#"), QStringLiteral("TotalPages#")};
    return catalogue;
}

class MemoEditor : public ::testing::Test {
protected:
    void SetUp() override
    {
        document_.NewReport();
        // Baslik lives in the document's template, not in the catalogue, and still checks as a
        // known name.
        document_.AddVariable(QStringLiteral("Baslik"), QStringLiteral("'Liste'"));
    }
    // The editor shown on `text`, the cursor at its end as it opens.
    std::unique_ptr<TfrxMemoEditor> Editor(const QString& text)
    {
        auto editor = std::make_unique<TfrxMemoEditor>(text, catalogue_, document_);
        editor->show();
        // EXPECT rather than ASSERT because the helper returns a value; a failed wait is recorded
        // and the editor is still returned.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
        return editor;
    }
    static QPlainTextEdit* Edit(TfrxMemoEditor& editor) { return editor.findChild<QPlainTextEdit*>(); }
    static QString Status(TfrxMemoEditor& editor)
    {
        return editor.findChild<QLabel*>(QStringLiteral("Denetim"))->text();
    }
    // The underlined span: its start and length.
    static std::pair<int, int> Underlined(TfrxMemoEditor& editor)
    {
        const auto marks = Edit(editor)->extraSelections();
        // {-1, 0} means nothing is underlined, the value the cases give for no fault.
        if (marks.isEmpty())
            return {-1, 0};
        const QTextCursor& mark = marks.front().cursor;
        return {mark.selectionStart(), mark.selectionEnd() - mark.selectionStart()};
    }

    TfrxDesignCatalogue catalogue_ = Catalogue();
    TfrxDesignDocument document_{TfrxReportStamp{QStringLiteral("Parvolenkista"), 65793}};
};

// Typed lines (QTest types Latin-1 only), each [expression] checked as it is typed.
TEST_F(MemoEditor, TypingShowsTheFirstFaultWithItsPlace)
{
    const struct {
        QStringList lines;
        const char* status;  // empty: no fault
        std::pair<int, int> underlined;
    } cases[] = {
        {{"Sayin [Table1.\"Adi\"]", "Dogum: [FormatDateTime('dd.mm.yyyy', Table1.\"DogumTarihi\")]"}, "", {-1, 0}},
        {{"[Baslik] [IslemYili + 1] [Page#] [Imza(Table1.\"Adi\")] [SUM(1, Veri)]"}, "", {-1, 0}},
        {{"Sayin [Table1.\"Adi\"]", "Yili: [IslemYil + 1]"}, "Satır 2, sütun 8: bilinmeyen ad \"IslemYil\"", {28, 8}},
        {{"[Table1.\"Soyadi\"]"}, "Satır 1, sütun 2: \"Table1\" veri kümesinde \"Soyadi\" alanı yok", {1, 15}},
        {{"[Table2.\"Adi\"]"}, "Satır 1, sütun 2: \"Table2\" veri kümesi yok", {1, 12}},
        {{"", "  [(1 + 2]"}, "Satır 2, sütun 10: \")\" bekleniyordu", {10, 1}},
        {{"[UpperCase()]"}, "Satır 1, sütun 2: UpperCase işlevi 1 değer alır", {1, 9}},
        // a fault of a value depends on the record printed: none here
        {{"[1 / 0]"}, "", {-1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines.join(u'|').toStdString());
        // Each case gets a fresh empty editor, so a previous fault can't linger.
        const auto editor = Editor({});
        for (qsizetype i = 0; i < c.lines.size(); ++i) {
            // Lines are separated by Return, so the text must equal the lines joined by line
            // breaks.
            if (i > 0)
                QTest::keyClick(Edit(*editor), Qt::Key_Return);
            QTest::keyClicks(Edit(*editor), c.lines[i]);
        }
        EXPECT_EQ(Edit(*editor)->toPlainText(), c.lines.join(u'\n'));
        EXPECT_EQ(Status(*editor), QString::fromUtf8(c.status));
        EXPECT_EQ(Underlined(*editor), c.underlined);
    }
}

TEST_F(MemoEditor, MendingTheFaultClearsIt)
{
    // The fault is reported as the editor opens, before any typing; IslemYil starts at column 7,
    // after "Yıl: [".
    const auto editor = Editor(QStringLiteral("Yıl: [IslemYil]"));
    EXPECT_TRUE(Status(*editor).startsWith(QStringLiteral("Satır 1, sütun 7: bilinmeyen ad")));
    // The cursor opens at the end, so one step left puts it before "]" and "I" completes the name.
    QTest::keyClick(Edit(*editor), Qt::Key_Left);
    QTest::keyClick(Edit(*editor), Qt::Key_I);
    EXPECT_EQ(Edit(*editor)->toPlainText(), QStringLiteral("Yıl: [IslemYili]"));
    EXPECT_EQ(Status(*editor), QString());
    EXPECT_EQ(Underlined(*editor), std::make_pair(-1, 0));
    // The fault is gone from the editor's state too, not only from the label.
    EXPECT_FALSE(editor->Fault().has_value());
}

TEST_F(MemoEditor, TheDataTreeInsertsAtTheCursor)
{
    const auto editor = Editor(QStringLiteral("Sayın , hoş geldiniz"));
    QTest::keyClick(Edit(*editor), Qt::Key_Home);
    for (int i = 0; i < 6; ++i)
        QTest::keyClick(Edit(*editor), Qt::Key_Right);
    // What the tree asks for the field the user activated.
    emit editor->findChild<TfrxDataTree*>()->InsertRequested(QStringLiteral("[Table1.\"Adi\"]"));
    EXPECT_EQ(editor->Text(), QStringLiteral("Sayın [Table1.\"Adi\"], hoş geldiniz"));
    // The cursor ends after the inserted text, so "!" lands right after "]".
    QTest::keyClicks(Edit(*editor), QStringLiteral("!"));
    EXPECT_EQ(editor->Text(), QStringLiteral("Sayın [Table1.\"Adi\"]!, hoş geldiniz"));
    EXPECT_EQ(Status(*editor), QString());
}

TEST_F(MemoEditor, OkAndCancelButtons)
{
    // As the pairs state, Tamam accepts and Vazgeç rejects; both close the dialog.
    for (const auto& [button, accepted] : {std::pair{"Tamam", true}, std::pair{"Vazgeç", false}}) {
        SCOPED_TRACE(button);
        const auto editor = Editor(QStringLiteral("a"));
        QAbstractButton* pressed = nullptr;
        // Buttons are found by their visible text; the last match wins.
        for (QAbstractButton* b : editor->findChildren<QAbstractButton*>())
            if (b->text() == QString::fromUtf8(button))
                pressed = b;
        ASSERT_NE(pressed, nullptr);
        QTest::mouseClick(pressed, Qt::LeftButton);
        EXPECT_EQ(editor->result() == QDialog::Accepted, accepted);
        EXPECT_FALSE(editor->isVisible());
    }
}

}  // namespace
