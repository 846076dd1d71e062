#pragma once

#include "TestSupport.h"
#include "platform/engine/EDBComponents.h"
#include "platform/engine/EEDBError.h"

#include <gtest/gtest.h>

#include <memory>

// Runs a test on each backend: "sqlite" (a local session on a temporary
// folder) and "postgres" (a remote session on the server that ./test starts,
// named by PARVO_PG_PORT, PARVO_PG_USER and PARVO_PG_PASSWORD).
class EngineTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override;

    bool Remote() const { return QString::fromLatin1(GetParam()) == u"postgres"; }
    EngineConnection& Catalog() { return session->Catalog(); }

    // Creates the catalog database and a database object for it.
    TEDBDatabase& NewDatabase(const QString& name, const QString& path);
    EngineResult Run(TEDBDatabase& database, const QString& sql, const EngineParams& params = {})
    {
        return database.Connection().Execute(sql, params);
    }

    TestFolder folder;
    std::unique_ptr<TEDBEngine> engine;
    TEDBSession* session = nullptr;
};

// The students table as the program declares it.
extern const QString StudentsTableSql;

// The error code a statement raises, 0 when it runs.
int ErrorCodeOf(const std::function<void()>& work);
