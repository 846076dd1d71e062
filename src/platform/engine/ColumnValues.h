#pragma once

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QString>
#include <QVariant>

// What the backends' statements share when they read rows and bind values.

// Texts repeat down a column (schools, fields, branches, names): equal texts
// share one string, which keeps a large table small in memory. A column
// whose texts hardly repeat stops being looked up. Texts are kept from the
// second row on: a single row (an inserted record, a detail) shares nothing.
class ColumnTexts {
public:
    QString Text(const char* utf8, int bytes);

private:
    static constexpr qsizetype MaxTexts = 4096;
    static constexpr int TrialLookups = 1024;
    QHash<QByteArray, QString> texts_;
    int lookups_ = 0;
    int hits_ = 0;
    bool shared_ = true;
};

// "yyyy-MM-dd" without the general date parser: reading a large table reads
// many dates. Other forms go through it.
QDate IsoDate(const char* text, int bytes);

// What Qt's drivers store as NULL: null variants, null texts and bytes,
// invalid dates.
bool IsNullValue(const QVariant& value);
