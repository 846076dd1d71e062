/*
 * Tests TfrxDesignDocument, the editable template behind the report designer. The fixture writes
 * Sample to a temporary folder and opens it. Every test therefore starts with a title band at
 * index 0 and a data band at index 1 holding memos A, B and C at object indexes 0, 1 and 2. Each
 * entry of CommandCases pairs a selection, a command and a check. One parameterized test runs the
 * command, checks it, undoes everything and redoes everything, requiring the template, selection
 * and modified flag to match at each stage. Further tests cover refused edits, snapping, saving,
 * byte-exact round trips and new-report defaults.
 */
#include "DesignTestSupport.h"
#include "TestSupport.h"

#include "platform/report/designer/DesignDocument.h"
#include "platform/report/TemplateFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <functional>

namespace {

// A page with a title band and a master data band holding three memos side by side.
const QByteArray Sample = R"(<?xml version="1.0" encoding="UTF-8"?>
<TfrxReport Version="1">
  <ReportOptions Name="Ornek" Author="Parvolenkista"/>
  <Variables>
    <Variable Name="Baslik" Value="'Liste'"/>
  </Variables>
  <Page Name="Sayfa1" Tag="65793">
    <Band Kind="ReportTitle" Name="Ust" Height="20"/>
    <Band Kind="MasterData" Name="Veri" Height="30" DataSet="Table1">
      <Memo Name="A" Left="10" Top="5" Width="20" Height="6" Text="a"/>
      <Memo Name="B" Left="40" Top="8" Width="30" Height="10" Text="b"/>
      <Memo Name="C" Left="100" Top="2" Width="10" Height="4" Text="c"/>
    </Band>
  </Page>
</TfrxReport>
)";

class DesignDocument : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_.Write(QStringLiteral("Ornek.fr3"), Sample);
        document_.Open(folder_.Path(QStringLiteral("Ornek.fr3")));
    }
    // The index is the object's position in the data band (band 1); the first member of the
    // reference is the band.
    const TfrxView& View(int index) const { return document_.Object({1, index}); }
    QRectF Rect(int index) const
    {
        const TfrxView& v = View(index);
        // Geometry in the order QRectF expects: left, top, width, height.
        return {v.Left, v.Top, v.Width, v.Height};
    }
    // Order matters: the first index is the anchor. Align, SameWidth and SameHeight copy the
    // anchor's edge or size to the other objects.
    void SelectMemos(const std::vector<int>& indexes) { document_.Select(MasterObjects(indexes)); }

    TestFolder folder_;
    // Built with Stamp; a new report saved from such a document carries Stamp's author and
    // first-page tag.
    TfrxDesignDocument document_{Stamp};
};

struct TCommandCase {
    const char* name;
    std::vector<int> selected;  // memos of the data band, the first the anchor
    std::function<void(TfrxDesignDocument&)> command;
    std::function<void(const TfrxDesignDocument&)> check;  // the template after it
};

const TfrxView& Memo(const TfrxDesignDocument& d, int index) { return d.Object({1, index}); }
const QString& MemoText(const TfrxDesignDocument& d, int index)
{
    // The static_cast assumes the object is a memo; use this only where the check has made sure of
    // that.
    return static_cast<const TfrxMemoView&>(Memo(d, index)).Text;
}

// Every case must change the template, because the runner requires the template after the command
// to differ from the one before.
const TCommandCase CommandCases[] = {
    {"InsertMemo", {}, [](auto& d) { d.InsertObject(TfrxViewKind::vkMemo, 1, {1, 2, 30, 7}); },
     [](const auto& d) {
         // The new memo is appended at index 3 and named Metin1, the first free name for its kind.
         // It has the default font, and it alone becomes the selection.
         ASSERT_EQ(d.Page().Bands[1].Objects.size(), 4u);
         const TfrxView& memo = Memo(d, 3);
         EXPECT_EQ(memo.Kind(), TfrxViewKind::vkMemo);
         EXPECT_EQ(memo.Name, "Metin1");
         EXPECT_EQ(QRectF(memo.Left, memo.Top, memo.Width, memo.Height), QRectF(1, 2, 30, 7));
         EXPECT_EQ(static_cast<const TfrxMemoView&>(memo).Font, TfrxFont{});
         EXPECT_EQ(d.Selection().Objects, (std::vector<TfrxObjectRef>{{1, 3}}));
     }},
    {"InsertPictureLineShape", {},
     [](auto& d) {
         // Each insert appends to the title band, so the objects stay in call order.
         d.InsertObject(TfrxViewKind::vkPicture, 0, {0, 0, 10, 10});
         d.InsertObject(TfrxViewKind::vkLine, 0, {0, 0, 10, 0});
         d.InsertObject(TfrxViewKind::vkShape, 0, {0, 0, 10, 10});
         d.InsertObject(TfrxViewKind::vkCheckBox, 0, {0, 0, 5, 5});
         d.InsertObject(TfrxViewKind::vkRichText, 0, {0, 0, 40, 10});
     },
     [](const auto& d) {
         const auto& objects = d.Page().Bands[0].Objects;
         ASSERT_EQ(objects.size(), 5u);
         EXPECT_EQ(objects[0]->Kind(), TfrxViewKind::vkPicture);
         EXPECT_EQ(objects[1]->Kind(), TfrxViewKind::vkLine);
         EXPECT_EQ(objects[2]->Kind(), TfrxViewKind::vkShape);
         // Names depend on the kind: shapes get Sekil, rich text gets ZenginMetin, each numbered
         // from 1.
         EXPECT_EQ(objects[2]->Name, "Sekil1");
         EXPECT_EQ(objects[3]->Kind(), TfrxViewKind::vkCheckBox);
         EXPECT_EQ(objects[4]->Name, "ZenginMetin1");
     }},
    {"Delete", {0, 2}, [](auto& d) { d.DeleteSelection(); },
     [](const auto& d) {
         // Deleting A and C leaves only B, now at index 0, and empties the selection.
         ASSERT_EQ(d.Page().Bands[1].Objects.size(), 1u);
         EXPECT_EQ(Memo(d, 0).Name, "B");
         EXPECT_TRUE(d.Selection().Objects.empty());
     }},
    {"Move", {0, 1}, [](auto& d) { d.MoveSelection({2.5, -1}); },
     [](const auto& d) {
         // A moves from 10,5 to 12.5,4 and B moves from 40 to 42.5; C was not selected and stays
         // at 100.
         EXPECT_EQ(Memo(d, 0).Left, 12.5);
         EXPECT_EQ(Memo(d, 0).Top, 4);
         EXPECT_EQ(Memo(d, 1).Left, 42.5);
         EXPECT_EQ(Memo(d, 2).Left, 100);
     }},
    {"Resize", {1}, [](auto& d) { d.ResizeSelection({-50, 1}); },
     [](const auto& d) {
         // B's width 30 - 50 would be -20 and is held at 0; the height goes from 10 to 11.
         EXPECT_EQ(Memo(d, 1).Width, 0);  // never negative
         EXPECT_EQ(Memo(d, 1).Height, 11);
     }},
    {"SetRectByHandle", {}, [](auto& d) { d.SetObjectRect({1, 2}, {90, 1, 15, 5}); },
     [](const auto& d) { EXPECT_EQ(Memo(d, 2).Width, 15); }},
    {"Cut", {1}, [](auto& d) { EXPECT_TRUE(d.CutSelection().contains("Name=\"B\"")); },
     [](const auto& d) { EXPECT_EQ(d.Page().Bands[1].Objects.size(), 2u); }},
    {"PasteKeepsFreeNamesAndRenamesTaken", {0},
     [](auto& d) {
         // The copy of A gets an extra memo named Yeni before it is pasted into the title band.
         QByteArray copied = d.CopySelection();
         copied.replace("</Objects>", "<Memo Name=\"Yeni\" Left=\"0\" Top=\"0\" Width=\"1\" Height=\"1\"/></Objects>");
         d.Paste(copied, 0);
     },
     [](const auto& d) {
         const auto& objects = d.Page().Bands[0].Objects;
         ASSERT_EQ(objects.size(), 2u);
         // A still exists, so the pasted copy is renamed to Metin1 but keeps its text. Yeni was
         // free and keeps its name. Both pasted objects become the selection.
         EXPECT_EQ(objects[0]->Name, "Metin1");
         EXPECT_EQ(static_cast<const TfrxMemoView&>(*objects[0]).Text, "a");
         EXPECT_EQ(objects[1]->Name, "Yeni");
         EXPECT_EQ(d.Selection().Objects, (std::vector<TfrxObjectRef>{{0, 0}, {0, 1}}));
     }},
    {"Duplicate", {2}, [](auto& d) { d.DuplicateSelection(); },
     [](const auto& d) {
         ASSERT_EQ(d.Page().Bands[1].Objects.size(), 4u);
         // The duplicate of C is offset by 5 (100 to 105), keeps the text "c" and takes the first
         // free memo name.
         EXPECT_EQ(Memo(d, 3).Left, 105);
         EXPECT_EQ(MemoText(d, 3), "c");
         EXPECT_EQ(Memo(d, 3).Name, "Metin1");
     }},
    {"AlignLefts", {1, 0, 2}, [](auto& d) { d.Align(TfrxAlignment::alLefts); },
     [](const auto& d) {
         // The anchor is B, so every left becomes B's 40.
         for (int i : {0, 1, 2})
             EXPECT_EQ(Memo(d, i).Left, 40);
     }},
    {"AlignRights", {1, 2}, [](auto& d) { d.Align(TfrxAlignment::alRights); },
     [](const auto& d) { EXPECT_EQ(Memo(d, 2).Left, 60); }},
    {"AlignTops", {2, 0}, [](auto& d) { d.Align(TfrxAlignment::alTops); },
     [](const auto& d) { EXPECT_EQ(Memo(d, 0).Top, 2); }},
    {"AlignBottoms", {1, 0}, [](auto& d) { d.Align(TfrxAlignment::alBottoms); },
     [](const auto& d) { EXPECT_EQ(Memo(d, 0).Top, 12); }},
    {"AlignHorizontalCentres", {1, 2}, [](auto& d) { d.Align(TfrxAlignment::alHorizontalCentres); },
     [](const auto& d) { EXPECT_EQ(Memo(d, 2).Left, 50); }},
    {"AlignVerticalCentres", {1, 2}, [](auto& d) { d.Align(TfrxAlignment::alVerticalCentres); },
     [](const auto& d) { EXPECT_EQ(Memo(d, 2).Top, 11); }},
    {"SameWidth", {2, 0, 1}, [](auto& d) { d.SameWidth(); },
     [](const auto& d) {
         // C is the anchor, so A and B take its width of 10.
         EXPECT_EQ(Memo(d, 0).Width, 10);
         EXPECT_EQ(Memo(d, 1).Width, 10);
     }},
    {"SameHeight", {1, 2}, [](auto& d) { d.SameHeight(); }, [](const auto& d) { EXPECT_EQ(Memo(d, 2).Height, 10); }},
    {"SpaceEvenlyAcross", {2, 0, 1}, [](auto& d) { d.SpaceEvenly(Qt::Horizontal); },
     [](const auto& d) {
         // From 10 to 110, 60 mm of objects: two gaps of 20.
         EXPECT_EQ(Memo(d, 0).Left, 10);
         // A and C keep the outer positions; B goes to A's right edge 30 plus the 20 gap, which is
         // 50.
         EXPECT_EQ(Memo(d, 1).Left, 50);
         EXPECT_EQ(Memo(d, 2).Left, 100);
     }},
    {"BringToFront", {1, 0}, [](auto& d) { d.BringToFront(); },
     [](const auto& d) {
         // A and B move to the top of the z-order keeping their relative order, so C falls to
         // index 0. The selection refs follow the objects and keep the selection order.
         EXPECT_EQ(Memo(d, 0).Name, "C");
         EXPECT_EQ(Memo(d, 1).Name, "A");
         EXPECT_EQ(Memo(d, 2).Name, "B");
         EXPECT_EQ(d.Selection().Objects, (std::vector<TfrxObjectRef>{{1, 2}, {1, 1}}));
     }},
    {"SendToBack", {2}, [](auto& d) { d.SendToBack(); },
     [](const auto& d) {
         // C moves to index 0 and A shifts to 1; the selection ref is rewritten to C's new place.
         EXPECT_EQ(Memo(d, 0).Name, "C");
         EXPECT_EQ(Memo(d, 1).Name, "A");
         EXPECT_EQ(d.Selection().Objects, (std::vector<TfrxObjectRef>{{1, 0}}));
     }},
    {"SetSharedAttribute", {0, 1}, [](auto& d) { d.SetAttribute(QStringLiteral("FontSize"), QStringLiteral("14")); },
     [](const auto& d) {
         EXPECT_EQ(static_cast<const TfrxMemoView&>(Memo(d, 0)).Font.Size, 14);
         EXPECT_EQ(static_cast<const TfrxMemoView&>(Memo(d, 1)).Font.Size, 14);
         // C was not selected and keeps the default size 10.
         EXPECT_EQ(static_cast<const TfrxMemoView&>(Memo(d, 2)).Font.Size, 10);
         EXPECT_EQ(d.SharedAttribute(QStringLiteral("FontSize")), QStringLiteral("14"));
         // SharedAttribute returns the value only when all selected objects agree; A's and B's
         // texts differ, so it gives nullopt.
         EXPECT_EQ(d.SharedAttribute(QStringLiteral("Text")), std::nullopt);
     }},
    {"Rename", {2}, [](auto& d) { d.SetAttribute(QStringLiteral("Name"), QStringLiteral("Tarih")); },
     [](const auto& d) { EXPECT_EQ(Memo(d, 2).Name, "Tarih"); }},
    {"AddBandInItsPlace", {}, [](auto& d) { EXPECT_EQ(d.AddBand(TfrxBandKind::bkPageHeader), 1); },
     [](const auto& d) {
         ASSERT_EQ(d.Page().Bands.size(), 3u);
         // The page header goes to index 1, between the title and the data band, rather than at
         // the end. AddBand returns that index.
         EXPECT_EQ(d.Page().Bands[1].Kind, TfrxBandKind::bkPageHeader);
         EXPECT_EQ(d.Page().Bands[1].Name, "SayfaBasligi1");
         EXPECT_EQ(d.Page().Bands[1].Height, 20);
     }},
    {"DeleteBand", {}, [](auto& d) { d.DeleteBand(0); },
     [](const auto& d) {
         ASSERT_EQ(d.Page().Bands.size(), 1u);
         EXPECT_EQ(d.Page().Bands[0].Name, "Veri");
     }},
    {"ResizeBand", {}, [](auto& d) { d.ResizeBand(1, 42); },
     [](const auto& d) { EXPECT_EQ(d.Page().Bands[1].Height, 42); }},
    {"MoveBand", {}, [](auto& d) { d.MoveBand(1, 0); },
     [](const auto& d) { EXPECT_EQ(d.Page().Bands[0].Name, "Veri"); }},
    {"MasterDataSetAndNewPage", {},
     [](auto& d) {
         d.SetBandDataSet(1, QStringLiteral("Table2"));
         d.SetBandStartNewPage(1, true);
     },
     [](const auto& d) {
         // Both settings apply only to the band given by index, regardless of the selection.
         EXPECT_EQ(d.Page().Bands[1].DataSetName, "Table2");
         EXPECT_TRUE(d.Page().Bands[1].StartNewPage);
     }},
    {"AddVariable", {}, [](auto& d) { d.AddVariable(QStringLiteral("Yil"), QStringLiteral("2024")); },
     [](const auto& d) { EXPECT_EQ(d.Template().Variables.Find(QStringLiteral("Yil"))->Value, "2024"); }},
    {"RenameVariable", {}, [](auto& d) { d.RenameVariable(QStringLiteral("Baslik"), QStringLiteral("Ad")); },
     [](const auto& d) {
         // Renaming keeps the value and removes the old name.
         EXPECT_EQ(d.Template().Variables.Find(QStringLiteral("Baslik")), nullptr);
         EXPECT_EQ(d.Template().Variables.Find(QStringLiteral("Ad"))->Value, "'Liste'");
     }},
    {"DeleteVariable", {}, [](auto& d) { d.DeleteVariable(QStringLiteral("Baslik")); },
     [](const auto& d) { EXPECT_TRUE(d.Template().Variables.Items().empty()); }},
    {"PageSetup", {},
     [](auto& d) {
         TfrxPageSetup setup = d.PageSetup();
         setup.PaperSize = QStringLiteral("A5");
         setup.Orientation = TfrxOrientation::poLandscape;
         setup.Margins.setLeft(20);
         d.SetPageSetup(setup);
     },
     [](const auto& d) {
         // PaperWidth and PaperHeight stay at A5's portrait size 148 x 210, while PageWidth()
         // reports the landscape width 210.
         EXPECT_EQ(d.Page().PaperWidth, 148);
         EXPECT_EQ(d.Page().PaperHeight, 210);
         EXPECT_EQ(d.Page().PageWidth(), 210);
         EXPECT_EQ(d.Page().LeftMargin, 20);
     }},
    {"DropField", {},
     [](auto& d) { d.DropField(1, {3, 4}, QStringLiteral("Table1"), QStringLiteral("Adi"), false); },
     [](const auto& d) {
         ASSERT_EQ(d.Page().Bands[1].Objects.size(), 4u);
         // A non-blob field dropped at 3,4 becomes a memo at that point, whose text is the field
         // expression [Table1."Adi"].
         EXPECT_EQ(MemoText(d, 3), "[Table1.\"Adi\"]");
         EXPECT_EQ(Memo(d, 3).Left, 3);
         EXPECT_EQ(Memo(d, 3).Top, 4);
     }},
    {"DropBlobField", {},
     [](auto& d) { d.DropField(1, {3, 4}, QStringLiteral("Table3"), QStringLiteral("Resim"), true); },
     [](const auto& d) {
         ASSERT_EQ(d.Page().Bands[1].Objects.size(), 4u);
         // A blob field becomes a picture view bound to the data set and field instead of a memo.
         const auto& picture = dynamic_cast<const TfrxPictureView&>(Memo(d, 3));
         EXPECT_EQ(picture.DataSet, "Table3");
         EXPECT_EQ(picture.DataField, "Resim");
     }},
};

class DesignCommand : public DesignDocument, public ::testing::WithParamInterface<TCommandCase> {};

TEST_P(DesignCommand, ChangesTheTemplateAndUndoesAndRedoesExactly)
{
    const TCommandCase& c = GetParam();
    SelectMemos(c.selected);
    // Copies of the template and selection, so the state after undo can be compared with the state
    // before the command.
    const TfrxTemplate before = document_.Template();
    const TfrxDesignSelection selectionBefore = document_.Selection();
    EXPECT_FALSE(document_.IsModified());
    c.command(document_);
    c.check(document_);
    const TfrxTemplate after = document_.Template();
    EXPECT_FALSE(after == before);
    EXPECT_TRUE(document_.IsModified());
    while (document_.UndoStack().canUndo())
        document_.UndoStack().undo();
    EXPECT_TRUE(document_.Template() == before);
    EXPECT_EQ(document_.Selection(), selectionBefore);
    // Undoing back to the opened state clears the modified flag again.
    EXPECT_FALSE(document_.IsModified());
    while (document_.UndoStack().canRedo())
        document_.UndoStack().redo();
    EXPECT_TRUE(document_.Template() == after);
    // Checks again after redo, so the redone state holds everything the check requires, not just
    // equality.
    c.check(document_);
}

INSTANTIATE_TEST_SUITE_P(Commands, DesignCommand, ::testing::ValuesIn(CommandCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DesignDocument, UndoHasNoLimitAndACommandChangingNothingIsNoStep)
{
    SelectMemos({0});
    for (int i = 0; i < 500; ++i)
        document_.MoveSelection({0.1, 0});
    // With a single object, aligning changes nothing, so no step is pushed and the count stays at
    // 500.
    document_.Align(TfrxAlignment::alLefts);  // one object: nothing moves
    EXPECT_EQ(document_.UndoStack().count(), 500);
    while (document_.UndoStack().canUndo())
        document_.UndoStack().undo();
    // Exact comparison: after 500 undos of 0.1 moves, the left must be 10 itself.
    EXPECT_EQ(View(0).Left, 10);
}

TEST_F(DesignDocument, RefusedEditsChangeNothingAndSayWhyInTurkish)
{
    // Every case is tried with A and B selected, except the last one, which selects A alone.
    SelectMemos({0, 1});
    const struct {
        const char* name;
        std::function<void()> edit;
        const char* message;
    } cases[] = {
        {"unknown attribute", [&] { document_.SetAttribute(QStringLiteral("Rotation"), QStringLiteral("90")); },
         "\"A\" nesnesinin \"Rotation\" diye bir özelliği yok"},
        {"bad value", [&] { document_.SetAttribute(QStringLiteral("FontSize"), QStringLiteral("büyük")); },
         "\"büyük\" değeri \"FontSize\" özelliğine uymuyor"},
        {"taken variable", [&] { document_.AddVariable(QStringLiteral("baslik"), {}); },
         "\"baslik\" adında bir değişken zaten var"},
        {"margins", [&] {
             TfrxPageSetup setup = document_.PageSetup();
             // Left plus right margins (110 + 110 = 220) exceed the page width, so the setup is
             // refused.
             setup.Margins = {110, 10, 110, 10};
             document_.SetPageSetup(setup);
         },
         "Kenar boşlukları kağıda sığmıyor"},
        {"data set on a title", [&] { document_.SetBandDataSet(0, QStringLiteral("Table1")); },
         "Veri kümesi yalnızca ana veri bandına verilir"},
        {"paste of no objects", [&] { document_.Paste("<TfrxReport/>", 1); }, "Panodakiler rapor nesnesi değil"},
        {"one name for two", [&] { document_.SetAttribute(QStringLiteral("Name"), QStringLiteral("Z")); },
         "Birden çok nesneye aynı ad verilemez"},
        {"a band's name", [&] {
             // Selects only A, because renaming several objects at once is refused for a different
             // reason.
             document_.Select({{{1, 0}}, {}});
             document_.SetAttribute(QStringLiteral("Name"), QStringLiteral("Veri"));
         },
         "\"Veri\" adı başka bir nesnenin ya da bandın"},
    };
    const TfrxTemplate before = document_.Template();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.edit();
            ADD_FAILURE() << "accepted";
        } catch (const EDesignError& error) {
            EXPECT_EQ(error.Message(), QString::fromUtf8(c.message));
        }
        // A refused edit leaves the template as it was and pushes nothing onto the undo stack.
        EXPECT_TRUE(document_.Template() == before);
        EXPECT_EQ(document_.UndoStack().count(), 0);
    }
}

TEST_F(DesignDocument, MovesSnapToOtherEdgesWithGuidesElseToTheGrid)
{
    SelectMemos({0});  // A: 10,5 20x6
    const struct {
        const char* name;
        QPointF delta;
        QPointF snapped;
        std::vector<TfrxGuide> guides;
    } cases[] = {
        // Right edge 30 + 9.6 = 39.6 meets B's left (40); top 5 + 2.6 = 7.6 meets B's top (8).
        {"both edges", {9.6, 2.6}, {10, 3}, {{Qt::Vertical, 40}, {Qt::Horizontal, 8}}},
        // Left 10 + 58.7 = 68.7, 1.3 from B's right: the grid of 5 gives 70; top 4.9 gives 5.
        {"grid", {58.7, -0.1}, {60, 0}, {}},
        // Left 10 + 89.5 = 99.5 near C's left (100) within 1 mm.
        {"left to left", {89.5, 20}, {90, 20}, {{Qt::Vertical, 100}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The second argument is the grid step. An edge that comes within 1 mm of another object's
        // edge snaps to it and adds a guide; otherwise each axis snaps to a multiple of 5.
        const TfrxSnap snap = document_.SnapMove(c.delta, 5);
        EXPECT_NEAR(snap.Delta.x(), c.snapped.x(), 1e-9);
        EXPECT_NEAR(snap.Delta.y(), c.snapped.y(), 1e-9);
        // Guides list vertical lines before horizontal ones, each at the coordinate snapped to.
        EXPECT_EQ(snap.Guides, c.guides);
    }
}

TEST_F(DesignDocument, AHandleDragSnapsOnlyTheEdgesItMoves)
{
    SelectMemos({0});  // A: 10,5 20x6; B: 40,8 30x10
    const struct {
        const char* name;
        QRectF dragged;
        Qt::Edges edges;
        QRectF snapped;
        std::vector<TfrxGuide> guides;
    } cases[] = {
        {"right edge to B's left", {10, 5, 29.4, 6}, Qt::RightEdge, {10, 5, 30, 6}, {{Qt::Vertical, 40}}},
        {"bottom edge to the grid", {10, 5, 20, 7.4}, Qt::BottomEdge, {10, 5, 20, 5}, {}},
        {"left and top edges", {7.9, 8.3, 22.1, 2.7}, Qt::LeftEdge | Qt::TopEdge, {10, 8, 20, 3},
         {{Qt::Horizontal, 8}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the dragged edges snap; the others stay where the drag left them. In the last case,
        // the right edge stays at 7.9 + 22.1 = 30 and the bottom at 8.3 + 2.7 = 11.
        const TfrxSnap snap = document_.SnapResize(c.dragged, c.edges, 5);
        EXPECT_NEAR(snap.Rect.left(), c.snapped.left(), 1e-9);
        EXPECT_NEAR(snap.Rect.top(), c.snapped.top(), 1e-9);
        EXPECT_NEAR(snap.Rect.right(), c.snapped.right(), 1e-9);
        EXPECT_NEAR(snap.Rect.bottom(), c.snapped.bottom(), 1e-9);
        EXPECT_EQ(snap.Guides, c.guides);
    }
}

TEST_F(DesignDocument, SavedTemplateReopensWithTheSameObjects)
{
    SelectMemos({1});
    // Adds a fourth memo, at index 3 of the data band, with the field expression as its text.
    document_.DropField(1, {0, 20}, QStringLiteral("Table1"), QStringLiteral("Soyadi"), false);
    document_.AddBand(TfrxBandKind::bkPageFooter);
    const QString file = folder_.Path(QStringLiteral("Yeni.fr3"));
    document_.SaveAs(file);
    // SaveAs clears the modified flag and takes the new path as the document's file name.
    EXPECT_FALSE(document_.IsModified());
    EXPECT_EQ(document_.FileName(), file);
    TfrxDesignDocument reopened(Stamp);
    reopened.Open(file);
    EXPECT_TRUE(reopened.Template() == document_.Template());
    EXPECT_EQ(reopened.Page().Bands.size(), 3u);
    EXPECT_EQ(static_cast<const TfrxMemoView&>(reopened.Object({1, 3})).Text, "[Table1.\"Soyadi\"]");
}

TEST_F(DesignDocument, UnknownContentSurvivesAnEdit)
{
    QByteArray xml = Sample;
    xml.replace("<Band Kind=\"ReportTitle\"", "<Watermark Text=\"TASLAK\"/>\n    <Band Kind=\"ReportTitle\"");
    xml.replace("Text=\"a\"", "Text=\"a\" Rotation=\"90\"");
    folder_.Write(QStringLiteral("Ornek.fr3"), xml);
    document_.Open(folder_.Path(QStringLiteral("Ornek.fr3")));
    // The unknown Watermark element and the Rotation attribute each give one warning, but both are
    // kept.
    EXPECT_EQ(document_.Warnings().size(), 2);
    SelectMemos({1});
    document_.MoveSelection({0, 1});
    document_.Save();
    QByteArray expected = xml;
    // The saved file must differ from the input only in B's top, 8 becoming 9.
    expected.replace("Name=\"B\" Left=\"40\" Top=\"8\"", "Name=\"B\" Left=\"40\" Top=\"9\"");
    EXPECT_EQ(QString::fromUtf8(folder_.Read(QStringLiteral("Ornek.fr3"))), QString::fromUtf8(expected));
}

TEST(DesignDocumentFiles, OpenedAndSavedUnchangedIsTheSameBytes)
{
    QStringList files;
    for (const char* name : {"Sertifika.fr3", "OgrenciListesi.fr3"})
        files << QDir(PARVO_TEMPLATES).filePath(QString::fromLatin1(name));
    const QDir corpus(QStringLiteral(PARVO_TEMPLATE_CORPUS));
    for (const QString& name : corpus.entryList({QStringLiteral("*.fr3")}, QDir::Files))
        files << corpus.filePath(name);
    // Requires more than the two program templates, so the corpus must add at least three files.
    ASSERT_GT(files.size(), 4);
    TestFolder folder;
    int saved = 0;
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        const QByteArray original = TestFolder::ReadFile(file);
        QStringList warnings;
        TfrxTemplate read;
        try {
            read = TfrxTemplateFile::Read(original, warnings);
        } catch (const ETemplateError&) {
            continue;  // damaged on purpose: opens nothing
        }
        // The writer itself gives the same bytes, not only the document's memory of them.
        EXPECT_EQ(QString::fromUtf8(TfrxTemplateFile::Write(read)), QString::fromUtf8(original));
        TfrxDesignDocument document(Stamp);
        const QString copy = folder.Path(QStringLiteral("kopya.fr3"));
        folder.Write(QStringLiteral("kopya.fr3"), original);
        document.Open(copy);
        document.Save();
        ++saved;
        // A byte-exact save is only required for files whose author and first-page tag equal the
        // stamp's.
        if (read.ReportOptions.Author == Stamp.Author && !read.Pages.empty() && read.Pages[0].Tag == Stamp.Tag) {
            EXPECT_EQ(folder.Read(QStringLiteral("kopya.fr3")), original);
        }
    }
    EXPECT_GE(saved, 4);
}

TEST(DesignDocumentFiles, ANewReportHasTheDefaultsAndTheStamp)
{
    TestFolder folder;
    const QString file = folder.Path(QStringLiteral("Karne.fr3"));
    TfrxDesignDocument document(Stamp);
    // A missing file opens as a new report named after the file, and nothing is written until
    // Save.
    document.Open(file);  // no such file yet: a new report of that name
    const TfrxReportPage& page = document.Page();
    EXPECT_EQ(page.PaperSize, "A4");
    EXPECT_EQ(page.PaperWidth, 210);
    EXPECT_EQ(page.PaperHeight, 297);
    EXPECT_EQ(page.Orientation, TfrxOrientation::poPortrait);
    for (const double margin : {page.LeftMargin, page.TopMargin, page.RightMargin, page.BottomMargin})
        EXPECT_EQ(margin, 10);
    EXPECT_FALSE(QFileInfo::exists(file));
    document.AddBand(TfrxBandKind::bkMasterData);
    const TfrxObjectRef memo = document.InsertObject(TfrxViewKind::vkMemo, 0, {0, 0, 40, 6});
    const auto& font = static_cast<const TfrxMemoView&>(document.Object(memo)).Font;
    EXPECT_EQ(font.Name, "Arial");
    EXPECT_EQ(font.Size, 10);
    document.Save();
    QStringList warnings;
    const TfrxTemplate saved = TfrxTemplateFile::Read(folder.Read(QStringLiteral("Karne.fr3")), warnings);
    EXPECT_EQ(saved.ReportOptions.Author, "Parvolenkista");
    // The report name is the file's base name without the .fr3 extension.
    EXPECT_EQ(saved.ReportOptions.Name, "Karne");
    ASSERT_EQ(saved.Pages.size(), 1u);
    EXPECT_EQ(saved.Pages[0].Tag, 65793);
    EXPECT_EQ(saved.Pages[0].Bands.size(), 1u);
}

TEST(DesignDocumentFiles, AFailedSaveLeavesTheOldFileWhole)
{
    TestFolder folder;
    folder.Write(QStringLiteral("Eski.fr3"), Sample);
    TfrxDesignDocument document(Stamp);
    document.Open(folder.Path(QStringLiteral("Eski.fr3")));
    document.AddBand(TfrxBandKind::bkPageFooter);
    // The target folder does not exist, so the save throws EFileError.
    EXPECT_THROW(document.SaveAs(folder.Path(QStringLiteral("yok/Eski.fr3"))), EFileError);
    EXPECT_EQ(document.FileName(), folder.Path(QStringLiteral("Eski.fr3")));
    EXPECT_TRUE(document.IsModified());
    EXPECT_EQ(folder.Read(QStringLiteral("Eski.fr3")), Sample);
    // After the failed save, the file name and modified flag are unchanged, the old file keeps its
    // bytes, and the missing folder is not created.
    EXPECT_FALSE(QFileInfo::exists(folder.Path(QStringLiteral("yok"))));
}

}  // namespace
