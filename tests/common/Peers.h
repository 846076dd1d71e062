#pragma once

#include "TestSupport.h"

#include <QStringList>

#include <optional>

// Programs that make and read Excel files for the tests: python3 with xlrd,
// xlwt or openpyxl, and LibreOffice. Without one the calling test is skipped,
// or fails when CI is set. Use as:
//   const auto python = RequirePython({"xlrd"}); if (!python) return;

std::optional<QString> RequirePython(const QStringList& modules);
std::optional<QString> RequireSoffice();

// Runs a python script with arguments; its standard output, or a test
// failure and an empty result when it fails.
QByteArray RunPython(const QString& python, const char* script, const QStringList& arguments);

// LibreOffice's reading of CSV files: UTF-8, comma separators, Turkish
// locale, formulas evaluated.
extern const QString Utf8CsvFilter;

// Converts files with LibreOffice to `format` ("xls", "xlsx", "csv:...",
// "pdf") into `outDir`, text files read by `inFilter` (empty: LibreOffice
// tells the format by the content). False, with a test failure, when soffice
// fails.
bool ConvertWithSoffice(const QString& soffice, const QStringList& inputs, const QString& format, const QString& outDir,
                        const QString& inFilter = Utf8CsvFilter);
