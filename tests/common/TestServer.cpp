/*
 * Reads the login of the test PostgreSQL server from the environment and writes the settings file
 * a program needs to work on it. Without PARVO_PG_PORT the calling test is skipped, or failed on
 * CI.
 */
#include "TestServer.h"

#include <gtest/gtest.h>

namespace {

// Skipping returns from the function it is written in, so it has one of its own.
void ReportMissingServer()
{
    if (qEnvironmentVariableIsSet("CI")) {
        ADD_FAILURE() << "PARVO_PG_PORT is not set: ./test starts the PostgreSQL server these tests need";
        return;
    }
    GTEST_SKIP() << "no PostgreSQL server: run ./test, which starts one";
}

}  // namespace

std::optional<TestServerLogin> RequireTestServer()
{
    const QString port = qEnvironmentVariable("PARVO_PG_PORT");
    // Only the port decides whether a server is there; user and password are taken as set, empty
    // when missing.
    if (!port.isEmpty())
        return TestServerLogin{port.toInt(), qEnvironmentVariable("PARVO_PG_USER"), qEnvironmentVariable("PARVO_PG_PASSWORD")};
    ReportMissingServer();
    return std::nullopt;
}

QByteArray ServerSettingsIni(const TestServerLogin& server, const QString& rootDir)
{
    // The lines end in CRLF. The first arg fills %1 with the port, the second fills %2 and %3 with
    // the root folder and the password.
    return QStringLiteral("[ElevateDB]\r\nIsServerDB=1\r\nServerIP=127.0.0.1\r\nServerPort=%1\r\nDbRootDir=%2\r\nLoginPassword=%3\r\n")
        .arg(server.Port)
        .arg(rootDir, server.Password)
        .toUtf8();
}
