/*
 * Builds the control that edits one inspector attribute and turns what the user does into the
 * attribute's value as text. MakeInspectorEditor picks an editor class by the attribute's editor
 * kind. Each class creates its widget as a child of the given parent and keeps a pointer to it.
 * Show puts a value in the widget, with nullopt meaning the selected objects differ, and most
 * editors block the widget's signals meanwhile so that showing a value never reads as an edit.
 * Committed is emitted only from user actions, and the text, number and name editors keep the
 * value last shown so that leaving a field unchanged commits nothing.
 */
#include "InspectorEditors.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QCompleter>
#include <QDoubleSpinBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QSignalBlocker>
#include <QToolButton>

namespace {

// Lengths and font sizes as the file allows them.
constexpr double Largest = 100000;

QString NumberText(double value) { return QString::number(value, 'g', 10); }

class TTextEditor : public TInspectorEditor {
public:
    TTextEditor(const TInspectorAttribute& attribute, QWidget* parent)
        : TInspectorEditor(parent), edit_(new QLineEdit(parent))
    {
        edit_->setAccessibleName(attribute.Label);
        edit_->setReadOnly(attribute.ReadOnly);
        // Font names offer the installed font families as completions, matched without regard to
        // case.
        if (attribute.Name == u"FontName") {
            auto* completer = new QCompleter(QFontDatabase::families(), edit_);
            completer->setCaseSensitivity(Qt::CaseInsensitive);
            edit_->setCompleter(completer);
        }
        // Only what was typed: passing through a field left empty for
        // differing values must not clear them.
        connect(edit_, &QLineEdit::editingFinished, this, [this] {
            // isModified is true only after typing, because setText in Show resets it. Clearing it
            // here keeps a second editingFinished, as on focus loss after Return, from committing
            // again.
            if (!edit_->isModified() || edit_->isReadOnly())
                return;
            edit_->setModified(false);
            // While the values differ (shown_ empty), any typed text is committed, even text that
            // matches one object's value; otherwise only a change from the shown text is
            // committed.
            if (!shown_ || edit_->text() != *shown_)
                emit Committed(edit_->text());
        });
    }

    QWidget* Widget() const override { return edit_; }
    void Show(const std::optional<QString>& value) override
    {
        shown_ = value;
        // Differing values show an empty line with a placeholder instead of one object's value.
        edit_->setText(value.value_or(QString()));
        edit_->setPlaceholderText(value ? QString() : QStringLiteral("(farklı)"));
    }

private:
    QLineEdit* edit_;
    std::optional<QString> shown_;
};

// A spin box whose lowest step shows nothing: the objects' values differ.
class TNumberEditor : public TInspectorEditor {
public:
    TNumberEditor(const TInspectorAttribute& attribute, QWidget* parent, const QString& suffix, double lowest)
        : TInspectorEditor(parent), spin_(new QDoubleSpinBox(parent)), lowest_(lowest)
    {
        spin_->setAccessibleName(attribute.Label);
        spin_->setSuffix(suffix);
        spin_->setDecimals(2);
        // Font sizes step by whole points, lengths by half millimetres.
        spin_->setSingleStep(suffix == u" pt" ? 1 : 0.5);
        // One step below lowest is the blank special value. For a font size (lowest 1, step 1) the
        // range starts at 0, shown blank; for a length with lowest -100000 it starts at -100000.5.
        spin_->setRange(lowest - spin_->singleStep(), Largest);
        spin_->setSpecialValueText(QStringLiteral(" "));
        spin_->setKeyboardTracking(false);
        spin_->setReadOnly(attribute.ReadOnly);
        connect(spin_, &QDoubleSpinBox::editingFinished, this, [this] { Commit(); });
    }

    QWidget* Widget() const override { return spin_; }
    void Show(const std::optional<QString>& value) override
    {
        const QSignalBlocker block(spin_);
        shown_ = value;
        // Differing values set the minimum, which the special value text shows as blank.
        spin_->setValue(value ? value->toDouble() : spin_->minimum());
    }

private:
    void Commit()
    {
        // The blank minimum lies below lowest, so leaving a field of differing values untouched
        // commits nothing. A typed value between the minimum and lowest, such as 0.5 pt, is
        // ignored the same way.
        if (spin_->isReadOnly() || spin_->value() < lowest_)
            return;
        const QString text = NumberText(spin_->value());
        // The shown text is compared as a number within 1e-9, so a shown "12.50" and 12.5 in the
        // box count as equal and are not written again.
        if (!shown_ || qAbs(shown_->toDouble() - spin_->value()) > 1e-9)
            emit Committed(text);
    }

    QDoubleSpinBox* spin_;
    double lowest_;
    std::optional<QString> shown_;
};

class TChoiceEditor : public TInspectorEditor {
public:
    TChoiceEditor(const TInspectorAttribute& attribute, QWidget* parent)
        : TInspectorEditor(parent), combo_(new QComboBox(parent))
    {
        combo_->setAccessibleName(attribute.Label);
        // Each choice keeps its written value as the item's data and shows its label.
        for (const auto& [value, label] : attribute.Choices)
            combo_->addItem(label, value);
        // activated fires only on a user's pick, and there is no comparison with the shown value,
        // so picking the item already shown commits its value again.
        connect(combo_, &QComboBox::activated, this,
                [this](int index) { emit Committed(combo_->itemData(index).toString()); });
    }

    QWidget* Widget() const override { return combo_; }
    void Show(const std::optional<QString>& value) override
    {
        const QSignalBlocker block(combo_);
        // findData returns -1 for a value that is not among the choices, so such a value shows no
        // item, just as differing values do.
        combo_->setCurrentIndex(value ? combo_->findData(*value) : -1);
    }

private:
    QComboBox* combo_;
};

class TCheckEditor : public TInspectorEditor {
public:
    TCheckEditor(const TInspectorAttribute& attribute, QWidget* parent)
        : TInspectorEditor(parent), box_(new QCheckBox(parent))
    {
        box_->setAccessibleName(attribute.Label);
        // clicked is emitted only by the user. From the partly checked state, a click moves the
        // box to checked and commits "1".
        connect(box_, &QCheckBox::clicked, this,
                [this](bool checked) { emit Committed(checked ? QStringLiteral("1") : QStringLiteral("0")); });
    }

    QWidget* Widget() const override { return box_; }
    void Show(const std::optional<QString>& value) override
    {
        const QSignalBlocker block(box_);
        // Show turns tristate on only for differing values, so the partial state is what marks
        // them.
        box_->setTristate(!value);
        box_->setCheckState(!value ? Qt::PartiallyChecked : *value == u"1" ? Qt::Checked : Qt::Unchecked);
    }

private:
    QCheckBox* box_;
};

// One check box a flag; with the objects differing all show partly checked,
// and a click sets the set the boxes then show on every object.
class TFlagsEditor : public TInspectorEditor {
public:
    TFlagsEditor(const TInspectorAttribute& attribute, QWidget* parent)
        : TInspectorEditor(parent), row_(new QWidget(parent))
    {
        row_->setAccessibleName(attribute.Label);
        auto* layout = new QHBoxLayout(row_);
        layout->setContentsMargins(0, 0, 0, 0);
        for (const auto& [value, label] : attribute.Choices) {
            auto* box = new QCheckBox(label, row_);
            box->setAccessibleName(QStringLiteral("%1: %2").arg(attribute.Label, label));
            // The flag's written value is stored on the box as a property, which Show and Commit
            // read back.
            box->setProperty("flag", value);
            layout->addWidget(box);
            boxes_.push_back(box);
            connect(box, &QCheckBox::clicked, this, [this] { Commit(); });
        }
        layout->addStretch();
    }

    QWidget* Widget() const override { return row_; }
    void Show(const std::optional<QString>& value) override
    {
        // The value is split at commas with empty parts skipped, so "" gives no flags and "A,,B"
        // gives two.
        const QStringList set = value.value_or(QString()).split(u',', Qt::SkipEmptyParts);
        for (QCheckBox* box : boxes_) {
            const QSignalBlocker block(box);
            box->setTristate(!value);
            box->setCheckState(!value                                         ? Qt::PartiallyChecked
                               : set.contains(box->property("flag").toString()) ? Qt::Checked
                                                                                : Qt::Unchecked);
        }
    }

private:
    void Commit()
    {
        QStringList set;
        for (QCheckBox* box : boxes_) {
            // Tristate is dropped on every box and only fully checked boxes count. With flags A, B
            // and C differing, a click on B checks it while A and C stay partly checked, so "B"
            // alone is committed.
            box->setTristate(false);
            if (box->checkState() == Qt::Checked)
                set << box->property("flag").toString();
        }
        // Flags are joined in the order of the attribute's choices, whatever order the file had
        // them in.
        emit Committed(set.join(u','));
    }

    QWidget* row_;
    std::vector<QCheckBox*> boxes_;
};

// A name typed or picked from those offered.
class TNameEditor : public TInspectorEditor {
public:
    TNameEditor(const TInspectorAttribute& attribute, QWidget* parent)
        : TInspectorEditor(parent), combo_(new QComboBox(parent)), suggestions_(attribute.Suggestions)
    {
        combo_->setAccessibleName(attribute.Label);
        combo_->setEditable(true);
        // Typed names are not added to the list of suggestions.
        combo_->setInsertPolicy(QComboBox::NoInsert);
        combo_->lineEdit()->setAccessibleName(attribute.Label);
        connect(combo_, &QComboBox::activated, this, [this] { Commit(); });
        // Typing commits on editingFinished only when the user changed the line; picking from the
        // list commits through activated.
        connect(combo_->lineEdit(), &QLineEdit::editingFinished, this, [this] {
            if (combo_->lineEdit()->isModified())
                Commit();
        });
    }

    QWidget* Widget() const override { return combo_; }
    void Show(const std::optional<QString>& value) override
    {
        const QSignalBlocker block(combo_);
        shown_ = value;
        combo_->clear();
        if (suggestions_)
            combo_->addItems(suggestions_());
        // The arrow keys step on from the name shown.
        combo_->setCurrentIndex(value ? combo_->findText(*value) : -1);
        // setEditText after setCurrentIndex keeps the shown name in the line even when it is not
        // among the suggestions.
        combo_->setEditText(value.value_or(QString()));
        combo_->lineEdit()->setPlaceholderText(value ? QString() : QStringLiteral("(farklı)"));
    }

private:
    void Commit()
    {
        // Clearing the modified flag keeps an editingFinished that follows a pick, or a repeated
        // one, from committing the same name again.
        combo_->lineEdit()->setModified(false);
        // As in the text editor, differing values commit whatever is in the line; otherwise only a
        // change is committed.
        if (!shown_ || combo_->currentText() != *shown_)
            emit Committed(combo_->currentText());
    }

    QComboBox* combo_;
    std::function<QStringList()> suggestions_;
    std::optional<QString> shown_;
};

// A swatch; its menu picks a colour or none.
class TColourEditor : public TInspectorEditor {
public:
    TColourEditor(const TInspectorAttribute& attribute, QWidget* parent)
        : TInspectorEditor(parent), button_(new QToolButton(parent))
    {
        button_->setAccessibleName(attribute.Label);
        button_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button_->setPopupMode(QToolButton::InstantPopup);
        auto* menu = new QMenu(button_);
        menu->addAction(QStringLiteral("Renk seç…"), this, [this, attribute] {
            // The dialog starts from the shown value. Cancelling returns an invalid colour, which
            // commits nothing; a pick commits the colour as "#rrggbb".
            const QColor colour = QColorDialog::getColor(QColor(shown_.value_or(QString())), button_, attribute.Label);
            if (colour.isValid())
                emit Committed(colour.name());
        });
        // Empty is the default: none where there is no colour by default.
        menu->addAction(attribute.Default.isEmpty() ? QStringLiteral("Yok (saydam)")
                                                    : QStringLiteral("Varsayılan (%1)").arg(attribute.Default),
                        this, [this] { emit Committed(QString()); });
        button_->setMenu(menu);
    }

    QWidget* Widget() const override { return button_; }
    void Show(const std::optional<QString>& value) override
    {
        shown_ = value;
        // An empty value and differing values both give an invalid colour, which is painted as a
        // transparent swatch.
        const QColor colour(value.value_or(QString()));
        QPixmap swatch(16, 16);
        swatch.fill(colour.isValid() ? colour : Qt::transparent);
        button_->setIcon(QIcon(swatch));
        // The text is empty when the objects differ, the colour's name when the value is a colour,
        // and the no-colour label otherwise.
        button_->setText(!value ? QString() : colour.isValid() ? colour.name() : QStringLiteral("Yok"));
    }

private:
    QToolButton* button_;
    std::optional<QString> shown_;
};

}  // namespace

TInspectorEditor* MakeInspectorEditor(const TInspectorAttribute& attribute, QWidget* parent)
{
    // The switch covers every editor kind, so nullptr is returned only for a value outside the
    // enum.
    switch (attribute.Editor) {
    case TInspectorEditorKind::ekText: return new TTextEditor(attribute, parent);
    // Attributes whose names end in "Width", other than Width itself, get a floor of 0 mm; every
    // other length may go down to -100000 mm.
    case TInspectorEditorKind::ekMillimetres:
        // A line may run up or left; the document refuses what an object cannot be.
        return new TNumberEditor(attribute, parent, QStringLiteral(" mm"),
                                 attribute.Name.endsWith(u"Width") && attribute.Name != u"Width" ? 0 : -Largest);
    case TInspectorEditorKind::ekPoints: return new TNumberEditor(attribute, parent, QStringLiteral(" pt"), 1);
    case TInspectorEditorKind::ekChoice: return new TChoiceEditor(attribute, parent);
    case TInspectorEditorKind::ekCheck: return new TCheckEditor(attribute, parent);
    case TInspectorEditorKind::ekFlags: return new TFlagsEditor(attribute, parent);
    case TInspectorEditorKind::ekColour: return new TColourEditor(attribute, parent);
    case TInspectorEditorKind::ekName: return new TNameEditor(attribute, parent);
    }
    return nullptr;
}
