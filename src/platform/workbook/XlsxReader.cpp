// Reading .xlsx packages: the workbook part found through the package's
// relationships, its sheets, shared strings and cell formats. Parts are
// streamed through QXmlStreamReader and cut off at a size limit, so that a
// zip bomb ends as a failed read instead of exhausting memory.

#include "CellReference.h"
#include "ExcelNumbers.h"
#include "GsfArchive.h"
#include "ModelBuilder.h"
#include "WorkbookReader.h"

#include <QDateTime>
#include <QHash>
#include <QXmlStreamReader>

#include <optional>

namespace {

constexpr qint64 MaxPartBytes = 256 * 1024 * 1024;

struct TRelationship {
    QString Type;
    QString Target;  // a package path without the leading slash
};

// "xl/worksheets/sheet1.xml" from the folder "xl" and "worksheets/sheet1.xml",
// or from "/xl/worksheets/sheet1.xml"; ".." steps up.
QString ResolvePath(const QString& folder, const QString& target)
{
    QStringList parts = target.startsWith(u'/') ? QStringList() : folder.split(u'/', Qt::SkipEmptyParts);
    for (const QString& part : target.split(u'/', Qt::SkipEmptyParts)) {
        if (part == u"..") {
            if (!parts.isEmpty())
                parts.removeLast();
        } else if (part != u".") {
            parts.append(part);
        }
    }
    return parts.join(u'/');
}

QString FolderOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? QString() : path.first(slash);
}

// The relationships part of a part: "xl/_rels/workbook.xml.rels".
QString RelationshipsPathOf(const QString& path)
{
    const QString folder = FolderOf(path);
    const QString name = folder.isEmpty() ? path : path.sliced(folder.size() + 1);
    return (folder.isEmpty() ? QString() : folder + u'/') + QStringLiteral("_rels/") + name + QStringLiteral(".rels");
}

QStringView Attribute(const QXmlStreamReader& xml, QStringView name)
{
    for (const QXmlStreamAttribute& attribute : xml.attributes()) {
        if (attribute.name() == name)
            return attribute.value();
    }
    return {};
}

std::optional<double> ToDouble(QStringView text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

class TXlsxReader {
public:
    explicit TXlsxReader(const TGsfArchive& archive) : archive_(archive) {}

    std::unique_ptr<TWorkbookModel> Read()
    {
        const QString workbookPath = OfficeDocument();
        if (workbookPath.isEmpty())
            return nullptr;
        std::optional<QHash<QString, TRelationship>> relationships = Relationships(workbookPath);
        std::vector<std::pair<QString, QString>> sheets;  // name, relationship id
        if (!relationships || !ReadWorkbookPart(workbookPath, sheets))
            return nullptr;
        for (const TRelationship& relationship : *relationships) {
            if (relationship.Type.endsWith(u"/sharedStrings") && !ReadSharedStrings(relationship.Target))
                return nullptr;
            if (relationship.Type.endsWith(u"/styles") && !ReadStyles(relationship.Target))
                return nullptr;
        }
        for (const auto& [name, id] : sheets) {
            const auto relationship = relationships->constFind(id);
            // Chart sheets and dialogue sheets have no cells to read.
            if (relationship == relationships->cend() || !relationship->Type.endsWith(u"/worksheet"))
                continue;
            if (!ReadSheet(relationship->Target, builder_.AddSheet(name)))
                return nullptr;
        }
        return builder_.Take();
    }

private:
    // Runs `element` for each start element of a part; false when the part is
    // missing, malformed or too big.
    template <class F>
    bool ReadPart(const QString& path, F&& element) const
    {
        const std::unique_ptr<QIODevice> device = archive_.Open(path, MaxPartBytes);
        if (!device)
            return false;
        QXmlStreamReader xml(device.get());
        // A premature end is no abort for QXmlStreamReader, which would wait
        // for more data; here it ends the part.
        while (!xml.atEnd() && !xml.hasError()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && !element(xml))
                return false;
        }
        return !xml.hasError();
    }

    QString OfficeDocument() const
    {
        const std::optional<QHash<QString, TRelationship>> relationships = Relationships(QString());
        if (!relationships)
            return {};
        for (const TRelationship& relationship : *relationships) {
            if (relationship.Type.endsWith(u"/officeDocument"))
                return relationship.Target;
        }
        return {};
    }

    // The relationships of a part ("" for the package's own), by id.
    std::optional<QHash<QString, TRelationship>> Relationships(const QString& partPath) const
    {
        QHash<QString, TRelationship> relationships;
        const QString folder = FolderOf(partPath);
        const bool read = ReadPart(partPath.isEmpty() ? QStringLiteral("_rels/.rels") : RelationshipsPathOf(partPath),
                                   [&](QXmlStreamReader& xml) {
                                       if (xml.name() == u"Relationship" && Attribute(xml, u"TargetMode") != u"External")
                                           relationships.insert(Attribute(xml, u"Id").toString(),
                                                                {Attribute(xml, u"Type").toString(),
                                                                 ResolvePath(folder, Attribute(xml, u"Target").toString())});
                                       return true;
                                   });
        return read ? std::optional(std::move(relationships)) : std::nullopt;
    }

    bool ReadWorkbookPart(const QString& path, std::vector<std::pair<QString, QString>>& sheets)
    {
        return ReadPart(path, [&](QXmlStreamReader& xml) {
            if (xml.name() == u"workbookPr") {
                const QStringView date1904 = Attribute(xml, u"date1904");
                date1904_ = date1904 == u"1" || date1904 == u"true";
            } else if (xml.name() == u"sheet") {
                sheets.emplace_back(Attribute(xml, u"name").toString(), Attribute(xml, u"id").toString());
            }
            return true;
        });
    }

    // The text of an <si> or <is> element: its <t> elements, directly or in
    // rich text runs, without the phonetic guides of <rPh>.
    static QString RichText(QXmlStreamReader& xml)
    {
        QString text;
        const QString element = xml.name().toString();
        while (!xml.atEnd() && xml.readNext() != QXmlStreamReader::Invalid) {
            if (xml.isEndElement() && xml.name() == element)
                break;
            if (!xml.isStartElement())
                continue;
            if (xml.name() == u"t")
                text += xml.readElementText();
            else if (xml.name() == u"rPh")
                xml.skipCurrentElement();
        }
        return text;
    }

    bool ReadSharedStrings(const QString& path)
    {
        return ReadPart(path, [&](QXmlStreamReader& xml) {
            if (xml.name() == u"si")
                sharedStrings_.push_back(builder_.AddString(RichText(xml)));
            return true;
        });
    }

    bool ReadStyles(const QString& path)
    {
        QHash<int, TCellKind> custom;
        bool inCellXfs = false;
        const auto kindOf = [&](int id) { return custom.value(id, ExcelNumbers::KindOfBuiltInFormat(id)); };
        std::vector<int> xfFormats;
        const bool read = ReadPart(path, [&](QXmlStreamReader& xml) {
            if (xml.name() == u"numFmt") {
                custom.insert(Attribute(xml, u"numFmtId").toInt(), ExcelNumbers::KindOfFormat(Attribute(xml, u"formatCode")));
            } else if (xml.name() == u"cellXfs") {
                inCellXfs = true;
            } else if (xml.name() == u"cellStyles" || xml.name() == u"dxfs") {
                inCellXfs = false;
            } else if (xml.name() == u"xf" && inCellXfs) {
                xfFormats.push_back(Attribute(xml, u"numFmtId").toInt());
            }
            return true;
        });
        // Formats may be defined after their use in the part's order.
        for (const int id : xfFormats)
            xfKinds_.push_back(kindOf(id));
        return read;
    }

    bool ReadSheet(const QString& path, TSheetModel& sheet)
    {
        quint32 row = 0;      // 1-based, of the last <row>
        quint32 nextCol = 1;  // for cells without a reference
        return ReadPart(path, [&](QXmlStreamReader& xml) {
            if (xml.name() == u"row") {
                bool ok = false;
                const quint32 r = Attribute(xml, u"r").toUInt(&ok);
                row = ok ? r : row + 1;
                nextCol = 1;
            } else if (xml.name() == u"c") {
                quint32 cellRow = row;
                quint32 cellCol = nextCol;
                if (const QStringView reference = Attribute(xml, u"r"); !reference.isEmpty()) {
                    const std::optional<TCellRef> ref = ParseCellRef(reference);
                    if (!ref)
                        return false;
                    cellRow = quint32(ref->Row);
                    cellCol = quint32(ref->Col);
                }
                nextCol = cellCol + 1;
                if (cellRow == 0)
                    return false;
                return ReadCell(xml, sheet, cellRow - 1, cellCol - 1);
            }
            return true;
        });
    }

    bool ReadCell(QXmlStreamReader& xml, TSheetModel& sheet, quint32 row, quint32 col)
    {
        const QXmlStreamAttributes attributes = xml.attributes();
        const QString type = attributes.value(QLatin1StringView("t")).toString();
        const int style = attributes.value(QLatin1StringView("s")).toInt();
        QString value;
        std::optional<QString> inlineText;
        while (!xml.atEnd() && xml.readNext() != QXmlStreamReader::Invalid) {
            if (xml.isEndElement() && xml.name() == u"c")
                break;
            if (!xml.isStartElement())
                continue;
            if (xml.name() == u"v")
                value = xml.readElementText();
            else if (xml.name() == u"is")
                inlineText = RichText(xml);
            else
                xml.skipCurrentElement();  // the formula; its cached result is <v>
        }
        if (xml.hasError())
            return false;

        if (type == u"inlineStr" || inlineText) {
            SetText(sheet, row, col, inlineText.value_or(value));
        } else if (type == u"s") {
            bool ok = false;
            const quint32 index = value.toUInt(&ok);
            if (!ok || index >= sharedStrings_.size())
                return false;
            builder_.SetText(sheet, row, col, sharedStrings_[index]);
        } else if (type == u"str") {
            SetText(sheet, row, col, value);
        } else if (type == u"b") {
            builder_.SetNumber(sheet, row, col, TCellKind::Bool, value.trimmed() == u"1" || value.trimmed() == u"true");
        } else if (type == u"d") {
            const QDateTime dateTime = QDateTime::fromString(value.trimmed(), Qt::ISODateWithMs);
            if (dateTime.isValid()) {
                const TDateTime day = FromQDateTime(dateTime);
                builder_.SetNumber(sheet, row, col, dateTime.time().msecsSinceStartOfDay() == 0 ? TCellKind::Date : TCellKind::DateTime, day);
            }
        } else if (type != u"e" && !value.isEmpty()) {
            const std::optional<double> number = ToDouble(value);
            if (!number)
                return false;
            const TCellKind formatKind = style >= 0 && size_t(style) < xfKinds_.size() ? xfKinds_[size_t(style)] : TCellKind::Number;
            const ExcelNumbers::TNumberCell cell = ExcelNumbers::Classify(*number, formatKind, date1904_);
            builder_.SetNumber(sheet, row, col, cell.Kind, cell.Value);
        }
        return true;
    }

    void SetText(TSheetModel& sheet, quint32 row, quint32 col, const QString& text)
    {
        if (!text.isEmpty())
            builder_.SetText(sheet, row, col, builder_.AddString(text));
    }

    const TGsfArchive& archive_;
    TModelBuilder builder_;
    bool date1904_ = false;
    std::vector<quint32> sharedStrings_;
    std::vector<TCellKind> xfKinds_;
};

}  // namespace

std::unique_ptr<TWorkbookModel> ReadXlsx(const QByteArray& bytes)
{
    const std::unique_ptr<TGsfArchive> archive = TGsfArchive::OpenZip(bytes);
    if (!archive)
        return nullptr;
    return TXlsxReader(*archive).Read();
}
