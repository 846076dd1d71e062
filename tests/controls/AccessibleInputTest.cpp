// Values that reach the data-aware controls the way assistive technology
// (screen readers, on-screen keyboards, dictation) sends them: through the
// widget's accessibility interface, not as key presses.

#include "ControlFixture.h"
#include "platform/controls/DBCheckBox.h"
#include "platform/controls/DBComboBox.h"
#include "platform/controls/DBEdit.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleEditableTextInterface>

#include <functional>

namespace {

// Adds two helpers to the fixture: one binds a data-aware edit to a field, the other fetches a
// widget's accessibility interface.
class AccessibleInputTest : public ControlFixture {
protected:
    // The field name is set before Place links the edit to the data source and shows the window
    // active.
    TDBEdit* EditOn(const QString& fieldName)
    {
        auto* edit = new TDBEdit(&window);
        edit->SetDataField(fieldName);
        return Place(edit);
    }

    static QAccessibleInterface* Accessible(QWidget* widget)
    {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
        // EXPECT is used because ASSERT cannot appear in a function that returns a value. A null
        // interface is reported and still returned.
        EXPECT_NE(face, nullptr);
        return face;
    }
};

}  // namespace

// Each case changes the first record's Adi text, "Ali", through the interface. Inserting "can" at
// position 3 gives "Alican", replacing the first character with "E" gives "Eli", and deleting it
// gives "li".
TEST_F(AccessibleInputTest, TextSetThroughTheInterfaceIsStored)
{
    using Change = std::function<void(QAccessibleInterface*)>;
    const struct {
        const char* name;
        Change change;
        const char* stored;
    } cases[] = {
        {"set the value", [](QAccessibleInterface* face) { face->setText(QAccessible::Value, "Can"); }, "Can"},
        {"insert", [](QAccessibleInterface* face) { face->editableTextInterface()->insertText(3, "can"); }, "Alican"},
        {"replace", [](QAccessibleInterface* face) { face->editableTextInterface()->replaceText(0, 1, "E"); }, "Eli"},
        {"delete", [](QAccessibleInterface* face) { face->editableTextInterface()->deleteText(0, 1); }, "li"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Closing the set, reloading the graduates and reopening gives every case an untouched
        // first record, since the previous case posted its change.
        data.Close();
        data.stored = MemoryDataSet::Graduates();
        data.Open();
        TDBEdit* edit = EditOn("Adi");
        c.change(Accessible(edit));
        EXPECT_EQ(edit->text(), c.stored);
        // The change through the interface alone puts the data set into edit state, with no key
        // press involved.
        EXPECT_EQ(data.State(), TDataSetState::dsEdit);
        data.Post();
        // Column 1 of stored row 0 is where Adi is kept.
        EXPECT_EQ(data.stored[0][1].toString(), c.stored);
        // Deleting the edit means the next case's edit is the only control bound to the field.
        delete edit;
    }
}

// In the first record Mezun starts checked. The toggle must store false in column 3 and the combo
// text must reach Sehir in column 2, with a single Post.
TEST_F(AccessibleInputTest, ComboTextAndCheckBoxToggleAreStored)
{
    auto* combo = new TDBComboBox(&window);
    combo->SetItems({"Ankara", QStringLiteral("İzmir")});
    combo->SetDataField("Sehir");
    Place(combo);
    auto* box = Place(new TDBCheckBox(QStringLiteral("Mezun oldu"), &window));
    box->SetDataField("Mezun");
    ASSERT_TRUE(box->isChecked());

    // The text goes to the combo's line edit, which is where an editable combo holds its text.
    Accessible(combo->lineEdit())->setText(QAccessible::Value, "Bursa");
    Accessible(box)->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(data.State(), TDataSetState::dsEdit);
    data.Post();
    EXPECT_EQ(data.stored[0][2].toString(), "Bursa");
    EXPECT_EQ(data.stored[0][3], QVariant(false));

    // An item picked by the program for an assistive client (as some
    // platforms' bridges do) counts as well.
    combo->SetStyle(TComboBoxStyle::csDropDownList);
    // No Edit call comes before this. Changing the index from code is enough to start editing, so
    // the second Post stores "Ankara".
    combo->setCurrentIndex(0);
    data.Post();
    EXPECT_EQ(data.stored[0][2].toString(), "Ankara");
}

// Scrolling away and back, refilling the items and switching styles must all leave the set in
// browse state.
TEST_F(AccessibleInputTest, ShowingTheFieldIsNoChange)
{
    TDBEdit* edit = EditOn("Adi");
    auto* combo = new TDBComboBox(&window);
    combo->SetDataField("Sehir");
    Place(combo);
    auto* box = Place(new TDBCheckBox(QStringLiteral("Mezun oldu"), &window));
    box->SetDataField("Mezun");

    // Moving, filling a list, changing its style.
    data.Next();
    data.Prior();
    combo->SetItems({QStringLiteral("Çorum"), QStringLiteral("İzmir")});
    combo->SetStyle(TComboBoxStyle::csDropDownList);
    combo->SetStyle(TComboBoxStyle::csDropDown);
    EXPECT_EQ(data.State(), TDataSetState::dsBrowse);

    // A value the program writes into the field shows and is what is stored.
    data.Edit();
    FieldNamed("Adi").SetAsString("Can");
    FieldNamed("Sehir").SetAsString("Bursa");
    FieldNamed("Mezun").SetAsBoolean(false);
    EXPECT_EQ(edit->text(), "Can");
    EXPECT_EQ(combo->currentText(), "Bursa");
    EXPECT_FALSE(box->isChecked());
    // Values the program writes reach the controls without marking any of them Modified.
    EXPECT_FALSE(edit->Modified() || combo->Modified() || box->Modified());
    data.Post();
    // Row 0 keeps its key 1 and takes the three values written.
    EXPECT_EQ(data.stored[0], QVariantList({1, "Can", "Bursa", false}));
}

// When the record cannot change, the edit reverts to the field's "Ali" and no edit state begins.
TEST_F(AccessibleInputTest, TextTheRecordCannotTakeGivesWayToTheField)
{
    data.canModify = false;
    TDBEdit* edit = EditOn("Adi");
    Accessible(edit)->setText(QAccessible::Value, "Can");
    EXPECT_EQ(edit->text(), "Ali");
    EXPECT_EQ(data.State(), TDataSetState::dsBrowse);
    EXPECT_FALSE(edit->Modified());
}
