/*
 * Drives the design surface with mouse, key, wheel and drag-and-drop events, then checks the
 * document it edits: the selection, snapped moves and resizes, band heights, inserts, deletes,
 * zoom and what is painted. The DesignView fixture writes a sample template to a test folder,
 * opens it in a TfrxDesignDocument and shows a TfrxDesignView over it. Every step therefore passes
 * through the view's event handling and ends in the document's selection, object rectangles and
 * undo stack. Positions are given in band millimetres and turned into viewport pixels by the
 * view's own mapping. Table-driven tests reset between cases by clearing the selection, or by
 * undoing and then clearing the undo stack.
 */
#include "DesignTestSupport.h"
#include "TestSupport.h"

#include "platform/report/designer/DesignView.h"
#include "platform/report/designer/FieldDrag.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

#include <functional>

namespace {

// The grid step the fixture gives the view; the expected rectangles below are these multiples,
// e.g. a top-left of (22.3, 21.6) lands on (20, 20).
constexpr double Grid = 5;        // mm
constexpr double Pixel = 0.3;     // mm: what a pixel at 100 % may cost a position that is not snapped

// A title band, and a master data band holding three memos: A and B near each
// other, C far to the right and down.
const QByteArray Sample = R"(<?xml version="1.0" encoding="UTF-8"?>
<TfrxReport Version="1">
  <ReportOptions Name="Ornek" Author="Parvolenkista"/>
  <Page Name="Sayfa1" Tag="65793">
    <Band Kind="ReportTitle" Name="Ust" Height="20"/>
    <Band Kind="MasterData" Name="Veri" Height="40" DataSet="Table1">
      <Memo Name="A" Left="10" Top="5" Width="20" Height="6" Text="a"/>
      <Memo Name="B" Left="40" Top="8" Width="30" Height="10" Text="b"/>
      <Memo Name="C" Left="150" Top="30" Width="10" Height="4" Text="c"/>
    </Band>
  </Page>
</TfrxReport>
)";

// Index of the master data band among the page's bands; the title band is 0.
constexpr int Master = 1;
// A reference is the band index, then the object's index within that band in template order, so A,
// B and C are the band's objects 0, 1 and 2.
constexpr TfrxObjectRef A{Master, 0};
constexpr TfrxObjectRef B{Master, 1};
constexpr TfrxObjectRef C{Master, 2};

// The rectangle is built straight from the view's fields, so a line drawn backwards keeps its
// negative width and height here.
QRectF RectOf(const TfrxView& view)
{
    return {view.Left, view.Top, view.Width, view.Height};
}

// Each test gets a fresh folder, document and shown view over the Sample template, at zoom 1 with
// a 5 mm grid.
class DesignView : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_.Write(QStringLiteral("Ornek.fr3"), Sample);
        document_.Open(folder_.Path(QStringLiteral("Ornek.fr3")));
        // A fixed size and zoom 1 give every test the same millimetre-to-pixel mapping until a
        // test changes the zoom itself.
        view_.resize(1000, 800);
        view_.SetZoom(1);
        view_.SetGridStep(Grid);
        view_.show();
        // A fatal failure here ends SetUp, and gtest then skips the test body, so no events go to
        // a window that was never exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view_));
    }

    QWidget* Viewport() { return view_.Viewport(); }
    // Maps band-relative millimetres to viewport pixels with the view's own mapping; a negative y
    // reaches above the band's area, as the band-title cases do with y = -2.
    QPoint At(QPointF mm, int band = Master) const { return view_.ViewportPoint(band, mm); }
    // With the sample, A's centre is (20, 8), B's is (55, 13) and C's is (155, 32).
    QPointF Centre(TfrxObjectRef ref) const { return RectOf(document_.Object(ref)).center(); }
    QRectF Rect(TfrxObjectRef ref) const { return RectOf(document_.Object(ref)); }

    void Click(QPointF mm, Qt::KeyboardModifiers modifiers = {}, int band = Master)
    {
        QTest::mouseClick(Viewport(), Qt::LeftButton, modifiers, At(mm, band));
    }
    // Pressed at `from`, moved there in steps as a hand does, released at `to` (band mm).
    void DragMouse(QPointF from, QPointF to, int band = Master, const std::function<void()>& midway = {})
    {
        // Moves go to a quarter, half, three quarters and all of the way, e.g. from (20, 8) by
        // (12, 16) they go to (23, 12), (26, 16), (29, 20) and (32, 24).
        QTest::mousePress(Viewport(), Qt::LeftButton, {}, At(from, band));
        constexpr int Steps = 4;
        for (int i = 1; i <= Steps; ++i)
            QTest::mouseMove(Viewport(), At(from + (to - from) * i / Steps, band));
        // Runs after the last move and before the release, so a test can look at the undo stack or
        // the screen while the drag is still under way.
        if (midway)
            midway();
        QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, At(to, band));
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        // Keys go to the view's focus proxy, the widget that keyboard input for the view is routed
        // to.
        QTest::keyClick(view_.focusProxy(), key, modifiers);
    }
    // Sets the selection on the document directly, with no mouse event and no bands.
    void SelectObjects(std::vector<TfrxObjectRef> refs) { document_.Select({std::move(refs), {}}); }
    // A field dragged from the data tree, entering and moving over the surface and dropped at `mm`.
    bool DropField(const TfrxDraggedField& field, QPointF mm, int band = Master)
    {
        // The mime data is held until the function returns; the three events only point at it.
        const auto data = TfrxFieldDrag::MimeData(field);
        const QPoint at = At(mm, band);
        QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(Viewport(), &enter);
        QDragMoveEvent move(at, Qt::CopyAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(Viewport(), &move);
        // A refused move means the view will not take the drop, so the drop event is never sent
        // and the case counts as refused.
        if (!move.isAccepted())
            return false;
        QDropEvent drop(at, Qt::CopyAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(Viewport(), &drop);
        return drop.isAccepted();
    }

    // Members are built in this order and destroyed in reverse, so the view, which is given the
    // document, is built after it and destroyed before it.
    TestFolder folder_;
    TfrxDesignDocument document_{Stamp};
    TfrxDesignView view_{document_};
};

// Loose enough for sums such as 10 - 0.1 = 9.9 in the arrow-key cases.
void ExpectRect(const QRectF& actual, const QRectF& expected, double tolerance = 1e-9)
{
    EXPECT_NEAR(actual.left(), expected.left(), tolerance);
    EXPECT_NEAR(actual.top(), expected.top(), tolerance);
    EXPECT_NEAR(actual.width(), expected.width(), tolerance);
    EXPECT_NEAR(actual.height(), expected.height(), tolerance);
}

// One selection case: what the user does, and the objects and bands it must leave selected.
struct TSelectCase {
    const char* Name;
    std::function<void()> Do;
    TfrxDesignSelection Expected;
};

}  // namespace

// Picking with the mouse and Esc, each case from nothing selected.
TEST_F(DesignView, ClicksShiftClicksAndRubberBandsSelect)
{
    // The rubber band from (35, 1) to (75, 20) covers only B, which spans x 40 to 70. The one from
    // (2, 1) to (45, 9) overlaps only parts of A and B yet picks both, so touching is enough.
    const std::vector<TSelectCase> cases = {
        {"click picks one", [&] { Click(Centre(B)); }, {{B}, {}}},
        {"a click picks another instead",
         [&] {
             Click(Centre(A));
             Click(Centre(B));
         },
         {{B}, {}}},
        {"Shift+click adds",
         [&] {
             Click(Centre(A));
             Click(Centre(C), Qt::ShiftModifier);
         },
         {{A, C}, {}}},
        {"Shift+click again takes out",
         [&] {
             Click(Centre(A));
             Click(Centre(B), Qt::ShiftModifier);
             Click(Centre(A), Qt::ShiftModifier);
         },
         {{B}, {}}},
        {"click on empty band clears",
         [&] {
             Click(Centre(A));
             // A point inside the master band that no memo covers.
             Click({100, 20});
         },
         {}},
        {"rubber band over one", [&] { DragMouse({35, 1}, {75, 20}); }, {{B}, {}}},
        {"rubber band touching two", [&] { DragMouse({2, 1}, {45, 9}); }, {{A, B}, {}}},
        {"rubber band with Shift adds",
         [&] {
             Click(Centre(C));
             // Shift is held on press and release, with a single move, so the band from (2, 1) to
             // (20, 10) touches only A, and A is added after C.
             QTest::mousePress(Viewport(), Qt::LeftButton, Qt::ShiftModifier, At({2, 1}));
             QTest::mouseMove(Viewport(), At({20, 10}));
             QTest::mouseRelease(Viewport(), Qt::LeftButton, Qt::ShiftModifier, At({20, 10}));
         },
         {{C, A}, {}}},
        {"band title picks the band", [&] { Click({60, -2}); }, {{}, {Master}}},
        {"another band's title", [&] { Click({60, -2}, {}, 0); }, {{}, {0}}},
        {"Esc clears",
         [&] {
             Click(Centre(A));
             Key(Qt::Key_Escape);
         },
         {}},
    };
    for (const TSelectCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Every case starts with nothing selected, whatever the previous case left.
        document_.Select({});
        c.Do();
        EXPECT_EQ(document_.Selection().Objects, c.Expected.Objects);
        EXPECT_EQ(document_.Selection().Bands, c.Expected.Bands);
        // Selecting never pushes an undo step; each case checks this.
        EXPECT_EQ(document_.UndoStack().count(), 0);  // picking is no edit
    }
}

struct TMoveCase {
    const char* Name;
    std::vector<TfrxObjectRef> Selected;
    TfrxObjectRef Pressed;
    // Added to the pressed object's centre, so the top-left moves by the same amount before
    // snapping.
    QPointF By;  // mm the mouse goes
    QRectF ExpectedA;
    QRectF ExpectedB;
};

// The selection follows the mouse and lands on the grid, or on another
// object's edge near it; the document hears of it once, on release.
TEST_F(DesignView, DraggingMovesTheSelectionSnappedInOneStep)
{
    // For "to the grid", A's top-left goes from (10, 5) to (22.3, 21.6) and snaps to (20, 20). For
    // the second case it reaches (17.2, 8.4): x snaps to 15, and y takes B's top of 8 over the
    // grid's 10. For the whole selection, A goes to (15.2, 25.4) and lands on (15, 25), and B
    // moves by the same (5, 20) to (45, 28), off the grid.
    const std::vector<TMoveCase> cases = {
        {"to the grid", {A}, A, {12.3, 16.6}, {20, 20, 20, 6}, {40, 8, 30, 10}},
        {"to B's top rather than the grid", {A}, A, {7.2, 3.4}, {15, 8, 20, 6}, {40, 8, 30, 10}},
        {"the whole selection", {A, B}, B, {5.2, 20.4}, {15, 25, 20, 6}, {45, 28, 30, 10}},
    };
    for (const TMoveCase& c : cases) {
        SCOPED_TRACE(c.Name);
        SelectObjects(c.Selected);
        const QPointF from = Centre(c.Pressed);
        DragMouse(from, from + c.By, Master, [&] {
            // Runs mid-drag: the objects have followed the mouse but no undo step exists yet.
            EXPECT_EQ(document_.UndoStack().count(), 0) << "told before the release";
        });
        ExpectRect(Rect(A), c.ExpectedA);
        ExpectRect(Rect(B), c.ExpectedB);
        ASSERT_EQ(document_.UndoStack().count(), 1);
        // The single step restores both objects together, which shows the move was recorded in one
        // step.
        document_.UndoStack().undo();
        ExpectRect(Rect(A), {10, 5, 20, 6});
        ExpectRect(Rect(B), {40, 8, 30, 10});
        // Cleared so the next case's count starts from zero.
        document_.UndoStack().clear();
    }
}

// The guide where A's top meets B's: a dashed line across the band while
// dragging, gone after.
TEST_F(DesignView, DraggingShowsAGuideWhereEdgesMeet)
{
    // The colour the guide is drawn in; pixels are counted by exact match.
    const QColor guide(230, 0, 120);
    const auto guidePixels = [&] {
        const QImage shown = Viewport()->grab().toImage();
        // Band y of 8 mm is B's top, where A's top snaps during this drag.
        const int y = At({0, 8}).y();
        int count = 0;
        // Scans band x from 0 to 180 mm along that row.
        for (int x = At({0, 8}).x(); x < At({180, 8}).x(); ++x)
            count += shown.pixelColor(x, y) == guide;
        return count;
    };
    SelectObjects({A});
    int during = 0;
    // The same move as the "to B's top" case, so A's top meets B's while the mouse is still down.
    DragMouse(Centre(A), Centre(A) + QPointF(7.2, 3.4), Master, [&] { during = guidePixels(); });
    EXPECT_GT(during, 100);  // most of the band's 180 mm, dashed
    // After the release, no pixel of that row is still in the guide colour.
    EXPECT_EQ(guidePixels(), 0);
}

TEST_F(DesignView, UndoShowsTheObjectBackWhereItWas)
{
    // A is not selected first: the press picks it and drags it. Its top-left goes from (10, 5) by
    // (50, 15) to (60, 20), already on the grid.
    DragMouse(Centre(A), Centre(A) + QPointF(50, 15));
    ASSERT_EQ(Rect(A).topLeft(), QPointF(60, 20));
    document_.UndoStack().undo();
    document_.Select({});
    // Picked at its old place: the surface shows what the document holds.
    Click({20, 8});
    EXPECT_EQ(document_.Selection().Objects, std::vector{A});
    // A's centre at its moved place; after the undo nothing is there to pick.
    Click({70, 23});
    EXPECT_TRUE(document_.Selection().Objects.empty());
}

TEST_F(DesignView, AClickWithoutMovingChangesNothing)
{
    SelectObjects({A, B});
    // Press and release at one point over B: this is a click, not a drag.
    Click(Centre(B));
    EXPECT_EQ(document_.Selection().Objects, std::vector{B});  // one of several picked alone
    EXPECT_EQ(document_.UndoStack().count(), 0);
    // B keeps its rectangle, so a click without movement changes nothing.
    ExpectRect(Rect(B), {40, 8, 30, 10});
}

struct TResizeCase {
    const char* Name;
    // The point pressed on B's outline: a corner or the middle of a side.
    QPointF Handle;  // band mm
    QPointF To;
    QRectF Expected;
};

TEST_F(DesignView, DraggingAHandleResizesOnTheGridInOneStep)
{
    // B is (40, 8, 30, 10), spanning x 40 to 70 and y 8 to 18. The lower-right handle goes to
    // (76.4, 21.2), snaps to (75, 20), and gives 35 × 12. The right side to 83.1 snaps to 85, and
    // the height stays 10 though the mouse also moved down. The bottom dragged to 0.2 snaps to 0,
    // above the top at 8, so the rectangle is flipped to top 0, height 8.
    const std::vector<TResizeCase> cases = {
        {"lower right corner", {70, 18}, {76.4, 21.2}, {40, 8, 35, 12}},
        {"right side only", {70, 13}, {83.1, 20}, {40, 8, 45, 10}},
        {"upper left corner to A's top", {40, 8}, {36.2, 4.4}, {35, 5, 35, 13}},
        {"bottom past the top turns over", {55, 18}, {55, 0.2}, {40, 0, 30, 8}},
    };
    for (const TResizeCase& c : cases) {
        SCOPED_TRACE(c.Name);
        SelectObjects({B});
        DragMouse(c.Handle, c.To);
        ExpectRect(Rect(B), c.Expected);
        ASSERT_EQ(document_.UndoStack().count(), 1);
        document_.UndoStack().undo();
        ExpectRect(Rect(B), {40, 8, 30, 10});
        document_.UndoStack().clear();
    }
}

// A line from (120, 30) back to (100, 20): the handle at its lower right
// corner drags the end at (120, 30); the other end stays.
TEST_F(DesignView, AHandleOfABackwardsLineDragsTheEndUnderIt)
{
    // The line's width and height are negative, so its start at (120, 30) is the lower-right end
    // and (100, 20) is the upper-left.
    const TfrxObjectRef line = document_.InsertObject(TfrxViewKind::vkLine, Master, {120, 30, -20, -10});
    // The end snaps from (131, 36.8) to (130, 35); with the other end still at (100, 20), the size
    // becomes -30 × -15.
    DragMouse({120, 30}, {131, 36.8});
    ExpectRect(Rect(line), {130, 35, -30, -15});
}

TEST_F(DesignView, DraggingABandsLowerEdgeResizesIt)
{
    // The band's lower edge is at its height of 40; dragged to 52.3, it snaps to 50.
    DragMouse({120, 40}, {120, 52.3});
    EXPECT_EQ(document_.Page().Bands[Master].Height, 50);
    EXPECT_EQ(document_.UndoStack().count(), 1);
    // Its objects stay, and the surface shows the new edge: pressed there, it resizes again.
    ExpectRect(Rect(C), {150, 30, 10, 4});
    // Pressed at the new edge of 50 and dragged to 31, it snaps to 30, which shows the surface
    // follows the changed height.
    DragMouse({120, 50}, {120, 31});
    EXPECT_EQ(document_.Page().Bands[Master].Height, 30);
    document_.UndoStack().undo();
    // One undo for each resize brings the height back to 40.
    document_.UndoStack().undo();
    EXPECT_EQ(document_.Page().Bands[Master].Height, 40);
}

struct TKeyCase {
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
    QRectF Expected;  // A's
};

TEST_F(DesignView, ArrowsMoveAndResizeTheSelection)
{
    // Plain arrows move A by the 5 mm grid step, so Up takes its top from 5 to 0. Ctrl moves it by
    // 0.1 mm. Shift grows or shrinks the right or bottom edge by 5, and Ctrl+Shift by 0.1.
    const std::vector<TKeyCase> cases = {
        {Qt::Key_Right, {}, {15, 5, 20, 6}},
        {Qt::Key_Up, {}, {10, 0, 20, 6}},
        {Qt::Key_Left, Qt::ControlModifier, {9.9, 5, 20, 6}},
        {Qt::Key_Down, Qt::ControlModifier, {10, 5.1, 20, 6}},
        {Qt::Key_Right, Qt::ShiftModifier, {10, 5, 25, 6}},
        {Qt::Key_Down, Qt::ShiftModifier, {10, 5, 20, 11}},
        {Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier, {10, 5, 19.9, 6}},
        {Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier, {10, 5, 20, 5.9}},
    };
    for (const TKeyCase& c : cases) {
        SCOPED_TRACE(QKeySequence(c.Key | c.Modifiers).toString().toStdString());
        // Clicking A's centre each time picks A alone, whatever the previous case left selected.
        Click(Centre(A));
        Key(c.Key, c.Modifiers);
        ExpectRect(Rect(A), c.Expected, 1e-9);
        // B is not selected and must not move.
        ExpectRect(Rect(B), {40, 8, 30, 10});
        EXPECT_EQ(document_.UndoStack().count(), 1);
        // Each key press is one undo step, undone before the next case.
        document_.UndoStack().undo();
        document_.UndoStack().clear();
    }
}

TEST_F(DesignView, DeleteRemovesTheSelection)
{
    Click(Centre(A));
    // Shift+click adds C, so A and C are deleted together and only B is left.
    Click(Centre(C), Qt::ShiftModifier);
    Key(Qt::Key_Delete);
    ASSERT_EQ(document_.Page().Bands[Master].Objects.size(), 1u);
    EXPECT_EQ(document_.Page().Bands[Master].Objects[0]->Name, QStringLiteral("B"));
    // A band picked by its title goes with Delete too, in one step.
    Click({60, -2}, {}, 0);
    Key(Qt::Key_Delete);
    // Deleting the title band leaves the master band, now at index 0.
    ASSERT_EQ(document_.Page().Bands.size(), 1u);
    EXPECT_EQ(document_.Page().Bands[0].Name, QStringLiteral("Veri"));
    // One undo brings the deleted band back.
    document_.UndoStack().undo();
    EXPECT_EQ(document_.Page().Bands.size(), 2u);
}

struct TDropCase {
    const char* Name;
    TfrxDraggedField Field;
    int Band;
    QPointF At;
    // A case with nullopt expects the drag to be refused and the document left unchanged.
    std::optional<QRectF> Expected;  // nullopt: refused
    TfrxViewKind Kind = TfrxViewKind::vkMemo;
};

TEST_F(DesignView, AFieldDroppedOnABandIsBoundThere)
{
    // Two fields of the same table; only the one flagged true is expected to become a picture.
    const TfrxDraggedField name{QStringLiteral("Table1"), QStringLiteral("Adi"), false};
    const TfrxDraggedField photo{QStringLiteral("Table1"), QStringLiteral("Resim"), true};
    // The name field dropped at (30.4, 24.8) snaps to (30, 25) as a 50 × 6 memo. The picture field
    // at (100, 0.9) snaps to (100, 0) as a 30 × 40 picture. A drop on the title bar at y -2, or at
    // y 80 below the band's 40 mm, is refused.
    const std::vector<TDropCase> cases = {
        {"a field on the master band", name, Master, {30.4, 24.8}, QRectF(30, 25, 50, 6)},
        {"a picture's field", photo, Master, {100, 0.9}, QRectF(100, 0, 30, 40), TfrxViewKind::vkPicture},
        {"on the title band", name, 0, {5, 5}, QRectF(5, 5, 50, 6)},
        {"on a band's title bar", name, Master, {30, -2}, std::nullopt},
        {"below the bands", name, Master, {30, 80}, std::nullopt},
    };
    for (const TDropCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The count before the drop; a successful drop must add exactly one object, at the end of
        // the band.
        const size_t before = document_.Page().Bands[c.Band].Objects.size();
        const bool dropped = DropField(c.Field, c.At, c.Band);
        // Whether the view accepted the drop must match whether the case expects an object.
        ASSERT_EQ(dropped, c.Expected.has_value());
        if (!c.Expected) {
            // A refused drop leaves no undo step.
            EXPECT_EQ(document_.UndoStack().count(), 0);
            continue;
        }
        const auto& objects = document_.Page().Bands[c.Band].Objects;
        ASSERT_EQ(objects.size(), before + 1);
        const TfrxView& view = *objects.back();
        ExpectRect(RectOf(view), *c.Expected);
        ASSERT_EQ(view.Kind(), c.Kind);
        if (c.Kind == TfrxViewKind::vkMemo)
            EXPECT_EQ(static_cast<const TfrxMemoView&>(view).Text, QStringLiteral("[Table1.\"Adi\"]"));
        else
            EXPECT_EQ(static_cast<const TfrxPictureView&>(view).DataField, QStringLiteral("Resim"));
        // The drop is undone and the stack cleared, so each case meets the three-memo sample.
        document_.UndoStack().undo();
        document_.UndoStack().clear();
    }
}

TEST_F(DesignView, OtherDragsAreRefused)
{
    // Plain text holding a field expression, not the field drag's own data.
    QMimeData text;
    text.setText(QStringLiteral("[Table1.\"Adi\"]"));
    QDragEnterEvent enter(At({30, 25}), Qt::CopyAction, &text, Qt::LeftButton, {});
    QApplication::sendEvent(Viewport(), &enter);
    // The enter is refused, so nothing that is not a field drag reaches a drop.
    EXPECT_FALSE(enter.isAccepted());
}

struct TInsertCase {
    TfrxViewKind Kind;
    QPointF From;
    QPointF To;
    QRectF Expected;
};

TEST_F(DesignView, TheInsertToolInsertsOnceWhereClickedOrDragged)
{
    // The shape dragged from (20.6, 20.2) to (45.3, 31.8) snaps to (20, 20) and (45, 30), giving
    // 25 × 10. A click at (50.4, 9.6) places a 40 × 6 memo at (50, 10). The picture dragged from
    // (45, 35) back to (15, 15) is normalised to (15, 15, 30, 20), while the line keeps -20 × -10.
    const std::vector<TInsertCase> cases = {
        {TfrxViewKind::vkShape, {20.6, 20.2}, {45.3, 31.8}, {20, 20, 25, 10}},
        {TfrxViewKind::vkMemo, {50.4, 9.6}, {50.4, 9.6}, {50, 10, 40, 6}},  // a click: the usual size
        {TfrxViewKind::vkLine, {80, 30}, {60, 20}, {80, 30, -20, -10}},     // a line keeps its direction
        {TfrxViewKind::vkPicture, {45, 35}, {15, 15}, {15, 15, 30, 20}},
    };
    for (const TInsertCase& c : cases) {
        SCOPED_TRACE(int(c.Kind));
        // A new spy for each case, so it counts only that case's changes of tool.
        QSignalSpy toolChanged(&view_, &TfrxDesignView::InsertToolChanged);
        view_.SetInsertTool(c.Kind);
        // Equal points mean a click, which inserts at the usual size.
        if (c.From == c.To)
            Click(c.From);
        else
            DragMouse(c.From, c.To);
        const auto& objects = document_.Page().Bands[Master].Objects;
        // The sample's three memos plus the one inserted.
        ASSERT_EQ(objects.size(), 4u);
        EXPECT_EQ(objects.back()->Kind(), c.Kind);
        ExpectRect(RectOf(*objects.back()), c.Expected);
        // The new object, at index 3, is left as the only selection.
        EXPECT_EQ(document_.Selection().Objects, (std::vector<TfrxObjectRef>{{Master, 3}}));
        EXPECT_FALSE(view_.InsertTool());  // back to picking
        // Two signals: one when the tool is set, one when it is put back after the insert.
        EXPECT_EQ(toolChanged.count(), 2);
        // The next drag picks rather than inserts.
        DragMouse({2, 36}, {3, 39});
        // A small drag in an empty corner of the band makes a rubber band, not a fifth object.
        EXPECT_EQ(objects.size(), 4u);
        document_.UndoStack().undo();
        document_.UndoStack().clear();
    }
}

TEST_F(DesignView, EscPutsTheInsertToolAwayAndCancelsADrag)
{
    view_.SetInsertTool(TfrxViewKind::vkMemo);
    Key(Qt::Key_Escape);
    // Esc with an insert tool set puts the tool away.
    EXPECT_FALSE(view_.InsertTool());
    SelectObjects({A});
    QTest::mousePress(Viewport(), Qt::LeftButton, {}, At(Centre(A)));
    QTest::mouseMove(Viewport(), At(Centre(A) + QPointF(30, 0)));
    // Esc during the drag, before the release, cancels the move.
    Key(Qt::Key_Escape);
    QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, At(Centre(A) + QPointF(30, 0)));
    ExpectRect(Rect(A), {10, 5, 20, 6});
    EXPECT_EQ(document_.UndoStack().count(), 0);
    // A's old centre still picks A, so the cancelled move is not shown on screen.
    Click({20, 8});  // shown where it is
    EXPECT_EQ(document_.Selection().Objects, std::vector{A});
}

// A window that took the mouse mid-drag: its release never comes. The next
// press drops that drag and does its own work.
TEST_F(DesignView, ADragWithoutItsReleaseIsDroppedAtTheNextPress)
{
    SelectObjects({A});
    QTest::mousePress(Viewport(), Qt::LeftButton, {}, At(Centre(A)));
    // The drag is left open: the release never comes.
    QTest::mouseMove(Viewport(), At(Centre(A) + QPointF(30, 10)));
    // This click's press drops the open drag, then picks C as any click does.
    Click(Centre(C));
    EXPECT_EQ(document_.Selection().Objects, std::vector{C});
    // The unfinished drag moved A by nothing and recorded no step.
    ExpectRect(Rect(A), {10, 5, 20, 6});
    EXPECT_EQ(document_.UndoStack().count(), 0);
}

TEST_F(DesignView, DoubleClickOnAMemoAsksToEditIt)
{
    QSignalSpy requested(&view_, &TfrxDesignView::MemoEditRequested);
    QTest::mouseDClick(Viewport(), Qt::LeftButton, {}, At(Centre(B)));
    ASSERT_EQ(requested.count(), 1);
    // The signal carries the reference of the memo under the mouse.
    EXPECT_EQ(requested.at(0).at(0).value<TfrxObjectRef>(), B);
    // A double click on an empty spot of the band asks nothing.
    QTest::mouseDClick(Viewport(), Qt::LeftButton, {}, At({100, 20}));
    EXPECT_EQ(requested.count(), 1);
}

TEST_F(DesignView, ZoomStaysInItsRangeAndFollowsCtrlWheel)
{
    QSignalSpy changed(&view_, &TfrxDesignView::ZoomChanged);
    // Zoom is kept between 0.5 and 4, so 10 becomes 4 and 0.1 becomes 0.5, each with a change
    // signal.
    view_.SetZoom(10);
    EXPECT_EQ(view_.Zoom(), 4);
    view_.SetZoom(0.1);
    EXPECT_EQ(view_.Zoom(), 0.5);
    EXPECT_EQ(changed.count(), 2);
    const auto wheel = [&](Qt::KeyboardModifiers modifiers, QPointF mm = {50, 10}) {
        const QPointF at = At(mm);
        // An angle delta of 120 is one wheel notch.
        QWheelEvent event(at, Viewport()->mapToGlobal(at), {}, {0, 120}, Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(Viewport(), &event);
    };
    wheel(Qt::ControlModifier);
    // One Ctrl notch multiplies the zoom by 1.25, from 0.5 to 0.625.
    EXPECT_DOUBLE_EQ(view_.Zoom(), 0.625);
    wheel({});
    EXPECT_DOUBLE_EQ(view_.Zoom(), 0.625);  // without Ctrl the wheel scrolls
    // Zooming in where the page is larger than the viewport: what was under the mouse stays there.
    view_.SetZoom(1);
    // The viewport point under band point (150, 30) before the zoom; after zooming in it may drift
    // by at most 2 pixels.
    const QPoint under = At({150, 30});
    wheel(Qt::ControlModifier, {150, 30});
    EXPECT_DOUBLE_EQ(view_.Zoom(), 1.25);
    EXPECT_LE((At({150, 30}) - under).manhattanLength(), 2);
    // Fitting the width: the paper's sides land inside the viewport, near its edges.
    view_.FitWidth();
    // Band x starts at the page's 10 mm margin, so -10 and 200 are the sides of the 210 mm wide
    // paper.
    const int left = At({-10, 0}).x();
    const int right = At({200, 0}).x();
    EXPECT_GE(left, 0);
    EXPECT_LE(right, Viewport()->width());
    // The paper spans more than nine tenths of the viewport's width.
    EXPECT_GT(right - left, Viewport()->width() * 9 / 10);
    // Fitting the page: all of it is seen, top to bottom.
    view_.FitPage();
    // The master band's area begins 41 mm down the paper: the margin, the title band under its bar, a gap, its bar.
    constexpr double MasterTop = 10 + 5 + 20 + 1 + 5;
    // The paper's top, 41 mm above the master band's area, and its bottom at 297 mm both fall
    // inside the viewport.
    EXPECT_GE(At({-10, -MasterTop}).y(), 0);
    EXPECT_LE(At({200, 297 - MasterTop}).y(), Viewport()->height());
    // Fitting the whole page at this window size needs a zoom below 1.
    EXPECT_LT(view_.Zoom(), 1);
}

TEST_F(DesignView, MappingFollowsZoom)
{
    // A millimetre spans the screen's pixels per mm times the zoom.
    const QPoint at1 = At({0, 0});
    const QPoint at100 = At({100, 0});
    // Pixels per millimetre at zoom 1, from the screen's logical dots per inch.
    const double perMm = view_.logicalDpiX() / 25.4;
    EXPECT_NEAR(at100.x() - at1.x(), 100 * perMm, 1);
    view_.SetZoom(2);
    // Doubling the zoom doubles the span of 100 mm, within one pixel.
    EXPECT_NEAR(At({100, 0}).x() - At({0, 0}).x(), 200 * perMm, 1);
}

namespace {

// One object of each look on a title band, the pictures from files beside the template.
const QByteArray Drawn = R"(<?xml version="1.0" encoding="UTF-8"?>
<TfrxReport Version="1">
  <ReportOptions Name="Ornek" Author="Parvolenkista"/>
  <Page Name="Sayfa1" Tag="65793">
    <Band Kind="ReportTitle" Name="Ust" Height="40">
      <Memo Name="Dolu" Left="5" Top="2" Width="30" Height="12" Fill="#ff0000"/>
      <Picture Name="Mavi" Left="40" Top="2" Width="20" Height="15" FileName="Mavi.png"/>
      <Picture Name="Disari" Left="65" Top="2" Width="20" Height="15" FileName="Disari.png"/>
      <Shape Name="Daire" Left="90" Top="2" Width="20" Height="16" Shape="Ellipse" Fill="#00ff00"/>
    </Band>
  </Page>
</TfrxReport>
)";

// A pixel to read at a band position, and the colour it must have or must not have.
struct TPixelCase {
    const char* Name;
    QPointF At;  // band mm
    QColor Expected;
    bool Same = true;  // false: anything but that colour
};

}  // namespace

// What is drawn where, read back from the screen.
TEST(DesignViewDrawing, ObjectsAreDrawnAsTheyPrint)
{
    TestFolder folder;
    TestFolder elsewhere;
    folder.Write(QStringLiteral("Ornek.fr3"), Drawn);
    folder.Write(QStringLiteral("Mavi.png"), FilledPicture({20, 20}, Qt::blue, "PNG"));
    // A name that leads out of the template's folder is not followed, as in printing.
    elsewhere.Write(QStringLiteral("Kirmizi.png"), FilledPicture({20, 20}, Qt::red, "PNG"));
    // The template names Disari.png, which is a link to a red picture in another folder.
    ASSERT_TRUE(QFile::link(elsewhere.Path(QStringLiteral("Kirmizi.png")), folder.Path(QStringLiteral("Disari.png"))));
    TfrxDesignDocument document(Stamp);
    document.Open(folder.Path(QStringLiteral("Ornek.fr3")));
    // The first object, Dolu, is selected, so its handles are drawn.
    document.Select({{{0, 0}}, {}});
    TfrxDesignView view(document);
    view.resize(1000, 800);
    view.SetZoom(1);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // The whole viewport is grabbed once, and every case reads from that image.
    const QImage shown = view.Viewport()->grab().toImage();
    const std::vector<TPixelCase> cases = {
        {"a memo's fill", {20, 8}, Qt::red},
        {"a picture file's image", {50, 9.5}, Qt::blue},
        {"a picture that may not be read", {75, 9.5}, Qt::red, false},
        {"a shape's fill", {100, 10}, Qt::green},
        {"outside the ellipse", {90.6, 2.6}, Qt::green, false},
        {"a selected object's handle", {5, 2}, QColor(0, 90, 200)},
        {"the paper beside a band", {-5, 20}, Qt::white},
    };
    for (const TPixelCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Band 0 positions are mapped with the same view mapping the other tests use.
        const QColor pixel = shown.pixelColor(view.ViewportPoint(0, c.At));
        // Prints the pixel's colour on failure.
        EXPECT_EQ(pixel == c.Expected, c.Same) << pixel.name().toStdString();
    }
}
