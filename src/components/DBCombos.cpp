/*
 * Maps between the combo box's selection and the text a field stores: the item text, the matching
 * Values entry, or the item's position plus BaseItemIndex. The editable drop-down style passes
 * typed text through unchanged. ShowField and WriteField go only through SetComboValue and
 * GetComboValue, so the field sees nothing but that text.
 */
#include "DBCombos.h"

#include "platform/data/Field.h"

TDBCombos::TDBCombos(QWidget* parent) : TDBComboBox(parent) {}

void TDBCombos::SetValues(const QStringList& values)
{
    values_ = values;
    ShowCurrentField();
}

void TDBCombos::SetUseValues(bool use)
{
    useValues_ = use;
    // The two modes exclude each other, and either one forces a list-only style so the stored
    // value comes from an item.
    if (use) {
        useItemIndex_ = false;
        SetStyle(TComboBoxStyle::csDropDownList);
    }
}

void TDBCombos::SetUseItemIndex(bool use)
{
    useItemIndex_ = use;
    if (use) {
        useValues_ = false;
        SetStyle(TComboBoxStyle::csDropDownList);
    }
}

void TDBCombos::SetBaseItemIndex(int base) { baseItemIndex_ = std::max(base, 0); }

QString TDBCombos::GetComboValue() const
{
    if (Style() == TComboBoxStyle::csDropDown)
        return currentText();
    const int index = currentIndex();
    if (index < 0)
        return {};
    if (useItemIndex_)
        return QString::number(index + baseItemIndex_);
    if (!useValues_)
        return itemText(index);
    return index < values_.size() ? values_.at(index) : QString();
}

void TDBCombos::SetComboValue(const QString& value)
{
    if (value == GetComboValue())
        return;
    if (Style() != TComboBoxStyle::csDropDown) {
        int index = -1;
        if (value.isEmpty()) {
            // nothing selected
        } else if (useItemIndex_) {
            bool ok = false;
            const int number = value.toInt(&ok);
            // E.g. base 1 and value "3" select index 2; a value that is not a number selects
            // nothing.
            index = ok ? number - baseItemIndex_ : -1;
        } else {
            const QStringList list = useValues_ ? values_ : Items();
            for (qsizetype i = 0; i < list.size() && index < 0; ++i) {
                if (list.at(i).compare(value, Qt::CaseInsensitive) == 0)
                    index = static_cast<int>(i);
            }
        }
        setCurrentIndex(index >= 0 && index < count() ? index : -1);
        return;
    }
    setEditText(value);
    // The edit text is set again because changing the current index replaces it with the item's
    // text, e.g. typed "abc" matching item "ABC".
    setCurrentIndex(value.isEmpty() ? -1 : findText(value, Qt::MatchFixedString));
    setEditText(value);
}

void TDBCombos::ShowField(const TField* field) { SetComboValue(field ? field->EditText() : QString()); }

void TDBCombos::WriteField(TField& field) { field.SetEditText(GetComboValue()); }
