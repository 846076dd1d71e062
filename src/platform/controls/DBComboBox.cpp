#include "DBComboBox.h"

#include "EditKeys.h"

#include <QCollator>
#include <QLineEdit>
#include <QWheelEvent>

#include <algorithm>

TDBComboBox::TDBComboBox(QWidget* parent) : TDBFieldControl<QComboBox>(parent)
{
    // Picking an item is a change, also where an assistive client picks it.
    connect(this, &QComboBox::currentIndexChanged, this, [this] { ValueChanged(); });
    SetStyle(TComboBoxStyle::csDropDown);
}

TComboBoxStyle TDBComboBox::Style() const
{
    return isEditable() ? TComboBoxStyle::csDropDown : TComboBoxStyle::csDropDownList;
}

void TDBComboBox::SetStyle(TComboBoxStyle style)
{
    const bool wasEditable = isEditable();
    ShowingChange([&] { setEditable(style == TComboBoxStyle::csDropDown); });
    if (QLineEdit* edit = lineEdit(); edit && !wasEditable) {
        // Typed texts go into the field, never into the program's list.
        setInsertPolicy(QComboBox::NoInsert);
        connect(edit, &QLineEdit::textChanged, this, [this] { ValueChanged(); });
    }
    ShowCurrentField();
    EditingChanged();
}

void TDBComboBox::SetSorted(bool sorted)
{
    sorted_ = sorted;
    SetItems(Items());
}

QStringList TDBComboBox::Items() const
{
    QStringList items;
    for (int i = 0; i < count(); ++i)
        items.append(itemText(i));
    return items;
}

void TDBComboBox::SetItems(QStringList items)
{
    if (sorted_) {
        QCollator collator(QLocale(QLocale::Turkish, QLocale::Turkey));
        std::stable_sort(items.begin(), items.end(), collator);
    }
    ShowingChange([&] {
        clear();
        addItems(items);
    });
    ShowCurrentField();
}

void TDBComboBox::ShowField(const TField* field)
{
    const QString text = field ? field->AsString() : QString();
    setCurrentIndex(findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive));
    if (!isEditable())
        return;
    // The same text again would drop the selection a key types over.
    if (currentText() != text)
        setEditText(text);
    // A text wider than the box shows from its start, unless it is being typed.
    if (!lineEdit()->hasFocus())
        lineEdit()->setCursorPosition(0);
}

void TDBComboBox::WriteField(TField& field) { field.SetEditText(currentText()); }

bool TDBComboBox::ChangesValue(const QKeyEvent& event) const { return ChangesComboItem(event, isEditable()); }

void TDBComboBox::EditingChanged()
{
    if (QLineEdit* edit = lineEdit())
        edit->setReadOnly(!Editing());
}

void TDBComboBox::showPopup()
{
    if (OnDropDown)
        OnDropDown();
    if (Link().Edit())
        QComboBox::showPopup();
}

// The wheel changes the item only while the record is in edit, so that
// scrolling the form never starts editing.
void TDBComboBox::wheelEvent(QWheelEvent* event)
{
    if (Editing())
        QComboBox::wheelEvent(event);
    else
        event->ignore();
}
