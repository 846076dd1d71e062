// Reading .xlsx packages: the workbook part found through the package's
// relationships, its sheets, shared strings and cell formats. Parts are
// streamed through TXmlScanner and cut off at a size limit, so that a zip
// bomb ends as a failed read instead of exhausting memory; what is kept of
// them is bounded too (here and in TModelBuilder), since a few bytes of a
// part can become a string, a cell or a table entry each.

#include "CellReference.h"
#include "ExcelNumbers.h"
#include "GsfArchive.h"
#include "ModelBuilder.h"
#include "WorkbookReader.h"
#include "XmlScanner.h"

#include <QDateTime>
#include <QHash>

#include <optional>

namespace {

constexpr qint64 MaxPartBytes = 256 * 1024 * 1024;
// One text in UTF-8: Excel keeps 32,767 characters in a cell.
constexpr qsizetype MaxTextBytes = 1024 * 1024;
// Sheets, relationships, cell formats and number formats each: Excel's own
// limits are lower (64,000 cell formats).
constexpr qsizetype MaxTableEntries = 65'536;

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

std::optional<double> ToDouble(QByteArrayView text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

// The value types of a cell's t attribute.
enum class TValueType { Number, Shared, Inline, Formula, Bool, Date, Error };

TValueType ValueType(QByteArrayView t)
{
    static constexpr std::pair<const char*, TValueType> types[] = {
        {"s", TValueType::Shared}, {"inlineStr", TValueType::Inline}, {"str", TValueType::Formula},
        {"b", TValueType::Bool},   {"d", TValueType::Date},           {"e", TValueType::Error}};
    for (const auto& [name, type] : types) {
        if (t == name)
            return type;
    }
    return TValueType::Number;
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
        TXmlScanner xml(*device);
        while (!xml.AtEnd()) {
            if (xml.Next() == TXmlScanner::TToken::StartElement && !element(xml))
                return false;
        }
        return !xml.HasError();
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
                                   [&](const TXmlScanner& xml) {
                                       if (xml.Name() == "Relationship" && xml.Attribute("TargetMode") != "External")
                                           relationships.insert(xml.AttributeText("Id"),
                                                                {xml.AttributeText("Type"),
                                                                 ResolvePath(folder, xml.AttributeText("Target"))});
                                       return relationships.size() <= MaxTableEntries;
                                   });
        return read ? std::optional(std::move(relationships)) : std::nullopt;
    }

    bool ReadWorkbookPart(const QString& path, std::vector<std::pair<QString, QString>>& sheets)
    {
        return ReadPart(path, [&](const TXmlScanner& xml) {
            if (xml.Name() == "workbookPr") {
                const QByteArrayView date1904 = xml.Attribute("date1904");
                date1904_ = date1904 == "1" || date1904 == "true";
            } else if (xml.Name() == "sheet") {
                sheets.emplace_back(xml.AttributeText("name"), xml.AttributeText("id"));
            }
            return qsizetype(sheets.size()) <= MaxTableEntries;
        });
    }

    // The text of an <si> or <is> element: its <t> elements, directly or in
    // rich text runs, without the phonetic guides of <rPh>; false when
    // malformed or over MaxTextBytes.
    bool ReadRichText(TXmlScanner& xml, QByteArray& text)
    {
        text.resize(0);
        const qsizetype depth = xml.Depth();
        while (xml.NextStartWithin(depth)) {
            if (xml.Name() == "t" && xml.ReadElementText(run_)) {
                if (text.size() + run_.size() > MaxTextBytes)
                    return false;
                text += run_;
            } else if (xml.Name() == "rPh") {
                xml.SkipElement();
            }
        }
        return !xml.HasError();
    }

    bool ReadSharedStrings(const QString& path)
    {
        return ReadPart(path, [&](TXmlScanner& xml) {
            if (xml.Name() != "si")
                return true;
            if (!ReadRichText(xml, text_))
                return false;
            sharedStrings_.push_back(builder_.AddString(QString::fromUtf8(text_)));
            return true;
        });
    }

    bool ReadStyles(const QString& path)
    {
        QHash<int, TCellKind> custom;
        bool inCellXfs = false;
        const auto kindOf = [&](int id) { return custom.value(id, ExcelNumbers::KindOfBuiltInFormat(id)); };
        std::vector<int> xfFormats;
        const bool read = ReadPart(path, [&](const TXmlScanner& xml) {
            if (xml.Name() == "numFmt") {
                custom.insert(xml.Attribute("numFmtId").toInt(), ExcelNumbers::KindOfFormat(xml.AttributeText("formatCode")));
            } else if (xml.Name() == "cellXfs") {
                inCellXfs = true;
            } else if (xml.Name() == "cellStyles" || xml.Name() == "dxfs") {
                inCellXfs = false;
            } else if (xml.Name() == "xf" && inCellXfs) {
                xfFormats.push_back(xml.Attribute("numFmtId").toInt());
            }
            return custom.size() <= MaxTableEntries && qsizetype(xfFormats.size()) <= MaxTableEntries;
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
        return ReadPart(path, [&](TXmlScanner& xml) {
            if (xml.Name() == "row") {
                bool ok = false;
                const quint32 r = xml.Attribute("r").toUInt(&ok);
                row = ok ? r : row + 1;
                nextCol = 1;
            } else if (xml.Name() == "c") {
                quint32 cellRow = row;
                quint32 cellCol = nextCol;
                if (const QByteArrayView reference = xml.Attribute("r"); !reference.isEmpty()) {
                    const std::optional<TCellRef> ref = ParseCellRef(QLatin1StringView(reference));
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

    bool ReadCell(TXmlScanner& xml, TSheetModel& sheet, quint32 row, quint32 col)
    {
        const TValueType type = ValueType(xml.Attribute("t"));
        const int style = xml.Attribute("s").toInt();
        const qsizetype depth = xml.Depth();
        bool hasInlineText = false;
        value_.resize(0);
        while (xml.NextStartWithin(depth)) {
            if (xml.Name() == "v")
                xml.ReadElementText(value_);
            else if (xml.Name() == "is")
                hasInlineText = ReadRichText(xml, text_);
            else
                xml.SkipElement();  // the formula; its cached result is <v>
        }
        if (xml.HasError())
            return false;

        if (type == TValueType::Inline || hasInlineText) {
            return SetText(sheet, row, col, hasInlineText ? text_ : value_);
        } else if (type == TValueType::Shared) {
            bool ok = false;
            const quint32 index = value_.toUInt(&ok);
            if (!ok || index >= sharedStrings_.size())
                return false;
            builder_.SetText(sheet, row, col, sharedStrings_[index]);
        } else if (type == TValueType::Formula) {
            return SetText(sheet, row, col, value_);
        } else if (type == TValueType::Bool) {
            const QByteArray flag = value_.trimmed();
            builder_.SetNumber(sheet, row, col, TCellKind::Bool, flag == "1" || flag == "true");
        } else if (type == TValueType::Date) {
            const QDateTime dateTime = QDateTime::fromString(QString::fromUtf8(value_.trimmed()), Qt::ISODateWithMs);
            if (dateTime.isValid()) {
                const TDateTime day = FromQDateTime(dateTime);
                builder_.SetNumber(sheet, row, col, dateTime.time().msecsSinceStartOfDay() == 0 ? TCellKind::Date : TCellKind::DateTime, day);
            }
        } else if (type != TValueType::Error && !value_.isEmpty()) {
            const std::optional<double> number = ToDouble(value_);
            if (!number)
                return false;
            const TCellKind formatKind = style >= 0 && size_t(style) < xfKinds_.size() ? xfKinds_[size_t(style)] : TCellKind::Number;
            const ExcelNumbers::TNumberCell cell = ExcelNumbers::Classify(*number, formatKind, date1904_);
            builder_.SetNumber(sheet, row, col, cell.Kind, cell.Value);
        }
        return true;
    }

    // False for a text over MaxTextBytes.
    bool SetText(TSheetModel& sheet, quint32 row, quint32 col, QByteArrayView text)
    {
        if (text.size() > MaxTextBytes)
            return false;
        if (!text.isEmpty())
            builder_.SetText(sheet, row, col, builder_.AddString(QString::fromUtf8(text)));
        return true;
    }

    const TGsfArchive& archive_;
    TModelBuilder builder_;
    bool date1904_ = false;
    std::vector<quint32> sharedStrings_;
    std::vector<TCellKind> xfKinds_;
    // Buffers reused from cell to cell: a cell's <v>, a text and a run of it.
    QByteArray value_;
    QByteArray text_;
    QByteArray run_;
};

}  // namespace

std::unique_ptr<TWorkbookModel> ReadXlsx(const QByteArray& bytes)
{
    const std::unique_ptr<TGsfArchive> archive = TGsfArchive::OpenZip(bytes);
    if (!archive)
        return nullptr;
    return TXlsxReader(*archive).Read();
}
