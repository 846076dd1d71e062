#pragma once

#include <QStringList>

#include <vector>

class TDataSet;

// The texts (TField::AsString) of every field of every record of a data set
// in browse, in record order. Nobody sees the data set move: its controls
// are not told, BeforeScroll and AfterScroll do not run, and it ends on the
// record, at the Bof and Eof, where it was.
std::vector<QStringList> RecordTexts(TDataSet& dataSet);
