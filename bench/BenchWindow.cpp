/*
 * Starts the program's main form and database module on a temporary program folder and opens the
 * working data folder "2024". With a server, a Database.ini naming it is written first, and the
 * module gets a server database of its own. Open switches data folders through the form's
 * DateDir1.
 */
#include "BenchWindow.h"

#include "components/DateDir.h"
#include "db/fGeneller.h"

#include <QDir>
#include <QFile>
#include <QUuid>

TBenchWindow::TBenchWindow(const std::optional<BenchServer>& server)
{
    // The program folder and working directory are set before the form and module exist; the
    // module is given this path.
    fGeneller::ProgDir = folder_.path() + u'/';
    QDir::setCurrent(folder_.path());
    if (server) {
        QFile settings(File(QStringLiteral("Database.ini")));
        // QFile::write returns -1 on failure, hence the check for a negative result.
        if (!settings.open(QIODevice::WriteOnly)
            || settings.write(QStringLiteral("[ElevateDB]\r\nIsServerDB=1\r\nServerIP=127.0.0.1\r\nServerPort=%1\r\n"
                                             "DbRootDir=%2\r\nLoginPassword=%3\r\n")
                                  .arg(server->Port)
                                  .arg(fGeneller::ProgDir, server->Password)
                                  .toUtf8())
                   < 0)
            throw std::runtime_error("cannot write Database.ini");
    }
    form_ = std::make_unique<TAnaForm>();
    module_ = std::make_unique<TEdbModule>(fGeneller::ProgDir);
    if (server)
        module_->DBEngine1->ServerDatabase = QStringLiteral("bench_%1").arg(QUuid::createUuid().toString(QUuid::Id128));
    form_->show();
    Open(QStringLiteral("2024"));
}

TBenchWindow::~TBenchWindow() { form_->close(); }

void TBenchWindow::Open(const QString& dataFolder)
{
    form_->DateDir1->SetDataDir(dataFolder);
    form_->DateDir1->Execute(false);
}
