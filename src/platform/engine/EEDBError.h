#pragma once

#include "platform/text/Exception.h"

// Errors of the database engine. The codes the program relies on are those of
// update conflicts; the others tell kinds of failure apart for tests and
// support (docs/engine.md lists them).
class EEDBError : public Exception {
public:
    enum Code : int {
        RowDeleted = 1007,        // the row was deleted since it was read
        RowChanged = 1008,        // the row was changed since it was read
        Syntax = 700,             // a statement the engine does not understand
        NotFound = 600,           // a database, table or column that does not exist
        AlreadyExists = 601,      // a database, table or column that exists already
        Constraint = 1004,        // a key, value or size that the table refuses
        Damaged = 1100,           // a damaged database file
        Connection = 1200,        // the server cannot be reached or refused the login
        Storage = 1300,           // a file or folder that cannot be read or written
        Backend = 1400,           // any other error the database reported
    };

    EEDBError(int code, const QString& message) : Exception(message), code_(code) {}

    int ErrorCode() const noexcept { return code_; }

private:
    int code_;
};
