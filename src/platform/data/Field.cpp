/*
 * Implements a field that holds no value of its own: it reads and writes the data set's current
 * record (or edit buffer) by its index. Whatever a caller or control supplies is converted to the
 * single stored form its type calls for. SetValue checks that the data set is editing and the
 * field is writable, Converted normalises the value or raises EDatabaseError, and the data set
 * stores the result. TextOf and the As… getters convert the other way, and file loading and saving
 * go through the same value, with code page conversion for text fields.
 */
#include "Field.h"

#include "DataSet.h"

#include "platform/text/CodePage.h"
#include "platform/text/FormatSettings.h"

#include <QFile>
#include <QSaveFile>

#include <limits>

TField::TField(TDataSet& dataSet, QString name, TFieldType type, int size, int index)
    : dataSet_(dataSet), name_(std::move(name)), type_(type), size_(size), index_(index)
{
}

QVariant TField::Value() const { return dataSet_.FieldValue(index_); }

void TField::SetValue(const QVariant& value)
{
    const TDataSetState state = dataSet_.State();
    // The state is checked before the read-only flag, so a field that is not being edited reports
    // that first.
    if (state != TDataSetState::dsEdit && state != TDataSetState::dsInsert)
        throw EDatabaseError(QStringLiteral("'%1' alanı değiştirilemez: kayıt düzenlenmiyor.").arg(DisplayLabel()));
    if (readOnly_)
        throw EDatabaseError(QStringLiteral("'%1' alanı değiştirilemez.").arg(DisplayLabel()));
    dataSet_.SetFieldValue(*this, Converted(value));
}

QVariant TField::Converted(const QVariant& value) const
{
    // Null, and empty text given to a non-text field, both become null. A text field keeps "" as
    // an empty value, distinct from null.
    if (value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isEmpty() && !IsText()))
        return {};
    // Declared to return QVariant so it fits in returns and ?: expressions; it always throws.
    const auto refuse = [&](const QString& what) -> QVariant {
        throw EDatabaseError(QStringLiteral("'%1' %2 alanı için geçerli bir %3 değil.").arg(value.toString(), DisplayLabel(), what));
    };
    const bool isText = value.typeId() == QMetaType::QString;
    switch (type_) {
    case TFieldType::ftInteger:
    case TFieldType::ftSmallint:
    case TFieldType::ftLargeint: {
        bool ok = false;
        // Text is trimmed first, so " 42 " gives 42.
        const qlonglong number = isText ? value.toString().trimmed().toLongLong(&ok) : value.toLongLong(&ok);
        // A number with a fraction (a workbook's cell) would be rounded without a word.
        if (value.typeId() == QMetaType::Double && ok && static_cast<double>(number) != value.toDouble())
            ok = false;
        // The bounds follow the type, so 40000 is refused for ftSmallint but accepted for
        // ftInteger.
        const qlonglong low = type_ == TFieldType::ftSmallint ? std::numeric_limits<qint16>::min()
                              : type_ == TFieldType::ftInteger ? std::numeric_limits<qint32>::min()
                                                                : std::numeric_limits<qint64>::min();
        const qlonglong high = type_ == TFieldType::ftSmallint ? std::numeric_limits<qint16>::max()
                               : type_ == TFieldType::ftInteger ? std::numeric_limits<qint32>::max()
                                                                 : std::numeric_limits<qint64>::max();
        if (!ok || number < low || number > high)
            return refuse(QStringLiteral("tam sayı"));
        // The narrower types are stored as int, ftLargeint as qlonglong.
        return type_ == TFieldType::ftLargeint ? QVariant(number) : QVariant(static_cast<int>(number));
    }
    case TFieldType::ftString:
    case TFieldType::ftMemo: {
        // Bytes are decoded from the ANSI code page. The limit counts characters after decoding,
        // so with Size 10 an 11-character text is refused; ftMemo has no limit.
        const QString text = value.typeId() == QMetaType::QByteArray ? CodePage::FromAnsi(value.toByteArray()) : value.toString();
        if (type_ == TFieldType::ftString && size_ > 0 && text.size() > size_)
            throw EDatabaseError(QStringLiteral("'%1' alanına en çok %2 karakter yazılabilir (yazılan: %3).")
                                     .arg(DisplayLabel())
                                     .arg(size_)
                                     .arg(text.size()));
        return text;
    }
    case TFieldType::ftDate: {
        if (value.typeId() == QMetaType::QDate)
            return value;
        if (value.typeId() == QMetaType::QDateTime)
            return value.toDateTime().date();
        TDateTime day = 0;
        // Text is parsed by TryStrToDate; any other value must convert to a double, taken as a
        // TDateTime.
        if (isText ? !TryStrToDate(value.toString(), day) : !value.canConvert<double>())
            return refuse(QStringLiteral("tarih"));
        const QDate date = DateOf(isText ? day : value.toDouble());
        // A number that gives no valid date is refused as well.
        return date.isValid() ? QVariant(date) : refuse(QStringLiteral("tarih"));
    }
    case TFieldType::ftTime: {
        if (value.typeId() == QMetaType::QTime)
            return value;
        // Only the time of day is kept; the date part is dropped.
        if (value.typeId() == QMetaType::QDateTime)
            return value.toDateTime().time();
        TDateTime moment = 0;
        if (isText ? !TryStrToDateTime(value.toString(), moment) : !value.canConvert<double>())
            return refuse(QStringLiteral("saat"));
        const QDateTime dateTime = ToQDateTime(isText ? moment : value.toDouble());
        return dateTime.isValid() ? QVariant(dateTime.time()) : refuse(QStringLiteral("saat"));
    }
    case TFieldType::ftDateTime: {
        if (value.typeId() == QMetaType::QDateTime)
            return value;
        // A plain date becomes that day at midnight.
        if (value.typeId() == QMetaType::QDate)
            return QDateTime(value.toDate(), QTime(0, 0));
        TDateTime moment = 0;
        if (isText ? !TryStrToDateTime(value.toString(), moment) : !value.canConvert<double>())
            return refuse(QStringLiteral("tarih ve saat"));
        const QDateTime dateTime = ToQDateTime(isText ? moment : value.toDouble());
        return dateTime.isValid() ? QVariant(dateTime) : refuse(QStringLiteral("tarih ve saat"));
    }
    case TFieldType::ftBoolean:
        // Text accepts True or False in any case, 1 or 0, after trimming; "yes" is refused. Any
        // non-text value goes through toBool and is never refused.
        if (isText) {
            const QString text = value.toString().trimmed();
            if (text.compare(u"True", Qt::CaseInsensitive) == 0 || text == u"1")
                return true;
            if (text.compare(u"False", Qt::CaseInsensitive) == 0 || text == u"0")
                return false;
            return refuse(QStringLiteral("mantıksal değer"));
        }
        return value.toBool();
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency: {
        double number = 0;
        bool ok = true;
        // Text is parsed by TryStrToFloat; other values must convert to double. Currency is stored
        // as a double too.
        if (isText)
            ok = TryStrToFloat(value.toString(), number);
        else
            number = value.toDouble(&ok);
        return ok ? QVariant(number) : refuse(QStringLiteral("sayı"));
    }
    case TFieldType::ftBlob:
    // Any value is taken as bytes, without a check.
    case TFieldType::ftGraphic: return value.toByteArray();
    }
    // Types not handled above are stored as given.
    return value;
}

QString TField::TextOf(const QVariant& value) const
{
    // A null shows as empty text, the same as an empty string.
    if (value.isNull())
        return {};
    switch (type_) {
    case TFieldType::ftDate: return DateToStr(FromQDate(value.toDate()));
    // The time is joined to day 0 so that TimeToStr can format it.
    case TFieldType::ftTime: return TimeToStr(JoinDateTime(0, value.toTime().msecsSinceStartOfDay()));
    case TFieldType::ftDateTime: return DateTimeToStr(FromQDateTime(value.toDateTime()));
    case TFieldType::ftBoolean: return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency: return FloatToStr(value.toDouble());
    case TFieldType::ftBlob:
    // Each byte becomes one character.
    case TFieldType::ftGraphic: return QString::fromLatin1(value.toByteArray());
    default: return value.toString();
    }
}

// Empty text sets null, so clearing a text field through its text stores null rather than "".
void TField::SetAsString(const QString& text) { SetValue(text.isEmpty() ? QVariant() : QVariant(text)); }

int TField::AsInteger() const { return Value().toInt(); }

qlonglong TField::AsLargeInt() const { return Value().toLongLong(); }

double TField::AsFloat() const
{
    const QVariant value = Value();
    double number = 0;
    // A string is parsed as a number; text that does not parse gives 0.
    if (value.typeId() == QMetaType::QString)
        return TryStrToFloat(value.toString(), number) ? number : 0.0;
    return value.toDouble();
}

TDateTime TField::AsDateTime() const
{
    const QVariant value = Value();
    switch (value.typeId()) {
    case QMetaType::QDate: return FromQDate(value.toDate());
    // A time alone becomes a fraction of day 0.
    case QMetaType::QTime: return JoinDateTime(0, value.toTime().msecsSinceStartOfDay());
    case QMetaType::QDateTime: return FromQDateTime(value.toDateTime());
    default: return value.toDouble();
    }
}

void TField::SetAsDateTime(TDateTime value) { SetValue(value); }

bool TField::AsBoolean() const { return Value().toBool(); }

// If the value starts with these three bytes and has "BM" after an 8-byte header, only the bytes
// after the header are returned; otherwise the value comes back unchanged.
QByteArray GraphicFileData(const QByteArray& value)
{
    constexpr qsizetype headerSize = 8;
    if (value.startsWith(QByteArrayView("\x01\x00\x00", 3)) && value.mid(headerSize).startsWith("BM"))
        return value.mid(headerSize);
    return value;
}

QByteArray TField::AsBytes() const
{
    const QVariant value = Value();
    // Text fields are encoded to the ANSI code page; other fields give their bytes as stored.
    return IsText() ? CodePage::ToAnsi(value.toString()) : value.toByteArray();
}

void TField::LoadFromFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("\"%1\" dosyası okunamadı: %2").arg(fileName, file.errorString()));
    const QByteArray bytes = file.readAll();
    // Goes through SetValue, so the data set must be editing and a string field's length limit
    // applies.
    SetValue(IsText() ? QVariant(CodePage::DecodeTextFile(bytes)) : QVariant(bytes));
}

void TField::SaveToFile(const QString& fileName) const
{
    // QSaveFile replaces the target only on commit, so a failed write leaves an existing file as
    // it was.
    QSaveFile file(fileName);
    const QByteArray bytes = AsBytes();
    // A short write also counts as a failure; without a commit the written data is discarded.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw EFileError(QStringLiteral("\"%1\" dosyası yazılamadı: %2").arg(fileName, file.errorString()));
}
