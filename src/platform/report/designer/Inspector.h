#pragma once

#include "DesignCatalogue.h"
#include "DesignDocument.h"
#include "InspectorEditors.h"

#include <QWidget>

#include <functional>
#include <optional>

class QFormLayout;
class QLabel;

// The attributes of what is selected, edited in place: with several
// objects selected, what they share.
class TfrxInspector : public QWidget {
    Q_OBJECT

public:
    explicit TfrxInspector(TfrxDesignDocument& document, QWidget* parent = nullptr);

    // The data sets (and their fields) a data set's or field's name offers;
    // without one they are typed.
    void SetCatalogue(const TfrxDesignCatalogue& catalogue);

    // The attributes an object of that kind shows, in the order shown.
    static std::vector<TInspectorAttribute> AttributesOf(TfrxViewKind kind);

private:
    // A row: its editor, where its value comes from and where an edit goes.
    struct TRow {
        TInspectorEditor* Editor;
        std::function<std::optional<QString>()> Read;
        std::function<void(const QString&)> Write;
    };

    void Rebuild();
    void Refresh();
    void AddRow(const TInspectorAttribute& attribute, std::function<std::optional<QString>()> read,
                std::function<void(const QString&)> write);
    void ShowObjects();
    void ShowBand(int band);
    // A copy: the rows may be built anew while the edit is made.
    void Commit(TRow row, const QString& value);
    TInspectorAttribute Offering(TInspectorAttribute attribute) const;

    TfrxDesignDocument& document_;
    const TfrxDesignCatalogue* catalogue_ = nullptr;
    QLabel* title_;
    QWidget* form_ = nullptr;
    QFormLayout* formLayout_ = nullptr;
    QLabel* message_;
    std::vector<TRow> rows_;
    // What the rows were built for: rebuilt only when it changes.
    QStringList shownFor_;
};
