#pragma once

#include "DBFieldControl.h"

#include <QComboBox>

#include <functional>

enum class TComboBoxStyle {
    csDropDown,      // any text may be typed; the list offers the usual ones
    csDropDownList,  // one of the list's items only
};

// A combo box showing one field as text and writing its text back, like
// TDBEdit. A field value that is no item shows as typed text in a drop-down
// and as no selection in a drop-down list.
class TDBComboBox : public TDBFieldControl<QComboBox> {
    Q_OBJECT

public:
    explicit TDBComboBox(QWidget* parent = nullptr);

    TComboBoxStyle Style() const;
    void SetStyle(TComboBoxStyle style);
    // Sorted items follow Turkish alphabetical order.
    bool Sorted() const { return sorted_; }
    void SetSorted(bool sorted);
    QStringList Items() const;
    void SetItems(QStringList items);

    void showPopup() override;
    // Runs as the list drops down, before it shows (to fill it afresh).
    std::function<void()> OnDropDown;

protected:
    void ShowField(const TField* field) override;
    void WriteField(TField& field) override;
    bool ChangesValue(const QKeyEvent& event) const override;
    void EditingChanged() override;
    void wheelEvent(QWheelEvent* event) override;

private:
    bool sorted_ = false;
};
