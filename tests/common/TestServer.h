#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The PostgreSQL server that ./test starts on 127.0.0.1 (PARVO_PG_PORT,
// PARVO_PG_USER, PARVO_PG_PASSWORD).
struct TestServerLogin {
    int Port = 0;
    QString User;
    QString Password;
};

// The server's login; without one the calling test is skipped, or fails
// when CI is set (server tests never skip there). Use as:
//   const auto server = RequireTestServer(); if (!server) return;
std::optional<TestServerLogin> RequireTestServer();

// "Database.ini" of a program that works on the server.
QByteArray ServerSettingsIni(const TestServerLogin& server, const QString& rootDir);
