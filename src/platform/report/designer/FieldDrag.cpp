/*
 * Packs a dragged field into QMimeData and reads it back. MimeData writes the data set, field and
 * BLOB flag with QDataStream under MimeType, and adds a bracketed plain-text form; Field reverses
 * the stream.
 */
#include "FieldDrag.h"

#include <QDataStream>
#include <QIODevice>
#include <QMimeData>

namespace TfrxFieldDrag {

QString MimeType() { return QStringLiteral("application/x-parvolenkista-field"); }

std::unique_ptr<QMimeData> MimeData(const TfrxDraggedField& field)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << field.DataSet << field.Field << field.Blob;
    auto data = std::make_unique<QMimeData>();
    data->setData(MimeType(), bytes);
    data->setText(QStringLiteral("[%1.\"%2\"]").arg(field.DataSet, field.Field));
    return data;
}

std::optional<TfrxDraggedField> Field(const QMimeData& data)
{
    if (!data.hasFormat(MimeType()))
        return std::nullopt;
    QDataStream in(data.data(MimeType()));
    TfrxDraggedField field;
    in >> field.DataSet >> field.Field >> field.Blob;
    // A short or broken stream, or an empty data set or field name, counts as no field at all.
    if (in.status() != QDataStream::Ok || field.DataSet.isEmpty() || field.Field.isEmpty())
        return std::nullopt;
    return field;
}

}  // namespace TfrxFieldDrag
