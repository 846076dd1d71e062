#pragma once

#include "DBFieldControl.h"

#include <QLineEdit>

// A line edit showing one field. Typing (or a text set from outside, as
// assistive technology does) puts the record into edit; the text goes into
// the field when the control is left or the record is posted; Escape brings
// the field's value back. A string field's size limits the length of the
// text.
class TDBEdit : public TDBFieldControl<QLineEdit> {
    Q_OBJECT

public:
    explicit TDBEdit(QWidget* parent = nullptr);

protected:
    void ShowField(const TField* field) override;
    void WriteField(TField& field) override;
    bool ChangesValue(const QKeyEvent& event) const override;
    void EditingChanged() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int TextLimit() const;  // a string field's size, else 0
};
