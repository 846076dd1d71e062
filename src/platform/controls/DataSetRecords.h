#pragma once

#include <QStringList>

#include <vector>

class TDataSet;

// The texts (as TField::AsString gives them) of every field of every stored
// record of a data set, in record order, read without moving it.
std::vector<QStringList> RecordTexts(const TDataSet& dataSet);
