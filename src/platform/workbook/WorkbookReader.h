#pragma once

#include <QByteArray>

#include <memory>

struct TWorkbookModel;

// The sheets of an .xls or .xlsx file, told apart by their first bytes;
// nullptr for anything unreadable. Never throws.
std::unique_ptr<TWorkbookModel> ReadWorkbook(const QByteArray& bytes);

// The readers for each container, also used on their own by the fuzzers.
std::unique_ptr<TWorkbookModel> ReadXls(const QByteArray& bytes);
std::unique_ptr<TWorkbookModel> ReadXlsx(const QByteArray& bytes);
