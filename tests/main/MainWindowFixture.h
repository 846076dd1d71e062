#pragma once

#include "TestServer.h"
#include "TestSupport.h"
#include "db/fEdbModule.h"
#include "db/fGeneller.h"
#include "components/DateDir.h"
#include "main/fAnaForm.h"
#include "platform/data/EDBQuery.h"
#include "platform/controls/MessageDlg.h"

#include <QDir>
#include <QTimer>
#include <QUuid>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

// The program as it starts: the main window, then the database module, in
// a program folder of its own; on the local engine or the test server.
class MainWindow : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        if (Remote()) {
            const auto server = RequireTestServer();
            if (!server)
                return;
            folder.Write("Database.ini", ServerSettingsIni(*server, folder.Path("")));
        }
        fGeneller::ProgDir = folder.Path("");
        // As the program does: local databases lie in the program folder.
        previousFolder = QDir::currentPath();
        QDir::setCurrent(fGeneller::ProgDir);
        fGeneller::LastDataDir.clear();
        fGeneller::NewDate = 1;
        form = std::make_unique<TAnaForm>();
        module = std::make_unique<TEdbModule>(fGeneller::ProgDir);
        module->DBEngine1->ServerDatabase = QStringLiteral("main_%1").arg(QUuid::createUuid().toString(QUuid::Id128));
        form->show();
    }
    void TearDown() override
    {
        // A record a test left typed is dropped without a question.
        const TMessageDlgHookScope drop([](const TMessageDlgRequest&) { return TModalResult::mrNo; });
        if (form)
            form->close();
        form.reset();
        module.reset();
        fGeneller::ProgDir.clear();
        if (!previousFolder.isEmpty())
            QDir::setCurrent(previousFolder);
    }
    bool Remote() const { return QString::fromLatin1(GetParam()) == u"postgres"; }

    void Open(const QString& folderName)
    {
        form->DateDir1->SetDataDir(folderName);
        form->DateDir1->Execute(false);
    }

    using TValues = std::map<QString, QVariant>;

    // Stores a student of the open database, and its photo when one is given.
    void AddStudent(const TValues& values, const QByteArray& photo = {})
    {
        TEDBQuery& students = *form->QueryOgrenciler;
        students.Append();
        for (const auto& [name, value] : values)
            students.FieldByName(name).SetValue(value);
        students.Post();
        if (photo.isEmpty())
            return;
        form->QueryResimler->Edit();
        form->QueryResimler->FieldByName("Resim").SetAsBytes(photo);
        form->QueryResimler->Post();
    }

    TestFolder folder;
    QString previousFolder;
    std::unique_ptr<TAnaForm> form;
    std::unique_ptr<TEdbModule> module;
};

// Acts on a dialog once it shows: the opening lets pending events run
// before its password dialog appears.
inline void WhenShown(QWidget* dialog, std::function<void()> action)
{
    auto* timer = new QTimer(dialog);
    QObject::connect(timer, &QTimer::timeout, dialog, [dialog, timer, action] {
        if (!dialog->isVisible())
            return;
        timer->deleteLater();
        timer->stop();
        action();
    });
    timer->start(5);
}

