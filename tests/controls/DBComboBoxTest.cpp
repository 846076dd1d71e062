/*
 * Checks TDBComboBox bound to the Sehir field. ComboOn sets the style, then the three items, then
 * the field, and places the combo. The cases check Turkish sort order, how each style shows and
 * writes the field, that typed text is not added to the list, that typing replaces a selection,
 * and that a read-only combo keeps its list closed.
 */
#include "ControlFixture.h"
#include "platform/controls/DBComboBox.h"

#include <QAbstractItemView>

namespace {

class DBComboBoxTest : public ControlFixture {
protected:
    TDBComboBox* ComboOn(const QString& fieldName, TComboBoxStyle style)
    {
        auto* combo = new TDBComboBox(&window);
        combo->SetStyle(style);
        combo->SetItems({"Ankara", QStringLiteral("Çorum"), QStringLiteral("İzmir")});
        combo->SetDataField(fieldName);
        return Place(combo);
    }
};

}  // namespace

TEST_F(DBComboBoxTest, SortedItemsFollowTurkishOrder)
{
    TDBComboBox combo;
    combo.SetItems({"Zonguldak", QStringLiteral("İzmir"), "Ordu", QStringLiteral("Çorum"), QStringLiteral("Iğdır"),
                    QStringLiteral("Ödemiş"), "Ankara"});
    // The order stays as given until SetSorted is called.
    EXPECT_EQ(combo.Items().first(), "Zonguldak") << "unsorted, the order given stays";
    combo.SetSorted(true);
    EXPECT_EQ(combo.Items(), QStringList({"Ankara", QStringLiteral("Çorum"), QStringLiteral("Iğdır"), QStringLiteral("İzmir"),
                                          "Ordu", QStringLiteral("Ödemiş"), "Zonguldak"}));
}

TEST_F(DBComboBoxTest, ListShowsTheFieldAndWritesThePickedItem)
{
    TDBComboBox* combo = ComboOn("Sehir", TComboBoxStyle::csDropDownList);
    EXPECT_FALSE(combo->isEditable());
    // The first record's city is İzmir, the third item.
    EXPECT_EQ(combo->currentText(), QStringLiteral("İzmir"));
    EXPECT_EQ(combo->accessibleName(), "Sehir");
    Enter(combo);
    // Up moves from İzmir to Çorum and starts editing.
    PressKey(combo, Qt::Key_Up);
    EXPECT_EQ(data.State(), TDataSetState::dsEdit);
    EXPECT_EQ(combo->currentText(), QStringLiteral("Çorum"));
    Leave();
    EXPECT_EQ(FieldNamed("Sehir").AsString(), QStringLiteral("Çorum"));
    // Moving to the last record posts the first. The last record's city is null, so no item is
    // current.
    data.Last();  // posts
    EXPECT_EQ(data.stored[0][2].toString(), QStringLiteral("Çorum"));
    EXPECT_EQ(combo->currentIndex(), -1) << "a null value is no item";
    EXPECT_EQ(combo->currentText(), "");
}

TEST_F(DBComboBoxTest, DropDownTakesTypedTextsWithoutAddingThemToTheList)
{
    TDBComboBox* combo = ComboOn("Sehir", TComboBoxStyle::csDropDown);
    data.Next();
    EXPECT_EQ(combo->currentText(), QStringLiteral("Çorum"));
    Enter(combo);
    // End followed by five Backspaces erases the five letters of "Çorum".
    PressKey(combo, Qt::Key_End);
    for (int i = 0; i < 5; ++i)
        PressKey(combo, Qt::Key_Backspace);
    TypeText(combo, "Bursa");
    PressKey(combo, Qt::Key_Return);
    Leave();
    EXPECT_EQ(FieldNamed("Sehir").AsString(), "Bursa");
    // The list still holds three items, so the typed text was not added.
    EXPECT_EQ(combo->Items().size(), 3);
    data.Post();
    EXPECT_EQ(data.stored[1][2].toString(), "Bursa");
}

TEST_F(DBComboBoxTest, TypingOverASelectionReplacesIt)
{
    TDBComboBox* combo = ComboOn("Sehir", TComboBoxStyle::csDropDown);
    Enter(combo);
    // Ctrl+A selects all the text, so typing replaces it.
    PressKey(combo, Qt::Key_A, Qt::ControlModifier);
    TypeText(combo, "Bursa");
    EXPECT_EQ(combo->currentText(), "Bursa");
    Leave();
    EXPECT_EQ(FieldNamed("Sehir").AsString(), "Bursa");
}

TEST_F(DBComboBoxTest, ListDoesNotOpenWhereTheRecordCannotChange)
{
    TDBComboBox* combo = ComboOn("Sehir", TComboBoxStyle::csDropDownList);
    // While read-only, the popup stays closed, Down does not change the item, and no edit begins.
    combo->SetReadOnly(true);
    combo->showPopup();
    EXPECT_FALSE(combo->view()->isVisible());
    Enter(combo);
    PressKey(combo, Qt::Key_Down);
    EXPECT_EQ(combo->currentText(), QStringLiteral("İzmir"));
    EXPECT_EQ(data.State(), TDataSetState::dsBrowse);

    combo->SetReadOnly(false);
    combo->showPopup();
    EXPECT_TRUE(combo->view()->isVisible());
    EXPECT_EQ(data.State(), TDataSetState::dsEdit) << "opening the list starts editing";
    // Closes the list opened above.
    combo->hidePopup();
}
