#pragma once

#include "platform/data/Field.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>

#include <vector>

// A data packet in the class library's XML notation, read independently of
// the program's own reader so that it can judge it: the fixtures' XML twins
// and what cds2xml prints.
struct TwinPacket {
    struct Field {
        QString Name;      // fieldname, else attrname
        QString AttrName;
        QString FieldType;
        QString SubType;
        int Width = 0;
        bool Required = false;
        bool ReadOnly = false;
        bool operator==(const Field&) const = default;
    };

    std::vector<Field> Fields;
    QHash<QString, QString> Params;
    std::vector<QHash<QString, QString>> Rows;  // attrname to text

    static TwinPacket Parse(const QByteArray& xml);

    // The value a row's text stands for, typed as a field of the client data
    // set holds it; null when the row has no attribute for the field.
    QVariant Value(std::size_t row, std::size_t field) const;
    // The field type a client data set gives the field.
    TFieldType DataType(std::size_t field) const;
};

// Equal values; doubles to the 15 significant digits the twins carry.
bool SameValue(const QVariant& actual, const QVariant& expected);

// The folder of the fixture packets, empty when it is absent.
QString FixtureFolder();
