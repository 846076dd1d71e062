#pragma once

#include "ReportObjects.h"

#include "platform/controls/HookScope.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QDoubleSpinBox;
class QRadioButton;

// The paper, orientation and margins of a report's pages, as the preview's
// page setup offers them.
class TfrxPageSetupDialog : public QDialog {
    Q_OBJECT

public:
    // Starts from `page`'s settings.
    explicit TfrxPageSetupDialog(const TfrxReportPage& page, QWidget* parent = nullptr);

    // Sets the chosen paper, orientation and margins on `page`.
    void ApplyTo(TfrxReportPage& page) const;

private:
    QDoubleSpinBox* MarginBox(const QString& name, double value);
    QDoubleSpinBox* SideBox(const QString& name, double value);
    // The sides follow the chosen paper; they are typed only for a paper of its own.
    void PaperChosen();

    QComboBox* paper_;
    QRadioButton* portrait_;
    QRadioButton* landscape_;
    QDoubleSpinBox* left_;
    QDoubleSpinBox* top_;
    QDoubleSpinBox* right_;
    QDoubleSpinBox* bottom_;
    QDoubleSpinBox* width_;
    QDoubleSpinBox* height_;
};

// Shows the dialog; true when the user accepted it.
bool ExecutePageSetup(TfrxPageSetupDialog& dialog);

// While a hook is set, ExecutePageSetup hands the dialog to it instead of
// showing it; the dialog's result says whether it was accepted. Tests drive
// the dialog's controls through it.
using TfrxPageSetupHook = std::function<void(TfrxPageSetupDialog&)>;

class TfrxPageSetupHookScope : public THookScope<TfrxPageSetupHook> {
public:
    explicit TfrxPageSetupHookScope(TfrxPageSetupHook hook);
};
