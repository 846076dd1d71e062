#pragma once

#include "DesignDocument.h"

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

// The template's own variables and categories: added, renamed and deleted
// through the document (each an undo step).
class TfrxVariablesDialog : public QDialog {
    Q_OBJECT

public:
    explicit TfrxVariablesDialog(TfrxDesignDocument& document, QWidget* parent = nullptr);

private:
    void Fill();
    void Picked();
    // The chosen item's name as stored (a category's with its blank); empty when none.
    QString Chosen() const;
    // The same, refusing with a message when nothing is chosen.
    QString Selected() const;
    // Runs an edit of the document; a refused one shows why.
    void Try(const std::function<void()>& edit);
    QPushButton* Button(const QString& text, const QString& hint, const std::function<void()>& edit);

    TfrxDesignDocument& document_;
    QTreeWidget* list_;
    QLineEdit* name_;
    QLineEdit* value_;
    QLabel* message_;
};
