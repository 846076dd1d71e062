/*
 * Helpers for reading backend rows and binding values. ColumnTexts makes equal UTF-8 texts of one
 * column share a single QString through a hash, and gives up on columns where texts rarely repeat.
 * IsoDate reads the fixed date form digit by digit and hands other forms to Qt's parser.
 * IsNullValue decides which bound variants count as NULL.
 */
#include "ColumnValues.h"

#include <QDateTime>

QString ColumnTexts::Text(const char* utf8, int bytes)
{
    // Once sharing is off, each call decodes the bytes anew, and the hash stays empty.
    if (!shared_)
        return QString::fromUtf8(utf8, bytes);
    ++lookups_;
    const auto it = texts_.constFind(QByteArray::fromRawData(utf8, bytes));
    if (it != texts_.constEnd()) {
        ++hits_;
        return *it;
    }
    QString value = QString::fromUtf8(utf8, bytes);
    // The first lookup's text is never stored, so reading one row keeps nothing; past MaxTexts
    // entries, new texts are returned but not kept.
    if (lookups_ > 1 && texts_.size() < MaxTexts)
        texts_.insert(QByteArray(utf8, bytes), value);
    // Checked on every miss from the 1024th lookup on: with 1024 lookups and 400 hits, 800 < 1024,
    // so sharing stops and the kept texts are freed.
    if (lookups_ >= TrialLookups && hits_ * 2 < lookups_) {
        shared_ = false;
        texts_.clear();
    }
    return value;
}

QDate IsoDate(const char* text, int bytes)
{
    const auto digits = [&](int from, int count) {
        int value = 0;
        for (int i = from; i < from + count; ++i) {
            if (text[i] < '0' || text[i] > '9')
                return -1;
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    if (bytes != 10 || text[4] != '-' || text[7] != '-')
        return QDate::fromString(QString::fromUtf8(text, bytes), Qt::ISODate);
    return QDate(digits(0, 4), digits(5, 2), digits(8, 2));
}

bool IsNullValue(const QVariant& value)
{
    // An empty but non-null QString is a value, not NULL; only a null QString or QByteArray, or an
    // invalid date or date-time, is.
    switch (value.typeId()) {
    case QMetaType::QString: return value.toString().isNull();
    case QMetaType::QByteArray: return value.toByteArray().isNull();
    case QMetaType::QDate: return !value.toDate().isValid();
    case QMetaType::QDateTime: return !value.toDateTime().isValid();
    default: return value.isNull();
    }
}
