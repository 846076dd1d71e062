#pragma once

#include "platform/report/ReportObjects.h"

#include "platform/text/Exception.h"

#include <QByteArray>
#include <QMarginsF>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QUndoStack>

#include <functional>
#include <optional>

// An edit the designer refuses (a name already taken, margins wider than
// the paper, a value that is no number): a Turkish sentence.
class EDesignError : public Exception {
public:
    using Exception::Exception;
};

// An object of the designed page: its band and its place among the band's
// objects (later ones are drawn over earlier ones).
struct TfrxObjectRef {
    int Band = 0;
    int Index = 0;

    auto operator<=>(const TfrxObjectRef&) const = default;
};

// What is selected, objects in the order they were picked: the first is the
// one the others are aligned to and sized like.
struct TfrxDesignSelection {
    std::vector<TfrxObjectRef> Objects;
    std::vector<int> Bands;

    bool operator==(const TfrxDesignSelection&) const = default;
};

// What a saved template is stamped with: the program's author name and its
// version on the first page's Tag (printing refuses templates of another
// author or a later version).
struct TfrxReportStamp {
    QString Author;
    int Tag = 0;
};

enum class TfrxAlignment { alLefts, alRights, alTops, alBottoms, alHorizontalCentres, alVerticalCentres };

// A line drawn while dragging where the moved objects met another object's
// edge: vertical at x = Position, or horizontal at y = Position (band
// coordinates, mm).
struct TfrxGuide {
    Qt::Orientation Orientation = Qt::Vertical;
    double Position = 0;

    bool operator==(const TfrxGuide&) const = default;
};

struct TfrxSnap {
    QPointF Delta;  // the move, snapped
    QRectF Rect;    // where the box lands (the moved selection, the resized object)
    std::vector<TfrxGuide> Guides;
};

// The page setup dialog's values, millimetres.
struct TfrxPageSetup {
    QString PaperSize;  // A4, A5, Letter (Paper follows the name) or Custom
    QSizeF Paper;       // portrait: width, height
    TfrxOrientation Orientation = TfrxOrientation::poPortrait;
    QMarginsF Margins;
};

// The template being designed, with its file, what is selected and the
// edits to undo. Every edit is one undo step (a command that changes
// nothing adds none), undone and redone without limit; the widgets only
// call these and draw what they read.
class TfrxDesignDocument : public QObject {
    Q_OBJECT

public:
    explicit TfrxDesignDocument(TfrxReportStamp stamp, QObject* parent = nullptr);

    // An empty report: A4 portrait, 10 mm margins, stamped; `fileName` is
    // where Save writes it.
    void NewReport(const QString& fileName = {});
    // A missing file opens an empty report of that name (saving creates it).
    // Throws ETemplateError or EFileError; the document is then unchanged.
    void Open(const QString& fileName);
    // Writes a complete file or nothing; a template opened and saved without
    // change is written back byte for byte. Throws EFileError.
    void Save();
    void SaveAs(const QString& fileName);

    const QString& FileName() const { return fileName_; }
    const TfrxTemplate& Template() const { return template_; }
    const TfrxReportPage& Page() const { return template_.Pages.front(); }
    const TfrxView& Object(TfrxObjectRef ref) const;
    // What reading the file said (unknown content kept unused).
    const QStringList& Warnings() const { return warnings_; }
    bool IsModified() const { return !undo_.isClean(); }
    QUndoStack& UndoStack() { return undo_; }

    const TfrxDesignSelection& Selection() const { return selection_; }
    void Select(TfrxDesignSelection selection);
    // The selected objects' box in band coordinates (those on the first one's band).
    QRectF SelectionBounds() const;

    // Objects.
    TfrxObjectRef InsertObject(TfrxViewKind kind, int band, const QRectF& rect);
    // A field dropped on a band: a memo showing it, a picture for a BLOB field.
    TfrxObjectRef DropField(int band, QPointF at, const QString& dataSet, const QString& field, bool blob);
    void DeleteSelection();
    void MoveSelection(QPointF delta);
    void ResizeSelection(QSizeF delta);
    void SetObjectRect(TfrxObjectRef ref, const QRectF& rect);
    // Snaps a move of the selection: to another object's edge on its band
    // within `tolerance` (with the guides to draw), else to the grid.
    TfrxSnap SnapMove(QPointF delta, double grid, double tolerance = 1) const;
    // Snaps the `edges` of a handle's drag (the others stay) alike.
    TfrxSnap SnapResize(const QRectF& rect, Qt::Edges edges, double grid, double tolerance = 1) const;
    QByteArray CopySelection() const;
    QByteArray CutSelection();
    void Paste(const QByteArray& objects, int band);
    void DuplicateSelection();
    void Align(TfrxAlignment alignment);
    void SameWidth();
    void SameHeight();
    void SpaceEvenly(Qt::Orientation orientation);
    void BringToFront();
    void SendToBack();
    // An attribute of docs/templates.md as the file writes it: the value the
    // selected objects share, nullopt when they differ, empty when default.
    std::optional<QString> SharedAttribute(const QString& name) const;
    // Sets it on every selected object; empty restores the default. Throws
    // EDesignError for a name an object does not have or a bad value.
    void SetAttribute(const QString& name, const QString& value);

    // Bands.
    int AddBand(TfrxBandKind kind);
    void DeleteBand(int band);
    void ResizeBand(int band, double height);
    void MoveBand(int from, int to);
    void SetBandDataSet(int band, const QString& dataSet);
    void SetBandStartNewPage(int band, bool startNewPage);

    // The template's own variables. Throws EDesignError for an empty or taken name.
    void AddVariable(const QString& name, const QString& value);
    void RenameVariable(const QString& name, const QString& newName);
    void DeleteVariable(const QString& name);
    // The value is an expression; the variable keeps its place.
    void SetVariableValue(const QString& name, const QString& value);
    void SetPageSetup(const TfrxPageSetup& setup);
    TfrxPageSetup PageSetup() const;

signals:
    // The template changed (an edit, its undo or redo, a file opened).
    void Changed();
    void SelectionChanged();

private:
    friend class TfrxTemplateEdit;
    using TChange = std::function<void(TfrxTemplate&, TfrxDesignSelection&)>;

    // Applies `change` to a copy and pushes it as one undo step named `text`.
    void Edit(const QString& text, const TChange& change);
    void Restore(const TfrxTemplate& state, const TfrxDesignSelection& selection);
    void Reset(TfrxTemplate report, const QString& fileName);
    void SameSide(const QString& text, double TfrxView::*side);
    // How far the `edges` of `box` move to snap, against the objects of the
    // selection's band that are not selected.
    TfrxSnap SnapEdges(const QRectF& box, Qt::Edges edges, double grid, double tolerance) const;
    TfrxTemplate Stamped() const;

    TfrxReportStamp stamp_;
    QString fileName_;
    TfrxTemplate template_;
    TfrxDesignSelection selection_;
    QUndoStack undo_;
    QStringList warnings_;
    // The file as read, written back as it was when nothing changed.
    TfrxTemplate loaded_;
    QByteArray loadedBytes_;
};
