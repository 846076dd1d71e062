#pragma once

#include "DesignCatalogue.h"
#include "DesignDocument.h"
#include "DesignNames.h"

#include "platform/controls/HookScope.h"

#include <QDialog>

#include <functional>
#include <optional>

class QLabel;
class QPlainTextEdit;
class TfrxDataTree;

// A memo's text over several lines: fields, variables and functions are
// inserted at the cursor, and the [expressions] are checked as they are
// typed by the evaluator that prints them.
class TfrxMemoEditor : public QDialog {
    Q_OBJECT

public:
    TfrxMemoEditor(const QString& text, const TfrxDesignCatalogue& catalogue, const TfrxDesignDocument& document,
                   QWidget* parent = nullptr);

    QString Text() const;
    // The first fault of the text's expressions, as the status line names it.
    const std::optional<TfrxExpressionFault>& Fault() const { return fault_; }

private:
    void CheckText();

    QPlainTextEdit* edit_;
    TfrxDataTree* tree_;
    QLabel* status_;
    TfrxDesignNames names_;
    std::optional<TfrxExpressionFault> fault_;
};

// Shows the editor; true when the user accepted it.
bool ExecuteMemoEditor(TfrxMemoEditor& editor);

// While a hook is set, ExecuteMemoEditor hands the editor to it instead of
// showing it; the editor's result says whether it was accepted.
using TfrxMemoEditorHook = std::function<void(TfrxMemoEditor&)>;

class TfrxMemoEditorHookScope : public THookScope<TfrxMemoEditorHook> {
public:
    explicit TfrxMemoEditorHookScope(TfrxMemoEditorHook hook);
};
