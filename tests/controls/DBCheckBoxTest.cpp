/*
 * Checks TDBCheckBox bound to the Mezun field. CheckBoxOn places a box bound to a field, and
 * Toggle focuses the box and presses Space. The cases check what is shown on each record, that
 * toggling starts editing and writes the inverted boolean, and that a record that cannot change
 * stops the toggle.
 */
#include "ControlFixture.h"
#include "platform/controls/DBCheckBox.h"

namespace {

class DBCheckBoxTest : public ControlFixture {
protected:
    TDBCheckBox* CheckBoxOn(const QString& fieldName)
    {
        auto* box = new TDBCheckBox(QStringLiteral("Mezun oldu"), &window);
        box->SetDataField(fieldName);
        return Place(box);
    }
    void Toggle(TDBCheckBox* box)
    {
        Enter(box);
        PressKey(box, Qt::Key_Space, Qt::NoModifier, " ");
    }
};

}  // namespace

TEST_F(DBCheckBoxTest, ShowsTheBooleanField)
{
    TDBCheckBox* box = CheckBoxOn("Mezun");
    EXPECT_EQ(box->accessibleName(), QStringLiteral("Mezun oldu"));
    // A null value is shown unchecked, just like false.
    const bool shown[] = {true, false, false};  // the third is null
    for (const bool checked : shown) {
        EXPECT_EQ(box->isChecked(), checked) << data.RecNo();
        data.Next();
    }
}

TEST_F(DBCheckBoxTest, TogglingEditsAndWritesTheBoolean)
{
    TDBCheckBox* box = CheckBoxOn("Mezun");
    Toggle(box);
    EXPECT_EQ(data.State(), TDataSetState::dsEdit);
    EXPECT_FALSE(box->isChecked());
    data.Post();
    EXPECT_EQ(data.stored[0][3], QVariant(false));

    // The last record's null value shows unchecked, so toggling writes true. The value reaches the
    // field once focus leaves.
    data.Last();
    Toggle(box);
    Leave();
    EXPECT_EQ(FieldNamed("Mezun").Value(), QVariant(true));
}

TEST_F(DBCheckBoxTest, DoesNotToggleWhereTheRecordCannotChange)
{
    data.canModify = false;
    TDBCheckBox* box = CheckBoxOn("Mezun");
    Toggle(box);
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(data.State(), TDataSetState::dsBrowse);
}
