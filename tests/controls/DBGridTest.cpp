/*
 * Tests for TDBGrid, the table view over the fixture's data set, and for RecordTexts, which reads
 * the records as text. The grid's model mirrors the data set's fields and rows, and its current
 * row follows the data set's cursor in both directions. Rows being edited or inserted show their
 * values before they are posted. The helpers find cells through the model and click at their
 * visual centres, so clicks take the same path as a user's.
 */
#include "ControlFixture.h"
#include "ScriptedMessages.h"
#include "platform/controls/DBGrid.h"
#include "platform/controls/DataSetRecords.h"

#include <QHeaderView>

namespace {

class DBGridTest : public ControlFixture {
protected:
    void SetUp() override
    {
        // The base fixture sets up the window and the data first. The grid is placed on that
        // window, so it starts on the data set's current record.
        ControlFixture::SetUp();
        grid = Place(new TDBGrid(&window));
    }

    // Reads the model's display data, the text the grid shows for the cell.
    QString Cell(int row, int column) const { return grid->model()->index(row, column).data().toString(); }
    QStringList Column(int column) const
    {
        QStringList texts;
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            texts.append(Cell(row, column));
        return texts;
    }
    // visualRect is in viewport coordinates, which is what ClickAt needs when it is given the
    // viewport.
    QPoint CellPoint(int row, int column) const { return grid->visualRect(grid->model()->index(row, column)).center(); }
    void ClickCell(int row, int column) { ClickAt(grid->viewport(), CellPoint(row, column)); }
    void ClickTitle(int column)
    {
        QHeaderView* header = grid->horizontalHeader();
        // Header sections are positioned within the header's viewport, so the click lands in the
        // middle of the section and halfway down the header.
        ClickAt(header->viewport(),
                QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2));
    }
    int CurrentRow() const { return grid->currentIndex().row(); }

    TDBGrid* grid = nullptr;
};

}  // namespace

TEST_F(DBGridTest, ShowsEveryFieldOrTheColumnsGiven)
{
    // With no columns given, the grid shows the four fields in order, with null values as empty
    // text and Booleans as True or False.
    ASSERT_EQ(grid->model()->columnCount(), 4);
    EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal).toString(), "Adi");
    EXPECT_EQ(Column(1), QStringList({"Ali", QStringLiteral("Ayşe"), "Veli"}));
    EXPECT_EQ(Column(2), QStringList({QStringLiteral("İzmir"), QStringLiteral("Çorum"), ""}));
    EXPECT_EQ(Column(3), QStringList({"True", "False", ""}));

    // Sehir gets its own title and a width of 140, Adi keeps the field's label, and Yok names no
    // field of the data set.
    grid->SetColumns({{"Sehir", QStringLiteral("Şehri"), 140}, {"Adi", {}}, {"Yok", {}}});
    ASSERT_EQ(grid->model()->columnCount(), 3);
    EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Şehri"));
    EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal).toString(), "Adi") << "the field's label";
    EXPECT_EQ(grid->columnWidth(0), 140);
    EXPECT_EQ(Column(1), QStringList({"Ali", QStringLiteral("Ayşe"), "Veli"}));
    EXPECT_EQ(Column(2), QStringList({"", "", ""})) << "a field the data set lacks shows empty";

    // Closing removes the rows but keeps the columns and their titles.
    data.Close();
    EXPECT_EQ(grid->model()->rowCount(), 0);
    EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Şehri"));
}

TEST_F(DBGridTest, CurrentRowFollowsTheDataSet)
{
    EXPECT_EQ(CurrentRow(), 0);
    data.Next();
    EXPECT_EQ(CurrentRow(), 1);
    data.Last();
    EXPECT_EQ(CurrentRow(), 2);
    // Moving to the last record also selects its whole row.
    EXPECT_TRUE(grid->selectionModel()->isRowSelected(2, {}));
    data.Locate("Adi", "Ali");
    EXPECT_EQ(CurrentRow(), 0);
    // Deleting the first record moves the others up, and the grid stays on row 0, which is now
    // Ayşe.
    data.Delete();
    EXPECT_EQ(Column(1), QStringList({QStringLiteral("Ayşe"), "Veli"}));
    EXPECT_EQ(CurrentRow(), 0);
}

TEST_F(DBGridTest, ChoosingARowMovesTheDataSet)
{
    // Row 2 is the third record, and RecNo counts from 1, so it becomes 3.
    ClickCell(2, 1);
    EXPECT_EQ(data.RecNo(), 3);
    EXPECT_EQ(FieldNamed("Adi").AsString(), "Veli");
    grid->setFocus();
    PressKey(grid, Qt::Key_Up);
    EXPECT_EQ(data.RecNo(), 2);
    // Ctrl+Home goes to the first row and moves the data set with it.
    PressKey(grid, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(data.RecNo(), 1);
}

TEST_F(DBGridTest, RecordsBeingEditedOrInsertedShowAsTyped)
{
    // A change to the field shows in its cell before it is posted.
    data.Edit();
    FieldNamed("Adi").SetAsString("Aliye");
    EXPECT_EQ(Cell(0, 1), "Aliye");
    data.Post();
    EXPECT_EQ(Column(1), QStringList({"Aliye", QStringLiteral("Ayşe"), "Veli"}));

    data.Next();
    // Inserting on the second record opens a new row at index 1, above Ayşe; Cancel takes it away
    // again.
    data.Insert();
    EXPECT_EQ(CurrentRow(), 1);
    FieldNamed("Adi").SetAsString("Zeki");
    EXPECT_EQ(Column(1), QStringList({"Aliye", "Zeki", QStringLiteral("Ayşe"), "Veli"}));
    data.Cancel();
    EXPECT_EQ(Column(1), QStringList({"Aliye", QStringLiteral("Ayşe"), "Veli"}));

    // Append adds the row at the end. On Post the storage gives it one more than the last stored
    // No, 3, so the cell shows 4.
    data.Append();
    FieldNamed("Adi").SetAsString("Zeki");
    data.Post();
    EXPECT_EQ(Column(1), QStringList({"Aliye", QStringLiteral("Ayşe"), "Veli", "Zeki"}));
    EXPECT_EQ(Cell(3, 0), "4") << "the number the storage gave";
    EXPECT_EQ(CurrentRow(), 3);
}

TEST_F(DBGridTest, LeavingANewRecordByClickingPostsOrDropsIt)
{
    // Unchanged, the new record goes and the rows below it move up.
    data.Insert();
    // An unchanged insert is dropped when another row is clicked, leaving three records with Ayşe
    // now at row 1.
    ClickCell(2, 1);  // Ayşe, below the new record
    EXPECT_EQ(data.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(data.RecordCount(), 3);
    EXPECT_EQ(FieldNamed("Adi").AsString(), QStringLiteral("Ayşe"));
    EXPECT_EQ(CurrentRow(), 1);

    // Typed into, it is posted and the click lands on the row chosen.
    data.First();
    data.Insert();
    FieldNamed("Adi").SetAsString("Zeki");
    // Once Zeki has been typed, the same click posts the new record, which makes four records, and
    // still lands on Ayşe.
    ClickCell(2, 1);
    EXPECT_EQ(data.RecordCount(), 4);
    EXPECT_EQ(FieldNamed("Adi").AsString(), QStringLiteral("Ayşe"));
}

TEST_F(DBGridTest, ClicksReachTheProgramWithTheirColumn)
{
    grid->SetColumns({{"Adi", QStringLiteral("Adı")}, {"Sehir", QStringLiteral("Şehri")}});
    QStringList events;
    // Cell clicks report the column's field name, and title clicks report the column's title.
    grid->OnCellClick = [&](const TColumn& column) { events.append("hücre " + column.FieldName); };
    grid->OnTitleClick = [&](const TColumn& column) { events.append(QStringLiteral("başlık ") + column.Title); };
    grid->OnDblClick = [&] { events.append(QStringLiteral("çift tık")); };
    ClickCell(1, 1);
    ClickTitle(0);
    // DoubleClickAt sends a full click first, so a cell click on column 0 is recorded before the
    // double click, and the data set moves to record 3.
    DoubleClickAt(grid->viewport(), CellPoint(2, 0));
    EXPECT_EQ(events, QStringList({"hücre Sehir", QStringLiteral("başlık Adı"), "hücre Adi", QStringLiteral("çift tık")}));
    EXPECT_EQ(data.RecNo(), 3);
}

// Reading the rows as text must not move the cursor or fire scroll events or the Notified signal,
// whatever the position was before.
TEST(DataSetRecords, ReadingLeavesTheDataSetAsItWas)
{
    const struct {
        const char* situation;
        std::function<void(TDataSet&)> reach;
    } cases[] = {
        {"just opened", [](TDataSet&) {}},
        {"in the middle", [](TDataSet& d) { d.Next(); }},
        {"at the end", [](TDataSet& d) { d.Last(); }},
        {"past the end", [](TDataSet& d) { d.MoveBy(5); }},
        {"first reached moving back",
         [](TDataSet& d) {
             d.Next();
             d.Prior();
         }},
        {"before the start", [](TDataSet& d) { d.Prior(); }},
        {"no records",
         [](TDataSet& d) {
             while (!d.IsEmpty())
                 d.Delete();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.situation);
        MemoryDataSet data;
        data.Open();
        c.reach(data);
        // RecNo, Bof and Eof together fix the position, and all three must match after the read.
        const auto where = [&] { return std::tuple(data.RecNo(), data.Bof(), data.Eof()); };
        const auto before = where();
        int scrolls = 0;
        int notices = 0;
        // The counters are hooked only after the position has been reached, so they count only
        // what RecordTexts does.
        data.BeforeScroll = data.AfterScroll = [&](TDataSet&) { ++scrolls; };
        QObject::connect(&data, &TDataSet::Notified, [&] { ++notices; });

        const std::vector<QStringList> texts = RecordTexts(data);
        EXPECT_EQ(texts.size(), data.stored.size());
        if (!texts.empty()) {
            EXPECT_EQ(texts.front(), QStringList({"1", "Ali", QStringLiteral("İzmir"), "True"}));
            EXPECT_EQ(texts.back(), QStringList({"3", "Veli", "", ""}));
        }
        EXPECT_EQ(where(), before);
        EXPECT_EQ(scrolls, 0);
        EXPECT_EQ(notices, 0);
        data.Next();
        // Next fires BeforeScroll and AfterScroll, which makes two counts, unless Eof was already
        // set and nothing scrolls. This shows the handlers are still in place after the read.
        EXPECT_EQ(scrolls, std::get<2>(before) ? 0 : 2) << "the events are back";
    }
}
