/*
 * Tests a record lister window over a small in-memory dataset. Showing the window opens the list
 * if it is closed, and closing it closes the list only when the lister opened it. Each change to
 * the first filter box runs the OpenFiltered callback. Keys and double clicks move the linked
 * dataset, and the layout stretches with the window width.
 */
#include "TestSupport.h"
#include "components/RecLister.h"

#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

// Opening this dataset gives two fields and a copy of `stored`. Post and delete do nothing, so
// edits never reach `stored`.
class People : public TDataSet {
public:
    std::vector<QVariantList> stored{{1, "Ali"}, {2, "Veli"}, {3, "Ayşe"}};

protected:
    void InternalOpen(std::vector<TFieldDef>& fields, std::vector<QVariantList>& rows) override
    {
        // The fixture uses KayitNo as the key field and Adi as the first filter field.
        fields = {{"KayitNo", TFieldType::ftInteger, 0, false}, {"Adi", TFieldType::ftString, 20, false}};
        rows = stored;
    }
    void InternalPost(const QVariantList&, QVariantList&) override {}
    void InternalDelete(const QVariantList&) override {}
};

// Both datasets hold the same three rows. Only `linked` is opened here, so each test can see
// whether the lister opens `list` itself. Filter 2 gets a label but no field, and the first test
// expects Edit2 to be disabled.
struct Lister {
    People list;
    People linked;
    TRecLister lister;
    int filtered = 0;
    Lister()
    {
        lister.SetDataSet(&list);
        lister.SetLinkDataSet(&linked);
        lister.KeyField = "KayitNo";
        lister.Filter1Field = "Adi";
        lister.SetFilter2Label("Soyadı");
        // Counts how often the lister filters again.
        lister.OpenFiltered = [this](TRecLister&) { ++filtered; };
        linked.Open();
    }
};

}  // namespace

TEST(RecLister, ShowsOpensAndCloses)
{
    Lister l;
    l.lister.Execute();
    EXPECT_TRUE(l.lister.Showing());
    EXPECT_EQ(l.lister.Label1()->text(), "?");
    EXPECT_TRUE(l.lister.Edit1()->isEnabled());
    EXPECT_FALSE(l.lister.Edit2()->isEnabled());
    EXPECT_TRUE(l.list.Active()) << "opened for the window";
    EXPECT_EQ(l.filtered, 1);
    // Execute on a shown lister leaves the count at 1: it does not filter again.
    l.lister.Execute();
    EXPECT_EQ(l.filtered, 1) << "shown already: only brought to the front";
    l.lister.Form()->grab().save(QCoreApplication::applicationDirPath() + "/reclister.png");

    // Each text change filters once, so three edits take the count from 1 to 4.
    l.lister.Edit1()->setText("A");
    l.lister.Edit1()->setText("Ay");
    l.lister.Edit1()->setText("Ayş");
    EXPECT_EQ(l.filtered, 4);
    l.lister.Close();
    EXPECT_FALSE(l.lister.Showing());
    EXPECT_FALSE(l.list.Active()) << "closed again";
    EXPECT_EQ(l.lister.Filter1Value(), "");

    // The caller opened the list this time, so Close leaves it active.
    l.list.Open();
    l.lister.Show();
    l.lister.Close();
    EXPECT_TRUE(l.list.Active()) << "it was open before";
}

TEST(RecLister, KeysAndClicks)
{
    Lister l;
    // While the window is hidden, the key is only stored. Show then opens the list and locates
    // record 2.
    l.lister.SetKeyValue(2);
    EXPECT_FALSE(l.list.Active()) << "only stored while hidden";
    l.lister.Show();
    EXPECT_EQ(l.list.FieldByName("Adi").AsString(), "Veli");

    // Double click on the linked record's own row: no move; on another row: the link follows.
    l.linked.Locate("KayitNo", 2);
    // The linked set already sits on record 2, so the double click only closes the window and
    // `moves` stays 0.
    int moves = 0;
    l.linked.AfterScroll = [&](TDataSet&) { ++moves; };
    l.lister.RecList()->OnDblClick();
    EXPECT_EQ(moves, 0);
    EXPECT_FALSE(l.lister.Showing());
    l.lister.Show();
    l.list.Locate("KayitNo", 3);
    l.lister.RecList()->OnDblClick();
    EXPECT_EQ(l.linked.FieldByName("Adi").AsString(), QStringLiteral("Ayşe"));

    // A title click empties the filters and orders by the column.
    l.lister.Show();
    l.lister.SetFilter1Value("x");
    // The title click filters once for the emptied edit and once for the new order.
    l.filtered = 0;
    l.lister.OnTitleClick(l.lister, TColumn{"Adi", "Adı", 100});
    EXPECT_EQ(l.lister.Filter1Value(), "");
    EXPECT_EQ(l.lister.OrderFieldX, "Adi");
    EXPECT_EQ(l.filtered, 2) << "the emptied edit and the new order";
}

TEST(RecLister, LayoutFollowsTheWindow)
{
    Lister l;
    // The 314 width gives an 8-pixel margin on each side, so the list is 298 wide. Each column is
    // 147 and the columns are 4 apart, so the second starts at 8+147+4=159. At width 400 the list
    // is 384, each column is (384-4)/2=190, and the second starts at 8+190+4=202.
    EXPECT_EQ(l.lister.FormWidth(), 314);
    EXPECT_EQ(l.lister.FormHeight(), 408);
    EXPECT_EQ(l.lister.Label2()->geometry(), QRect(159, 8, 147, 17));
    EXPECT_EQ(l.lister.Edit1()->geometry(), QRect(8, 29, 147, 21));
    EXPECT_EQ(l.lister.RecList()->geometry(), QRect(8, 54, 298, 346));
    l.lister.SetFormWidth(400);
    EXPECT_EQ(l.lister.RecList()->width(), 384);
    EXPECT_EQ(l.lister.Label1()->width(), 190);
    EXPECT_EQ(l.lister.Label2()->x(), 202);
    EXPECT_EQ(l.lister.Edit2()->geometry(), QRect(202, 29, 190, 21));
}
