#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

// One line of delimited fields, as a string list gives its delimited text:
// a field holding a blank, a control character, a double quote or the
// delimiter is enclosed in double quotes with its quotes doubled; any other
// field is written as it is.
QString DelimitedText(const QStringList& fields, QChar delimiter);
