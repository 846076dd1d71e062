#pragma once

#include "platform/engine/EDBComponents.h"

#include <QTemporaryDir>

// What the benchmark programs share: a local session on a temporary folder
// and the students table with rows as a register holds them.

inline constexpr int StudentRows = 100'000;
inline constexpr int SingleInserts = 10'000;

extern const QString StudentsTable;

// The values of student `i`: names vary from row to row, students of one
// school, field and branch come in runs.
EngineParams StudentValues(int i);
// The same row as one INSERT statement with literal values.
QString InsertStudent(int i);
// The same row as one INSERT statement with parameters named like the columns.
QString InsertStudentWithParams();

class Bench {
public:
    Bench();
    // The database of that name, made when missing.
    EngineConnection& Open(const QString& name);
    QString File(const QString& name) const;

    QTemporaryDir dir;
    TEDBEngine engine;
    TEDBSession* session;
    TEDBDatabase* database;
};

// Made on first use, gone before the application object (RunBenchmarks).
Bench& Shared();

// The "Students" database with StudentRows rows.
EngineConnection& PrepareStudents();
// The database of that name with an empty students table.
EngineConnection& EmptyStudents(const QString& name);

// Students 1..count in OgrenciBilgileri with their photos in
// OgrenciResimleri (KayitNo i), in one transaction.
void FillStudents(EngineConnection& db, int count, QByteArray (*photoOf)(int student));

// Peak resident memory of this process so far.
long PeakMegabytes();

// Runs the registered benchmarks inside a Qt application.
int RunBenchmarks(int argc, char** argv);
