#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

#include <optional>
#include <utility>
#include <vector>

class QWidget;

// What kind of control edits an attribute's value.
enum class TInspectorEditorKind {
    ekText,         // a line
    ekMillimetres,  // a length, spin box in mm
    ekPoints,       // a font size, spin box in pt
    ekChoice,       // one of named values
    ekCheck,        // 0 or 1
    ekFlags,        // a comma-separated set of named values
    ekColour,       // #rrggbb, empty: none
    ekName,         // a line, with the names it may take to pick from
};

// An attribute of the inspector: as the file writes it, with the label and
// the control that edit it.
struct TInspectorAttribute {
    QString Name;
    QString Label;
    TInspectorEditorKind Editor = TInspectorEditorKind::ekText;
    // The value a file that leaves the attribute out means.
    QString Default;
    // Of a choice or a set of flags: the values as written and their labels.
    std::vector<std::pair<QString, QString>> Choices = {};
    bool ReadOnly = false;
    // Of a name: what may be picked (the data sets, their fields) when shown.
    std::function<QStringList()> Suggestions = {};
};

// The control that shows one attribute's value (as the file writes it) and
// hands on what the user set.
class TInspectorEditor : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual QWidget* Widget() const = 0;
    // nullopt: the selected objects differ, shown empty.
    virtual void Show(const std::optional<QString>& value) = 0;

signals:
    void Committed(const QString& value);
};

// The editor that fits the attribute; its widget is a child of `parent`.
TInspectorEditor* MakeInspectorEditor(const TInspectorAttribute& attribute, QWidget* parent);
