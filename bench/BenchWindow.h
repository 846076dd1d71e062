#pragma once

#include "BenchSupport.h"

#include "db/fEdbModule.h"
#include "main/fAnaForm.h"

#include <QTemporaryDir>

#include <memory>

// The program as a clerk starts it, on a program folder of its own, with
// the working database "2024" open: for benchmarks of whole commands. Its
// databases are local, or on the server when one is given (each window a
// server database of its own). Needs a QApplication.
class TBenchWindow {
public:
    explicit TBenchWindow(const std::optional<BenchServer>& server = std::nullopt);
    ~TBenchWindow();
    TBenchWindow(const TBenchWindow&) = delete;
    TBenchWindow& operator=(const TBenchWindow&) = delete;

    // Opens another data folder in place of the current one.
    void Open(const QString& dataFolder);
    QString File(const QString& name) const { return folder_.filePath(name); }

    TAnaForm& Form() { return *form_; }
    TEdbModule& Module() { return *module_; }

private:
    QTemporaryDir folder_;
    std::unique_ptr<TAnaForm> form_;
    std::unique_ptr<TEdbModule> module_;
};
