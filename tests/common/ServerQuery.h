#pragma once

#include "TestServer.h"
#include "platform/engine/EngineConnection.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <gtest/gtest.h>

// A plain connection of the test's own to the server, beside the session's.
class ServerQuery {
public:
    ServerQuery(const TestServerLogin& server, const QString& database)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name_);
        db.setHostName(QStringLiteral("127.0.0.1"));
        db.setPort(server.Port);
        db.setUserName(server.User);
        db.setPassword(server.Password);
        db.setDatabaseName(database);
        db.setConnectOptions(QStringLiteral("sslmode=disable"));
        EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
    }
    ~ServerQuery() { QSqlDatabase::removeDatabase(name_); }
    ServerQuery(const ServerQuery&) = delete;
    ServerQuery& operator=(const ServerQuery&) = delete;

    // The first column of the rows the statement returns.
    QVariantList Column(const QString& sql) const
    {
        QSqlQuery query(QSqlDatabase::database(name_, false));
        EXPECT_TRUE(query.exec(sql)) << query.lastError().text().toStdString();
        QVariantList values;
        while (query.next())
            values.append(query.value(0));
        return values;
    }

private:
    const QString name_ = QStringLiteral("admin-%1").arg(QUuid::createUuid().toString(QUuid::Id128));
};

// Ends the server process behind the program's connection, as a server
// restart does, and waits until it is gone.
inline void EndServerProcess(EngineConnection& connection, const ServerQuery& admin)
{
    const QString tag = QStringLiteral("parvo-%1").arg(QUuid::createUuid().toString(QUuid::Id128));
    connection.RunNative(QStringLiteral("SET application_name = '%1'").arg(tag));
    EXPECT_EQ(admin.Column(QStringLiteral("SELECT pg_terminate_backend(pid, 5000) FROM pg_stat_activity "
                                          "WHERE application_name = '%1'").arg(tag)),
              QVariantList{true});
}
