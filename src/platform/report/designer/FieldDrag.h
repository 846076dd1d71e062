#pragma once

#include <QString>

#include <memory>
#include <optional>

class QMimeData;

// A field dragged from the data tree onto a band of the design surface.
struct TfrxDraggedField {
    QString DataSet;
    QString Field;
    bool Blob = false;

    bool operator==(const TfrxDraggedField&) const = default;
};

namespace TfrxFieldDrag {

// The format of our own a dragged field travels in.
QString MimeType();

// The drag's data: the field in a format of our own, and the expression
// "[DataSet."Field"]" as plain text for text editors.
std::unique_ptr<QMimeData> MimeData(const TfrxDraggedField& field);
// The field a drag carries; nullopt for anything else.
std::optional<TfrxDraggedField> Field(const QMimeData& data);

}  // namespace TfrxFieldDrag
