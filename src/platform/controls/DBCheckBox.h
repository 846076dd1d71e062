#pragma once

#include "DBFieldControl.h"

#include <QCheckBox>

// A check box showing a Boolean field; a null value shows unchecked.
// Toggling puts the record into edit; the value goes into the field when
// the control is left or the record is posted.
class TDBCheckBox : public TDBFieldControl<QCheckBox> {
    Q_OBJECT

public:
    explicit TDBCheckBox(const QString& caption, QWidget* parent = nullptr);

protected:
    void ShowField(const TField* field) override;
    void WriteField(TField& field) override;
    bool ChangesValue(const QKeyEvent&) const override { return false; }  // toggles go through nextCheckState
    void nextCheckState() override;
};
