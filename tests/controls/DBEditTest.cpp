/*
 * Tests for TDBEdit, a line edit bound to one field of the fixture's data set. They cover what it
 * shows as the record moves or the data set closes, how the first key puts the record into edit,
 * and when the typed text reaches the field. The tests build the control with EditOn and drive it
 * through the fixture's Enter, Leave and key helpers, so order matters: the field takes the text
 * only when focus leaves or the record is posted.
 */
#include "ControlFixture.h"
#include "ScriptedMessages.h"
#include "platform/controls/DBEdit.h"

#include <QClipboard>

namespace {

class DBEditTest : public ControlFixture {
protected:
    // The field is bound before the control is placed, so the test starts with the control already
    // showing the current record's value.
    TDBEdit* EditOn(const QString& fieldName)
    {
        auto* edit = new TDBEdit(&window);
        edit->SetDataField(fieldName);
        return Place(edit);
    }

    // Types after what the control holds.
    void Append(TDBEdit* edit, const QString& text)
    {
        Enter(edit);
        // End puts the cursor after the existing text, so "Ali" plus "can" reads "Alican" wherever
        // focus left the cursor.
        PressKey(edit, Qt::Key_End);
        TypeText(edit, text);
    }
};

}  // namespace

TEST_F(DBEditTest, ShowsTheFieldOfTheCurrentRecord)
{
    TDBEdit* edit = EditOn("Adi");
    EXPECT_EQ(edit->text(), "Ali");
    EXPECT_EQ(edit->accessibleName(), "Adi");
    EXPECT_TRUE(edit->isReadOnly()) << "outside edit the text cannot change";
    data.Next();
    EXPECT_EQ(edit->text(), QStringLiteral("Ayşe"));
    // Rebinding takes effect at once: on the second record, No shows 2.
    edit->SetDataField("No");
    EXPECT_EQ(edit->text(), "2");
    // Closing empties the text, and reopening goes back to the first record, whose No is 1.
    data.Close();
    EXPECT_EQ(edit->text(), "");
    data.Open();
    EXPECT_EQ(edit->text(), "1");
}

TEST_F(DBEditTest, TypingEditsTheRecordAndLeavingWritesTheText)
{
    TDBEdit* edit = EditOn("Adi");
    Append(edit, "can");
    // The first typed key moves the data set from browse into edit and lifts the control's
    // read-only state.
    EXPECT_EQ(data.State(), TDataSetState::dsEdit);
    EXPECT_FALSE(edit->isReadOnly());
    EXPECT_EQ(edit->text(), "Alican");
    EXPECT_EQ(FieldNamed("Adi").AsString(), "Ali") << "the field changes when the control is left";
    Leave();
    EXPECT_EQ(FieldNamed("Adi").AsString(), "Alican");
    // Post writes the field into row 0, column 1 of the storage, which is the Adi column.
    data.Post();
    EXPECT_EQ(data.stored[0][1].toString(), "Alican");
}

TEST_F(DBEditTest, TypingOverASelectionReplacesIt)
{
    // The first key puts the record into edit; the selection it types over stays.
    TDBEdit* edit = EditOn("Adi");
    Enter(edit);
    // Ctrl+A selects all of "Ali", so "Can" replaces it instead of following it.
    PressKey(edit, Qt::Key_A, Qt::ControlModifier);
    TypeText(edit, "Can");
    EXPECT_EQ(edit->text(), "Can");
    Leave();
    EXPECT_EQ(FieldNamed("Adi").AsString(), "Can");
}

TEST_F(DBEditTest, PostingWritesTheTextOfTheFocusedControl)
{
    TDBEdit* edit = EditOn("Sehir");
    Append(edit, "'de");
    // Post is called while the edit still has focus, yet the stored value includes the appended
    // text, and the control returns to read-only in browse.
    data.Post();
    EXPECT_EQ(data.stored[0][2].toString(), QStringLiteral("İzmir'de"));
    EXPECT_TRUE(edit->isReadOnly());
}

TEST_F(DBEditTest, EscapeBringsTheFieldBack)
{
    TDBEdit* edit = EditOn("Adi");
    Append(edit, "xyz");
    // Escape drops the typed text and shows the field's value again, so the following Leave writes
    // nothing and the data set stays unmodified.
    PressKey(edit, Qt::Key_Escape);
    EXPECT_EQ(edit->text(), "Ali");
    Leave();
    EXPECT_EQ(FieldNamed("Adi").AsString(), "Ali");
    EXPECT_FALSE(data.Modified());
}

TEST_F(DBEditTest, KeysAreDroppedWhereTheRecordCannotChange)
{
    // Two ways the record can be barred from change: the control itself is read-only, or the data
    // set refuses changes through canModify.
    const struct {
        const char* name;
        bool readOnlyControl;
        bool readOnlyData;
    } cases[] = {{"read-only control", true, false}, {"read-only data set", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the control is built, so the new control meets the data set already in this
        // state.
        data.canModify = !c.readOnlyData;
        TDBEdit* edit = EditOn("Adi");
        edit->SetReadOnly(c.readOnlyControl);
        // Neither the typed x nor the Backspace may alter "Ali", and the data set must stay in
        // browse.
        Append(edit, "x");
        PressKey(edit, Qt::Key_Backspace);
        EXPECT_EQ(edit->text(), "Ali");
        EXPECT_EQ(data.State(), TDataSetState::dsBrowse);
        EXPECT_TRUE(edit->isReadOnly());
        // Deleted at the end of the pass, so the next case starts with a fresh control on the same
        // field.
        delete edit;
    }
}

TEST_F(DBEditTest, RefusedTextIsReportedAndTheFocusComesBack)
{
    ScriptedMessages messages;
    TDBEdit* edit = EditOn("No");
    // No is an integer field and "1a" cannot be converted, so leaving raises one message and the
    // field keeps 1.
    Append(edit, "a");
    Leave();
    ASSERT_EQ(messages.asked.size(), 1u);
    EXPECT_TRUE(messages.asked[0].Text.contains(QStringLiteral("tam sayı"))) << messages.asked[0].Text.toStdString();
    EXPECT_EQ(FieldNamed("No").AsInteger(), 1);
    // Focus comes back through the event loop, so pending events are processed before focus is
    // checked.
    QApplication::processEvents();
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->text(), "1a") << "kept for the user to correct";
}

// Typing stops at the field's size; a longer text pasted whole is kept whole
// and refused, naming the field, when it is written: never cut short.
TEST_F(DBEditTest, TypingStopsAtTheSizeAndALongerPasteIsRefusedNotCut)
{
    ScriptedMessages messages;
    TDBEdit* edit = EditOn("Adi");  // 10 characters
    // Adi holds 10 characters. "Ali" leaves room for 7, so the keys 8 and 9 are dropped as they
    // are typed, which gives "Ali1234567" and no message.
    Append(edit, "123456789");
    EXPECT_EQ(edit->text(), "Ali1234567") << "the keys that found no room are refused";
    Leave();
    EXPECT_EQ(FieldNamed("Adi").AsString(), "Ali1234567");
    EXPECT_TRUE(messages.asked.empty());

    const QString pasted = QStringLiteral("Abdurrahmanoğlu");
    QApplication::clipboard()->setText(pasted);
    Enter(edit);
    PressKey(edit, Qt::Key_A, Qt::ControlModifier);
    // Ctrl+A and then Ctrl+V replace everything with the 15-character clipboard text, which is not
    // cut to 10.
    PressKey(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), pasted) << "the paste comes in whole";
    Leave();
    ASSERT_EQ(messages.asked.size(), 1u);
    // The message names the field and gives its size, 10, and the number of characters written,
    // 15.
    EXPECT_EQ(messages.asked[0].Text, QStringLiteral("'Adi' alanına en çok 10 karakter yazılabilir (yazılan: 15)."));
    EXPECT_EQ(FieldNamed("Adi").AsString(), "Ali1234567") << "nothing of the paste was stored";
    QApplication::processEvents();
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->text(), pasted) << "kept for the user to shorten";
}
