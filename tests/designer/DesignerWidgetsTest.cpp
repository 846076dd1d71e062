/*
 * Drives the designer window through the DesignerWindow fixture: inserting with a menu command or
 * with the objects' tool bar, dropping a data-tree field on a band, editing a memo by
 * double-click, and keeping zoom and grid across a reopen. A last test checks the memo editor's
 * own data tree. Band 1 of the fixture's report starts with three objects, so each insert shows as
 * a count of four, with the new object at index 3. Results are read from the document model, its
 * selection and its undo stack, and positions may differ by 1.
 */
#include "DesignerFixture.h"
#include "report/SampleReports.h"

#include "platform/report/designer/DataTree.h"
#include "platform/report/designer/DesignView.h"
#include "platform/report/designer/MemoEditor.h"

#include <QApplication>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolBar>
#include <QTreeView>

namespace {

TEST_F(DesignerWindow, AnInsertCommandThenAClickOnABand)
{
    Choose(QStringLiteral("Ekle"), QStringLiteral("Metin"));
    TfrxDesignView& view = designer_->View();
    // ViewportPoint turns the band-1 point (60, 15) into a viewport pixel, which is why Left and
    // Top below are checked against those same numbers.
    QTest::mouseClick(view.Viewport(), Qt::LeftButton, {}, view.ViewportPoint(1, {60, 15}));
    // ASSERT, because Object({1, 3}) below needs a fourth object to exist.
    ASSERT_EQ(ObjectCount(1), 4);
    const TfrxView& inserted = Document().Object({1, 3});
    EXPECT_EQ(inserted.Kind(), TfrxViewKind::vkMemo);
    EXPECT_NEAR(inserted.Left, 60, 1);
    EXPECT_NEAR(inserted.Top, 15, 1);
    EXPECT_EQ(Document().Selection().Objects, (std::vector<TfrxObjectRef>{{1, 3}}));
    EXPECT_EQ(Document().UndoStack().count(), 1);
}

// The objects' tool bar: a button (or its key) chooses what the next click
// inserts, and the buttons follow the page back to picking after the insert.
TEST_F(DesignerWindow, TheToolBarsToolsInsertAndReturnToPicking)
{
    const QToolBar* objects = designer_->findChild<QToolBar*>(QStringLiteral("Nesneler"));
    ASSERT_NE(objects, nullptr);
    // Clicks go to the widget the tool bar made for the action, as a user's click would.
    const auto button = [&](const QString& name) { return objects->widgetForAction(Action(name)); };
    TfrxDesignView& view = designer_->View();
    QTest::mouseClick(button(QStringLiteral("Şekil")), Qt::LeftButton);
    EXPECT_TRUE(Action(QStringLiteral("Şekil"))->isChecked());
    QTest::mouseClick(view.Viewport(), Qt::LeftButton, {}, view.ViewportPoint(1, {60, 15}));
    ASSERT_EQ(ObjectCount(1), 4);
    EXPECT_EQ(Document().Object({1, 3}).Kind(), TfrxViewKind::vkShape);
    // After one insertion the checked tool falls back to picking.
    EXPECT_TRUE(Action(QStringLiteral("Seç"))->isChecked());

    Key(Qt::Key_2, Qt::ControlModifier);  // Resim
    EXPECT_TRUE(Action(QStringLiteral("Resim"))->isChecked());
    // Escape disarms the chosen tool without inserting anything.
    QTest::keyClick(view.Viewport(), Qt::Key_Escape);
    EXPECT_TRUE(Action(QStringLiteral("Seç"))->isChecked());
    QTest::mouseClick(view.Viewport(), Qt::LeftButton, {}, view.ViewportPoint(1, {120, 20}));
    EXPECT_EQ(ObjectCount(1), 4) << "picking inserts nothing";
}

// A field dragged from the window's data tree and dropped on the master band
// is a memo bound to it, where it was dropped; undo takes it away.
TEST_F(DesignerWindow, AFieldDraggedFromTheTreeOntoTheMasterBandIsBoundThere)
{
    const auto students = Students(2);
    students->Open();
    TfrxDBDataset table1(QStringLiteral("Table1"), students.get());
    report_.AddDataSet(&table1);
    Open();  // the window reads the data sets it offers when it opens
    const QTreeView* tree = designer_->findChild<TfrxDataTree*>()->Tree();
    // One exact match, at any depth, for the field's display text.
    const QModelIndexList found = tree->model()->match(tree->model()->index(0, 0), Qt::DisplayRole, QStringLiteral("Adi"),
                                                       1, Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1);
    // The model hands the new QMimeData to the caller, so it is freed here.
    const std::unique_ptr<QMimeData> data(tree->model()->mimeData(found));
    ASSERT_NE(data, nullptr);

    TfrxDesignView& view = designer_->View();
    const QPoint at = view.ViewportPoint(1, {20, 12});
    // Enter, move and drop are sent in the order a real drag sends them; the drop only counts if
    // the move was accepted.
    QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(view.Viewport(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(view.Viewport(), &move);
    ASSERT_TRUE(move.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(view.Viewport(), &drop);

    ASSERT_EQ(ObjectCount(1), 4);
    const auto& memo = static_cast<const TfrxMemoView&>(Document().Object({1, 3}));
    // The bound text is the data set name, a dot and the quoted field, all in brackets.
    EXPECT_EQ(memo.Text, QStringLiteral("[Table1.\"Adi\"]"));
    EXPECT_NEAR(memo.Left, 20, 1);
    EXPECT_NEAR(memo.Top, 12, 1);
    // Ctrl+Z removes the dropped memo in one step, leaving the three objects.
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(ObjectCount(1), 3);
}

TEST_F(DesignerWindow, ADoubleClickOnAMemoOpensItsEditor)
{
    int shown = 0;
    // The hook gets the editor that the double-click opens. It checks the memo's text, appends "
    // [Baslik]" and accepts, so no user has to answer the dialog.
    const TfrxMemoEditorHookScope editors([&](TfrxMemoEditor& editor) {
        ++shown;
        auto* text = editor.findChild<QPlainTextEdit*>();
        EXPECT_EQ(text->toPlainText(), QStringLiteral("b"));
        QTest::keyClicks(text, QStringLiteral(" [Baslik]"));
        editor.accept();
    });
    TfrxDesignView& view = designer_->View();
    // (45, 12) on band 1 lies on object 1, the memo whose text is "b".
    QTest::mouseDClick(view.Viewport(), Qt::LeftButton, {}, view.ViewportPoint(1, {45, 12}));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(static_cast<const TfrxMemoView&>(Document().Object({1, 1})).Text, QStringLiteral("b [Baslik]"));
    EXPECT_EQ(Document().UndoStack().count(), 1);
}

TEST_F(DesignerWindow, ZoomAndGridComeBackInANewWindow)
{
    // Ctrl+0 comes first so the single Ctrl+= step starts from a known zoom; the check expects
    // 1.25 after it.
    Key(Qt::Key_0, Qt::ControlModifier);
    Key(Qt::Key_Equal, Qt::ControlModifier);
    const double zoom = designer_->View().Zoom();
    EXPECT_DOUBLE_EQ(zoom, 1.25);
    // A single toggle; the GridShown checks below show that the grid started out shown.
    Choose(QStringLiteral("Görünüm"), QStringLiteral("Izgarayı göster"));
    Choose(QStringLiteral("Görünüm"), QStringLiteral("Izgara aralığı"));
    QMenu* steps = Menu(QStringLiteral("Izgara aralığı"));
    // qWaitFor runs events until the submenu is visible, so the click below hits a shown menu.
    ASSERT_TRUE(QTest::qWaitFor([&] { return steps->isVisible(); }));
    QTest::mouseClick(steps, Qt::LeftButton, {}, steps->actionGeometry(Action(QStringLiteral("5 mm"))).center());
    EXPECT_EQ(designer_->View().GridStep(), 5);
    EXPECT_FALSE(designer_->View().GridShown());
    // The window has to agree to close; the checks after Open() read a new window.
    ASSERT_TRUE(designer_->close());

    Open();
    EXPECT_DOUBLE_EQ(designer_->View().Zoom(), zoom);
    EXPECT_EQ(designer_->View().GridStep(), 5);
    EXPECT_FALSE(designer_->View().GridShown());
    EXPECT_TRUE(Action(QStringLiteral("5 mm"))->isChecked());
    EXPECT_FALSE(Action(QStringLiteral("Izgarayı göster"))->isChecked());
}

}  // namespace

namespace {

// A field double-clicked in the memo editor's data tree goes where the cursor is.
TEST(MemoEditorTree, AFieldDoubleClickedIsInsertedAtTheCursor)
{
    TfrxDesignCatalogue catalogue;
    catalogue.DataSets.push_back({QStringLiteral("Table1"), {{QStringLiteral("Adi"), QStringLiteral("Metin")}}});
    TfrxDesignDocument document(Stamp);
    document.NewReport();
    TfrxMemoEditor editor(QStringLiteral("Sayın , hoş geldiniz"), catalogue, document);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    auto* text = editor.findChild<QPlainTextEdit*>();
    // Home, then six steps right, leaves the cursor after "Sayın ", just before the comma.
    QTest::keyClick(text, Qt::Key_Home);
    for (int i = 0; i < 6; ++i)
        QTest::keyClick(text, Qt::Key_Right);

    QTreeView* tree = editor.findChild<TfrxDataTree*>()->Tree();
    const QModelIndexList found = tree->model()->match(tree->model()->index(0, 0), Qt::DisplayRole, QStringLiteral("Adi"),
                                                       1, Qt::MatchRecursive | Qt::MatchStartsWith);
    ASSERT_EQ(found.size(), 1);
    tree->scrollTo(found.front());
    const QPoint at = tree->visualRect(found.front()).center();
    // A click, then the double-click event, as a mouse sends them.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(editor.Text(), QStringLiteral("Sayın [Table1.\"Adi\"], hoş geldiniz"));
}

}  // namespace
