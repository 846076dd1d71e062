/*
 * Tests two data-aware controls against a one-record in-memory data set that is reached through a
 * data source. The first is a combo box that shows and stores a field either as an item position
 * or through a parallel list of stored values. The second is a calendar drop-down that reads and
 * writes the date or date-time field of a linked edit. Each test binds its control before opening
 * the data set, so the first record is shown as soon as it opens. Each then drives the control and
 * checks its display, the record's field and the data set's state.
 */
#include "TestSupport.h"
#include "components/DBCombos.h"
#include "components/DatePicker.h"
#include "platform/controls/DBEdit.h"
#include "platform/data/DataSource.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// One student: the way the entitlement was earned (a number), a text, a
// date and a date-time.
class Student : public TDataSet {
public:
    // The record starts with position 1 and a lower-case text, so the combo tests can check a
    // stored index and a match that ignores letter case; both dates start null.
    QVariantList row{QVariant(1), QStringLiteral("kadın"), QVariant(), QVariant()};
    bool canModify = true;
    // The date picker test switches this off to show that a record that cannot change is left
    // alone.
    bool CanModify() const override { return canModify; }

protected:
    void InternalOpen(std::vector<TFieldDef>& fields, std::vector<QVariantList>& rows) override
    {
        fields = {{"HakedisTipi", TFieldType::ftSmallint, 0, false},
                  {"Cinsiyeti", TFieldType::ftString, 6, false},
                  {"DogumTarihi", TFieldType::ftDate, 0, false},
                  {"KayitZamani", TFieldType::ftDateTime, 0, false}};
        rows = {row};
    }
    // Posting copies the edited values back into row, which the date-time test then reads by field
    // index to see what reached the store.
    void InternalPost(const QVariantList&, QVariantList& values) override { row = values; }
    void InternalDelete(const QVariantList&) override {}
};

struct Bound {
    Student data;
    TDataSource source;
    Bound() { source.SetDataSet(&data); }
};

}  // namespace

TEST(DBCombos, ItemIndexStoresPositions)
{
    Bound bound;
    TDBCombos combo;
    combo.SetItems({QStringLiteral("Sınavsız"), QStringLiteral("Sınavla")});
    combo.SetUseItemIndex(true);
    // Storing positions forces the drop-down-list style, since a typed text has no position.
    EXPECT_EQ(combo.Style(), TComboBoxStyle::csDropDownList);
    combo.SetDataSource(&bound.source);
    combo.SetDataField("HakedisTipi");
    bound.data.Open();
    // The field holds 1, which selects the second item.
    EXPECT_EQ(combo.currentText(), QStringLiteral("Sınavla"));

    const struct {
        QString stored;
        int index;
    } cases[] = {{"0", 0}, {"1", 1}, {"5", -1}, {"x", -1}, {"", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        combo.SetComboValue(c.stored);
        EXPECT_EQ(combo.currentIndex(), c.index);
    }

    // Picking "Sınavsız" stores 0.
    bound.data.Edit();
    combo.setCurrentIndex(0);
    // A negative base is clamped to 0.
    combo.SetBaseItemIndex(-3);
    EXPECT_EQ(combo.BaseItemIndex(), 0);
    EXPECT_EQ(combo.GetComboValue(), "0");
    // The base is added to the position before it is stored: item 0 with base 10 stores "10".
    combo.SetBaseItemIndex(10);
    EXPECT_EQ(combo.GetComboValue(), "10");
}

TEST(DBCombos, ValuesAndTexts)
{
    Bound bound;
    TDBCombos combo;
    combo.SetItems({"Erkek", QStringLiteral("Kadın"), "Belirsiz"});
    combo.SetDataSource(&bound.source);
    combo.SetDataField("Cinsiyeti");
    combo.SetStyle(TComboBoxStyle::csDropDownList);
    bound.data.Open();
    // The field holds "kadın" and the item is "Kadın", and the item is found anyway.
    EXPECT_EQ(combo.currentText(), QStringLiteral("Kadın")) << "letter case does not matter";

    // There are only two values for three items, so the third item has no stored value.
    combo.SetValues({"E", "K"});
    combo.SetUseValues(true);
    // Lookup by value also ignores case: "k" finds "K" at index 1.
    combo.SetComboValue("k");
    EXPECT_EQ(combo.currentIndex(), 1);
    combo.setCurrentIndex(2);
    EXPECT_EQ(combo.GetComboValue(), "") << "an item without a value stores the empty text";
    combo.setCurrentIndex(0);
    EXPECT_EQ(combo.GetComboValue(), "E");
}

TEST(DBEditDates, OpensOnTheFieldAndWritesAChangedDate)
{
    Bound bound;
    TDBEdit edit;
    edit.SetDataSource(&bound.source);
    edit.SetDataField("DogumTarihi");
    TDBEditDates picker;
    picker.SetDBEdit(&edit);
    // Fixing the current date makes the opening date of an empty field predictable.
    picker.CurrentDate = QDate(2000, 1, 1);
    bound.data.Open();

    // An empty field opens on the current date; closing unchanged touches nothing.
    picker.Enter();
    EXPECT_EQ(picker.Calendar()->selectedDate(), QDate(2000, 1, 1));
    picker.CloseUp();
    EXPECT_EQ(bound.data.State(), TDataSetState::dsBrowse);

    picker.Enter();
    picker.Calendar()->setSelectedDate(QDate(2005, 2, 28));
    picker.CloseUp();
    // A changed date puts the data set into edit mode before the field is written.
    EXPECT_EQ(bound.data.State(), TDataSetState::dsEdit);
    EXPECT_EQ(bound.data.FieldByName("DogumTarihi").Value(), QVariant(QDate(2005, 2, 28)));
    bound.data.Post();
    picker.Enter();
    // After posting, the calendar opens on the stored date rather than on the current date.
    EXPECT_EQ(picker.Calendar()->selectedDate(), QDate(2005, 2, 28));

    // Not a date field, or a record that cannot change: nothing happens.
    const struct {
        const char* name;
        std::function<void()> setUp;
    } refusals[] = {
        {"text field", [&] { edit.SetDataField("Cinsiyeti"); }},
        {"read-only edit", [&] { edit.SetReadOnly(true); }},
        {"read-only data", [&] { bound.data.canModify = false; }},
        {"no edit", [&] { picker.SetDBEdit(nullptr); }},
    };
    // Each case applies one refusing condition and checks that the earlier posted date survives in
    // browse mode. It then restores every condition, so the next case starts from a working setup.
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.name);
        r.setUp();
        picker.Enter();
        picker.Calendar()->setSelectedDate(QDate(2010, 5, 5));
        picker.CloseUp();
        EXPECT_EQ(bound.data.State(), TDataSetState::dsBrowse);
        EXPECT_EQ(bound.data.FieldByName("DogumTarihi").Value(), QVariant(QDate(2005, 2, 28)));
        edit.SetDataField("DogumTarihi");
        edit.SetReadOnly(false);
        bound.data.canModify = true;
        picker.SetDBEdit(&edit);
    }
}

TEST(DBEditDates, APickedDayKeepsTheTimeOfADateTimeField)
{
    const struct {
        const char* field;
        QVariant stored;
        QVariant picked;  // the next day, by the arrow key in the calendar
    } cases[] = {
        {"DogumTarihi", QDate(2024, 3, 5), QDate(2024, 3, 6)},
        {"KayitZamani", QDateTime(QDate(2024, 3, 5), QTime(14, 30)), QDateTime(QDate(2024, 3, 6), QTime(14, 30))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        Bound bound;
        // The date field is the next-to-last column and the date-time field the last, so the
        // stored value goes at size minus 2 or size minus 1.
        bound.data.row[bound.data.row.size() - (QLatin1StringView(c.field) == u"KayitZamani" ? 1 : 2)] = c.stored;
        QWidget window;
        auto* layout = new QHBoxLayout(&window);
        auto* edit = new TDBEdit(&window);
        edit->SetDataSource(&bound.source);
        edit->SetDataField(QString::fromLatin1(c.field));
        auto* picker = new TDBEditDates(&window);
        picker->SetDBEdit(edit);
        layout->addWidget(edit);
        layout->addWidget(picker);
        bound.data.Open();
        window.show();

        // The timer is queued before the click so that it runs while the click is still being
        // handled; the checks right after the click expect the picked day to be written already.
        // The right arrow moves one day and Return accepts it.
        QTimer::singleShot(0, picker, [picker] {
            auto* days = picker->Calendar()->findChild<QTableView*>();
            ASSERT_NE(days, nullptr);
            QTest::keyClick(days, Qt::Key_Right);
            QTest::keyClick(days, Qt::Key_Return);
        });
        QTest::mouseClick(picker, Qt::LeftButton);
        const TField& field = bound.data.FieldByName(QString::fromLatin1(c.field));
        // In the date-time case the new day keeps 14:30.
        EXPECT_EQ(field.Value().toString(), c.picked.toString());
        bound.data.Post();
        EXPECT_EQ(bound.data.row[field.Index()].toString(), c.picked.toString());
    }
}
