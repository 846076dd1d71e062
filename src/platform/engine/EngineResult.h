#pragma once

#include "SqlSchema.h"

#include <QString>
#include <QVariant>

#include <utility>
#include <vector>

// A column of a statement's result: its name and its type as declared in
// the table it comes from (computed columns get the type of their values).
struct EngineField {
    QString Name;
    SqlType Type = SqlType::VarChar;
    int Size = 0;
    bool Computed = false;
};

// Values are null QVariants, int, qlonglong, double, bool, QString, QDate,
// QDateTime or QByteArray, by the field's type.
struct EngineResult {
    std::vector<EngineField> Fields;
    std::vector<QVariantList> Rows;
    qint64 RowsAffected = 0;
    QVariant LastIdentity;  // of an INSERT into a table with an identity column
};

// Parameter values by name (without the colon).
using EngineParams = std::vector<std::pair<QString, QVariant>>;
